/*
 * Provides the layer's lifecycle and sample calls over SDL2. Init opens the output device, whose
 * callback mixes through AudioSystem::Mix on the audio thread. Free closes the device and clears
 * syncs, channels and samples. Stop, Pause and Start set the device's pause flag, and Update
 * decodes playing streams ahead. Shared state is read and written under AudioSystem's mLock. SDL
 * device calls such as SDL_PauseAudioDevice and SDL_CloseAudioDevice are made after it is
 * released. Samples are decoded whole into a SampleData that every channel made from them shares,
 * up to the sample's max channels.
 */
#include "AudioLib.h"

#include "AudioChannel.h"
#include "AudioSystem.h"
#include "DiskFileOpen.h"
#include "SampleData.h"
#include "SampleDecoder.h"

#include <SDL.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace AudioLib
{

namespace
{
// Frames per device callback: about 23 ms at 44.1 kHz.
constexpr Uint16 kDeviceFrames = 1024;

// SDL passes the length in bytes; a stereo 16-bit frame is 4 bytes, so 4096 bytes are 1024 frames.
void SDLCALL DeviceCallback(void* user, Uint8* stream, int length)
{
    static_cast<AudioSystem*>(user)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(length) / 4);
}

// Opens and starts the output device; 0 when there is none.
SDL_AudioDeviceID OpenOutput(uint32_t frequency, AudioSystem& system)
{
    // The subsystem is initialised for each device open and quit again on failure, so init and
    // quit stay paired; Free quits it after closing.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = int(frequency);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = DeviceCallback;
    want.userdata = &system;
    SDL_AudioSpec have;
    // With no allowed changes SDL converts to the wanted format, so have is not consulted; the
    // device opens paused, and Init unpauses it.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

bool ReadWholeFile(const char* path, uint64_t offset, uint32_t length, std::vector<uint8_t>& bytes)
{
    uint64_t size = 0;
    FILE* file = OpenDiskFileToRead(path, size);
    if (file == nullptr)
        return false;
    // An offset past the end fails; length 0 takes the rest. E.g. size 1000, offset 200 gives 800
    // bytes, or 300 with length 300.
    bool ok = offset <= size;
    uint64_t count = ok ? size - offset : 0;
    if (length != 0 && length < count)
        count = length;
    // The size is checked before a byte is allocated: a sparse file of
    // gigabytes is refused, not read.
    ok = ok && count <= kMaxPcmBytes * 4 && offset <= uint64_t(LONG_MAX) &&
         std::fseek(file, long(offset), SEEK_SET) == 0;
    // fseek takes a long, hence the LONG_MAX check; a short read fails the load.
    if (ok)
    {
        bytes.resize(size_t(count));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // The file is closed on every path once opened.
    std::fclose(file);
    return ok;
}
}

bool SetConfig(int32_t option, uint32_t value)
{
    if (option != kConfigBuffer)
        return Fail(kErrorIllegalType);
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    // Clamped to 10..5000 ms: 3 becomes 10, 9000 becomes 5000.
    system.mBufferMs = value < 10 ? 10 : value > 5000 ? 5000 : value;
    return true;
}

uint32_t GetConfig(int32_t option)
{
    if (option != kConfigBuffer)
        return Fail(kErrorIllegalType);
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    return system.mBufferMs;
}

bool Init(int32_t device, uint32_t frequency, uint32_t, void*, const void*)
{
    AudioSystem& system = AudioSystem::Instance();
    // Only rates from 8000 to 192000 Hz and the two known device numbers are accepted, checked
    // before any lock.
    if (frequency < 8000 || frequency > 192000 || (device != kNoOutputDevice && device != kDefaultDevice))
        return Fail(kErrorIllegalParam);
    {
        std::lock_guard<std::mutex> hold(system.mLock);
        if (system.mStarted)
            return Fail(kErrorAlready);
    }
    SDL_AudioDeviceID output = 0;
    if (device == kDefaultDevice)
    {
        // The device is opened outside the lock because its callback mixes under that lock.
        output = OpenOutput(frequency, system);
        if (output == 0)
            return Fail(kErrorDriver);
    }
    {
        std::lock_guard<std::mutex> hold(system.mLock);
        // State is published before unpausing, so the first callback sees the layer started at
        // this frequency.
        system.mStarted = true;
        system.mOutputPaused = false;
        system.mFrequency = frequency;
        system.mDevice = output;
    }
    if (output != 0)
        SDL_PauseAudioDevice(output, 0);
    SetError(kErrorOk);
    return true;
}

bool Free()
{
    AudioSystem& system = AudioSystem::Instance();
    SDL_AudioDeviceID output = 0;
    {
        std::lock_guard<std::mutex> hold(system.mLock);
        if (!system.mStarted)
            return Fail(kErrorInit);
        output = system.mDevice;
        // mDevice is cleared under the lock and the device closed after it is released, letting a
        // running callback finish its mix.
        system.mDevice = 0;
    }
    if (output != 0)
    {
        SDL_CloseAudioDevice(output);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::mutex> hold(system.mLock);
    // All syncs, channels and samples are dropped; a later Init starts empty.
    system.mSyncs.clear();
    system.mChannels.clear();
    system.mSamples.clear();
    system.mStarted = false;
    return true;
}

namespace
{
bool SetOutputPaused(bool paused)
{
    AudioSystem& system = AudioSystem::Instance();
    SDL_AudioDeviceID output = 0;
    {
        std::lock_guard<std::mutex> hold(system.mLock);
        if (!system.mStarted)
            return Fail(kErrorInit);
        // The flag is recorded even with no output device.
        system.mOutputPaused = paused;
        output = system.mDevice;
    }
    if (output != 0)
        SDL_PauseAudioDevice(output, paused ? 1 : 0);
    return true;
}
}

// Stop and Pause both only pause output; channel states and positions are unchanged.
bool Stop() { return SetOutputPaused(true); }
bool Pause() { return SetOutputPaused(true); }
bool Start() { return SetOutputPaused(false); }

bool Update(uint32_t milliseconds)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    if (!system.mStarted)
        return Fail(kErrorInit);
    for (auto& [handle, entry] : system.mChannels)
    {
        AudioChannel& channel = *entry.mChannel;
        if (channel.IsStream() && channel.State() == kPlaying)
            channel.DecodeAhead(uint32_t(uint64_t(channel.SourceFrequency()) * milliseconds / 1000));
    }
    return true;
}

bool IsStarted()
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    return system.mStarted;
}

uint32_t GetOutputFrequency()
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    return system.mStarted ? system.mFrequency : 0;
}

