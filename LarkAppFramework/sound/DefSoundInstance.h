#pragma once

#include "sound/SoundInstance.h"

namespace Lark
{

// The state every sound instance keeps: its id, volumes, pans and play
// flags. The back end derives from it for the device calls; its Play, Stop
// and IsPlaying call these bodies first.
class DefSoundInstance : public SoundInstance
{
public:
    DefSoundInstance() = default;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int32_t pan) override;
    void SetVolume(double volume) override;
    void SetPan(int32_t pan) override;
    // A paused instance resumes; another one is stopped first (the back end
    // restarts it).
    bool Play(bool looping, bool autoRelease) override;
    bool PlayOnce(bool looping, bool autoRelease) override;
    void Stop(bool stop) override;
    bool IsPlaying() override;
    // An auto-release instance that has played and ended releases itself
    // here.
    bool IsReleased() override;
    double GetVolume() override;
    void SetAutoRelease(bool autoRelease) override;
    bool IsAutoRelease() override;
    void PutStreamData(const void* data, int32_t byteCount) override;
    void SetIgnoreMasterVolume(bool ignore) override;

    int32_t mSoundId = -1;       // -1 for a stream
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int32_t mBasePan = 0;
    double mBaseVolume = 1.0;
    bool mIgnoreMasterVolume = false;
    int32_t mPan = 0;
    double mVolume = 1.0;
    bool mPaused = false;
};

}
