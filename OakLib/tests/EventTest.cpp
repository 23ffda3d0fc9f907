#include "threads/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Lark;

namespace
{

struct ImmediateCase
{
    const char* name;
    bool manualReset;
    bool initiallySignaled;
    bool firstWait;  // Wait(0) right after construction
    bool secondWait; // Wait(0) once more
};

// Starts count threads that each wait for the event without a time-out and
// add one to released when the wait succeeds.
std::vector<std::thread> StartWaiters(Event& event, int count, std::atomic<int>& released)
{
    std::vector<std::thread> waiters;
    for (int i = 0; i < count; ++i)
        waiters.emplace_back([&event, &released] {
            if (event.Wait(Event::kInfinite))
                released++;
        });
    return waiters;
}

void JoinAll(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        thread.join();
}

// Waits until `count` reaches `target`, giving the waker time to run.
void AwaitCount(const std::atomic<int>& count, int target)
{
    while (count.load() < target)
        std::this_thread::yield();
}

}

TEST(Event, WaitWithoutTimeOutReportsAndConsumesByResetKind)
{
    const ImmediateCase cases[] = {
        {"auto, clear", false, false, false, false},
        {"auto, signaled", false, true, true, false},
        {"manual, clear", true, false, false, false},
        {"manual, signaled", true, true, true, true},
    };
    for (const ImmediateCase& c : cases)
    {
        Event event(c.manualReset, c.initiallySignaled);
        EXPECT_EQ(event.Wait(0), c.firstWait) << c.name;
        EXPECT_EQ(event.Wait(0), c.secondWait) << c.name;
    }
}

TEST(Event, SignalAndResetOnOneThread)
{
    Event manual(true, false);
    manual.Signal();
    manual.Signal();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(Event::kInfinite));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));

    // Two signals before any wait satisfy exactly one wait.
    Event automatic(false, false);
    automatic.Signal();
    automatic.Signal();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));

    automatic.Signal();
    automatic.Reset();
    EXPECT_FALSE(automatic.Wait(0));
}

TEST(Event, TimedOutWaitLastsItsFullTime)
{
    // 999 ms pushes the deadline's sub-second part past one second for most
    // starting times; the wait must neither fail early nor hang.
    const uint32_t timeouts[] = {1, 999};
    for (uint32_t timeout : timeouts)
    {
        Event event(false, false);
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(event.Wait(timeout)) << timeout;
        auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(),
                  static_cast<long long>(timeout))
            << timeout;
    }
}

TEST(Event, SignalFromAnotherThreadEndsAWait)
{
    const uint32_t timeouts[] = {Event::kInfinite, 60000};
    for (uint32_t timeout : timeouts)
    {
        Event event(false, false);
        std::thread signaller([&event] { event.Signal(); });
        EXPECT_TRUE(event.Wait(timeout)) << timeout;
        signaller.join();
        EXPECT_FALSE(event.Wait(0)) << timeout;
    }
}

TEST(Event, AutomaticResetReleasesOneWaiterPerSignal)
{
    const int kWaiters = 4;
    Event event(false, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters = StartWaiters(event, kWaiters, released);
    for (int i = 1; i <= kWaiters; ++i)
    {
        event.Signal();
        AwaitCount(released, i);
    }
    JoinAll(waiters);
    EXPECT_EQ(released.load(), kWaiters);
    EXPECT_FALSE(event.Wait(0));
}

TEST(Event, OneSignalSatisfiesOneOfTwoTimedWaiters)
{
    // Whatever the order of the signal and the waits, exactly one wait
    // succeeds: the other is never woken into a false success.
    Event event(false, false);
    std::atomic<int> successes{0}, failures{0};
    auto wait = [&] { (event.Wait(300) ? successes : failures)++; };
    std::thread first(wait), second(wait);
    event.Signal();
    first.join();
    second.join();
    EXPECT_EQ(successes.load(), 1);
    EXPECT_EQ(failures.load(), 1);
}

TEST(Event, ManualResetReleasesEveryWaiter)
{
    const int kWaiters = 4;
    Event event(true, false);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters = StartWaiters(event, kWaiters, released);
    event.Signal();
    JoinAll(waiters);
    EXPECT_EQ(released.load(), kWaiters);
    EXPECT_TRUE(event.Wait(0));
}
