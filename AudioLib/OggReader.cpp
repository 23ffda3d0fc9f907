/*
 * Adapts libvorbisfile to two byte sources. Source answers libvorbisfile's read, seek and tell
 * callbacks, either from memory or through the caller's FileProcs, keeping its own position. Impl
 * holds the decoder state. Open checks the format once, and Read stops at any later chained
 * section whose rate or channel count differs.
 */
#include "OggReader.h"

#include "AudioLib.h"
#include "SampleData.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

namespace AudioLib
{

// Where the compressed bytes come from: a block of memory, or the caller's
// file functions; libvorbisfile reads, seeks and tells through it.
struct OggReader::Source
{
    const uint8_t* mData = nullptr;
    uint64_t mSize = 0;
    uint64_t mPosition = 0;
    bool mHasProcs = false;
    FileProcs mProcs{};
    void* mUser = nullptr;

    ~Source()
    {
        if (mHasProcs && mProcs.mClose != nullptr)
            mProcs.mClose(mUser);
    }

    size_t ReadBytes(void* dest, size_t bytes)
    {
        if (mPosition >= mSize)
            return 0;
        // Reads never pass mSize, the length recorded at open.
        if (bytes > mSize - mPosition)
            bytes = size_t(mSize - mPosition);
        if (!mHasProcs)
        {
            std::memcpy(dest, mData + mPosition, bytes);
            mPosition += bytes;
            return bytes;
        }
        // FileProcs reads take a uint32_t, so one call asks for at most 0x7fffffff bytes; a
        // reported count above the request is clamped.
        const uint32_t chunk = bytes > 0x7fffffff ? 0x7fffffff : uint32_t(bytes);
        const uint32_t got = mProcs.mRead(dest, chunk, mUser);
        mPosition += got > chunk ? chunk : got;
        return got > chunk ? chunk : got;
    }

    int SeekTo(int64_t offset, int whence)
    {
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(mPosition) : int64_t(mSize);
        const int64_t target = base + offset;
        // Targets outside [0, mSize] fail before the caller's seek is tried; a failed seek leaves
        // mPosition unchanged.
        if (target < 0 || uint64_t(target) > mSize)
            return -1;
        if (mHasProcs && !mProcs.mSeek(uint64_t(target), mUser))
            return -1;
        mPosition = uint64_t(target);
        return 0;
    }
};

struct OggReader::Impl
{
    OggVorbis_File mFile;
};

namespace
{
size_t ReadCallback(void* ptr, size_t size, size_t count, void* source)
{
    if (size == 0 || count == 0)
        return 0;
    // Capping count keeps size * count from overflowing; the result counts whole items, as fread
    // does.
    if (count > SIZE_MAX / size)
        count = SIZE_MAX / size;
    return static_cast<OggReader::Source*>(source)->ReadBytes(ptr, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence)
{
    return static_cast<OggReader::Source*>(source)->SeekTo(offset, whence);
}

long TellCallback(void* source)
{
    return long(static_cast<OggReader::Source*>(source)->mPosition);
}

const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};
}

OggReader::OggReader() = default;

OggReader::~OggReader()
{
    if (mOpen)
        ov_clear(&mImpl->mFile);
}

bool OggReader::OpenMemory(const uint8_t* data, size_t size, int32_t& error)
{
    mSource = std::make_unique<Source>();
    mSource->mData = data;
    mSource->mSize = size;
    return Open(error);
}

bool OggReader::OpenFile(const FileProcs& procs, void* user, int32_t& error)
{
    mSource = std::make_unique<Source>();
    mSource->mHasProcs = true;
    mSource->mProcs = procs;
    mSource->mUser = user;
    mSource->mSize = procs.mLength(user);
    return Open(error);
}

bool OggReader::Open(int32_t& error)
{
    mImpl = std::make_unique<Impl>();
    if (ov_open_callbacks(mSource.get(), &mImpl->mFile, nullptr, 0, kCallbacks) != 0)
    {
        error = kErrorFileForm;
        return false;
    }
    // Set before the format check, so the destructor still calls ov_clear when that check fails.
    mOpen = true;
    const vorbis_info* info = ov_info(&mImpl->mFile, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1 ||
        info->rate > long(kMaxFrequency))
    {
        // Missing info means an unreadable stream; anything outside one or two channels or 1 Hz to
        // kMaxFrequency is an unsupported format.
        error = info == nullptr ? kErrorFileForm : kErrorFormat;
        return false;
    }
    mChannels = uint32_t(info->channels);
    mFrequency = uint32_t(info->rate);
    return true;
}

int64_t OggReader::TotalFrames()
{
    if (!mOpen)
        return -1;
    const ogg_int64_t total = ov_pcm_total(&mImpl->mFile, -1);
    // Negative results from libvorbisfile become -1.
    return total < 0 ? -1 : int64_t(total);
}

uint32_t OggReader::Read(int16_t* dest, uint32_t frames)
{
    if (!mOpen || mFailed || mChannels == 0)
        return 0;
    const uint32_t frameBytes = mChannels * 2;
    uint32_t done = 0;
    while (done < frames)
    {
        int section = 0;
        const uint32_t wanted = (frames - done) * frameBytes;
        // Requests little-endian, 16-bit, signed samples, written after the frames already
        // decoded; the request is capped at 1 GB so it fits an int.
        const long got = ov_read(&mImpl->mFile, reinterpret_cast<char*>(dest + size_t(done) * mChannels),
                                 int(wanted > 0x40000000 ? 0x40000000 : wanted), 0, 2, 1, &section);
        if (got == OV_HOLE)
            continue; // a gap in the data: libvorbisfile goes on after it
        if (got < 0)
        {
            mFailed = true;
            break;
        }
        if (got == 0)
            break;
        const vorbis_info* info = ov_info(&mImpl->mFile, section);
        // A block from a section with another rate or channel count is not counted and sets
        // Failed.
        if (info == nullptr || uint32_t(info->channels) != mChannels || uint32_t(info->rate) != mFrequency)
        {
            mFailed = true;
            break;
        }
        // Integer division counts whole frames in the returned bytes.
        done += uint32_t(got) / frameBytes;
    }
    return done;
}

bool OggReader::SeekFrame(uint64_t frame)
{
    if (!mOpen)
        return false;
    if (ov_pcm_seek(&mImpl->mFile, ogg_int64_t(frame)) != 0)
        return false;
    // A successful seek clears an earlier failure, so reading can resume past damage.
    mFailed = false;
    return true;
}

}
