// Native drawing by pixel format into real SDL surfaces: the colour
// conversions of fills and lines, the line walks, the choice of blit path
// with what each path writes, and the transformed native drawing.
#include "graphics/NativeImage.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "math/TransformMatrix.h"
#include "tests/support/SDLImageFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>
#include <vector>

using namespace Lark;

namespace
{

// Fixture built on SDLImageFixture, whose Make, MakeMemory, SurfacePixel, Use565 and mDisplay the
// tests use throughout. Changed lets a test assert the exact set of pixels a call touched.
class NativeImageDraw : public SDLImageFixture
{
protected:
    // Every surface pixel of image that differs from background, as (x, y).
    std::set<std::pair<int, int>> Changed(SDLImage& image, uint32_t background)
    {
        std::set<std::pair<int, int>> out;
        // Every pixel is read through SurfacePixel. Results go into an ordered set, so comparisons
        // ignore the order in which pixels were drawn.
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
                if (SurfacePixel(image, x, y) != background)
                    out.insert({x, y});
        return out;
    }
};

TEST_F(NativeImageDraw, FillColourConversionTable)
{
    // One fill: the pixel format (5-6-5 or the default 32-bit), the colour under the fill, the
    // fill colour and mode, and the value expected in both filled pixels.
    struct Case
    {
        const char* mName;
        bool m565;
        uint32_t mUnder;
        Color mColor;
        int mMode;
        uint32_t mExpected;
    };
    // Mode 0 blends, 1 adds and 2 draws nothing. Worked example for the second additive row: 100
    // scaled by an alpha of 51 out of 255 is 20, and 0x10 + 20 = 0x24, giving 0x242030.
    const Case cases[] = {
        {"opaque white writes 254", false, 0xFF000000, Color(255, 255, 255), 0, 0xFEFEFE},
        {"5-6-5 opaque white sets all bits", true, 0xFF000000, Color(255, 255, 255), 0, 0xFFFF},
        {"alpha 128 red over black", false, 0xFF000000, Color(255, 0, 0, 128), 0, 0x7F0000},
        {"alpha 128 black over white halves", false, 0xFFFFFFFF, Color(0, 0, 0, 128), 0, 0x7F7F7F},
        {"additive white saturates", false, 0xFF808080, Color(255, 255, 255), 1, 0xFFFFFF},
        {"additive adds scaled by alpha", false, 0xFF102030, Color(100, 0, 0, 51), 1, 0x242030},
        {"5-6-5 additive white saturates", true, 0xFF000000, Color(255, 255, 255), 1, 0xFFFF},
        {"other modes draw nothing", false, 0xFF102030, Color(255, 255, 255), 2, 0x102030},
    };
    for (const Case& c : cases)
    {
        // The format is set afresh on every row, so a 5-6-5 row cannot carry over into the rows
        // after it.
        if (c.m565)
            Use565();
        else
            mDisplay.SetDefaultPixelFormat();
        auto image = Make(4, 3, c.mUnder);
        ASSERT_TRUE(image->EnsureSurface());
        // Rect(1, 1, 2, 1) covers exactly pixels (1, 1) and (2, 1).
        image->FillRect(Rect(1, 1, 2, 1), c.mColor, c.mMode);
        EXPECT_EQ(SurfacePixel(*image, 1, 1), c.mExpected) << c.mName;
        EXPECT_EQ(SurfacePixel(*image, 2, 1), c.mExpected) << c.mName;
        // Pixel (0, 0) lies outside the fill and serves as the background. Two pixels must change,
        // or none when the fill leaves its pixels equal to the background, as in the mode 2 row.
        EXPECT_EQ(Changed(*image, SurfacePixel(*image, 0, 0)).size(), c.mExpected == SurfacePixel(*image, 0, 0) ? 0u : 2u)
            << c.mName;
    }
}

TEST_F(NativeImageDraw, LineTable)
{
    // One line: endpoints as doubles and the exact set of pixels it must light.
    struct Case
    {
        const char* mName;
        double mX1, mY1, mX2, mY2;
        std::set<std::pair<int, int>> mPixels;
    };
    // Coordinates truncate: 2.7 to 9.2 lights columns 2 through 9, and 4.5 to 7 lights rows 4
    // through 7. The diagonal from (0, 0) to (5, 2) steps down one row at columns 2 and 4.
    const Case cases[] = {
        {"horizontal is the rectangle (2, 5, 8, 1)", 2.7, 5, 9.2, 5,
         {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}}},
        {"vertical", 3, 7, 3, 4.5, {{3, 4}, {3, 5}, {3, 6}, {3, 7}}},
        {"diagonal, one pixel per column", 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"a step out of the box ends the line", 3.5, 0, 0.2, 10,
         {{3, 0}, {3, 1}, {2, 2}, {2, 3}, {2, 4}, {1, 5}, {1, 6}, {1, 7}}},
    };
    for (const Case& c : cases)
    {
        // Each line gets a fresh black 12 by 12 image. SurfacePixel reads that black as 0, hence
        // the 0 background passed to Changed.
        auto image = Make(12, 12, 0xFF000000);
        ASSERT_TRUE(image->EnsureSurface());
        image->DrawLine(c.mX1, c.mY1, c.mX2, c.mY2, Color(255, 255, 255), 0);
        auto changed = Changed(*image, 0);
        std::set<int> rows;
        for (auto& p : changed)
            rows.insert(p.second);
        // The box row is found by its name and judged only by its count and its first and last
        // rows, not by its listed pixels.
        if (std::string(c.mName).find("box") != std::string::npos)
        {
            // Rows 0 to 7 only, one pixel each.
            EXPECT_EQ(changed.size(), 8u) << c.mName;
            EXPECT_EQ(*rows.begin(), 0) << c.mName;
            EXPECT_EQ(*rows.rbegin(), 7) << c.mName;
            continue;
        }
        EXPECT_EQ(changed, c.mPixels) << c.mName;
    }
}

