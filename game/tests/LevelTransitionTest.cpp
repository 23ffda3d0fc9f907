// The level transition between rounds and the mission start slide: their
// timing, the paddle's flight and size, the particles carried along, the
// slide table and the titles.
#include "play/LevelTransition.h"
#include "DisplayBench.h"
#include "StringTableScope.h"
#include "effects/BeginMissionTransition.h"
#include "effects/IntroText.h"
#include "effects/ParticleMgr.h"
#include "effects/SparkleParticle.h"
#include "graphics/Graphics.h"
#include "scenery/BackgroundMgr.h"
#include "tests/support/CallLogImage.h"
#include "tests/support/FixedFont.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

// Single-precision pi for the rotation cases; the wrapped angles are compared within 1e-4, so how
// pi rounds in a float does not decide any case.
constexpr float kPi = 3.1415927f;

// Runs the transition to its end; the number of updates it took.
int RunToEnd(GameTransition& transition)
{
    int updates = 0;
    // The cap of 100000 keeps a transition that never reports done from hanging the test; the
    // caller then gets 100000 back and its own count check fails.
    while (updates < 100000)
    {
        // Counting before Update makes the result include the update that returned true, so a
        // transition done on its third Update gives 3.
        ++updates;
        if (transition.Update())
            break;
    }
    return updates;
}

}

TEST(LevelTransition, LastsSeventyUpdatesAfterItsDelay)
{
    // Delays 0 and 30 show that the delay only shifts the run: both must end after delay + 70
    // updates, with scrolling first seen at delay + 6.
    for (int delay : {0, 30})
    {
        MissionBench bench(GameLogic::kModeMission);
        bench.mLogic->BuildRounds({120, 120});
        // The scroll is set to a known 0 first, so ending at exactly 1.0 means one screen was
        // scrolled.
        BackgroundMgr::SetScrollY(0.0f);
        RefPtr<LevelTransition> transition(
            new LevelTransition(bench.mLogic.Get(), bench.mLogic->mRounds[1].Get()));
        transition->SetVertical(1.0f);
        transition->SetDelay(delay);
        int firstScroll = 0;
        int updates = 0;
        // The cap of 1000 updates keeps a stuck transition from looping forever; the count check
        // then fails instead.
        while (updates < 1000)
        {
            ++updates;
            bool done = transition->Update();
            // The firstScroll == 0 guard records only the first update with a positive scroll
            // step; later updates cannot overwrite it.
            if (firstScroll == 0 && transition->GetScrollStep() > 0)
                firstScroll = updates;
            if (done)
                break;
        }
        EXPECT_EQ(updates, delay + 70) << delay;
        EXPECT_EQ(firstScroll, delay + 6) << "the levels start moving 5 updates into the flight";
        EXPECT_EQ(transition->GetScrollStep(), LevelTransition::kScrollSteps);
        EXPECT_EQ(transition->GetPaddleStep(), LevelTransition::kPaddleSteps);
        EXPECT_FLOAT_EQ(BackgroundMgr::GetScrollY(), 1.0f) << "one screen further";
        Paddle* paddle = bench.mLogic->mRounds[1]->GetPaddle();
        EXPECT_TRUE(paddle->IsVisible());
        EXPECT_TRUE(paddle->IsRotationEnabled());
        EXPECT_EQ(transition->GetNewLevel(), bench.mLogic->mRounds[1].Get());
    }
    // The background scroll is global and outlives the bench, so each test that moves it puts it
    // back to 0 before ending.
    BackgroundMgr::SetScrollY(0.0f);
}

