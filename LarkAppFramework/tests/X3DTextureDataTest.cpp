/*
 * Checks how X3DTextureData turns a MemoryImage into device textures, using the recording device.
 * It covers the power-of-two helpers, how an image is cut into a grid of pieces, which texel
 * format an upload picks and how pixels convert into it, and how edges are repeated inside a
 * piece. It also covers reuse and rebuilding of pieces, reading pixels back from textures, and
 * mapping image areas and vertices to pieces. The fixture sets limits of 1024 in each direction,
 * and the helper formulas restate the expected conversions so that each texel can be compared
 * exactly.
 */
#include "X3DTestDevice.h"

#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DGraphicsHost.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTextureData.h"
#include "graphics/x3d/X3DTextureSize.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The limits the OpenGL device sets on a driver with a maximum of 1024.
class X3DTextureDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests change the global limits and formats, so each one starts from the defaults
        // with a maximum of 1024.
        ResetX3DTextureSettings();
        gTextureMinWidth = gTextureMinHeight = 1;
        gTextureMaxWidth = gTextureMaxHeight = 1024;
        gTextureMaxAspect = 65536;
        gTextureSupportedFormats = X3DFORMAT_ARGB8888;
        // Images made on mImages take their textures from mDevice.
        mImages.SetInterface(&mDevice);
    }
    void TearDown() override { ResetX3DTextureSettings(); }

    std::unique_ptr<MemoryImage> ImageOf(int width, int height, const std::vector<uint32_t>& pixels)
    {
        std::unique_ptr<MemoryImage> image(new MemoryImage(&mImages));
        image->CopyBits(pixels.data(), width, height, true);
        return image;
    }

    TestX3DHost mHost;
    X3DRecordingDevice mDevice{&mHost};
    // Images made in a test reach the device through this host, so an image
    // that goes takes its texture with it.
    X3DGraphicsHost mImages{nullptr};
};

std::string Hex(uint32_t word)
{
    char text[16];
    // Eight hex digits, so that a failed comparison prints readable words.
    std::snprintf(text, sizeof(text), "%08X", word);
    return text;
}

// The formulas of the texture formats, written out here.
uint32_t Premultiplied(uint32_t p)
{
    // Each colour is scaled by (a + 1) / 256. With a = 255 a colour is unchanged; with a = 0x80,
    // 0xFF becomes 0xFF x 129 >> 8 = 0x80.
    const uint32_t a = p >> 24;
    auto c = [a](uint32_t v) { return (v * (a + 1)) >> 8; };
    return a << 24 | c((p >> 16) & 255) << 16 | c((p >> 8) & 255) << 8 | c(p & 255);
}

uint32_t As4444(uint32_t premultiplied)
{
    const uint32_t p = premultiplied;
    // Keeps the top 4 bits of alpha, red, green and blue. For example, 0xFF102030 gives 0xF123.
    return (p >> 28) << 12 | ((p >> 20) & 15) << 8 | ((p >> 12) & 15) << 4 | ((p >> 4) & 15);
}

uint32_t As565(uint32_t p)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue, and drops alpha. For example,
    // 0xFF102030 gives 2 << 11 | 8 << 5 | 6 = 0x1106.
    return ((p >> 19) & 31) << 11 | ((p >> 10) & 63) << 5 | ((p >> 3) & 31);
}

uint32_t Divided(uint32_t c, uint32_t a)
{
    // Undoes premultiplication. The % 256 wraps results above 255, and with a = 0 any c gives c x
    // 256 % 256 = 0, so a fully transparent pixel reads back as black.
    return ((c * 256) / (a + 1)) % 256;
}

uint32_t ReadBackOf(uint32_t premultiplied)
{
    // Alpha is kept, and each colour channel is divided by it.
    const uint32_t a = premultiplied >> 24;
    return a << 24 | Divided((premultiplied >> 16) & 255, a) << 16 |
           Divided((premultiplied >> 8) & 255, a) << 8 | Divided(premultiplied & 255, a);
}

