// Data-driven particles and the emitters that make them.
#include "Emitter.h"
#include "FreeEmitter.h"
#include "Particle.h"
#include "ParticleDesc.h"
#include "ParticleTestSupport.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// An opaque white square for particles to draw.
std::unique_ptr<MemoryImage> MakeSquare(int size)
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(size, size);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < size * size; ++i)
        bits[i] = 0xFFFFFFFF;
    image->BitsChanged();
    return image;
}

// A description emitting `number` particles per update of `life` updates,
// drawn with image (none: a carrier).
RefPtr<ParticleDesc> MakeParticleDesc(float number, float life, Image* image = nullptr)
{
    // An empty image reference makes a carrier description, which draws nothing (see the drawing
    // test at the end).
    SharedImageRef ref;
    if (image != nullptr)
        ref.AssignImage(image);
    RefPtr<ParticleDesc> desc(new ParticleDesc(ref));
    desc->mNumber.SetConstant(number);
    // Constant curves, so the number and life are the same at every index.
    desc->mLifeCurve.SetConstant(life);
    return desc;
}

RefPtr<EmitterDesc> MakeEmitterDesc(ParticleDesc* particle)
{
    RefPtr<EmitterDesc> desc(new EmitterDesc("Test"));
    desc->AddParticleDesc(particle);
    return desc;
}

TEST(Particle, LivesItsLifeThenEnds)
{
    RefPtr<ParticleDesc> desc = MakeParticleDesc(0.0f, 0.0f);
    // For life 10 and life 1, exactly that many updates return true and the next one false.
    for (int life : {10, 1})
    {
        RefPtr<Particle> p(new Particle(desc.Get(), nullptr));
        p->mLife = life;
        for (int i = 0; i < life; ++i)
            EXPECT_TRUE(p->Update()) << i;
        EXPECT_FALSE(p->Update());
    }
    // A life of 0 or less ends at once, without a division.
    RefPtr<Particle> none(new Particle(desc.Get(), nullptr));
    EXPECT_FALSE(none->Update());
}

TEST(Particle, WeightFallsFasterEachUpdate)
{
    RefPtr<ParticleDesc> desc = MakeParticleDesc(0.0f, 0.0f);
    RefPtr<Particle> p(new Particle(desc.Get(), nullptr));
    p->mLife = 100;
    p->mSpeed = 0.0f;
    // With no speed and weight 0.5 the fall grows by 0.5 each update: steps 0.5, 1.0, 1.5, and x
    // stays 0.
    p->mWeight = 0.5f;
    std::vector<float> steps;
    float y = p->mY;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(p->Update());
        steps.push_back(p->mY - y);
        y = p->mY;
    }
    EXPECT_EQ(steps, (std::vector<float>{0.5f, 1.0f, 1.5f}));
    EXPECT_EQ(p->mX, 0.0f);

    // While VelocityOverLife is 0 the fall only gathers speed.
    desc->mVelocityOverLife.SetConstant(0.0f);
    ASSERT_TRUE(p->Update());
    EXPECT_EQ(p->mY, y);
    // Speed reached 2.0 during the paused update, so the next step is 2.5.
    desc->mVelocityOverLife.SetConstant(1.0f);
    ASSERT_TRUE(p->Update());
    EXPECT_EQ(p->mY - y, 2.5f);
}

TEST(ParticleDesc, ColourAndAlphaRepeat)
{
    RefPtr<ParticleDesc> desc = MakeParticleDesc(0.0f, 0.0f);
    desc->mRed.SetConstant(0.0f);
    desc->mRed.SetValue(100, 100.0f); // red(i) = i
    desc->mAlpha.SetConstant(0.0f);
    desc->mAlpha.SetValue(100, 1.0f);
    desc->mColorRepeat = 2;
    desc->mAlphaRepeat = 3;
    struct Case
    {
        float percent;
        int red, alpha;
    };
    // The curve index is the percent times the repeat, wrapped at 100: 30 gives red 60 and alpha
    // 0.9 x 255 = 229; 60 gives red 120 - 100 = 20 and alpha at 80, 204; 10 gives red 20 and alpha
    // 0.3 x 255 = 76.
    for (const Case& c : {Case{30.0f, 60, 229}, Case{60.0f, 20, 204}, Case{10.0f, 20, 76}})
    {
        Graphics g;
        desc->ApplyColor(&g, Color(), c.percent, 255);
        EXPECT_EQ(g.GetColor().mRed, c.red) << c.percent;
        EXPECT_EQ(g.GetColor().mAlpha, c.alpha) << c.percent;
    }
}

