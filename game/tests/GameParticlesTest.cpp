// The game's coded particles: how each moves, ends and draws.

#include "EffectsTestSupport.h"
#include "LevelPlayBench.h"
#include "ParticleRandom.h"
#include "ParticleSystem.h"
#include "StringTableScope.h"
#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "effects/BallFadeParticle.h"
#include "effects/BonusBallParticle.h"
#include "effects/BonusBallTextParticle.h"
#include "effects/BossParticle.h"
#include "effects/ExplosionParticle.h"
#include "effects/IntroParticle.h"
#include "effects/LaserParticle.h"
#include "effects/PowerupButtonParticle.h"
#include "effects/RelaxTrail.h"
#include "effects/SparkleParticle.h"
#include "graphics/CalcBoundsImage.h"
#include "graphics/Graphics.h"
#include "graphics/fonts/FreeTypeFont.h"
#include "graphics/fonts/ImageFont.h"
#include "math/MersenneTwister.h"
#include "tests/support/FixedFont.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

// Updates until the particle ends; the number of updates it took.
int UpdatesToEnd(ParticleBase& p, int cap = 100000)
{
    // Counts the update that returns false as well, so a particle that ends on its first update
    // gives 1; -1 means it was still alive after cap updates.
    int n = 0;
    while (n < cap)
    {
        ++n;
        if (!p.Update())
            return n;
    }
    return -1;
}

// The ball is only placed, not added to any level.
RefPtr<MyBall> BallAt(float x, float y)
{
    RefPtr<MyBall> ball(new MyBall());
    Vec2 p(x, y);
    ball->SetPosition(&p);
    return ball;
}

}

TEST(GameHelpers, ScalingAndTheEffectsGenerator)
{
    // The conversions scale by 1.28 on both axes: 800 becomes 1024 across, and 768 becomes 600
    // down, since 1024/800 equals 768/600.
    EXPECT_FLOAT_EQ(Scale800To1024X(800.0f), 1024.0f);
    EXPECT_FLOAT_EQ(Scale1024To800Y(768.0f), 600.0f);
    Vec2 p = Scale800To1024Point(Vec2(400.0f, 300.0f));
    EXPECT_FLOAT_EQ(p.x, 512.0f);
    EXPECT_FLOAT_EQ(p.y, 384.0f);
    Vec2 q = Scale1024To800Point(p);
    EXPECT_FLOAT_EQ(q.x, 400.0f);
    EXPECT_FLOAT_EQ(q.y, 300.0f);

    // Effects draw from the particle library's generator only: the
    // program's shared generator (and with it the simulation) is untouched.
    MersenneTwister before = GetGlobalRandom();
    // Over 100 draws the lower bound can be reached but the upper bound never is.
    for (int i = 0; i < 100; ++i)
    {
        float r = RandomFloat(-0.5f, 0.5f);
        EXPECT_GE(r, -0.5f);
        EXPECT_LT(r, 0.5f);
    }
    MersenneTwister after = GetGlobalRandom();
    // Copies taken before and after give the same next value, so the shared generator's state did
    // not advance during the draws.
    EXPECT_EQ(before.NextInt(), after.NextInt());
}

TEST(GameHelpers, ScaledFontsAreCachedByFontAndSize)
{
    FixedFont font;
    // A null font gives null and adds no cache entry.
    EXPECT_EQ(GetScaledFont(nullptr, 12), nullptr);
    Font* a = GetScaledFont(&font, 12);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, &font) << "a copy, owned by the cache";
    // The same font and size returns the same cached copy, while another size makes a separate
    // entry.
    EXPECT_EQ(GetScaledFont(&font, 12), a);
    EXPECT_NE(GetScaledFont(&font, 20), a);
    // Empties the cache so that later tests do not inherit the copies made here.
    ClearGameGlobalMaps();
}

