// Transformed software drawing of MemoryImage: fractional and rotated blits
// against the rotation formula, point-sampled and filtered stretches, and
// the quads and triangles handed to the software rasteriser.
#include "graphics/MemoryImage.h"

#include "math/TransformMatrix.h"
#include "graphics/Graphics.h"
#include "graphics/RasterBlt.h"
#include "raster/SoftwareTriangleTable.h"
#include "tests/support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

const double kPi = 3.14159265358979323846;

// Builds an image with a null host and copies the words in row by row, so the vector must hold
// width × height pixels with the top row first, matching the indexing in PixelAt.
std::unique_ptr<MemoryImage> FromPixels(int width, int height, const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

std::unique_ptr<MemoryImage> Filled(int width, int height, uint32_t word)
{
    // The size_t cast makes the width × height product in size_t, not int.
    return FromPixels(width, height, std::vector<uint32_t>(size_t(width) * height, word));
}

// Reads the stored pixel at row y, column x, using the pixel width rather than any logical size.
// Nothing checks the range, so x and y must lie inside the stored pixels.
uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    return image.GetBits()[size_t(y) * image.GetPixelWidth() + x];
}

// Counts every pixel that differs from the background. The tests use this to prove nothing landed
// outside the expected footprint, for example exactly 8 for a 4 × 2 source.
int CountNot(MemoryImage& image, uint32_t background)
{
    int count = 0;
    for (int y = 0; y < image.GetPixelHeight(); ++y)
        for (int x = 0; x < image.GetPixelWidth(); ++x)
            count += PixelAt(image, x, y) != background;
    return count;
}

// Opaque, and every colour channel within tolerance of expected's.
::testing::AssertionResult Near(uint32_t got, uint32_t expected, int tolerance)
{
    // The alpha byte must be exactly 0xFF, so a translucent result fails even when its colour
    // channels are close.
    if ((got >> 24) == 0xFF && ColourDistance(got, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof(text), "%08X is not near %08X", got, expected);
    return ::testing::AssertionFailure() << text;
}

// Four columns and two rows of distinct opaque colours.
std::vector<uint32_t> Pattern()
{
    // Row-major: source pixel (i, j) is element j × 4 + i, so index 3 is the right end of the top
    // row and index 7 the right end of the bottom row.
    return {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF808080, 0xFFFFFFFF};
}

}

