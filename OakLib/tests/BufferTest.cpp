/*
 * Checks Buffer, a bit-level store with a write length and a separate read position, through round
 * trips and exact byte layouts. Values are packed least significant bit first, and bytes, shorts,
 * longs and plain strings may start at any bit, while the UTF-8 string form starts on the next
 * byte. Reads past the data give zeros instead of throwing; overlong writes throw OakException and
 * leave the buffer as it was. Later tests cover the strict UTF-8 decoder, the hex-headed
 * web-string form, keyed digests, checksums and GetBitsRequired.
 */
#include "streams/Buffer.h"

#include "core/CRC32.h"
#include "text/LarkString.h"
#include "streams/MD5.h"
#include "core/OakException.h"
#include "text/UTF8.h"

#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

using Bytes = std::vector<uint8_t>;

// An empty buffer has a null data pointer, so this returns an empty vector for it instead of
// building a range from null.
Bytes Contents(const Buffer& b)
{
    const uint8_t* p = b.GetDataPtr();
    return p ? Bytes(p, p + b.GetDataLen()) : Bytes();
}

Buffer FromBytes(const Bytes& bytes)
{
    Buffer b;
    b.SetData(bytes);
    return b;
}

// Appends code values one by one, which lets tests place lone surrogates and other values that
// UTF-8 cannot carry.
LarkString Wide(std::initializer_list<uint32_t> chars)
{
    LarkString s;
    for (uint32_t c : chars)
        s.AppendChar(c);
    return s;
}

std::vector<uint32_t> Chars(const LarkString& s)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < s.Length(); ++i)
        out.push_back(s.CharAt(i));
    return out;
}

}

TEST(Buffer, PacksBitsLeastSignificantFirst)
{
    Buffer b;
    b.WriteNumBits(5, 3);
    b.WriteByte(0xFF);
    // Trace: 5 in 3 bits puts 101 in bits 0-2 of byte 0; 0xFF then fills bits 3-7, giving 11111101
    // = 0xFD, and bits 0-2 of byte 1, giving 0x07, 11 bits in all.
    EXPECT_EQ(Contents(b), (Bytes{ 0xFD, 0x07 }));
    EXPECT_EQ(b.GetDataLenBits(), 11);
    EXPECT_EQ(b.GetDataLen(), 2);

    EXPECT_EQ(b.ReadNumBits(3, false), 5);
    EXPECT_EQ(b.ReadByte(), 0xFF);  // straddles both bytes
    EXPECT_TRUE(b.AtEnd());
    EXPECT_FALSE(b.IsPastEnd());

    // Fewer than 8 bits left in the bytes: 0, and the position stays.
    EXPECT_EQ(b.GetReadBitPos(), 11);
    EXPECT_EQ(b.ReadByte(), 0);
    EXPECT_EQ(b.GetReadBitPos(), 11);
    // Bit reads stop at the end of the bytes, not at the bit size.
    EXPECT_EQ(b.ReadNumBits(8, false), 0);
    // The bytes hold 16 bits, so the read goes from 11 to 16, beyond the 11-bit length, which
    // IsPastEnd then reports.
    EXPECT_EQ(b.GetReadBitPos(), 16);
    EXPECT_TRUE(b.IsPastEnd());
}

