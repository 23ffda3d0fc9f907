#pragma once

#include "AudioLib.h"

#include <SDL_audio.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace AudioLib
{

class AudioChannel;
struct SampleData;

// The layer's one state: the output device, the samples, the channels and
// streams, and the end syncs, all under mLock. The device's callback mixes
// under mLock and calls the syncs after releasing it.
//
// SDL's own device lock is held around the callback, so SDL device calls
// (open, close, pause) are never made while mLock is held.
class AudioSystem
{
public:
    struct SampleEntry
    {
        std::shared_ptr<const SampleData> mData;
        uint32_t mMax = 0;
    };
    struct ChannelEntry
    {
        std::unique_ptr<AudioChannel> mChannel;
        Handle mSample = 0; // 0 for a stream
    };
    struct SyncEntry
    {
        Handle mChannel = 0;
        SyncProc mProc = nullptr;
        void* mUser = nullptr;
    };

    static AudioSystem& Instance();

    // Under mLock: the channel of the handle, or null (with kErrorHandle).
    ChannelEntry* FindChannel(Handle handle);
    // Any thread; never 0, never repeated in a run.
    Handle NewHandle() { return mNextHandle++; }
    Handle AddChannel(std::unique_ptr<AudioChannel> channel, Handle sample);
    // Under mLock: removes the channel and its syncs.
    void RemoveChannel(Handle handle);
    // Mixes frames of output; takes mLock itself and calls the syncs of
    // the channels that ended afterwards.
    void Mix(int16_t* out, uint32_t frames);

    std::mutex mLock;
    bool mStarted = false;
    bool mOutputPaused = false;
    uint32_t mFrequency = 44100;
    uint32_t mBufferMs = 500;
    SDL_AudioDeviceID mDevice = 0;
    std::atomic<Handle> mNextHandle{1};
    std::map<Handle, SampleEntry> mSamples;
    std::map<Handle, ChannelEntry> mChannels;
    std::map<Handle, SyncEntry> mSyncs;

private:
    struct SyncCall
    {
        Handle mSync;
        Handle mChannel;
        SyncProc mProc;
        void* mUser;
    };
    static constexpr size_t kMaxSyncCallsPerMix = 64;

    size_t MixLocked(int16_t* out, uint32_t frames, SyncCall* calls);

    std::vector<AudioChannel*> mMixList;
    std::vector<Handle> mMixHandles;
    std::vector<uint32_t> mEnds;
    std::vector<float> mWork;
};

// Sets the calling thread's last error; the helpers return the failure
// value of their caller.
void SetError(int32_t error);
inline bool Fail(int32_t error)
{
    SetError(error);
    return false;
}
inline Handle FailHandle(int32_t error)
{
    SetError(error);
    return 0;
}

}
