#include "app/MainThreadJobQueue.h"

#include <cassert>

namespace Lark
{

MainThreadJobQueue::~MainThreadJobQueue()
{
    // Nobody may still wait in Call: its Pending lives on that thread's stack.
    Close();
}

void MainThreadJobQueue::SetOwnerThread()
{
    std::lock_guard<std::mutex> lock(mLock);
    mHasOwner = true;
    mOwner = std::this_thread::get_id();
}

bool MainThreadJobQueue::IsOwnerThread() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return !mHasOwner || mOwner == std::this_thread::get_id();
}

int MainThreadJobQueue::Call(const Job& job, int closedAnswer)
{
    // The owner would wait for itself.
    if (IsOwnerThread())
        return job();
    Pending pending;
    pending.mJob = &job;
    pending.mClosedAnswer = closedAnswer;
    std::unique_lock<std::mutex> lock(mLock);
    if (mClosed)
        return closedAnswer;
    mJobs.push_back(&pending);
    mChanged.notify_all();
    mChanged.wait(lock, [&pending] { return pending.mDone; });
    return pending.mResult;
}

void MainThreadJobQueue::Finish(Pending& pending, int result)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        pending.mResult = result;
        pending.mDone = true;
    }
    mChanged.notify_all();
}

int MainThreadJobQueue::RunPending()
{
    assert(IsOwnerThread() && "jobs run on the owner thread only");
    size_t count;
    {
        std::lock_guard<std::mutex> lock(mLock);
        count = mJobs.size();
    }
    int ran = 0;
    for (; count > 0; --count)
    {
        Pending* pending = nullptr;
        {
            std::lock_guard<std::mutex> lock(mLock);
            // Close may have answered the rest meanwhile (from a job).
            if (mJobs.empty())
                break;
            pending = mJobs.front();
            mJobs.pop_front();
        }
        // Outside the lock: the job may take long (a box waits for the
        // player) and may hand in jobs itself.
        int result = pending->mClosedAnswer;
        try
        {
            result = (*pending->mJob)();
        }
        catch (...)
        {
            Finish(*pending, pending->mClosedAnswer);
            throw;
        }
        Finish(*pending, result);
        ++ran;
    }
    return ran;
}

void MainThreadJobQueue::RunUntil(const std::function<bool()>& done)
{
    for (;;)
    {
        RunPending();
        std::unique_lock<std::mutex> lock(mLock);
        mChanged.wait(lock, [this, &done] { return !mJobs.empty() || done(); });
        if (mJobs.empty())
            return;
    }
}

void MainThreadJobQueue::Wake()
{
    // Taking the lock orders this after a RunUntil that is about to wait,
    // so the wake-up is never lost.
    {
        std::lock_guard<std::mutex> lock(mLock);
    }
    mChanged.notify_all();
}

void MainThreadJobQueue::Close()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mClosed = true;
        for (Pending* pending : mJobs)
        {
            pending->mResult = pending->mClosedAnswer;
            pending->mDone = true;
        }
        mJobs.clear();
    }
    mChanged.notify_all();
}

size_t MainThreadJobQueue::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mJobs.size();
}

}
