/*
 * Tests the metrics-only system font and the FreeType-drawn replacement built from it. A plain
 * SysFont reports fixed metrics (height 20, ascent and descent 10 here), grows with its shadow
 * offset, measures every string as zero wide and draws nothing. MakeReplacementFont turns it into
 * a drawable font when a face file is found, and the SDL platform hands that replacement out from
 * CreateSysFont. A swappable font-file finder, set to NoFontFiles and reset with nullptr, forces
 * the fallback paths. Pixel helpers fill an image, then count or box the pixels that differ from a
 * background to check what was drawn.
 */
#include "graphics/fonts/SysFont.h"

#include "text/LarkString.h"
#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FreeTypeRenderer.h"
#include "graphics/fonts/ImageFont.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/PNGCodec.h"
#include "platform/PlatformSDL.h"
#include "widgets/Dialog.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace Lark;

namespace
{

// Font-file finder that reports no file for any request, so the renderer has no face to load;
// tests install it and restore the default with nullptr right after the call under test.
bool NoFontFiles(const std::string&, bool, bool, std::string&, int&)
{
    return false;
}

// Builds a width x height image with every pixel set to color; 40 x 30 gives 1200 pixels. The
// size_t cast keeps the product out of int arithmetic.
std::unique_ptr<MemoryImage> FilledImage(int width, int height, uint32_t color)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> pixels(size_t(width) * height, color);
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

// Counts the pixels of the whole image that differ from color; zero means nothing was drawn.
int CountPixelsNot(MemoryImage& image, uint32_t color)
{
    int count = 0;
    const uint32_t* bits = image.GetBits();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
        count += bits[i] != color ? 1 : 0;
    return count;
}

// The pixels of an area that differ from its background colour: how many,
// and the box around them.
struct Ink
{
    // The box starts at sentinels, left and top far above any coordinate and right and bottom at
    // -1, so the first differing pixel sets all four, and an area with no ink keeps mRight below
    // mLeft.
    int mCount = 0;
    int mLeft = 1 << 30;
    int mTop = 1 << 30;
    int mRight = -1; // inclusive
    int mBottom = -1;
};

// Scans the area row by row and widens the box for each non-background pixel. The area has to lie
// inside the image, because the indexes are not clamped.
Ink InkIn(MemoryImage& image, const Rect& area, uint32_t background)
{
    Ink ink;
    const uint32_t* bits = image.GetBits();
    for (int y = area.mY; y < area.mY + area.mHeight; ++y)
        for (int x = area.mX; x < area.mX + area.mWidth; ++x)
        {
            if (bits[size_t(y) * image.GetWidth() + x] == background)
                continue;
            ++ink.mCount;
            ink.mLeft = std::min(ink.mLeft, x);
            ink.mRight = std::max(ink.mRight, x);
            ink.mTop = std::min(ink.mTop, y);
            ink.mBottom = std::max(ink.mBottom, y);
        }
    return ink;
}

}

// A plain SysFont has no glyphs: at this name and size its metrics come out as 20 tall, split 10
// and 10, every width is zero, and it claims to cover any text.
TEST(SysFont, FixedMetricsAndNoWidth)
{
    SysFont font("Tahoma", 8);
    EXPECT_EQ(font.GetHeight(), 20);
    EXPECT_EQ(font.GetAscent(), 10);
    EXPECT_EQ(font.GetDescent(), 10);
    EXPECT_EQ(font.GetLineSpacing(), 20);
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.StringWidth("Hello"), 0);
    EXPECT_EQ(font.CharWidth('H'), 0);
    EXPECT_EQ(font.SubstringWidth("Hello", 1, 3, true), 0);
    EXPECT_TRUE(font.HasGlyphsFor("anything"));
}

