// The power-up row on the build's data set, in the real program's window
// (Xvfb): built from the data set's level list for a player at progress
// 137, clicked through real SDL events, and read back after a restart; and
// hovered button by button, each tool-tip read as it shows.
#include "MyApp.h"

#include "common/DisplayMode.h"
#include "common/LocStrings.h"
#include "common/ToolTipHelper.h"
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
#include "graphics/MemoryImage.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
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
    // Stays empty in the application on purpose: a test-only slot that each
    // test fills with its own body (what to do at each update of the menu).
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

// A digest of the pixels of one cell of a picture (0 for a picture whose
// pixels cannot be read).
uint64_t CellDigest(Image* picture, const Rect& cell)
{
    auto* memory = dynamic_cast<MemoryImage*>(picture);
    const uint32_t* bits = memory != nullptr ? memory->GetBits() : nullptr;
    if (bits == nullptr)
        return 0;
    uint64_t digest = 1469598103934665603ull;
    for (int y = cell.mY; y < cell.mY + cell.mHeight; ++y)
        for (int x = cell.mX; x < cell.mX + cell.mWidth; ++x)
            digest = (digest ^ bits[y * picture->mWidth + x]) * 1099511628211ull;
    return digest;
}

// What a hovered button's tool-tip showed.
struct SeenTip
{
    std::string mHeading;
    std::string mBody;
    Image* mPicture = nullptr;
    uint64_t mPixels = 0;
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

// Every power-up of the row shows its own picture and tool-tip: the mouse
// rests on each button in turn (real SDL motion) until its tip fades in, and
// the tip's heading, body and picture are read then. Do-Over and Bonus Ball
// once showed Bullet Time's clock and texts. About a minute under the
// sanitizers: the whole game starts and loads first, then each of the 13
// tips needs its 30 updates of hover and fade.
TEST_F(PowerupRowWindow, EachButtonShowsAPictureAndATipOfItsOwnWhenHovered)
{
    std::unique_ptr<PowerupWidget> row;
    std::vector<SeenTip> seen;
    std::vector<PowerupBits> bits;
    size_t next = 0;
    int restingSince = -1;
    EXPECT_EQ(Run([&](RowApp& app, int update) {
        if (update == 0)
        {
            Profile* tester = app.mProfileMgr->AddProfile("Tester", true);
            app.mProfileMgr->SetCurrentProfile(tester);
            app.GetCurrentProfile()->SetLevelsReached(137);
            // Relax, duel and challenge were announced before: no notice
            // covers the row.
            app.GetCurrentProfile()->SetFlag(9, true);
            app.GetCurrentProfile()->SetFlag(10, true);
            row = std::make_unique<PowerupWidget>(&app, nullptr, 0);
            row->Resize(100, 640, row->mWidth, row->mHeight);
            app.mWidgetManager->AddWidget(row.get());
            return;
        }
        if (!row)
            return;
        if (next < row->mButtons.size() && update < kGiveUpUpdates - 100)
        {
            PowerupButton* button = row->mButtons[next];
            ToolTipHelper* tip = button->GetToolTip();
            if (restingSince < 0)
            {
                // Onto the button's lower middle, clear of its neighbours'
                // 14-pixel overlaps.
                Point p = button->GetAbsPos();
                PushMotion(p.mX + button->mWidth / 2, p.mY + button->mHeight * 3 / 4);
                restingSince = update;
            }
            else if (tip->GetAlpha() == 255)
            {
                SeenTip t;
                t.mHeading = GetLocString(tip->mTitleTextId).ToStdString();
                t.mBody = GetLocString(tip->mTextId).ToStdString();
                t.mPicture = tip->mPicture;
                t.mPixels = CellDigest(tip->mPicture, tip->mPictureRect);
                seen.push_back(t);
                bits.push_back(button->mBit);
                ++next;
                restingSince = -1;
            }
            else if (update - restingSince > 150)
            {
                ADD_FAILURE() << "the tip of button " << next << " never showed";
                ++next;
                restingSince = -1;
            }
            return;
        }
        app.mWidgetManager->RemoveWidget(row.get());
        row.reset();
        PushQuit();
    }), 0);
    ASSERT_EQ(seen.size(), 13u);
    EXPECT_NE(std::find(bits.begin(), bits.end(), kPowerupDoOver), bits.end());
    EXPECT_NE(std::find(bits.begin(), bits.end(), kPowerupBonusBall), bits.end());
    std::set<std::string> headings, bodies;
    std::set<Image*> pictures;
    std::set<uint64_t> pixels;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE("bit " + std::to_string(bits[i]) + " " + seen[i].mHeading);
        EXPECT_FALSE(seen[i].mHeading.empty());
        EXPECT_FALSE(seen[i].mBody.empty());
        ASSERT_NE(seen[i].mPicture, nullptr);
        EXPECT_NE(seen[i].mPixels, 0u);
        EXPECT_TRUE(headings.insert(seen[i].mHeading).second) << "a heading seen twice";
        EXPECT_TRUE(bodies.insert(seen[i].mBody).second) << "a tip text seen twice";
        EXPECT_TRUE(pictures.insert(seen[i].mPicture).second) << "a picture seen twice";
        EXPECT_TRUE(pixels.insert(seen[i].mPixels).second) << "two pictures drawn alike";
    }
}
