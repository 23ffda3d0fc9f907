/*
 * Tests the WaterBall orb inside a GameBench level: its shell table and scale, how hits break
 * shells, pop orbs and make bosses hop, and how a boss revives popped orbs as minions. It also
 * covers spawning and how Sync writes and checks the orb's stream. AddOrb places orbs in the
 * level, while NewBall only links a ball to the level; HitWith hands that ball to AcceptCollision.
 * Sounds are read with TakeSounds, which also empties the list, and SetNow gives hits distinct
 * clock times. Stream tests write with WriteAt, read back with ReadAt, and patch single fields to
 * check that each damaged value is refused.
 */
#include "objects/WaterBall.h"

#include "GameBench.h"
#include "ParticleSystem.h"
#include "core/OakException.h"
#include "effects/BossParticle.h"
#include "objects/BlockRect.h"
#include "objects/Bullet.h"
#include "objects/GameObj.h"
#include "objects/GameObjectFactory.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "play/GameLogic.h"
#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Lark;

namespace
{

// The material is set before the orb is placed at (x, y) and added to the level; kMaterialNone
// gives a bare orb.
RefPtr<WaterBall> AddOrb(GameBench& bench, float x, float y, int kind = kMaterialNone)
{
    RefPtr<WaterBall> orb(new WaterBall());
    orb->SetMaterialType(kind, true);
    Vec2 p(x, y);
    orb->SetPosition(&p);
    bench.mLevel->AddObject(orb.Get());
    return orb;
}

// Links the ball to the level with SetLevelOf but does not add it to the level's objects.
RefPtr<MyBall> NewBall(GameBench& bench, float x, float y, float vx = 0.0f, float vy = 0.0f)
{
    RefPtr<MyBall> ball(new MyBall());
    GameObj::SetLevelOf(ball.Get(), bench.mLevel.Get());
    Vec2 p(x, y);
    ball->SetPosition(&p);
    ball->SetVelocity(Vec2(vx, vy));
    return ball;
}

// Delivers one collision as if from above: a normal pointing up (0, -1), the contact at the orb's
// centre and a zero velocity.
void HitWith(WaterBall* orb, PhysObj* other)
{
    Vec2 n(0.0f, -1.0f);
    Vec2 p = orb->GetPosition();
    Vec2 v;
    orb->AcceptCollision(other, &n, &p, &v);
}

// Sets a named property from text through SyncProperty, so the orb parses and checks the value as
// it does any text property.
void SetText(WaterBall* orb, const char* key, const char* value)
{
    LarkString text(value);
    orb->SyncProperty(LarkString(key), text, false);
}

// Pops the orb, then updates it until it is no longer visible, with a cap of 200 so a pop that
// never ends cannot loop forever.
void Pop(WaterBall* orb)
{
    orb->DestroyNow();
    for (int i = 0; i < 200 && orb->IsVisible(); ++i)
        orb->Update();
}

// Serializes only the orb, at stream version 113 unless another is given.
Bytes WriteOrb(WaterBall& orb, int version = 113)
{
    return WriteAt(version, [&](DataSync& s) { orb.Sync(s); });
}

std::vector<int32_t> Ids(const std::vector<PlayedSound>& sounds)
{
    std::vector<int32_t> ids;
    for (const PlayedSound& s : sounds)
        ids.push_back(s.mId);
    return ids;
}

class MaterialSetScope
{
public:
    explicit MaterialSetScope(int set) : mSaved(gMaterialSet) { gMaterialSet = set; }
    ~MaterialSetScope() { gMaterialSet = mSaved; }

private:
    int mSaved;
};

}