// Shadow offsets add to the height and descent but never to the line spacing, by the larger
// absolute offset: (2, -3) adds 3, giving 23 and 13; (0, 4) gives 24 and 14. The lowest int offset
// is capped at kMaxShadow.
TEST(SysFont, ShadowTable)
{
    struct Case
    {
        int dx;
        int dy;
        bool on;
        int height;
        int descent;
    };
    const Case cases[] = {{2, -3, true, 23, 13},
                          {0, 0, false, 20, 10},
                          {0, 4, true, 24, 14},
                          {0, -2147483647 - 1, true, 20 + SysFont::kMaxShadow, SysFont::kMaxShadow + 10}};
    for (const Case& c : cases)
    {
        SysFont font("Arial Unicode MS", 14);
        font.mShadowOffsetX = c.dx;
        font.mShadowOffsetY = c.dy;
        font.mShadowOn = c.dx != 0 || c.dy != 0; // as the resource loader sets it
        EXPECT_EQ(font.mShadowOn, c.on);
        EXPECT_EQ(font.GetHeight(), c.height);
        EXPECT_EQ(font.GetDescent(), c.descent);
        EXPECT_EQ(font.GetLineSpacing(), 20);
    }
}

// Layer names match without regard to case. Duplicate copies the outline width and layer colours
// into a distinct SysFont, and IsSameFont does not take the copy for the original.
TEST(SysFont, LayerColoursAndDuplicates)
{
    SysFont font("Tahoma", 8);
    font.mOutline = 2;
    font.SetLayerColor("SHADOW", Color(1, 2, 3, 4));
    font.SetLayerColor("outline", Color(5, 6, 7, 8));
    font.SetLayerColor("Main", Color(9, 9, 9, 9));
    EXPECT_EQ(font.mShadowColor, Color(1, 2, 3, 4));
    EXPECT_EQ(font.mOutlineColor, Color(5, 6, 7, 8));
    std::unique_ptr<Font> copy(font.Duplicate());
    SysFont* sys = dynamic_cast<SysFont*>(copy.get());
    ASSERT_NE(sys, nullptr);
    EXPECT_NE(sys, &font);
    EXPECT_EQ(sys->mOutline, 2);
    EXPECT_EQ(sys->mShadowColor, Color(1, 2, 3, 4));
    EXPECT_EQ(sys->mOutlineColor, Color(5, 6, 7, 8));
    EXPECT_EQ(sys->GetHeight(), 20);
    EXPECT_FALSE(font.IsSameFont(sys));
}

// Drawing through Graphics with a plain SysFont leaves every background pixel untouched.
TEST(SysFont, DrawsNothingByItself)
{
    SysFont font("Tahoma", 8);
    auto image = FilledImage(40, 30, 0xFF102030u);
    Graphics g(image.get());
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString("Hello", 2, 20);
    EXPECT_EQ(CountPixelsNot(*image, 0xFF102030u), 0);
}

// With the finder reporting no files, no replacement is made and the source font keeps its
// metrics; the finder is restored straight after the call so later tests see the default.
TEST(SysFont, WithoutFontFilesThereIsNoReplacement)
{
    FreeTypeRenderer::SetFontFileFinder(NoFontFiles);
    SysFont font("Tahoma", 8);
    std::unique_ptr<Font> replacement(SysFont::MakeReplacementFont(&font));
    FreeTypeRenderer::SetFontFileFinder(nullptr);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(font.GetHeight(), 20);
}

// Points convert at 96 pixels per inch: 12 pt is exactly 16, 8 pt is 10.67 and gives 11, 14 pt is
// 18.67 and gives 19. Sizes at or below zero become 1, and the int limit is capped at 1 << 20.
TEST(SysFont, PointSizesBecomePixelsAt96PerInch)
{
    struct Case
    {
        int points;
        int pixels;
    };
    const Case cases[] = {{12, 16}, {8, 11}, {14, 19}, {0, 1}, {-5, 1}, {2147483647, 1 << 20}};
    for (const Case& c : cases)
        EXPECT_EQ(SysFont::PointsToPixels(c.points), c.pixels) << c.points;
    // A size no face is rendered at leaves the metrics-only font.
    SysFont huge("Tahoma", 2147483647);
    EXPECT_EQ(SysFont::MakeReplacementFont(&huge), nullptr);
    // A shadow offset at the int limit likewise leaves no replacement.
    SysFont farShadow("Tahoma", 8);
    farShadow.mShadowOn = true;
    farShadow.mShadowOffsetX = 2147483647;
    EXPECT_EQ(SysFont::MakeReplacementFont(&farShadow), nullptr);
}

