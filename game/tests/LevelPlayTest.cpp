/*
 * Drives LevelInstance through the bench to test its generator, which play states move objects,
 * orb tracking, border placement, the opening spawn sequence, developer keys, snapshots and their
 * validation, and deterministic replay. Snapshot and Restore wrap the level's sync calls with
 * gInGameSnapshot raised and put back afterward, even when a read throws. PlayScript derives its
 * replay events from the update number alone, so two runs over the same update range get identical
 * input. Several tests write a level with SyncLevelStream, load those bytes back, then compare
 * snapshot bytes to prove that play or a restore is repeatable.
 */
#include "levels/LevelInstance.h"

#include "LevelPlayBench.h"
#include "ParticleSystem.h"
#include "core/OakException.h"
#include "effects/BlockSpawnParticle.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "net/NetDuelLogic.h"
#include "objects/GameObj.h"
#include "objects/GameObjectFactory.h"
#include "objects/GroupObj.h"
#include "Mover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Lark;

namespace
{

// With network set, the bytes also carry what SyncNetState adds, such as the level's file path.
// The 1024 sizes the writer's memory at the start.
Bytes Snapshot(LevelInstance& level, bool network = false)
{
    // The old value is saved and put back, not cleared, so a caller that had the flag on keeps it.
    bool oldSnapshot = gInGameSnapshot;
    gInGameSnapshot = true;
    DataSync sync;
    sync.SetWriterMemory(1024);
    if (network)
        level.SyncNetState(sync);
    else
        level.SyncPlayState(sync);
    gInGameSnapshot = oldSnapshot;
    return Written(sync);
}

// Bytes from either form of Snapshot are read back here through SyncPlayState.
void Restore(LevelInstance& level, const Bytes& bytes)
{
    bool oldSnapshot = gInGameSnapshot;
    gInGameSnapshot = true;
    DataSync sync;
    sync.SetReaderBytes(bytes);
    // The catch puts the flag back before rethrowing, so an expected throw does not leave later
    // snapshots in snapshot mode.
    try
    {
        level.SyncPlayState(sync);
    }
    catch (...)
    {
        gInGameSnapshot = oldSnapshot;
        throw;
    }
    gInGameSnapshot = oldSnapshot;
}

// One scripted game: launches, turns and releases at fixed updates.
void PlayScript(LevelPlayBench& bench, int from, int to)
{
    // Rotations come at multiples of 37: 0.07 at multiples of 74 and -0.045 otherwise. For
    // example, u = 37 and 111 turn by -0.045, and u = 74 turns by 0.07. Action 1 is pressed when u
    // mod 250 is 10 (10, 260, 510…) and released at 20 (20, 270, 520…).
    for (int u = from; u < to; ++u)
    {
        LevelInstance& level = *bench.mLevel;
        if (u % 37 == 0)
            bench.mLogic->ApplyReplayEvent(ReplayEvent::InitRotatePaddle(u % 74 == 0 ? 0.07f : -0.045f));
        if (u % 250 == 10)
            bench.mLogic->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
        if (u % 250 == 20)
            bench.mLogic->ApplyReplayEvent(ReplayEvent::InitActionRelease(1));
        level.Update();
    }
}

}

TEST(LevelPlay, GeneratorFromZeroSeeds)
{
    LevelPlayBench bench;
    bench.mLevel->SetRandomState(0, 0);
    // Zero seeds still give nonzero words; these three pin the generator's exact sequence, so any
    // change to it fails here.
    EXPECT_EQ(bench.mLevel->NextRandom(), 0x83E68B2Au);
    EXPECT_EQ(bench.mLevel->NextRandom(), 0x244E10B7u);
    EXPECT_EQ(bench.mLevel->NextRandom(), 0x484C6969u);
}

