/*
 * Exercises the ball and its bullets on a GameBench level: powerup flags, launch and post-contact
 * speed rules, the stuck-ball count, leaving the screen, action inputs that fire a bullet ring or
 * an explosion, katamari growth, and versioned record streaming. Most tests build a fresh bench
 * per case so that level state, such as the active powerup mask, does not carry over. A ball's
 * flags follow the level mask only after it has been added to the level and ApplyLevelPowerups has
 * run. Streaming tests write a record at one version with WriteAt, read it back with ReadAt, and
 * check which fields survive and that damaged or out-of-range values raise OakException.
 */
#include "objects/MyBall.h"

#include "BlockArt.h"
#include "Emitter.h"
#include "GameBench.h"
#include "Peg.h"
#include "core/OakException.h"
#include "effects/ExplosionParticle.h"
#include "effects/ParticleEmitters.h"
#include "objects/BlockRect.h"
#include "objects/Bullet.h"
#include "objects/GameObj.h"
#include "objects/Material.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

// Builds a ball at (x, y) with the given velocity and adds it to the bench's level; the test keeps
// its own RefPtr so it can go on querying the ball.
RefPtr<MyBall> AddBall(GameBench& bench, float x, float y, float vx = 0.0f, float vy = 0.0f)
{
    RefPtr<MyBall> ball(new MyBall());
    Vec2 p(x, y);
    ball->SetPosition(&p);
    ball->SetVelocity(vx, vy);
    bench.mLevel->AddObject(ball.Get());
    return ball;
}

// Collects the level's objects whose class type is Bullet's, in level order; LaserRing relies on
// that order to pair bullet i with angle i.
std::vector<Bullet*> BulletsOf(GameBench& bench)
{
    std::vector<Bullet*> bullets;
    for (auto& obj : bench.mLevel->GetObjects())
    {
        if (obj->GetClassType() == Bullet::kClassType)
            bullets.push_back(static_cast<Bullet*>(obj.Get()));
    }
    return bullets;
}

// Length of the velocity vector: velocity (6, 8) gives 10.
float Speed(const PhysObj& obj)
{
    Vec2 v = obj.GetVelocity();
    return std::sqrt(v.x * v.x + v.y * v.y);
}

}

