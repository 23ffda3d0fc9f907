// The level-select screen in a real window (Xvfb) on the build's data set:
// a new player opens it from the main menu with the developer's Control on
// the relax button, sees the thumbnails, the big preview, the targets and
// the totals (kept as a screenshot), picks a level in the grid and plays
// it in relax mode; from the game the screen opens again on that level.
// Screens made beside it check the rest against the real data set: names,
// mode 1, an empty list, random, the totals links, scrolling, the cache
// trim and the frozen live preview while the application is inactive.
#include "MyApp.h"

#include "common/ImageMgr.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/ProfileRecord.h"
#include "shell/LevelButton.h"
#include "shell/LevelScreen.h"
#include "shell/LevelScreenRules.h"
#include "shell/MainMenu.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/WidgetScroller.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// After this many updates UpdateFrames prints where the walk stands and pushes a quit, so a
// stalled step ends the run and the test reports mStep instead of hanging.
constexpr int kGiveUpUpdates = 12000;
// Updates a step waits after the last pushed input before acting, so SDL has delivered the motion,
// button and key events first.
constexpr int kPause = 15;

// What the screens made beside the real one showed.
struct SideChecks
{
    // Every flag starts false, so a check that returns early or never runs shows up as a failed
    // expectation.
    bool mModeOneIsRelax = false;
    bool mModeOneBackStartsTheAdventure = false;
    bool mNameFoundWithFoldersAndCase = false;
    bool mUnknownNameSelectsTheFirst = false;
    bool mEmptyListIsInert = false;
    bool mRandomPicksAnother = false;
    // Selected positions after each of three presses of the first link button, in order.
    std::vector<int> mPerfectLinkVisits;
    bool mRowBelowScrollsOneRow = false;
    bool mPreviewAnimated = false;
    bool mPreviewFrozenWhileInactive = false;
    bool mPreviewRunsWhileActive = false;
};

// Drives the running application one step at a time from inside its own update loop. A step that
// finds its screen not ready returns and is tried again on a later update; otherwise it records
// what it saw, usually pushes input, and moves mStep on. The fields are public so the test body
// can read them after Shutdown.
class LevelSelectApp : public MyApp
{
public:
    enum Step
    {
        kName,
        kMenu,
        kScreen,
        kShot,
        kPick,
        kPlay,
        kBoard,
        kAgain,
        kLive,
        kLiveLater,
        kDone
    };

