/*
 * Exercises MemoryImage's software drawing by checking exact pixel words, with alpha in the top
 * byte. It covers rectangle fills and clears, aliased and anti-aliased lines, coverage spans,
 * normal and additive sprite blits, and drawing through a Graphics object. Each test builds small
 * images with Filled or FromPixels, draws, and reads back through PixelAt, Row or Changed. All
 * three index GetBits row by row, using the pixel width as the stride. Words are compared as Hex
 * strings so a failure prints them readably, and several tests check that the word just past the
 * last pixel still equals MemoryImage::kGuardWord.
 */
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Lark;

namespace
{

std::string Hex(uint32_t word)
{
    // Eight hex digits plus the terminating null fit easily in 16 chars; %08X keeps leading zeros,
    // so transparent words still compare as eight-digit strings.
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", word);
    return text;
}

// An image of width x height pixels, all of one word, not registered anywhere.
std::unique_ptr<MemoryImage> Filled(int width, int height, uint32_t word)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    // The product is taken in size_t so width * height is formed without int overflow.
    std::vector<uint32_t> pixels(size_t(width) * height, word);
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

std::unique_ptr<MemoryImage> FromPixels(int width, int height, const std::vector<uint32_t>& pixels)
{
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

uint32_t PixelAt(MemoryImage& image, int x, int y)
{
    // Row-major lookup with no bounds check, so callers must keep x and y inside the pixel size;
    // GetPixelWidth, not the logical width, is the stride.
    return image.GetBits()[size_t(y) * image.GetPixelWidth() + x];
}

std::vector<uint32_t> Row(MemoryImage& image, int y)
{
    std::vector<uint32_t> row;
    for (int x = 0; x < image.GetPixelWidth(); ++x)
        row.push_back(PixelAt(image, x, y));
    return row;
}

// The pixels that differ from the background, with their words.
std::vector<std::pair<std::pair<int, int>, uint32_t>> Changed(MemoryImage& image, uint32_t background)
{
    // Scans row by row, so the result is ordered by y then x; tests that need another order sort
    // it themselves.
    std::vector<std::pair<std::pair<int, int>, uint32_t>> changed;
    for (int y = 0; y < image.GetPixelHeight(); ++y)
        for (int x = 0; x < image.GetPixelWidth(); ++x)
            if (PixelAt(image, x, y) != background)
                changed.push_back({{x, y}, PixelAt(image, x, y)});
    return changed;
}

// One colour drawn over a background of one word, and the word it gives.
struct WordCase
{
    const char* name;
    uint32_t background;
    Color color;
    // 0 blends and 1 adds; the cases using 2 expect nothing to change.
    int drawMode;
    // The word expected inside the drawn area after one draw.
    uint32_t expected;
};

// Sprite of four pixels: opaque, transparent, half-transparent red, opaque green.
const std::vector<uint32_t> kSprite = {0xFF112233, 0x00445566, 0x80FF0000, 0xFF00FF00};

}

TEST(MemoryImageDraw, FillRectWords)
{
    // The blended cases match a weight of alpha/256. For 128 over opaque: red 0xFF*128/256 +
    // 0x20*128/256 = 127 + 16 = 0x8F, green 0x40 + (0x80-0x40)/2 = 0x60, blue 0x60/2 = 0x30.
    // Additive adds the colour scaled the same way and saturates: 0x20+0xF0 clips to 0xFF, and at
    // alpha 128 green is 0xF0/2 + 0x20 = 0x98. Out-of-range components end up clamped (300 gives
    // 0xFF, -5 gives 0).
    const WordCase cases[] = {
        {"opaque", 0xFF000000, Color(0x12, 0x34, 0x56, 255), 0, 0xFF123456},
        {"128 over opaque", 0xFF204060, Color(0xFF, 0x80, 0x00, 128), 0, 0xFF8F6030},
        {"128 over transparent", 0x00000000, Color(0xFF, 0x80, 0x00, 128), 0, 0x80FE7F00},
        {"128 over half", 0x80FFFFFF, Color(0, 0, 0, 128), 0, 0xBF555555},
        {"alpha 0 over transparent", 0x00000000, Color(1, 2, 3, 0), 0, 0x00000000},
        {"additive", 0xFF102030, Color(0x20, 0xF0, 0x10, 255), 1, 0xFF30FF40},
        {"additive 128", 0xFF102030, Color(0x20, 0xF0, 0x10, 128), 1, 0xFF209838},
        {"draw mode 2", 0xFF102030, Color(0x20, 0xF0, 0x10, 255), 2, 0xFF102030},
        {"out of range components", 0xFF000000, Color(300, -5, 0x10, 255), 0, 0xFFFF0010},
    };
    for (const WordCase& c : cases)
    {
        auto image = Filled(4, 3, c.background);
        // Rect(1, 1, 2, 2) covers pixels 1..2 on each axis, so the check at (3, 2) shows the far
        // edge is exclusive.
        image->FillRect(Rect(1, 1, 2, 2), c.color, c.drawMode);
        EXPECT_EQ(Hex(PixelAt(*image, 1, 1)), Hex(c.expected)) << c.name;
        EXPECT_EQ(Hex(PixelAt(*image, 2, 2)), Hex(c.expected)) << c.name;
        EXPECT_EQ(Hex(PixelAt(*image, 0, 0)), Hex(c.background)) << c.name;
        EXPECT_EQ(Hex(PixelAt(*image, 3, 2)), Hex(c.background)) << c.name;
    }
}

TEST(MemoryImageDraw, ClearRectAndOutOfBoundsRectangles)
{
    auto image = Filled(4, 3, 0xFF123456);
    image->ClearRect(Rect(2, 1, 10, 10)); // cut at the image's edge
    EXPECT_EQ(Row(*image, 0), (std::vector<uint32_t>{0xFF123456, 0xFF123456, 0xFF123456, 0xFF123456}));
    // The clear starts at row 1 and column 2, so row 0 keeps all four pixels and rows 1 and 2 lose
    // columns 2 and 3 to zero.
    EXPECT_EQ(Row(*image, 2), (std::vector<uint32_t>{0xFF123456, 0xFF123456, 0, 0}));
    // A rectangle larger than the image on every side is clipped to the whole image, and the fill
    // over cleared pixels gives 0xFF010203, so this colour is opaque.
    image->FillRect(Rect(-5, -5, 100, 100), Color(1, 2, 3), 0);
    EXPECT_EQ(Changed(*image, 0xFF010203).size(), 0u);
    // Index 12 is 4 * 3, the word just past the last pixel, which the oversized fill must not have
    // touched.
    const uint32_t guard = image->GetBits()[12];
    EXPECT_EQ(guard, MemoryImage::kGuardWord);
}

TEST(MemoryImageDraw, LineFromOriginToTenThreeHasElevenPixels)
{
    // Eleven pixels, one per x from 0 to 10, with y stepping at x = 2, 6 and 9; opaque white lands
    // as 0xFE because lines weight even alpha 255 as 255/256 (255 * 255 / 256 = 254).
    const std::vector<std::pair<std::pair<int, int>, uint32_t>> expected = {
        {{0, 0}, 0xFFFEFEFE}, {{1, 0}, 0xFFFEFEFE}, {{2, 1}, 0xFFFEFEFE}, {{3, 1}, 0xFFFEFEFE},
        {{4, 1}, 0xFFFEFEFE}, {{5, 1}, 0xFFFEFEFE}, {{6, 2}, 0xFFFEFEFE}, {{7, 2}, 0xFFFEFEFE},
        {{8, 2}, 0xFFFEFEFE}, {{9, 3}, 0xFFFEFEFE}, {{10, 3}, 0xFFFEFEFE}};
    // Drawing from either end must give the same pixels, so direction cannot change which pixel a
    // halfway point rounds to.
    for (bool reversed : {false, true})
    {
        auto image = Filled(12, 5, 0xFF000000);
        if (reversed)
            image->DrawLine(10, 3, 0, 0, Color::White, 0);
        else
            image->DrawLine(0, 0, 10, 3, Color::White, 0);
        std::vector<std::pair<std::pair<int, int>, uint32_t>> changed = Changed(*image, 0xFF000000);
        // Changed orders by row, so sorting by x lines the result up with expected, which has one
        // pixel per x.
        std::sort(changed.begin(), changed.end(),
                  [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
        EXPECT_EQ(changed, expected) << (reversed ? "reversed" : "forward");
    }
}

TEST(MemoryImageDraw, LineWords)
{
    // Translucent red over blue: red 255*128/256 = 0x7F, blue 0xFF*128/256 = 0x7F. Additive: red
    // 0xF0 + 0x40 clips to 0xFF, green becomes 0x40, blue 0x10 + 0x40 = 0x50.
    const WordCase cases[] = {
        {"opaque white rounds to 254", 0xFF000000, Color::White, 0, 0xFFFEFEFE},
        {"translucent red over blue", 0xFF0000FF, Color(255, 0, 0, 128), 0, 0xFF7F007F},
        {"additive saturates", 0xFFF00010, Color(0x40, 0x40, 0x40, 255), 1, 0xFFFF4050},
    };
    for (const WordCase& c : cases)
    {
        auto image = Filled(12, 5, c.background);
        image->DrawLine(0, 0, 10, 3, c.color, c.drawMode);
        auto changed = Changed(*image, c.background);
        // ASSERT ends the whole test on a wrong count, before the per-pixel checks.
        ASSERT_EQ(changed.size(), 11u) << c.name;
        for (const auto& pixel : changed)
            EXPECT_EQ(Hex(pixel.second), Hex(c.expected)) << c.name;
    }
    // Straight lines are fills: an additive one adds too.
    auto image = Filled(6, 3, 0xFF101010);
    // The horizontal additive line covers x = 1..4 inclusive and adds 0x102030 to 0x101010, giving
    // 0x203040; x = 5 stays.
    image->DrawLine(1, 1, 4, 1, Color(0x10, 0x20, 0x30), 1);
    // Unlike the diagonal lines, this vertical line at alpha 255 writes 0xFF102030 exactly,
    // without the 254 rounding.
    image->DrawLine(0, 0, 0, 2, Color(0x10, 0x20, 0x30), 0);
    EXPECT_EQ(Row(*image, 1), (std::vector<uint32_t>{0xFF102030, 0xFF203040, 0xFF203040, 0xFF203040, 0xFF203040,
                                                     0xFF101010}));
    EXPECT_EQ(Hex(PixelAt(*image, 0, 2)), "FF102030");
    // Draw mode 2 draws nothing.
    auto untouched = Filled(12, 5, 0xFF000000);
    untouched->DrawLine(0, 0, 10, 3, Color::White, 2);
    EXPECT_TRUE(Changed(*untouched, 0xFF000000).empty());
}

TEST(MemoryImageDraw, FractionalLinesReachTheirEndPoint)
{
    struct Case
    {
        double x1, y1, x2, y2;
        int lastX, lastY;
    };
    // Each case's last pixel is the truncated end point, kept inside the box spanned by the two
    // end points.
    const Case cases[] = {
        {0, 3.5, 10, 0.5, 10, 0},  // the minor coordinate would leave the end points' box
        {0.5, 0, 3.5, 10, 3, 10},  // the same, y-major
        {0.9, 0.2, 9.1, 2.9, 9, 2},
    };
    for (const Case& c : cases)
    {
        auto image = Filled(12, 12, 0xFF000000);
        image->DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, 0);
        EXPECT_EQ(Hex(PixelAt(*image, c.lastX, c.lastY)), "FFFEFEFE") << c.x1 << "," << c.y1;
        auto changed = Changed(*image, 0xFF000000);
        // One pixel per step of the major axis, from end to end.
        const bool xMajor = std::abs(int(c.y2 - c.y1)) < std::abs(int(c.x2 - c.x1));
        std::set<int> majors;
        for (const auto& pixel : changed)
            majors.insert(xMajor ? pixel.first.first : pixel.first.second);
        // A set drops repeats, so equal sizes mean no major coordinate received two pixels.
        EXPECT_EQ(majors.size(), changed.size());
        // The largest major coordinate must be the end point's, so the line neither stops short
        // nor runs past its end.
        EXPECT_EQ(*majors.rbegin(), xMajor ? c.lastX : c.lastY);
    }
}

TEST(MemoryImageDraw, AntiAliasedLineWords)
{
    auto image = Filled(6, 4, 0xFF000000);
    // Slope 1/2: pixels the path crosses exactly get 0xFE, and at odd x the coverage splits
    // between two rows as 0x7E and 0x7F; the end pixel (4, 2) gets only 0x7E.
    image->DrawLineAA(0, 0, 4, 2, Color::White, 0);
    const std::vector<std::pair<std::pair<int, int>, uint32_t>> expected = {
        {{0, 0}, 0xFFFEFEFE}, {{1, 0}, 0xFF7E7E7E}, {{1, 1}, 0xFF7F7F7F}, {{2, 1}, 0xFFFEFEFE},
        {{3, 1}, 0xFF7E7E7E}, {{3, 2}, 0xFF7F7F7F}, {{4, 2}, 0xFF7E7E7E}};
    auto changed = Changed(*image, 0xFF000000);
    // Checking the count first makes stray pixels beyond the seven listed fail too.
    EXPECT_EQ(changed.size(), expected.size());
    for (const auto& pixel : expected)
        EXPECT_EQ(Hex(PixelAt(*image, pixel.first.first, pixel.first.second)), Hex(pixel.second))
            << pixel.first.first << "," << pixel.first.second;

    // Additive anti-aliased lines add, weighted by coverage.
    auto additive = Filled(6, 4, 0xFF000000);
    // At full coverage, additive white over black reaches 0xFF rather than the blended 0xFE; half
    // coverage gives 0x7F.
    additive->DrawLineAA(0, 0, 4, 2, Color::White, 1);
    EXPECT_EQ(Hex(PixelAt(*additive, 0, 0)), "FFFFFFFF");
    EXPECT_EQ(Hex(PixelAt(*additive, 1, 0)), "FF7F7F7F");

    // Lines along the last row and column stay inside the image.
    auto edge = Filled(5, 5, 0xFF000000);
    edge->DrawLineAA(0, 4, 4, 3, Color::White, 0);
    edge->DrawLineAA(4, 0, 3, 4, Color::White, 0);
    // Index 25 is 5 * 5, the guard word after the last pixel.
    EXPECT_EQ(edge->GetBits()[25], MemoryImage::kGuardWord);
}

TEST(MemoryImageDraw, CoverageSpans)
{
    auto image = Filled(4, 2, 0xFF000000);
    // Coverage for a 4 x 1 box at the origin: none for columns 0 and 1, full for column 2, half
    // for column 3.
    const uint8_t coverage[4] = {0, 0, 255, 128};
    const ScanLineSpan spans[2] = {{0, 0, 4}, {1, 0, 4}}; // the second row lies outside the coverage box
    // Red at alpha 100 with full coverage gives 255 * 100 / 256 = 99 = 0x63, and half coverage
    // halves the weight to 0x31; zero coverage leaves black.
    image->FillScanLinesWithCoverage(spans, 2, Color(255, 0, 0, 100), 0, coverage, 0, 0, 4, 1);
    EXPECT_EQ(Row(*image, 0), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF630000, 0xFF310000}));
    EXPECT_EQ(Row(*image, 1), (std::vector<uint32_t>(4, 0xFF000000)));

