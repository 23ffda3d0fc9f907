/*
 * Tests DrawSoftwareTriangle. It splits a vertex strip into triangles, clips each one to the clip
 * rectangle, converts the vertices to 16.16 fixed point, builds texture and colour records, and
 * picks a table index from the drawing state. It also refuses bad input. While a VariantLogScope
 * lives, the calls made to table entries are recorded in mCalls with their vertices, records and
 * index. Other tests fill the real table and check pixels on a zeroed 64 x 64 canvas of 32-bit
 * words, or on a guarded buffer for the clip tests.
 */
#include "raster/SoftwareTriangle.h"

#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "raster/SoftwareTriangleTable.h"
#include "tests/support/NativeDisplayScope.h"
#include "tests/support/RasterTestSupport.h"
#include "tests/support/VariantLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;
using namespace RasterTest;

namespace
{

const Color kWhite(255, 255, 255, 255);

// Texture coordinates and the vertex colour default to 0, so untextured tests give only a
// position.
SoftwareTriVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0)
{
    return {x, y, u, v, color};
}

bool SameVertex(const FixedTriVertex& f, float x, float y)
{
    // Vertices arrive in 16.16 fixed point, so 9.5 compares as int32_t(9.5 * 65536) = 622592. The
    // cast truncates the same way on both sides.
    return f.mX == int32_t(x * 65536.0f) && f.mY == int32_t(y * 65536.0f);
}

// A texture of w x h texels, all of word.
std::unique_ptr<MemoryImage> Texture(int w, int h, uint32_t word)
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(w, h);
    uint32_t* bits = image->GetBits();
    // The word is written straight into the bits, and BitsChanged follows, as it does after every
    // direct write in these tests.
    std::fill(bits, bits + size_t(w) * size_t(h), word);
    image->BitsChanged();
    return image;
}

struct Canvas
{
    // The canvas is 64 x 64 words, so Draw passes a pitch of 64 * 4 = 256 bytes.
    std::vector<uint32_t> mPixels = std::vector<uint32_t>(64 * 64, 0);
    uint32_t* Bits() { return mPixels.data(); }
};

// Unless a test says otherwise, this draws white, untextured, in draw mode 0, clipped to the whole
// canvas, in the 8888 format, without linear filtering and without vertex colours.
void Draw(const std::vector<SoftwareTriVertex>& v, Canvas& canvas, MemoryImage* texture = nullptr,
          const Color& color = kWhite, int drawMode = 0, Rect clip = Rect(0, 0, 64, 64),
          uint32_t format = kPixelFormat8888, bool linear = false, bool vertexColors = false)
{
    DrawSoftwareTriangle(v.data(), int32_t(v.size()), texture, color, drawMode, clip, canvas.Bits(), 64 * 4,
                         format, linear, vertexColors);
}

}