// Number 1 x factor 0.5: one particle every second update.
TEST(Emitter, FractionalRatesCarryOver)
{
    RefPtr<ParticleDesc> particle = MakeParticleDesc(1.0f, 100.0f);
    RefPtr<EmitterDesc> desc = MakeEmitterDesc(particle.Get());
    // Emitter 0.5 times particle number 1 adds half a particle per update; a whole one appears on
    // updates 2, 4 and 6.
    desc->mNumber.SetConstant(0.5f);
    RefPtr<Emitter> emitter(new Emitter(desc.Get()));
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i)
    {
        emitter->Update();
        counts.push_back(emitter->GetCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 2, 2, 3}));

    // Nothing emitted: the life stays 0 and the emitter never ends.
    desc->mNumber.SetConstant(0.0f);
    RefPtr<Emitter> silent(new Emitter(desc.Get()));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(silent->Update());
    EXPECT_EQ(silent->mLife, 0);
}

TEST(Emitter, OneBurstEndsWhenItsParticlesAreGone)
{
    RefPtr<ParticleDesc> particle = MakeParticleDesc(0.0f, 5.0f);
    particle->mNumber.SetValue(1, 10.0f);
    particle->mNumber.SetValue(2, 0.0f); // 10 at age 1, nothing after
    RefPtr<EmitterDesc> desc = MakeEmitterDesc(particle.Get());
    RefPtr<Emitter> emitter(new Emitter(desc.Get()));
    // The ten particles live 5 updates, keeping the emitter running through update 6; mLife 1
    // counts the single update that emitted.
    for (int update = 1; update <= 6; ++update)
        ASSERT_TRUE(emitter->Update()) << update;
    EXPECT_EQ(emitter->mLife, 1);
    EXPECT_EQ(emitter->GetCount(), 10);
    EXPECT_FALSE(emitter->Update()); // the 7th
    EXPECT_TRUE(emitter->IsEmpty());
}

TEST(Emitter, ALifeBelowOneUpdateMakesNoParticle)
{
    // A life of 0.9 is below one update, so CreateParticle gives null.
    RefPtr<ParticleDesc> particle = MakeParticleDesc(1.0f, 0.9f);
    RefPtr<EmitterDesc> desc = MakeEmitterDesc(particle.Get());
    desc->SelectParticleDesc(0);
    EXPECT_EQ(desc->CreateParticle(1, nullptr), nullptr);
    RefPtr<Emitter> emitter(new Emitter(desc.Get()));
    EXPECT_TRUE(emitter->Update());
    EXPECT_EQ(emitter->GetCount(), 0);
    EXPECT_EQ(emitter->mLife, 1); // counted as emitted
    // One emission counted and nothing alive: the second update ends the emitter.
    EXPECT_FALSE(emitter->Update());
}

TEST(Emitter, SingleParticleFollowsAndComesBackAfterClear)
{
    RefPtr<ParticleDesc> particle = MakeParticleDesc(5.0f, 0.0f);
    // Number 5 still yields one particle, which follows the emitter and gets the largest int32
    // life.
    particle->mSingleParticle = true;
    RefPtr<EmitterDesc> desc = MakeEmitterDesc(particle.Get());
    RefPtr<Emitter> emitter(new Emitter(desc.Get()));
    emitter->Update();
    ASSERT_EQ(emitter->GetCount(), 1);
    auto* single = static_cast<Particle*>(emitter->GetParticle(0));
    EXPECT_TRUE(single->mFollowsEmitter);
    EXPECT_EQ(single->mLife, 2147483647);
    // After the emitter moves, twenty updates leave the one particle exactly on (40, 50).
    emitter->mX = 40.0f;
    emitter->mY = 50.0f;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(emitter->Update());
    EXPECT_EQ(emitter->GetCount(), 1);
    EXPECT_EQ(single->mX, 40.0f);
    EXPECT_EQ(single->mY, 50.0f);

    // Clear(0) drops the particle and resets the emitter's age to 0, so the next update makes the
    // single particle again.
    emitter->Clear(0);
    EXPECT_EQ(emitter->GetCount(), 0);
    EXPECT_EQ(emitter->mAge, 0);
    emitter->Update();
    EXPECT_EQ(emitter->GetCount(), 1);
}

