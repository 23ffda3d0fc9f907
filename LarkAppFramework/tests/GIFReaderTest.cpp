#include "imagecodecs/GIFReader.h"

#include "imagecodecs/ImageLibImage.h"
#include "support/CodecTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace CodecTest;
using ImageLib::Image;

namespace
{

std::unique_ptr<Image> ReadGif(const std::string& path, bool sizeOnly = false)
{
    return ReadWith(&ImageLib::ReadGIFImage, path, sizeOnly);
}

std::vector<uint32_t> ExpectedPalette(const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadFixture(name + ".pal");
    std::vector<uint32_t> palette;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        palette.push_back(ReadLE32(bytes, i));
    return palette;
}

void ExpectLikeFixture(const std::string& name, int width, int height)
{
    SCOPED_TRACE(name);
    std::unique_ptr<Image> image = ReadGif(FixturePath(name + ".gif"));
    ASSERT_TRUE(image && image->IsPalettized());
    EXPECT_EQ(width, image->mWidth);
    EXPECT_EQ(height, image->mHeight);
    const std::vector<uint8_t> expected = ReadFixture(name + ".idx");
    EXPECT_EQ(expected, std::vector<uint8_t>(image->mColorIndices, image->mColorIndices + image->GetPixelCount()));
    EXPECT_EQ(ExpectedPalette(name), std::vector<uint32_t>(image->mPalette, image->mPalette + 256));
}

// A GIF89a of a 2 x 2 picture with a 4-entry global table; the image data
// sub-blocks are given.
std::vector<uint8_t> SmallGif(uint8_t minCodeSize, const std::vector<uint8_t>& data, uint16_t width = 2,
                              uint16_t height = 2)
{
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x81, 0, 0};
    for (int i = 0; i < 12; ++i)
        gif.push_back(uint8_t(i * 20));
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                           uint8_t(height >> 8), 0, minCodeSize});
    gif.insert(gif.end(), data.begin(), data.end());
    gif.push_back(0x3B);
    return gif;
}

}

TEST(GIFReader, DecodesLikeTheReferenceDecoder)
{
    struct GifCase
    {
        const char* mName;
        int mWidth;
        int mHeight;
    };
    const GifCase cases[] = {
        {"gif_1bit", 9, 7},          {"gif_4bit", 13, 11},         {"gif_8bit", 17, 9},
        {"gif_interlaced", 11, 19},  {"gif_interlaced_h2", 5, 2},  {"gif_gif87", 6, 4},
        {"gif_local_table", 8, 6},   {"gif_transparent", 9, 7},    {"gif_alpha_plane", 8, 6},
    };
    for (const GifCase& c : cases)
        ExpectLikeFixture(c.mName, c.mWidth, c.mHeight);
}

TEST(GIFReader, FullCodeTableWithAndWithoutClear)
{
    // 80 x 80 random colours fill the 4096-entry table long before the end;
    // one encoder clears it then, the other keeps going with 12-bit codes.
    ExpectLikeFixture("gif_full_clear", 80, 80);
    ExpectLikeFixture("gif_full_deferred", 80, 80);
    // Long runs: codes that refer to the entry they define.
    ExpectLikeFixture("gif_long_runs", 100, 61);
}

TEST(GIFReader, TransparentIndexAndAlphaPlane)
{
    std::unique_ptr<Image> transparent = ReadGif(FixturePath("gif_transparent.gif"));
    ASSERT_TRUE(transparent);
    EXPECT_EQ(0u, transparent->mPalette[5]);
    EXPECT_EQ(0xFFu, transparent->mPalette[4] >> 24);

    // The alpha plane gives every entry of the 16-entry table its alpha,
    // the transparent entry too (its colour stays 0).
    std::unique_ptr<Image> plane = ReadGif(FixturePath("gif_alpha_plane.gif"));
    ASSERT_TRUE(plane);
    const std::vector<uint8_t> file = ReadFixture("gif_alpha_plane.gif");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(file[file.size() - 16 + size_t(i)], plane->mPalette[i] >> 24) << i;
    EXPECT_EQ(0u, plane->mPalette[3] & 0xFFFFFF);

    // A marker that is not at the very end changes nothing.
    TestFolder folder;
    std::vector<uint8_t> moved = file;
    moved.push_back(0);
    std::unique_ptr<Image> ignored = ReadGif(folder.Write("moved.gif", moved));
    ASSERT_TRUE(ignored);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i == 3 ? 0u : 0xFFu, ignored->mPalette[i] >> 24) << i;
}

TEST(GIFReader, SizeOnlyAnswersTheScreenSize)
{
    std::unique_ptr<Image> image = ReadGif(FixturePath("gif_transparent.gif"), true);
    ASSERT_TRUE(image);
    EXPECT_EQ(40, image->mWidth);
    EXPECT_EQ(30, image->mHeight);
    EXPECT_EQ(Image::kFlagPalettized, image->mFlags);
    EXPECT_FALSE(image->HasPixels());
}