TEST(X3DTextureSize, PowersOfTwo)
{
    // NextPowerOfTwo rounds up, and answers 1 for zero and negative values.
    const std::pair<int, int> next[] = {{-5, 1}, {0, 1},   {1, 1},    {2, 2},
                                        {3, 4},  {64, 64}, {65, 128}, {1025, 2048}};
    for (const auto& c : next)
        EXPECT_EQ(NextPowerOfTwo(c.first), c.second) << c.first;
    // FitPowerOfTwo neither always rounds up nor always rounds down (40 gives 64, but 300 gives
    // 256). The table fixes its answers case by case.
    const std::pair<int, int> fit[] = {{300, 256}, {1000, 1024}, {129, 128}, {40, 64},   {64, 64},
                                       {100, 128}, {200, 256},   {257, 256}, {700, 128}, {1, 1}};
    for (const auto& c : fit)
        EXPECT_EQ(FitPowerOfTwo(c.first), c.second) << c.first;
}

struct GridCase
{
    const char* mName;
    int mWidth;
    int mHeight;
    int mAspect;
    uint32_t mFlags;
    // When true, gTexturesPowerOfTwo is turned off and gTextureNonPow2Allowed on.
    bool mNonPow2; // the device takes other sizes and the developer switch allows them
    int mPieceWidth;
    int mPieceHeight;
    std::vector<std::pair<int, int>> mPieces; // texture sizes row by row
    // Image width over piece width, so it exceeds 1 when the image spans several piece columns.
    // For example, 300 / 256.
    float mMaxU;
    float mMaxV;
};

TEST_F(X3DTextureDataTest, PieceGridTable)
{
    // For example, 300 x 40 becomes a 256-wide piece plus a 64-wide piece for the remaining 44
    // columns, and its 40 rows round up to 64. 129 x 129 leaves one column and one row over, which
    // gives four pieces row by row.
    const GridCase cases[] = {
        {"300 x 40 fits 256 + 64",
         300,
         40,
         65536,
         0,
         false,
         256,
         64,
         {{256, 64}, {64, 64}},
         300 / 256.0f,
         40 / 64.0f},
        {"as large as the maximum: one piece", 1024, 1024, 65536, 0, false, 1024, 1024, {{1024, 1024}}, 1, 1},
        {"one pixel more: a column one pixel wide",
         1025,
         1024,
         65536,
         0,
         false,
         1024,
         1024,
         {{1024, 1024}, {1, 1024}},
         1025 / 1024.0f,
         1},
        {"64 x 64 pieces everywhere",
         150,
         40,
         65536,
         X3DTEX_PIECES_64,
         false,
         64,
         64,
         {{64, 64}, {64, 64}, {64, 64}},
         150 / 64.0f,
         40 / 64.0f},
        {"aspect 1 squares a wide image",
         2048,
         16,
         1,
         0,
         false,
         1024,
         1024,
         {{1024, 1024}, {1024, 1024}},
         2,
         16 / 1024.0f},
        {"aspect 65536 keeps it flat", 2048, 16, 65536, 0, false, 1024, 16, {{1024, 16}, {1024, 16}}, 2, 1},
        {"remainders are plain powers of two",
         129,
         129,
         65536,
         0,
         false,
         128,
         128,
         {{128, 128}, {1, 128}, {128, 1}, {1, 1}},
         129 / 128.0f,
         129 / 128.0f},
        {"plain power of two flag",
         300,
         40,
         65536,
         X3DTEX_PLAIN_POW2,
         false,
         512,
         64,
         {{512, 64}},
         300 / 512.0f,
         40 / 64.0f},
        {"other sizes where allowed", 300, 40, 65536, 0, true, 300, 40, {{300, 40}}, 1, 1},
        {"powers of two forced where others are allowed",
         300,
         40,
         65536,
         X3DTEX_FORCE_POW2,
         true,
         256,
         64,
         {{256, 64}, {64, 64}},
         300 / 256.0f,
         40 / 64.0f},
    };
    for (const GridCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        gTextureMaxAspect = c.mAspect;
        gTexturesPowerOfTwo = !c.mNonPow2;
        gTextureNonPow2Allowed = c.mNonPow2;
        // The image has no host, and CreateTextures is called directly, so only the grid is built.
        MemoryImage image(nullptr);
        image.Create(c.mWidth, c.mHeight);
        image.mTextureFlags = c.mFlags;
        X3DTextureData data;
        data.CreateTextures(&mDevice, &image);
        EXPECT_EQ(data.mPieceWidth, c.mPieceWidth);
        EXPECT_EQ(data.mPieceHeight, c.mPieceHeight);
        std::vector<std::pair<int, int>> sizes;
        for (const RefPtr<X3DTextureDataPiece>& p : data.mPieces)
            sizes.push_back({p->mWidth, p->mHeight});
        EXPECT_EQ(sizes, c.mPieces);
        EXPECT_FLOAT_EQ(data.mMaxU, c.mMaxU);
        EXPECT_FLOAT_EQ(data.mMaxV, c.mMaxV);
    }
}

