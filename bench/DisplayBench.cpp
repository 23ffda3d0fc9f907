// The in-game display of a mission with 30 balls: one update (score and
// bonus meter running) and one software draw, from its cached meter and
// with the meter drawn afresh (a shot's ball taken). Aim: the update in
// microseconds, a draw well under 0.5 ms. Release, one core: update about
// 17 ns, draw 14 us from the cache and 77 us afresh.
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/MissionInfo.h"
#include "play/GameLogic.h"
#include "play/InterfaceMgr.h"
#include "play/MissionState.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// Serves as both the game logic and the mission state the display reads. It is a three-level
// mission, each level par 4, with 30 balls, fixed at round 1 of 3, with shots and score kept in
// plain fields the benchmarks change.
class BenchMission : public GameLogic, public MissionState
{
public:
    BenchMission() : GameLogic(nullptr)
    {
        mMode = kModeMission;
        mInfo = new MissionInfo();
        for (int i = 0; i < 3; ++i)
        {
            RefPtr<LevelInfo> level(new LevelInfo());
            level->SetPar(4);
            mInfo->AddLevel(level.Get());
        }
        mInfo->SetTarget(0, 12);
        mInfo->SetTarget(1, 18);
        mInfo->SetBalls(30);
        // One level instance serves as the current level and as every round's level.
        mLevelHeld = new LevelInstance(this);
        SetLevel(mLevelHeld.Get());
    }
    // Detaches the level before the members that hold it are released.
    ~BenchMission() override { SetLevel(nullptr); }
    MissionInfo* GetMission() const override { return mInfo.Get(); }
    int GetCurrentRound() const override { return 1; }
    int GetShotsUsed() const override { return mShots; }
    int GetMissionScore() const override { return mScore; }
    int GetRoundCount() const override { return 3; }
    LevelInstance* GetRoundLevel(int) const override { return mLevelHeld.Get(); }

    RefPtr<MissionInfo> mInfo;
    RefPtr<LevelInstance> mLevelHeld;
    int mShots = 7;
    int mScore = 0;
};

// Plain pictures at the game's art sizes.
struct Art
{
    std::vector<std::unique_ptr<MemoryImage>> mImages;
    // Creates a blank image of the given size, keeps it in mImages and points the game's global
    // image at it. The global stays valid as long as this Art lives.
    void Set(Image*& global, int width, int height)
    {
        mImages.emplace_back(new MemoryImage());
        mImages.back()->Create(width, height);
        global = mImages.back().get();
    }
    Art()
    {
        Set(IMAGE_INT_BALLBAR, 1024, 40);
        Set(IMAGE_INT_BALL, 18, 18);
        for (Image** socket : {&IMAGE_INT_SOCKET_GOLD, &IMAGE_INT_SOCKET_SILVER, &IMAGE_INT_SOCKET_BRONZE,
                               &IMAGE_INT_SOCKET_NORMAL})
            Set(*socket, 22, 22);
        for (Image** strip : {&IMAGE_INT_SLOT_GOLD, &IMAGE_INT_SLOT_SILVER, &IMAGE_INT_SLOT_NORMAL})
            Set(*strip, 52, 22);
        for (Image** band : {&IMAGE_INT_BACKGROUND_GOLD, &IMAGE_INT_BACKGROUND_SILVER, &IMAGE_INT_BACKGROUND_BRONZE})
            Set(*band, 64, 30);
        Set(IMAGE_INT_PACEBAR_GOLD, 6, 20);
        Set(IMAGE_INT_PACEBAR_SILVER, 6, 20);
        Set(IMAGE_INT_BONUSBAR_BACK, 96, 30);
        Set(IMAGE_INT_BONUSBAR, 80, 14);
    }
};

// Members are built in declaration order. The art comes first, so every global image exists before
// the display is made, then the logic, then the display built on it.
struct DisplayFixture
{
    Art mArt;
    RefPtr<BenchMission> mLogic{new BenchMission()};
    InterfaceMgr* mDisplay = new InterfaceMgr(mLogic.Get());
    MemoryImage mCanvas;
    DisplayFixture()
    {
        mLogic->SetDisplay(mDisplay);
        mDisplay->SetShowMarks(true);
        mDisplay->SetShowPace(true);
        // Targets are set up once here, before any timing starts.
        mDisplay->UpdateTargets();
        // A 1024 by 64 canvas is as wide as the 1024-wide ball bar.
        mCanvas.Create(1024, 64);
    }
};

void BM_DisplayUpdate(benchmark::State& state)
{
    DisplayFixture f;
    int score = 0;
    for (auto _ : state)
    {
        // The score rises by 137 each iteration, so the display always has a new score to run
        // toward.
        f.mLogic->mScore = (score += 137);
        f.mDisplay->Update();
    }
    // Keeps the displayed score in use, so the update loop is not optimised away.
    benchmark::DoNotOptimize(f.mDisplay->GetDisplayedScore());
}
BENCHMARK(BM_DisplayUpdate);

void BM_DisplayDraw(benchmark::State& state)
{
    // Argument 0 draws from the cached meter, while 1 drops the cache before each draw so the
    // meter is drawn afresh.
    const bool fresh = state.range(0) != 0;
    DisplayFixture f;
    for (auto _ : state)
    {
        if (fresh)
            f.mDisplay->OnGameEvent(6); // the cached meter goes
        // A new Graphics is made on the canvas each iteration, one per frame.
        Graphics g(&f.mCanvas);
        f.mDisplay->Draw(&g);
    }
}
BENCHMARK(BM_DisplayDraw)->Arg(0)->Arg(1);

}
