// A challenge run in the real program's window (Xvfb) on the build's data
// set: for a player at 137 levels the power-up selection dialog shows the
// challenge's levels as thumbnails, a real SDL hover over a view icon
// fades it out and leaving brings it back, OK starts the level, and losing
// the run brings the end dialog with the challenge score list (a
// screenshot is kept when GLIMMER_SCREENSHOT_DIR is set). Every way of
// ending a run: only a lost run enters the challenge scores; End Challenge
// abandons the run and starts a new one.
#include "MyApp.h"

#include "dialogs/EndLevelDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PowerupDialog.h"
#include "dialogs/ReplayDialog.h"
#include "play/Board.h"
#include "play/MissionLogic.h"
#include "profiles/HighScoreList.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "scenery/BackgroundMgr.h"

#include "files/PathUtil.h"
#include "graphics/Point.h"
#include "platform/PlatformSDL.h"
#include "support/GameWindowTest.h"
#include "support/MenuScriptApp.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
constexpr int kGiveUpUpdates = 6000;

class ChallengeApp : public GameTest::MenuScriptApp<ChallengeApp, kGiveUpUpdates>
{
};

class ChallengeDialogsWindow : public GameTest::GameWindowTest
{
protected:
    void TearDown() override
    {
        gBackgroundContrast = 0.25f;
        Dialog::SetButtonCaptions("Yes", "No", "Ok", "Cancel");
        GameWindowTest::TearDown();
    }
};

// What the script saw, step by step.
struct Seen
{
    size_t mThumbnails = 0;
    int mHeader = -1;
    bool mFadedOut = false;
    int mShownOnHover = -2;
    int mFadeAfterLeaving = -1;
    bool mBackAfterLeaving = false;
    int mRoundOnSecondHover = -1;
    int mFadeOnSecondHover = -1;
    int mRoundAfterSecondLeave = -1;
    bool mLevelStarted = false;
    bool mEndDialog = false;
    int mEndRows = 0;
    size_t mListed = 0;
    std::vector<uint32_t> mChoiceShot;
    std::vector<uint32_t> mFadedShot;
    std::vector<uint32_t> mShot;
};

}

