/*
 * Drives a paddle through its power-ups update by update and checks the timelines: the tractor
 * beam's growth and fade, grow-paddle and eased size changes, bullet-time and explosion slow
 * motion. It also checks the sounds and power-up uses each firing records. PaddleBench places a
 * paddle in a fresh GameBench level and applies the chosen power-up bits. Step then runs
 * SlowMotionStep before Update and sets the global gTimeStep back to 1, so one step's slow motion
 * does not carry into the next.
 */
#include "objects/Paddle.h"

#include "GameBench.h"
#include "common/PowerupBits.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

// Makes the protected BeamStrength public for the beam timeline test.
class EffectPaddle : public Paddle
{
public:
    using Paddle::BeamStrength;
};

struct PaddleBench
{
    GameBench bench;
    RefPtr<EffectPaddle> paddle;

    explicit PaddleBench(PowerupBits bits, int radius = 100)
    {
        paddle = new EffectPaddle();
        paddle->SetRadius(radius, true);
        Vec2 p(400.0f, 300.0f);
        paddle->SetPosition(&p);
        bench.mLevel->AddObject(paddle.Get());
        bench.mLevel->SetActivePowerups(bits);
        paddle->ApplyPowerups();
    }
    // gTimeStep is a global that the paddle's slow motion writes, so it is reset however the test
    // ends.
    ~PaddleBench() { gTimeStep = 1.0f; }

    // One level update as the paddle sees it: the slow-motion step first.
    void Step()
    {
        paddle->SlowMotionStep();
        paddle->Update();
        gTimeStep = 1.0f;
    }

    MyBall* AddBall(float x, float y, float vx, float vy)
    {
        RefPtr<MyBall> ball(new MyBall());
        Vec2 p(x, y);
        ball->SetPosition(&p);
        ball->SetVelocity(Vec2(vx, vy));
        bench.mLevel->AddObject(ball.Get());
        return ball.Get();
    }
};

// Keeps only the sound ids, in the order played, so whole sequences can be compared.
std::vector<int32_t> Ids(const std::vector<PlayedSound>& sounds)
{
    std::vector<int32_t> ids;
    for (const PlayedSound& s : sounds)
        ids.push_back(s.mId);
    return ids;
}

}

TEST(PaddlePowerups, TractorBeamGrowsHoldsFadesAndEnds)
{
    PaddleBench f(kPowerupTractorBeam);
    f.paddle->FireTractorBeam();
    EXPECT_EQ(Ids(f.bench.TakeSounds()), std::vector<int32_t>{SOUND_TRACTORBEAM_OUT_ID});
    EXPECT_EQ(f.bench.mLogic->mPowerupUses, std::vector<int>{kPowerupTractorBeam});
    // At timer t the strength is t/25 while growing and 1 at 25, then fades as (50 − t)/25, so 0.8
    // at t = 30. After update 49 the timer is back to 0, while the fired flag stays set.
    for (int update = 1; update < 50; ++update)
    {
        ASSERT_EQ(f.paddle->GetBeamTimer(), update);
        bool fading = false;
        float t = f.paddle->BeamStrength(fading);
        if (update <= 24)
            EXPECT_FLOAT_EQ(t, static_cast<float>(update) / 25.0f) << update;
        else if (update == 25)
            EXPECT_FLOAT_EQ(t, 1.0f);
        else
        {
            EXPECT_TRUE(fading) << update;
            EXPECT_FLOAT_EQ(t, static_cast<float>(50 - update) / 25.0f) << update;
        }
        f.Step();
    }
    EXPECT_EQ(f.paddle->GetBeamTimer(), 0);
    EXPECT_TRUE(f.paddle->IsBeamFired());
}

TEST(PaddlePowerups, BeamWaitsAtFullLengthDuringForcedSlowMotion)
{
    PaddleBench f(kPowerupTractorBeam | kPowerupBulletTime);
    f.paddle->FireTractorBeam();
    EXPECT_EQ(f.paddle->GetSlowMotionHold(), 50);
    std::vector<int> timers;
    for (int i = 0; i < 80; ++i)
    {
        f.Step();
        timers.push_back(f.paddle->GetBeamTimer());
    }
    // 24 updates up to 25, then 25 while the hold of 50 lasts.
    EXPECT_EQ(timers[23], 25);
    EXPECT_EQ(timers[48], 25);
    // timers[i] is read after i + 1 steps: growth resumes on the 50th step, and the beam ends on
    // the 74th.
    EXPECT_EQ(timers[49], 26);
    EXPECT_EQ(timers[72], 49);
    EXPECT_EQ(timers[73], 0);
}