// Each case gets a new bench so only its own mask is active. The table shows 0x810 giving radius
// 40 where 0x10 alone gives 15, and 0x801 leaving every flag off even though 0x800 alone sets
// fireworks.
TEST(MyBall, PowerupsOfTheShot)
{
    struct Case
    {
        int bits;
        float radius;
        bool katamari;
        bool laser;
        bool explosive;
        bool fireworks;
    };
    const Case cases[] = {
        {0x0, 9, false, false, false, false},     {0x10, 15, true, false, false, false},
        {0x810, 40, true, false, false, false},   {0x20, 9, false, true, false, false},
        {0x8, 9, false, false, true, false},      {0x800, 9, false, false, false, true},
        {0x801, 9, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        bench.mLevel->SetActivePowerups(c.bits);
        RefPtr<MyBall> ball = AddBall(bench, 400, 300);
        ball->ApplyLevelPowerups();
        // std::hex prints the failing mask in the same form as the table.
        EXPECT_EQ(ball->GetRadius(), c.radius) << std::hex << c.bits;
        EXPECT_EQ(ball->IsKatamari(), c.katamari) << std::hex << c.bits;
        EXPECT_EQ(ball->IsLaser(), c.laser) << std::hex << c.bits;
        EXPECT_EQ(ball->IsExplosive(), c.explosive) << std::hex << c.bits;
        EXPECT_EQ(ball->IsFireworks(), c.fireworks) << std::hex << c.bits;
    }
}

// The launch speed carries the ball from its height up to its cap.
TEST(MyBall, LaunchSpeed)
{
    struct Case
    {
        float ceiling;
        float y;
        float fixedCap;  // 0: none
        float speed;
    };
    // Launch speed is sqrt(2 x 0.08 x (y - cap)). With ceiling 50 and y 500 that is sqrt(0.16 x
    // 450) = sqrt(72); with a fixed cap of 100 it is sqrt(0.16 x 400) = 8; with ceiling 200 the
    // cap is 20, so the distance is 480.
    const Case cases[] = {
        {200.0f, 500.0f, 0.0f, std::sqrt(2.0f * 0.08f * 480.0f)},  // ceilings above 100 count as 20
        {50.0f, 500.0f, 0.0f, std::sqrt(72.0f)},
        {50.0f, 500.0f, 100.0f, 8.0f},
        {50.0f, 90.0f, 100.0f, 0.0f},   // below its cap: no speed
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        bench.mLevel->SetBallCeiling(c.ceiling);
        RefPtr<MyBall> ball = AddBall(bench, 400, c.y);
        if (c.fixedCap != 0.0f)
            ball->SetSpeedCap(c.fixedCap);
        // Holding takes the ball out of collisions; the checks after Launch show that launching
        // puts it back.
        ball->Hold();
        EXPECT_TRUE(ball->IsHeld());
        EXPECT_FALSE(ball->IsCollidable());
        ball->Launch(Vec2(0.0f, -1.0f));
        EXPECT_FALSE(ball->IsHeld());
        EXPECT_TRUE(ball->IsCollidable());
        EXPECT_NEAR(Speed(*ball), c.speed, 1e-4f) << c.ceiling << " " << c.fixedCap;
        // Launch also moves the ball one step, so its y drops by the launch speed at once.
        EXPECT_NEAR(ball->GetPosition().y, c.y - c.speed, 1e-4f);
        // The cap reads back as 1000 unless one was set, so Launch does not store the cap it
        // computed from the ceiling.
        EXPECT_EQ(ball->GetSpeedCap(), c.fixedCap != 0.0f ? c.fixedCap : 1000.0f);
    }
}

// After a contact the speed moves by 0.5 towards the launch speed (10
// here), unless it is within a squared difference of 2.
TEST(MyBall, SpeedRegulationAfterAContact)
{
    // Pairs of speed before and after one contact. 12 drops to 11.5 and 9 rises to 9.5. 10.05
    // squared is about 101, within 2 of 100, so it stays. 9.8 would overshoot to 10.3 and the test
    // expects it to stop at 10. A speed of 0 stays 0.
    const std::pair<float, float> cases[] = {{12.0f, 11.5f}, {10.9f, 10.4f}, {10.05f, 10.05f}, {9.0f, 9.5f},
                                             {9.8f, 10.0f}, {0.0f, 0.0f}};
    // A single bench serves every case; each iteration adds a new ball to it.
    GameBench bench;
    RefPtr<Peg> peg(new Peg());
    for (auto [before, after] : cases)
    {
        RefPtr<MyBall> ball = AddBall(bench, 400, 500);
        ball->SetSpeedCap(500.0f - 625.0f);  // (500 - cap) x 0.16 = 100
        // The 0.6 / 0.8 split gives a velocity whose length is exactly `before`.
        ball->SetVelocity(before * 0.6f, before * 0.8f);
        Vec2 n(0.0f, -1.0f);
        Vec2 p = ball->GetPosition();
        Vec2 still;
        EXPECT_TRUE(ball->AcceptCollision(peg.Get(), &n, &p, &still));
        EXPECT_NEAR(Speed(*ball), after, 1e-4f) << before;
        EXPECT_TRUE(ball->HadContactThisStep());
        EXPECT_TRUE(ball->HasTouched());
    }
}

// A ball that makes no progress stands for five updates and moves through
// everything on the sixth; any progress starts the count again.
TEST(MyBall, StuckBallPassesOnTheSixthUpdate)
{
    // OnContactLimit returns true while the ball is still held back and false once it is let
    // through. A full gTimeStep counts as no progress.
    RefPtr<MyBall> ball(new MyBall());
    for (int update = 1; update <= 5; ++update)
        EXPECT_TRUE(ball->OnContactLimit(gTimeStep)) << update;
    EXPECT_FALSE(ball->OnContactLimit(gTimeStep));
    // A partial step of 0.5 counts as progress, so the call returns true again after the sixth
    // update's false.
    EXPECT_TRUE(ball->OnContactLimit(0.5f)) << "progress: the rest of the step is dropped";
    // Advance resets the stuck count to 0, so the next no-progress step starts counting from one
    // again.
    ball->Advance(1.0f);
    EXPECT_EQ(ball->GetStuckCount(), 0);
    EXPECT_TRUE(ball->OnContactLimit(gTimeStep));
}

// Each case records the first update in which the level's ball list becomes empty. A value of 0
// means the ball was still there after 60 updates.
TEST(MyBall, OffTheScreen)
{
    struct Case
    {
        const char* what;
        Vec2 position;
        Vec2 velocity;
        int powerups;
        int removedAt;  // 0: kept for 60 updates
    };
    const Case cases[] = {
        {"below, falling", {400, 620}, {0, 1}, 0, 10},
        {"below, rising", {400, 620}, {0, -5}, 0, 0},
        {"off the left", {-20, 300}, {-1, 0}, 0, 10},
        {"laser ball off the left", {-20, 300}, {-1, 0}, 0x20, 0},
        {"explosive ball far off the left", {-120, 300}, {-1, 0}, 0x8, 10},
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        bench.mLevel->SetActivePowerups(c.powerups);
        RefPtr<MyBall> ball = AddBall(bench, c.position.x, c.position.y, c.velocity.x, c.velocity.y);
        ball->ApplyLevelPowerups();
        int removedAt = 0;
        for (int update = 1; update <= 60 && removedAt == 0; ++update)
        {
            // The velocity is put back before every update so that gravity cannot turn a rising
            // ball into a falling one; each case tests one direction.
            ball->SetVelocity(c.velocity);
            ball->Update();
            if (bench.mLevel->GetBalls().empty())
                removedAt = update;
        }
        EXPECT_EQ(removedAt, c.removedAt) << c.what;
    }
}

// Action inputs: without BulletTime a press fires at once; with it the press
// arms 3000 updates (again on a second press) and the release fires.
TEST(MyBall, ActionInputs)
{
    // The inputs run in order. 'p' and 'r' send a press or release of the given action number, and
    // 'u' runs that many updates. Afterwards the test checks the trigger countdown, the number of
    // bullets in the level, and whether the laser flag is still set.
    struct Case
    {
        const char* what;
        int powerups;
        std::vector<std::pair<char, int>> inputs;  // 'p' press, 'r' release, 'u' updates
        int countdown;
        size_t bullets;
        bool laserLeft;
    };
    // Firing uses up the laser flag, so laserLeft is false exactly where a ring went out. With
    // 0x220 the two presses together fire one ring of 8.
    const Case cases[] = {
        {"press fires", 0x20, {{'p', 1}}, 0, 8, false},
        {"with Boost 16", 0x820, {{'p', 1}}, 0, 16, false},
        {"bullet time arms", 0x22, {{'p', 1}}, 3000, 0, true},
        {"release fires", 0x22, {{'p', 1}, {'u', 5}, {'r', 1}}, 0, 8, false},
        {"release with Boost", 0x822, {{'p', 1}, {'r', 1}}, 0, 16, false},
        {"second press arms anew", 0x22, {{'p', 1}, {'u', 5}, {'p', 1}}, 3000, 0, true},
        {"release alone does nothing", 0x22, {{'r', 1}}, 0, 0, true},
        {"other action", 0x20, {{'p', 2}}, 0, 0, true},
        {"second in precedence", 0x220, {{'p', 1}, {'p', 2}}, 0, 8, false},
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        bench.mLevel->SetActivePowerups(c.powerups);
        RefPtr<MyBall> ball = AddBall(bench, 400, 300);
        ball->ApplyLevelPowerups();
        for (auto [kind, value] : c.inputs)
        {
            if (kind == 'p')
            {
                ball->OnActionPress(value);
            }
            else if (kind == 'r')
            {
                ball->OnActionRelease(value);
            }
            else
            {
                for (int i = 0; i < value; ++i)
                {
                    // Zeroing the velocity keeps the ball in place on screen through the updates.
                    ball->SetVelocity(0.0f, 0.0f);
                    ball->Update();
                }
            }
        }
        EXPECT_EQ(ball->GetTriggerCountdown(), c.countdown) << c.what;
        EXPECT_EQ(BulletsOf(bench).size(), c.bullets) << c.what;
        EXPECT_EQ(ball->IsLaser(), c.laserLeft) << c.what;
    }
}

// An armed countdown fires by itself when it runs out.
TEST(MyBall, ArmedCountdownFires)
{
    // 0x0A arms on press like 0x22 does in ActionInputs. After 2999 updates the ball is still
    // explosive, and the 3000th update sets off the explosion.
    GameBench bench;
    bench.mLevel->SetActivePowerups(0x0A);
    RefPtr<MyBall> ball = AddBall(bench, 400, 300);
    ball->ApplyLevelPowerups();
    ball->OnActionPress(1);
    EXPECT_EQ(ball->GetTriggerCountdown(), 3000);
    for (int i = 0; i < 2999; ++i)
    {
        ball->SetVelocity(0.0f, 0.0f);
        ball->Update();
    }
    EXPECT_TRUE(ball->IsExplosive());
    ball->Update();
    EXPECT_FALSE(ball->IsExplosive());
    // The explosion leaves the paddle's slow-motion scale at 0.05.
    EXPECT_EQ(bench.mLevel->GetPaddle()->GetSlowMotionScale(), 0.05f) << "the explosion's slow motion";
}

// The ring: 8 bullets at 45-degree steps, radius + 2 from the centre, at
// speed 5, the first to the right, turning counter-clockwise on screen.
TEST(MyBall, LaserRing)
{
    GameBench bench;
    RefPtr<MyBall> ball = AddBall(bench, 400, 300);
    ball->SetLaser(true);
    ball->FireBulletRing();
    std::vector<Bullet*> bullets = BulletsOf(bench);
    ASSERT_EQ(bullets.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        // Bullet i sits at angle i x pi / 4. For i = 2 that is pi / 2, which puts the bullet at
        // (400, 289) moving (0, -5), straight up, because screen y grows downward.
        double a = i * 3.14159265358979 / 4.0;
        Bullet* b = bullets[i];
        // 11 is the default radius of 9 plus 2.
        EXPECT_NEAR(b->GetPosition().x, 400.0 + std::cos(a) * 11.0, 1e-3) << i;
        EXPECT_NEAR(b->GetPosition().y, 300.0 - std::sin(a) * 11.0, 1e-3) << i;
        EXPECT_NEAR(b->GetVelocity().x, 5.0 * std::cos(a), 1e-4) << i;
        EXPECT_NEAR(b->GetVelocity().y, -5.0 * std::sin(a), 1e-4) << i;
        EXPECT_EQ(b->mLifetime, 30);
        EXPECT_EQ(b->mStartPos.x, 400.0f);
    }
    // The ring records one powerup use, with the laser mask 0x20.
    EXPECT_EQ(bench.mLogic->mPowerupUses, std::vector<int>{0x20});
}

// A bullet of lifetime 30 starts to fade at age 21 and goes in the update
// in which its age passes 30.
TEST(Bullet, FadesAndExpires)
{
    GameBench bench;
    RefPtr<Bullet> bullet(new Bullet());
    bullet->mLifetime = 30;
    Vec2 p(400, 300);
    bullet->SetPosition(&p);
    bench.mLevel->AddObject(bullet.Get());
    for (int update = 1; update <= 31; ++update)
    {
        bullet->Update();
        int alpha = bullet->GetTrailAlpha();
        if (update <= 20)
        {
            EXPECT_EQ(alpha, 255) << update;
        }
        else if (update == 21)
        {
            EXPECT_EQ(alpha, 229);
        }
        // The bullet is the only object in the level, so an empty list means it has been removed.
        bool listed = !bench.mLevel->GetObjects().empty();
        EXPECT_EQ(listed, update <= 30) << update;
    }
}

TEST(Bullet, LeavesTheFieldAndVanishesOnContact)
{
    GameBench bench;
    RefPtr<Bullet> bullet(new Bullet());
    Vec2 p(810, 300);
    bullet->SetPosition(&p);
    bullet->SetVelocity(5.0f, 0.0f);
    bench.mLevel->AddObject(bullet.Get());
    // A bullet at x 810 moving right is gone after a single update.
    bullet->Update();
    EXPECT_TRUE(bench.mLevel->GetObjects().empty());

    RefPtr<Bullet> second(new Bullet());
    Vec2 q(400, 300);
    second->SetPosition(&q);
    bench.mLevel->AddObject(second.Get());
    RefPtr<Peg> peg(new Peg());
    Vec2 n(1, 0);
    // The same normal vector is passed for both the normal and the last argument. The bullet
    // accepts the contact, becomes non-collidable, leaves the level and adds one particle.
    EXPECT_TRUE(second->AcceptCollision(peg.Get(), &n, &q, &n));
    EXPECT_FALSE(second->IsCollidable());
    EXPECT_TRUE(bench.mLevel->GetObjects().empty());
    EXPECT_EQ(bench.mBoard.GetParticles()->GetCount(), 1);
}

// R = radius + 50 (+ 90 with Boost); every object whose shape touches the
// circle is destroyed, the ball itself excepted.
TEST(MyBall, Explosion)
{
    // The loop runs without and with Boost (0x808). The explosion radius is 9 + 50 = 59 without it
    // and 9 + 90 = 99 with it.
    for (bool boost : {false, true})
    {
        BlockArtScope art;
        GameBench bench;
        // A named emitter description is swapped into gExplosionEmitter for this iteration and the
        // saved one is put back at the end.
        RefPtr<EmitterDesc> desc(new EmitterDesc("Explosion"));
        EmitterDesc* savedDesc = gExplosionEmitter;
        gExplosionEmitter = desc.Get();
        bench.mLevel->SetActivePowerups(boost ? 0x808 : 0x8);
        RefPtr<MyBall> ball = AddBall(bench, 400, 300);
        ball->ApplyLevelPowerups();
        std::vector<RefPtr<BlockRect>> blocks;
        // Edges at 55, 95 and 120 units from the centre.
        for (float y : {361.0f, 401.0f, 426.0f})
        {
            RefPtr<BlockRect> block(new BlockRect());
            block->SetRadius(60, true);
            Vec2 p(400, y);
            block->SetPosition(&p);
            bench.mLevel->AddObject(block.Get());
            blocks.push_back(block);
        }
        // Draining the sound queue before the press makes played[0] the explosion's sound.
        bench.TakeSounds();
        ball->OnActionPress(1);
        float radius = boost ? 99.0f : 59.0f;
        // Health 0 marks a block the explosion destroyed. The edge at 55 is inside both radii, the
        // edge at 95 only inside 99, and the edge at 120 inside neither.
        EXPECT_EQ(blocks[0]->GetMaterial()->GetHealth(), 0);
        EXPECT_EQ(blocks[1]->GetMaterial()->GetHealth(), boost ? 0 : 1);
        EXPECT_EQ(blocks[2]->GetMaterial()->GetHealth(), 1);
        EXPECT_FALSE(ball->IsExplosive());
        // The ball stays visible after exploding; it only loses its explosive flag.
        EXPECT_TRUE(ball->IsVisible());
        EXPECT_EQ(gSoundPitchOverride, 0.0f);
        std::vector<PlayedSound> played = bench.TakeSounds();
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played[0].mId, SOUND_EXPLODE_ID);
        EXPECT_EQ(played[0].mPitch, boost ? -12.0 : -5.0);
        ParticleSystem* particles = bench.mBoard.GetParticles();
        // An explosion adds exactly two particles: the flash first, then the emitter.
        ASSERT_EQ(particles->GetCount(), 2);
        auto* flash = dynamic_cast<ExplosionParticle*>(particles->GetParticle(0));
        auto* emitter = dynamic_cast<Emitter*>(particles->GetParticle(1));
        ASSERT_NE(flash, nullptr);
        ASSERT_NE(emitter, nullptr);
        // The flash radius is the explosion radius cut to an int: 59 or 99.
        EXPECT_EQ(flash->GetRadius(), static_cast<int>(radius));
        EXPECT_NEAR(emitter->mSizeFactor, boost ? 1.1f : 1.0f, 1e-6f);
        EXPECT_NEAR(emitter->mX, 512.0f, 1e-3f);
        gExplosionEmitter = savedDesc;
    }
}

