/*
 * Checks table entries 36 to 71 of the software triangle table against RasterPixelModel. These
 * entries draw textured triangles into 32-bit or 16-bit destinations whose channel layout comes
 * from a NativeDisplayScope. The 32-bit mapped entries are checked under the 888 and 565 layouts
 * and the 16-bit ones under 565 and 555, with the model given the scope's mModel. Random,
 * constant-attribute and power-of-two triangles must match the model exactly. Named single-pixel
 * cases pin each rule, an exact-arithmetic test bounds the error of chosen entries, a ramp quad
 * checks which texel each column reads, and one test covers draws with no display or an empty
 * texture.
 */
#include "app/LarkAppBase.h"
#include "raster/SoftwareTriangleTable.h"
#include "tests/support/NativeDisplayScope.h"
#include "tests/support/RasterPixelModel.h"
#include "tests/support/VariantCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace Lark;
using namespace RasterTest;

namespace
{

const RasterColor kWhite = {255, 255, 255, 255};

// CompareWithModel selects the kind by n % 3, so the three kinds take turns.
enum TriangleKind
{
    kRandomTriangle,
    kConstantTriangle, // every pixel sees the same u, v and colour
    // Exact gradients leave no rounding slack between the entry and the model.
    kPowerOfTwoTriangle,
};

// A right triangle with legs of 4, 8 or 16 pixels from a whole pixel, u and
// v running at 1/2, 1 or 2 texels a pixel: every gradient is exact.
void PowerOfTwoTriangle(Random& random, int width, int height, int textureWidth, int textureHeight,
                        FixedTriVertex* t)
{
    const int size = 4 << random.Int(0, 2);
    const double scale = 0.5 * double(1 << random.Int(0, 2));
    // x0 is at most width - size, so the square holding the triangle stays inside the canvas.
    const int x0 = random.Int(0, width - size), y0 = random.Int(0, height - size);
    // u0 and v0 may start up to two texels before the texture and run past its end, so edge and
    // outside samples are reached.
    const double u0 = random.Int(-2, textureWidth), v0 = random.Int(-2, textureHeight);
    const bool flip = random.Int(0, 1) == 1;
    // Unflipped corners are (0, 0), (size, 0), (0, size); flipped ones are (size, 0), (size,
    // size), (0, size), the other half of the same square.
    const int corner[3][2] = {{flip ? size : 0, 0}, {size, flip ? size : 0}, {0, size}};
    for (int i = 0; i < 3; ++i)
    {
        const int dx = corner[i][0], dy = corner[i][1];
        // Saves the colours that RandomTriangle set, because t[i] is overwritten by the Fixed
        // vertex below.
        const FixedTriVertex colours = t[i];
        t[i] = Fixed(x0 + dx, y0 + dy, u0 + dx * scale, v0 + dy * scale);
        t[i].mA = colours.mA;
        t[i].mR = colours.mR;
        t[i].mG = colours.mG;
        t[i].mB = colours.mB;
    }
}

void MakeTriangle(Random& random, int kind, int width, int height, int textureWidth, int textureHeight,
                  FixedTriVertex* t)
{
    // Every kind starts from a random triangle, so vertex colours are set in the same way for each
    // kind.
    RandomTriangle(random, width, height, textureWidth * 1.3, textureHeight * 1.3, t);
    // The constant kind keeps only the positions of vertices 1 and 2 and takes everything else
    // from vertex 0.
    if (kind == kConstantTriangle)
        for (int i = 1; i < 3; ++i)
        {
            const FixedTriVertex corner = t[i];
            t[i] = t[0];
            t[i].mX = corner.mX;
            t[i].mY = corner.mY;
        }
    else if (kind == kPowerOfTwoTriangle)
        PowerOfTwoTriangle(random, width, height, textureWidth, textureHeight, t);
}

// Pixel is uint16_t or uint32_t to match the entry's destination; each call draws 60 triangles on
// a 37 x 29 canvas.
template <class Pixel> void CompareWithModel(int index, const RasterModel::Layout& layout, uint64_t seed)
{
    InitSoftwareTriangleTable();
    Random random(seed);
    VariantCanvas<Pixel> canvas(37, 29, random);
    const RasterVariantKey key = SoftwareTriangleKey(index);
    for (int n = 0; n < 60; ++n)
    {
        const int width = random.Int(1, 12), height = random.Int(1, 12);
        RasterModel::Texels texels{RandomTexels(random, width * height), width, height};
        FixedTriVertex t[3];
        MakeTriangle(random, n % 3, canvas.mWidth, canvas.mHeight, width, height, t);
        const RasterColor color = RandomColor(random);
        canvas.Draw(
            index, t, TextureRecord(texels.mWord, width, height), color, key.mColorMode == ColorVertex,
            [&](const RasterModel::Pixel& p, Pixel& d)
            {
                // The model works on a 32-bit word, so a 16-bit pixel is widened, and it is
                // narrowed back only when TexturedNative reports a write; otherwise d keeps its
                // old value.
                uint32_t word = d;
                if (RasterModel::TexturedNative(layout, texels, key.mColorMode, key.mBlend == BlendAdditive,
                                                key.mTexelMode, color, p.mValue, word))
                    d = Pixel(word);
            });
        ASSERT_EQ(canvas.mDrawn, canvas.mModel) << "variant " << index << " triangle " << n;
    }
}

// Draws a triangle of constant u, v (texels) and vertex colour
// (0xAARRGGBB) over the pixels (0, 0), (1, 0) and (0, 1) of a 2 x 2
// destination of before; returns pixel (0, 0). Pixel (1, 1) stays.
template <class Pixel>
uint32_t DrawConstant(int index, const std::vector<uint32_t>& texels, int width, double u, double v,
                      const RasterColor& color, uint32_t vertexColor, uint32_t before)
{
    InitSoftwareTriangleTable();
    Pixel pixels[4];
    std::fill(pixels, pixels + 4, Pixel(before));
    FixedTriVertex t[3] = {Fixed(0, 0, u, v), Fixed(2, 0, u, v), Fixed(0, 2, u, v)};
    for (FixedTriVertex& corner : t)
    {
        // Each vertex channel is put into 16.16 fixed point; for example, 0x80FFFFFF gives mA =
        // 0x80 << 16.
        corner.mA = int32_t(vertexColor >> 24) << 16;
        corner.mR = int32_t((vertexColor >> 16) & 0xFF) << 16;
        corner.mG = int32_t((vertexColor >> 8) & 0xFF) << 16;
        corner.mB = int32_t(vertexColor & 0xFF) << 16;
    }
    // The height follows from the texel count: four texels at width 2 give two rows, and one texel
    // at width 1 gives one row.
    const int height = int(texels.size()) / width;
    // The pitch is two pixels a row, in bytes for the pixel type.
    SoftwareTriangleTable[index](t, pixels, int32_t(2 * sizeof(Pixel)), TextureRecord(texels, width, height),
                                 color);
    // Pixel (1, 1) lies outside the triangle and must keep its value, which checks that nothing is
    // written past the covered pixels.
    EXPECT_EQ(pixels[3], Pixel(before));
    return pixels[0];
}

uint32_t DrawConstantAt(int index, const std::vector<uint32_t>& texels, int width, double u, double v,
                        const RasterColor& color, uint32_t vertexColor, uint32_t before)
{
    // The destination format in the key picks the pixel width, so named cases need not state it.
    if (SoftwareTriangleKey(index).mDestFormat == Dest16)
        return DrawConstant<uint16_t>(index, texels, width, u, v, color, vertexColor, before);
    return DrawConstant<uint32_t>(index, texels, width, u, v, color, vertexColor, before);
}

}

