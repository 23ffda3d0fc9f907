// Rewind snapshots of the busiest level of the data set (the level file with
// the most objects) with a shot in flight: one game-state snapshot written, one restored, and
// one taken into a full rewind list (written, appended, pruned), as the
// replay manager does every 200 updates of a played-back shot. Aim: well
// inside a 10 ms update (under 1 ms each).
#include "BusiestLevel.h"
#include "levels/LevelInstance.h"
#include "play/GameLogic.h"
#include "play/ReplayEvent.h"
#include "play/ReplayMgr.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace Lark;

namespace
{

// A bare game mode on the level, 25 updates into a launched shot.
RefPtr<GameLogic> MakeGame()
{
    static const BenchLevels::LevelFile busiest = BenchLevels::FindBusiestLevel(GLIMMER_BENCH_DATA_DIR);
    RefPtr<GameLogic> game(new GameLogic(nullptr));
    RefPtr<LevelInstance> level(new LevelInstance(game.Get()));
    if (busiest.mBytes.empty() ||
        !level->LoadFromMemory(busiest.mBytes.data(), static_cast<int>(busiest.mBytes.size()), busiest.mPath))
    {
        std::fprintf(stderr, "no level loads from %s/levels\n", GLIMMER_BENCH_DATA_DIR);
        return nullptr;
    }
    std::fprintf(stderr, "ReplayBench: %s, %zu objects, the busiest of %d levels\n", busiest.mPath.c_str(),
                 busiest.mObjects, busiest.mLevelsSearched);
    game->SetLevel(level.Get());
    level->SetRandomState(1234, 5678);
    level->StartShot();
    game->ApplyReplayEvent(ReplayEvent::InitTargetAngle(1.3f));
    game->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
    for (int i = 0; i < 25; ++i)
        level->Update();
    return game;
}

void BM_SnapshotSave(benchmark::State& state)
{
    RefPtr<GameLogic> game = MakeGame();
    if (!game)
        return state.SkipWithError("no level");
    DataSync snapshot;
    for (auto _ : state)
    {
        game->SaveSnapshot(snapshot);
        benchmark::DoNotOptimize(snapshot.GetWriter()->GetLength());
    }
    state.counters["bytes"] = snapshot.GetWriter()->GetLength();
}
BENCHMARK(BM_SnapshotSave)->Unit(benchmark::kMicrosecond);

void BM_SnapshotRestore(benchmark::State& state)
{
    RefPtr<GameLogic> game = MakeGame();
    if (!game)
        return state.SkipWithError("no level");
    DataSync snapshot;
    game->SaveSnapshot(snapshot);
    for (auto _ : state)
        benchmark::DoNotOptimize(game->RestoreSnapshot(snapshot));
}
BENCHMARK(BM_SnapshotRestore)->Unit(benchmark::kMicrosecond);

void BM_RewindSnapshotIntoAFullList(benchmark::State& state)
{
    RefPtr<GameLogic> game = MakeGame();
    if (!game)
        return state.SkipWithError("no level");
    ReplayMgr mgr(game.Get());
    int update = 0;
    for (auto _ : state)
    {
        RefPtr<ReplayMgr::RewindState> rewind(new ReplayMgr::RewindState());
        game->SaveSnapshot(rewind->mState);
        update += ReplayMgr::kSnapshotInterval;
        rewind->mUpdate = update;
        mgr.AddSnapshot(rewind);
    }
    state.counters["kept"] = static_cast<double>(mgr.GetSnapshots().size());
}
BENCHMARK(BM_RewindSnapshotIntoAFullList)->Unit(benchmark::kMicrosecond);

}