TEST(Buffer, ReadNumBitsSignExtension)
{
    struct Case { uint32_t value; int bits; bool signExtend; int32_t expected; };
    // With signExtend the top bit of the field fills every higher bit, so 101 in 3 bits becomes
    // -3; a 0-bit field reads as 0 whatever value was given.
    const Case cases[] = {
        { 0x5, 3, true, -3 },            // 101 -> ...11111101
        { 0x3, 3, true, 3 },             // top bit 0: unchanged
        { 0x5, 3, false, 5 },
        { 0x1, 1, true, -1 },
        { 0xFFFFFFFF, 32, true, -1 },
        { 0x80000000, 32, false, INT32_MIN },
        { 0x1234, 0, true, 0 },
    };
    for (const Case& c : cases)
    {
        Buffer b;
        b.WriteNumBits(c.value, c.bits);
        EXPECT_EQ(b.ReadNumBits(c.bits, c.signExtend), c.expected) << c.value << "/" << c.bits;
    }

    // Stopping early at the end: the last bit read decides the extension.
    Buffer b = FromBytes({ 0x80 });
    b.ReadNumBits(4, false);
    // Only the high nibble 1000 is left, giving 8; the six missing bits read as 0, and bits 10 to
    // 31 copy the last bit read, 1, so the result is 0xFFFFFC08 and not 0xFFFFFFF8.
    EXPECT_EQ(b.ReadNumBits(10, true), int32_t(0xFFFFFC08));
}

TEST(Buffer, FieldsRoundTripAtAnyBitPosition)
{
    for (int offset = 0; offset < 8; ++offset)
    {
        Buffer b;
        b.WriteNumBits(0x2A, offset);
        b.WriteByte(0x9C);
        b.WriteBoolean(true);
        b.WriteShort(-2);
        b.WriteLong(int32_t(0x89ABCDEF));
        b.WriteString("hello");
        b.WriteLine("line one");
        b.WriteBytes("\x01\x00\x7F", 3);
        b.WriteBuffer({ 9, 8, 7 });
        b.WriteNumBits(0x1FFFF, 17);

        SCOPED_TRACE(offset);
        // Only the low offset bits of 0x2A were stored; at offset 0 the mask is 0 and the read
        // gives 0.
        EXPECT_EQ(b.ReadNumBits(offset, false), int32_t(0x2A & ((1u << offset) - 1)));
        EXPECT_EQ(b.ReadByte(), 0x9C);
        EXPECT_TRUE(b.ReadBoolean());
        EXPECT_EQ(b.ReadShort(), -2);
        EXPECT_EQ(uint32_t(b.ReadLong()), 0x89ABCDEFu);
        EXPECT_EQ(b.ReadString(), "hello");
        EXPECT_EQ(b.ReadLine(), "line one");
        uint8_t three[3];
        b.ReadBytes(three, 3);
        EXPECT_EQ(Bytes(three, three + 3), (Bytes{ 1, 0, 0x7F }));
        Bytes inner{ 1 };
        // The prefilled element must be replaced by the stored bytes, not kept in front of them.
        b.ReadBuffer(inner);
        EXPECT_EQ(inner, (Bytes{ 9, 8, 7 }));
        EXPECT_EQ(b.ReadNumBits(17, false), 0x1FFFF);
        EXPECT_TRUE(b.AtEnd());
    }
}

TEST(Buffer, KnownByteLayouts)
{
    Buffer b;
    b.WriteShort(0x1234);
    b.WriteLong(0x01020304);
    b.WriteString("ab");
    b.WriteLine("x");
    b.WriteBuffer({ 0xEE });
    // Shorts and longs are little-endian, strings are a 2-byte length then the bytes, lines are
    // the text then CR LF, and buffers are a 4-byte length then the bytes.
    EXPECT_EQ(Contents(b), (Bytes{ 0x34, 0x12, 4, 3, 2, 1, 2, 0, 'a', 'b', 'x', 0x0D, 0x0A,
                                   1, 0, 0, 0, 0xEE }));
}

