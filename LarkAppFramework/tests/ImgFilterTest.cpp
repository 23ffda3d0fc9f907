/*
 * Exact-value tests for the image filters. Each test sets a filter's public fields, runs
 * FilterColor on one packed word or FilterPixels on a short array, and compares whole 32-bit
 * words. In each word the alpha is the top byte, followed by red, green and blue. The
 * ImgFilterBase tests call ApplyToImage on a MemoryImage instead. They check which buffer the
 * filter reaches, a palette or the pixel bits, and that nothing past the real pixels is touched.
 * Failure messages print the result in hex so that a wrong channel shows at once.
 */
#include "graphics/ImgFilterBase.h"
#include "graphics/ImgFilterBrightnessContrast.h"
#include "graphics/ImgFilterColorBalance.h"
#include "graphics/ImgFilterColorBlend.h"
#include "graphics/ImgFilterHSL.h"

#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// Expected values come from the formulas evaluated apart from this code
// (single precision where the filter works in float).
TEST(ImgFilterBrightnessContrast, FollowsTheFormula)
{
    struct Case
    {
        float brightness, contrast;
        uint32_t a, b; // results for 0xFF00407F and 0x80BFFF10
    };
    // Every row runs the same two inputs. The second input has alpha 0x80 and every expected b
    // keeps it, so the filter leaves alpha alone. At the ends, full brightness gives white and
    // full negative contrast gives a flat 0x7F grey.
    const Case cases[] = {
        {0.0f, 0.0f, 0xFF00407Fu, 0x80BFFF0Fu}, // 16 comes back as 15.99...: truncated
        {0.5f, 0.0f, 0xFF7F9FBFu, 0x80DFFF87u},   {-0.5f, 0.0f, 0xFF001F3Fu, 0x805F7F07u},
        {1.0f, 0.0f, 0xFFFFFFFFu, 0x80FFFFFFu},   {-1.0f, 0.0f, 0xFF000000u, 0x80000000u},
        {0.0f, 1.0f, 0xFF00007Eu, 0x80FEFF00u},   {0.0f, -1.0f, 0xFF7F7F7Fu, 0x807F7F7Fu},
        {0.25f, 0.5f, 0xFF1F67AEu, 0x80F6FF31u},
    };
    for (const Case& c : cases)
    {
        ImgFilterBrightnessContrast filter;
        filter.mBrightness = c.brightness;
        filter.mContrast = c.contrast;
        const uint32_t in[2] = {0xFF00407Fu, 0x80BFFF10u};
        uint32_t out[2] = {};
        // A count of 2 makes the filter walk both words. out starts zeroed, so a word the filter
        // never wrote would show as 0.
        filter.FilterPixels(in, out, 2);
        EXPECT_EQ(out[0], c.a) << c.brightness << " " << c.contrast << std::hex << " got " << out[0];
        EXPECT_EQ(out[1], c.b) << c.brightness << " " << c.contrast << std::hex << " got " << out[1];
    }
}

