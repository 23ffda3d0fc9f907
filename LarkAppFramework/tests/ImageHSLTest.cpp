/*
 * Checks the integer HSL routines of ImageHSL in two ways: against HslModel, a separate
 * implementation of the same arithmetic, and against hand-traced golden pixels. The pixel-array
 * tests run ShiftPixelsHSL and SetPixelsHueSaturation over the 4102 colours from SampleColors and
 * compare each output word with the model. The image tests build a MemoryImage through ImageOf or
 * PalettizedImage. They check that palettized images change only their palette, that the logical
 * size survives, and that the guard word after the pixels stays. The last tests cover the
 * single-colour RGB, HSL and HSV conversions and RotateHueHSV.
 */
#include "graphics/ImageHSL.h"

#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Lark;

namespace
{

// An independent model of the integer shift, written from the algorithm as
// stated: hue in 1/1536 of a turn, six sectors with the channels taken from
// a table rather than a switch.
struct HslModel
{
    // Keeps a saturation or lightness sum in 0..255, which Shift needs for shifts such as -300 or
    // +255.
    static int Clamp(int v) { return std::min(255, std::max(0, v)); }

    static void Analyse(int r, int g, int b, int& h, int& s, int& l)
    {
        const int mx = std::max(r, std::max(g, b));
        const int mn = std::min(r, std::min(g, b));
        // Lightness is the floored midpoint of the extreme channels, so pure red (255, 0, 0) gives
        // 127, not 128.
        l = (mx + mn) >> 1;
        h = s = 0;
        // Greys have no hue or saturation, and returning here also avoids dividing by d = 0 below.
        if (mx == mn)
            return;
        const int d = mx - mn;
        const int sum = mx + mn;
        // Saturation is on a 256 scale and is not clamped here: pure red has d = 255 and sum =
        // 255, giving 255 * 256 / 255 = 256. The 258 split chooses between the dark and light
        // forms of the HSL formula.
        s = d * 256 / (sum < 258 ? sum : 512 - sum);
        int turn;
        // Each arm places the hue in one of six 256-wide sectors of a 1536-step turn, either
        // rising from a sector start or falling from the next one. Pure red takes the first arm:
        // (255 - 0) * 256 / 255 + 1280 = 1536.
        if (mx == r)
            turn = g == mn ? ((r - b) * 256) / d + 1280 : 256 - ((r - g) * 256) / d;
        else if (mx == g)
            turn = b == mn ? ((g - r) * 256) / d + 256 : 768 - ((g - b) * 256) / d;
        else
            turn = r == mn ? ((b - g) * 256) / d + 768 : 1280 - ((b - r) * 256) / d;
        // Dividing by 6 maps the turn onto 0..256, so pure red yields 256, which Shift folds back
        // to 0.
        h = turn / 6;
    }

    static uint32_t Build(int h2, int s2, int l2, uint32_t alpha)
    {
        // m2 and m1 are the high and low channel levels for this lightness and saturation; for s2
        // = 255 and l2 = 127 they come to 510 * 127 / 255 = 254 and 0.
        const int m2 = l2 < 128 ? (s2 + 255) * l2 / 255 : s2 + l2 - s2 * l2 / 255;
        const int m1 = 2 * l2 - m2;
        // sector is 0..5 for h2 in 0..255. f is the offset into the sector scaled by 6 and can
        // pass 255: h2 = 85 gives sector 1, start 42 and f = 258.
        const int sector = h2 * 6 / 256;
        const int f = (h2 - sector * 256 / 6) * 6;
        const double delta = f * (m2 - m1) / 255.0;
        // Because f may exceed 255, the ramp levels are clamped: with m1 = 0, m2 = 254 and f =
        // 258, delta is about 257, so up becomes 255 and down becomes 0.
        const int up = std::min(255, int(m1 + delta));
        const int down = std::max(0, int(m2 - delta));
        // Which level each of red, green, blue takes: 0 m1, 1 m2, 2 up, 3 down.
        static const int kTable[6][3] = {{1, 2, 0}, {3, 1, 0}, {0, 1, 2}, {0, 3, 1}, {2, 0, 1}, {1, 0, 3}};
        // kTable picks from these four levels; in sector 1 red takes down, green m2 and blue m1,
        // which turns pure red shifted by 85 into 0xFF00FE00.
        const int levels[4] = {m1, m2, up, down};
        return alpha | uint32_t(levels[kTable[sector][0]]) << 16 | uint32_t(levels[kTable[sector][1]]) << 8 |
               uint32_t(levels[kTable[sector][2]]);
    }