TEST(GameHelpers, TopDialog)
{
    LevelPlayBench bench;
    EXPECT_FALSE(IsTopDialog(42));
    // TopDialog is scoped: it registers its id when built and is removed when it goes out of
    // scope, as the check after the inner block shows.
    TopDialog hint(bench.mApp, 42);
    EXPECT_TRUE(IsTopDialog(42));
    {
        TopDialog choice(bench.mApp, 34);
        EXPECT_FALSE(IsTopDialog(42)) << "only the last one added counts";
        EXPECT_TRUE(IsTopDialog(34));
    }
    // Once the inner dialog's scope ends, the earlier dialog is the top one again.
    EXPECT_TRUE(IsTopDialog(42));
}

TEST(LaserParticle, HitMarkFollowsItsObjectThroughATurn)
{
    LevelPlayBench bench;
    BlockRect* block = bench.AddBlock(400, 300, 120);
    RefPtr<MyBall> bullet = BallAt(450, 300);
    LaserParticle mark(bullet.Get(), block);
    EXPECT_TRUE(mark.IsHit());
    // A hit on a block lives 30 updates and fades over its last 5.
    EXPECT_EQ(mark.mLife, 30);
    EXPECT_EQ(mark.mFadeOut, 5);
    mark.Update();
    // After the first update the mark sits at the bullet's point in screen units: 450 * 1.28 = 576
    // and 300 * 1.28 = 384.
    EXPECT_NEAR(mark.mX, 576.0f, 1e-3f);
    EXPECT_NEAR(mark.mY, 384.0f, 1e-3f);
    // A quarter turn: the point 50 units along the block's axis lies where
    // the block's own turned points put it, (0, -50) from the centre.
    block->SetRotation(1.5707964f);
    // The offset of 50 game units now points along -y, which is 50 * 1.28 = 64 screen units up,
    // while x falls back to the block's centre, 400 * 1.28 = 512.
    mark.Update();
    EXPECT_NEAR(mark.mX, 512.0f, 1e-3f);
    EXPECT_NEAR(mark.mY, 384.0f - 64.0f, 1e-3f);
    // And it stays there while the block keeps still, and moves with it.
    Vec2 moved(410.0f, 300.0f);
    block->SetPosition(&moved);
    mark.Update();
    // Moving the block 10 game units right carries the mark 12.8 screen units with it.
    EXPECT_NEAR(mark.mX, 512.0f + 12.8f, 1e-3f);
    EXPECT_NEAR(mark.mY, 384.0f - 64.0f, 1e-3f);
}

TEST(LaserParticle, LivesByWhatWasHit)
{
    LevelPlayBench bench;
    Paddle* paddle = bench.AddPaddle();
    WaterBall* orb = bench.AddOrb(200, 200, kMaterialWood);
    RefPtr<MyBall> bullet = BallAt(100, 100);
    struct Case
    {
        PhysObj* hit;
        int life;
    };
    // Lifetime depends on what was hit: 30 updates for an orb, 10 for the paddle and 15 for a
    // miss.
    for (const Case& c : {Case{orb, 30}, Case{paddle, 10}, Case{nullptr, 15}})
    {
        LaserParticle mark(bullet.Get(), c.hit);
        EXPECT_EQ(UpdatesToEnd(mark), c.life);
    }
    // A miss is a small red square, fading with the life; a hit draws the line.
    BoundImage line(IMAGE_BULLETLINE, 16, 4);
    LaserParticle miss(bullet.Get(), nullptr);
    CallLog::CallLogImage log(1024, 768);
    Graphics g(&log);
    miss.Draw(&g);
    ASSERT_EQ(log.mCalls.size(), 1u);
    // The bullet at 100 game units lands at 128 on screen, and the 5-pixel square starts two
    // pixels before it, at 126.
    EXPECT_NE(log.mCalls[0].find("FillRect 126,126,5,5"), std::string::npos) << log.mCalls[0];
    LaserParticle hit(bullet.Get(), orb);
    // The hit makes one draw call, using the bullet-line picture bound above.
    EXPECT_EQ(DrawCalls(hit), 1u);
}

