// One update of a mission on the play field: the board's update running
// one step of the mission mode (the level, the in-game display's meter,
// score and bonus animations, the board's particles) on the busiest level
// of the build's data set with its shot in flight (aim: 0.5 ms).
#include "BusiestLevel.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "play/InterfaceMgr.h"
#include "play/MissionLogic.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace Lark;

namespace
{

// The data set's level with the most objects, as a level's path (from the
// "levels/" folder of the data set, the working folder while the bench runs).
std::string BusiestLevel()
{
    static const BenchLevels::LevelFile busiest = BenchLevels::FindBusiestLevel(GLIMMER_DATA_SET_DIR);
    const std::string folder = "levels/";
    return busiest.mBytes.empty() ? std::string() : busiest.mPath.substr(folder.size());
}

// A one-round mission of that level on a board, its start skipped and its
// first shot launched.
class MissionStep
{
public:
    explicit MissionStep(const std::string& file)
    {
        mMission = new MissionInfo();
        mMission->SetId("bench");
        RefPtr<LevelInfo> info(new LevelInfo());
        info->SetPath(file);
        mMission->AddLevel(info.Get());
        mMission->SetTarget(MissionInfo::kGoldTarget, 30);
        mMission->SetTarget(MissionInfo::kSilverTarget, 40);
        mMission->SetTarget(MissionInfo::kBallsTarget, 50);
        mLogic = new MissionLogic(&mBoard, GameLogic::kModeMission, mMission.Get());
        mBoard.StartGame(mLogic.Get());
        mLogic->FinishTransitions();
        Launch();
    }
    ~MissionStep()
    {
        mLogic->Detach();
        mBoard.SetLogic(nullptr);
    }

    // Waits for the ball to reach the paddle, then shoots.
    void Launch()
    {
        LevelInstance* level = mLogic->GetLevel();
        if (level == nullptr)
            return;
        if (level->GetPlayState() != LevelInstance::kWaitingForShot)
            level->StartShot();
        for (int i = 0; i < 300 && level->GetPaddle() != nullptr && !level->GetPaddle()->HasBallsReady(); ++i)
            mBoard.Update();
        level->ApplyActionInput(1);
    }
    bool InPlay() const
    {
        return mLogic->GetLevel() != nullptr &&
               mLogic->GetLevel()->GetPlayState() == LevelInstance::kShotInPlay;
    }

    Board mBoard{nullptr};
    RefPtr<MissionInfo> mMission;
    RefPtr<MissionLogic> mLogic;
};

void BM_MissionStepBusiestLevel(benchmark::State& state)
{
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(GLIMMER_DATA_SET_DIR, error);
    const std::string file = error ? std::string() : BusiestLevel();
    if (file.empty())
    {
        std::filesystem::current_path(previous, error);
        state.SkipWithError("no level of the data set (build the dataset target)");
        return;
    }
    {
        MissionStep bench(file);
        // Every 300 steps (or when the shot ended) the round starts over,
        // so that every measured step is one of a shot in play.
        int steps = 0;
        int restarts = 0;
        for (auto _ : state)
        {
            if (++steps % 300 == 0 || !bench.InPlay())
            {
                ++restarts;
                state.PauseTiming();
                bench.mLogic->Restart(false);
                bench.Launch();
                state.ResumeTiming();
            }
            bench.mBoard.Update();
        }
        state.counters["objects"] = static_cast<double>(bench.mLogic->GetLevel()->GetObjects().size());
        // Steps per round start: near 300 when every measured step had its
        // shot in flight.
        state.counters["steps_per_start"] = restarts > 0 ? static_cast<double>(steps) / restarts : steps;
        state.SetLabel(file);
    }
    std::filesystem::current_path(previous, error);
}
BENCHMARK(BM_MissionStepBusiestLevel)->Unit(benchmark::kMicrosecond);

}