// A whole-pixel position through BltF must match Blt pixel for pixel, including the translucent
// pixel that is composited over the background.
TEST(MemoryImageTransformDraw, WholePixelBltFIsThePlainBlit)
{
    std::vector<uint32_t> pattern = Pattern();
    pattern[1] = 0x80402010; // translucent too
    auto source = FromPixels(4, 2, pattern);
    auto plain = Filled(12, 8, 0xFF102030);
    auto viaF = Filled(12, 8, 0xFF102030);
    plain->Blt(source.get(), 3, 5, Rect(0, 0, 4, 2), Color::White, 0);
    viaF->BltF(source.get(), 3.0f, 5.0f, Rect(0, 0, 4, 2), Rect(0, 0, 12, 8), Color::White, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(PixelAt(*plain, x, y), PixelAt(*viaF, x, y)) << x << "," << y;
    // Trimmed by the clip like the plain blit.
    auto clipped = Filled(12, 8, 0);
    // Read as x, y, width, height, the clip keeps x 0..4 and y 0..5. The source placed at (3, 5)
    // covers x 3..6 and y 5..6, so only (3, 5) and (4, 5) survive: 2 pixels.
    clipped->BltF(source.get(), 3.0f, 5.0f, Rect(0, 0, 4, 2), Rect(0, 0, 5, 6), Color::White, 0);
    EXPECT_EQ(CountNot(*clipped, 0), 2);
}

TEST(MemoryImageTransformDraw, RotationsLandWhereTheFormulaSays)
{
    // Source pixel centre S lands at (x, y) + C + R(a)(S - C), with
    // R(a) = [cos a, sin a; -sin a, cos a]: pi/2 moves the right side up.
    struct Case
    {
        const char* name;
        double angle;
        float centreX, centreY;
    };
    const Case cases[] = {
        {"quarter turn about the centre", kPi / 2, 2.0f, 1.0f},
        {"half turn", kPi, 2.0f, 1.0f},
        {"three quarters about a corner", 3 * kPi / 2, 0.0f, 0.0f},
        {"no turn", 0.0, 2.0f, 1.0f},
    };
    const std::vector<uint32_t> pattern = Pattern();
    auto source = FromPixels(4, 2, pattern);
    for (const Case& c : cases)
    {
        auto dest = Filled(20, 20, 0xFF000000);
        const float x = 8.0f, y = 9.0f;
        // The arguments after the mode are the angle in radians and the rotation centre, which is
        // relative to the source rectangle.
        dest->BltRotated(source.get(), x, y, Rect(0, 0, 4, 2), Rect(0, 0, 20, 20), Color::White, 0, c.angle,
                         c.centreX, c.centreY);
        // All 8 source pixels must produce exactly 8 changed pixels, so none is dropped or doubled
        // by rounding at the edges.
        EXPECT_EQ(CountNot(*dest, 0xFF000000), 8) << c.name << ": no edge row or column dropped";
        const double cs = std::cos(c.angle), sn = std::sin(c.angle);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 4; ++i)
            {
                // Worked for the quarter turn about (2, 1), source pixel (3, 0). dx = 1.5 and dy =
                // -0.5, with cos ≈ 0 and sin = 1. That gives px = floor(8 + 2 + 0 - 0.5) = 9 and
                // py = floor(9 + 1 - 1.5 + 0) = 8, which is the check made below.
                const double dx = i + 0.5 - c.centreX, dy = j + 0.5 - c.centreY;
                const int px = int(std::floor(x + c.centreX + cs * dx + sn * dy));
                const int py = int(std::floor(y + c.centreY - sn * dx + cs * dy));
                // Tolerance 2 allows for the filtered sampling's rounding.
                EXPECT_TRUE(Near(PixelAt(*dest, px, py), pattern[size_t(j * 4 + i)], 2))
                    << c.name << ", source pixel " << i << "," << j;
            }
    }
    // pi/2 about the centre: the right column (x 3) goes to the top row.
    auto dest = Filled(20, 20, 0xFF000000);
    dest->BltRotated(source.get(), 8, 9, Rect(0, 0, 4, 2), Rect(0, 0, 20, 20), Color::White, 0, kPi / 2, 2,
                     1);
    EXPECT_TRUE(Near(PixelAt(*dest, 9, 8), pattern[3], 2)); // top right of the turned picture
    // Source pixel (3, 1): dx = 1.5 and dy = 0.5 give px = floor(10.5) = 10 and py = floor(8.5) =
    // 8.
    EXPECT_TRUE(Near(PixelAt(*dest, 10, 8), pattern[7], 2));
}