TEST(RelaxTrail, LivesUntilTwentyPastTheScreen)
{
    struct Case
    {
        float x, y, vx, vy;
        int updates; // until it ends
        int degrees;
    };
    // Each trail ends on the first update that takes it more than 20 units past the edge it moves
    // toward. At speed 1 from 1024 that takes 21 updates, at 2 from 0 it takes 11 (22 units), at 4
    // from 768 it takes 6 (24 units), and at 0.5 from 0 it takes 41 (20.5 units). Draw angles
    // treat negative y as up: moving left is 180, moving up is 90 and moving down is 270.
    const Case cases[] = {
        {1024.0f, 100.0f, 1.0f, 0.0f, 21, 0},   // starts on the right edge line
        {0.0f, 100.0f, -2.0f, 0.0f, 11, 180},
        {100.0f, 768.0f, 0.0f, 4.0f, 6, 270},
        {100.0f, 0.0f, 0.0f, -0.5f, 41, 90},
    };
    for (const Case& c : cases)
    {
        RelaxTrail trail(c.x, c.y, c.vx, c.vy);
        // A huge life means only leaving the screen can end the trail, never its age.
        trail.mLife = 100000;
        EXPECT_EQ(trail.mId, 1237);
        EXPECT_EQ(trail.GetDrawDegrees(), c.degrees);
        EXPECT_EQ(UpdatesToEnd(trail), c.updates) << c.x << ", " << c.y;
    }
}

TEST(PowerupButtonParticle, EndsTheUpdateAfterTheBallIsReleased)
{
    LevelPlayBench bench;
    Paddle* paddle = bench.AddPaddle();
    RefPtr<MyBall> ball = BallAt(400, 250);
    bench.mLevel->AddObject(ball.Get());
    paddle->HoldBall(ball.Get(), false);
    ASSERT_TRUE(paddle->HoldsBalls());
    // Laser and explosive balls: by the default order the laser comes first.
    PowerupButtonParticle hint(paddle, kPowerupLaserBall | kPowerupExplosiveBall, DefaultPowerupOrder());
    EXPECT_EQ(hint.mId, 1235);
    // Life 0 means the hint has no set lifetime: it keeps going through 500 updates and ends on
    // the first update after the paddle holds no balls.
    EXPECT_EQ(hint.mLife, 0);
    EXPECT_EQ(hint.GetFirstPowerup(), kPowerupLaserBall);
    EXPECT_EQ(hint.GetSecondPowerup(), kPowerupExplosiveBall);
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(hint.Update());
    paddle->ClearHeldBalls();
    EXPECT_FALSE(hint.Update());
}

namespace
{

// Bound to a picture by the BoundImage in the test below; the hook hands it out for the laser
// only.
Image* gHintPicture = nullptr;

Image* HintPicture(PowerupBits bit)
{
    return bit == kPowerupLaserBall ? gHintPicture : nullptr;
}

}

TEST(PowerupButtonParticle, DrawsThePowerupsThatHavePictures)
{
    LevelPlayBench bench;
    Paddle* paddle = bench.AddPaddle();
    BoundImage mouse(IMAGE_MOUSE, 90, 30, 3);
    BoundImage laser(gHintPicture, 40, 80);
    laser.Get()->mRows = 2;
    PowerupButtonParticle hint(paddle, kPowerupLaserBall | kPowerupExplosiveBall, DefaultPowerupOrder());
    hint.mAge = 20;
    EXPECT_EQ(DrawCalls(hint), 0u) << "no pictures without the power-up bar";
    // The hook is cleared again at the end of the test, so other tests draw without pictures.
    PowerupButtonParticle::sPowerupImageHook = &HintPicture;
    // The laser's picture and its mouse button; the explosive ball has none.
    EXPECT_EQ(DrawCalls(hint), 2u);
    hint.mAge = 0;
    // At age 0 the hint's fade-in has not started, so nothing is drawn.
    EXPECT_EQ(DrawCalls(hint), 0u) << "faded in from nothing";
    PowerupButtonParticle::sPowerupImageHook = nullptr;
}