TEST(Emitter, EmissionAngleAndStartingValues)
{
    RefPtr<ParticleDesc> particle = MakeParticleDesc(1.0f, 10.0f);
    particle->mVelocity.SetConstant(2.0f);
    particle->mSize.SetConstant(3.0f);
    particle->mPriority = 4;
    RefPtr<EmitterDesc> desc = MakeEmitterDesc(particle.Get());
    desc->mZoom.SetConstant(0.5f);
    desc->SelectParticleDesc(0);
    Emitter emitter(desc.Get());
    AddRefCount(&emitter); // on the stack: never released to 0
    emitter.mX = 7.0f;
    emitter.mY = 9.0f;
    emitter.mSizeFactor = 4.0f;

    struct Case
    {
        float angle, dx, dy;
    };
    // Angle 0 points to +x, 90 degrees in radians gives y = -1, pi gives -x: the angle turns
    // toward negative y.
    for (const Case& c : {Case{0.0f, 1.0f, 0.0f}, Case{90.0f * 0.017453292f, 0.0f, -1.0f},
                          Case{3.14159265f, -1.0f, 0.0f}})
    {
        desc->mEmissionAngle.SetConstant(c.angle);
        // The RefPtr owns the made particle and releases it each pass; dynamic_cast checks it is a
        // Particle.
        RefPtr<ParticleBase> made(desc->CreateParticle(1, &emitter));
        auto* p = dynamic_cast<Particle*>(made.Get());
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->mDirectionX, c.dx, 1e-6f);
        EXPECT_NEAR(p->mDirectionY, c.dy, 1e-6f);
        EXPECT_EQ(p->mX, 7.0f);
        EXPECT_EQ(p->mY, 9.0f);
        EXPECT_EQ(p->mLife, 10);
        EXPECT_EQ(p->mPriority, 4);
        EXPECT_EQ(p->mSize, 6.0f);  // 3 x zoom 0.5 x scale 4
        EXPECT_EQ(p->mSpeed, 4.0f); // 2 x 0.5 x 4
        EXPECT_EQ(p->mVisibility, 255);
    }
}

TEST(Emitter, SeededEffectsRepeat)
{
    // Three particles per update, with motion randomness and a spread of pi on the emission angle,
    // so positions depend on the draws.
    RefPtr<ParticleDesc> particle = MakeParticleDesc(3.0f, 20.0f);
    particle->mVelocity.SetConstant(2.0f);
    particle->mMotionRand.SetConstant(0.5f);
    RefPtr<EmitterDesc> desc = MakeEmitterDesc(particle.Get());
    desc->mEmissionAngle.CreateVariation(0)->SetConstant(3.14159265f);
    auto run = [&desc]()
    {
        // Each run seeds 42 afresh in its own scope, so both must give the same 30 values: 5
        // updates x 3 particles x 2 coordinates.
        ParticleTest::SeededRandom seeded(42);
        RefPtr<Emitter> emitter(new Emitter(desc.Get()));
        for (int i = 0; i < 5; ++i)
            emitter->Update();
        std::vector<float> positions;
        for (int i = 0; i < emitter->GetCount(); ++i)
        {
            auto* p = static_cast<Particle*>(emitter->GetParticle(i));
            positions.push_back(p->mX);
            positions.push_back(p->mY);
        }
        return positions;
    };
    std::vector<float> first = run();
    EXPECT_EQ(first.size(), 30u);
    EXPECT_EQ(first, run());
}

TEST(Emitter, TintBlendsTheDrawingColour)
{
    RefPtr<EmitterDesc> desc(new EmitterDesc("Tinted"));
    desc->mTintColor = Color(255, 0, 0);
    RefPtr<Emitter> emitter(new Emitter(desc.Get()));
    Graphics g;
    g.SetColor(Color(0, 100, 255, 200));
    emitter->ApplyTint(&g); // strength 0: untouched
    EXPECT_EQ(g.mDrawColor, Color(0, 100, 255, 200));
    emitter->mTintStrength = 0.5f;
    emitter->ApplyTint(&g);
    // Half strength moves each colour channel halfway toward red, rounding down: 0 to 127, 100 to
    // 50, 255 to 127; alpha 200 is kept.
    EXPECT_EQ(g.mDrawColor, Color(127, 50, 127, 200));
}

