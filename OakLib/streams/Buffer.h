#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class LarkString;

// A growable byte vector written and read bit by bit. Bit i is bit (i mod 8)
// of byte i / 8, least significant bit first; multi-byte values are stored low
// byte first and may start at any bit position (a byte written at bit 3
// straddles two bytes). This packing is the buffer's own and differs from the
// byte streams.
//
// Reads never fail and never touch memory outside the data: past the end
// ReadByte gives 0 (and so do the reads built on it) and ReadNumBits gives
// the bits it could read. Demo streams, whole files and the signature check
// go through this class.
class Buffer
{
public:
    // The most bytes a buffer holds, so that every bit position fits an int32.
    static constexpr size_t kMaxBytes = 0x0FFFFFFF;
    // Strings stored with a 16-bit length hold at most this many bytes or
    // characters.
    static constexpr int kMaxStringLength = 32767;

    Buffer();
    Buffer(const Buffer& other) = default;
    Buffer& operator=(const Buffer& other) = default;
    virtual ~Buffer();

    // Writing appends at the write position.
    // The low numBits (0..32) of value, least significant first.
    void WriteNumBits(uint32_t value, int numBits);
    void WriteByte(uint8_t value);
    // One byte, 0 or 1.
    void WriteBoolean(bool flag);
    void WriteShort(int16_t value);
    void WriteLong(int32_t value);
    // A 16-bit length, then the bytes. A text longer than kMaxStringLength
    // bytes throws OakException and writes nothing, as the byte streams do:
    // its length does not fit the field.
    void WriteString(const std::string& text);
    // Moves the write position to the next byte boundary, then a 16-bit
    // character count and each character in UTF-8. Surrogate pairs are stored
    // as one 4-byte sequence; characters that UTF-8 cannot carry (a lone
    // surrogate, 0xFFFE, 0xFFFF) are stored as U+FFFD. A text longer than
    // kMaxStringLength characters throws OakException and writes nothing.
    void WriteUTF8String(const LarkString& text);
    // The bytes, then CR LF.
    void WriteLine(const std::string& text);
    void WriteBytes(const void* data, size_t count);
    // A 32-bit size, then the bytes.
    void WriteBuffer(const std::vector<uint8_t>& bytes);

    // Reading starts at the read position.
    // Up to numBits (0..32) bits, least significant first, fewer at the end
    // of the data. With signExtend, a last bit of 1 sets bits numBits..31.
    int32_t ReadNumBits(int numBits, bool signExtend);
    // 8 bits from any position; 0, without moving, when fewer than 8 remain.
    uint8_t ReadByte();
    bool ReadBoolean();
    int16_t ReadShort();
    int32_t ReadLong();
    // A negative length gives "".
    std::string ReadString();
    // Moves the read position to the next byte boundary, reads the character
    // count, then decodes up to that many characters, stopping at the first
    // invalid UTF-8 sequence or the end of the data. The read position ends
    // after the decoded bytes.
    LarkString ReadUTF8String();
    // Bytes up to a 0 byte or LF (neither kept); CR bytes are dropped.
    std::string ReadLine();
    // count bytes, 0 for each byte past the end.
    void ReadBytes(void* dest, size_t count);
    // A 32-bit size, then that many bytes, but never more than the data still
    // holds: a damaged size cannot make it allocate beyond the data.
    void ReadBuffer(std::vector<uint8_t>& bytes);

    void Clear();
    void SeekFront() { mReadBitPos = 0; }
    bool AtEnd() const { return mReadBitPos >= mBitSize; }
    bool IsPastEnd() const { return mReadBitPos > mBitSize; }
    int32_t GetReadBitPos() const { return mReadBitPos; }
    // For callers that save and restore the read position; clamped to the data.
    void SetReadBitPos(int32_t bitPos);

    // Replace the bytes (bit size = 8 x count) without moving the read and
    // write positions: clear first. More than kMaxBytes is bad data and throws
    // OakException.
    void SetDataBytes(const void* data, size_t count);
    void SetData(const std::vector<uint8_t>& bytes);
    // Null when empty.
    const uint8_t* GetDataPtr() const;
    int32_t GetDataLen() const { return int32_t((int64_t(mBitSize) + 7) / 8); }
    int32_t GetDataLenBits() const { return mBitSize; }

    // The whole data decoded as UTF-8: a byte-order mark at the start is
    // dropped and decoding stops at the first invalid sequence.
    LarkString UTF8ToLarkString() const;
    // The 16-byte keyed digest (HmacMd5BuiltInKey) of the bytes, empty when
    // there are none.
    Buffer GetKeyedDigest() const;
    // UpdateCRC32 over the bytes, continuing from start.
    uint32_t GetCheckSum(uint32_t start) const;

    // Text form: the bit count in 8 upper-case hex digits, then one character
    // per 6 bits from the alphabet ".-0-9A-Za-z".
    std::string ToWebString() const;
    // Replaces the contents with those of a text form and rewinds the read
    // position. Returns false, leaving the buffer empty, when the text is too
    // short for the bit count it announces.
    bool FromWebString(const std::string& text);

private:
    int64_t VectorBits() const { return int64_t(mData.size()) * 8; }
    bool GetBit(int64_t bitPos) const;
    void WriteBit(bool bit);
    bool HasRoomFor(int64_t bits) const;
    void AlignWriteToByte();
    void AlignReadToByte();

    std::vector<uint8_t> mData;
    int32_t mBitSize;      // valid bits; the byte length is (mBitSize + 7) / 8
    int32_t mReadBitPos;   // next bit to read
    int32_t mWriteBitPos;  // next bit to write; equals mBitSize after appending
};

// Bits needed to hold value: the smallest c with x < 2^c, where x is value
// (or -value - 1 when negative); 0 for x = 0; plus one for a sign bit.
int GetBitsRequired(int32_t value, bool withSign);

// The version field at the front of a stored file (little-endian int32);
// false when the bytes are too short to hold one.
bool StoredVersion(const Buffer& bytes, int32_t& version);

}
