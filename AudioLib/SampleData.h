#pragma once

#include <cstdint>
#include <vector>

namespace AudioLib
{

// Decoded sound: interleaved 16-bit PCM in the host's byte order, one or two
// channels. Every sample and stream of the layer is held in this one format.
struct SampleData
{
    uint32_t mFrequency = 0; // Hz
    uint32_t mChannels = 0;  // 1 or 2
    std::vector<int16_t> mPcm;

    uint32_t FrameCount() const { return mChannels == 0 ? 0 : uint32_t(mPcm.size() / mChannels); }
    uint32_t ByteLength() const { return uint32_t(mPcm.size() * sizeof(int16_t)); }
};

// The most PCM one sample or whole-file stream may decode to: 256 MB, which
// also keeps every byte length inside 32 bits.
constexpr uint64_t kMaxPcmBytes = 256ull * 1024 * 1024;
// The widest rate the layer accepts from a file, Hz.
constexpr uint32_t kMaxFrequency = 384000;

}
