// One game step on the play field: the board's update running one step of
// the mode (particles, delayed sounds, the mode's per-frame step with its
// aiming and the level's update) on the busiest level of the build's data
// set (most objects of every level file), first with the shot's own balls (aim: 0.5 ms), then
// with 100 balls in flight (aim: 2 ms).
#include "BusiestLevel.h"
#include "levels/LevelInstance.h"
#include "objects/MyBall.h"
#include "play/Board.h"
#include "play/GameLogic.h"

#include "Line.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

using BenchLevels::LevelFile;

// The data set's level with the most objects, found once.
const LevelFile& BusiestLevel()
{
    static const LevelFile busiest = BenchLevels::FindBusiestLevel(GLIMMER_DATA_SET_DIR);
    return busiest;
}

// A board with a bare game mode whose level is the busiest data-set level,
// its shot launched; extraBalls more balls fly over the field, kept in by
// walls along the sides and the bottom.
class StepBench
{
public:
    explicit StepBench(int extraBalls) : mExtraBalls(extraBalls)
    {
        mLogic = new GameLogic(&mBoard);
        mBoard.SetLogic(mLogic.Get());
        Restart();
    }
    ~StepBench()
    {
        if (mLogic->GetLevel() != nullptr)
            mLogic->GetLevel()->Clear();
        mBoard.SetLogic(nullptr);
    }

    void Restart()
    {
        const LevelFile& file = BusiestLevel();
        RefPtr<LevelInstance> level(new LevelInstance(mLogic.Get()));
        mLoaded = level->LoadFromMemory(file.mBytes.data(), static_cast<int>(file.mBytes.size()), file.mPath);
        mLogic->SetLevel(level.Get());
        level->SetRandomState(1234, 5678);
        level->StartShot();
        level->ApplyActionInput(1);
        if (mExtraBalls == 0)
            return;
        const float walls[3][4] = {{0, 0, 0, 600}, {800, 0, 800, 600}, {0, 600, 800, 600}};
        for (const auto& w : walls)
            level->AddObject(new Line(w[0], w[1], w[2], w[3]));
        for (int i = 0; i < mExtraBalls; ++i)
        {
            RefPtr<MyBall> ball(new MyBall());
            Vec2 p(40.0f + static_cast<float>(i % 20) * 36.0f, 30.0f + static_cast<float>(i / 20) * 20.0f);
            ball->SetPosition(&p);
            ball->SetVelocity(Vec2(static_cast<float>(i % 7) - 3.0f, -2.0f - static_cast<float>(i % 5)));
            level->AddObject(ball.Get());
        }
    }

    size_t Balls() const { return mLogic->GetLevel()->GetBalls().size(); }
    bool InPlay() const { return mLogic->GetLevel()->GetPlayState() == LevelInstance::kShotInPlay; }

    Board mBoard{nullptr};
    RefPtr<GameLogic> mLogic;
    int mExtraBalls;
    bool mLoaded = false;
};

void RunSteps(benchmark::State& state, int extraBalls)
{
    const LevelFile& file = BusiestLevel();
    if (file.mBytes.empty())
    {
        state.SkipWithError("no level of the data set (build the dataset target)");
        return;
    }
    StepBench bench(extraBalls);
    if (!bench.mLoaded)
    {
        state.SkipWithError("the level did not load");
        return;
    }
    // Every 300 steps (or when the shot ended) the shot starts over, so
    // that every measured step is one of a shot in play.
    int steps = 0;
    double balls = 0.0;
    int samples = 0;
    for (auto _ : state)
    {
        if (++steps % 300 == 0 || !bench.InPlay())
        {
            state.PauseTiming();
            balls += static_cast<double>(bench.Balls());
            ++samples;
            bench.mLogic->GetLevel()->Clear();
            bench.Restart();
            state.ResumeTiming();
        }
        bench.mBoard.Update();
    }
    state.counters["objects"] = static_cast<double>(file.mObjects);
    state.counters["levels_searched"] = static_cast<double>(file.mLevelsSearched);
    state.counters["balls"] = samples > 0 ? balls / samples : static_cast<double>(bench.Balls());
    state.SetLabel(file.mPath);
}

void BM_BoardStepBusiestLevel(benchmark::State& state)
{
    RunSteps(state, 0);
}
BENCHMARK(BM_BoardStepBusiestLevel)->Unit(benchmark::kMicrosecond);

void BM_BoardStepHundredBalls(benchmark::State& state)
{
    RunSteps(state, 99);
}
BENCHMARK(BM_BoardStepHundredBalls)->Unit(benchmark::kMicrosecond);

}
