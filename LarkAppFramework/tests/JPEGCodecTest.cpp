#include "imagecodecs/JPEGCodec.h"

#include "core/CRC32.h"

#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/PNGCodec.h"
#include "support/CodecTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace CodecTest;
using ImageLib::Image;
using Lark::ImageLoadParams;

namespace
{

// Decoders may round differently, within this many levels per channel.
const int kJpegTolerance = 2;

std::unique_ptr<Image> ReadJpeg(const std::string& path, bool sizeOnly = false)
{
    return ReadWith(&ImageLib::ReadJPEGImage, path, sizeOnly);
}

std::vector<uint8_t> GreyLevels(const std::string& pngFixture)
{
    ImageLoadParams params(pngFixture, false);
    std::unique_ptr<Image> png(ImageLib::ReadPNGFile(FixturePath(pngFixture), params));
    std::vector<uint8_t> levels;
    for (int64_t i = 0; png && i < png->GetPixelCount(); ++i)
        levels.push_back(uint8_t(png->mPalette[png->mColorIndices[i]]));
    return levels;
}

// The expected R, G, B, A with the alpha bytes replaced.
std::vector<uint8_t> WithAlpha(std::vector<uint8_t> rgba, const std::vector<uint8_t>& alpha)
{
    for (size_t i = 0; i < alpha.size(); ++i)
        rgba[i * 4 + 3] = alpha[i];
    return rgba;
}

}

TEST(JPEGCodec, DecodesLikeTheReferenceDecoder)
{
    const char* names[] = {"jpeg_rgb", "jpeg_grey", "jpeg_halves", "jpeg_cmyk"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        std::unique_ptr<Image> image = ReadJpeg(FixturePath(std::string(name) + ".jpg"));
        ASSERT_TRUE(image && image->mBits != nullptr);
        EXPECT_LE(MaxDifference(ReadFixture(std::string(name) + ".rgba"), ToRGBA(*image)), kJpegTolerance);
    }
}

TEST(JPEGCodec, GreyGivesEqualChannels)
{
    std::unique_ptr<Image> image = ReadJpeg(FixturePath("jpeg_grey.jpg"));
    ASSERT_TRUE(image);
    for (int64_t i = 0; i < image->GetPixelCount(); ++i)
    {
        const uint32_t p = image->mBits[i];
        EXPECT_EQ(0xFFu, p >> 24);
        EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF);
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
}

TEST(JPEGCodec, SizeOnlyReadsNoPixels)
{
    std::unique_ptr<Image> image = ReadJpeg(FixturePath("jpeg_trailer_both.jpg"), true);
    ASSERT_TRUE(image);
    EXPECT_EQ(16, image->mWidth);
    EXPECT_EQ(16, image->mHeight);
    EXPECT_FALSE(image->HasPixels());
}

TEST(JPEGCodec, TrailerVariants)
{
    const std::vector<uint8_t> rgb = ReadFixture("jpeg_rgb.rgba");
    const std::vector<uint8_t> halves = ReadFixture("jpeg_halves.rgba");
    const std::vector<uint8_t> ramp = GreyLevels("png_grey16x16.png");
    ASSERT_EQ(256u, ramp.size());

    struct TrailerCase
    {
        const char* mFile;
        std::vector<uint8_t> mExpected; // R, G, B, A; empty: the read fails
    };
    const TrailerCase cases[] = {
        {"jpeg_rgb.jpg", rgb},                           // no trailer: opaque
        {"jpeg_trailer_empty.jpg", rgb},                 // block size 0
        {"jpeg_trailer_alpha.jpg", WithAlpha(rgb, ramp)}, // the PNG's grey levels as alpha
        {"jpeg_trailer_alpha_size.jpg", rgb},            // alpha PNG of another size
        {"jpeg_trailer_far.jpg", rgb},                   // block past the end of the file
        {"jpeg_trailer_short.jpg", {}},                  // block too short for its offset
        {"jpeg_trailer_cut_palette.jpg", {}},            // palette record cut off
    };
    for (const TrailerCase& c : cases)
    {
        SCOPED_TRACE(c.mFile);
        std::unique_ptr<Image> image = ReadJpeg(FixturePath(c.mFile));
        if (c.mExpected.empty())
        {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->IsPalettized());
        EXPECT_LE(MaxDifference(c.mExpected, ToRGBA(*image)), kJpegTolerance);
    }
}

TEST(JPEGCodec, TrailerPaletteMakesAPalettizedImage)
{
    std::unique_ptr<Image> image = ReadJpeg(FixturePath("jpeg_trailer_palette.jpg"));
    ASSERT_TRUE(image && image->IsPalettized());
    EXPECT_EQ(nullptr, image->mBits);
    EXPECT_EQ(0xFFE01010u, image->mPalette[0]);
    EXPECT_EQ(0xFF1010E0u, image->mPalette[1]);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(0u, image->mPalette[i]) << i;
    // Red on the left half, blue on the right.
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(x < 8 ? 0 : 1, image->mColorIndices[y * 16 + x]) << x << "," << y;
    }
}

