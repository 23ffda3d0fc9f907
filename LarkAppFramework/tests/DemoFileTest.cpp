/*
 * Checks DemoFile's reader and writer against demo files assembled by hand with the Bytes builder.
 * The layout the tests build is little-endian: a 32-bit mark, a version, a seed and a
 * 16-bit-length identity. From version 2 a length-prefixed marks block follows, then a signed
 * 32-bit end update, then every remaining byte as the stream. GoodFile is the reference version 2
 * file: one test reads each field back and another expects Serialise to reproduce it byte for
 * byte, so the builder and the writer must agree on the layout. The last test feeds damaged files
 * and every truncated prefix, and requires a refusal whose reason names the part that failed.
 */
#include "app/DemoFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
// Builds demo files byte by byte, independently of DemoFile::Serialise.
struct Bytes
{
    std::vector<uint8_t> mData;

    // Writes the low 16 bits low byte first, so U16(0x1234) appends 0x34 then 0x12; any higher
    // bits of v are dropped.
    Bytes& U16(uint32_t v)
    {
        mData.push_back(uint8_t(v));
        mData.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& U32(uint32_t v)
    {
        // Byte i holds bits 8i to 8i+7, so U32(500) appends 0xF4, 0x01, 0x00, 0x00.
        for (int i = 0; i < 4; ++i)
            mData.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // Appends the characters with no length or terminator, so callers write the length with U16
    // first.
    Bytes& Text(const std::string& s)
    {
        mData.insert(mData.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Raw(const Bytes& other)
    {
        mData.insert(mData.end(), other.mData.begin(), other.mData.end());
        return *this;
    }
};

// A 25-byte marks block: a count of 2, then for each mark a 16-bit name length, the name and a
// 32-bit update (start at 0, boss at 1234).
Bytes MarksBlock()
{
    Bytes marks;
    marks.U32(2).U16(5).Text("start").U32(0).U16(4).Text("boss").U32(1234);
    return marks;
}

// Version 2: seed 77, identity "1.0", two marks, end update 500, stream
// bytes 0xA5 0x01.
Bytes GoodFile()
{
    Bytes marks = MarksBlock();
    Bytes file;
    // The block's own size, 25, goes before it so the reader can bound the marks; the whole file
    // is 52 bytes.
    file.U32(0x42BEEF78).U32(2).U32(77).U16(3).Text("1.0").U32(uint32_t(marks.mData.size())).Raw(marks).U32(500);
    file.mData.push_back(0xA5);
    file.mData.push_back(0x01);
    return file;
}
}

TEST(DemoFile, ParsesEveryField)
{
    Bytes file = GoodFile();
    DemoFile demo;
    std::string reason;
    ASSERT_TRUE(demo.Parse(file.mData.data(), file.mData.size(), reason)) << reason;
    EXPECT_EQ(demo.mVersion, 2u);
    EXPECT_EQ(demo.mSeed, 77u);
    EXPECT_EQ(demo.mIdentity, "1.0");
    ASSERT_EQ(demo.mMarks.size(), 2u);
    EXPECT_EQ(demo.mMarks.front(), DemoFile::Mark("start", 0));
    EXPECT_EQ(demo.mMarks.back(), DemoFile::Mark("boss", 1234));
    EXPECT_EQ(demo.mEndUpdate, 500);
    EXPECT_EQ(demo.mStream, (std::vector<uint8_t>{0xA5, 0x01}));
}

TEST(DemoFile, SerialiseWritesTheSameLayout)
{
    Bytes file = GoodFile();
    DemoFile demo;
    std::string reason;
    ASSERT_TRUE(demo.Parse(file.mData.data(), file.mData.size(), reason));
    // Equality means Serialise writes the block size, the counts and the field order exactly as
    // the hand-built file does.
    EXPECT_EQ(demo.Serialise(), file.mData);
}

TEST(DemoFile, ReadsVersionOneWithoutMarks)
{
    Bytes file;
    // Version 1 has no marks block: the end update 42 follows the empty identity directly, and the
    // one byte after it is the stream.
    file.U32(0x42BEEF78).U32(1).U32(9).U16(0).U32(42);
    file.mData.push_back(0x10);
    DemoFile demo;
    std::string reason;
    ASSERT_TRUE(demo.Parse(file.mData.data(), file.mData.size(), reason)) << reason;
    EXPECT_TRUE(demo.mMarks.empty());
    EXPECT_EQ(demo.mEndUpdate, 42);
    EXPECT_EQ(demo.mStream.size(), 1u);
}

TEST(DemoFile, AcceptsAnEmptyMarksBlockAndAnEmptyStream)
{
    // What a run that recorded nothing writes: it must read back.
    DemoFile written;
    written.mIdentity = "x";
    written.mEndUpdate = 3;
    std::vector<uint8_t> bytes = written.Serialise();
    DemoFile demo;
    std::string reason;
    ASSERT_TRUE(demo.Parse(bytes.data(), bytes.size(), reason)) << reason;
    EXPECT_TRUE(demo.mStream.empty());

    Bytes noMarks;
    // A zero-sized marks block holds no count at all and still reads as no marks.
    noMarks.U32(0x42BEEF78).U32(2).U32(0).U16(0).U32(0).U32(8);
    ASSERT_TRUE(demo.Parse(noMarks.mData.data(), noMarks.mData.size(), reason)) << reason;
    EXPECT_TRUE(demo.mMarks.empty());
}

TEST(DemoFile, DamagedFilesAreRefusedWithAReason)
{
    struct Case
    {
        const char* name;
        Bytes file;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", Bytes(), "demo file mark"});
    cases.push_back({"bad magic", Bytes().U32(0x42BEEF79).U32(2).U32(0), "demo file mark"});
    cases.push_back({"version 3", Bytes().U32(0x42BEEF78).U32(3).U32(0).U16(0).U32(0).U32(0), "version 3"});
    cases.push_back({"version 0", Bytes().U32(0x42BEEF78).U32(0).U32(0).U16(0).U32(0), "version 0"});
    cases.push_back({"ends in header", Bytes().U32(0x42BEEF78).U32(2), "inside its header"});
    cases.push_back({"huge identity", Bytes().U32(0x42BEEF78).U32(2).U32(0).U16(0xFFFF).Text("abc"), "identity"});
    // A block size far beyond the remaining bytes must be refused before any mark is read.
    cases.push_back({"huge marks block", Bytes().U32(0x42BEEF78).U32(2).U32(0).U16(0).U32(0xFFFFFFF0).U32(0),
                     "marks block"});
    {
        Bytes marks;
        // The count claims far more marks than the 6 bytes after it could hold, so the count is
        // judged against the block size.
        marks.U32(0x7FFFFFFF).U16(0).U32(0);
        cases.push_back({"huge marks count",
                         Bytes().U32(0x42BEEF78).U32(2).U32(0).U16(0).U32(uint32_t(marks.mData.size())).Raw(marks).U32(0),
                         "bad count"});
    }
    {
        // Two marks promised, the second name runs past the block.
        Bytes marks;
        // The first mark ends at byte 11 of the 19-byte block; the second's name length of 200
        // exceeds the 6 bytes left after it.
        marks.U32(2).U16(1).Text("a").U32(5).U16(200).Text("bc").U32(0);
        cases.push_back({"mark past block",
                         Bytes().U32(0x42BEEF78).U32(2).U32(0).U16(0).U32(uint32_t(marks.mData.size())).Raw(marks).U32(0),
                         "before its last mark"});
    }
    {
        Bytes marks;
        // A 2-byte block cannot even hold the 4-byte count.
        marks.U16(7);
        cases.push_back({"marks block too short for its count",
                         Bytes().U32(0x42BEEF78).U32(2).U32(0).U16(0).U32(2).Raw(marks).U32(0), "bad count"});
    }
    // Only 2 bytes remain where the 4-byte end update belongs.
    cases.push_back({"no end update", Bytes().U32(0x42BEEF78).U32(2).U32(0).U16(0).U32(0).U16(1),
                     "update count"});
    // The end update is read as signed, so a set top bit makes it negative.
    cases.push_back({"negative end update", Bytes().U32(0x42BEEF78).U32(2).U32(0).U16(0).U32(0).U32(0x80000000),
                     "negative"});

    // Every prefix of a good file is refused, never read past.
    Bytes good = GoodFile();
    // This drops only the two stream bytes. Prefixes of 50 bytes or more are complete files with
    // an empty or short stream, so only the lengths 0 to 49 are expected to fail.
    size_t headerEnd = good.mData.size() - 2;
    for (size_t n = 0; n < headerEnd; ++n)
    {
        Bytes cut;
        cut.mData.assign(good.mData.begin(), good.mData.begin() + long(n));
        // An empty expected reason is found in any text, so truncated cases only require that some
        // reason is given.
        cases.push_back({"truncated", cut, ""});
    }

    for (const Case& c : cases)
    {
        DemoFile demo;
        std::string reason;
        EXPECT_FALSE(demo.Parse(c.file.mData.data(), c.file.mData.size(), reason))
            << c.name << " (" << c.file.mData.size() << " bytes)";
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}