    // The base update runs first, so each step sees the state after this frame. Steps wait while a
    // transition runs and until kPause updates have passed since the last input: input pushed at
    // update 100 lets the next step act at update 115 at the earliest.
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates)
        {
            Board* board = static_cast<Board*>(mBoard);
            fprintf(stderr, "stuck: level screen %p board %p logic %p level '%s' dialogs %d top %d\n",
                    (void*)mLevelScreen, (void*)board, board ? (void*)board->GetLogic() : nullptr,
                    board ? board->GetLevelName().c_str() : "", GetDialogCount(),
                    GetDialogCount() ? GetDialog(42) != nullptr : -1);
            PushQuit();
        }
        // Returning here only delays the step; mStep stays unchanged, so the same step is retried
        // on a later update.
        if (mUpdates - mLastInput < kPause || mTransition != nullptr)
            return;
        switch (mStep)
        {
        case kName: Name(); break;
        case kMenu: Menu(); break;
        case kScreen: Screen(); break;
        case kShot: Shot(); break;
        case kPick: Pick(); break;
        case kPlay: Play(); break;
        case kBoard: OnBoard(); break;
        case kAgain: Again(); break;
        case kLive: Live(); break;
        case kLiveLater: LiveLater(); break;
        case kDone: break;
        }
    }

    int mUpdates = 0;
    // Starts far in the past so the first step is not held back by the pause.
    int mLastInput = -1000;
    Step mStep = kName;
    std::vector<uint32_t> mShot;
    std::vector<uint32_t> mGameShot;
    int mListed = 0;
    // -1 until Screen reads the page buttons, so a step that never ran cannot pass as zero
    // buttons.
    int mPageButtons = -1;
    bool mFirstSelected = false;
    bool mBigShowsSelection = false;
    int mVisibleThumbnails = 0;
    bool mTrimEmptiedThem = false;
    int mRenderedAgain = 0;
    std::string mPicked;
    std::string mPlayed;
    int mPlayedMode = 0;
    std::string mReopenedOn;
    bool mReturnLevelKept = false;
    int mReopenedListed = 0;
    std::vector<std::string> mPageTabs;
    // -2 means Again never read it; Again stores -1 when the result line is hidden.
    int mReopenedMedal = -2;
    std::vector<uint32_t> mAgainShot;
    bool mLiveAnimated = false;
    std::vector<uint32_t> mLiveFirst;
    std::vector<uint32_t> mLiveLater;
    std::vector<uint32_t> mLiveShot;
    SideChecks mSide;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    MainMenu* MenuScreen() { return static_cast<MainMenu*>(mMainMenu); }
    LevelScreen* Levels() { return static_cast<LevelScreen*>(mLevelScreen); }

    // The real pointer is warped as well as the events being pushed, so the pointer position and
    // the events agree. mLastInput makes UpdateFrames wait kPause updates before the next step.
    void Click(int x, int y)
    {
        SDL_WarpMouseInWindow(Window(), x, y);
        PushMotion(x, y);
        PushButton(true, SDL_BUTTON_LEFT, x, y);
        PushButton(false, SDL_BUTTON_LEFT, x, y);
        mLastInput = mUpdates;
    }

    // Treats mX and mY as window coordinates; grid buttons are clicked through GetAbsPos instead,
    // in Pick.
    void ClickWidget(const Widget* w) { Click(w->mX + w->mWidth / 2, w->mY + w->mHeight / 2); }

    // Waits for dialog 1, types the player name and confirms it with Return.
    void Name()
    {
        if (GetDialog(1) == nullptr)
            return;
        PushText("Selector");
        PushKey(true, SDLK_RETURN, 0);
        PushKey(false, SDLK_RETURN, 0);
        mLastInput = mUpdates;
        mStep = kMenu;
    }

    void Menu()
    {
        // The menu must be idle: a profile exists, no dialog is open and the slide-in has
        // finished, or the click could land on a moving or covered button.
        if (GetCurrentProfile() == nullptr || GetDialogCount() != 0 || MenuScreen() == nullptr ||
            MenuScreen()->GetSlideCounter() != 0)
            return;
        // The developer's Control on the relax button opens the level list.
        mDebugKeys = true;
        // Control goes down before the click and up after it, so the click is handled while the
        // modifier is held.
        PushKey(true, SDLK_LCTRL, KMOD_LCTRL);
        ClickWidget(MenuScreen()->GetButton(1));
        PushKey(false, SDLK_LCTRL, 0);
        mStep = kScreen;
    }

    // Retries until the level screen exists, then records the list length, page buttons, first
    // selection and whether the big button is visible and shows the selected level.
    void Screen()
    {
        LevelScreen* screen = Levels();
        if (screen == nullptr)
            return;
        mListed = static_cast<int>(screen->GetLevels().size());
        mPageButtons = static_cast<int>(screen->GetPageButtons().size());
        mFirstSelected = screen->GetSelectedPosition() == 0;
        mBigShowsSelection = screen->GetBigButton()->mVisible && screen->GetBigButton()->GetLevel() == screen->GetSelected();
        mLastInput = mUpdates;
        mStep = kShot;
    }

    // The thumbnails of the first rows were rendered by the draws since.
    int CountVisibleThumbnails()
    {
        int count = 0;
        // Only buttons above two grid rows count, which is the part of the grid on screen at the
        // top of the list.
        for (LevelButton* button : Levels()->GetLevelButtons())
            if (button->mY < 2 * kGridRowHeight && button->GetHeldThumbnail() != nullptr &&
                button->GetHeldThumbnail()->Get()->HasPixelData())
                ++count;
        return count;
    }

    void Shot()
    {
        LevelScreen* screen = Levels();
        // WaitForXServer lets the server finish the frame before the grab reads the window pixels.
        DrawFrame(true);
        WaitForXServer(Window());
        mShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
        mVisibleThumbnails = CountVisibleThumbnails();

        // A picture newer than every thumbnail pushes the caches past 10 MiB:
        // the trim takes the thumbnails first, and the next draw renders them
        // again.
        gDrawUpdateCount += 1;
        MemoryImage* filler = new MemoryImage();
        // 1024 x 2816 pixels at 4 bytes is 11,534,336 bytes, exactly 11 MiB.
        std::vector<uint32_t> bits(1024 * 2816, 0xFF000000u); // 11 MiB
        filler->CopyBits(bits.data(), 1024, 2816, true);
        screen->GetCaches()[1]->AddImage("filler", filler);
        gDrawUpdateCount += 1;
        TrimThumbnailCaches(screen->GetCaches());
        // The count is taken between the trim and the next draw, so zero shows the trim released
        // the visible thumbnails.
        mTrimEmptiedThem = CountVisibleThumbnails() == 0;
        DrawFrame(true);
        mRenderedAgain = CountVisibleThumbnails();
        // The filler is removed so it does not stay in the cache for the rest of the walk.
        screen->GetCaches()[1]->RemoveImage("filler");

        // The side screens are built while the real screen is up and before the grid is clicked.
        RunSideChecks();
        mLastInput = mUpdates;
        mStep = kPick;
    }

    void Pick()
    {
        LevelScreen* screen = Levels();
        // Index 2 is the third grid button; Play waits until the screen reports that same position
        // as selected.
        LevelButton* third = screen->GetLevelButtons()[2];
        const Point origin = third->GetAbsPos();
        Click(origin.mX + third->mWidth / 2, origin.mY + third->mHeight / 2);
        mStep = kPlay;
    }

    // Waits for the click in Pick to select position 2, then keeps that level's file path to
    // compare with what the game loads.
    void Play()
    {
        LevelScreen* screen = Levels();
        if (screen->GetSelected() == nullptr || screen->GetSelectedPosition() != 2)
            return;
        mPicked = screen->GetSelected()->GetFilePath();
        ClickWidget(screen->GetPlayButton());
        mStep = kBoard;
    }

    // Waits for a board whose logic holds a level with a file path, i.e. the game started by Play.
    // The mode is kept to check relax mode, which the test expects as 2.
    void OnBoard()
    {
        Board* board = static_cast<Board*>(mBoard);
        LevelInstance* level = board != nullptr && board->GetLogic() != nullptr ? board->GetLogic()->GetLevel() : nullptr;
        if (level == nullptr || level->GetFilePath().empty())
            return;
        mPlayed = level->GetFilePath();
        mPlayedMode = board->GetGameMode();
        DrawFrame(true);
        WaitForXServer(Window());
        mGameShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
        // A gold result on the level, and progress for two pages; from the
        // game, the list opens on the game's level.
        BulwarkProfile* player = GetCurrentProfile();
        LevelInfo* picked = mLevelParser->GetMission(0)->GetLevel(2); // list position 2
        ProfileRecord* record = player->FindLevelRecord(mPicked, true);
        record->Update(picked->GetTarget(LevelInfo::kGoldTarget), 12345, false);
        player->SetLevelsReached(11);
        // An empty name with mode 2 reopens the screen; the test expects it on the level just
        // played.
        ShowLevelScreen(std::string(), 2);
        mLastInput = mUpdates;
        mStep = kAgain;
    }

    // Reads the reopened screen: the selected path, whether the return level is the selection, the
    // list length, each page tab as "x:label" and the medal of the selected level's result line.
    void Again()
    {
        LevelScreen* screen = Levels();
        if (screen == nullptr)
            return;
        mReopenedOn = screen->GetSelected() != nullptr ? screen->GetSelected()->GetFilePath() : std::string();
        mReturnLevelKept = screen->GetReturnLevel() == screen->GetSelected();
        mReopenedListed = static_cast<int>(screen->GetLevels().size());
        for (ButtonWidget* page : screen->GetPageButtons())
            mPageTabs.push_back(std::to_string(page->mX) + ":" + page->mLabel.ToUTF8());
        const LevelResultLine line =
            LevelButton::DescribeResult(*screen->GetSelected(), screen->GetBigButton()->GetRecord());
        mReopenedMedal = line.mShown ? line.mMedal : -1;
        DrawFrame(true);
        WaitForXServer(Window());
        mAgainShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
        // A level with moving objects: the big button runs it live.
        GetCurrentProfile()->UnlockAllLevels();
        // Mode 2 again, now opened by name on the level whose preview should move.
        ShowLevelScreen("s04m03c.bin", 2);
        mLastInput = mUpdates;
        mStep = kLive;
    }

    // The big button's area, window pixels.
    std::vector<uint32_t> GrabBigButton()
    {
        const Widget* big = Levels()->GetBigButton();
        DrawFrame(true);
        WaitForXServer(Window());
        return GrabShownWindow(Window(), big->mX, big->mY, big->mWidth, big->mHeight);
    }

    void Live()
    {
        LevelScreen* screen = Levels();
        if (screen == nullptr)
            return;
        mLiveAnimated = screen->GetPreviewBoard()->IsPreviewAnimated();
        mLiveFirst = GrabBigButton();
        // Reuses the frame just drawn by GrabBigButton for the full-window picture.
        mLiveShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
        mLastInput = mUpdates;
        mStep = kLiveLater;
    }

    void LiveLater()
    {
        // Sixty updates after Live give the preview time to change before the second grab.
        if (mUpdates - mLastInput < 60)
            return;
        mLiveLater = GrabBigButton();
        mStep = kDone;
        PushQuit();
    }

    // ---- Screens made beside the real one.

    void RunSideChecks()
    {
        CheckModeOne();
        CheckNames();
        CheckEmptyList();
        CheckRandomLinksAndScroll();
        CheckPreviewFreeze();
        // The screen made last set the app's board pointer; the real one
        // renders through its own.
    }

    void CheckModeOne()
    {
        // Mode 1 is expected to report an adventure return yet run as mode 2.
        LevelScreen screen(this, std::string(), 1);
        mSide.mModeOneIsRelax = screen.IsAdventureReturn() && screen.GetMode() == 2;
        // Back returns to the adventure: from here (no menu) the player's
        // current mission starts.
        screen.ButtonDepress(LevelScreen::kBackId);
        mSide.mModeOneBackStartsTheAdventure = mTransition != nullptr && mPendingMission == mLevelParser->GetMission(0);
        // The transition must go, or UpdateFrames would stop running the walk's steps while
        // mTransition is set.
        RemoveTransition();
    }

    void CheckNames()
    {
        {
            // A path with folders and upper-case letters, which the check expects to resolve to
            // mission 1, level 1.
            LevelScreen screen(this, "levels/Some/Folder/S01M02B.BIN", 2);
            LevelInfo* wanted = mLevelParser->GetMission(1)->GetLevel(1);
            mSide.mNameFoundWithFoldersAndCase =
                screen.GetReturnLevel() == wanted && screen.GetSelected() == wanted;
        }
        LevelScreen screen(this, "no_such_level.bin", 2);
        mSide.mUnknownNameSelectsTheFirst = screen.GetReturnLevel() == nullptr && screen.GetSelectedPosition() == 0;
    }

    // The application's parser is swapped for an empty one, every button kind is pressed, and the
    // check passes only if nothing gets selected and no transition starts. A scrollbar maximum of
    // 1 is part of the empty state.
    void CheckEmptyList()
    {
        LevelParser* real = mLevelParser;
        LevelParser empty;
        mLevelParser = &empty;
        {
            LevelScreen screen(this, std::string(), 2);
            bool inert = screen.GetLevels().empty() && screen.GetLevelButtons().empty() &&
                         screen.GetPageButtons().empty() && screen.GetSelected() == nullptr &&
                         !screen.GetBigButton()->mVisible && screen.GetScrollbar()->mMaximum == 1;
            screen.ButtonDepress(LevelScreen::kPlayId);
            screen.ButtonDepress(LevelScreen::kRandomId);
            for (int link = 0; link < LevelScreen::kLinkCount; ++link)
                screen.ButtonPress(LevelScreen::kFirstLinkId + link);
            screen.ButtonPress(LevelScreen::kNextId);
            inert = inert && screen.GetSelected() == nullptr && mTransition == nullptr;
            mSide.mEmptyListIsInert = inert;
        }
        // Restored only after the block, so the screen built on the empty parser is gone first.
        mLevelParser = real;
    }

    void CheckRandomLinksAndScroll()
    {
        BulwarkProfile* player = GetCurrentProfile();
        LevelScreen screen(this, std::string(), 2);
        const std::vector<LevelInfo*>& levels = screen.GetLevels();
        screen.ButtonDepress(LevelScreen::kRandomId);
        // Starting from position 0, any selection past 0 counts as a different level.
        mSide.mRandomPicksAnother = screen.GetSelectedPosition() > 0;

        // Perfect results on levels 4 and 12: the link goes 0 -> 4 -> 12 -> 4.
        for (int position : {4, 12})
        {
            // The second argument true creates the record when the player has none.
            ProfileRecord* record = player->FindLevelRecord(levels[position]->GetFilePath(), true);
            record->Update(levels[position]->GetTarget(LevelInfo::kGoldTarget), 1000, true);
        }
        screen.SelectIndex(0);
        // From 0 the first link goes to 4, then 12, then wraps back to 4.
        for (int i = 0; i < 3; ++i)
        {
            screen.ButtonPress(LevelScreen::kFirstLinkId);
            mSide.mPerfectLinkVisits.push_back(screen.GetSelectedPosition());
        }

        // Level 8 lies on the third row: one row down, gliding there.
        screen.SelectIndex(0);
        ScrollbarWidget* bar = screen.GetScrollbar();
        const bool atTop = bar->mPosition == 0;
        // With a title row of three and rows of five, positions 0 to 2 fill the first row and 3 to
        // 7 the second, so 8 starts the third.
        screen.SelectIndex(8);
        // Forty scrollbar updates let the glide finish before position and scroll offset are read.
        for (int i = 0; i < 40; ++i)
            bar->Update();
        mSide.mRowBelowScrollsOneRow = atTop && bar->mPosition == 1 && screen.GetScroller()->mScrollY == kGridRowHeight;
    }

    void CheckPreviewFreeze()
    {
        // A level with moving objects, reached once everything is unlocked.
        GetCurrentProfile()->UnlockAllLevels();
        LevelScreen screen(this, "s04m03c.bin", 2);
        Board* preview = screen.GetPreviewBoard();
        mSide.mPreviewAnimated = screen.GetSelected() != nullptr && preview->IsPreviewAnimated();
        // Without a moving preview, or with no level behind it, the remaining flags stay false.
        if (!mSide.mPreviewAnimated || preview->GetLogic()->GetLevel() == nullptr)
            return;
        LevelInstance* level = preview->GetLogic()->GetLevel();
        const bool wasActive = mActive;
        // mActive is forced off, then on, and its previous value is put back afterwards, so the
        // walk continues in the state it had.
        mActive = false;
        const int before = level->GetUpdateCount();
        for (int i = 0; i < 5; ++i)
            screen.StepPreview();
        mSide.mPreviewFrozenWhileInactive = level->GetUpdateCount() == before;
        mActive = true;
        for (int i = 0; i < 5; ++i)
            screen.StepPreview();
        mSide.mPreviewRunsWhileActive = level->GetUpdateCount() > before;
        mActive = wasActive;
        GetCurrentProfile()->SetLevelsReached(0);
    }
};

