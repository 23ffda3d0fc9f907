#pragma once

namespace Lark
{

class Mutex;

// Holds a Mutex for the rest of a block. Unlock() releases it early; the
// destructor then does nothing more.
class MutexLock
{
public:
    explicit MutexLock(Mutex& mutex);
    ~MutexLock();
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void Unlock();

private:
    Mutex& mMutex;
    int mCount; // locks this guard still holds: 1, or 0 after Unlock()
};

}
