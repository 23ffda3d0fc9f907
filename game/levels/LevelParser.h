#pragma once
#include "common/PowerupBits.h"
#include "core/RefPtr.h"
#include "files/FileUtil.h"
#include "parse/OakParser.h"
#include "GraphVal.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Lark
{

class LevelInfo;
class MissionInfo;

// The catalogue of levels read from "levels/levels.xml": the adventure's
// missions in order, the par of every level file, the balance rules that
// turn pars into medal and ball targets, the challenge mode's generated
// missions and scoring, the order in which power-ups unlock, and random
// level choice. Parsed once after loading; main thread only.
class LevelParser : public OakParser
{
public:
    // Balance curve kinds and indices.
    enum
    {
        kNormalBalance = 0,
        kBossBalance = 1
    };
    enum
    {
        kGoldParMult,
        kSilverParMult,
        kBallsParMult,
        kBallsParAdd,
        kMinBallsOverGold,
        kMinBallsOverSilver,
        kMaxBallsOverSilver,
        kMaxBalls,
        kBalanceCurveCount
    };
    // Kinds of level lists and random-level pools.
    enum
    {
        kAdventureLevels = 1,
        kFolderLevels = 2,
        kBossLevels = 3
    };

    LevelParser();
    ~LevelParser() override;

    // The player's progress as an adventure mission index for a game mode:
    // random levels come only from missions up to it. Installed by the
    // game application; without it every mission counts as reached.
    std::function<int(int mode)> mProgressHook;

    void HandleDocument() override;
    void Reset();

    MissionInfo* GetMission(int index) const;
    int GetMissionCount() const { return static_cast<int>(mAdventure.size()); }
    MissionInfo* GetMissionById(const std::string& id) const;
    // Every mission by id (sorted, case ignored): the adventure's and the others.
    const std::map<std::string, RefPtr<MissionInfo>, NoCaseLess>& GetMissionTable() const { return mMissionIds; }
    MissionInfo* GetDefaultMission() const { return mDefaultMission.Get(); }
    int FindMissionOfLevel(const std::string& path) const;
    int GetMissionIndexOfLevel(const std::string& path, bool* found);
    int GetLevelNumber(const std::string& path, bool* found);

    void GetBossLevels(std::vector<std::string>& out) const;
    void GetAllMissionLevels(std::vector<std::string>& out) const;
    void GetLevelList(std::vector<std::string>& out, bool shuffle, int kind) const;
    // "levels/" + a random level of the pool of that kind that is not in
    // used (which the choice joins) and lies within the player's progress;
    // "" when even a refilled pool holds none.
    std::string GetRandomLevel(int kind, std::set<std::string, NoCaseLess>* used, int mode);
    std::string GetRandomLevelExcept(int mode, const std::string& name);
    // Empties the program-wide random-level pools.
    static void ClearRandomPools();

    void GetPowerupsUnlockedAt(int missionIndex, std::vector<PowerupBits>& out) const;
    int CountPowerupsUnlocked(int progress, bool* chooseTwo, bool* shuffle) const;
    int GetPowerupMission(PowerupBits bit) const;
    void GetPowerupOrder(std::vector<PowerupBits>& out) const;
    bool HasPowerupUnlocked(int progress) const;

    // What a game mode says when the list holds no level for it (a list
    // may parse and hold none: an empty file parses). The game starts with
    // any list that parses; only the mode chosen says so, on its board.
    static constexpr const char* kNoLevelsText = "no levels available";

    // A challenge round of three random levels (boss levels for a boss
    // challenge); throws kNoLevelsText when no level qualifies.
    RefPtr<MissionInfo> MakeChallengeMission(int n, bool boss);
    void ComputeChallengeTargets(MissionInfo& mission, int n) const;
    int GetChallengeScore(const MissionInfo& mission, int shots, int n) const;
    static std::string GetChallengeBackground(int n);

    // Copies the par of the "Par" entry of the level's path; false without
    // one (or throws "Par value not found for: %s" when required).
    bool ApplyPar(LevelInfo& level, bool required) const;
    void ReadLevelElement(LevelInfo& level, bool required);

    // Developer writers, only with the developer switch: "par.xml" and
    // "_unused.txt" in "levels/" of the user data folder. False when not
    // allowed or the file could not be written.
    bool WriteParFile() const;
    // Developer tool: after the player confirms, renders and writes the
    // level pictures of every adventure mission (modes 4 and 5 also of 20
    // challenge rounds) in thumbnail mode `mode`; the mode is restored.
    void CreateThumbnails(int mode);
    bool WriteUnusedLevels() const;

    const std::string& GetDefaultBackgroundPath() const { return mDefaultBackgroundPath; }
    int GetNumDefBackgrounds() const { return mNumDefBackgrounds; }
    const GraphVal& GetChallengeBallCurve() const { return mChallengeBalls; }

private:
    void ParseElements();
    void ParseMission(bool isDefault);
    void ParsePar();
    void ParseAdventure();
    void ParseChallenge();
    void ParseMiscVals();
    void ParseBalance(int kind);
    void ReadBalanceValue(int kind, int index, const char* name, bool jump);
    void ParsePowerupOrder();
    void ReadFrameList(const char* name, GraphVal& curve);
    void ApplyBalance();
    void BuildLevelMissionMap();

    std::vector<RefPtr<MissionInfo>> mAdventure;
    std::string mDefaultBackgroundPath;
    RefPtr<MissionInfo> mDefaultMission;
    GraphVal mBalance[2][kBalanceCurveCount];
    std::map<std::string, int, NoCaseLess> mLevelMissionMap;
    std::map<std::string, RefPtr<MissionInfo>, NoCaseLess> mMissionIds;
    int mNumDefBackgrounds = 1;
    int mNumDefBackgroundsOffset = 0;
    std::map<std::string, RefPtr<LevelInfo>> mParMap;
    bool mInAdventure = false;
    std::multimap<int, PowerupBits> mPowerupOrder;
    GraphVal mChallengeBalls;
    float mChallengeGold = 0.4f;
    int mLevelScoreMult = 50;
    float mChallengeSilver = 0.6f;
    int mPerfectPoints = 4;
    int mGoldPoints = 3;
    int mSilverPoints = 2;
    int mPassPoints = 1;
};

}