class DirectTexelMappedVariants : public ::testing::TestWithParam<int>
{
};

TEST_P(DirectTexelMappedVariants, MatchTheModelPixelForPixel)
{
    // Random, constant-attribute and power-of-two triangles over random
    // textures, in each layout the destination can have; the canvas's band
    // round the triangles must come out untouched.
    const int index = GetParam();
    // Mapped 32-bit entries run under the 888 and 565 layouts with seeds from 400; the others are
    // 16-bit and run under 565 and 555 with seeds from 500.
    if (SoftwareTriangleKey(index).mDestFormat == DestMapped32)
    {
        for (const NativeLayout* layout : {&kLayout888, &kLayout565})
        {
            NativeDisplayScope display(*layout);
            CompareWithModel<uint32_t>(index, display.mModel, 400 + uint64_t(index));
        }
        return;
    }
    for (const NativeLayout* layout : {&kLayout565, &kLayout555})
    {
        NativeDisplayScope display(*layout);
        CompareWithModel<uint16_t>(index, display.mModel, 500 + uint64_t(index));
    }
}

// Range excludes its end, so this covers indices 36 to 71.
INSTANTIATE_TEST_SUITE_P(Table, DirectTexelMappedVariants, ::testing::Range(36, 72));

struct MappedPixelCase
{
    const char* mName;
    const NativeLayout* mLayout;
    int mIndex;
    std::vector<uint32_t> mTexels; // two texels a row
    RasterColor mColor;
    uint32_t mVertexColor; // 0xAARRGGBB at every vertex
    double mU;             // texels
    double mV;
    uint32_t mBefore;
    uint32_t mAfter;
};