TEST_F(ChallengeDialogsWindow, AChallengeShowsItsLevelsFadesOnHoverAndEndsWithTheScoreList)
{
    if (IsSkipped())
        GTEST_SKIP() << "no display";
    Seen seen;
    enum Step
    {
        kStart,
        kWaitDialog,
        kHover,
        kLeave,
        kSecondHover,
        kSecondLeave,
        kPressOk,
        kLose,
        kWaitEnd,
        kDone
    };
    Step step = kStart;
    int wait = 0;
    ChallengeApp app;
    app.mScript = [&](ChallengeApp& a, int update) {
        auto* dialog = dynamic_cast<PowerupDialog*>(a.GetDialog(PowerupDialog::kDialogId));
        switch (step)
        {
        case kStart:
            if (update != 5)
                return;
            {
                Profile* tester = a.mProfileMgr->AddProfile("Tester", true);
                a.mProfileMgr->SetCurrentProfile(tester);
                a.GetCurrentProfile()->SetLevelsReached(137);
                a.StartBoard(true);
                step = kWaitDialog;
            }
            return;
        case kWaitDialog:
            // Let it zoom in and settle.
            if (dialog == nullptr || dialog->IsAnimatingCached() || ++wait < 60)
                return;
            seen.mThumbnails = dialog->mThumbnails.size();
            seen.mChoiceShot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
            seen.mHeader = dialog->mHeader.IsEmpty() ? 0 : 1;
            if (seen.mThumbnails == 0)
            {
                step = kDone;
                PushQuit();
                return;
            }
            {
                const Rect& r = dialog->mThumbnails[0].mViewRect;
                GameTest::MovePointerTo(a.Window(), dialog->mX + r.mX + r.mWidth / 2, dialog->mY + r.mY + r.mHeight / 2);
            }
            wait = 0;
            step = kHover;
            return;
        case kHover:
            if (dialog == nullptr)
                return;
            if (dialog->mPreview.GetFade() == 20 && !seen.mFadedOut)
            {
                seen.mFadedOut = true;
                seen.mShownOnHover = dialog->mShownThumbnail;
                wait = 0;
            }
            else if (seen.mFadedOut)
            {
                // A few frames later the faded dialog is on the screen.
                if (++wait < 30)
                    return;
                seen.mFadedShot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
                GameTest::MovePointerTo(a.Window(), 1000, 20);
                step = kLeave;
            }
            else if (++wait > 300)
            {
                step = kDone;
                PushQuit();
            }
            return;
        case kLeave:
            if (dialog == nullptr || dialog->mShownThumbnail != -1)
                return;
            seen.mFadeAfterLeaving = dialog->mPreview.GetFade();
            seen.mBackAfterLeaving = (dialog->mOkButton->mFlagsRemove & FlagDraw) == 0;
            {
                // The third level's icon, within the quick window.
                const Rect& r = dialog->mThumbnails[2].mViewRect;
                GameTest::MovePointerTo(a.Window(), dialog->mX + r.mX + r.mWidth / 2, dialog->mY + r.mY + r.mHeight / 2);
            }
            step = kSecondHover;
            wait = 0;
            return;
        case kSecondHover:
            if (dialog == nullptr || dialog->mShownThumbnail != 2)
            {
                if (++wait > 300)
                    step = kPressOk;
                return;
            }
            {
                auto* mission = dynamic_cast<MissionLogic*>(static_cast<Board*>(a.mBoard)->GetLogic());
                seen.mRoundOnSecondHover = mission != nullptr ? mission->GetCurrentRound() : -1;
                seen.mFadeOnSecondHover = dialog->mPreview.GetFade();
            }
            GameTest::MovePointerTo(a.Window(), 1000, 20);
            step = kSecondLeave;
            return;
        case kSecondLeave:
            if (dialog == nullptr || dialog->mShownThumbnail != -1)
                return;
            {
                auto* mission = dynamic_cast<MissionLogic*>(static_cast<Board*>(a.mBoard)->GetLogic());
                seen.mRoundAfterSecondLeave = mission != nullptr ? mission->GetCurrentRound() : -1;
            }
            step = kPressOk;
            wait = 0;
            return;
        case kPressOk:
            if (dialog != nullptr && ++wait == 5)
            {
                DialogButton* ok = dialog->mOkButton;
                GameTest::ClickAt(a.Window(), dialog->mX + ok->mX + ok->mWidth / 2, dialog->mY + ok->mY + ok->mHeight / 2);
            }
            if (dialog == nullptr)
            {
                seen.mLevelStarted = true;
                step = kLose;
                wait = 0;
            }
            return;
        case kLose:
            if (++wait < 30)
                return;
            {
                auto* board = static_cast<Board*>(a.mBoard);
                auto* mission = board != nullptr ? dynamic_cast<MissionLogic*>(board->GetLogic()) : nullptr;
                if (mission == nullptr)
                {
                    step = kDone;
                    PushQuit();
                    return;
                }
                // The last ball is gone: the run is lost at its next shot.
                mission->SetShots(mission->GetBallAllowance(), 1);
                mission->PrepareNextShot();
                step = kWaitEnd;
                wait = 0;
            }
            return;
        case kWaitEnd:
        {
            auto* end = dynamic_cast<EndLevelDialog*>(a.GetDialog(EndLevelDialog::kDialogId));
            if (end == nullptr || end->IsSliding())
            {
                if (++wait > 600)
                {
                    step = kDone;
                    PushQuit();
                }
                return;
            }
            if (++wait < 40)
                return;
            seen.mEndDialog = true;
            seen.mEndRows = end->GetDrawnRows();
            seen.mListed = a.mChallengeScores ? a.mChallengeScores->mEntries.size() : 0;
            seen.mShot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
            step = kDone;
            PushQuit();
            return;
        }
        case kDone:
            return;
        }
    };
    app.Init();
    app.Start();
    app.Shutdown();
    GameTest::ClearResourceGlobals();
    EXPECT_EQ(app.GetExitStatus(), 0);

    // A challenge has no header; its three levels stand as thumbnails.
    EXPECT_EQ(seen.mHeader, 0);
    EXPECT_EQ(seen.mThumbnails, 3u);
    EXPECT_TRUE(seen.mFadedOut) << "the hover over the first view icon faded the dialog out";
    EXPECT_EQ(seen.mShownOnHover, 0);
    // Leaving a challenge preview brings the dialog back at once.
    EXPECT_EQ(seen.mFadeAfterLeaving, 0);
    EXPECT_TRUE(seen.mBackAfterLeaving);
    // The third icon scrolls the board to the third round and, so soon
    // after the first preview, hides the dialog at once; leaving goes back
    // to the first round.
    EXPECT_EQ(seen.mRoundOnSecondHover, 2);
    EXPECT_EQ(seen.mFadeOnSecondHover, 20);
    EXPECT_EQ(seen.mRoundAfterSecondLeave, 0);
    EXPECT_TRUE(seen.mLevelStarted);
    EXPECT_TRUE(seen.mEndDialog);
    EXPECT_GE(seen.mListed, 5u);
    EXPECT_GE(seen.mEndRows, int(seen.mListed));
    ASSERT_FALSE(seen.mShot.empty());
    KeepScreenshot(seen.mChoiceShot, 1024, 768, "ChallengeDialogs_choice.png");
    KeepScreenshot(seen.mFadedShot, 1024, 768, "ChallengeDialogs_preview.png");
    KeepScreenshot(seen.mShot, 1024, 768, "ChallengeDialogs_end.png");
}