TEST(SparkleParticle, CelPastTheStripDrawsNothingButLives)
{
    BoundImage strip(IMAGE_SPARKLE, 80, 16, 5);
    SparkleParticle sparkle(100.0f, 100.0f);
    // The sparkle lives 100 updates, and its hue is picked below 255.
    EXPECT_EQ(sparkle.mLife, 100);
    EXPECT_LT(sparkle.mColor, 255u);
    EXPECT_EQ(DrawCalls(sparkle), 1u);
    // An offset of 5 on a 5-cel strip lands past the last cel, so it draws nothing, yet it still
    // lives out its 100 updates.
    sparkle.mCelOffset = 5;
    EXPECT_EQ(DrawCalls(sparkle), 0u);
    EXPECT_EQ(UpdatesToEnd(sparkle), 100);
    // Cels advance one per divisor updates and stop at the strip's end.
    SparkleParticle slow(100.0f, 100.0f);
    slow.mCelDivisor = 4;
    slow.mCelOffset = 2;
    // With divisor 4 and offset 2, age 11 gives 2 + 11 / 4 = 4, while age 12 gives 2 + 3 = 5,
    // which is off the strip.
    slow.mAge = 11; // cel 4, the last
    EXPECT_EQ(DrawCalls(slow), 1u);
    slow.mAge = 12;
    EXPECT_EQ(DrawCalls(slow), 0u);
}

TEST(BonusBallParticle, BlueAndRainbowHues)
{
    // The seed makes the hues repeat from run to run.
    SeedParticleRandom(99);
    for (int i = 0; i < 50; ++i)
    {
        BonusBallParticle blue(0.0f, 0.0f, false);
        // A blue particle takes one of four hues from 190 to 220 in steps of 10, while a rainbow
        // one may take any hue below 255.
        EXPECT_TRUE(blue.mColor == 190u || blue.mColor == 200u || blue.mColor == 210u || blue.mColor == 220u);
        BonusBallParticle rainbow(0.0f, 0.0f, true);
        EXPECT_LT(rainbow.mColor, 255u);
        EXPECT_EQ(rainbow.mLife, 100);
        EXPECT_EQ(rainbow.mFadeOut, 10);
    }
    BoundImage strip(IMAGE_SPARKLE, 80, 16, 5);
    BonusBallParticle p(10.0f, 10.0f, true);
    // On the same 5-cel strip, age 9 still draws and age 10 is already past the last cel.
    p.mAge = 9; // cel 4
    EXPECT_EQ(DrawCalls(p), 1u);
    p.mAge = 10;
    EXPECT_EQ(DrawCalls(p), 0u);
}

TEST(BossParticle, SlowMotionTakesProportionallyLonger)
{
    LevelPlayBench bench;
    WaterBall* boss = bench.AddOrb(100, 100, kMaterialWood);
    WaterBall* orb = bench.AddOrb(300, 100, kMaterialWood);
    // The global step is restored at the end so later tests run at their usual speed.
    const float saved = gBossParticleTimeStep;
    struct Case
    {
        float step;
        int updates;
    };
    // The stream covers a fixed span of 40 time units, so halving the step doubles the number of
    // updates: 40, then 80, then 160.
    for (const Case& c : {Case{1.0f, 40}, Case{0.5f, 80}, Case{0.25f, 160}})
    {
        gBossParticleTimeStep = c.step;
        BossParticle stream(boss, orb, 40);
        EXPECT_EQ(UpdatesToEnd(stream), c.updates) << "step " << c.step;
    }
    gBossParticleTimeStep = 0.5f;
    BossParticle stream(boss, orb, 40);
    for (int i = 0; i < 40; ++i)
        stream.Update();
    // Half way after 40 steps of 0.5.
    EXPECT_NEAR(stream.mX, 200.0f, 1e-3f);
    // The orbs are 200 game units apart, so the stream covers 5 units per time unit; at a step of
    // 0.5 that is 2.5 per update.
    EXPECT_NEAR(stream.mVX, 2.5f, 1e-3f);
    gBossParticleTimeStep = saved;
}

