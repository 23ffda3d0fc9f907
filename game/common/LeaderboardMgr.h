#pragma once
#include "files/FileUtil.h"

#include <set>
#include <string>

namespace Lark
{

class MyApp;
class Profile;

// The bridge to a platform leaderboard and achievement service. This
// platform offers none: the submissions are empty and the switches that
// enable reporting stay off, so every report ends at its first test. The
// profile and trophy code call it all the same.
class LeaderboardMgr
{
public:
    enum Board
    {
        kAdventureScore = 0,
        kLevelScore = 1,
        kScoreListBest = 2,
        kAdventureShots = 3,
        kLevelShots = 4
    };

    explicit LeaderboardMgr(MyApp* app) : mApp(app) {}
    virtual ~LeaderboardMgr() = default;

    virtual void SubmitScore(int board, int value) { (void)board; (void)value; }
    virtual void SubmitAchievement(const std::string& name, bool flag) { (void)name; (void)flag; }
    virtual void SubmitStat(const std::string& statistic, int value) { (void)statistic; (void)value; }
    virtual void PlatformHook5() {}
    virtual void PlatformHook6() {}

    // Each returns at once unless the switches (and, for the profile
    // reports, the profile's checksum) allow it. checksummed is the
    // profile's flag; the totals come from the trophy statistics.
    void ReportAdventureProgress(Profile* profile, bool checksummed);
    void ReportLevelProgress(Profile* profile, bool checksummed);
    void ReportScoreListBest(Profile* profile, bool checksummed);
    void UnlockAchievement(const std::string& name, bool flag);
    void ReportStat(const std::string& statistic, int value);
    // True when a report would pass its first test.
    bool ProfileReportsAllowed(bool checksummed) const;

    std::set<std::string, NoCaseLess> mAchievements;
    MyApp* mApp; // not owned
    bool mLeaderboardsOn = false;
    bool mStatisticsOn = false;
    bool mReportingAllowed = true;
};

}