namespace
{

// The ways a challenge run ends before it is won.
enum class RunEnd
{
    kEndChallenge, // the options' End Challenge, then the question's first button
    kMainMenu,     // the options' Main Menu, then the confirmation's first button
    kQuitGame,     // the game is closed in the middle of the run
    kOutOfBalls,   // the last ball is gone
};

struct RunEndCase
{
    const char* name;
    RunEnd end;
    bool recorded; // the run's total enters the challenge scores
};

// Only a run lost at the end of its balls records its total (with the end
// dialog's score list); a run the player leaves records nothing.
const RunEndCase kRunEnds[] = {
    {"end_challenge", RunEnd::kEndChallenge, false},
    {"main_menu", RunEnd::kMainMenu, false},
    {"quit_game", RunEnd::kQuitGame, false},
    {"out_of_balls", RunEnd::kOutOfBalls, true},
};

void PrintTo(const RunEndCase& row, std::ostream* out)
{
    *out << row.name;
}

// The run's total and challenge: above every default entry, so a recorded
// run places in the list.
constexpr int kRunScore = 777000;
constexpr int kRunChallenge = 4;
constexpr const char* kNoFile = "(no file)";

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kNoFile;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Lists(const HighScoreList* list, int score, int level)
{
    if (list == nullptr)
        return false;
    return std::any_of(list->mEntries.begin(), list->mEntries.end(),
                       [&](const HighScoreList::Entry& entry)
                       { return entry.mScore == score && entry.mLevel == level; });
}

bool Settled(Dialog* dialog, int& wait)
{
    auto* simple = dynamic_cast<SimpleDialog*>(dialog);
    if (dialog == nullptr || (simple != nullptr && (simple->IsSliding() || simple->IsAnimatingCached())))
    {
        wait = 0;
        return false;
    }
    return ++wait >= 30;
}

// A press of the left button with the X server's own pointer: moved onto
// the widget's centre, the press once the game has seen the pointer there
// and the widget under it, the release once the game has seen the press.
class PointerPress
{
public:
    void Begin(SDL_Window* window, WidgetManager* manager, Widget* widget)
    {
        const Point at = widget->GetAbsPos();
        mLogicalX = at.mX + widget->mWidth / 2;
        mLogicalY = at.mY + widget->mHeight / 2;
        int x = mLogicalX, y = mLogicalY;
        manager->LogicalToMouse(x, y);
        mWidget = widget;
        mStep = kMoved;
        mUpdates = 0;
        mReal = MoveXPointer(window, x, y) && mReal;
    }

