/*
 * Tests DataReader over memory blocks: each fixed and variable-length encoding, bit reads that
 * share bytes with byte reads, and the rule that a read needing more than remains throws the
 * past-end OakException without moving the position. Blocks written by DataWriter are read back to
 * check that both sides agree, including a case where they differ when nothing aligns them.
 */
#include "streams/DataReader.h"

#include "streams/DataWriter.h"
#include "text/LarkString.h"
#include "core/OakException.h"

#include "ByteTestHelpers.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

const char* const kPastEnd = "DataReader: attempt to read past end.";

}

TEST(DataReader, ReadsEachEncoding)
{
    // ReadVarCount rule: a byte below 0xFF is the value; 0xFF is followed by a 2-byte
    // little-endian value, and if that is 0xFFFF a 4-byte value follows, so 65535 takes 7 bytes
    // and 16 may also appear in the long form.
    const Bytes bytes = {
        0xAB,                                            // byte
        0xFF, 0xFF,                                      // short, no sign extension
        0x12, 0x34,                                      // short big-endian
        0x78, 0x56, 0x34, 0x12,                          // long
        0x12, 0x34, 0x56, 0x78,                          // long big-endian
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // int64
        0x00, 0x00, 0x20, 0xC0,                          // float -2.5
        0xFE,                                            // varcount 254
        0xFF, 0xFF, 0x00,                                // varcount 255
        0xFF, 0xFE, 0xFF,                                // varcount 65534
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,        // varcount 65535
        0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00,        // varcount 16 in the long form
        0x03, 0x00, 'a', 'b', 'c',                       // string
        'x', 'y',                                        // fixed string
        0x03, 0x00, 0x61, 0x62, 0x63,                    // narrow LarkString
        0xFF, 0xFF, 0x01, 0x00, 0xAC, 0x20,              // wide LarkString U+20AC
        0xFF, 0xFF, 0x01, 0x00, 0x41, 0x00,              // wide LarkString "A", still wide
    };
    DataReader r;
    r.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), false);
    EXPECT_EQ(r.ReadByte(), 0xAB);
    // Shorts come back unsigned, so 0xFFFF is 65535 and not -1.
    EXPECT_EQ(r.ReadShort(), 65535);
    EXPECT_EQ(r.ReadShortBigEndian(), 0x1234);
    EXPECT_EQ(r.ReadLong(), 0x12345678u);
    EXPECT_EQ(r.ReadLongBigEndian(), 0x12345678u);
    // The low 4-byte word comes first.
    EXPECT_EQ(r.ReadInt64(), (uint64_t(2) << 32) | 1);
    EXPECT_EQ(r.ReadFloat(), -2.5f);
    EXPECT_EQ(r.ReadVarCount(), 254u);
    EXPECT_EQ(r.ReadVarCount(), 255u);
    EXPECT_EQ(r.ReadVarCount(), 65534u);
    EXPECT_EQ(r.ReadVarCount(), 65535u);
    EXPECT_EQ(r.ReadVarCount(), 16u);
    std::string s = "old contents";
    // The old contents are replaced, not appended to.
    r.ReadString(s);
    EXPECT_EQ(s, "abc");
    r.ReadFixedString(s, 2);
    EXPECT_EQ(s, "xy");
    LarkString l;
    r.ReadLarkString(l);
    EXPECT_FALSE(l.IsWide());
    EXPECT_EQ(l, "abc");
    // A count of 0xFFFF marks the wide form, a 2-byte count then 2-byte characters, and such a
    // string stays wide even when every character is ASCII.
    r.ReadLarkString(l);
    EXPECT_TRUE(l.IsWide());
    EXPECT_EQ(l.Length(), 1);
    EXPECT_EQ(l.CharAt(0), 0x20ACu);
    r.ReadLarkString(l);
    EXPECT_TRUE(l.IsWide());
    EXPECT_EQ(l, "A");
    EXPECT_EQ(r.GetBytesLeft(), 0);
}

