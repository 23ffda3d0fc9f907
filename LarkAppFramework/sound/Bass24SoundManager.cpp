/*
 * Creates the audio-layer objects that DefSoundManager works with: Bass24SoundInfo for loaded
 * sounds, and Bass24SoundInstance or Bass24StreamingSoundInstance for playback. The manager holds
 * one use of the shared audio device for its lifetime.
 */
#include "sound/Bass24SoundManager.h"

#include "debug/Trace.h"
#include "sound/AudioDevice.h"
#include "sound/Bass24SoundInfo.h"
#include "sound/Bass24SoundInstance.h"

namespace Lark
{

Bass24SoundManager::Bass24SoundManager()
{
    // A failed start still counts this user, which the destructor gives back; tables stay unmade
    // and mInitialized stays false.
    if (!StartAudioDevice())
        return;
    MakeTables();
    mInitialized = true;
}

Bass24SoundManager::~Bass24SoundManager()
{
    FreeTables();
    StopAudioDevice();
}

void Bass24SoundManager::SetOutputPaused(bool paused)
{
    SetAudioOutputPaused(paused);
}

DefSoundInfo* Bass24SoundManager::CreateSoundInfo()
{
    return new Bass24SoundInfo();
}

SoundInstance* Bass24SoundManager::CreateInstanceForSound(DefSoundInfo* entry)
{
    Bass24SoundInfo* info = dynamic_cast<Bass24SoundInfo*>(entry);
    if (info == nullptr || info->mSample == 0)
        return nullptr;
    // A channel that cannot be had yields null rather than an instance that cannot play.
    const AudioLib::Handle channel = AudioLib::SampleGetChannel(info->mSample, true);
    if (channel == 0)
        return nullptr;
    return new Bass24SoundInstance(this, channel, info->mSample);
}

SoundInstance* Bass24SoundManager::CreateStreamingSound(int32_t frequency, int32_t channels, int32_t flags)
{
    // A non-positive frequency or channel count skips creation and takes the error path, which
    // logs whatever error code the layer holds last.
    const AudioLib::Handle stream =
        frequency > 0 && channels > 0
            ? AudioLib::StreamCreate(uint32_t(frequency), uint32_t(channels), uint32_t(flags),
                                     AudioLib::kStreamProcPush, nullptr)
            : 0;
    if (stream == 0)
    {
        LogPrintf("CreateStreamingSound Error: %d", AudioLib::ErrorGetCode());
        return nullptr;
    }
    return new Bass24StreamingSoundInstance(this, stream);
}

}
