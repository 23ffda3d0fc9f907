/*
 * Implements the device-free capture source as a byte queue. Feed, FeedBytes and the tone in
 * Update append to the queue only while the source is unpaused, and Read takes from its front.
 */
#include "net/VoiceTestSource.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

bool VoiceTestSource::Open(int frequency)
{
    mFrequency = frequency;
    // Whether Open succeeds is fixed at construction. The source always starts paused.
    mOpen = mOpens;
    mPaused = true;
    return mOpens;
}

int VoiceTestSource::Read(void* buffer, int length)
{
    // Negative lengths read nothing, and a read never exceeds the bytes queued.
    const int count = std::clamp(length, 0, int(mBytes.size()));
    if (buffer != nullptr)
        std::copy(mBytes.begin(), mBytes.begin() + count, static_cast<uint8_t*>(buffer));
    mBytes.erase(mBytes.begin(), mBytes.begin() + count);
    return count;
}

void VoiceTestSource::Update()
{
    if (!mTone || !mOpen || mPaused)
        return;
    // At 12000 Hz, each update adds 120 samples. mPhase carries on across calls, so the tone stays
    // continuous.
    const int samples = mFrequency / 100; // one 10 ms update
    for (int i = 0; i < samples; ++i, ++mPhase)
    {
        const double t = double(mPhase) / double(mFrequency);
        const auto value = int16_t(std::lround(kToneAmplitude * std::sin(2.0 * M_PI * kToneHz * t)));
        Feed(value, 1);
    }
}

void VoiceTestSource::Feed(int16_t value, int count)
{
    // A paused device captures nothing.
    if (mPaused)
        return;
    const auto bits = uint16_t(value);
    for (int i = 0; i < count; ++i)
    {
        // Samples are queued low byte first.
        mBytes.push_back(uint8_t(bits & 0xFF));
        mBytes.push_back(uint8_t(bits >> 8));
    }
}

void VoiceTestSource::FeedBytes(const uint8_t* bytes, int length)
{
    if (mPaused)
        return;
    mBytes.insert(mBytes.end(), bytes, bytes + length);
}

}