// Waiting and finished levels animate (the paddle turns) but nothing moves
// through contacts.
TEST(LevelPlay, StatesWithoutContacts)
{
    // kShotInPlay is the control: the paddle's turn toward its target must show in all three
    // states, but the ball may move only in that one.
    for (int state : {LevelInstance::kWaitingForShot, LevelInstance::kLevelFinished, LevelInstance::kShotInPlay})
    {
        LevelPlayBench bench;
        Paddle* paddle = bench.AddPaddle();
        RefPtr<MyBall> ball(new MyBall());
        Vec2 p(400.0f, 100.0f);
        ball->SetPosition(&p);
        ball->SetVelocity(Vec2(0.0f, 2.0f));
        bench.mLevel->AddObject(ball.Get());
        bench.mLevel->SetPlayState(state);
        paddle->SetTargetAngle(0.5f);
        bench.Run(10);
        EXPECT_GT(paddle->GetRotation(), 0.0f);
        // At a downward speed of 2 over ten updates, y stays at 100 only if the state does not
        // step objects.
        bool moved = ball->GetPosition().y != 100.0f;
        EXPECT_EQ(moved, state == LevelInstance::kShotInPlay) << "state " << state;
    }
}

TEST(LevelPlay, OrbRemainingFollowsTheObjectStep)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    bench.Run(1);
    EXPECT_FALSE(bench.mLevel->IsOrbRemaining());
    // IsOrbRemaining follows the last Update, not the current list. Adding an orb or making it
    // non-collidable changes the answer only after the next step.
    WaterBall* orb = bench.AddOrb(400, 100, kMaterialWood);
    bench.Run(1);
    EXPECT_TRUE(bench.mLevel->IsOrbRemaining());
    orb->SetCollidable(false);
    bench.Run(1);
    EXPECT_FALSE(bench.mLevel->IsOrbRemaining());
}

