#pragma once

// A sound instance that accepts every call and makes no sound; test doubles
// derive from it and override only the calls they record.

#include "sound/SoundInstance.h"

namespace Lark
{

class SilentSoundInstance : public SoundInstance
{
public:
    void Release() override {}
    void SetBaseVolume(double) override {}
    void SetBasePan(int32_t) override {}
    void AdjustPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int32_t) override {}
    bool Play(bool, bool) override { return true; }
    bool PlayOnce(bool, bool) override { return true; }
    void Stop(bool) override {}
    bool IsPlaying() override { return false; }
    bool IsReleased() override { return false; }
    double GetVolume() override { return 1.0; }
    void SetAutoRelease(bool) override {}
    bool IsAutoRelease() override { return true; }
    int32_t BackEndQuery() override { return 0; }
    void BackEndHook() override {}
    void PutStreamData(const void*, int32_t) override {}
    void SetIgnoreMasterVolume(bool) override {}
    void ApplyVolume() override {}
    void ApplyPan() override {}
    bool IsForSound(DefSoundInfo*) override { return false; }
};

}
