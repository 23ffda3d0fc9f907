/*
 * Tests the software triangle table's palette entries, indexes 72 to 125, which read 8-bit index
 * bytes through a 256-entry palette. The random tests draw many triangles on a VariantCanvas. Each
 * result is compared pixel by pixel with RasterModel run on the palette-expanded texels, and with
 * the direct-texel entry 54 places lower drawn on the expanded texture. The fixed-case tests draw
 * one triangle of constant texture coordinate into a 2 x 2 destination and check the single pixel
 * its rule gives. Each non-ARGB layout gets a NativeDisplayScope, held for as long as the entry
 * draws; ARGB entries run with none.
 */
#include "app/LarkAppBase.h"
#include "raster/SoftwareTriangleTable.h"
#include "tests/support/NativeDisplayScope.h"
#include "tests/support/RasterPixelModel.h"
#include "tests/support/VariantCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Lark;
using namespace RasterTest;

namespace
{

const RasterColor kWhite = {255, 255, 255, 255};

// An 8-bit texture: index bytes and the 256-entry palette they name.
struct PaletteTexture
{
    // One index byte per texel, width times height of them; each byte selects an entry of
    // mPalette.
    std::vector<uint8_t> mIndexes;
    // Always 256 entries, so any byte value names an entry; DrawConstant fills it with a marker
    // before setting the few entries its texels use.
    std::vector<uint32_t> mPalette = std::vector<uint32_t>(256);
    int mWidth = 0;
    int mHeight = 0;

    // Points the rasterizer's record at the index bytes and the palette, so this object must
    // outlive every draw given the record. The u and v limits are the last column and last row
    // shifted up 16 bits: a 3 x 2 texture gives (3 << 16) - 0x10000 = 0x20000 and 0x10000. The
    // width, the texel count and the height follow.
    SoftwareTexture Record() const
    {
        return {
            mIndexes.data(), mPalette.data(),  0,      (mWidth << 16) - 0x10000, (mHeight << 16) - 0x10000,
            mWidth,          mWidth * mHeight, mHeight};
    }

