/*
 * Checks table entries 18 to 35 of the software triangle table, which draw textured triangles into
 * 32-bit pixels, against the RasterPixelModel rules. Random triangles are drawn twice on a
 * VariantCanvas, once by the table entry and once pixel by pixel by the model, and the two pixel
 * arrays must be equal. Named single-pixel cases pin the result of each rule. A ramp quad and
 * one-texel-a-pixel squares check which texel each column reads. A bilinear test compares entry 20
 * with exact 0..1 arithmetic. The table is initialised before each lookup.
 */
#include "raster/RasterSpanWide.h"
#include "raster/SoftwareTriangleTable.h"
#include "tests/support/RasterPixelModel.h"
#include "tests/support/VariantCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Lark;
using namespace RasterTest;

namespace
{

// One triangle of constant u, v (and colour) covering pixel (0, 0).
uint32_t DrawAt(int index, uint32_t before, const std::vector<uint32_t>& texels, int width, int height,
                double u, double v, RasterColor color = {255, 255, 255, 255})
{
    // Fills the table so the index lookup below finds a drawing function; each helper and test
    // here calls it before drawing.
    InitSoftwareTriangleTable();
    // A 2 x 2 destination with a pitch of 8 bytes, two 32-bit pixels a row; only pixel (0, 0) is
    // returned.
    uint32_t pixels[4] = {before, before, before, before};
    // All three vertices carry the same u, v, so every covered pixel samples one texture point;
    // that is how the named cases pick a texel centre, a point between texels or a point outside
    // the texture.
    const FixedTriVertex t[3] = {Fixed(0, 0, u, v), Fixed(2, 0, u, v), Fixed(0, 2, u, v)};
    SoftwareTriangleTable[index](t, pixels, 8, TextureRecord(texels, width, height), color);
    return pixels[0];
}

// Draws triangle t with table entry index on the canvas and applies the
// model's rule to its model pixels.
void DrawBoth(VariantCanvas<uint32_t>& canvas, int index, const FixedTriVertex* t, const RasterModel::Texels& texels,
              const RasterColor& color)
{
    // The key decoded from the index gives the colour mode, blend and texel mode, so the model
    // applies the same rule as the entry being tested.
    const RasterVariantKey key = SoftwareTriangleKey(index);
    // The flag passed after the colour says whether the entry takes per-vertex colours; the lambda
    // runs the model rule on each model pixel p and writes into d.
    canvas.Draw(index, t, TextureRecord(texels.mWord, texels.mWidth, texels.mHeight), color,
                key.mColorMode == ColorVertex,
                [&](const RasterModel::Pixel& p, uint32_t& d)
                {
                    // The additive flag comes from the key's blend, so one model function serves
                    // the plain, blended and additive entries.
                    RasterModel::Textured8888(texels, key.mColorMode, key.mBlend == BlendAdditive, key.mTexelMode,
                                              color, p.mValue, d);
                });
}

}

// The drawing colour for cases that test texels rather than colour scaling: every channel and
// alpha at 255.
const RasterColor kWhite = {255, 255, 255, 255};

class DirectTexel8888Variants : public ::testing::TestWithParam<int>
{
};

// Runs 40 random triangles over random textures of 1 to 12 texels a side. RandomTriangle is passed
// 1.3 times the texture's size, and the seed is 300 plus the index, so a failure repeats with the
// same drawings.
TEST_P(DirectTexel8888Variants, MatchTheModelPixelForPixel)
{
    const int index = GetParam();
    InitSoftwareTriangleTable();
    Random random(300 + uint64_t(index));
    VariantCanvas<uint32_t> canvas(37, 29, random);
    for (int n = 0; n < 40; ++n)
    {
        const int width = random.Int(1, 12), height = random.Int(1, 12);
        RasterModel::Texels texels{RandomTexels(random, width * height), width, height};
        FixedTriVertex t[3];
        RandomTriangle(random, canvas.mWidth, canvas.mHeight, width * 1.3, height * 1.3, t);
        const RasterColor color = RandomColor(random);
        DrawBoth(canvas, index, t, texels, color);
        // The whole canvas is compared after each triangle, so a failure names the first triangle
        // that made the drawn pixels differ from the model.
        ASSERT_EQ(canvas.mDrawn, canvas.mModel) << "variant " << index << " triangle " << n;
    }
}