TEST(LevelTransition, PaddleResizesOnlyWhenTheSizesDiffer)
{
    struct Case
    {
        int from, to;
        int firstResize; // update in which the old paddle starts resizing; 0 never
    };
    // Each case gives the two round sizes and the update in which the old paddle's grow animation
    // is first seen above 0.
    const Case cases[] = {
        {120, 120, 0},
        {120, 200, 11}, // growing: early in the flight
        {200, 120, 46}, // shrinking: in its second half
    };
    for (const Case& c : cases)
    {
        MissionBench bench(GameLogic::kModeMission);
        bench.mLogic->BuildRounds({c.from, c.to});
        Paddle* old = bench.mLogic->mRounds[0]->GetPaddle();
        RefPtr<LevelTransition> transition(
            new LevelTransition(bench.mLogic.Get(), bench.mLogic->mRounds[1].Get()));
        int first = 0;
        // Seventy updates is the full run measured in the first test, so the final radius check
        // sees the finished flight.
        for (int update = 1; update <= 70; ++update)
        {
            transition->Update();
            // Equal sizes must keep the grow animation at 0 through all 70 updates, which leaves
            // first at 0.
            if (first == 0 && old->GetGrowAnim() > 0.0f)
                first = update;
        }
        EXPECT_EQ(first, c.firstResize) << c.from << " to " << c.to;
        if (c.from != c.to)
        {
            EXPECT_EQ(old->GetRadius(), c.to) << "the flown paddle ends at the new size";
        }
    }
    BackgroundMgr::SetScrollY(0.0f);
}

TEST(LevelTransition, OldPaddleAngleTurnsTheShortWay)
{
    struct Case
    {
        float angle, wrapped;
    };
    // Each input angle is expected to come out in (-pi, pi] after construction; for example 2pi -
    // 0.05 becomes -0.05 instead of staying near a whole turn.
    const Case cases[] = {
        {kPi - 0.01f, kPi - 0.01f},              // just below pi: kept
        {kPi - 0.01f + 2.0f * kPi, kPi - 0.01f}, // a whole turn more
        {-(kPi - 0.01f) - 4.0f * kPi, -(kPi - 0.01f)},
        {2.0f * kPi - 0.05f, -0.05f}, // nearly a turn: just below 0
    };
    for (const Case& c : cases)
    {
        MissionBench bench(GameLogic::kModeMission);
        bench.mLogic->BuildRounds({120, 120});
        Paddle* old = bench.mLogic->mRounds[0]->GetPaddle();
        old->SetRotation(c.angle);
        RefPtr<LevelTransition> transition(
            new LevelTransition(bench.mLogic.Get(), bench.mLogic->mRounds[1].Get()));
        // The check runs right after construction with no Update, so the wrap is expected from the
        // constructor alone.
        EXPECT_NEAR(old->GetRotation(), c.wrapped, 1e-4f) << c.angle;
        EXPECT_GT(old->GetRotation(), -kPi);
        EXPECT_LE(old->GetRotation(), kPi);
    }
}

TEST(LevelTransition, CarriesTheBoardsParticlesOnlyWhenThereAreAny)
{
    for (bool withParticle : {false, true})
    {
        MissionBench bench(GameLogic::kModeMission);
        bench.mLogic->BuildRounds({120, 120});
        ParticleSystem* before = bench.mBoard->GetParticles();
        ASSERT_NE(before, nullptr);
        // Clear(0) empties the board's manager, so the case without a particle really starts with
        // none.
        before->Clear(0);
        if (withParticle)
            before->AddParticle(new SparkleParticle(100.0f, 100.0f));
        RefPtr<LevelTransition> transition(
            new LevelTransition(bench.mLogic.Get(), bench.mLogic->mRounds[1].Get()));
        for (int update = 0; update < 7; ++update)
            transition->Update();
        // With a particle, the transition is expected to hold the very same manager and the board
        // a new, empty one; with none, nothing is kept and the board keeps its own.
        if (withParticle)
        {
            EXPECT_EQ(transition->GetKeptParticles(), before);
            EXPECT_NE(bench.mBoard->GetParticles(), before);
            EXPECT_TRUE(bench.mBoard->GetParticles()->IsEmpty());
        }
        else
        {
            EXPECT_EQ(transition->GetKeptParticles(), nullptr);
            EXPECT_EQ(bench.mBoard->GetParticles(), before) << "an empty manager stays";
        }
    }
    BackgroundMgr::SetScrollY(0.0f);
}