TEST_F(X3DTextureDataTest, LimitsBeforeAnyDeviceGive64Pieces)
{
    // Before any device has set limits, the piece size falls back to 64 x 64 and the maximum
    // clamps to 64. A maximum of 4096 clamps to 1024, and a minimum of 0 rises to 1.
    ResetX3DTextureSettings();
    gTextureSupportedFormats = X3DFORMAT_ARGB8888;
    int w = 10, h = 10;
    ComputeTexturePieceSize(&w, &h, false, true, 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    ClampTextureSizeLimits();
    EXPECT_EQ(gTextureMaxWidth, 64);
    gTextureMaxWidth = 4096;
    gTextureMinHeight = 0;
    ClampTextureSizeLimits();
    EXPECT_EQ(gTextureMaxWidth, 1024);
    EXPECT_EQ(gTextureMinHeight, 1);
}

struct UploadCase
{
    const char* mName;
    bool mPalettized; // the pixels as indices 0, 1, 2, 1 into a palette of these four entries
    std::vector<uint32_t> mPixels;
    // A bit set of the formats the device takes. In the table, format 1 stores 32-bit texels, 2 is
    // 4444, 4 is 565 and 8 stores palette indices.
    uint32_t mSupported;
    uint32_t mFlags;
    bool mDevicePalettes;
    int mFormat;
    // Null for the index case, whose texels are checked against the indices themselves.
    uint32_t (*mExpected)(uint32_t); // the texel of each pixel (palette cases: of each entry)
};

uint32_t Unchanged(uint32_t p)
{
    return p;
}

uint32_t Premultiplied4444(uint32_t p)
{
    return As4444(Premultiplied(p));
}

const std::vector<uint32_t> kOpaque = {0xFF102030, 0xFF405060, 0xFFFFFFFF, 0xFF000000};
const std::vector<uint32_t> kWithAlpha = {0xFF102030, 0x00FFFFFF, 0x80FF8040, 0x40FFFFFF};

TEST_F(X3DTextureDataTest, UploadConversionTable)
{
    const UploadCase cases[] = {
        {"opaque 32-bit is stored unchanged", false, kOpaque, 1, 0, false, 1, Unchanged},
        {"alpha stores everything premultiplied", false, kWithAlpha, 1, 0, false, 1, Premultiplied},
        {"4444 when asked and supported", false, kWithAlpha, 3, X3DTEX_PREFER_4444, false, 2,
         Premultiplied4444},
        {"4444 when 32-bit is not supported", false, kWithAlpha, 2, 0, false, 2, Premultiplied4444},
        {"565 for opaque images", false, kOpaque, 5, 0, false, 4, As565},
        {"never 565 with its flag", false, kOpaque, 5, X3DTEX_NO_565, false, 1, Unchanged},
        {"565 not for images with alpha", false, kWithAlpha, 5, 0, false, 1, Premultiplied},
        {"palette entries, premultiplied", true, kWithAlpha, 1, 0, false, 1, Premultiplied},
        {"palette entries of an opaque image", true, kOpaque, 1, 0, false, 1, Unchanged},
        {"palette entries as 4444", true, kWithAlpha, 3, X3DTEX_PREFER_4444, false, 2, Premultiplied4444},
        {"palette entries as 565", true, kOpaque, 5, 0, false, 4, As565},
        {"indices into a device palette", true, kWithAlpha, 9, 0, true, 8, nullptr},
        {"no device palette: the entries", true, kWithAlpha, 9, 0, false, 1, Premultiplied},
    };
    for (const UploadCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        gTextureSupportedFormats = c.mSupported;
        mDevice.mHasPalettes = c.mDevicePalettes;
        std::unique_ptr<MemoryImage> image;
        std::vector<uint32_t> source = c.mPixels;
        if (c.mPalettized)
        {
            uint32_t* palette = new uint32_t[256]();
            std::copy(c.mPixels.begin(), c.mPixels.end(), palette);
            image.reset(new MemoryImage(&mImages));
            image->SetPalettizedBits(new uint8_t[4]{0, 1, 2, 1}, 2, 2, palette);
            // The alpha flags are refreshed from the new palette, because the format chosen and
            // whether entries are premultiplied depend on them.
            image->UpdateAlphaFlags();
            // The pixel each index picks, used to work out the texel expected at each position.
            source = {c.mPixels[0], c.mPixels[1], c.mPixels[2], c.mPixels[1]};
        }
        else
            image = ImageOf(2, 2, c.mPixels);
        image->mTextureFlags = c.mFlags;

        ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
        X3DTextureData* data = image->mTextureData;
        EXPECT_EQ(data->mPixelFormat, c.mFormat);
        // The cast holds because this device creates only MemoryTexturePieces.
        auto* piece = static_cast<MemoryTexturePiece*>(data->mPieces[0].Get());
        ASSERT_EQ(piece->mFormat, c.mFormat);
        const uint8_t indices[4] = {0, 1, 2, 1};
        for (int i = 0; i < 4; ++i)
        {
            const int x = i % 2, y = i / 2;
            // The texel width follows the format: 8 reads indices, 1 reads 32-bit texels, and the
            // rest read 16-bit ones.
            if (c.mFormat == 8)
                EXPECT_EQ(piece->Texel8(x, y), indices[i]) << i;
            else if (c.mFormat == 1)
                EXPECT_EQ(Hex(piece->Texel32(x, y)), Hex(c.mExpected(source[i]))) << i;
            else
                EXPECT_EQ(Hex(piece->Texel16(x, y)), Hex(c.mExpected(source[i]))) << i;
        }
        // Only the case with no device palette meets this condition. Its upload is expected to
        // clear the palette format bit from the global set.
        if (c.mPalettized && !c.mDevicePalettes && (c.mSupported & 8))
        {
            EXPECT_EQ(gTextureSupportedFormats & 8, 0u); // off for good
        }
        // The texture goes before the image is destroyed at the end of the iteration.
        mDevice.RemoveImageTexture(image.get());
    }
}

TEST_F(X3DTextureDataTest, EdgesAreRepeatedOnceInsideThePiece)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            pixels.push_back(0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
    std::unique_ptr<MemoryImage> image = ImageOf(10, 10, pixels);
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    auto* piece = static_cast<MemoryTexturePiece*>(image->mTextureData->mPieces[0].Get());
    // 10 rounds up to 16 in both directions.
    ASSERT_EQ(piece->mWidth, 16);
    ASSERT_EQ(piece->mHeight, 16);
    int written = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint32_t texel = piece->Texel32(x, y);
            // Column 10 and row 10 repeat column 9 and row 9. For example, (10, 3) holds pixel (9,
            // 3), 0xFF000309. Texels beyond them stay kUntouched, which is 0xCD in every byte.
            if (x <= 10 && y <= 10)
            {
                const uint32_t expected =
                    0xFF000000u | uint32_t(std::min(y, 9)) << 8 | uint32_t(std::min(x, 9));
                EXPECT_EQ(Hex(texel), Hex(expected)) << x << "," << y;
                ++written;
            }
            else
                EXPECT_EQ(texel, 0xCDCDCDCDu) << x << "," << y;
        }
    EXPECT_EQ(written, 11 * 11);
}

