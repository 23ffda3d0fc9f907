// A challenge run in the real program's window (Xvfb) on the build's data
// set: for a player at 137 levels the power-up selection dialog shows the
// challenge's levels as thumbnails, a real SDL hover over a view icon
// fades it out and leaving brings it back, OK starts the level, and losing
// the run brings the end dialog with the challenge score list (a
// screenshot is kept when GLIMMER_SCREENSHOT_DIR is set). Ending a run from
// the options shows its result the same way before the next run.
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

#include "platform/PlatformSDL.h"
#include "support/GameWindowTest.h"
#include "support/MenuScriptApp.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <functional>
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

// What the End Challenge walk saw.
struct EndSeen
{
    std::string mQuestion;       // header, body and the two buttons' labels
    bool mCancelKeptRun = false; // same mode, same challenge, options still open
    bool mEndDialog = false;
    bool mOptionsClosed = false;
    bool mLevelStood = false; // the ended run's level stands still under the dialog
    bool mRunListed = false;  // the run's score and level, new, in the list
    bool mReplayPlayed = false;      // the dialog's replay ran
    bool mResultAfterReplay = false; // and closing it brought the result back
    bool mNewRun = false;     // a new mode at challenge 1 with score 0
    std::vector<uint32_t> mQuestionShot;
    std::vector<uint32_t> mEndShot;
};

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

}

