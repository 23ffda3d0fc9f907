/*
 * Checks the untextured entries of SoftwareTriangleTable against reference models. Each of the 18
 * entries is decoded with SoftwareTriangleKey into destination format, colour mode and blend. Each
 * is then drawn with random triangles on a VariantCanvas, whose callback computes the expected
 * pixel from RasterModel. Native formats run under a NativeDisplayScope that supplies their
 * layout. Fixed pixel cases, closeness to the exact over composite, clamping of negative
 * interpolated colour, mask clearing, and the CompositeDivide quotient follow.
 * InitSoftwareTriangleTable is called before any entry is used.
 */
#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"
#include "raster/RasterPixels.h"
#include "raster/SoftwareTriangleTable.h"
#include "tests/support/NativeDisplayScope.h"
#include "tests/support/RasterPixelModel.h"
#include "tests/support/VariantCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace Lark;
using namespace RasterTest;

namespace
{

const RasterColor kOpaqueWhite = {255, 255, 255, 255};

// Draws 40 random triangles, each with a random colour, and compares the whole canvas after each
// one. A null layout selects the 8888 model; otherwise the native model for that layout is used.
template <class Pixel> void CompareWithModel(int index, const RasterModel::Layout* layout, uint64_t seed)
{
    InitSoftwareTriangleTable();
    Random random(seed);
    VariantCanvas<Pixel> canvas(37, 29, random);
    const RasterVariantKey key = SoftwareTriangleKey(index);
    for (int n = 0; n < 40; ++n)
    {
        FixedTriVertex t[3];
        RandomTriangle(random, canvas.mWidth, canvas.mHeight, 0, 0, t);
        const RasterColor color = RandomColor(random);
        // The lambda maps a model pixel and the current destination value to the expected new
        // value. Additive blending is chosen from the key's blend.
        canvas.Draw(index, t, SoftwareTexture{}, color, key.mColorMode == ColorVertex,
                    [&](const RasterModel::Pixel& p, Pixel& d)
                    {
                        const RasterModel::Source s =
                            RasterModel::UntexturedSource(key.mColorMode, color, p.mValue);
                        const bool add = key.mBlend == BlendAdditive;
                        d = Pixel(layout ? RasterModel::UntexturedNative(*layout, key.mColorMode, add, s, d)
                                         : RasterModel::Untextured8888(key.mColorMode, add, s, d));
                    });
        // The drawn canvas must equal the model canvas after every triangle, so an error is
        // reported at the first triangle that shows it.
        ASSERT_EQ(canvas.mDrawn, canvas.mModel) << "variant " << index << " triangle " << n;
    }
}

}

class UntexturedVariants : public ::testing::TestWithParam<int>
{
};