    // Works on one pixel in the same order ShiftPixelsHSL is expected to follow: analyse, add the
    // hue shift modulo 256, clamp the saturation and lightness sums, rebuild, and carry the alpha
    // byte across unchanged.
    static uint32_t Shift(uint32_t p, int hs, int ss, int ls)
    {
        int h, s, l;
        Analyse(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), h, s, l);
        // A negative shift is first raised by 256, so -1 adds 255 and -256 adds 0. Since h is at
        // most 256, one subtraction below is enough to bring h2 back into 0..255.
        int h2 = h + (hs < 0 ? hs + 256 : hs);
        if (h2 >= 256)
            h2 -= 256;
        return Build(h2, Clamp(s + ss), Clamp(l + ls), p & 0xFF000000u);
    }

    // Replaces hue and saturation with the given values and keeps the analysed lightness and the
    // source alpha.
    static uint32_t SetHueSat(uint32_t p, int hue, int sat)
    {
        int h, s, l;
        Analyse(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), h, s, l);
        return Build(hue, sat, l, p & 0xFF000000u);
    }
};

// Every 17th level of each channel, with a few alphas.
std::vector<uint32_t> SampleColors()
{
    std::vector<uint32_t> colors;
    const uint32_t alphas[] = {0xFF000000u, 0x80000000u, 0x00000000u};
    int n = 0;
    // 16 levels per channel (0, 17, ..., 255) give 4096 colours, with the alpha cycling through
    // opaque, half and zero. The six extras below add pure primaries and near-edge values, for
    // 4102 in all.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17)
                colors.push_back(alphas[n++ % 3] | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b));
    for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF010000u, 0xFFFEFF00u, 0xFF80FF7Fu})
        colors.push_back(c);
    return colors;
}

// Wraps a plain 32-bit pixel array of the given width and height in a MemoryImage through
// CopyBits.
std::unique_ptr<MemoryImage> ImageOf(const std::vector<uint32_t>& pixels, int width, int height)
{
    auto image = std::make_unique<MemoryImage>();
    image->CopyBits(pixels.data(), width, height, false);
    return image;
}

std::unique_ptr<MemoryImage> PalettizedImage(const std::vector<uint8_t>& indices, int width, int height,
                                             const std::vector<uint32_t>& palette)
{
    auto image = std::make_unique<MemoryImage>();
    // Indices and palette are copied into new[] arrays for SetPalettizedBits. The palette array
    // always has 256 value-initialised entries, so any entry past palette.size() reads as 0.
    auto* ownedIndices = new uint8_t[indices.size()];
    std::copy(indices.begin(), indices.end(), ownedIndices);
    auto* ownedPalette = new uint32_t[256]();
    std::copy(palette.begin(), palette.end(), ownedPalette);
    image->SetPalettizedBits(ownedIndices, width, height, ownedPalette);
    return image;
}

