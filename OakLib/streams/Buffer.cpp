/*
 * Implements a growable bit stream: a byte vector written at a write position and read at a
 * separate read position, bit 0 of each byte first. Whole bytes appended at a byte-aligned end go
 * straight into the vector; any other write goes bit by bit and overwrites in place. Multi-byte
 * numbers are little-endian and strings carry a 16-bit length. Reads past the data give zeros
 * instead of failing. The same bytes can be hashed, checksummed, decoded as UTF-8, or turned into
 * and back from text made of a hex bit count and 6-bit characters.
 */
#include "streams/Buffer.h"

#include "text/AsciiChar.h"
#include "core/CRC32.h"
#include "text/LarkString.h"
#include "streams/MD5.h"
#include "core/OakException.h"
#include "text/UTF8.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

namespace Lark
{

namespace
{

const char* const kStringTooLong = "Buffer: string too long.";

const char kWebAlphabet[] = ".-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A web-string character's 6-bit value: '+' also stands for 0, and any
// character outside the alphabet for a group of all 1 bits.
uint32_t WebCharValue(char c)
{
    if (c == '+')
        return 0;
    // strchr would match the terminating zero for c == 0, so a zero byte is kept apart and maps to
    // 63 like any other unknown character.
    const char* found = c ? std::strchr(kWebAlphabet, c) : nullptr;
    return found ? uint32_t(found - kWebAlphabet) : 63;
}

uint32_t HexDigitValue(char c)
{
    const int value = AsciiHexValue(AsciiCode(c));
    return value < 0 ? 0 : uint32_t(value);  // any other character counts as 0
}

}

Buffer::Buffer()
    : mBitSize(0), mReadBitPos(0), mWriteBitPos(0)
{
}

Buffer::~Buffer() = default;

bool Buffer::HasRoomFor(int64_t bits) const
{
    // The sum is done in 64 bits so a large count cannot overflow; when the check fails, callers
    // drop the whole write instead of cutting it.
    bool room = int64_t(mWriteBitPos) + bits <= int64_t(kMaxBytes) * 8;
    assert(room && "Buffer: data would pass kMaxBytes");
    return room;
}

bool Buffer::GetBit(int64_t bitPos) const
{
    if (bitPos < 0 || bitPos >= VectorBits())
        return false;
    // Bit 0 is the lowest bit of byte 0: position 10 is bit 2 of byte 1.
    return (mData[size_t(bitPos >> 3)] >> (bitPos & 7)) & 1;
}

void Buffer::WriteBit(bool bit)
{
    size_t index = size_t(mWriteBitPos) >> 3;
    // A write past the end grows the vector with zero bytes; a write inside the data changes only
    // the one bit.
    if (index >= mData.size())
        mData.resize(index + 1, 0);
    uint8_t mask = uint8_t(1u << (mWriteBitPos & 7));
    if (bit)
        mData[index] |= mask;
    else
        mData[index] &= uint8_t(~mask);
    ++mWriteBitPos;
    // mBitSize keeps the furthest position written.
    mBitSize = std::max(mBitSize, mWriteBitPos);
}

void Buffer::WriteNumBits(uint32_t value, int numBits)
{
    assert(numBits >= 0 && numBits <= 32 && "Buffer::WriteNumBits: 0 to 32 bits");
    numBits = std::clamp(numBits, 0, 32);
    if (!HasRoomFor(numBits))
        return;
    for (int i = 0; i < numBits; ++i)
        WriteBit((value >> i) & 1);
}

void Buffer::WriteByte(uint8_t value)
{
    // The fast path needs the write position on a byte boundary exactly at the vector's end;
    // mid-byte or inside the data, the byte goes through bit writes.
    bool appendsWholeByte = (mWriteBitPos & 7) == 0 && size_t(mWriteBitPos >> 3) == mData.size();
    if (!appendsWholeByte)
    {
        WriteNumBits(value, 8);
        return;
    }
    if (!HasRoomFor(8))
        return;
    mData.push_back(value);
    mWriteBitPos += 8;
    mBitSize = std::max(mBitSize, mWriteBitPos);
}

void Buffer::WriteBoolean(bool flag)
{
    WriteByte(flag ? 1 : 0);
}

void Buffer::WriteShort(int16_t value)
{
    uint16_t v = uint16_t(value);
    WriteByte(uint8_t(v));
    WriteByte(uint8_t(v >> 8));
}

void Buffer::WriteLong(int32_t value)
{
    uint32_t v = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        WriteByte(uint8_t(v >> shift));
}

void Buffer::WriteString(const std::string& text)
{
    if (text.size() > size_t(kMaxStringLength))
        ThrowOakException(kStringTooLong);
    WriteShort(int16_t(text.size()));
    WriteBytes(text.data(), text.size());
}

void Buffer::AlignWriteToByte()
{
    // Rounds up to a multiple of 8: position 13 becomes 16, and 16 stays.
    int32_t aligned = (mWriteBitPos + 7) & ~7;
    if (aligned == mWriteBitPos)
        return;
    // The rest of the partly written byte stays as it is (0 when appending).
    mWriteBitPos = aligned;
    mBitSize = std::max(mBitSize, mWriteBitPos);
    if (size_t(mWriteBitPos >> 3) > mData.size())
        mData.resize(size_t(mWriteBitPos >> 3), 0);
}

void Buffer::WriteUTF8String(const LarkString& text)
{
    if (text.Length() > kMaxStringLength)
        ThrowOakException(kStringTooLong);
    // The length written is the LarkString's Length, not the UTF-8 byte count; ReadUTF8String
    // passes it to DecodeUTF8Into as its limit.
    AlignWriteToByte();
    WriteShort(int16_t(text.Length()));
    std::string utf8 = ToStorableUTF8(text);
    WriteBytes(utf8.data(), utf8.size());
}

void Buffer::WriteLine(const std::string& text)
{
    WriteBytes(text.data(), text.size());
    WriteByte(0x0D);
    WriteByte(0x0A);
}

void Buffer::WriteBytes(const void* data, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bool appends = (mWriteBitPos & 7) == 0 && size_t(mWriteBitPos >> 3) == mData.size();
    if (!appends)
    {
        for (size_t i = 0; i < count; ++i)
            WriteByte(p[i]);
        return;
    }
    // An empty write returns here without touching either position.
    if (count == 0 || !HasRoomFor(int64_t(count) * 8))
        return;
    mData.insert(mData.end(), p, p + count);
    mWriteBitPos += int32_t(count * 8);
    mBitSize = std::max(mBitSize, mWriteBitPos);
}

void Buffer::WriteBuffer(const std::vector<uint8_t>& bytes)
{
    // A 32-bit byte count precedes the bytes, unlike the 16-bit length of strings.
    WriteLong(int32_t(uint32_t(bytes.size())));
    WriteBytes(bytes.data(), bytes.size());
}

int32_t Buffer::ReadNumBits(int numBits, bool signExtend)
{
    assert(numBits >= 0 && numBits <= 32 && "Buffer::ReadNumBits: 0 to 32 bits");
    numBits = std::clamp(numBits, 0, 32);
    uint32_t value = 0;
    bool lastBit = false;
    for (int i = 0; i < numBits && mReadBitPos < VectorBits(); ++i)
    {
        lastBit = GetBit(mReadBitPos++);
        if (lastBit)
            value |= 1u << i;
    }
    // Sign extension copies the last bit read: the 3 bits 1, 0, 1 give 5, extended to -3.
    if (signExtend && lastBit && numBits < 32)
        value |= ~0u << numBits;
    return int32_t(value);
}

uint8_t Buffer::ReadByte()
{
    // A byte that does not fit whole reads as 0 and leaves the position where it was.
    if (int64_t(mReadBitPos) + 8 > VectorBits())
        return 0;
    size_t index = size_t(mReadBitPos) >> 3;
    int shift = mReadBitPos & 7;
    uint32_t value = mData[index];
    // At a bit offset the byte spans two stored bytes: offset 3 takes the top 5 bits of the first
    // and the low 3 bits of the next.
    if (shift != 0)
        value = (value >> shift) | (uint32_t(mData[index + 1]) << (8 - shift));
    mReadBitPos += 8;
    return uint8_t(value);
}

bool Buffer::ReadBoolean()
{
    return ReadByte() != 0;
}

int16_t Buffer::ReadShort()
{
    uint32_t low = ReadByte();
    uint32_t high = ReadByte();
    return int16_t(uint16_t(low | (high << 8)));
}

int32_t Buffer::ReadLong()
{
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8)
        value |= uint32_t(ReadByte()) << shift;
    return int32_t(value);
}