// A ball larger than any stream holds (its radius set in code) explodes
// with its flash's radius pinned as drawing coordinates are.
TEST(MyBall, ExplosionOfAHugeBall)
{
    GameBench bench;
    bench.mLevel->SetActivePowerups(0x8);
    RefPtr<MyBall> ball = AddBall(bench, 400, 300);
    ball->ApplyLevelPowerups();
    // 1.87e35 is far beyond what a record accepts; see RadiusBeyondTheFieldIsRefused.
    ball->SetRadius(1.87e35f);
    ball->OnActionPress(1);
    EXPECT_FALSE(ball->IsExplosive());
    ParticleSystem* particles = bench.mBoard.GetParticles();
    ASSERT_GE(particles->GetCount(), 1);
    auto* flash = dynamic_cast<ExplosionParticle*>(particles->GetParticle(0));
    ASSERT_NE(flash, nullptr);
    // The flash radius comes out as 16777216 rather than a conversion of 1.87e35 to int.
    EXPECT_EQ(flash->GetRadius(), 16777216);
}

// A katamari ball grows by what it breaks: less when large, half as much
// for a small block.
TEST(MyBall, KatamariGrowth)
{
    struct Case
    {
        float radius;
        int blockLength;  // 0: an orb
        float growth;
    };
    // Growth halves as the radius grows: +2 at 15, +1 at 70, +0.5 at 100, +0.2 at 110. A 13-long
    // block gives half of what an orb gives at the same radius: +1 at 15 and +0.25 at 100.
    const Case cases[] = {{15, 0, 2.0f}, {15, 13, 1.0f}, {70, 0, 1.0f}, {100, 0, 0.5f}, {100, 13, 0.25f}, {110, 0, 0.2f}};
    for (const Case& c : cases)
    {
        RefPtr<MyBall> ball(new MyBall());
        ball->SetKatamari(true);
        ball->SetRadius(c.radius);
        RefPtr<BlockRect> block(new BlockRect());
        if (c.blockLength > 0)
            block->SetRadius(c.blockLength, true);
        // Passing nullptr as the hit object stands for an orb, as the Case comment says.
        MyBall::GrowOnHit(ball.Get(), c.blockLength > 0 ? block.Get() : nullptr);
        EXPECT_NEAR(ball->GetRadius(), c.radius + c.growth, 1e-5f) << c.radius << " " << c.blockLength;
    }
    // A ball that is not katamari does not grow and keeps the default radius of 9.
    RefPtr<MyBall> plain(new MyBall());
    MyBall::GrowOnHit(plain.Get(), nullptr);
    EXPECT_EQ(plain->GetRadius(), 9.0f);
    // It stops at the largest radius a stream holds.
    RefPtr<MyBall> largest(new MyBall());
    largest->SetKatamari(true);
    // From 0.1 below the maximum, a growth of at least 0.2 would overshoot, so the radius is
    // clamped to Ball::kMaxRadius.
    largest->SetRadius(Ball::kMaxRadius - 0.1f);
    MyBall::GrowOnHit(largest.Get(), nullptr);
    EXPECT_EQ(largest->GetRadius(), Ball::kMaxRadius);
}

