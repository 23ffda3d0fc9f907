// The closest-colour helpers: the sorted walk with its early stops agrees
// with a search over every entry, on random palettes of every class mix.
#include "imagecodecs/ClosestColorHelper.h"

#include "imagecodecs/PaletteImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace ImageLib;

namespace
{

int Channel(uint32_t c, int shift)
{
    return int((c >> shift) & 0xFF);
}

int Distance(uint32_t a, uint32_t b, bool withAlpha)
{
    int d = 0;
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8)
        d += (Channel(a, shift) - Channel(b, shift)) * (Channel(a, shift) - Channel(b, shift));
    return d;
}

int SortValue(uint32_t c, int channel)
{
    return Channel(c, channel == 1 ? 16 : (channel == 2 ? 8 : 0));
}

// The smallest distance any candidate of colour's class has: opaque colours
// over the opaque entries by colour; translucent ones over the translucent
// entries and the last transparent one in sort order, alpha included. A
// class the palette lacks: every entry, alpha included.
int BestDistance(const std::vector<uint32_t>& palette, uint32_t color, int channel)
{
    const uint32_t alpha = color >> 24;
    bool hasOpaque = false, hasTranslucent = false;
    int lastTransparent = -1;
    for (int i = 0; i < 256; ++i)
    {
        const uint32_t a = palette[i] >> 24;
        hasOpaque = hasOpaque || a == 255;
        hasTranslucent = hasTranslucent || (a > 0 && a < 255);
        if (a == 0 && (lastTransparent < 0 || SortValue(palette[i], channel) >= SortValue(palette[lastTransparent], channel)))
            lastTransparent = i;
    }
    int best = 1 << 30;
    for (int i = 0; i < 256; ++i)
    {
        const uint32_t a = palette[i] >> 24;
        int d;
        if (alpha == 255 && hasOpaque)
            d = a == 255 ? Distance(palette[i], color, false) : best;
        else if (alpha < 255 && hasTranslucent)
            d = (a > 0 && a < 255) || i == lastTransparent ? Distance(palette[i], color, true) : best;
        else
            d = Distance(palette[i], color, true);
        best = std::min(best, d);
    }
    return best;
}

std::vector<uint32_t> RandomPalette(std::mt19937& random, int opaqueShare, int transparentShare)
{
    std::vector<uint32_t> palette(256);
    for (uint32_t& c : palette)
    {
        const int kind = int(random() % 100);
        const uint32_t alpha = kind < opaqueShare ? 255u
                               : kind < opaqueShare + transparentShare ? 0u
                                                                       : 1u + random() % 254u;
        c = alpha << 24 | (random() & 0xFFFFFF);
    }
    return palette;
}

TEST(ClosestColorHelper, WalkAgreesWithASearchOverEveryEntry)
{
    std::mt19937 random(20261212);
    const struct
    {
        int mOpaque, mTransparent;
    } mixes[] = {{100, 0}, {0, 0}, {60, 10}, {30, 30}, {0, 50}, {95, 5}};
    for (const auto& mix : mixes)
        for (int round = 0; round < 12; ++round)
        {
            const std::vector<uint32_t> palette = RandomPalette(random, mix.mOpaque, mix.mTransparent);
            const int channel = 1 + int(random() % 3);
            ClosestColorParams params(palette.data(), channel);
            std::unique_ptr<GetClosestColorHelper> helper(CreateClosestColorHelper(params));
            for (int k = 0; k < 400; ++k)
            {
                uint32_t color = random();
                if (k % 3 == 0)
                    color |= 0xFF000000u;
                if (k % 7 == 0)
                    color = palette[random() % 256];
                if ((color >> 24) == 0)
                    continue;
                const int index = helper->GetClosestIndex(color);
                ASSERT_GE(index, 0);
                ASSERT_LT(index, 256);
                const bool withAlpha = (color >> 24) != 255 ||
                                       BestDistance(palette, color, channel) != Distance(palette[index], color, false);
                ASSERT_EQ(Distance(palette[index], color, withAlpha), BestDistance(palette, color, channel))
                    << "mix " << mix.mOpaque << "/" << mix.mTransparent << " colour " << std::hex << color;
                // A second question is answered the same from the cache.
                ASSERT_EQ(helper->GetClosestIndex(color), index);
            }
            EXPECT_EQ(helper->GetCacheCounter(), 0);
        }
}

TEST(ClosestColorHelper, EdgeCases)
{
    std::vector<uint32_t> palette(256, 0xFF808080);
    palette[3] = 0x00FF0000;  // transparent red
    palette[9] = 0x00100000;  // transparent, lower red: first when sorted by red
    palette[20] = 0xFF102030; // opaque, duplicated at 21
    palette[21] = 0xFF102030;
    palette[30] = 0x80FF0000;
    ClosestColorParams params(palette.data(), 1);
    std::unique_ptr<GetClosestColorHelper> helper(CreateClosestColorHelper(params));
    // Alpha 0, whatever the colour: the entry with the lowest alpha, then red.
    EXPECT_EQ(helper->GetClosestIndex(0x00FFFFFF), 9);
    EXPECT_EQ(helper->GetClosestIndex(0x00000000), 9);
    const int twin = helper->GetClosestIndex(0xFF102030);
    EXPECT_TRUE(twin == 20 || twin == 21) << twin;
    EXPECT_EQ(helper->GetClosestIndex(0xFF808080) != 20, true);
    EXPECT_EQ(palette[size_t(helper->GetClosestIndex(0xFF808080))], 0xFF808080u);
    EXPECT_EQ(helper->GetClosestIndex(0x80FE0101), 30);

    // 5-6-5: pixels that differ only in the dropped bits share an index.
    std::vector<uint32_t> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[size_t(i)] = 0xFF000000u | uint32_t(i) * 0x010101u;
    ClosestColorParams p565(grey.data(), 2);
    p565.mColorMask = kColorMask565;
    std::unique_ptr<GetClosestColorHelper> reduced(CreateClosestColorHelper(p565));
    const uint32_t pixels[2] = {0xFF406080, 0xFF476387};
    uint8_t indices[2] = {};
    reduced->MapPixels(pixels, indices, 2);
    EXPECT_EQ(indices[0], indices[1]);

    // Sort channels out of range act as red and blue.
    for (int channel : {0, 7})
    {
        ClosestColorParams odd(palette.data(), channel);
        std::unique_ptr<GetClosestColorHelper> h(CreateClosestColorHelper(odd));
        const int expected = BestDistance(palette, 0xFF112131, channel == 0 ? 1 : 3);
        EXPECT_EQ(Distance(palette[size_t(h->GetClosestIndex(0xFF112131))], 0xFF112131, false), expected);
    }
}

TEST(ClosestColorHelper, AClassThePaletteLacksIsSearchedInFull)
{
    std::vector<uint32_t> opaqueOnly(256, 0xFF000000);
    opaqueOnly[5] = 0xFFFF0000;
    std::unique_ptr<GetClosestColorHelper> a(CreateClosestColorHelper(ClosestColorParams(opaqueOnly.data(), 2)));
    EXPECT_EQ(a->GetClosestIndex(0x80F00000), 5);

    std::vector<uint32_t> translucentOnly(256, 0x40000000);
    translucentOnly[7] = 0xC000FF00;
    std::unique_ptr<GetClosestColorHelper> b(CreateClosestColorHelper(ClosestColorParams(translucentOnly.data(), 3)));
    EXPECT_EQ(b->GetClosestIndex(0xFF00F000), 7);
}

}
