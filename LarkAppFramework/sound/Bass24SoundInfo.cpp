/*
 * Reads a sound's whole file into memory and has the audio layer decode it into a sample that this
 * object owns. The bytes come from the pack file when it holds the path, else from a regular file
 * on the disk. The format and data accessors read the sample's info, so they fail or give 0 before
 * a successful LoadFile and after ReleaseData.
 */
#include "sound/Bass24SoundInfo.h"

#include "files/PFILE.h"
#include "files/PakInterface.h"
#include "files/RegularFile.h"

#include <vector>

namespace Lark
{

namespace
{
// Channels one sample may play on at once.
constexpr uint32_t kMaxChannelsPerSample = 1000;

bool ReadPackFile(PFILE* file, std::vector<uint8_t>& bytes)
{
    const long size = file->GetSize();
    // Sizes above kMaxSoundFileBytes are refused, and the handle is rewound before the read.
    if (size < 0 || uint64_t(size) > kMaxSoundFileBytes || file->Seek(0, 0) != 0)
        return false;
    bytes.resize(size_t(size));
    // An empty file succeeds with no bytes; otherwise a short read fails.
    return size == 0 || file->Read(bytes.data(), 1, size) == size;
}
}

Bass24SoundInfo::~Bass24SoundInfo()
{
    // The call is qualified, though in a destructor a virtual call reaches this class's version
    // anyway.
    Bass24SoundInfo::ReleaseData();
}

void Bass24SoundInfo::ReleaseData()
{
    if (mSample != 0)
        AudioLib::SampleFree(mSample);
    mSample = 0;
}

bool Bass24SoundInfo::LoadFile(const std::string& path)
{
    // The old sample is freed first, so a failed load leaves mSample at 0.
    ReleaseData();
    std::vector<uint8_t> bytes;
    PFILE* file = gPakInterface != nullptr ? gPakInterface->FOpen(path, "rb", true) : nullptr;
    if (file != nullptr)
    {
        const bool read = ReadPackFile(file, bytes);
        // The pack handle is closed as soon as the bytes are read, before decoding.
        PakFClose(file);
        if (!read)
            return false;
    }
    // A file on the disk (the data set's, or the cache's in the player's
    // folder) only when it is a regular file within the bound: a pipe or a
    // device there never holds the load.
    else if (ReadRegularFile(path, kMaxSoundFileBytes, bytes) != FileReadResult::kRead)
        return false;
    // Each sample may play on up to kMaxChannelsPerSample channels at once. A file the layer
    // cannot decode leaves mSample at 0 and the load fails.
    mSample = AudioLib::SampleLoad(true, bytes.data(), 0, uint32_t(bytes.size()), kMaxChannelsPerSample, 0);
    return mSample != 0;
}

int32_t Bass24SoundInfo::GetDataSize()
{
    AudioLib::SampleInfo info;
    if (mSample == 0 || !AudioLib::SampleGetInfo(mSample, info))
        return 0;
    return int32_t(info.mLength);
}

bool Bass24SoundInfo::GetFormat(uint32_t& dataLength, uint16_t& channels, uint32_t& sampleRate,
                                uint16_t& bitsPerSample)
{
    AudioLib::SampleInfo info;
    if (mSample == 0 || !AudioLib::SampleGetInfo(mSample, info))
        return false;
    dataLength = info.mLength;
    channels = uint16_t(info.mChannels);
    sampleRate = info.mFrequency;
    // The 8-bit flag wins over the float flag; a sample with neither is 16-bit.
    bitsPerSample = (info.mFlags & AudioLib::kSample8Bits) != 0    ? 8
                    : (info.mFlags & AudioLib::kSampleFloat) != 0 ? 32
                                                                  : 16;
    return true;
}

bool Bass24SoundInfo::WriteData(FILE* file, uint32_t dataLength)
{
    AudioLib::SampleInfo info;
    // dataLength must equal the sample's length exactly, as GetFormat reports it, or nothing is
    // written.
    if (mSample == 0 || !AudioLib::SampleGetInfo(mSample, info) || info.mLength != dataLength)
        return false;
    std::vector<uint8_t> buffer(dataLength, 0);
    if (!AudioLib::SampleGetData(mSample, buffer.data()))
        return false;
    // Fails unless every byte reaches the file.
    return std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
}

}