TEST(MemoryImageTransformDraw, FractionalBltBlendsNeighboursAndKeepsItsEdges)
{
    auto source = FromPixels(2, 1, {0xFFFF0000, 0xFF0000FF});
    auto dest = Filled(8, 3, 0xFF000000);
    dest->BltF(source.get(), 2.5f, 1.0f, Rect(0, 0, 2, 1), Rect(0, 0, 8, 3), Color::White, 0);
    // Centres 2.5 and 3.5 fall on the two source pixels' left edges: the first
    // repeats the edge pixel, the second is half and half.
    EXPECT_TRUE(Near(PixelAt(*dest, 2, 1), 0xFFFF0000, 2));
    EXPECT_TRUE(Near(PixelAt(*dest, 3, 1), 0xFF7F007F, 2));
    EXPECT_EQ(PixelAt(*dest, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(*dest, 4, 1), 0xFF000000u);
    // The half-pixel offset spreads onto no third column: only the two covered pixels change.
    EXPECT_EQ(CountNot(*dest, 0xFF000000), 2);

    // Additive with a colour: the sums scaled by alpha x colour / 255.
    auto glow = Filled(8, 3, 0xFF101010);
    // Mode 1 adds. At (2.0, 1.5) the destination centre (2.5, 1.5) maps to the centre of the red
    // source pixel. Its red of 255, scaled by the colour's 128, adds about 127 to the 0x10
    // background. Blue stays 0x10 because that source pixel carries no blue.
    glow->BltF(source.get(), 2.0f, 1.5f, Rect(0, 0, 2, 1), Rect(0, 0, 8, 3), Color(128, 255, 255, 255), 1);
    const uint32_t added = PixelAt(*glow, 2, 1);
    EXPECT_NEAR(Channel(added, 16), 0x10 + 127, 2);
    EXPECT_EQ(Channel(added, 0), 0x10);
}

TEST(MemoryImageTransformDraw, PointSampledStretchRepeatsPixels)
{
    auto source = FromPixels(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    auto dest = Filled(6, 6, 0xFF000000);
    // The final true asks for point sampling. A 2 × 2 source stretched to 4 × 4 at (1, 1) gives
    // each source pixel a 2 × 2 block.
    dest->StretchBlt(source.get(), Rect(1, 1, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 6, 6), Color::White, 0,
                     true);
    // Maps a destination offset 0..3 to a source column or row: offsets 0 and 1 take source 0, and
    // offsets 2 and 3 take source 1.
    const int columns[4] = {0, 0, 1, 1};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(Near(PixelAt(*dest, 1 + x, 1 + y), source->GetBits()[columns[y] * 2 + columns[x]], 1))
                << x << "," << y;
    // Exactly the 4 × 4 rectangle changes, with no spill.
    EXPECT_EQ(CountNot(*dest, 0xFF000000), 16);
}

TEST(MemoryImageTransformDraw, FilteredStretchStaysInsideItsSource)
{
    // The top row red | blue over a green row: enlarged 2 -> 8, the last
    // pixels are blue with nothing of the row below or beyond.
    auto source = FromPixels(2, 2, {0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00});
    auto dest = Filled(10, 3, 0xFF000000);
    // The final false asks for filtered sampling.
    dest->StretchBlt(source.get(), Rect(1, 1, 8, 1), Rect(0, 0, 2, 1), Rect(0, 0, 10, 3), Color::White, 0,
                     false);
    EXPECT_TRUE(Near(PixelAt(*dest, 1, 1), 0xFFFF0000, 2));
    EXPECT_TRUE(Near(PixelAt(*dest, 8, 1), 0xFF0000FF, 2));
    for (int x = 1; x < 9; ++x)
        EXPECT_LE(Channel(PixelAt(*dest, x, 1), 8), 2) << x;
    // Reduced 8 -> 2, each half averages its four pixels.
    auto wide = FromPixels(
        8, 1,
        {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF});
    auto small = Filled(2, 1, 0xFF000000);
    // The reduction from 8 to 2 source pixels per destination pixel must average within each half,
    // not mix the halves.
    small->StretchBlt(wide.get(), Rect(0, 0, 2, 1), Rect(0, 0, 8, 1), Rect(0, 0, 2, 1), Color::White, 0,
                      false);
    EXPECT_TRUE(Near(PixelAt(*small, 0, 0), 0xFFFF0000, 2));
    EXPECT_TRUE(Near(PixelAt(*small, 1, 0), 0xFF0000FF, 2));
    // Enlarged 2 x 2: every destination pixel inside the rectangle is drawn.
    auto big = Filled(12, 12, 0);
    big->StretchBlt(source.get(), Rect(2, 2, 8, 8), Rect(0, 0, 2, 2), Rect(0, 0, 12, 12), Color::White, 0,
                    false);
    // The destination is filled with 0, so any drawn pixel counts; 8 × 8 = 64 means the
    // enlargement leaves no gaps at the rectangle's edges.
    EXPECT_EQ(CountNot(*big, 0), 64);
}

TEST(MemoryImageTransformDraw, ColouredStretchAndMatrixGoThroughTheRasteriser)
{
    // The software triangle table is initialised before every test that rasterises.
    InitSoftwareTriangleTable();
    auto white = Filled(2, 2, 0xFFFFFFFF);
    auto dest = Filled(10, 10, 0xFF000000);
    dest->StretchBlt(white.get(), Rect(2, 3, 4, 5), Rect(0, 0, 2, 2), Rect(0, 0, 10, 10), Color(255, 0, 0), 0,
                     true);
    // The destination rectangle is 4 × 5 = 20 pixels. (2, 3) and (5, 7) are its first and last
    // pixels, tinted red by multiplying the white source by the colour.
    EXPECT_EQ(CountNot(*dest, 0xFF000000), 20);
    EXPECT_TRUE(Near(PixelAt(*dest, 2, 3), 0xFFFF0000, 1));
    EXPECT_TRUE(Near(PixelAt(*dest, 5, 7), 0xFFFF0000, 1));

    // The identity centred on (6, 6) covers exactly pixels 4 .. 7.
    auto matrixDest = Filled(10, 10, 0xFF000000);
    TransformMatrix identity;
    // The temporary 4 × 4 source lives until the end of the full expression, so it outlives the
    // call.
    matrixDest->BltMatrix(Filled(4, 4, 0xFF00FF00).get(), 6.0f, 6.0f, identity, Rect(0, 0, 10, 10),
                          Color::White, 0, Rect(0, 0, 4, 4), false);
    EXPECT_EQ(CountNot(*matrixDest, 0xFF000000), 16);
    EXPECT_EQ(PixelAt(*matrixDest, 4, 4), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*matrixDest, 7, 7), 0xFF00FF00u);
}

TEST(MemoryImageTransformDraw, ImagesHeldAtAnotherSizeDrawAtTheirLogicalSize)
{
    InitSoftwareTriangleTable();
    auto source = Filled(20, 20, 0xFF00FF00);
    // The 20 × 20 storage is given a logical size of 10 × 10. The assert confirms the stored
    // pixels are unchanged, so each drawing path must scale down by half.
    source->SetLogicalSize(10, 10);
    ASSERT_EQ(source->GetPixelWidth(), 20);
    struct Case
    {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*draw)(MemoryImage& dest, MemoryImage* source);
    };
    const Case cases[] = {
        {"plain blit",
         [](MemoryImage& d, MemoryImage* s) { d.Blt(s, 5, 6, Rect(0, 0, 10, 10), Color::White, 0); }},
        {"through the context",
         [](MemoryImage& d, MemoryImage* s)
         {
             Graphics g(&d);
             g.DrawImage(s, 5, 6);
         }},
        {"rotated by nothing", [](MemoryImage& d, MemoryImage* s)
         { d.BltRotated(s, 5, 6, Rect(0, 0, 10, 10), Rect(0, 0, 30, 30), Color::White, 0, 0.0, 5, 5); }},
        {"stretched to itself",
         [](MemoryImage& d, MemoryImage* s) {
             d.StretchBlt(s, Rect(5, 6, 10, 10), Rect(0, 0, 10, 10), Rect(0, 0, 30, 30), Color::White, 0,
                          true);
         }},
    };
    for (const Case& c : cases)
    {
        auto dest = Filled(30, 30, 0xFF000000);
        c.draw(*dest, source.get());
        // 100 pixels is the 10 × 10 logical footprint at (5, 6); its first and last pixels are (5,
        // 6) and (14, 15).
        EXPECT_EQ(CountNot(*dest, 0xFF000000), 100) << c.name;
        // Linear sampling: the rasteriser's bilinear weights round down a little.
        EXPECT_TRUE(Near(PixelAt(*dest, 5, 6), 0xFF00FF00u, 4)) << c.name;
        EXPECT_TRUE(Near(PixelAt(*dest, 14, 15), 0xFF00FF00u, 4)) << c.name;
    }
}