// Range excludes its end, so this covers indices 18 to 35.
INSTANTIATE_TEST_SUITE_P(Table, DirectTexel8888Variants, ::testing::Range(18, 36));

// Opaque destinations, textures of up to 40 x 40 texels and texture
// coordinates inside the texture: whole spans of in-range texels, drawn by
// axis-aligned quads (rows of one texel row), by squares of one texel a
// pixel and by random triangles.
static void CheckOpaquePixelsWithSpansInside(int index)
{
    InitSoftwareTriangleTable();
    Random random(900 + uint64_t(index));
    VariantCanvas<uint32_t> canvas(83, 61, random);
    // Every destination alpha is set to 255 and the result is copied to the model, so both start
    // from the same opaque pixels.
    for (uint32_t& p : canvas.mDrawn)
        p |= 0xFF000000u;
    canvas.mModel = canvas.mDrawn;
    for (int n = 0; n < 24; ++n)
    {
        const int width = random.Int(8, 40), height = random.Int(8, 40);
        RasterModel::Texels texels{RandomTexels(random, width * height), width, height};
        // u0 lies in the first half and u1 between u0 and just under the width, so no sampled
        // column leaves the texture; v is chosen the same way.
        const double u0 = random.Uniform(0, width / 2.0), u1 = random.Uniform(u0, width - 0.01);
        const double v0 = random.Uniform(0, height / 2.0), v1 = random.Uniform(v0, height - 0.01);
        // x1 is at least one pixel right of x0 and y1 one pixel below y0, so the quad is never
        // empty.
        const double x0 = random.Uniform(0, 40), x1 = random.Uniform(x0 + 1, canvas.mWidth - 1);
        const double y0 = random.Uniform(0, 30), y1 = random.Uniform(y0 + 1, canvas.mHeight - 1);
        // Two triangles sharing the diagonal from (x1, y0) to (x0, y1) form an axis-aligned
        // rectangle in which v depends only on y, so each pixel row reads a single texel row.
        FixedTriVertex quad[2][3] = {{Fixed(x0, y0, u0, v0), Fixed(x1, y0, u1, v0), Fixed(x0, y1, u0, v1)},
                                     {Fixed(x1, y0, u1, v0), Fixed(x1, y1, u1, v1), Fixed(x0, y1, u0, v1)}};
        FixedTriVertex skewed[3];
        for (FixedTriVertex& corner : skewed)
            corner = Fixed(random.Uniform(0, canvas.mWidth - 1), random.Uniform(0, canvas.mHeight - 1),
                           random.Uniform(0, width - 0.01), random.Uniform(0, height - 0.01));
        // A power-of-two square, one texel a pixel (u steps by exactly 1).
        int size = 1 << random.Int(0, 4);
        // Halves the square until it fits the texture; for example 16 on a texture 12 texels wide
        // becomes 8.
        while (size > width || size > height)
            size /= 2;
        // Corners sit on whole pixels and whole texels, and u, v run exactly as x, y do, so each
        // pixel maps onto one texel.
        const double px = random.Int(0, canvas.mWidth - size - 1), py = random.Int(0, canvas.mHeight - size - 1);
        const double pu = random.Int(0, width - size), pv = random.Int(0, height - size);
        const double ps = size;
        FixedTriVertex square[2][3] = {
            {Fixed(px, py, pu, pv), Fixed(px + ps, py, pu + ps, pv), Fixed(px, py + ps, pu, pv + ps)},
            {Fixed(px + ps, py, pu + ps, pv), Fixed(px + ps, py + ps, pu + ps, pv + ps), Fixed(px, py + ps, pu, pv + ps)}};
        // Half the drawings use opaque white and half a random colour, which exercises both the
        // unscaled and the colour-scaled paths.
        const RasterColor color = random.Int(0, 1) ? kWhite : RandomColor(random);
        for (FixedTriVertex* t : {quad[0], quad[1], skewed, square[0], square[1]})
        {
            // Random vertex alpha and colour in 16.16 fixed point (the value shifted left 16), so
            // the vertex-colour entries see varying colours.
            for (int i = 0; i < 3; ++i)
                t[i].mA = t[i].mR = t[i].mG = t[i].mB = random.Int(0, 255) << 16;
            DrawBoth(canvas, index, t, texels, color);
        }
        ASSERT_EQ(canvas.mDrawn, canvas.mModel) << "variant " << index << " drawing " << n;
    }
}

