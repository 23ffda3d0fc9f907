/*
 * Wires a Board, a LevelInstance and a scripted game mode together so tests can build levels
 * object by object and step them. ScriptedLogic answers the level's queries from public fields the
 * test sets beforehand. It logs the name of each hook it hears to mCalls, replay events to
 * mEvents, cue queries to mCuesAsked and desyncs to mDesyncs. LevelPlayBench's constructor links
 * logic, board and level in both directions, and its destructor cuts those links before its
 * members are released. The Add helpers return raw pointers that stay usable only while the level
 * still holds the object.
 */
#pragma once
// A level on a board under a scripted game mode: the mode's answers are set
// by the test and every turning point of a shot it hears of is recorded.

#include "GameBench.h"
#include "objects/BlockRect.h"
#include "objects/Material.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "play/ReplayEvent.h"

#include <string>
#include <vector>

class ScriptedLogic : public TestGameLogic
{
public:
    explicit ScriptedLogic(Lark::Board* board) : TestGameLogic(board) {}

    // The event is logged first and then passed on to GameLogic's own handling, so the level still
    // reacts to it.
    void ApplyReplayEvent(const Lark::ReplayEvent& event) override
    {
        mEvents.push_back(event);
        GameLogic::ApplyReplayEvent(event);
    }
    bool IsReplayPlayback() const override { return mPlayback; }
    // Only cue 1 reads mCue1; any other cue number, 0 and negatives included, is answered by
    // mCue2.
    bool CanPlayCue(int cue) override
    {
        mCuesAsked.push_back(cue);
        return cue == 1 ? mCue1 : mCue2;
    }
    // Refuses while mFinishRefusals is above zero, counting it down. For example, with 2 set, the
    // first two calls return false and the third returns true. Each call is noted whether or not
    // it is refused.
    bool FinishShot() override
    {
        Note("FinishShot");
        if (mFinishRefusals > 0)
        {
            --mFinishRefusals;
            return false;
        }
        return true;
    }
    Lark::PowerupBits GetActivePowerups() override { return mPowerups; }
    int GetShotEndDelay() const override { return mShotEndDelay; }
    bool OnShotStart() override
    {
        Note("ShotStart");
        return true;
    }
    bool OnShotEnd() override
    {
        Note("ShotEnd");
        return mShotEndAnswer;
    }
    void OnBallRefunded() override { Note("Refunded"); }
    void OnLevelComplete() override { Note("LevelComplete"); }
    void OnLevelEnd() override
    {
        Note("LevelEnd");
        GameLogic::OnLevelEnd();
    }
    // Returns 5 whatever kind is asked; the log records only which of the two result lines was
    // requested.
    int ShowResultText(bool second, int kind) override
    {
        (void)kind;
        Note(second ? "Result2" : "Result1");
        return 5;
    }
    bool OpenDoOverDialog() override
    {
        Note("DoOver");
        return true;
    }
    void ShowPowerupDialog(bool fromKey) override
    {
        (void)fromKey;
        Note("PowerupDialog");
    }
    void OnScoreDesync(int local, int remote) override { mDesyncs.push_back({local, remote}); }
    bool IsNetworkDuel() const override { return mDuel; }
    void CountRefundedShot() override { ++mRefundedShots; }
    void CountPoppedOrb() override { ++mPoppedOrbs; }

    void Note(const char* what) { mCalls.push_back(what); }

    std::vector<std::string> mCalls;
    std::vector<Lark::ReplayEvent> mEvents;
    std::vector<int> mCuesAsked;
    std::vector<std::pair<int, int>> mDesyncs;
    Lark::PowerupBits mPowerups = 0;
    // These defaults give plain live play: a one-update delay after a shot, no refusals, OnShotEnd
    // accepting, no playback, no duel and both cues allowed.
    int mShotEndDelay = 1;
    int mFinishRefusals = 0;
    bool mShotEndAnswer = true;
    bool mPlayback = false;
    bool mDuel = false;
    bool mCue1 = true;
    bool mCue2 = true;
    int mRefundedShots = 0;
    int mPoppedOrbs = 0;
};