TEST(Buffer, ReadsPastTheEndGiveZeros)
{
    // An empty buffer holds no block, yet every read below returns a zero value and the position
    // stays at 0.
    Buffer empty;
    EXPECT_EQ(empty.GetDataPtr(), nullptr);
    EXPECT_EQ(empty.ReadLong(), 0);
    EXPECT_EQ(empty.ReadShort(), 0);
    EXPECT_FALSE(empty.ReadBoolean());
    EXPECT_EQ(empty.ReadString(), "");
    EXPECT_EQ(empty.ReadLine(), "");
    EXPECT_TRUE(empty.ReadUTF8String().IsEmpty());
    EXPECT_EQ(empty.ReadNumBits(32, true), 0);
    EXPECT_EQ(empty.GetReadBitPos(), 0);

    // A length that runs past the data reads the bytes there, then zeros.
    Buffer b = FromBytes({ 5, 0, 'a', 'b' });
    // Length 5 with only 'a' and 'b' behind it: the result still has length 5, ending in three
    // zero bytes.
    EXPECT_EQ(b.ReadString(), std::string("ab\0\0\0", 5));

    Buffer c = FromBytes({ 'x', 'y' });
    uint8_t out[4] = { 9, 9, 9, 9 };
    c.ReadBytes(out, 4);
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{ 'x', 'y', 0, 0 }));

    // A lone CR is dropped without ending the line, so this line runs to the end of the data; a
    // zero byte or LF ends a line, and the next read starts after it.
    Buffer line = FromBytes({ 'a', 0x0D, 'b' });
    EXPECT_EQ(line.ReadLine(), "ab");
    Buffer zero = FromBytes({ 'a', 0, 'b', 0x0A });
    EXPECT_EQ(zero.ReadLine(), "a");
    EXPECT_EQ(zero.ReadLine(), "b");
}

TEST(Buffer, DamagedBufferSizeReadsOnlyWhatIsThere)
{
    // The 4-byte length 0xFFFFFFFF runs far past the data, so ReadBuffer takes the 3 bytes present
    // and replaces the old {7, 7}.
    Buffer b = FromBytes({ 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3 });
    Bytes out{ 7, 7 };
    b.ReadBuffer(out);
    EXPECT_EQ(out, (Bytes{ 1, 2, 3 }));
    EXPECT_TRUE(b.AtEnd());
}

TEST(Buffer, OverlongStringsAreRefusedAndWriteNothing)
{
    // 32767 is the longest length these forms accept; one more is refused.
    const std::string longest(32767, 'q');
    const LarkString longestText(std::string(32767, 'w'));

    Buffer b;
    b.WriteNumBits(1, 3); // an unaligned position, which the UTF-8 form would align
    b.WriteString(longest);
    b.WriteUTF8String(longestText);
    const Bytes before = Contents(b);
    const int32_t bitsBefore = b.GetDataLenBits();

    // Each refused write must leave the bit length and the bytes as they were, which the reads
    // after it then confirm.
    EXPECT_EQ(MessageOf([&] { b.WriteString(std::string(32768, 'q')); }), "Buffer: string too long.");
    EXPECT_EQ(MessageOf([&] { b.WriteUTF8String(LarkString(std::string(40000, 'w'))); }),
              "Buffer: string too long.");
    // 32768 characters, one more than the longest accepted string.
    LarkString widePastTheField;
    widePastTheField.MakeWide(0);
    for (int i = 0; i < 32768; ++i)
        widePastTheField.AppendChar(0x20ACu);
    EXPECT_EQ(MessageOf([&] { b.WriteUTF8String(widePastTheField); }), "Buffer: string too long.");
    EXPECT_EQ(b.GetDataLenBits(), bitsBefore);
    EXPECT_EQ(Contents(b), before);

    b.WriteLong(77);
    EXPECT_EQ(b.ReadNumBits(3, false), 1);
    EXPECT_EQ(b.ReadString(), longest);
    EXPECT_EQ(b.ReadUTF8String(), longestText);
    EXPECT_EQ(b.ReadLong(), 77);
    EXPECT_TRUE(b.AtEnd());

    // The length bytes 00 80 read as -32768, a negative length, which gives an empty string.
    Buffer negative = FromBytes({ 0x00, 0x80, 'a' });
    EXPECT_EQ(negative.ReadString(), "");
}

