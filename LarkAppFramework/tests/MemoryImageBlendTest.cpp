// The software blits and fills against plain per-pixel references written
// from their formulas, over random images: every alpha, palettized sources,
// odd widths, clipping and every state of the destination's alpha flags.
// Every pixel word is compared.
#include "graphics/MemoryImage.h"
#include "graphics/SoftwareBlendWide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Blends one channel, picked in place by mask m: the destination gets 256 - w parts and the source
// w parts out of 256, each product shifted down on its own. With d = s = 1 and w = 128 both terms
// round to 0, giving 0 where Sum gives 1.
uint32_t Split(uint32_t d, uint32_t s, uint32_t w, uint32_t m)
{
    return ((((d & m) * (256 - w)) >> 8) + (((s & m) * w) >> 8)) & m;
}

// Like Split, but adds the two products before a single shift, as the fill reference needs. For d
// = s = 1 and w = 128 it gives (128 + 128) >> 8 = 1.
uint32_t Sum(uint32_t d, uint32_t s, uint32_t w, uint32_t m)
{
    return (((d & m) * (256 - w) + (s & m) * w) >> 8) & m;
}

// Caps an additive channel sum at 255.
uint32_t Saturate(uint32_t v)
{
    return v > 255 ? 255 : v;
}

// Holds the result alpha of drawing a source alpha over a destination alpha, and the source's
// share w of each channel.
struct Weight
{
    uint32_t alpha; // A'
    uint32_t w;
};

// Computes A' = ad + (255 - ad) * as / 255 and w = as * 255 / A'. Over an opaque pixel (ad 255, as
// 128), A' is 255 and w is 128. Over a clear one (ad 0, as 128), A' is 128 and w is 255, so the
// source all but replaces it. Only ad = as = 0 gives A' = 0, and there w is set to 0 instead of
// dividing by zero.
Weight WeightOf(uint32_t ad, uint32_t as)
{
    const uint32_t a = ad + ((255 - ad) * as) / 255;
    return {a, a == 0 ? 0 : (as * 255) / a};
}

// One pixel of a normal blit. opaquePath: the blit is opaque white onto a
// destination flagged opaque, and this destination pixel is opaque.
uint32_t NormalBlitPixel(uint32_t d, uint32_t s, const Color& c, bool opaquePath)
{
    const uint32_t as = s >> 24, ad = d >> 24;
    const bool white = c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255 && c.mAlpha == 255;
    // Opaque white path: the alpha stays 255 and the channels blend by as directly, with as 0 and
    // 255 as exact shortcuts.
    if (white && opaquePath)
    {
        if (as == 0)
            return d;
        if (as == 255)
            return s;
        return 0xFF000000u | Split(d, s, as, 0xFF0000) | Split(d, s, as, 0xFF00) | Split(d, s, as, 0xFF);
    }
    // White over a destination not taken as opaque: the weight and the result alpha come from
    // WeightOf.
    if (white)
    {
        if (as == 0)
            return d;
        const Weight k = WeightOf(ad, as);
        if (k.alpha == 0)
            return d;
        return k.alpha << 24 | Split(d, s, k.w, 0xFF0000) | Split(d, s, k.w, 0xFF00) | Split(d, s, k.w, 0xFF);
    }
    // Tinted blits, including white at alpha below 255, never take the opaque path. The source
    // alpha is first scaled by the tint's alpha.
    const uint32_t ca = uint32_t(c.mAlpha), r = uint32_t(c.mRed), g = uint32_t(c.mGreen), b = uint32_t(c.mBlue);
    // When as * ca < 255, the scaled alpha as * ca / 255 would be 0, so the pixel is left alone;
    // for example as 1 with ca 200.
    if (as * ca < 255)
        return d;
    const Weight k = WeightOf(ad, as * ca / 255);
    const uint32_t w = k.w;
    // Green scales the source by g and w together in one product shifted by 16.
    const uint32_t green = ((((d & 0xFF00) * (256 - w)) >> 8) + (((s & 0xFF00) * g * w) >> 16)) & 0xFF00;
    // For a grey tint, red and blue are scaled by r in one multiply on the 0xFF00FF pair, then
    // blended by Split.
    if (r == g && g == b)
    {
        const uint32_t m = (((s & 0xFF00FF) * r) >> 8) & 0xFF00FF;
        return k.alpha << 24 | Split(d, m, w, 0xFF0000) | Split(d, m, w, 0xFF) | green;
    }
    // Otherwise blue and red are scaled on their own, red shifting after w and again after r, so
    // their rounding differs from the grey case. Blue is masked only when it is packed.
    const uint32_t blue = (((d & 0xFF) * (256 - w)) >> 8) + (((s & 0xFF) * b * w) >> 16);
    const uint32_t red = ((((d & 0xFF0000) * (256 - w)) >> 8) + (((((s & 0xFF0000) * w) >> 8) * r) >> 8)) & 0xFF0000;
    return k.alpha << 24 | red | green | (blue & 0xFF);
}

