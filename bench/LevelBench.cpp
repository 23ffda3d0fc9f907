// The loaded level's costs: reading a level of 100 objects from memory
// (aim: 1 ms), one level update with three balls in flight (aim: 30 us) and
// writing the play-state snapshot that replays and rewind take (aim:
// 100 us).
#include "Line.h"
#include "common/PowerupBits.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Lark;

namespace
{

// 60 orbs of every shell, 39 blocks and the paddle drawn last: 100 objects.
void BuildLevel(LevelInstance& level)
{
    for (int i = 0; i < 60; ++i)
    {
        RefPtr<WaterBall> orb(new WaterBall());
        orb->SetMaterialType(i % 7, true);
        Vec2 p(60.0f + static_cast<float>(i % 12) * 62.0f, 40.0f + static_cast<float>(i / 12) * 45.0f);
        orb->SetPosition(&p);
        level.AddObject(orb.Get());
    }
    for (int i = 0; i < 39; ++i)
    {
        RefPtr<BlockRect> block(new BlockRect());
        block->SetRadius(60, false);
        block->SetMaterialType(1 + i % 6, false, true);
        Vec2 p(50.0f + static_cast<float>(i % 9) * 85.0f, 420.0f + static_cast<float>(i / 9) * 40.0f);
        block->SetPosition(&p);
        block->SetRotation(0.3f * static_cast<float>(i % 5));
        level.AddObject(block.Get());
    }
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(100, true);
    Vec2 centre(400.0f, 330.0f);
    paddle->SetPosition(&centre);
    level.AddObject(paddle.Get());
    level.GetLevelInfo()->SetPar(8);
}

std::vector<uint8_t> LevelBytes()
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    BuildLevel(*level);
    DataSync sync;
    sync.SetWriterMemory(16384);
    level->SyncLevelStream(sync);
    const uint8_t* data = sync.GetWriter()->GetData();
    return std::vector<uint8_t>(data, data + sync.GetWriter()->GetLength());
}

void BM_LoadLevelFromMemory(benchmark::State& state)
{
    std::vector<uint8_t> bytes = LevelBytes();
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    for (auto _ : state)
    {
        bool loaded = level->LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), "levels/bench.bin");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["objects"] = static_cast<double>(level->GetObjects().size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadLevelFromMemory)->Unit(benchmark::kMicrosecond);

// Every 300 updates the level is loaded again and three balls start over
// the orbs, so that the measured updates are always those of a shot in
// play among the level's objects (walls keep the balls in).
void StartShotOf(LevelInstance& level, const std::vector<uint8_t>& bytes)
{
    level.LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), "levels/bench.bin");
    const float walls[3][4] = {{0, 0, 0, 600}, {800, 0, 800, 600}, {0, 600, 800, 600}};
    for (const auto& w : walls)
        level.AddObject(new Line(w[0], w[1], w[2], w[3]));
    for (int i = 0; i < 3; ++i)
    {
        RefPtr<MyBall> ball(new MyBall());
        Vec2 p(250.0f + 150.0f * static_cast<float>(i), 260.0f);
        ball->SetPosition(&p);
        ball->SetVelocity(Vec2(1.5f - static_cast<float>(i), -6.0f));
        level.AddObject(ball.Get());
    }
    level.SetPlayState(LevelInstance::kShotInPlay);
}

void BM_UpdateThreeBalls(benchmark::State& state)
{
    std::vector<uint8_t> bytes = LevelBytes();
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    StartShotOf(*level, bytes);
    int updates = 0;
    size_t balls = 0;
    for (auto _ : state)
    {
        if (++updates % 300 == 0)
        {
            state.PauseTiming();
            balls += level->GetBalls().size();
            StartShotOf(*level, bytes);
            state.ResumeTiming();
        }
        level->Update();
    }
    // Balls still in play at the end of each stretch of 300 updates.
    state.counters["balls"] = updates >= 300 ? static_cast<double>(balls) / (updates / 300) : 3.0;
}
BENCHMARK(BM_UpdateThreeBalls)->Unit(benchmark::kMicrosecond);

void BM_SnapshotWrite(benchmark::State& state)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    BuildLevel(*level);
    for (int i = 0; i < 3; ++i)
        level->AddObject(new MyBall());
    level->SetActivePowerups(kPowerupMultiBall);
    size_t written = 0;
    for (auto _ : state)
    {
        DataSync sync;
        sync.SetWriterMemory(16384);
        level->SyncPlayState(sync);
        written = sync.GetWriter()->GetLength();
    }
    state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMicrosecond);

}