TEST(Buffer, UTF8StringLayout)
{
    Buffer b;
    b.WriteUTF8String(Wide({ 0xE9 }));
    // A 2-byte character count of 1, then the UTF-8 bytes C3 A9.
    EXPECT_EQ(Contents(b), (Bytes{ 0x01, 0x00, 0xC3, 0xA9 }));

    // The string starts on the next byte boundary; the skipped bits stay 0.
    Buffer c;
    c.WriteNumBits(1, 1);
    c.WriteUTF8String(Wide({ 'A', 0x20AC }));
    // Byte 0 holds the single bit; the count starts at byte 1 and is 2, counting characters, while
    // 4 UTF-8 bytes follow it.
    EXPECT_EQ(Contents(c), (Bytes{ 0x01, 0x02, 0x00, 0x41, 0xE2, 0x82, 0xAC }));
    EXPECT_EQ(c.ReadNumBits(1, false), 1);
    EXPECT_EQ(Chars(c.ReadUTF8String()), (std::vector<uint32_t>{ 'A', 0x20AC }));
}

TEST(Buffer, UTF8StringRoundTripKeepsEveryCharacter)
{
    struct Case { LarkString written; std::vector<uint32_t> readBack; };
    const Case cases[] = {
        { LarkString("plain"), { 'p', 'l', 'a', 'i', 'n' } },
        { Wide({ 'a', 0xE9, 0x7FF, 0x800, 0xFFFD, 'z' }), { 'a', 0xE9, 0x7FF, 0x800, 0xFFFD, 'z' } },
        // A surrogate pair is one 4-byte sequence and comes back as the pair.
        { Wide({ 'x', 0xD83D, 0xDE00, 'y' }), { 'x', 0xD83D, 0xDE00, 'y' } },
        // What UTF-8 cannot carry is replaced instead of cutting the string.
        { Wide({ 'a', 0xD800, 'b', 0xDC00, 0xFFFF, 'c' }), { 'a', 0xFFFD, 'b', 0xFFFD, 0xFFFD, 'c' } },
        { LarkString(), {} },
    };
    for (const Case& c : cases)
    {
        Buffer b;
        // Two bits in front force the alignment, and the long behind checks that the reader stops
        // exactly at the end of the string.
        b.WriteNumBits(3, 2);
        b.WriteUTF8String(c.written);
        b.WriteLong(-5);
        b.ReadNumBits(2, false);
        EXPECT_EQ(Chars(b.ReadUTF8String()), c.readBack) << c.written;
        EXPECT_EQ(b.ReadLong(), -5) << c.written;
    }

    Buffer pair;
    pair.WriteUTF8String(Wide({ 0xD83D, 0xDE00 }));
    // The pair counts as 2 characters but is written as one 4-byte sequence.
    EXPECT_EQ(Contents(pair), (Bytes{ 0x02, 0x00, 0xF0, 0x9F, 0x98, 0x80 }));
}

TEST(Buffer, ReadUTF8StringStopsAtInvalidDataAndCount)
{
    // Count 5 but an overlong sequence after two characters.
    Buffer bad = FromBytes({ 5, 0, 'a', 'b', 0xC0, 0x80, 'c' });
    EXPECT_EQ(bad.ReadUTF8String(), LarkString("ab"));
    // Count smaller than the characters present.
    Buffer shorter = FromBytes({ 2, 0, 'a', 'b', 'c' });
    EXPECT_EQ(shorter.ReadUTF8String(), LarkString("ab"));
    EXPECT_EQ(shorter.ReadByte(), 'c');
    // Count larger than the data.
    Buffer cut = FromBytes({ 100, 0, 'a', 0xC3 });
    EXPECT_EQ(cut.ReadUTF8String(), LarkString("a"));
}