TEST(PaddlePowerups, SecondFiringErrsUnlessBoostAndTractorBeamStarted)
{
    struct Case
    {
        PowerupBits bits;
        bool secondWorks;
    };
    for (const Case& c : {Case{kPowerupTractorBeam, false}, Case{kPowerupTractorBeam | kPowerupBoost, true}})
    {
        PaddleBench f(c.bits);
        f.paddle->OnStartShot();
        f.paddle->ClearHeldBalls();
        // Firing again at once plays the error sound in both cases. Only after the beam has run
        // out and the clock has moved on does boost allow another beam.
        f.paddle->FireTractorBeam();
        f.paddle->FireTractorBeam();
        EXPECT_EQ(Ids(f.bench.TakeSounds()),
                  (std::vector<int32_t>{SOUND_TRACTORBEAM_OUT_ID, SOUND_POWERUP_ERROR_ID}));
        for (int i = 0; i < 60; ++i)
            f.Step();
        f.bench.SetNow(100);
        f.paddle->FireTractorBeam();
        EXPECT_EQ(Ids(f.bench.TakeSounds()),
                  std::vector<int32_t>{c.secondWorks ? SOUND_TRACTORBEAM_OUT_ID : SOUND_POWERUP_ERROR_ID});
    }
}

TEST(PaddlePowerups, ActionButtonFiresTheBeam)
{
    PaddleBench f(kPowerupTractorBeam);
    // Action 1 fires the beam at once, so the timer already reads 1.
    EXPECT_TRUE(f.paddle->UsesAction(1));
    EXPECT_TRUE(f.paddle->TakeAction(1));
    EXPECT_EQ(f.paddle->GetBeamTimer(), 1);
}

TEST(PaddlePowerups, BeamCatchesAFreeBallInFrontOfThePaddle)
{
    PaddleBench f(kPowerupTractorBeam);
    MyBall* inFront = f.AddBall(400, 200, 0, 0);
    MyBall* aside = f.AddBall(700, 500, 0, 0);
    f.paddle->FireTractorBeam();
    // Twelve steps of growth reach the ball 100 above the paddle's centre, but not the one 300 to
    // the side and 200 below.
    for (int i = 0; i < 12; ++i)
        f.Step();
    EXPECT_TRUE(inFront->IsHeld());
    EXPECT_FALSE(aside->IsHeld());
}

TEST(PaddlePowerups, GrowPaddleTimeline)
{
    PaddleBench f(kPowerupGrowPaddle);
    f.paddle->TriggerGrowPaddle();
    EXPECT_EQ(Ids(f.bench.TakeSounds()), std::vector<int32_t>{SOUND_PADDLEGROW_ID});
    std::vector<int> radii;
    for (int i = 0; i < 10; ++i)
    {
        f.Step();
        radii.push_back(f.paddle->GetRadius());
    }
    // Growth adds 15 a step for 10 steps, from 100 to 250.
    EXPECT_EQ(radii, (std::vector<int>{115, 130, 145, 160, 175, 190, 205, 220, 235, 250}));
    int backAt = -1;
    int overAt = -1;
    for (int i = 0; i < 60; ++i)
    {
        // time is the grow timer one update ahead, so the marks record when shrinking starts (30)
        // and when the timer runs out (41).
        float time = f.paddle->GetGrowPowerupTime() + 1.0f;
        f.Step();
        if (backAt < 0 && f.paddle->GetRadius() < 250)
            backAt = static_cast<int>(time);
        if (overAt < 0 && f.paddle->GetGrowPowerupTime() == 0.0f)
            overAt = static_cast<int>(time);
    }
    EXPECT_EQ(backAt, 30);
    EXPECT_EQ(f.paddle->GetRadius(), 100);
    EXPECT_EQ(overAt, 41);
    f.bench.SetNow(1000);
    // At a later clock, a first trigger plays the grow sound and an immediate second one errs.
    f.paddle->TriggerGrowPaddle();
    f.paddle->TriggerGrowPaddle();
    EXPECT_EQ(Ids(f.bench.TakeSounds()), (std::vector<int32_t>{SOUND_PADDLEGROW_ID, SOUND_POWERUP_ERROR_ID}));
}

