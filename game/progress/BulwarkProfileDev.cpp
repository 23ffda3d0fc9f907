/*
 * Fills a profile with finished progress, and merges and writes the best mission shots of several
 * players. FillForTesting records a result for every mission and for the levels of the first 132
 * missions, with leaderboard reports held off throughout. MergeUserFiles loads each matching user
 * file into a profile of its own and folds its mission bests into a merged profile of id 0. It
 * then writes that profile's records text file.
 */
#include "progress/BulwarkProfile.h"

#include "progress/ProgressServices.h"

#include "profiles/HighScoreList.h"

#include "app/LarkAppBase.h"
#include "common/LeaderboardMgr.h"
#include "files/FileUtil.h"
#include "profiles/PlayerFiles.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"

#include <cstdio>
#include <string>
#include <vector>

// The developer commands of the main menu: a profile with everything done,
// and the text file of mission bests.

namespace Lark
{

namespace
{

constexpr int kTestMissionScore = 116798;
constexpr int kTestLevelScore = 50515;
// Missions whose levels the level trophies count (ranks 0 to 11).
constexpr int kCountedMissions = 132;

// Running totals that decide, mission by mission or level by level,
// whether the next one gets its gold target or a perfect 0.
struct FillTotals
{
    int mGiven = 0; // sum of the shots given
    int mZeros = 0; // how many got 0 shots

    // Zeros come first. While fewer than minZeros results were 0, the result is 0. After that the
    // gold target is given while the shots given total at most maxGiven, and 0 again once they
    // pass it.
    int Next(int goldTarget, int maxGiven, int minZeros) const
    {
        return mGiven <= maxGiven && mZeros >= minZeros ? goldTarget : 0;
    }
    void Add(int shots)
    {
        mGiven += shots;
        if (shots == 0)
            ++mZeros;
    }
};

// Switches the leaderboard reports off for its life.
class ReportsOff
{
public:
    explicit ReportsOff(LeaderboardMgr* leaderboard) : mLeaderboard(leaderboard)
    {
        // The previous setting is stored and put back in the destructor, so every return path
        // restores reporting.
        if (mLeaderboard != nullptr)
        {
            mWas = mLeaderboard->mReportingAllowed;
            mLeaderboard->mReportingAllowed = false;
        }
    }
    ~ReportsOff()
    {
        if (mLeaderboard != nullptr)
            mLeaderboard->mReportingAllowed = mWas;
    }

private:
    LeaderboardMgr* mLeaderboard;
    bool mWas = true;
};

}

void BulwarkProfile::FillForTesting()
{
    ReportsOff off(GetProgressServices().mLeaderboard);
    MarkDirty();
    UnlockAllLevels();
    mOrbPops = 50000;
    mBonusBalls = 1000;
    mBestChallengeLevel = 19;
    mGoldChallengeLevels = 100;
    if (!mOwnScores)
        mOwnScores = new HighScoreList();
    // Twelve power-up bits get counts: 1, 2, 4 and so on up to 2048.
    mOwnScores->Insert(nullptr, 5000000, 19);
    for (int bit = 1; bit <= 2048; bit <<= 1)
        mPowerupGoldCounts[bit] = 10;
    LevelParser* levels = GetProgressServices().mLevels;
    if (levels == nullptr)
        return;
    FillTotals missions;
    FillTotals levelTotals;
    for (int i = 0; i < levels->GetMissionCount(); ++i)
    {
        MissionInfo* mission = levels->GetMission(i);
        // The first 25 missions get 0 shots and count as perfect. Later missions get gold targets
        // until the total passes 379, then 0 shots that are not perfect.
        const int shots = missions.Next(mission->GetTarget(MissionInfo::kGoldTarget), 379, 25);
        RecordMissionResult(mission, shots, kTestMissionScore, missions.mZeros < 25 && shots == 0);
        // The best score is set directly, whatever Update kept.
        FindMissionRecord(mission->GetId(), true)->mBestScore = kTestMissionScore;
        missions.Add(shots);
        // Only the first kCountedMissions missions get level records.
        if (i >= kCountedMissions)
            continue;
        for (int k = 0; k < mission->GetLevelCount(); ++k)
        {
            LevelInfo* level = mission->GetLevel(k);
            // Levels follow the same scheme: 300 perfect zeros first, then gold targets up to a
            // total of 89.
            const int levelShots = levelTotals.Next(level->GetTarget(LevelInfo::kGoldTarget), 89, 300);
            RecordLevelResult(level->GetFilePath(), levelShots, kTestLevelScore,
                              levelTotals.mZeros < 300 && levelShots == 0);
            FindLevelRecord(level->GetFilePath(), true)->mBestScore = kTestLevelScore;
            levelTotals.Add(levelShots);
        }
    }
}

void BulwarkProfile::MergeMissionBests(BulwarkProfile& from)
{
    LevelParser* levels = GetProgressServices().mLevels;
    if (levels == nullptr)
        return;
    for (int i = 0; i < levels->GetMissionCount(); ++i)
    {
        const std::string& id = levels->GetMission(i)->GetId();
        ProfileRecord* theirs = from.FindMissionRecord(id, false);
        if (theirs == nullptr || !theirs->HasResult())
            continue;
        ProfileRecord* own = FindMissionRecord(id, true);
        // Fewer shots is the better result, so the other player's best replaces ours when lower,
        // or when we have none.
        if (!own->HasResult() || theirs->mBestShots < own->mBestShots)
        {
            own->mBestShots = theirs->mBestShots;
            // The developer's file names who holds the best.
            own->mAttempts = from.mId;
        }
    }
}

void BulwarkProfile::MergeUserFiles()
{
    RefPtr<BulwarkProfile> merged = new BulwarkProfile();
    merged->mId = 0;
    merged->mNoSave = true;
    std::vector<std::string> names;
    ListDirectory(GetUserFileFullPath(GetProfileFolder()), names, false);
    for (const std::string& name : names)
    {
        int id = -1;
        char tail = 0;
        // Exactly "user<number>.dat".
        if (std::sscanf(name.c_str(), "user%d.da%c", &id, &tail) != 2 || tail != 't' || id < 0 ||
            name != "user" + std::to_string(id) + ".dat")
            continue;
        RefPtr<BulwarkProfile> player = new BulwarkProfile();
        player->mId = id;
        player->mNoSave = true;
        player->Load();
        merged->MergeMissionBests(*player);
    }
    merged->WriteRecordsFile();
}

void BulwarkProfile::WriteRecordsFile()
{
    LevelParser* levels = GetProgressServices().mLevels;
    if (levels == nullptr || gLarkApp == nullptr)
        return;
    std::string text;
    for (int i = 0; i < levels->GetMissionCount(); ++i)
    {
        const std::string& id = levels->GetMission(i)->GetId();
        ProfileRecord* record = FindMissionRecord(id, false);
        if (record == nullptr || !record->HasResult())
            continue;
        // In the merged profile of id 0, mAttempts holds the id of the holder. Any other profile
        // names itself.
        const int holder = mId == 0 ? record->mAttempts : mId;
        char line[64];
        // Each line is the mission id, best shots and holder, separated by tabs. Missions without
        // a result are left out.
        std::snprintf(line, sizeof line, "\t%d\t%d\n", record->mBestShots, holder);
        text += id + line;
    }
    // The merged profile writes records0.txt.
    const std::string name = GetProfileFolder() + "records" + std::to_string(mId) + ".txt";
    if (!gLarkApp->WriteUserFile(name, text.data(), static_cast<uint32_t>(text.size()), false))
        TracePlayerFileProblem("Records file " + name + " could not be written.");
}

}
