// The shell walked in a real window (Xvfb) by SDL events on the build's
// data set: the main menu slides in after loading and ignores presses
// meanwhile, a first run asks for a player name, and for that new player,
// once the opening story and the first lesson are behind her, Adventure
// opens the map on stage 0 with only its first city open; the city's
// mission is selected with its live preview, Play starts mission 0 on the
// board, and the quit confirmation of the menu, clicked like every dialog
// button here, ends the program with status 0.
#include "MyApp.h"

#include "dialogs/StageMapButton.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/MissionLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "shell/MainMenu.h"
#include "shell/MapScreen.h"
#include "support/GameResourceManifest.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

// A run that loses its way quits after this many updates.
constexpr int kGiveUpUpdates = 20000;
constexpr int kPause = 15;

class WalkApp : public MyApp
{
public:
    enum Step
    {
        kWaitMenu,
        kEarlyPress,
        kName,
        kAdventure,
        kMap,
        kPlay,
        kBoard,
        kQuit,
        kConfirm,
        kDone
    };

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mUpdates - mLastInput < kPause || mTransition != nullptr)
            return;
        switch (mStep)
        {
        case kWaitMenu: WaitMenu(); break;
        case kEarlyPress: break;
        case kName: Name(); break;
        case kAdventure: Adventure(); break;
        case kMap: Map(); break;
        case kPlay: break;
        case kBoard: OnBoard(); break;
        case kQuit: Quit(); break;
        case kConfirm: Confirm(); break;
        case kDone: break;
        }
    }

    int mUpdates = 0;
    int mLastInput = -1000;
    Step mStep = kWaitMenu;
    bool mSawSlideIn = false;
    bool mEarlyPressIgnored = false;
    bool mAskedName = false;
    bool mMapOnStageZero = false;
    bool mOnlyFirstCityOpen = false;
    int mFirstCityStatus = 99;
    bool mMissionShown = false;
    bool mPreviewShown = false;
    bool mMissionZeroStarted = false;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    MainMenu* Menu() { return static_cast<MainMenu*>(mMainMenu); }
    MapScreen* Map_() { return static_cast<MapScreen*>(mMapScreen); }

    void Click(int x, int y)
    {
        SDL_WarpMouseInWindow(Window(), x, y);
        PushMotion(x, y);
        PushButton(true, SDL_BUTTON_LEFT, x, y);
        PushButton(false, SDL_BUTTON_LEFT, x, y);
        mLastInput = mUpdates;
    }

    void ClickWidget(const Widget* w) { Click(w->mX + w->mWidth / 2, w->mY + w->mHeight / 2); }

    // A button inside a dialog: its place in the window.
    void ClickDialogButton(Widget* button)
    {
        const Point at = button->GetAbsPos();
        Click(at.mX + button->mWidth / 2, at.mY + button->mHeight / 2);
    }

    void WaitMenu()
    {
        if (Menu() == nullptr)
            return;
        mSawSlideIn = Menu()->GetSlideCounter() > 0;
        // A press while the buttons slide in does nothing (no player yet
        // either: the press is doubly out of turn).
        ClickWidget(Menu()->GetButton(0));
        mLastInput = mUpdates - kPause + 2;
        mStep = kEarlyPress;
        mEarlyStart = mUpdates;
    }

public:
    void CheckEarlyPress()
    {
        if (mStep == kEarlyPress && mUpdates - mEarlyStart >= 3)
        {
            mEarlyPressIgnored = mTransition == nullptr && mMainMenu != nullptr;
            mStep = kName;
        }
    }

private:
    void Name()
    {
        Dialog* dialog = GetDialog(1);
        if (dialog == nullptr)
            return;
        mAskedName = true;
        PushText("Walker");
        PushKey(true, SDLK_RETURN, 0);
        PushKey(false, SDLK_RETURN, 0);
        mLastInput = mUpdates;
        mStep = kAdventure;
    }

    void Adventure()
    {
        BulwarkProfile* player = GetCurrentProfile();
        if (player == nullptr || GetDialogCount() != 0 || Menu() == nullptr || Menu()->GetSlideCounter() != 0)
            return;
        // The opening story and the first lesson are behind this player: the
        // story's rank-up was taken (which leaves the current level not set)
        // and the lesson's flag is set. Adventure then opens the map.
        player->TakePendingRankUp();
        player->SetFlag(0, true);
        ClickWidget(Menu()->GetButton(0));
        mStep = kMap;
    }

    void Map()
    {
        MapScreen* map = Map_();
        if (map == nullptr || map->GetSlideCounter() != 0 || map->GetStage() < 0)
            return;
        mMapOnStageZero = map->GetStage() == 0;
        mOnlyFirstCityOpen = map->GetCityButton(0)->mVisible && !map->GetCityButton(1)->mVisible;
        mFirstCityStatus = map->GetCityButton(0)->mStatus;
        // Press the city: it stays selected with its mission and preview.
        ClickWidget(map->GetCityButton(0));
        mStep = kPlay;
        mPlayAt = mUpdates + kPause;
    }

