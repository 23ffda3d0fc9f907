// The power-up row on the build's data set, in the real program's window
// (Xvfb): built from the data set's level list for a player at progress
// 137, clicked through real SDL events, and read back after a restart.
#include "MyApp.h"

#include "common/DisplayMode.h"
#include "dialogs/PowerupButton.h"
#include "dialogs/PowerupWidget.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "scenery/BackgroundMgr.h"

#include "platform/PlatformSDL.h"
#include "tests/support/SDLTestEvents.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"
#include "support/GameResourceManifest.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{
constexpr int kGiveUpUpdates = 3000;

// The game as main runs it; once the menu is up, each update runs the
// test's script with the number of menu updates so far.
class RowApp : public MyApp
{
public:
    std::function<void(RowApp& app, int menuUpdate)> mScript;
    int mUpdates = 0;
    int mMenuUpdates = 0;

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (mMainMenu != nullptr && mScript)
            mScript(*this, mMenuUpdates++);
        if (++mUpdates == kGiveUpUpdates)
            PushQuit();
    }

    // A real click at the middle of the widget (window and design pixels
    // are the same in the 1024 x 768 window).
    static void ClickOn(Widget* widget)
    {
        Point p = widget->GetAbsPos();
        const int x = p.mX + widget->mWidth / 2;
        const int y = p.mY + widget->mHeight / 2;
        PushMotion(x, y);
        PushButton(true, SDL_BUTTON_LEFT, x, y);
        PushButton(false, SDL_BUTTON_LEFT, x, y);
    }
};

class PowerupRowWindow : public GameTest::GameWindowTest
{
protected:
    void TearDown() override
    {
        gBackgroundContrast = 0.25f;
        gDisplayMode = 1;
        Dialog::SetButtonCaptions("Yes", "No", "Ok", "Cancel");
        GameWindowTest::TearDown();
    }

    // One run of the game with the script; its exit status.
    int Run(std::function<void(RowApp&, int)> script)
    {
        RowApp app;
        app.mScript = std::move(script);
        app.Init();
        app.Start();
        app.Shutdown();
        GameTest::ClearResourceGlobals();
        return app.GetExitStatus();
    }
};

}

TEST_F(PowerupRowWindow, ASelectionMadeByClicksIsKeptAcrossARestart)
{
    // Guide (row index 0) and MultiBall (index 2); ChooseTwo is unlocked at 137.
    const PowerupBits chosen = kPowerupGuide | kPowerupMultiBall;
    std::unique_ptr<PowerupWidget> row;
    int buttons = 0;
    bool shuffle = false;
    PowerupBits seenInProfile = 0;
    EXPECT_EQ(Run([&](RowApp& app, int update) {
        if (update == 0)
        {
            Profile* tester = app.mProfileMgr->AddProfile("Tester", true);
            app.mProfileMgr->SetCurrentProfile(tester);
            app.GetCurrentProfile()->SetLevelsReached(137);
            row = std::make_unique<PowerupWidget>(&app, nullptr, 0);
            row->Resize(100, 640, row->mWidth, row->mHeight);
            app.mWidgetManager->AddWidget(row.get());
            buttons = int(row->mButtons.size());
            shuffle = row->mShuffleButton != nullptr;
        }
        else if (update == 2 && buttons > 2)
            RowApp::ClickOn(row->mButtons[0]);
        else if (update == 4 && buttons > 2)
            RowApp::ClickOn(row->mButtons[2]);
        else if (update == 6)
        {
            seenInProfile = app.GetCurrentProfile()->GetSelectedPowerups();
            app.mWidgetManager->RemoveWidget(row.get());
            row.reset();
            PushQuit();
        }
    }), 0);
    EXPECT_EQ(buttons, 13); // every regular entry of the data set's order
    EXPECT_TRUE(shuffle);
    EXPECT_EQ(seenInProfile, chosen) << "the clicks are in the profile at once";

    // The next run reads the player and its choice; a new row shows it.
    std::string current;
    PowerupBits stored = 0;
    std::vector<int> selected;
    EXPECT_EQ(Run([&](RowApp& app, int update) {
        if (update != 0)
            return;
        BulwarkProfile* player = app.GetCurrentProfile();
        current = player != nullptr ? player->mName.ToStdString() : "none";
        stored = player != nullptr ? player->GetSelectedPowerups() : 0;
        PowerupWidget again(&app, nullptr, 0);
        for (size_t i = 0; i < again.mButtons.size(); ++i)
            if (again.mButtons[i]->mSelected)
                selected.push_back(int(i));
        PushQuit();
    }), 0);
    EXPECT_EQ(current, "Tester");
    EXPECT_EQ(stored, chosen);
    EXPECT_EQ(selected, (std::vector<int>{0, 2}));
}