TEST_P(DirectTexel8888Variants, MatchTheModelOverOpaquePixelsWithSpansInside)
{
    // Both row loops: the AVX2 ones (where the processor has them) and SSE2.
    for (const bool wide : {true, false})
    {
        // SetEnabled returns the previous setting, which is restored after each pass so that later
        // tests run with the row loop they had before.
        const bool before = RasterSpanWide::SetEnabled(wide);
        CheckOpaquePixelsWithSpansInside(GetParam());
        RasterSpanWide::SetEnabled(before);
    }
}

// One named single-pixel case: the table entry, the texel filling a 2 x 2 texture, the drawing
// colour, the sample point, and the destination pixel before and after the draw.
struct TexelPixelCase
{
    const char* mName;
    int mIndex;
    uint32_t mTexel;
    RasterColor mColor;
    double mU; // texels; the texture is 2 x 2 of mTexel
    double mV;
    uint32_t mBefore;
    uint32_t mAfter;
};

// Named in the test list by its name, not by its bytes.
void PrintTo(const TexelPixelCase& c, std::ostream* os) { *os << c.mName; }

class DirectTexel8888Pixels : public ::testing::TestWithParam<TexelPixelCase>
{
};

TEST_P(DirectTexel8888Pixels, WriteTheRulesValues)
{
    const TexelPixelCase& c = GetParam();
    const std::vector<uint32_t> texels(4, c.mTexel);
    // The texture is 2 x 2 of the one texel, so a nearest sample reads mTexel wherever it falls
    // inside, and a linear sample inside reads only mTexel.
    EXPECT_EQ(DrawAt(c.mIndex, c.mBefore, texels, 2, 2, c.mU, c.mV, c.mColor), c.mAfter);
}

// For example, RowPastTheHeightIsBlack samples v = 2.0 on a texture two rows high, one row past
// its end, and expects 0xFF000000 over any destination rather than a texel.
INSTANTIATE_TEST_SUITE_P(
    Table, DirectTexel8888Pixels,
    ::testing::Values(
        TexelPixelCase{"OpaqueStoresWithAlpha255", 18, 0x12FF8040u, kWhite, 0.5, 0.5, 0u, 0xFFFF8040u},
        TexelPixelCase{"RowPastTheHeightIsBlack", 18, 0xFFFFFFFFu, kWhite, 0.5, 2.0, 0x11223344u,
                       0xFF000000u},
        TexelPixelCase{"ColumnPastTheWidthIsBlack", 18, 0xFFFFFFFFu, kWhite, 2.0, 0.5, 0x11223344u,
                       0xFF000000u},
        TexelPixelCase{"NegativeColumnIsBlack", 18, 0xFFFFFFFFu, kWhite, -0.25, 0.5, 0x11223344u,
                       0xFF000000u},
        TexelPixelCase{"AdditiveOutsideAddsNothing", 21, 0xFFFFFFFFu, kWhite, 0.5, 3.0, 0x11223344u,
                       0x11223344u},
        TexelPixelCase{"Alpha8IsSkipped", 19, 0x08FFFFFFu, kWhite, 0.5, 0.5, 0x11223344u, 0x11223344u},
        TexelPixelCase{"Alpha9Blends", 19, 0x09FFFFFFu, kWhite, 0.5, 0.5, 0xFF000000u, 0xFF080808u},
        TexelPixelCase{"Alpha240IsOpaque", 19, 0xF0102030u, kWhite, 0.5, 0.5, 0x00FFFFFFu, 0xFF102030u},
        TexelPixelCase{"AlphaTestedOutsideIsSkipped", 19, 0xFFFFFFFFu, kWhite, 0.5, 2.5, 0x11223344u,
                       0x11223344u},
        TexelPixelCase{"ColourAlpha255Texel240Blends", 25, 0xF0FFFFFFu, kWhite, 0.5, 0.5, 0xFF000000u,
                       0xFFEDEDEDu},
        TexelPixelCase{"ColourAlpha255Texel241IsOpaque", 25, 0xF1FFFFFFu, kWhite, 0.5, 0.5, 0xFF000000u,
                       0xFFFEFEFEu},
        TexelPixelCase{"ColourAlphaZeroDrawsNothing",
                       24,
                       0xFFFFFFFFu,
                       {0, 255, 255, 255},
                       0.5,
                       0.5,
                       0x11223344u,
                       0x11223344u},
        TexelPixelCase{"AdditiveKeepsAlpha", 21, 0xFF102030u, kWhite, 0.5, 0.5, 0x42F00101u, 0x42FF2131u},
        TexelPixelCase{"LinearWhiteAtATexelCentre", 20, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0u, 0xFFFDFDFDu},
        TexelPixelCase{"LinearWhiteBetweenFourTexels", 20, 0xFFFFFFFFu, kWhite, 1.0, 1.0, 0u, 0xFFFBFBFBu},
        TexelPixelCase{"LinearFarOutsideRepeatsTheEdge", 20, 0xFFFFFFFFu, kWhite, -40.5, 90.5, 0u,
                       0xFFFDFDFDu},
        TexelPixelCase{"LinearAlpha9IsSkipped", 20, 0x09FFFFFFu, kWhite, 0.5, 0.5, 0x11223344u, 0x11223344u},
        TexelPixelCase{"LinearAdditiveKeepsAlpha", 23, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0x42000000u,
                       0x42FDFDFDu}),
    [](const ::testing::TestParamInfo<TexelPixelCase>& info) { return std::string(info.param.mName); });

