// What the level-up award reads of the finished game, and its texts.
#include "effects/LevelUpParticle.h"

#include "MyApp.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/DuelLogic.h"
#include "play/InterfaceMgr.h"
#include "play/MissionLogic.h"
#include "play/PlayerProfileLink.h"
#include "play/RelaxLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/TrophyMgr.h"
#include "progress/WinLossRecord.h"
#include "text/StringFormat.h"

#include <string>

namespace Lark
{

namespace
{

constexpr int kAllLevels = 137;

LarkString Number(int value)
{
    return LarkString(std::to_string(value));
}

std::string FileNameOf(const std::string& path)
{
    // Both slash kinds count as separators; a path with no separator is returned whole.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}

void MissionStatLines(const TrophyMgr& trophies, int reached, std::vector<LarkString>& lines)
{
    const int golds = trophies.mGoldMissions;
    const int silvers = trophies.mSilverOnlyMissions;
    const int none = trophies.mMissionsWithoutMedal;
    const bool allReached = reached >= kAllLevels;
    if (silvers == 0 && none == 0 && !allReached)
        lines.push_back(GetLocStringFormatted(395, Number(reached)));
    lines.push_back(GetLocStringFormatted(396, Number(golds)));
    if (silvers > 0)
        lines.push_back(GetLocStringFormatted(397, Number(silvers)));
    if (none > 0)
        lines.push_back(GetLocStringFormatted(398, Number(none)));
    else if (allReached)
        lines.push_back(GetLocStringFormatted(399, Number(trophies.mAdventureShots)));
}

// The counts nest: silver levels include gold ones, and played levels include silver ones, so the
// differences give the silver-only and medal-less counts. Example: 10 played, 7 silver and 4 gold
// give 4 gold, 3 silver and 3 without.
void LevelStatLines(const TrophyMgr& trophies, std::vector<LarkString>& lines)
{
    lines.push_back(GetLocStringFormatted(396, Number(trophies.mGoldLevels)));
    const int silvers = trophies.mSilverLevels - trophies.mGoldLevels;
    if (silvers > 0)
        lines.push_back(GetLocStringFormatted(397, Number(silvers)));
    const int none = trophies.mLevelsPlayed - trophies.mSilverLevels;
    if (none > 0)
        lines.push_back(GetLocStringFormatted(398, Number(none)));
    else if (trophies.mAllLevelsPlayed)
        lines.push_back(GetLocStringFormatted(399, Number(trophies.mLevelShots)));
}

namespace
{

// A new record holding only best shots and best score, separate from the profile's own record
// objects.
RefPtr<ProfileRecord> CopyOf(int shots, int score)
{
    RefPtr<ProfileRecord> record(new ProfileRecord());
    record->mBestShots = shots;
    record->mBestScore = score;
    return record;
}

void GatherMission(MissionLogic& mission, MyApp* app, LevelUpFacts& f)
{
    f.mMissionGame = true;
    f.mMission = mission.GetMode() == GameLogic::kModeMission;
    f.mChallenge = mission.GetMode() == GameLogic::kModeChallenge;
    // Perfect is read only in mission or challenge mode; any other mode leaves it false.
    f.mPerfect = f.mMission || f.mChallenge ? mission.IsPerfect() : false;
    f.mShots = mission.GetShotsUsed();
    f.mMissionIndex = mission.GetProfileLevel();
    f.mChallengeScore = mission.GetMissionScore();
    const MissionInfo* info = mission.GetCurrentMission();
    f.mMissionInfo = info;
    if (info != nullptr)
        for (int k = 0; k < 3; ++k)
            f.mTargets[k] = info->GetTarget(k);
    if (f.mChallenge)
        f.mChallengeTotal = InterfaceMgr::sHooks.mChallengeTotal ? InterfaceMgr::sHooks.mChallengeTotal() : 0;
    BulwarkProfile* profile = mission.GetBulwarkProfile();
    // Records and statistics follow only for a plain mission with a profile, so challenges stop
    // here.
    if (!f.mMission || profile == nullptr)
        return;
    // A negative record shot count means there was no earlier record, and mPrevious stays empty.
    if (mission.GetRecordShots() >= 0)
        f.mPrevious = CopyOf(mission.GetRecordShots(), mission.GetRecordScore());
    if (info != nullptr)
        f.mCurrent = profile->FindMissionRecord(info->GetId(), false);
    const int reached = profile->GetLevelsReachedClamped();
    // Statistics need more than one level reached and a trophy manager; ComputeStats runs before
    // the stat lines and the adventure score are read from the manager.
    if (reached > 1 && app != nullptr && app->mTrophyMgr != nullptr)
    {
        f.mStatisticsShown = true;
        app->mTrophyMgr->ComputeStats(profile);
        MissionStatLines(*app->mTrophyMgr, reached, f.mStatLines);
        f.mTotalScore = FormatGroupedInt(app->mTrophyMgr->mAdventureScore);
    }
}

void GatherRelax(RelaxLogic& relax, MyApp* app, LevelUpFacts& f)
{
    LevelInstance* level = relax.GetLevel();
    if (level != nullptr)
    {
        f.mShots = level->GetShotsTaken();
        // The game counts as perfect when shots taken plus refunds total at most 1.
        f.mPerfect = level->GetShotsTaken() + level->GetRefunds() < 2;
        if (LevelInfo* info = level->GetLevelInfo())
            for (int k = 0; k < 3; ++k)
                f.mTargets[k] = info->GetTarget(k);
        if (app != nullptr && app->mLevelParser != nullptr)
            f.mLevelNumber = app->mLevelParser->GetLevelNumber(FileNameOf(level->GetFilePath()), nullptr);
    }
    // The level figures above hold for any relax logic, but records and totals are gathered only
    // in relax mode.
    if (!f.mRelax)
        return;
    if (relax.GetRecord().HasResult())
        f.mPrevious = CopyOf(relax.GetRecord().mBestShots, relax.GetRecord().mBestScore);
    BulwarkProfile* profile = app != nullptr ? app->GetCurrentProfile() : nullptr;
    if (profile == nullptr)
        return;
    if (level != nullptr && !level->GetFilePath().empty())
        f.mCurrent = profile->FindLevelRecord(level->GetFilePath(), false);
    if (app->mTrophyMgr != nullptr)
    {
        f.mStatisticsShown = true;
        app->mTrophyMgr->ComputeLevelTotals(profile);
        LevelStatLines(*app->mTrophyMgr, f.mStatLines);
        f.mTotalScore = FormatGroupedInt(app->mTrophyMgr->mLevelScore);
    }
}

void GatherDuel(DuelLogic& duel, LevelUpFacts& f)
{
    f.mDuelWinner = duel.GetWinner();
    for (int i = 0; i < 2; ++i)
    {
        f.mPlayerNames[i] = duel.GetPlayerName(i);
        BulwarkProfile* profile = duel.GetPlayerProfile(i);
        f.mWinLoss[i] = profile != nullptr ? profile->GetDuelTotals().GetText(105) : LarkString();
    }
}

}

LevelUpFacts GatherLevelUpFacts(GameLogic* game)
{
    LevelUpFacts f;
    if (game == nullptr)
        return f;
    MyApp* app = game->GetApp();
    f.mMedalRank = game->GetMedalRank();
    f.mDuel = game->GetMode() == GameLogic::kModeDuel;
    f.mNetDuel = game->IsNetworkDuel();
    f.mRelax = game->GetMode() == GameLogic::kModeRelax;
    if (auto* mission = dynamic_cast<MissionLogic*>(game))
        GatherMission(*mission, app, f);
    else if (auto* relax = dynamic_cast<RelaxLogic*>(game))
        GatherRelax(*relax, app, f);
    // The duel check is not part of the if/else chain, so it runs whatever branch was taken above.
    if (auto* duel = dynamic_cast<DuelLogic*>(game))
        GatherDuel(*duel, f);
    f.mTrophiesDue = IsTrophyDialogDue(game->HasNewTrophies(), f.mDuel, f.mNetDuel);
    PlayerProfileLink* link = game->GetActiveProfile();
    // The hint is due only for a mission at index 1 whose active profile does not yet have the
    // hint flag.
    f.mHintDue = f.mMission && f.mMissionIndex == 1 && link != nullptr && !link->TestFlag(LevelUpParticle::kHintFlag);
    return f;
}

// The title is picked by the first match in this order: challenge, mission, duel, then a plain
// level. In a duel, a negative winner gives text 101, and & 1 keeps the winner index within the
// two names.
LarkString MakeLevelUpTitle(const LevelUpFacts& f)
{
    if (f.mChallenge)
        return GetLocStringFormatted(394, Number(f.mChallengeTotal));
    if (f.mMission)
        return GetLocStringFormatted(388, GetRankTitleFirst(f.mMissionIndex));
    if (f.mDuel)
        return f.mDuelWinner < 0 ? GetLocString(101) : GetLocStringFormatted(102, f.mPlayerNames[f.mDuelWinner & 1]);
    return GetLocStringFormatted(389, GetRankTitle(f.mLevelNumber));
}

LarkString MakeDuelTallyLabel(const LevelUpFacts& f, int player)
{
    return GetLocStringFormatted(103, f.mPlayerNames[player & 1]);
}

// Activities 3, 2 and 0 pick texts 72, 73 and 74; any other value, 1 included, uses 71. For
// activity 0 the name shown is the local player's when that player may choose, and the remote
// player's otherwise.
LarkString MakeNetStatusLine(int activity, const LarkString& remoteName, const LarkString& localName,
                             bool localMayChoose)
{
    switch (activity)
    {
    case 3:
        return GetLocStringFormatted(72, remoteName);
    case 2:
        return GetLocStringFormatted(73, remoteName);
    case 0:
        return GetLocStringFormatted(74, localMayChoose ? localName : remoteName);
    default:
        return GetLocStringFormatted(71, remoteName);
    }
}

// Returns 1030 for zero shots or a perfect game and 1031 for one shot; otherwise the choice goes
// by rank: 1032 at rank 0 or below, 1033 at rank 1, and 1034 above. Example: 3 shots, not perfect,
// rank 2 gives 1034.
int GetSecondHintText(int shots, bool perfect, int rank)
{
    if (shots == 0 || perfect)
        return 1030;
    if (shots == 1)
        return 1031;
    if (rank <= 0)
        return 1032;
    return rank == 1 ? 1033 : 1034;
}

}
