/*
 * Tests ZoomParticle's scale over its life, its drawing, and its timed move with the sparkles it
 * sheds. It also covers the fixed gold path and the level-up medal, which picks a path and
 * duration by kind. Most tests set fields such as mLife, mAge and mZoomTo directly and call
 * GetZoomScale or Draw. The rest add particles to a ParticleSystem and count what its Update
 * leaves there, where a lower index is drawn first.
 */
#include "effects/ZoomParticle.h"

#include "EffectsTestSupport.h"
#include "ParticleSystem.h"
#include "common/ResourceIds.h"
#include "effects/SparkleParticle.h"
#include "effects/ZoomParticleGoldPath.h"
#include "effects/ZoomParticleLevelUpMedal.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

// The zoom of a particle of the life at the age: whether a zoom step
// applies and its scale.
struct ZoomCase
{
    int life;
    int age;
    float zoomTo;
    bool zooms;
    float scale;
};

}

TEST(ZoomParticle, ScaleByAgeAndLife)
{
    // The rows fit a 20-update zoom in and out: age 5 gives 0.25, and age 81 of life 100 leaves 19
    // updates, giving 0.95. Life 0 never zooms out, zoomTo 2 at age 10 gives 2 x 10 / 20 = 1, and
    // life 30 at age 15 still zooms in to 0.75.
    const ZoomCase cases[] = {
        {100, 0, 1.0f, true, 0.0f},    {100, 5, 1.0f, true, 0.25f},  {100, 19, 1.0f, true, 0.95f},
        {100, 20, 1.0f, false, 0.0f},  {100, 80, 1.0f, false, 0.0f}, {100, 81, 1.0f, true, 0.95f},
        {100, 99, 1.0f, true, 0.05f},  {0, 5, 1.0f, true, 0.25f},    {0, 500, 1.0f, false, 0.0f},
        {100, 10, 2.0f, true, 1.0f},   {30, 15, 1.0f, true, 0.75f},
    };
    for (const ZoomCase& c : cases)
    {
        ZoomParticle p(nullptr, false);
        p.mLife = c.life;
        p.mAge = c.age;
        p.mZoomTo = c.zoomTo;
        // -1 marks the scale as untouched; it is read only when a zoom applies.
        float scale = -1.0f;
        EXPECT_EQ(p.GetZoomScale(scale), c.zooms) << "life " << c.life << " age " << c.age;
        if (c.zooms)
        {
            EXPECT_NEAR(scale, c.scale, 1e-5f) << "life " << c.life << " age " << c.age;
        }
    }
}

TEST(ZoomParticle, DrawsNothingAtAgeZeroAndNaturalSizeAboveOne)
{
    BoundImage picture(IMAGE_CIRCLE, 40, 20);
    ZoomParticle p(picture.Get(), false);
    p.mX = 100.0f;
    p.mY = 100.0f;
    EXPECT_EQ(DrawCalls(p), 0u) << "scale 0 at age 0";

    // A zoom to 3 passes 1 at age 6: from then on the image has its own size.
    p.mZoomTo = 3.0f;
    for (int age : {7, 15, 19})
    {
        p.mAge = age;
        CallLog::CallLogImage log(1024, 768);
        Graphics g(&log);
        p.Draw(&g);
        ASSERT_EQ(log.mCalls.size(), 1u);
        // A call that starts with "Blt " is the plain, unscaled draw of the image.
        EXPECT_EQ(log.mCalls[0].rfind("Blt ", 0), 0u) << "unscaled at age " << age << ": " << log.mCalls[0];
    }
}

TEST(ZoomParticle, UnlimitedLifeNeverZoomsOut)
{
    ParticleSystem system;
    RefPtr<ZoomParticle> p(new ZoomParticle(nullptr, false));
    p->mLife = 0;
    system.AddParticle(p.Get());
    // After 5000 updates with life 0, the particle is still in the system and zooms neither in nor
    // out.
    for (int i = 0; i < 5000; ++i)
        system.Update();
    EXPECT_EQ(system.GetCount(), 1);
    float scale = 0.0f;
    EXPECT_FALSE(p->GetZoomScale(scale));
}

TEST(ZoomParticle, ShortMoveFlagsTheRootUntilAge21)
{
    ParticleSystem system;
    RefPtr<ZoomParticle> p(new ZoomParticle(nullptr, false));
    // A 10-update move from (0, 0) to (100, 50): the root flag stays up until age 21, and the
    // particle sits at the end from age 10.
    p->SetMove(0.0f, 0.0f, 100.0f, 50.0f, 10, 0);
    system.AddParticle(p.Get());
    for (int update = 1; update <= 25; ++update)
    {
        system.Update();
        EXPECT_EQ(system.mRootFlag, p->mAge < 21) << "age " << p->mAge;
        if (p->mAge >= 10)
        {
            EXPECT_FLOAT_EQ(p->mX, 100.0f);
            EXPECT_FLOAT_EQ(p->mY, 50.0f);
        }
    }
    // Halfway through the move it was halfway along.
    RefPtr<ZoomParticle> q(new ZoomParticle(nullptr, false));
    q->SetMove(0.0f, 0.0f, 100.0f, 50.0f, 10, 0);
    q->mAge = 4;
    q->Update();
    EXPECT_FLOAT_EQ(q->mX, 50.0f);
    EXPECT_FLOAT_EQ(q->mY, 25.0f);
}

