#pragma once
#include <cstdint>
#include <string>

namespace Lark
{

class LarkString;

// Writes values into a block of memory in the byte encoding that DataReader
// reads (see there). The block is either owned and growable (OpenMemory;
// the capacity doubles as needed) or the caller's fixed block
// (OpenFixedMemory; never grown, never freed).
//
// A write that does not fit a block the writer may not grow (a fixed block,
// or a writer never opened) throws an OakException "DataWriter: Write past
// end of memory." and stores nothing of that write: the length is unchanged.
// A string too long for its length field is refused the same way, with
// "DataWriter: string too long.", before anything of it is written.
//
// Bits collect in a pending bit byte, first bit in bit 0; every byte-level
// write first stores a partly filled bit byte (unused high bits 0).
//
// Not locked: one writer is used by one thread at a time.
class DataWriter
{
public:
    DataWriter();
    virtual ~DataWriter();
    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    // Clears, then allocates an owned, growable block of
    // max(initialCapacity, 1) bytes.
    void OpenMemory(int initialCapacity);
    // Clears, then writes into the caller's block of size bytes.
    void OpenFixedMemory(void* data, int size);
    // Frees an owned block; no block, capacity 0, length 0, no pending bits.
    void Clear();

    // Capacity at least n bytes; doubles an owned block, throws otherwise.
    void EnsureCapacity(int n);
    // Without a block: an owned block of max(n, 1) bytes. An owned block
    // smaller than n becomes exactly n bytes, keeping the bytes written. A
    // fixed block smaller than n is refused (write past end).
    void Reserve(int n);
    // Stores pending bits, makes room for n more bytes and returns
    // data + length; the length is unchanged. Fill, then SkipBytes(n).
    uint8_t* GetWritePtr(int n);
    // Sets the length, growing the block first when needed (bytes written
    // so far are kept). Pending bits are not stored.
    void SetDataLen(int n);
    // Advances the length by n; the skipped bytes keep what the block held.
    void SkipBytes(int n);
    // Clears, then takes over the other writer's block, capacity, length,
    // pending bits and ownership; the other is left empty.
    void TakeData(DataWriter& other);
    // Stores the pending bit byte when at least one bit is pending.
    void AlignToByte();
    // Forgets bits written but not yet stored (to start a stream over).
    void DropPendingBits()
    {
        mPendingBitCount = 0;
        mPendingBits = 0;
    }

    void WriteByte(uint8_t v);
    void WriteShort(uint16_t v);
    void WriteShortBigEndian(uint16_t v);
    void WriteLong(uint32_t v);
    void WriteLongBigEndian(uint32_t v);
    void WriteInt64(uint32_t low, uint32_t high);
    void WriteFloat(float v);
    // u16 byte count, then the bytes; at most 65535 bytes.
    void WriteString(const std::string& s);
    // The bytes alone, without a length.
    void WriteStringBytes(const std::string& s);
    // Narrow: u16 byte count (at most 65534; 0xFFFF marks a wide string) and
    // the bytes. Wide: 0xFFFF, u16 character count (at most 65535), units.
    void WriteLarkString(const LarkString& s);
    // Below 255 one byte; up to 65534 FF + u16; else FF FF FF + u32.
    void WriteVarCount(uint32_t v);
    void WriteBytes(const void* data, int n);
    void WriteBool(bool bit);
    // The low n bits of value (n 0 to 32), least significant first.
    void WriteNumBits(uint32_t value, int n);

    // 1, 3 or 7: the size WriteVarCount uses for v.
    static int GetVarCountSize(uint32_t v);

    // The length does not include a pending bit byte.
    const uint8_t* GetData() const { return mData; }
    uint8_t* GetData() { return mData; }
    int GetLength() const { return mLength; }
    int GetCapacity() const { return mCapacity; }
    bool OwnsData() const { return mOwnsData; }

private:
    void StorePendingBits();
    // Reallocates an owned block to exactly newCapacity bytes.
    void Regrow(int64_t newCapacity);

    int mCapacity;          // bytes in the block
    int mPendingBitCount;   // 0..7
    uint32_t mPendingBits;  // low 8 bits used, first bit in bit 0
    uint8_t* mData;
    bool mOwnsData;
    int mLength;            // bytes written; the next byte goes to mData + mLength
};

}
