#pragma once
#include <string>

namespace Lark
{

// A developer's sampling profiler. Code marks sections with ProfileStart and
// ProfileEnd (same name, a constant text that outlives the profiler's use);
// when the outermost section ends, the samples are folded into per-section
// totals. Recursive calls of one section count every call but time only the
// outermost one. Main thread only.

// Forgets all measurements; with keepState false it also turns the profiler
// on (it stays on once turned on).
void ProfilerReset(bool keepState);
bool ProfilerIsEnabled();
void ProfileStart(const char* section);
void ProfileEnd(const char* section);
// Folds the buffered samples and turns the totals into milliseconds; also
// takes the run's total time since the last reset.
void ProfilerCollect();
// "Total Time: <ms>\n", then per section in case-blind name order
// "<name> (<calls> calls, %<share> time): <ms> (<avg> avg, <longest> longest)\n".
std::string ProfilerDumpText();
// The profiler's counter, 100000 ticks per second: a monotonic clock unless
// replaced (tests install a counter they step by hand); null restores it.
using ProfilerClock = long long (*)();
void SetProfilerClock(ProfilerClock clock);

// Marks a section for the life of a block.
class ProfileScope
{
public:
    explicit ProfileScope(const char* section) : mSection(section) { ProfileStart(section); }
    ~ProfileScope() { ProfileEnd(mSection); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    const char* mSection;
};

}
