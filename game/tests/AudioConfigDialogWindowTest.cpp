// The audio set-up dialog in the real game (Xvfb): opened at the main menu
// through the application, it gives way to a fresh one built from the new
// texts when the developer's reload key (F1, a real key press) reloads the
// properties, as every open screen and dialog rebuilds its texts then.
#include "MyApp.h"

#include "dialogs/AudioConfigDialog.h"
#include "graphics/Point.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Lark;

namespace
{

constexpr int kGiveUpUpdates = 20000;

class AudioReloadApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mMainMenu == nullptr || mTransition != nullptr || ++mMenuUpdates < 20 || mDone)
            return;
        Dialog* shown = GetDialog(AudioConfigDialog::kDialogId);
        if (mFirst == nullptr)
        {
            if (GetCurrentProfile() == nullptr)
                if (Profile* made = mProfileMgr->AddProfile(LarkString("Sound"), false))
                    mProfileMgr->SetCurrentProfile(made);
            KillAllDialogs();
            ShowAudioConfigDialog();
            mFirst = GetDialog(AudioConfigDialog::kDialogId);
            mFirstPlace = mFirst != nullptr ? Point(mFirst->mX, mFirst->mY) : Point();
            return;
        }
        if (!mReloaded)
        {
            // Updated more than once: the reload key, as a developer types it.
            if (shown == mFirst && mFirst->mUpdateCount > 1)
            {
                // The developer keys: the "Cheat" parameter and the switch.
                mDebugSwitch = true;
                mDebugKeys = true;
                PushKey(true, SDLK_F1, 0);
                PushKey(false, SDLK_F1, 0);
                mReloaded = true;
            }
            return;
        }
        if (shown == mFirst)
            return;
        mFresh = shown;
        mFreshIsFirst = !mDialogList.empty() && mDialogList.front() == shown;
        mFreshPlace = shown != nullptr ? Point(shown->mX, shown->mY) : Point();
        mDone = true;
        PushQuit();
    }

    int mUpdates = 0;
    int mMenuUpdates = 0;
    Dialog* mFirst = nullptr; // compared only, never used: it is killed
    Dialog* mFresh = nullptr;
    Point mFirstPlace, mFreshPlace;
    bool mReloaded = false;
    bool mFreshIsFirst = false;
    bool mDone = false;
};

class AudioConfigDialogWindow : public GameTest::GameWindowTest
{
};

}

TEST_F(AudioConfigDialogWindow, APropertiesReloadOpensAFreshDialogInItsPlace)
{
    AudioReloadApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    ASSERT_NE(app.mFirst, nullptr) << "the application opens the dialog";
    EXPECT_EQ(app.mFirstPlace, Point((1024 - 700) / 2, 20));
    ASSERT_TRUE(app.mDone) << "the reload left the first dialog standing";
    ASSERT_NE(app.mFresh, nullptr) << "no dialog after the reload";
    EXPECT_TRUE(app.mFreshIsFirst) << "the old one gave way";
    EXPECT_EQ(app.mFreshPlace, app.mFirstPlace);
}