TEST(WaterBall, ShellTable)
{
    struct Case
    {
        int kind;
        float radius;
        int points;
    };
    // Kind 0 is the bare orb with radius 27 and 100 points; each other kind has its own radius and
    // points.
    const Case cases[] = {{0, 27, 100}, {1, 37, 200}, {2, 37, 300}, {3, 38, 400},
                          {4, 32, 300}, {5, 35, 500}, {6, 39, 500}};
    for (const Case& c : cases)
    {
        WaterBall orb;
        orb.SetMaterialType(c.kind, true);
        EXPECT_FLOAT_EQ(orb.GetRadius(), c.radius) << "kind " << c.kind;
        EXPECT_EQ(orb.GetPoints(), c.points) << "kind " << c.kind;
        // Orb_Scale multiplies the radius, so 2 doubles each kind's value.
        SetText(&orb, "Orb_Scale", "2");
        EXPECT_FLOAT_EQ(orb.GetRadius(), 2.0f * c.radius) << "kind " << c.kind;
        // Values the orb refuses, including NaN, leave the earlier scale of 2 in place.
        for (const char* refused : {"0.1", "11", "nan"})
        {
            SetText(&orb, "Orb_Scale", refused);
            EXPECT_FLOAT_EQ(orb.GetScale(), 2.0f) << refused;
        }
    }
}

TEST(WaterBall, ShellBreaksToBareSizeAndMinionScoresNothing)
{
    GameBench bench;
    RefPtr<WaterBall> orb = AddOrb(bench, 400, 300, kMaterialStone);
    RefPtr<MyBall> ball = NewBall(bench, 400, 250);
    // The first hit leaves the stone shell whole at 37. The second breaks it to the bare 27, while
    // the orb stays hittable and keeps 300 points.
    HitWith(orb.Get(), ball.Get());
    EXPECT_FLOAT_EQ(orb->GetRadius(), 37.0f);
    HitWith(orb.Get(), ball.Get());
    EXPECT_FLOAT_EQ(orb->GetRadius(), 27.0f);
    EXPECT_TRUE(orb->IsCollidable());
    EXPECT_EQ(orb->GetPoints(), 300);

    orb->Update();
    Pop(orb.Get());
    // An orb revived after popping comes back as a minion worth 0.
    ASSERT_TRUE(orb->StartRevive(20));
    EXPECT_TRUE(orb->IsMinion());
    EXPECT_EQ(orb->GetPoints(), 0);
}

TEST(WaterBall, SteelShellPopsOnTheFourthHit)
{
    GameBench bench;
    RefPtr<WaterBall> orb = AddOrb(bench, 400, 300, kMaterialSteel);
    RefPtr<MyBall> ball = NewBall(bench, 400, 250);
    // Hits come at times 10, 20 and 30, and all three leave the steel orb hittable with no pop
    // started.
    for (int hit = 1; hit <= 3; ++hit)
    {
        bench.SetNow(hit * 10);
        HitWith(orb.Get(), ball.Get());
        EXPECT_TRUE(orb->IsCollidable()) << "hit " << hit;
        EXPECT_EQ(orb->GetPopTimer(), 0.0f) << "hit " << hit;
    }
    bench.SetNow(40);
    // Drops the earlier hits' sounds so only the fourth hit's sounds are checked.
    bench.TakeSounds();
    // The fourth hit pops the orb: it is no longer collidable, its pop timer is 1, one hit sound
    // plays, and it keeps 400 points.
    HitWith(orb.Get(), ball.Get());
    EXPECT_FALSE(orb->IsCollidable());
    EXPECT_EQ(orb->GetPopTimer(), 1.0f);
    EXPECT_EQ(Ids(bench.TakeSounds()), std::vector<int32_t>{SOUND_WATERBALLHIT_ID});
    EXPECT_EQ(orb->GetPoints(), 400);
}

TEST(WaterBall, BossHitTwiceWithinAHopHopsOnce)
{
    GameBench bench;
    RefPtr<WaterBall> boss = AddOrb(bench, 400, 300, kMaterialStone);
    boss->SetBoss(true);
    RefPtr<MyBall> ball = NewBall(bench, 400, 250);
    // The first hit on a boss starts a hop of kHopLength updates and plays the angry and stone
    // sounds in that order.
    HitWith(boss.Get(), ball.Get());
    EXPECT_EQ(boss->GetHopTimer(), WaterBall::kHopLength);
    EXPECT_EQ(Ids(bench.TakeSounds()), (std::vector<int32_t>{SOUND_ANGRYBOSS_ID, SOUND_STONEHIT_ID}));
    // 29 updates leave the first hop still running when the second hit comes at time 30.
    for (int i = 0; i < 29; ++i)
        boss->Update();
    bench.SetNow(30);
    HitWith(boss.Get(), ball.Get());
    // 6 updates of the first hop were left: the second hit starts none.
    EXPECT_EQ(boss->GetHopTimer(), WaterBall::kHopLength - 29);
}

