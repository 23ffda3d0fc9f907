#include "core/RefCount.h"

#include "threads/Mutex.h"
#include "threads/MutexLock.h"

#include <new>

namespace Lark
{

Mutex& RefCountMutex()
{
    // Built in place on first use (thread-safe) and never destroyed: static
    // constructors and destructors that hold counted objects must still find
    // the lock.
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex();
    return *mutex;
}

int32_t LockedIncrement(int32_t* count)
{
    MutexLock lock(RefCountMutex());
    return ++*count;
}

int32_t LockedDecrement(int32_t* count)
{
    MutexLock lock(RefCountMutex());
    return --*count;
}

int32_t RefCount::GetRefCount() const
{
    MutexLock lock(RefCountMutex());
    return mRefCount;
}

void AddRefCount(const RefCount* object)
{
    if (object != nullptr)
        LockedIncrement(&const_cast<RefCount*>(object)->mRefCount);
}

void ReleaseRefCount(const RefCount* object)
{
    if (object == nullptr)
        return;
    // The decision is taken on the returned value, outside the lock: only
    // one release can see the count drop below 1.
    if (LockedDecrement(&const_cast<RefCount*>(object)->mRefCount) < 1)
        delete object;
}

}
