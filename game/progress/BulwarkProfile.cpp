/*
 * Keeps one player's stored progress and marks the profile dirty whenever a stored value changes,
 * so the owner knows to save it. Adventure progress runs through the current level and the levels
 * reached: AdvanceLevel moves on one level and may leave a rank-up pending, and TakePendingRankUp
 * hands that rank out once. Level and mission results go into two maps of shared records found by
 * file-name key, and each recorded result also reports totals to the leaderboard when one is
 * present. Challenge results, flags, trophies, settings, power-up order and duel results are plain
 * counters and containers updated in place.
 */
#include "progress/BulwarkProfile.h"

#include "progress/ProgressServices.h"

#include "common/GameHelpers.h"

#include "profiles/HighScoreList.h"

#include "common/LeaderboardMgr.h"
#include "common/PowerupPrecedence.h"
#include "common/ResourceIds.h"
#include "debug/Trace.h"
#include "files/PathUtil.h"
#include "graphics/Font.h"
#include "levels/MissionInfo.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

BulwarkProfile::BulwarkProfile()
{
    // Reset holds every default, so a new profile and a reset profile start from the same state.
    Reset();
}

BulwarkProfile::~BulwarkProfile() = default;

void BulwarkProfile::Reset()
{
    mChecksummed = true;
    mCurrentLevel = -1;
    mLevelsReached = 0;
    mMapNoticeBits = 0;
    mFlags.clear();
    mFloatSetting = kDefaultFloatSetting;
    mLevelRecords.clear();
    mMissionRecords.clear();
    mRankUpPending = true;
    mOrbPops = 0;
    mBonusBalls = 0;
    mTrophyBits.clear();
    mPowerupOrder.clear();
    mControlScheme = 2;
    mControlLevel = 2;
    mOwnScores = nullptr;
    mBestChallengeLevel = 0;
    mGoldChallengeLevels = 0;
    mPerfectChallengeLevels = 0;
    mPowerupGoldCounts.clear();
    mSelectedPowerups = 0;
    mOpponentId = -1;
    mDuelTotals = WinLossRecord();
    mOpponentRecords.clear();
    mCurrentOpponent = nullptr;
    mMapReturn = false;
    mSpareFlag1 = false;
    mPendingRank = -1;
    mHintCounter = 0;
    mSpareFlag2 = false;
}

// ---- Adventure progress ----

void BulwarkProfile::SetLevelsReached(int n)
{
    // Values outside the range are held to its ends rather than rejected, and the profile is not
    // marked dirty.
    mLevelsReached = std::clamp(n, 0, kMaxLevelCount);
}

bool BulwarkProfile::HasReachedAllLevels() const
{
    return mLevelsReached >= kMaxLevelCount;
}

int BulwarkProfile::GetRank() const
{
    // Eleven levels make one rank below the end, so 25 levels reached gives rank 2.
    if (mLevelsReached >= kMaxLevelCount)
        return 13;
    return mLevelsReached / 11;
}

int BulwarkProfile::GetLevelsDoneInRank(int rank) const
{
    // With 25 levels reached, rank 2 has 25 - 22 = 3 done, held between 0 and the size of that
    // rank.
    return std::clamp(mLevelsReached - 11 * rank, 0, GetLevelsInRank(rank));
}

int BulwarkProfile::GetCurrentLevel()
{
    // -1 means not set. The first read resolves it to the levels reached and keeps that value.
    if (mCurrentLevel == -1)
        mCurrentLevel = mLevelsReached;
    return mCurrentLevel;
}

void BulwarkProfile::SetCurrentLevel(int n)
{
    mCurrentLevel = n;
    // Replaying an earlier level changes only the current level. Only a level beyond the levels
    // reached raises that count and marks the profile dirty.
    if (mLevelsReached < n)
    {
        mLevelsReached = std::min(n, kMaxLevelCount);
        MarkDirty();
    }
}

