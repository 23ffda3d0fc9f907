/*
 * Checks the profiler's text report and the stopwatch. Each profiler test installs a hand-stepped
 * clock through ProfilerClockGuard and resets the profiler. It then brackets sections with
 * ProfileStart and ProfileEnd or a ProfileScope, moves the fake clock between calls, and compares
 * ProfilerDumpText after ProfilerCollect.
 */
#include "debug/Profiler.h"
#include "debug/Stopwatch.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

// The fake clock's only state, read by FakeClock and moved by every test; the guard sets it back
// to 0.
long long gFakeTicks = 0;

long long FakeClock()
{
    return gFakeTicks;
}

// Runs a test on a hand-stepped counter, then puts the real one back.
class ProfilerClockGuard
{
public:
    ProfilerClockGuard()
    {
        gFakeTicks = 0;
        SetProfilerClock(FakeClock);
    }
    ~ProfilerClockGuard() { SetProfilerClock(nullptr); }
};

}

TEST(Profiler, ReportFormat)
{
    ProfilerClockGuard clock;
    ProfilerReset(false);
    ASSERT_TRUE(ProfilerIsEnabled());

    // Ticks are 1/100000 s: 100 ticks are 1 ms.
    ProfileStart("Draw"); // a section started twice inside itself
    gFakeTicks = 100;
    ProfileStart("Draw");
    gFakeTicks = 300;
    ProfileEnd("Draw");
    gFakeTicks = 500;
    ProfileEnd("Draw");
    ProfileStart("update");
    gFakeTicks = 1500;
    ProfileEnd("update");
    ProfileEnd("never started"); // skipped
    gFakeTicks = 2000;
    ProfilerCollect();

    // The total is 2000 ticks, 20 ms. Draw counts 2 calls but only the outer span from 0 to 500,
    // so 5 ms and 25%; update runs from 500 to 1500, 10 ms and 50%.
    EXPECT_EQ(ProfilerDumpText(), "Total Time: 20.00\n"
                                  "Draw (2 calls, %25.00 time): 5.00 (2.50 avg, 5.00 longest)\n"
                                  "update (1 calls, %50.00 time): 10.00 (10.00 avg, 10.00 longest)\n");
}

TEST(Profiler, LongestCallAndNoTotal)
{
    ProfilerClockGuard clock;
    ProfilerReset(false);
    for (long long length : {300, 700, 100})
    {
        ProfileStart("Step");
        gFakeTicks += length;
        ProfileEnd("Step");
    }
    gFakeTicks = 0; // a run of no length must not be divided by
    // The keepState reset drops the three earlier Step calls; the clock then moves back to 0, so
    // the total is zero and the percentage must come out as 0.00.
    ProfilerReset(true);
    ProfileStart("Step");
    gFakeTicks += 700;
    ProfileEnd("Step");
    gFakeTicks -= 700;
    ProfilerCollect();
    EXPECT_EQ(ProfilerDumpText(), "Total Time: 0.00\n"
                                  "Step (1 calls, %0.00 time): 7.00 (7.00 avg, 7.00 longest)\n");
    // Reset with keepState leaves the profiler on.
    EXPECT_TRUE(ProfilerIsEnabled());
}

TEST(Profiler, ScopesNest)
{
    ProfilerClockGuard clock;
    ProfilerReset(false);
    {
        ProfileScope outer("Frame");
        gFakeTicks = 200;
        {
            ProfileScope inner("Particles");
            gFakeTicks = 300;
        }
    }
    gFakeTicks = 400;
    ProfilerCollect();
    // Frame spans ticks 0 to 300 and Particles 200 to 300 of a 400-tick total: 3 ms at 75% and 1
    // ms at 25%.
    EXPECT_EQ(ProfilerDumpText(), "Total Time: 4.00\n"
                                  "Frame (1 calls, %75.00 time): 3.00 (3.00 avg, 3.00 longest)\n"
                                  "Particles (1 calls, %25.00 time): 1.00 (1.00 avg, 1.00 longest)\n");
}

TEST(Stopwatch, StartsAtZeroAndKeepsItsLastDuration)
{
    Stopwatch watch;
    EXPECT_EQ(watch.GetDuration(), 0.0);
    watch.Stop(); // stopped: nothing changes
    EXPECT_EQ(watch.GetDuration(), 0.0);
    watch.Start();
    EXPECT_TRUE(watch.IsRunning());
    watch.Stop();
    EXPECT_FALSE(watch.IsRunning());
    double measured = watch.GetDuration();
    EXPECT_GE(measured, 0.0);
    // A second Stop on a watch that is already stopped keeps the last duration.
    watch.Stop();
    EXPECT_EQ(watch.GetDuration(), measured);
}