// A super emitter: each carrier particle becomes a FreeEmitter that moves
// with it and emits while it lives, then lets its own particles run out.
TEST(Emitter, SuperEmitterCarriersTravelThenFade)
{
    RefPtr<ParticleDesc> carrier = MakeParticleDesc(0.0f, 10.0f);
    carrier->mNumber.SetValue(1, 1.0f);
    carrier->mNumber.SetValue(2, 0.0f); // one carrier, at age 1
    carrier->mVelocity.SetConstant(3.0f);
    auto square = MakeSquare(4);
    // The sparks carry the square image and run one per update for 4 updates.
    RefPtr<ParticleDesc> spark = MakeParticleDesc(1.0f, 4.0f, square.get());
    RefPtr<EmitterDesc> trail = MakeEmitterDesc(spark.Get());
    RefPtr<EmitterDesc> desc(new EmitterDesc("Super"));
    // The trail emitter is paired with the carrier description.
    desc->AddSubEmitter(trail.Get(), carrier.Get());
    RefPtr<Emitter> emitter(new Emitter(desc.Get()));

    emitter->Update();
    ASSERT_EQ(emitter->GetCount(), 1);
    auto* free = dynamic_cast<FreeEmitter*>(emitter->GetParticle(0));
    ASSERT_NE(free, nullptr);
    // Held so free stays usable after the emitter drops the finished FreeEmitter.
    RefPtr<FreeEmitter> held(free);
    for (int i = 0; i < 5; ++i)
        emitter->Update();
    // Five updates on, the FreeEmitter sits on its carrier, which at speed 3 has passed x = 10.
    EXPECT_NEAR(free->mX, free->GetHost()->mX, 1e-6f);
    EXPECT_GT(free->mX, 10.0f);
    EXPECT_GT(free->GetCount(), 0);
    int updates = 6;
    // Runs until the emitter ends, capped at 100; it must end before 30, with the carrier dead and
    // every spark gone.
    while (emitter->Update() && updates < 100)
        ++updates;
    EXPECT_TRUE(free->IsHostDead());
    EXPECT_TRUE(free->IsEmpty());
    EXPECT_LT(updates, 30);
}

TEST(Particle, DrawsItsImageCentredAndCarriersDrawNothing)
{
    auto square = MakeSquare(6);
    MemoryImage canvas;
    canvas.Create(64, 64);
    Graphics g(&canvas);

    RefPtr<ParticleDesc> carrierDesc = MakeParticleDesc(0.0f, 10.0f);
    RefPtr<Particle> carrier(new Particle(carrierDesc.Get(), nullptr));
    carrier->mLife = 10;
    carrier->mX = 32.0f;
    carrier->mY = 32.0f;
    carrier->Draw(&g);
    // The carrier's description has no image, so the pixel under it stays 0.
    EXPECT_EQ(ParticleTest::PixelAt(canvas, 32, 32), 0u);

    RefPtr<ParticleDesc> desc = MakeParticleDesc(0.0f, 10.0f, square.get());
    desc->mIntense = false;
    RefPtr<Particle> p(new Particle(desc.Get(), nullptr));
    p->mLife = 10;
    p->mX = 32.0f;
    p->mY = 32.0f;
    p->Draw(&g);
    // The 6-pixel square is centred on (32, 32), which reads opaque white; (40, 32) is 8 pixels
    // off, beyond the half-width of 3, and stays 0.
    EXPECT_EQ(ParticleTest::PixelAt(canvas, 32, 32) >> 24, 0xFFu); // white, colourised
    EXPECT_GE(ParticleTest::PixelAt(canvas, 32, 32) & 0xFF, 0xFEu);
    EXPECT_EQ(ParticleTest::PixelAt(canvas, 40, 32), 0u);
    // After the draw, colourising is off and the draw mode is 0.
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetDrawMode(), 0);

    // A particle with no life yet draws as at its start.
    RefPtr<Particle> unborn(new Particle(desc.Get(), nullptr));
    unborn->mX = 10.0f;
    unborn->mY = 10.0f;
    unborn->Draw(&g);
    EXPECT_EQ(ParticleTest::PixelAt(canvas, 10, 10) >> 24, 0xFFu);
}

}