void PrintTo(const MappedPixelCase& c, std::ostream* os)
{
    *os << c.mName;
}

class DirectTexelMappedPixels : public ::testing::TestWithParam<MappedPixelCase>
{
};

TEST_P(DirectTexelMappedPixels, WriteTheRulesValues)
{
    const MappedPixelCase& c = GetParam();
    NativeDisplayScope display(*c.mLayout);
    // A single texel gives a 1 x 1 texture; any other count is read as two texels a row.
    EXPECT_EQ(DrawConstantAt(c.mIndex, c.mTexels, c.mTexels.size() == 1 ? 1 : 2, c.mU, c.mV, c.mColor,
                             c.mVertexColor, c.mBefore),
              c.mAfter);
}

namespace
{

// A 2 x 2 texture filled with one texel.
std::vector<uint32_t> Four(uint32_t texel)
{
    return std::vector<uint32_t>(4, texel);
}

// Vertex colour defaults to 0, which only the vertex-colour cases override.
MappedPixelCase Case888(const char* name, int index, uint32_t texel, RasterColor color, double u, double v,
                        uint32_t before, uint32_t after, uint32_t vertexColor = 0)
{
    return {name, &kLayout888, index, Four(texel), color, vertexColor, u, v, before, after};
}

MappedPixelCase Case565(const char* name, int index, uint32_t texel, RasterColor color, double u, double v,
                        uint32_t before, uint32_t after)
{
    return {name, &kLayout565, index, Four(texel), color, 0, u, v, before, after};
}

}