namespace
{

// A ball with every optional field of its record set.
RefPtr<MyBall> FullBall()
{
    RefPtr<MyBall> ball(new MyBall());
    Vec2 p(123.5f, 456.25f);
    ball->SetPosition(&p);
    ball->SetVelocity(1.5f, -2.5f);
    ball->SetExplosive(true);
    ball->SetLaser(true);
    ball->SetFireworks(true);
    // -40 differs from the default cap of 1000, so the test can tell whether the cap survived a
    // round trip.
    ball->SetSpeedCap(-40.0f);
    return ball;
}

}

TEST(MyBall, StreamsByVersion)
{
    struct Case
    {
        int version;
        bool fireworksKept;
        bool speedCapKept;
    };
    // Cases run from newest to oldest. Explosive survives from version 12, speed cap from 100,
    // fireworks only from 113. `previous` holds the size written by the case before, so every
    // version below 15 is checked to write a shorter record than the next newer one.
    const Case cases[] = {{113, true, true}, {112, false, true}, {100, false, true}, {15, false, false},
                          {12, false, false}, {9, false, false}};
    size_t previous = 0;
    for (const Case& c : cases)
    {
        GameBench bench;
        RefPtr<MyBall> ball = FullBall();
        bench.mLevel->AddObject(ball.Get());
        // The level mask is set after the ball was added and without ApplyLevelPowerups. The press
        // still arms a 3000-update countdown, and from version 100 the record carries it.
        bench.mLevel->SetActivePowerups(0x22);
        ball->OnActionPress(1);  // armed: a countdown in the record
        Bytes bytes = WriteAt(c.version, [&](DataSync& s) { ball->Sync(s); });
        RefPtr<MyBall> read(new MyBall());
        EXPECT_TRUE(ReadAt(c.version, bytes, [&](DataSync& s) { read->Sync(s); })) << c.version;
        EXPECT_EQ(read->GetPosition().x, 123.5f) << c.version;
        EXPECT_EQ(read->GetVelocity().y, -2.5f) << c.version;
        EXPECT_EQ(read->IsExplosive(), c.version >= 12) << c.version;
        EXPECT_EQ(read->IsFireworks(), c.fireworksKept) << c.version;
        EXPECT_EQ(read->GetSpeedCap(), c.speedCapKept ? -40.0f : 1000.0f) << c.version;
        if (c.version >= 100)
        {
            EXPECT_TRUE(read->IsLaser());
            EXPECT_EQ(read->GetTriggerCountdown(), 3000);
        }
        else
        {
            // Records below version 100 read back with the default radius of 9.
            EXPECT_EQ(read->GetRadius(), 9.0f) << "old records reset the radius";
            if (c.version < 15)
            {
                EXPECT_LT(bytes.size(), previous) << c.version;
            }
        }
        previous = bytes.size();
    }
}