TEST(BeginMissionTransition, StartPositionByRounds)
{
    struct Case
    {
        int rounds;
        float start;       // screens above the first round
        int topmostOffset; // design pixels from the screen top to the topmost round
    };
    // Worked through the check below: 1 round gives 13/6 × 768 = 1664; 2 rounds give 1664 − 768 =
    // 896; 4 rounds give 19/6 × 768 − 3 × 768 = 2432 − 2304 = 128.
    const Case cases[] = {
        {1, 13.0f / 6.0f, 1664}, // two screens above it
        {2, 13.0f / 6.0f, 896},  // one screen above it
        {3, 13.0f / 6.0f, 128},  {4, 19.0f / 6.0f, 128}, {6, 31.0f / 6.0f, 128},
    };
    for (const Case& c : cases)
    {
        const float start = BeginMissionTransition::StartPosition(c.rounds);
        EXPECT_FLOAT_EQ(start, c.start) << c.rounds;
        // The offset is the start position in pixels, at 768 per screen, less the screens taken by
        // the rounds below the topmost.
        const float offset = start * 768.0f - 768.0f * static_cast<float>(c.rounds - 1);
        EXPECT_NEAR(offset, static_cast<float>(c.topmostOffset), 0.01f) << c.rounds;
    }
}

TEST(BeginMissionTransition, SlideNeverStallsAndEndsAtZero)
{
    for (int rounds : {1, 2, 3, 4, 8})
    {
        // SlideStep changes position and speed through its references and returns false once the
        // slide has finished.
        float position = BeginMissionTransition::StartPosition(rounds);
        float speed = 0.0f;
        int steps = 0;
        bool moving = true;
        while (moving && steps < 100000)
        {
            const float before = position;
            moving = BeginMissionTransition::SlideStep(position, speed);
            ++steps;
            // Speed is negative while moving down; it may reach −0.025 (a fortieth of a screen)
            // but no further, with 1e-7 of float slack.
            EXPECT_GE(speed, -0.025f - 1e-7f) << "at most 1/40 of a screen an update";
            EXPECT_GE(position, 0.0f);
            // The minimum step of 1/600 is checked only in the last half screen and only while
            // moving, because the final step that lands on 0 may be shorter.
            if (before < 0.5f && moving)
            {
                EXPECT_GE(before - position, 1.0f / 600.0f - 1e-6f) << "near the end still 1/600 a step";
            }
        }
        EXPECT_FALSE(moving) << rounds;
        EXPECT_EQ(position, 0.0f) << "the slide ends exactly at the first round";
        // The minimum step and the speed limit together keep even 8 rounds well under 2000 steps.
        EXPECT_LT(steps, 2000) << rounds;
    }
}

TEST(BeginMissionTransition, HoldsThenSlidesThenShowsThePaddles)
{
    struct Case
    {
        int mode, hold;
    };
    // The hold lasts 10 updates in a challenge and 20 in a mission.
    const Case cases[] = {{GameLogic::kModeChallenge, 10}, {GameLogic::kModeMission, 20}};
    for (const Case& c : cases)
    {
        MissionBench bench(c.mode);
        bench.mLogic->SetMission(3, 5, 7, {2, 2, 2});
        bench.mLogic->BuildRounds({120, 120, 120});
        RefPtr<BeginMissionTransition> transition(new BeginMissionTransition(bench.mLogic.Get()));
        EXPECT_EQ(transition->GetHold(), c.hold);
        EXPECT_EQ(transition->GetTotal(), c.hold + transition->GetSlideSteps());
        // Construction alone already puts the scroll at the start position for three rounds, 13/6
        // screens.
        EXPECT_FLOAT_EQ(BackgroundMgr::GetScrollY(), 13.0f / 6.0f);
        for (auto& level : bench.mLogic->mRounds)
            EXPECT_FALSE(level->GetPaddle()->IsVisible());
        // Nothing moves while the hold lasts.
        for (int i = 0; i < c.hold; ++i)
            ASSERT_FALSE(transition->Update());
        EXPECT_FLOAT_EQ(transition->GetPosition(), 13.0f / 6.0f);
        // RunToEnd counts only the updates after the hold, so adding the hold gives the full run,
        // expected to equal hold + slide steps.
        int updates = c.hold + RunToEnd(*transition);
        EXPECT_EQ(updates, transition->GetTotal()) << c.mode;
        EXPECT_EQ(BackgroundMgr::GetScrollY(), 0.0f);
        for (auto& level : bench.mLogic->mRounds)
        {
            EXPECT_TRUE(level->GetPaddle()->IsVisible());
            EXPECT_TRUE(level->GetPaddle()->IsRotationEnabled());
            EXPECT_EQ(level->GetPaddle()->GetDrawScale(), 1.0f);
        }
    }
    BackgroundMgr::SetScrollY(0.0f);
}

