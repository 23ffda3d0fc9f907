#pragma once
#include <cstdint>
#include <string>

namespace Lark
{

class LarkString;

// Reads values from a block of memory in the system's byte encoding:
// little-endian integers and floats, strings with a 16-bit length, counts of
// 1, 3 or 7 bytes, and single bits packed least significant bit first into a
// shared bit byte. DataWriter writes the same encoding.
//
// Every read that needs more bytes than remain throws an OakException
// "DataReader: attempt to read past end." before anything is consumed: the
// position, the bit state and the destination are unchanged.
//
// Bits: byte-level reads do not touch the bit state, so a partly used bit
// byte stays current across them; every run of bits must be ended with
// AlignToByte before another run follows a byte field.
//
// Not locked: one reader is used by one thread at a time.
class DataReader
{
public:
    DataReader();
    virtual ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    // Clears, then reads the block from position 0. With takeOwnership the
    // block must come from new uint8_t[] and is freed by Clear or the
    // destructor; otherwise it must outlive the reading. Never copied.
    void OpenMemory(const void* data, int length, bool takeOwnership);
    // Frees an owned block; no data, length 0, position 0, no bit byte.
    void Clear();

    // Throws unless n more bytes remain (a negative n never fits).
    void EnsureAvailable(int n) const;
    // A pointer to the next n bytes inside the block; advances past them.
    const uint8_t* ReadBytesPtr(int n);
    void SeekFront() { mPos = 0; }
    // 0 to the length inclusive, else throws.
    void Seek(int pos);
    void Skip(int n);
    // Drops the rest of a partly read bit byte.
    void AlignToByte() { mBitIndex = 8; }

    uint8_t ReadByte();
    // Zero-extended: FF FF reads 65535.
    uint16_t ReadShort();
    uint16_t ReadShortBigEndian();
    uint32_t ReadLong();
    uint32_t ReadLongBigEndian();
    // Low word then high word, each little-endian.
    uint64_t ReadInt64();
    float ReadFloat();
    // u16 byte count, then the bytes. The destination is replaced.
    void ReadString(std::string& out);
    // n bytes without a length.
    void ReadFixedString(std::string& out, int n);
    // Narrow: u16 byte count and the bytes. Wide: u16 0xFFFF, u16 character
    // count, then 16-bit units (the result is wide even when every character
    // is below 256).
    void ReadLarkString(LarkString& out);
    // One byte below 0xFF; else u16 unless that is 0xFFFF; else u32. The long
    // forms are accepted for any value.
    uint32_t ReadVarCount();
    void ReadBytes(void* dest, int n);
    bool ReadBool();
    // n bits from 0 to 32, least significant first.
    uint32_t ReadNumBits(int n);

    const uint8_t* GetData() const { return mData; }
    int GetLength() const { return mLength; }
    int GetPos() const { return mPos; }
    int GetBytesLeft() const { return mLength - mPos; }
    // Bits of the current bit byte that are still unread (0 to 7).
    int GetPendingBits() const { return 8 - mBitIndex; }

private:
    // Past-end check of n bytes from offset bytes after the position.
    void EnsureAvailableAt(int offset, int n) const;
    uint16_t PeekShort(int offset) const;
    uint32_t PeekLong(int offset) const;

    int mBitIndex;      // bits already taken from mBitByte; 8 = none pending
    uint8_t mBitByte;
    const uint8_t* mData;
    int mLength;        // bytes in the block
    bool mOwnsData;
    int mPos;           // next byte to read, 0..mLength
};

}
