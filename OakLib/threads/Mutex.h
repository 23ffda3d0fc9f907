#pragma once
#include <pthread.h>

namespace Lark
{

// A recursive lock: the thread that holds it may lock it again and must
// unlock it as often. Not copyable.
class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // Locks when that is possible at once; true when it now holds the lock.
    bool TryLock();

private:
    pthread_mutex_t mMutex;
};

}