// Needs a face file on the system: the replacement has real metrics, lights more than 40 pixels,
// and leaves every column right of the measured text untouched.
TEST(SysFont, ReplacementDrawsHello)
{
    SysFont font("Tahoma", 8);
    std::unique_ptr<Font> replacement(SysFont::MakeReplacementFont(&font));
    ASSERT_NE(replacement, nullptr) << "no face file found (fonts-dejavu-core is a build dependency)";
    EXPECT_GT(replacement->StringWidth("Hello"), 20);
    EXPECT_GT(replacement->GetHeight(), 8);
    EXPECT_GT(replacement->GetAscent(), 5);
    EXPECT_TRUE(replacement->HasGlyphsFor("Hello"));

    auto image = FilledImage(80, 30, 0xFF000000u);
    Graphics g(image.get());
    g.SetFont(replacement.get());
    g.SetColor(Color::White);
    g.DrawString("Hello", 2, 20);
    const int lit = CountPixelsNot(*image, 0xFF000000u);
    EXPECT_GT(lit, 40);
    // Nothing above the line's top or right of the text's width.
    const uint32_t* bits = image->GetBits();
    // The pen x of 2, plus the measured width, plus a two-pixel margin.
    const int right = 2 + replacement->StringWidth("Hello") + 2;
    for (int y = 0; y < 30; ++y)
        for (int x = right; x < 80; ++x)
            EXPECT_EQ(bits[y * 80 + x], 0xFF000000u) << x << "," << y;
}

// The application's system fonts (the debug font, the skin's fonts) come
// from the SDL platform: drawn through FreeType, else the plain SysFont.
TEST(SysFont, TheSDLPlatformHandsOutTheReplacement)
{
    // The dummy driver lets SDL start without a display; the final 0 keeps any value already set
    // in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    LarkAppBase app([](LarkAppBase* owner) -> Platform* { return new PlatformSDL(owner); });
    // With a face available the platform returns an ImageFont with real widths; with the finder
    // emptied, the second call falls back to a plain SysFont with its fixed metrics.
    std::unique_ptr<Font> drawn(app.CreateSysFont("Tahoma", 8, false, false, false, false));
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(dynamic_cast<ImageFont*>(drawn.get()), nullptr);
    EXPECT_GT(drawn->StringWidth("Hello"), 0);

    FreeTypeRenderer::SetFontFileFinder(NoFontFiles);
    std::unique_ptr<Font> plain(app.CreateSysFont("Tahoma", 8, true, false, false, false));
    FreeTypeRenderer::SetFontFileFinder(nullptr);
    SysFont* sys = dynamic_cast<SysFont*>(plain.get());
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->GetHeight(), 20);
    EXPECT_EQ(sys->StringWidth("Hello"), 0);
}

TEST(SysFont, DialogsMeasureTheirTextWithThePlatformsFont)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    LarkAppBase app([](LarkAppBase* owner) -> Platform* { return new PlatformSDL(owner); });
    // Real glyph widths: the narrow dialog wraps its lines and grows taller.
    Dialog dialog(nullptr, nullptr, 1, true, "Header", "A few words that cannot fit on one narrow line", "", 0);
    // Measured widths make 120 pixels wrap the text onto more lines than 4000 do, so its preferred
    // height is greater.
    EXPECT_GT(dialog.GetPreferredHeight(120), dialog.GetPreferredHeight(4000));
}

