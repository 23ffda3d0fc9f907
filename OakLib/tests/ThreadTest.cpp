#include "threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <signal.h>

using namespace Lark;

namespace
{

// A one-shot gate built on the standard library, so that these tests do not
// depend on the framework's own Event.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mCondition.notify_all();
    }
    void WaitOpen()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mCondition.wait(lock, [this] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mOpen = false;
};

// What a callback body touches; owned by the test.
struct Probe
{
    Gate entered;
    Gate release;
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
};

void CountAndReturn(void* argument)
{
    static_cast<Probe*>(argument)->runs++;
}

void EnterWaitFinish(void* argument)
{
    Probe* probe = static_cast<Probe*>(argument);
    probe->runs++;
    probe->entered.Open();
    probe->release.WaitOpen();
    probe->finished = true;
}

// A body that polls the stop request, as the network workers do.
class PollingThread : public Thread
{
public:
    ~PollingThread() override { Join(); }
    void Run() override
    {
        mStarted.Open();
        while (!IsStopRequested())
            mSpins++;
        mSawStop = true;
    }

    Gate mStarted;
    std::atomic<long> mSpins{0};
    std::atomic<bool> mSawStop{false};
};

}

TEST(Thread, RunsCallbackAndStaysRunningUntilJoined)
{
    Probe probe;
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    thread.StartWithCallback(&EnterWaitFinish, &probe);
    probe.entered.WaitOpen();
    EXPECT_TRUE(thread.IsRunning());
    probe.release.Open();

    // The body may well have returned by now; the thread counts as running
    // until it is joined.
    EXPECT_TRUE(thread.IsRunning());
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(probe.finished);
    EXPECT_EQ(probe.runs, 1);

    thread.Join(); // a second join does nothing
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, StartWhileRunningDoesNothing)
{
    Probe probe, other;
    Thread thread;
    thread.StartWithCallback(&EnterWaitFinish, &probe);
    probe.entered.WaitOpen();

    thread.Start();
    thread.StartWithCallback(&CountAndReturn, &other);
    probe.release.Open();
    thread.Join();

    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(other.runs, 0);
}

TEST(Thread, RestartsAfterJoin)
{
    Probe probe;
    Thread thread;
    thread.StartWithCallback(&CountAndReturn, &probe);
    thread.Join();
    thread.Start(); // same callback again
    thread.Join();
    EXPECT_EQ(probe.runs, 2);
}

TEST(Thread, WithoutCallbackRunsNothing)
{
    Thread thread;
    thread.Start();
    EXPECT_TRUE(thread.IsRunning());
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, StopRequestReachesTheBodyAndStartClearsIt)
{
    PollingThread thread;
    EXPECT_FALSE(thread.IsStopRequested());
    thread.Start();
    thread.mStarted.WaitOpen();
    thread.RequestStop();
    EXPECT_TRUE(thread.IsStopRequested());
    thread.Join();
    EXPECT_TRUE(thread.mSawStop);

    // Starting again clears the earlier request: the body runs until asked anew.
    thread.mSawStop = false;
    thread.Start();
    EXPECT_FALSE(thread.IsStopRequested());
    thread.RequestStop();
    thread.Join();
    EXPECT_TRUE(thread.mSawStop);
}

// The body cannot end before the Thread is being destroyed: the release is
// opened by the destructor of a subclass, which runs just before ~Thread.
// After release the body still waits for a helper thread to answer, so it
// ends well after ~Thread would have returned had it not joined.
TEST(Thread, DestructorWaitsForTheBody)
{
    class ReleasedByDestruction : public Thread
    {
    public:
        explicit ReleasedByDestruction(Gate& release) : mRelease(release) {}
        ~ReleasedByDestruction() override { mRelease.Open(); }

    private:
        Gate& mRelease;
    };

    struct Handshake
    {
        Probe probe;
        Gate asked;
        Gate answered;
    } shake;
    std::thread helper([&shake] {
        shake.asked.WaitOpen();
        shake.answered.Open();
    });
    {
        ReleasedByDestruction thread(shake.probe.release);
        thread.StartWithCallback(
            [](void* argument) {
                Handshake* h = static_cast<Handshake*>(argument);
                h->probe.entered.Open();
                h->probe.release.WaitOpen();
                h->asked.Open();
                h->answered.WaitOpen();
                h->probe.finished = true;
            },
            &shake);
        shake.probe.entered.WaitOpen();
        EXPECT_FALSE(shake.probe.finished);
    }
    EXPECT_TRUE(shake.probe.finished);
    helper.join();
}

TEST(Thread, BodyRunsWithSignalsBlocked)
{
    struct Mask
    {
        std::atomic<bool> blocked{false};
    } mask;
    Thread thread;
    thread.StartWithCallback(
        [](void* argument) {
            sigset_t current;
            pthread_sigmask(SIG_SETMASK, nullptr, &current);
            static_cast<Mask*>(argument)->blocked =
                sigismember(&current, SIGINT) == 1 && sigismember(&current, SIGTERM) == 1 &&
                sigismember(&current, SIGUSR1) == 1;
        },
        &mask);
    thread.Join();
    EXPECT_TRUE(mask.blocked);

    // The starting thread's own mask is left as it was.
    sigset_t current;
    pthread_sigmask(SIG_SETMASK, nullptr, &current);
    EXPECT_EQ(sigismember(&current, SIGUSR1), 0);
}
