#include "imagecodecs/BMPReader.h"
#include "imagecodecs/TGACodec.h"

#include "imagecodecs/ImageLibImage.h"
#include "support/CodecTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace CodecTest;
using ImageLib::Image;

namespace
{

void PutLE(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size)
{
    ASSERT_LE(at + size_t(size), bytes.size()) << "the fixture is shorter than its header";
    for (int i = 0; i < size; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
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
    Image palettized(3, 2, true);
    for (int i = 0; i < 6; ++i)
        palettized.mColorIndices[i] = uint8_t(i);
    for (uint32_t i = 0; i < 6; ++i)
        palettized.mPalette[i] = (i * 40u) << 24 | 0x102030u * (i + 1);
    const std::vector<uint8_t> expected = ToRGBA(palettized);
    ASSERT_TRUE(ImageLib::WriteTGAImage(folder.Path("w.tga"), &palettized));
    const std::vector<uint8_t> bytes = ReadBytes(folder.Path("w.tga"));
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