// For example, ColumnPastTheWidthNeverReadsTheNextRow samples u = 2.0 on a texture two texels wide
// whose texels are all white, and expects 0, neither a texel nor the old pixel.
INSTANTIATE_TEST_SUITE_P(
    Nearest, DirectTexelMappedPixels,
    ::testing::Values(
        Case888("PutClearsTheTopByte", 36, 0x12FF8040u, kWhite, 0.5, 0.5, 0xFFFFFFFFu, 0x00FF8040u),
        Case888("OpaqueWhiteUnderWhiteLosesOnlyTheTopByte", 36, 0xFFFFFFFFu, kWhite, 1.5, 1.5, 0xFFFFFFFFu,
                0x00FFFFFFu),
        Case888("MixByTexelAlpha", 37, 0x80FF8040u, kWhite, 0.5, 0.5, 0xFF000000u, 0x007F4020u),
        Case888("Alpha8IsUntouched", 37, 0x08FFFFFFu, kWhite, 0.5, 0.5, 0xAB102030u, 0xAB102030u),
        Case888("Alpha9Mixes", 37, 0x09FFFFFFu, kWhite, 0.5, 0.5, 0xFF000000u, 0x00080808u),
        Case888("Alpha240IsPut", 37, 0xF0FFFFFFu, kWhite, 0.5, 0.5, 0xFF000000u, 0x00FFFFFFu),
        Case888("AddSaturates", 39, 0x00FF8040u, kWhite, 0.5, 0.5, 0x00808080u, 0x00FFFFC0u),
        Case888("AddByTexelAlpha", 40, 0x80FF8040u, kWhite, 0.5, 0.5, 0x00808080u, 0x00FFC0A0u),
        Case888("Alpha240IsAddedWhole", 40, 0xF0102030u, kWhite, 0.5, 0.5, 0x00101010u, 0x00203040u),
        Case888("ColourAlpha240Mixes", 42, 0x12FF8040u, {240, 255, 255, 255}, 0.5, 0.5, 0u, 0x00ED763Au),
        Case888("ColourAlpha255PutsTimes255Over256", 42, 0x12FF8040u, kWhite, 0.5, 0.5, 0u, 0x00FE7F3Fu),
        Case888("ColourAlpha1KeepsTheChannels", 42, 0xFFFFFFFFu, {1, 255, 255, 255}, 0.5, 0.5, 0xAB112233u,
                0x00112233u),
        Case888("ColourAlphaZeroDrawsNothing", 42, 0xFFFFFFFFu, {0, 255, 255, 255}, 0.5, 0.5, 0xAB112233u,
                0xAB112233u),
        Case888("TexelAlpha240UnderColour255Mixes", 43, 0xF0FFFFFFu, kWhite, 0.5, 0.5, 0u, 0x00EDEDEDu),
        Case888("TexelAlpha241UnderColour255IsPut", 43, 0xF1FFFFFFu, kWhite, 0.5, 0.5, 0u, 0x00FEFEFEu),
        Case888("AddWeighedByTheColour", 45, 0x00FF8040u, {128, 255, 255, 255}, 0.5, 0.5, 0x00101010u,
                0x008E4F2Fu),
        Case888("VertexColoursArePreScaled", 48, 0x00FF8040u, kWhite, 0.5, 0.5, 0u, 0x007C3E1Fu, 0x80FFFFFFu),
        Case888("ColumnPastTheWidthNeverReadsTheNextRow", 36, 0xFFFFFFFFu, kWhite, 2.0, 0.5, 0x11223344u, 0u),
        Case888("NegativeUMisses", 36, 0xFFFFFFFFu, kWhite, -0.25, 0.5, 0x11223344u, 0u),
        Case888("AddOutsideRewritesTheChannels", 39, 0xFFFFFFFFu, kWhite, 0.5, 3.0, 0xAB102030u, 0x00102030u),
        Case888("AlphaTestedOutsideIsUntouched", 37, 0xFFFFFFFFu, kWhite, 0.5, 3.0, 0xAB102030u, 0xAB102030u),
        MappedPixelCase{"LayoutComesFromTheDisplay", &kLayout565, 37, Four(0x80FF8040u), kWhite, 0, 0.5, 0.5,
                        0xFFFF0000u, 0x00007A04u},
        Case565("Mix565", 55, 0x80FF8040u, kWhite, 0.5, 0.5, 0u, 0x7A04u),
        Case565("AddSaturates565", 57, 0xFFFF8040u, kWhite, 0.5, 0.5, 0x8410u, 0xFFF8u),
        Case565("Put565", 54, 0x12FF8040u, kWhite, 0.5, 0.5, 0xFFFFu, 0xFC08u),
        Case565("ColourAlpha240Mixes565", 60, 0xFFFF8040u, {240, 255, 255, 255}, 0.5, 0.5, 0u, 0xE386u),
        Case565("ColourAlpha255Puts565", 60, 0xFFFF8040u, kWhite, 0.5, 0.5, 0u, 0xFBE7u),
        MappedPixelCase{"AddOutsideClearsTheTopBit555", &kLayout555, 57, Four(0xFFFFFFFFu), kWhite, 0, -1.0,
                        0.5, 0xFFFFu, 0x7FFFu}),
    [](const ::testing::TestParamInfo<MappedPixelCase>& info) { return std::string(info.param.mName); });

