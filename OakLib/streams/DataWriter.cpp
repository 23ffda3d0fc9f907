/*
 * Serializes values into a byte block: either an owned heap block that EnsureCapacity grows by
 * doubling, or a caller's fixed block that is never grown. Byte-level writes go through
 * GetWritePtr, which stores any pending bit byte, makes room, and returns the write position. The
 * caller copies, then advances mLength. Bits collect in mPendingBits until WriteBool completes a
 * byte, or a byte write or AlignToByte stores the partial byte. Clear resets all state and runs
 * from both Open methods, TakeData and the destructor.
 */
#include "streams/DataWriter.h"

#include "text/LarkString.h"
#include "core/OakException.h"

#include <climits>
#include <cstring>

namespace Lark
{

namespace
{

// kPastEnd covers every capacity or negative-size refusal; kTooLong covers strings whose length
// field cannot hold them.
const char* const kPastEnd = "DataWriter: Write past end of memory.";
const char* const kTooLong = "DataWriter: string too long.";

}

// With no owned block, the first write that needs a byte throws kPastEnd unless OpenMemory or
// Reserve ran first.
DataWriter::DataWriter()
    : mCapacity(0), mPendingBitCount(0), mPendingBits(0), mData(nullptr), mOwnsData(false), mLength(0)
{
}

DataWriter::~DataWriter()
{
    Clear();
}

void DataWriter::OpenMemory(int initialCapacity)
{
    Clear();
    // A zero or negative request becomes 1 byte, so doubling in EnsureCapacity never starts from
    // 0.
    int capacity = initialCapacity > 1 ? initialCapacity : 1;
    mData = new uint8_t[capacity];
    mCapacity = capacity;
    mOwnsData = true;
}

void DataWriter::OpenFixedMemory(void* data, int size)
{
    Clear();
    mData = static_cast<uint8_t*>(data);
    // A null block or a non-positive size gives capacity 0, so any write needing a byte is
    // refused.
    mCapacity = (data != nullptr && size > 0) ? size : 0;
}

void DataWriter::Clear()
{
    // A fixed block belongs to the caller and is not freed.
    if (mOwnsData)
        delete[] mData;
    mData = nullptr;
    mOwnsData = false;
    mCapacity = 0;
    mLength = 0;
    DropPendingBits();
}

void DataWriter::Regrow(int64_t newCapacity)
{
    // Allocates before freeing, so a failed allocation leaves the old block and length intact.
    // Only the first mLength bytes are carried over.
    uint8_t* block = new uint8_t[static_cast<size_t>(newCapacity)];
    if (mLength > 0)
        std::memcpy(block, mData, static_cast<size_t>(mLength));
    delete[] mData;
    mData = block;
    mCapacity = static_cast<int>(newCapacity);
}

void DataWriter::EnsureCapacity(int n)
{
    if (n <= mCapacity)
        return;
    if (!mOwnsData)
        ThrowOakException(kPastEnd);
    // Doubles from the current capacity, or from 1: capacity 8 with n 20 gives 16, then 32. The
    // int64 holds doubling past INT_MAX until the clamp, and since n is an int the clamped value
    // still covers n.
    int64_t capacity = mCapacity > 0 ? mCapacity : 1;
    while (capacity < n)
        capacity *= 2;
    // A stream never grows past the int32 lengths it is measured in.
    if (capacity > INT_MAX)
        capacity = INT_MAX;
    Regrow(capacity);
}

void DataWriter::Reserve(int n)
{
    // A writer without a block gets an owned block of exactly max(n, 1) bytes instead of a
    // refusal.
    if (mData == nullptr && !mOwnsData)
    {
        mData = new uint8_t[n > 1 ? n : 1];
        mCapacity = n > 1 ? n : 1;
        mOwnsData = true;
        return;
    }
    if (n <= mCapacity)
        return;
    if (!mOwnsData)
        ThrowOakException(kPastEnd);
    // Unlike EnsureCapacity, this grows to exactly n bytes, with no doubling.
    Regrow(n);
}

void DataWriter::StorePendingBits()
{
    if (mPendingBitCount == 0)
        return;
    // The partial byte is stored as it is; its unused high bits are 0 because bits are only set
    // below mPendingBitCount.
    EnsureCapacity(mLength + 1);
    mData[mLength++] = static_cast<uint8_t>(mPendingBits);
    DropPendingBits();
}

uint8_t* DataWriter::GetWritePtr(int n)
{
    StorePendingBits();
    // The int64 sum catches mLength + n beyond INT_MAX before EnsureCapacity would see an
    // overflowed int.
    if (n < 0 || static_cast<int64_t>(mLength) + n > INT_MAX)
        ThrowOakException(kPastEnd);
    EnsureCapacity(mLength + n);
    return mData + mLength;
}

// A smaller n truncates. Growing may throw before the length changes.
void DataWriter::SetDataLen(int n)
{
    if (n < 0)
        ThrowOakException(kPastEnd);
    EnsureCapacity(n);
    mLength = n;
}

void DataWriter::SkipBytes(int n)
{
    if (n < 0 || static_cast<int64_t>(mLength) + n > INT_MAX)
        ThrowOakException(kPastEnd);
    SetDataLen(mLength + n);
}

void DataWriter::TakeData(DataWriter& other)
{
    // Without this check, Clear would free the block before it could be taken over.
    if (&other == this)
        return;
    Clear();
    mCapacity = other.mCapacity;
    mPendingBitCount = other.mPendingBitCount;
    mPendingBits = other.mPendingBits;
    mData = other.mData;
    mOwnsData = other.mOwnsData;
    mLength = other.mLength;
    // The other writer gives up ownership before its Clear, so the moved block is not freed; Clear
    // then empties its pointer, length and bits.
    other.mOwnsData = false;
    other.Clear();
}

void DataWriter::AlignToByte()
{
    StorePendingBits();
}

void DataWriter::WriteBytes(const void* data, int n)
{
    uint8_t* dest = GetWritePtr(n);
    if (n > 0)
        std::memcpy(dest, data, static_cast<size_t>(n));
    // The length advances only after GetWritePtr has found room and the bytes are copied.
    mLength += n;
}

void DataWriter::WriteByte(uint8_t v)
{
    WriteBytes(&v, 1);
}

void DataWriter::WriteShort(uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    WriteBytes(b, 2);
}

void DataWriter::WriteShortBigEndian(uint16_t v)
{
    uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    WriteBytes(b, 2);
}

void DataWriter::WriteLong(uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    WriteBytes(b, 4);
}

void DataWriter::WriteLongBigEndian(uint32_t v)
{
    uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v)};
    WriteBytes(b, 4);
}

