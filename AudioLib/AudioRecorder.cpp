/*
 * Runs one capture device through SDL. Init starts SDL's audio subsystem, Start opens the capture
 * device and hands out a handle, and Free closes both. SDL calls Callback on its own thread;
 * Captured appends each block to a byte queue capped at mMaxBytes, dropping the oldest bytes, then
 * passes the block to the caller's procedure. mLock guards the shared state but is released around
 * SDL device calls and the procedure, because SDL holds its device lock during the callback and
 * the callback takes mLock.
 */
#include "AudioRecorder.h"

#include "AudioSystem.h"

#include <SDL.h>

#include <algorithm>

namespace AudioLib
{

AudioRecorder& AudioRecorder::Instance()
{
    static AudioRecorder recorder;
    return recorder;
}

bool AudioRecorder::Init(int32_t device)
{
    // Only the default device, 0 or below, is accepted.
    if (device > 0)
        return Fail(kErrorIllegalParam);
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (mInitialized)
            return Fail(kErrorAlready);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Fail(kErrorDriver);
    std::lock_guard<std::mutex> hold(mLock);
    mInitialized = true;
    return true;
}

Handle AudioRecorder::Start(uint32_t frequency, uint32_t channels, bool paused, RecordProc proc, void* user)
{
    if (frequency < 1000 || frequency > 192000 || channels < 1 || channels > 2)
        return FailHandle(kErrorIllegalParam);
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (!mInitialized)
            return FailHandle(kErrorInit);
        if (mDevice != 0)
            return FailHandle(kErrorAlready);
        mProc = proc;
        mUser = user;
        mProcStopped = false;
        mQueue.clear();
        // Five seconds of 16-bit audio in the requested format: 44100 Hz stereo allows 44100 * 2 *
        // 2 * 5 = 882000 bytes.
        mMaxBytes = frequency * channels * 2 * kMaxQueuedSeconds;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = int(frequency);
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(channels);
    want.samples = 512;
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have;
    // Opened for capture with no allowed changes, so SDL delivers the requested format; the device
    // starts paused.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (device == 0)
        return FailHandle(kErrorDriver);
    Handle handle = 0;
    {
        std::lock_guard<std::mutex> hold(mLock);
        mDevice = device;
        // The handle comes from AudioSystem, so it never equals a channel or stream handle.
        handle = mHandle = AudioSystem::Instance().NewHandle();
    }
    if (!paused)
        SDL_PauseAudioDevice(device, 0);
    SetError(kErrorOk);
    return handle;
}

bool AudioRecorder::Free()
{
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::mutex> hold(mLock);
        if (!mInitialized)
            return Fail(kErrorInit);
        device = mDevice;
        mDevice = 0;
        mHandle = 0;
        mInitialized = false;
    }
    if (device != 0)
        SDL_CloseAudioDevice(device);
    // Balances the SDL_InitSubSystem call made in Init.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> hold(mLock);
    mQueue.clear();
    return true;
}

bool AudioRecorder::Owns(Handle handle)
{
    std::lock_guard<std::mutex> hold(mLock);
    return handle != 0 && handle == mHandle;
}

bool AudioRecorder::SetPaused(bool paused)
{
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::mutex> hold(mLock);
        device = mDevice;
    }
    if (device == 0)
        return Fail(kErrorHandle);
    SDL_PauseAudioDevice(device, paused ? 1 : 0);
    return true;
}

int32_t AudioRecorder::Take(void* buffer, uint32_t length)
{
    std::lock_guard<std::mutex> hold(mLock);
    if (buffer == nullptr)
        return int32_t(mQueue.size());
    const size_t count = std::min<size_t>(length, mQueue.size());
    // Hands out the oldest bytes first and removes exactly those returned.
    std::copy(mQueue.begin(), mQueue.begin() + count, static_cast<uint8_t*>(buffer));
    mQueue.erase(mQueue.begin(), mQueue.begin() + count);
    return int32_t(count);
}

void SDLCALL AudioRecorder::Callback(void* user, Uint8* stream, int length)
{
    static_cast<AudioRecorder*>(user)->Captured(stream, uint32_t(length));
}

void AudioRecorder::Captured(const Uint8* data, uint32_t length)
{
    RecordProc proc = nullptr;
    void* user = nullptr;
    Handle handle = 0;
    {
        std::lock_guard<std::mutex> hold(mLock);
        mQueue.insert(mQueue.end(), data, data + length);
        if (mQueue.size() > mMaxBytes)
            mQueue.erase(mQueue.begin(), mQueue.begin() + (mQueue.size() - mMaxBytes));
        if (!mProcStopped)
        {
            proc = mProc;
            user = mUser;
            handle = mHandle;
        }
    }
    // The procedure gets the whole block even when the queue dropped part of it; returning false
    // stops further calls until the next Start resets mProcStopped.
    if (proc != nullptr && !proc(handle, data, length, user))
    {
        std::lock_guard<std::mutex> hold(mLock);
        mProcStopped = true;
    }
}

bool RecordInit(int32_t device)
{
    return AudioRecorder::Instance().Init(device);
}

Handle RecordStart(uint32_t frequency, uint32_t channels, uint32_t flags, RecordProc proc, void* user)
{
    // Only the kRecordPause bit of flags is used.
    return AudioRecorder::Instance().Start(frequency, channels, (flags & kRecordPause) != 0, proc, user);
}

bool RecordFree()
{
    return AudioRecorder::Instance().Free();
}

}