public:
    void CheckMapAndPlay()
    {
        MapScreen* map = Map_();
        if (mStep != kPlay || map == nullptr || mUpdates < mPlayAt || mTransition != nullptr)
            return;
        // Hints (a new power-up's announcement) are closed with their first
        // button; they are not what this walk is about.
        if (Dialog* hint = GetDialog(MapScreen::kHintDialogId))
        {
            if (mUpdates - mLastInput >= kPause * 3 && hint->mYesButton != nullptr)
            {
                ClickDialogButton(hint->mYesButton);
                mPlayAt = mUpdates + kPause;
            }
            return;
        }
        mMissionShown = map->GetCity() == 0 && map->GetMission() != nullptr &&
                        map->GetMission() == mLevelParser->GetMission(0);
        mPreviewShown = map->HasLivePreview();
        ClickWidget(map->GetPlayButton());
        mStep = kBoard;
    }

private:
    void OnBoard()
    {
        // A reminder that a power-up may be chosen: play on.
        if (Dialog* hint = GetDialog(MapScreen::kHintDialogId))
        {
            if (mMapScreen != nullptr && mUpdates - mLastInput >= kPause * 3 && hint->mYesButton != nullptr)
                ClickDialogButton(hint->mYesButton);
            return;
        }
        Board* board = static_cast<Board*>(mBoard);
        if (board == nullptr)
            return;
        auto* logic = dynamic_cast<MissionLogic*>(board->GetLogic());
        mMissionZeroStarted = logic != nullptr && logic->GetMission() == mLevelParser->GetMission(0);
        mStep = kQuit;
    }

    void Quit()
    {
        if (mBoard != nullptr && mMainMenu == nullptr)
        {
            KillAllDialogs();
            QuitToMainMenu();
            mLastInput = mUpdates;
            return;
        }
        if (Menu() == nullptr || Menu()->GetSlideCounter() != 0)
            return;
        KillAllDialogs();
        ClickWidget(Menu()->GetButton(7));
        mStep = kConfirm;
    }

    void Confirm()
    {
        Dialog* dialog = GetDialog(MainMenu::kQuitDialogId);
        if (dialog == nullptr || dialog->mYesButton == nullptr)
            return;
        // The confirmation slides in from the top first.
        if (mConfirmSeen == 0)
            mConfirmSeen = mUpdates;
        if (mUpdates - mConfirmSeen < 60)
            return;
        // Its first button, clicked where the window shows it (a dialog's
        // buttons are placed within the dialog).
        ClickDialogButton(dialog->mYesButton);
        mStep = kDone;
    }

    int mEarlyStart = 0;
    int mConfirmSeen = 0;
    int mPlayAt = 0;
};

class WalkCheckApp : public WalkApp
{
public:
    void UpdateFrames() override
    {
        WalkApp::UpdateFrames();
        CheckEarlyPress();
        CheckMapAndPlay();
    }
};

// The real game in a window on the data set.
class MenuMapWalk : public GameTest::GameWindowTest
{
};

}

TEST_F(MenuMapWalk, FromTheMenuThroughTheMapToMissionZeroAndOut)
{
    WalkCheckApp app;
    app.Init();
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "stuck at step " << app.mStep;
    EXPECT_TRUE(app.mSawSlideIn);
    EXPECT_TRUE(app.mEarlyPressIgnored);
    EXPECT_TRUE(app.mAskedName);
    EXPECT_TRUE(app.mMapOnStageZero);
    EXPECT_TRUE(app.mOnlyFirstCityOpen);
    EXPECT_EQ(app.mFirstCityStatus, -1);
    EXPECT_TRUE(app.mMissionShown);
    EXPECT_TRUE(app.mPreviewShown);
    EXPECT_TRUE(app.mMissionZeroStarted);
    EXPECT_EQ(app.mStep, WalkApp::kDone);
}
