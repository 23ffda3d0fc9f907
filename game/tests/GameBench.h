#pragma once
// A level on a board with a game mode, on an application whose sound
// manager records every play, for the tests of the game objects.

#include "ObjectTestHelpers.h"
#include "app/LarkAppBase.h"
#include "common/ResourceIds.h"
#include "common/SoundMgr.h"
#include "levels/LevelInstance.h"
#include "play/Board.h"
#include "sound/SoundInstance.h"
#include "tests/support/SilentSoundInstance.h"
#include "sound/SoundManager.h"

#include <memory>
#include <string>
#include <vector>

// One sound that reached the speakers: its id, pitch and volume.
struct PlayedSound
{
    int32_t mId = 0;
    double mPitch = 0.0;
    double mVolume = 1.0;
    bool operator==(const PlayedSound& o) const { return mId == o.mId && mPitch == o.mPitch && mVolume == o.mVolume; }
};

class BenchInstance : public Lark::SilentSoundInstance
{
public:
    BenchInstance(int32_t id, std::vector<PlayedSound>& log) : mLog(log) { mSound.mId = id; }

    void AdjustPitch(double semitones) override { mSound.mPitch = semitones; }
    void SetVolume(double volume) override { mSound.mVolume = volume; }
    bool Play(bool, bool) override
    {
        mLog.push_back(mSound);
        return true;
    }

private:
    PlayedSound mSound;
    std::vector<PlayedSound>& mLog;
};

class BenchSounds : public Lark::SoundManager
{
public:
    Lark::SoundInstance* GetSoundInstance(int32_t id) override
    {
        mInstances.push_back(std::make_unique<BenchInstance>(id, mLog));
        return mInstances.back().get();
    }

    std::vector<PlayedSound> mLog;
    std::vector<std::unique_ptr<BenchInstance>> mInstances;
};

// Every SOUND_ global gets its own id (its resource id), so that tests can
// tell the sounds apart; they go back to 0 at the end.
class SoundIdScope
{
public:
    SoundIdScope()
    {
        for (int32_t id = 0; id < Lark::RESOURCE_ID_COUNT; ++id)
        {
            if (int32_t* sound = Lark::GetSoundRefById(id))
                *sound = id;
        }
    }
    ~SoundIdScope()
    {
        for (int32_t id = 0; id < Lark::RESOURCE_ID_COUNT; ++id)
        {
            if (int32_t* sound = Lark::GetSoundRefById(id))
                *sound = 0;
        }
    }
};

struct GameBench
{
    SoundIdScope mSoundIds;
    Lark::LarkAppBase mApp;
    BenchSounds* mSounds = new BenchSounds(); // owned by mApp
    Lark::Board mBoard{nullptr};
    Lark::RefPtr<TestGameLogic> mLogic;
    Lark::RefPtr<Lark::LevelInstance> mLevel;

    GameBench()
    {
        mApp.mSoundManager = mSounds;
        mLogic = new TestGameLogic(&mBoard);
        mBoard.SetLogic(mLogic.Get());
        mLevel = new Lark::LevelInstance(mLogic.Get());
        mLogic->SetLevel(mLevel.Get());
        // The objects' tests count their own particles: the level's
        // floating point texts stay off.
        mLevel->SetEffects(false);
    }
    ~GameBench()
    {
        mLevel->Clear();
        mLogic->SetLevel(nullptr);
        mBoard.SetLogic(nullptr);
    }

    void SetNow(int32_t updates) { mApp.mUpdateCount = updates; }
    std::vector<PlayedSound> TakeSounds()
    {
        std::vector<PlayedSound> log;
        log.swap(mSounds->mLog);
        return log;
    }
};
