// The play field on an application with a test platform: steps per update,
// the automatic pause, focus and presses, the load error, where its game
// buttons show their icons. The mouse comes through the widget manager,
// the fast-forward delay through a fake clock.
#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "graphics/Rect.h"
#include "ParticleSystem.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "play/Board.h"
#include "play/DevTools.h"
#include "play/GameLogic.h"
#include "play/ReplayControl.h"
#include "play/ReplayEvent.h"
#include "support/WidgetTreeChecks.h"
#include "tests/support/FixedFont.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogButton.h"
#include "widgets/Dialog.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Lark;

namespace
{

// A replay manager whose playback the test switches on and off.
class SwitchedReplayControl : public NullReplayControl
{
public:
    // Reports kPlaying only while mPlaying is set; SetPlayback flips it, so one StepLogic serves
    // both live play and playback without any recorded replay behind it.
    Mode GetMode() const override { return mPlaying ? kPlaying : kIdle; }
    bool mPlaying = false;
};

// A mode that counts its steps and records what reaches it.
class StepLogic : public GameLogic
{
public:
    explicit StepLogic(Board* board) : GameLogic(board) {}

    // The board calls this once per game step, so mSteps counts steps; UpdateOnce takes the
    // difference across one board update.
    void Update() override { ++mSteps; }
    // The speed tests set mReplaySpeed to show that the board runs the larger of it and the held
    // fast-forward's request.
    int GetReplaySpeed() override { return mReplaySpeed; }
    // Returns mFastForwardRate (4 unless changed); the 4 steps the fast-forward tests expect come
    // from here.
    int GetUpdatesPerFrame() override { return mFastForwardRate; }
    // Only records the event and does not pass it to the base mode, so the speed-change events the
    // board sends can be counted and read back.
    void ApplyReplayEvent(const ReplayEvent& event) override { mEvents.push_back(event); }
    void MouseDown(int button) override { mPresses.push_back(button); }
    void MouseMove(int x, int y) override { mMoves.push_back({x, y}); }
    // Drives the cursor choice in TheCursorFollowsTheModesControlValue: above 255 the system
    // cursor, 0 to 255 the hidden one with this value as the aiming cursor's alpha, negative the
    // mouse held at the centre.
    int GetPaddleControlValue() override { return mControlValue; }

    int mSteps = 0;
    int mReplaySpeed = 0;
    // Matches the 4 steps that every fast-forward case of these tests expects.
    int mFastForwardRate = 4;
    // 200 lies in 0 to 255, so by default the board hides the system cursor and draws its own at
    // alpha 200.
    int mControlValue = 200;
    std::vector<ReplayEvent> mEvents;
    std::vector<int> mPresses;
    std::vector<std::pair<int, int>> mMoves;
};

// An application on the test platform, 1024 x 768 and active, so the board runs without a real
// window.
class BoardApp : public LarkAppBase
{
public:
    BoardApp() : LarkAppBase([](LarkAppBase* app) { return new TestPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
        mActive = true;
    }
};

// A 1024 x 768 board with the focus, the mouse over it, and a StepLogic.
struct BoardBench
{
    BoardApp mApp;
    Board* mBoard = new Board(nullptr); // in the widget manager; owned here
    RefPtr<StepLogic> mLogic;
    // The fake clock the board reads through mClock; tests move it by hand to time the
    // fast-forward delay.
    uint32_t mNow = 5000;

    // Order matters: the board must be in the widget manager before it can take the focus, and the
    // mouse is put over it last so the outside counter starts at zero.
    BoardBench()
    {
        WidgetManager* manager = mApp.mWidgetManager;
        manager->mAppHasFocus = true;
        mBoard->Resize(0, 0, 1024, 768);
        manager->AddWidget(mBoard);
        // The lambda captures the bench, which is fine because the destructor deletes the board
        // before the bench goes away.
        mBoard->mClock = [this] { return mNow; };
        // The factory is swapped only around the StepLogic's construction, so its replay manager
        // is a SwitchedReplayControl; SetPlayback's static_cast depends on this, and restoring the
        // factory at once keeps every other mode on the installed one.
        const ReplayControlFactory installed = gReplayControlFactory;
        gReplayControlFactory = [](GameLogic*) -> ReplayControl* { return new SwitchedReplayControl(); };
        mLogic = new StepLogic(mBoard);
        gReplayControlFactory = installed;
        mBoard->SetLogic(mLogic.Get());
        manager->SetFocus(mBoard);
        manager->MouseMove(500, 400);
    }
    // The board leaves the widget manager and drops its mode before it is deleted, so neither
    // holds a pointer to a freed object.
    ~BoardBench()
    {
        mApp.mWidgetManager->RemoveWidget(mBoard);
        mBoard->SetLogic(nullptr);
        delete mBoard;
    }

