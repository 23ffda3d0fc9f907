/*
 * Builds and checks the 44-byte PCM WAVE header of a sound cache entry. WriteWaveCacheHeader lays
 * the fields out little-endian through the PutU16 and PutU32 helpers. FindWaveCacheDamage reads
 * the same fields back through GetU16 and GetU32. It first tests the fields one by one, to give a
 * specific reason for a cut or mismatched file. It then rebuilds the expected header from the
 * parsed format and compares it byte for byte, which also catches the fields it never parsed.
 */
#include "sound/WaveCacheHeader.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace Lark
{

namespace
{
constexpr uint32_t kFmtChunkBytes = 16;
constexpr uint16_t kPcmFormatTag = 1;
// The RIFF size counts what follows its field: "WAVE", the "fmt " chunk and
// the "data" chunk's header.
constexpr uint32_t kRiffOverhead = uint32_t(kWaveCacheHeaderBytes) - 8;

// Least significant byte first, as RIFF requires, whatever the host's byte order.
void PutU16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// The low 16 bits go first, so the whole value is little-endian.
void PutU32(uint8_t* at, uint32_t value)
{
    PutU16(at, value & 0xffff);
    PutU16(at + 2, value >> 16);
}

uint32_t GetU16(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}

uint32_t GetU32(const uint8_t* at)
{
    return GetU16(at) | GetU16(at + 2) << 16;
}

// Bytes per frame, for example 16 bits × 2 channels / 8 = 4.
uint32_t BlockAlign(const WaveCacheFormat& format)
{
    return uint32_t(format.mBitsPerSample) * format.mChannels / 8;
}

// The format must take exactly two 64-bit unsigned values (PRIu64); snprintf cuts text longer than
// 127 characters.
std::string Printed(const char* format, uint64_t a, uint64_t b)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}
}

bool IsCacheableWaveFormat(const WaveCacheFormat& format)
{
    if ((format.mBitsPerSample != 8 && format.mBitsPerSample != 16) || format.mChannels == 0 ||
        format.mSampleRate == 0 || format.mDataLength == 0)
        return false;
    return format.mDataLength % BlockAlign(format) == 0 && format.mDataLength <= UINT32_MAX - kRiffOverhead;
}

void WriteWaveCacheHeader(const WaveCacheFormat& format, uint8_t (&header)[kWaveCacheHeaderBytes])
{
    const uint32_t blockAlign = BlockAlign(format);
    std::memcpy(header, "RIFF", 4);
    PutU32(header + 4, format.mDataLength + kRiffOverhead);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, kFmtChunkBytes);
    PutU16(header + 20, kPcmFormatTag);
    PutU16(header + 22, format.mChannels);
    PutU32(header + 24, format.mSampleRate);
    // The byte rate is frame bytes times rate, for example 4 × 22050 = 88200.
    PutU32(header + 28, blockAlign * format.mSampleRate);
    PutU16(header + 32, blockAlign);
    PutU16(header + 34, format.mBitsPerSample);
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 40, format.mDataLength);
}

std::string FindWaveCacheDamage(const uint8_t* header, size_t headerBytes, uint64_t fileSize)
{
    // This check runs first so that every later read of bytes 0..43 stays inside the given buffer.
    // The message reports the smaller of the file size and the bytes supplied.
    if (headerBytes < kWaveCacheHeaderBytes || fileSize < kWaveCacheHeaderBytes)
        return Printed("ends inside its header (%" PRIu64 " of %" PRIu64 " bytes)",
                       fileSize < headerBytes ? fileSize : headerBytes, kWaveCacheHeaderBytes);
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVEfmt ", 8) != 0 ||
        GetU32(header + 16) != kFmtChunkBytes || GetU16(header + 20) != kPcmFormatTag ||
        std::memcmp(header + 36, "data", 4) != 0)
        return "is no PCM WAVE file of the cache's form";
    WaveCacheFormat format;
    format.mDataLength = GetU32(header + 40);
    format.mChannels = uint16_t(GetU16(header + 22));
    format.mSampleRate = GetU32(header + 24);
    format.mBitsPerSample = uint16_t(GetU16(header + 34));
    // The check above makes fileSize at least 44, so this cannot underflow. A mismatch covers both
    // cut data and extra bytes after the data.
    const uint64_t held = fileSize - kWaveCacheHeaderBytes;
    if (held != format.mDataLength)
        return Printed("holds %" PRIu64 " bytes of sound where its header says %" PRIu64, held,
                       format.mDataLength);
    // Reached only when the file is exactly the 44-byte header.
    if (format.mDataLength == 0)
        return "holds no sound";
    // The sum is done in 64 bits, so a stated length near UINT32_MAX, whose 32-bit sum would wrap,
    // still fails here.
    if (GetU32(header + 4) != uint64_t(format.mDataLength) + kRiffOverhead)
        return Printed("has a RIFF size of %" PRIu64 " for %" PRIu64 " bytes of sound", GetU32(header + 4),
                       format.mDataLength);
    // The header is whole only when it is the very header the cache writes
    // for the format it states: any field that disagrees (the RIFF size, the
    // byte rate, the block size) or a format never cached is damage.
    if (!IsCacheableWaveFormat(format))
        return "has format fields that disagree";
    // The byte rate and block align were never parsed. Rebuilding the header and comparing it
    // whole checks them against the channels, rate and bits.
    uint8_t expected[kWaveCacheHeaderBytes];
    WriteWaveCacheHeader(format, expected);
    if (std::memcmp(header, expected, kWaveCacheHeaderBytes) != 0)
        return "has format fields that disagree";
    // An empty result is the only sign that the entry is whole.
    return std::string();
}

}
