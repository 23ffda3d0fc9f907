#pragma once

#include <cstdint>
#include <string>

class PFILE;

namespace ImageLib
{

// A file opened for reading through the file layer (pack first, disk
// second), closed when the holder goes. Readers use it so that every
// return path closes the file.
class CodecFile
{
public:
    explicit CodecFile(const std::string& path);
    ~CodecFile();
    CodecFile(const CodecFile&) = delete;
    CodecFile& operator=(const CodecFile&) = delete;

    PFILE* Get() const { return mFile; }
    bool IsOpen() const { return mFile != nullptr; }

    // Each is true when every byte it needs was read; false at the end of
    // the file. Multi-byte values are little-endian.
    bool ReadBytes(void* dest, long count);
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool Skip(long count);
    // The bytes from the current position to the end; -1 when unknown.
    long GetRemaining();

private:
    PFILE* mFile;
};

}