TEST(ExplosionParticle, CircleGrowsToTheBlastRadius)
{
    BoundImage circle(IMAGE_CIRCLE, 100, 100);
    ExplosionParticle flash(Vec2(400.0f, 300.0f), 60);
    EXPECT_EQ(flash.GetRadius(), 60);
    // The drawn radius grows by a tenth of the blast radius per update, 6 * (age + 1), and stops
    // at 60 from age 9 on.
    const int ages[] = {0, 4, 9, 10, 30};
    const float radii[] = {6.0f, 30.0f, 60.0f, 60.0f, 60.0f};
    for (int i = 0; i < 5; ++i)
    {
        flash.mAge = ages[i];
        EXPECT_FLOAT_EQ(flash.GetDrawRadius(), radii[i]) << "age " << ages[i];
    }
    // Half-transparent red: the faded alpha of 128.
    flash.mAge = 0;
    CallLog::CallLogImage log(1024, 768);
    Graphics g(&log);
    flash.Draw(&g);
    ASSERT_EQ(log.mCalls.size(), 1u);
    // The colour is written as ARGB, so alpha 0x80 (128) on full red.
    EXPECT_NE(log.mCalls[0].find("80FF0000"), std::string::npos) << log.mCalls[0];
    // The flash ends after 50 updates, whatever radius it reached.
    EXPECT_EQ(UpdatesToEnd(flash), 50);
}

TEST(BallFadeParticle, GhostOfTheBallsFade)
{
    RefPtr<MyBall> ball = BallAt(400, 300);
    BallFadeParticle ghost(ball.Get());
    // The ghost starts at the ball's screen point (400 and 300 times 1.28) with colour 191, and
    // drifts sideways by at most 1 per update.
    EXPECT_FLOAT_EQ(ghost.mX, 512.0f);
    EXPECT_FLOAT_EQ(ghost.mY, 384.0f);
    EXPECT_EQ(ghost.mColor, 191u);
    EXPECT_LE(std::fabs(ghost.mVX), 1.0f);
    BoundImage picture(IMAGE_BALL, 20, 20);
    EXPECT_EQ(DrawCalls(ghost), 1u);
    EXPECT_EQ(UpdatesToEnd(ghost), 50);
}

TEST(BonusBallTextParticle, LifeAndScreenClamp)
{
    LevelPlayBench bench;
    Paddle* paddle = bench.AddPaddle();
    // A count of 2 lives 250 updates, while 4 or -1 live 150 when there is a paddle and 100
    // without one.
    EXPECT_EQ(BonusBallTextParticle(2, paddle, 0, 0).mLife, 250);
    EXPECT_EQ(BonusBallTextParticle(4, paddle, 0, 0).mLife, 150);
    EXPECT_EQ(BonusBallTextParticle(-1, paddle, 0, 0).mLife, 150);
    EXPECT_EQ(BonusBallTextParticle(-1, nullptr, 0, 0).mLife, 100);
    // With a width of 40, the draw x is kept 45 from either edge, 1024 - 45 = 979, and a
    // fractional x is cut down to a whole number.
    EXPECT_EQ(BonusBallTextParticle::ClampDrawX(993.0f, 40), 979);
    EXPECT_EQ(BonusBallTextParticle::ClampDrawX(979.0f, 40), 979);
    EXPECT_EQ(BonusBallTextParticle::ClampDrawX(20.0f, 40), 45);
    EXPECT_EQ(BonusBallTextParticle::ClampDrawX(367.5f, 40), 367);
}

