// The joins between the game's subsystems that the application makes at
// start-up: every hook a subsystem declares for another to fill is filled
// here or by the install functions called from here, and emptied again
// when the application goes.
#include "MyApp.h"

#include "common/ResourceIds.h"
#include "dialogs/PowerupButton.h"
#include "dialogs/PowerupWidget.h"
#include "effects/PowerupButtonParticle.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/InterfaceMgr.h"
#include "play/RelaxSetup.h"
#include "play/ResultBanner.h"
#include "play/TutorialDialog.h"
#include "play/TutorialLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/PlayerFileNotices.h"
#include "scenery/BackgroundMgr.h"
#include "shell/MapScreen.h"

#include "debug/Trace.h"
#include "profiles/PlayerFiles.h"
#include "registry/Registry.h"

namespace Lark
{

namespace
{

void InstallResultHooks(MyApp* app)
{
    GameLogic::AppHooks& game = GameLogic::sHooks;
    game.mRenderResultBanner = RenderResultBanner;
    game.mResultSound = ResultBannerSound;
    game.mLevelWantsBossMusic = [](LevelInstance* level) {
        return level != nullptr && level->GetLevelInfo() != nullptr && level->GetLevelInfo()->IsBoss();
    };
    game.mLevelSuppressesHints = [](LevelInstance* level) { return level != nullptr && level->HasNoHints(); };
    game.mPowerupMissionId = [app](PowerupBits bit) -> std::string {
        LevelParser* levels = app->mLevelParser;
        MissionInfo* mission = levels != nullptr ? levels->GetMission(levels->GetPowerupMission(bit)) : nullptr;
        return mission != nullptr ? mission->GetId() : std::string();
    };
    game.mIsCurrentMission = [app](GameLogic*, const std::string& missionId) {
        BulwarkProfile* player = app->GetCurrentProfile();
        LevelParser* levels = app->mLevelParser;
        if (player == nullptr || levels == nullptr)
            return false;
        MissionInfo* current = levels->GetMission(player->GetCurrentLevel());
        return current != nullptr && current->GetId() == missionId;
    };
}

// A power-up's button picture for the hint over the paddle; the row's
// pictures are loaded on first need when no row has been shown yet.
Image* PowerupPicture(PowerupBits bit)
{
    Image* picture = PowerupButton::GetPowerupImage(bit);
    if (picture == nullptr && PowerupWidget::sHooks.mLoadResources && PowerupWidget::sHooks.mLoadResources())
        picture = PowerupButton::GetPowerupImage(bit);
    return picture;
}

void InstallDisplayHooks(MyApp* app)
{
    InterfaceMgr::Hooks& display = InterfaceMgr::sHooks;
    display.mChallengeNumber = [app] { return app->mChallengeNumber; };
    display.mChallengeTotal = [app] { return app->mChallengeScore; };
    display.mChallengeScore = [app](const MissionInfo& mission, int shots, int n) {
        return app->mLevelParser != nullptr ? app->mLevelParser->GetChallengeScore(mission, shots, n) : 0;
    };
    display.mBonusBallsEarned = [app] {
        BulwarkProfile* player = app->GetCurrentProfile();
        return player != nullptr ? static_cast<int>(player->GetBonusBalls()) : -1;
    };
    PowerupButtonParticle::sPowerupImageHook = PowerupPicture;
}

MapScreen* CurrentMap(MyApp* app)
{
    return dynamic_cast<MapScreen*>(app->mMapScreen);
}

void InstallHintHooks(MyApp* app)
{
    TutorialDialog::Hooks& hint = TutorialDialog::sHooks;
    hint.mMapIsCurrent = [app] { return app->mMapScreen != nullptr && app->mBoard == nullptr; };
    hint.mScreenTransitionRunning = [app] { return app->mTransition != nullptr; };
    hint.mPowerupAnchor = [](Widget* bar, PowerupBits bit, int& x, int& y) {
        auto* row = dynamic_cast<PowerupWidget*>(bar);
        if (row == nullptr)
            return false;
        const Point anchor = row->GetButtonAnchor(bit);
        x = anchor.mX;
        y = anchor.mY;
        return true;
    };
    hint.mCountSelectedPowerups = [app] {
        MapScreen* map = CurrentMap(app);
        return map != nullptr && map->GetPowerupWidget() != nullptr ? map->GetPowerupWidget()->CountSelected() : 0;
    };
    hint.mRefreshMapLocks = [app] {
        if (MapScreen* map = CurrentMap(app))
            map->UpdateTutorialLocks();
    };
    hint.mPropertiesReloaded = [] { return gPropertiesReloaded; };
    // Read through the ids at each use: a reload of the resources binds
    // them to new pictures.
    hint.mMentorPicture = [](bool alternative) { return alternative ? IMAGE_UI_ZOVOV_ALT : IMAGE_UI_ZOVOV; };
    TutorialLogic::sHooks.mStartAdventure = [app] { app->StartAdventure(); };
}

void InstallSceneryHooks(MyApp* app)
{
    BackgroundMgr::sHooks.mIsFastForwarding = [app] {
        auto* board = dynamic_cast<Board*>(app->mBoard);
        return board != nullptr && board->IsFastForwarding();
    };
}

// Problems with the settings and the player files reach the player. The
// settings are read in Init, so the hooks are there from construction.
void InstallPlayerFileHooks(MyApp* app)
{
    SetPlayerFileReportHook([app](const UserFileReport& report) { app->mPlayerFileNotices->Add(report); });
    SetRegistryReportHook([app](const UserFileReport& report) {
        TraceLine(report.mText.c_str());
        app->mPlayerFileNotices->Add(report);
    });
    // A file saved well since a problem was told: the problem is news again.
    SetPlayerFileSavedHook([app](const std::string& path) { app->mPlayerFileNotices->Saved(path); });
    SetRegistrySavedHook([app](const std::string& path) { app->mPlayerFileNotices->Saved(path); });
}

}

void MyApp::InstallSubsystemHooks()
{
    InstallResultHooks(this);
    InstallDisplayHooks(this);
    InstallHintHooks(this);
    InstallSceneryHooks(this);
    InstallPlayerFileHooks(this);
    // The game modes' own hooks (players, level list, music, screens) are
    // there from the start, not only once a game began.
    InstallRelaxHooks(this);
}

void MyApp::RemoveSubsystemHooks()
{
    GameLogic::AppHooks& game = GameLogic::sHooks;
    game.mRenderResultBanner = nullptr;
    game.mResultSound = nullptr;
    game.mLevelWantsBossMusic = nullptr;
    game.mLevelSuppressesHints = nullptr;
    game.mPowerupMissionId = nullptr;
    game.mIsCurrentMission = nullptr;
    InterfaceMgr::sHooks = InterfaceMgr::Hooks();
    PowerupButtonParticle::sPowerupImageHook = nullptr;
    TutorialDialog::sHooks = TutorialDialog::Hooks();
    TutorialLogic::sHooks = TutorialLogic::Hooks();
    BackgroundMgr::sHooks.mIsFastForwarding = nullptr;
    SetPlayerFileReportHook(nullptr);
    SetRegistryReportHook(nullptr);
    SetPlayerFileSavedHook(nullptr);
    SetRegistrySavedHook(nullptr);
}

}
