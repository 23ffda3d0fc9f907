/*
 * Forwards each DefMusicInfo operation to one audio-layer stream, which the object owns and frees
 * when it is deleted. The volume sent to the stream is mVolume times gMusicMasterVolume, applied
 * on every Play and ApplyVolume.
 */
#include "sound/Bass24MusicInfo.h"

#include "sound/DefMusicInterface.h"

namespace Lark
{

Bass24MusicInfo::Bass24MusicInfo(AudioLib::Handle stream) : mStream(stream) {}

Bass24MusicInfo::~Bass24MusicInfo()
{
    AudioLib::StreamFree(mStream);
}

void Bass24MusicInfo::UpdateBuffer(int32_t amount)
{
    if (amount > 0)
        AudioLib::ChannelUpdate(mStream, uint32_t(amount));
}

void Bass24MusicInfo::SetPositionFromEnd(int32_t bytes)
{
    // With a 5000-byte stream, bytes 1000 seeks to 4000 and bytes 6000 clamps to 0. An unknown
    // (negative) length leaves the position alone.
    const int64_t length = AudioLib::ChannelGetLength(mStream, 0);
    if (length < 0)
        return;
    const int64_t position = length - bytes;
    AudioLib::ChannelSetPosition(mStream, uint64_t(position < 0 ? 0 : position), 0);
}

bool Bass24MusicInfo::IsPaused()
{
    return AudioLib::ChannelIsActive(mStream) == AudioLib::kPaused;
}

bool Bass24MusicInfo::IsPlaying()
{
    const int32_t state = AudioLib::ChannelIsActive(mStream);
    return state == AudioLib::kPlaying || state == AudioLib::kStalled;
}

void Bass24MusicInfo::Pause()
{
    AudioLib::ChannelPause(mStream);
}

bool Bass24MusicInfo::Play(int32_t offset, bool noLoop)
{
    // Stopping first makes every Play start from a known state before the loop flag and volume are
    // set.
    AudioLib::ChannelStop(mStream);
    ApplyVolume();
    AudioLib::ChannelFlags(mStream, noLoop ? 0 : AudioLib::kFlagLoop, AudioLib::kFlagLoop);
    const bool played = AudioLib::ChannelPlay(mStream, offset >= 0);
    // Offsets of 0 or more restart from the beginning; a positive one also seeks there, and the
    // seek's result replaces the play's.
    if (offset >= 1)
        return AudioLib::ChannelSetPosition(mStream, uint64_t(offset), 0);
    return played;
}

void Bass24MusicInfo::ApplyVolume()
{
    AudioLib::ChannelSetAttribute(mStream, AudioLib::kAttribVolume, mVolume * gMusicMasterVolume);
}

void Bass24MusicInfo::Resume()
{
    AudioLib::ChannelPlay(mStream, false);
}

void Bass24MusicInfo::SetAmplify(double amplify)
{
    // The amplify factor goes to the layer as a percentage: 1.5 is sent as 150.
    AudioLib::ChannelSetAttribute(mStream, AudioLib::kAttribAmplify, float(amplify * 100.0));
}

void Bass24MusicInfo::Stop()
{
    AudioLib::ChannelStop(mStream);
}

}