TEST(MemoryImageTransformDraw, TrianglesSamplePixelCentres)
{
    InitSoftwareTriangleTable();
    // Two untextured triangles over (2, 2) .. (6, 6): pixels 2 .. 5.
    const TriVertex v[6] = {{2, 2, 0, 0, 1, 0}, {6, 2, 0, 0, 1, 0}, {2, 6, 0, 0, 1, 0},
                            {6, 2, 0, 0, 1, 0}, {6, 6, 0, 0, 1, 0}, {2, 6, 0, 0, 1, 0}};
    auto dest = Filled(10, 10, 0xFF000000);
    // With no texture, the triangles are filled from the colour.
    dest->BltTrianglesTex(nullptr, v, 2, Rect(0, 0, 10, 10), Color(0, 0, 255), 0, 1.0f, 0.0f, false);
    // A pixel is drawn when its centre lies inside: centres 2.5 to 5.5 in each axis, giving 4 × 4
    // = 16 pixels.
    EXPECT_EQ(CountNot(*dest, 0xFF000000), 16);
    EXPECT_TRUE(Near(PixelAt(*dest, 3, 2), 0xFF0000FFu, 1));
    EXPECT_TRUE(Near(PixelAt(*dest, 6, 5), 0xFF0000FFu, 1));
}

