// Replay files walked end to end in a real window (Xvfb) on the build's
// data set, by SDL events: a relax game's shot is played, the board's save
// with no name opens the file browser, whose Save Game writes the file
// named in its field; the browser loads it back, and while it plays the
// keys reach the board past the panel (the developer keys p and h pause the
// playback and hide the panel, Escape opens the options and closes them
// again); the replay panel pauses and slows the playback by clicks on its
// buttons; its close
// returns to the menu, where the browser reopens on the file, renames it
// and deletes it. The files of the test's own user data folder follow each
// step. On the way the options open from the menu and Escape closes them.
#include "MyApp.h"

#include "dialogs/IconButton.h"
#include "dialogs/ReplayDialog.h"
#include "dialogs/ReplayFileDialog.h"
#include "levels/LevelInstance.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/ReplayControl.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/SimpleInputDialog.h"
#include "widgets/WidgetManager.h"

#include "files/PathUtil.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

// The whole run ends after 12000 frame updates, whether or not the walk has finished.
constexpr int kGiveUpUpdates = 12000;
// After each input, this many updates pass before the next step acts, so the posted events are
// handled first.
constexpr int kPause = 12;
// Any one step may wait at most this many updates after Next.
constexpr int kStepLimit = 2500;

// The real application, driven from its own frame loop. Each update, once the pause after the last
// input has passed, Run acts on the current step. A step returns early until its state holds, then
// posts SDL events or calls, records flags and moves on with Next. The test reads the public flags
// and grabs after Start returns.
class WalkApp : public MyApp
{
public:
    enum Step
    {
        kStartGame,
        kShoot,
        kShotRuns,
        kOpenSaver,
        kSaveTyped,
        kSaved,
        kSavedClosed,
        kOpenLoader,
        kPlayback,
        kDemoPause,
        kDemoHide,
        kDemoShow,
        kEscapeOptions,
        kEscapeBack,
        kPanelClicks,
        kPaused,
        kSlowed,
        kClosePanel,
        kBackAtMenu,
        kOptionsShown,
        kRename,
        kRenameTyped,
        kDelete,
        kConfirmDelete,
        kDone
    };

    void UpdateFrames() override
    {
        // The base update runs first, so every check sees the state after this frame.
        MyApp::UpdateFrames();
        ++mUpdates;
        // PushQuit makes Start return even if a step hangs; mStep then never reaches kDone, and
        // the test fails.
        if (mUpdates == kGiveUpUpdates)
            PushQuit();
        // Nothing is done until a menu or a board exists.
        if (mMainMenu == nullptr && mBoard == nullptr)
            return;
        // Steps also wait while a transition runs, and stop once the walk is done.
        if (mUpdates - mLastInput < kPause || mTransition != nullptr || mStep == kDone)
            return;
        // A step that waits too long ends the walk (the test then fails).
        if (mUpdates - mStepStart > kStepLimit)
        {
            // mFailedStep is printed by the test's message when the walk stops early.
            mFailedStep = mStep;
            std::fprintf(stderr, "walk: step %d waited too long; dialogs %d, top %d, play state %d\n", int(mStep),
                         GetDialogCount(), mDialogList.empty() ? -1 : mDialogList.back()->mId,
                         Logic() != nullptr && Logic()->GetLevel() != nullptr ? Logic()->GetLevel()->GetPlayState()
                                                                               : -1);
            mStep = kDone;
            PushQuit();
            return;
        }
        // Hints are closed on every pass, before the step acts.
        CloseHints();
        Run();
    }

    // The test checks files in the application's data folder.
    std::string Replays() const { return GetAppDataDir() + "replays/"; }

