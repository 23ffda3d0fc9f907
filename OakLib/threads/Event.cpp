/*
 * Implements Event as a flag guarded by mLock: Signal sets it and notifies, and Wait sleeps on
 * mCondition until it is set.
 */
#include "threads/Event.h"

#include "threads/MutexLock.h"

#include <chrono>

namespace Lark
{

Event::Event(bool manualReset, bool initiallySignaled) : mSignaled(initiallySignaled), mManualReset(manualReset)
{
}

void Event::Signal()
{
    MutexLock lock(mLock);
    if (mSignaled)
        return;
    mSignaled = true;
    if (mManualReset)
        mCondition.notify_all();
    else
        mCondition.notify_one();
}

void Event::Reset()
{
    MutexLock lock(mLock);
    mSignaled = false;
}

bool Event::Wait(uint32_t timeoutMs)
{
    MutexLock lock(mLock);
    LockAdapter adapter{mLock};
    auto signaled = [this] { return mSignaled; };
    if (!mSignaled)
    {
        // A time-out of 0 only polls: it returns false at once without sleeping.
        if (timeoutMs == kInfinite)
            mCondition.wait(adapter, signaled);
        else if (timeoutMs == 0 || !mCondition.wait_for(adapter, std::chrono::milliseconds(timeoutMs), signaled))
            return false;
    }
    // Cleared while mLock is still held, so one automatic-reset signal satisfies only one wait.
    if (!mManualReset)
        mSignaled = false;
    return true;
}

}
