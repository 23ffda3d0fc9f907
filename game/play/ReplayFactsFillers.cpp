/*
 * Registers one replay-facts filler for each mode in kModes, each capturing app. For a game that
 * is a DuelLogic and whose facts carry the duel mode, the filler records both players' names and
 * power-ups and nothing else. Any other game gets the active player's name, and a MissionLogic
 * game also gets its mission figures and the app's challenge counters. RemoveReplayFactsFillers
 * registers null for the same modes, so the captured app pointer is no longer reachable from them.
 */
#include "play/ReplayFactsFillers.h"

#include "MyApp.h"
#include "play/CurrentPlayerLink.h"
#include "play/DuelLogic.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "play/ReplayDetails.h"
#include "progress/BulwarkProfile.h"

namespace Lark
{

namespace
{

// Install and removal both walk this list, so a mode added here is always cleared again.
const int kModes[] = {GameLogic::kModeBare,      GameLogic::kModeMission,   GameLogic::kModeRelax,
                      GameLogic::kModeDuel,      GameLogic::kModeTutorial, GameLogic::kModeChallenge,
                      GameLogic::kModeMissionRun};

// The name of the player a single-player game is played by: the profile
// behind its player link, else the application's current player.
LarkString ActivePlayerName(GameLogic& game, MyApp* app)
{
    // The player link wins when the active profile is one and has a player; otherwise the app's
    // current profile is used, and an empty name results when neither exists.
    BulwarkProfile* player = nullptr;
    if (auto* link = dynamic_cast<CurrentPlayerLink*>(game.GetActiveProfile()))
        player = link->Player();
    if (player == nullptr && app != nullptr)
        player = app->GetCurrentProfile();
    return player != nullptr ? player->GetPrintableName() : LarkString();
}

void FillMission(MissionLogic& mission, MyApp* app, ReplayGameFacts& facts)
{
    facts.mMission = true;
    facts.mMissionShots = mission.GetShotsUsed();
    facts.mMissionPerfect = mission.IsPerfect();
    facts.mMissionMedalRank = mission.GetMedalRank();
    facts.mMissionIndex = mission.GetProfileLevel();
    facts.mMissionScore = mission.GetMissionScore();
    facts.mMissionRound = mission.GetCurrentRound();
    // Without an app the challenge fields keep whatever facts already held.
    if (app != nullptr)
    {
        facts.mChallengeNumber = app->mChallengeNumber;
        facts.mChallengeTotal = app->mChallengeScore;
    }
}

void FillDuel(DuelLogic& duel, ReplayGameFacts& facts)
{
    facts.mDuel = true;
    for (int i = 0; i < 2; ++i)
    {
        facts.mDuelNames[i] = duel.GetPlayerName(i);
        BulwarkProfile* profile = duel.GetPlayerProfile(i);
        // -1 marks a seat that has no profile.
        facts.mDuelPowerups[i] = profile != nullptr ? static_cast<int>(profile->GetSelectedPowerups()) : -1;
    }
}

}

void InstallReplayFactsFillers(MyApp* app)
{
    for (int mode : kModes)
    {
        SetReplayFactsFiller(mode, [app](GameLogic& game, ReplayGameFacts& facts) {
            // Both tests must pass: a DuelLogic whose facts carry another mode falls through to
            // the single-player path. A duel returns early, so mPlayerName is never set for it.
            if (auto* duel = dynamic_cast<DuelLogic*>(&game); duel != nullptr && facts.mMode == GameLogic::kModeDuel)
            {
                FillDuel(*duel, facts);
                return;
            }
            facts.mPlayerName = ActivePlayerName(game, app);
            // Mission figures are added for any MissionLogic, whatever the mode.
            if (auto* mission = dynamic_cast<MissionLogic*>(&game))
                FillMission(*mission, app, facts);
        });
    }
}

void RemoveReplayFactsFillers()
{
    for (int mode : kModes)
        SetReplayFactsFiller(mode, nullptr);
}

}