    // True once the release has gone; call once per update.
    bool Step(SDL_Window* window, WidgetManager* manager)
    {
        ++mUpdates;
        switch (mStep)
        {
        case kMoved:
            if (manager->mLastMouseX != mLogicalX || manager->mLastMouseY != mLogicalY ||
                manager->mOverWidget != mWidget || mUpdates < 5)
                return false;
            mHovered = true;
            mReal = PressXPointer(window, SDL_BUTTON_LEFT, true) && mReal;
            mStep = kPressed;
            mUpdates = 0;
            return false;
        case kPressed:
            if (!manager->IsLeftButtonDown() || mUpdates < 3)
                return false;
            mReal = PressXPointer(window, SDL_BUTTON_LEFT, false) && mReal;
            mStep = kReleased;
            return true;
        case kReleased:
            return true;
        }
        return true;
    }

    bool mReal = true;     // the X server's pointer moved and pressed
    bool mHovered = false; // the widget stood under the pointer at the press

private:
    enum Steps
    {
        kMoved,
        kPressed,
        kReleased
    };
    Steps mStep = kReleased;
    Widget* mWidget = nullptr;
    int mLogicalX = 0, mLogicalY = 0;
    int mUpdates = 0;
};

// What a walk through one way of ending the run saw.
struct RunEndSeen
{
    bool mRunBegun = false;          // a ball of the run went
    bool mEnded = false;             // the ending was carried out
    std::string mQuestion;           // header | body | first button | second button
    std::string mConfirm;            // the same of the main menu's confirmation
    bool mCancelKeptRun = false;     // the question's second button kept the run
    bool mNewRun = false;            // a fresh run at challenge 1 with no points, nothing over it
    bool mMainMenu = false;          // the main menu, no board
    bool mEndDialog = false;         // the run's end dialog
    bool mReplayPlayed = false;      // its replay ran
    bool mDialogAfterReplay = false; // and closing the replay brought the dialog back
    bool mListedAfterEnd = false;    // the run in the shared list after the ending
    bool mOwnListedAfterEnd = false; // and in the player's own list
    std::string mFileBefore, mFileAfterEnd;
    std::string mFilePath;
    PointerPress mPress;
    std::vector<uint32_t> mQuestionShot;
    std::vector<uint32_t> mAfterShot;
};

class ChallengeRunEnds : public ChallengeDialogsWindow, public testing::WithParamInterface<RunEndCase>
{
};
}