// Checks the vertices the quad and triangle builders produce against a 20 × 10 source. Every quad
// is ordered top-left, top-right, bottom-left, bottom-right, and u, v are fractions of the source
// size.
TEST(MemoryImageTransformDraw, RasteriserQuadsAndTriangles)
{
    MemoryImage source(nullptr);
    source.Create(20, 10);
    struct Quad
    {
        const char* name;
        SoftwareTriVertex built[4];
        float expected[4][4]; // x, y, u, v
    };
    std::vector<Quad> quads(3);
    quads[0].name = "blit";
    BuildRasterBltQuad(source, 3.0f, 4.0f, Rect(5, 2, 10, 4), quads[0].built);
    // Source x 5..15 over width 20 gives u 0.25..0.75, and y 2..6 over height 10 gives v 0.2..0.6.
    // The 10 × 4 rectangle is placed at (3, 4), spanning 3..13 and 4..8.
    const float blit[4][4] = {
        {3, 4, 0.25f, 0.2f}, {13, 4, 0.75f, 0.2f}, {3, 8, 0.25f, 0.6f}, {13, 8, 0.75f, 0.6f}};
    quads[1].name = "stretch";
    BuildRasterStretchQuad(source, FRect(2.5, 0, 5, 10), Rect(1, 2, 30, 40), quads[1].built);
    // Source x 2.5..7.5 over width 20 gives u 0.125..0.375. The destination spans x 1..31 and y
    // 2..42.
    const float stretch[4][4] = {
        {1, 2, 0.125f, 0}, {31, 2, 0.375f, 0}, {1, 42, 0.125f, 1}, {31, 42, 0.375f, 1}};
    quads[2].name = "matrix: a quarter turn";
    TransformMatrix turn;
    turn.m00 = 0.0f;
    turn.m01 = -1.0f;
    turn.m10 = 1.0f;
    turn.m11 = 0.0f;
    BuildRasterMatrixQuad(source, 10.0f, 20.0f, turn, Rect(0, 0, 4, 2), quads[2].built);
    // Corner (-2, -1) goes to (1, -2), then moved by (9.5, 19.5).
    const float matrix[4][4] = {
        {10.5f, 17.5f, 0, 0}, {10.5f, 21.5f, 0.2f, 0}, {8.5f, 17.5f, 0, 0.2f}, {8.5f, 21.5f, 0.2f, 0.2f}};
    std::memcpy(quads[0].expected, blit, sizeof(blit));
    std::memcpy(quads[1].expected, stretch, sizeof(stretch));
    std::memcpy(quads[2].expected, matrix, sizeof(matrix));
    for (const Quad& q : quads)
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(q.built[i].mX, q.expected[i][0]) << q.name << " " << i;
            EXPECT_FLOAT_EQ(q.built[i].mY, q.expected[i][1]) << q.name << " " << i;
            EXPECT_FLOAT_EQ(q.built[i].mU, q.expected[i][2]) << q.name << " " << i;
            EXPECT_FLOAT_EQ(q.built[i].mV, q.expected[i][3]) << q.name << " " << i;
            // Every built quad vertex carries opaque white.
            EXPECT_EQ(q.built[i].mColor, 0xFFFFFFFFu) << q.name;
        }

    const TriVertex plain[3] = {{1, 2, 0.5f, 0.25f, 7, 0}, {3, 4, 1, 1, 1, 0}, {5, 6, 0, 0, 1, 0}};
    SoftwareTriVertex out[3];
    EXPECT_FALSE(BuildRasterTriangle(plain, 10.0f, 20.0f, out)); // all colours 0: none used
    // The vertex is moved by the offset less half a pixel: 1 + 10 - 0.5 = 10.5 and 2 + 20 - 0.5 =
    // 21.5. The texture coordinates pass through unchanged.
    EXPECT_FLOAT_EQ(out[0].mX, 10.5f);
    EXPECT_FLOAT_EQ(out[0].mY, 21.5f);
    EXPECT_FLOAT_EQ(out[0].mU, 0.5f);
    EXPECT_FLOAT_EQ(out[0].mV, 0.25f);
    const TriVertex coloured[3] = {{0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 0xFF00FF00}, {0, 1, 0, 0, 1, 0}};
    // One non-zero vertex colour is enough to return true, and that colour is copied through.
    EXPECT_TRUE(BuildRasterTriangle(coloured, 0, 0, out));
    EXPECT_EQ(out[1].mColor, 0xFF00FF00u);
}