TEST(ZoomParticle, MoveShedsSparklesUnderItself)
{
    ParticleSystem system;
    RefPtr<ZoomParticle> p(new ZoomParticle(nullptr, false));
    // A 5-update move with sparkle color 0xFF00FF. After 10 updates the system holds 5 sparkles,
    // with the particle last at index 5.
    p->SetMove(10.0f, 10.0f, 110.0f, 10.0f, 5, 0xFF00FF);
    system.AddParticle(p.Get());
    for (int i = 0; i < 10; ++i)
        system.Update();
    // One sparkle per update of the move (ages 1..5), each drawn before it.
    ASSERT_EQ(system.GetCount(), 6);
    EXPECT_EQ(system.GetParticle(5), p.Get());
    auto* sparkle = dynamic_cast<SparkleParticle*>(system.GetParticle(0));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_FALSE(sparkle->mRainbow);
    EXPECT_EQ(sparkle->mColor, 0xFF00FFu);
}

TEST(ZoomParticleGoldPath, Points)
{
    struct Case
    {
        float t;
        float x;
        float y;
    };
    // A default-built gold path gives these fixed points, checked to within 0.02.
    const Case cases[] = {
        {0.0f, 81.4365f, 53.7258f},
        {0.1f, 117.3881f, 448.9464f},
        {0.5f, 657.6628f, 271.7255f},
        {1.0f, 909.8691f, 640.0799f},
    };
    ZoomParticleGoldPath path;
    for (const Case& c : cases)
    {
        PathPoint p = path.GetPoint(c.t);
        EXPECT_NEAR(p.first, c.x, 0.02f) << "t " << c.t;
        EXPECT_NEAR(p.second, c.y, 0.02f) << "t " << c.t;
    }
}

TEST(ZoomParticleLevelUpMedal, PathsByKind)
{
    // Kind 0 is gold: 70 updates along the fixed gold path, starting at its first point rather
    // than the given start.
    ZoomParticleLevelUpMedal gold(0);
    gold.SetPath(300.0f, 300.0f, 600.0f, 200.0f);
    EXPECT_EQ(gold.mMoveDuration, 70);
    EXPECT_NEAR(gold.mX, 81.4365f, 0.02f) << "the gold path starts at its own point";
    EXPECT_NEAR(gold.mY, 53.7258f, 0.02f);

    // Kind 1 takes 40 updates on a path that ends at the target (600, 200) and starts at the given
    // (300, 300).
    ZoomParticleLevelUpMedal silver(1);
    silver.SetPath(300.0f, 300.0f, 600.0f, 200.0f);
    EXPECT_EQ(silver.mMoveDuration, 40);
    ASSERT_NE(silver.mPath, nullptr);
    PathPoint end = silver.mPath->GetPoint(1.0f);
    EXPECT_NEAR(end.first, 600.0f, 0.5f);
    EXPECT_NEAR(end.second, 200.0f, 0.5f);
    EXPECT_FLOAT_EQ(silver.mX, 300.0f);

    // Kind 2 takes 30 updates with no path.
    ZoomParticleLevelUpMedal plain(2);
    plain.SetPath(300.0f, 300.0f, 600.0f, 200.0f);
    EXPECT_EQ(plain.mMoveDuration, 30);
    EXPECT_EQ(plain.mPath, nullptr);
}

TEST(ZoomParticleLevelUpMedal, GoldBurstsAfterItsMove)
{
    ParticleSystem system;
    RefPtr<ZoomParticleLevelUpMedal> gold(new ZoomParticleLevelUpMedal(0));
    gold->SetPath(0.0f, 0.0f, 0.0f, 0.0f);
    // One sparkle color, no sparkles while moving, and life 0 so the medal stays for the whole
    // run.
    gold->mSparkleColors = {0xFFFF00};
    gold->mSparklesPerUpdate = 0;
    gold->mLife = 0;
    system.AddParticle(gold.Get());
    // The gold move lasts 70 updates, and with 0 sparkles per update it adds nothing during them.
    for (int i = 0; i < 70; ++i)
        system.Update();
    EXPECT_EQ(system.GetCount(), 1) << "no sparkles while moving at a count of 0";
    for (int i = 0; i < 30; ++i)
        system.Update();
    // Ages 71..89: 19 updates of 5 sparkles, drawn over the medal.
    EXPECT_EQ(system.GetCount(), 1 + 19 * 5);
    EXPECT_EQ(system.GetParticle(0), gold.Get());
}