TEST(WaterBall, FirstOfTwoBossesAngersTheOtherLastPopsPitched)
{
    GameBench bench;
    RefPtr<WaterBall> first = AddOrb(bench, 200, 300);
    RefPtr<WaterBall> second = AddOrb(bench, 600, 300);
    first->SetBoss(true);
    second->SetBoss(true);
    RefPtr<MyBall> ball = NewBall(bench, 200, 250);
    // Two bare bosses: popping the first angers the other, and the only sound is ANGRYBOSS2.
    HitWith(first.Get(), ball.Get());
    EXPECT_EQ(bench.TakeSounds(), (std::vector<PlayedSound>{{SOUND_ANGRYBOSS2_ID, 0.0, 1.0}}));
    bench.SetNow(10);
    // Popping the last boss gives the hit sound first, then the level's explosion.
    HitWith(second.Get(), ball.Get());
    std::vector<PlayedSound> sounds = bench.TakeSounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].mId, SOUND_WATERBALLHIT_ID);
    // The level answers the last boss's pop with a lowered explosion.
    EXPECT_EQ(sounds[1].mId, SOUND_EXPLODE_ID);
    EXPECT_EQ(sounds[1].mPitch, -5.0);
    // Both hop when they pop.
    EXPECT_EQ(first->GetHopTimer(), WaterBall::kHopLength);
    EXPECT_EQ(second->GetHopTimer(), WaterBall::kHopLength);
}

TEST(WaterBall, BulletsVanishOnABossUnharmed)
{
    GameBench bench;
    RefPtr<WaterBall> boss = AddOrb(bench, 400, 300, kMaterialWood);
    boss->SetBoss(true);
    RefPtr<WaterBall> plain = AddOrb(bench, 100, 300, kMaterialStone);
    RefPtr<Bullet> bullet(new Bullet());
    GameObj::SetLevelOf(bullet.Get(), bench.mLevel.Get());
    // A bullet leaves the wood boss's shell at health 1 and starts no hop; the plain stone orb is
    // also left whole.
    HitWith(boss.Get(), bullet.Get());
    EXPECT_EQ(boss->GetMaterial()->GetHealth(), 1);
    EXPECT_EQ(boss->GetHopTimer(), 0);
    HitWith(plain.Get(), bullet.Get());
    EXPECT_EQ(plain->GetMaterial()->GetHealth(), 1);
}

TEST(WaterBall, NoDamageWhilePathsArePredicted)
{
    GameBench bench;
    RefPtr<WaterBall> orb = AddOrb(bench, 400, 300, kMaterialWood);
    RefPtr<MyBall> ball = NewBall(bench, 400, 250);
    // While paths are predicted a ball collision is still accepted, except on guide pass 1. Either
    // way the orb is only marked as on the guide path, with no damage and no sound.
    gSimulatingPath = true;
    Vec2 n(0.0f, -1.0f);
    Vec2 p = orb->GetPosition();
    Vec2 v;
    EXPECT_TRUE(orb->AcceptCollision(ball.Get(), &n, &p, &v));
    gGuidePass = 1;
    EXPECT_FALSE(orb->AcceptCollision(ball.Get(), &n, &p, &v));
    // The globals are cleared before the checks below.
    gGuidePass = 0;
    gSimulatingPath = false;
    EXPECT_TRUE(orb->IsOnGuidePath());
    EXPECT_EQ(orb->GetMaterial()->GetHealth(), 1);
    EXPECT_TRUE(bench.TakeSounds().empty());
}