TEST(LevelPlay, BorderAtTheFrontOfTheList)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    bench.AddOrb(400, 100, kMaterialWood);
    LevelInstance& level = *bench.mLevel;
    level.SetActivePowerups(kPowerupBorder);
    level.ApplyPowerups();
    auto& objects = level.GetObjects();
    // Five border blocks plus the paddle and the orb make 7.
    ASSERT_EQ(objects.size(), 7u);
    struct Place
    {
        int length;
        float x;
        float y;
        float rotation;
    };
    // Each was put before the first entry: the last made leads.
    const Place places[5] = {{600, 5, 300, 1.5707964f},
                             {600, 795, 300, 1.5707964f},
                             {800, 400, 595, 0},
                             {13, 5, 596, 0},
                             {13, 795, 596, 0}};
    // The layout is two 600-long rotated walls at x 5 and 795, an 800-long piece at y 595 and two
    // 13-long pieces at y 596. Only the rotated ones report IsInfiniteUp.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_EQ(objects[i]->GetClassType(), BlockRect::kClassType);
        BlockRect* block = static_cast<BlockRect*>(objects[i].Get());
        EXPECT_TRUE(block->IsBorder());
        EXPECT_EQ(block->GetLength(), places[i].length);
        EXPECT_EQ(block->GetMaterialType(), kMaterialForceField);
        EXPECT_FLOAT_EQ(block->GetPosition().x, places[i].x);
        EXPECT_FLOAT_EQ(block->GetPosition().y, places[i].y);
        EXPECT_FLOAT_EQ(block->GetRotation(), places[i].rotation);
        EXPECT_EQ(block->IsInfiniteUp(), places[i].rotation != 0.0f);
        EXPECT_EQ(GameObj::FromPhysObj(block)->GetLevel(), &level);
    }
    // Turning the border off hides and disables the five blocks but leaves them in the list, so
    // turning it on again reuses the same objects.
    level.SetBorder(false);
    ASSERT_EQ(objects.size(), 7u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(objects[i]->IsVisible() || objects[i]->IsCollidable());
    level.SetBorder(true);
    ASSERT_EQ(objects.size(), 7u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(objects[i]->IsVisible() && objects[i]->IsCollidable());
}

TEST(LevelPlay, SpawnSequenceDelays)
{
    struct Case
    {
        int blocks;
        std::vector<int> delays;  // before the particle's flight
    };
    const Case cases[] = {
        {1, {20}},
        {2, {20, 40}},
        {8, {20, 36, 52, 68, 85, 101, 117, 133}},
    };
    for (const Case& c : cases)
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        WaterBall* far = bench.AddOrb(100, 100, kMaterialWood);
        WaterBall* near = bench.AddOrb(380, 200, kMaterialWood);
        bench.AddOrb(620, 140, kMaterialWood);
        std::vector<BlockRect*> blocks;
        for (int i = 0; i < c.blocks; ++i)
            blocks.push_back(bench.AddBlock(200.0f + 50.0f * i, 400, 40));
        bench.mLevel->StartSpawnSequence(false);
        EXPECT_TRUE(bench.mLevel->IsSpawnSequenceRunning());
        // The spread d is 30 per block, clamped to [50, 150]. Block j of n then waits ((d - 20)·j
        // + 20·n) / n in integer division. For 8 blocks, d = 150 and j = 5 gives (650 + 160) / 8 =
        // 101; for 2 blocks, d = 60 and j = 1 gives 80 / 2 = 40.
        int d = std::min(std::max(30 * c.blocks, 50), 150);
        for (int j = 0; j < c.blocks; ++j)
        {
            // The stored delay is the wait plus the particle's flight time for that block's
            // length.
            EXPECT_EQ(blocks[j]->GetSpawnDelay(), c.delays[j] + BlockSpawnParticle::FlightDuration(blocks[j]->GetLength()));
            EXPECT_EQ(c.delays[j], ((d - 20) * j + 20 * c.blocks) / c.blocks);
        }
        ASSERT_EQ(bench.mBoard.GetParticles()->GetCount(), c.blocks);
        auto* first = static_cast<BlockSpawnParticle*>(bench.mBoard.GetParticles()->GetParticle(0));
        // The first particle's start time is -20, the negative of the shortest wait.
        EXPECT_EQ(first->GetStartTime(), -20);
        // The orb nearest the centre glows in on a multiple of 20; the
        // others take a jitter of the level's generator.
        int largest = c.delays.back() + BlockSpawnParticle::FlightDuration(blocks.back()->GetLength());
        EXPECT_EQ(near->GetSpawnLength() % 20, 0);
        EXPECT_GT(near->GetSpawnLength(), largest + 10 - 20);
        EXPECT_LE(near->GetSpawnLength(), largest + 10);
        EXPECT_GE(far->GetSpawnLength(), largest + 10);
        EXPECT_LT(far->GetSpawnLength(), largest + 30);

        // Capped at 400 updates, so a sequence that never ends fails the check below instead of
        // hanging the test.
        for (int i = 0; i < 400 && bench.mLevel->IsSpawnSequenceRunning(); ++i)
            bench.Run(1);
        EXPECT_FALSE(bench.mLevel->IsSpawnSequenceRunning());
        EXPECT_EQ(bench.mLevel->GetShotsTaken(), 1) << "its end starts the first shot";
    }
}

// Edge blocks of the first order come first, from the left; the rest keep
// their list order.
TEST(LevelPlay, SpawnSequenceOrderAndSeed)
{
    std::vector<int> lengths[2];
    for (int run = 0; run < 2; ++run)
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        for (int i = 0; i < 4; ++i)
            bench.AddOrb(200.0f + 100.0f * i, 120, kMaterialWood);
        // The blocks are added as middle, right, left, second. The expected delays run left,
        // right, middle, second: the two edge blocks move ahead, leftmost first, and spawn order 2
        // puts second after the rest.
        BlockRect* middle = bench.AddBlock(400, 400, 60);
        BlockRect* right = bench.AddBlock(790, 300, 100, kMaterialWood, 1.5707964f);
        BlockRect* left = bench.AddBlock(10, 300, 100, kMaterialWood, 1.5707964f);
        BlockRect* second = bench.AddBlock(300, 420, 60);
        second->SetSpawnOrder(2);
        bench.mLevel->StartSpawnSequence(false);
        EXPECT_LT(left->GetSpawnDelay(), right->GetSpawnDelay());
        EXPECT_LT(right->GetSpawnDelay(), middle->GetSpawnDelay());
        EXPECT_LT(middle->GetSpawnDelay(), second->GetSpawnDelay());
        for (auto& obj : bench.mLevel->GetObjects())
            if (obj->GetClassType() == WaterBall::kClassType)
                lengths[run].push_back(static_cast<WaterBall*>(obj.Get())->GetSpawnLength());
    }
    // Each run builds a fresh bench with the same fixed seed, so the orbs' jittered lengths must
    // match one for one.
    EXPECT_EQ(lengths[0], lengths[1]) << "the same seed spawns alike";
}

