/*
 * Takes the mutex on construction and releases it once, at an early Unlock or in the destructor,
 * whichever comes first.
 */
#include "threads/MutexLock.h"

#include "threads/Mutex.h"

namespace Lark
{

MutexLock::MutexLock(Mutex& mutex)
    : mMutex(mutex), mCount(1)
{
    mMutex.Lock();
}

MutexLock::~MutexLock()
{
    while (mCount > 0)
    {
        --mCount;
        mMutex.Unlock();
    }
}

void MutexLock::Unlock()
{
    if (mCount <= 0)
        return;
    mCount = 0;
    mMutex.Unlock();
}

}