TEST(WaterBall, BossRevivesOnePerRatePeriodOrAllAtShotStart)
{
    GameBench bench;
    // A fixed random state makes each run of the test the same.
    bench.mLevel->SetRandomState(7, 11);
    RefPtr<WaterBall> boss = AddOrb(bench, 400, 100);
    boss->SetBoss(true);
    SetText(boss.Get(), "Orb_BossRespawnRate", "300");
    std::vector<RefPtr<WaterBall>> minions;
    // Three bare orbs are popped so the boss can revive them. The lambda counts a minion as
    // reviving once its revive timer runs or it is hittable again.
    for (int i = 0; i < 3; ++i)
    {
        minions.push_back(AddOrb(bench, 100.0f + 100.0f * static_cast<float>(i), 400));
        Pop(minions.back().Get());
    }
    auto reviving = [&] {
        int n = 0;
        for (auto& m : minions)
            n += m->GetReviveTimer() > 0.0f || m->IsCollidable() ? 1 : 0;
        return n;
    };
    // With a rate of 300, the first revival comes on the boss's 300th update along with one
    // particle, and the second comes 300 updates later.
    for (int i = 0; i < 299; ++i)
        boss->Update();
    EXPECT_EQ(reviving(), 0);
    boss->Update();
    EXPECT_EQ(reviving(), 1);
    ASSERT_NE(bench.mBoard.GetParticles(), nullptr);
    EXPECT_EQ(bench.mBoard.GetParticles()->GetCount(), 1);
    for (int i = 0; i < 300; ++i)
        boss->Update();
    EXPECT_EQ(reviving(), 2);

    // With the rate at 0, OnStartShot brings back every popped minion at once, here the third.
    SetText(boss.Get(), "Orb_BossRespawnRate", "0");
    boss->OnStartShot();
    EXPECT_EQ(reviving(), 3);
}

TEST(WaterBall, MinionRevivalTimeline)
{
    GameBench bench;
    RefPtr<WaterBall> boss = AddOrb(bench, 0, 300);
    boss->SetBoss(true);
    RefPtr<WaterBall> orb = AddOrb(bench, 400, 300, kMaterialWood);
    Pop(orb.Get());
    ASSERT_FALSE(orb->IsVisible());
    bench.TakeSounds();
    // Reviving directly sets a delay of 40, restores the wood shell to health 1 and plays the
    // regen sound. It also adds a BossParticle that points at the orb with the same delay.
    WaterBall::ReviveMinion(boss.Get(), orb.Get());
    EXPECT_EQ(orb->GetReviveDelay(), 40);
    EXPECT_EQ(orb->GetMaterial()->GetHealth(), 1);
    EXPECT_EQ(Ids(bench.TakeSounds()), std::vector<int32_t>{SOUND_BOSSREGEN_ID});
    auto* particle = static_cast<BossParticle*>(bench.mBoard.GetParticles()->GetParticle(0));
    EXPECT_EQ(particle->GetOrb(), orb.Get());
    EXPECT_EQ(particle->GetDelay(), 40);
    int soundAt = -1;
    int showsFrom = -1;
    int hittableAt = -1;
    // Each update records the first time the sound plays (39), the revive timer passes the delay
    // (40), and the orb becomes hittable (59).
    for (int update = 1; update <= 70; ++update)
    {
        bench.SetNow(update * 10);
        orb->Update();
        if (soundAt < 0 && !bench.TakeSounds().empty())
            soundAt = update;
        if (showsFrom < 0 && orb->GetReviveTimer() > static_cast<float>(orb->GetReviveDelay()))
            showsFrom = update;
        if (hittableAt < 0 && orb->IsCollidable())
            hittableAt = update;
    }
    EXPECT_EQ(soundAt, 39);
    EXPECT_EQ(showsFrom, 40);
    EXPECT_EQ(hittableAt, 59);
}

