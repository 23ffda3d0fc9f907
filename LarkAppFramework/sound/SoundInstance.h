#pragma once

#include <cstdint>

namespace Lark
{

class DefSoundInfo;

// One playing (or ready) sound effect, handed out by a SoundManager, which
// owns it. The caller plays it and then releases it, or marks it to release
// itself when done. Volumes are 0..1, pans -10000 (left) .. 10000 (right).
class SoundInstance
{
public:
    virtual ~SoundInstance() = default;

    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int32_t pan) = 0;
    virtual void AdjustPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int32_t pan) = 0;
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual bool PlayOnce(bool looping, bool autoRelease) = 0;
    // stop true stops; false pauses.
    virtual void Stop(bool stop) = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
    virtual void SetAutoRelease(bool autoRelease) = 0;
    virtual bool IsAutoRelease() = 0;
    virtual int32_t BackEndQuery() = 0;
    virtual void BackEndHook() = 0;
    // Streams only: appends PCM data.
    virtual void PutStreamData(const void* data, int32_t byteCount) = 0;
    virtual void SetIgnoreMasterVolume(bool ignore) = 0;
    virtual void ApplyVolume() = 0;
    virtual void ApplyPan() = 0;
    virtual bool IsForSound(DefSoundInfo* sound) = 0;
};

}