// FarOutsideRepeatsTheEdge samples u = -40.5, v = 90.5 and expects the same 0x00FDFDFD as
// WhiteAtATexelCentre, which shows clamp-to-edge addressing.
INSTANTIATE_TEST_SUITE_P(
    Linear, DirectTexelMappedPixels,
    ::testing::Values(
        Case888("WhiteAtATexelCentre", 38, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0xFF000000u, 0x00FDFDFDu),
        Case888("WhiteBetweenFourTexels", 38, 0xFFFFFFFFu, kWhite, 1.0, 1.0, 0u, 0x00FBFBFBu),
        Case888("FarOutsideRepeatsTheEdge", 38, 0xFFFFFFFFu, kWhite, -40.5, 90.5, 0u, 0x00FDFDFDu),
        Case888("Alpha9IsSkipped", 38, 0x09FFFFFFu, kWhite, 0.5, 0.5, 0xAB020304u, 0xAB020304u),
        Case888("Alpha10Blends", 38, 0x0AFFFFFFu, kWhite, 0.5, 0.5, 0x00020304u, 0x00090A0Bu),
        Case888("HalfAlphaOverBlack", 38, 0x80FF8040u, kWhite, 0.5, 0.5, 0u, 0x007E3F1Fu),
        Case888("HalfAlphaOverWhite", 38, 0x80FF8040u, kWhite, 0.5, 0.5, 0xFFFFFFFFu, 0x00FEBF9Fu),
        Case888("Alpha240Blends", 38, 0xF0FFFFFFu, kWhite, 0.5, 0.5, 0u, 0x00EEEEEEu),
        Case888("Alpha241IsOpaque", 38, 0xF1FFFFFFu, kWhite, 0.5, 0.5, 0x00FFFFFFu, 0x00EFEFEFu),
        Case888("HalfAlphaAdded", 41, 0x80FF8040u, kWhite, 0.5, 0.5, 0x00102030u, 0x008E5F4Fu),
        Case888("AddSaturates", 41, 0x80FF8040u, kWhite, 0.5, 0.5, 0xFFFFFFFFu, 0x00FFFFFFu),
        Case888("AddClearsTheTopByte", 41, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0xFF000000u, 0x00FDFDFDu),
        Case888("ColourScalesTheLanes", 44, 0x80FF8040u, {128, 255, 128, 255}, 0.5, 0.5, 0u, 0x003E0F0Fu),
        Case888("ColourAlpha242IsOpaque", 44, 0xFFFFFFFFu, {242, 255, 255, 255}, 0.5, 0.5, 0x00FFFFFFu,
                0x00EEEEEEu),
        Case888("ColourAlpha241Blends", 44, 0xFFFFFFFFu, {241, 255, 255, 255}, 0.5, 0.5, 0x00020304u,
                0x00EDEDEDu),
        Case888("TexelAlpha241UnderWhiteBlends", 44, 0xF1FFFFFFu, kWhite, 0.5, 0.5, 0u, 0x00EDEDEDu),
        Case888("TexelAlpha242UnderWhiteIsOpaque", 44, 0xF2FFFFFFu, kWhite, 0.5, 0.5, 0u, 0x00EEEEEEu),
        Case888("ColourAlpha1KeepsTheChannels", 44, 0xFFFFFFFFu, {1, 255, 255, 255}, 0.5, 0.5, 0xAB020304u,
                0x00020304u),
        Case888("ColourAlphaZeroDrawsNothing", 47, 0xFFFFFFFFu, {0, 255, 255, 255}, 0.5, 0.5, 0xAB020304u,
                0xAB020304u),
        Case888("WhiteVerticesAlpha242Blends", 50, 0xF2FFFFFFu, kWhite, 0.5, 0.5, 0u, 0x00ECECECu,
                0xFFFFFFFFu),
        Case888("WhiteVerticesAlpha243IsOpaque", 50, 0xF3FFFFFFu, kWhite, 0.5, 0.5, 0u, 0x00EDEDEDu,
                0xFFFFFFFFu),
        Case888("WhiteVerticesOpaqueTexture", 50, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0u, 0x00F9F9F9u,
                0xFFFFFFFFu),
        MappedPixelCase{"TransparentNeighbourAddsNothing",
                        &kLayout888,
                        38,
                        {0xFFFF0000u, 0x000000FFu},
                        kWhite,
                        0,
                        1.0,
                        0.5,
                        0u,
                        0x007E0000u},
        Case565("HalfAlphaOverBlack565", 56, 0x80FF8040u, kWhite, 0.5, 0.5, 0u, 0x79E3u),
        Case565("HalfAlphaOverWhite565", 56, 0x80FF8040u, kWhite, 0.5, 0.5, 0xFFFFu, 0xF5D2u),
        Case565("HalfAlphaAdded565", 59, 0x80FF8040u, kWhite, 0.5, 0.5, 0x2104u, 0x9AE7u),
        Case565("AddSaturates565", 59, 0x80FF8040u, kWhite, 0.5, 0.5, 0xFFFFu, 0xFFFFu),
        Case565("ColourScalesTheLanes565", 62, 0x80FF8040u, {128, 255, 128, 255}, 0.5, 0.5, 0u, 0x3861u),
        Case565("WhiteAtATexelCentre565", 56, 0xFFFFFFFFu, kWhite, 0.5, 0.5, 0u, 0xFFFFu),
        Case565("WhiteBetweenFourTexels565", 56, 0xFFFFFFFFu, kWhite, 1.0, 1.0, 0u, 0xFFDFu),
        MappedPixelCase{"WhiteClearsTheTopBit555", &kLayout555, 56, Four(0xFFFFFFFFu), kWhite, 0, 0.5, 0.5,
                        0x8000u, 0x7FFFu}),
    [](const ::testing::TestParamInfo<MappedPixelCase>& info) { return std::string(info.param.mName); });

