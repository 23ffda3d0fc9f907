/*
 * Reference-counts one process-wide audio device under one mutex. StartAudioDevice opens it on the
 * first use and StopAudioDevice closes it on the last, so each user pairs one start with one stop.
 * The pause and update calls reach the audio layer only when their flag changes.
 */
#include "sound/AudioDevice.h"

#include "debug/Trace.h"

#include "AudioLib.h"

#include <atomic>
#include <mutex>

namespace Lark
{

namespace
{
// mUseCount counts current users, mStarted records whether the last open succeeded, and
// mDeviceNumber is read only at the next first start.
struct DeviceState
{
    std::mutex mLock;
    int32_t mUseCount = 0;
    bool mStarted = false;
    bool mOutputPaused = false;
    bool mOutputUpdate = false;
    int32_t mDeviceNumber = AudioLib::kDefaultDevice;
};

DeviceState& State()
{
    // A function-local static is constructed on its first call, whatever order the globals are
    // initialized in.
    static DeviceState state;
    return state;
}

// The failure is told once, however often the start is tried.
std::atomic<bool> gStartFailureReported{false};

constexpr uint32_t kBufferMs = 2000;
constexpr uint32_t kOutputFrequency = 44100;
constexpr uint32_t kUpdateAheadMs = 200;
}

bool StartAudioDevice()
{
    DeviceState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    // Only the step from 0 to 1 users opens the device; later starts just report mStarted. A
    // failed open still counts the user and is not retried until every user has stopped.
    if (++state.mUseCount == 1)
    {
        AudioLib::SetConfig(AudioLib::kConfigBuffer, kBufferMs);
        state.mStarted = AudioLib::Init(state.mDeviceNumber, kOutputFrequency, 0, nullptr, nullptr);
        // A freshly opened device is neither paused nor updated, so the flags must match that.
        state.mOutputPaused = false;
        state.mOutputUpdate = false;
        // The exchange lets only the first failure of the run be logged, however many times the
        // open is retried.
        if (!state.mStarted && !gStartFailureReported.exchange(true))
        {
            LogPrintf("Failed to load bass!\n");
            TracePrintf("Failed to load bass! (audio error %d)\n", AudioLib::ErrorGetCode());
        }
    }
    return state.mStarted;
}

void StopAudioDevice()
{
    DeviceState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    // Stops beyond the number of starts are ignored, so the count never goes below zero.
    if (state.mUseCount <= 0)
        return;
    if (--state.mUseCount == 0 && state.mStarted)
    {
        AudioLib::Stop();
        AudioLib::Free();
        state.mStarted = false;
    }
}

void SetAudioOutputPaused(bool paused)
{
    DeviceState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    if (paused == state.mOutputPaused)
        return;
    state.mOutputPaused = paused;
    if (paused)
        AudioLib::Pause();
    else
        AudioLib::Start();
}

void UpdateAudioOutput(bool on)
{
    DeviceState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    if (on == state.mOutputUpdate)
        return;
    // Only a change to true fills the buffers; a change to false just records it, so the next true
    // fills them again.
    if (on)
        AudioLib::Update(kUpdateAheadMs);
    state.mOutputUpdate = on;
}

void SetAudioDeviceNumber(int32_t device)
{
    DeviceState& state = State();
    std::lock_guard<std::mutex> hold(state.mLock);
    state.mDeviceNumber = device;
}

}
