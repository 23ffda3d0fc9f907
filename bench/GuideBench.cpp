// The paddle's guide prediction: the paths of three held balls (Guide with
// MultiBall and Boost, so each path runs through two contacts) in a level
// of 100 objects. The prediction runs while the level is drawn, so it must
// stay far inside one frame.
#include "Line.h"
#include "common/PowerupBits.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/Material.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Lark;

namespace
{

// 60 orbs of every shell, 36 blocks and the three walls, above a paddle in
// the middle of the field.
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
    for (int i = 0; i < 36; ++i)
    {
        RefPtr<BlockRect> block(new BlockRect());
        block->SetRadius(60, false);
        block->SetMaterialType(1 + i % 6, false, true);
        Vec2 p(50.0f + static_cast<float>(i % 9) * 85.0f, 300.0f + static_cast<float>(i / 9) * 70.0f);
        if (std::abs(p.x - 400.0f) < 120.0f && p.y < 400.0f)
            p.y += 200.0f;
        block->SetPosition(&p);
        block->SetRotation(0.3f * static_cast<float>(i % 5));
        level.AddObject(block.Get());
    }
    const float walls[3][4] = {{0, 0, 0, 600}, {800, 0, 800, 600}, {0, -100, 800, -100}};
    for (const auto& w : walls)
    {
        RefPtr<Line> wall(new Line(w[0], w[1], w[2], w[3]));
        level.AddObject(wall.Get());
    }
}

void BM_GuideThreeHeldBalls(benchmark::State& state)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    BuildLevel(*level);
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(100, true);
    Vec2 p(400.0f, 330.0f);
    paddle->SetPosition(&p);
    paddle->SetRotation(0.4f);
    level->AddObject(paddle.Get());
    level->SetActivePowerups(kPowerupGuide | kPowerupMultiBall | kPowerupBoost);
    paddle->ApplyPowerups();
    paddle->OnStartShot();
    state.counters["objects"] = static_cast<double>(level->GetObjects().size() - paddle->GetHeldBalls().size());
    size_t points = 0;
    for (auto _ : state)
    {
        paddle->GuideUpdate(true);
        points = paddle->GetGuidePath().size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["path_points"] = static_cast<double>(points);
    level->Clear();
}

}

BENCHMARK(BM_GuideThreeHeldBalls)->Unit(benchmark::kMicrosecond);