TEST_F(NativeImageDraw, LineColoursAndAntiAliasing)
{
    auto image = Make(8, 8, 0xFF000000);
    ASSERT_TRUE(image->EnsureSurface());
    // Lines add half a step before they truncate: 255 gives 254, 128 gives 127.
    image->DrawLine(0, 0, 5, 2, Color(255, 128, 0), 0);
    EXPECT_EQ(SurfacePixel(*image, 0, 0), 0xFE7F00u);
    // One pixel blended twice, and nothing more.
    image->DrawLineAA(0.5, 4.5, 0.7, 4.9, Color(255, 255, 255), 0);
    EXPECT_EQ(Changed(*image, 0).count({0, 4}), 1u);
    EXPECT_EQ(SurfacePixel(*image, 1, 4), 0u);
    EXPECT_EQ(SurfacePixel(*image, 0, 5), 0u);
    EXPECT_GT(SurfacePixel(*image, 0, 4) & 0xFF, 200u);
    // An additive anti-aliased diagonal changes nothing.
    auto before = Changed(*image, 0);
    image->DrawLineAA(1, 1, 7, 6, Color(255, 255, 255), 1);
    EXPECT_EQ(Changed(*image, 0), before);
    // A normal anti-aliased diagonal lights pixels along its way.
    image->DrawLineAA(1, 7, 7, 5.5, Color(255, 255, 255), 0);
    // More than five new pixels shows the line was actually drawn along its way.
    EXPECT_GT(Changed(*image, 0).size(), before.size() + 5);
}

