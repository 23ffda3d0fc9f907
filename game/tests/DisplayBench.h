#pragma once
// A mission mode stand-in for the display's and the transitions' tests: a
// real GameLogic (on the bench's board when there is one) that answers the
// mission view from fields the test sets, with a mission of chosen targets
// and pars and round levels with paddles.
#include "GameLogicBench.h"
#include "levels/LevelInfo.h"
#include "levels/MissionInfo.h"
#include "play/MissionState.h"

#include <vector>

// A mission whose rounds, shots and targets the display tests and bench set
// directly, so the display can be checked without playing.
class ScriptedMission : public Lark::GameLogic, public Lark::MissionState
{
public:
    ScriptedMission(Lark::Board* board, int mode) : GameLogic(board) { mMode = mode; }

    Lark::MissionInfo* GetMission() const override { return mInfo.Get(); }
    int GetCurrentRound() const override { return mRound; }
    int GetShotsUsed() const override { return mShots; }
    int GetMissionScore() const override { return mScore; }
    int GetRoundCount() const override { return static_cast<int>(mRounds.size()); }
    Lark::LevelInstance* GetRoundLevel(int i) const override
    {
        return i >= 0 && i < GetRoundCount() ? mRounds[static_cast<size_t>(i)].Get() : nullptr;
    }
    int GetShotLimit() override { return mInfo ? mInfo->GetTarget(2) : mLimit; }
    int GetControlScheme() const override { return mScheme; }

    // A mission of that many levels with these pars and targets.
    void SetMission(int gold, int silver, int balls, const std::vector<int>& pars)
    {
        mInfo = new Lark::MissionInfo();
        for (int par : pars)
        {
            Lark::RefPtr<Lark::LevelInfo> level(new Lark::LevelInfo());
            level->SetPar(par);
            mInfo->AddLevel(level.Get());
        }
        mInfo->SetTarget(0, gold);
        mInfo->SetTarget(1, silver);
        mInfo->SetBalls(balls);
    }

    // Round levels with a paddle of the radius each (the first becomes the
    // mode's level).
    void BuildRounds(const std::vector<int>& paddleRadii)
    {
        mRounds.clear();
        for (int radius : paddleRadii)
        {
            Lark::RefPtr<Lark::LevelInstance> level(new Lark::LevelInstance(this));
            Lark::RefPtr<Lark::Paddle> paddle(new Lark::Paddle());
            paddle->SetRadius(radius, true);
            Lark::Vec2 centre(400.0f, 300.0f);
            paddle->SetPosition(&centre);
            level->AddObject(paddle.Get());
            mRounds.push_back(level);
        }
        if (!mRounds.empty())
            SetLevel(mRounds[0].Get());
    }

    Lark::RefPtr<Lark::MissionInfo> mInfo;
    std::vector<Lark::RefPtr<Lark::LevelInstance>> mRounds;
    int mRound = 0;
    int mShots = 0;
    int mScore = 0;
    int mLimit = 10;
    int mScheme = 6;
};

// The stand-in on a board with the control, as the game bench builds it.
struct MissionBench
{
    SoundIdScope mSoundIds;
    LogicApp mApp;
    Lark::Board* mBoard = new Lark::Board(nullptr);
    Lark::RefPtr<ScriptedMission> mLogic;

    explicit MissionBench(int mode)
    {
        Lark::WidgetManager* manager = mApp.mWidgetManager;
        manager->mAppHasFocus = true;
        mBoard->Resize(0, 0, 1024, 768);
        manager->AddWidget(mBoard);
        Lark::gReplayControlFactory = [](Lark::GameLogic*) -> Lark::ReplayControl*
        { return new FakeReplayControl(); };
        mLogic = new ScriptedMission(mBoard, mode);
        Lark::gReplayControlFactory = nullptr;
        mBoard->SetLogic(mLogic.Get());
    }
    ~MissionBench()
    {
        for (auto& level : mLogic->mRounds)
            level->Clear();
        mLogic->mRounds.clear();
        mLogic->SetLevel(nullptr);
        mApp.mWidgetManager->RemoveWidget(mBoard);
        mBoard->SetLogic(nullptr);
        delete mBoard;
    }
};