TEST(DataReader, BitsShareBytes)
{
    // T,F,T then a long: the long follows the bit byte without alignment.
    const Bytes bytes = {0x05, 0x07, 0x00, 0x00, 0x00, 0xFF, 0x01};
    DataReader r;
    r.OpenMemory(bytes.data(), static_cast<int>(bytes.size()), false);
    // 0x05 gives the bits 1, 0, 1 from the least significant end.
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadLong(), 7u);
    // Aligning drops the rest of the bit byte 0x05, so the next bool starts a new bit byte at
    // 0xFF: nine true bits across 0xFF and 0x01, then a false one.
    r.AlignToByte();
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(r.ReadBool()) << i;
    EXPECT_FALSE(r.ReadBool());
}

TEST(DataReader, UnalignedRunsContinueInTheFirstBitByte)
{
    // Two runs of bits with a byte between them and no alignment: the writer
    // starts a second bit byte, the reader goes on in the first one.
    DataWriter w;
    // The writer emits bit byte 0x01, then 0x55, then a second bit byte 0x03 for the two later
    // bools.
    w.OpenMemory(8);
    w.WriteBool(true);
    w.WriteByte(0x55);
    w.WriteBool(true);
    w.WriteBool(true);
    w.AlignToByte();
    DataReader r;
    r.OpenMemory(w.GetData(), w.GetLength(), false);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadByte(), 0x55);
    EXPECT_FALSE(r.ReadBool());  // bit 1 of the first bit byte

    // Aligned on both sides, the same sequence reads back as written.
    r.SeekFront();
    r.AlignToByte();
    EXPECT_TRUE(r.ReadBool());
    r.AlignToByte();
    EXPECT_EQ(r.ReadByte(), 0x55);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());
}

TEST(DataReader, RoundTripsNumBits)
{
    // Widths 0 and 32 are the edges; a 0-bit field reads back as 0.
    const std::pair<uint32_t, int> cases[] = {{0, 0}, {1, 1}, {5, 3}, {0x1234, 13}, {0xFFFFFFFFu, 32}, {0x80000000u, 32}};
    DataWriter w;
    w.OpenMemory(1);
    for (auto [v, n] : cases)
        w.WriteNumBits(v, n);
    w.AlignToByte();
    DataReader r;
    r.OpenMemory(w.GetData(), w.GetLength(), false);
    for (auto [v, n] : cases)
        EXPECT_EQ(r.ReadNumBits(n), v) << n;
}

TEST(DataReader, PastEndThrowsAndLeavesThePosition)
{
    // Each read starts at position 1 of the same short block and needs more
    // than remains; none may move the position.
    struct Case
    {
        const char* name;
        Bytes bytes;
        std::function<void(DataReader&)> read;
    };
    // Both targets start as "kept"; a failed string read must leave them untouched.
    std::string s = "kept";
    LarkString l("kept");
    uint8_t sink[16];
    const Case cases[] = {
        {"byte", {0}, [](DataReader& r) { r.ReadByte(); }},
        {"short", {0, 1}, [](DataReader& r) { r.ReadShort(); }},
        {"short big-endian", {0, 1}, [](DataReader& r) { r.ReadShortBigEndian(); }},
        {"long", {0, 1, 2, 3}, [](DataReader& r) { r.ReadLong(); }},
        {"long big-endian", {0, 1, 2}, [](DataReader& r) { r.ReadLongBigEndian(); }},
        {"int64", {0, 1, 2, 3, 4, 5, 6, 7}, [](DataReader& r) { r.ReadInt64(); }},
        {"float", {0, 1, 2}, [](DataReader& r) { r.ReadFloat(); }},
        {"varcount short form", {0, 0xFF, 0x10}, [](DataReader& r) { r.ReadVarCount(); }},
        {"varcount long form", {0, 0xFF, 0xFF, 0xFF, 1, 0, 0}, [](DataReader& r) { r.ReadVarCount(); }},
        {"string", {0, 4, 0, 'a', 'b', 'c'}, [&](DataReader& r) { r.ReadString(s); }},
        {"string huge count", {0, 0xFE, 0xFF}, [&](DataReader& r) { r.ReadString(s); }},
        {"fixed string", {0, 'a'}, [&](DataReader& r) { r.ReadFixedString(s, 2); }},
        {"narrow LarkString", {0, 3, 0, 'a'}, [&](DataReader& r) { r.ReadLarkString(l); }},
        {"wide LarkString", {0, 0xFF, 0xFF, 2, 0, 0x41, 0}, [&](DataReader& r) { r.ReadLarkString(l); }},
        {"wide LarkString count cut", {0, 0xFF, 0xFF, 2}, [&](DataReader& r) { r.ReadLarkString(l); }},
        {"bytes", {0, 1, 2}, [&](DataReader& r) { r.ReadBytes(sink, 3); }},
        {"negative bytes", {0, 1, 2}, [&](DataReader& r) { r.ReadBytes(sink, -1); }},
        {"bytes pointer", {0, 1}, [](DataReader& r) { r.ReadBytesPtr(2); }},
        {"bool", {0}, [](DataReader& r) { r.ReadBool(); }},
        {"num bits", {0, 1}, [](DataReader& r) { r.ReadNumBits(9); }},
        {"skip", {0, 1}, [](DataReader& r) { r.Skip(2); }},
        {"seek past end", {0, 1}, [](DataReader& r) { r.Seek(3); }},
        {"seek negative", {0, 1}, [](DataReader& r) { r.Seek(-1); }},
        {"ensure", {0, 1}, [](DataReader& r) { r.EnsureAvailable(2); }},
    };
    for (const Case& c : cases)
    {
        DataReader r;
        r.OpenMemory(c.bytes.data(), static_cast<int>(c.bytes.size()), false);
        // Reading one byte first puts every case at position 1, so a failed read that moved the
        // position would show.
        r.ReadByte();
        EXPECT_EQ(MessageOf([&] { c.read(r); }), kPastEnd) << c.name;
        EXPECT_EQ(r.GetPos(), 1) << c.name;
    }
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(l, "kept");
}

