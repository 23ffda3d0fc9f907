/*
 * Exercises MainThreadJobQueue, which runs jobs handed over by other threads on the thread marked
 * by SetOwnerThread. A worker's Call blocks until the owner runs its job through RunPending or
 * RunUntil, then returns the job's result. When the queue is closed or the job throws, Call
 * instead returns the fallback given as its second argument. The tests cover where jobs run, the
 * owner's own Call running at once, first-come order, Close, RunUntil with Wake, and a throwing
 * job.
 */
#include "app/MainThreadJobQueue.h"

#include "tests/support/RepeatUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Lark;

namespace
{
// Polls GetPendingCount through RepeatUntil with an empty step until count jobs wait. Tests assert
// its result so a second thread starts only after the first job is queued, which fixes the order
// of the jobs.
bool WaitForJobs(const MainThreadJobQueue& queue, size_t count)
{
    return RepeatUntil([] {}, [&] { return queue.GetPendingCount() >= count; });
}
}

TEST(MainThreadJobQueue, AJobRunsOnTheOwnerAndItsResultGoesBack)
{
    MainThreadJobQueue queue;
    queue.SetOwnerThread();
    std::thread::id ranOn;
    std::atomic<bool> done{false};
    int result = 0;
    std::thread worker(
        [&]()
        {
            EXPECT_FALSE(queue.IsOwnerThread());
            // This Call blocks the worker until the main thread's loop below runs the job.
            result = queue.Call(
                [&ranOn]()
                {
                    ranOn = std::this_thread::get_id();
                    return 7;
                },
                -1);
            done = true;
        });
    // The main thread keeps running pending jobs until the worker reports that its result came
    // back.
    const bool finished = RepeatUntil([&] { queue.RunPending(); }, [&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainThreadJobQueue, TheOwnerRunsItsOwnJobAtOnce)
{
    MainThreadJobQueue queue;
    // Before an owner is known every thread counts as it.
    EXPECT_TRUE(queue.IsOwnerThread());
    // Before SetOwnerThread and after it, the owner's own Call runs the job in place and queues
    // nothing.
    EXPECT_EQ(queue.Call([] { return 3; }, -1), 3);
    queue.SetOwnerThread();
    EXPECT_EQ(queue.Call([] { return 4; }, -1), 4);
    EXPECT_EQ(queue.GetPendingCount(), 0u);
}

TEST(MainThreadJobQueue, JobsRunInTheOrderTheyCame)
{
    MainThreadJobQueue queue;
    queue.SetOwnerThread();
    std::vector<int> order;
    std::thread first([&]() { queue.Call([&order] { order.push_back(1); return 0; }, -1); });
    ASSERT_TRUE(WaitForJobs(queue, 1));
    std::thread second([&]() { queue.Call([&order] { order.push_back(2); return 0; }, -1); });
    ASSERT_TRUE(WaitForJobs(queue, 2));
    // RunPending returns how many jobs it ran: here both, in the order they were queued.
    EXPECT_EQ(queue.RunPending(), 2);
    first.join();
    second.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainThreadJobQueue, ClosingAnswersWaitingAndLaterCallers)
{
    MainThreadJobQueue queue;
    queue.SetOwnerThread();
    std::atomic<bool> ran{false};
    int waitingAnswer = 0;
    // This job never runs. Close releases the waiting caller with its fallback 2, and a later Call
    // returns its fallback 5 at once without queuing anything.
    std::thread waiting([&]() { waitingAnswer = queue.Call([&ran] { ran = true; return 1; }, 2); });
    ASSERT_TRUE(WaitForJobs(queue, 1));
    queue.Close();
    waiting.join();
    EXPECT_EQ(waitingAnswer, 2);
    int laterAnswer = 0;
    std::thread later([&]() { laterAnswer = queue.Call([&ran] { ran = true; return 1; }, 5); });
    later.join();
    EXPECT_EQ(laterAnswer, 5);
    EXPECT_FALSE(ran);
    EXPECT_EQ(queue.RunPending(), 0);
}

TEST(MainThreadJobQueue, RunUntilWorksOffJobsUntilDone)
{
    MainThreadJobQueue queue;
    queue.SetOwnerThread();
    std::atomic<bool> done{false};
    int ran = 0;
    std::thread worker(
        [&]()
        {
            for (int i = 0; i < 3; ++i)
                queue.Call([&ran] { return ++ran; }, -1);
            done = true;
            // After the last job, done is set and Wake called, so RunUntil can see its predicate
            // hold without another job arriving.
            queue.Wake();
        });
    queue.RunUntil([&done] { return done.load(); });
    worker.join();
    EXPECT_EQ(ran, 3);
}

TEST(MainThreadJobQueue, AJobThatThrowsStillReleasesItsCaller)
{
    MainThreadJobQueue queue;
    queue.SetOwnerThread();
    int answer = 0;
    std::thread worker([&]() { answer = queue.Call([]() -> int { throw std::runtime_error("broken"); }, 9); });
    ASSERT_TRUE(WaitForJobs(queue, 1));
    // RunPending passes the job's exception on to the owner, yet the worker's Call still returns
    // its fallback 9.
    EXPECT_THROW(queue.RunPending(), std::runtime_error);
    worker.join();
    EXPECT_EQ(answer, 9);
}
