#pragma once

// Waiting in tests for something another thread or the main loop brings
// about. Nothing is measured: a generous deadline (30 s) only turns a hang
// into a failure.

#include <chrono>
#include <thread>

namespace Lark
{

// Calls step until done holds; false when the deadline passed first.
template <typename Step, typename Done>
bool RepeatUntil(Step step, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        std::this_thread::yield();
    }
    return true;
}

// Runs the application's main-loop steps until done holds.
template <typename App, typename Done>
bool StepUntil(App& app, Done done)
{
    return RepeatUntil([&app] { app.UpdateAppStep(nullptr); }, done);
}

}