    WidgetManager* Manager() { return mApp.mWidgetManager; }
    // Valid only because the constructor made the mode's replay manager a SwitchedReplayControl.
    void SetPlayback(bool on) { static_cast<SwitchedReplayControl*>(mLogic->GetReplayMgr())->mPlaying = on; }
    // A mouse move as the platform posts it.
    void MoveMouse(int x, int y)
    {
        // Unlike manager->MouseMove, this goes through the application's event queue as a platform
        // event, which is the path whose once-per-update delivery
        // MouseMovesReachTheModeOncePerUpdateWhenTheMouseMoved checks.
        mApp.QueueAppEvent(LarkAppBase::EVENT_MOUSE_MOVE, 0, x, y, nullptr);
        mApp.ProcessEventQueue(false);
    }
    // Sets or clears the middle-button bit in the manager's state directly, with no press or
    // release event, so only the board's per-update polling sees it.
    void HoldMiddle(bool held)
    {
        if (held)
            Manager()->mButtonState |= WidgetManager::kMiddleButton;
        else
            Manager()->mButtonState &= ~WidgetManager::kMiddleButton;
    }
    // The steps of one application update.
    int UpdateOnce()
    {
        const int before = mLogic->mSteps;
        mBoard->Update();
        return mLogic->mSteps - before;
    }
    // Counts events of type 3, whose mA carries the new steps per frame (4.0 or 1.0 in the
    // speed-change test).
    int CountSpeedEvents() const
    {
        int n = 0;
        for (const ReplayEvent& e : mLogic->mEvents)
            n += e.mType == 3 ? 1 : 0;
        return n;
    }
};

}

TEST(Board, StepsPerFrameFollowFastForwardReplaySpeedAndSlowMotion)
{
    struct Case
    {
        const char* mName;
        bool mPlayback;
        bool mSlowMotion;
        bool mMiddleHeld;
        int mReplaySpeed;
        int mFrame;    // the frame (1 = first) whose steps are checked
        int mSteps;    // steps the board runs in that frame
        int mFfFrames; // fast-forward frames counted after it
    };
    // Worked cases: in playback the held fast-forward runs 4 steps up to frame 150 and 10 from
    // 151; in slow motion it runs 2 to frame 100, 3 to 200 and 4 from 201; live it stays at 4 even
    // at frame 300.
    const Case cases[] = {
        {"nothing held", false, false, false, 0, 5, 1, 0},
        {"live fast-forward stays at the rate", false, false, true, 0, 300, 4, 300},
        {"playback fast-forward, frame 150", true, false, true, 0, 150, 4, 150},
        {"playback fast-forward, frame 151", true, false, true, 0, 151, 10, 151},
        {"slow motion, frame 1", true, true, true, 0, 1, 2, 1},
        {"slow motion, frame 100", true, true, true, 0, 100, 2, 100},
        {"slow motion, frame 101", true, true, true, 0, 101, 3, 101},
        {"slow motion, frame 200", true, true, true, 0, 200, 3, 200},
        {"slow motion, frame 201", true, true, true, 0, 201, 4, 201},
        {"replay speed above the request wins", true, false, false, 7, 3, 7, 0},
        {"replay speed above fast-forward wins", true, false, true, 9, 200, 9, 0},
        {"request above the replay speed", true, false, true, 3, 2, 4, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BoardBench bench;
        bench.SetPlayback(c.mPlayback);
        bench.mLogic->mReplaySpeed = c.mReplaySpeed;
        bench.mBoard->SetSlowMotion(c.mSlowMotion);
        bench.HoldMiddle(c.mMiddleHeld);
        // Slow motion runs its first step in the fourth update: frame 1 is
        // the first update that runs a step.
        int steps = 0;
        // Up to four lead updates until one runs a step: slow motion without a hold runs nothing
        // in its first three, so frame 1 means the first update that actually stepped.
        for (int lead = 0; lead < 4 && steps == 0; ++lead)
            steps = bench.UpdateOnce();
        for (int frame = 2; frame <= c.mFrame; ++frame)
            steps = bench.UpdateOnce();
        EXPECT_EQ(steps, c.mSteps);
        // Only frames whose steps the held request decided are counted: with replay speed 9 above
        // the request of 4 the count stays 0, with speed 3 below it the count is 2.
        EXPECT_EQ(bench.mBoard->GetFastForwardFrames(), c.mFfFrames);
        // The board reports fast-forwarding exactly when an update runs more than one step,
        // whatever set the speed.
        EXPECT_EQ(bench.mBoard->IsFastForwarding(), c.mSteps > 1);
    }
}

TEST(Board, EachSpeedChangeInLivePlayIsOneEventAndNoneInPlayback)
{
    for (bool playback : {false, true})
    {
        SCOPED_TRACE(playback ? "playback" : "live");
        BoardBench bench;
        bench.SetPlayback(playback);
        // Steps per update go 1, 4, 4, 4, 1, 1, 4, so there are three changes; the starting speed
        // of 1 is not a change and sends nothing.
        const bool held[] = {false, true, true, true, false, false, true};
        for (bool h : held)
        {
            bench.HoldMiddle(h);
            bench.UpdateOnce();
        }
        if (playback)
        {
            // In playback the board sends no speed events, so a replay never records changes of
            // its own.
            EXPECT_EQ(bench.CountSpeedEvents(), 0);
            continue;
        }
        // 1 -> 4 -> 1 -> 4.
        ASSERT_EQ(bench.CountSpeedEvents(), 3);
        const float values[] = {4.0f, 1.0f, 4.0f};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bench.mLogic->mEvents[static_cast<size_t>(i)].mA, values[i]);
    }
}

// With nothing held, slow-motion playback runs one step on every fourth update: 0, 0, 0, 1, then
// again.
TEST(Board, SlowMotionPlaybackRunsOneUpdateInFour)
{
    BoardBench bench;
    bench.SetPlayback(true);
    bench.mBoard->SetSlowMotion(true);
    std::vector<int> steps;
    for (int i = 0; i < 8; ++i)
        steps.push_back(bench.UpdateOnce());
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_TRUE(bench.mBoard->IsSlowMotionPlayback());

    // Live play ignores the switch.
    bench.SetPlayback(false);
    // The slow-motion switch stays on but counts only in playback; live play at once runs its
    // single step.
    EXPECT_FALSE(bench.mBoard->IsSlowMotionPlayback());
    EXPECT_EQ(bench.UpdateOnce(), 1);
}

// With the middle button held, the board runs 1 step until the delay has passed on its clock: at
// 5000 and 5299 one step, at 5300 four.
TEST(Board, FastForwardDelayHoldsOneStepUntilItRunsOut)
{
    BoardBench bench;
    bench.HoldMiddle(true);
    bench.mBoard->SetFastForwardDelay(300);
    EXPECT_EQ(bench.UpdateOnce(), 1);
    bench.mNow += 299;
    EXPECT_EQ(bench.UpdateOnce(), 1);
    bench.mNow += 1;
    EXPECT_EQ(bench.UpdateOnce(), 4);
    // The delay is spent: later holds fast-forward at once.
    bench.HoldMiddle(false);
    // Once spent, the delay does not return when the hold is released and taken again: the next
    // hold fast-forwards at once.
    EXPECT_EQ(bench.UpdateOnce(), 1);
    bench.HoldMiddle(true);
    EXPECT_EQ(bench.UpdateOnce(), 4);

    // A delay below 1 ms is 500 ms.
    bench.mBoard->SetFastForwardDelay(0);
    bench.mNow += 499;
    EXPECT_EQ(bench.UpdateOnce(), 1);
    bench.mNow += 1;
    EXPECT_EQ(bench.UpdateOnce(), 4);
}

TEST(Board, RightButtonFastForwardsOnlyWithoutASecondAction)
{
    BoardBench bench;
    // With StepLogic the right button alone fast-forwards at the mode's rate.
    bench.Manager()->mButtonState |= WidgetManager::kRightButton;
    EXPECT_EQ(bench.UpdateOnce(), 4);
    // Tab fast-forwards whatever the mouse does.
    bench.Manager()->mButtonState = 0;
    // Key code 9 is Tab in the manager's key table; it fast-forwards with no mouse button held.
    bench.Manager()->mKeyDown[9] = true;
    EXPECT_EQ(bench.UpdateOnce(), 4);
}

TEST(Board, RequestedStepsByKeysDialogsAndDebugMode)
{
    struct Case
    {
        const char* mName;
        std::vector<int> mKeys;
        bool mDebug;
        bool mEditFocused;
        int mTopDialog; // 0: none
        bool mPlayback;
        int mSteps;
        bool mDemoFastForward = false;
    };
    const int kF = 'F';
    // Worked cases: F gives 4, F with Shift (16) gives 20 only in debug mode, a focused edit
    // blocks F but not Tab, the restart dialog on top blocks Tab in live play only, and the demo
    // fast-forward gives 10 only in debug mode.
    const Case cases[] = {
        {"F", {kF}, false, false, 0, false, 4},
        {"F and Shift in debug mode", {kF, 16}, true, false, 0, false, 20},
        {"F in debug mode", {kF}, true, false, 0, false, 4},
        {"F and Shift outside debug mode", {kF, 16}, false, false, 0, false, 4},
        {"F while typing", {kF}, false, true, 0, false, 1},
        {"Tab while typing", {9}, false, true, 0, false, 4},
        {"power-up choice on top", {9}, false, false, Board::kRestartDialog, false, 1},
        {"power-up choice on top in playback", {9}, false, false, Board::kRestartDialog, true, 4},
        {"other dialog on top", {9}, false, false, 3, false, 4},
        {"debug mode alone", {}, true, false, 0, false, 1},
        {"debug mode with the demo fast-forward", {}, true, false, 0, false, 10, true},
        {"demo fast-forward outside debug mode", {}, false, false, 0, false, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BoardBench bench;
        bench.SetPlayback(c.mPlayback);
        bench.mApp.mDebugKeys = c.mDebug;
        // DevTools is global, so the flag is cleared again after each case (below) to keep it out
        // of the next one.
        GetDevTools().mDemoFastForward = c.mDemoFastForward;
        for (int key : c.mKeys)
            bench.Manager()->mKeyDown[key] = true;
        // Lives on the stack and joins the manager only when the case needs it; focus is cleared
        // and the edit removed before it goes out of scope.
        EditWidget edit(1, nullptr);
        if (c.mEditFocused)
        {
            bench.Manager()->AddWidget(&edit);
            bench.Manager()->mFocusWidget = &edit;
        }
        if (c.mTopDialog != 0)
            bench.mApp.DoDialog(c.mTopDialog, false, "Title", "Body", "", Dialog::BUTTONS_NONE);
        // Reads the board's request directly, without running an update.
        EXPECT_EQ(bench.mBoard->RequestedSteps(), c.mSteps);
        GetDevTools().mDemoFastForward = false;
        bench.Manager()->mFocusWidget = nullptr;
        if (c.mEditFocused)
            bench.Manager()->RemoveWidget(&edit);
    }
}

TEST(Board, TheEleventhUpdateWithTheMouseOutsidePauses)
{
    BoardBench bench;
    // The mouse leaves the board; each update in control with the mouse outside counts one.
    bench.Manager()->MouseExit(0, 0);
    for (int i = 1; i <= 10; ++i)
    {
        bench.UpdateOnce();
        ASSERT_FALSE(bench.mBoard->IsPaused()) << "update " << i;
    }
    EXPECT_EQ(bench.mBoard->GetOutsideCount(), 10);
    // The eleventh outside update pauses: the count reached 10 and one more triggers it.
    bench.UpdateOnce();
    EXPECT_TRUE(bench.mBoard->IsPaused());
    // Paused updates run no step.
    EXPECT_EQ(bench.UpdateOnce(), 0);

    // The mouse coming back resumes the game (no pause button shows).
    bench.Manager()->MouseMove(300, 300);
    EXPECT_FALSE(bench.mBoard->IsPaused());
    EXPECT_EQ(bench.UpdateOnce(), 1);
    EXPECT_EQ(bench.mBoard->GetOutsideCount(), 0);
}

TEST(Board, TheMouseOutsideCountsOnlyWhileTheBoardHasControl)
{
    BoardBench bench;
    bench.Manager()->MouseExit(0, 0);
    for (int i = 0; i < 8; ++i)
        bench.UpdateOnce();
    // A modal dialog takes control away, and the count starts over.
    Dialog* dialog = bench.mApp.DoDialog(3, true, "Title", "Body", "", Dialog::BUTTONS_OK_CANCEL);
    ASSERT_NE(dialog, nullptr);
    bench.Manager()->SetFocus(bench.mBoard);
    bench.UpdateOnce();
    EXPECT_EQ(bench.mBoard->GetOutsideCount(), 0);
    bench.mApp.KillDialog(3);
    bench.Manager()->SetFocus(bench.mBoard);
    // After the dialog closes the count starts from zero, not from the earlier 8: ten updates
    // still run, the eleventh pauses.
    for (int i = 0; i < 10; ++i)
        bench.UpdateOnce();
    EXPECT_FALSE(bench.mBoard->IsPaused());
    bench.UpdateOnce();
    EXPECT_TRUE(bench.mBoard->IsPaused());
}

TEST(Board, APressInTheUpdateThatGaveTheFocusIsIgnored)
{
    BoardBench bench;
    Widget other;
    other.Resize(0, 0, 10, 10);
    bench.Manager()->AddWidget(&other);
    bench.UpdateOnce();

    // Losing the focus while the board is in control pauses it.
    bench.Manager()->SetFocus(&other);
    // Losing the focus while in control pauses; a press only resumes.
    EXPECT_TRUE(bench.mBoard->IsPaused());
    bench.Manager()->SetFocus(bench.mBoard);
    // A press on a paused board only resumes it; the mode hears nothing.
    bench.mBoard->MouseDown(500, 400, 1);
    EXPECT_FALSE(bench.mBoard->IsPaused());
    EXPECT_TRUE(bench.mLogic->mPresses.empty());

    // Focus gained, and a press in the same update.
    bench.Manager()->SetFocus(&other);
    // Unpaused, with no pause button, so the next press tests only the focus rule.
    bench.mBoard->SetPaused(false, false);
    bench.Manager()->SetFocus(bench.mBoard);
    bench.mBoard->MouseDown(500, 400, 1);
    EXPECT_TRUE(bench.mLogic->mPresses.empty());
    // One update later the press reaches the mode.
    bench.UpdateOnce();
    bench.mBoard->MouseDown(500, 400, -1);
    EXPECT_EQ(bench.mLogic->mPresses, (std::vector<int>{-1}));
    bench.Manager()->RemoveWidget(&other);
}

TEST(Board, MouseMovesReachTheModeOncePerUpdateWhenTheMouseMoved)
{
    BoardBench bench;
    // Two moves and three updates give two moves at the mode: an update in which the mouse did not
    // move sends nothing.
    bench.MoveMouse(600, 300);
    bench.UpdateOnce();
    bench.UpdateOnce();
    bench.MoveMouse(610, 320);
    bench.UpdateOnce();
    const std::vector<std::pair<int, int>> expected = {{600, 300}, {610, 320}};
    EXPECT_EQ(bench.mLogic->mMoves, expected);
}

// A particle that counts its updates.
class CountingParticle : public ParticleBase
{
public:
    bool Update() override
    {
        // Counts each call; returning true is what the board's particle list gets for every
        // update.
        ++mUpdates;
        return true;
    }
    int mUpdates = 0;
};

TEST(Board, EveryStepUpdatesTheParticles)
{
    BoardBench bench;
    RefPtr<CountingParticle> particle(new CountingParticle());
    bench.mBoard->GetParticles()->AddParticle(particle.Get());
    bench.UpdateOnce();
    // One plain update is one step, and each step updates the particles once.
    EXPECT_EQ(particle->mUpdates, 1);
    bench.HoldMiddle(true);
    EXPECT_EQ(bench.UpdateOnce(), 4);
    // A fast-forwarded update of 4 steps updates them four times more: 1 + 4 = 5.
    EXPECT_EQ(particle->mUpdates, 5);
    // Paused updates move neither.
    bench.mBoard->SetPaused(true, false);
    bench.UpdateOnce();
    EXPECT_EQ(particle->mUpdates, 5);
}

TEST(Board, TheCursorFollowsTheModesControlValue)
{
    struct Case
    {
        int mValue;
        int mCursor;
        int mWarps; // moves of the mouse to the board's centre
    };
    // Above 255 the system cursor; else the hidden one with the board's
    // aiming cursor; negative (keyboard schemes): the mouse is held at the
    // centre, moved there once while it stays.
    const Case cases[] = {{256, Board::kNormalCursor, 0}, {200, Board::kHiddenCursor, 0}, {-1, Board::kHiddenCursor, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        BoardBench bench;
        bench.mLogic->mControlValue = c.mValue;
        auto& platform = *static_cast<TestPlatform*>(bench.mApp.mPlatform);
        // The trace is cleared after the bench's set-up, so only the board's own warps are
        // counted.
        platform.GetTrace()->Clear();
        bench.mApp.mMouseInWindow = true;
        for (int i = 0; i < 3; ++i)
            bench.UpdateOnce();
        EXPECT_EQ(bench.mApp.mCursor, c.mCursor);
        EXPECT_EQ(bench.mBoard->GetAimCursorAlpha(), c.mValue);
        int warps = 0;
        for (const std::string& entry : platform.GetTrace()->Entries())
            warps += entry == "WarpMouse(512,384)" ? 1 : 0;
        EXPECT_EQ(warps, c.mWarps);
        // Without control the system cursor comes back.
        bench.mBoard->SetPaused(true, false);
        EXPECT_EQ(bench.mApp.mCursor, Board::kNormalCursor);
    }
}

TEST(Board, ThePauseButtonShowsWhenAskedAndResumes)
{
    BoardBench bench;
    ButtonWidget* button = bench.mBoard->FindButton(Board::kPauseButton);
    ASSERT_NE(button, nullptr);
    // The second argument decides whether the pause button shows; a pause without it leaves the
    // button hidden.
    bench.mBoard->SetPaused(true, false);
    EXPECT_FALSE(button->mVisible);
    bench.mBoard->SetPaused(true, true);
    EXPECT_TRUE(button->mVisible);
    // The mouse coming back does not resume while the button shows.
    bench.Manager()->MouseExit(0, 0);
    bench.Manager()->MouseMove(100, 100);
    EXPECT_TRUE(bench.mBoard->IsPaused());
    // Pressing it resumes and hides it again.
    bench.mBoard->ButtonDepress(Board::kPauseButton);
    EXPECT_FALSE(bench.mBoard->IsPaused());
    EXPECT_FALSE(button->mVisible);
}

TEST(Board, AKeptDialogLeavesTheScreenAndComesBack)
{
    BoardBench bench;
    Dialog* dialog = bench.mApp.DoDialog(21, false, "Title", "Body", "", Dialog::BUTTONS_NONE);
    bench.Manager()->SetFocus(dialog);
    // Keeping takes dialog 21 out of the application's dialogs and the widget manager, holds it in
    // slot 2, and gives the focus to the board.
    bench.mBoard->KeepTopDialog(2);
    EXPECT_EQ(bench.mApp.GetDialog(21), nullptr);
    EXPECT_FALSE(bench.Manager()->HasWidget(dialog));
    EXPECT_EQ(bench.mBoard->GetKeptDialog(2), dialog);
    EXPECT_EQ(bench.Manager()->mFocusWidget, bench.mBoard);

    // Restoring puts it back in both places, empties the slot and gives the dialog the focus
    // again.
    bench.mBoard->RestoreKeptDialog(2);
    EXPECT_EQ(bench.mApp.GetDialog(21), dialog);
    EXPECT_TRUE(bench.Manager()->HasWidget(dialog));
    EXPECT_EQ(bench.mBoard->GetKeptDialog(2), nullptr);
    EXPECT_EQ(bench.Manager()->mFocusWidget, dialog);
    // Nothing kept: nothing happens; slots other than 1 and 2 keep nothing.
    bench.mBoard->RestoreKeptDialog(2);
    bench.mBoard->KeepTopDialog(3);
    EXPECT_EQ(bench.mApp.GetDialog(21), dialog);
}

TEST(Board, ADeveloperKeyThatActsDeletesTheDialogItSetAsideAnyOtherPutsItBack)
{
    BoardBench bench;
    bench.mApp.mDebugKeys = true;
    // BeginPlay gives the mode a level, so 'u' has a shot to end.
    bench.mLogic->BeginPlay();
    const struct
    {
        uint16_t mKey;
        bool mDeleted;
    } cases[] = {
        {'y', false}, // no key of the game's
        {'u', true},  // the level ends its shot: a game action
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(1, char(c.mKey)));
        bench.mApp.DoDialog(21, false, "Title", "Body", "", Dialog::BUTTONS_NONE);
        // In both cases the key leaves slot 1 empty: 'y' does nothing of the game's and dialog 21
        // returns, while 'u' acts and the dialog set aside is deleted.
        bench.mBoard->KeyChar(c.mKey);
        EXPECT_EQ(bench.mApp.GetDialog(21) == nullptr, c.mDeleted);
        EXPECT_EQ(bench.mBoard->GetKeptDialog(1), nullptr);
        // Clears dialog 21 between cases so the next DoDialog starts from none.
        bench.mApp.KillDialog(21);
    }
    // Resets the global flag so it does not carry into later tests.
    gDiscardKeptDialog = false;
}

TEST(Board, ALoadErrorPutsABareGameBehindDialog15)
{
    BoardBench bench;
    bench.mApp.DoDialog(3, false, "Other", "Body", "", Dialog::BUTTONS_NONE);
    // The error closes every other dialog and puts a plain GameLogic with game mode 0 on the
    // board, behind a modal dialog whose listener is the board.
    bench.mBoard->ShowLoadError("The file is damaged");

    GameLogic* logic = bench.mBoard->GetLogic();
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(typeid(*logic), typeid(GameLogic));
    EXPECT_EQ(bench.mBoard->GetGameMode(), 0);
    EXPECT_EQ(bench.mApp.GetDialog(3), nullptr) << "every other dialog closed";
    Dialog* dialog = bench.mApp.GetDialog(Board::kLoadErrorDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->mIsModal);
    EXPECT_EQ(dialog->mDialogListener, static_cast<DialogListener*>(bench.mBoard));
    EXPECT_EQ(bench.mApp.GetDialogCount(), 1);

    // Its button closes it.
    bench.mBoard->DialogButtonDepress(Board::kLoadErrorDialog, Dialog::kFirstButtonId);
    EXPECT_EQ(bench.mApp.GetDialog(Board::kLoadErrorDialog), nullptr);
    EXPECT_EQ(bench.mBoard->GetMouseSettle(), Board::kMouseSettleUpdates);
}

namespace
{

// A mode whose restore fails from inside: the board replaces it while its
// own code still runs.
class FailingRestoreLogic : public GameLogic
{
public:
    // Sets *alive on construction and clears it in the destructor, so the test can watch the
    // mode's lifetime without holding a reference.
    explicit FailingRestoreLogic(Board* board, bool* alive) : GameLogic(board), mAlive(alive) { *mAlive = true; }
    ~FailingRestoreLogic() override { *mAlive = false; }
    // ShowLoadError replaces the board's mode while this method still runs; reading mCheck
    // afterwards shows the object has not yet been freed.
    bool Restore()
    {
        mBoard->ShowLoadError("The snapshot is damaged");
        // Still this mode's own state.
        return mCheck == 1234;
    }
    int mCheck = 1234;
    bool* mAlive;
};

}

TEST(Board, AModeReplacedFromInsideLivesUntilTheNextUpdate)
{
    BoardBench bench;
    bool alive = false;
    RefPtr<FailingRestoreLogic> failing(new FailingRestoreLogic(bench.mBoard, &alive));
    bench.mBoard->SetLogic(failing.Get());
    FailingRestoreLogic* raw = failing.Get();
    // With the test's reference dropped, only the board holds the mode, so its release decides
    // when the destructor runs.
    failing = nullptr; // the board holds the only reference
    EXPECT_TRUE(raw->Restore());
    EXPECT_TRUE(alive);
    EXPECT_NE(bench.mBoard->GetLogic(), raw);
    // The replaced mode is freed only at the board's next update, after the code that replaced it
    // has returned.
    bench.mBoard->Update();
    EXPECT_FALSE(alive);
}

TEST(Board, OptionsKeys)
{
    struct Case
    {
        int mKey;
        uint16_t mChar;
        bool mDebug;
        bool mOptions;
    };
    // Worked cases: Esc (27) and Space (32) in debug mode are options keys; Enter (13) counts only
    // outside debug mode; the chars 'a', '7' and '?' count outside debug mode but 'f', 'Q' and 'w'
    // do not; in debug mode 'a' does not and ' ' does.
    const Case cases[] = {
        {27, 0, true, true},      {32, 0, true, true},     {13, 0, false, true},  {13, 0, true, false},
        {0, 'a', false, true},    {0, '7', false, true},   {0, '?', false, true}, {0, 'f', false, false},
        {0, 'Q', false, false},   {0, 'w', false, false},  {0, 'a', true, false}, {0, ' ', true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Board::IsOptionsKey(c.mKey, c.mChar, c.mDebug), c.mOptions)
            << "key " << c.mKey << " char " << c.mChar << " debug " << c.mDebug;
}

namespace
{

// A mode that notes how its preview is drawn.
class PreviewLogic : public GameLogic
{
public:
    explicit PreviewLogic(Board* board) : GameLogic(board) {}

    // Notes the arguments, where the full 1024 x 768 screen lands under the current transform, the
    // translation left, the blend mode and the global thumbnail width, all as they stand while the
    // preview draws.
    void DrawPreview(Graphics* g, int first, int second) override
    {
        mFirst = first;
        mSecond = second;
        mScreen = Rect(0, 0, 1024, 768);
        g->TransformRect(mScreen);
        mTransX = g->mTransX;
        mLinearBlend = g->GetLinearBlend();
        mThumbnailWidth = gThumbnailWidth;
    }

    int mFirst = 0;
    int mSecond = 0;
    Rect mScreen; // where the 1024 x 768 screen lands
    float mTransX = -1.0f;
    bool mLinearBlend = false;
    int mThumbnailWidth = -1;
};

}

TEST(BoardThumbnail, TheModeDrawsItsPreviewScaledToTheWidthAtThePlace)
{
    Board board(nullptr);
    RefPtr<PreviewLogic> logic(new PreviewLogic(&board));
    board.SetLogic(logic.Get());
    MemoryImage canvas;
    canvas.Create(64, 64);
    Graphics g(&canvas);
    g.Translate(5, 7);

    // Width 256 is a quarter of 1024, so the 1024 x 768 screen scales to 256 x 192; x is 100 + 5 =
    // 105 and y is 40 + 2 * 192 + 7 = 431.
    board.RenderThumbnail(&g, 100, 40, 256, 3, 2);
    EXPECT_EQ(logic->mFirst, 3);
    EXPECT_EQ(logic->mSecond, 2);
    // A quarter of the screen, moved by the place and the translation; the
    // rounds before the first take 192 pixels each.
    EXPECT_EQ(logic->mScreen, Rect(105, 40 + 2 * 192 + 7, 256, 192));
    EXPECT_EQ(logic->mTransX, 0.0f) << "the translation moves into the transform";
    EXPECT_TRUE(logic->mLinearBlend);
    EXPECT_EQ(logic->mThumbnailWidth, 256);
    // Everything is as before afterwards.
    Rect after(0, 0, 10, 10);
    g.TransformRect(after);
    EXPECT_EQ(after, Rect(0, 0, 10, 10)) << "no transform left";
    EXPECT_EQ(g.mTransX, 5.0f);
    EXPECT_EQ(g.mTransY, 7.0f);
    EXPECT_FALSE(g.GetLinearBlend());
    EXPECT_EQ(gThumbnailWidth, 0);
    board.SetLogic(nullptr);
}

TEST(BoardThumbnail, AReplayThumbnailStandsOnItsPartOfTheMissionPicture)
{
    WorkingFolder data(GLIMMER_DATA_SET_DIR);
    // The mission picture: the upper half red, the lower half the case's
    // colour; the part behind the level is the lower half, stretched to the
    // thumbnail's width (or drawn as it is when it has that width).
    struct Case
    {
        int mPictureWidth;
        uint32_t mColour;
    };
    // half is width * 3 / 4: 192 for the 256 picture, 102 for the 136 one, which already has the
    // thumbnail's width.
    const Case cases[] = {{256, 0x00C000u}, {136, 0x0000C0u}};
    // The blend writes 0xC0 as 0xBF: one step either way is the same colour.
    auto near = [](uint32_t pixel, uint32_t colour) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 1)
                return false;
        return true;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPictureWidth);
        const int half = c.mPictureWidth * 3 / 4;
        MemoryImage picture;
        picture.Create(c.mPictureWidth, 2 * half);
        uint32_t* bits = picture.GetBits();
        for (int y = 0; y < 2 * half; ++y)
            for (int x = 0; x < c.mPictureWidth; ++x)
                bits[y * c.mPictureWidth + x] = 0xFF000000u | (y < half ? 0xC00000u : c.mColour);
        picture.BitsChanged();
        gThumbnailBackground = &picture;
        gThumbnailBackgroundRect = Rect(0, half, c.mPictureWidth, half);
        RefPtr<LevelInfo> info(new LevelInfo());
        info->SetPath("first_light.bin");
        info->RenderThumbnail(136);
        // The globals are reset right after the render so they reach no other test.
        gThumbnailBackground = nullptr;
        gThumbnailBackgroundRect = Rect();
        MemoryImage* thumbnail = info->GetThumbnailImage();
        ASSERT_NE(thumbnail, nullptr);
        // The corners show the picture's part, and nothing shows the rest.
        uint32_t* out = thumbnail->GetBits();
        const int w = thumbnail->GetWidth();
        const int h = thumbnail->GetHeight();
        // The four corner pixels by index: top left, top right, bottom left, bottom right.
        for (int at : {0, w - 1, (h - 1) * w, h * w - 1})
            EXPECT_TRUE(near(out[at], c.mColour)) << "pixel " << at << ": " << std::hex << out[at];
        int red = 0;
        for (int i = 0; i < w * h; ++i)
            red += near(out[i], 0xC00000u) ? 1 : 0;
        EXPECT_EQ(red, 0);
    }
    // Without a picture the level's own ground is drawn.
    RefPtr<LevelInfo> plain(new LevelInfo());
    plain->SetPath("first_light.bin");
    plain->RenderThumbnail(136);
    ASSERT_NE(plain->GetThumbnailImage(), nullptr);
    // Without a background picture the corner is not the green of the first case.
    EXPECT_FALSE(near(plain->GetThumbnailImage()->GetBits()[0], 0x00C000u));
}