int BulwarkProfile::AdvanceLevel(bool report)
{
    mPendingRank = -1;
    const int before = mLevelsReached;
    // GetCurrentLevel first resolves -1, so after a taken rank-up the step starts from the levels
    // reached.
    SetCurrentLevel(GetCurrentLevel() + 1);
    const int after = mLevelsReached;
    if (!report)
        return after;
    const int current = mCurrentLevel;
    int rank = -1;
    // A level ends a rank when it is a multiple of 11. For example, moving from 21 to 22 gives
    // rank 2, and the last level gives 13.
    if (current == kMaxLevelCount)
        rank = 13;
    else if (current % 11 == 0)
        rank = current / 11;
    // The rank is still returned when the level was already reached, but it is only queued when
    // the count of levels reached grew.
    if (after > before && rank != -1)
    {
        mPendingRank = rank;
        mRankUpPending = true;
        if (rank == 13)
            mCompletionNotice = true;
    }
    return rank;
}

int BulwarkProfile::TakePendingRankUp()
{
    if (!mRankUpPending)
        return -1;
    mRankUpPending = false;
    MarkDirty();
    // Clearing the current level makes the next GetCurrentLevel start from the levels reached
    // after the celebration.
    mCurrentLevel = -1;
    return GetRank();
}

void BulwarkProfile::SetRankUpPending(bool on)
{
    if (mRankUpPending == on)
        return;
    mRankUpPending = on;
    MarkDirty();
}

void BulwarkProfile::UnlockAllLevels()
{
    // Everything is set here at once, so the level count, the notice and the cleared rank-up need
    // no other calls.
    SetAllHintFlags();
    mLevelsReached = kMaxLevelCount;
    mCompletionNotice = true;
    mRankUpPending = false;
    MarkDirty();
    // A developer command: the trace says what it did (and a script that
    // drives the game reads that it was done).
    TraceLine(("Developer: every level unlocked for player " + std::to_string(mId)).c_str());
}

// ---- Records ----

std::string BulwarkProfile::RecordKey(const std::string& pathOrId)
{
    // The key is derived from the file name, so a full level path and a bare mission id share one
    // key form. The map's comparator sets how case is matched.
    return GetPathFileName(pathOrId, true);
}

ProfileRecord* BulwarkProfile::FindRecord(RecordMap& map, const std::string& key, bool create)
{
    // The map keeps the record alive through its RefPtr. The raw pointer returned stays valid
    // while the entry remains in the map.
    auto it = map.find(key);
    if (it != map.end())
        return it->second.Get();
    if (!create)
        return nullptr;
    RefPtr<ProfileRecord> record = new ProfileRecord();
    map[key] = record;
    return record.Get();
}

ProfileRecord* BulwarkProfile::FindLevelRecord(const std::string& levelPath, bool create)
{
    return FindRecord(mLevelRecords, RecordKey(levelPath), create);
}

ProfileRecord* BulwarkProfile::FindMissionRecord(const std::string& missionId, bool create)
{
    return FindRecord(mMissionRecords, RecordKey(missionId), create);
}

bool BulwarkProfile::RecordLevelResult(const std::string& levelPath, int shots, int score, bool perfect)
{
    if (levelPath.empty())
        return false;
    // The record is created on first use. Update's result alone decides whether the profile is
    // marked dirty.
    const bool changed = FindLevelRecord(levelPath, true)->Update(shots, score, perfect);
    if (changed)
        MarkDirty();
    // Totals are reported even when nothing changed. Without a leaderboard this does nothing.
    ReportLevelTotals();
    return changed;
}

bool BulwarkProfile::RecordMissionResult(MissionInfo* mission, int shots, int score, bool perfect)
{
    if (mission == nullptr)
        return false;
    const bool changed = FindMissionRecord(mission->GetId(), true)->Update(shots, score, perfect);
    if (changed)
        MarkDirty();
    ReportAdventureTotals();
    return changed;
}

bool BulwarkProfile::RecordMissionRun(MissionInfo* mission, int levelCount, int score)
{
    if (mission == nullptr)
        return false;
    if (!FindMissionRecord(mission->GetId(), true)->UpdateRun(levelCount, score))
        return false;
    MarkDirty();
    return true;
}

