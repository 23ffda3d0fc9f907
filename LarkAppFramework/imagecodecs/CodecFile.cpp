/*
 * Wraps a PFILE from PakFOpen, which the destructor closes. The readers build little-endian
 * integers from ReadBytes, which fails on any short read.
 */
#include "imagecodecs/CodecFile.h"

#include "files/PFILE.h"
#include "files/PakInterface.h"

namespace ImageLib
{

CodecFile::CodecFile(const std::string& path)
    : mFile(PakFOpen(path, "rb"))
{
}

CodecFile::~CodecFile()
{
    if (mFile != nullptr)
        PakFClose(mFile);
}

bool CodecFile::ReadBytes(void* dest, long count)
{
    if (count < 0)
        return false;
    // A zero count succeeds without touching the file.
    if (count == 0)
        return true;
    return mFile->Read(dest, 1, count) == count;
}

bool CodecFile::ReadU8(uint8_t& value)
{
    return ReadBytes(&value, 1);
}

bool CodecFile::ReadU16(uint16_t& value)
{
    uint8_t b[2];
    if (!ReadBytes(b, 2))
        return false;
    // Byte 0 is the low byte: bytes 0x42 0x4D give 0x4D42.
    value = uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool CodecFile::ReadU32(uint32_t& value)
{
    uint8_t b[4];
    if (!ReadBytes(b, 4))
        return false;
    value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool CodecFile::Skip(long count)
{
    if (count < 0)
        return false;
    return mFile->Seek(count, 1) == 0;
}

long CodecFile::GetRemaining()
{
    return RemainingBytes(mFile);
}

long RemainingBytes(PFILE* file)
{
    const long pos = file->Tell();
    const long size = file->GetSize();
    // An unknown position or size gives -1, which BMPReader's size check treats as too short.
    if (pos < 0 || size < 0)
        return -1;
    return pos < size ? size - pos : 0;
}

}