TEST(Bullet, StreamsBeforeAndFrom110)
{
    RefPtr<Bullet> bullet(new Bullet());
    bullet->mLifetime = 30;
    bullet->mStartPos = Vec2(10.0f, 20.0f);
    Vec2 p(50, 60);
    bullet->SetPosition(&p);
    bullet->SetVelocity(5.0f, 0.0f);
    bullet->Update();
    Bytes current = WriteAt(110, [&](DataSync& s) { bullet->Sync(s); });
    Bytes old = WriteAt(109, [&](DataSync& s) { bullet->Sync(s); });
    // A version 110 record is ten bytes longer than a 109 record. Only the longer one brings back
    // the lifetime, the start position and the age.
    EXPECT_EQ(current.size(), old.size() + 4 + 4 + 2);
    RefPtr<Bullet> read(new Bullet());
    EXPECT_TRUE(ReadAt(110, current, [&](DataSync& s) { read->Sync(s); }));
    EXPECT_EQ(read->mLifetime, 30);
    EXPECT_EQ(read->mStartPos.y, 20.0f);
    EXPECT_EQ(read->GetAge(), 1.0f);
    RefPtr<Bullet> readOld(new Bullet());
    EXPECT_TRUE(ReadAt(109, old, [&](DataSync& s) { readOld->Sync(s); }));
    // A 109 read leaves lifetime 0 and the start position's x at -1000.
    EXPECT_EQ(readOld->mLifetime, 0);
    EXPECT_EQ(readOld->mStartPos.x, -1000.0f);
}