TEST(DrawSoftwareTriangle, FourVertexStripIsTwoTrianglesInStripOrder)
{
    VariantLogScope log;
    Canvas canvas;
    // A strip of n vertices gives n - 2 triangles, here 3. Triangle k uses vertices k, k+1 and
    // k+2, but odd triangles swap the last two, so triangle 1 is v1, v3, v2.
    Draw({V(1, 1), V(9, 1), V(1, 9), V(9, 9), V(1, 17)}, canvas);
    ASSERT_EQ(log.mCalls.size(), 3u);
    const float expected[3][3][2] = {
        {{1, 1}, {9, 1}, {1, 9}}, {{9, 1}, {9, 9}, {1, 9}}, {{1, 9}, {9, 9}, {1, 17}}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(SameVertex(log.mCalls[size_t(t)].mVertex[k], expected[t][k][0], expected[t][k][1]))
                << "triangle " << t << " vertex " << k;
}

TEST(DrawSoftwareTriangle, FewerThanThreeVerticesDrawNothing)
{
    VariantLogScope log;
    Canvas canvas;
    Draw({V(1, 1), V(9, 1)}, canvas);
    EXPECT_TRUE(log.mCalls.empty());
}

TEST(DrawSoftwareTriangle, VertexOnAClipEdgeIsInside)
{
    VariantLogScope log;
    Canvas canvas;
    // Left edge of the clip (10, 10, 20, 20) lies at 9.5.
    Draw({V(9.5f, 12), V(20, 12), V(15, 20)}, canvas, nullptr, kWhite, 0, Rect(10, 10, 20, 20));
    // The vertex on the edge passes through unclipped, so one call arrives with the three original
    // vertices.
    ASSERT_EQ(log.mCalls.size(), 1u);
    EXPECT_TRUE(SameVertex(log.mCalls[0].mVertex[0], 9.5f, 12));
    EXPECT_TRUE(SameVertex(log.mCalls[0].mVertex[1], 20, 12));
    EXPECT_TRUE(SameVertex(log.mCalls[0].mVertex[2], 15, 20));
}

TEST(DrawSoftwareTriangle, TriangleCrossingEveryEdgeIsFannedFromItsFirstVertex)
{
    VariantLogScope log;
    Canvas canvas;
    // Clipping a triangle to four edges leaves a polygon of 5 to 7 vertices here. A fan of n
    // vertices gives n - 2 triangles, which allows 3 to 5 calls. Each call shares the first
    // vertex, and each starts where the previous one ended.
    Draw({V(-10, 15), V(30, -12), V(40, 45)}, canvas, nullptr, kWhite, 0, Rect(0, 0, 30, 30));
    ASSERT_GE(log.mCalls.size(), 3u);
    ASSERT_LE(log.mCalls.size(), 5u);
    for (size_t k = 0; k < log.mCalls.size(); ++k)
    {
        const VariantCall& call = log.mCalls[k];
        EXPECT_EQ(call.mVertex[0].mX, log.mCalls[0].mVertex[0].mX);
        EXPECT_EQ(call.mVertex[0].mY, log.mCalls[0].mVertex[0].mY);
        if (k > 0)
        {
            EXPECT_EQ(call.mVertex[1].mX, log.mCalls[k - 1].mVertex[2].mX);
            EXPECT_EQ(call.mVertex[1].mY, log.mCalls[k - 1].mVertex[2].mY);
        }
        for (const FixedTriVertex& v : call.mVertex)
        {
            // For a 30 x 30 clip the clip edges run from -0.5 to 29.5, so every clipped vertex
            // must fall inside that square.
            EXPECT_GE(v.mX, int32_t(-0.5 * 65536));
            EXPECT_LE(v.mX, int32_t(29.5 * 65536));
            EXPECT_GE(v.mY, int32_t(-0.5 * 65536));
            EXPECT_LE(v.mY, int32_t(29.5 * 65536));
        }
    }
}

// Describes one drawing state and mIndex, the table index the selector must pick for it.
struct SelectorCase
{
    const char* mName;
    int mTexture; // 0 none, 1 opaque, 2 with one transparent texel, 3 palettized
    bool mLinear;
    Color mColor;
    int mDrawMode;
    uint32_t mFormat;
    bool mVertexColors;
    int mIndex;
};

// Named in the test list by its name, not by its bytes.
void PrintTo(const SelectorCase& c, std::ostream* os) { *os << c.mName; }

class DrawSoftwareTriangleSelector : public ::testing::TestWithParam<SelectorCase>
{
};

TEST_P(DrawSoftwareTriangleSelector, PicksTheVariantOfTheDrawingState)
{
    const SelectorCase& c = GetParam();
    std::unique_ptr<MemoryImage> texture;
    // Every texture is 4 x 4 and opaque. Case 2 clears the alpha of texel 5, and case 3 converts
    // the texture to palette form.
    if (c.mTexture != 0)
        texture = Texture(4, 4, 0xFF336699u);
    if (c.mTexture == 2)
    {
        texture->GetBits()[5] = 0x00112233u;
        texture->BitsChanged();
    }
    if (c.mTexture == 3)
    {
        ASSERT_TRUE(texture->Palettize());
    }
    VariantLogScope log;
    Canvas canvas;
    Draw({V(1, 1), V(9, 1), V(1, 9)}, canvas, texture.get(), c.mColor, c.mDrawMode, Rect(0, 0, 64, 64),
         c.mFormat, c.mLinear, c.mVertexColors);
    ASSERT_EQ(log.mCalls.size(), 1u);
    EXPECT_EQ(log.mCalls[0].mIndex, c.mIndex);
}

// The name generator shows each case by mName, so a failing state can be read in the test list.
INSTANTIATE_TEST_SUITE_P(
    Table, DrawSoftwareTriangleSelector,
    ::testing::Values(SelectorCase{"WhiteUntextured", 0, false, kWhite, 0, 0x8888, false, 0},
                      SelectorCase{"WhiteAdditiveStaysWhite", 0, false, kWhite, 1, 0x8888, false, 1},
                      SelectorCase{"AlphaBelowOpaqueIsColour", 0, false, Color(255, 255, 255, 254), 0, 0x8888,
                                   false, 2},
                      SelectorCase{"DrawModeTwoIsNormal", 0, false, Color(1, 2, 3, 4), 2, 0x8888, false, 2},
                      SelectorCase{"UntexturedIgnoresLinear", 0, true, kWhite, 0, 0x888, false, 6},
                      SelectorCase{"VertexColoursNative16", 0, false, kWhite, 1, 0x565, true, 17},
                      SelectorCase{"OpaqueTexture", 1, false, kWhite, 0, 0x8888, false, 18},
                      SelectorCase{"TransparentTexel", 2, false, kWhite, 0, 0x8888, false, 19},
                      SelectorCase{"LinearOnOpaqueTexture", 1, true, kWhite, 0, 0x8888, false, 20},
                      SelectorCase{"ColourAdditiveAlpha", 2, false, Color(9, 9, 9), 1, 0x8888, false, 28},
                      SelectorCase{"LastDirect8888", 1, true, kWhite, 1, 0x8888, true, 35},
                      SelectorCase{"DirectNative32", 1, false, kWhite, 0, 0x888, false, 36},
                      SelectorCase{"DirectNative16", 2, false, Color(1, 1, 1), 1, 0x555, false, 64},
                      SelectorCase{"PaletteInto8888", 3, false, kWhite, 0, 0x8888, false, 72},
                      SelectorCase{"LastPalette", 3, true, kWhite, 1, 0x565, true, 125}),
    [](const ::testing::TestParamInfo<SelectorCase>& info) { return std::string(info.param.mName); });

TEST(DrawSoftwareTriangle, TextureAndColourRecords)
{
    // A texture 256 wide gives shift 8, since 256 = 1 << 8, and the largest coordinates 255 and 63
    // in 16.16. Texture coordinates are scaled to texels: u 0.5 times 256 gives 128, and v 0.25
    // times 64 gives 16.
    std::unique_ptr<MemoryImage> texture = Texture(256, 64, 0xFF000000u);
    VariantLogScope log;
    Canvas canvas;
    Draw({V(1, 1, 0.5f, 0.25f), V(9, 1, 1e9f, -1e9f), V(1, 9, -0.001f, 2.0f)}, canvas, texture.get(),
         Color(300, -5, 255, 128));
    ASSERT_EQ(log.mCalls.size(), 1u);
    const VariantCall& call = log.mCalls[0];
    EXPECT_EQ(call.mTexture.mBits, texture->GetBits());
    EXPECT_EQ(call.mTexture.mShift, 8);
    EXPECT_EQ(call.mTexture.mMaxU, 255 << 16);
    EXPECT_EQ(call.mTexture.mMaxV, 63 << 16);
    EXPECT_EQ(call.mTexture.mWidth, 256);
    EXPECT_EQ(call.mTexture.mTexelCount, 256 * 64);
    EXPECT_EQ(call.mTexture.mHeight, 64);
    EXPECT_EQ(call.mVertex[0].mU, 128 << 16);
    EXPECT_EQ(call.mVertex[0].mV, 16 << 16);
    // Far coordinates saturate instead of overflowing.
    EXPECT_EQ(call.mVertex[1].mU, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(call.mVertex[1].mV, std::numeric_limits<int32_t>::min());
    // A small negative u stays negative: -0.001 times 256 gives -0.256 texels, with no clamp to
    // zero. Likewise v 2.0 gives 128, twice the height, with no wrap.
    EXPECT_EQ(call.mVertex[2].mU, int32_t((-0.001f * 256.0f) * 65536.0f));
    EXPECT_EQ(call.mVertex[2].mV, 128 << 16);
    // Channels outside 0..255 are clamped.
    EXPECT_EQ(call.mColor.mAlpha, 128);
    // Red 300 clamps to 255 and green -5 clamps to 0, while alpha 128 passes through unchanged.
    EXPECT_EQ(call.mColor.mRed, 255);
    EXPECT_EQ(call.mColor.mGreen, 0);
    EXPECT_EQ(call.mColor.mBlue, 255);
}

TEST(DrawSoftwareTriangle, VertexColoursAndClippedChannels)
{
    VariantLogScope log;
    Canvas canvas;
    // The left vertex lies 10 pixels outside the clip's left edge (-0.5):
    // the crossing points take the channels a quarter of the way on.
    Draw({V(-10.5f, 0, 0, 0, 0x00000000u), V(29.5f, 0, 0, 0, 0xFF80FF40u), V(-10.5f, 20, 0, 0, 0x00000000u)},
         canvas, nullptr, kWhite, 0, Rect(0, 0, 64, 64), kPixelFormat8888, false, true);
    ASSERT_FALSE(log.mCalls.empty());
    bool sawCrossing = false;
    for (const VariantCall& call : log.mCalls)
        for (const FixedTriVertex& v : call.mVertex)
            if (v.mX == int32_t(-0.5f * 65536.0f) && v.mY == 0)
            {
                sawCrossing = true;
                EXPECT_EQ(v.mA, 63 << 16);
                EXPECT_EQ(v.mR, 32 << 16);
                EXPECT_EQ(v.mG, 63 << 16);
                EXPECT_EQ(v.mB, 16 << 16);
            }
    EXPECT_TRUE(sawCrossing);
}

TEST(DrawSoftwareTriangle, RefusedInputsDrawNothing)
{
    VariantLogScope log;
    Canvas canvas;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A non-finite vertex drops its strip triangles only.
    Draw({V(nan, 1), V(9, 1), V(1, 9), V(9, 9)}, canvas);
    EXPECT_EQ(log.mCalls.size(), 1u);
    log.mCalls.clear();
    // An infinite texture coordinate refuses the strip's only triangle.
    Draw({V(1, 1, inf, 0), V(9, 1), V(1, 9)}, canvas, Texture(4, 4, 0xFFFFFFFFu).get());
    EXPECT_TRUE(log.mCalls.empty());
    // Negative pitch.
    const SoftwareTriVertex tri[3] = {V(1, 1), V(9, 1), V(1, 9)};
    DrawSoftwareTriangle(tri, 3, nullptr, kWhite, 0, Rect(0, 0, 8, 8), canvas.Bits(), -256, kPixelFormat8888,
                         false, false);
    EXPECT_TRUE(log.mCalls.empty());
    // An empty texture.
    MemoryImage empty;
    Draw({V(1, 1), V(9, 1), V(1, 9)}, canvas, &empty);
    EXPECT_TRUE(log.mCalls.empty());
    // A clip rectangle outside the destination's rows and columns.
    Draw({V(1, 1), V(9, 1), V(1, 9)}, canvas, nullptr, kWhite, 0, Rect(-20, -20, 10, 10));
    Draw({V(1, 1), V(9, 1), V(1, 9)}, canvas, nullptr, kWhite, 0, Rect(64, 0, 10, 10));
    EXPECT_TRUE(log.mCalls.empty());
}

TEST(DrawSoftwareTriangle, ClipColumnsTenToFourteen)
{
    InitSoftwareTriangleTable();
    Canvas canvas;
    // This triangle covers the whole clip, so exactly columns 10 to 14 of rows 2 to 4 turn white,
    // which is 0xFFFFFFFF for white untextured drawing.
    Draw({V(-100, -100), V(200, -100), V(-100, 200)}, canvas, nullptr, kWhite, 0, Rect(10, 2, 5, 3));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(canvas.mPixels[size_t(y * 64 + x)],
                      (x >= 10 && x < 15 && y >= 2 && y < 5) ? 0xFFFFFFFFu : 0u)
                << x << "," << y;
}

TEST(DrawSoftwareTriangle, NothingIsDrawnBeforeTheTableIsFilled)
{
    SoftwareTriangleVariant saved[kSoftwareTriangleVariantCount];
    std::copy(SoftwareTriangleTable, SoftwareTriangleTable + kSoftwareTriangleVariantCount, saved);
    Canvas canvas;
    // The table is restored before any assertion runs, so a failing ASSERT cannot leave later
    // tests with an empty table.
    std::fill(SoftwareTriangleTable, SoftwareTriangleTable + kSoftwareTriangleVariantCount, nullptr);
    Draw({V(1, 1), V(9, 1), V(1, 9), V(9, 9)}, canvas);
    std::copy(saved, saved + kSoftwareTriangleVariantCount, SoftwareTriangleTable);
    for (uint32_t p : canvas.mPixels)
        ASSERT_EQ(p, 0u);
    InitSoftwareTriangleTable();
    Draw({V(1, 1), V(9, 1), V(1, 9), V(9, 9)}, canvas);
    // Once the table is filled, the same strip draws, and pixel (2, 2) lies inside it.
    EXPECT_EQ(canvas.mPixels[2 * 64 + 2], 0xFFFFFFFFu);
}

TEST(DrawSoftwareTriangle, QuadStripCoversEachPixelOnce)
{
    // Each cover adds 1 to every channel (colour 2 scaled by 255/256).
    InitSoftwareTriangleTable();
    Random random(3);
    for (int n = 0; n < 60; ++n)
    {
        Canvas canvas;
        const float x0 = float(random.Uniform(0, 30)), y0 = float(random.Uniform(0, 30));
        const float x1 = x0 + float(random.Uniform(0.1, 30)), y1 = y0 + float(random.Uniform(0.1, 30));
        // A pixel x is covered when ceil(x0) <= x < ceil(x1). For example, x0 3.2 and x1 7.0 cover
        // columns 4 to 6. A pixel drawn by both triangles along the shared diagonal would read
        // 0x00020202 and fail.
        Draw({V(x0, y0), V(x1, y0), V(x0, y1), V(x1, y1)}, canvas, nullptr, Color(2, 2, 2, 255), 1);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const bool inside =
                    x >= std::ceil(x0) && x < std::ceil(x1) && y >= std::ceil(y0) && y < std::ceil(y1);
                ASSERT_EQ(canvas.mPixels[size_t(y * 64 + x)], inside ? 0x00010101u : 0u)
                    << "quad " << n << " pixel " << x << "," << y;
            }
    }
}

TEST(DrawSoftwareTriangle, SkewedQuadStripCoversEachPixelAtMostOnceWithoutGaps)
{
    InitSoftwareTriangleTable();
    Random random(4);
    for (int n = 0; n < 60; ++n)
    {
        Canvas canvas;
        SoftwareTriVertex q[4];
        const float cx = float(random.Uniform(20, 44)), cy = float(random.Uniform(20, 44));
        const float angle = float(random.Uniform(0, 6.28)), r = float(random.Uniform(3, 19));
        // A rotated square: top-left, top-right, bottom-left, bottom-right.
        const float c = std::cos(angle) * r, s = std::sin(angle) * r;
        q[0] = V(cx - c + s, cy - s - c);
        q[1] = V(cx + c + s, cy + s - c);
        q[2] = V(cx - c - s, cy - s + c);
        q[3] = V(cx + c - s, cy + s + c);
        Draw({q[0], q[1], q[2], q[3]}, canvas, nullptr, Color(2, 2, 2, 255), 1);
        // The outline in order round the quad: top-left, top-right,
        // bottom-right, bottom-left; pixels well inside are covered once,
        // the shared diagonal included.
        const SoftwareTriVertex ring[4] = {q[0], q[1], q[3], q[2]};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const uint32_t p = canvas.mPixels[size_t(y * 64 + x)];
                // Every pixel is either untouched or covered exactly once. A double cover would
                // read 0x00020202.
                ASSERT_TRUE(p == 0 || p == 0x00010101u) << "quad " << n << " pixel " << x << "," << y;
                double inside = 1e9;
                for (int e = 0; e < 4; ++e)
                {
                    const SoftwareTriVertex& a = ring[e];
                    const SoftwareTriVertex& b = ring[(e + 1) % 4];
                    const double ex = b.mX - a.mX, ey = b.mY - a.mY;
                    // This is the signed distance from the pixel to edge e, the cross product
                    // divided by the edge length. It is positive on the inside with this ring
                    // order. The minimum over the four edges is positive only when the pixel is
                    // inside all of them.
                    const double d = (ex * (y - a.mY) - ey * (x - a.mX)) / std::sqrt(ex * ex + ey * ey);
                    inside = std::min(inside, d);
                }
                // Pixels within 0.01 of an edge may go either way. Only pixels clearly inside must
                // be covered, and only pixels clearly outside must stay 0.
                if (inside > 0.01)
                {
                    ASSERT_EQ(p, 0x00010101u) << "gap in quad " << n << " at " << x << "," << y;
                }
                if (inside < -0.01)
                {
                    ASSERT_EQ(p, 0u) << "quad " << n << " spills to " << x << "," << y;
                }
            }
    }
}

