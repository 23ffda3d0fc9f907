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
    // The bytes from the current position to the end (RemainingBytes).
    long GetRemaining();

private:
    PFILE* mFile;
};

// The bytes of file from its position to its end; -1 when the position or
// the size cannot be told. A position past the end (a disk file seeks there
// without an error) leaves 0: the data is short, whatever a header claimed.
long RemainingBytes(PFILE* file);

}