TEST(BeginMissionTransition, TitlesOnlyInAdventureMissionsAndOnce)
{
    for (int mode : {GameLogic::kModeMission, GameLogic::kModeChallenge})
    {
        MissionBench bench(mode);
        bench.mLogic->SetMission(3, 5, 7, {2, 2, 2});
        bench.mLogic->BuildRounds({120, 120, 120});
        ParticleSystem* particles = bench.mBoard->GetParticles();
        particles->Clear(0);
        RefPtr<BeginMissionTransition> transition(new BeginMissionTransition(bench.mLogic.Get()));
        // The titles are asked for after the full run; a mission is expected to add two intro
        // texts, a challenge none, and a second call none more.
        RunToEnd(*transition);
        transition->ShowTitles();
        const int expected = mode == GameLogic::kModeMission ? 2 : 0;
        EXPECT_EQ(particles->CountById(kParticleIdIntroText), expected) << mode;
        EXPECT_EQ(transition->AreTitlesShown(), mode == GameLogic::kModeMission);
    }
    BackgroundMgr::SetScrollY(0.0f);
}

TEST(BeginMissionTransition, TitlesRiseAtMostThirtyPixelsOverOrbs)
{
    // Title texts of 9 characters (90 pixels in the fixed font), lines of
    // 14: the second line's bottom is at 40 + 14 - 3 + 14 = 65.
    StringTableScope table({{752, {"Amberford", ""}}, {753, {"Old Walls", ""}}}, 760);
    FixedFont first;
    FixedFont second;
    // Fonts 42 and 40 are swapped for fixed fonts through their global slots, so text widths and
    // line heights are known; the old ones are put back after the cases.
    Font** firstRef = GetFontRefById(42);
    Font** secondRef = GetFontRefById(40);
    ASSERT_NE(firstRef, nullptr);
    ASSERT_NE(secondRef, nullptr);
    Font* oldFirst = *firstRef;
    Font* oldSecond = *secondRef;
    *firstRef = &first;
    *secondRef = &second;
    struct Case
    {
        float minX, maxX, minY, maxY; // the orb's box, physics units
        float lift;
    };
    const Case cases[] = {
        {390.0f, 410.0f, 55.0f / 1.28f, 80.0f, 10.0f}, // its top at 55: up by 10
        {390.0f, 410.0f, 5.0f, 80.0f, 30.0f},          // far in: at most 30
        {390.0f, 410.0f, 70.0f / 1.28f, 90.0f, 0.0f},  // below the titles
        {600.0f, 640.0f, 5.0f, 80.0f, 0.0f},           // beside them
        {390.0f, 410.0f, 200.0f, 240.0f, 0.0f},        // below row 199
        {390.0f, 410.0f, -40.0f, 0.0f, 0.0f},          // above the screen
    };
    // Each case places a WaterBall's box on the first round. The y values are divided by 1.28 so
    // the box top lands on a round pixel row; for example 55 / 1.28 is row 55.
    for (const Case& c : cases)
    {
        MissionBench bench(GameLogic::kModeMission);
        bench.mLogic->SetMission(3, 5, 7, {2, 2, 2});
        bench.mLogic->BuildRounds({120, 120, 120});
        RefPtr<WaterBall> orb(new WaterBall());
        bench.mLogic->mRounds[0]->AddObject(orb.Get());
        orb->mMinX = c.minX;
        orb->mMaxX = c.maxX;
        orb->mMinY = c.minY;
        orb->mMaxY = c.maxY;
        ParticleSystem* particles = bench.mBoard->GetParticles();
        particles->Clear(0);
        RefPtr<BeginMissionTransition> transition(new BeginMissionTransition(bench.mLogic.Get()));
        transition->ShowTitles();
        ASSERT_EQ(particles->GetCount(), 2);
        auto* top = dynamic_cast<IntroText*>(particles->GetParticle(0));
        auto* bottom = dynamic_cast<IntroText*>(particles->GetParticle(1));
        ASSERT_NE(top, nullptr);
        ASSERT_NE(bottom, nullptr);
        EXPECT_EQ(top->mText.ToStdString(), "Amberford");
        // The titles' bottom row is 65, so an orb top at 55 lifts them by 10. A top at 5 units
        // (row 6.4) would need 58.6 but is capped at 30, leaving the top title at 10 and the
        // bottom at 21.
        EXPECT_NEAR(top->mY, 40.0f - c.lift, 0.01f) << c.minY;
        EXPECT_NEAR(bottom->mY, 51.0f - c.lift, 0.01f) << c.minY;
        // A lift moves the titles only vertically; x stays at the screen centre.
        EXPECT_EQ(top->mX, 512.0f);
        particles->Clear(0);
    }
    *firstRef = oldFirst;
    *secondRef = oldSecond;
    BackgroundMgr::SetScrollY(0.0f);
}