// A run at its fourth challenge ended from the options: the question says
// what its buttons do, its Cancel keeps the run, and its End Challenge shows
// the run's result in the challenge end dialog's score list, whose New
// Challenge then starts the next run from the first challenge.
TEST_F(ChallengeDialogsWindow, EndChallengeFromTheOptionsShowsTheRunsResultThenANewRun)
{
    if (IsSkipped())
        GTEST_SKIP() << "no display";
    constexpr int kRunScore = 777000;
    constexpr int kRunChallenge = 4;
    EndSeen seen;
    enum Step
    {
        kStart,
        kPowerups,
        kShoot,
        kOptions,
        kQuestion,
        kCancelled,
        kQuestionAgain,
        kEnded,
        kReplay,
        kNewRun,
        kDone
    };
    Step step = kStart;
    int wait = 0;
    GameLogic* runMode = nullptr;
    int frozenAt = -1;
    int replayFrom = -1;
    ChallengeApp app;
    auto board = [&app] { return static_cast<Board*>(app.mBoard); };
    auto mission = [&]
    { return board() != nullptr ? dynamic_cast<MissionLogic*>(board()->GetLogic()) : nullptr; };
    auto stop = [&]
    {
        step = kDone;
        PushQuit();
    };
    auto openOptions = [&]
    {
        PushKey(true, SDLK_ESCAPE, 0);
        PushKey(false, SDLK_ESCAPE, 0);
    };
    auto click = [&](Widget* widget)
    { GameTest::ClickWidgetCentre(app.Window(), app.mWidgetManager, widget); };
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
            click(dialog->mOkButton);
            step = kShoot;
            wait = 0;
            return;
        }
        case kShoot:
            if (a.GetDialog(PowerupDialog::kDialogId) != nullptr || ++wait < 30)
                return;
            // The options end a run only once it has begun: a ball goes.
            GameTest::ClickAt(a.Window(), 700, 250);
            step = kOptions;
            wait = 0;
            return;
        case kOptions:
            if (mission() == nullptr || !mission()->HasStarted())
            {
                // A click during the level's arrival goes unheard: again.
                if (++wait % 60 == 0)
                    GameTest::ClickAt(a.Window(), 700, 250);
                if (wait > 1200)
                    stop();
                return;
            }
            if (wait >= 0)
                wait = -10;
            if (++wait < 0)
                return;
            openOptions();
            step = kQuestion;
            wait = 0;
            return;
        case kQuestion:
        case kQuestionAgain:
            if (question == nullptr)
            {
                if (!Settled(options, wait))
                    return;
                Widget* end = options->GetControl(OptionsDialog::ID_END_CHALLENGE);
                if (end == nullptr)
                    return stop();
                click(end);
                wait = -1000;
                return;
            }
            if (wait < 0)
                wait = 0;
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
            }
            else
            {
                click(question->mYesButton);
                step = kEnded;
            }
            wait = 0;
            return;
        case kCancelled:
            if (question != nullptr || ++wait < 10)
                return;
            seen.mCancelKeptRun = mission() == runMode && options != nullptr &&
                                  a.mChallengeNumber == kRunChallenge &&
                                  a.GetDialog(EndLevelDialog::kDialogId) == nullptr;
            step = kQuestionAgain;
            wait = 0;
            return;
        case kEnded:
        {
            auto* end = dynamic_cast<EndLevelDialog*>(a.GetDialog(EndLevelDialog::kDialogId));
            if (end == nullptr)
            {
                if (++wait > 600)
                    stop();
                return;
            }
            if (!Settled(end, wait))
                return;
            if (frozenAt < 0)
            {
                // The ended run's level stands still under the dialog.
                frozenAt = mission()->GetLevel()->GetUpdateCount();
                wait = 0;
                return;
            }
            seen.mLevelStood = mission()->GetLevel()->GetUpdateCount() == frozenAt;
            seen.mEndDialog = true;
            seen.mOptionsClosed = options == nullptr;
            if (a.mChallengeScores)
                for (const HighScoreList::Entry& entry : a.mChallengeScores->mEntries)
                    seen.mRunListed = seen.mRunListed || (entry.mNew && entry.mScore == kRunScore &&
                                                          entry.mLevel == kRunChallenge);
            seen.mEndShot = GrabShownWindow(a.Window(), 0, 0, 1024, 768);
            click(end->mReplayButton);
            step = kReplay;
            wait = 0;
            return;
        }
        case kReplay:
        {
            // The run's replay plays (a first replay's help closed as a
            // player closes it); its panel's close brings the result back
            // over the level, which still stands where the run ended.
            auto* end = dynamic_cast<EndLevelDialog*>(a.GetDialog(EndLevelDialog::kDialogId));
            if (replayFrom < 0)
            {
                if (++wait > 600)
                    return stop();
                if (end == nullptr && mission()->IsReplayPlayback())
                    replayFrom = mission()->GetLevel()->GetUpdateCount();
                return;
            }
            if (!seen.mReplayPlayed)
            {
                for (Dialog* d : std::vector<Dialog*>(a.mDialogList.begin(), a.mDialogList.end()))
                    if (d->mId != ReplayDialog::kDialogId)
                        a.KillDialog(d->mId);
                seen.mReplayPlayed = mission()->GetLevel()->GetUpdateCount() >= replayFrom + 30;
                if (seen.mReplayPlayed)
                    board()->CloseReplay();
                else if (++wait > 1200)
                    stop();
                return;
            }
            if (end == nullptr || !Settled(end, wait))
                return;
            seen.mResultAfterReplay =
                !mission()->IsReplayPlayback() && mission()->GetLevel()->GetUpdateCount() == frozenAt;
            click(end->mNewRunButton);
            step = kNewRun;
            wait = 0;
            return;
        }
        case kNewRun:
            if (a.GetDialog(PowerupDialog::kDialogId) == nullptr || mission() == nullptr ||
                mission() == runMode)
            {
                if (++wait > 600)
                    stop();
                return;
            }
            seen.mNewRun = a.mChallengeNumber == 1 && a.mChallengeScore == 0 &&
                           a.GetDialog(EndLevelDialog::kDialogId) == nullptr;
            stop();
            return;
        case kDone:
            return;
        }
    };
    app.Init();
    app.Start();
    app.Shutdown();
    GameTest::ClearResourceGlobals();
    EXPECT_EQ(app.GetExitStatus(), 0);

    EXPECT_EQ(seen.mQuestion,
              "End Challenge? | The run ends here and its score so far goes into the challenge "
              "scores. | End Challenge | Keep Playing");
    EXPECT_TRUE(seen.mCancelKeptRun);
    EXPECT_TRUE(seen.mEndDialog) << "the ended run shows its end dialog";
    EXPECT_TRUE(seen.mOptionsClosed);
    EXPECT_TRUE(seen.mLevelStood) << "nothing of the ended run plays on under its result";
    EXPECT_TRUE(seen.mRunListed) << "the run's score and challenge stand new in the score list";
    EXPECT_TRUE(seen.mReplayPlayed) << "the end dialog's replay of the ended run plays";
    EXPECT_TRUE(seen.mResultAfterReplay);
    EXPECT_TRUE(seen.mNewRun) << "New Challenge starts the next run from the first challenge";
    KeepScreenshot(seen.mQuestionShot, 1024, 768, "ChallengeDialogs_end_question.png");
    KeepScreenshot(seen.mEndShot, 1024, 768, "ChallengeDialogs_ended.png");
}