TEST(ImgFilterColorBalance, EachRangeMovesItsChannel)
{
    struct Case
    {
        const char* name;
        double shadows, midtones, highlights;
        int expected[5]; // for channel levels 0, 64, 128, 200, 255
    };
    const Case cases[] = {
        {"none", 0, 0, 0, {0, 64, 128, 200, 255}},
        {"shadows up", 0.5, 0, 0, {137, 203, 255, 255, 255}},
        {"shadows down", -0.5, 0, 0, {0, 0, 13, 88, 144}},
        {"midtones up", 0, 0.5, 0, {63, 143, 213, 255, 255}},
        {"midtones down", 0, -0.5, 0, {0, 0, 42, 121, 191}},
        {"highlights up", 0, 0, 0.5, {117, 179, 242, 255, 255}},
        {"highlights down", 0, 0, -0.5, {0, 0, 0, 56, 110}},
    };
    // The levels span black to white, and the expected rows show clamping: with shadows up, 128
    // and every level above it reach 255.
    const int levels[5] = {0, 64, 128, 200, 255};
    for (const Case& c : cases)
    {
        // The range goes on one channel at a time; the others stay.
        for (int channel = 0; channel < 3; ++channel)
        {
            ImgFilterColorBalance filter;
            filter.mPreserveLuminosity = false;
            // The nine range fields are gathered by channel and range, so one loop can give a
            // single channel the case's three values while the other two channels stay at 0.
            double* ranges[3][3] = {{&filter.mRedShadows, &filter.mRedMidtones, &filter.mRedHighlights},
                                    {&filter.mGreenShadows, &filter.mGreenMidtones, &filter.mGreenHighlights},
                                    {&filter.mBlueShadows, &filter.mBlueMidtones, &filter.mBlueHighlights}};
            *ranges[channel][0] = c.shadows;
            *ranges[channel][1] = c.midtones;
            *ranges[channel][2] = c.highlights;
            // Channel 0 is red at bit 16, channel 1 green at bit 8, channel 2 blue at bit 0. The
            // input and the expected word both hold zero on the other channels and alpha 0x7F, so
            // any leak into them fails the match.
            const int shift = 16 - 8 * channel;
            for (int i = 0; i < 5; ++i)
            {
                const uint32_t in = 0x7F000000u | uint32_t(levels[i]) << shift;
                const uint32_t out = filter.FilterColor(in);
                EXPECT_EQ(out, 0x7F000000u | uint32_t(c.expected[i]) << shift)
                    << c.name << " channel " << channel << " level " << levels[i] << std::hex << " got " << out;
            }
        }
    }
}

TEST(ImgFilterColorBalance, PreservingLuminosityKeepsTheInputLightness)
{
    // mPreserveLuminosity keeps its default here. The first expectation shows the default is on,
    // because the result changes once it is set false.
    ImgFilterColorBalance filter;
    filter.mRedMidtones = 0.5;
    // (128, 128, 128) becomes (213, 128, 128): its hue (clamped to 255) and
    // saturation 127 are built again at the grey's lightness 128.
    EXPECT_EQ(filter.FilterColor(0xFF808080u), 0xFFC04041u);
    filter.mPreserveLuminosity = false;
    EXPECT_EQ(filter.FilterColor(0xFF808080u), 0xFFD58080u);
}

TEST(ImgFilterColorBlend, BlendsByTheColoursAlpha)
{
    struct Case
    {
        const char* name;
        Color color;
        uint32_t in, out;
    };
    // In every row the input's alpha byte survives. Only red, green and blue take the colour's
    // values, weighted by the colour's alpha. In 'half', red goes from 0x00 to 0x80 and green from
    // 0xFF to 0x7E, while blue already equals the colour's 100 and stays.
    const Case cases[] = {
        {"opaque replaces red, green and blue", Color(1, 2, 3, 255), 0x80FFFFFFu, 0x80010203u},
        {"above 255 counts as opaque", Color(1, 2, 3, 400), 0x80FFFFFFu, 0x80010203u},
        {"half", Color(255, 0, 100, 128), 0xFF00FF64u, 0xFF807E64u},
        {"channels clamped at construction", Color(300, -5, 0, 255), 0x11223344u, 0x11FF0000u},
    };
    for (const Case& c : cases)
    {
        ImgFilterColorBlend filter(c.color);
        EXPECT_EQ(filter.FilterColor(c.in), c.out) << c.name << std::hex << " got " << filter.FilterColor(c.in);
    }
}

TEST(ImgFilterColorBlend, AlphaZeroLeavesTheDestinationUnwritten)
{
    ImgFilterColorBlend filter(Color(255, 0, 0, 0));
    const uint32_t in[2] = {0xFF000000u, 0xFFFFFFFFu};
    // The destination words are seeded with patterns that no blend of red could produce, so any
    // write would change them.
    uint32_t out[2] = {0x12345678u, 0x9ABCDEF0u};
    filter.FilterPixels(in, out, 2);
    EXPECT_EQ(out[0], 0x12345678u);
    EXPECT_EQ(out[1], 0x9ABCDEF0u);
}