TEST(BoardThumbnail, AChangeOfSizeClassRefreshesImagesForOneRender)
{
    Board board(nullptr);
    RefPtr<PreviewLogic> logic(new PreviewLogic(&board));
    board.SetLogic(logic.Get());
    // Graphics with no image: only the board's size-class bookkeeping matters here.
    Graphics g(nullptr);
    const struct
    {
        int mWidth;
        bool mRefresh;
    } renders[] = {{200, false}, {200, false}, {400, true}, {400, false}, {100, true}, {136, false}};
    for (const auto& r : renders)
    {
        board.RenderThumbnail(&g, 0, 0, r.mWidth, 1, 0);
        EXPECT_EQ(board.IsThumbnailSizeChanged(), r.mRefresh) << "width " << r.mWidth;
    }
    board.SetLogic(nullptr);
}

TEST(BoardThumbnail, ALevelOfTheDataSetGetsItsPictureAndAMissingOneAnEmptyOne)
{
    WorkingFolder data(GLIMMER_DATA_SET_DIR);
    struct Case
    {
        const char* mPath;
        int mWidth;
        int mPictureWidth;
        int mPictureHeight;
    };
    // A width of 0 gives a 256 x 192 picture, 136 gives 136 x 102, and a level that does not exist
    // still gets a picture of that size.
    const Case cases[] = {{"first_light", 136, 136, 102}, {"first_light", 0, 256, 192}, {"no_such_level", 136, 136, 102}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mPath) + " " + std::to_string(c.mWidth));
        RefPtr<LevelInfo> info(new LevelInfo());
        info->SetPath(c.mPath);
        info->RenderThumbnail(c.mWidth);
        // Each render in these cases leaves the level marked as the relax variant.
        EXPECT_TRUE(info->IsRelaxVariant());
        MemoryImage* picture = info->GetThumbnailImage();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), c.mPictureWidth);
        EXPECT_EQ(picture->GetHeight(), c.mPictureHeight);
        // A level that already has its picture keeps it.
        info->RenderThumbnail(c.mWidth);
        EXPECT_EQ(info->GetThumbnailImage(), picture);
    }
}

