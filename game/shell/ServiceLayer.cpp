/*
 * Keeps one due flag behind a mutex: CheckDue sets it once enough time has passed since the start
 * time, and IsDue reads it.
 */
#include "shell/ServiceLayer.h"

#include <mutex>

namespace Lark
{

namespace
{
std::mutex gServiceMutex;
uint32_t gStartMs = 0;
bool gDue = false;
}

void ServiceLayer::OnSettingsRead() {}
void ServiceLayer::OnSettingsWritten() {}
void ServiceLayer::OnSuspend() {}

void ServiceLayer::CheckDue(unsigned seconds, uint32_t nowMs)
{
    std::lock_guard<std::mutex> lock(gServiceMutex);
    // The unsigned subtraction wraps modulo 2^32, so the elapsed time stays right across a clock
    // wrap; seconds are multiplied in 64 bits so they cannot overflow.
    if (seconds == 0 || uint64_t(nowMs - gStartMs) >= uint64_t(seconds) * 1000)
        gDue = true;
}

bool ServiceLayer::IsDue()
{
    std::lock_guard<std::mutex> lock(gServiceMutex);
    return gDue;
}

}