    // Coverage is looked up at the span's own columns.
    auto offset = Filled(4, 1, 0xFF000000);
    // Row 0, starting at column 2, two pixels long: coverage must be read from columns 2 and 3,
    // giving the same words as the full-row span.
    const ScanLineSpan shifted = {0, 2, 2};
    offset->FillScanLinesWithCoverage(&shifted, 1, Color(255, 0, 0, 100), 0, coverage, 0, 0, 4, 1);
    EXPECT_EQ(Row(*offset, 0), (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFF630000, 0xFF310000}));
}

TEST(MemoryImageDraw, NormalBlitPaths)
{
    struct Case
    {
        const char* name;
        bool opaqueDestination; // alpha flags both false: the run-length path
        Color color;
        std::vector<uint32_t> expected;
    };
    // The opaque sprite pixel is copied, the transparent one leaves 0xFF000080, and half red
    // blends to 0x7F red and 0x40 blue. On a created image the transparent pixel stays 0, and
    // results carry the source's alpha. A colour other than white scales the components, so (255,
    // 0, 128) removes the green pixel's green entirely.
    const Case cases[] = {
        {"fast opaque path", true, Color::White, {0xFF112233, 0xFF000080, 0xFF7F0040, 0xFF00FF00}},
        {"compositing onto a created image", false, Color::White, {0xFF102132, 0x00000000, 0x80FE0000, 0xFF00FE00}},
        {"grey colour", true, Color(128, 128, 128, 255), {0xFF071018, 0xFF000080, 0xFF3F0040, 0xFF007F00}},
        {"other colour", true, Color(255, 0, 128, 255), {0xFF100019, 0xFF000080, 0xFF7F0040, 0xFF000000}},
    };
    for (const Case& c : cases)
    {
        auto sprite = FromPixels(4, 1, kSprite);
        // Either an opaque filled destination, or one from Create whose pixels, per the expected
        // words, start at 0.
        std::unique_ptr<MemoryImage> dest;
        if (c.opaqueDestination)
            dest = Filled(4, 1, 0xFF000080);
        else
        {
            dest.reset(new MemoryImage(nullptr));
            dest->Create(4, 1);
        }
        dest->Blt(sprite.get(), 0, 0, Rect(0, 0, 4, 1), c.color, 0);
        // Comparing string vectors shows every pixel of a failing case at once.
        std::vector<std::string> got, want;
        for (int x = 0; x < 4; ++x)
        {
            got.push_back(Hex(PixelAt(*dest, x, 0)));
            want.push_back(Hex(c.expected[size_t(x)]));
        }
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(MemoryImageDraw, FastPathSkipsAndCopiesLongRuns)
{
    // First 300 pixels transparent white, last 300 opaque blue: both runs are longer than the 255
    // a single run-length byte can count.
    std::vector<uint32_t> pixels(600, 0x00FFFFFF);
    std::fill(pixels.begin() + 300, pixels.end(), 0xFF0000FF);
    auto sprite = FromPixels(600, 1, pixels);
    auto dest = Filled(600, 1, 0xFF222222);
    // Source columns 10..599 land on destination 0..589. Columns 0..289 come from transparent
    // pixels and keep the background, 290..589 turn blue, and 590..599 lie beyond the blit.
    dest->Blt(sprite.get(), 0, 0, Rect(10, 0, 590, 1), Color::White, 0);
    for (int x = 0; x < 600; ++x)
        ASSERT_EQ(Hex(PixelAt(*dest, x, 0)), x < 290 ? "FF222222" : (x < 590 ? "FF0000FF" : "FF222222")) << x;
}

TEST(MemoryImageDraw, AdditiveBlits)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> source;
        Color color;
        std::vector<uint32_t> expected;
    };
    // With translucent pixels in the source, each add is weighted by alpha: 0x11 at alpha 255 adds
    // 0x10, the transparent pixel adds nothing, and half red adds 0x7F. Without them alpha is
    // ignored, so even the transparent 0x445566 adds in full (0xFF547596). A colour scales each
    // component, 255 acting as 255/256, so red 0x11 then adds 0x10 either way.
    const Case cases[] = {
        {"white, translucent source", {0xFF112233, 0x00445566, 0x80FF0000}, Color::White,
         {0xFF204162, 0xFF102030, 0xFF8F2030}},
        {"white, no translucent pixels", {0xFF112233, 0x00445566}, Color::White, {0xFF214263, 0xFF547596}},
        {"colour, translucent source", {0xFF112233, 0x80FF0000}, Color(255, 128, 0, 255),
         {0xFF203030, 0xFF8F2030}},
        {"colour, no translucent pixels", {0xFF112233, 0x00445566}, Color(255, 128, 0, 255),
         {0xFF203130, 0xFF534A30}},
    };
    for (const Case& c : cases)
    {
        const int width = int(c.source.size());
        auto sprite = FromPixels(width, 1, c.source);
        auto dest = Filled(width, 1, 0xFF102030);
        dest->Blt(sprite.get(), 0, 0, Rect(0, 0, width, 1), c.color, 1);
        std::vector<std::string> got, want;
        for (int x = 0; x < width; ++x)
        {
            got.push_back(Hex(PixelAt(*dest, x, 0)));
            want.push_back(Hex(c.expected[size_t(x)]));
        }
        EXPECT_EQ(got, want) << c.name;
    }
    // The destination's alpha stays.
    auto sprite = FromPixels(1, 1, {0xFF010101});
    auto dest = Filled(1, 1, 0x40101010);
    // The additive blit raises the colour by 0x010101 but keeps the destination's alpha 0x40.
    dest->Blt(sprite.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 1);
    EXPECT_EQ(Hex(PixelAt(*dest, 0, 0)), "40111111");
}