ProfileRecord* BulwarkProfile::CountMissionAttempt(MissionInfo* mission, bool force)
{
    if (mission == nullptr)
        return nullptr;
    ProfileRecord* record = FindMissionRecord(mission->GetId(), true);
    // An attempt is only counted before the mission has any result, unless force is set. The
    // profile is marked dirty only when AddAttempt reports a change.
    if ((!record->HasResult() || force) && record->AddAttempt())
        MarkDirty();
    return record;
}

void BulwarkProfile::SetMissionRecord(MissionInfo* mission, int shots, int score)
{
    if (mission == nullptr)
        return;
    ProfileRecord* record = FindMissionRecord(mission->GetId(), true);
    // A negative argument leaves that field as it is, so either best can be set alone. The profile
    // is marked dirty in every case, even when nothing changed.
    if (shots >= 0)
        record->mBestShots = shots;
    if (score >= 0)
        record->mBestScore = score;
    MarkDirty();
}

int BulwarkProfile::GetMissionBestShots(const std::string& missionId)
{
    ProfileRecord* record = FindMissionRecord(missionId, false);
    // -1 means no record exists. A record may also exist without a result.
    return record != nullptr ? record->mBestShots : -1;
}

bool BulwarkProfile::IsWithinTopTarget(MissionInfo* mission)
{
    if (mission == nullptr)
        return false;
    ProfileRecord* record = FindMissionRecord(mission->GetId(), false);
    if (record == nullptr || !record->HasResult())
        return false;
    const int top = mission->GetAce();
    // With ace 5 and best 4 this is true. An ace of 0 counts only for a record with a perfect
    // result, and then the best must be 0.
    if (top != 0 || record->HasPerfect())
        return top >= record->mBestShots;
    return false;
}

void BulwarkProfile::ReportLevelTotals()
{
    LeaderboardMgr* leaderboard = GetProgressServices().mLeaderboard;
    if (leaderboard != nullptr)
        leaderboard->ReportLevelProgress(this, mChecksummed);
}

void BulwarkProfile::ReportAdventureTotals()
{
    LeaderboardMgr* leaderboard = GetProgressServices().mLeaderboard;
    if (leaderboard != nullptr)
        leaderboard->ReportAdventureProgress(this, mChecksummed);
}

// ---- Challenge ----

int BulwarkProfile::RecordChallengeLevel(MissionInfo* mission, int shots, int levelNumber, bool perfect)
{
    if (perfect)
    {
        ++mPerfectChallengeLevels;
        MarkDirty();
    }
    if (levelNumber > mBestChallengeLevel)
    {
        mBestChallengeLevel = levelNumber;
        MarkDirty();
    }
    // Without a mission the medal is 2, so nothing further is counted.
    const int medal = mission != nullptr ? mission->GetMedalForShots(shots) : 2;
    if (medal != 0)
        return medal;
    // Only a gold medal reaches this point. For example, selected bits 1 and 4 each add one to
    // their own count.
    ++mGoldChallengeLevels;
    // Every one of the 32 bits, taken unsigned: a selection with bit 31 set
    // would otherwise end the walk at once or overflow it.
    const uint32_t selected = static_cast<uint32_t>(mSelectedPowerups);
    for (int i = 0; i < 32; ++i)
    {
        const uint32_t bit = 1u << i;
        if ((selected & bit) != 0)
            ++mPowerupGoldCounts[static_cast<int>(bit)];
    }
    MarkDirty();
    return 0;
}

bool BulwarkProfile::AddChallengeScore(int score, int levelNumber, bool provisional)
{
    // The score list is created on first use.
    if (!mOwnScores)
        mOwnScores = new HighScoreList();
    // Any earlier provisional entry is dropped before inserting, so at most one new entry is
    // marked provisional.
    mOwnScores->RemoveProvisional();
    if (levelNumber >= mBestChallengeLevel)
        mBestChallengeLevel = levelNumber;
    // Insert's result says whether the score stayed in the list. Only then is it marked and the
    // profile made dirty. The leaderboard is told in either case.
    bool stayed = mOwnScores->Insert(nullptr, score, levelNumber);
    if (stayed)
    {
        if (provisional)
            mOwnScores->MarkNewProvisional();
        MarkDirty();
    }
    LeaderboardMgr* leaderboard = GetProgressServices().mLeaderboard;
    if (leaderboard != nullptr)
        leaderboard->ReportScoreListBest(this, mChecksummed);
    return stayed;
}