// The trail is drawn from the age as whole updates: an age beyond any
// game's length is refused.
TEST(Bullet, AgeBeyondAnyGameIsRefused)
{
    RefPtr<Bullet> bullet(new Bullet());
    for (int i = 0; i < 3; ++i)
        bullet->Update();
    // After three updates the age is 3.0. The test requires that float's bytes to appear exactly
    // once in the record, so that patching them changes the age and nothing else.
    Bytes bytes = WriteAt(110, [&](DataSync& s) { bullet->Sync(s); });
    const Bytes age = FloatBytes(3.0f);
    auto at = std::search(bytes.begin(), bytes.end(), age.begin(), age.end());
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(std::search(at + 1, bytes.end(), age.begin(), age.end()), bytes.end());
    for (float far : {-1e30f, 33554432.0f})
    {
        const Bytes farAge = FloatBytes(far);
        // The vector's size never changes, so `at` stays valid and the second value overwrites the
        // first in the same place.
        std::copy(farAge.begin(), farAge.end(), at);
        RefPtr<Bullet> read(new Bullet());
        EXPECT_THROW(ReadAt(110, bytes, [&](DataSync& s) { read->Sync(s); }), OakException) << far;
    }
}

// Damaged records: an error, no crash.
TEST(MyBall, DamagedStreams)
{
    // Three damaged copies of a version 113 record must each throw: one with NaN where the
    // velocity's 1.5 was, one with NaN in the last four bytes, and one cut short by two bytes.
    RefPtr<MyBall> ball = FullBall();
    Bytes bytes = WriteAt(113, [&](DataSync& s) { ball->Sync(s); });
    Bytes nan = FloatBytes(std::nanf(""));
    Bytes nanVelocity = bytes;
    Bytes velocity = FloatBytes(1.5f);
    auto at = std::search(nanVelocity.begin(), nanVelocity.end(), velocity.begin(), velocity.end());
    ASSERT_NE(at, nanVelocity.end());
    std::copy(nan.begin(), nan.end(), at);
    Bytes nanCap = bytes;
    std::copy(nan.begin(), nan.end(), nanCap.end() - 4);
    for (const Bytes& damaged : {nanVelocity, nanCap, Bytes(bytes.begin(), bytes.end() - 2)})
    {
        RefPtr<MyBall> read(new MyBall());
        EXPECT_THROW(ReadAt(113, damaged, [&](DataSync& s) { read->Sync(s); }), OakException);
    }
}

