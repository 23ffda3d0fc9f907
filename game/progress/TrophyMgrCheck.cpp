/*
 * Computes the statistics that the trophy conditions test and evaluates each trophy against them
 * and the profile, granting or revoking the profile's trophy bits. CheckTrophies marks both
 * statistic sets stale and then evaluates the trophies of the mode. Kinds that need mission or
 * level statistics compute them on first use through NeedMissionStats and NeedLevelStats, so each
 * set is computed at most once per check. Newly granted trophies are sorted and trimmed by
 * OrderNewTrophies. Statistics and achievements go to the leaderboard only when it is installed,
 * the profile is checksummed and a board exists.
 */
#include "progress/TrophyMgr.h"

#include "progress/BulwarkProfile.h"
#include "progress/ProgressServices.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/LeaderboardMgr.h"
#include "common/LocStrings.h"
#include "common/TuningTables.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "text/StringFormat.h"

#include <algorithm>

// Statistics, conditions and awards.

namespace Lark
{

namespace
{

// Missions whose levels the level statistics count (ranks 0 to 11).
constexpr int kCountedMissions = 132;

LarkString Grouped(int value)
{
    return FormatGroupedInt(value);
}

}

// Walks the missions in order, grouping consecutive missions into ranks of GetLevelsInRank(rank)
// missions. Each mission's state is 0 for gold, 1 for silver, 2 for no medal, or 3 in debug mode
// when it was not played. Per-rank gold and silver counts are summed into the totals as each rank
// closes.
void TrophyMgr::ComputeStats(BulwarkProfile* profile)
{
    mMissionStatsStale = false;
    mMissionMedals.clear();
    mAllMissionsPlayed = true;
    mAdventureScore = 0;
    mAdventureShots = 0;
    mGoldMissions = 0;
    mSilverOnlyMissions = 0;
    mAllGoldRanks = 0;
    mAllSilverRanks = 0;
    mMissionsWithoutMedal = 0;
    // Starts from the profile's count of perfect challenge levels; perfect mission records are
    // added to it below.
    mPerfectMissions = profile != nullptr ? profile->GetPerfectChallengeLevels() : 0;
    for (int r = 0; r < kRankCount; ++r)
    {
        mRankGoldMissions[r] = 0;
        mRankSilverOnlyMissions[r] = 0;
        // Ranks that are never reached keep state 2.
        mRankMedalState[r] = 2;
    }
    LevelParser* levels = GetProgressServices().mLevels;
    const int count = levels != nullptr ? levels->GetMissionCount() : 0;
    // With no missions or no profile, all counts stay zero and mAllMissionsPlayed stays true.
    if (count == 0 || profile == nullptr)
        return;
    mMissionMedals.reserve(static_cast<size_t>(count));
    const bool debug = IsDebugMode();
    const int reached = profile->GetLevelsReached();
    int rank = 0;
    int done = 0; // missions done in the rank before this one
    bool incomplete = false;
    for (int i = 0; i < count; ++i)
    {
        MissionInfo* mission = levels->GetMission(i);
        ProfileRecord* record = profile->FindMissionRecord(mission->GetId(), false);
        mission->ApplyBallBalance();
        int state = 2;
        if (record != nullptr && record->HasResult())
        {
            mAdventureScore = AddScores(mAdventureScore, record->mBestScore);
            mAdventureShots = AddScores(mAdventureShots, record->mBestShots);
            state = mission->GetMedalForShots(record->mBestShots);
            if (state == 0)
                ++mRankGoldMissions[rank];
            else if (state == 1)
                ++mRankSilverOnlyMissions[rank];
            if (record->HasPerfect())
                ++mPerfectMissions;
            // Counts missions that were played but earned no medal.
            if (state >= 2)
                ++mMissionsWithoutMedal;
        }
        else
        {
            if (debug)
            {
                state = 3;
                incomplete = true;
            }
            mAllMissionsPlayed = false;
        }
        mMissionMedals.push_back(state);

        // A rank closes when its last mission is seen, at the last mission, or once the index
        // reaches the profile's reached count. In a rank of three missions, done goes to 1 and
        // then 2, and the third mission closes the rank.
        bool stop = i >= reached || i == count - 1;
        if (!stop && done + 1 != GetLevelsInRank(rank))
        {
            ++done;
            continue;
        }
        mGoldMissions += mRankGoldMissions[rank];
        mSilverOnlyMissions += mRankSilverOnlyMissions[rank];
        const int inRank = GetLevelsInRank(rank);
        // All gold counts toward both the all-gold and the all-silver totals. A rank closed early
        // with fewer missions than its size matches neither and keeps state 2, or 3 in debug mode.
        if (mRankGoldMissions[rank] == inRank)
        {
            ++mAllGoldRanks;
            ++mAllSilverRanks;
            mRankMedalState[rank] = 0;
        }
        else if (mRankGoldMissions[rank] + mRankSilverOnlyMissions[rank] == inRank)
        {
            ++mAllSilverRanks;
            mRankMedalState[rank] = 1;
        }
        else if (incomplete)
        {
            mRankMedalState[rank] = 3;
        }
        // Missions past the thirteenth rank, or past the stop point, are never visited.
        if (rank == kRankCount - 1 || stop)
            break;
        ++rank;
        done = 0;
        incomplete = false;
    }
}

// Totals every level of the first kCountedMissions missions, finding records by the level's file
// path. Silver counts include gold, since any medal of 1 or less counts. Any level without a
// result clears mAllLevelsPlayed.
void TrophyMgr::ComputeLevelTotals(BulwarkProfile* profile)
{
    mLevelStatsStale = false;
    mPerfectLevels = 0;
    mGoldLevels = 0;
    mSilverLevels = 0;
    mLevelsPlayed = 0;
    mLevelScore = 0;
    mLevelShots = 0;
    mAllLevelsPlayed = true;
    LevelParser* levels = GetProgressServices().mLevels;
    if (levels == nullptr || profile == nullptr)
        return;
    const int missions = std::min(levels->GetMissionCount(), kCountedMissions);
    for (int i = 0; i < missions; ++i)
    {
        MissionInfo* mission = levels->GetMission(i);
        for (int k = 0; k < mission->GetLevelCount(); ++k)
        {
            LevelInfo* level = mission->GetLevel(k);
            ProfileRecord* record = profile->FindLevelRecord(level->GetFilePath(), false);
            if (record == nullptr || !record->HasResult())
            {
                mAllLevelsPlayed = false;
                continue;
            }
            mLevelScore = AddScores(mLevelScore, record->mBestScore);
            mLevelShots = AddScores(mLevelShots, record->mBestShots);
            if (record->HasPerfect())
                ++mPerfectLevels;
            const int medal = level->GetMedalForShots(record->mBestShots);
            if (medal == 0)
                ++mGoldLevels;
            if (medal <= 1)
                ++mSilverLevels;
            ++mLevelsPlayed;
        }
    }
}

// These lazy wrappers recompute only when CheckTrophies has marked the set stale.
void TrophyMgr::NeedMissionStats(BulwarkProfile* profile)
{
    if (mMissionStatsStale)
        ComputeStats(profile);
}

void TrophyMgr::NeedLevelStats(BulwarkProfile* profile)
{
    if (mLevelStatsStale)
        ComputeLevelTotals(profile);
}

// Adds a line break only when there is text before the note.
void TrophyMgr::AppendLevelNote(LarkString& text) const
{
    if (!text.IsEmpty())
        text.AppendCString("\n");
    text.Append(GetLocString(432));
}

// Handles the kinds that test a single statistic against the threshold, filling the progress and
// achieved texts from it. Kind 13 reads the gold count for the power-up bit held in mSequence.
// Unlisted kinds return false with empty texts.
bool TrophyMgr::EvaluateCount(BulwarkProfile* profile, TrophyInfo& trophy)
{
    // Kinds whose condition is "statistic >= count", with their texts.
    int stat = 0;
    int progress = -1;
    int achieved = -1;
    switch (trophy.mKind)
    {
    case 1:
        stat = static_cast<int>(profile->GetOrbPops()), progress = 437, achieved = 438;
        break;
    case 2:
        stat = static_cast<int>(profile->GetBonusBalls()), progress = 426, achieved = 427;
        break;
    case 9:
        NeedMissionStats(profile);
        stat = mAdventureScore, progress = 430, achieved = 431;
        break;
    case 13:
        stat = profile->GetPowerupGoldCount(trophy.mSequence), progress = 449, achieved = 450;
        break;
    case 14:
        stat = profile->GetGoldChallengeLevels(), progress = 445, achieved = 446;
        break;
    case 16:
        NeedLevelStats(profile);
        stat = mPerfectLevels, progress = 439, achieved = 440;
        break;
    case 17:
        NeedMissionStats(profile);
        stat = mPerfectMissions, progress = 441, achieved = 442;
        break;
    case 18:
        stat = profile->GetBestChallengeScore(), progress = 443, achieved = 444;
        break;
    default:
        return false;
    }
    trophy.mProgressText = GetLocStringFormatted(progress, Grouped(stat));
    trophy.mAchievedText = GetLocStringFormatted(achieved, Grouped(stat));
    return stat >= trophy.mCount;
}

// The rank comes from mSequence; silver (kind 11) needs rank state 0 or 1, and gold needs state 0.
// The progress text gives the missions still missing. For example, a rank of 10 with 6 gold and 3
// silver shows 1 for silver and 4 for gold.
bool TrophyMgr::EvaluateRank(TrophyInfo& trophy)
{
    const int rank = trophy.mSequence;
    if (rank < 0 || rank >= kRankCount)
        return false;
    const int inRank = GetLevelsInRank(rank);
    if (trophy.mKind == 11)
    {
        const int remaining = inRank - mRankGoldMissions[rank] - mRankSilverOnlyMissions[rank];
        trophy.mProgressText = GetLocStringFormatted(420, IntToLarkString(remaining));
        return mRankMedalState[rank] <= 1;
    }
    trophy.mProgressText = GetLocStringFormatted(421, IntToLarkString(inRank - mRankGoldMissions[rank]));
    return mRankMedalState[rank] == 0;
}

// Kinds 5 and 6 get a progress text only while unearned. Kinds 7 and 8 always get both texts once
// they can be judged.
bool TrophyMgr::EvaluateLevels(BulwarkProfile* profile, TrophyInfo& trophy)
{
    NeedLevelStats(profile);
    switch (trophy.mKind)
    {
    case 5:
    case 6:
    {
        const int stat = trophy.mKind == 5 ? mSilverLevels : mGoldLevels;
        const bool earned = stat >= trophy.mCount;
        if (!earned)
        {
            trophy.mProgressText = GetLocStringFormatted(trophy.mKind == 5 ? 424 : 425, IntToLarkString(stat));
            AppendLevelNote(trophy.mProgressText);
        }
        return earned;
    }
    case 7:
        trophy.mProgressText = GetLocStringFormatted(435, Grouped(mLevelScore));
        AppendLevelNote(trophy.mProgressText);
        trophy.mAchievedText = GetLocStringFormatted(436, Grouped(mLevelScore));
        return mLevelScore >= trophy.mCount;
    // Shots work as a limit, so fewer is better: a count of 750 is earned with 700 total shots.
    // Until every level is reached and played, the progress text is only the note.
    default: // 8
        if (!profile->HasReachedAllLevels() || !mAllLevelsPlayed)
        {
            AppendLevelNote(trophy.mProgressText);
            return false;
        }
        trophy.mProgressText = GetLocStringFormatted(433, Grouped(mLevelShots));
        AppendLevelNote(trophy.mProgressText);
        trophy.mAchievedText = GetLocStringFormatted(434, Grouped(mLevelShots));
        return trophy.mCount >= mLevelShots;
    }
}

// Answers once per check and caches the result in mAllEarned. Because the champion trophy is
// defined last, the other trophies in the mode have already been evaluated in this pass; others
// keep their earlier state. The champion page is made visible only when every other trophy is
// earned.
bool TrophyMgr::EvaluateChampion()
{
    if (!mChampionCheckDue)
        return mAllEarned;
    mChampionCheckDue = false;
    mAllEarned = false;
    for (const RefPtr<TrophyInfo>& other : mTrophies)
        if (other->mKind != 19 && !other->mEarned)
            return false;
    mChampionPageVisible = true;
    mAllEarned = true;
    return true;
}

bool TrophyMgr::EvaluateTrophy(BulwarkProfile* profile, TrophyInfo& trophy)
{
    // Cleared first, so that a kind that returns early leaves no stale text.
    trophy.mProgressText = LarkString();
    trophy.mAchievedText = LarkString();
    switch (trophy.mKind)
    {
    case 3:
    case 4:
    {
        NeedMissionStats(profile);
        const int stat = trophy.mKind == 3 ? mAllSilverRanks : mAllGoldRanks;
        const bool earned = stat >= trophy.mCount;
        if (!earned)
            trophy.mProgressText = GetLocStringFormatted(trophy.mKind == 3 ? 422 : 423, IntToLarkString(stat));
        return earned;
    }
    case 5:
    case 6:
    case 7:
    case 8:
        return EvaluateLevels(profile, trophy);
    case 10:
        NeedMissionStats(profile);
        // Shot trophies are judged only once every mission is reached and played; until then they
        // fail without any texts.
        if (!profile->HasReachedAllLevels() || !mAllMissionsPlayed)
            return false;
        trophy.mProgressText = GetLocStringFormatted(428, Grouped(mAdventureShots));
        trophy.mAchievedText = GetLocStringFormatted(429, Grouped(mAdventureShots));
        return trophy.mCount >= mAdventureShots;
    case 11:
    case 12:
        NeedMissionStats(profile);
        return EvaluateRank(trophy);
    case 15:
    {
        const int stat = profile->GetBestChallengeLevel();
        trophy.mProgressText = GetLocStringFormatted(447, Grouped(stat));
        trophy.mAchievedText = GetLocStringFormatted(448, Grouped(stat));
        // The best challenge level must exceed the count, so a count of 10 needs level 11.
        return stat > trophy.mCount;
    }
    case 19:
        return EvaluateChampion();
    default:
        return EvaluateCount(profile, trophy);
    }
}

void TrophyMgr::CheckTrophies(BulwarkProfile* profile, int mode, bool debugList)
{
    if (profile == nullptr)
        return;
    // Mode 3 is checked as mode 2.
    if (mode == 3)
        mode = 2;
    mChampionPageVisible = false;
    mAllEarned = false;
    mMissionStatsStale = true;
    mLevelStatsStale = true;
    mChampionCheckDue = true;
    mNewTrophies.clear();
    // Debug path: the indices in the comma-separated list become the new trophies, with no
    // evaluation and no change to the profile. Indices outside the list are dropped. If none
    // remain, trophy 0 is shown.
    if (debugList)
    {
        std::string list = gTrophyDebugList;
        size_t pos = 0;
        while (pos <= list.size())
        {
            const size_t end = std::min(list.find(',', pos), list.size());
            TrophyInfo* trophy = GetTrophy(std::atoi(list.substr(pos, end - pos).c_str()));
            if (trophy != nullptr)
                mNewTrophies.push_back(trophy);
            pos = end + 1;
        }
        if (mNewTrophies.empty() && GetTrophy(0) != nullptr)
            mNewTrophies.push_back(GetTrophy(0));
        return;
    }
    for (const RefPtr<TrophyInfo>& trophy : mTrophies)
    {
        // Trophies of mode -1 are checked after any game, and mode -1 checks every trophy.
        if (mode != -1 && trophy->mMode != -1 && trophy->mMode != mode)
            continue;
        // Seeded from the stored bit, so that EvaluateChampion and the revoke branch see the
        // profile's state.
        trophy->mEarned = profile->HasTrophy(trophy->mIndex);
        if (EvaluateTrophy(profile, *trophy))
        {
            trophy->mEarned = true;
            // Collected as new only when GrantTrophy reports true and the check is for a real
            // mode.
            if (profile->GrantTrophy(trophy->mIndex) && mode != -1)
                mNewTrophies.push_back(trophy);
        }
        else if (trophy->mEarned)
        {
            trophy->mEarned = false;
            profile->RevokeTrophy(trophy->mIndex);
        }
    }
    OrderNewTrophies(mNewTrophies);
    SubmitStats(profile);
    if (mApp != nullptr)
        mApp->ClearUpdateBacklog(false);
}

// Sorts by kind and then by sort key, both descending, so same kinds sit together with the most
// advanced first. Only the first of each kind is kept, except for power-up trophies. Gold kinds
// sort ahead of their silver kinds and suppress them. A kept gold-ranks trophy hides every
// silver-rank trophy. A silver level or rank-count trophy stays only if its count exceeds that of
// the kept gold one: gold levels 100 hides silver levels 100 but not silver levels 200.
void TrophyMgr::OrderNewTrophies(std::vector<RefPtr<TrophyInfo>>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const RefPtr<TrophyInfo>& a, const RefPtr<TrophyInfo>& b) {
        if (a->mKind != b->mKind)
            return a->mKind > b->mKind;
        return a->mSortKey > b->mSortKey;
    });
    std::vector<RefPtr<TrophyInfo>> kept;
    bool rankGoldKept = false;
    int goldLevelCount = 0; // of a kept kind-6 trophy
    int goldRankCount = 0;  // of a kept kind-4 trophy
    for (const RefPtr<TrophyInfo>& trophy : list)
    {
        const int kind = trophy->mKind;
        if (!kept.empty() && kept.back()->mKind == kind && kind != 13)
            continue;
        bool keep = true;
        if (kind == 12)
            rankGoldKept = true;
        else if (kind == 11)
            keep = !rankGoldKept;
        else if (kind == 6)
            goldLevelCount = trophy->mCount;
        else if (kind == 5)
            keep = trophy->mCount > goldLevelCount;
        else if (kind == 4)
            goldRankCount = trophy->mCount;
        else if (kind == 3)
            keep = trophy->mCount > goldRankCount;
        if (keep)
            kept.push_back(trophy);
    }
    list.swap(kept);
}