TEST(ImageHSL, ShiftMatchesTheModelOverAGridOfColoursAndShifts)
{
    const std::vector<uint32_t> colors = SampleColors();
    // Hue shifts cover both signs and the full-turn edges. The saturation and lightness shifts
    // include values such as -300 and 255 that push the sums out of 0..255 and so exercise the
    // clamp.
    const int shifts[][3] = {{0, 0, 0},     {1, 0, 0},     {-1, 0, 0},   {64, 0, 0},  {-64, 0, 0},
                             {128, 0, 0},   {255, 0, 0},   {-256, 0, 0}, {0, 40, 0},  {0, -300, 0},
                             {0, 0, 60},    {0, 0, -60},   {0, 255, 255}, {0, 0, -255}, {100, -50, 30},
                             {-200, 90, -20}};
    std::vector<uint32_t> out(colors.size());
    for (const auto& s : shifts)
    {
        ShiftPixelsHSL(out.data(), colors.data(), int64_t(colors.size()), s[0], s[1], s[2]);
        // ASSERT stops at the first mismatching pixel and prints the input colour in hex with the
        // shift that failed.
        for (size_t i = 0; i < colors.size(); ++i)
            ASSERT_EQ(out[i], HslModel::Shift(colors[i], s[0], s[1], s[2]))
                << std::hex << colors[i] << std::dec << " shift " << s[0] << "," << s[1] << "," << s[2];
    }
}

TEST(ImageHSL, ShiftGoldenCases)
{
    struct Case
    {
        const char* name;
        uint32_t in;
        int h, s, l;
        uint32_t out;
    };
    // For grey 0x80 the spread is zero, so any hue leaves it alone and lightness +16 gives 0x90.
    // Saturation -255 leaves 256 - 255 = 1, and both m1 and m2 then round to 0x7F.
    const Case cases[] = {
        // Lightness 127 and saturation 256 clamped to 255: not exact.
        {"red with no shift", 0xFFFF0000u, 0, 0, 0, 0xFFFE0000u},
        {"alpha kept", 0x40FF0000u, 0, 0, 0, 0x40FE0000u},
        {"grey under any hue", 0xFF808080u, 100, 0, 0, 0xFF808080u},
        {"grey moves with lightness", 0xFF808080u, 37, 0, 16, 0xFF909090u},
        {"lightness to white", 0xFF123456u, 0, 0, 255, 0xFFFFFFFFu},
        {"lightness to black", 0xFF123456u, 0, 0, -255, 0xFF000000u},
        {"a third of a turn: red to green", 0xFFFF0000u, 85, 0, 0, 0xFF00FE00u},
        {"saturation removed", 0xFFFF0000u, 0, -255, 0, 0xFF7F7F7Fu},
    };
    for (const Case& c : cases)
    {
        uint32_t out = 0;
        // Each case shifts a single pixel, so the count is 1.
        ShiftPixelsHSL(&out, &c.in, 1, c.h, c.s, c.l);
        EXPECT_EQ(out, c.out) << c.name << ": " << std::hex << out;
    }
}

TEST(ImageHSL, NegativeHueShiftEqualsItsTurnAround)
{
    const std::vector<uint32_t> colors = SampleColors();
    std::vector<uint32_t> minus(colors.size()), plus(colors.size());
    // Hues 1, 22, ..., 253 make 13 steps. A shift of -h must equal a shift of 256 - h exactly,
    // with the same saturation and lightness shifts applied.
    for (int h = 1; h <= 256; h += 21)
    {
        ShiftPixelsHSL(minus.data(), colors.data(), int64_t(colors.size()), -h, 10, -5);
        ShiftPixelsHSL(plus.data(), colors.data(), int64_t(colors.size()), 256 - h, 10, -5);
        EXPECT_EQ(minus, plus) << "hue " << -h;
    }
}

