#include "sound/DefSoundInfo.h"

#include "files/FileUtil.h"
#include "files/PathUtil.h"

#include <cstdlib>
#include <cstring>

namespace Lark
{

namespace
{
void PutU16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void PutU32(uint8_t* at, uint32_t value)
{
    PutU16(at, value & 0xffff);
    PutU16(at + 2, value >> 16);
}
}

DefSoundInfo::~DefSoundInfo() = default;

void DefSoundInfo::ReleaseData() {}
bool DefSoundInfo::LoadFile(const std::string&) { return false; }
int32_t DefSoundInfo::GetDataSize() { return 0; }
bool DefSoundInfo::GetFormat(uint32_t&, uint16_t&, uint32_t&, uint16_t&) { return false; }
bool DefSoundInfo::WriteData(FILE*, uint32_t) { return false; }

bool DefSoundInfo::WriteWaveFile(const std::string& path, int64_t fileTime)
{
    uint32_t dataLength = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bits = 0;
    if (!GetFormat(dataLength, channels, sampleRate, bits))
        return false;
    // Format tag 1 says integer PCM: a float or odd width would be written
    // under a false tag.
    if ((bits != 16 && bits != 8) || channels == 0 || dataLength > 0xffffffffu - 36)
        return false;
    const uint32_t blockAlign = uint32_t(bits) * channels / 8;

    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    PutU32(header + 4, dataLength + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header + 16, 16);
    PutU16(header + 20, 1);
    PutU16(header + 22, channels);
    PutU32(header + 24, sampleRate);
    PutU32(header + 28, blockAlign * sampleRate);
    PutU16(header + 32, blockAlign);
    PutU16(header + 34, bits);
    std::memcpy(header + 36, "data", 4);
    PutU32(header + 40, dataLength);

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