// Reference for additive blits. Each source channel, scaled by the tint and (for a translucent
// source) by its alpha, is added to the destination's and capped at 255. The destination alpha is
// kept.
uint32_t AdditiveBlitPixel(uint32_t d, uint32_t s, const Color& c, bool translucentSource)
{
    const uint32_t as = s >> 24, sr = (s >> 16) & 0xFF, sg = (s >> 8) & 0xFF, sb = s & 0xFF;
    const bool white = c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255 && c.mAlpha == 255;
    // The tint's channels premultiplied by its alpha.
    const uint32_t lr = uint32_t(c.mAlpha * c.mRed / 255), lg = uint32_t(c.mAlpha * c.mGreen / 255),
                   lb = uint32_t(c.mAlpha * c.mBlue / 255);
    uint32_t ar, ag, ab;
    // There is one formula for each combination of white tint and translucent source, each with
    // its own rounding. White over translucent: sr 200 at as 128 adds 100, so a destination red of
    // 200 saturates to 255. Without a translucent source, alpha is not consulted, so a pixel of
    // alpha 0 still adds its colour.
    if (white && translucentSource)
        ar = (sr * as) >> 8, ag = (sg * as) >> 8, ab = (sb * as) >> 8;
    else if (white)
        ar = sr, ag = sg, ab = sb;
    else if (translucentSource)
    {
        // Tinted and translucent: each channel applies the tint and the alpha in its own order and
        // with its own shifts, so the three channels round differently.
        ar = ((((lr * sr) & 0xFFFF) * as) >> 16) & 0xFF;
        ag = (as * (((s & 0xFF00) * lg) >> 8)) >> 16;
        ab = (as * ((lb * sb) >> 8)) >> 8;
    }
    else
        ar = (lr * sr) >> 8, ag = (lg * sg) >> 8, ab = (lb * sb) >> 8;
    return (d & 0xFF000000u) | Saturate(((d >> 16) & 0xFF) + ar) << 16 | Saturate(((d >> 8) & 0xFF) + ag) << 8 |
           Saturate((d & 0xFF) + ab);
}

// Reference for a normal fill. Alpha 255 replaces the word and 0 leaves it; anything else blends
// through WeightOf against the pixel's own alpha, with Sum's single rounding. Unlike a white blit,
// a fill has no opaque path.
uint32_t FillPixel(uint32_t d, const Color& c)
{
    const uint32_t s = c.ToInt(), as = uint32_t(c.mAlpha);
    if (as == 255)
        return s;
    if (as == 0)
        return d;
    const Weight k = WeightOf(d >> 24, as);
    return k.alpha << 24 | Sum(d, s, k.w, 0xFF0000) | Sum(d, s, k.w, 0xFF00) | Sum(d, s, k.w, 0xFF);
}

// FirstDifference and ReferenceBlit index rows by these sizes, so every image compared here must
// be built with them.
constexpr int kDestWidth = 41;
constexpr int kDestHeight = 29;
constexpr int kSourceWidth = 37;
constexpr int kSourceHeight = 23;