TEST(LevelPlay, SpawnSequenceImmediateAndCancel)
{
    {
        LevelPlayBench empty;
        empty.AddPaddle();
        empty.mLevel->StartSpawnSequence(false);
        EXPECT_FALSE(empty.mLevel->IsSpawnSequenceRunning()) << "no orb, no sequence";
    }
    LevelPlayBench bench;
    bench.AddPaddle();
    WaterBall* orb = bench.AddOrb(300, 100, kMaterialWood);
    BlockRect* block = bench.AddBlock(400, 400, 60);
    bench.mLevel->StartSpawnSequence(true);
    // In immediate mode there is no staggering: the block's delay is 1 and the orb glows in over
    // 50.
    EXPECT_EQ(block->GetSpawnDelay(), 1);
    EXPECT_EQ(orb->GetSpawnLength(), 50);
    bench.mLevel->CancelSpawnSequence();
    EXPECT_FALSE(bench.mLevel->IsSpawnSequenceRunning());
    // Cancelling zeroes the block's delay and stops the orb spawning at once.
    EXPECT_EQ(block->GetSpawnDelay(), 0);
    EXPECT_FALSE(orb->IsSpawning());
}

// Developer keys act only with the developer switch, never in playback or a
// duel; "p" always.
TEST(LevelPlay, KeysAndTheDeveloperSwitch)
{
    struct Case
    {
        bool debugKeys;
        bool playback;
        bool duel;
        bool acts;
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, false, false, true},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case& c : cases)
    {
        LevelPlayBench bench;
        bench.AddPaddle();
        bench.AddOrb(400, 100, kMaterialWood);
        bench.mApp.mDebugKeys = c.debugKeys;
        bench.mLogic->mPlayback = c.playback;
        bench.mLogic->mDuel = c.duel;
        LevelInstance& level = *bench.mLevel;
        // StartShot counts one shot, so 'b' brings the count to 2. Three 'B' presses then step it
        // to 1 and 0, and the last leaves it at 0.
        level.StartShot();
        // Upper-case 'P' is handled and opens the powerup dialog whatever the switch, playback or
        // duel setting.
        EXPECT_TRUE(level.KeyChar('P'));
        EXPECT_TRUE(bench.Called("PowerupDialog"));
        EXPECT_EQ(level.KeyChar('b'), c.acts);
        EXPECT_EQ(level.GetShotsTaken(), c.acts ? 2 : 1);
        EXPECT_EQ(level.KeyChar('B'), c.acts);
        EXPECT_EQ(level.KeyChar('B'), c.acts);
        EXPECT_EQ(level.KeyChar('B'), c.acts);
        EXPECT_EQ(level.GetShotsTaken(), c.acts ? 0 : 1) << "never below 0";
        // 'g' sets the guide powerup; 'U' ends the shot and suppresses its results.
        EXPECT_EQ(level.KeyChar('g'), c.acts);
        EXPECT_EQ((level.GetActivePowerups() & kPowerupGuide) != 0, c.acts);
        EXPECT_EQ(level.KeyChar('U'), c.acts);
        EXPECT_EQ(level.GetPlayState() == LevelInstance::kShotOver, c.acts);
        EXPECT_EQ(level.AreResultsSuppressed(), c.acts);
        // Only ASCII letters are lowered.
        EXPECT_FALSE(level.KeyChar(0xD5));
        EXPECT_FALSE(level.KeyChar('x'));
    }
}