    int mUpdates = 0;
    // The start value is far enough in the past that the first step does not wait.
    int mLastInput = -1000;
    Step mStep = kStartGame;
    int mFailedStep = -1;
    bool mShotRecorded = false;
    bool mSaverOpened = false;
    bool mSavedFile = false;
    bool mSaveConfirmed = false;
    std::vector<uint32_t> mSaverShot;
    std::vector<uint32_t> mSavedShot;
    bool mLoadedWithPanel = false;
    bool mDemoKeysReachBoard = false;
    bool mEscapeOpensOptions = false;
    bool mPauseByClick = false;
    bool mSlowByClick = false;
    bool mTimeRanSlowly = false;
    bool mBackAtMenu = false;
    bool mReopenedOnFile = false;
    bool mRenamed = false;
    bool mDeleted = false;
    bool mOptionsClosedByEscape = false;
    std::vector<uint32_t> mPanelShot;
    std::vector<uint32_t> mOptionsShot;
    std::vector<uint32_t> mBrowserShot;
    bool mDetailsShown = false;

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    Board* TheBoard() { return static_cast<Board*>(mBoard); }

    // Logical coordinates are converted to window mouse coordinates in place before the click is
    // posted.
    void Click(int x, int y)
    {
        mWidgetManager->LogicalToMouse(x, y);
        GameTest::ClickAt(Window(), x, y);
        mLastInput = mUpdates;
    }
    void ClickWidget(Widget* w)
    {
        // The click lands on the widget's centre, in absolute coordinates.
        const Point at = w->GetAbsPos();
        Click(at.mX + w->mWidth / 2, at.mY + w->mHeight / 2);
    }
    void Type(const char* text)
    {
        // Only a text event is posted, with no key presses.
        PushText(text);
        mLastInput = mUpdates;
    }
    // A key as the desktop posts it: down, its text (for a character),
    // up.
    void Key(SDL_Keycode key, const char* text)
    {
        PushKey(true, key, 0);
        if (text != nullptr)
            PushText(text);
        PushKey(false, key, 0);
        mLastInput = mUpdates;
    }
    // Return has no text event.
    void Return()
    {
        PushKey(true, SDLK_RETURN, 0);
        PushKey(false, SDLK_RETURN, 0);
        mLastInput = mUpdates;
    }
    // The step's clock and the input pause both restart, so each step gets the full kStepLimit.
    void Next(Step step)
    {
        mStep = step;
        mLastInput = mUpdates;
        mStepStart = mUpdates;
        std::fprintf(stderr, "walk: step %d at update %d\n", int(step), mUpdates);
    }
    // A hint of a new player, and the help that the first replay opens, are
    // not what this walk is about.
    void CloseHints()
    {
        for (int id : {42, 5, 13})
            if (Dialog* hint = GetDialog(id))
            {
                hint->ButtonDepress(1000);
                mLastInput = mUpdates;
            }
    }
    // Logic is null whenever there is no board.
    GameLogic* Logic() { return TheBoard() != nullptr ? TheBoard()->GetLogic() : nullptr; }
    // dynamic_cast gives null when no dialog has the id, or when that dialog is of another type.
    ReplayFileDialog* Browser() { return dynamic_cast<ReplayFileDialog*>(GetDialog(ReplayFileDialog::kDialogId)); }
    ReplayDialog* Panel() { return dynamic_cast<ReplayDialog*>(GetDialog(ReplayDialog::kDialogId)); }

