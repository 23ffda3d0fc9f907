#pragma once
#include <atomic>

namespace Lark
{

// A worker thread as the framework sees it: start, run a body, be asked to
// stop, be joined. `Thread` supplies the operating-system side; subclasses
// override Run with their body, or hand a callback to StartWithCallback.
//
// Start, StartWithCallback and Join are called by the thread's owner;
// RequestStop and IsStopRequested may be called from any thread.
class ThreadBase
{
public:
    // The default body: called on the new thread with the stored argument.
    using Callback = void (*)(void* argument);

    ThreadBase() = default;
    ThreadBase(const ThreadBase&) = delete;
    ThreadBase& operator=(const ThreadBase&) = delete;

    // Creates the operating-system thread, which calls Run.
    virtual void Launch() = 0;
    // The body; the default calls the callback when one is set.
    virtual void Run();
    virtual ~ThreadBase() = default;
    // True from the start until the thread is joined, including the time
    // after the body has returned.
    virtual bool IsRunning() const = 0;
    // Does nothing while running; else clears the stop request and launches.
    virtual void Start();
    // Sets the stop request for the body to poll; does not wait.
    virtual void RequestStop();
    // Waits for the body to end; does nothing when not running.
    virtual void Join() = 0;

    // Does nothing while running; else stores the callback and its argument
    // (owned by the caller, who keeps it alive until Join) and starts.
    void StartWithCallback(Callback callback, void* argument);

    bool IsStopRequested() const { return mStopRequested.load(); }

private:
    void* mCallbackArgument = nullptr;
    Callback mCallback = nullptr;
    // Written by the owner, polled by the body on the worker thread.
    std::atomic<bool> mStopRequested{false};
};

}
