// The trophy screen in a real window (Xvfb) on the build's data set: a new
// player names himself, presses the main menu's trophy button, sees the
// first page of trophies (kept as a screenshot), exports all pictures with
// the developer's Ctrl+T and goes back to the menu.
#include "MyApp.h"

#include "files/PathUtil.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/PNGCodec.h"
#include "platform/PlatformSDL.h"
#include "dialogs/TrophyDialog.h"
#include "progress/TrophyMgr.h"
#include "screens/FameScreen.h"
#include "shell/MainMenu.h"
#include "support/GameResourceManifest.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

// Once this many updates have passed, the walk pushes a quit so a stuck step still ends, and the
// test then reports which step it stopped at. kPause is how many updates each step waits after the
// last input.
constexpr int kGiveUpUpdates = 20000;
constexpr int kPause = 15;

// The game application driving the walk from UpdateFrames as a chain of steps. Each step either
// returns early while its screen is not ready or acts and moves mStep on, and the end step pushes
// the quit.
class FameWalkApp : public MyApp
{
public:
    enum Step
    {
        kName,
        kTrophies,
        kScreen,
        kExport,
        kBack,
        kMenu,
        kDialog,
        kCloseDialog,
        kDone
    };

    void UpdateFrames() override
    {
        // The base update runs first, so each step sees this frame's screens and dialogs. Steps
        // pause while within kPause updates of the last input or while a transition is running;
        // with input at update 100, the next step may act at 115.
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mUpdates - mLastInput < kPause || mTransition != nullptr)
            return;
        switch (mStep)
        {
        case kName: Name(); break;
        case kTrophies: Trophies(); break;
        case kScreen: Screen(); break;
        case kExport: Export(); break;
        case kBack: Back(); break;
        case kMenu: Menu(); break;
        case kDialog: DialogShown(); break;
        case kCloseDialog: CloseDialog(); break;
        case kDone: break;
        }
    }

    int mUpdates = 0;
    // Starting far below zero lets the first step act without waiting out a pause.
    int mLastInput = -1000;
    Step mStep = kName;
    std::vector<uint32_t> mShot;
    int mPageCount = 0;
    int mSlotsFilled = 0;
    std::string mExportFolder;

private:
    // These casts assume the platform is PlatformSDL and that the screen pointers hold those
    // types.
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    MainMenu* MenuScreen() { return static_cast<MainMenu*>(mMainMenu); }
    FameScreen* Fame() { return static_cast<FameScreen*>(mFameScreen); }

    void Click(int x, int y)
    {
        GameTest::ClickAt(Window(), x, y);
        mLastInput = mUpdates;
    }

    void Name()
    {
        // The step waits until dialog id 1 is open and only then types the name line.
        if (GetDialog(1) == nullptr)
            return;
        GameTest::TypeLine("Collector");
        mLastInput = mUpdates;
        mStep = kTrophies;
    }

    void Trophies()
    {
        // The step waits for a profile, no open dialogs and a main menu that has finished sliding,
        // then clicks the centre of menu button 4.
        if (GetCurrentProfile() == nullptr || GetDialogCount() != 0 || MenuScreen() == nullptr ||
            MenuScreen()->GetSlideCounter() != 0)
            return;
        const Widget* button = MenuScreen()->GetButton(4);
        Click(button->mX + button->mWidth / 2, button->mY + button->mHeight / 2);
        mStep = kScreen;
    }

    void Screen()
    {
        if (Fame() == nullptr)
            return;
        // Pages and filled slots are counted once, when the screen first appears; the test expects
        // 15 pages and 8 filled slots.
        mPageCount = Fame()->GetPageCount();
        for (const auto& slot : Fame()->mSlots)
            mSlotsFilled += slot ? 1 : 0;
        // Hover the first trophy: its description shows in the information box.
        const Rect r = FameScreen::SlotRect(0);
        // The real pointer is warped and a motion event is queued as well, so the hover reaches
        // the screen whichever one it reads.
        SDL_WarpMouseInWindow(Window(), r.mX + 100, r.mY + 100);
        PushMotion(r.mX + 100, r.mY + 100);
        mLastInput = mUpdates;
        mStep = kExport;
    }

    void Export()
    {
        // The frame is drawn and the X server is waited for before grabbing, so the screenshot
        // holds the hovered page.
        DrawFrame(true);
        WaitForXServer(Window());
        mShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
        // Debug keys are switched on so Ctrl+T is handled. The presses come in order: Ctrl down, T
        // down, T up, Ctrl up.
        mDebugKeys = true;
        mExportFolder = GetAppDataDir() + "_trophies/";
        PushKey(true, SDLK_LCTRL, KMOD_LCTRL);
        PushKey(true, SDLK_t, KMOD_LCTRL);
        PushKey(false, SDLK_t, KMOD_LCTRL);
        PushKey(false, SDLK_LCTRL, 0);
        mLastInput = mUpdates;
        mStep = kBack;
    }

    void Back()
    {
        const Widget* back = nullptr;
        // The back button is found as the fame screen's ButtonWidget child with id 0; if several
        // match, the last one wins, and the step waits while none is present.
        for (Widget* child : Fame()->mChildren)
            if (auto* button = dynamic_cast<ButtonWidget*>(child); button != nullptr && button->mId == 0)
                back = button;
        if (back == nullptr)
            return;
        Click(back->mX + back->mWidth / 2, back->mY + back->mHeight / 2);
        mStep = kMenu;
    }

    // The developer's list of new trophies in the dialog over the menu.
    void Menu()
    {
        if (MenuScreen() == nullptr || MenuScreen()->GetSlideCounter() != 0)
            return;
        // Trophies are checked through the manager before the dialog opens; mDialogOpened records
        // whether Open succeeded.
        mTrophyMgr->CheckTrophies(GetCurrentProfile(), -1, true);
        mDialogOpened = TrophyDialog::Open(this, mTrophyMgr);
        mLastInput = mUpdates;
        mStep = kDialog;
    }

    void DialogShown()
    {
        auto* dialog = dynamic_cast<TrophyDialog*>(GetDialog(TrophyDialog::kDialogId));
        // The step waits until the dialog exists and has stopped animating before it reads pages,
        // turns a page and grabs the screen.
        if (dialog == nullptr || dialog->IsAnimatingCached())
            return;
        mDialogPages = dialog->mPageCount;
        dialog->ButtonDepress(TrophyDialog::kRightArrowId);
        DrawFrame(true);
        WaitForXServer(Window());
        mDialogShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
        mLastInput = mUpdates;
        mStep = kCloseDialog;
    }

    void CloseDialog()
    {
        Dialog* dialog = GetDialog(TrophyDialog::kDialogId);
        // The dialog being gone is the only way to reach kDone. Until then, each eligible update
        // clicks the dialog's yes button again, or waits if the dialog has none.
        if (dialog == nullptr)
        {
            mDialogClosed = true;
            mStep = kDone;
            PushQuit();
            return;
        }
        const Widget* ok = dialog->mYesButton;
        if (ok != nullptr)
            Click(ok->mX + ok->mWidth / 2, ok->mY + ok->mHeight / 2); // buttons in screen coordinates
    }