    // The same texture as 32-bit texels: each index replaced by its entry.
    std::vector<uint32_t> Expanded() const
    {
        // Same order and count as mIndexes, so each texel keeps its position and only its storage
        // widens to the palette entry's 32 bits.
        std::vector<uint32_t> texels(mIndexes.size());
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = mPalette[mIndexes[i]];
        return texels;
    }
};

// A palette with the alphas on the rules' edges among random ones, and
// random index bytes over every entry.
PaletteTexture RandomPaletteTexture(Random& random, int width, int height)
{
    PaletteTexture texture;
    texture.mPalette = RandomTexels(random, 256);
    texture.mWidth = width;
    texture.mHeight = height;
    // The size is computed in size_t so the product of the two ints cannot overflow an int.
    texture.mIndexes.resize(size_t(width) * size_t(height));
    for (uint8_t& index : texture.mIndexes)
        index = uint8_t(random.Word());
    return texture;
}

// The layouts a destination format is drawn in; ARGB has one of its own.
std::vector<const NativeLayout*> LayoutsOf(int destFormat)
{
    // The single null means no display layout: CompareWithModel then uses the ARGB model, and the
    // tests open no display scope.
    if (destFormat == Dest8888)
        return {nullptr};
    // Mapped 32-bit destinations run under both the 888 and the 565 layout; any other format falls
    // through to 565 and 555.
    if (destFormat == DestMapped32)
        return {&kLayout888, &kLayout565};
    return {&kLayout565, &kLayout555};
}

// Random triangles over random palette textures, drawn by entry index and
// by the model on the expanded texels; the band round the canvas must stay.
// Vertex colour channels far outside 0..255, which the walk can hand on
// (and wrap in the pre-scaling): each channel is then taken as 0 or 255.
void WildVertexColours(Random& random, FixedTriVertex* t)
{
    // Seven values: below zero, just under zero, zero, exactly 255 and 256 in the upper 16 bits,
    // near the int32 maximum, and INT32_MIN. random.Int(0, 6) picks among all seven for each of
    // the four channels of each vertex.
    static const int32_t kChannels[] = {-3 * 65536, -1, 0, 255 << 16, 256 << 16, 0x7FFF0000, INT32_MIN};
    for (int i = 0; i < 3; ++i)
        for (int32_t* channel : {&t[i].mA, &t[i].mR, &t[i].mG, &t[i].mB})
            *channel = kChannels[random.Int(0, 6)];
}

// Runs 40 random triangles for one table entry on a 37 x 29 canvas and asserts after each one that
// the drawn canvas equals the model canvas. A null layout compares with RasterModel::Textured8888;
// otherwise the layout's display scope is opened and its model is handed to
// RasterModel::TexturedNative. The seed fixes the generator, so a reported variant and triangle
// number can be replayed.
template <class Pixel>
void CompareWithModel(int index, const NativeLayout* layout, uint64_t seed, bool wildColours = false)
{
    // Fills SoftwareTriangleTable before any entry is called; every test here calls it before
    // drawing.
    InitSoftwareTriangleTable();
    Random random(seed);
    VariantCanvas<Pixel> canvas(37, 29, random);
    // The key decoded from the index gives the colour mode, blend and texel mode that the model
    // has to mirror.
    const RasterVariantKey key = SoftwareTriangleKey(index);
    RasterModel::Layout model{};
    // Held for the whole function, so the layout stays installed across all 40 draws and the scope
    // ends only on return.
    std::unique_ptr<NativeDisplayScope> display;
    if (layout != nullptr)
    {
        display = std::make_unique<NativeDisplayScope>(*layout);
        // The model keeps its own copy of the layout data the open scope exposes.
        model = display->mModel;
    }
    for (int n = 0; n < 40; ++n)
    {
        const int width = random.Int(1, 12), height = random.Int(1, 12);
        const PaletteTexture texture = RandomPaletteTexture(random, width, height);
        // The model is given the expanded texels, never the palette, so agreement shows that the
        // entry's look-up through the palette yields the same texel.
        const RasterModel::Texels texels{texture.Expanded(), width, height};
        FixedTriVertex t[3];
        RandomTriangle(random, canvas.mWidth, canvas.mHeight, width * 1.3, height * 1.3, t);
        // Only the additive test asks for wild colours; they overwrite the vertex colours
        // RandomTriangle chose.
        if (wildColours)
            WildVertexColours(random, t);
        const RasterColor color = RandomColor(random);
        // Vertex colours are passed on only when the key's colour mode is ColorVertex; the lambda
        // computes the model's value for each covered pixel p into its destination d.
        canvas.Draw(index, t, texture.Record(), color, key.mColorMode == ColorVertex,
                    [&](const RasterModel::Pixel& p, Pixel& d)
                    {
                        // word starts as the current destination because blending reads it; the
                        // model writes its result into word and reports whether the pixel is drawn
                        // at all.
                        uint32_t word = d;
                        const bool additive = key.mBlend == BlendAdditive;
                        const bool drawn =
                            layout == nullptr
                                ? RasterModel::Textured8888(texels, key.mColorMode, additive, key.mTexelMode,
                                                            color, p.mValue, word)
                                : RasterModel::TexturedNative(model, texels, key.mColorMode, additive,
                                                              key.mTexelMode, color, p.mValue, word);
                        // A pixel the model does not draw keeps its previous value on the model
                        // canvas, as the entry must leave it on the drawn one.
                        if (drawn)
                            d = Pixel(word);
                    });
        // ASSERT stops at the first mismatching triangle, naming the variant and the triangle so
        // the failure can be found again from the seed.
        ASSERT_EQ(canvas.mDrawn, canvas.mModel) << "variant " << index << " triangle " << n;
    }
}

// Draws the same random triangles with palette entry index onto one canvas
// and with the direct-texel entry of the same combination, on the expanded
// texels, onto a copy; the two must come out the same.
template <class Pixel> void CompareWithDirect(int index, uint64_t seed)
{
    InitSoftwareTriangleTable();
    Random random(seed);
    // The direct canvas is copied from this one, so both start from the same random pixels.
    VariantCanvas<Pixel> palette(29, 23, random);
    VariantCanvas<Pixel> direct = palette;
    // The direct-texel entry for the same combination sits 54 entries lower: palette entry 72
    // pairs with 18, and 125 with 71.
    const int directIndex = index - 54;
    for (int n = 0; n < 40; ++n)
    {
        const int width = random.Int(1, 9), height = random.Int(1, 9);
        const PaletteTexture texture = RandomPaletteTexture(random, width, height);
        const std::vector<uint32_t> texels = texture.Expanded();
        FixedTriVertex t[3];
        RandomTriangle(random, palette.mWidth, palette.mHeight, width * 1.5, height * 1.5, t);
        const RasterColor color = RandomColor(random);
        // Both entries get the same vertices and colour; only the texture differs, the palette
        // record on one side and TextureRecord of the expanded texels on the other.
        SoftwareTriangleTable[index](t, palette.Origin(), palette.Pitch(), texture.Record(), color);
        SoftwareTriangleTable[directIndex](t, direct.Origin(), direct.Pitch(),
                                           TextureRecord(texels, width, height), color);
        // No model is involved: the two drawn canvases must match exactly after every triangle.
        ASSERT_EQ(palette.mDrawn, direct.mDrawn) << "variant " << index << " triangle " << n;
    }
}

}

// Parameterised by table index; the instantiation below supplies every palette entry.
class PaletteTexelVariants : public ::testing::TestWithParam<int>
{
};

