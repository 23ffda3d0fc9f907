/*
 * Exercises the in-memory picture of the image codec library: the size check and a refused
 * allocation, turning palette indices into 32-bit pixels on demand, copying alpha from another
 * picture whole or repeated cell by cell, making a palettized alpha mask, and which index, palette
 * and pixel buffers a picture owns.
 */
#include "imagecodecs/ImageLibImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using ImageLib::Image;

TEST(ImageLibImage, SaneSizes)
{
    struct SizeCase
    {
        int64_t mWidth;
        int64_t mHeight;
        bool mSane;
    };
    // One more column than 16384 or one more row than 4096 fails, as does a zero or negative side,
    // and extreme values must come back false too.
    const SizeCase cases[] = {
        {1, 1, true},         {16384, 4096, true},     {16384, 4097, false}, {16385, 1, false},
        {0, 5, false},        {5, 0, false},           {-1, 5, false},       {5, -1, false},
        {INT32_MAX, 1, false}, {INT64_MAX, INT64_MAX, false},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(c.mSane, ImageLib::IsSaneImageSize(c.mWidth, c.mHeight)) << c.mWidth << "x" << c.mHeight;
    // A refused size leaves the picture empty rather than partly set up.
    Image image;
    EXPECT_FALSE(image.Allocate(16385, 1, false));
    EXPECT_EQ(nullptr, image.mBits);
    EXPECT_EQ(0, image.mWidth);
}

TEST(ImageLibImage, ExpandPaletteAndAlphaCopies)
{
    Image color(4, 2, true);
    color.mPalette[1] = 0xFF112233;
    color.mColorIndices[5] = 1;
    // GetBits expands the indices through the palette and leaves the picture unpalettized: pixel 5
    // takes entry 1, and pixel 0 takes the zeroed entry 0.
    ASSERT_NE(nullptr, color.GetBits());
    EXPECT_FALSE(color.IsPalettized());
    EXPECT_EQ(0xFF112233u, color.mBits[5]);
    EXPECT_EQ(0u, color.mBits[0]);

    // Alpha from a palettized grey picture: the lowest byte of each entry.
    Image alpha(4, 2, true);
    for (int i = 0; i < 8; ++i)
    {
        alpha.mColorIndices[i] = uint8_t(i);
        alpha.mPalette[i] = 0xFF000000u | uint32_t(i * 30) * 0x010101u;
    }
    alpha.mPath = "a_.png";
    // Each target pixel takes the source's grey level as its top byte (pixel 5 gets 5 x 30 = 150),
    // and the source's path is kept as mAlphaPath.
    ASSERT_TRUE(color.CopyAlphaFrom(alpha));
    EXPECT_EQ(0x96112233u, color.mBits[5]); // level 150 as alpha, colour kept
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(uint32_t(i * 30), color.mBits[i] >> 24);
    EXPECT_EQ("a_.png", color.mAlphaPath);

    Image other(3, 2, false);
    // A source of another size, or one with no pixels, is refused.
    EXPECT_FALSE(color.CopyAlphaFrom(other));
    Image empty;
    EXPECT_FALSE(color.CopyAlphaFrom(empty));
}

TEST(ImageLibImage, GridAlphaRepeatsInEveryCell)
{
    Image sheet(6, 4, false);
    Image cell(3, 2, false);
    for (int i = 0; i < 6; ++i)
        cell.mBits[i] = uint32_t(10 + i);
    // The cell's levels repeat over a 2 x 2 grid, so sheet pixel (5, 3) reads cell pixel (2, 1),
    // which is index 5 and level 10 + 5 = 15.
    ASSERT_TRUE(sheet.CopyGridAlphaFrom(cell, 2, 2));
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(uint32_t(10 + (y % 2) * 3 + x % 3), sheet.mBits[y * 6 + x] >> 24) << x << "," << y;
    }
    struct GridCase
    {
        int mColumns;
        int mRows;
    };
    // Columns times cell width and rows times cell height must equal the sheet exactly: 4 x 3 = 12
    // and 5 x 3 = 15 miss the width of 6, 1 x 2 misses the height of 4, and zero or negative
    // counts fail.
    const GridCase bad[] = {{4, 2}, {2, 1}, {0, 2}, {2, -2}, {5, 2}};
    for (const GridCase& c : bad)
        EXPECT_FALSE(sheet.CopyGridAlphaFrom(cell, c.mColumns, c.mRows)) << c.mColumns << "x" << c.mRows;
}

TEST(ImageLibImage, AlphaMaskCarriesTheLevelAsAlpha)
{
    Image bits(2, 1, false);
    bits.mBits[0] = 0xFF808080;
    bits.mBits[1] = 0xFF0000FF;
    // The low byte of each pixel becomes its palette index, and palette entry i carries i as alpha
    // over the mask colour's low 24 bits, so the colour's 0x12 top byte is dropped.
    bits.MakeAlphaMask(0x12FFEEDD);
    ASSERT_TRUE(bits.IsPalettized());
    EXPECT_EQ(nullptr, bits.mBits);
    EXPECT_EQ(0x80, bits.mColorIndices[0]);
    EXPECT_EQ(0xFF, bits.mColorIndices[1]);
    for (uint32_t i = 0; i < 256; ++i)
        EXPECT_EQ((i << 24) | 0xFFEEDDu, bits.mPalette[i]);

    Image palettized(1, 1, true);
    palettized.mPalette[0] = 0xFF000040;
    // On a picture that is already palettized, each palette entry's low byte (0x40 here) becomes
    // the alpha over the mask colour.
    palettized.MakeAlphaMask(0x000102);
    EXPECT_EQ(0x40000102u, palettized.mPalette[0]);
}

TEST(ImageLibImage, OwnershipOfBuffers)
{
    uint32_t borrowed[3] = {1, 2, 3};
    {
        // With false the picture only borrows the buffer and hands back that same pointer.
        std::unique_ptr<Image> image(Image::ImageFromBits(borrowed, 2, 1, false));
        EXPECT_EQ(borrowed, image->GetBits());
    }
    EXPECT_EQ(3u, borrowed[2]); // not freed

    Image image(2, 2, true);
    uint8_t* indices = image.mColorIndices;
    uint32_t* palette = image.mPalette;
    // DetachPalette lets go of the indices and palette without freeing them, so the test frees
    // them; FillPalette then gives the picture a palette again, with entries set to the value, as
    // checked at entry 255.
    image.DetachPalette();
    EXPECT_FALSE(image.HasPixels());
    delete[] indices;
    delete[] palette;
    image.FillPalette(0xAB);
    EXPECT_EQ(0xABu, image.mPalette[255]);
}
