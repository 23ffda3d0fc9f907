#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Lark
{

// Jobs that other threads hand to the main thread: things only the main
// thread may do, such as showing a message box for the loading thread. The
// main thread works them off at safe points of its loop (and while it waits
// for the loading thread to end); the thread that handed a job in waits for
// its result.
//
// Threads: Call from any thread; RunPending, RunUntil and Close from the
// owner (main) thread; Wake from any thread.
class MainThreadJobQueue
{
public:
    using Job = std::function<int()>;

    MainThreadJobQueue() = default;
    ~MainThreadJobQueue();
    MainThreadJobQueue(const MainThreadJobQueue&) = delete;
    MainThreadJobQueue& operator=(const MainThreadJobQueue&) = delete;

    // The calling thread becomes the one that works off the jobs.
    void SetOwnerThread();
    // True on the owner thread, and on every thread while there is none.
    bool IsOwnerThread() const;

    // Runs job on the owner thread and answers its result; on the owner
    // thread itself the job runs at once. Once the queue is closed (or when
    // it is closed while the job waits, or the job throws) the answer is
    // closedAnswer.
    int Call(const Job& job, int closedAnswer);
    // Runs the jobs waiting now, in the order they came; answers how many
    // ran. Jobs handed in meanwhile wait for the next call.
    int RunPending();
    // Works off jobs as they come until done() holds and none is waiting.
    // done is asked under the queue's lock; whoever makes it true calls
    // Wake afterwards.
    void RunUntil(const std::function<bool()>& done);
    // Wakes RunUntil to ask its done() again.
    void Wake();
    // Refuses jobs from now on: waiting and later callers get their closed
    // answers without their jobs running.
    void Close();
    // Jobs waiting to run.
    size_t GetPendingCount() const;

private:
    struct Pending
    {
        const Job* mJob = nullptr;
        int mClosedAnswer = 0;
        int mResult = 0;
        bool mDone = false;
    };

    void Finish(Pending& pending, int result);

    mutable std::mutex mLock;          // guards everything below
    std::condition_variable mChanged;  // a job came, finished, or Wake was called
    std::deque<Pending*> mJobs;        // owned by the waiting callers
    bool mClosed = false;
    bool mHasOwner = false;
    std::thread::id mOwner;
};

}