TEST(Buffer, DecodeUTF8CharIsStrict)
{
    struct Case { Bytes bytes; int used; uint32_t code; };
    // Forms up to 5 bytes are accepted, as the 0x200000 case shows, while a 6-byte lead is
    // rejected.
    const Case cases[] = {
        { { 0x41 }, 1, 0x41 },
        { { 0x00 }, 1, 0 },
        { { 0xC2, 0x80 }, 2, 0x80 },
        { { 0xC3, 0xA9 }, 2, 0xE9 },
        { { 0xDF, 0xBF }, 2, 0x7FF },
        { { 0xE0, 0xA0, 0x80 }, 3, 0x800 },
        { { 0xE2, 0x82, 0xAC }, 3, 0x20AC },
        { { 0xEF, 0xBF, 0xBD }, 3, 0xFFFD },
        { { 0xF0, 0x90, 0x80, 0x80 }, 4, 0x10000 },
        { { 0xF0, 0x9F, 0x98, 0x80 }, 4, 0x1F600 },
        { { 0xF8, 0x88, 0x80, 0x80, 0x80 }, 5, 0x200000 },
        // Invalid leads.
        { { 0x80 }, 0, 0 },
        { { 0xBF }, 0, 0 },
        { { 0xFC, 0x84, 0x80, 0x80, 0x80, 0x80 }, 0, 0 },
        { { 0xFF }, 0, 0 },
        // Overlong forms.
        { { 0xC0, 0x80 }, 0, 0 },
        { { 0xC1, 0xBF }, 0, 0 },
        { { 0xE0, 0x9F, 0xBF }, 0, 0 },
        { { 0xF0, 0x8F, 0xBF, 0xBF }, 0, 0 },
        { { 0xF8, 0x87, 0xBF, 0xBF, 0xBF }, 0, 0 },
        // Surrogates and non-characters.
        { { 0xED, 0xA0, 0x80 }, 0, 0 },
        { { 0xED, 0xBF, 0xBF }, 0, 0 },
        { { 0xEF, 0xBF, 0xBE }, 0, 0 },
        { { 0xEF, 0xBF, 0xBF }, 0, 0 },
        // Missing or malformed continuation bytes.
        { { 0xC3 }, 0, 0 },
        { { 0xE2, 0x82 }, 0, 0 },
        { { 0xC3, 0x41 }, 0, 0 },
        { { 0xE2, 0xC2, 0xAC }, 0, 0 },
    };
    for (const Case& c : cases)
    {
        const uint8_t* cursor = c.bytes.data();
        uint32_t code = 0xABCD;
        // The result is the number of bytes used, and the cursor moves by that many; 0 means
        // rejected, with the cursor left in place, so code is checked only for accepted cases.
        int used = DecodeUTF8Char(int(c.bytes.size()), cursor, code);
        std::string hex;
        for (uint8_t byte : c.bytes)
            hex += " " + std::to_string(byte);
        EXPECT_EQ(used, c.used) << hex;
        EXPECT_EQ(cursor, c.bytes.data() + used) << hex;
        if (used != 0)
        {
            EXPECT_EQ(code, c.code) << hex;
        }
    }

    // The available count limits the sequence even when more bytes follow.
    const uint8_t euro[] = { 0xE2, 0x82, 0xAC };
    const uint8_t* cursor = euro;
    uint32_t code = 0;
    // The first argument is the count of bytes available: 2 is too few for the 3-byte sequence
    // even though its third byte is there.
    EXPECT_EQ(DecodeUTF8Char(2, cursor, code), 0);
    EXPECT_EQ(DecodeUTF8Char(0, cursor, code), 0);
    EXPECT_EQ(cursor, euro);
}

