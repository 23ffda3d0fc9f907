#pragma once

// Ratios of benchmark pairs: a reporter that keeps every repetition's CPU
// time per iteration by run name (CPU time, so that other work on a shared
// machine disturbs the ratios less), and a table of pairs printed from the
// medians as our time over the peer's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BenchRatios
{

class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                mTimes[run.benchmark_name()].push_back(run.GetAdjustedCPUTime());
        }
    }

    // 0 when the run is unknown.
    double Median(const std::string& name) const
    {
        auto found = mTimes.find(name);
        if (found == mTimes.end() || found->second.empty())
            return 0;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> mTimes;
};

struct Pair
{
    const char* mCase;
    const char* mOurs;
    const char* mPeer;
    const char* mTarget; // the ratio to stay under
};

inline void PrintRatios(const MedianReporter& reporter, const std::vector<Pair>& pairs)
{
    std::printf("\n%-52s %12s %12s %8s %8s\n", "case", "ours", "peer", "ratio", "target");
    for (const Pair& pair : pairs)
    {
        const double ours = reporter.Median(pair.mOurs), peer = reporter.Median(pair.mPeer);
        if (ours <= 0 || peer <= 0)
            continue;
        std::printf("%-52s %12.4g %12.4g %8.2f %8s\n", pair.mCase, ours, peer, ours / peer, pair.mTarget);
    }
}

}
