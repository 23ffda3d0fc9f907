#include "SampleDecoder.h"

#include "AudioLib.h"
#include "OggReader.h"
#include "SampleData.h"

#include <SDL.h>

#include <cstring>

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
    if (spec.channels == 0 || spec.freq <= 0 || uint32_t(spec.freq) > kMaxFrequency)
    {
        error = kErrorFormat;
        return false;
    }
    const int outChannels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, outChannels,
                                        spec.freq);
    if (built < 0)
    {
        error = kErrorFormat;
        return false;
    }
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
    const uint32_t outBytes = built > 0 ? uint32_t(cvt.len_cvt) : length;
    if (outBytes > kMaxPcmBytes)
    {
        error = kErrorMemory;
        return false;
    }
    const uint32_t frameBytes = uint32_t(outChannels) * 2;
    out.mFrequency = uint32_t(spec.freq);
    out.mChannels = uint32_t(outChannels);
    out.mPcm.assign(outBytes / frameBytes * outChannels, 0);
    if (!out.mPcm.empty())
        std::memcpy(out.mPcm.data(), work.data(), out.mPcm.size() * sizeof(int16_t));
    return true;
}
}

bool DecodeWav(const uint8_t* data, size_t size, SampleData& out, int32_t& error)
{
    if (size > kMaxPcmBytes * 4 || !LooksLikeWav(data, size))
    {
        error = kErrorFileForm;
        return false;
    }
    SDL_RWops* ops = SDL_RWFromConstMem(data, int(size));
    if (ops == nullptr)
    {
        error = kErrorMemory;
        return false;
    }
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(ops, 1, &spec, &buffer, &length) == nullptr)
    {
        error = kErrorFileForm;
        return false;
    }
    const bool ok = ConvertToPcm16(spec, buffer, length, out, error);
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
    if (total > 0 && uint64_t(total) * out.mChannels * 2 <= kMaxPcmBytes)
        out.mPcm.reserve(size_t(total) * out.mChannels);
    int16_t block[4096];
    const uint32_t blockFrames = uint32_t(sizeof(block) / sizeof(block[0])) / out.mChannels;
    for (;;)
    {
        const uint32_t got = reader.Read(block, blockFrames);
        if (got == 0)
            break;
        if ((out.mPcm.size() + size_t(got) * out.mChannels) * 2 > kMaxPcmBytes)
        {
            error = kErrorMemory;
            return false;
        }
        out.mPcm.insert(out.mPcm.end(), block, block + size_t(got) * out.mChannels);
    }
    if (reader.Failed())
    {
        error = kErrorFileForm;
        return false;
    }
    return true;
}

}
