#pragma once
#include "net/VoiceCapture.h"

namespace Lark
{

// The system's default capture device through AudioLib's recording calls
// (SDL capture underneath). Only one can be open per process: AudioLib has
// one recording.
class AudioLibVoiceCapture : public VoiceCapture
{
public:
    ~AudioLibVoiceCapture() override;

    bool Open(int frequency) override;
    void Close() override;
    void SetPaused(bool paused) override;
    int GetAvailable() override;
    int Read(void* buffer, int length) override;

private:
    uint32_t mChannel = 0; // AudioLib recording handle; 0 when closed
};

}