TEST(WaterBall, ExplosionBeforeTheMinionShowsCancelsTheRevival)
{
    GameBench bench;
    RefPtr<WaterBall> orb = AddOrb(bench, 400, 300, kMaterialWood);
    Pop(orb.Get());
    // Revived with a delay of 40 and destroyed 10 updates later, before it shows, the orb ends
    // hidden, with timer 0 and not hittable.
    ASSERT_TRUE(orb->StartRevive(40));
    for (int i = 0; i < 10; ++i)
        orb->Update();
    orb->DestroyNow();
    EXPECT_FALSE(orb->IsVisible());
    EXPECT_EQ(orb->GetReviveTimer(), 0.0f);
    EXPECT_FALSE(orb->IsCollidable());

    // One that already shows is popped, its shell broken first.
    ASSERT_TRUE(orb->StartRevive(20));
    // 25 updates pass the delay of 20, so the orb shows before DestroyNow.
    for (int i = 0; i < 25; ++i)
        orb->Update();
    orb->DestroyNow();
    EXPECT_TRUE(orb->IsVisible());
    EXPECT_FALSE(orb->IsCollidable());
    EXPECT_EQ(orb->GetPopTimer(), 1.0f);
    EXPECT_EQ(orb->GetMaterial()->GetHealth(), 0);
}

TEST(WaterBall, DefaultStreamLayout)
{
    WaterBall orb;
    orb.SetFacing(1);
    Vec2 p(100.0f, 200.0f);
    orb.SetPosition(&p);
    // A bare orb writes its Peg, GameObj and material parts and then two bytes: a 0, then the
    // facing (here 1).
    Bytes whole = WriteOrb(orb);

    // The Peg, GameObj and material parts of a bare orb, as their own
    // classes write them.
    Bytes parts = WriteAt(113, [&](DataSync& s) {
        orb.Peg::Sync(s);
        orb.GetGameObj()->Sync(s);
        orb.GetMaterial()->Sync(s);
    });
    ASSERT_EQ(whole.size(), parts.size() + 2);
    EXPECT_TRUE(std::equal(parts.begin(), parts.end(), whole.begin()));
    EXPECT_EQ(whole[parts.size()], 0);
    EXPECT_EQ(whole[parts.size() + 1], 1);
}

TEST(WaterBall, StreamRoundTripsEveryOptionalField)
{
    // Sets every optional field: lava shell, boss flag, respawn id, scale, boss rate and offset.
    // Three updates run before writing so the timers are compared as they stand.
    WaterBall orb;
    orb.SetMaterialType(kMaterialLava, true);
    orb.SetBoss(true);
    orb.SetRespawnId("gate");
    SetText(&orb, "Orb_Scale", "1.5");
    SetText(&orb, "Orb_BossRespawnRate", "300");
    SetText(&orb, "Orb_BossRespawnOffset", "7");
    for (int i = 0; i < 3; ++i)
        orb.Update();
    Bytes bytes = WriteOrb(orb);

    WaterBall copy;
    ASSERT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { copy.Sync(s); }));
    EXPECT_TRUE(copy.IsBoss());
    EXPECT_EQ(copy.GetRespawnId(), "gate");
    EXPECT_FLOAT_EQ(copy.GetScale(), 1.5f);
    EXPECT_EQ(copy.GetBossRespawnRate(), 300);
    EXPECT_EQ(copy.GetIdleTimer(), orb.GetIdleTimer());
    EXPECT_EQ(copy.GetFacing(), orb.GetFacing());
    // Lava's radius of 39 at scale 1.5 gives 58.5 after reading.
    EXPECT_FLOAT_EQ(copy.GetRadius(), 39.0f * 1.5f);
    // Writing the copy must give the same bytes as the original.
    EXPECT_EQ(WriteOrb(copy), bytes);
}