// Pixels whose alphas come in runs, as sprites have them, with every value
// turning up; palettizable keeps to fewer than 256 colours.
std::vector<uint32_t> RandomPixels(std::mt19937& random, int count, bool opaque, bool palettizable)
{
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(count));
    // Each run is 1 to 9 pixels long. Its alpha is 0 for kind 0, 255 for kind 1 or when opaque is
    // set, and any value otherwise.
    uint32_t run = 0, alpha = 255;
    for (uint32_t& p : pixels)
    {
        if (run == 0)
        {
            run = 1 + random() % 9;
            const uint32_t kind = random() % 4;
            alpha = opaque || kind == 1 ? 255 : (kind == 0 ? 0 : random() % 256);
            // Clearing the low two bits leaves 64 alphas besides 255; with the three rgb values
            // below, that is at most 195 colours.
            if (palettizable && alpha != 255)
                alpha &= 0xFC; // few enough colours for a palette
        }
        --run;
        const uint32_t rgb = palettizable ? (random() % 3) * 0x7F4020u : random() & 0xFFFFFF;
        p = alpha << 24 | rgb;
    }
    return pixels;
}

// Builds a source image from pixels through CopyBits; the vector stays with the caller as the
// reference's input.
std::unique_ptr<MemoryImage> MakeImage(int width, int height, const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

// How the destination's alpha flags came to be.
enum FlagState
{
    kScanned,     // scanned from its pixels
    kCreated,     // made by Create: both flags true
    kFixedOpaque, // SetAlphaFlags(false, false) whatever the pixels
    kStaleOpaque, // scanned opaque, then its pixels changed
};

const char* const kFlagNames[] = {"scanned", "created", "fixed opaque", "stale opaque"};

// kCreated starts from Create. The other states start from an all-opaque block, which is what
// leaves kStaleOpaque flagged opaque.
std::unique_ptr<MemoryImage> Destination(FlagState state, const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    if (state == kCreated)
        image->Create(kDestWidth, kDestHeight);
    else
        image->CopyBits(std::vector<uint32_t>(pixels.size(), 0xFF000000u).data(), kDestWidth, kDestHeight, true);
    // The real pixels go in afterwards and BitsChanged reports them, but only kScanned rescans, so
    // kCreated and kStaleOpaque keep the flags they started with.
    std::copy(pixels.begin(), pixels.end(), image->GetBits());
    image->BitsChanged();
    if (state == kScanned)
        image->UpdateAlphaFlags();
    if (state == kFixedOpaque)
        image->SetAlphaFlags(false, false);
    return image;
}

// Formats a word as eight upper-case hex digits for failure messages.
std::string Hex(uint32_t word)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", word);
    return text;
}

// The first pixel that differs, or "" when the images are equal.
std::string FirstDifference(const uint32_t* got, const std::vector<uint32_t>& want)
{
    // got must hold at least want.size() words. Index i maps to x = i % 41 and y = i / 41, so i =
    // 45 is pixel 4,1.
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
            return "pixel " + std::to_string(i % kDestWidth) + "," + std::to_string(i / kDestWidth) + ": got " +
                   Hex(got[i]) + ", want " + Hex(want[i]);
    return "";
}

struct Placement
{
    int x, y;
    Rect src;
};

Placement RandomPlacement(std::mt19937& random)
{
    // Source origins from -4 to 7 and sizes up to 44 by 30 reach past every edge of the 37 by 23
    // source. Destination positions from -15 to 44 and from -10 to 33 hang the blit off every side
    // of the 41 by 29 destination.
    const int sx = int(random() % 12) - 4, sy = int(random() % 12) - 4;
    const Rect src(sx, sy, 1 + int(random() % 44), 1 + int(random() % 30));
    return {int(random() % 60) - 15, int(random() % 44) - 10, src};
}

// Applies pixelFn (destination word, source word) over the clipped blit.
template <typename PixelFn>
std::vector<uint32_t> ReferenceBlit(std::vector<uint32_t> dest, const std::vector<uint32_t>& source,
                                    const Placement& p, PixelFn pixelFn)
{
    // Clips pixel by pixel: a pixel is drawn only when both its source and destination positions
    // lie inside their images. Blt's own clipping is thus compared against clipping done one pixel
    // at a time.
    for (int j = 0; j < p.src.mHeight; ++j)
        for (int i = 0; i < p.src.mWidth; ++i)
        {
            const int sx = p.src.mX + i, sy = p.src.mY + j, dx = p.x + i, dy = p.y + j;
            if (sx < 0 || sy < 0 || sx >= kSourceWidth || sy >= kSourceHeight || dx < 0 || dy < 0 ||
                dx >= kDestWidth || dy >= kDestHeight)
                continue;
            uint32_t& d = dest[size_t(dy) * kDestWidth + dx];
            d = pixelFn(d, source[size_t(sy) * kSourceWidth + sx]);
        }
    return dest;
}

