#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Lark
{

// The header of a decoded sound's cache entry: a PCM RIFF/WAVE file of
// exactly this header (the "fmt " chunk of 16 bytes, then the "data"
// chunk) followed by the data, all fields little-endian. The game writes
// every entry whole in one piece, so an entry that is not exactly such a
// file is damage, never a sound to play as far as it goes.
constexpr size_t kWaveCacheHeaderBytes = 44;

struct WaveCacheFormat
{
    uint32_t mDataLength = 0; // bytes of PCM data after the header
    uint16_t mChannels = 0;
    uint32_t mSampleRate = 0; // Hz
    uint16_t mBitsPerSample = 0;
};

// Whether the cache holds data of this format: integer PCM of 8 or 16 bits
// (the header's format tag says so), at least one channel and one frame,
// a rate above 0, and a length of whole frames whose RIFF size fits in 32
// bits.
bool IsCacheableWaveFormat(const WaveCacheFormat& format);

// The header of an entry holding data of a cacheable format.
void WriteWaveCacheHeader(const WaveCacheFormat& format, uint8_t (&header)[kWaveCacheHeaderBytes]);

// What makes an entry of fileSize bytes, whose first headerBytes bytes
// (at most kWaveCacheHeaderBytes are looked at) are given, other than the
// whole file WriteWaveCacheHeader and its data make: a cut header, chunk
// tags or a format the cache never writes, format fields that disagree,
// no data, a data or RIFF size other than what the file holds (cut data,
// bytes after it, a size that overflows). Empty when the entry is whole.
std::string FindWaveCacheDamage(const uint8_t* header, size_t headerBytes, uint64_t fileSize);

}