TEST_F(X3DTextureDataTest, ChangedImageReusesItsPieces)
{
    std::unique_ptr<MemoryImage> image = ImageOf(2, 2, kOpaque);
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    auto* piece = static_cast<MemoryTexturePiece*>(image->mTextureData->mPieces[0].Get());

    // Flags above the low 16 bits change nothing that is stored.
    image->mTextureFlags = X3DTEX_SCREEN_ALIGN;
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    // The piece is neither rebuilt nor uploaded again, but the stored flags still take the new
    // value.
    EXPECT_EQ(piece->mUploads, 1);
    EXPECT_EQ(image->mTextureData->mTextureFlags, uint32_t(X3DTEX_SCREEN_ALIGN));

    std::vector<uint32_t> changed = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF123456};
    image->CopyBits(changed.data(), 2, 2, true);
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    // New pixels go into the same piece, so only the upload count grows.
    EXPECT_EQ(image->mTextureData->mPieces[0].Get(), piece);
    EXPECT_EQ(piece->mUploads, 2);
    EXPECT_EQ(Hex(piece->Texel32(1, 1)), "FF123456");

    // A low flag rebuilds the grid: a new piece, uploaded once. (The old
    // piece is freed, and the allocator may hand its address to the new one,
    // so the count tells them apart, not the pointer.)
    image->mTextureFlags |= X3DTEX_MIPMAPS;
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    auto* rebuilt = static_cast<MemoryTexturePiece*>(image->mTextureData->mPieces[0].Get());
    EXPECT_EQ(rebuilt->mUploads, 1);
}