// Runs check once with each set of row loops this processor has (the
// widest, AVX2, the callers' own), so every blit is checked through each.
template <typename Check> void ForEachRowLoopWidth(Check check)
{
    // This array is indexed by int(width), so the names follow the enum's order: narrow, AVX2,
    // AVX-512.
    const char* const names[] = {"narrow row loops", "AVX2 row loops", "AVX-512 row loops"};
    for (SoftwareBlendWide::Width width :
         {SoftwareBlendWide::Width::kAvx512, SoftwareBlendWide::Width::kAvx2, SoftwareBlendWide::Width::kNarrow})
    {
        // Widths wider than this processor offers are skipped.
        if (width > SoftwareBlendWide::Widest())
            continue;
        SCOPED_TRACE(names[int(width)]);
        // SetWidth returns the width in force. It is restored before the failure check, so later
        // tests see it even when this check stops early.
        const SoftwareBlendWide::Width previous = SoftwareBlendWide::SetWidth(width);
        check();
        SoftwareBlendWide::SetWidth(previous);
        // A fatal ASSERT inside check only leaves check, so the failure is looked for here to skip
        // the remaining widths.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Not Color::White: another file's static may not be made yet.
const Color kColors[] = {
    Color(255, 255, 255, 255), Color(128, 128, 128, 255), Color(90, 90, 90, 200), Color(255, 0, 128, 255),
    Color(200, 100, 50, 77), Color(255, 255, 255, 128),
};

}

static void CheckNormalBlitMatchesItsFormulas()
{
    std::mt19937 random(2028);
    // kColors covers white, an opaque and a translucent grey, an opaque and a translucent non-grey
    // tint, and white at alpha 128, which takes the tinted formulas. Across two source kinds, four
    // flag states, two destination kinds and three rounds, that makes 288 blits per row loop
    // width.
    for (bool palettized : {false, true})
        for (const Color& color : kColors)
            for (FlagState state : {kScanned, kCreated, kFixedOpaque, kStaleOpaque})
                for (bool opaqueDest : {true, false})
                    for (int round = 0; round < 3; ++round)
                    {
                        // The source has translucent pixels; the destination is fully opaque or
                        // mixed, as opaqueDest says.
                        const auto srcPixels = RandomPixels(random, kSourceWidth * kSourceHeight, false, palettized);
                        auto source = MakeImage(kSourceWidth, kSourceHeight, srcPixels);
                        if (palettized)
                        {
                            ASSERT_TRUE(source->Palettize());
                        }
                        const auto destPixels = RandomPixels(random, kDestWidth * kDestHeight, opaqueDest, false);
                        auto dest = Destination(state, destPixels);
                        // The reference follows the flags Destination actually left. It takes the
                        // opaque path only where they say opaque and the destination pixel's alpha
                        // is 255.
                        const bool flaggedOpaque = !dest->mHasTransparentPixels && !dest->mHasTranslucentPixels;
                        const Placement p = RandomPlacement(random);
                        const auto want = ReferenceBlit(destPixels, srcPixels, p, [&](uint32_t d, uint32_t s) {
                            return NormalBlitPixel(d, s, color, flaggedOpaque && (d >> 24) == 255);
                        });
                        dest->Blt(source.get(), p.x, p.y, p.src, color, DRAWMODE_NORMAL);
                        ASSERT_EQ(FirstDifference(dest->GetBits(), want), "")
                            << "colour " << Hex(color.ToInt()) << ", " << kFlagNames[state]
                            << (opaqueDest ? ", opaque" : ", mixed") << (palettized ? ", palettized" : "");
                    }
}

TEST(MemoryImageBlend, NormalBlitMatchesItsFormulas)
{
    ForEachRowLoopWidth([] {
        CheckNormalBlitMatchesItsFormulas();
    });
}

TEST(MemoryImageBlend, AdditiveBlitMatchesItsFormulas)
{
    std::mt19937 random(2029);
    for (bool palettized : {false, true})
        for (bool translucent : {true, false})
            for (const Color& color : kColors)
                for (int round = 0; round < 3; ++round)
                {
                    auto srcPixels = RandomPixels(random, kSourceWidth * kSourceHeight, false, palettized);
                    // Without translucency, every pixel that is not fully opaque is made alpha 0
                    // with its colour kept, so the source holds only opaque and clear pixels.
                    if (!translucent)
                        for (uint32_t& s : srcPixels)
                            s = (s >> 24) == 255 ? s : s & 0xFFFFFF;
                    auto source = MakeImage(kSourceWidth, kSourceHeight, srcPixels);
                    if (palettized)
                    {
                        ASSERT_TRUE(source->Palettize());
                    }
                    const auto destPixels = RandomPixels(random, kDestWidth * kDestHeight, false, false);
                    // The additive reference ignores the destination's alpha flags, so only
                    // scanned destinations are tried.
                    auto dest = Destination(kScanned, destPixels);
                    const Placement p = RandomPlacement(random);
                    const auto want = ReferenceBlit(destPixels, srcPixels, p, [&](uint32_t d, uint32_t s) {
                        return AdditiveBlitPixel(d, s, color, translucent);
                    });
                    dest->Blt(source.get(), p.x, p.y, p.src, color, DRAWMODE_ADDITIVE);
                    ASSERT_EQ(FirstDifference(dest->GetBits(), want), "")
                        << "colour " << Hex(color.ToInt()) << (translucent ? ", translucent" : ", no translucent")
                        << (palettized ? ", palettized" : "");
                }
}

TEST(MemoryImageBlend, FillMatchesItsFormulaForEveryAlpha)
{
    std::mt19937 random(2030);
    // Every alpha from 0 to 255 is tried with both scanned and created flags. Even alphas fill
    // over opaque destinations and odd ones over mixed destinations.
    for (uint32_t alpha = 0; alpha < 256; ++alpha)
        for (FlagState state : {kScanned, kCreated})
        {
            const auto destPixels = RandomPixels(random, kDestWidth * kDestHeight, alpha % 2 == 0, false);
            auto dest = Destination(state, destPixels);
            const Color color(int(random() % 256), int(random() % 256), int(random() % 256), int(alpha));
            // The rectangle may start at -10 and -8, be empty, or run past the far edges. The
            // loops below clip it to the image, so a width or height of 0 leaves want unchanged.
            const Rect rect(int(random() % 50) - 10, int(random() % 36) - 8, int(random() % 50), int(random() % 36));
            std::vector<uint32_t> want = destPixels;
            for (int y = std::max(rect.mY, 0); y < std::min(rect.mY + rect.mHeight, kDestHeight); ++y)
                for (int x = std::max(rect.mX, 0); x < std::min(rect.mX + rect.mWidth, kDestWidth); ++x)
                    want[size_t(y) * kDestWidth + x] = FillPixel(want[size_t(y) * kDestWidth + x], color);
            dest->FillRect(rect, color, DRAWMODE_NORMAL);
            ASSERT_EQ(FirstDifference(dest->GetBits(), want), "") << "alpha " << alpha << ", " << kFlagNames[state];
        }
}

// Flags that say "opaque" pick the opaque path only for the destination
// pixels that are opaque: the others come out as the general path makes
// them, whatever the flags say.
static void CheckStaleFlagsNeverChangeTheResultOfPixelsTheyMisdescribe()
{
    const std::vector<uint32_t> sprite = {0xFF112233, 0x80FF8040, 0xFF445566, 0x00FFFFFF, 0x01FFFFFF};
    const std::vector<uint32_t> opaque(5, 0xFF000080);
    const std::vector<uint32_t> translucent = {0x80000080, 0x80000080, 0x40202020, 0x80000080, 0xFE102030};
    const std::vector<uint32_t> transparent(5, 0);
    const std::vector<uint32_t> mixed = {0xFF000080, 0x80000080, 0x00000000, 0xFF102030, 0x01020304};
    struct Case
    {
        FlagState state;
        const std::vector<uint32_t>* contents;
        bool opaquePath; // opaque destination pixels take the opaque path
    };
    // opaquePath is true where the flags claim opaque: a scan only of truly opaque contents, never
    // Create, and always the fixed and stale states. Even then only alpha-255 pixels take it. In
    // mixed, pixel 2 has alpha 0 under 0xFF445566, so it must come out 0xFF435465 through
    // WeightOf(0, 255), where the opaque path would give 0xFF445566.
    const Case cases[] = {
        {kScanned, &opaque, true},          {kScanned, &translucent, false},
        {kScanned, &transparent, false},    {kScanned, &mixed, false},
        {kCreated, &opaque, false},         {kCreated, &translucent, false},
        {kCreated, &transparent, false},    {kCreated, &mixed, false},
        {kFixedOpaque, &opaque, true},      {kFixedOpaque, &translucent, true},
        {kFixedOpaque, &transparent, true}, {kFixedOpaque, &mixed, true},
        {kStaleOpaque, &opaque, true},      {kStaleOpaque, &translucent, true},
        {kStaleOpaque, &transparent, true}, {kStaleOpaque, &mixed, true},
    };
    auto source = MakeImage(5, 1, sprite);
    for (const Case& c : cases)
    {
        std::unique_ptr<MemoryImage> dest(new MemoryImage(nullptr));
        // The 5 by 1 destination is built the same way Destination builds each state.
        if (c.state == kCreated)
            dest->Create(5, 1);
        else
            dest->CopyBits(opaque.data(), 5, 1, true);
        std::copy(c.contents->begin(), c.contents->end(), dest->GetBits());
        dest->BitsChanged();
        if (c.state == kScanned)
            dest->UpdateAlphaFlags();
        if (c.state == kFixedOpaque)
            dest->SetAlphaFlags(false, false);
        dest->Blt(source.get(), 0, 0, Rect(0, 0, 5, 1), Color::White, DRAWMODE_NORMAL);
        std::vector<std::string> got, want;
        for (size_t x = 0; x < 5; ++x)
        {
            const uint32_t d = (*c.contents)[x];
            got.push_back(Hex(dest->GetBits()[x]));
            want.push_back(Hex(NormalBlitPixel(d, sprite[x], Color::White, c.opaquePath && (d >> 24) == 255)));
        }
        EXPECT_EQ(got, want) << kFlagNames[c.state] << ", contents " << Hex((*c.contents)[1]);
    }
}

TEST(MemoryImageBlend, StaleFlagsNeverChangeTheResultOfPixelsTheyMisdescribe)
{
    ForEachRowLoopWidth([] {
        CheckStaleFlagsNeverChangeTheResultOfPixelsTheyMisdescribe();
    });
}

// Every row width from 1 to 40 at each alignment of the destination, with
// alphas drawn pixel by pixel (no runs): the four-pixel blocks, the rows'
// first and last pixels and the rows of a glyph's width. opaqueSprite: the
// source opaque throughout over destinations of every alpha, the blocks
// that take an opaque source whole.
static void CheckEveryRowWidthAndAlignmentMatchesTheFormulas(bool opaqueSprite)
{
    std::mt19937 random(2031);
    const Color colours[] = {Color(255, 255, 255, 255), Color(250, 225, 160, 255), Color(77, 77, 77, 140),
                             Color(10, 200, 255, 201)};
    for (int width = 1; width <= 40; ++width)
        for (int x = 0; x < 4; ++x)
            for (const Color& colour : colours)
                for (FlagState state : {kScanned, kCreated, kStaleOpaque})
                {
                    // Palettizing alternates with width + x, so each width is tried both ways
                    // across the four offsets.
                    const bool palettized = (width + x) % 2 == 0;
                    std::vector<uint32_t> srcPixels(size_t(kSourceWidth) * kSourceHeight);
                    for (uint32_t& p : srcPixels)
                    {
                        const uint32_t kind = random() % 4;
                        const uint32_t alpha = opaqueSprite || kind == 1 ? 255 : (kind == 0 ? 0 : random() % 256);
                        // A palettized source is white, with alphas cut to multiples of 16 plus
                        // 255, which is at most 17 colours.
                        p = (palettized && alpha != 255 ? alpha & 0xF0 : alpha) << 24 |
                            (palettized ? 0xFFFFFF : random() & 0xFFFFFF);
                    }
                    auto source = MakeImage(kSourceWidth, kSourceHeight, srcPixels);
                    if (palettized)
                    {
                        ASSERT_TRUE(source->Palettize());
                    }
                    // Translucent sprites go over opaque destinations, and opaque sprites over
                    // mixed ones.
                    auto destPixels = RandomPixels(random, kDestWidth * kDestHeight, !opaqueSprite, false);
                    if (state == kStaleOpaque)
                        for (size_t i = 0; i < destPixels.size(); i += 7)
                            destPixels[i] &= 0x80FFFFFF; // translucent after the scan
                    auto dest = Destination(state, destPixels);
                    const bool flaggedOpaque = !dest->mHasTransparentPixels && !dest->mHasTranslucentPixels;
                    // Source columns 1 to width and rows 1 to 20 are drawn at x and row 2. Past
                    // width 36 the source's right edge clips, so width 40 draws only 36 columns.
                    const Placement p = {x, 2, Rect(1, 1, width, 20)};
                    const auto want = ReferenceBlit(destPixels, srcPixels, p, [&](uint32_t d, uint32_t s) {
                        return NormalBlitPixel(d, s, colour, flaggedOpaque && (d >> 24) == 255);
                    });
                    dest->Blt(source.get(), p.x, p.y, p.src, colour, DRAWMODE_NORMAL);
                    ASSERT_EQ(FirstDifference(dest->GetBits(), want), "")
                        << "width " << width << ", x " << x << ", colour " << Hex(colour.ToInt()) << ", "
                        << kFlagNames[state] << (palettized ? ", palettized" : "")
                        << (opaqueSprite ? ", opaque sprite" : "");
                }
}

TEST(MemoryImageBlend, EveryRowWidthAndAlignmentMatchesTheFormulas)
{
    ForEachRowLoopWidth([] {
        for (bool opaqueSprite : {false, true})
            CheckEveryRowWidthAndAlignmentMatchesTheFormulas(opaqueSprite);
    });
}

// Rows as long as a sprite's, at every offset from a cache line, whose
// blocks of eight are each opaque, transparent or mixed, so that the wide
// loops' whole blocks meet both their common case and the others, and
// their first and last blocks every length.
TEST(MemoryImageBlend, LongRowsOfEveryBlockMixMatchTheFormulas)
{
    // kWidth leaves room for kLongest at offsets up to 15 (200 + 15 = 215, within 232), which the
    // unclipped reference loop below relies on.
    constexpr int kWidth = 232, kHeight = 4, kLongest = 200;
    std::mt19937 random(2033);
    // random is shared across row loop widths, so each width sees different pixels.
    ForEachRowLoopWidth([&] {
        for (int width : {32, 33, 47, 48, 63, 64, 65, 96, 111, 130, kLongest})
            for (int x = 0; x < 16; ++x)
                for (FlagState state : {kScanned, kCreated, kStaleOpaque})
                {
                    std::vector<uint32_t> srcPixels(size_t(kLongest) * kHeight);
                    for (size_t block = 0; block < srcPixels.size(); block += 8)
                    {
                        const uint32_t kind = random() % 4; // mostly opaque
                        for (size_t k = block; k < block + 8; ++k)
                        {
                            // Kinds 2 and 3 make half the blocks opaque; kind 0 makes a clear
                            // block and kind 1 gives each pixel any alpha.
                            const uint32_t alpha = kind == 0 ? 0 : (kind == 1 ? random() % 256 : 255);
                            srcPixels[k] = alpha << 24 | (random() & 0xFFFFFF);
                        }
                    }
                    auto source = MakeImage(kLongest, kHeight, srcPixels);
                    std::vector<uint32_t> destPixels(size_t(kWidth) * kHeight);
                    for (uint32_t& d : destPixels)
                        d = (state == kCreated && random() % 3 == 0 ? random() : 0xFF000000u | random());
                    if (state == kStaleOpaque)
                        for (size_t i = 0; i < destPixels.size(); i += 13)
                            destPixels[i] &= 0x80FFFFFF; // translucent after the scan
                    std::unique_ptr<MemoryImage> dest(new MemoryImage(nullptr));
                    if (state == kCreated)
                        dest->Create(kWidth, kHeight);
                    else
                        dest->CopyBits(std::vector<uint32_t>(destPixels.size(), 0xFF000000u).data(), kWidth, kHeight,
                                       true);
                    std::copy(destPixels.begin(), destPixels.end(), dest->GetBits());
                    dest->BitsChanged();
                    if (state == kScanned)
                        dest->UpdateAlphaFlags();
                    const bool flaggedOpaque = !dest->mHasTransparentPixels && !dest->mHasTranslucentPixels;
                    std::vector<uint32_t> want = destPixels;
                    for (int j = 0; j < kHeight; ++j)
                        for (int i = 0; i < width; ++i)
                        {
                            uint32_t& d = want[size_t(j) * kWidth + x + i];
                            d = NormalBlitPixel(d, srcPixels[size_t(j) * kLongest + i], Color::White,
                                                flaggedOpaque && (d >> 24) == 255);
                        }
                    dest->Blt(source.get(), x, 0, Rect(0, 0, width, kHeight), Color(255, 255, 255, 255),
                              DRAWMODE_NORMAL);
                    const uint32_t* got = dest->GetBits();
                    // std::mismatch walks want against got, so got must hold want.size() words.
                    // The message turns the index into x,y using kWidth.
                    const auto mismatch = std::mismatch(want.begin(), want.end(), got);
                    ASSERT_TRUE(mismatch.first == want.end())
                        << "width " << width << ", x " << x << ", " << kFlagNames[state] << ": pixel "
                        << (mismatch.first - want.begin()) % kWidth << "," << (mismatch.first - want.begin()) / kWidth
                        << " got " << Hex(*mismatch.second) << ", want " << Hex(*mismatch.first);
                }
    });
}

// A translucent source keeps what it adds between blits; changing its
// pixels, or palettizing it, gives the next blit the new picture.
TEST(MemoryImageBlend, AdditiveBlitFollowsTheSourcesChanges)
{
    std::mt19937 random(2032);
    // The source is palettizable so that the last step can palettize it.
    auto srcPixels = RandomPixels(random, kSourceWidth * kSourceHeight, false, true);
    auto source = MakeImage(kSourceWidth, kSourceHeight, srcPixels);
    const auto destPixels = RandomPixels(random, kDestWidth * kDestHeight, true, false);
    const Placement p = {3, 2, Rect(0, 0, kSourceWidth, kSourceHeight)};
    enum Step
    {
        kFirst,
        kAgain,
        kChanged,
        kPalettized
    };
    const char* const names[] = {"first", "again", "changed", "palettized"};
    // The second step repeats the first unchanged, so whatever the source keeps from the first
    // blit must give the same result.
    for (Step step : {kFirst, kAgain, kChanged, kPalettized})
    {
        if (step == kChanged)
        {
            // Inverting the colour keeps each alpha and maps the three palette colours to three
            // others, so Palettize can still succeed. srcPixels changes too, so the reference
            // follows the new picture.
            for (uint32_t& s : srcPixels)
                s = (s & 0xFF000000u) | (~s & 0xFFFFFF);
            std::copy(srcPixels.begin(), srcPixels.end(), source->GetBits());
            source->BitsChanged();
        }
        if (step == kPalettized)
        {
            ASSERT_TRUE(source->Palettize());
        }
        // The destination is rebuilt at each step, so every blit starts from the same pixels and
        // only the source differs. Placed at 3,2, the whole 37 by 23 source fits inside the
        // destination.
        auto dest = Destination(kScanned, destPixels);
        const auto want = ReferenceBlit(destPixels, srcPixels, p, [&](uint32_t d, uint32_t s) {
            return AdditiveBlitPixel(d, s, Color(255, 255, 255, 255), true);
        });
        dest->Blt(source.get(), p.x, p.y, p.src, Color(255, 255, 255, 255), DRAWMODE_ADDITIVE);
        ASSERT_EQ(FirstDifference(dest->GetBits(), want), "") << names[step];
    }
}