TEST(GIFReader, DamagedDataStopsCleanly)
{
    TestFolder folder;
    const std::vector<uint8_t> good = ReadFixture("gif_full_clear.gif");
    const std::vector<uint8_t> expected = ReadFixture("gif_full_clear.idx");
    // Cut in the middle of the picture data: the rows before the cut are
    // kept, the rest stays index 0.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    std::unique_ptr<Image> image = ReadGif(folder.Write("cut.gif", cut));
    ASSERT_TRUE(image);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 1000, image->mColorIndices));
    EXPECT_EQ(0, image->mColorIndices[80 * 80 - 1]);

    // Random damage anywhere in the picture data (which starts at 822):
    // never a crash, always a picture.
    uint32_t seed = 12345;
    for (int round = 0; round < 40; ++round)
    {
        std::vector<uint8_t> damaged = good;
        for (int i = 0; i < 20; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            const size_t at = 822 + (seed >> 8) % (damaged.size() - 822);
            damaged[at] = uint8_t(seed >> 3);
        }
        std::unique_ptr<Image> decoded = ReadGif(folder.Write("damaged.gif", damaged));
        EXPECT_TRUE(decoded) << round;
    }

    // Impossible codes: a code past the next free one right after a clear,
    // and a first code that is not a plain colour. Both end decoding.
    struct CodeCase
    {
        const char* mName;
        std::vector<uint8_t> mData;
    };
    // Minimum code size 2: clear 4, end 5, codes of 3 bits.
    const CodeCase codes[] = {
        {"code past the table", {0x01, 0x3C, 0x00}}, // clear (4), then 7
        {"first code not a colour", {0x01, 0x34, 0x00}}, // clear (4), then 6
        {"no sub-blocks", {0x00}},
    };
    for (const CodeCase& c : codes)
    {
        SCOPED_TRACE(c.mName);
        std::unique_ptr<Image> decoded = ReadGif(folder.Write("codes.gif", SmallGif(2, c.mData)));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::vector<uint8_t>(4, 0), std::vector<uint8_t>(decoded->mColorIndices, decoded->mColorIndices + 4));
    }
}

TEST(GIFReader, HostileHeadersGiveNull)
{
    TestFolder folder;
    const std::vector<uint8_t> good = ReadFixture("gif_4bit.gif");
    std::vector<uint8_t> hugeScreen = good;
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = 0xFF;
    struct HostileCase
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
        bool mReadable;     // a picture comes out
        bool mSizeReadable; // a size-only request is answered
    };
    const HostileCase cases[] = {
        {"empty", {}, false, false},
        {"not a gif", {'G', 'I', 'F', '9', '0', 'a', 1, 0, 1, 0}, false, false},
        {"signature only", {'G', 'I', 'F', '8', '9', 'a'}, false, false},
        {"trailer before any image", {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3B}, false, true},
        {"end of file before any image", {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x21, 0xFE, 3},
         false, true},
        {"cut in the colour table", std::vector<uint8_t>(good.begin(), good.begin() + 20), false, true},
        {"cut in the descriptor", std::vector<uint8_t>(good.begin(), good.begin() + 95), false, true},
        {"huge screen, small picture", hugeScreen, true, false},
        {"min code size 0", SmallGif(0, {0x01, 0x00, 0x00}), false, true},
        {"min code size 12", SmallGif(12, {0x01, 0x00, 0x00}), false, true},
        {"min code size 255", SmallGif(255, {0x01, 0x00, 0x00}), false, true},
        {"zero width", SmallGif(2, {0x00}, 0, 2), false, true},
        {"side past the cap", SmallGif(2, {0x00}, 20000, 1), false, true},
        {"too many pixels", SmallGif(2, {0x00}, 16384, 16384), false, true},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string path = folder.Write("hostile.gif", c.mBytes);
        EXPECT_EQ(c.mReadable, ReadGif(path) != nullptr);
        EXPECT_EQ(c.mSizeReadable, ReadGif(path, true) != nullptr);
    }
    EXPECT_FALSE(ReadGif(folder.Path("absent.gif")));
}

// Found by fuzzing: 147 bytes declaring a 64-megapixel picture, decoded into
// 256 MB. A picture its data could not fill (an LZW code of 2 bits or more
// gives at most 4096 pixels) is refused before anything is allocated; its
// size alone may still be asked.
TEST(GIFReader, PictureFarLargerThanItsDataIsRefused)
{
    EXPECT_FALSE(ReadGif(HostilePath("gif-64M-pixel-bomb-timeout")));
    TestFolder folder;
    const std::string bomb = folder.Write("bomb.gif", SmallGif(2, {0x01, 0x04, 0x00}, 8192, 8192));
    EXPECT_FALSE(ReadGif(bomb));
    EXPECT_TRUE(ReadGif(bomb, true));
}