TEST(PaddlePowerups, LongSizeChangesEaseOut)
{
    PaddleBench f(0);
    f.paddle->StartSizeChange(200, 20);
    for (int update = 1; update <= 20; ++update)
    {
        f.Step();
        // Quartic ease-out: at update 10, e = 0.5 and e⁴ = 0.0625, giving 200 − 6.25 = 193.75,
        // truncated to 193.
        float e = 1.0f - static_cast<float>(update) / 20.0f;
        int expected = static_cast<int>(200.0f + (100.0f - 200.0f) * e * e * e * e);
        EXPECT_EQ(f.paddle->GetRadius(), expected) << update;
    }
    // One step past the duration, the radius holds at the target while the base radius stays 100.
    f.Step();
    EXPECT_EQ(f.paddle->GetRadius(), 200);
    EXPECT_EQ(f.paddle->GetBaseRadius(), 100);
}

TEST(PaddlePowerups, BulletTimeSlowsWhileABallApproaches)
{
    for (bool boost : {false, true})
    {
        PaddleBench f(kPowerupBulletTime | (boost ? kPowerupBoost : 0));
        // The ball sits 50 above the paddle and moves down at 3, so the first step drops the scale
        // to 0.2, or to 0.15 with boost.
        MyBall* ball = f.AddBall(400, 250, 0, 3);
        f.paddle->SlowMotionStep();
        EXPECT_FLOAT_EQ(gTimeStep, boost ? 0.15f : 0.2f);
        // Moving away: the time scale recovers linearly over 50 updates.
        ball->SetVelocity(Vec2(0, -3));
        for (int i = 1; i <= 50; ++i)
        {
            f.paddle->SlowMotionStep();
            float fraction = static_cast<float>(50 - i) / 50.0f;
            float m = boost ? 0.15f : 0.2f;
            // Linear blend: at i = 25 without boost, 0.5 × 0.2 + 0.5 = 0.6.
            EXPECT_NEAR(gTimeStep, fraction * m + (1.0f - fraction), 1e-6) << i;
        }
        EXPECT_FLOAT_EQ(gTimeStep, 1.0f);
    }
    gTimeStep = 1.0f;
}

TEST(PaddlePowerups, ExplosionSlowMotionHoldsThenRecovers)
{
    PaddleBench f(0);
    f.paddle->StartSlowMotion(0.05f, 0);
    std::vector<float> scales;
    for (int i = 0; i < 80; ++i)
    {
        f.paddle->SlowMotionStep();
        scales.push_back(gTimeStep);
    }
    gTimeStep = 1.0f;
    // From 0.05 the scale climbs over 30 steps to 0.2; the first step gives 0.05 × 29/30 + 0.2/30
    // ≈ 0.055. It then rises linearly over 50 more steps to 1, so index 54 gives 0.6.
    EXPECT_NEAR(scales[0], 0.05f * 29.0f / 30.0f + 0.2f / 30.0f, 1e-6);
    EXPECT_FLOAT_EQ(scales[29], 0.2f);
    for (int i = 1; i < 30; ++i)
        EXPECT_GT(scales[i], scales[i - 1]);
    EXPECT_NEAR(scales[54], 0.2f * 25.0f / 50.0f + 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(scales[79], 1.0f);
}

TEST(PaddlePowerups, ExtentCountsTheGrownLength)
{
    PaddleBench f(kPowerupGrowPaddle | kPowerupTractorBeam);
    float left = 0;
    float right = 0;
    int margin = 0;
    // With growth never triggered, the extent still spans ±125 around x 400 for radius 100, with a
    // margin of 50, and the call returns false.
    EXPECT_FALSE(f.paddle->GetExtent(left, right, margin));
    EXPECT_FLOAT_EQ(left, 400.0f - 125.0f);
    EXPECT_FLOAT_EQ(right, 400.0f + 125.0f);
    EXPECT_EQ(margin, 50);
}

TEST(PaddlePowerups, LevelUpdatesRunAtThePaddlesTimeStep)
{
    PaddleBench f(0);
    f.paddle->StartSlowMotion(0.05f, 0);
    f.bench.mLevel->Update();
    // The level's time scale reports what the paddle's first slow-motion step set.
    EXPECT_NEAR(f.bench.mLevel->GetTimeScale(), 0.05f * 29.0f / 30.0f + 0.2f / 30.0f, 1e-6);
    // The time step is back to normal between updates.
    EXPECT_FLOAT_EQ(gTimeStep, 1.0f);
}
