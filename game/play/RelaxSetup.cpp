/*
 * Joins the relax and duel modes to the application through RelaxLogic's static hooks and starts
 * their games on a board. The hooks reach the application only through LiveApp, which answers null
 * once the global application is no longer the one installed, so every hook then gives an empty
 * answer. Each start function installs the mission set-up and the hooks again before making the
 * mode, gives the mode a level name or the last relax level, and hands it to the board.
 */
#include "play/RelaxSetup.h"

#include "MyApp.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "play/MissionSetup.h"
#include "play/RelaxLogic.h"
#include "progress/BulwarkProfile.h"

namespace Lark
{

namespace
{

// The application the hooks reach; they answer nothing once it is gone.
MyApp* gRelaxApp = nullptr;

MyApp* LiveApp()
{
    // Both pointers must match; after the application changed, the stored pointer answers null.
    return gRelaxApp != nullptr && gLarkApp == gRelaxApp ? gRelaxApp : nullptr;
}

// The level beside the current one in its mission's list; crossing into the
// mission before or after makes it the player's current mission. "" when
// there is none.
std::string AdjacentLevel(MyApp* app, const std::string& path, bool previous)
{
    LevelParser* levels = app->mLevelParser;
    if (levels == nullptr)
        return std::string();
    int missionIndex = levels->FindMissionOfLevel(path);
    MissionInfo* mission = levels->GetMission(missionIndex);
    if (mission == nullptr)
        return std::string();
    // One step from the level's index; out of range moves to the next mission, so stepping back
    // from level 0 of mission 3 gives the last level of mission 2.
    int level = mission->FindLevel(path) + (previous ? -1 : 1);
    if (level < 0 || level >= mission->GetLevelCount())
    {
        missionIndex += previous ? -1 : 1;
        mission = levels->GetMission(missionIndex);
        // No mission before the first one: the profile keeps a valid level.
        if (mission == nullptr || mission->GetLevelCount() == 0)
            return std::string();
        // The player's current mission changes only on a crossing, and only when the target
        // mission has levels.
        if (BulwarkProfile* player = app->GetCurrentProfile())
            player->SetCurrentLevel(missionIndex);
        level = previous ? mission->GetLevelCount() - 1 : 0;
    }
    LevelInfo* info = mission->GetLevel(level);
    return info != nullptr ? info->GetFilePath() : std::string();
}

void LoadAdjacentLevel(RelaxLogic* relax, bool previous)
{
    MyApp* app = LiveApp();
    LevelInstance* current = relax->GetLevel();
    if (app == nullptr || current == nullptr)
        return;
    const std::string path = AdjacentLevel(app, current->GetFilePath(), previous);
    if (path.empty())
        return;
    // The level loads in place, without a slide, and its shot starts at once.
    if (relax->LoadLevel(path) && relax->GetLevel() != nullptr)
        relax->GetLevel()->StartShot();
}

void InstallHooks()
{
    RelaxLogic::Hooks& h = RelaxLogic::sHooks;
    h.mProfile = []() -> BulwarkProfile* { return LiveApp() ? LiveApp()->GetCurrentProfile() : nullptr; };
    h.mDuelProfile = [](int index) -> BulwarkProfile* {
        // Only players 0 and 1 are answered.
        if (LiveApp() == nullptr || index < 0 || index > 1)
            return nullptr;
        return LiveApp()->mDuelProfiles[index].Get();
    };
    h.mNextLevel = [](int mode, const std::string& current) -> std::string {
        MyApp* app = LiveApp();
        if (app == nullptr || app->mLevelParser == nullptr)
            return std::string();
        return app->mLevelParser->GetRandomLevelExcept(mode, current);
    };
    h.mPlayMusicTrack = [](int track, bool restart) {
        if (LiveApp())
            LiveApp()->PlayMusicTrack(track, restart);
    };
    h.mLoadAdjacentLevel = LoadAdjacentLevel;
}

void Begin(Board* board, RelaxLogic* mode, LevelInfo* level)
{
    // Holds the new mode through the calls below, before the board takes its own reference.
    RefPtr<RelaxLogic> keep(mode);
    if (level != nullptr)
        mode->SetLevelName(level->GetFilePath());
    else
        mode->UseLastLevelName();
    board->StartGame(mode);
}

}

void InstallRelaxHooks(MyApp* app)
{
    // Stored before any hook is installed, so LiveApp can answer from the first call.
    gRelaxApp = app;
    InstallMissionHooks(app);
    InstallHooks();
}

void InstallRelaxModes(MyApp* app)
{
    InstallMissionMode(app);
    InstallRelaxHooks(app);
}

void StartRelaxGame(Board* board, LevelInfo* level)
{
    if (board == nullptr)
        return;
    InstallRelaxModes(board->GetApp());
    Begin(board, new RelaxLogic(board), level);
}

void StartRelaxFile(Board* board, const std::string& name)
{
    if (board == nullptr)
        return;
    InstallRelaxModes(board->GetApp());
    RefPtr<RelaxLogic> mode(new RelaxLogic(board));
    if (!name.empty())
        mode->SetLevelName(name);
    // A start from a file skips the power-up choice for its first level.
    mode->SkipNextPowerupChoice();
    board->StartGame(mode.Get());
}

void StartDuelGame(Board* board, LevelInfo* level)
{
    if (board == nullptr)
        return;
    InstallRelaxModes(board->GetApp());
    Begin(board, new DuelLogic(board), level);
}

}
