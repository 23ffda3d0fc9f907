/*
 * Keeps profiling samples in a reused buffer and folds them into per-section records whenever the
 * outermost marked section ends. ProfileStart and ProfileEnd raise and lower mDepth and append
 * samples. FoldSamples pairs the starts and ends of each section name through a nesting counter.
 * ProfilerCollect folds what is left and turns tick totals into milliseconds for ProfilerDumpText.
 * All state lives in the single gProfiler, and time comes from the steady clock or from a hook set
 * by SetProfilerClock.
 */
#include "debug/Profiler.h"

#include "files/FileUtil.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace Lark
{

namespace
{

const int64_t kTicksPerSecond = 100000;

struct Sample
{
    const char* mSection;
    int64_t mTime; // ticks
    bool mIsStart;
};

struct SectionRecord
{
    int64_t mOpenStart = 0;   // ticks, start of the outermost open call
    int64_t mTotalTicks = 0;
    double mTotalMs = 0.0;
    int64_t mLongestTicks = 0;
    double mLongestMs = 0.0;
    int mNesting = 0;
    int mCalls = 0;
};

struct ProfilerState
{
    bool mEnabled = false;
    int mDepth = 0;
    std::vector<Sample> mSamples; // reused, never shrunk
    // mSampleCount, not the vector's size, marks the used part. Slots past it are left over from
    // earlier folds and get overwritten.
    size_t mSampleCount = 0;
    std::map<std::string, SectionRecord, NoCaseLess> mSections;
    int64_t mRunStart = 0; // ticks at the last reset
    double mTotalMs = 0.0;
};

ProfilerState gProfiler;
ProfilerClock gProfilerClock = nullptr;

int64_t NowTicks()
{
    if (gProfilerClock != nullptr)
        return gProfilerClock();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Microseconds divided by 1000000 / 100000 = 10 give 10 µs ticks, so 12345 µs becomes 1234
    // ticks.
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count() / (1000000 / kTicksPerSecond);
}

double TicksToMs(int64_t ticks)
{
    // 250 ticks give 250 * 1000 / 100000 = 2.5 ms.
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(kTicksPerSecond);
}

void AddSample(const char* section, bool isStart)
{
    if (gProfiler.mSampleCount == gProfiler.mSamples.size())
        gProfiler.mSamples.push_back(Sample());
    gProfiler.mSamples[gProfiler.mSampleCount++] = Sample{section, NowTicks(), isStart};
}

void FoldSamples()
{
    for (size_t i = 0; i < gProfiler.mSampleCount; ++i)
    {
        const Sample& sample = gProfiler.mSamples[i];
        if (sample.mIsStart)
        {
            // operator[] creates the record on a section's first start. Only the start that lifts
            // nesting from 0 sets mOpenStart, so a recursive call counts in mCalls but is not
            // timed on its own.
            SectionRecord& record = gProfiler.mSections[sample.mSection];
            ++record.mCalls;
            if (record.mNesting++ == 0)
                record.mOpenStart = sample.mTime;
            continue;
        }
        auto found = gProfiler.mSections.find(sample.mSection);
        // An end with no open start of the same name is ignored.
        if (found == gProfiler.mSections.end() || found->second.mNesting <= 0)
            continue;
        SectionRecord& record = found->second;
        if (--record.mNesting == 0)
        {
            // Only the end that brings nesting back to 0 adds time. For example, a start at 100, a
            // nested start at 150, and ends at 180 and 300 give one duration of 200 ticks.
            int64_t duration = sample.mTime - record.mOpenStart;
            record.mTotalTicks += duration;
            if (duration > record.mLongestTicks)
                record.mLongestTicks = duration;
        }
    }
    gProfiler.mSampleCount = 0;
}

}

void SetProfilerClock(ProfilerClock clock)
{
    gProfilerClock = clock;
}

void ProfilerReset(bool keepState)
{
    gProfiler.mSections.clear();
    gProfiler.mSampleCount = 0;
    gProfiler.mDepth = 0;
    gProfiler.mTotalMs = 0.0;
    // ProfilerCollect measures the run's total time from this moment.
    gProfiler.mRunStart = NowTicks();
    if (!keepState)
        gProfiler.mEnabled = true;
}

bool ProfilerIsEnabled()
{
    return gProfiler.mEnabled;
}

void ProfileStart(const char* section)
{
    if (!gProfiler.mEnabled || section == nullptr)
        return;
    ++gProfiler.mDepth;
    AddSample(section, true);
}

void ProfileEnd(const char* section)
{
    if (!gProfiler.mEnabled || section == nullptr)
        return;
    AddSample(section, false);
    // The post-decrement compares the depth as it was before this end, so only the outermost end,
    // going from 1 to 0, folds the buffer.
    if (gProfiler.mDepth-- == 1)
        FoldSamples();
    // An end without a start would leave the depth negative, so it is brought back to 0.
    if (gProfiler.mDepth < 0)
        gProfiler.mDepth = 0;
}

void ProfilerCollect()
{
    FoldSamples();
    for (auto& entry : gProfiler.mSections)
    {
        entry.second.mTotalMs = TicksToMs(entry.second.mTotalTicks);
        entry.second.mLongestMs = TicksToMs(entry.second.mLongestTicks);
    }
    gProfiler.mTotalMs = TicksToMs(NowTicks() - gProfiler.mRunStart);
}

std::string ProfilerDumpText()
{
    std::string text;
    char line[512];
    std::snprintf(line, sizeof(line), "Total Time: %.2f\n", gProfiler.mTotalMs);
    text += line;
    for (const auto& entry : gProfiler.mSections)
    {
        const SectionRecord& record = entry.second;
        // The share is a percentage of the run's total. With a zero total, the share falls back to
        // 0 rather than dividing by zero, and so does the average with zero calls.
        double share = gProfiler.mTotalMs > 0.0 ? record.mTotalMs * 100.0 / gProfiler.mTotalMs : 0.0;
        double average = record.mCalls > 0 ? record.mTotalMs / record.mCalls : 0.0;
        // %% prints a literal percent sign in front of the share.
        std::snprintf(line, sizeof(line), " (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n",
                      record.mCalls, share, record.mTotalMs, average, record.mLongestMs);
        text += entry.first + line;
    }
    return text;
}

}