// Each layout of the entry's destination format is checked in turn, with 16-bit pixels for Dest16
// and 32-bit ones otherwise. The seed 700 + index, for example 790 for entry 90, keeps each
// entry's triangles the same from run to run.
TEST_P(PaletteTexelVariants, MatchTheModelPixelForPixel)
{
    const int index = GetParam();
    const int destFormat = SoftwareTriangleKey(index).mDestFormat;
    for (const NativeLayout* layout : LayoutsOf(destFormat))
    {
        if (destFormat == Dest16)
            CompareWithModel<uint16_t>(index, layout, 700 + uint64_t(index));
        else
            CompareWithModel<uint32_t>(index, layout, 700 + uint64_t(index));
    }
}

// CompareWithDirect opens no display itself, so the scope is made here and lives while both
// entries draw under the layout. Seeds start at 800, so these triangles differ from the model
// test's.
TEST_P(PaletteTexelVariants, EqualTheDirectVariantOnTheExpandedTexture)
{
    const int index = GetParam();
    const int destFormat = SoftwareTriangleKey(index).mDestFormat;
    for (const NativeLayout* layout : LayoutsOf(destFormat))
    {
        std::unique_ptr<NativeDisplayScope> display;
        if (layout != nullptr)
            display = std::make_unique<NativeDisplayScope>(*layout);
        if (destFormat == Dest16)
            CompareWithDirect<uint16_t>(index, 800 + uint64_t(index));
        else
            CompareWithDirect<uint32_t>(index, 800 + uint64_t(index));
    }
}

// Range is half-open: indexes 72 through 125, the 54 palette entries, the same count as the offset
// to their direct counterparts.
INSTANTIATE_TEST_SUITE_P(Table, PaletteTexelVariants, ::testing::Range(72, 126));

// Runs the model comparison with wild vertex colours for the last three indexes of each 18-entry
// run (72 to 89, 90 to 107, 108 to 125), seeded from 900 + index.
TEST(PaletteTexelVariants, AdditiveEntriesStayInsideTheirAddTables)
{
    // Vertex colours out of range are clamped before they modulate, so the
    // saturating look-ups (the ARGB table and the display's tables, whose
    // overruns the sanitizer reports) are indexed within their size.
    for (int index : {87, 88, 89, 105, 106, 107, 123, 124, 125})
    {
        const int destFormat = SoftwareTriangleKey(index).mDestFormat;
        for (const NativeLayout* layout : LayoutsOf(destFormat))
        {
            if (destFormat == Dest16)
                CompareWithModel<uint16_t>(index, layout, 900 + uint64_t(index), true);
            else
                CompareWithModel<uint32_t>(index, layout, 900 + uint64_t(index), true);
        }
    }
}

// One fixed-pixel case: the entry and layout, the texels' palette entries, the draw colour, the
// constant vertex colour and texture coordinate, the destination value before and the expected
// pixel (0, 0) after.
struct PalettePixelCase
{
    // Also the gtest name of the case, so it must be unique within its instantiation and contain
    // only letters, digits and underscores.
    const char* mName;
    const NativeLayout* mLayout; // null for ARGB destinations
    int mIndex;
    std::vector<uint32_t> mEntries; // palette entries of texels 0, 1, ..: one, or two a row
    RasterColor mColor;
    uint32_t mVertexColor; // 0xAARRGGBB at every vertex
    // Constant over the whole triangle and counted in texels: 0.5 is the middle of the first
    // column, and values outside the texture probe the edge rules.
    double mU;             // texels
    double mV;
    // Written to all four destination pixels, narrowed to 16 bits for Dest16 entries.
    uint32_t mBefore;
    uint32_t mAfter;
};

// gtest calls this to print a failing parameter, so a failure shows the case's name rather than
// the raw bytes of the struct.
void PrintTo(const PalettePixelCase& c, std::ostream* os)
{
    *os << c.mName;
}

namespace
{

// Draws a triangle of constant u, v and vertex colour over the pixels
// (0, 0), (1, 0) and (0, 1) of a 2 x 2 destination of before and returns
// pixel (0, 0); pixel (1, 1) must stay. Texel i holds index 3 + i, and the
// palette entries that no texel names are a marker that must never show.
template <class Pixel> uint32_t DrawConstant(const PalettePixelCase& c)
{
    InitSoftwareTriangleTable();
    PaletteTexture texture;
    std::fill(texture.mPalette.begin(), texture.mPalette.end(), 0xFF5A5AA5u);
    for (size_t i = 0; i < c.mEntries.size(); ++i)
    {
        // Texel i reads index 3 + i, so a texel that read any other index would get the marker
        // instead of a case's entry.
        texture.mIndexes.push_back(uint8_t(3 + i));
        texture.mPalette[3 + i] = c.mEntries[i];
    }
    // One entry gives a 1 x 1 texture; otherwise the texture is two columns wide, so four entries
    // make 2 x 2 and two make 2 x 1.
    texture.mWidth = c.mEntries.size() == 1 ? 1 : 2;
    texture.mHeight = int(c.mEntries.size()) / texture.mWidth;
    Pixel pixels[4];
    std::fill(pixels, pixels + 4, Pixel(c.mBefore));
    // The corners span two pixels each way and all three carry the same u and v, so every covered
    // pixel samples the same point.
    FixedTriVertex t[3] = {Fixed(0, 0, c.mU, c.mV), Fixed(2, 0, c.mU, c.mV), Fixed(0, 2, c.mU, c.mV)};
    for (FixedTriVertex& corner : t)
    {
        // Each byte of 0xAARRGGBB goes to the upper 16 bits of its channel: 0x80FFFFFF gives mA =
        // 0x80 << 16 and mR = 0xFF << 16.
        corner.mA = int32_t(c.mVertexColor >> 24) << 16;
        corner.mR = int32_t((c.mVertexColor >> 16) & 0xFF) << 16;
        corner.mG = int32_t((c.mVertexColor >> 8) & 0xFF) << 16;
        corner.mB = int32_t(c.mVertexColor & 0xFF) << 16;
    }
    // The pitch is two pixels in bytes, 4 for 16-bit and 8 for 32-bit, so pixels[2] starts the
    // second row and pixels[3] is (1, 1).
    SoftwareTriangleTable[c.mIndex](t, pixels, int32_t(2 * sizeof(Pixel)), texture.Record(), c.mColor);
    EXPECT_EQ(pixels[3], Pixel(c.mBefore));
    return pixels[0];
}

}