TEST(LevelPlay, DestroyAllObjects)
{
    LevelPlayBench bench;
    Paddle* paddle = bench.AddPaddle();
    WaterBall* orb = bench.AddOrb(400, 100, kMaterialWood);
    // Set false first, so the check shows that DestroyAllObjects(false) does not turn sound
    // suppression on.
    gSuppressSounds = false;
    bench.mLevel->DestroyAllObjects(false);
    EXPECT_FALSE(gSuppressSounds);
    EXPECT_FALSE(paddle->IsVisible());
    EXPECT_FALSE(orb->IsCollidable());
}

// Which optional fields a snapshot carries.
TEST(LevelPlay, SnapshotPresenceRules)
{
    LevelPlayBench bench;
    BuildLevel(bench);
    LevelInstance& level = *bench.mLevel;
    level.StartShot();
    Bytes plain = Snapshot(level);
    EXPECT_EQ(Snapshot(level, true).size(), plain.size() + 2) << "an empty path is its length only";
    level.Load("levels/none.bin");  // sets the path; the level stays
    Bytes withPath = Snapshot(level, true);
    EXPECT_EQ(withPath.size(), plain.size() + 2 + std::string("levels/none.bin").size());

    // Scoring object 1 leaves a chain pending, which the plain form carries in 4 more bytes.
    level.OnObjectScored(level.GetObjects()[1].Get());  // a chain is pending
    Bytes chained = Snapshot(level);
    EXPECT_EQ(chained.size(), plain.size() + 4);

    bench.mLogic->mPowerups = kPowerupExplosiveBall;
    level.StartShot();
    Bytes one = Snapshot(level);
    bench.mLogic->mPowerups = kPowerupExplosiveBall | kPowerupLaserBall;
    level.StartShot();
    Bytes two = Snapshot(level);
    // The test mode's profile has no list: nothing to carry either way.
    EXPECT_EQ(one.size(), two.size());

    // A level read from the network form gets the path back and writes the same bytes again.
    RefPtr<LevelInstance> copy(new LevelInstance(bench.mLogic.Get()));
    Restore(*copy, withPath);
    EXPECT_EQ(copy->GetFilePath(), "levels/none.bin");
    EXPECT_EQ(Snapshot(*copy, true), withPath);
}

TEST(LevelPlay, SnapshotWithPowerupList)
{
    class ListLogic : public ScriptedLogic
    {
    public:
        using ScriptedLogic::ScriptedLogic;
        std::vector<int> GetProfilePowerupList() const override { return {8, 32, 256}; }
    };
    LevelPlayBench bench;
    // Built apart from the bench's own pair so the subclass is the level's logic. It is cleared
    // and unlinked by hand at the end, as the bench destructor handles only its own level.
    RefPtr<ListLogic> logic(new ListLogic(&bench.mBoard));
    RefPtr<LevelInstance> level(new LevelInstance(logic.Get()));
    logic->SetLevel(level.Get());
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(100, true);
    level->AddObject(paddle.Get());
    logic->mPowerups = kPowerupExplosiveBall;
    level->StartShot();
    Bytes one = Snapshot(*level);
    logic->mPowerups = kPowerupExplosiveBall | kPowerupLaserBall;
    level->StartShot();
    Bytes two = Snapshot(*level);
    // The larger powerup set adds 16 bytes, 4 + 3 × 4, with this three-entry list.
    EXPECT_EQ(two.size(), one.size() + 4 + 3 * 4);
    level->Clear();
    logic->SetLevel(nullptr);
}