    void Run()
    {
        switch (mStep)
        {
        case kStartGame:
            // A profile is made if none exists, so the game can start.
            if (GetCurrentProfile() == nullptr)
                mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ann"), false));
            if (GetDialogCount() != 0)
                return;
            StartRelaxDirect("levels/first_light.bin");
            Next(kShoot);
            break;
        case kShoot:
        {
            GameLogic* logic = Logic();
            if (logic == nullptr || logic->GetLevel() == nullptr || GetDialogCount() != 0 ||
                logic->GetLevel()->GetPlayState() != LevelInstance::kWaitingForShot)
                return;
            Click(512, 150);
            Next(kShotRuns);
            break;
        }
        case kShotRuns:
        {
            GameLogic* logic = Logic();
            // The press is repeated until the shot is recorded.
            if (logic->GetLevel()->GetPlayState() == LevelInstance::kWaitingForShot &&
                logic->GetReplayMgr()->GetReplayCount() < 1)
            {
                // The board takes a press once the pointer has settled on it.
                Click(512, 150);
                return;
            }
            // Tab down is posted on every pass until a replay is counted and the play state is no
            // longer 1; only then is Tab released.
            PushKey(true, SDLK_TAB, 0);
            if (logic->GetReplayMgr()->GetReplayCount() < 1 || logic->GetLevel()->GetPlayState() == 1)
                return;
            PushKey(false, SDLK_TAB, 0);
            mShotRecorded = true;
            Next(kOpenSaver);
            break;
        }
        case kOpenSaver:
            // The board saving without a name: the replay panel's file
            // button in a live game does the same.
            TheBoard()->SaveGame(std::string(), false);
            // The browser must be open, and in save mode.
            mSaverOpened = Browser() != nullptr && Browser()->IsSaveMode();
            Next(kSaveTyped);
            // If it did not open, nothing is typed, and kSaveTyped waits until the step limit ends
            // the walk.
            if (mSaverOpened)
                Type("first game");
            break;
        case kSaveTyped:
            if (Browser() == nullptr || Browser()->GetNameText().ToStdString() != "first game")
                return;
            // The frame is drawn and the X server is waited on, so the grab shows the typed name.
            DrawFrame(true);
            WaitForXServer(Window());
            mSaverShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
            Return(); // in the name field: saves as Save Game does
            Next(kSaved);
            break;
        case kSaved:
        {
            Dialog* saved = GetDialog(ReplayFileDialog::kMessageDialogId);
            // The step waits until the browser has closed and the message is up.
            if (Browser() != nullptr || saved == nullptr)
                return;
            mSavedFile = fs::exists(Replays() + "first game.replay");
            // The message's lines must name the saved game.
            mSaveConfirmed = saved->mLines.ToStdString().find("first game") != std::string::npos;
            DrawFrame(true);
            WaitForXServer(Window());
            mSavedShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
            ClickWidget(saved->mYesButton);
            Next(kSavedClosed);
            break;
        }
        case kSavedClosed:
            if (GetDialog(ReplayFileDialog::kMessageDialogId) != nullptr)
                return;
            TheBoard()->LoadGame(std::string()); // the browser for loading
            Next(kOpenLoader);
            break;
        case kOpenLoader:
            if (Browser() == nullptr)
                return;
            // It reopens on the file saved last.
            mReopenedOnFile = Browser()->GetSelectedName() == "first game";
            // The Load button starts playing the file.
            ClickWidget(Browser()->GetButton(ReplayFileDialog::kLoadButton));
            Next(kPlayback);
            break;
        case kPlayback:
            // The step waits until the panel is open and the playback runs.
            if (Panel() == nullptr || Logic() == nullptr || !Logic()->IsReplayPlayback())
                return;
            mLoadedWithPanel = TheBoard()->IsFromFile();
            // The panel holds the focus; the demo keys are developer keys.
            mDebugKeys = true;
            Key(SDLK_p, "p");
            Next(kDemoPause);
            break;
        case kDemoPause:
            // p must pause the board and toggle the panel's pause button, even though the panel
            // holds the focus.
            mDemoKeysReachBoard =
                TheBoard()->IsAutoPaused() && Panel()->GetButton(ReplayDialog::kPauseButton)->mToggled;
            Key(SDLK_h, "h");
            Next(kDemoHide);
            break;
        case kDemoHide:
            // Each check is joined with &&, so one failure keeps the flag false.
            mDemoKeysReachBoard = mDemoKeysReachBoard && !Panel()->mVisible;
            Key(SDLK_h, "h");
            Next(kDemoShow);
            break;
        case kDemoShow:
            mDemoKeysReachBoard = mDemoKeysReachBoard && Panel()->mVisible;
            // The second p resumes the playback; the next step checks that the board is no longer
            // paused.
            Key(SDLK_p, "p");
            Next(kEscapeOptions);
            break;
        case kEscapeOptions:
            // Debug keys are switched off before Escape.
            mDebugKeys = false;
            mDemoKeysReachBoard = mDemoKeysReachBoard && !TheBoard()->IsAutoPaused();
            Key(SDLK_ESCAPE, nullptr);
            Next(kEscapeBack);
            break;
        case kEscapeBack:
            // The step waits until dialog 32 is shown after Escape.
            if (GetDialog(32) == nullptr)
                return;
            // The playback must still run while that dialog is open.
            mEscapeOpensOptions = Logic()->IsReplayPlayback();
            Key(SDLK_ESCAPE, nullptr);
            Next(kPanelClicks);
            break;
        case kPanelClicks:
            // The step waits until the second Escape has closed dialog 32 and the panel is back.
            if (GetDialog(32) != nullptr || Panel() == nullptr)
                return;
            ClickWidget(Panel()->GetButton(ReplayDialog::kPauseButton));
            Next(kPaused);
            break;
        case kPaused:
            mPauseByClick = TheBoard()->IsAutoPaused() && Panel()->GetButton(ReplayDialog::kPauseButton)->mToggled;
            ClickWidget(Panel()->GetButton(ReplayDialog::kSlowMotionButton));
            Next(kSlowed);
            break;
        case kSlowed:
            // Both the board and the panel's toggle must show slow motion.
            mSlowByClick = TheBoard()->GetSlowMotion() &&
                           Panel()->GetButton(ReplayDialog::kSlowMotionButton)->mToggled;
            DrawFrame(true);
            WaitForXServer(Window());
            mPanelShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
            ClickWidget(Panel()->GetButton(ReplayDialog::kPauseButton)); // on again, slowly
            Next(kClosePanel);
            // The level's update count and the app's update count are taken when the slowed
            // playback resumes.
            mSlowStart = Logic()->GetLevel()->GetUpdateCount();
            mSlowUpdates = mUpdates;
            break;
        case kClosePanel:
            // At least 80 app updates are let pass.
            if (mUpdates - mSlowUpdates < 80)
                return;
            // Four updates a step: far fewer steps than updates.
            mTimeRanSlowly = Logic()->GetLevel()->GetUpdateCount() - mSlowStart < (mUpdates - mSlowUpdates) / 2;
            // The panel's close ends a game loaded from a file.
            ClickWidget(Panel()->GetButton(ReplayDialog::kCloseButton));
            Next(kBackAtMenu);
            break;
        case kBackAtMenu:
            // Back at the menu means there is no board and no dialog.
            if (mMainMenu == nullptr || mBoard != nullptr || GetDialogCount() != 0)
                return;
            mBackAtMenu = true;
            // The options from the menu (a look at them), closed by Escape.
            ShowOptionsDialog();
            Next(kOptionsShown);
            break;
        case kOptionsShown:
            // Once dialog 32 is gone, Escape has closed it, and the browser is opened from the
            // menu.
            if (GetDialog(32) == nullptr)
            {
                mOptionsClosedByEscape = true;
                ShowReplayFileDialog(false);
                Next(kRename);
                return;
            }
            // The grab and the Escape happen only once; later passes just wait for the dialog to
            // close.
            if (mOptionsShot.empty())
            {
                DrawFrame(true);
                WaitForXServer(Window());
                mOptionsShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
                PushKey(true, SDLK_ESCAPE, 0);
                PushKey(false, SDLK_ESCAPE, 0);
                mLastInput = mUpdates;
            }
            break;
        case kRename:
            // The step waits until the browser has reopened on the remembered name.
            if (Browser() == nullptr || Browser()->GetSelectedName() != "first game")
                return;
            DrawFrame(true);
            WaitForXServer(Window());
            mBrowserShot = GrabShownWindow(Window(), 0, 0, 1024, 768);
            // Details exist only if the saved file's header could be read.
            mDetailsShown = Browser()->GetDetails() != nullptr;
            ClickWidget(Browser()->GetButton(ReplayFileDialog::kRenameButton));
            Next(kRenameTyped);
            break;
        case kRenameTyped:
            // The step waits until the rename question is open.
            if (GetDialog(ReplayFileDialog::kRenameDialogId) == nullptr)
                return;
            Type("second game"); // the old name is selected: typing replaces it
            Return();
            Next(kDelete);
            break;
        case kDelete:
            // The step waits until the rename question has closed.
            if (GetDialog(ReplayFileDialog::kRenameDialogId) != nullptr)
                return;
            // The file must be renamed on disk, with the old name gone, and the selection must
            // follow the new name.
            mRenamed = fs::exists(Replays() + "second game.replay") && !fs::exists(Replays() + "first game.replay") &&
                       Browser()->GetSelectedName() == "second game";
            ClickWidget(Browser()->GetButton(ReplayFileDialog::kDeleteButton));
            Next(kConfirmDelete);
            break;
        case kConfirmDelete:
        {
            // While the question is shown its yes button is clicked; once it is gone, the result
            // is checked.
            Dialog* question = GetDialog(ReplayFileDialog::kDeleteDialogId);
            if (question == nullptr)
            {
                const std::vector<std::string> lines = Browser()->GetLines();
                // The file must be gone from disk and its line from the listing.
                mDeleted = !fs::exists(Replays() + "second game.replay") &&
                           std::find(lines.begin(), lines.end(), "second game") == lines.end();
                Next(kDone);
                PushQuit();
                return;
            }
            ClickWidget(question->mYesButton);
            break;
        }
        case kDone:
            break;
        }
    }

