// A decoded sound's cache entry as the sound manager checks it before
// loading it: damage of every kind is found (a reason, never a crash), and
// whatever it takes as whole decodes to exactly the frames its header
// states, so that no entry it accepts plays cut.
#include "sound/WaveCacheHeader.h"

#include "SampleData.h"
#include "SampleDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Lark::FindWaveCacheDamage(data, size, size).empty())
        return 0;
    const uint32_t channels = uint32_t(data[22]) | uint32_t(data[23]) << 8;
    const uint32_t rate =
        uint32_t(data[24]) | uint32_t(data[25]) << 8 | uint32_t(data[26]) << 16 | uint32_t(data[27]) << 24;
    const uint32_t blockAlign = uint32_t(data[32]) | uint32_t(data[33]) << 8;
    // The cache holds what the audio layer decoded: one or two channels at
    // a rate it plays. Other formats are left to the load, which fails.
    if (channels > 2 || rate > AudioLib::kMaxFrequency)
        return 0;
    AudioLib::SampleData sample;
    int32_t error = 0;
    if (!AudioLib::DecodeWav(data, size, sample, error))
        __builtin_trap();
    const size_t frames = (size - Lark::kWaveCacheHeaderBytes) / blockAlign;
    if (sample.mChannels != channels || sample.mFrequency != rate || sample.mPcm.size() != frames * channels)
        __builtin_trap();
    return 0;
}