TEST(JPEGCodec, TrailerAlphaThenPalette)
{
    // The ramp's alpha goes in first, then the 5-6-5 palettizer picks the
    // closest entry, alpha included: a fully transparent pixel takes the
    // transparent entry past the record's two.
    std::unique_ptr<Image> image = ReadJpeg(FixturePath("jpeg_trailer_both.jpg"));
    ASSERT_TRUE(image && image->IsPalettized());
    EXPECT_EQ(0xFFE01010u, image->mPalette[0]);
    EXPECT_EQ(0xFF1010E0u, image->mPalette[1]);
    EXPECT_EQ(0u, image->mPalette[2]);
    EXPECT_EQ(2, image->mColorIndices[0]);           // (0, 0): alpha 0
    EXPECT_EQ(0, image->mColorIndices[15 * 16 + 7]); // (7, 15): alpha 127, red
    EXPECT_EQ(1, image->mColorIndices[15 * 16 + 15]); // (15, 15): alpha 255, blue

    // When the alpha picture cannot be used, the palette step is skipped.
    std::unique_ptr<Image> skipped = ReadJpeg(FixturePath("jpeg_trailer_both_bad_alpha.jpg"));
    ASSERT_TRUE(skipped);
    EXPECT_FALSE(skipped->IsPalettized());
    EXPECT_LE(MaxDifference(ReadFixture("jpeg_halves.rgba"), ToRGBA(*skipped)), kJpegTolerance);
}

TEST(JPEGCodec, TruncatedDataStillDecodes)
{
    // Cut halfway through the picture data: the first row of blocks
    // arrived whole.
    std::unique_ptr<Image> image = ReadJpeg(FixturePath("jpeg_truncated.jpg"));
    ASSERT_TRUE(image);
    EXPECT_EQ(64, image->mWidth);
    EXPECT_EQ(64, image->mHeight);
    const size_t firstRows = 64 * 16 * 4;
    const std::vector<uint8_t> expected = ReadFixture("jpeg_truncated.rgba");
    const std::vector<uint8_t> got = ToRGBA(*image);
    ASSERT_EQ(firstRows, expected.size());
    EXPECT_LE(MaxDifference(expected, std::vector<uint8_t>(got.begin(), got.begin() + firstRows)), kJpegTolerance);
}

TEST(JPEGCodec, HostileFilesGiveNull)
{
    TestFolder folder;
    const std::vector<uint8_t> rgb = ReadFixture("jpeg_rgb.jpg");
    // The frame header (FF C0, length, precision, height, width) with other
    // sizes.
    auto withSize = [&](uint16_t width, uint16_t height) {
        std::vector<uint8_t> bytes = rgb;
        for (size_t i = 0; i + 9 < bytes.size(); ++i)
        {
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
            {
                bytes[i + 5] = uint8_t(height >> 8);
                bytes[i + 6] = uint8_t(height);
                bytes[i + 7] = uint8_t(width >> 8);
                bytes[i + 8] = uint8_t(width);
                break;
            }
        }
        return bytes;
    };
    struct HostileCase
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    const HostileCase cases[] = {
        {"empty", {}},
        {"not a jpeg", {'B', 'M', 1, 2, 3, 4, 5, 6}},
        {"start of image only", {0xFF, 0xD8}},
        {"cut in the header", std::vector<uint8_t>(rgb.begin(), rgb.begin() + 40)},
        {"side past the cap", withSize(20000, 16)},
        {"too many pixels", withSize(16000, 16000)},
        {"zero height", withSize(16, 0)},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::string path = folder.Write("hostile.jpg", c.mBytes);
        EXPECT_FALSE(ReadJpeg(path));
        EXPECT_FALSE(ReadJpeg(path, true));
    }
    EXPECT_FALSE(ReadJpeg(folder.Path("absent.jpg")));
}

TEST(JPEGCodec, WriterRoundTrip)
{
    TestFolder folder;
    Image image(16, 8, false);
    for (int i = 0; i < 128; ++i)
        image.mBits[i] = 0xFF000000u | 0x8040C0u;
    ASSERT_TRUE(ImageLib::WriteJPEGImage(folder.Path("w.jpg"), &image));
    std::unique_ptr<Image> back = ReadJpeg(folder.Path("w.jpg"));
    ASSERT_TRUE(back);
    EXPECT_EQ(16, back->mWidth);
    EXPECT_EQ(8, back->mHeight);
    EXPECT_LE(MaxDifference(ToRGBA(image), ToRGBA(*back)), 4);
    Image empty;
    EXPECT_FALSE(ImageLib::WriteJPEGImage(folder.Path("empty.jpg"), &empty));
}

// Found by fuzzing: 649 bytes declaring 64 megapixels, decoded in full from
// data that had ended. A picture beyond what its bytes could code (8192
// pixels a byte) is refused before decoding; its size alone may be asked.
TEST(JPEGCodec, PictureFarLargerThanItsDataIsRefused)
{
    const std::string bomb = HostilePath("jpeg-64M-pixel-bomb-crafted.jpg");
    EXPECT_FALSE(ReadJpeg(bomb));
    std::unique_ptr<Image> size = ReadJpeg(bomb, true);
    ASSERT_TRUE(size);
    EXPECT_EQ(int64_t(size->mWidth) * size->mHeight, 64000000);
}

// The decoded pixel words of each fixture, pinned by their CRC so that a
// faster pixel path must give every word exactly as before.
TEST(JPEGCodec, PixelsStayExactlyAsDecodedBefore)
{
    const struct
    {
        const char* name;
        uint32_t crc;
    } cases[] = {
        {"jpeg_rgb", 0x99AE812Bu},
        {"jpeg_grey", 0x4DB78AE9u},
        {"jpeg_halves", 0x0D678A88u},
        {"jpeg_cmyk", 0x9021911Fu},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Image> image = ReadJpeg(FixturePath(std::string(c.name) + ".jpg"));
        ASSERT_TRUE(image && image->mBits != nullptr);
        const size_t count = size_t(image->mWidth) * size_t(image->mHeight);
        EXPECT_EQ(Lark::UpdateCRC32(0, image->mBits, count * sizeof(uint32_t)), c.crc);
    }
}