std::string Buffer::ReadString()
{
    int length = ReadShort();
    // The length is read signed, so a stored length above 32767 gives an empty string and leaves
    // its bytes unread.
    if (length <= 0)
        return std::string();
    std::string text(size_t(length), '\0');
    ReadBytes(&text[0], text.size());
    return text;
}

void Buffer::AlignReadToByte()
{
    mReadBitPos = (mReadBitPos + 7) & ~7;
}

LarkString Buffer::ReadUTF8String()
{
    AlignReadToByte();
    int count = ReadShort();
    LarkString text;
    if (count <= 0)
        return text;
    // Decoding works directly on the stored bytes from the aligned position; the position then
    // moves by the bytes DecodeUTF8Into reports as used.
    size_t start = size_t(mReadBitPos) >> 3;
    size_t end = std::min(mData.size(), size_t(GetDataLen()));
    if (start >= end)
        return text;
    text.Reserve(int(std::min<size_t>(size_t(count), end - start)));
    size_t used = DecodeUTF8Into(text, mData.data() + start, end - start, count, false);
    mReadBitPos += int32_t(used * 8);
    return text;
}

std::string Buffer::ReadLine()
{
    std::string line;
    for (;;)
    {
        uint8_t c = ReadByte();
        // A zero byte or LF ends the line and CR is dropped, so CR LF and a bare LF both end it;
        // reading past the data returns 0 and ends it too.
        if (c == 0 || c == 0x0A)
            return line;
        if (c != 0x0D)
            line += char(c);
    }
}