class PaletteTexelPixels : public ::testing::TestWithParam<PalettePixelCase>
{
};

// The case's display scope is opened before DrawConstant and stays open while it draws. The pixel
// width follows the entry's destination format, and both results are compared as 32-bit values.
TEST_P(PaletteTexelPixels, WriteTheRulesValues)
{
    const PalettePixelCase& c = GetParam();
    std::unique_ptr<NativeDisplayScope> display;
    if (c.mLayout != nullptr)
        display = std::make_unique<NativeDisplayScope>(*c.mLayout);
    const uint32_t after = SoftwareTriangleKey(c.mIndex).mDestFormat == Dest16 ? DrawConstant<uint16_t>(c)
                                                                               : DrawConstant<uint32_t>(c);
    EXPECT_EQ(after, c.mAfter);
}

namespace
{

// One palette entry over the whole 2 x 2 texture, sampled at (u, v).
PalettePixelCase One(const char* name, const NativeLayout* layout, int index, uint32_t entry,
                     RasterColor color, double u, double v, uint32_t before, uint32_t after,
                     uint32_t vertexColor = 0)
{
    // Four copies of the entry make a 2 x 2 texture whose every texel is that entry; vertexColor
    // is placed before u and v to follow the struct's field order.
    return {name, layout, index, std::vector<uint32_t>(4, entry), color, vertexColor, u, v, before, after};
}

// Samples (0.5, 0.5) with no display layout.
PalettePixelCase Argb(const char* name, int index, uint32_t entry, RasterColor color, uint32_t before,
                      uint32_t after, uint32_t vertexColor = 0)
{
    return One(name, nullptr, index, entry, color, 0.5, 0.5, before, after, vertexColor);
}

// Samples (0.5, 0.5) under the 888 layout.
PalettePixelCase Mapped(const char* name, int index, uint32_t entry, RasterColor color, uint32_t before,
                        uint32_t after, uint32_t vertexColor = 0)
{
    return One(name, &kLayout888, index, entry, color, 0.5, 0.5, before, after, vertexColor);
}

// Samples (0.5, 0.5) under the 565 layout.
PalettePixelCase Sixteen(const char* name, int index, uint32_t entry, RasterColor color, uint32_t before,
                         uint32_t after, uint32_t vertexColor = 0)
{
    return One(name, &kLayout565, index, entry, color, 0.5, 0.5, before, after, vertexColor);
}

}

