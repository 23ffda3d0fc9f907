/*
 * Provides the per-channel calls. Most find the channel by handle under the layer's lock through
 * WithChannel and forward to AudioChannel. Play, pause and stop on the recording's handle go to
 * AudioRecorder instead, where stop only pauses. Attribute values are checked or clamped before
 * they reach the channel. End syncs are stored in the system's mSyncs under a fresh handle from
 * the same counter as other handles.
 */
#include "AudioLib.h"

#include "AudioChannel.h"
#include "AudioRecorder.h"
#include "AudioSystem.h"

#include <cmath>

namespace AudioLib
{

namespace
{
// Runs action on the channel of the handle under the layer's lock; false
// (kErrorHandle) for a handle that is no channel.
template <typename Action>
bool WithChannel(Handle handle, Action action)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    // A handle that names no channel makes the call return false without running action.
    AudioSystem::ChannelEntry* entry = system.FindChannel(handle);
    if (entry == nullptr)
        return false;
    return action(*entry->mChannel, *entry);
}
}

bool ChannelPlay(Handle channel, bool restart)
{
    // The recorder is checked first; playing a recording only unpauses it.
    if (AudioRecorder::Instance().Owns(channel))
        return AudioRecorder::Instance().SetPaused(false);
    return WithChannel(channel, [restart](AudioChannel& c, AudioSystem::ChannelEntry&) {
        c.Play(restart);
        return true;
    });
}

bool ChannelPause(Handle channel)
{
    if (AudioRecorder::Instance().Owns(channel))
        return AudioRecorder::Instance().SetPaused(true);
    return WithChannel(channel, [](AudioChannel& c, AudioSystem::ChannelEntry&) {
        c.Pause();
        return true;
    });
}

bool ChannelStop(Handle channel)
{
    // A recording has no stop of its own; stopping pauses it.
    if (AudioRecorder::Instance().Owns(channel))
        return AudioRecorder::Instance().SetPaused(true);
    return WithChannel(channel, [](AudioChannel& c, AudioSystem::ChannelEntry&) {
        c.Stop();
        return true;
    });
}

bool ChannelFree(Handle channel)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    AudioSystem::ChannelEntry* entry = system.FindChannel(channel);
    if (entry == nullptr)
        return false;
    // Streams own a source and must go through StreamFree, so they are refused here.
    if (entry->mChannel->IsStream())
        return Fail(kErrorHandle);
    system.RemoveChannel(channel);
    return true;
}

int32_t ChannelFlags(Handle channel, uint32_t flags, uint32_t mask)
{
    int32_t result = -1;
    // Only the loop flag is handled; e.g. mask 4 with flags 0 clears looping and returns 0, and an
    // unknown handle returns -1.
    WithChannel(channel, [&](AudioChannel& c, AudioSystem::ChannelEntry&) {
        if ((mask & kFlagLoop) != 0)
            c.SetLoop((flags & kFlagLoop) != 0);
        result = c.Loop() ? int32_t(kFlagLoop) : 0;
        return true;
    });
    return result;
}

bool ChannelSetAttribute(Handle channel, int32_t attribute, float value)
{
    // Infinite and NaN values are refused before the lock is taken.
    if (!std::isfinite(value))
        return Fail(kErrorIllegalParam);
    return WithChannel(channel, [&](AudioChannel& c, AudioSystem::ChannelEntry&) {
        switch (attribute)
        {
        case kAttribFrequency: c.SetFrequency(value); return true;
        // Negative volume and amplify clamp to 0; pan and frequency are clamped by the channel's
        // setters.
        case kAttribVolume: c.SetVolume(value < 0.0f ? 0.0f : value); return true;
        case kAttribPan: c.SetPan(value); return true;
        case kAttribAmplify: c.SetAmplify(value < 0.0f ? 0.0f : value); return true;
        default: return Fail(kErrorIllegalType);
        }
    });
}

bool ChannelGetAttribute(Handle channel, int32_t attribute, float& value)
{
    return WithChannel(channel, [&](AudioChannel& c, AudioSystem::ChannelEntry&) {
        switch (attribute)
        {
        // Reports the effective rate, so a channel on its source rate reads that rate, not 0.
        case kAttribFrequency: value = c.Frequency(); return true;
        case kAttribVolume: value = c.Volume(); return true;
        case kAttribPan: value = c.Pan(); return true;
        case kAttribAmplify: value = c.Amplify(); return true;
        default: return Fail(kErrorIllegalType);
        }
    });
}

int32_t ChannelIsActive(Handle channel)
{
    // An unknown handle reads as stopped.
    int32_t state = kStopped;
    WithChannel(channel, [&](AudioChannel& c, AudioSystem::ChannelEntry&) {
        state = c.State();
        return true;
    });
    return state;
}

int64_t ChannelGetLength(Handle channel, int32_t mode)
{
    // Only mode 0, bytes, is supported; other modes set kErrorIllegalType.
    if (mode != 0)
        return Fail(kErrorIllegalType) ? 0 : -1;
    int64_t length = -1;
    WithChannel(channel, [&](AudioChannel& c, AudioSystem::ChannelEntry&) {
        length = c.LengthBytes();
        return true;
    });
    return length;
}

int64_t ChannelGetPosition(Handle channel, int32_t mode)
{
    if (mode != 0)
        return Fail(kErrorIllegalType) ? 0 : -1;
    int64_t position = -1;
    WithChannel(channel, [&](AudioChannel& c, AudioSystem::ChannelEntry&) {
        position = c.PositionBytes();
        return true;
    });
    return position;
}

bool ChannelSetPosition(Handle channel, uint64_t position, int32_t mode)
{
    if (mode != 0)
        return Fail(kErrorIllegalType);
    return WithChannel(channel, [&](AudioChannel& c, AudioSystem::ChannelEntry&) {
        const int64_t length = c.LengthBytes();
        // A position past a known length fails, but the end itself is allowed; with length -1 only
        // SetPositionBytes decides.
        if ((length >= 0 && position > uint64_t(length)) || !c.SetPositionBytes(position))
            return Fail(kErrorPosition);
        return true;
    });
}

bool ChannelUpdate(Handle channel, uint32_t milliseconds)
{
    return WithChannel(channel, [&](AudioChannel& c, AudioSystem::ChannelEntry&) {
        if (!c.IsStream())
            return Fail(kErrorHandle);
        // Milliseconds become source frames in 64 bits, as in Update.
        c.DecodeAhead(uint32_t(uint64_t(c.SourceFrequency()) * milliseconds / 1000));
        return true;
    });
}

Handle ChannelSetSync(Handle channel, int32_t type, uint64_t, SyncProc proc, void* user)
{
    if (type != kSyncEnd)
        return FailHandle(kErrorIllegalType);
    if (proc == nullptr)
        return FailHandle(kErrorIllegalParam);
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    // An unknown channel returns 0 without setting an error here.
    if (system.FindChannel(channel) == nullptr)
        return 0;
    const Handle sync = system.NewHandle();
    system.mSyncs[sync] = AudioSystem::SyncEntry{channel, proc, user};
    return sync;
}

int32_t ChannelGetData(Handle channel, void* buffer, uint32_t length)
{
    // Only the recording's handle has data to take.
    if (!AudioRecorder::Instance().Owns(channel))
    {
        SetError(kErrorHandle);
        return -1;
    }
    return AudioRecorder::Instance().Take(buffer, length);
}

}
