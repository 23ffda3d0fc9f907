#pragma once

#include "AudioLib.h"

#include <SDL_audio.h>

#include <deque>
#include <mutex>

namespace AudioLib
{

// Recording from the capture device: one recording at a time, 16-bit PCM
// kept in a queue of at most kMaxQueuedSeconds (older data is dropped) that
// ChannelGetData takes from, and handed to the caller's procedure too.
class AudioRecorder
{
public:
    static constexpr uint32_t kMaxQueuedSeconds = 5;

    static AudioRecorder& Instance();

    bool Init(int32_t device);
    Handle Start(uint32_t frequency, uint32_t channels, bool paused, RecordProc proc, void* user);
    bool Free();
    bool Owns(Handle handle);
    bool SetPaused(bool paused);
    // See ChannelGetData.
    int32_t Take(void* buffer, uint32_t length);

private:
    static void SDLCALL Callback(void* user, Uint8* stream, int length);
    void Captured(const Uint8* data, uint32_t length);

    std::mutex mLock; // guards everything below; never held around SDL device calls
    bool mInitialized = false;
    SDL_AudioDeviceID mDevice = 0;
    Handle mHandle = 0;
    uint32_t mMaxBytes = 0;
    RecordProc mProc = nullptr;
    void* mUser = nullptr;
    bool mProcStopped = false;
    std::deque<uint8_t> mQueue;
};

}