int BulwarkProfile::GetBestChallengeScore() const
{
    if (!mOwnScores || mOwnScores->mEntries.empty())
        return 0;
    // The first entry's score is used; an empty or absent list gives 0.
    return mOwnScores->mEntries.front().mScore;
}

int BulwarkProfile::GetPowerupGoldCount(PowerupBits bit) const
{
    auto it = mPowerupGoldCounts.find(bit);
    return it != mPowerupGoldCounts.end() ? it->second : 0;
}

void BulwarkProfile::AddBonusBall()
{
    ++mBonusBalls;
    MarkDirty();
}

void BulwarkProfile::AddOrbPop()
{
    ++mOrbPops;
    MarkDirty();
}

// ---- Flags and notices ----

bool BulwarkProfile::TestFlag(int id) const
{
    // Ids beyond the stored vector read as false, so the vector only needs to grow when a flag is
    // set.
    return id >= 0 && id < static_cast<int>(mFlags.size()) && mFlags[static_cast<size_t>(id)];
}

void BulwarkProfile::SetFlag(int id, bool value)
{
    // Ids outside 0 to kFlagCount - 1 are ignored. Setting an unchanged value neither grows the
    // vector nor marks the profile dirty.
    if (id < 0 || id >= kFlagCount || TestFlag(id) == value)
        return;
    if (id >= static_cast<int>(mFlags.size()))
        mFlags.resize(static_cast<size_t>(id) + 1, false);
    mFlags[static_cast<size_t>(id)] = value;
    MarkDirty();
}

void BulwarkProfile::ClearFlag(int id)
{
    // TestFlag being true ensures id is in range for the write below.
    if (!TestFlag(id))
        return;
    mFlags[static_cast<size_t>(id)] = false;
    MarkDirty();
}

void BulwarkProfile::SetAllHintFlags()
{
    const bool keep = TestFlag(33);
    // Flag 33 is one of the option flags that HasAnyOptionFlag checks. It keeps its value instead
    // of being forced on.
    mFlags.assign(kFlagCount, true);
    mFlags[33] = keep;
    // -1 sets every notice bit.
    mMapNoticeBits = -1;
    MarkDirty();
}

void BulwarkProfile::ClearHintFlags()
{
    if (!mFlags.empty())
    {
        // Flags 9 and 10 survive the clear. The size checks guard a vector shorter than those ids.
        const bool keep9 = TestFlag(9);
        const bool keep10 = TestFlag(10);
        std::fill(mFlags.begin(), mFlags.end(), false);
        if (mFlags.size() > 9)
            mFlags[9] = keep9;
        if (mFlags.size() > 10)
            mFlags[10] = keep10;
        MarkDirty();
    }
    if (mMapNoticeBits != 0)
    {
        mMapNoticeBits = 0;
        MarkDirty();
    }
}

bool BulwarkProfile::HasAnyOptionFlag() const
{
    return TestFlag(5) || TestFlag(6) || TestFlag(33);
}

void BulwarkProfile::ClearOptionFlags()
{
    SetFlag(5, false);
    SetFlag(6, false);
    SetFlag(33, false);
}

void BulwarkProfile::SetNoticeBits(int mask)
{
    // A mask that shares any bit with the stored bits is ignored as a whole. For example, stored 1
    // with mask 3 stays 1.
    if (mask == 0 || (mMapNoticeBits & mask) != 0)
        return;
    mMapNoticeBits |= mask;
    MarkDirty();
}

bool BulwarkProfile::GrantTrophy(int number)
{
    if (number < 0)
        return false;
    // The vector grows on demand. The result is true only the first time a number is granted, and
    // the profile is not marked dirty.
    if (number >= static_cast<int>(mTrophyBits.size()))
        mTrophyBits.resize(static_cast<size_t>(number) + 1, false);
    if (mTrophyBits[static_cast<size_t>(number)])
        return false;
    mTrophyBits[static_cast<size_t>(number)] = true;
    return true;
}