bool MixOutput(int16_t* out, uint32_t frames)
{
    AudioSystem& system = AudioSystem::Instance();
    // IsStarted takes and releases the lock itself; Mix is called after that.
    if (!IsStarted())
        return Fail(kErrorInit);
    system.Mix(out, frames);
    return true;
}

Handle SampleLoad(bool memory, const void* file, uint64_t offset, uint32_t length, uint32_t max, uint32_t)
{
    if (file == nullptr || max == 0)
        return FailHandle(kErrorIllegalParam);
    if (!IsStarted())
        return FailHandle(kErrorInit);
    std::vector<uint8_t> bytes;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (memory)
    {
        // From memory the offset moves the caller's pointer and length is the size as given.
        data = static_cast<const uint8_t*>(file) + offset;
        size = length;
    }
    else
    {
        if (!ReadWholeFile(static_cast<const char*>(file), offset, length, bytes))
            return FailHandle(kErrorFileOpen);
        data = bytes.data();
        size = bytes.size();
    }
    // Decoding runs before the lock is taken, so a long decode does not hold up the mixer.
    auto decoded = std::make_shared<SampleData>();
    int32_t error = kErrorOk;
    if (!DecodeSample(data, size, *decoded, error))
        return FailHandle(error);

    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    const Handle handle = system.NewHandle();
    system.mSamples[handle] = AudioSystem::SampleEntry{std::move(decoded), max};
    SetError(kErrorOk);
    return handle;
}

bool SampleFree(Handle sample)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    // The map entry goes first; then every channel of this sample is removed.
    if (system.mSamples.erase(sample) == 0)
        return Fail(kErrorHandle);
    // Handles are collected first because RemoveChannel changes mChannels, which the loop is
    // walking.
    std::vector<Handle> channels;
    for (const auto& [handle, entry] : system.mChannels)
        if (entry.mSample == sample)
            channels.push_back(handle);
    for (Handle handle : channels)
        system.RemoveChannel(handle);
    return true;
}

bool SampleGetInfo(Handle sample, SampleInfo& info)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    auto found = system.mSamples.find(sample);
    if (found == system.mSamples.end())
        return Fail(kErrorHandle);
    const SampleData& data = *found->second.mData;
    info.mFrequency = data.mFrequency;
    info.mLength = data.ByteLength();
    // PCM is always stored as 16-bit, so no format flags apply.
    info.mFlags = 0;
    info.mChannels = data.mChannels;
    info.mMax = found->second.mMax;
    return true;
}

bool SampleGetData(Handle sample, void* buffer)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    auto found = system.mSamples.find(sample);
    // A null buffer also reports kErrorHandle; buffer must hold the info's mLength bytes.
    if (found == system.mSamples.end() || buffer == nullptr)
        return Fail(kErrorHandle);
    const SampleData& data = *found->second.mData;
    std::copy(data.mPcm.begin(), data.mPcm.end(), static_cast<int16_t*>(buffer));
    return true;
}

Handle SampleGetChannel(Handle sample, bool)
{
    AudioSystem& system = AudioSystem::Instance();
    std::lock_guard<std::mutex> hold(system.mLock);
    auto found = system.mSamples.find(sample);
    if (found == system.mSamples.end())
        return FailHandle(kErrorHandle);
    // Counts this sample's channels; at mMax the call fails with kErrorNoChannel.
    uint32_t inUse = 0;
    for (const auto& [handle, entry] : system.mChannels)
        inUse += entry.mSample == sample ? 1 : 0;
    if (inUse >= found->second.mMax)
        return FailHandle(kErrorNoChannel);
    SetError(kErrorOk);
    // The new channel shares the sample's SampleData instead of copying PCM.
    return system.AddChannel(std::make_unique<AudioChannel>(found->second.mData), sample);
}

}