void Buffer::ReadBytes(void* dest, size_t count)
{
    uint8_t* out = static_cast<uint8_t*>(dest);
    // Mid-byte reads go one byte at a time through ReadByte. Aligned reads copy in one block, fill
    // anything past the data with zeros and advance only by the bytes that existed.
    if ((mReadBitPos & 7) != 0)
    {
        for (size_t i = 0; i < count; ++i)
            out[i] = ReadByte();
        return;
    }
    size_t start = size_t(mReadBitPos) >> 3;
    size_t available = start < mData.size() ? mData.size() - start : 0;
    size_t n = std::min(count, available);
    if (n != 0)
        std::memcpy(out, mData.data() + start, n);
    std::memset(out + n, 0, count - n);
    mReadBitPos += int32_t(n * 8);
}

void Buffer::ReadBuffer(std::vector<uint8_t>& bytes)
{
    bytes.clear();
    uint32_t size = uint32_t(ReadLong());
    // The stored count is capped by the bytes left, so a count larger than the data cannot demand
    // a larger allocation.
    int64_t remaining = (VectorBits() - mReadBitPos) / 8;
    size_t n = size_t(std::min<int64_t>(size, std::max<int64_t>(remaining, 0)));
    bytes.resize(n);
    if (n != 0)
        ReadBytes(bytes.data(), n);
}

void Buffer::Clear()
{
    mData.clear();
    mBitSize = 0;
    mReadBitPos = 0;
    mWriteBitPos = 0;
}

void Buffer::SetReadBitPos(int32_t bitPos)
{
    // Clamping keeps the read position between 0 and the end of the vector.
    mReadBitPos = int32_t(std::clamp<int64_t>(bitPos, 0, VectorBits()));
}