// An empty fixture; the window setup comes from GameWindowTest.
class LevelSelectWalk : public GameTest::GameWindowTest
{
};

}

TEST_F(LevelSelectWalk, FromTheMenuToARelaxGameOnThePickedLevel)
{
    LevelSelectApp app;
    app.Init();
    // Running at four times speed shortens the walk.
    app.mSpeed = 4.0;
    app.Start();
    app.Shutdown();
    // Checked before the step assert so a stalled run still names the step it stopped at.
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "stuck at step " << app.mStep;
    ASSERT_EQ(app.mStep, LevelSelectApp::kDone);

    // A new player's relax list: progress 9, at least 30 levels, one page.
    EXPECT_GE(app.mListed, 30);
    EXPECT_LE(app.mListed, 33);
    EXPECT_EQ(app.mPageButtons, 0);
    EXPECT_TRUE(app.mFirstSelected);
    EXPECT_TRUE(app.mBigShowsSelection);
    EXPECT_EQ(app.mVisibleThumbnails, 8) << "a title row of three and a row of five";
    EXPECT_TRUE(app.mTrimEmptiedThem);
    EXPECT_EQ(app.mRenderedAgain, 8) << "trimmed thumbnails render again on the next draw";
    ASSERT_EQ(app.mShot.size(), 1024u * 768u);
    KeepScreenshot(app.mShot, 1024, 768, "LevelSelectWalk_screen.png");
    std::set<uint32_t> colours(app.mShot.begin(), app.mShot.end());
    EXPECT_GT(colours.size(), 200u) << "thumbnails and texts, not a blank screen";

    // Play starts relax on the picked level; from the game the list opens on it.
    EXPECT_FALSE(app.mPicked.empty());
    EXPECT_EQ(app.mPlayed, app.mPicked);
    EXPECT_EQ(app.mPlayedMode, 2);
    KeepScreenshot(app.mGameShot, 1024, 768, "LevelSelectWalk_game.png");
    EXPECT_EQ(app.mReopenedOn, app.mPicked);
    EXPECT_TRUE(app.mReturnLevelKept);
    // Progress 11: 36 levels, two page buttons centred on x 512, and the
    // best result at the gold target.
    EXPECT_EQ(app.mReopenedListed, 36);
    EXPECT_EQ(app.mPageTabs, (std::vector<std::string>{"452:1", "512:2"}));
    EXPECT_EQ(app.mReopenedMedal, 0);
    KeepScreenshot(app.mAgainShot, 1024, 768, "LevelSelectWalk_result.png");
    // The live preview moves on the big button.
    EXPECT_TRUE(app.mLiveAnimated);
    ASSERT_EQ(app.mLiveFirst.size(), 256u * 192u);
    EXPECT_NE(app.mLiveFirst, app.mLiveLater) << "the preview ran between the two pictures";
    KeepScreenshot(app.mLiveShot, 1024, 768, "LevelSelectWalk_live.png");

    const SideChecks& side = app.mSide;
    EXPECT_TRUE(side.mModeOneIsRelax);
    EXPECT_TRUE(side.mModeOneBackStartsTheAdventure);
    EXPECT_TRUE(side.mNameFoundWithFoldersAndCase);
    EXPECT_TRUE(side.mUnknownNameSelectsTheFirst);
    EXPECT_TRUE(side.mEmptyListIsInert);
    EXPECT_TRUE(side.mRandomPicksAnother);
    EXPECT_EQ(side.mPerfectLinkVisits, (std::vector<int>{4, 12, 4}));
    EXPECT_TRUE(side.mRowBelowScrollsOneRow);
    EXPECT_TRUE(side.mPreviewAnimated);
    EXPECT_TRUE(side.mPreviewFrozenWhileInactive);
    EXPECT_TRUE(side.mPreviewRunsWhileActive);
}