public:
    bool mDialogOpened = false;
    bool mDialogClosed = false;
    int mDialogPages = 0;
    std::vector<uint32_t> mDialogShot;
};

// The real game in a window on the data set.
class FameWalk : public GameTest::GameWindowTest
{
};

}

TEST_F(FameWalk, TrophyScreenFromTheMenuAndPictureExport)
{
    FameWalkApp app;
    // Start runs the game loop until one of the walk's quits is pushed, so every check below reads
    // what the walk recorded.
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "stuck at step " << app.mStep;
    EXPECT_EQ(app.mStep, FameWalkApp::kDone);
    EXPECT_EQ(app.mPageCount, 15);
    EXPECT_EQ(app.mSlotsFilled, 8);
    ASSERT_EQ(app.mShot.size(), 1024u * 768u);
    KeepScreenshot(app.mShot, 1024, 768, "FameWalk_trophies.png");
    EXPECT_TRUE(app.mDialogOpened);
    EXPECT_EQ(app.mDialogPages, 7); // the developer's list of seven
    EXPECT_TRUE(app.mDialogClosed);
    KeepScreenshot(app.mDialogShot, 1024, 768, "FameWalk_dialog.png");
    std::set<uint32_t> colours(app.mShot.begin(), app.mShot.end());
    // More than 50 distinct colours shows the grab holds a drawn screen.
    EXPECT_GT(colours.size(), 50u); // a drawn screen, not a blank one

    // 121 pictures and 121 silhouettes, named from the trophies' names.
    ASSERT_FALSE(app.mExportFolder.empty());
    int pictures = 0;
    int silhouettes = 0;
    for (const auto& entry : fs::directory_iterator(app.mExportFolder))
    {
        const std::string name = entry.path().filename().string();
        // Every exported file must start with "trophy"; names containing "_u_" count as
        // silhouettes.
        ASSERT_EQ(name.rfind("trophy", 0), 0u) << name;
        (name.find("_u_") != std::string::npos ? silhouettes : pictures) += 1;
    }
    EXPECT_EQ(pictures, 121);
    EXPECT_EQ(silhouettes, 121);
    // The silhouette of trophy 0 is read back from the export folder.
    std::unique_ptr<ImageLib::Image> shadow;
    for (const auto& entry : fs::directory_iterator(app.mExportFolder))
        if (entry.path().filename().string().rfind("trophy000_u_", 0) == 0)
            shadow.reset(ImageLib::ReadPNGFile(entry.path().string(), ImageLoadParams()));
    ASSERT_TRUE(shadow);
    bool opaque = false;
    bool transparent = false;
    // Every pixel must carry the same colour bits, and the alpha must include both fully opaque
    // and fully clear pixels. The loop stops at the first wrong colour, so one bad picture gives
    // one failure.
    for (int i = 0; i < shadow->mWidth * shadow->mHeight; ++i)
    {
        const uint32_t p = shadow->mBits[i];
        EXPECT_EQ(p & 0xFFFFFF, 0x003A3Au);
        opaque |= (p >> 24) == 0xFF;
        transparent |= (p >> 24) == 0;
        if ((p & 0xFFFFFF) != 0x003A3Au)
            break;
    }
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(transparent);
}