// Nearest-sampled ARGB entries, each test named after mName by the lambda. The names give the
// thresholds probed: texel alpha 8 leaves the pixel, 9 through 239 composite, and 240 upward write
// it opaque.
INSTANTIATE_TEST_SUITE_P(
    NearestArgb, PaletteTexelPixels,
    ::testing::Values(
        Argb("EntryIsWrittenOpaque", 72, 0x00123456u, kWhite, 0x11223344u, 0xFF123456u),
        One("ColumnPastTheWidthIsOpaqueBlack", nullptr, 72, 0xFFFFFFFFu, kWhite, 2.0, 0.5, 0x11223344u,
            0xFF000000u),
        One("AddOutsideRewritesThePixel", nullptr, 75, 0xFFFFFFFFu, kWhite, 0.5, 2.5, 0x11223344u,
            0x11223344u),
        One("AlphaTestedOutsideIsUntouched", nullptr, 73, 0xFFFFFFFFu, kWhite, -0.25, 0.5, 0x11223344u,
            0x11223344u),
        Argb("Alpha8IsUntouched", 73, 0x08FFFFFFu, kWhite, 0x11223344u, 0x11223344u),
        Argb("Alpha9Composites", 73, 0x09FFFFFFu, kWhite, 0xFF000000u, 0xFF080808u),
        Argb("Alpha239Composites", 73, 0xEF102030u, kWhite, 0xFF000000u, 0xFF0E1D2Cu),
        Argb("Alpha240IsWrittenOpaque", 73, 0xF0102030u, kWhite, 0x00FFFFFFu, 0xFF102030u),
        Argb("HalfOverOpaqueBlack", 73, 0x80FFFFFFu, kWhite, 0xFF000000u, 0xFF7F7F7Fu),
        Argb("HalfOverClear", 73, 0x80FFFFFFu, kWhite, 0x00000000u, 0x7FFEFEFEu),
        Argb("HalfOverHalf", 73, 0x80FF0000u, kWhite, 0x800000FFu, 0xBFA90054u),
        Argb("AddSaturatesAndKeepsAlpha", 75, 0xFF202020u, kWhite, 0x80F0F0F0u, 0x80FFFFFFu),
        Argb("AddWeighedByTexelAlpha", 76, 0x80404040u, kWhite, 0x80101010u, 0x80303030u),
        Argb("ColourAlpha240Composites", 78, 0xFFFFFFFFu, {240, 255, 255, 255}, 0xFF000000u, 0xFFEDEDEDu),
        Argb("ColourAlpha241IsOpaque", 78, 0xFFFFFFFFu, {241, 255, 255, 255}, 0xFF000000u, 0xFFFEFEFEu),
        Argb("ColourAlpha1WeighsZero", 78, 0xFFFFFFFFu, {1, 255, 255, 255}, 0xFF336699u, 0xFE326598u),
        Argb("ColourAlpha1OverClearIsUntouched", 78, 0xFFFFFFFFu, {1, 255, 255, 255}, 0x00336699u,
             0x00336699u),
        Argb("ColourAlphaZeroDrawsNothing", 78, 0xFFFFFFFFu, {0, 255, 255, 255}, 0xFF336699u, 0xFF336699u),
        Argb("TexelAlpha240UnderColour255Composites", 79, 0xF0FFFFFFu, {255, 255, 255, 254}, 0xFF000000u,
             0xFFEDEDECu),
        Argb("TexelAlpha241UnderColour255IsOpaque", 79, 0xF1FFFFFFu, {255, 255, 255, 254}, 0xFF000000u,
             0xFFFEFEFDu),
        Argb("WhiteVerticesModulateBy254", 84, 0xFFFFFFFFu, kWhite, 0u, 0xFFFDFDFDu, 0xFFFFFFFFu),
        Argb("WhiteVerticesOnGrey", 84, 0xFF808080u, kWhite, 0u, 0xFF7F7F7Fu, 0xFFFFFFFFu)),
    [](const ::testing::TestParamInfo<PalettePixelCase>& info) { return std::string(info.param.mName); });

// Linear-filtered ARGB entries. Cases with two entries make a 2 x 1 texture, black or clear on the
// left and white on the right, sampled at u = 1.0 between the two texel centres; the 0 before u is
// the vertex colour. The far-left case samples a 2 x 2 texture at u = -30.
INSTANTIATE_TEST_SUITE_P(
    LinearArgb, PaletteTexelPixels,
    ::testing::Values(
        One("WhiteAtATexelCentre", nullptr, 74, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0u, 0xFFFDFDFDu),
        One("WhiteOnATexelCorner", nullptr, 74, 0xFFFFFFFFu, kWhite, 1.0, 1.0, 0u, 0xFFFBFBFBu),
        PalettePixelCase{"BlackAndWhiteHalfway",
                         nullptr,
                         74,
                         {0xFF000000u, 0xFFFFFFFFu},
                         kWhite,
                         0,
                         1.0,
                         0.5,
                         0u,
                         0xFF7E7E7Eu},
        PalettePixelCase{"ClearAndWhiteOverOpaqueBlack",
                         nullptr,
                         74,
                         {0x00000000u, 0xFFFFFFFFu},
                         kWhite,
                         0,
                         1.0,
                         0.5,
                         0xFF000000u,
                         0xFF7E7E7Eu},
        PalettePixelCase{"ClearAndWhiteOverClear",
                         nullptr,
                         74,
                         {0x00000000u, 0xFFFFFFFFu},
                         kWhite,
                         0,
                         1.0,
                         0.5,
                         0u,
                         0x7EFDFDFDu},
        One("Alpha9IsUntouched", nullptr, 74, 0x09FFFFFFu, kWhite, 0.5, 0.5, 0x11223344u, 0x11223344u),
        One("Alpha10AtACentreDraws", nullptr, 74, 0x0AFFFFFFu, kWhite, 0.5, 0.5, 0xFF000000u, 0xFF080808u),
        One("Alpha10OnACornerIsUntouched", nullptr, 74, 0x0AFFFFFFu, kWhite, 1.0, 1.0, 0xFF000000u,
            0xFF000000u),
        One("AddKeepsAlpha", nullptr, 77, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0x80000000u, 0x80FDFDFDu),
        One("ColourScalesChannels", nullptr, 80, 0xFFFFFFFFu, {255, 128, 128, 128}, 0.5, 0.5, 0u,
            0xFF7D7D7Du),
        One("ColourAlpha200", nullptr, 80, 0xFFFFFFFFu, {200, 255, 255, 255}, 0.5, 0.5, 0xFF000000u,
            0xFFC4C4C4u),
        // The quotient reaches 256 here; it is kept at 255, never wrapped to 0.
        One("CompositeOverClearStaysWhite", nullptr, 80, 0xFFFFFFFFu, {50, 255, 255, 255}, 0.5, 0.5, 0u,
            0x30FFFFFFu),
        One("ColourAddKeepsAlpha", nullptr, 83, 0xFFFFFFFFu, {128, 255, 255, 255}, 0.5, 0.5, 0x80000000u,
            0x807E7E7Eu),
        One("WhiteVerticesTwoProducts", nullptr, 86, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0u, 0xFFF9F9F9u,
            0xFFFFFFFFu),
        PalettePixelCase{"FarLeftReadsTheFirstColumn",
                         nullptr,
                         74,
                         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
                         kWhite,
                         0,
                         -30.0,
                         1.5,
                         0u,
                         0xFF0000FDu}),
    [](const ::testing::TestParamInfo<PalettePixelCase>& info) { return std::string(info.param.mName); });