TEST(BoardThumbnail, AMissionWithoutShippedPicturesRendersThemAndKeepsTheMissionVariant)
{
    WorkingFolder data(GLIMMER_DATA_SET_DIR);
    RefPtr<MissionInfo> mission(new MissionInfo());
    mission->SetId("mission01");
    for (const char* path : {"first_light", "twin_falls"})
    {
        RefPtr<LevelInfo> level(new LevelInfo());
        level->SetPath(path);
        // Both levels start as the relax variant; rendering the mission's thumbnails must switch
        // them off and give each a 256-wide picture.
        level->SetRelaxVariant(true);
        mission->AddLevel(level.Get());
    }
    mission->RenderLevelThumbnails();
    for (int i = 0; i < mission->GetLevelCount(); ++i)
    {
        LevelInfo* level = mission->GetLevel(i);
        EXPECT_FALSE(level->IsRelaxVariant());
        ASSERT_NE(level->GetThumbnailImage(), nullptr) << level->GetPath();
        EXPECT_EQ(level->GetThumbnailImage()->GetWidth(), 256);
    }
    // Clearing drops every level's picture.
    mission->ClearLevelThumbnails();
    EXPECT_EQ(mission->GetLevel(0)->GetThumbnailImage(), nullptr);
}

TEST(BoardThumbnail, CreatingThumbnailsAsksFirstAndACancelChangesNothing)
{
    BoardApp app;
    auto& platform = *static_cast<TestPlatform*>(app.mPlatform);
    // The queued answer 2 is what the platform returns to the one box CreateThumbnails shows; with
    // it gThumbnailMode stays 0.
    platform.mBoxAnswers.push_back(2);
    gThumbnailMode = 0;
    LevelParser parser;
    parser.CreateThumbnails(3);
    ASSERT_EQ(platform.mBoxes.size(), 1u);
    EXPECT_EQ(platform.mBoxes[0].mTitle, "Create Thumbnails?");
    EXPECT_EQ(platform.mBoxes[0].mText, "Create debug thumbnails?");
    EXPECT_EQ(gThumbnailMode, 0);
}