TEST(LevelPlay, SnapshotRefusesBadPaths)
{
    // Parent steps with either separator, an absolute path, a folder other than levels/, and a
    // 307-character path are all refused.
    const std::string paths[] = {"../x.bin",    "/etc/passwd",       "levels/../../x.bin",
                                 "other/x.bin", "levels\\..\\x.bin", "levels/" + std::string(300, 'a')};
    LevelPlayBench bench;
    BuildLevel(bench);
    bench.mLevel->StartShot();
    // The path, empty here, is the snapshot's last field.
    Bytes good = Snapshot(*bench.mLevel, true);
    for (const std::string& path : paths)
    {
        // Drops the empty path's 2-byte length and writes the bad path's length and characters in
        // its place.
        Bytes bad(good.begin(), good.end() - 2);
        PutShort(bad, static_cast<uint16_t>(path.size()));
        bad.insert(bad.end(), path.begin(), path.end());
        RefPtr<LevelInstance> level(new LevelInstance(bench.mLogic.Get()));
        EXPECT_THROW(Restore(*level, bad), OakException) << path;
        // A refused read leaves the new level's path empty.
        EXPECT_TRUE(level->GetFilePath().empty());
    }
    Bytes fine = good;
    // A subfolder under levels/ is accepted.
    std::string path = "levels/a/b.bin";
    fine.erase(fine.end() - 2, fine.end());
    PutShort(fine, static_cast<uint16_t>(path.size()));
    fine.insert(fine.end(), path.begin(), path.end());
    RefPtr<LevelInstance> level(new LevelInstance(bench.mLogic.Get()));
    Restore(*level, fine);
    EXPECT_EQ(level->GetFilePath(), path);
}