// Mapped 32-bit entries, mostly under 888; the last two draw the same entries under 565. Every
// drawn result has a zero top byte, while a pixel left untouched, as in Alpha8IsUntouched, keeps
// its own.
INSTANTIATE_TEST_SUITE_P(
    NearestMapped, PaletteTexelPixels,
    ::testing::Values(
        Mapped("PutClearsTheTopByte", 90, 0x12FF8040u, kWhite, 0xFFFFFFFFu, 0x00FF8040u),
        One("OutsideIsPutBlack", &kLayout888, 90, 0xFFFFFFFFu, kWhite, 0.5, 2.0, 0xFFFFFFFFu, 0u),
        Mapped("MixByTexelAlpha", 91, 0x80FF8040u, kWhite, 0xFF204060u, 0x008F6050u),
        Mapped("MixTruncatesBlueApart", 91, 0x80010101u, kWhite, 0x00010101u, 0x00010100u),
        Mapped("Alpha8IsUntouched", 91, 0x08FF8040u, kWhite, 0xFF204060u, 0xFF204060u),
        Mapped("Alpha240IsPut", 91, 0xF0FF8040u, kWhite, 0xFF204060u, 0x00FF8040u),
        Mapped("AddSaturates", 93, 0x00FF8040u, kWhite, 0x00808080u, 0x00FFFFC0u),
        One("AddOutsideClearsTheTopByte", &kLayout888, 93, 0xFFFFFFFFu, kWhite, 0.5, 2.0, 0x80808080u,
            0x00808080u),
        Mapped("AddByTexelAlpha", 94, 0x80FF8040u, kWhite, 0x00808080u, 0x00FFC0A0u),
        Mapped("ColourAlpha240Mixes", 96, 0x12FF8040u, {240, 255, 255, 255}, 0u, 0x00ED763Au),
        Mapped("ColourAlpha241Puts", 96, 0x12FF8040u, {241, 255, 255, 255}, 0u, 0x00FE7F3Fu),
        Mapped("ColourAlpha1KeepsTheChannels", 96, 0x12FF8040u, {1, 255, 255, 255}, 0xFF336699u, 0x00336699u),
        Mapped("TexelAlpha240UnderColour255Mixes", 97, 0xF0FFFFFFu, {255, 255, 128, 255}, 0u, 0x00ED76EDu),
        Mapped("TexelAlpha241UnderColour255IsPut", 97, 0xF1FFFFFFu, {255, 255, 128, 255}, 0u, 0x00FE7FFEu),
        Mapped("AddWeighedByTheColour", 99, 0x00FF8040u, {128, 255, 255, 255}, 0x00101010u, 0x008E4F2Fu),
        Mapped("AddWeighedByColourAndTexel", 100, 0x80FF8040u, {255, 128, 255, 255}, 0x00101010u,
               0x004F4F2Fu),
        Mapped("HalfVertexAlpha", 102, 0x00FF8040u, kWhite, 0u, 0x007C3E1Fu, 0x80FFFFFFu),
        Mapped("WhiteVerticesPut", 103, 0xFFFFFFFFu, kWhite, 0u, 0x00FDFDFDu, 0xFFFFFFFFu),
        Mapped("VertexAdd", 105, 0x00FF8040u, kWhite, 0x00202020u, 0x00FF5F20u, 0xFFFF8000u),
        Mapped("VertexAddByTexelAlpha", 106, 0x80FF8040u, kWhite, 0x00202020u, 0x009D5F3Fu, 0xFFFFFFFFu),
        One("Mix565", &kLayout565, 91, 0x80FF8040u, kWhite, 0.5, 0.5, 0xFFFF0000u, 0x00007A04u),
        One("AddSaturates565", &kLayout565, 93, 0x00FF8040u, kWhite, 0.5, 0.5, 0x0000FFFFu, 0x0000FFFFu)),
    [](const ::testing::TestParamInfo<PalettePixelCase>& info) { return std::string(info.param.mName); });