TEST(MemoryImageTransformDraw, RotatedBoundsAndStretchSourceRectangles)
{
    FRect bounds;
    // The 4 × 2 rectangle turned a quarter about (2, 1) becomes 2 × 4. The centre (10 + 2, 20 + 1)
    // = (12, 21) minus half the new size gives x 11 and y 19.
    ASSERT_TRUE(GetRotatedBltBounds(10, 20, Rect(0, 0, 4, 2), Rect(0, 0, 100, 100), kPi / 2, 2, 1, bounds));
    EXPECT_NEAR(bounds.mX, 11, 1e-5);
    EXPECT_NEAR(bounds.mY, 19, 1e-5);
    EXPECT_NEAR(bounds.mWidth, 2, 1e-5);
    EXPECT_NEAR(bounds.mHeight, 4, 1e-5);
    // Placed at x 200, the result lies wholly outside the 100-wide clip, so there are no bounds.
    EXPECT_FALSE(GetRotatedBltBounds(200, 20, Rect(0, 0, 4, 2), Rect(0, 0, 100, 100), 0.5, 2, 1, bounds));

    FRect src;
    Rect clipped;
    ASSERT_TRUE(
        GetStretchSourceRect(Rect(0, 0, 10, 10), Rect(5, 0, 100, 100), Rect(0, 0, 20, 20), src, clipped));
    EXPECT_EQ(clipped, Rect(5, 0, 15, 20));
    EXPECT_DOUBLE_EQ(src.mX, 2.5);
    EXPECT_DOUBLE_EQ(src.mWidth, 7.5);
    ASSERT_TRUE(GetStretchSourceRectMirror(Rect(0, 0, 10, 10), Rect(5, 0, 100, 100), Rect(0, 0, 20, 20), src,
                                           clipped));
    EXPECT_DOUBLE_EQ(src.mX, 0.0); // the clipped-off left comes off the source's right
    EXPECT_DOUBLE_EQ(src.mWidth, 7.5);
    // A rectangle at x 50 with width 10 does not meet the 20-wide clip, so the function reports
    // failure.
    EXPECT_FALSE(
        GetStretchSourceRect(Rect(0, 0, 10, 10), Rect(50, 0, 10, 10), Rect(0, 0, 20, 20), src, clipped));
}

TEST(MemoryImageTransformDraw, RotatedSamplesOf251OrMoreOverwrite)
{
    // At exact pixel centres one source pixel takes the weight
    // (alpha x 0xFFFE) >> 16: 251 for alpha 252 overwrites, 250 composites
    // premultiplied over the red destination.
    struct Case
    {
        uint32_t source;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFC00FF00, 0xFF00FA00},
        {0xFB00FF00, 0xFF05F900},
        {0xFFFFFFFF, 0xFFFDFDFD},
    };
    for (const Case& c : cases)
    {
        auto source = Filled(1, 1, c.source);
        auto dest = Filled(3, 3, 0xFFFF0000);
        // With no turn and the centre at 0, the one source pixel's centre falls exactly on
        // destination pixel (1, 1). This is the case where a single sample carries the whole
        // weight.
        dest->BltRotated(source.get(), 1.0f, 1.0f, Rect(0, 0, 1, 1), Rect(0, 0, 3, 3), Color::White, 0, 0.0, 0, 0);
        EXPECT_EQ(PixelAt(*dest, 1, 1), c.expected) << std::hex << c.source;
        // Only that one pixel may change.
        EXPECT_EQ(CountNot(*dest, 0xFFFF0000), 1);
    }
}