// A damaged snapshot leaves the level as it was.
TEST(LevelPlay, DamagedSnapshotLeavesTheLevel)
{
    LevelPlayBench bench;
    BuildLevel(bench);
    LevelInstance& level = *bench.mLevel;
    level.StartShot();
    Snapshot(level);
    Bytes good = Snapshot(level);
    // The score is added after good was taken. If a failed restore half-applied good, the next
    // snapshot would differ from before.
    level.AddScore(120);
    Bytes before = Snapshot(level);
    // The cuts are one byte short, half the length and the first 20 bytes.
    for (size_t cut : {good.size() - 1, good.size() / 2, size_t(20)})
    {
        Bytes bad(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_THROW(Restore(level, bad), OakException);
        EXPECT_EQ(Snapshot(level), before);
    }
    // A whole snapshot restores byte for byte, and each object it rebuilt points back at this
    // level.
    Restore(level, good);
    EXPECT_EQ(Snapshot(level), good);
    for (auto& obj : level.GetObjects())
    {
        GameObj* data = GameObj::FromPhysObj(obj.Get());
        if (data != nullptr)
        {
            EXPECT_EQ(data->GetLevel(), &level);
        }
    }
}

// One level file, one seed, one script: the same bytes after 10,000
// updates, also when the second run restarts from a snapshot halfway.
// Writing the play state (a save, a rewind snapshot, the duel's digest)
// leaves the level as it is: two writes around a shot's new ball, which
// stands behind the paddle until the next step, give the same bytes with
// the paddle listed last, and a fresh read of them writes them again, has
// the same digest and steps on exactly as the level does.
TEST(LevelPlay, WritingThePlayStateLeavesTheLevelUnchanged)
{
    LevelPlayBench bench;
    BuildLevel(bench);
    LevelInstance& level = *bench.mLevel;
    // The digest is taken before the shot to show that StartShot changes it.
    const uint64_t before = NetDuelLogic::HashLevelState(&level);
    level.StartShot();
    ASSERT_NE(level.GetObjects().back().Get(), level.GetPaddle());
    std::vector<PhysObj*> order;
    for (const RefPtr<PhysObj>& obj : level.GetObjects())
        order.push_back(obj.Get());

    const uint64_t digest = NetDuelLogic::HashLevelState(&level);
    EXPECT_NE(digest, before);
    const Bytes first = Snapshot(level);
    const Bytes second = Snapshot(level);
    EXPECT_EQ(first, second);
    EXPECT_EQ(NetDuelLogic::HashLevelState(&level), digest);
    std::vector<PhysObj*> after;
    for (const RefPtr<PhysObj>& obj : level.GetObjects())
        after.push_back(obj.Get());
    EXPECT_EQ(after, order) << "writing reordered the level";

    RefPtr<LevelInstance> fresh(new LevelInstance(bench.mLogic.Get()));
    Restore(*fresh, first);
    EXPECT_EQ(fresh->GetObjects().back().Get(), fresh->GetPaddle());
    EXPECT_EQ(Snapshot(*fresh), first);
    EXPECT_EQ(NetDuelLogic::HashLevelState(fresh.Get()), digest);
    fresh->Clear();

    // The shot played on from the live level and from the state read back.
    level.LaunchShot();
    bench.Run(300);
    EXPECT_EQ(level.GetObjects().back().Get(), level.GetPaddle());
    const Bytes live = Snapshot(level);
    Restore(level, first);
    level.LaunchShot();
    bench.Run(300);
    EXPECT_EQ(Snapshot(level), live);
}

TEST(LevelPlay, SeededRunsRepeat)
{
    Bytes file;
    {
        LevelPlayBench bench;
        BuildLevel(bench);
        DataSync sync;
        sync.SetWriterMemory(4096);
        // The level file is written from a built level, and each bench loads those bytes, so every
        // run starts from the same loaded state.
        bench.mLevel->SyncLevelStream(sync);
        file = Written(sync);
    }
    auto load = [&](LevelPlayBench& bench) {
        ASSERT_TRUE(bench.mLevel->LoadFromMemory(file.data(), static_cast<int>(file.size()), "levels/run.bin"));
    };
    Bytes result[2];
    Bytes halfway;
    for (int run = 0; run < 2; ++run)
    {
        LevelPlayBench bench;
        load(bench);
        bench.mLevel->StartShot();
        PlayScript(bench, 0, 5000);
        // Run 0 records the halfway bytes; run 1 checks that it reached them identically.
        if (run == 0)
            halfway = Snapshot(*bench.mLevel);
        else
            EXPECT_EQ(Snapshot(*bench.mLevel), halfway);
        PlayScript(bench, 5000, 10000);
        result[run] = Snapshot(*bench.mLevel);
        // More than two shots or refunds over 10,000 updates show that the script really played.
        EXPECT_GT(bench.mLevel->GetShotsTaken() + bench.mLevel->GetRefunds(), 2);
    }
    EXPECT_EQ(result[0], result[1]);

    // A third bench loads the level, jumps to halfway with Restore and plays only the second half,
    // which must reach the same end.
    LevelPlayBench bench;
    load(bench);
    Restore(*bench.mLevel, halfway);
    PlayScript(bench, 5000, 10000);
    EXPECT_EQ(Snapshot(*bench.mLevel), result[0]);
}

// A block held by two groups side by side, both under a group that swings:
// the level file loads, the shared block is one object in both groups, it
// swings with them, and the level plays its shots.
TEST(LevelPlay, AnObjectInTwoGroupsLoadsAndPlays)
{
    Bytes file;
    {
        LevelPlayBench bench;
        BuildLevel(bench);
        BlockRect* shared = bench.AddBlock(400.0f, 130.0f, 60);
        BlockRect* own = bench.AddBlock(470.0f, 130.0f, 40);
        RefPtr<GroupObj> left(new GroupObj());
        Vec2 at(350.0f, 130.0f);
        left->SetPosition(&at);
        // shared is a member of both left and right. swing holds the two groups and carries the
        // mover that makes them swing.
        left->SetMembers({RefPtr<PhysObj>(shared)});
        RefPtr<GroupObj> right(new GroupObj());
        at = Vec2(450.0f, 130.0f);
        right->SetPosition(&at);
        right->SetMembers({RefPtr<PhysObj>(shared), RefPtr<PhysObj>(own)});
        RefPtr<GroupObj> swing(new GroupObj());
        at = Vec2(400.0f, 110.0f);
        swing->SetPosition(&at);
        swing->SetMembers({RefPtr<PhysObj>(left.Get()), RefPtr<PhysObj>(right.Get())});
        ASSERT_EQ(swing->GetMembers().size(), 2u);
        RefPtr<Mover> mover(new Mover());
        mover->SetType(1);
        mover->SetPeriod(200);
        mover->SetRadius(40.0f);
        swing->SetMover(mover.Get());
        for (GroupObj* group : {left.Get(), right.Get(), swing.Get()})
            bench.mLevel->AddObject(group);
        // Puts the paddle last again after the groups, as BuildLevel does.
        bench.mLevel->MoveObjectToEnd(bench.mLevel->GetPaddle(), true);
        DataSync sync;
        sync.SetWriterMemory(4096);
        bench.mLevel->SyncLevelStream(sync);
        file = Written(sync);
    }
    LevelPlayBench bench;
    ASSERT_TRUE(bench.mLevel->LoadFromMemory(file.data(), static_cast<int>(file.size()), "levels/shared.bin"))
        << bench.mLevel->GetErrorText().ToStdString();
    std::vector<GroupObj*> groups;
    for (const RefPtr<PhysObj>& obj : bench.mLevel->GetObjects())
        if (obj->GetClassType() == GroupObj::kClassType)
            groups.push_back(static_cast<GroupObj*>(obj.Get()));
    ASSERT_EQ(groups.size(), 3u);
    // groups[0] and groups[1] are left and right in list order, and their first members must be
    // one object, not two copies.
    PhysObj* shared = groups[0]->GetMembers()[0].mObject.Get();
    ASSERT_EQ(groups[1]->GetMembers()[0].mObject.Get(), shared);
    const GroupObj& right = *groups[1];
    bench.mLevel->StartShot();
    std::vector<float> xs;
    for (int part = 0; part < 4; ++part)
    {
        PlayScript(bench, part * 50, (part + 1) * 50);
        // Where the later of its two groups puts it.
        const GroupObj::Member& held = right.GetMembers()[0];
        EXPECT_NEAR(shared->GetPosition().x, right.GetPosition().x + held.mOffset.mX, 1e-3f) << part;
        EXPECT_NEAR(shared->GetPosition().y, right.GetPosition().y + held.mOffset.mY, 1e-3f) << part;
        xs.push_back(shared->GetPosition().x);
    }
    // Over the 200 updates the shared block's x must vary by more than 10, showing that the swing
    // carried it.
    EXPECT_GT(*std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end()), 10.0f);
    // A further 2,800 updates must produce at least one shot or refund.
    PlayScript(bench, 200, 3000);
    EXPECT_GT(bench.mLevel->GetShotsTaken() + bench.mLevel->GetRefunds(), 0);
}

