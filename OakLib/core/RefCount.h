#pragma once
#include <cstdint>

namespace Lark
{

class Mutex;

// The one process-wide recursive lock held while a reference count changes.
// It is made on first use and never destroyed, so counts may change before
// main, from any thread and from static destructors.
Mutex& RefCountMutex();

// Under RefCountMutex: adds or subtracts 1 and returns the new value.
int32_t LockedIncrement(int32_t* count);
int32_t LockedDecrement(int32_t* count);

// Base of every shared object. The count starts at 0 (also for a copy);
// whoever keeps the object adds a reference and later releases it, and the
// release that leaves the count below 1 deletes the object.
class RefCount
{
public:
    RefCount() : mRefCount(0) {}
    RefCount(const RefCount&) : mRefCount(0) {}
    RefCount& operator=(const RefCount&) { return *this; }
    virtual ~RefCount() = default;

    // The current count, for diagnostics and tests.
    int32_t GetRefCount() const;

private:
    friend void AddRefCount(const RefCount* object);
    friend void ReleaseRefCount(const RefCount* object);
    int32_t mRefCount;
};

// Adds a reference; nothing for null.
void AddRefCount(const RefCount* object);
// Drops a reference and deletes the object when the count falls below 1;
// nothing for null. The caller's pointer is left as it is.
void ReleaseRefCount(const RefCount* object);

}