void Buffer::SetDataBytes(const void* data, size_t count)
{
    // Replaces the data and its size and leaves the read and write positions as they were.
    if (count > kMaxBytes)
        ThrowOakException("Data of %zu bytes is too large for a buffer (at most %zu)", count, kMaxBytes);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    mData.assign(p, p + count);
    mBitSize = int32_t(count * 8);
}

void Buffer::SetData(const std::vector<uint8_t>& bytes)
{
    SetDataBytes(bytes.data(), bytes.size());
}

const uint8_t* Buffer::GetDataPtr() const
{
    // Empty data gives null instead of a pointer into an empty vector.
    return mData.empty() ? nullptr : mData.data();
}

LarkString Buffer::UTF8ToLarkString() const
{
    LarkString text;
    size_t count = std::min(mData.size(), size_t(GetDataLen()));
    if (count == 0)
        return text;
    text.Reserve(int(count));
    DecodeUTF8Into(text, mData.data(), count, int(kMaxBytes), true);
    return text;
}

Buffer Buffer::GetKeyedDigest() const
{
    Buffer digest;
    size_t count = std::min(mData.size(), size_t(GetDataLen()));
    // An empty buffer gives an empty digest instead of the digest of no bytes.
    if (count == 0)
        return digest;
    uint8_t out[kMd5DigestSize];
    HmacMd5BuiltInKey(mData.data(), count, out);
    digest.WriteBytes(out, sizeof(out));
    return digest;
}

uint32_t Buffer::GetCheckSum(uint32_t start) const
{
    size_t count = std::min(mData.size(), size_t(GetDataLen()));
    return UpdateCRC32(start, mData.data(), count);
}

std::string Buffer::ToWebString() const
{
    char header[9];
    // The header is the write position in bits as 8 hex digits, then one character for every 6
    // bits: 13 bits give 0000000D and 3 characters, the last carrying one bit.
    std::snprintf(header, sizeof(header), "%08X", unsigned(mWriteBitPos));
    std::string text(header);
    text.reserve(8 + size_t(mWriteBitPos) / 6 + 1);
    for (int64_t pos = 0; pos < mWriteBitPos; pos += 6)
    {
        uint32_t group = 0;
        for (int i = 0; i < 6 && pos + i < mWriteBitPos; ++i)
            group |= uint32_t(GetBit(pos + i)) << i;
        text += kWebAlphabet[group];
    }
    return text;
}

bool Buffer::FromWebString(const std::string& text)
{
    Clear();
    if (text.size() < 8)
        return false;
    uint32_t bitCount = 0;
    for (int i = 0; i < 8; ++i)
        bitCount = (bitCount << 4) | HexDigitValue(text[size_t(i)]);
    uint64_t groups = (uint64_t(bitCount) + 5) / 6;
    // Refuses a bit count above kMaxBytes bytes, or text too short for the bitCount / 6 characters
    // rounded up; characters beyond those are ignored.
    if (bitCount > kMaxBytes * 8 || text.size() - 8 < groups)
        return false;
    for (uint64_t g = 0; g < groups; ++g)
    {
        // The last group writes only the bits left: 13 bits are written as 6, 6 and 1.
        uint32_t remaining = bitCount - uint32_t(g * 6);
        WriteNumBits(WebCharValue(text[size_t(8 + g)]), int(std::min<uint32_t>(remaining, 6)));
    }
    mReadBitPos = 0;
    return true;
}

int GetBitsRequired(int32_t value, bool withSign)
{
    // A negative value is measured by its complement: -5 counts as 4, which needs 3 bits, or 4
    // with the sign; 0 and -1 need none.
    uint64_t x = value >= 0 ? uint64_t(value) : uint64_t(-(int64_t(value)) - 1);
    int bits = 0;
    while (bits < 63 && x >= (uint64_t(1) << bits))
        ++bits;
    return bits + (withSign ? 1 : 0);
}

bool StoredVersion(const Buffer& bytes, int32_t& version)
{
    // Reads the first four bytes as a little-endian 32-bit value, the layout WriteLong uses.
    if (bytes.GetDataLen() < 4)
        return false;
    const uint8_t* d = bytes.GetDataPtr();
    version = int32_t(uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24);
    return true;
}

}
