// Aiming on a real board and paddle: the mouse point (with the band of the
// centre schemes and its warp), the arrow keys, the wheel, transitions, and
// the game pad's arithmetic. No clock is involved: each call is one step.
#include "GameLogicBench.h"
#include "play/GamePad.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

// Indices into the widget manager's key-down table, written through the bench's SetKey; the
// keyboard aiming reads these entries.
constexpr int kKeyShift = 16;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;

// The raw (window) position a logical point warps the mouse to.
std::pair<int, int> RawOf(WidgetManager* manager, int x, int y)
{
    // LogicalToMouse rewrites the copies of x and y in place, so the expected warp target comes
    // from the manager's own mapping rather than from hard-coded window numbers.
    manager->LogicalToMouse(x, y);
    return {x, y};
}

// Reads the raw position last stored in the manager. A warp overwrites it, and the tests preset it
// to a sentinel so they can tell when no warp happened.
std::pair<int, int> RawMouse(WidgetManager* manager)
{
    return {manager->mRawMouseX, manager->mRawMouseY};
}

}

TEST(GameLogicAim, CentreSchemeKeepsTheMouseInItsBand)
{
    // One mouse point per case. setting is the aiming-radius value the logic reads as its mouse
    // speed, and aimX, aimY is where the point should end up after clamping into the band around
    // the screen centre (512, 384).
    struct Case
    {
        int setting;
        int mouseX, mouseY;
        bool warps;
        int aimX, aimY; // the point the angle is taken at
    };
    // Setting 0 keeps the distance from the centre between 140 and 180. So 562,384 (50 px out) is
    // pushed to 652, and 812 (300 px out) is pulled back to 692. The diagonal 542,424 has offset
    // (30, 40) and length 50; it is scaled by 2.8 to (84, 112) and lands on 596,496. Settings 2
    // and 9 cap the distance at 140, and setting 4 caps it at 50.
    const Case cases[] = {
        {0, 562, 384, true, 652, 384},  // 50 px out to 140
        {0, 812, 384, true, 692, 384},  // 300 px in to 180
        {0, 542, 424, true, 596, 496},  // 50 px on a diagonal
        {0, 512, 544, false, 512, 544}, // 160: inside the band
        {2, 512, 384, false, 512, 384}, // the exact centre, band 0..140
        {4, 512, 284, true, 512, 334},  // 100 in to 50
        {9, 812, 384, true, 652, 384},  // an unknown setting: 0..140
    };
    for (const Case& c : cases)
    {
        // A fresh bench per case, so the event list and the paddle's target start from the same
        // state each time.
        GameLogicBench bench;
        bench.mLogic->mScheme = 8;
        bench.mLogic->mAimingRadius = c.setting;
        bench.SetMouse(c.mouseX, c.mouseY);
        // A negative sentinel outside the window. If AimByMouse leaves it in place, no warp
        // happened.
        const std::pair<int, int> rawBefore(-77, -77);
        bench.Manager()->mRawMouseX = rawBefore.first;
        bench.Manager()->mRawMouseY = rawBefore.second;
        bench.mLogic->AimByMouse();
        if (c.warps)
            EXPECT_EQ(RawMouse(bench.Manager()), RawOf(bench.Manager(), c.aimX, c.aimY)) << c.mouseX << "," << c.mouseY;
        else
            EXPECT_EQ(RawMouse(bench.Manager()), rawBefore) << c.mouseX << "," << c.mouseY;
        // The expected angle is taken at the clamped point with scheme 8 and compared exactly. The
        // logic must therefore aim at the same clamped coordinates, not at the raw mouse point.
        float angle = bench.mPaddle->AngleFromMouse(c.aimX, c.aimY, 8);
        if (angle == 0.0f)
            continue; // the paddle's start target: no event
        // Any other angle differs from the start target and yields exactly one kTargetAngle event,
        // which RecordingLogic forwards so that it also reaches the paddle.
        ASSERT_EQ(bench.mLogic->mEvents.size(), 1u) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(bench.mLogic->mEvents[0].mType, ReplayEvent::kTargetAngle);
        EXPECT_EQ(bench.mLogic->mEvents[0].mA, angle);
        EXPECT_EQ(bench.mPaddle->GetTargetAngle(), angle);
    }
}

// A paused board takes away control, so the band and the warp are skipped. The point still aims,
// here at 562,384 unclamped, although setting 0 would have pushed it out to 652.
TEST(GameLogicAim, WithoutControlTheUnclampedPointAims)
{
    GameLogicBench bench;
    bench.mLogic->mScheme = 8;
    bench.mLogic->mAimingRadius = 0;
    bench.mBoard->SetPaused(true, false);
    bench.SetMouse(562, 384);
    bench.Manager()->mRawMouseX = -5;
    bench.mLogic->AimByMouse();
    EXPECT_EQ(bench.Manager()->mRawMouseX, -5) << "no warp";
    ASSERT_EQ(bench.mLogic->mEvents.size(), 1u);
    EXPECT_EQ(bench.mLogic->mEvents[0].mA, bench.mPaddle->AngleFromMouse(562, 384, 8));
}