// Names an entry and the layout it is checked under in the exact-arithmetic comparison.
struct ExactCase
{
    const char* mName;
    const NativeLayout* mLayout;
    int mIndex;
};

void PrintTo(const ExactCase& c, std::ostream* os)
{
    *os << c.mName;
}

class DirectTexelMappedExact : public ::testing::TestWithParam<ExactCase>
{
};

TEST_P(DirectTexelMappedExact, StaysCloseToTheIntendedBlend)
{
    // Against the intended operation in 0..1 arithmetic: clamp-to-edge
    // bilinear filtering of premultiplied texels (or the nearest texel by
    // its alpha), times the drawing colour, over the destination. Allowed:
    // two units of the field plus the fixed-point truncations, and the
    // destination's share that an opaque pixel drops (up to 1 - alpha).
    const ExactCase& c = GetParam();
    NativeDisplayScope display(*c.mLayout);
    const RasterModel::Layout& layout = display.mModel;
    const RasterVariantKey key = SoftwareTriangleKey(c.mIndex);
    const bool linear = key.mTexelMode == TexelLinear;
    Random random(900 + uint64_t(c.mIndex));
    for (int n = 0; n < 600; ++n)
    {
        const int width = random.Int(1, 5), height = random.Int(1, 5);
        const std::vector<uint32_t> texels = RandomTexels(random, width * height);
        const double u = random.Uniform(-1, width + 1), v = random.Uniform(-1, height + 1);
        RasterColor color = kWhite;
        // Only constant-colour entries get a random colour, with alpha from 1 to 255 so the
        // drawing is never cleared to nothing by the colour alone.
        if (key.mColorMode == ColorConstant)
            color = {random.Int(1, 255), random.Int(0, 255), random.Int(0, 255), random.Int(0, 255)};
        uint32_t before = 0;
        // Random destination bits are kept only inside the three channel masks, so bits outside
        // the fields start clear.
        for (int i = 0; i < 3; ++i)
            before |= (random.Word() & layout.mMask[i]);
        // Vertex colour 0 is passed to every entry, including the vertex-colour ones.
        const uint32_t after = DrawConstantAt(c.mIndex, texels, width, u, v, color, 0, before);

        // The positions the vertices carry (truncated toward zero).
        const double su = std::trunc(u * 65536.0) / 65536.0, sv = std::trunc(v * 65536.0) / 65536.0;
        // Clamp to edge: out-of-range coordinates read the nearest row or column.
        auto at = [&](double x, double y)
        {
            const int cx = std::clamp(int(std::floor(x)), 0, width - 1);
            const int cy = std::clamp(int(std::floor(y)), 0, height - 1);
            return texels[size_t(cy * width + cx)];
        };
        double alpha = 0, premul[3] = {0, 0, 0};
        auto addTexel = [&](uint32_t t, double weight)
        {
            const double ta = (t >> 24) / 255.0;
            alpha += weight * ta;
            for (int i = 0; i < 3; ++i)
                premul[i] += weight * ta * ((t >> (16 - 8 * i)) & 0xFF) / 255.0;
        };
        if (linear)
        {
            // The half-texel shift puts texel centres on whole numbers, as in the linear filter.
            const double x = su - 0.5, y = sv - 0.5, fx = x - std::floor(x), fy = y - std::floor(y);
            addTexel(at(x, y), (1 - fx) * (1 - fy));
            addTexel(at(x + 1, y), fx * (1 - fy));
            addTexel(at(x, y + 1), (1 - fx) * fy);
            addTexel(at(x + 1, y + 1), fx * fy);
        }
        else
        {
            // Nearest samples outside the texture are not compared; the named cases show such
            // pixels may be left untouched, cleared or rewritten depending on the entry.
            if (su < 0 || sv < 0 || su >= width || sv >= height)
                continue;
            addTexel(at(su, sv), 1);
        }
        // The drawing colour scales each channel, and its alpha scales the coverage.
        const double colorAlpha = color.mAlpha / 255.0;
        const double factor[3] = {color.mRed / 255.0, color.mGreen / 255.0, color.mBlue / 255.0};
        alpha *= colorAlpha;
        // Coverage under 10 of 255 is not compared, because the entry may skip the pixel.
        if (alpha * 255 < 10)
            continue; // skipped, or on the edge of it
        for (int i = 0; i < 3; ++i)
        {
            // top is the channel's largest value, for example 31 for a 5-bit field.
            const double top = double((1u << layout.mBits[i]) - 1);
            const double source = premul[i] * factor[i] * colorAlpha;
            const double dest = ((before & layout.mMask[i]) >> layout.mShift[i]) / top;
            const double exact = source + dest * (1 - alpha);
            const double got = ((after & layout.mMask[i]) >> layout.mShift[i]) / top;
            // For example, a 5-bit field at alpha 0.95 allows 2/31 + 5/255 + 0.05.
            const double tolerance = 2.0 / top + 5.0 / 255 + (alpha > 0.93 ? 1 - alpha : 0);
            ASSERT_NEAR(got, exact, tolerance) << "sample " << n << " channel " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DirectTexelMappedExact,
                         ::testing::Values(ExactCase{"NearestAlpha888", &kLayout888, 37},
                                           ExactCase{"NearestColour888", &kLayout888, 43},
                                           ExactCase{"LinearWhite888", &kLayout888, 38},
                                           ExactCase{"LinearColour888", &kLayout888, 44},
                                           ExactCase{"NearestColour565", &kLayout565, 61},
                                           ExactCase{"LinearWhite565", &kLayout565, 56},
                                           ExactCase{"LinearColour555", &kLayout555, 62}),
                         [](const ::testing::TestParamInfo<ExactCase>& info)
                         { return std::string(info.param.mName); });

namespace
{

// A 64 x 4 quad showing a 64 x 1 texture whose blue runs 0, 4, .. 252.
template <class Pixel> std::vector<Pixel> DrawRampQuad(int index)
{
    // Texel i holds blue i << 2 under alpha 255, a ramp of 0 to 252.
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = 0xFF000000u | i << 2;
    std::vector<Pixel> pixels(64 * 4, 0);
    // The same two-triangle quad as in the 32-bit test: u equals x, and v stays below 1.
    const FixedTriVertex a[3] = {Fixed(0, 0, 0, 0), Fixed(64, 0, 64, 0), Fixed(0, 4, 0, 0.99)};
    const FixedTriVertex b[3] = {Fixed(64, 0, 64, 0), Fixed(64, 4, 64, 0.99), Fixed(0, 4, 0, 0.99)};
    const int32_t pitch = int32_t(64 * sizeof(Pixel));
    SoftwareTriangleTable[index](a, pixels.data(), pitch, TextureRecord(texels, 64, 1), kWhite);
    SoftwareTriangleTable[index](b, pixels.data(), pitch, TextureRecord(texels, 64, 1), kWhite);
    return pixels;
}

}

TEST(DirectTexelMappedVariants, PowerOfTwoQuadMapsEveryColumnToItsTexel)
{
    // u = x exactly: pixel x reads texel x, never x - 1 at a texel's edge.
    InitSoftwareTriangleTable();
    NativeDisplayScope display(kLayout565);
    // Both pixel widths are checked against the same x >> 1, so the 32-bit entry is expected to
    // take its layout from the 565 display scope too.
    const std::vector<uint32_t> words = DrawRampQuad<uint32_t>(36);
    const std::vector<uint16_t> halves = DrawRampQuad<uint16_t>(54);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 64; ++x)
        {
            ASSERT_EQ(words[y * 64 + x], x >> 1) << x << "," << y;
            ASSERT_EQ(halves[y * 64 + x], x >> 1) << x << "," << y;
        }
}

// With no application, every mapped entry must draw nothing; then, with a display, a texture
// without bits and a texture of width zero must also draw nothing.
TEST(DirectTexelMappedVariants, EmptyTexturesAndMissingDisplaysDrawNothing)
{
    InitSoftwareTriangleTable();
    const FixedTriVertex t[3] = {Fixed(0, 0, 0.5, 0.5), Fixed(2, 0, 0.5, 0.5), Fixed(0, 2, 0.5, 0.5)};
    const std::vector<uint32_t> texels(4, 0xFFFFFFFFu);
    uint32_t pixels[4] = {7, 7, 7, 7};
    // The first loop relies on no application existing yet, which the display scope below changes.
    ASSERT_EQ(gLarkApp, nullptr);
    for (int index = 36; index < 72; ++index)
        SoftwareTriangleTable[index](t, pixels, 16, TextureRecord(texels, 2, 2), kWhite);
    NativeDisplayScope display(kLayout888);
    // Keeps the size of a 2 x 2 texture but drops its bits, so only the missing bits can stop the
    // draw.
    SoftwareTexture empty = TextureRecord(texels, 2, 2);
    empty.mBits = nullptr;
    SoftwareTexture noWidth = TextureRecord(texels, 0, 2);
    for (int index = 36; index < 72; ++index)
    {
        SoftwareTriangleTable[index](t, pixels, 16, empty, kWhite);
        SoftwareTriangleTable[index](t, pixels, 16, noWidth, kWhite);
    }
    // Pixel (0, 0) is covered by the triangle, so a write by any of the calls above would change
    // the 7.
    EXPECT_EQ(pixels[0], 7u);
}
