// The loaded level's costs: reading a level of 100 objects from memory
// (aim: 1 ms), one level update with three balls in flight (aim: 30 us) and
// writing the play-state snapshot that replays and rewind take (aim:
// 100 us).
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

// Three balls start over the orbs every 300 updates, so that they are
// always in flight among the objects.
void PlaceBalls(std::vector<RefPtr<MyBall>>& balls)
{
    for (size_t i = 0; i < balls.size(); ++i)
    {
        Vec2 p(250.0f + 150.0f * static_cast<float>(i), 260.0f);
        balls[i]->SetPosition(&p);
        balls[i]->SetVelocity(Vec2(1.5f - static_cast<float>(i), -6.0f));
    }
}

void BM_UpdateThreeBalls(benchmark::State& state)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    BuildLevel(*level);
    std::vector<RefPtr<MyBall>> balls;
    for (int i = 0; i < 3; ++i)
    {
        balls.push_back(new MyBall());
        level->AddObject(balls.back().Get());
    }
    level->SetPlayState(LevelInstance::kShotInPlay);
    PlaceBalls(balls);
    int updates = 0;
    for (auto _ : state)
    {
        if (++updates % 300 == 0)
        {
            state.PauseTiming();
            for (RefPtr<MyBall>& ball : balls)
                if (level->FindObjectNode(ball.Get()) == level->GetObjects().size())
                    level->AddObject(ball.Get());
            PlaceBalls(balls);
            state.ResumeTiming();
        }
        level->Update();
    }
    state.counters["balls"] = static_cast<double>(level->GetBalls().size());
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