void TrophyMgr::SubmitStats(BulwarkProfile* profile)
{
    LeaderboardMgr* leaderboard = GetProgressServices().mLeaderboard;
    // mBoardExists must be installed as well as return true.
    if (leaderboard == nullptr || !profile->mChecksummed || !mBoardExists || !mBoardExists())
        return;
    if (leaderboard->mStatisticsOn && leaderboard->mReportingAllowed)
    {
        NeedMissionStats(profile);
        NeedLevelStats(profile);
        const std::pair<const char*, int> values[] = {
            {"PerfLev", mPerfectLevels},
            {"PerfCity", mPerfectMissions},
            {"OrbPop", static_cast<int>(profile->GetOrbPops())},
            {"GoldLev", mGoldLevels},
            {"GoldCity", mGoldMissions},
            {"SilverLev", mSilverLevels},
            {"SilverCity", mSilverOnlyMissions + mGoldMissions},
            {"BonusBall", static_cast<int>(profile->GetBonusBalls())},
            {"AdvScore", mAdventureScore},
            {"LevScore", mLevelScore},
            {"ChalLev", profile->GetBestChallengeLevel()},
            {"ChalScore", profile->GetBestChallengeScore()}};
        for (const auto& value : values)
            leaderboard->ReportStat(value.first, value.second);
        if (profile->HasReachedAllLevels())
        {
            // Reported as 2000 minus shots, floored at 0, so fewer shots score higher: 1,650 shots
            // give 350.
            leaderboard->ReportStat("AdvShots", std::max(0, 2000 - mAdventureShots));
            leaderboard->ReportStat("LevShots", std::max(0, 2000 - mLevelShots));
        }
    }
    // Every trophy is offered for reporting whenever achievements exist and reporting is allowed,
    // even with statistics off; ReportAchievement passes on only the earned ones.
    if (!leaderboard->mAchievements.empty() && leaderboard->mReportingAllowed)
        for (const RefPtr<TrophyInfo>& trophy : mTrophies)
            trophy->ReportAchievement(leaderboard, false);
}

}