// An angle equal to the current target emits nothing: five calls at one point give one event, and
// only a new point adds a second.
TEST(GameLogicAim, AnUnchangedAngleEmitsNothing)
{
    GameLogicBench bench;
    bench.SetMouse(700, 200);
    for (int i = 0; i < 5; ++i)
        bench.mLogic->AimByMouse();
    EXPECT_EQ(bench.CountEvents(ReplayEvent::kTargetAngle), 1);
    bench.SetMouse(300, 600);
    bench.mLogic->AimByMouse();
    EXPECT_EQ(bench.CountEvents(ReplayEvent::kTargetAngle), 2);
}

TEST(GameLogicAim, MouseAimingStandsStillWhenItMustNot)
{
    struct Case
    {
        const char* name;
        int scheme;
        bool playback;
    };
    // Going by the case names, scheme 0 is a keyboard scheme, scheme 10 a pad scheme, and in the
    // third case a playing replay drives the paddle; in each case the mouse at 700,200 must
    // produce no event.
    const Case cases[] = {{"keyboard scheme 0", 0, false}, {"pad scheme 10", 10, false}, {"playback", 6, true}};
    for (const Case& c : cases)
    {
        GameLogicBench bench;
        bench.mLogic->mScheme = c.scheme;
        if (c.playback)
            bench.Replays()->mMode = ReplayControl::kPlaying;
        bench.SetMouse(700, 200);
        bench.mLogic->AimByMouse();
        EXPECT_TRUE(bench.mLogic->mEvents.empty()) << c.name;
    }
}

