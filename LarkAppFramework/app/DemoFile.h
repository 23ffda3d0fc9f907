#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace Lark
{

// The demo file (".dmo"): a short header, then the bit-packed command
// stream. All integers are little-endian:
//   magic 0x42BEEF78, version, random seed (4 bytes each);
//   identity string: 2-byte length, the bytes;
//   from version 2: marks block: 4-byte length, then a 4-byte count and per
//     mark a string (2-byte length, bytes) and a 4-byte update number;
//   the update count when recording ended (4 bytes);
//   the command stream, to the end of the file.
//
// A demo file is outside input: Parse checks every length and count against
// what remains and against the caps below before it allocates anything.
class DemoFile
{
public:
    static constexpr uint32_t kMagic = 0x42BEEF78;
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kOldestVersion = 1;
    // The largest stream the application's buffer holds (bytes).
    static constexpr size_t kMaxStreamBytes = 0x0FFFFFFF;
    // The largest file Parse accepts: the stream plus a generous header.
    static constexpr size_t kMaxFileBytes = kMaxStreamBytes + 0x100000;
    static constexpr size_t kMaxMarks = 100000;

    using Mark = std::pair<std::string, int32_t>; // (name, update)

    uint32_t mVersion = kVersion;
    uint32_t mSeed = 0;
    std::string mIdentity;          // the recording program's version string
    std::list<Mark> mMarks;
    int32_t mEndUpdate = 0;
    std::vector<uint8_t> mStream;

    // Replaces the fields with those of a whole file. False with the reason
    // (one sentence, no file name) when the data is not a demo file of a
    // version this program reads; the fields are then unspecified.
    bool Parse(const uint8_t* data, size_t size, std::string& reason);
    // The whole file, version 2. An identity longer than 65535 bytes is cut.
    std::vector<uint8_t> Serialise() const;

private:
    bool ParseMarks(const uint8_t* data, size_t size, std::string& reason);
};

}