// A run at its fourth challenge ended each way a player ends it: the
// challenge scores and their file change only when the run is lost at the
// end of its balls; End Challenge abandons the run and a new one starts.
TEST_P(ChallengeRunEnds, OnlyALostRunIsRecorded)
{
    if (IsSkipped())
        GTEST_SKIP() << "no display";
    const RunEndCase& row = GetParam();
    RunEndSeen seen;
    enum Step
    {
        kStart,
        kPowerups,
        kShoot,
        kBegun,
        kOptions,
        kQuestion,
        kCancelled,
        kQuestionAgain,
        kConfirm,
        kPress,
        kNewRun,
        kMainMenu,
        kLost,
        kReplay,
        kDone
    };
    Step step = kStart;
    int wait = 0;
    GameLogic* runMode = nullptr;
    int pressedAt = 0;
    ChallengeApp app;
    auto mission = [&app]
    {
        auto* board = static_cast<Board*>(app.mBoard);
        return board != nullptr ? dynamic_cast<MissionLogic*>(board->GetLogic()) : nullptr;
    };
    auto stop = [&]
    {
        step = kDone;
        PushQuit();
    };
    auto click = [&app](Widget* widget)
    { GameTest::ClickWidgetCentre(app.Window(), app.mWidgetManager, widget); };
    auto noteEnded = [&](ChallengeApp& a)
    {
        seen.mEnded = true;
        seen.mListedAfterEnd = Lists(a.mChallengeScores.Get(), kRunScore, kRunChallenge);
        seen.mOwnListedAfterEnd = Lists(a.GetCurrentProfile()->GetOwnScoreList(), kRunScore, kRunChallenge);
        seen.mFileAfterEnd = FileBytes(seen.mFilePath);
    };
    // The ending by the row's way, from a run under way with its options shut.
    auto end = [&](ChallengeApp& a)
    {
        seen.mFilePath = GetAppDataDir() + a.mChallengeScores->mFileName;
        seen.mFileBefore = FileBytes(seen.mFilePath);
        switch (row.end)
        {
        case RunEnd::kEndChallenge:
        case RunEnd::kMainMenu:
            PushKey(true, SDLK_ESCAPE, 0);
            PushKey(false, SDLK_ESCAPE, 0);
            step = kOptions;
            return;
        case RunEnd::kQuitGame:
            seen.mEnded = true;
            return stop();
        case RunEnd::kOutOfBalls:
        {
            // The ball in flight is the last: the run is lost at its end.
            MissionLogic* run = mission();
            run->SetShots(run->GetBallAllowance(), run->GetBallAllowance());
            step = kLost;
            return;
        }
        }
    };
    app.mScript = [&](ChallengeApp& a, int update)
    {
        if (update > kGiveUpUpdates - 100 && step != kDone)
            stop();
        Dialog* question = a.GetDialog(Board::kChallengeRestartDialog);
        auto* options = dynamic_cast<OptionsDialog*>(a.GetDialog(OptionsDialog::kDialogId));
        switch (step)
        {
        case kStart:
            if (update != 5)
                return;
            a.mProfileMgr->SetCurrentProfile(a.mProfileMgr->AddProfile("Tester", true));
            a.GetCurrentProfile()->SetLevelsReached(137);
            a.StartBoard(true);
            step = kPowerups;
            return;
        case kPowerups:
        {
            auto* dialog = dynamic_cast<PowerupDialog*>(a.GetDialog(PowerupDialog::kDialogId));
            if (!Settled(dialog, wait))
                return;
            // The run has reached its fourth challenge with these points.
            a.mChallengeNumber = kRunChallenge;
            a.mChallengeScore = kRunScore;
            runMode = mission();
            mission()->RefreshScore();
            click(dialog->mOkButton);
            step = kShoot;
            wait = 0;
            return;
        }
        case kShoot:
            if (a.GetDialog(PowerupDialog::kDialogId) != nullptr || ++wait < 30)
                return;
            GameTest::ClickAt(a.Window(), 700, 250);
            step = kBegun;
            wait = 0;
            return;
        case kBegun:
            if (mission() == nullptr || !mission()->HasStarted())
            {
                // A click during the level's arrival goes unheard: again.
                if (++wait % 60 == 0)
                    GameTest::ClickAt(a.Window(), 700, 250);
                if (wait > 1200)
                    stop();
                return;
            }
            seen.mRunBegun = true;
            end(a);
            wait = 0;
            return;
        case kOptions:
            if (!Settled(options, wait))
                return;
            if (row.end == RunEnd::kEndChallenge)
            {
                Widget* endButton = options->GetControl(OptionsDialog::ID_END_CHALLENGE);
                if (endButton == nullptr)
                    return stop();
                click(endButton);
                step = kQuestion;
            }
            else
            {
                click(options->GetControl(OptionsDialog::ID_BACK));
                step = kConfirm;
            }
            wait = 0;
            return;
        case kQuestion:
        case kQuestionAgain:
            if (!Settled(question, wait))
                return;
            if (step == kQuestion)
            {
                seen.mQuestion = question->mHeader.ToUTF8() + " | " + question->mLines.ToUTF8() + " | " +
                                 question->mYesButton->mLabel.ToUTF8() + " | " +
                                 question->mNoButton->mLabel.ToUTF8();
                seen.mQuestionShot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
                click(question->mNoButton);
                step = kCancelled;
                wait = 0;
                return;
            }
            seen.mPress.Begin(a.Window(), a.mWidgetManager, question->mYesButton);
            step = kPress;
            return;
        case kCancelled:
            if (question != nullptr || ++wait < 10)
                return;
            seen.mCancelKeptRun = mission() == runMode && options != nullptr &&
                                  a.mChallengeNumber == kRunChallenge && a.mChallengeScore == kRunScore &&
                                  FileBytes(seen.mFilePath) == seen.mFileBefore;
            if (options == nullptr)
                return stop();
            click(options->GetControl(OptionsDialog::ID_END_CHALLENGE));
            step = kQuestionAgain;
            wait = 0;
            return;
        case kConfirm:
        {
            Dialog* confirm = a.GetDialog(OptionsDialog::kConfirmDialogId);
            if (!Settled(confirm, wait))
                return;
            seen.mConfirm = confirm->mHeader.ToUTF8() + " | " + confirm->mLines.ToUTF8() + " | " +
                            confirm->mYesButton->mLabel.ToUTF8() + " | " + confirm->mNoButton->mLabel.ToUTF8();
            seen.mQuestionShot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
            seen.mPress.Begin(a.Window(), a.mWidgetManager, confirm->mYesButton);
            step = kPress;
            return;
        }
        case kPress:
            if (!seen.mPress.Step(a.Window(), a.mWidgetManager))
            {
                if (++wait > 600)
                    stop();
                return;
            }
            step = row.end == RunEnd::kEndChallenge ? kNewRun : kMainMenu;
            pressedAt = update;
            wait = 0;
            return;
        case kNewRun:
        {
            // Whatever stands instead of the new run (a result dialog, the
            // old run) is seen once it has had the time a new run takes.
            if (a.GetDialog(EndLevelDialog::kDialogId) != nullptr || update - pressedAt > 1200)
            {
                noteEnded(a);
                return stop();
            }
            auto* dialog = dynamic_cast<PowerupDialog*>(a.GetDialog(PowerupDialog::kDialogId));
            if (mission() == nullptr || mission() == runMode || !Settled(dialog, wait))
                return;
            noteEnded(a);
            seen.mNewRun = mission()->GetMode() == GameLogic::kModeChallenge && a.mChallengeNumber == 1 &&
                           a.mChallengeScore == 0 && a.GetDialog(EndLevelDialog::kDialogId) == nullptr &&
                           options == nullptr && question == nullptr;
            seen.mAfterShot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
            return stop();
        }
        case kMainMenu:
            if ((a.mMainMenu == nullptr || a.mBoard != nullptr || ++wait < 30) && update - pressedAt <= 1200)
                return;
            noteEnded(a);
            seen.mMainMenu = a.mMainMenu != nullptr && a.mBoard == nullptr;
            return stop();
        case kLost:
        {
            auto* endDialog = dynamic_cast<EndLevelDialog*>(a.GetDialog(EndLevelDialog::kDialogId));
            if (!Settled(endDialog, wait))
                return;
            noteEnded(a);
            seen.mEndDialog = true;
            seen.mAfterShot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
            click(endDialog->mReplayButton);
            step = kReplay;
            wait = 0;
            return;
        }
        case kReplay:
        {
            // The lost run's replay plays (a first replay's help closed as
            // a player closes it); closing it brings the end dialog back.
            if (++wait > 1800)
                return stop();
            if (!seen.mReplayPlayed)
            {
                if (mission() == nullptr || !mission()->IsReplayPlayback())
                    return;
                for (Dialog* d : std::vector<Dialog*>(a.mDialogList.begin(), a.mDialogList.end()))
                    if (d->mId != ReplayDialog::kDialogId)
                        a.KillDialog(d->mId);
                seen.mReplayPlayed = a.GetDialog(EndLevelDialog::kDialogId) == nullptr;
                static_cast<Board*>(a.mBoard)->CloseReplay();
                wait = 0;
                return;
            }
            if (a.GetDialog(EndLevelDialog::kDialogId) == nullptr || ++wait < 10)
                return;
            seen.mDialogAfterReplay = !mission()->IsReplayPlayback();
            return stop();
        }
        case kDone:
            return;
        }
    };
    app.Init();
    app.Start();
    app.Shutdown();
    GameTest::ClearResourceGlobals();
    EXPECT_EQ(app.GetExitStatus(), 0);
    ASSERT_TRUE(seen.mRunBegun);
    ASSERT_TRUE(seen.mEnded) << "stuck at step " << step;
    // A game closed keeps nothing but its files.
    if (row.end != RunEnd::kQuitGame)
    {
        EXPECT_EQ(seen.mListedAfterEnd, row.recorded) << "the run in the challenge scores";
        EXPECT_EQ(seen.mOwnListedAfterEnd, row.recorded) << "the run in the player's own challenge scores";
        EXPECT_EQ(seen.mFileAfterEnd == seen.mFileBefore, !row.recorded) << "the challenge scores' file";
    }
    EXPECT_EQ(FileBytes(seen.mFilePath) == seen.mFileBefore, !row.recorded)
        << "the file after the game closed";
    switch (row.end)
    {
    case RunEnd::kEndChallenge:
        // The question says what its first button does and promises nothing
        // else; its Cancel keeps the run.
        EXPECT_EQ(seen.mQuestion,
                  "End Challenge? | Give up this run and start a new challenge from the first level? | "
                  "End Challenge | Cancel");
        EXPECT_TRUE(seen.mCancelKeptRun);
        EXPECT_TRUE(seen.mPress.mReal) << "the X server's pointer (XTest)";
        EXPECT_TRUE(seen.mPress.mHovered);
        EXPECT_TRUE(seen.mNewRun) << "a fresh run from the first challenge";
        KeepScreenshot(seen.mQuestionShot, 1024, 768, "ChallengeDialogs_end_question.png");
        KeepScreenshot(seen.mAfterShot, 1024, 768, "ChallengeDialogs_new_run.png");
        break;
    case RunEnd::kMainMenu:
        EXPECT_TRUE(seen.mPress.mReal) << "the X server's pointer (XTest)";
        EXPECT_EQ(seen.mConfirm, "Leave the Challenge? | Leave this challenge run for the main menu? | Main Menu | Cancel");
        EXPECT_TRUE(seen.mMainMenu);
        KeepScreenshot(seen.mQuestionShot, 1024, 768, "ChallengeDialogs_leave_question.png");
        break;
    case RunEnd::kQuitGame:
        break;
    case RunEnd::kOutOfBalls:
        EXPECT_TRUE(seen.mEndDialog);
        EXPECT_TRUE(seen.mReplayPlayed) << "the end dialog's replay of the lost run plays";
        EXPECT_TRUE(seen.mDialogAfterReplay) << "closing the replay gives the end dialog back";
        KeepScreenshot(seen.mAfterShot, 1024, 768, "ChallengeDialogs_lost.png");
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ChallengeRunEnds, testing::ValuesIn(kRunEnds),
                         [](const testing::TestParamInfo<RunEndCase>& info)
                         { return std::string(info.param.name); });
