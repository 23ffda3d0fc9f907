#include "sound/DefSoundInfo.h"

#include "files/FileUtil.h"
#include "files/PathUtil.h"
#include "sound/WaveCacheHeader.h"

#include <cstdlib>
#include <cstring>

namespace Lark
{

DefSoundInfo::~DefSoundInfo() = default;

void DefSoundInfo::ReleaseData() {}
bool DefSoundInfo::LoadFile(const std::string&) { return false; }
int32_t DefSoundInfo::GetDataSize() { return 0; }
bool DefSoundInfo::GetFormat(uint32_t&, uint16_t&, uint32_t&, uint16_t&) { return false; }
bool DefSoundInfo::WriteData(FILE*, uint32_t) { return false; }

bool DefSoundInfo::WriteWaveFile(const std::string& path, int64_t fileTime)
{
    WaveCacheFormat format;
    if (!GetFormat(format.mDataLength, format.mChannels, format.mSampleRate, format.mBitsPerSample))
        return false;
    // Format tag 1 says integer PCM: a float or odd width would be written
    // under a false tag. An entry that is not whole is read as damage, so
    // only data the header can describe exactly is written.
    if (!IsCacheableWaveFormat(format))
        return false;
    uint8_t header[kWaveCacheHeaderBytes];
    WriteWaveCacheHeader(format, header);
    const uint32_t dataLength = format.mDataLength;

    // WriteData writes to a FILE: here one over memory, written out whole.
    char* bytes = nullptr;
    size_t length = 0;
    FILE* memory = ::open_memstream(&bytes, &length);
    if (memory == nullptr)
        return false;
    bool written =
        std::fwrite(header, 1, sizeof(header), memory) == sizeof(header) && WriteData(memory, dataLength);
    written = std::fclose(memory) == 0 && written;
    written = written && length == sizeof(header) + size_t(dataLength) &&
              WriteBytesToFileMakeDirs(path, bytes, long(length));
    std::free(bytes);
    if (!written)
        return false;
    SetFileModTime(path, fileTime);
    return true;
}

}