// Linear mapped entries. Colour or vertex alpha 0 keeps the whole before value, top byte included,
// while colour alpha 1 already rewrites the pixel with its top byte cleared.
INSTANTIATE_TEST_SUITE_P(
    LinearMapped, PaletteTexelPixels,
    ::testing::Values(
        Mapped("WhiteAtATexelCentre", 92, 0xFFFFFFFFu, kWhite, 0xFF000000u, 0x00FDFDFDu),
        One("WhiteOnATexelCorner", &kLayout888, 92, 0xFFFFFFFFu, kWhite, 1.0, 1.0, 0u, 0x00FBFBFBu),
        Mapped("Alpha240Blends", 92, 0xF0FFFFFFu, kWhite, 0u, 0x00EEEEEEu),
        Mapped("Alpha241IsOpaque", 92, 0xF1FFFFFFu, kWhite, 0x00FFFFFFu, 0x00EFEFEFu),
        Mapped("BlendClearsTheTopByte", 92, 0x80FFFFFFu, kWhite, 0xFF000000u, 0x007E7E7Eu),
        Mapped("ColourAlpha255Texel241Blends", 98, 0xF1FFFFFFu, kWhite, 0u, 0x00EDEDEDu),
        Mapped("ColourAlpha255Texel242IsOpaque", 98, 0xF2FFFFFFu, kWhite, 0u, 0x00EEEEEEu),
        Mapped("ColourAlphaZeroDrawsNothing", 101, 0xFFFFFFFFu, {0, 255, 255, 255}, 0xAB020304u, 0xAB020304u),
        Mapped("ColourAlpha1KeepsTheChannels", 98, 0xFFFFFFFFu, {1, 255, 255, 255}, 0xAB020304u, 0x00020304u),
        Mapped("AddSaturates", 95, 0xFFFFFFFFu, kWhite, 0xFFFFFFFFu, 0x00FFFFFFu),
        Mapped("AddOverBlack", 95, 0xFFFFFFFFu, kWhite, 0xFF000000u, 0x00FDFDFDu),
        Mapped("VertexAlphaZeroDrawsNothing", 107, 0xFFFFFFFFu, {0, 255, 255, 255}, 0xAB020304u, 0xAB020304u,
               0xFFFFFFFFu),
        Mapped("WhiteVerticesOpaqueTexture", 104, 0xFFFFFFFFu, kWhite, 0u, 0x00F9F9F9u, 0xFFFFFFFFu)),
    [](const ::testing::TestParamInfo<PalettePixelCase>& info) { return std::string(info.param.mName); });

// 16-bit entries under 565 unless a case names 555; before and after are 16-bit values held in the
// 32-bit fields.
INSTANTIATE_TEST_SUITE_P(
    NearestSixteen, PaletteTexelPixels,
    ::testing::Values(
        Sixteen("PutIgnoresTheAlpha", 108, 0xF0123456u, kWhite, 0xFFFFu, 0x11AAu),
        Sixteen("PutGrey", 108, 0xFF808080u, kWhite, 0u, 0x8410u),
        Sixteen("WhiteVerticesModulateBy254", 120, 0xFF808080u, kWhite, 0u, 0x7BEFu, 0xFFFFFFFFu),
        Sixteen("ColourWeight239Mixes", 115, 0xF0FFFFFFu, kWhite, 0x1643u, 0xEFDCu),
        Sixteen("Alpha240IsPut", 109, 0xF0FFFFFFu, kWhite, 0x1643u, 0xFFFFu),
        Sixteen("Alpha8IsUntouched", 109, 0x08FFFFFFu, kWhite, 0x1643u, 0x1643u),
        Sixteen("ColourAlpha1KeepsTheChannels", 114, 0xFFFFFFFFu, {1, 255, 255, 255}, 0x1643u, 0x1643u),
        Sixteen("WhiteVerticesAlpha241Mixes", 121, 0xF1FFFFFFu, kWhite, 0u, 0xE75Cu, 0xFFFFFFFFu),
        One("AddOutsideClearsTheTopBit555", &kLayout555, 111, 0xFFFFFFFFu, kWhite, -1.0, 0.5, 0xFFFFu,
            0x7FFFu),
        Sixteen("AddSaturates", 111, 0xFFFFFFFFu, kWhite, 0xFFFFu, 0xFFFFu)),
    [](const ::testing::TestParamInfo<PalettePixelCase>& info) { return std::string(info.param.mName); });

