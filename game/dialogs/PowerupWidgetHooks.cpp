/*
 * Fills PowerupWidget's static hook table with lambdas that hold the application pointer, so the
 * power-up row reaches the level list, progress, current profile, resources, network manager and
 * dialogs only through them. It also fills the GameLogic and MissionLogic hook tables for the
 * power-up dialog and the end of a challenge run. Install assigns a whole Hooks value in one step.
 * Remove assigns a default one and clears the game hooks, which leaves every hook empty. The
 * lambdas keep app as a raw pointer, so Remove has to run before the application is destroyed.
 */
#include "dialogs/PowerupWidgetHooks.h"

#include "MyApp.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "dialogs/EndLevelDialog.h"
#include "dialogs/PowerupDialog.h"
#include "dialogs/PowerupWidget.h"
#include "levels/LevelParser.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "play/TutorialDialog.h"
#include "net/NetMgr.h"

#include "core/OakException.h"
#include "resources/ResourceManager.h"
#include "widgets/Dialog.h"

#include <algorithm>

namespace Lark
{

namespace
{
const int kSelectionDialogId = PowerupWidget::kSelectionDialogId;

// Null both when no dialog with the selection id is open and when the open one is not a
// PowerupDialog.
PowerupDialog* OpenSelectionDialog(MyApp* app)
{
    return dynamic_cast<PowerupDialog*>(app->GetDialog(kSelectionDialogId));
}

// The top of a hint of a height that would stand at top: unchanged when it
// leaves the row free, else just below the row, or just above it when the
// screen (screenHeight high) has no room below.
int PlaceClearOf(Widget* row, int top, int height, int screenHeight)
{
    const int kGap = 8;
    const int rowTop = row->GetAbsPos().mY;
    const int rowBottom = rowTop + row->mHeight;
    // Example: row top 600, height 69, so bottom 669. A 100-high hint at top 580 overlaps the row,
    // and 669 + 8 + 100 = 777 exceeds a 768 screen, so the hint goes to max(0, 600 - 8 - 100) =
    // 492.
    if (top >= rowBottom || top + height <= rowTop)
        return top;
    if (rowBottom + kGap + height <= screenHeight)
        return rowBottom + kGap;
    return std::max(0, rowTop - kGap - height);
}

// The game modes' dialogs before a level and after a challenge run.
void InstallGameDialogHooks(MyApp* app)
{
    GameLogic::AppHooks& game = GameLogic::sHooks;
    // A construction that throws OakException gives null, so the game mode gets no dialog instead
    // of the exception.
    game.mMakePowerupDialog = [](Board* board) -> Dialog* {
        try
        {
            return new PowerupDialog(board);
        }
        catch (const OakException&)
        {
            return nullptr;
        }
    };
    game.mPowerupChoiceAvailable = [app](GameLogic* mode) {
        // Progress is read here with the network flag false, while the row's mMaxProgress hook
        // passes true.
        return !app->mSkipPowerupChoice && app->mLevelParser != nullptr && mode != nullptr &&
               app->mLevelParser->HasPowerupUnlocked(app->GetMaxProfileProgress(mode->GetMode(), false));
    };
    game.mTakePlainPowerupChoice = [app] {
        // A one-shot flag, read and cleared together, so only the next dialog takes the plain
        // form.
        const bool plain = app->mPowerupDialogNoSlideOnce;
        app->mPowerupDialogNoSlideOnce = false;
        return plain;
    };
    MissionLogic::sHooks.mShowChallengeEndDialog = [app](MissionLogic* mode, bool completed) {
        EndLevelDialog::Open(app, mode, completed);
    };
    MissionLogic::sHooks.mAddChallengeScore = [app](int points) {
        app->mChallengeScore = AddScores(app->mChallengeScore, points);
        app->RecordChallengeScore(true);
    };
}

void RemoveGameDialogHooks()
{
    GameLogic::AppHooks& game = GameLogic::sHooks;
    game.mMakePowerupDialog = nullptr;
    game.mPowerupChoiceAvailable = nullptr;
    game.mTakePlainPowerupChoice = nullptr;
    MissionLogic::sHooks.mShowChallengeEndDialog = nullptr;
    MissionLogic::sHooks.mAddChallengeScore = nullptr;
}

}

void InstallPowerupWidgetHooks(MyApp* app)
{
    PowerupWidget::Hooks hooks;
    hooks.mLoadResources = [app] {
        // Short-circuits: no resource manager gives false, and the ids are extracted only after
        // the group loads.
        return app->mResourceManager != nullptr && app->mResourceManager->LoadResources("PowerupWidget") &&
               ExtractPowerupWidgetResources(*app->mResourceManager);
    };
    hooks.mResourceError = [app] { app->ShowResourceError(true); };
    hooks.mLevelList = [app]() -> const LevelParser* { return app->mLevelParser; };
    hooks.mMaxProgress = [app](int mode) { return app->GetMaxProfileProgress(mode, true); };
    hooks.mCurrentProfile = [app] { return app->GetCurrentProfile(); };
    hooks.mMapScreenExists = [app] { return app->mMapScreen != nullptr; };
    hooks.mSelectionDialogMode = [app] {
        PowerupDialog* dialog = OpenSelectionDialog(app);
        return dialog != nullptr ? dialog->GetMode() : -1;
    };
    hooks.mRefreshDialogNetState = [app] {
        if (PowerupDialog* dialog = OpenSelectionDialog(app))
            dialog->RefreshNetState();
    };
    hooks.mSelectionDialogCentre = [app](Point& centre) {
        Dialog* dialog = app->GetDialog(kSelectionDialogId);
        if (dialog == nullptr)
            return false;
        // The centre comes from the dialog's position and size: x 100 with width 300 gives 250.
        centre = Point(dialog->mX + dialog->mWidth / 2, dialog->mY + dialog->mHeight / 2);
        return true;
    };
    hooks.mNetConnected = [app] { return app->mNetMgr != nullptr && app->mNetMgr->IsConnected(); };
    hooks.mSendPowerupSelection = [app](PowerupBits mask) { app->mNetMgr->SendPowerupSelection(mask); };
    hooks.mSendNotReady = [app] { app->mNetMgr->SendPlayerStatus(false, 1, true); };
    hooks.mShowHint = [app](BulwarkProfile*, int flag, int textId, const Point* at, PowerupWidget* row)
    {
        auto* dialog = new TutorialDialog(textId, 0, -1);
        dialog->mHintFlag = flag;
        // It asks the player to use the row ("right-click a power-up"):
        // the row keeps the mouse while it stands.
        dialog->mMouseThrough = row;
        // Without a point the dialog keeps the place its own layout gives it.
        if (at != nullptr)
        {
            // Centred on the point at the size its layout gives it, but
            // clear of the row it asks the player to use.
            dialog->Layout();
            dialog->mPosX = std::max(0, at->mX - dialog->mWidth / 2);
            dialog->mPosY = std::max(0, at->mY - dialog->mHeight / 2);
            if (row != nullptr)
                dialog->mPosY = PlaceClearOf(row, dialog->mPosY, dialog->mHeight, app->mHeight);
        }
        dialog->Show();
    };
    // Reads the global at each call, not at install.
    hooks.mDeveloperReload = [] { return gPropertiesReloaded; };
    PowerupWidget::sHooks = hooks;
    InstallGameDialogHooks(app);
}

void RemovePowerupWidgetHooks()
{
    // A default Hooks has every function empty, so the row falls back to its empty-hook behaviour.
    PowerupWidget::sHooks = PowerupWidget::Hooks();
    RemoveGameDialogHooks();
}

}
