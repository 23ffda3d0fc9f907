#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace AudioLib
{

struct FileProcs;

// An Ogg Vorbis decoder (libvorbisfile) over bytes in memory or over the
// caller's file functions, giving 16-bit PCM of one or two channels. A
// damaged file fails to open, or ends its PCM at the damage with Failed()
// set; a chained file whose later parts change the rate or the channel count
// ends where the change comes. Not thread-safe: the owner serialises calls.
class OggReader
{
public:
    OggReader();
    ~OggReader();
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;

    // The bytes must outlive the reader.
    bool OpenMemory(const uint8_t* data, size_t size, int32_t& error);
    // Takes over the file: its close function is called when the reader
    // goes, also after a failed open.
    bool OpenFile(const FileProcs& procs, void* user, int32_t& error);

    uint32_t Frequency() const { return mFrequency; }
    uint32_t Channels() const { return mChannels; }
    // Frames of the whole file, -1 when unknown.
    int64_t TotalFrames();
    // Decodes up to frames frames into dest; fewer at the end or at damage.
    uint32_t Read(int16_t* dest, uint32_t frames);
    bool SeekFrame(uint64_t frame);
    bool Failed() const { return mFailed; }

    // Where the compressed bytes come from (libvorbisfile's callbacks).
    struct Source;

private:
    struct Impl;

    bool Open(int32_t& error);

    std::unique_ptr<Source> mSource;
    std::unique_ptr<Impl> mImpl;
    bool mOpen = false;
    bool mFailed = false;
    uint32_t mFrequency = 0;
    uint32_t mChannels = 0;
};

}