TEST(Buffer, UTF8ToLarkString)
{
    struct Case { Bytes bytes; std::vector<uint32_t> chars; };
    // A leading byte order mark is dropped; an invalid sequence ends the text; code points above
    // U+FFFF become surrogate pairs; values past U+10FFFF and 5-byte forms become U+FFFD and the
    // text goes on; a cut sequence at the end is dropped.
    const Case cases[] = {
        { { 0xEF, 0xBB, 0xBF, 0x41 }, { 'A' } },
        { { 0x41, 0xC0, 0x80, 0x42 }, { 'A' } },
        { { 0x41, 0xEF, 0xBB, 0xBF }, { 'A', 0xFEFF } },  // only a leading mark is dropped
        { { 0xC3, 0xA9, 0xE2, 0x82, 0xAC }, { 0xE9, 0x20AC } },
        { { 0xF0, 0x9F, 0x98, 0x80, 'k' }, { 0xD83D, 0xDE00, 'k' } },
        { { 0xF4, 0x90, 0x80, 0x80, 'k' }, { 0xFFFD, 'k' } },  // beyond U+10FFFF
        { { 0xF8, 0x88, 0x80, 0x80, 0x80 }, { 0xFFFD } },
        { { 'a', 0xE2, 0x82 }, { 'a' } },
        { {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chars(FromBytes(c.bytes).UTF8ToLarkString()), c.chars) << c.bytes.size();
}

TEST(Buffer, WebStringForm)
{
    Buffer one;
    one.WriteNumBits(1, 1);
    // Eight hex digits give the bit count, then each 6 bits become one character; a single bit of
    // value 1 gives '-'.
    EXPECT_EQ(one.ToWebString(), "00000001-");

    Buffer b;
    b.WriteNumBits(0x3F, 6);
    b.WriteNumBits(0, 6);
    b.WriteNumBits(10, 6);
    b.WriteNumBits(5, 3);
    // 21 bits, 0x15 in hex: 0x3F gives 'z', 0 gives '.', 10 gives '8', and the last 3 bits, 5,
    // give '3'.
    EXPECT_EQ(b.ToWebString(), "00000015z.83");
    b.ReadNumBits(4, false);
    b.ToWebString();
    EXPECT_EQ(b.GetReadBitPos(), 4);  // the read position is kept

    // Round trip of mixed content with a bit count that is no multiple of 6.
    Buffer mixed;
    mixed.WriteNumBits(0x15, 5);
    mixed.WriteString("web form");
    mixed.WriteLong(-123456);
    mixed.WriteUTF8String(Wide({ 0x263A, 'b' }));
    mixed.WriteNumBits(3, 2);
    Buffer back;
    ASSERT_TRUE(back.FromWebString(mixed.ToWebString()));
    EXPECT_EQ(back.GetDataLenBits(), mixed.GetDataLenBits());
    EXPECT_EQ(Contents(back), Contents(mixed));
    EXPECT_EQ(back.ReadNumBits(5, false), 0x15);
    EXPECT_EQ(back.ReadString(), "web form");
    EXPECT_EQ(back.ReadLong(), -123456);
    EXPECT_EQ(Chars(back.ReadUTF8String()), (std::vector<uint32_t>{ 0x263A, 'b' }));
    EXPECT_EQ(back.ReadNumBits(2, false), 3);
}

TEST(Buffer, FromWebStringEdgeCases)
{
    struct Case { const char* text; bool ok; Bytes bytes; int bits; };
    // Each case starts from a buffer that already holds a long; success or failure, the old
    // contents are gone and the read position is 0.
    const Case cases[] = {
        { "0000000", false, {}, 0 },            // shorter than the header
        { "00000000", true, {}, 0 },
        { "0000000c-z", true, { 0xC1, 0x0F }, 12 },   // lower-case hex digits
        { "0000000C+z", true, { 0xC0, 0x0F }, 12 },   // '+' stands for 0
        { "0000000C!.", true, { 0x3F, 0x00 }, 12 },   // unknown character: all 1 bits
        { "00000004zzzz", true, { 0x0F }, 4 },        // extra characters ignored
        { "0000000Cz", false, {}, 0 },          // body too short for the count
        { "FFFFFFFFzz", false, {}, 0 },         // damaged count
        { "0000G00C..", true, { 0x00, 0x00 }, 12 },  // a non-hex digit counts as 0
    };
    for (const Case& c : cases)
    {
        // Trace of the third case: count 12, '-' is 1 and 'z' is 63, so bits 0-5 hold 1 and bits
        // 6-11 are all ones, giving byte 0 = 0xC1 and byte 1 = 0x0F.
        Buffer b;
        b.WriteLong(1);
        EXPECT_EQ(b.FromWebString(c.text), c.ok) << c.text;
        EXPECT_EQ(Contents(b), c.bytes) << c.text;
        EXPECT_EQ(b.GetDataLenBits(), c.bits) << c.text;
        EXPECT_EQ(b.GetReadBitPos(), 0) << c.text;
    }
}

TEST(Buffer, KeyedDigestAndCheckSum)
{
    // An empty buffer gives an empty digest and not one computed over zero bytes.
    EXPECT_EQ(Buffer().GetKeyedDigest().GetDataLen(), 0);

    Buffer b;
    b.WriteBytes("123456789", 9);
    Buffer digest = b.GetKeyedDigest();
    ASSERT_EQ(digest.GetDataLen(), 16);
    uint8_t expected[16];
    // The digest must equal HMAC-MD5 under the built-in key over the same nine bytes.
    HmacMd5BuiltInKey("123456789", 9, expected);
    EXPECT_EQ(Contents(digest), Bytes(expected, expected + 16));

    // The digest follows the key setting.
    SetHmacMd5Key("k", 1);
    EXPECT_NE(Contents(b.GetKeyedDigest()), Contents(digest));
    ResetHmacMd5Key();
    EXPECT_EQ(Contents(b.GetKeyedDigest()), Contents(digest));

    // GetCheckSum gives the same values as UpdateCRC32 over these bytes with the seed as the start
    // value, and an empty buffer returns the seed unchanged.
    EXPECT_EQ(b.GetCheckSum(0), 0x89A1897Fu);
    EXPECT_EQ(b.GetCheckSum(0xFFFFFFFFu), 0x0376E6E7u);
    EXPECT_EQ(Buffer().GetCheckSum(42), 42u);
}

TEST(Buffer, DataAccessorsAndClear)
{
    Buffer b;
    b.WriteNumBits(1, 3);
    b.SetDataBytes("abc", 3);  // positions stay: the caller clears first
    // The earlier 3-bit write is replaced: the length becomes 3 bytes, 24 bits.
    EXPECT_EQ(b.GetDataLenBits(), 24);
    EXPECT_EQ(b.GetReadBitPos(), 0);
    EXPECT_EQ(b.ReadByte(), 'a');

    b.Clear();
    EXPECT_EQ(b.GetDataPtr(), nullptr);
    EXPECT_EQ(b.GetDataLen(), 0);
    EXPECT_TRUE(b.AtEnd());
    b.WriteByte('z');
    EXPECT_EQ(Contents(b), (Bytes{ 'z' }));
    b.SeekFront();
    EXPECT_EQ(b.ReadByte(), 'z');

    // The read position is clamped to the bit length, here 8.
    b.SetReadBitPos(1000);
    EXPECT_EQ(b.GetReadBitPos(), 8);

    const uint8_t byte = 0;
    // A size above kMaxBytes is refused before the data changes, so 'z' stays.
    EXPECT_THROW(b.SetDataBytes(&byte, Buffer::kMaxBytes + 1), OakException);
    EXPECT_EQ(Contents(b), (Bytes{ 'z' }));
}

TEST(Buffer, GetBitsRequired)
{
    struct Case { int32_t value; bool withSign; int bits; };
    // Without sign the count is the bits the value needs, none for 0; with sign one bit more, so 0
    // and -1 need 1 and -129, inside -256..255, needs 9.
    const Case cases[] = {
        { 0, false, 0 }, { 0, true, 1 }, { 1, false, 1 }, { 2, false, 2 }, { 3, false, 2 },
        { 255, false, 8 }, { 256, false, 9 }, { -1, true, 1 }, { -2, true, 2 }, { -129, true, 9 },
        { (1 << 30) - 1, false, 30 }, { -(1 << 30), true, 31 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBitsRequired(c.value, c.withSign), c.bits) << c.value << " " << c.withSign;
}