TEST(DataReader, SeekToTheEndThenReadFails)
{
    const Bytes bytes = {1, 2, 3};
    DataReader r;
    r.OpenMemory(bytes.data(), 3, false);
    // Seeking exactly to the end is allowed; only a read from there fails.
    r.Seek(3);
    EXPECT_EQ(r.GetBytesLeft(), 0);
    EXPECT_EQ(MessageOf([&] { r.ReadByte(); }), kPastEnd);
    r.SeekFront();
    EXPECT_EQ(r.ReadByte(), 1);
    r.Skip(1);
    // ReadBytesPtr returns a pointer to the next byte, here the third one, 3.
    EXPECT_EQ(*r.ReadBytesPtr(1), 3);
}

TEST(DataReader, OwnedBlockIsFreedByClear)
{
    uint8_t* block = new uint8_t[3]{9, 8, 7};
    DataReader r;
    // true hands the block to the reader.
    r.OpenMemory(block, 3, true);
    EXPECT_EQ(r.ReadByte(), 9);
    r.Clear();  // frees the block (the sanitiser reports a leak otherwise)
    EXPECT_EQ(r.GetLength(), 0);
    EXPECT_EQ(r.GetData(), nullptr);
    EXPECT_EQ(MessageOf([&] { r.ReadByte(); }), kPastEnd);

    r.OpenMemory(new uint8_t[2]{1, 2}, 2, true);  // freed by the destructor
    EXPECT_EQ(r.ReadShort(), 0x0201);
}

TEST(DataReader, RoundTripsFloats)
{
    const float values[] = {0.0f, -0.0f, 1.5f, -2.5f, 3.4028235e38f, 1.17549435e-38f, INFINITY};
    DataWriter w;
    w.OpenMemory(4);
    for (float v : values)
        w.WriteFloat(v);
    DataReader r;
    r.OpenMemory(w.GetData(), w.GetLength(), false);
    for (float v : values)
    {
        float got = r.ReadFloat();
        EXPECT_EQ(got, v);
        // -0.0f compares equal to 0.0f, so the sign bit is checked separately.
        EXPECT_EQ(std::signbit(got), std::signbit(v));
    }
    w.WriteFloat(NAN);
    // NaN never compares equal, so the reader is reopened over only the last four bytes and
    // checked with isnan.
    r.OpenMemory(w.GetData() + w.GetLength() - 4, 4, false);
    EXPECT_TRUE(std::isnan(r.ReadFloat()));
}