struct ReadBackCase
{
    const char* mName;
    uint32_t mSupported;
    uint32_t mFlags;
    bool mPalettized;
    std::vector<uint32_t> mPixels;
    uint32_t (*mExpected)(uint32_t);
};

uint32_t ReadBack8888(uint32_t p)
{
    return ReadBackOf(Premultiplied(p));
}

uint32_t ReadBack4444(uint32_t p)
{
    const uint32_t t = As4444(Premultiplied(p));
    // Each 4-bit field is widened back to 8 bits by a shift of 4 before the colours are divided by
    // alpha.
    const uint32_t a = (t >> 12) << 4;
    return a << 24 | Divided(((t >> 8) & 15) << 4, a) << 16 | Divided(((t >> 4) & 15) << 4, a) << 8 |
           Divided((t & 15) << 4, a);
}

uint32_t ReadBack565(uint32_t p)
{
    const uint32_t t = As565(p);
    // The 5- and 6-bit fields are widened by shifts, and alpha is always 0xFF.
    return 0xFF000000u | ((t >> 11) << 3) << 16 | (((t >> 5) & 63) << 2) << 8 | ((t & 31) << 3);
}

TEST_F(X3DTextureDataTest, ReadBackTable)
{
    // Alphas of 0x00 and 0x01 test the edges of the division.
    const std::vector<uint32_t> pixels = {0xFF102030, 0x00FFFFFF, 0x80FF8040,
                                          0x40FFFFFF, 0x01FFFFFF, 0xC0123456};
    const std::vector<uint32_t> opaque = {0xFF102030, 0xFF405060, 0xFFFFFFFF,
                                          0xFF000000, 0xFF0A0B0C, 0xFFF0E0D0};
    const ReadBackCase cases[] = {
        {"32-bit divides by alpha", 1, 0, false, pixels, ReadBack8888},
        {"opaque 32-bit comes back as it was", 1, 0, false, opaque, Unchanged},
        {"4444", 3, X3DTEX_PREFER_4444, false, pixels, ReadBack4444},
        {"565", 5, 0, false, opaque, ReadBack565},
        {"palette entries", 9, 0, true, pixels, ReadBack8888},
    };
    for (const ReadBackCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        gTextureSupportedFormats = c.mSupported;
        // Device palettes are on in every case. The palette case therefore reads its entries back
        // through the palette, which CreateImagePalette stored premultiplied.
        mDevice.mHasPalettes = true;
        std::unique_ptr<MemoryImage> image(new MemoryImage(&mImages));
        if (c.mPalettized)
        {
            uint32_t* palette = new uint32_t[256]();
            std::copy(c.mPixels.begin(), c.mPixels.end(), palette);
            image->SetPalettizedBits(new uint8_t[6]{0, 1, 2, 3, 4, 5}, 3, 2, palette);
            image->UpdateAlphaFlags();
        }
        else
            image->CopyBits(c.mPixels.data(), 3, 2, true);
        image->mTextureFlags = c.mFlags;
        ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
        // Only the texture holds the picture now.
        image->mBits.reset();
        image->mPalette.reset();
        image->mColorIndices.reset();
        ASSERT_TRUE(mDevice.ReadBackImageBits(image.get()));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Hex(image->mBits[size_t(i)]), Hex(c.mExpected(c.mPixels[size_t(i)]))) << i;
        // The word after the six pixels must keep its guard value, which shows read back writes no
        // further than the image.
        EXPECT_EQ(image->mBits[6], MemoryImage::kGuardWord);
        // A picture newer than its texture is not read back.
        ++image->mChangeCount;
        EXPECT_FALSE(mDevice.ReadBackImageBits(image.get()));
        mDevice.RemoveImageTexture(image.get());
    }
}