// The award's three game buttons have no label: each shows its icon where
// the label would stand, its bottom on the label's baseline.
TEST(BoardButtons, IconsStandOnTheLabelsBaseline)
{
    SkinTestApp app;
    FixedFont font; // ascent 10, ascent padding 2
    MemoryImage face(nullptr);
    // The button face has three rows of 56 pixels over 168.
    face.Create(240, 168); // three rows of 56
    face.mRows = 3;
    MemoryImage icon(nullptr);
    icon.Create(20, 8);
    uint32_t* bits = icon.GetBits();
    std::fill(bits, bits + 20 * 8, 0xFFFF0000u);
    icon.BitsChanged();
    Image** const slots[] = {&IMAGE_UI_DIALOG_BUTTON_BIG, &IMAGE_LEVELUP_BUTTON_ICON_WATCHREPLAY,
                             &IMAGE_LEVELUP_BUTTON_ICON_CONTINUE, &IMAGE_LEVELUP_BUTTON_ICON_REPLAYLEVEL};
    // The four image slots and the font are global; they are saved here and put back after the
    // board is gone.
    Image* const saved[] = {*slots[0], *slots[1], *slots[2], *slots[3]};
    Font* const savedFont = FONT_ACME_NORMAL_SHADOW;
    *slots[0] = &face;
    for (int i = 1; i < 4; ++i)
        *slots[i] = &icon;
    FONT_ACME_NORMAL_SHADOW = &font;
    {
        // The board is scoped so it is destroyed before the globals it read are restored.
        Board board(nullptr);
        for (int id : {Board::kReplayButton, Board::kNextLevelButton, Board::kRestartButton})
        {
            SCOPED_TRACE(id);
            auto* button = dynamic_cast<DialogButton*>(board.GetGameButton(id));
            ASSERT_NE(button, nullptr);
            ASSERT_EQ(button->mIcon, &icon);
            const std::vector<uint32_t> pixels = GameTest::DrawAlone(button);
            int bottom = -1;
            // Red where the icon lies (a blend may write 255 as 254).
            for (int y = 0; y < button->mHeight; ++y)
                for (int x = 0; x < button->mWidth; ++x)
                    if ((pixels[size_t(y) * size_t(button->mWidth) + size_t(x)] & 0xF0FFFFu) == 0xF00000u)
                        bottom = y;
            Font* drawn = button->mFont;
            ASSERT_NE(drawn, nullptr);
            const int ascent = drawn->GetAscent();
            // With the fixed font's ascent 10 and padding 2, ascent / 6 is 1, so a button 56 high
            // gives (56 + 10 - 1 - 2 - 1) / 2 = 31 plus the text offset.
            const int baseline =
                (button->mHeight + ascent - ascent / 6 - drawn->GetAscentPadding() - 1) / 2 + button->mTextOffsetY;
            // The icon's lowest red row lies one above the baseline, so its bottom edge sits on
            // it.
            EXPECT_EQ(bottom, baseline - 1);
        }
    }
    // Puts every global image and the font back, so later tests see the real resources.
    for (int i = 0; i < 4; ++i)
        *slots[i] = saved[i];
    FONT_ACME_NORMAL_SHADOW = savedFont;
}
