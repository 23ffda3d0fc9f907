#pragma once
#include "threads/Mutex.h"

#include <condition_variable>
#include <cstdint>

namespace Lark
{

// A signalable event. A manual-reset event stays signaled until Reset and a
// signal wakes every waiter; an automatic-reset event is cleared by the one
// wait it satisfies, and a signal wakes one waiter. Signalling an event that
// is already signaled changes nothing, so two signals before any wait
// satisfy one wait. Every operation may be called from any thread.
class Event
{
public:
    // Wait's time-out for waiting without limit.
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    Event(bool manualReset, bool initiallySignaled);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Signal();
    void Reset();

    // True when the event was or became signaled (an automatic-reset event
    // is cleared by it); false when timeoutMs milliseconds passed first.
    // The time-out runs on a steady clock, so changing the system time does
    // not stretch or cut it; wake-ups without a signal keep waiting.
    bool Wait(uint32_t timeoutMs = kInfinite);

private:
    // Lets the condition variable release and retake mLock while it sleeps.
    struct LockAdapter
    {
        Mutex& mMutex;
        void lock() { mMutex.Lock(); }
        void unlock() { mMutex.Unlock(); }
    };

    // Guards the two flags. Declared first so that it outlives mCondition.
    Mutex mLock;
    // Waiters sleep on it; always waited on with mLock held exactly once.
    std::condition_variable_any mCondition;
    bool mSignaled;
    const bool mManualReset;
};

}