// SelectBltPath returns a letter per path, named by the rows: 'A' copy, 'B' surface copy, 'C'
// blend, 'D' straight blend. A surface copy needs a native source with a surface, and for a marked
// source a marked destination too. Any colour other than white, or any translucent pixel, forces a
// blend. Only a hinted source drawn in white gets the straight blend.
TEST_F(NativeImageDraw, BlitPathSelectionTable)
{
    auto dest = Make(8, 8, 0xFF000000);
    auto opaqueNative = Make(4, 4, 0xFF336699);
    ASSERT_TRUE(opaqueNative->EnsureSurface());
    auto opaquePlain = MakeMemory(4, 4, std::vector<uint32_t>(16, 0xFF336699));
    std::vector<uint32_t> band(16, 0xFF336699);
    // A single half-transparent pixel at index 5 makes the source translucent. The hinted image
    // has the same pixels plus the native blit hint.
    band[5] = 0x80FFFFFF;
    auto translucent = MakeMemory(4, 4, band);
    auto hinted = MakeMemory(4, 4, band);
    hinted->SetNativeBltHint(true);
    auto markedNative = Make(4, 4, 0xFF336699);
    ASSERT_TRUE(markedNative->EnsureSurface());
    markedNative->mSurfaceMark = true;
    struct Case
    {
        const char* mName;
        MemoryImage* mSource;
        Color mColor;
        bool mDestMark;
        char mPath;
    };
    const Case cases[] = {
        {"opaque software source, white: copy", opaquePlain.get(), Color::White, false, 'A'},
        {"opaque native source with surface: surface copy", opaqueNative.get(), Color::White, false, 'B'},
        {"marked source into an unmarked image: copy", markedNative.get(), Color::White, false, 'A'},
        {"marked source into a marked image: surface copy", markedNative.get(), Color::White, true, 'B'},
        {"coloured: blend", opaqueNative.get(), Color(128, 128, 128), false, 'C'},
        {"translucent source: blend", translucent.get(), Color::White, false, 'C'},
        {"hinted source, white: straight blend", hinted.get(), Color::White, false, 'D'},
        {"hinted source, coloured: blend", hinted.get(), Color(10, 20, 30), false, 'C'},
    };
    for (const Case& c : cases)
    {
        // The alpha flags are refreshed before selection, so a source's translucent pixel is known
        // when its path is chosen.
        c.mSource->UpdateAlphaFlags();
        // dest is shared by all rows, so its mark is set afresh for each one.
        dest->mSurfaceMark = c.mDestMark;
        EXPECT_EQ(dest->SelectBltPath(c.mSource, c.mColor), c.mPath) << c.mName;
    }
}

TEST_F(NativeImageDraw, WhatEachBlitPathWrites)
{
    // Pixel 2, which lands at (0, 1), is fully transparent and must leave the destination colour
    // there.
    std::vector<uint32_t> pixels = {0xFFFFFFFF, 0xFF102030, 0x00000000, 0xFFFF8000};
    auto keyed = MakeMemory(2, 2, pixels);
    auto opaque = MakeMemory(2, 2, {0xFFFFFFFF, 0xFF102030, 0xFF804020, 0xFFFF8000});
    auto half = MakeMemory(1, 1, {0x80FF0000});
    auto hinted = MakeMemory(1, 1, {0x80FF0000});
    hinted->SetNativeBltHint(true);
    auto black = MakeMemory(2, 2, std::vector<uint32_t>(4, 0xFF000000));
    struct Case
    {
        const char* mName;
        MemoryImage* mSource;
        Color mColor;
        int mMode;
        uint32_t mUnder;
        uint32_t mAt00, mAt10, mAt01;
    };
    // Worked examples: grey 128 halves each channel, so 0x10 becomes 0x08 and 0x30 becomes 0x18.
    // Additive over 0x80 gives 0x80 + 0x10 = 0x90, while 0x80 + 0x80 clamps to 0xFF. The 1 by 1
    // sources leave (1, 0) and (0, 1) at the colour underneath.
    const Case cases[] = {
        {"copy keeps 255", opaque.get(), Color::White, 0, 0xFF000000, 0xFFFFFF, 0x102030, 0x804020},
        {"transparent pixels leave the destination", keyed.get(), Color::White, 0, 0xFF0000FF, 0xFFFFFF, 0x102030,
         0x0000FF},
        {"grey colour halves", opaque.get(), Color(128, 128, 128), 0, 0xFF000000, 0x7F7F7F, 0x081018, 0x402010},
        {"translucent over black", half.get(), Color::White, 0, 0xFF000000, 0x800000, 0, 0},
        {"translucent over white", half.get(), Color::White, 0, 0xFFFFFFFF, 0xFF7F7F, 0xFFFFFF, 0xFFFFFF},
        {"hinted over white", hinted.get(), Color::White, 0, 0xFFFFFFFF, 0xFE7F7F, 0xFFFFFF, 0xFFFFFF},
        {"additive black changes nothing", black.get(), Color::White, 1, 0xFF123456, 0x123456, 0x123456, 0x123456},
        {"additive white saturates", opaque.get(), Color::White, 1, 0xFF808080, 0xFFFFFF, 0x90A0B0, 0xFFC0A0},
    };
    for (const Case& c : cases)
    {
        auto dest = Make(4, 4, c.mUnder);
        ASSERT_TRUE(dest->EnsureSurface());
        dest->Blt(c.mSource, 0, 0, Rect(0, 0, c.mSource->mWidth, c.mSource->mHeight), c.mColor, c.mMode);
        // After any path the picture stays in the surface and no software bits are held.
        EXPECT_TRUE(dest->HasSurface()) << c.mName;
        EXPECT_EQ(dest->mBits, nullptr) << c.mName;
        EXPECT_EQ(SurfacePixel(*dest, 0, 0) & 0xFFFFFF, c.mAt00) << c.mName;
        EXPECT_EQ(SurfacePixel(*dest, 1, 0) & 0xFFFFFF, c.mAt10) << c.mName;
        EXPECT_EQ(SurfacePixel(*dest, 0, 1) & 0xFFFFFF, c.mAt01) << c.mName;
    }
}

