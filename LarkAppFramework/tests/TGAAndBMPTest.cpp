/*
 * Tests the TGA and BMP readers, the TGA writer and the file reader beneath them, against fixture
 * files and hand-patched headers. Valid fixtures must decode to the pixels stored in matching
 * .rgba files; cut, hostile or unsupported files must make the reader return null. For headers
 * that declare a huge picture with no data behind it, a death test runs the reader in a child
 * process with its address space capped, so a reader that allocates before checking the data
 * fails. PutLE patches little-endian fields at known header offsets.
 */
#include "imagecodecs/BMPReader.h"
#include "imagecodecs/TGACodec.h"

#include "imagecodecs/CodecFile.h"
#include "imagecodecs/ImageLibImage.h"
#include "support/CodecTestFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace CodecTest;
using ImageLib::Image;

namespace
{

// Writes the low size bytes of value, least significant first, at offset at: 54 with size 4 gives
// 36 00 00 00. A failed ASSERT returns from this helper only and is recorded as a test failure.
void PutLE(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size)
{
    ASSERT_LE(at + size_t(size), bytes.size()) << "the fixture is shorter than its header";
    for (int i = 0; i < size; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The process's address space now, in bytes (VmSize); 0 when unknown.
uint64_t AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        // The line reads like "VmSize:  123456 kB"; strtoull skips the blanks and stops at the
        // unit, and the kilobytes become bytes.
        if (line.rfind("VmSize:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    }
    return 0;
}

// Reads path in a child process whose address space may grow by no more
// than 64 MB: a reader that allocates the picture a header declares before
// it finds the data missing dies there (256 MB for 8192 x 8192 pixels),
// one that refuses the file first exits 0.
void ExpectRefusedBeforeAllocating(Reader reader, const std::string& path)
{
    // The threadsafe style re-runs the test binary for the child rather than forking the current
    // state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit codes tell the outcomes apart: 0 refused, 2 a picture was returned, 3 the address space
    // could not be read, 4 the cap could not be set. A reader that runs into the cap ends without
    // code 0 and fails the match.
    EXPECT_EXIT(
        {
            const uint64_t now = AddressSpaceBytes();
            if (now == 0)
                std::_Exit(3);
            rlimit cap;
            cap.rlim_cur = cap.rlim_max = rlim_t(now + (uint64_t(64) << 20));
            if (::setrlimit(RLIMIT_AS, &cap) != 0)
                std::_Exit(4);
            std::unique_ptr<Image> image = ReadWith(reader, path);
            std::_Exit(image ? 2 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// A 54-byte 32-bit BMP of 8192 x 8192 pixels (as many as a picture may
// have) without a single pixel row.
std::vector<uint8_t> HugeHeaderOnlyBmp()
{
    // Standard BMP fields: file size and pixel data offset both 54, a 40-byte info header, width
    // and height 8192, one plane and 32 bits per pixel; the rest stay zero.
    std::vector<uint8_t> bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLE(bytes, 2, 54, 4);
    PutLE(bytes, 10, 54, 4);
    PutLE(bytes, 14, 40, 4);
    PutLE(bytes, 18, 8192, 4);
    PutLE(bytes, 22, 8192, 4);
    PutLE(bytes, 26, 1, 2);
    PutLE(bytes, 28, 32, 2);
    return bytes;
}

}

// A disk file can be positioned past its end without an error; the bytes
// left there are none, as in a memory file or a stretch of the pack.
TEST(CodecFile, APositionPastTheEndLeavesNothing)
{
    TestFolder folder;
    const std::string path = folder.Write("ten.bin", std::vector<uint8_t>(10, 7));
    struct Case
    {
        long mSkip;
        long mRemaining;
    };
    // Skip succeeds even past the end, and GetRemaining then reports 0 rather than a negative
    // count, as the 11 and 0x7FFFFFF0 cases show.
    const Case cases[] = {{0, 10}, {4, 6}, {10, 0}, {11, 0}, {0x7FFFFFF0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mSkip);
        ImageLib::CodecFile file(path);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_TRUE(file.Skip(c.mSkip));
        EXPECT_EQ(file.GetRemaining(), c.mRemaining);
    }
}

// Each of these tiny files declares a picture of 64 million pixels.
TEST(BMPReader, ShortDataIsRefusedBeforeThePictureIsAllocated)
{
    // The cases patch the info header size or the pixel offset past the end, keep the bare header,
    // or add a single row of 8192 four-byte pixels, 32768 bytes out of the 256 MB declared.
    TestFolder folder;
    const std::vector<uint8_t> header = HugeHeaderOnlyBmp();
    std::vector<uint8_t> headerPastTheEnd = header;
    PutLE(headerPastTheEnd, 14, 0x7FFFFFF0, 4);
    std::vector<uint8_t> dataPastTheEnd = header;
    PutLE(dataPastTheEnd, 10, 0x7FFFFFF0, 4);
    std::vector<uint8_t> oneRow = header;
    oneRow.resize(54 + 8192 * 4, 0x55);
    struct ShortCase
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    const ShortCase cases[] = {
        {"header size past the end", headerPastTheEnd},
        {"pixel data offset past the end", dataPastTheEnd},
        {"no pixel rows", header},
        {"one row of 8192", oneRow},
    };
    for (const ShortCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ExpectRefusedBeforeAllocating(&ImageLib::ReadBMPImage,
                                      folder.Write(c.mName + std::string(".bmp"), c.mBytes));
    }
}

TEST(TGACodec, ReadsTopLeftThirtyTwoBitFiles)
{
    std::unique_ptr<Image> image = ReadWith(&ImageLib::ReadTGAImage, FixturePath("tga_32.tga"));
    ASSERT_TRUE(image && image->mBits != nullptr);
    EXPECT_EQ(4, image->mWidth);
    EXPECT_EQ(3, image->mHeight);
    EXPECT_EQ(ReadFixture("tga_32.rgba"), ToRGBA(*image));
}

TEST(TGACodec, WriterRoundTripAndLayout)
{
    TestFolder folder;
    // A 3 x 2 palettized image whose indices 0 to 5 each pick their own palette entry, with alpha
    // growing by 40 per entry; its RGBA form is the expected result of the round trip.
    Image palettized(3, 2, true);
    for (int i = 0; i < 6; ++i)
        palettized.mColorIndices[i] = uint8_t(i);
    for (uint32_t i = 0; i < 6; ++i)
        palettized.mPalette[i] = (i * 40u) << 24 | 0x102030u * (i + 1);
    const std::vector<uint8_t> expected = ToRGBA(palettized);
    ASSERT_TRUE(ImageLib::WriteTGAImage(folder.Path("w.tga"), &palettized));
    const std::vector<uint8_t> bytes = ReadBytes(folder.Path("w.tga"));
    // An 18-byte header, then six pixels of 4 bytes. In TGA, byte 2 is the image type (2 is
    // uncompressed true colour), byte 16 the bit depth and byte 17 the descriptor, where 0x28 is a
    // top-left origin (0x20) with 8 alpha bits.
    ASSERT_EQ(18u + 6 * 4, bytes.size());
    EXPECT_EQ(2, bytes[2]);
    EXPECT_EQ(32, bytes[16]);
    EXPECT_EQ(0x28, bytes[17]);
    std::unique_ptr<Image> back = ReadWith(&ImageLib::ReadTGAImage, folder.Path("w.tga"));
    ASSERT_TRUE(back);
    EXPECT_EQ(expected, ToRGBA(*back));
}

TEST(TGACodec, RefusesOtherKindsAndHostileHeaders)
{
    TestFolder folder;
    const std::vector<uint8_t> good = ReadFixture("tga_32.tga");
    // huge sets width and height to 65535, tall claims 400 rows for the fixture's data, and zero
    // sets the width to 0.
    std::vector<uint8_t> huge = good;
    PutLE(huge, 12, 0xFFFF, 2);
    PutLE(huge, 14, 0xFFFF, 2);
    std::vector<uint8_t> tall = good;
    PutLE(tall, 14, 400, 2); // more rows than the file holds
    std::vector<uint8_t> zero = good;
    PutLE(zero, 12, 0, 2);
    struct HostileCase
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    // The pixel cut keeps the 18-byte header and all but one of the 4 x 3 x 4 = 48 pixel bytes;
    // the 24-bit and bottom-up fixtures are kinds the reader refuses.
    const HostileCase cases[] = {
        {"24 bits", ReadFixture("tga_24.tga")},
        {"bottom-up descriptor 0x08", ReadFixture("tga_bottom_up.tga")},
        {"empty", {}},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"cut in the pixels", std::vector<uint8_t>(good.begin(), good.begin() + 18 + 4 * 3 * 4 - 1)},
        {"huge", huge},
        {"taller than the file", tall},
        {"zero width", zero},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_FALSE(ReadWith(&ImageLib::ReadTGAImage, folder.Write("h.tga", c.mBytes)));
    }
}

TEST(BMPReader, ReadsTheSupportedDepths)
{
    struct BmpCase
    {
        const char* mName;
        int mWidth;
        int mHeight;
        bool mPalettized;
    };
    // Each fixture must give the stated size, keep a palette only for the 8- and 4-bit depths, and
    // match its .rgba file pixel for pixel.
    const BmpCase cases[] = {
        {"bmp_24", 3, 4, false}, {"bmp_32", 5, 2, false},      {"bmp_8", 3, 4, true},
        {"bmp_4", 5, 3, true},   {"bmp_topdown", 3, 2, false},
    };
    for (const BmpCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::unique_ptr<Image> image = ReadWith(&ImageLib::ReadBMPImage, FixturePath(std::string(c.mName) + ".bmp"));
        ASSERT_TRUE(image);
        EXPECT_EQ(c.mWidth, image->mWidth);
        EXPECT_EQ(c.mHeight, image->mHeight);
        EXPECT_EQ(c.mPalettized, image->IsPalettized());
        EXPECT_EQ(ReadFixture(std::string(c.mName) + ".rgba"), ToRGBA(*image));
    }
}

TEST(BMPReader, RefusesOtherKindsAndHostileHeaders)
{
    TestFolder folder;
    const std::vector<uint8_t> good = ReadFixture("bmp_24.bmp");
    // Copies the good 24-bit fixture and patches a single field, so each case differs from a
    // readable file in one place.
    auto patched = [&](size_t at, uint32_t value, int size) {
        std::vector<uint8_t> bytes = good;
        PutLE(bytes, at, value, size);
        return bytes;
    };
    struct HostileCase
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    // Offset 28 is the bit depth, 18 the width and 22 the height; read as signed, 0xFFFFFFFF is a
    // width of -1 and 0x80000000 the lowest int height.
    const HostileCase cases[] = {
        {"1 bit", ReadFixture("bmp_1bit.bmp")},
        {"16 bits", patched(28, 16, 2)},
        {"not a bmp", {'M', 'B', 0, 0}},
        {"empty", {}},
        {"cut in the info header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"cut in the pixels", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"huge width", patched(18, 0x7FFFFFFF, 4)},
        {"negative width", patched(18, 0xFFFFFFFF, 4)},
        {"lowest height", patched(22, 0x80000000, 4)},
        {"zero height", patched(22, 0, 4)},
        {"too many pixels", patched(18, 16384, 4)},
        {"header size past the end", patched(14, 0x7FFFFFF0, 4)},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_FALSE(ReadWith(&ImageLib::ReadBMPImage, folder.Write("h.bmp", c.mBytes)));
    }
}