TEST_P(UntexturedVariants, MatchTheModelPixelForPixel)
{
    const int index = GetParam();
    const int format = SoftwareTriangleKey(index).mDestFormat;
    if (format == Dest8888)
        return CompareWithModel<uint32_t>(index, nullptr, 100 + index);
    // Mapped 32-bit destinations are tested under the 888 layout, and 16-bit ones under both 565
    // and 555. The 16-bit runs use seeds distinct from the 32-bit ones.
    if (format == DestMapped32)
    {
        NativeDisplayScope display(kLayout888);
        return CompareWithModel<uint32_t>(index, &display.mModel, 100 + index);
    }
    for (const NativeLayout* layout : {&kLayout565, &kLayout555})
    {
        NativeDisplayScope display(*layout);
        CompareWithModel<uint16_t>(index, &display.mModel, 200 + index);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UntexturedVariants, ::testing::Range(0, 18));

struct UntexturedPixelCase
{
    const char* mName;
    int mIndex;
    RasterColor mColor;
    uint32_t mBefore;
    uint32_t mAfter;
};

// Named in the test list by its name, not by its bytes.
void PrintTo(const UntexturedPixelCase& c, std::ostream* os) { *os << c.mName; }

class UntexturedVariantPixels : public ::testing::TestWithParam<UntexturedPixelCase>
{
};

TEST_P(UntexturedVariantPixels, WriteTheRulesValues)
{
    const UntexturedPixelCase& c = GetParam();
    InitSoftwareTriangleTable();
    // A 4 x 4 canvas at a pitch of 16 bytes. Pixel 0 is inside. Pixel 15 (column 3, row 3) lies
    // beyond the right edge at x = 1, so it must keep its old value.
    uint32_t pixels[4 * 4];
    std::fill(pixels, pixels + 16, c.mBefore);
    const FixedTriVertex t[3] = {Fixed(0, 0), Fixed(4, 0), Fixed(0, 4)};
    SoftwareTriangleTable[c.mIndex](t, pixels, 16, SoftwareTexture{}, c.mColor);
    EXPECT_EQ(pixels[0], c.mAfter);
    EXPECT_EQ(pixels[15], c.mBefore);
}

// Entry 0 writes white whatever the colour. Entry 1 adds white but keeps the destination alpha
// byte. Entry 2 blends, with alpha 241 and above dropping the old blue entirely. Entry 3 adds,
// keeping alpha and saturating at 255. In AddKeepsAlpha, 0x7E is added to each colour byte, so
// 0x10 becomes 0x8E.
INSTANTIATE_TEST_SUITE_P(
    Table, UntexturedVariantPixels,
    ::testing::Values(
        UntexturedPixelCase{"WhiteFill", 0, {0, 0, 0, 0}, 0x12345678u, 0xFFFFFFFFu},
        UntexturedPixelCase{"WhiteAddKeepsAlpha", 1, {0, 0, 0, 0}, 0x12345678u, 0x12FFFFFFu},
        UntexturedPixelCase{"HalfWhiteOverTransparent", 2, {128, 255, 255, 255}, 0x00000000u, 0x7EFDFDFDu},
        UntexturedPixelCase{"HalfWhiteOverOpaqueBlack", 2, {128, 255, 255, 255}, 0xFF000000u, 0xFF7E7E7Eu},
        UntexturedPixelCase{"Alpha240Blends", 2, {240, 255, 0, 0}, 0xFF000000u, 0xFFED0000u},
        UntexturedPixelCase{"Alpha241IsOpaque", 2, {241, 255, 0, 0}, 0xFF0000FFu, 0xFFFE0000u},
        UntexturedPixelCase{"AlphaZeroDrawsNothing", 2, {0, 255, 0, 0}, 0x80808080u, 0x80808080u},
        UntexturedPixelCase{"AddKeepsAlpha", 3, {128, 255, 255, 255}, 0x40102030u, 0x408E9EAEu},
        UntexturedPixelCase{"AddSaturates", 3, {255, 255, 255, 255}, 0x40F0F0F0u, 0x40FFFFFFu}),
    [](const ::testing::TestParamInfo<UntexturedPixelCase>& info) { return std::string(info.param.mName); });

TEST(UntexturedVariants, ConstantColourIsCloseToTheExactComposite)
{
    // Close to the exact "over" composite in 0..1 arithmetic: within 5 units
    // divided by the result's alpha (the division magnifies the truncations),
    // skipping results of alpha below a quarter; an alpha of 241 or more is stored opaque, without the
    // destination's share of up to 1 - alpha.
    InitSoftwareTriangleTable();
    Random random(5);
    for (int n = 0; n < 2000; ++n)
    {
        const RasterColor color = {random.Int(1, 255), random.Int(0, 255), random.Int(0, 255),
                                   random.Int(0, 255)};
        uint32_t pixel = random.Word();
        const uint32_t before = pixel;
        const FixedTriVertex t[3] = {Fixed(0, 0), Fixed(1, 0), Fixed(0, 1)}; // pixel (0, 0) only
        // Entry 2 on a single pixel: the triangle covers only (0, 0), and a 4-byte pitch is enough
        // for its one row.
        SoftwareTriangleTable[2](t, &pixel, 4, SoftwareTexture{}, color);
        const double a = color.mAlpha / 255.0, dA = (before >> 24) / 255.0;
        const double outA = a + dA * (1 - a);
        if (outA < 0.25)
            continue;
        const double tolerance = 5.0 / 255 / outA + (color.mAlpha >= 241 ? 1 - a : 0);
        EXPECT_NEAR((pixel >> 24) / 255.0, color.mAlpha >= 241 ? 1.0 : outA, 3.0 / 255);
        const int32_t src[3] = {color.mRed, color.mGreen, color.mBlue};
        for (int c = 0; c < 3; ++c)
        {
            // Red sits at bits 16 to 23, green at 8 to 15 and blue at 0 to 7, in the same order as
            // src.
            const int shift = 16 - 8 * c;
            const double dc = ((before >> shift) & 0xFF) / 255.0;
            const double exact = (src[c] / 255.0 * a + dc * dA * (1 - a)) / outA;
            EXPECT_NEAR(((pixel >> shift) & 0xFF) / 255.0, exact, tolerance) << n;
        }
    }
}

TEST(UntexturedVariants, InterpolatedColourBelowZeroReadsAsZero)
{
    // Vertex channels of 0 on an edge can step a fraction below 0; they read
    // as 0, never as 255 (or an opaque alpha).
    InitSoftwareTriangleTable();
    Random random(8);
    for (int n = 0; n < 200; ++n)
    {
        FixedTriVertex t[3];
        RandomTriangle(random, 20, 20, 0, 0, t);
        for (FixedTriVertex& v : t)
            v.mR = v.mG = v.mB = v.mA = 0;
        // Only vertex 0 has alpha and red, while green and blue are 0 everywhere. The low 16 bits
        // must therefore stay 0, and the alpha byte 0xFF.
        t[0].mA = t[0].mR = 255 << 16;
        std::vector<uint32_t> pixels(400, 0xFF000000u);
        // Entry 5 at a pitch of 80 bytes (20 pixels a row), drawn over opaque black.
        SoftwareTriangleTable[5](t, pixels.data(), 80, SoftwareTexture{}, kOpaqueWhite);
        for (uint32_t p : pixels)
        {
            ASSERT_EQ(p & 0xFFFF, 0u);
            ASSERT_EQ(p >> 24, 0xFFu);
        }
    }
}

TEST(UntexturedVariants, NativeWritesClearTheBitsOutsideTheMasks)
{
    InitSoftwareTriangleTable();
    const FixedTriVertex t[3] = {Fixed(0, 0), Fixed(4, 0), Fixed(0, 4)};
    {
        NativeDisplayScope display(kLayout555);
        uint16_t pixels[16];
        std::fill(pixels, pixels + 16, uint16_t(0xFFFF));
        // Entries 12 and 15 under the 555 layout, at a pitch of 8 bytes (4 pixels of 2 bytes).
        // Writing white over 0xFFFF must clear bit 15, which no mask covers.
        SoftwareTriangleTable[12](t, pixels, 8, SoftwareTexture{}, kOpaqueWhite);
        EXPECT_EQ(pixels[0], 0x7FFF);
        std::fill(pixels, pixels + 16, uint16_t(0xFFFF));
        SoftwareTriangleTable[15](t, pixels, 8, SoftwareTexture{}, {128, 255, 255, 255});
        EXPECT_EQ(pixels[0], 0x7FFF);
    }
    NativeDisplayScope wide(kLayout888);
    uint32_t words[16];
    std::fill(words, words + 16, 0xFFFFFFFFu);
    // Under 888, the top byte is outside every mask and must come out as 0.
    SoftwareTriangleTable[8](t, words, 16, SoftwareTexture{}, {128, 0, 0, 0});
    EXPECT_EQ(words[0], 0x00808080u);
}

TEST(UntexturedVariants, NativeFormatsDrawNothingWithoutADisplay)
{
    InitSoftwareTriangleTable();
    // With no application there is no display to give a layout, and entry 6 must leave the words
    // as they were.
    ASSERT_EQ(gLarkApp, nullptr);
    uint32_t words[16] = {};
    const FixedTriVertex t[3] = {Fixed(0, 0), Fixed(4, 0), Fixed(0, 4)};
    SoftwareTriangleTable[6](t, words, 16, SoftwareTexture{}, kOpaqueWhite);
    EXPECT_EQ(words[0], 0u);
}

TEST(RasterPixels, CompositeQuotientsAreExactAndClampedAt255)
{
    // Checks CompositeDivide against plain division for every divisor from 1 to 256 and for
    // numerators below 2^18, in steps of 7.
    for (uint32_t d = 1; d <= 256; ++d)
        for (uint32_t n = 0; n < (1u << 18); n += 7)
            ASSERT_EQ(CompositeDivide(n, int32_t(d)), n / d) << n << "/" << d;
    // Coverage 1 over a transparent pixel: 256 x 1 / 1 would be 256.
    EXPECT_EQ(Composite8888(0x00000000u, 1, 1, 1, 1), 0x00FFFFFFu);
}
