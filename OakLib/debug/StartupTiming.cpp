#include "StartupTiming.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace Lark
{

bool StartupTimingOn()
{
    static const bool sOn = std::getenv("GLIMMER_STARTUP_TIMING") != nullptr;
    return sOn;
}

void StartupMark(const char* what)
{
    if (!StartupTimingOn())
        return;
    // The wall clock, not a monotonic one: the script compares it with the
    // moment it launched the program.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    static std::mutex sLock;
    std::lock_guard<std::mutex> hold(sLock);
    std::printf("startup-mark: %s %lld.%09ld\n", what, static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stdout);
}

}