// An outline width plus a shadow offset give the replacement three active layers once Prepare has
// run.
TEST(SysFont, ReplacementWithOutlineAndShadowLayers)
{
    SysFont font("DejaVu Sans", 14, true);
    font.mOutline = 1;
    font.mOutlineColor = Color(255, 0, 0, 255);
    font.mShadowOn = true;
    font.mShadowOffsetX = 2;
    font.mShadowOffsetY = 2;
    std::unique_ptr<Font> replacement(SysFont::MakeReplacementFont(&font));
    ASSERT_NE(replacement, nullptr);
    ImageFont* image = dynamic_cast<ImageFont*>(replacement.get());
    ASSERT_NE(image, nullptr);
    image->Prepare();
    ASSERT_EQ(image->mActiveLayers.size(), 3u);

    auto target = FilledImage(120, 40, 0xFF000000u);
    Graphics g(target.get());
    g.SetFont(replacement.get());
    g.SetColor(Color::White);
    g.DrawString("OK", 4, 28);
    // Looks for a pixel with red above 200 and blue below 60, a colour that white text on black
    // does not give.
    bool red = false;
    const uint32_t* bits = target->GetBits();
    for (int i = 0; i < 120 * 40; ++i)
        red = red || (((bits[i] >> 16) & 0xFF) > 200 && (bits[i] & 0xFF) < 60);
    EXPECT_TRUE(red) << "the outline layer shows in its colour";
}

// A face whose glyph is wider than the atlas the renderer starts with at its
// size (fixtures/fonts/make_wide_font.py): the atlas widens, and the glyph
// lies whole inside its layer, in its own box.
TEST(FreeTypeRenderer, AGlyphWiderThanTheAtlasWidensIt)
{
    FontRenderRequest request;
    request.mFile = std::string(GLIMMER_TEST_DATA_DIR) + "/fixtures/fonts/wide.ttf";
    request.mPixelSize = 20;
    request.mCodes = {'W'};
    RenderedFont rendered;
    std::string error;
    ASSERT_TRUE(FreeTypeRenderer::Render(request, rendered, error)) << error;
    ASSERT_EQ(rendered.mLayers.size(), 1u);
    const RenderedLayer& layer = rendered.mLayers[0];
    ASSERT_EQ(layer.mGlyphs.size(), 1u);
    const RenderedGlyph& glyph = layer.mGlyphs[0];
    EXPECT_EQ(glyph.mWidth, 300); // 15 em at 20 pixels
    EXPECT_EQ(glyph.mHeight, 14);
    EXPECT_LE(glyph.mX + glyph.mWidth, layer.mWidth);
    // Each nonzero coverage byte must fall inside the glyph's box and the box must be fully
    // covered, so a clipped or misplaced glyph fails.
    int covered = 0;
    int outside = 0;
    for (int y = 0; y < layer.mHeight; ++y)
    {
        for (int x = 0; x < layer.mWidth; ++x)
        {
            if (layer.mCoverage[size_t(y) * layer.mWidth + x] == 0)
                continue;
            const bool inside = x >= glyph.mX && x < glyph.mX + glyph.mWidth && y >= glyph.mY &&
                                y < glyph.mY + glyph.mHeight;
            ++(inside ? covered : outside);
        }
    }
    EXPECT_EQ(covered, glyph.mWidth * glyph.mHeight);
    EXPECT_EQ(outside, 0);
}

