#include "dialogs/PowerupWidgetHooks.h"

#include "MyApp.h"
#include "common/ResourceIds.h"
#include "dialogs/PowerupWidget.h"
#include "play/TutorialDialog.h"
#include "net/NetMgr.h"

#include "resources/ResourceManager.h"
#include "widgets/Dialog.h"

#include <algorithm>

namespace Lark
{

namespace
{
const int kSelectionDialogId = PowerupWidget::kSelectionDialogId;
}

void InstallPowerupWidgetHooks(MyApp* app)
{
    PowerupWidget::Hooks hooks;
    hooks.mLoadResources = [app] {
        return app->mResourceManager != nullptr && app->mResourceManager->LoadResources("PowerupWidget") &&
               ExtractPowerupWidgetResources(*app->mResourceManager);
    };
    hooks.mResourceError = [app] { app->ShowResourceError(true); };
    hooks.mLevelList = [app]() -> const LevelParser* { return app->mLevelParser; };
    hooks.mMaxProgress = [app](int mode) { return app->GetMaxProfileProgress(mode, true); };
    hooks.mCurrentProfile = [app] { return app->GetCurrentProfile(); };
    hooks.mMapScreenExists = [app] { return app->mMapScreen != nullptr; };
    // The selection dialog comes with its own class; until then an open
    // dialog 34 counts as one of the adventure.
    hooks.mSelectionDialogMode = [app] { return app->GetDialog(kSelectionDialogId) != nullptr ? 1 : -1; };
    hooks.mSelectionDialogCentre = [app](Point& centre) {
        Dialog* dialog = app->GetDialog(kSelectionDialogId);
        if (dialog == nullptr)
            return false;
        centre = Point(dialog->mX + dialog->mWidth / 2, dialog->mY + dialog->mHeight / 2);
        return true;
    };
    hooks.mNetConnected = [app] { return app->mNetMgr != nullptr && app->mNetMgr->IsConnected(); };
    hooks.mSendPowerupSelection = [app](PowerupBits mask) { app->mNetMgr->SendPowerupSelection(mask); };
    hooks.mSendNotReady = [app] { app->mNetMgr->SendPlayerStatus(false, true, 1); };
    hooks.mShowHint = [](BulwarkProfile*, int flag, int textId, const Point* at) {
        auto* dialog = new TutorialDialog(textId, 0, -1);
        dialog->mHintFlag = flag;
        if (at != nullptr)
        {
            // Centred on the point at the size its layout gives it.
            dialog->Layout();
            dialog->mPosX = std::max(0, at->mX - dialog->mWidth / 2);
            dialog->mPosY = std::max(0, at->mY - dialog->mHeight / 2);
        }
        dialog->Show();
    };
    hooks.mDeveloperReload = [] { return gPropertiesReloaded; };
    PowerupWidget::sHooks = hooks;
}

void RemovePowerupWidgetHooks()
{
    PowerupWidget::sHooks = PowerupWidget::Hooks();
}

}
