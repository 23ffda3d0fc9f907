#pragma once
#include <chrono>
#include <functional>
#include <thread>

// Waits for a condition that another thread or the kernel makes true. The
// bound only keeps a broken build from hanging; a passing run never gets
// near it.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}
