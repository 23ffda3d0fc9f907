/*
 * Checks DataWriter's byte layouts and buffer handling by comparing its output bytes against
 * expected tables. Most cases go through Write, which opens a growable block, runs the writes,
 * flushes pending bits and returns the bytes. Other tests cover capacity growth, fixed blocks that
 * refuse overflow without changing length or earlier bytes, string length limits read back through
 * DataReader, the raw write pointer, and moving a buffer from one writer to another.
 */
#include "streams/DataWriter.h"

#include "streams/DataReader.h"
#include "text/LarkString.h"
#include "core/OakException.h"

#include "ByteTestHelpers.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Opens with capacity 1, so any case longer than one byte also has to grow the block. AlignToByte
// stores a partly filled bit byte so that bool and bit-field cases show up in the result.
Bytes Write(const std::function<void(DataWriter&)>& fill)
{
    DataWriter w;
    w.OpenMemory(1);
    fill(w);
    w.AlignToByte();
    return Written(w);
}

// One table row: the writes to make and the exact bytes they must produce. The name is printed on
// failure.
struct EncodingCase
{
    const char* name;
    std::function<void(DataWriter&)> write;
    Bytes bytes;
};

}

TEST(DataWriter, ByteLayouts)
{
    // Multi-byte values are little-endian unless the method says big-endian. A varcount below 255
    // is one byte, 255 up to 65534 is 0xFF then a u16, and 65535 and above is 0xFF 0xFFFF then a
    // u32, so 65534 gives FF FE FF. The float row is -2.5 as the IEEE word 0xC0200000, low byte
    // first. Strings carry a u16 length, WriteStringBytes has none, and a wide LarkString writes
    // the marker 0xFFFF, a u16 character count, then u16 units.
    const EncodingCase cases[] = {
        {"byte", [](DataWriter& w) { w.WriteByte(0xAB); }, {0xAB}},
        {"short", [](DataWriter& w) { w.WriteShort(0x1234); }, {0x34, 0x12}},
        {"short big-endian", [](DataWriter& w) { w.WriteShortBigEndian(0x1234); }, {0x12, 0x34}},
        {"long", [](DataWriter& w) { w.WriteLong(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"long big-endian", [](DataWriter& w) { w.WriteLongBigEndian(0x12345678); }, {0x12, 0x34, 0x56, 0x78}},
        {"int64 low 1 high 2", [](DataWriter& w) { w.WriteInt64(1, 2); }, {1, 0, 0, 0, 2, 0, 0, 0}},
        {"float -2.5", [](DataWriter& w) { w.WriteFloat(-2.5f); }, {0x00, 0x00, 0x20, 0xC0}},
        {"varcount 0", [](DataWriter& w) { w.WriteVarCount(0); }, {0x00}},
        {"varcount 254", [](DataWriter& w) { w.WriteVarCount(254); }, {0xFE}},
        {"varcount 255", [](DataWriter& w) { w.WriteVarCount(255); }, {0xFF, 0xFF, 0x00}},
        {"varcount 65534", [](DataWriter& w) { w.WriteVarCount(65534); }, {0xFF, 0xFE, 0xFF}},
        {"varcount 65535", [](DataWriter& w) { w.WriteVarCount(65535); }, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {"varcount max", [](DataWriter& w) { w.WriteVarCount(0xFFFFFFFFu); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"string abc", [](DataWriter& w) { w.WriteString("abc"); }, {0x03, 0x00, 'a', 'b', 'c'}},
        {"string empty", [](DataWriter& w) { w.WriteString(""); }, {0x00, 0x00}},
        {"string bytes", [](DataWriter& w) { w.WriteStringBytes("xy"); }, {'x', 'y'}},
        {"narrow LarkString abc", [](DataWriter& w) { w.WriteLarkString(LarkString("abc")); },
         {0x03, 0x00, 0x61, 0x62, 0x63}},
        {"wide LarkString U+20AC",
         [](DataWriter& w) {
             // Builds a string holding only U+20AC, which cannot be stored narrow, so the wide
             // form is written.
             LarkString s;
             s.AppendChar(uint32_t(0x20AC));
             w.WriteLarkString(s);
         },
         {0xFF, 0xFF, 0x01, 0x00, 0xAC, 0x20}},
        {"empty wide LarkString",
         [](DataWriter& w) {
             // The string stays wide after its one character is erased, so the marker is written
             // with a count of 0.
             LarkString s("a");
             s.MakeWide();
             s.Erase(0, 1);
             w.WriteLarkString(s);
         },
         {0xFF, 0xFF, 0x00, 0x00}},
        {"bits T,F,T then long 7",
         [](DataWriter& w) {
             // Bools pack from the low bit up, so T,F,T sets bits 0 and 2, giving 0x05. The long
             // starts on a fresh byte, so pending bits are stored before a byte write.
             w.WriteBool(true);
             w.WriteBool(false);
             w.WriteBool(true);
             w.WriteLong(7);
         },
         {0x05, 0x07, 0x00, 0x00, 0x00}},
        {"nine trues and align",
         [](DataWriter& w) {
             // Eight trues fill 0xFF and the ninth starts a second byte at bit 0, giving 0x01.
             for (int i = 0; i < 9; ++i)
                 w.WriteBool(true);
             w.AlignToByte();
         },
         {0xFF, 0x01}},
        {"num bits 5 of 0x1B then 3 of 5", [](DataWriter& w) {
             // Fields pack low bits first: 0x1B fills bits 0 to 4 and 5 fills bits 5 to 7, so 0x1B
             // | (5 << 5) = 0xBB.
             w.WriteNumBits(0x1B, 5);
             w.WriteNumBits(5, 3);
         },
         {0xBB}},
        {"32 bits", [](DataWriter& w) { w.WriteNumBits(0x80000001u, 32); }, {0x01, 0x00, 0x00, 0x80}},
    };
    for (const EncodingCase& c : cases)
        EXPECT_EQ(Write(c.write), c.bytes) << c.name;
}

// Each value sits at a varcount size boundary, so the size GetVarCountSize predicts must equal the
// length of the real encoding.
TEST(DataWriter, VarCountSizes)
{
    const std::pair<uint32_t, int> cases[] = {{0, 1}, {254, 1}, {255, 3}, {65534, 3}, {65535, 7}, {0xFFFFFFFFu, 7}};
    for (auto [value, size] : cases)
    {
        EXPECT_EQ(DataWriter::GetVarCountSize(value), size) << value;
        EXPECT_EQ(static_cast<int>(Write([&](DataWriter& w) { w.WriteVarCount(value); }).size()), size) << value;
    }
}

TEST(DataWriter, GrowsByDoubling)
{
    // Writing 5 bytes into capacity 1 doubles it 1, 2, 4, 8 until they fit.
    DataWriter w;
    w.OpenMemory(1);
    EXPECT_EQ(w.GetCapacity(), 1);
    w.WriteBytes("abcde", 5);
    EXPECT_EQ(w.GetCapacity(), 8);
    EXPECT_EQ(Written(w), (Bytes{'a', 'b', 'c', 'd', 'e'}));

    w.Reserve(20);  // exactly the request, no doubling
    EXPECT_EQ(w.GetCapacity(), 20);
    EXPECT_EQ(Written(w), (Bytes{'a', 'b', 'c', 'd', 'e'}));

    // SetDataLen sets the length, which is more than was written, and grows the block while
    // keeping the first bytes.
    w.SetDataLen(100);  // grows and keeps the bytes written
    EXPECT_EQ(w.GetLength(), 100);
    EXPECT_GE(w.GetCapacity(), 100);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.GetData()), 5), "abcde");
}

TEST(DataWriter, FixedBlockOverflowLeavesLength)
{
    uint8_t block[4] = {0, 0, 0, 0};
    DataWriter w;
    // A fixed block never grows: any write, SetDataLen or Reserve past its 4 bytes throws and
    // leaves both length and stored bytes as they were.
    w.OpenFixedMemory(block, 4);
    w.WriteLong(0x04030201);
    EXPECT_EQ(MessageOf([&] { w.WriteByte(9); }), "DataWriter: Write past end of memory.");
    EXPECT_EQ(w.GetLength(), 4);
    EXPECT_EQ(MessageOf([&] { w.SetDataLen(5); }), "DataWriter: Write past end of memory.");
    EXPECT_EQ(MessageOf([&] { w.Reserve(8); }), "DataWriter: Write past end of memory.");
    EXPECT_EQ(w.GetLength(), 4);
    EXPECT_EQ(Bytes(block, block + 4), (Bytes{1, 2, 3, 4}));

    // A string that does not fit stores neither its length nor its bytes.
    w.OpenFixedMemory(block, 4);
    // Reopening the same block resets the length to 0, so one byte leaves room for only 3 more.
    // "abc" needs 5, and block[1] still holding 2 from the earlier long shows that not even its
    // length prefix was stored.
    w.WriteByte(0xEE);
    EXPECT_EQ(MessageOf([&] { w.WriteString("abc"); }), "DataWriter: Write past end of memory.");
    EXPECT_EQ(w.GetLength(), 1);
    EXPECT_EQ(block[1], 2);

    // The eighth bit of a full block is refused without losing the seven.
    uint8_t one = 0;
    // After the full byte, seven bools are held as pending bits, but the eighth is refused. The
    // length stays 1 and the stored byte is unchanged.
    w.OpenFixedMemory(&one, 1);
    w.WriteByte(0x42);
    for (int i = 0; i < 7; ++i)
        w.WriteBool(true);
    EXPECT_EQ(MessageOf([&] { w.WriteBool(true); }), "DataWriter: Write past end of memory.");
    EXPECT_EQ(w.GetLength(), 1);
    EXPECT_EQ(one, 0x42);
}

TEST(DataWriter, UnopenedWriterRefusesWrites)
{
    // A writer that was never opened has no block, so its first write throws and the length stays
    // 0.
    DataWriter w;
    EXPECT_EQ(MessageOf([&] { w.WriteByte(1); }), "DataWriter: Write past end of memory.");
    EXPECT_EQ(w.GetLength(), 0);
}

TEST(DataWriter, RefusesStringsTooLongForTheirLength)
{
    DataWriter w;
    // Starts at 16 bytes, so the 65535-byte string makes the block grow.
    w.OpenMemory(16);
    w.WriteByte(1);
    std::string narrow(65535, 'x');
    w.WriteString(narrow);  // the largest a u16 length holds
    EXPECT_EQ(w.GetLength(), 1 + 2 + 65535);

    // A std::string is capped at 65535 bytes by its u16 length. A narrow LarkString is capped at
    // 65534 because 65535 is the wide marker. A wide one is capped at 65535 characters. Each
    // refused write must leave the length where it was.
    const std::function<void()> refused[] = {
        [&] { w.WriteString(std::string(65536, 'x')); },
        [&] { w.WriteLarkString(LarkString(narrow)); },  // 65535 is the wide marker
        [&] { w.WriteLarkString(LarkString::LarkStringRepeat(65536, 0x263A)); },
    };
    for (const auto& f : refused)
    {
        EXPECT_EQ(MessageOf(f), "DataWriter: string too long.");
        EXPECT_EQ(w.GetLength(), 1 + 2 + 65535);
    }

    // The largest values each form accepts are read back so they can be checked, ending with no
    // bytes left over.
    w.WriteLarkString(LarkString(std::string(65534, 'y')));
    w.WriteLarkString(LarkString::LarkStringRepeat(65535, 0x263A));
    DataReader r;
    r.OpenMemory(w.GetData(), w.GetLength(), false);
    std::string s;
    LarkString l;
    r.ReadByte();
    r.ReadString(s);
    EXPECT_EQ(s, narrow);
    r.ReadLarkString(l);
    EXPECT_EQ(l.Length(), 65534);
    r.ReadLarkString(l);
    EXPECT_EQ(l.Length(), 65535);
    EXPECT_EQ(l.CharAt(65534), 0x263Au);
    EXPECT_EQ(r.GetBytesLeft(), 0);
}

TEST(DataWriter, WritePointerAndSkip)
{
    DataWriter w;
    w.OpenMemory(2);
    w.WriteBool(true);
    // GetWritePtr stores the pending bit byte before returning the pointer, which is why the
    // length is 1 and not 0. SkipBytes then moves the length past the 3 bytes filled in by hand.
    uint8_t* p = w.GetWritePtr(3);  // stores the pending bit byte first
    EXPECT_EQ(w.GetLength(), 1);
    p[0] = 7;
    p[1] = 8;
    p[2] = 9;
    w.SkipBytes(3);
    EXPECT_EQ(Written(w), (Bytes{1, 7, 8, 9}));
}

TEST(DataWriter, TakeDataLeavesSourceEmpty)
{
    DataWriter a;
    a.OpenMemory(4);
    a.WriteLong(0xDEADBEEF);
    a.WriteBool(true);
    DataWriter b;
    // TakeData moves the block, its length, its capacity and the pending bit, and leaves the
    // source empty.
    b.TakeData(a);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    a.Clear();  // frees nothing: the block is b's now
    b.AlignToByte();  // the pending bit came along
    EXPECT_EQ(Written(b), (Bytes{0xEF, 0xBE, 0xAD, 0xDE, 0x01}));
}
