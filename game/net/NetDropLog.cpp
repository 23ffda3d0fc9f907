/*
 * Limits the log lines for dropped peer messages in each interval and counts the rest for one
 * summary line, which Update writes once the interval is over.
 */
#include "net/NetDropLog.h"

#include "debug/Trace.h"

namespace Lark
{

void NetDropLog::StartIntervalIfDue(int now)
{
    if (mStarted && now - mIntervalStart < kIntervalUpdates)
        return;
    mStarted = true;
    mIntervalStart = now;
    mWritten = 0;
}

void NetDropLog::Write(int now, const std::string& line)
{
    // While lines are held back the interval is not restarted here, so Update's summary covers all
    // of them; after 5 lines are written, a 6th is held back.
    if (mHeldBack == 0)
        StartIntervalIfDue(now);
    if (mWritten >= kLinesPerInterval)
    {
        ++mHeldBack;
        return;
    }
    ++mWritten;
    LogPrintf("%s", line.c_str());
}

void NetDropLog::Update(int now, const std::string& peer)
{
    if (mHeldBack == 0 || now - mIntervalStart < kIntervalUpdates)
        return;
    LogPrintf("NetMgr: %d more messages from %s were dropped in the last %d updates without a line each", mHeldBack,
              peer.c_str(), now - mIntervalStart);
    mHeldBack = 0;
    StartIntervalIfDue(now);
}

}