// Drawing a running transition puts the flown paddle back as it was: its
// place, its angle (turned the short way towards 0 only for the draw), its
// scale and its visibility.
TEST(LevelTransition, DrawingLeavesThePaddlesAsTheyWere)
{
    MissionBench bench(GameLogic::kModeMission);
    bench.mLogic->BuildRounds({120, 160});
    Paddle* old = bench.mLogic->mRounds[0]->GetPaddle();
    Paddle* next = bench.mLogic->mRounds[1]->GetPaddle();
    // Moving the new paddle elsewhere and setting the old one near pi make any position or angle
    // change left behind by Draw show up in the checks.
    Vec2 elsewhere(250.0f, 320.0f);
    next->SetPosition(&elsewhere);
    old->SetRotation(kPi - 0.01f);
    RefPtr<LevelTransition> transition(
        new LevelTransition(bench.mLogic.Get(), bench.mLogic->mRounds[1].Get()));
    CallLog::CallLogImage log(1024, 768);
    for (int update = 1; update <= 70; ++update)
    {
        transition->Update();
        const Vec2 before = old->GetPosition();
        const float angle = old->GetRotation();
        const bool visible = old->IsVisible();
        // Each draw gets a fresh Graphics on the same log image.
        Graphics g(&log);
        transition->Draw(&g);
        EXPECT_EQ(old->GetPosition().x, before.x) << update;
        EXPECT_EQ(old->GetPosition().y, before.y) << update;
        EXPECT_EQ(old->GetRotation(), angle) << update;
        EXPECT_EQ(old->GetDrawScale(), 1.0f) << update;
        EXPECT_EQ(old->IsVisible(), visible) << update;
        // Updates 1 to 69 are mid-flight: both paddles are expected hidden, and only the 70th
        // update shows the new one.
        if (update >= 1 && update < 70)
        {
            EXPECT_FALSE(old->IsVisible()) << "flying: drawn by the transition only";
            EXPECT_FALSE(next->IsVisible()) << "the new paddle waits for the flight's end";
        }
    }
    EXPECT_TRUE(next->IsVisible());
    BackgroundMgr::SetScrollY(0.0f);
}

TEST(BeginMissionTransition, DrawingFliesThePaddleInWithoutMovingIt)
{
    MissionBench bench(GameLogic::kModeMission);
    bench.mLogic->SetMission(3, 5, 7, {2, 2, 2});
    bench.mLogic->BuildRounds({120, 120, 120});
    bench.mLogic->mScheme = 4; // a mouse scheme: the paddle is aimed first
    Paddle* paddle = bench.mLogic->mRounds[0]->GetPaddle();
    RefPtr<BeginMissionTransition> transition(new BeginMissionTransition(bench.mLogic.Get()));
    CallLog::CallLogImage log(1024, 768);
    bool running = true;
    int updates = 0;
    while (running && updates < 10000)
    {
        // Update returning true ends the loop, but the negation lets Draw still run once after
        // that final update.
        running = !transition->Update();
        ++updates;
        const Vec2 before = paddle->GetPosition();
        const bool visible = paddle->IsVisible();
        Graphics g(&log);
        transition->Draw(&g);
        EXPECT_EQ(paddle->GetPosition().x, before.x);
        EXPECT_EQ(paddle->GetPosition().y, before.y);
        EXPECT_EQ(paddle->IsVisible(), visible);
        EXPECT_EQ(paddle->GetDrawScale(), 1.0f);
    }
    // The count includes the final update that returned true, so it equals GetTotal.
    EXPECT_EQ(updates, transition->GetTotal());
    EXPECT_TRUE(paddle->IsVisible());
    BackgroundMgr::SetScrollY(0.0f);
}
