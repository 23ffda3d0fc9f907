#pragma once
#include <string>

namespace Lark
{

// The log lines of what a peer sent and this machine dropped, bounded: at
// most kLinesPerInterval lines in an interval of kIntervalUpdates updates.
// The lines held back are counted, and one summary line tells their number
// once the interval is over. A peer (or anyone who knows both addresses)
// that sends junk without pause cannot flood the log. Time is the caller's
// update count. Main thread only.
class NetDropLog
{
public:
    static constexpr int kLinesPerInterval = 5;
    static constexpr int kIntervalUpdates = 1000; // 10 s

    // Writes line (through LogPrintf) unless this interval's lines are
    // spent; now is the caller's update count.
    void Write(int now, const std::string& line);
    // Once per update: when the interval is over, writes the summary of the
    // lines held back (naming peer) and starts the next one.
    void Update(int now, const std::string& peer);
    int GetHeldBack() const { return mHeldBack; }

private:
    void StartIntervalIfDue(int now);

    int mIntervalStart = 0;
    int mWritten = 0;
    int mHeldBack = 0;
    bool mStarted = false;
};

}
