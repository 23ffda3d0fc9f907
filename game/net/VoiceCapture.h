#pragma once
#include <cstdint>

namespace Lark
{

// Where voice chat takes the player's voice from: 16-bit mono PCM at the
// rate given to Open. The real source is the capture device (through
// AudioLib's recording calls); tests and the end-to-end run use a source
// that makes its own sound. Main thread only; a device source records on
// the audio thread behind its own lock.
class VoiceCapture
{
public:
    virtual ~VoiceCapture() = default;

    // Sets the source up, paused; false when there is no capture device.
    virtual bool Open(int frequency) = 0;
    // Releases what Open made; safe to call more than once.
    virtual void Close() = 0;
    // Pausing keeps what was captured; resuming does not restart.
    virtual void SetPaused(bool paused) = 0;
    // Bytes captured and not yet read.
    virtual int GetAvailable() = 0;
    // Takes up to length bytes into buffer; a null buffer drops them.
    // Returns the bytes taken.
    virtual int Read(void* buffer, int length) = 0;
    // Once per update, before the chat reads (a source that makes its own
    // sound makes the update's share here).
    virtual void Update() {}
};

}
