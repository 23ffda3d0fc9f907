#pragma once

#include "sound/DefSoundInstance.h"

#include "AudioLib.h"

namespace Lark
{

class Bass24SoundManager;

// A sound playing on its own channel of the sound's sample. Volume is the
// base volume x the volume x the manager's master volume (unless ignored).
// Pans are stored (DefSoundInstance) but every sound plays centred.
class Bass24SoundInstance : public DefSoundInstance
{
public:
    Bass24SoundInstance(Bass24SoundManager* manager, AudioLib::Handle channel, AudioLib::Handle sample);
    ~Bass24SoundInstance() override;

    void AdjustPitch(double semitones) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop(bool stop) override;
    bool IsPlaying() override;
    int32_t BackEndQuery() override;
    void BackEndHook() override;
    void ApplyVolume() override;
    void ApplyPan() override;
    bool IsForSound(DefSoundInfo* sound) override;

    Bass24SoundManager* mManager; // not owned
    AudioLib::Handle mChannel;
    AudioLib::Handle mSample;     // 0 for a stream
};

// A push stream that the caller feeds with 16-bit PCM (voice playback).
class Bass24StreamingSoundInstance : public Bass24SoundInstance
{
public:
    Bass24StreamingSoundInstance(Bass24SoundManager* manager, AudioLib::Handle stream);
    ~Bass24StreamingSoundInstance() override;

    void PutStreamData(const void* data, int32_t byteCount) override;
};

}