TEST_F(X3DTextureDataTest, ReadBackOfAPremultipliedTransparentPixelIsBlack)
{
    std::unique_ptr<MemoryImage> image = ImageOf(2, 1, {0x00FFFFFF, 0x00808080});
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    std::vector<uint32_t> bits(3, 0x12345678);
    ASSERT_TRUE(mDevice.ReadBackImageBitsInto(image.get(), bits.data()));
    // Alpha 0 gives 0 in every channel.
    EXPECT_EQ(bits[0], 0u);
    EXPECT_EQ(bits[1], 0u);
    // Only width x height words are written, so the third word keeps its value.
    EXPECT_EQ(bits[2], 0x12345678u);
}

TEST_F(X3DTextureDataTest, PiecesAndTextureCoordinates)
{
    MemoryImage image(&mImages);
    image.Create(300, 40);
    ASSERT_TRUE(mDevice.EnsureImageTexture(&image));
    X3DTextureData* data = image.mTextureData;
    // 300 x 40 gives pieces of 256 x 64 and 64 x 64.
    ASSERT_EQ(data->mPieces.size(), 2u);

    struct Case
    {
        int mX, mY, mW, mH;
        int mPiece; // -1 none
        int mOutW, mOutH;
        float mUL, mVT, mUR, mVB;
    };
    // For example, x 250 with w 50 stops at the first piece's edge at 256, so w is 6 and uL is 250
    // / 256.
    const Case cases[] = {
        {0, 0, 300, 40, 0, 256, 40, 0, 0, 1, 40 / 64.0f},
        {250, 10, 50, 30, 0, 6, 30, 250 / 256.0f, 10 / 64.0f, 1, 40 / 64.0f},
        {256, 0, 44, 40, 1, 44, 40, 0, 0, 44 / 64.0f, 40 / 64.0f},
        // A source reaching past the image is cut at its edge, not at the
        // edge of the larger piece.
        {290, 30, 100, 100, 1, 10, 10, 34 / 64.0f, 30 / 64.0f, 44 / 64.0f, 40 / 64.0f},
        {300, 0, 10, 10, -1, 0, 0, 0, 0, 0, 0},
        {-1, 0, 10, 10, -1, 0, 0, 0, 0, 0, 0},
        {0, 40, 10, 10, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mX) + "," + std::to_string(c.mY));
        int w = c.mW, h = c.mH;
        float uL = -1, vT = -1, uR = -1, vB = -1;
        X3DTextureDataPiece* piece = data->GetTexture(c.mX, c.mY, &w, &h, &uL, &vT, &uR, &vB);
        if (c.mPiece < 0)
        {
            EXPECT_EQ(piece, nullptr);
            EXPECT_EQ(w, 0);
            continue;
        }
        EXPECT_EQ(piece, data->mPieces[size_t(c.mPiece)].Get());
        EXPECT_EQ(w, c.mOutW);
        EXPECT_EQ(h, c.mOutH);
        EXPECT_FLOAT_EQ(uL, c.mUL);
        EXPECT_FLOAT_EQ(vT, c.mVT);
        EXPECT_FLOAT_EQ(uR, c.mUR);
        EXPECT_FLOAT_EQ(vB, c.mVB);
    }

    // x -10 to 40 is cut to 0 to 40, and y 30 to 80 is cut to 30 to 40.
    EXPECT_EQ(data->ClipToImage(Rect(-10, 30, 50, 50)), Rect(0, 30, 40, 10));
    EXPECT_EQ(data->ClipToImage(Rect(310, 0, 5, 5)).mWidth, 0);

    // Piece units of the whole image onto the narrower last piece.
    X3DVertex v[2] = {{0, 0, 0, 0, 1.25f, 0.5f}, {0, 0, 0, 0, 1.0f, 0.0f}};
    float minU, minV, maxU, maxV;
    EXPECT_EQ(data->MapVerticesToPiece(1, 0, v, 2, &minU, &minV, &maxU, &maxV), data->mPieces[1].Get());
    // (1.25 - 1) x 256 / 64 = 1. v keeps 0.5, because both pieces are 64 high.
    EXPECT_FLOAT_EQ(v[0].u, 1.0f); // 0.25 x 256 / 64
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 0.0f);
    EXPECT_FLOAT_EQ(maxU, 1.0f);
    // Piece column 2 does not exist, so the result is null.
    EXPECT_EQ(data->MapVerticesToPiece(2, 0, v, 2, &minU, &minV, &maxU, &maxV), nullptr);
    mDevice.RemoveImageTexture(&image);
}

TEST_F(X3DTextureDataTest, ScaledImageRecordsItsScale)
{
    std::vector<uint32_t> pixels(20 * 10, 0xFF000000);
    std::unique_ptr<MemoryImage> image = ImageOf(20, 10, pixels);
    image->SetLogicalSize(10, 5);
    ASSERT_TRUE(mDevice.EnsureImageTexture(image.get()));
    X3DTextureData* data = image->mTextureData;
    EXPECT_TRUE(data->mScaled);
    // 20 pixels over a logical 10 gives a scale of 2 in each direction.
    EXPECT_FLOAT_EQ(data->mScaleX, 2.0f);
    EXPECT_FLOAT_EQ(data->mScaleY, 2.0f);
    EXPECT_EQ(data->mWidth, 20);
    // The texture holds the real pixels, 20 x 10, in a 32 x 16 piece at 4 bytes a texel.
    EXPECT_EQ(data->mTextureMemory, 32 * 16 * 4);
    mDevice.RemoveImageTexture(image.get());
}

}