// The radius is read from 0 within the play field's size: the explosion, the held
// ball's arrow and the paddle's reach take sizes from it as whole numbers.
TEST(MyBall, RadiusBeyondTheFieldIsRefused)
{
    struct Case
    {
        float radius;
        const char* error;  // null: read back
    };
    // The error messages print -Ball::kMaxRadius as -1000. Both 0 and the maximum read back
    // unchanged, while 1000.1 is already refused.
    const Case cases[] = {
        {Ball::kMaxRadius, nullptr},
        {0.0f, nullptr},
        {-Ball::kMaxRadius, "PhysLib: ball radius -1000 is out of range"},
        {1000.1f, "PhysLib: ball radius 1000.1 is out of range"},
        {1.87e35f, "PhysLib: ball radius 1.87e+35 is out of range"},
        {-3e38f, "PhysLib: ball radius -3e+38 is out of range"},
    };
    for (const Case& c : cases)
    {
        RefPtr<MyBall> ball = FullBall();
        ball->SetRadius(c.radius);
        Bytes bytes = WriteAt(113, [&](DataSync& s) { ball->Sync(s); });
        RefPtr<MyBall> read(new MyBall());
        std::string error;
        // The exception is caught instead of using EXPECT_THROW, so the exact message can be
        // compared. An empty `error` means the read succeeded.
        try
        {
            EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { read->Sync(s); }));
        }
        catch (const OakException& e)
        {
            error = e.what();
        }
        if (c.error == nullptr)
        {
            EXPECT_EQ(error, "") << c.radius;
            EXPECT_EQ(read->GetRadius(), c.radius);
        }
        else
            EXPECT_EQ(error, c.error) << c.radius;
    }
}