void DataWriter::WriteInt64(uint32_t low, uint32_t high)
{
    // The low word's four bytes come first, little-endian, followed by the high word's.
    uint8_t b[8];
    for (int i = 0; i < 4; ++i)
    {
        b[i] = static_cast<uint8_t>(low >> (8 * i));
        b[4 + i] = static_cast<uint8_t>(high >> (8 * i));
    }
    WriteBytes(b, 8);
}

void DataWriter::WriteFloat(float v)
{
    uint32_t bits;
    // The float's bit pattern is copied out and stored like any u32, low byte first.
    std::memcpy(&bits, &v, sizeof bits);
    WriteLong(bits);
}

void DataWriter::WriteString(const std::string& s)
{
    if (s.size() > 0xFFFF)
        ThrowOakException(kTooLong);
    int n = static_cast<int>(s.size());
    // One write for length and bytes, so a full block stores neither.
    uint8_t* dest = GetWritePtr(2 + n);
    dest[0] = static_cast<uint8_t>(n);
    dest[1] = static_cast<uint8_t>(n >> 8);
    if (n > 0)
        std::memcpy(dest + 2, s.data(), static_cast<size_t>(n));
    mLength += 2 + n;
}

void DataWriter::WriteStringBytes(const std::string& s)
{
    if (s.size() > static_cast<size_t>(INT_MAX))
        ThrowOakException(kTooLong);
    WriteBytes(s.data(), static_cast<int>(s.size()));
}

void DataWriter::WriteLarkString(const LarkString& s)
{
    // The limits differ by encoding. A narrow string of 5 characters writes 05 00 and then its raw
    // bytes. A wide one of 3 writes FF FF 03 00 and then GetRawSize() bytes. A narrow count of
    // 65535 would read as the wide marker.
    int count = s.Length();
    int bytes = s.GetRawSize();
    int header = s.IsWide() ? 4 : 2;
    if ((s.IsWide() && count > 0xFFFF) || (!s.IsWide() && count >= 0xFFFF))
        ThrowOakException(kTooLong);
    uint8_t* dest = GetWritePtr(header + bytes);
    uint16_t first = s.IsWide() ? 0xFFFF : static_cast<uint16_t>(count);
    dest[0] = static_cast<uint8_t>(first);
    dest[1] = static_cast<uint8_t>(first >> 8);
    if (s.IsWide())
    {
        dest[2] = static_cast<uint8_t>(count);
        dest[3] = static_cast<uint8_t>(count >> 8);
    }
    // A wide string keeps its units little-endian, as the stream wants them.
    if (bytes > 0)
        std::memcpy(dest + header, s.GetRawData(), static_cast<size_t>(bytes));
    mLength += header + bytes;
}

int DataWriter::GetVarCountSize(uint32_t v)
{
    // Values 255 and 65535 serve as escapes. For example, 254 gives FE; 255 gives FF FF 00; 65535
    // gives FF FF FF FF FF 00 00.
    if (v < 255)
        return 1;
    if (v < 65535)
        return 3;
    return 7;
}

void DataWriter::WriteVarCount(uint32_t v)
{
    // The FF prefixes are preset, and each size overwrites only its payload bytes.
    uint8_t b[7] = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    int size = GetVarCountSize(v);
    if (size == 1)
    {
        b[0] = static_cast<uint8_t>(v);
    }
    else if (size == 3)
    {
        b[1] = static_cast<uint8_t>(v);
        b[2] = static_cast<uint8_t>(v >> 8);
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            b[3 + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    WriteBytes(b, size);
}

void DataWriter::WriteBool(bool bit)
{
    if (mPendingBitCount == 7)
    {
        // The eighth bit completes the byte: make room before changing any
        // state, so a full block leaves the pending bits as they were.
        EnsureCapacity(mLength + 1);
        mData[mLength++] = static_cast<uint8_t>(mPendingBits | (bit ? 0x80u : 0u));
        DropPendingBits();
        return;
    }
    if (bit)
        mPendingBits |= 1u << mPendingBitCount;
    ++mPendingBitCount;
}

void DataWriter::WriteNumBits(uint32_t value, int n)
{
    // Room for every byte the run completes first, so a full block stores
    // no part of it.
    if (n > 0)
        EnsureCapacity(mLength + (mPendingBitCount + n) / 8);
    // The i & 31 keeps the shift below 32, so for n above 32 bit i reads bit i mod 32 of value.
    for (int i = 0; i < n; ++i)
        WriteBool(((value >> (i & 31)) & 1) != 0);
}

}