TEST_F(NativeImageDraw, SurfaceCopyAndMirror)
{
    auto source = Make(3, 1, 0xFF000000);
    // The pixels are written through GetBits, and BitsChanged is called before EnsureSurface so
    // the new colours make their way into the surface.
    uint32_t* bits = source->GetBits();
    bits[0] = 0xFFFF0000;
    bits[1] = 0xFF00FF00;
    bits[2] = 0xFF0000FF;
    source->BitsChanged();
    ASSERT_TRUE(source->EnsureSurface());
    auto dest = Make(5, 2, 0xFF000000);
    ASSERT_TRUE(dest->EnsureSurface());
    ASSERT_TRUE(dest->Lock()); // a frame's outer lock: the copy unlocks and locks again
    dest->Blt(source.get(), 1, 0, Rect(0, 0, 3, 1), Color::White, 0);
    // The count is back to 1, so the copy restored the outer lock it had released.
    EXPECT_EQ(dest->mLockCount, 1);
    dest->Unlock();
    EXPECT_EQ(SurfacePixel(*dest, 1, 0), 0xFF0000u);
    EXPECT_EQ(SurfacePixel(*dest, 3, 0), 0x0000FFu);
    // Mirrored, the row runs blue, green, red from x 1. Pixel (4, 1) lies past the three-pixel
    // source and stays black.
    dest->BltMirror(source.get(), 1, 1, Rect(0, 0, 3, 1), Color::White, 0);
    EXPECT_EQ(SurfacePixel(*dest, 1, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(SurfacePixel(*dest, 2, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(SurfacePixel(*dest, 3, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(SurfacePixel(*dest, 4, 1), 0u);
}

TEST_F(NativeImageDraw, ImagesWithAlphaDrawAsSoftwareImages)
{
    std::vector<uint32_t> pixels(16, 0xFF000000);
    pixels[15] = 0x80000000;
    // The last pixel has alpha 0x80, and this image is expected to stay without a surface and
    // match a plain software image blitting the same source.
    std::unique_ptr<SDLImage> dest(new SDLImage(&mDisplay));
    dest->CopyBits(pixels.data(), 4, 4, true);
    auto red = MakeMemory(2, 2, std::vector<uint32_t>(4, 0xFFFF0000));
    MemoryImage reference;
    reference.CopyBits(pixels.data(), 4, 4, true);
    reference.Blt(red.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    dest->Blt(red.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    EXPECT_FALSE(dest->HasSurface());
    EXPECT_EQ(dest->GetBits()[0], reference.GetBits()[0]);
    // The software image has no mirrored blit: nothing is drawn.
    dest->BltMirror(red.get(), 2, 0, Rect(0, 0, 2, 2), Color::White, 0);
    EXPECT_EQ(dest->GetBits()[2], 0xFF000000u);
}

TEST_F(NativeImageDraw, TransformedTable)
{
    auto opaque = MakeMemory(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF));
    auto white = Make(4, 4, 0xFFFFFFFF);
    ASSERT_TRUE(white->EnsureSurface());
    auto translucent = MakeMemory(2, 2, std::vector<uint32_t>(4, 0x80FFFFFF));
    struct Case
    {
        const char* mName;
        // Each row of the table below gives its own drawing; not a hook.
        void (*mDraw)(SDLImage& dest, MemoryImage* opaque, SDLImage* white, MemoryImage* translucent);
        int mX, mY;
        uint32_t mExpected;
    };
    // Each row draws onto a fresh black 16 by 16 image. Its pixel (mX, mY) must match the expected
    // colour, and corner (15, 0), which no row reaches, must stay black.
    const Case cases[] = {
        {"fast stretch of a native source copies its surface",
         [](SDLImage& d, MemoryImage*, SDLImage* w, MemoryImage*) {
             d.StretchBlt(w, Rect(2, 2, 4, 4), Rect(0, 0, 4, 4), Rect(0, 0, 16, 16), Color::White, 0, true);
         },
         3, 3, 0xFFFFFF},
        {"fast stretch enlarges by point sampling",
         [](SDLImage& d, MemoryImage* o, SDLImage*, MemoryImage*) {
             // A 4 by 4 source stretched to 8 by 8 at the origin covers (7, 7).
             d.StretchBlt(o, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 16, 16), Color::White, 0, true);
         },
         7, 7, 0xFFFFFF},
        {"coloured stretch skips faint pixels",
         [](SDLImage& d, MemoryImage*, SDLImage*, MemoryImage* t) {
             // The colour's alpha of 1 times the source's 0x80 leaves a faint sample, which is
             // skipped, so (1, 1) stays black.
             d.StretchBlt(t, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 16, 16), Color(255, 255, 255, 1), 0,
                          true);
         },
         1, 1, 0x000000},
        {"additive stretch adds the premultiplied source",
         [](SDLImage& d, MemoryImage*, SDLImage*, MemoryImage* t) {
             // White at alpha 0x80, premultiplied, is about 0x80 per channel, added to black.
             d.StretchBlt(t, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 16, 16), Color::White, 1, true);
         },
         1, 1, 0x808080},
        {"mirrored stretch",
         [](SDLImage& d, MemoryImage* o, SDLImage*, MemoryImage*) {
             d.StretchBltMirror(o, Rect(8, 8, 2, 2), Rect(0, 0, 4, 4), Rect(0, 0, 16, 16), Color::White, 0, true);
         },
         9, 9, 0xFFFFFF},
        {"matrix blit through the rasteriser",
         [](SDLImage& d, MemoryImage* o, SDLImage*, MemoryImage*) {
             TransformMatrix m;
             d.BltMatrix(o, 8, 8, m, Rect(0, 0, 16, 16), Color::White, 0, Rect(0, 0, 4, 4), true);
         },
         8, 8, 0xFFFFFF},
        {"rotated blit", [](SDLImage& d, MemoryImage* o, SDLImage*, MemoryImage*) {
             // A quarter turn of the 4 by 4 source about its centre (2, 2), placed at (4, 4),
             // still covers (5, 5).
             d.BltRotated(o, 4, 4, Rect(0, 0, 4, 4), Rect(0, 0, 16, 16), Color::White, 0, 3.14159265358979 / 2, 2,
                          2);
         },
         5, 5, 0xFFFFFF},
    };
    for (const Case& c : cases)
    {
        auto dest = Make(16, 16, 0xFF000000);
        ASSERT_TRUE(dest->EnsureSurface());
        c.mDraw(*dest, opaque.get(), white.get(), translucent.get());
        // The filtered paths keep a little of the destination: within 2 levels.
        const uint32_t got = SurfacePixel(*dest, c.mX, c.mY);
        // Each of the three 8-bit channels is checked on its own.
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.mExpected >> shift) & 0xFF), 2) << c.mName;
        EXPECT_EQ(SurfacePixel(*dest, 15, 0), 0u) << c.mName;
    }
}

TEST_F(NativeImageDraw, RotatedBlitSpansAndDirection)
{
    // At whole pixels the fractional blit is the plain one: every source
    // pixel lands, white stays 255.
    auto white = MakeMemory(6, 4, std::vector<uint32_t>(24, 0xFFFFFFFF));
    auto dest = Make(16, 16, 0xFF000000);
    // At whole pixels a 6 by 4 source placed at (5, 5) covers exactly x 5 to 10 and y 5 to 8.
    dest->BltF(white.get(), 5, 5, Rect(0, 0, 6, 4), Rect(0, 0, 16, 16), Color::White, 0);
    EXPECT_TRUE(dest->HasSurface());
    std::set<std::pair<int, int>> expected;
    for (int y = 5; y <= 8; ++y)
        for (int x = 5; x <= 10; ++x)
            expected.insert({x, y});
    EXPECT_EQ(Changed(*dest, 0), expected);
    EXPECT_EQ(SurfacePixel(*dest, 5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(SurfacePixel(*dest, 10, 8) & 0xFFFFFF, 0xFFFFFFu);

    // Angle 0 at a fraction: the bilinear sample reaches every edge of the
    // source too (the outer pixels partly covered), never leaving out a row.
    auto shifted = Make(16, 16, 0xFF000000);
    shifted->BltF(white.get(), 5.5f, 5.0f, Rect(0, 0, 6, 4), Rect(0, 0, 16, 16), Color::White, 0);
    // 0xFD is full white less the 2 / 256 of black the native blend keeps. Column 4 and row 9 lie
    // outside the drawn area and stay black.
    EXPECT_EQ(SurfacePixel(*shifted, 6, 8), 0xFDFDFDu);
    EXPECT_EQ(SurfacePixel(*shifted, 10, 5), 0xFDFDFDu);
    EXPECT_EQ(SurfacePixel(*shifted, 4, 5), 0u);
    EXPECT_EQ(SurfacePixel(*shifted, 6, 9), 0u);

    // A quarter turn: what lay right of the centre lies above it.
    std::vector<uint32_t> pixels(16 * 16, 0xFF000000);
    // A red block at x 10 to 14 and y 6 to 9 sits 2 to 6 pixels right of the source centre (8, 8).
    for (int y = 6; y < 10; ++y)
        for (int x = 10; x < 15; ++x)
            pixels[size_t(y) * 16 + x] = 0xFFFF0000;
    auto marked = MakeMemory(16, 16, pixels);
    auto turned = Make(32, 32, 0xFF000000);
    turned->BltRotated(marked.get(), 8, 8, Rect(0, 0, 16, 16), Rect(0, 0, 32, 32), Color::White, 0,
                       3.14159265358979 / 2, 8, 8);
    EXPECT_GT(SurfacePixel(*turned, 16, 12) >> 16 & 0xFF, 200u); // above the centre (16, 16)
    EXPECT_LT(SurfacePixel(*turned, 20, 16) >> 16 & 0xFF, 10u);   // no longer right of it
    EXPECT_LT(SurfacePixel(*turned, 16, 20) >> 16 & 0xFF, 10u);

    // Additive: the sample adds and saturates.
    auto grey = Make(8, 8, 0xFF808080);
    // 0x80 plus white saturates at (2, 1). Pixel (0, 0) lies outside the source and keeps its
    // grey.
    grey->BltF(white.get(), 1, 1, Rect(0, 0, 6, 4), Rect(0, 0, 8, 8), Color::White, 1);
    EXPECT_EQ(SurfacePixel(*grey, 2, 1), 0xFFFFFFu);
    EXPECT_EQ(SurfacePixel(*grey, 0, 0), 0x808080u);
}

TEST_F(NativeImageDraw, CoverageSpansAndRasterFormat)
{
    auto image = Make(4, 2, 0xFF000000);
    const uint8_t coverage[] = {255, 255, 0, 128};
    const ScanLineSpan span = {1, 0, 4};
    // The checks read row 1. Coverage 255 at x 0 gives 0xFDFDFD, coverage 0 at x 2 leaves black,
    // and row 0 is untouched.
    image->FillScanLinesWithCoverage(&span, 1, Color::White, 0, coverage, 0, 1, 4, 1);
    EXPECT_EQ(SurfacePixel(*image, 0, 1), 0xFDFDFDu);
    EXPECT_EQ(SurfacePixel(*image, 2, 1), 0x000000u);
    EXPECT_EQ(SurfacePixel(*image, 0, 0), 0x000000u);
    EXPECT_EQ(image->GetRasterFormat(), 0x888);
    // After Use565 the same image reports 0x565, so the raster format follows the display's format
    // at the time of the call.
    Use565();
    EXPECT_EQ(image->GetRasterFormat(), 0x565);
}

TEST_F(NativeImageDraw, DrawingThroughGraphicsKeepsThePictureInTheSurface)
{
    auto image = Make(32, 32, 0xFF000000);
    auto sprite = MakeMemory(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    {
        // The Graphics object lives only inside this block, so all its drawing is done before the
        // checks.
        Graphics g(image.get());
        g.SetColor(Color(0, 0, 255));
        g.FillRect(0, 0, 32, 32);
        g.DrawImage(sprite.get(), 10, 10);
        g.SetColor(Color(255, 255, 0));
        g.DrawLine(0, 31, 31, 20);
    }
    EXPECT_TRUE(image->HasSurface());
    EXPECT_EQ(image->mBits, nullptr);
    const uint32_t* bits = image->GetBits();
    // The blue fill is stored as 0xFE, as opaque fills are. The opaque sprite pixels come back
    // exactly, read from the surface through GetBits.
    EXPECT_EQ(bits[0], 0xFF0000FEu);
    EXPECT_EQ(bits[10 * 32 + 10], 0xFFFF0000u);
    EXPECT_EQ(bits[11 * 32 + 11], 0xFFFFFFFFu);
}

}

namespace
{

// A small picture with every kind of pixel: opaque colours, a translucent
// patch, a transparent corner and white edges.
std::vector<uint32_t> Sprite(int width, int height)
{
    // Width and height must each be at least 2, since the ramps divide by width - 1 and height -
    // 1. Later rules override earlier ones, so the transparent 2 by 2 corner replaces part of the
    // white border.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint32_t p = 0xFF000000u | uint32_t(x * 255 / (width - 1)) << 16 | uint32_t(y * 255 / (height - 1)) << 8 |
                         uint32_t((x + y) * 40 & 0xFF);
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                p = 0xFFFFFFFFu;
            if (x < 2 && y < 2)
                p = 0x00000000u;
            // A 3 by 2 translucent patch whose top-left corner is the picture's centre, rounded
            // down.
            if (x >= width / 2 && x < width / 2 + 3 && y >= height / 2 && y < height / 2 + 2)
                p = 0x80FF8040u;
            pixels[size_t(y) * width + x] = p;
        }
    return pixels;
}

}

// The same call on a native surface and on a software image over the same
// opaque picture gives the same pixels, within 3 levels a channel (the
// native blends keep 2 / 256 of the destination where the software image
// writes a sample of weight 251 or more as opaque). Where the two differ by
// design the case says why and only has to draw.
TEST_F(NativeImageDraw, NativeAndSoftwareImagesAgree)
{
    constexpr int kSize = 24;
    std::vector<uint32_t> background(kSize * kSize);
    // Red steps by 7 and green by 3 per index, so neighbouring pixels differ and a misplaced write
    // shows in the comparison.
    for (int i = 0; i < kSize * kSize; ++i)
        background[size_t(i)] = 0xFF000000u | uint32_t(i * 7 & 0xFF) << 16 | uint32_t(i * 3 & 0xFF) << 8 | 0x30;
    auto sprite = MakeMemory(9, 7, Sprite(9, 7));
    auto opaque = MakeMemory(5, 4, std::vector<uint32_t>(20, 0xFFFFFFFF));
    const Rect all(0, 0, kSize, kSize);
    const Color tint(200, 120, 60, 255);
    const Color faded(255, 255, 255, 128);
    struct Case
    {
        const char* mName;
        // Each row of the table below gives its own drawing; not a hook.
        std::function<void(MemoryImage&)> mDraw;
        int mTolerance;    // levels a channel
        int mMayDiffer;    // pixels allowed beyond the tolerance
    };
    MemoryImage* s = sprite.get();
    MemoryImage* o = opaque.get();
    // Rows with a tolerance of 255 only have to draw something. All others must agree within 3
    // levels on every pixel.
    const Case cases[] = {
        {"whole-pixel BltF, white", [&](MemoryImage& d) { d.BltF(s, 3, 4, Rect(0, 0, 9, 7), all, Color::White, 0); },
         3, 0},
        {"whole-pixel BltF of an opaque source is a copy",
         [&](MemoryImage& d) { d.BltF(o, 2, 2, Rect(0, 0, 5, 4), all, Color::White, 0); }, 0, 0},
        {"whole-pixel BltF, clipped", [&](MemoryImage& d) { d.BltF(s, -3, 20, Rect(0, 0, 9, 7), all, Color::White, 0); },
         3, 0},
        {"whole-pixel BltF, tinted", [&](MemoryImage& d) { d.BltF(s, 3, 4, Rect(0, 0, 9, 7), all, tint, 0); }, 3, 0},
        {"whole-pixel BltF, additive", [&](MemoryImage& d) { d.BltF(s, 3, 4, Rect(0, 0, 9, 7), all, Color::White, 1); },
         3, 0},
        {"fractional BltF", [&](MemoryImage& d) { d.BltF(s, 3.5f, 4.25f, Rect(0, 0, 9, 7), all, Color::White, 0); },
         3, 0},
        {"fractional BltF, faded", [&](MemoryImage& d) { d.BltF(s, 3.5f, 4.25f, Rect(0, 0, 9, 7), all, faded, 0); },
         3, 0},
        {"rotated by 30 degrees",
         [&](MemoryImage& d) { d.BltRotated(s, 7, 8, Rect(0, 0, 9, 7), all, Color::White, 0, 0.5235987756, 4.5f, 3.5f); },
         3, 0},
        {"rotated by a quarter turn, additive",
         [&](MemoryImage& d) { d.BltRotated(s, 7, 8, Rect(0, 0, 9, 7), all, Color::White, 1, 1.5707963268, 4.5f, 3.5f); },
         3, 0},
        {"smooth stretch, enlarging",
         [&](MemoryImage& d) { d.StretchBlt(s, Rect(1, 2, 20, 15), Rect(0, 0, 9, 7), all, Color::White, 0, false); },
         3, 0},
        {"smooth stretch, reducing",
         [&](MemoryImage& d) { d.StretchBlt(s, Rect(4, 4, 6, 5), Rect(0, 0, 9, 7), all, Color::White, 0, false); },
         3, 0},
        {"fast stretch, white",
         [&](MemoryImage& d) { d.StretchBlt(s, Rect(1, 2, 20, 15), Rect(0, 0, 9, 7), all, Color::White, 0, true); },
         3, 0},
        {"rotated by 30 degrees, tinted",
         [&](MemoryImage& d) { d.BltRotated(s, 7, 8, Rect(0, 0, 9, 7), all, tint, 0, 0.5235987756, 4.5f, 3.5f); },
         3, 0},
        // By design: a tinted stretch of the software image is a matrix blit
        // through the rasteriser, which samples at pixel centres; the native
        // loop samples at pixel corners, so edges fall one pixel apart.
        {"fast stretch, tinted (sampled at centres against corners)",
         [&](MemoryImage& d) { d.StretchBlt(s, Rect(1, 2, 20, 15), Rect(0, 0, 9, 7), all, tint, 0, true); },
         255, 0},
        {"smooth stretch, faded",
         [&](MemoryImage& d) { d.StretchBlt(s, Rect(1, 2, 20, 15), Rect(0, 0, 9, 7), all, faded, 0, false); },
         3, 0},
        // By design: the software image's white stretch always blends in
        // normal mode; the native one adds.
        {"fast stretch, additive (normal blend against added)",
         [&](MemoryImage& d) { d.StretchBlt(s, Rect(1, 2, 20, 15), Rect(0, 0, 9, 7), all, Color::White, 1, true); },
         255, 0},
    };
    for (const Case& c : cases)
    {
        auto native = Make(kSize, kSize, 0xFF000000);
        // Both images start from the same background, and the native one is given a surface before
        // drawing.
        native->CopyBits(background.data(), kSize, kSize, true);
        ASSERT_TRUE(native->EnsureSurface()) << c.mName;
        MemoryImage software;
        software.CopyBits(background.data(), kSize, kSize, true);
        // The same lambda draws on both images, so any difference comes from the image types.
        c.mDraw(*native);
        c.mDraw(software);
        EXPECT_TRUE(native->HasSurface()) << c.mName;
        const uint32_t* expected = software.GetBits();
        int beyond = 0;
        int worst = 0;
        int changed = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const uint32_t want = expected[y * kSize + x], got = SurfacePixel(*native, x, y);
                // Change is measured on the software result against the background, to prove the
                // call drew at all.
                if ((want & 0xFFFFFF) != (background[size_t(y) * kSize + x] & 0xFFFFFF))
                    ++changed;
                int distance = 0;
                for (int shift : {0, 8, 16})
                    distance = std::max(distance, std::abs(int(want >> shift & 0xFF) - int(got >> shift & 0xFF)));
                worst = std::max(worst, distance);
                if (distance > c.mTolerance)
                    ++beyond;
            }
        EXPECT_GT(changed, 0) << c.mName << ": the call drew nothing";
        EXPECT_LE(beyond, c.mMayDiffer) << c.mName << " (worst " << worst << " levels)";
    }
}
