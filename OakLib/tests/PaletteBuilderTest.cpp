#include "math/PaletteBuilder.h"
#include "math/Ratio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Lark;

TEST(PaletteBuilder, PaletteInOrderOfFirstAppearance)
{
    const uint32_t a = 0xFF102030, b = 0x00102030, c = 0xFFFFFFFF;
    // Runs of one value as well as single ones.
    const uint32_t pixels[] = {a, a, b, b, a, c};
    uint8_t indices[6] = {};
    uint32_t palette[256] = {};
    int count = -1;
    ASSERT_TRUE(BuildPaletteFromPixels(pixels, 3, 2, indices, palette, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(palette[0], a);
    EXPECT_EQ(palette[1], b); // same colour, other alpha: its own entry
    EXPECT_EQ(palette[2], c);
    EXPECT_EQ(std::vector<uint8_t>(indices, indices + 6), (std::vector<uint8_t>{0, 0, 1, 1, 0, 2}));
}

TEST(PaletteBuilder, AtMost256Colours)
{
    // Values in descending order, so every new one lands at the front of the
    // sorted lookup, and each repeated once to exercise the lookups.
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 256; ++i)
        pixels.push_back(0xFFFFFFFFu - i * 0x01010101u);
    for (uint32_t i = 0; i < 256; ++i)
        pixels.push_back(pixels[255 - i]);
    std::vector<uint8_t> indices(pixels.size());
    uint32_t palette[256];
    int count = 0;
    ASSERT_TRUE(BuildPaletteFromPixels(pixels.data(), 256, 2, indices.data(), palette, &count));
    EXPECT_EQ(count, 256);
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(palette[i], pixels[i]);
        EXPECT_EQ(indices[i], i);
        EXPECT_EQ(indices[256 + i], 255 - i);
    }

    pixels.push_back(0x12345678); // a 257th colour
    indices.resize(pixels.size());
    count = -7;
    EXPECT_FALSE(BuildPaletteFromPixels(pixels.data(), int(pixels.size()), 1, indices.data(), palette, &count));
    EXPECT_EQ(count, -7) << "the count is not written on failure";
}

TEST(PaletteBuilder, MatchesAPlainSearchOnMixedRunsAndRepeats)
{
    // 200 colours in runs of 1 to 8, drawn by a fixed generator: values
    // that share a slot of the builder's table of recent values take turns.
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 200; ++i)
        colours.push_back(i * 0x01000193u ^ 0xA5000000u);
    std::vector<uint32_t> pixels;
    uint32_t state = 12345;
    while (pixels.size() < 20000)
    {
        state = state * 1103515245u + 12345u;
        const uint32_t value = colours[(state >> 8) % colours.size()];
        for (uint32_t run = 1 + (state >> 24) % 8; run > 0; --run)
            pixels.push_back(value);
    }
    std::vector<uint8_t> indices(pixels.size());
    uint32_t palette[256];
    int count = 0;
    ASSERT_TRUE(BuildPaletteFromPixels(pixels.data(), int(pixels.size()), 1, indices.data(), palette, &count));
    std::vector<uint32_t> expected; // in order of first appearance
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        auto found = std::find(expected.begin(), expected.end(), pixels[i]);
        if (found == expected.end())
            found = expected.insert(expected.end(), pixels[i]);
        ASSERT_EQ(indices[i], found - expected.begin()) << "pixel " << i;
    }
    ASSERT_EQ(count, int(expected.size()));
    EXPECT_EQ(std::vector<uint32_t>(palette, palette + count), expected);
}

TEST(PaletteBuilder, EmptyImageHasNoColours)
{
    const int sizes[][2] = {{0, 5}, {5, 0}, {-1, 3}, {-2, -2}};
    for (const auto& s : sizes)
    {
        int count = -1;
        EXPECT_TRUE(BuildPaletteFromPixels(nullptr, s[0], s[1], nullptr, nullptr, &count));
        EXPECT_EQ(count, 0);
    }
    EXPECT_TRUE(BuildPaletteFromPixels(nullptr, 0, 0, nullptr, nullptr, nullptr));
}

TEST(Ratio, KeptInLowestTerms)
{
    Ratio fresh;
    EXPECT_EQ(fresh.mNumerator, 1);
    EXPECT_EQ(fresh.mDenominator, 1);

    struct Case
    {
        int32_t a, b, num, den;
    };
    const Case cases[] = {
        {4, 3, 4, 3},
        {8, 6, 4, 3},
        {-4, 6, -2, 3},
        {4, -6, -2, 3}, // Euclid's divisor takes the sign of the remainders
        {0, 7, 0, 1},
        {9, 0, 1, 0},
        {0, 0, 0, 1},
        {1920, 1080, 16, 9},
        {INT32_MIN, -1, INT32_MIN, 1}, // must not trap on the 32-bit overflow
    };
    for (const Case& c : cases)
    {
        Ratio r;
        r.Set(c.a, c.b);
        EXPECT_EQ(r.mNumerator, c.num) << c.a << "/" << c.b;
        EXPECT_EQ(r.mDenominator, c.den) << c.a << "/" << c.b;
    }
}