TEST(WaterBall, DamagedStreamsAreRefused)
{
    WaterBall orb;
    orb.SetRespawnId("gate");
    Bytes bytes = WriteOrb(orb);
    // The id's length claims more bytes than remain.
    size_t lengthAt = bytes.size() - 1 - 4 - 2;
    // 4 is the length of "gate"; checking it first proves the offset lands on the length.
    ASSERT_EQ(bytes[lengthAt], 4);
    Bytes longId = bytes;
    longId[lengthAt] = 0xFF;
    longId[lengthAt + 1] = 0x7F;

    WaterBall scaled;
    SetText(&scaled, "Orb_Scale", "2");
    Bytes nanScale = WriteOrb(scaled);
    // In an orb with a scale set, the scale's four bytes sit just before the final facing byte.
    size_t scaleAt = nanScale.size() - 1 - 4;
    Bytes nan = FloatBytes(std::numeric_limits<float>::quiet_NaN());
    std::copy(nan.begin(), nan.end(), nanScale.begin() + static_cast<long>(scaleAt));
    // A finite scale far past the editor's would make a radius the hop takes
    // as a whole number out of range.
    Bytes hugeScale = WriteOrb(scaled);
    Bytes huge = FloatBytes(1.87e35f);
    std::copy(huge.begin(), huge.end(), hugeScale.begin() + static_cast<long>(scaleAt));
    // The drawing divides by the scale: none of 0 or below.
    std::vector<Bytes> flatScales;
    for (float scale : {0.0f, -0.0f, -2.0f})
    {
        flatScales.push_back(WriteOrb(scaled));
        Bytes value = FloatBytes(scale);
        std::copy(value.begin(), value.end(), flatScales.back().begin() + static_cast<long>(scaleAt));
    }

    // A boss's revival clock counts updates: one far beyond any game's
    // length (it would be taken as an int) is refused.
    WaterBall boss;
    boss.SetBoss(true);
    SetText(&boss, "Orb_BossRespawnRate", "300");
    for (int i = 0; i < 7; ++i)
        boss.Update();
    Bytes farClock = WriteOrb(boss);
    const Bytes seven = FloatBytes(7.0f);
    // After 7 updates the boss's revival clock reads 7.0. The search must find exactly one such
    // float so that only the clock is overwritten.
    auto clockAt = std::search(farClock.begin(), farClock.end(), seven.begin(), seven.end());
    ASSERT_NE(clockAt, farClock.end());
    ASSERT_EQ(std::search(clockAt + 1, farClock.end(), seven.begin(), seven.end()), farClock.end());
    const Bytes far = FloatBytes(-2.3e38f);
    std::copy(far.begin(), far.end(), clockAt);

    // Each damaged stream must throw OakException when read into a fresh orb.
    for (const Bytes* damaged : {&longId, &nanScale, &hugeScale, &flatScales[0], &flatScales[1], &flatScales[2], &farClock})
    {
        WaterBall target;
        EXPECT_THROW(ReadAt(113, *damaged, [&](DataSync& s) { target.Sync(s); }), OakException);
    }
}