TEST(DirectTexel8888Variants, PowerOfTwoQuadMapsEveryColumnToItsTexel)
{
    // u = x exactly: pixel x reads texel x, never x - 1 at a texel's edge.
    InitSoftwareTriangleTable();
    // Texel i holds i in its low byte under alpha 255, so a wrong column shows up directly in the
    // pixel's value.
    std::vector<uint32_t> texels(256);
    for (uint32_t i = 0; i < 256; ++i)
        texels[i] = 0xFF000000u | i;
    std::vector<uint32_t> pixels(256 * 4, 0);
    // Two triangles form a 256 x 4 quad with u equal to x and v below 1, so every row reads texel
    // row 0; the pitch of 1024 bytes is 256 pixels of 4 bytes.
    const FixedTriVertex a[3] = {Fixed(0, 0, 0, 0), Fixed(256, 0, 256, 0), Fixed(0, 4, 0, 0.99)};
    const FixedTriVertex b[3] = {Fixed(256, 0, 256, 0), Fixed(256, 4, 256, 0.99), Fixed(0, 4, 0, 0.99)};
    SoftwareTriangleTable[18](a, pixels.data(), 1024, TextureRecord(texels, 256, 1), kWhite);
    SoftwareTriangleTable[18](b, pixels.data(), 1024, TextureRecord(texels, 256, 1), kWhite);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 256; ++x)
            ASSERT_EQ(pixels[y * 256 + x], 0xFF000000u | x) << x << "," << y;
}