TEST(MemoryImageDraw, PalettizedSourceBlitsLikeItsPixels)
{
    auto plain = FromPixels(4, 1, kSprite);
    auto palettized = FromPixels(4, 1, kSprite);
    // Palettize succeeds on the four-colour sprite; blitting from either form must then give
    // identical words in both modes.
    ASSERT_TRUE(palettized->Palettize());
    for (int mode : {0, 1})
    {
        auto a = Filled(4, 1, 0xFF304050);
        auto b = Filled(4, 1, 0xFF304050);
        a->Blt(plain.get(), 0, 0, Rect(0, 0, 4, 1), Color(200, 100, 50, 200), mode);
        b->Blt(palettized.get(), 0, 0, Rect(0, 0, 4, 1), Color(200, 100, 50, 200), mode);
        EXPECT_EQ(Row(*a, 0), Row(*b, 0)) << "mode " << mode;
    }
    EXPECT_TRUE(palettized->mPalette != nullptr); // reading did not turn it back into 32 bits
}

TEST(MemoryImageDraw, BlitErrorsLeaveTheDestinationUnchanged)
{
    auto sprite = FromPixels(4, 1, kSprite);
    auto dest = Filled(4, 1, 0xFF304050);
    // A base Image with a size but no pixels, refused like null and like draw mode 2.
    Image notMemory;
    notMemory.mWidth = 4;
    notMemory.mHeight = 1;
    dest->Blt(&notMemory, 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
    dest->Blt(nullptr, 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
    dest->Blt(sprite.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 2);
    EXPECT_EQ(Row(*dest, 0), std::vector<uint32_t>(4, 0xFF304050));

    // Rectangles beyond either image are trimmed, never read or written outside.
    dest->Blt(sprite.get(), 2, 0, Rect(-1, -1, 10, 10), Color::White, 0); // lands on row 1: nothing
    EXPECT_EQ(Row(*dest, 0), std::vector<uint32_t>(4, 0xFF304050));
    // Trimming the source rectangle's x = -1 by one column moves the destination from 2 to 3, so
    // only the sprite's first pixel lands, in column 3.
    dest->Blt(sprite.get(), 2, 0, Rect(-1, 0, 10, 10), Color::White, 0);
    EXPECT_EQ(Row(*dest, 0), (std::vector<uint32_t>{0xFF304050, 0xFF304050, 0xFF304050, 0xFF112233}));
    // At x = -3 only sprite pixel 3 (opaque green) lands, on column 0; adding its green to 0x40
    // saturates to 0xFF.
    dest->Blt(sprite.get(), -3, 0, Rect(0, 0, 4, 1), Color::White, 1);
    EXPECT_EQ(Hex(PixelAt(*dest, 0, 0)), "FF30FF50");
}

TEST(MemoryImageDraw, GraphicsDrawsToTheLastRowAndColumn)
{
    MemoryImage image(nullptr);
    image.Create(7, 5);
    Graphics g(&image);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, 7, 5);
    EXPECT_TRUE(Changed(image, 0xFF0000FF).empty());
    g.SetColor(Color(255, 0, 0));
    g.DrawRect(0, 0, 6, 4); // the outline of the whole image
    // DrawRect(0, 0, 6, 4) reaches x = 6 and y = 4, so its width and height reach the far edge
    // inclusively, unlike FillRect(0, 0, 7, 5).
    for (int x = 0; x < 7; ++x)
    {
        EXPECT_EQ(Hex(PixelAt(image, x, 0)), "FFFF0000");
        EXPECT_EQ(Hex(PixelAt(image, x, 4)), "FFFF0000");
    }
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(Hex(PixelAt(image, 6, y)), "FFFF0000");
    g.SetColor(Color::White);
    g.DrawLine(-10, -10, 100, 100); // clipped to the diagonal
    EXPECT_EQ(Hex(PixelAt(image, 4, 4)), "FFFEFEFE");
    EXPECT_EQ(Hex(PixelAt(image, 0, 0)), "FFFEFEFE");
    // Index 35 is 7 * 5, the guard after the last pixel, which the clipped line must leave intact.
    EXPECT_EQ(image.GetBits()[35], MemoryImage::kGuardWord);
}