bool BulwarkProfile::HasTrophy(int number) const
{
    return number >= 0 && number < static_cast<int>(mTrophyBits.size()) && mTrophyBits[static_cast<size_t>(number)];
}

void BulwarkProfile::RevokeTrophy(int number)
{
    if (number >= 0 && number < static_cast<int>(mTrophyBits.size()))
        mTrophyBits[static_cast<size_t>(number)] = false;
}

// ---- Settings and choices ----

void BulwarkProfile::SetControlScheme(int n)
{
    if (mControlScheme == n)
        return;
    mControlScheme = n;
    MarkDirty();
}

void BulwarkProfile::SetControlLevel(int n)
{
    if (mControlLevel == n)
        return;
    mControlLevel = n;
    MarkDirty();
}

void BulwarkProfile::SetSelectedPowerups(PowerupBits mask)
{
    if (mSelectedPowerups == mask)
        return;
    mSelectedPowerups = mask;
    MarkDirty();
}

void BulwarkProfile::SetSpareFlag(bool on)
{
    if (mSpareFlag1 == on)
        return;
    mSpareFlag1 = on;
    MarkDirty();
}

void BulwarkProfile::SetFloatSetting(float x)
{
    // A NaN never compares equal, so it is always stored and marks the profile dirty.
    if (mFloatSetting == x && !std::isnan(x))
        return;
    mFloatSetting = x;
    MarkDirty();
}

int BulwarkProfile::GetPowerupPrecedence(PowerupBits bit, PowerupBits active) const
{
    return Lark::GetPowerupPrecedence(bit, active, mPowerupOrder);
}

void BulwarkProfile::MovePowerupLast(PowerupBits bit)
{
    // An order that does not hold exactly four entries is first replaced by the default order. A
    // bit missing from the order then changes nothing else.
    if (mPowerupOrder.size() != 4)
        mPowerupOrder = DefaultPowerupOrder();
    auto it = std::find(mPowerupOrder.begin(), mPowerupOrder.end(), bit);
    if (it == mPowerupOrder.end())
        return;
    // For an order A B C D, moving B gives A C D B.
    mPowerupOrder.erase(it);
    mPowerupOrder.push_back(bit);
    MarkDirty();
}

void BulwarkProfile::ResetPowerupOrder()
{
    if (mPowerupOrder == DefaultPowerupOrder())
        return;
    mPowerupOrder = DefaultPowerupOrder();
    MarkDirty();
}

// ---- Duel results ----

void BulwarkProfile::SetOpponent(int profileId)
{
    if (mOpponentId == profileId)
        return;
    mOpponentId = profileId;
    // The cached record pointer belongs to the previous opponent, so it is dropped and looked up
    // again on next use.
    mCurrentOpponent = nullptr;
    MarkDirty();
}

WinLossRecord& BulwarkProfile::GetCurrentWinLossRecord()
{
    // operator[] creates a record for a new opponent. Pointers into a std::map stay valid across
    // later inserts, so the cache holds until the map is cleared.
    if (mCurrentOpponent == nullptr)
        mCurrentOpponent = &mOpponentRecords[mOpponentId];
    return *mCurrentOpponent;
}

void BulwarkProfile::AddDuelResult(int result)
{
    mDuelTotals.Add(result);
    // Each result is added to both the overall totals and the current opponent's record.
    GetCurrentWinLossRecord().Add(result);
    MarkDirty();
}

void BulwarkProfile::ClearDuelTotals()
{
    mDuelTotals = WinLossRecord();
    MarkDirty();
}

void BulwarkProfile::ClearOpponentRecords()
{
    // The cache is cleared first because clearing the map would leave it pointing at a destroyed
    // record. The profile is not marked dirty here.
    mCurrentOpponent = nullptr;
    mOpponentRecords.clear();
}

const LarkString& BulwarkProfile::GetPrintableName()
{
    Font* font = FONT_ACME_NORMAL;
    // The stored name itself is returned when there is no font or every glyph exists. Otherwise a
    // copy is rebuilt into mPrintableName on each call.
    if (font == nullptr || font->HasGlyphsFor(mName))
        return mName;
    mPrintableName = font->GetWithMissingCharsReplaced(mName, '?');
    return mPrintableName;
}

}