// Where the game starts it, at the screen's right edge, the banner stays
// inside the screen as it spins in, grows past its size and settles, drawn
// with a real font's text picture.
TEST(BonusBallTextParticle, StaysInsideTheScreenWhileItPopsUp)
{
    // Id 15 holds the banner's text for the length of the test.
    StringTableScope strings({{15, {"Bonus Ball!", ""}}}, 16);
    FreeTypeFontStyle style;
    style.mFamily = "DejaVu Sans";
    style.mPixelSize = 56;
    style.mBold = true;
    std::unique_ptr<ImageFont> font(MakeFreeTypeFont(style));
    ASSERT_NE(font, nullptr);
    // The font global is put back after the loop so other tests keep the usual font.
    Font* const saved = FONT_HUGE_OUTLINE;
    FONT_HUGE_OUTLINE = font.get();
    for (const float startX : {993.0f, 20.0f})
    {
        BonusBallTextParticle banner(-1, nullptr, startX, 11.0f);
        int drawn = 0, left = 1024, right = 0, leftAge = -1, rightAge = -1;
        for (int age = 0; age < banner.mLife; ++age)
        {
            banner.mAge = age;
            // Only measures where the banner would draw; a width of 0 or less means nothing was
            // drawn at that age, and that age is skipped.
            CalcBoundsImage bounds(false);
            {
                Graphics g(&bounds);
                CalcBoundsImage::PrepareGraphics(&g);
                banner.DrawParticle(&g);
            }
            const Rect r = bounds.GetBoundsRect();
            if (r.mWidth <= 0)
                continue;
            ++drawn;
            // The age of each extreme is kept for the failure messages.
            if (r.mX < left)
                left = r.mX, leftAge = age;
            if (r.mX + r.mWidth > right)
                right = r.mX + r.mWidth, rightAge = age;
        }
        EXPECT_GT(drawn, 50);
        EXPECT_GE(left, 0) << "from x " << startX << " at age " << leftAge;
        EXPECT_LE(right, 1024) << "from x " << startX << " at age " << rightAge;
    }
    FONT_HUGE_OUTLINE = saved;
}

TEST(IntroParticle, TypesPausesAndFades)
{
    FixedFont font;
    Font* saved = FONT_ACME_MEDIUM;
    // A fixed font makes the text widths, and with them the start position, predictable.
    FONT_ACME_MEDIUM = &font;
    LevelPlayBench bench;
    IntroParticle intro("ab\ncde");
    ASSERT_EQ(intro.GetLines().size(), 2u);
    EXPECT_FLOAT_EQ(intro.mX, 960.0f - 30.0f);
    EXPECT_FLOAT_EQ(intro.mY, 742.0f - 28.0f);
    // Two characters at 6 updates each, then the pause of 120.
    for (int i = 0; i < 12; ++i)
        intro.Update();
    EXPECT_EQ(intro.GetTypedCount(), 2);
    // Two characters at 6 updates each take 12 updates, and the pause counter has just started at
    // 1.
    EXPECT_EQ(intro.GetWaitCounter(), 1);
    {
        // While a top dialog is up the intro is held: its age stays at -1 and the pause counter
        // does not move.
        TopDialog hint(bench.mApp, 42);
        for (int i = 0; i < 50; ++i)
            intro.Update();
        EXPECT_EQ(intro.mAge, -1);
        EXPECT_EQ(intro.GetWaitCounter(), 1) << "held under the hint";
    }
    intro.StartFadeOut();
    EXPECT_EQ(intro.mLife, 0) << "asking it to fade changes nothing";
    int updates = 0;
    while (intro.Update())
        ++updates;
    // The rest of the pause, three characters, the last pause, the fade
    // (its counter runs from 1 and ends the particle at 200).
    EXPECT_EQ(updates, 119 + 18 + 119 + 198);
    FONT_ACME_MEDIUM = saved;
}