TEST(ImageHSL, ShiftInPlaceAndIntoTheSameArray)
{
    std::vector<uint32_t> pixels = SampleColors();
    std::vector<uint32_t> expected(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        expected[i] = HslModel::Shift(pixels[i], 30, 20, 10);
    // Source and destination are the same buffer, so each pixel must be read before its slot is
    // overwritten; expected was built earlier from the untouched values.
    ShiftPixelsHSL(pixels.data(), pixels.data(), int64_t(pixels.size()), 30, 20, 10);
    EXPECT_EQ(pixels, expected);
}

TEST(ImageHSL, SetHueSaturationKeepsLightness)
{
    const std::vector<uint32_t> colors = SampleColors();
    std::vector<uint32_t> out(colors.size());
    // The settings include both ends of each scale, and hue 255 reaches sector 1530 / 256 = 5 of
    // the table.
    const int settings[][2] = {{0, 0}, {0, 255}, {85, 128}, {200, 60}, {255, 255}};
    for (const auto& hs : settings)
    {
        SetPixelsHueSaturation(out.data(), colors.data(), int64_t(colors.size()), hs[0], hs[1]);
        for (size_t i = 0; i < colors.size(); ++i)
            ASSERT_EQ(out[i], HslModel::SetHueSat(colors[i], hs[0], hs[1]))
                << std::hex << colors[i] << std::dec << " hue " << hs[0] << " saturation " << hs[1];
    }
}

TEST(ImageHSL, PalettizedImageChangesOnlyItsPalette)
{
    // Opaque black fills every entry except three, one of them half-transparent; index 255 checks
    // that the last palette entry is reached.
    std::vector<uint32_t> palette(256, 0xFF000000u);
    palette[0] = 0xFFFF0000u;
    palette[1] = 0x8000FF00u;
    palette[255] = 0xFF123456u;
    const std::vector<uint8_t> indices = {0, 1, 255, 1, 0, 0};
    auto image = PalettizedImage(indices, 3, 2, palette);
    // The shift must change all 256 palette entries and leave the indices alone, with no direct
    // bits created.
    ShiftImageHSLInPlace(image.get(), 40, 0, 0);
    ASSERT_TRUE(image->mPalette && image->mColorIndices) << "still palettized";
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(image->mColorIndices.get(), image->mColorIndices.get() + 6), indices);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(image->mPalette[i], HslModel::Shift(palette[size_t(i)], 40, 0, 0)) << "entry " << i;

    // The second call stacks on the first, so entry 0 is expected from the shifted colour, not
    // from the original.
    SetImageHueSaturation(image.get(), 128, 200);
    EXPECT_EQ(image->mPalette[0], HslModel::SetHueSat(HslModel::Shift(palette[0], 40, 0, 0), 128, 200));
}

TEST(ImageHSL, InPlaceWalksThePixelBufferOfALogicalSizeImage)
{
    // 2 x 2 pixels drawn as 8 x 8: the walk stops at the fourth pixel and
    // the guard word after it stays.
    const std::vector<uint32_t> pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
    auto image = ImageOf(pixels, 2, 2);
    image->SetLogicalSize(8, 8);
    ShiftImageHSLInPlace(image.get(), 85, 0, 0);
    SetImageHueSaturation(image.get(), 10, 100);
    // Both calls change the same stored bits, so each pixel must equal the model shift followed by
    // the hue and saturation set.
    const uint32_t* bits = image->GetBits();
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(bits[i], HslModel::SetHueSat(HslModel::Shift(pixels[i], 85, 0, 0), 10, 100)) << i;
    EXPECT_EQ(bits[4], MemoryImage::kGuardWord);
    EXPECT_EQ(image->GetWidth(), 8);
}

TEST(ImageHSL, CopyKeepsThePixelSizeAndTheLogicalSize)
{
    const std::vector<uint32_t> pixels = {0xFFFF0000u, 0x7F00FF00u, 0xFF0000FFu, 0x00808080u, 0xFF102030u,
                                          0xFFFFFFFFu};
    auto source = ImageOf(pixels, 3, 2);
    source->SetLogicalSize(6, 4);
    // The copy must not alter the source, which is checked word for word at the end.
    std::unique_ptr<MemoryImage> copy(CopyImageShiftedHSL(source.get(), -20, 30, 5));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 6);
    EXPECT_EQ(copy->GetHeight(), 4);
    // The pixel size 3 x 2 is kept next to the logical 6 x 4, so the guard word sits at index 6 of
    // the copy.
    EXPECT_EQ(copy->GetPixelWidth(), 3);
    EXPECT_EQ(copy->GetPixelHeight(), 2);
    const uint32_t* bits = copy->GetBits();
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(bits[i], HslModel::Shift(pixels[i], -20, 30, 5)) << i;
    EXPECT_EQ(bits[6], MemoryImage::kGuardWord);
    EXPECT_EQ(std::vector<uint32_t>(source->GetBits(), source->GetBits() + 6), pixels) << "source unchanged";
}