// Once it has touched something, a ball below the cap line (40 above the
// field at least) loses 10% of its speed per update while that speed would
// carry it above the line, never below the speed that just reaches it.
TEST(MyBall, HeightCap)
{
    struct Case
    {
        float y;
        Vec2 velocity;  // gravity adds 0.08 to y first
        bool touched;
        float speed;
    };
    // Gravity first turns vy -10 into -9.92. From y 100, reaching the line at -40 needs sqrt(0.16
    // x 140) ≈ 4.733. So 9.92 is cut by 10%, while 4.92 x 0.9 = 4.428 would fall short and is
    // raised to 4.733.
    const Case cases[] = {
        {100.0f, {0.0f, -10.0f}, true, 9.92f * 0.9f},
        {100.0f, {0.0f, -5.0f}, true, std::sqrt(140.0f * 0.16f)},  // 4.428 would fall short
        {100.0f, {0.0f, -4.0f}, true, 3.92f},                      // cannot reach the line
        {-70.0f, {0.0f, -10.0f}, true, 9.92f},                     // far above the line already
        {-50.0f, {3.0f, 0.0f}, true, std::sqrt(9.0064f) * 0.9f},   // just above: 10% per update
        {100.0f, {0.0f, -10.0f}, false, 9.92f},
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        RefPtr<MyBall> ball = AddBall(bench, 400, c.y, c.velocity.x, c.velocity.y);
        if (c.touched)
        {
            RefPtr<Peg> peg(new Peg());
            Vec2 n(0, -1);
            Vec2 p = ball->GetPosition();
            // gSimulatingPath is set only around the contact, which marks the ball as touched; the
            // Update below runs with it cleared.
            gSimulatingPath = true;
            ball->AcceptCollision(peg.Get(), &n, &p, &n);
            gSimulatingPath = false;
        }
        ball->Update();
        EXPECT_NEAR(Speed(*ball), c.speed, 1e-4f) << c.y << " " << c.velocity.y;
    }
}
