#pragma once
#include "core/RefCount.h"

#include <cstdint>
#include <string>

namespace Lark
{
class DataSync;
}

// One value of the registry emulation: a string (type 1, kept without its
// terminating zero), binary bytes (type 3) or a 32-bit number (type 4).
// A new value has type 0 (none), which reads as missing.
class FRegVal : public Lark::RefCount
{
public:
    enum Type
    {
        kNone = 0,
        kString = 1,
        kBinary = 3,
        kNumber = 4
    };
    // The registry file stores bytes with a 16-bit length.
    static constexpr int kMaxBytes = 0xFFFF;

    FRegVal();

    // Types 1 and 3 copy length bytes (at most kMaxBytes); type 4 takes
    // exactly 4 bytes as a number in memory order. Anything else answers
    // false and changes nothing.
    bool Set(int type, const void* data, int length);
    // Writes the type when outType is set. A value of type 0 answers false
    // and leaves the length alone. Otherwise the length becomes the size the
    // value needs (a string's includes its terminating zero); a null buffer
    // is a size query and answers true; a buffer of *length bytes receives
    // as much as fits, and the answer is whether all of it did.
    bool Get(int* outType, void* buffer, int* length) const;

    // The value record: type byte; for types 1 and 3 u16 length + bytes; for
    // type 4 the u32 number. Reading starts from an empty value.
    void Sync(Lark::DataSync& sync);

    int GetType() const { return mType; }
    uint32_t GetNumber() const { return mNumber; }
    const std::string& GetBytes() const { return mBytes; }

private:
    int mType;
    uint32_t mNumber;     // type 4
    std::string mBytes;   // types 1 and 3
};