TEST(ImgFilterHSL, FollowsTheFormula)
{
    struct Case
    {
        const char* name;
        int hue, saturation, lightness;
        Color tint;
        uint32_t in, out;
    };
    // A tint with alpha 0 stands for no tint in every case except the last.
    const Color none(0, 0, 0, 0);
    const Case cases[] = {
        {"nothing", 0, 0, 0, none, 0x80C86432u, 0x80C86432u},
        {"lightness 100: white at 255, 0 becomes 254", 0, 0, 100, none, 0x7F00FF64u, 0x7FFEFFFEu},
        {"lightness -100: black", 0, 0, -100, none, 0x7F00FF64u, 0x7F000000u},
        {"lightness 50", 0, 0, 50, none, 0xFF00FF00u, 0xFF7EFF7Eu},
        {"hue 1 does not turn", 1, 0, 0, none, 0xFFFF0000u, 0xFFFF0000u},
        {"hue -1 does not turn", -1, 0, 0, none, 0xFFFF0000u, 0xFFFF0000u},
        {"hue 180 turns half the circle", 180, 0, 0, none, 0xFFFF0000u, 0xFF00FFF6u},
        {"saturation -100: grey by intensity", 0, -100, 0, none, 0xFFFF0000u, 0xFF4C4C4Cu},
        {"saturation 50, tripled", 0, 50, 0, none, 0xFFC86432u, 0xFFFF4000u},
        {"opaque tint over no lightness", 0, 0, 0, Color(255, 0, 0, 255), 0x40000000u, 0x40FE0000u},
    };
    for (const Case& c : cases)
    {
        ImgFilterHSL filter(c.hue, c.saturation, c.lightness);
        // mTint is set after construction because the constructor takes only hue, saturation and
        // lightness.
        filter.mTint = c.tint;
        const uint32_t out = filter.FilterColor(c.in);
        EXPECT_EQ(out, c.out) << c.name << std::hex << " got " << out;
    }
}

TEST(ImgFilterBase, ApplyToImageChangesOnlyThePaletteOfAPalettizedImage)
{
    MemoryImage image;
    // Four indices make a 2x2 image, and the palette has all 256 entries. Entry 255 is set even
    // though no index uses it, to show whether the filter walks the whole palette.
    auto* indices = new uint8_t[4]{0, 1, 1, 0};
    auto* palette = new uint32_t[256]();
    palette[0] = 0xFF00FF00u;
    palette[1] = 0x80FFFFFFu;
    palette[255] = 0xFF0000FFu;
    image.SetPalettizedBits(indices, 2, 2, palette);
    ImgFilterColorBlend(Color(10, 20, 30, 255)).ApplyToImage(&image);
    ASSERT_TRUE(image.mPalette && image.mColorIndices);
    // The filter must not expand the palette into a pixel buffer.
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mPalette[0], 0xFF0A141Eu);
    EXPECT_EQ(image.mPalette[1], 0x800A141Eu);
    EXPECT_EQ(image.mPalette[255], 0xFF0A141Eu) << "all 256 entries";
    EXPECT_EQ(image.mColorIndices[1], 1);
}

TEST(ImgFilterBase, ApplyToImageWalksThePixelBufferOfALogicalSizeImage)
{
    MemoryImage image;
    const uint32_t pixels[4] = {0xFF000000u, 0x80000000u, 0x00FFFFFFu, 0xFF123456u};
    image.CopyBits(pixels, 2, 2, false);
    // The logical size, 16x16, differs from the 2x2 buffer the pixels live in.
    image.SetLogicalSize(16, 16);
    // The change count is taken before filtering so the test can tell that ApplyToImage marks the
    // image as changed.
    const int changes = image.mChangeCount;
    ImgFilterColorBlend(Color(1, 2, 3, 255)).ApplyToImage(&image);
    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(bits[0], 0xFF010203u);
    EXPECT_EQ(bits[1], 0x80010203u);
    EXPECT_EQ(bits[2], 0x00010203u);
    EXPECT_EQ(bits[3], 0xFF010203u);
    // The word after the four real pixels must still hold MemoryImage's guard word. This shows the
    // walk stopped at the 2x2 buffer and did not run on to the 16x16 logical size.
    EXPECT_EQ(bits[4], MemoryImage::kGuardWord);
    EXPECT_GT(image.mChangeCount, changes) << "bits changed";
}

TEST(ImgFilterBase, TheBaseChangesNothing)
{
    ImgFilterBase filter;
    // The base filter's FilterColor returns its input word unchanged, alpha included.
    EXPECT_EQ(filter.FilterColor(0x12345678u), 0x12345678u);
}

}
