#include "threads/Mutex.h"
#include "threads/MutexLock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Lark;

namespace
{

// Whether another thread could take the lock right now (it releases it
// again at once).
bool FreeForOtherThread(Mutex& mutex)
{
    bool got = false;
    std::thread other([&] {
        got = mutex.TryLock();
        if (got)
            mutex.Unlock();
    });
    other.join();
    return got;
}

}

TEST(Mutex, IsRecursive)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    mutex.Unlock();
    EXPECT_FALSE(FreeForOtherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(MutexLock, HoldsForTheBlock)
{
    Mutex mutex;
    {
        MutexLock lock(mutex);
        EXPECT_FALSE(FreeForOtherThread(mutex));
    }
    EXPECT_TRUE(FreeForOtherThread(mutex));
}

TEST(MutexLock, EarlyUnlockDoesNotUnlockAgain)
{
    Mutex mutex;
    mutex.Lock(); // held by the test around the guarded block
    {
        MutexLock lock(mutex);
        lock.Unlock();
        lock.Unlock();
        EXPECT_FALSE(FreeForOtherThread(mutex));
    }
    // An extra unlock at the end of the block would have freed it.
    EXPECT_FALSE(FreeForOtherThread(mutex));
    mutex.Unlock();
    EXPECT_TRUE(FreeForOtherThread(mutex));
}