// A snapshot of the running game carries what the face looks at, so that
// the restored orb turns its face when the live one did; a level file keeps
// its one facing byte, and a restored orb without a look rests.
TEST(WaterBall, ASnapshotCarriesTheFacesLookALevelFileDoesNot)
{
    MaterialSetScope art(3);
    GameBench bench;
    // The ball is up and a little left of the orb; LookAt and four updates leave a look cell and a
    // running forced look.
    RefPtr<WaterBall> orb = AddOrb(bench, 400.0f, 200.0f);
    RefPtr<MyBall> ball = NewBall(bench, 380.0f, 120.0f);
    orb->LookAt(ball.Get());
    for (int i = 0; i < 4; ++i)
        orb->Update();
    ASSERT_GE(orb->GetLookIndex(), 0);
    ASSERT_GT(orb->GetForcedLookTimer(), 0);
    const bool wasInSnapshot = gInGameSnapshot;

    gInGameSnapshot = false;
    // With the snapshot flag off the orb writes the level-file form; with it on, it writes the
    // longer snapshot that adds the face's fields.
    Bytes file = WriteOrb(*orb);
    EXPECT_EQ(file.back(), orb->GetFacing()) << "a level file ends in the facing byte";
    gInGameSnapshot = true;
    Bytes snapshot = WriteOrb(*orb);
    ASSERT_GT(snapshot.size(), file.size());

    // The copy is given a look first, so reading the file form must clear it.
    RefPtr<WaterBall> copy = AddOrb(bench, 0.0f, 0.0f);
    copy->LookAt(ball.Get());
    ASSERT_TRUE(ReadAt(113, file, [&](DataSync& s) { copy->Sync(s); }));
    EXPECT_EQ(copy->GetForcedLookTimer(), 0) << "a snapshot without a look leaves the face at rest";
    EXPECT_EQ(copy->GetLookIndex(), -1);
    ASSERT_TRUE(ReadAt(113, snapshot, [&](DataSync& s) { copy->Sync(s); }));
    EXPECT_EQ(WriteOrb(*copy), snapshot);
    // For 80 updates the copy and the live orb must write identical bytes, so the face fields read
    // back must drive the same steps.
    for (int i = 0; i < 80; ++i)
    {
        orb->Update();
        copy->Update();
        ASSERT_EQ(WriteOrb(*copy), WriteOrb(*orb)) << "update " << i;
    }

    // A look cell, an eye cell or a timer out of its range is refused.
    const size_t faceAt = file.size();
    struct Case
    {
        const char* name;
        size_t at;
        uint8_t low;
        uint8_t high;
    };
    // Each value is out of its field's range: look cell 0x1000, eye cell 9, forced look mode 3 and
    // hop timer 36.
    const Case damaged[] = {{"look cell", faceAt, 0x00, 0x10},
                            {"eye cell", faceAt + 4, 9, 0},
                            {"forced look mode", faceAt + 16, 3, 0},
                            {"hop timer", faceAt + 18, 36, 0}};
    for (const Case& c : damaged)
    {
        SCOPED_TRACE(c.name);
        Bytes bad = snapshot;
        bad[c.at] = c.low;
        bad[c.at + 1] = c.high;
        WaterBall target;
        EXPECT_THROW(ReadAt(113, bad, [&](DataSync& s) { target.Sync(s); }), OakException);
    }
    // Restores the snapshot flag the test found.
    gInGameSnapshot = wasInSnapshot;
}

TEST(WaterBall, LegacyStreamTakesKindAndFacing)
{
    // Builds a version 20 stream by hand: the Peg, a kind byte of 2, six flag bits padded to a
    // byte, a spare byte, GameObj data and one more byte.
    Bytes bytes = WriteAt(20, [](DataSync& s) {
        Peg peg;
        Vec2 p(50.0f, 60.0f);
        peg.SetPosition(&p);
        peg.Sync(s);
        uint8_t kind = 2;
        s.SyncByte(kind);
        bool bits[6] = {false, true, false, true, false, false};
        for (bool& b : bits)
            s.SyncBool(b);
        s.AlignToByte();
        uint8_t spare = 9;
        s.SyncByte(spare);
        GameObj data(nullptr);
        data.Sync(s);
        uint8_t extra = 0;
        s.SyncByte(extra);
    });
    // Kind 2 reads as kMaterialStone with its radius of 37, and the orb ends with facing 1.
    WaterBall orb;
    ASSERT_TRUE(ReadAt(20, bytes, [&](DataSync& s) { orb.Sync(s); }));
    EXPECT_EQ(orb.GetMaterial()->GetType(), kMaterialStone);
    EXPECT_FLOAT_EQ(orb.GetRadius(), 37.0f);
    EXPECT_EQ(orb.GetFacing(), 1);
    EXPECT_FLOAT_EQ(orb.GetPosition().x, 50.0f);
}

TEST(WaterBall, FactoryBuildsTheSixGameClassesOnly)
{
    // Codes 100 to 103, 107 and 108 build objects that report that class type. The other codes,
    // including 104 to 106 and 109, throw OakException naming the code.
    for (int code : {100, 101, 102, 103, 107, 108})
    {
        RefPtr<PhysObj> obj(CreateGameObject(code));
        EXPECT_EQ(obj->GetClassType(), code);
    }
    for (int code : {1, 2, 3, 4, 104, 105, 106, 109})
    {
        try
        {
            CreateGameObject(code);
            ADD_FAILURE() << code;
        }
        catch (const OakException& e)
        {
            EXPECT_EQ(std::string(e.what()), "Unsupported PhysObj class type: " + std::to_string(code));
        }
    }
}

