#pragma once
#include "net/VoiceCapture.h"

#include <cstdint>
#include <deque>

namespace Lark
{

// A capture source without a device: it holds the PCM that is fed to it
// and, in tone mode, makes a steady sine tone of its own, one update's
// worth (10 ms) per Update while not paused. Tests feed it exact byte
// counts; the end-to-end run uses the tone so that the other machine has
// something to decode.
class VoiceTestSource : public VoiceCapture
{
public:
    static constexpr int kToneHz = 600;
    static constexpr int kToneAmplitude = 8000;

    explicit VoiceTestSource(bool tone = false, bool opens = true) : mTone(tone), mOpens(opens) {}

    bool Open(int frequency) override;
    void Close() override { mOpen = false; }
    void SetPaused(bool paused) override { mPaused = paused; }
    int GetAvailable() override { return int(mBytes.size()); }
    int Read(void* buffer, int length) override;
    void Update() override;

    // Appends count samples of value (as if captured); nothing while paused.
    void Feed(int16_t value, int count);
    // Appends the bytes as they stand.
    void FeedBytes(const uint8_t* bytes, int length);
    bool IsPaused() const { return mPaused; }
    bool IsOpen() const { return mOpen; }

private:
    bool mTone;
    bool mOpens;
    bool mOpen = false;
    bool mPaused = true;
    int mFrequency = 12000;
    uint64_t mPhase = 0; // samples of tone made
    std::deque<uint8_t> mBytes;
};

}
