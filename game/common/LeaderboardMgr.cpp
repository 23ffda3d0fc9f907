#include "common/LeaderboardMgr.h"

namespace Lark
{

bool LeaderboardMgr::ProfileReportsAllowed(bool checksummed) const
{
    return mLeaderboardsOn && mReportingAllowed && checksummed;
}

// The totals behind the profile reports belong to the player-progress code,
// which joins later; with the leaderboards off in this game the reports end
// before they would be needed.
void LeaderboardMgr::ReportAdventureProgress(Profile* profile, bool checksummed)
{
    if (profile == nullptr || !ProfileReportsAllowed(checksummed))
        return;
}

void LeaderboardMgr::ReportLevelProgress(Profile* profile, bool checksummed)
{
    if (profile == nullptr || !ProfileReportsAllowed(checksummed))
        return;
}

void LeaderboardMgr::ReportScoreListBest(Profile* profile, bool checksummed)
{
    if (profile == nullptr || !ProfileReportsAllowed(checksummed))
        return;
}

void LeaderboardMgr::UnlockAchievement(const std::string& name, bool flag)
{
    if (mAchievements.empty() || !mReportingAllowed || mAchievements.count(name) == 0)
        return;
    SubmitAchievement(name, flag);
}

void LeaderboardMgr::ReportStat(const std::string& statistic, int value)
{
    if (!mStatisticsOn || !mReportingAllowed)
        return;
    SubmitStat(statistic, value);
}

}