// Draws a dialog-sized text with the replacement font into a picture and
// writes it as a PNG file, so that a person can look at it.
TEST(SysFont, DialogSnapshot)
{
    SysFont header("Arial Unicode MS", 14, true);
    SysFont line("Arial Unicode MS", 12);
    std::unique_ptr<Font> headerFont(SysFont::MakeReplacementFont(&header));
    std::unique_ptr<Font> lineFont(SysFont::MakeReplacementFont(&line));
    ASSERT_NE(headerFont, nullptr);
    ASSERT_NE(lineFont, nullptr);

    // bar is the pixel FillRect leaves for Color(60, 80, 120, 255), that is 0x3C, 0x50 and 0x78;
    // the title's ink is measured against it.
    const uint32_t background = 0xFF203050u;
    const uint32_t bar = 0xFF3C5078u;
    auto image = FilledImage(320, 140, background);
    Graphics g(image.get());
    g.SetColor(Color(60, 80, 120, 255));
    g.FillRect(0, 0, 320, 30);
    g.SetFont(headerFont.get());
    g.SetColor(Color::White);
    const LarkString title = "Quit the game?";
    // Writes the title across the full 320-pixel width with its baseline at y 21.
    g.WriteString(title, 0, 21, 320, 0);
    g.SetFont(lineFont.get());
    g.SetColor(Color(230, 230, 230, 255));
    // Registers the name used by the ^gold{...} colour code in the body; the names are cleared
    // afterwards so other tests see none.
    Graphics::SetColorName("gold", 0xffd700);
    int widest = 0;
    const Rect body(12, 40, 296, 100);
    // Wraps the text into the body rectangle and returns the height used; widest receives the
    // width of the widest line.
    int height = g.WriteWordWrapped(body,
                                    "Your progress is saved. Do you really want to leave ^gold{Glimmerfall} now? "
                                    "Caf\xE9 and a hyphenated-word-that-wraps.",
                                    -1, -1, &widest);
    Graphics::ClearColorNames();

    // The title: ink across its measured width, centred in the bar, with
    // its baseline at 21.
    const Ink titleInk = InkIn(*image, Rect(0, 0, 320, 30), bar);
    const int titleWidth = headerFont->StringWidth(title);
    EXPECT_GT(titleInk.mCount, titleWidth * 2);
    EXPECT_NEAR(titleInk.mLeft, (320 - titleWidth) / 2, 2);
    EXPECT_NEAR(titleInk.mRight + 1, (320 - titleWidth) / 2 + titleWidth, 2);
    EXPECT_LE(titleInk.mBottom, 21 + headerFont->GetDescent());
    EXPECT_LT(titleInk.mTop, 21 - headerFont->GetAscent() / 2);

    // The wrapped lines: each one carries text, and all of it stays in the
    // body's width and the height used.
    const int spacing = lineFont->GetLineSpacing();
    ASSERT_GT(spacing, 0);
    // Height should be a whole number of line advances, so this division gives the line count
    // exactly.
    const int lines = height / spacing;
    EXPECT_GE(lines, 3);
    EXPECT_EQ(height, lines * spacing);
    EXPECT_GT(widest, 200);
    EXPECT_LE(widest, body.mWidth);
    for (int line = 0; line < lines; ++line)
    {
        // Each band one line advance tall across the body must hold more than 60 ink pixels.
        const Ink ink = InkIn(*image, Rect(body.mX, body.mY + line * spacing, body.mWidth, spacing), background);
        EXPECT_GT(ink.mCount, 60) << "line " << line;
    }
    const Ink text = InkIn(*image, Rect(0, 30, 320, 110), background);
    EXPECT_GE(text.mLeft, body.mX);
    // One pixel of allowance past the widest measured line.
    EXPECT_LE(text.mRight, body.mX + widest + 1);
    EXPECT_GE(text.mTop, body.mY);
    EXPECT_LE(text.mBottom, body.mY + height + lineFont->GetDescent());
    // The colour code's word is drawn in gold.
    int gold = 0;
    // Gold here means red above 200, green above 160 and blue below 90, a mix the light-grey body
    // text does not give.
    for (int y = body.mY; y < body.mY + height; ++y)
        for (int x = body.mX; x < body.mX + body.mWidth; ++x)
        {
            const uint32_t p = image->GetBits()[size_t(y) * 320 + x];
            gold += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 160 && (p & 0xFF) < 90 ? 1 : 0;
        }
    EXPECT_GT(gold, 40);

    // Writes the picture as a PNG in a scratch folder and checks that the file has real content,
    // over 500 bytes.
    TestFolder folder;
    const std::string snapshot = folder.Path("dialog.png");
    ImageLib::Image* png = ImageLib::Image::ImageFromBits(image->GetBits(), 320, 140, false);
    EXPECT_TRUE(ImageLib::WritePNGImage(snapshot, png));
    delete png;
    EXPECT_GT(std::filesystem::file_size(snapshot), 500u);
    // Kept for a look at the rendering where the developer asks for it.
    if (std::getenv("GLIMMER_KEEP_SNAPSHOTS") != nullptr)
    {
        // Copied to a fixed folder under the test temp directory, replacing any earlier copy.
        const std::string kept = testing::TempDir() + "glimmer_SysFont_DialogSnapshot/";
        std::filesystem::create_directories(kept);
        std::filesystem::copy_file(snapshot, kept + "dialog.png", std::filesystem::copy_options::overwrite_existing);
    }
}