namespace
{

// Random triangles, some of them huge or far outside, through every
// drawing state (untextured, direct and palette textures) onto a
// destination of Pixel words: nothing outside the clip rectangle (or the
// destination) changes.
template <class Pixel> void DrawRandomTrianglesInsideTheClip(uint32_t format, uint64_t seed)
{
    InitSoftwareTriangleTable();
    Random random(seed);
    // A band of 6 words of random data surrounds the 48 x 40 destination. The origin points past
    // the band and the pitch spans it, so any write outside the destination or the clip changes a
    // band word or an outside word.
    constexpr int kWidth = 48, kHeight = 40, kBand = 6;
    const Rect clip(3, 5, 40, 30);
    std::vector<Pixel> words(size_t(kWidth + 2 * kBand) * (kHeight + 2 * kBand));
    for (Pixel& w : words)
        w = Pixel(random.Word());
    std::vector<Pixel> original = words;
    const int32_t pitch = int32_t((kWidth + 2 * kBand) * sizeof(Pixel));
    Pixel* origin = &words[size_t(kBand) * (kWidth + 2 * kBand) + kBand];
    std::unique_ptr<MemoryImage> opaque = Texture(5, 7, 0xFF8040C0u);
    std::unique_ptr<MemoryImage> alpha = Texture(6, 3, 0x80FF0000u);
    std::unique_ptr<MemoryImage> palette = Texture(7, 5, 0xC0336699u);
    // Two texels are changed, one of them transparent, so the palette texture holds more than one
    // colour before Palettize.
    palette->GetBits()[3] = 0x00FFFFFFu;
    palette->GetBits()[9] = 0xFF102030u;
    palette->BitsChanged();
    EXPECT_TRUE(palette->Palettize());
    MemoryImage* textures[4] = {nullptr, opaque.get(), alpha.get(), palette.get()};
    int drawn = 0;
    // The 48 states count through each combination. Texture is state % 4, linear is bit 2, the
    // colour mode is (state / 8) % 3 (white, tinted or vertex colours) and the draw mode is state
    // / 24. For example, state 29 gives texture 1, linear, white colour, draw mode 1.
    for (int state = 0; state < 4 * 2 * 3 * 2; ++state)
    {
        const int textureIndex = state % 4;
        const bool linear = (state / 4) % 2 == 1;
        const int colorMode = (state / 8) % 3;
        const int drawMode = state / 24;
        const Color color = colorMode == 1 ? Color(200, 100, 50, 180) : kWhite;
        for (int n = 0; n < 12; ++n)
        {
            // A quarter of the strips spread to 1e30 and a quarter to 1e6, far past what 16.16 can
            // hold. The other half stay within 80, near the clip.
            const double scale = n % 4 == 0 ? 1e30 : n % 4 == 1 ? 1e6 : 80;
            SoftwareTriVertex v[4];
            for (SoftwareTriVertex& p : v)
                p = V(float(random.Uniform(-scale, scale)), float(random.Uniform(-scale, scale)),
                      float(random.Uniform(-2, 3)), float(random.Uniform(-2, 3)), random.Word());
            // Four vertices form a two-triangle strip.
            DrawSoftwareTriangle(v, 4, textures[textureIndex], color, drawMode, clip, origin, pitch, format,
                                 linear, colorMode == 2);
        }
        for (int y = -kBand; y < kHeight + kBand; ++y)
            for (int x = -kBand; x < kWidth + kBand; ++x)
            {
                const size_t i = size_t(y + kBand) * (kWidth + 2 * kBand) + size_t(x + kBand);
                // Changes inside the clip are counted, while every word outside it, the band
                // included, must match its value before this state.
                const bool inClip =
                    x >= clip.mX && x < clip.mX + clip.mWidth && y >= clip.mY && y < clip.mY + clip.mHeight;
                if (inClip)
                    drawn += words[i] != original[i];
                else
                    ASSERT_EQ(words[i], original[i]) << "state " << state << " pixel " << x << "," << y;
            }
        // The reference is moved forward, so the next state is judged only on its own writes.
        original = words;
    }
    EXPECT_GT(drawn, 0);
}

}

TEST(DrawSoftwareTriangle, RandomTrianglesNeverTouchAPixelOutsideTheClip)
{
    DrawRandomTrianglesInsideTheClip<uint32_t>(kPixelFormat8888, 1);
}

TEST(DrawSoftwareTriangle, RandomTrianglesStayInsideTheClipOnNativeDestinations)
{
    {
        // Inside the braces the 888 layout draws 32-bit words in kPixelFormat888. The scope ends
        // before the 16-bit runs begin.
        NativeDisplayScope display(kLayout888);
        DrawRandomTrianglesInsideTheClip<uint32_t>(kPixelFormat888, 2);
    }
    for (const NativeLayout* layout : {&kLayout565, &kLayout555})
    {
        NativeDisplayScope display(*layout);
        // Both 16-bit layouts draw onto uint16_t words with the same format value and different
        // seeds.
        DrawRandomTrianglesInsideTheClip<uint16_t>(0x565, 3);
    }
}
