/*
 * Decodes whole sound files held in memory into SampleData. DecodeSample picks the format by its
 * signature. WAVE chunks are checked first, then SDL parses the file and converts it to 16-bit,
 * one or two channels, at the file's own rate. Ogg Vorbis is read block by block through
 * OggReader. Both paths cap decoded PCM at kMaxPcmBytes and report kErrorMemory beyond it.
 */
#include "SampleDecoder.h"

#include "AudioLib.h"
#include "OggReader.h"
#include "SampleData.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace AudioLib
{

bool LooksLikeOgg(const uint8_t* data, size_t size)
{
    return size >= 4 && std::memcmp(data, "OggS", 4) == 0;
}

bool LooksLikeWav(const uint8_t* data, size_t size)
{
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
}

bool DecodeSample(const uint8_t* data, size_t size, SampleData& out, int32_t& error)
{
    if (LooksLikeOgg(data, size))
        return DecodeOgg(data, size, out, error);
    if (LooksLikeWav(data, size))
        return DecodeWav(data, size, out, error);
    error = kErrorFileForm;
    return false;
}

namespace
{
// Converts SDL's decoded WAVE data to 16-bit of at most two channels.
bool ConvertToPcm16(const SDL_AudioSpec& spec, const uint8_t* buffer, uint32_t length, SampleData& out,
                    int32_t& error)
{
    // Zero channels or a rate out of range are refused before SDL is asked.
    if (spec.channels == 0 || spec.freq <= 0 || uint32_t(spec.freq) > kMaxFrequency)
    {
        error = kErrorFormat;
        return false;
    }
    // Three or more channels are mixed down to stereo; the rate is unchanged, so nothing is
    // resampled.
    const int outChannels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, outChannels,
                                        spec.freq);
    // SDL_BuildAudioCVT returns 0 when no conversion is needed, 1 when one is and a negative value
    // on failure.
    if (built < 0)
    {
        error = kErrorFormat;
        return false;
    }
    // SDL converts in place and needs len times len_mult bytes of room.
    const uint64_t needed = uint64_t(length) * uint64_t(cvt.len_mult > 0 ? cvt.len_mult : 1);
    if (needed > kMaxPcmBytes * 8)
    {
        error = kErrorMemory;
        return false;
    }
    std::vector<uint8_t> work(size_t(needed) + 16);
    if (length > 0)
        std::memcpy(work.data(), buffer, length);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (built > 0 && SDL_ConvertAudio(&cvt) != 0)
    {
        error = kErrorFormat;
        return false;
    }
    // Without conversion the data is already in the target format, and its length is used as it
    // is.
    const uint32_t outBytes = built > 0 ? uint32_t(cvt.len_cvt) : length;
    if (outBytes > kMaxPcmBytes)
    {
        error = kErrorMemory;
        return false;
    }
    const uint32_t frameBytes = uint32_t(outChannels) * 2;
    out.mFrequency = uint32_t(spec.freq);
    out.mChannels = uint32_t(outChannels);
    // Only whole frames are kept: 10 stereo bytes give 2 frames (4 samples), and the last 2 bytes
    // are dropped.
    out.mPcm.assign(outBytes / frameBytes * outChannels, 0);
    if (!out.mPcm.empty())
        std::memcpy(out.mPcm.data(), work.data(), out.mPcm.size() * sizeof(int16_t));
    return true;
}
}

namespace
{
uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// SDL allocates each chunk at the length its header states before reading
// it, so a header claiming 4 GB costs 4 GB. Chunks are walked here first: a
// "data" chunk that runs past the file is cut to the bytes that are there
// (in a copy), any other such chunk refuses the file.
bool FitWavChunks(const uint8_t* data, size_t size, std::vector<uint8_t>& patched)
{
    // Chunks start after the 12-byte RIFF header; each has a 4-byte id and a 4-byte little-endian
    // length.
    size_t at = 12;
    while (at + 8 <= size)
    {
        const uint32_t length = ReadLE32(data + at + 4);
        const size_t left = size - at - 8;
        if (length > left)
        {
            if (std::memcmp(data + at, "data", 4) != 0)
                return false;
            patched.assign(data, data + size);
            WriteLE32(patched.data() + at + 4, uint32_t(left));
            // The RIFF size is rewritten to size - 8 as well, so it matches the file as it stands.
            WriteLE32(patched.data() + 4, uint32_t(size - 8));
            return true;
        }
        // Chunk bodies are padded to even length: after a 5-byte chunk, the next header is 14
        // bytes on.
        at += 8 + size_t(length) + (length & 1);
    }
    // When every chunk fits, patched stays empty and the original bytes are used.
    return true;
}
}

bool DecodeWav(const uint8_t* data, size_t size, SampleData& out, int32_t& error)
{
    std::vector<uint8_t> patched;
    // The 1 GB input cap keeps the int casts passed to SDL exact.
    if (size > kMaxPcmBytes * 4 || !LooksLikeWav(data, size) || !FitWavChunks(data, size, patched))
    {
        error = kErrorFileForm;
        return false;
    }
    if (!patched.empty())
        data = patched.data();
    SDL_RWops* ops = SDL_RWFromConstMem(data, int(size));
    if (ops == nullptr)
    {
        error = kErrorMemory;
        return false;
    }
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // With freesrc set to 1, SDL closes ops itself whether or not the load succeeds.
    if (SDL_LoadWAV_RW(ops, 1, &spec, &buffer, &length) == nullptr)
    {
        error = kErrorFileForm;
        return false;
    }
    const bool ok = ConvertToPcm16(spec, buffer, length, out, error);
    // The PCM is already copied into out, so SDL's buffer is freed on both outcomes.
    SDL_FreeWAV(buffer);
    return ok;
}

bool DecodeOgg(const uint8_t* data, size_t size, SampleData& out, int32_t& error)
{
    OggReader reader;
    if (!reader.OpenMemory(data, size, error))
        return false;
    out.mFrequency = reader.Frequency();
    out.mChannels = reader.Channels();
    out.mPcm.clear();
    const int64_t total = reader.TotalFrames();
    // No reservation is made when the total is unknown or above the cap.
    if (total > 0 && uint64_t(total) * out.mChannels * 2 <= kMaxPcmBytes)
        out.mPcm.reserve(size_t(total) * out.mChannels);
    int16_t block[4096];
    // 4096 samples give 4096 mono or 2048 stereo frames per read.
    const uint32_t blockFrames = uint32_t(sizeof(block) / sizeof(block[0])) / out.mChannels;
    for (;;)
    {
        const uint32_t got = reader.Read(block, blockFrames);
        if (got == 0)
            break;
        // Checked before each insert, so out never exceeds kMaxPcmBytes of PCM.
        if ((out.mPcm.size() + size_t(got) * out.mChannels) * 2 > kMaxPcmBytes)
        {
            error = kErrorMemory;
            return false;
        }
        out.mPcm.insert(out.mPcm.end(), block, block + size_t(got) * out.mChannels);
    }
    // Read returns 0 both at the end and at damage; Failed tells the two apart, and a damaged file
    // is refused whole.
    if (reader.Failed())
    {
        error = kErrorFileForm;
        return false;
    }
    return true;
}

}