// Linear 16-bit entries. The 555 cases show drawn results with the top bit cleared, 0xFFFF or
// 0x8000 before giving 0x7FFF. On the red and green top row, u = -5 gives pure red 0xF800, u = 9
// pure green 0x07E0, and u = 1.0 a mix of both.
INSTANTIATE_TEST_SUITE_P(
    LinearSixteen, PaletteTexelPixels,
    ::testing::Values(
        Sixteen("WhiteAtATexelCentre", 110, 0xFFFFFFFFu, kWhite, 0u, 0xFFFFu),
        One("WhiteBetweenTexelCentres", &kLayout565, 110, 0xFFFFFFFFu, kWhite, 1.0, 1.0, 0u, 0xFFDFu),
        Sixteen("Alpha9IsUntouched", 110, 0x09FFFFFFu, kWhite, 0x1234u, 0x1234u),
        Sixteen("Alpha10Draws", 110, 0x0AFFFFFFu, kWhite, 0u, 0x0841u),
        Sixteen("Alpha240Blends", 110, 0xF0FFFFFFu, kWhite, 0xFFFFu, 0xFFFFu),
        Sixteen("Alpha241IsOpaque", 110, 0xF1FFFFFFu, kWhite, 0xFFFFu, 0xEF7Du),
        Sixteen("ColourAlpha255Texel241Blends", 116, 0xF1FFFFFFu, kWhite, 0xFFFFu, 0xFFFFu),
        Sixteen("ColourAlpha255Texel242IsOpaque", 116, 0xF2FFFFFFu, kWhite, 0xFFFFu, 0xEF7Du),
        Sixteen("WhiteVerticesOpaqueTexture", 122, 0xFFFFFFFFu, kWhite, 0xFFFFu, 0xFFDFu, 0xFFFFFFFFu),
        Sixteen("ColourAlphaZeroDrawsNothing", 119, 0xFFFFFFFFu, {0, 255, 255, 255}, 0x1234u, 0x1234u),
        One("ColourAlpha1ClearsTheTopBit555", &kLayout555, 116, 0xFFFFFFFFu, {1, 255, 255, 255}, 0.5, 0.5,
            0xFFFFu, 0x7FFFu),
        Sixteen("AddOverBlack", 113, 0xFFFFFFFFu, kWhite, 0u, 0xFFFFu),
        One("AddClearsTheTopBit555", &kLayout555, 113, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0x8000u, 0x7FFFu),
        Sixteen("AddGrey", 113, 0xFF404040u, kWhite, 0x4208u, 0x7BEFu),
        PalettePixelCase{"FarLeftClampsBothColumns",
                         &kLayout565,
                         110,
                         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
                         kWhite,
                         0,
                         -5.0,
                         0.5,
                         0u,
                         0xF800u},
        PalettePixelCase{"FarRightClampsBothColumns",
                         &kLayout565,
                         110,
                         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
                         kWhite,
                         0,
                         9.0,
                         0.5,
                         0u,
                         0x07E0u},
        PalettePixelCase{"HalfwayBetweenRedAndGreen",
                         &kLayout565,
                         110,
                         {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
                         kWhite,
                         0,
                         1.0,
                         0.5,
                         0u,
                         0x7BE0u}),
    [](const ::testing::TestParamInfo<PalettePixelCase>& info) { return std::string(info.param.mName); });

// For every palette entry, a record with no palette, one with no index bytes and one with zero
// width and texel count must each leave the destination alone. Otherwise the texture is a valid 2
// x 2 of opaque white, so only the missing part can stop the draw.
TEST(PaletteTexelVariants, TexturesWithoutIndexesOrPaletteDrawNothing)
{
    InitSoftwareTriangleTable();
    NativeDisplayScope display(kLayout888);
    PaletteTexture texture;
    texture.mIndexes.assign(4, 0);
    texture.mPalette.assign(256, 0xFFFFFFFFu);
    texture.mWidth = texture.mHeight = 2;
    SoftwareTexture noPalette = texture.Record();
    noPalette.mPalette = nullptr;
    SoftwareTexture noIndexes = texture.Record();
    noIndexes.mBits = nullptr;
    SoftwareTexture noWidth = texture.Record();
    noWidth.mWidth = 0;
    noWidth.mTexelCount = 0;
    const FixedTriVertex t[3] = {Fixed(0, 0, 0.5, 0.5), Fixed(2, 0, 0.5, 0.5), Fixed(0, 2, 0.5, 0.5)};
    for (int index = 72; index < 126; ++index)
    {
        // All three draws go to the same 2 x 2 of 32-bit pixels, with a pitch of 8 bytes, so any
        // of them that wrote would change pixel (0, 0) from 7.
        uint32_t pixels[4] = {7, 7, 7, 7};
        for (const SoftwareTexture* record : {&noPalette, &noIndexes, &noWidth})
            SoftwareTriangleTable[index](t, pixels, 8, *record, kWhite);
        EXPECT_EQ(pixels[0], 7u) << "variant " << index;
    }
}