// Both drawing passes over every kind of object, into a software screen.
TEST(LevelPlay, DrawsEveryObject)
{
    LevelPlayBench bench;
    BuildLevel(bench);
    LevelInstance& level = *bench.mLevel;
    level.SetActivePowerups(kPowerupBorder | kPowerupGuide);
    level.StartShot();
    level.ResolveDoOver(false);
    MemoryImage screen;
    screen.Create(1024, 768);
    Graphics g(&screen);
    // The three passes must run without throwing; afterward the do-over set by
    // ResolveDoOver(false) must still count as used.
    level.Draw(&g);
    level.DrawOverlays(&g);
    level.DrawDoOverText(&g);
    EXPECT_TRUE(level.IsDoOverUsed());
}

TEST(LevelPlay, FastForwardSteps)
{
    LevelPlayBench bench;
    bench.AddPaddle();
    bench.AddOrb(400, 100, kMaterialWood);
    LevelInstance& level = *bench.mLevel;
    level.StartShot();
    EXPECT_EQ(level.GetFastForwardSteps(), 10) << "waiting for the shot";
    // Action 1 launches the ball, and one update puts it in flight.
    level.ApplyActionInput(1);
    bench.Run(1);
    EXPECT_EQ(level.GetFastForwardSteps(), 1) << "a ball in flight";
    bench.mLogic->mPlayback = true;
    EXPECT_EQ(level.GetFastForwardSteps(), 4) << "playback at the normal time step";
}
