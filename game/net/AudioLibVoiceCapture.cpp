/*
 * Records mono audio from the default capture device through AudioLib. Open starts the recording
 * paused, so SetPaused(false) must follow before any data arrives. GetAvailable and Read then
 * drain it, and Close or the destructor stops the recording and frees the device.
 */
#include "net/AudioLibVoiceCapture.h"

#include "AudioLib.h"
#include "debug/Trace.h"

#include <vector>

namespace Lark
{

AudioLibVoiceCapture::~AudioLibVoiceCapture()
{
    Close();
}

bool AudioLibVoiceCapture::Open(int frequency)
{
    // Any recording still open is released first, since only one can exist at a time.
    Close();
    // A device left initialised by an earlier chat is fine.
    if (!AudioLib::RecordInit(-1) && AudioLib::ErrorGetCode() != AudioLib::kErrorAlready)
    {
        LogPrintf("Voice chat: no capture device (error %d)", AudioLib::ErrorGetCode());
        return false;
    }
    // The recording is created paused and delivers no data until it is unpaused. A handle of 0
    // means it failed, so the device is freed again.
    mChannel = AudioLib::RecordStart(uint32_t(frequency), 1, AudioLib::kRecordPause, nullptr, nullptr);
    if (mChannel == 0)
    {
        LogPrintf("Voice chat: the capture device does not record (error %d)", AudioLib::ErrorGetCode());
        AudioLib::RecordFree();
        return false;
    }
    return true;
}

void AudioLibVoiceCapture::Close()
{
    // A closed capture has handle 0, so a second Close does nothing.
    if (mChannel == 0)
        return;
    // The recording is freed with its device, so a later chat can start
    // its own recording (AudioLib holds one at a time).
    AudioLib::ChannelStop(mChannel);
    AudioLib::RecordFree();
    mChannel = 0;
}

void AudioLibVoiceCapture::SetPaused(bool paused)
{
    if (mChannel == 0)
        return;
    if (paused)
        AudioLib::ChannelPause(mChannel);
    else
        AudioLib::ChannelPlay(mChannel, false);
}

int AudioLibVoiceCapture::GetAvailable()
{
    if (mChannel == 0)
        return 0;
    const int32_t available = AudioLib::ChannelGetData(mChannel, nullptr, 0);
    // Error results, which are negative, count as nothing available.
    return available > 0 ? available : 0;
}

int AudioLibVoiceCapture::Read(void* buffer, int length)
{
    if (mChannel == 0 || length <= 0)
        return 0;
    if (buffer != nullptr)
    {
        const int32_t got = AudioLib::ChannelGetData(mChannel, buffer, uint32_t(length));
        return got > 0 ? got : 0;
    }
    // With no buffer, up to length bytes are read into a scratch block and discarded, which skips
    // them.
    std::vector<uint8_t> dropped(static_cast<size_t>(length));
    const int32_t got = AudioLib::ChannelGetData(mChannel, dropped.data(), uint32_t(length));
    return got > 0 ? got : 0;
}

}
