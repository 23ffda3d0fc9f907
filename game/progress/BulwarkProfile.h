#pragma once
#include "profiles/Profile.h"
#include "progress/ProfileRecord.h"
#include "progress/WinLossRecord.h"

#include "common/PowerupBits.h"
#include "core/RefPtr.h"
#include "files/FileUtil.h"
#include "text/LarkString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Lark
{

class DataSync;
class HighScoreList;
class MissionInfo;

// The game's player profile: the whole progress of one player. Adventure
// progress (levels reached, current level, ranks), the best result of every
// level and mission, the challenge results and the player's own challenge
// score list, the counters the trophies are computed from, local duel
// results, control settings, the chosen power-ups and their order, and the
// one-time hint and notice flags.
//
// Setters mark the profile dirty when stored data changes; the profile
// manager and the game save it. The file is the profile file with data
// version 13; SyncData reads every version from 1 on, leaving what an older
// version lacks as it was.
//
// Main thread only.
class BulwarkProfile : public Profile
{
public:
    static constexpr int kDataVersion = 13;
    static constexpr int kFlagCount = 41;       // flag ids 0 to 40
    static constexpr int kScoreListCapacity = 5;
    static constexpr float kDefaultFloatSetting = 0.005f;

    using RecordMap = std::map<std::string, RefPtr<ProfileRecord>, NoCaseLess>;

    BulwarkProfile();
    ~BulwarkProfile() override;

    int32_t GetDataVersion() override { return kDataVersion; }
    // A new player's state; does not mark dirty.
    void Reset() override;
    void SyncData(DataSync& sync) override;

    // ---- Adventure progress ----
    int GetLevelsReached() const { return mLevelsReached; }
    int GetLevelsReachedClamped() const { return mLevelsReached < 0 ? 0 : mLevelsReached; }
    // Held within 0 to 137; does not mark dirty.
    void SetLevelsReached(int n);
    bool HasReachedAllLevels() const;
    // levels reached / 11 below 137, else 13.
    int GetRank() const;
    int GetLevelsDoneInRank(int rank) const;
    // Not set: levels reached (and it becomes set).
    int GetCurrentLevel();
    // The current level as stored: -1 while not set (after a rank-up was
    // taken), without making it set.
    int GetStoredCurrentLevel() const { return mCurrentLevel; }
    void SetCurrentLevel(int n);
    // One level on. With report: the rank reached when the level was new
    // and ends a rank (13 for the last level), else -1; without it the
    // levels reached.
    int AdvanceLevel(bool report);
    // The rank to celebrate (clearing the pending flag), or -1.
    int TakePendingRankUp();
    void SetRankUpPending(bool on);
    bool IsRankUpPending() const { return mRankUpPending; }
    void UnlockAllLevels();

    // ---- Records ----
    // Keys are file names without folders and extension, case ignored.
    static std::string RecordKey(const std::string& pathOrId);
    ProfileRecord* FindLevelRecord(const std::string& levelPath, bool create);
    ProfileRecord* FindMissionRecord(const std::string& missionId, bool create);
    bool RecordLevelResult(const std::string& levelPath, int shots, int score, bool perfect);
    bool RecordMissionResult(MissionInfo* mission, int shots, int score, bool perfect);
    bool RecordMissionRun(MissionInfo* mission, int levelCount, int score);
    ProfileRecord* CountMissionAttempt(MissionInfo* mission, bool force);
    void SetMissionRecord(MissionInfo* mission, int shots, int score);
    int GetMissionBestShots(const std::string& missionId);
    bool IsWithinTopTarget(MissionInfo* mission);
    const RecordMap& GetLevelRecords() const { return mLevelRecords; }
    const RecordMap& GetMissionRecords() const { return mMissionRecords; }

    // ---- Challenge ----
    // Returns the medal for the shots (0 gold, 1 silver, 2 none).
    int RecordChallengeLevel(MissionInfo* mission, int shots, int levelNumber, bool perfect);
    bool AddChallengeScore(int score, int levelNumber, bool provisional);
    int GetBestChallengeScore() const;
    HighScoreList* GetOwnScoreList() const { return mOwnScores.Get(); }
    int GetBestChallengeLevel() const { return mBestChallengeLevel; }
    int GetGoldChallengeLevels() const { return mGoldChallengeLevels; }
    int GetPerfectChallengeLevels() const { return mPerfectChallengeLevels; }
    int GetPowerupGoldCount(PowerupBits bit) const;
    const std::map<int, int>& GetPowerupGoldCounts() const { return mPowerupGoldCounts; }
    void SetGoldChallengeLevels(int n) { mGoldChallengeLevels = n; }
    void AddBonusBall();
    void AddOrbPop();
    uint32_t GetBonusBalls() const { return mBonusBalls; }
    uint32_t GetOrbPops() const { return mOrbPops; }

    // ---- Flags and notices ----
    bool TestFlag(int id) const;
    void SetFlag(int id, bool value);
    void ClearFlag(int id);
    void SetAllHintFlags();
    void ClearHintFlags();
    bool HasAnyOptionFlag() const;
    void ClearOptionFlags();
    const std::vector<bool>& GetFlags() const { return mFlags; }
    bool TestNoticeBits(int mask) const { return (mMapNoticeBits & mask) != 0; }
    void SetNoticeBits(int mask);
    int GetNoticeBits() const { return mMapNoticeBits; }
    bool GrantTrophy(int number);
    bool HasTrophy(int number) const;
    void RevokeTrophy(int number);
    bool GetCompletionNotice() const { return mCompletionNotice; }
    void SetCompletionNotice(bool on) { mCompletionNotice = on; }

    // ---- Settings and choices ----
    int GetControlScheme() const { return mControlScheme; }
    void SetControlScheme(int n);
    int GetControlLevel() const { return mControlLevel; }
    void SetControlLevel(int n);
    PowerupBits GetSelectedPowerups() const { return mSelectedPowerups; }
    void SetSelectedPowerups(PowerupBits mask);
    // The option flag: the hat option the credits switch; while set,
    // minions wear hats.
    bool GetSpareFlag() const { return mSpareFlag1; }
    void SetSpareFlag(bool on);
    bool GetSpareFlag2() const { return mSpareFlag2; }
    float GetFloatSetting() const { return mFloatSetting; }
    void SetFloatSetting(float x);
    int GetPowerupPrecedence(PowerupBits bit, PowerupBits active) const;
    void MovePowerupLast(PowerupBits bit);
    void ResetPowerupOrder();
    const std::vector<int>& GetPowerupOrder() const { return mPowerupOrder; }

    // ---- Duel results ----
    void SetOpponent(int profileId);
    int GetOpponent() const { return mOpponentId; }
    WinLossRecord& GetCurrentWinLossRecord();
    void AddDuelResult(int result);
    void ClearDuelTotals();
    void ClearOpponentRecords();
    const WinLossRecord& GetDuelTotals() const { return mDuelTotals; }

    // The name with every character the game's normal font lacks shown as
    // '?'.
    const LarkString& GetPrintableName();

    // ---- Developer operations ----
    void FillForTesting();
    // Merges the mission bests of every "user<n>.dat" of the profile
    // folder into a profile of id 0 and writes its records file.
    void MergeUserFiles();
    void MergeMissionBests(BulwarkProfile& from);
    // "records<id>.txt" in the profile folder: mission id, best shots and
    // the profile id (for id 0 the holder of the best) per mission.
    void WriteRecordsFile();

    // Run-time state read by the game modes.
    int mHintCounter = 0;
    bool mMapReturn = false;
    int mPendingRank = -1;

private:
    void MarkDirty() { mDirty = true; }
    ProfileRecord* FindRecord(RecordMap& map, const std::string& key, bool create);
    void SyncRecords(DataSync& sync, RecordMap& map);
    void SyncGoldCounts(DataSync& sync);
    void SyncV3Block(DataSync& sync);
    void SyncLaterItems(DataSync& sync, int version);
    void ReportLevelTotals();
    void ReportAdventureTotals();

    bool mSpareFlag1 = false;
    uint32_t mBonusBalls = 0;
    RefPtr<HighScoreList> mOwnScores;
    int mBestChallengeLevel = 0;
    int mGoldChallengeLevels = 0;
    int mPerfectChallengeLevels = 0;
    std::map<int, int> mPowerupGoldCounts; // power-up bit -> gold challenge levels
    int mControlScheme = 2;
    int mControlLevel = 2;
    LarkString mPrintableName;
    int mOpponentId = -1;
    WinLossRecord mDuelTotals;
    WinLossRecord* mCurrentOpponent = nullptr; // into mOpponentRecords
    std::map<int, WinLossRecord> mOpponentRecords;
    std::vector<bool> mTrophyBits;             // not stored: computed again
    bool mCompletionNotice = false;
    RecordMap mLevelRecords;
    RecordMap mMissionRecords;
    int mLevelsReached = 0;
    float mFloatSetting = kDefaultFloatSetting;
    bool mRankUpPending = true;
    uint32_t mOrbPops = 0;
    int mCurrentLevel = -1;                    // -1: not set
    PowerupBits mSelectedPowerups = 0;
    int mMapNoticeBits = 0;
    std::vector<int> mPowerupOrder;            // empty or four power-up bits
    std::vector<bool> mFlags;
    bool mSpareFlag2 = false;
};

}