TEST(DirectTexel8888Variants, OneTexelAPixelSquaresAtSubPixelOffsetsMatchTheModel)
{
    // Opaque rows copied straight from the texels: each starts at the long
    // edge's u plus its distance from the first covered column, which only
    // a square off the pixel grid makes other than zero. Sizes of a power
    // of two step u by exactly one texel; 13 does not.
    InitSoftwareTriangleTable();
    Random random(72);
    VariantCanvas<uint32_t> canvas(83, 61, random);
    for (uint32_t& p : canvas.mDrawn)
        p |= 0xFF000000u;
    canvas.mModel = canvas.mDrawn;
    const RasterModel::Texels texels{RandomTexels(random, 32 * 32), 32, 32};
    for (const double size : {2.0, 8.0, 13.0, 16.0})
        for (const double offset : {0.0, 0.1, 0.5, 0.75, 0.999})
        {
            // Every square stays inside the 83 x 61 canvas: the largest, size 16 at offset 0.999,
            // reaches about x 52 and y 35.
            const double x = 3 + 2 * size + offset, y = 2 + size + offset * 0.6;
            // u and v move with the offset at other rates than x and y, so the texture origin is
            // not tied to the pixel grid.
            const double u = 7 * offset, v = 11 * offset;
            const FixedTriVertex square[2][3] = {
                {Fixed(x, y, u, v), Fixed(x + size, y, u + size, v), Fixed(x, y + size, u, v + size)},
                {Fixed(x + size, y, u + size, v), Fixed(x + size, y + size, u + size, v + size),
                 Fixed(x, y + size, u, v + size)}};
            DrawBoth(canvas, 18, square[0], texels, kWhite);
            DrawBoth(canvas, 18, square[1], texels, kWhite);
            ASSERT_EQ(canvas.mDrawn, canvas.mModel) << "size " << size << ", offset " << offset;
        }
}

TEST(DirectTexel8888Variants, LinearSampleIsCloseToExactBilinear)
{
    // Against clamp-to-edge bilinear filtering of premultiplied texels in
    // 0..1 arithmetic, composited over an opaque destination.
    Random random(17);
    for (int n = 0; n < 1500; ++n)
    {
        const int width = random.Int(1, 5), height = random.Int(1, 5);
        const std::vector<uint32_t> texels = RandomTexels(random, width * height);
        const double u = random.Uniform(-1, width + 1), v = random.Uniform(-1, height + 1);
        // An opaque destination with a random colour, so the destination's share in the comparison
        // is always weighted by 1 - alpha.
        const uint32_t before = 0xFF000000u | (random.Word() & 0xFFFFFF);
        const uint32_t after = DrawAt(20, before, texels, width, height, u, v);
        // Rounds u, v down to 1/65536, then moves half a texel so texel centres sit on whole
        // numbers; for example, u = 1.0 gives su = 0.5 and fx = 0.5, mixing texels 0 and 1
        // equally.
        const double su = std::floor(u * 65536.0) / 65536.0 - 0.5,
                     sv = std::floor(v * 65536.0) / 65536.0 - 0.5;
        const double fx = su - std::floor(su), fy = sv - std::floor(sv);
        auto at = [&](double x, double y)
        {
            // Clamp to edge: x = -0.7 floors to -1 and reads column 0, and x = width + 0.3 reads
            // the last column.
            const int cx = std::clamp(int(std::floor(x)), 0, width - 1);
            const int cy = std::clamp(int(std::floor(y)), 0, height - 1);
            return texels[size_t(cy * width + cx)];
        };
        const uint32_t t[4] = {at(su, sv), at(su + 1, sv), at(su, sv + 1), at(su + 1, sv + 1)};
        // The four bilinear weights always add up to 1.
        const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        double alpha = 0, premul[3] = {0, 0, 0};
        for (int i = 0; i < 4; ++i)
        {
            const double ta = (t[i] >> 24) / 255.0;
            alpha += w[i] * ta;
            for (int c = 0; c < 3; ++c)
                premul[c] += w[i] * ta * ((t[i] >> (16 - 8 * c)) & 0xFF) / 255.0;
        }
        // Samples whose coverage is under 10 of 255 are not compared, because the entry may skip
        // them.
        if (alpha * 255 < 10)
            continue; // skipped, or on the edge of it
        // A sample of coverage 240 or more is stored without the
        // destination's share, which may then be missing (up to 1 - alpha).
        const double tolerance = 6.0 / 255 + (alpha > 239.0 / 255 ? 1 - alpha : 0);
        for (int c = 0; c < 3; ++c)
        {
            const int shift = 16 - 8 * c;
            // Source-over compositing: the premultiplied source plus the destination weighted by 1
            // - alpha.
            const double exact = premul[c] + ((before >> shift) & 0xFF) / 255.0 * (1 - alpha);
            ASSERT_NEAR(((after >> shift) & 0xFF) / 255.0, exact, tolerance) << "sample " << n;
        }
    }
}