// Members are destroyed in reverse order, so mLevel and mLogic go first and mApp and mSoundIds
// last, after the board.
struct LevelPlayBench
{
    SoundIdScope mSoundIds;
    Lark::LarkAppBase mApp;
    BenchSounds* mSounds = new BenchSounds(); // owned by mApp
    Lark::Board mBoard{nullptr};

    Lark::RefPtr<ScriptedLogic> mLogic;
    Lark::RefPtr<Lark::LevelInstance> mLevel;

    // The logic needs the board, the board and the level need the logic, and SetLevel closes the
    // loop. The fixed seed makes every bench's generator start alike, so spawn jitter and play
    // repeat.
    LevelPlayBench()
    {
        mApp.mSoundManager = mSounds;
        mLogic = new ScriptedLogic(&mBoard);
        mBoard.SetLogic(mLogic.Get());
        mLevel = new Lark::LevelInstance(mLogic.Get());
        mLogic->SetLevel(mLevel.Get());
        mLevel->SetRandomState(1234, 5678);
    }
    // The level is cleared before the level–logic and board–logic links are cut, and all of this
    // happens before the RefPtr members drop their references.
    ~LevelPlayBench()
    {
        mLevel->Clear();
        mLogic->SetLevel(nullptr);
        mBoard.SetLogic(nullptr);
    }

    // The paddle always sits at (400, 300).
    Lark::Paddle* AddPaddle(int radius = 100)
    {
        Lark::RefPtr<Lark::Paddle> paddle(new Lark::Paddle());
        paddle->SetRadius(radius, true);
        Lark::Vec2 centre(400.0f, 300.0f);
        paddle->SetPosition(&centre);
        mLevel->AddObject(paddle.Get());
        return paddle.Get();
    }
    Lark::WaterBall* AddOrb(float x, float y, int kind)
    {
        Lark::RefPtr<Lark::WaterBall> orb(new Lark::WaterBall());
        orb->SetMaterialType(kind, true);
        Lark::Vec2 p(x, y);
        orb->SetPosition(&p);
        mLevel->AddObject(orb.Get());
        return orb.Get();
    }
    Lark::BlockRect* AddBlock(float x, float y, int length, int kind = Lark::kMaterialWood, float rotation = 0.0f)
    {
        Lark::RefPtr<Lark::BlockRect> block(new Lark::BlockRect());
        block->SetRadius(length, true);
        block->SetMaterialType(kind, true, true);
        Lark::Vec2 p(x, y);
        block->SetPosition(&p);
        block->SetRotation(rotation);
        mLevel->AddObject(block.Get());
        return block.Get();
    }
    void Run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            mLevel->Update();
    }
    // Searches the whole log, so it tells whether a hook was heard at any time since construction,
    // not just recently.
    bool Called(const std::string& what) const
    {
        for (const std::string& c : mLogic->mCalls)
            if (c == what)
                return true;
        return false;
    }
};

// A level with orbs and blocks around a paddle, as a mission level has.
inline void BuildLevel(LevelPlayBench& bench)
{
    // Five orbs, one of them with no material, and four blocks, two of them rotated, surround a
    // paddle of radius 120.
    Lark::Paddle* paddle = bench.AddPaddle(120);
    bench.AddOrb(150, 120, Lark::kMaterialWood);
    bench.AddOrb(400, 80, Lark::kMaterialStone);
    bench.AddOrb(650, 130, Lark::kMaterialSteel);
    bench.AddOrb(250, 480, Lark::kMaterialNone);
    bench.AddOrb(560, 500, Lark::kMaterialWood);
    bench.AddBlock(400, 180, 160, Lark::kMaterialWood);
    bench.AddBlock(120, 300, 120, Lark::kMaterialStone, 1.5707964f);
    bench.AddBlock(680, 300, 120, Lark::kMaterialSteel, 1.5707964f);
    bench.AddBlock(400, 560, 300, Lark::kMaterialVine);
    // As a loaded level has it: the paddle drawn last.
    bench.mLevel->MoveObjectToEnd(paddle, true);
    // Called once all objects are in the level and the paddle is last.
    bench.mLevel->ComputeBonusTarget();
}
