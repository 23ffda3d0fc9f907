/*
 * Reads little-endian values, strings, variable-length counts and packed bits from a memory block
 * through one position, mPos. Each byte-level read first checks its whole extent with
 * EnsureAvailableAt, so a short stream throws before mPos moves. PeekShort and PeekLong read at an
 * offset without moving, which lets the Read calls and the header-then-body reads advance only
 * after every check has passed. Bit reads keep their own state (mBitByte, mBitIndex) and fetch a
 * whole byte through ReadByte only when the current one is used up.
 */
#include "streams/DataReader.h"

#include "text/LarkString.h"
#include "core/OakException.h"

#include <cstring>

namespace Lark
{

namespace
{

// One message for every past-end failure, including a bad Seek.
const char* const kPastEnd = "DataReader: attempt to read past end.";

}

// mBitIndex 8 means no bit byte is pending, so the first ReadBool fetches one.
DataReader::DataReader()
    : mBitIndex(8), mBitByte(0), mData(nullptr), mLength(0), mOwnsData(false), mPos(0)
{
}

DataReader::~DataReader()
{
    Clear();
}

void DataReader::OpenMemory(const void* data, int length, bool takeOwnership)
{
    // Frees any block owned from an earlier OpenMemory before the new one is taken over.
    Clear();
    mData = static_cast<const uint8_t*>(data);
    // A null block or non-positive length gives an empty reader; ownership is still recorded as
    // given.
    mLength = (data != nullptr && length > 0) ? length : 0;
    mOwnsData = takeOwnership;
}

void DataReader::Clear()
{
    if (mOwnsData)
        delete[] mData;
    mData = nullptr;
    mOwnsData = false;
    mLength = 0;
    mPos = 0;
    mBitIndex = 8;
    mBitByte = 0;
}

void DataReader::EnsureAvailableAt(int offset, int n) const
{
    // 64-bit sums: a count taken from a damaged stream must not wrap.
    int64_t end = static_cast<int64_t>(mPos) + offset + n;
    // Example: mPos 10, offset 2, n 5, mLength 16 gives end 17, which throws.
    if (n < 0 || end > mLength)
        ThrowOakException(kPastEnd);
}

void DataReader::EnsureAvailable(int n) const
{
    EnsureAvailableAt(0, n);
}

const uint8_t* DataReader::ReadBytesPtr(int n)
{
    EnsureAvailable(n);
    const uint8_t* p = mData + mPos;
    mPos += n;
    return p;
}

void DataReader::Seek(int pos)
{
    // pos equal to mLength is allowed and leaves zero bytes to read.
    if (pos < 0 || pos > mLength)
        ThrowOakException(kPastEnd);
    mPos = pos;
}

void DataReader::Skip(int n)
{
    ReadBytesPtr(n);
}

uint16_t DataReader::PeekShort(int offset) const
{
    EnsureAvailableAt(offset, 2);
    const uint8_t* p = mData + mPos + offset;
    // Bytes 34 12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t DataReader::PeekLong(int offset) const
{
    EnsureAvailableAt(offset, 4);
    const uint8_t* p = mData + mPos + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint8_t DataReader::ReadByte()
{
    return *ReadBytesPtr(1);
}

uint16_t DataReader::ReadShort()
{
    // PeekShort checks before mPos moves, so a failed read leaves the position unchanged.
    uint16_t v = PeekShort(0);
    mPos += 2;
    return v;
}

uint16_t DataReader::ReadShortBigEndian()
{
    const uint8_t* p = ReadBytesPtr(2);
    // The first byte is the high one: 12 34 gives 0x1234.
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t DataReader::ReadLong()
{
    uint32_t v = PeekLong(0);
    mPos += 4;
    return v;
}

uint32_t DataReader::ReadLongBigEndian()
{
    const uint8_t* p = ReadBytesPtr(4);
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint64_t DataReader::ReadInt64()
{
    // Checked whole, so a stream with 4 to 7 bytes left throws before the first ReadLong consumes
    // anything.
    EnsureAvailable(8);
    uint64_t low = ReadLong();
    uint64_t high = ReadLong();
    return low | (high << 32);
}

float DataReader::ReadFloat()
{
    uint32_t bits = ReadLong();
    float v;
    // memcpy reinterprets the 32 stored bits as a float without changing them.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void DataReader::ReadString(std::string& out)
{
    int n = PeekShort(0);
    // The body is checked before the length field is consumed: a length of 5 with 4 bytes after it
    // throws with mPos still on the length.
    EnsureAvailableAt(2, n);
    mPos += 2;
    out.assign(reinterpret_cast<const char*>(ReadBytesPtr(n)), static_cast<size_t>(n));
}

void DataReader::ReadFixedString(std::string& out, int n)
{
    const uint8_t* p = ReadBytesPtr(n);
    out.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
}

void DataReader::ReadLarkString(LarkString& out)
{
    int n = PeekShort(0);
    // 0xFFFF marks the wide form; any other value is a narrow byte count.
    if (n != 0xFFFF)
    {
        EnsureAvailableAt(2, n);
        mPos += 2;
        out = LarkString(reinterpret_cast<const char*>(ReadBytesPtr(n)), n, false);
        return;
    }
    // The character count sits after the marker; both headers are consumed only once all units are
    // known to be present.
    int count = PeekShort(2);
    EnsureAvailableAt(4, 2 * count);
    mPos += 4;
    // The units are stored little-endian, exactly as a wide LarkString keeps
    // its bytes, so they are taken over in one piece.
    out = LarkString(reinterpret_cast<const char*>(ReadBytesPtr(2 * count)), 2 * count, true);
}

uint32_t DataReader::ReadVarCount()
{
    EnsureAvailable(1);
    uint32_t v = mData[mPos];
    // Example: 07 gives 7 in one byte; FF 34 12 gives 0x1234 in three; FF FF FF then four bytes
    // gives a u32 in seven.
    if (v != 0xFF)
    {
        mPos += 1;
        return v;
    }
    v = PeekShort(1);
    if (v != 0xFFFF)
    {
        mPos += 3;
        return v;
    }
    v = PeekLong(3);
    mPos += 7;
    return v;
}

void DataReader::ReadBytes(void* dest, int n)
{
    const uint8_t* p = ReadBytesPtr(n);
    if (n > 0)
        std::memcpy(dest, p, static_cast<size_t>(n));
}

bool DataReader::ReadBool()
{
    if (mBitIndex >= 8)
    {
        // ReadByte advances mPos, so each new bit byte is taken at the current byte position,
        // between byte fields.
        mBitByte = ReadByte();
        mBitIndex = 0;
    }
    return ((mBitByte >> mBitIndex++) & 1) != 0;
}

uint32_t DataReader::ReadNumBits(int n)
{
    // Check the whole run first, so a failed read consumes no bit.
    int newBits = n - GetPendingBits();
    // Example: 3 pending bits and n 12 give newBits 9, which needs 2 more bytes.
    if (newBits > 0)
        EnsureAvailable((newBits + 7) / 8);
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
    {
        if (ReadBool())
            v |= 1u << (i & 31);
    }
    return v;
}

}