TEST(GameLogicAim, ArrowKeysTurnByASteadyStep)
{
    struct Case
    {
        bool left, right, shift;
        int events;
        float turn;
    };
    // Left turns by +0.02 and right by -0.02. With both held, left wins; Shift multiplies the step
    // by four to 0.08; Shift alone turns nothing.
    const Case cases[] = {
        {true, false, false, 1, 0.02f}, {false, true, false, 1, -0.02f}, {true, true, false, 1, 0.02f},
        {true, true, true, 1, 0.08f},   {false, true, true, 1, -0.08f},  {false, false, true, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        GameLogicBench bench;
        bench.SetKey(kKeyLeft, c.left);
        bench.SetKey(kKeyRight, c.right);
        bench.SetKey(kKeyShift, c.shift);
        bench.mLogic->AimByKeyboard();
        ASSERT_EQ(static_cast<int>(bench.mLogic->mEvents.size()), c.events);
        if (c.events == 1)
        {
            EXPECT_EQ(bench.mLogic->mEvents[0].mType, ReplayEvent::kRotatePaddle);
            EXPECT_FLOAT_EQ(bench.mLogic->mEvents[0].mA, c.turn);
            // A keyboard turn also restarts the board's mouse-settle count at its full length.
            EXPECT_EQ(bench.mBoard->GetMouseSettle(), Board::kMouseSettleUpdates);
        }
    }
    // Without control the keys do nothing.
    GameLogicBench bench;
    bench.SetKey(kKeyLeft, true);
    bench.mBoard->SetPaused(true, false);
    bench.mLogic->AimByKeyboard();
    EXPECT_TRUE(bench.mLogic->mEvents.empty());
}

TEST(GameLogicAim, WheelTurnsAndPausesMouseAimingUntilAMoveOrPress)
{
    // Runs once with normal and once with fine aim; for a wheel delta of 2, fine aim shrinks the
    // turn from 0.005 to 0.002.
    for (bool fine : {false, true})
    {
        GameLogicBench bench;
        bench.mPaddle->SetFineAim(fine);
        bench.SetMouse(700, 200);
        bench.mLogic->MouseWheel(2);
        ASSERT_EQ(bench.mLogic->mEvents.size(), 1u);
        EXPECT_EQ(bench.mLogic->mEvents[0].mType, ReplayEvent::kRotatePaddle);
        EXPECT_FLOAT_EQ(bench.mLogic->mEvents[0].mA, fine ? 0.002f : 0.005f);
        // SetMouse only writes the manager's fields and sends no move, so the wheel's hold on
        // mouse aiming is still in place here.
        bench.mLogic->AimByMouse();
        EXPECT_EQ(bench.mLogic->mEvents.size(), 1u) << "mouse aiming waits";
        // Either a real MouseMove or a button press releases the hold; the next AimByMouse then
        // emits its one target event.
        if (fine)
            bench.mLogic->MouseDown(7); // a press of no action also ends the wait
        else
            bench.mLogic->MouseMove(700, 200);
        bench.mLogic->AimByMouse();
        EXPECT_EQ(bench.CountEvents(ReplayEvent::kTargetAngle), 1);
    }
}

TEST(GameLogicAim, DuringATransitionTheTargetIsSetWithoutAnEvent)
{
    GameLogicBench bench;
    // CountedTransition(3) returns true from its third Update, when its count reaches zero.
    bench.mLogic->SetTransition(new CountedTransition(3));
    bench.SetMouse(700, 200);
    bench.mLogic->AimByMouse();
    EXPECT_TRUE(bench.mLogic->mEvents.empty());
    // Scheme 6 is RecordingLogic's default, so the target equals the raw point's angle. The empty
    // event list means nothing would be recorded.
    EXPECT_EQ(bench.mPaddle->GetTargetAngle(), bench.mPaddle->AngleFromMouse(700, 200, 6));

    // The step advances the transition instead of the level; the last step
    // ends it.
    const int before = bench.mLevel->GetUpdateCount();
    // Updates one to three drive the transition and end it on the third; the level's update count
    // stays put until the fourth call.
    bench.mLogic->Update();
    bench.mLogic->Update();
    EXPECT_TRUE(bench.mLogic->HasTransition());
    bench.mLogic->Update();
    EXPECT_FALSE(bench.mLogic->HasTransition());
    EXPECT_EQ(bench.mLevel->GetUpdateCount(), before);
    bench.mLogic->Update();
    EXPECT_EQ(bench.mLevel->GetUpdateCount(), before + 1);
}

TEST(GamePad, DeadZoneAndEdges)
{
    struct Case
    {
        int value, deadZone;
        float result;
    };
    // ApplyDeadZone maps stick values to -1..1. Anything within the dead zone gives 0; beyond it,
    // the excess is divided by the remaining range. So 32767 gives (32767-8000)/24768, 8001 gives
    // 1/24768, and with no dead zone 100 gives 100/32768.
    const Case cases[] = {{0, 8000, 0.0f},           {8000, 8000, 0.0f},    {-8000, 8000, 0.0f},
                          {32767, 8000, 24767.0f / 24768.0f}, {-32768, 8000, -1.0f}, {8001, 8000, 1.0f / 24768.0f},
                          {100, 0, 100.0f / 32768.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GamePad::ApplyDeadZone(c.value, c.deadZone), c.result) << c.value;

    GamePad pad;
    // A fresh pad polls to 0 and stays disconnected here. Pressed ignores held buttons until
    // mConnected is set.
    EXPECT_EQ(pad.Update(), 0);
    EXPECT_FALSE(pad.mConnected);
    pad.mNow.mButtons = GamePad::kA;
    EXPECT_FALSE(pad.Pressed(GamePad::kA)) << "disconnected";
    pad.mConnected = true;
    EXPECT_TRUE(pad.Pressed(GamePad::kA));
    EXPECT_TRUE(pad.AnyHeld(GamePad::kA | GamePad::kB));
    EXPECT_FALSE(pad.AllHeld(GamePad::kA | GamePad::kB));
    // Pressed needs the button down now and up in the previous state, so a button held across
    // polls does not count as pressed again.
    pad.mPrevious.mButtons = GamePad::kA;
    EXPECT_FALSE(pad.Pressed(GamePad::kA)) << "held since the last poll";
    // The trigger counts as pressed when it rises from 29 to 30, and not when it stays at 30.
    pad.mNow.mLeftTrigger = 30;
    pad.mPrevious.mLeftTrigger = 29;
    EXPECT_TRUE(pad.LeftTriggerPressed());
    pad.mPrevious.mLeftTrigger = 30;
    EXPECT_FALSE(pad.LeftTriggerPressed());
    pad.Clear();
    EXPECT_FALSE(pad.mConnected);
    EXPECT_EQ(pad.mNow.mButtons, 0);
}

TEST(GameLogicAim, GamePadTurnsByTriggersCubed)
{
    GameLogicBench bench;
    GamePad pad;
    pad.mConnected = true;
    // The pad hook is static and points at a local, so the test clears it at the end before the
    // pad goes out of scope.
    GameLogic::sHooks.mGamePad = &pad;
    bench.mLogic->mScheme = 0;
    bench.Manager()->mLastMouseX = 0;
    // The settle count of the board runs out first.
    while (bench.mBoard->GetMouseSettle() > 0)
        bench.mBoard->Update();
    bench.mLogic->mEvents.clear();
    // A full left trigger with B held turns the paddle by 0.2 in one step.
    pad.mNow.mLeftTrigger = 255;
    pad.mNow.mButtons = GamePad::kB;
    bench.mLogic->AimByGamePad();
    ASSERT_EQ(bench.mLogic->mEvents.size(), 1u);
    EXPECT_EQ(bench.mLogic->mEvents[0].mType, ReplayEvent::kRotatePaddle);
    EXPECT_FLOAT_EQ(bench.mLogic->mEvents[0].mA, 0.2f);
    // Released with the paddle still turning: one stop at its rotation.
    pad.mNow = GamePad::State();
    bench.mLogic->mEvents.clear();
    bench.mLogic->AimByGamePad();
    ASSERT_EQ(bench.mLogic->mEvents.size(), 1u);
    EXPECT_EQ(bench.mLogic->mEvents[0].mType, ReplayEvent::kTargetAngle);
    // The stop is a target at the paddle's current rotation, so the paddle halts where it is.
    EXPECT_EQ(bench.mLogic->mEvents[0].mA, bench.mPaddle->GetRotation());
    GameLogic::sHooks.mGamePad = nullptr;
}
