/*
 * Keeps the last error code per thread, manages the channel table and mixes one device buffer. Mix
 * gathers the playing channels under mLock, mixes them through MixChannels, and turns each
 * channel's end count into sync calls. It calls the sync procedures only after releasing the lock,
 * so they may call back into the layer.
 */
#include "AudioSystem.h"

#include "AudioChannel.h"
#include "AudioMixer.h"

#include <cstring>

namespace AudioLib
{

namespace
{
// Each thread has its own code, so a failure on one thread never overwrites another's.
thread_local int32_t tLastError = kErrorOk;
}

void SetError(int32_t error)
{
    tLastError = error;
}

int32_t ErrorGetCode()
{
    return tLastError;
}

AudioSystem& AudioSystem::Instance()
{
    // Never destroyed: SDL's audio thread mixes from it until the process
    // ends, and a program that leaves through exit() without freeing the
    // audio layer (a lost display ends the program that way) would otherwise
    // have that thread mix from a destroyed object.
    static AudioSystem* const system = new AudioSystem();
    return *system;
}

AudioSystem::ChannelEntry* AudioSystem::FindChannel(Handle handle)
{
    auto found = mChannels.find(handle);
    if (found == mChannels.end())
    {
        // A found handle leaves the last error unchanged.
        SetError(kErrorHandle);
        return nullptr;
    }
    return &found->second;
}

Handle AudioSystem::AddChannel(std::unique_ptr<AudioChannel> channel, Handle sample)
{
    const Handle handle = NewHandle();
    ChannelEntry& entry = mChannels[handle];
    entry.mChannel = std::move(channel);
    entry.mSample = sample;
    return handle;
}

void AudioSystem::RemoveChannel(Handle handle)
{
    // Syncs go first, so none is left pointing at the removed handle.
    for (auto sync = mSyncs.begin(); sync != mSyncs.end();)
    {
        if (sync->second.mChannel == handle)
            sync = mSyncs.erase(sync);
        else
            ++sync;
    }
    mChannels.erase(handle);
}

void AudioSystem::Mix(int16_t* out, uint32_t frames)
{
    // At most kMaxSyncCallsPerMix calls per mix; any beyond that in the same mix are dropped.
    SyncCall calls[kMaxSyncCallsPerMix];
    size_t callCount = 0;
    {
        std::lock_guard<std::mutex> hold(mLock);
        callCount = MixLocked(out, frames, calls);
    }
    for (size_t i = 0; i < callCount; ++i)
        calls[i].mProc(calls[i].mSync, calls[i].mChannel, 0, calls[i].mUser);
}

size_t AudioSystem::MixLocked(int16_t* out, uint32_t frames, SyncCall* calls)
{
    if (!mStarted || mOutputPaused)
    {
        // Stopped or paused output is silence, frames of 16-bit stereo.
        std::memset(out, 0, size_t(frames) * 2 * sizeof(int16_t));
        return 0;
    }
    mMixList.clear();
    mMixHandles.clear();
    for (auto& [handle, entry] : mChannels)
    {
        // Only playing and stalled channels mix; mMixHandles keeps each channel's handle at the
        // same index.
        if (entry.mChannel->State() == kPlaying || entry.mChannel->State() == kStalled)
        {
            mMixList.push_back(entry.mChannel.get());
            mMixHandles.push_back(handle);
        }
    }
    mEnds.assign(mMixList.size(), 0);
    MixChannels(mMixList.data(), uint32_t(mMixList.size()), out, frames, mFrequency, mWork, mEnds.data());

    size_t callCount = 0;
    for (size_t i = 0; i < mMixList.size(); ++i)
    {
        // A channel that ended twice in one mix fires each of its syncs twice.
        for (uint32_t end = 0; end < mEnds[i]; ++end)
        {
            for (const auto& [syncHandle, sync] : mSyncs)
            {
                if (sync.mChannel == mMixHandles[i] && callCount < kMaxSyncCallsPerMix)
                    calls[callCount++] = SyncCall{syncHandle, sync.mChannel, sync.mProc, sync.mUser};
            }
        }
    }
    return callCount;
}

}