    int mSlowStart = 0;
    int mSlowUpdates = 0;
    int mStepStart = 0;
};

class ReplayFilesWalk : public GameTest::GameWindowTest
{
};

}

TEST_F(ReplayFilesWalk, SavedThroughTheBrowserPlayedWithThePanelRenamedAndDeleted)
{
    WalkApp app;
    // Start runs the main loop until PushQuit, so the whole walk happens inside this call.
    app.Init();
    app.Start();
    app.Shutdown();

    // kDone is reached both when the walk completes and when a step waits too long, so mDeleted is
    // the flag that shows the walk ended normally.
    EXPECT_EQ(app.mStep, WalkApp::kDone);
    EXPECT_TRUE(app.mDeleted) << "the walk stopped at step " << app.mFailedStep;
    EXPECT_TRUE(app.mShotRecorded);
    EXPECT_TRUE(app.mSaverOpened) << "the board's save without a name opens the browser for saving";
    EXPECT_TRUE(app.mSavedFile) << "Return in the name field wrote \"first game.replay\"";
    EXPECT_TRUE(app.mSaveConfirmed) << "a message names the saved game";
    EXPECT_TRUE(app.mReopenedOnFile);
    EXPECT_TRUE(app.mLoadedWithPanel);
    EXPECT_TRUE(app.mDemoKeysReachBoard) << "p pauses, h hides and shows the panel, p goes on";
    EXPECT_TRUE(app.mEscapeOpensOptions);
    EXPECT_TRUE(app.mPauseByClick);
    EXPECT_TRUE(app.mSlowByClick);
    EXPECT_TRUE(app.mTimeRanSlowly);
    EXPECT_TRUE(app.mBackAtMenu) << "the panel's close of a game from a file";
    EXPECT_TRUE(app.mOptionsClosedByEscape);
    EXPECT_TRUE(app.mDetailsShown) << "the saved file's header is read";
    EXPECT_TRUE(app.mRenamed);
    EXPECT_TRUE(app.mDeleted);
    // The grabs are saved as images for a look after the run.
    KeepScreenshot(app.mPanelShot, 1024, 768, "ReplayFilesWalk_panel.png");
    KeepScreenshot(app.mOptionsShot, 1024, 768, "ReplayFilesWalk_options.png");
    KeepScreenshot(app.mBrowserShot, 1024, 768, "ReplayFilesWalk_browser.png");
    KeepScreenshot(app.mSaverShot, 1024, 768, "ReplayFilesWalk_saver.png");
    KeepScreenshot(app.mSavedShot, 1024, 768, "ReplayFilesWalk_saved.png");
}