TEST(WaterBall, SpawnJitterAndIdleTimersRepeatWithTheLevelSeed)
{
    // Puts four wood orbs through a 30-update spawn and one update under one seed, recording each
    // spawn length and then each idle timer.
    auto run = [](uint32_t seed) {
        GameBench bench;
        bench.mLevel->SetRandomState(seed, seed * 3 + 1);
        std::vector<int> seen;
        for (int i = 0; i < 4; ++i)
        {
            RefPtr<WaterBall> orb = AddOrb(bench, 100.0f * static_cast<float>(i + 1), 300, kMaterialWood);
            orb->StartSpawn(30, false, 0);
            seen.push_back(orb->GetSpawnLength());
            orb->Update();
            seen.push_back(orb->GetIdleTimer());
        }
        return seen;
    };
    std::vector<int> a = run(5);
    EXPECT_EQ(a, run(5));
    EXPECT_NE(a, run(6));
    // Spawn lengths are the even entries, and each requested 30 comes out between 30 and 49.
    for (size_t i = 0; i < a.size(); i += 2)
        EXPECT_TRUE(a[i] >= 30 && a[i] < 50) << a[i];
}

TEST(WaterBall, GlowingSpawnsRoundToWholePulses)
{
    WaterBall orb;
    struct Case
    {
        int length;
        int expected;
    };
    // A glowing spawn's length is cut down to a multiple of 20, but never below 20: 5 and 25 give
    // 20, and 47 gives 40.
    for (const Case& c : std::vector<Case>{{5, 20}, {25, 20}, {40, 40}, {47, 40}})
    {
        orb.StartSpawn(c.length, true, 0);
        EXPECT_EQ(orb.GetSpawnLength(), c.expected) << c.length;
    }
    // A length of 0 leaves the spawn time at 0.
    orb.StartSpawn(0, true, 0);
    EXPECT_EQ(orb.GetSpawnTime(), 0);
}

TEST(WaterBall, VineShellRegrowsAtShotStartWhileTheOrbIsInPlay)
{
    GameBench bench;
    RefPtr<WaterBall> orb = AddOrb(bench, 400, 300, kMaterialVine);
    RefPtr<MyBall> ball = NewBall(bench, 400, 250);
    // The hit breaks the vine shell to the bare 27. The next shot start regrows it to the vine
    // radius of 32 with health 1.
    HitWith(orb.Get(), ball.Get());
    EXPECT_FLOAT_EQ(orb->GetRadius(), 27.0f);
    orb->OnStartShot();
    EXPECT_FLOAT_EQ(orb->GetRadius(), 32.0f);
    EXPECT_EQ(orb->GetMaterial()->GetHealth(), 1);
}

TEST(WaterBall, SpawnRunsItsLengthAndSoundsTheShell20UpdatesBeforeTheEnd)
{
    GameBench bench;
    RefPtr<WaterBall> shelled = AddOrb(bench, 200, 300, kMaterialStone);
    RefPtr<WaterBall> bare = AddOrb(bench, 600, 300);
    // Both orbs start 40-update spawns, but only the shelled orb counts as spawning.
    shelled->StartSpawn(40, false, 1);
    bare->StartSpawn(40, false, 1);
    EXPECT_TRUE(shelled->IsSpawning());
    EXPECT_FALSE(bare->IsSpawning());
    int soundAt = -1;
    int endAt = -1;
    // Each update checks that the only sound is the shell sound and that it plays once, at update
    // 19; the spawn time reaches 0 at update 40.
    for (int update = 1; update <= 45; ++update)
    {
        bench.SetNow(update * 100);
        shelled->Update();
        bare->Update();
        for (const PlayedSound& s : bench.TakeSounds())
        {
            EXPECT_EQ(s.mId, SOUND_SPAWN_ORBSHELL_ID);
            EXPECT_EQ(soundAt, -1);
            soundAt = update;
        }
        if (endAt < 0 && shelled->GetSpawnTime() == 0)
            endAt = update;
    }
    EXPECT_EQ(soundAt, 19);
    EXPECT_EQ(endAt, 40);
}
