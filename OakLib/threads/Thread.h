#pragma once
#include "threads/ThreadBase.h"

#include <pthread.h>

#include <atomic>

namespace Lark
{

// A joinable POSIX thread. The body runs with every asynchronous signal
// blocked, so signals go to the threads that did not block them.
//
// The destructor joins a thread that is still running. A subclass whose Run
// uses the subclass's own members must Join in its own destructor: by the
// time this destructor runs, those members are already gone.
class Thread : public ThreadBase
{
public:
    Thread() = default;
    ~Thread() override;

    // A failed creation leaves the thread not running.
    void Launch() override;
    bool IsRunning() const override { return mRunning.load(); }
    void Join() override;

private:
    static void* ThreadEntry(void* thread);

    // Set by the owner just before creation, cleared by Join; read from any thread.
    std::atomic<bool> mRunning{false};
    // Valid while mRunning is true.
    pthread_t mHandle{};
};

}
