#pragma once
// A game mode that records and plays back replays on a real level of the
// data set, with a fingerprint of everything a shot changes, for the replay
// and saved-game tests.

#include "GameBench.h"
#include "ParticleSystem.h"
#include "levels/LevelInstance.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "play/GameFactories.h"
#include "play/GameLogic.h"
#include "play/PlayerProfileLink.h"
#include "play/Replay.h"
#include "play/ReplayEvent.h"
#include "play/ReplayMgr.h"
#include "play/SyncSaveVersion.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef GLIMMER_DATA_SET_DIR
#define GLIMMER_DATA_SET_DIR "data"
#endif

// The level file of the data set, "levels/<name>.bin".
inline std::vector<uint8_t> ReadDataSetLevel(const std::string& name)
{
    std::ifstream in(std::string(GLIMMER_DATA_SET_DIR) + "/levels/" + name + ".bin", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string FloatBits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    std::ostringstream out;
    out << std::hex << bits;
    return out.str();
}

// A player on a keyboard scheme: the paddle turns only by the events the
// test applies, never towards the (absent) mouse.
class KeyboardPlayer : public Lark::PlayerProfileLink
{
public:
    int GetControlScheme() const override { return 0; }
    Lark::PowerupBits GetSelectedPowerups() const override { return mPowerups; }

    Lark::PowerupBits mPowerups = 0;
};

// The level's play state as a snapshot writes it: every object and every
// play field, byte for byte.
inline std::string PlayStateBytes(Lark::LevelInstance& level)
{
    bool old = Lark::gInGameSnapshot;
    Lark::gInGameSnapshot = true;
    Lark::DataSync sync;
    sync.SetWriterMemory(1024);
    Lark::SyncSaveVersion(sync);
    level.SyncPlayState(sync);
    sync.ClearRefCounts();
    Lark::gInGameSnapshot = old;
    const Lark::DataWriter* writer = sync.GetWriter();
    return std::string(reinterpret_cast<const char*>(writer->GetData()), writer->GetLength());
}

// Where two runs of play-state bytes (one entry per update in play, from
// update 1) first part, in words; empty when they agree from update
// from + 1 on.
inline std::string StateDifference(const std::vector<std::string>& live, const std::vector<std::string>& back,
                                   size_t from = 0)
{
    for (size_t u = from; u < live.size() && u < back.size(); ++u)
    {
        const std::string& a = live[u];
        const std::string& b = back[u];
        if (a == b)
            continue;
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        return "update " + std::to_string(u + 1) + ": byte " + std::to_string(at) + " of " +
               std::to_string(a.size()) + " differs";
    }
    if (live.size() != back.size())
        return std::to_string(live.size()) + " updates live, " + std::to_string(back.size()) + " played back";
    return std::string();
}

class ReplayMode : public Lark::GameLogic
{
public:
    explicit ReplayMode(Lark::Board* board, int mode = 2) : GameLogic(board) { mMode = mode; }

    Lark::PlayerProfileLink* GetActiveProfile() const override { return &mPlayer; }

    // One game step, as the board runs it.
    void Step() { Update(); }
    // The mode's per-frame step, with the shot's state traced at each
    // update in play.
    void Update() override
    {
        // An update held by the pre-roll runs no level step.
        Lark::ReplayMgr* mgr = dynamic_cast<Lark::ReplayMgr*>(GetReplayMgr());
        bool held = mgr->GetHoldCount() > 0;
        // A sync check of the state at the start of every mSyncEvery-th
        // update of a shot: recorded at that update, and compared in
        // playback once the update's recorded values are in (after the
        // manager's step).
        int update = GetUpdateCount();
        bool check = mSyncEvery > 0 && update > 0 && update % mSyncEvery == 0 && mLevel &&
                     mLevel->GetPlayState() == Lark::LevelInstance::kShotInPlay;
        float a = 0.0f, b = 0.0f;
        if (check)
            SyncValues(a, b);
        if (check && mgr->IsRecording())
            CheckSync("ball", a, b);
        GameLogic::Update();
        if (check && !held && mgr->IsPlayingBack())
            CheckSync("ball", a, b);
        if (mDrawEvery > 0 && ++mStepsSinceDraw >= mDrawEvery)
        {
            mStepsSinceDraw = 0;
            DrawGuide();
        }
        if (!mLevel || held)
            return;
        if (mLevel->GetPlayState() != Lark::LevelInstance::kShotInPlay)
            return;
        mTrace.push_back(std::to_string(GetUpdateCount()) + " " + Fingerprint());
        if (mTracesState)
            mStates.push_back(PlayStateBytes(*mLevel));
    }
    // What a drawn frame does to the level: the guide, when it is due, is
    // worked out before it is drawn.
    void DrawGuide()
    {
        Lark::Paddle* paddle = mLevel ? mLevel->GetPaddle() : nullptr;
        if (paddle != nullptr && paddle->IsGuideDirty())
            paddle->GuideUpdate(true);
    }
    bool OnShotEnd() override
    {
        mEnds.push_back(Fingerprint());
        return GameLogic::OnShotEnd();
    }
    // Score, shots, play state, the paddle's angles and every ball's
    // position and velocity, bit for bit, and the level's generator.
    std::string Fingerprint() const
    {
        std::ostringstream out;
        Lark::LevelInstance& level = *mLevel;
        out << "score " << level.GetScore() << " shots " << level.GetShotsTaken() << " state "
            << level.GetPlayState();
        if (Lark::Paddle* paddle = level.GetPaddle())
            out << " paddle " << FloatBits(paddle->GetRotation()) << "/" << FloatBits(paddle->GetTargetAngle());
        for (const Lark::RefPtr<Lark::PhysObj>& ball : const_cast<Lark::LevelInstance&>(level).GetBalls())
        {
            Lark::Vec2 p = ball->GetPosition();
            Lark::Vec2 v = ball->GetVelocity();
            out << " ball " << FloatBits(p.x) << "," << FloatBits(p.y) << " " << FloatBits(v.x) << ","
                << FloatBits(v.y);
        }
        uint32_t z, w;
        level.GetRandomState(z, w);
        out << " rng " << z << "," << w;
        return out.str();
    }
    void SetModeNumber(int mode) { mMode = mode; }
    // The first ball's x and the paddle's angle (the score without a ball).
    void SyncValues(float& a, float& b) const
    {
        Lark::LevelInstance& level = *mLevel;
        const auto& balls = level.GetBalls();
        a = balls.empty() ? static_cast<float>(level.GetScore()) : balls.front()->GetPosition().x;
        b = level.GetPaddle() != nullptr ? level.GetPaddle()->GetRotation() : 0.0f;
    }

    int mSyncEvery = 50;
    // A frame is drawn after every mDrawEvery-th step (0: none).
    int mDrawEvery = 0;
    int mStepsSinceDraw = 0;
    // The play-state bytes of each update in play are kept in mStates.
    bool mTracesState = false;
    std::vector<std::string> mStates;

    std::vector<std::string> mEnds;
    std::vector<std::string> mTrace;
    mutable KeyboardPlayer mPlayer;
};

// A level of the data set under a ReplayMode on a board without an
// application window.
struct ReplayBench
{
    SoundIdScope mSoundIds;
    Lark::LarkAppBase mApp;
    BenchSounds* mSounds = new BenchSounds(); // owned by mApp
    Lark::Board mBoard{nullptr};
    Lark::RefPtr<ReplayMode> mMode;

    // powerups: the player's choice, in effect from the first shot on.
    explicit ReplayBench(const std::string& level = "stone_garden", int mode = 2,
                         Lark::PowerupBits powerups = 0)
    {
        Lark::InstallReplayMgr();
        mApp.mSoundManager = mSounds;
        mMode = new ReplayMode(&mBoard, mode);
        mMode->mPlayer.mPowerups = powerups;
        mBoard.SetLogic(mMode.Get());
        Load(*mMode, level);
    }
    ~ReplayBench()
    {
        if (Lark::GameLogic* logic = mBoard.GetLogic())
            if (logic->GetLevel() != nullptr)
                logic->GetLevel()->Clear();
        mBoard.SetLogic(nullptr);
    }

    static void Load(ReplayMode& mode, const std::string& name)
    {
        std::vector<uint8_t> bytes = ReadDataSetLevel(name);
        Lark::RefPtr<Lark::LevelInstance> level(new Lark::LevelInstance(&mode));
        ASSERT_TRUE(level->LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), "levels/" + name + ".bin"))
            << name;
        level->SetRandomState(1234, 5678);
        mode.SetLevel(level.Get());
        level->StartShot();
    }

    ReplayMode& Mode() { return *mMode; }
    Lark::LevelInstance& Level() { return *mMode->GetLevel(); }
    Lark::ReplayMgr& Mgr() { return *dynamic_cast<Lark::ReplayMgr*>(mMode->GetReplayMgr()); }

    bool ReadyToLaunch()
    {
        return Level().GetPlayState() == Lark::LevelInstance::kWaitingForShot && Level().GetPaddle() != nullptr &&
               Level().GetPaddle()->HasBallsReady();
    }

    // Plays one live shot: aims, launches, and while the shot runs turns the
    // paddle and presses the action now and then, until the shot ends.
    void PlayShot(int shot)
    {
        size_t ends = mMode->mEnds.size();
        for (int i = 0; i < 3000 && !ReadyToLaunch(); ++i)
            mMode->Step();
        ASSERT_TRUE(ReadyToLaunch()) << "shot " << shot;
        mMode->ApplyReplayEvent(Lark::ReplayEvent::InitTargetAngle(0.4f + 0.9f * shot));
        for (int i = 0; i < 40; ++i)
            mMode->Step();
        mMode->ApplyReplayEvent(Lark::ReplayEvent::InitActionPress(1));
        mMode->ApplyReplayEvent(Lark::ReplayEvent::InitActionRelease(1));
        for (int i = 0; i < 30000 && mMode->mEnds.size() == ends; ++i)
        {
            int u = mMode->GetUpdateCount();
            if (u % 23 == 5)
                mMode->ApplyReplayEvent(Lark::ReplayEvent::InitRotatePaddle(shot % 2 == 0 ? 0.05f : -0.04f));
            if (u % 97 == 50)
                mMode->ApplyReplayEvent(Lark::ReplayEvent::InitActionPress(2));
            if (u % 97 == 60)
                mMode->ApplyReplayEvent(Lark::ReplayEvent::InitActionRelease(2));
            mMode->Step();
        }
        ASSERT_GT(mMode->mEnds.size(), ends) << "shot " << shot << " did not end";
    }

    // Plays the current replay back to its end in frames of stepsPerFrame
    // game steps; with slow motion a step runs on every fourth frame only.
    // The board's particles and sounds are updated with each step, as the
    // board does.
    void PlayBack(int stepsPerFrame, bool slowMotion)
    {
        size_t ends = mMode->mEnds.size();
        for (int frame = 0; frame < 200000 && mMode->mEnds.size() == ends; ++frame)
        {
            if (slowMotion && frame % 4 != 0)
                continue;
            for (int s = 0; s < stepsPerFrame && mMode->mEnds.size() == ends; ++s)
            {
                mBoard.GetParticles()->Update();
                mMode->Step();
            }
        }
    }
};