TEST(ImageHSL, CopyOfAPalettizedImageIsPalettized)
{
    std::vector<uint32_t> palette(256, 0xFF000000u);
    palette[3] = 0xFFFF8000u;
    // The copy keeps the index data {3, 0, 3, 3}, and only the copy's palette entry 3 is expected
    // to change.
    auto source = PalettizedImage({3, 0, 3, 3}, 2, 2, palette);
    std::unique_ptr<MemoryImage> copy(CopyImageShiftedHSL(source.get(), 50, 0, 0));
    ASSERT_TRUE(copy->mPalette && copy->mColorIndices);
    EXPECT_EQ(copy->mColorIndices[0], 3);
    EXPECT_EQ(copy->mColorIndices[1], 0);
    EXPECT_EQ(copy->mPalette[3], HslModel::Shift(0xFFFF8000u, 50, 0, 0));
    EXPECT_EQ(source->mPalette[3], 0xFFFF8000u);
    EXPECT_EQ(copy->GetWidth(), 2);
}

TEST(ImageHSL, RGBToHSLClampsHueAndSaturation)
{
    struct Case
    {
        int r, g, b;
        int h, s, l;
    };
    // Pure red is 256 on both scales before the clamp.
    const Case cases[] = {{255, 0, 0, 255, 255, 127}, {0, 255, 0, 85, 255, 127}, {128, 128, 128, 0, 0, 128},
                          {0, 0, 0, 0, 0, 0},         {255, 255, 255, 0, 0, 255}};
    // The expected values are Analyse's numbers clamped to 255: pure green turns at 256 + 256 =
    // 512, and 512 / 6 gives hue 85.
    for (const Case& c : cases)
    {
        int h, s, l;
        RGBToHSL(c.r, c.g, c.b, h, s, l);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(l, c.l) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(ImageHSL, HSVConversions)
{
    struct Case
    {
        int r, g, b;
        int h, s, v;
    };
    // Hue here is in degrees, with saturation and value on a 0..100 scale. The inverse is given
    // hue + 720, two whole turns, to check that it wraps back.
    const Case cases[] = {{255, 0, 0, 0, 100, 100}, {0, 255, 0, 120, 100, 100}, {0, 0, 255, 240, 100, 100},
                          {255, 0, 255, 300, 100, 100}, {0, 0, 0, 0, 0, 0}, {255, 255, 255, 0, 0, 100}};
    for (const Case& c : cases)
    {
        int h, s, v;
        RGBToHSV(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(v, c.v);
        int r, g, b;
        HSVToRGB(c.h + 720, c.s, c.v, r, g, b);
        EXPECT_EQ(r, c.r) << "hue " << c.h;
        EXPECT_EQ(g, c.g) << "hue " << c.h;
        EXPECT_EQ(b, c.b) << "hue " << c.h;
    }
}

TEST(ImageHSL, RotateHueHSV)
{
    struct Case
    {
        const char* name;
        int r, g, b, turn;
        int outR, outG, outB;
    };
    // Grey and black have no hue to rotate and must come back unchanged, and a zero turn must
    // leave red as it is.
    const Case cases[] = {
        {"grey stays", 90, 90, 90, 100, 90, 90, 90},
        {"black stays", 0, 0, 0, 100, 0, 0, 0},
        {"red by 127", 255, 0, 0, 127, 0, 255, 246},
        {"red by 0", 255, 0, 0, 0, 255, 0, 0},
        {"negative turn wraps", 255, 0, 0, -43, 240, 0, 255},
    };
    for (const Case& c : cases)
    {
        int r = c.r, g = c.g, b = c.b;
        RotateHueHSV(r, g, b, c.turn);
        EXPECT_EQ(r, c.outR) << c.name;
        EXPECT_EQ(g, c.outG) << c.name;
        EXPECT_EQ(b, c.outB) << c.name;
    }
}

}
