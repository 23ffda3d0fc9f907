/*
 * Plays one sound on an audio-layer channel: a sample instance uses a channel taken from its
 * sound's sample, while a streaming instance owns a push stream fed through PutStreamData.
 * DefSoundInstance keeps the play, pause and volume state, and these overrides mirror it onto the
 * channel. Stop only pauses the channel, so its position is kept.
 */
#include "sound/Bass24SoundInstance.h"

#include "sound/Bass24SoundInfo.h"
#include "sound/Bass24SoundManager.h"

#include <cmath>

namespace Lark
{

Bass24SoundInstance::Bass24SoundInstance(Bass24SoundManager* manager, AudioLib::Handle channel,
                                         AudioLib::Handle sample)
    : mManager(manager), mChannel(channel), mSample(sample)
{
}

Bass24SoundInstance::~Bass24SoundInstance()
{
    // A stream (mSample 0) is not freed here; the streaming subclass's destructor frees it.
    AudioLib::ChannelStop(mChannel);
    // A sample's channel lives until freed; it ends with its instance.
    if (mSample != 0)
        AudioLib::ChannelFree(mChannel);
}

void Bass24SoundInstance::AdjustPitch(double semitones)
{
    AudioLib::SampleInfo info;
    // Stream instances have no sample, so their pitch never changes.
    if (mSample == 0 || !AudioLib::SampleGetInfo(mSample, info))
        return;
    // The twelfth root of two, in single precision.
    const float factor = std::pow(1.0594631f, float(semitones));
    AudioLib::ChannelSetAttribute(mChannel, AudioLib::kAttribFrequency, float(info.mFrequency) * factor);
}

bool Bass24SoundInstance::Play(bool looping, bool autoRelease)
{
    // mPaused is read before the base Play, which may change it.
    const bool wasPaused = mPaused;
    DefSoundInstance::Play(looping, autoRelease);
    if (wasPaused)
    {
        // A paused channel resumes where it stopped and keeps its loop flag.
        AudioLib::ChannelPlay(mChannel, false);
        return true;
    }
    // A fresh play sets or clears looping and starts from the beginning.
    AudioLib::ChannelFlags(mChannel, looping ? AudioLib::kFlagLoop : 0, AudioLib::kFlagLoop);
    AudioLib::ChannelPlay(mChannel, true);
    return true;
}

void Bass24SoundInstance::Stop(bool stop)
{
    DefSoundInstance::Stop(stop);
    // A pause, not a stop, so that Play resumes from the kept position when mPaused is set.
    AudioLib::ChannelPause(mChannel);
}

bool Bass24SoundInstance::IsPlaying()
{
    // The base class's own state is checked first; a stalled channel still counts as playing.
    if (!DefSoundInstance::IsPlaying())
        return false;
    const int32_t state = AudioLib::ChannelIsActive(mChannel);
    return state == AudioLib::kPlaying || state == AudioLib::kStalled;
}

int32_t Bass24SoundInstance::BackEndQuery() { return 0; }
void Bass24SoundInstance::BackEndHook() {}

void Bass24SoundInstance::ApplyVolume()
{
    // Base 0.5, volume 0.8 and master volume 0.5 give 0.2 on the channel.
    double volume = mBaseVolume * mVolume;
    if (!mIgnoreMasterVolume && mManager != nullptr)
        volume *= mManager->mMasterVolume;
    AudioLib::ChannelSetAttribute(mChannel, AudioLib::kAttribVolume, float(volume));
}

// The pan values are kept for the callers that read them back; this back end
// plays every sound centred, so nothing goes to the channel.
void Bass24SoundInstance::ApplyPan() {}

bool Bass24SoundInstance::IsForSound(DefSoundInfo* sound)
{
    Bass24SoundInfo* info = dynamic_cast<Bass24SoundInfo*>(sound);
    // Matches by sample handle, so a stream instance (sample 0) never matches any sound.
    return info != nullptr && mSample != 0 && info->mSample == mSample;
}

Bass24StreamingSoundInstance::Bass24StreamingSoundInstance(Bass24SoundManager* manager, AudioLib::Handle stream)
    : Bass24SoundInstance(manager, stream, 0)
{
}

Bass24StreamingSoundInstance::~Bass24StreamingSoundInstance()
{
    // This runs before the base destructor, which then stops the same handle again.
    AudioLib::ChannelStop(mChannel);
    AudioLib::StreamFree(mChannel);
}

void Bass24StreamingSoundInstance::PutStreamData(const void* data, int32_t byteCount)
{
    // Zero or negative counts send nothing.
    if (byteCount > 0)
        AudioLib::StreamPutData(mChannel, data, uint32_t(byteCount));
}

}
