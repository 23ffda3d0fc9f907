/*
 * Tests bitmap fonts loaded from descriptor files: metrics and measuring with kerning, scaling,
 * tags and layer switches, glyph lookup, shared font data, drawing, fallback and alternate glyph
 * sets, the binary cache, refusal of damaged input, and a generated multi-layer font checked by
 * its pixels. RecordingImage turns each glyph blit into a Blit record, so tests can check
 * placement, source rectangle, colour and whether the matrix path was taken without rasterising
 * anything. The ImageFontTest fixture turns gImageFontPreScaledImages off for each test and back
 * on afterwards, so fonts it builds draw through the matrix unless a test sets mPreScaledImages
 * itself. The ImageFontDraw tests at the end run with the global left on and draw real pixels into
 * memory images.
 */
#include "graphics/fonts/ImageFont.h"

#include "files/FileUtil.h"
#include "text/LarkString.h"
#include "math/Matrix3.h"
#include "files/PathUtil.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "raster/SoftwareTriangleTable.h"
#include "support/FontTestSupport.h"
#include "tests/support/PixelCompare.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace Lark;
using FontTest::RecordingFontHost;
using FontTest::TempFontFolder;

namespace
{

// A destination that keeps every glyph blit instead of drawing it.
class RecordingImage : public Image
{
public:
    // Every override adds one record. mMatrix is true only for BltMatrix, which lets a test tell
    // scaled drawing from plain blits.
    struct Blit
    {
        float mX;
        float mY;
        Rect mSrc;
        Color mColor;
        bool mMatrix;
    };
    std::vector<Blit> mBlits;

    // Only the size is set. Every draw ends in one of the overrides below, which record the call
    // and touch no pixels.
    RecordingImage()
    {
        mWidth = 100000;
        mHeight = 200;
    }
    void Blt(Image*, int x, int y, const Rect& src, const Color& color, int) override
    {
        // Integer positions are turned into floats so records from all three paths compare alike.
        mBlits.push_back({float(x), float(y), src, color, false});
    }
    void BltF(Image*, float x, float y, const Rect& src, const Rect&, const Color& color, int) override
    {
        // The destination rectangle is ignored; x, y and the source rectangle are enough to locate
        // the glyph.
        mBlits.push_back({x, y, src, color, false});
    }
    void BltMatrix(Image*, float x, float y, const Matrix3&, const Rect&, const Color& color, int,
                   const Rect& src, bool) override
    {
        // On this path x and y are the glyph's centre, as ScaledGlyphsGoThroughTheMatrix expects
        // (10 + 8 / 2 = 14 for an 8-wide glyph at x 10).
        mBlits.push_back({x, y, src, color, true});
    }
};

// The blits of drawing text in white with its baseline at (x, y).
std::vector<RecordingImage::Blit> WhiteBlits(Font* font, const LarkString& text, int x, int y)
{
    // The blits are returned by value, because the recording image is local to this call.
    RecordingImage target;
    Graphics g(&target);
    g.SetFont(font);
    g.SetColor(Color::White);
    g.DrawString(text, x, y);
    return target.mBlits;
}

class ImageFontTest : public testing::Test
{
protected:
    // The global decides whether new fonts get pre-scaled images. It is off while each fixture
    // test runs and on again afterwards, which PreScaledTextAtScaleTwoLightsTheGlyphsDoubled
    // asserts.
    void SetUp() override { gImageFontPreScaledImages = false; }
    void TearDown() override { gImageFontPreScaledImages = true; }

    std::unique_ptr<ImageFont> LoadBlocks()
    {
        // The small fixture font. On failure the host's collected errors are printed, and the font
        // is returned either way so later expectations report instead of stopping.
        auto font = std::make_unique<ImageFont>(&host, FontTest::FixturePath("blocks.txt"), false);
        EXPECT_TRUE(font->IsLoaded()) << host.AllErrors();
        return font;
    }

    // The font the build renders with fontgen as it renders the data set's:
    // DejaVu Sans at 16 pixels, layers MAIN, OUTLINE (black, below the face)
    // and SHADOW (half-transparent black, one pixel right and down).
    std::unique_ptr<ImageFont> LoadGenerated(bool useCache = false)
    {
        // The generated font is held to a stricter rule than the blocks font: any host error
        // fails, even if the font loads. useCache is passed to the constructor, so a cache
        // directory set beforehand is used.
        auto font = std::make_unique<ImageFont>(&host, GeneratedFontPath(), useCache);
        EXPECT_TRUE(font->IsLoaded()) << host.AllErrors();
        EXPECT_TRUE(host.mErrors.empty()) << host.AllErrors();
        return font;
    }

    static std::string GeneratedFontPath() { return std::string(GLIMMER_GENERATED_FONT_DIR) + "/dejavu16.txt"; }

    RecordingFontHost host;
};

// A picture of one colour to draw into.
std::unique_ptr<MemoryImage> FilledImage(int width, int height, uint32_t colour)
{
    auto image = std::make_unique<MemoryImage>();
    // Pixels are 32-bit values with alpha in the top byte and red in the next, as Brightness and
    // PixelNear read them.
    std::vector<uint32_t> pixels(size_t(width) * height, colour);
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

std::unique_ptr<MemoryImage> BlackImage(int width, int height)
{
    return FilledImage(width, height, 0xFF000000u);
}

// The picture of text drawn in white with its baseline at (x, y).
std::unique_ptr<MemoryImage> DrawnText(Font* font, const LarkString& text, int x, int y, int width, int height,
                                       uint32_t background)
{
    auto image = FilledImage(width, height, background);
    Graphics g(image.get());
    g.SetFont(font);
    g.SetColor(Color::White);
    g.DrawString(text, x, y);
    return image;
}

int Brightness(uint32_t pixel)
{
    // Sum of red, green and blue, from 0 to 765; alpha is ignored.
    return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF);
}

uint32_t Pixel(MemoryImage& image, int x, int y)
{
    // The index is row-major with no bounds check, so callers keep x and y inside the image.
    return image.GetBits()[size_t(y) * image.GetWidth() + x];
}

// The pixel is opaque and each channel within 3 of the colour's (the
// software blit's modulation rounds down slightly).
::testing::AssertionResult PixelNear(MemoryImage& image, int x, int y, uint32_t expected)
{
    uint32_t got = Pixel(image, x, y);
    // All four bytes, alpha included, must lie within 3 of the expected colour.
    for (int shift = 0; shift < 32; shift += 8)
    {
        int a = int((got >> shift) & 0xFF);
        int b = int((expected >> shift) & 0xFF);
        if (a - b > 3 || b - a > 3)
            return ::testing::AssertionFailure() << std::hex << "pixel (" << std::dec << x << ", " << y
                                                 << ") is 0x" << std::hex << got << ", not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

}

TEST_F(ImageFontTest, MetricsAndMeasurement)
{
    auto font = LoadBlocks();
    // Height 10 is ascent 8 plus descent 2; the line spacing of 12 leaves a further 2.
    EXPECT_EQ(font->GetAscent(), 8);
    EXPECT_EQ(font->GetAscentPadding(), 1);
    EXPECT_EQ(font->GetHeight(), 10);
    EXPECT_EQ(font->GetDescent(), 2);
    EXPECT_EQ(font->GetLineSpacing(), 12);
    ASSERT_EQ(font->mActiveLayers.size(), 1u); // the shadow needs its tag
    EXPECT_EQ(font->CharWidth('V'), 5);
    // CharWidthKern takes the character and then the one before it: V after A advances 4 instead
    // of its plain 5.
    EXPECT_EQ(font->CharWidthKern('V', 'A'), 4);   // kerning of the pair
    // The first A advances 5, V after A advances 4, and A after V advances 3.
    EXPECT_EQ(font->StringWidth("AVA"), 5 + 4 + 3);
    EXPECT_EQ(font->StringWidth("ava"), 12);        // through the character map
    EXPECT_EQ(font->CharWidth('Q'), 0);
    // With the last argument true, the single V is measured kerned against the A before it, so it
    // gives 4 and not 5.
    EXPECT_EQ(font->SubstringWidth("AVA", 1, 1, true), 4);

    font->SetSpacing(2);
    EXPECT_EQ(font->GetSpacing(), 2);
    // With spacing 2, B after A measures 6, while CharWidth('B') gives 4.
    EXPECT_EQ(font->CharWidthKern('B', 'A'), 6);
    EXPECT_EQ(font->CharWidth('B'), 4);
}

TEST_F(ImageFontTest, ScaleRoundsMetricsAndAdvances)
{
    auto font = LoadBlocks();
    font->SetScale(2.0f);
    // Prepare runs after SetScale and before the scaled metrics are read.
    font->Prepare();
    EXPECT_EQ(font->GetAscent(), 16);
    EXPECT_EQ(font->GetHeight(), 20);
    EXPECT_EQ(font->GetLineSpacingOffset(), 4);
    EXPECT_EQ(font->CharWidth('A'), 10);  // trunc(2 x 5 + 0.5)
    // C's unscaled advance of 6 gives trunc(12 + 0.5) = 12.
    EXPECT_EQ(font->CharWidth('C'), 12);
}

TEST_F(ImageFontTest, TagsAndSwitchesChooseLayers)
{
    auto font = LoadBlocks();
    struct Step
    {
        const char* add;
        const char* remove;
        int switchState; // -1 leave, 0 off, 1 on
        size_t layers;
    };
    const Step steps[] = {
        {"shadow", nullptr, -1, 2},
        {"plain", nullptr, -1, 1},   // an excluded tag wins
        {nullptr, "PLAIN", -1, 2},
        {nullptr, nullptr, 0, 1},    // switched off despite its tag
        {nullptr, "shadow", 1, 2},   // switched on without its tag
    };
    for (const Step& s : steps)
    {
        if (s.add)
        {
            // AddTag returns true the first time a tag is added.
            EXPECT_TRUE(font->AddTag(s.add));
        }
        if (s.remove)
        {
            EXPECT_TRUE(font->RemoveTag(s.remove));
        }
        if (s.switchState >= 0)
            font->SetLayerEnabled("SHADOW", s.switchState == 1);
        // Prepare rebuilds mActiveLayers from the current tags and switches after each step.
        font->Prepare();
        EXPECT_EQ(font->mActiveLayers.size(), s.layers);
    }
    // AddTag stores "Plain" as PLAIN, so the second call is refused as a duplicate. HasTag then
    // compares exactly, which is why it finds PLAIN but not plain.
    EXPECT_FALSE(font->AddTag("Plain") && font->AddTag("PLAIN"));
    EXPECT_TRUE(font->HasTag("PLAIN"));
    EXPECT_FALSE(font->HasTag("plain")); // callers pass upper case
}

TEST_F(ImageFontTest, GlyphPresence)
{
    auto font = LoadBlocks();
    // The space counts as present.
    EXPECT_TRUE(font->HasGlyphsFor("ABVC "));
    EXPECT_FALSE(font->HasGlyphsFor("AQ"));
    EXPECT_FALSE(font->HasGlyphsFor("A\xA0")); // the map is not applied here
    LarkString text("AQB\xA0");
    // Characters without a glyph, here Q and the unmapped \xA0, become the given character in
    // place.
    font->ReplaceMissingChars(text, '?');
    EXPECT_EQ(text, "A?B?");
    EXPECT_EQ(font->GetWithMissingCharsReplaced("xA", '-'), "-A");
    // GetDefine returns the text of a define from the descriptor, or an empty string when the name
    // is unknown.
    EXPECT_EQ(font->GetDefine("LETTERS"), "(A, B, V)");
    EXPECT_EQ(font->GetDefine("nothing"), "");
}

TEST_F(ImageFontTest, CopiesShareTheirData)
{
    auto font = LoadBlocks();
    std::unique_ptr<Font> copy(font->Duplicate());
    EXPECT_TRUE(font->IsSameFont(copy.get()));
    // Duplicate shares the same font data, so the count is 2.
    EXPECT_EQ(font->mFontData->mRefCount.load(), 2);
    // DuplicateWithOwnData gets separate data that does not count toward the original's reference
    // count, yet it measures the same kerning.
    std::unique_ptr<ImageFont> own(font->DuplicateWithOwnData());
    EXPECT_FALSE(font->IsSameFont(own.get()));
    EXPECT_EQ(own->CharWidthKern('V', 'A'), 4);
    copy.reset();
    // Destroying the plain copy brings the count back to 1.
    EXPECT_EQ(font->mFontData->mRefCount.load(), 1);
}

TEST_F(ImageFontTest, DrawsGlyphsAtTheirPlaces)
{
    auto font = LoadBlocks();
    auto image = BlackImage(64, 32);
    Graphics g(image.get());
    g.SetFont(font.get());
    g.SetColor(Color::White);
    g.DrawString("AB", 10, 20);
    g.DrawString("C", 30, 20);
    // A: 4 x 8 with its top at baseline - ascent; B at the pen after A's 5.
    EXPECT_EQ(Pixel(*image, 10, 12), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*image, 13, 19), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*image, 10, 11), 0xFF000000u);
    EXPECT_EQ(Pixel(*image, 10, 20), 0xFF000000u);
    EXPECT_EQ(Pixel(*image, 14, 15), 0xFF000000u);
    EXPECT_EQ(Pixel(*image, 15, 12), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*image, 17, 19), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*image, 18, 15), 0xFF000000u);
    // C sits 2 pixels lower.
    EXPECT_EQ(Pixel(*image, 30, 13), 0xFF000000u);
    EXPECT_EQ(Pixel(*image, 30, 14), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*image, 34, 19), 0xFFFFFFFFu);
    // Drawing leaves the Graphics colour as it was set.
    EXPECT_EQ(g.GetColor(), Color::White);
}

TEST_F(ImageFontTest, LayerColoursAndOffsets)
{
    auto font = LoadBlocks();
    font->AddTag("SHADOW");
    auto image = BlackImage(32, 32);
    Graphics g(image.get());
    g.SetFont(font.get());
    g.SetColor(Color(255, 0, 0, 255));
    g.DrawString("A", 10, 20);
    // The shadow layer's colour is blue and it sits one pixel right and down, so A's shadow covers
    // columns 11 to 14 and rows 13 to 20. Only its edge outside the red face shows.
    EXPECT_TRUE(PixelNear(*image, 10, 12, 0xFFFF0000u)); // the face over the shadow
    EXPECT_TRUE(PixelNear(*image, 13, 19, 0xFFFF0000u));
    EXPECT_TRUE(PixelNear(*image, 14, 20, 0xFF0000FFu)); // the shadow, one pixel right and down, blue
    EXPECT_TRUE(PixelNear(*image, 11, 20, 0xFF0000FFu));

    // Layer names match regardless of case, since "shadow" and "Main" reach SHADOW and MAIN. An
    // unknown layer name changes nothing.
    font->SetLayerColor("shadow", Color(0, 255, 0, 255));
    font->SetLayerColorMult("Main", Color(0, 0, 0, 255));
    font->SetLayerColor("nowhere", Color(1, 2, 3, 4));
    // This draws over the previous picture: the shadow turns green, and multiplying the face by
    // black makes it black.
    g.DrawString("A", 10, 20);
    EXPECT_TRUE(PixelNear(*image, 14, 20, 0xFF00FF00u));
    EXPECT_TRUE(PixelNear(*image, 10, 12, 0xFF000000u));
}

TEST_F(ImageFontTest, TransparentColourDrawsNothingButAdvances)
{
    auto font = LoadBlocks();
    RecordingImage target;
    Graphics g(&target);
    g.SetFont(font.get());
    g.SetColor(Color(255, 255, 255, 0));
    g.DrawString("AB", 0, 20);
    // A fully transparent colour skips the blits, but the pen still advances past each glyph.
    EXPECT_TRUE(target.mBlits.empty());
    g.SetColor(Color::White);
    g.DrawString("AB", 0, 20);
    ASSERT_EQ(target.mBlits.size(), 2u);
    // B lands at 5, A's advance, just as it would after a visible A.
    EXPECT_EQ(target.mBlits[1].mX, 5.0f);
}

TEST_F(ImageFontTest, LowerOrdersDrawFirstAcrossTheText)
{
    auto font = LoadBlocks();
    font->AddTag("SHADOW");
    const std::vector<RecordingImage::Blit> blits = WhiteBlits(font.get(), "AB", 0, 20);
    ASSERT_EQ(blits.size(), 4u);
    // The shadow (order -1) of both letters, then the face of both.
    EXPECT_EQ(blits[0].mColor, Color(0, 0, 255, 255));
    EXPECT_EQ(blits[1].mColor, Color(0, 0, 255, 255));
    // B's shadow is at B's pen 5 plus the shadow's offset of 1.
    EXPECT_EQ(blits[1].mX, 6.0f);
    EXPECT_EQ(blits[2].mColor, Color::White);
    EXPECT_EQ(blits[2].mX, 0.0f);
    EXPECT_EQ(blits[3].mX, 5.0f);
}

// All bitmap fonts share one pool of render commands: drawing holds their
// lock, so two threads drawing with one font at once draw what each alone
// would.
TEST_F(ImageFontTest, ThreadsDrawingAtOnceGetTheirOwnText)
{
    auto font = LoadBlocks();
    font->AddTag("SHADOW");
    auto reference = [&](const Color& color) {
        // The same drawing serves both for the two reference images made before the threads start
        // and for each thread's rounds.
        auto image = BlackImage(96, 24);
        Graphics g(image.get());
        g.SetFont(font.get());
        g.SetColor(color);
        g.DrawString("AVBC AVBC", 2, 16);
        return image;
    };
    const Color colors[2] = {Color(255, 0, 0, 255), Color(0, 255, 0, 255)};
    auto expected0 = reference(colors[0]);
    auto expected1 = reference(colors[1]);
    std::atomic<int> mismatches{0};
    auto work = [&](int which, MemoryImage* expected) {
        for (int round = 0; round < 200; ++round)
        {
            auto image = reference(colors[which]);
            // 4 bytes per pixel over the whole 96 by 24 image.
            if (std::memcmp(image->GetBits(), expected->GetBits(), 96 * 24 * 4) != 0)
                ++mismatches;
        }
    };
    std::thread first(work, 0, expected0.get());
    std::thread second(work, 1, expected1.get());
    first.join();
    second.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(ImageFontTest, AtMost4096GlyphsPerString)
{
    auto font = LoadBlocks();
    const std::vector<RecordingImage::Blit> blits =
        WhiteBlits(font.get(), LarkString::LarkStringRepeat(5000, 'B'), 0, 20);
    // 5000 characters yield exactly 4096 blits; glyphs past that count are not drawn.
    EXPECT_EQ(blits.size(), 4096u);
}

TEST_F(ImageFontTest, ScaledGlyphsGoThroughTheMatrix)
{
    auto font = LoadBlocks();
    font->SetScale(2.0f);
    const std::vector<RecordingImage::Blit> blits = WhiteBlits(font.get(), "AA", 10, 40);
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_TRUE(blits[0].mMatrix);
    // Centres: the first glyph 8 wide from x 10; the pen then at 10 + 10.
    EXPECT_FLOAT_EQ(blits[0].mX, 14.0f);
    EXPECT_FLOAT_EQ(blits[1].mX, 24.0f);
    EXPECT_FLOAT_EQ(blits[0].mY, 40.0f - 16.0f + 8.0f);
}

TEST_F(ImageFontTest, PreScaledGlyphsDrawUnscaledFromTheirOwnImage)
{
    auto font = LoadBlocks();
    font->mPreScaledImages = true;
    font->SetScale(2.0f);
    const std::vector<RecordingImage::Blit> blits = WhiteBlits(font.get(), "AB", 10, 40);
    ASSERT_EQ(blits.size(), 2u);
    // The glyphs side by side in code order, each twice its size.
    EXPECT_FALSE(blits[0].mMatrix);
    // In the pre-scaled image, A takes columns 0 to 7 and B starts at 8. Widths 8, 6, 8 and 10 are
    // the unscaled 4, 3, 4 and 5 doubled.
    EXPECT_EQ(blits[0].mSrc, Rect(0, 0, 8, 16));
    EXPECT_EQ(blits[1].mSrc, Rect(8, 0, 6, 16));
    EXPECT_FLOAT_EQ(blits[0].mX, 10.0f);
    // Plain blits are placed by the top-left corner: baseline 40 minus the scaled ascent of 16.
    EXPECT_FLOAT_EQ(blits[0].mY, 40.0f - 16.0f);
    EXPECT_FLOAT_EQ(blits[1].mX, 20.0f);
    ASSERT_EQ(font->mActiveLayers.size(), 1u);
    MemoryImage* scaled = font->mActiveLayers[0].mImage->Get();
    EXPECT_EQ(scaled->GetWidth(), 8 + 6 + 8 + 10); // A, B, V and C
    EXPECT_EQ(scaled->GetHeight(), 16);
}

TEST_F(ImageFontTest, SubPixelPlacementAddsTheFractions)
{
    auto font = LoadBlocks();
    font->SetSubPixelPlacement(3.25f, 0.5f);
    const std::vector<RecordingImage::Blit> blits = WhiteBlits(font.get(), "A", 3, 20);
    ASSERT_EQ(blits.size(), 1u);
    // Only the fraction is added: drawing at x 3 with placement 3.25 gives 3.25, not 6.25. y is 20
    // - 8 + 0.5.
    EXPECT_FLOAT_EQ(blits[0].mX, 3.25f);
    EXPECT_FLOAT_EQ(blits[0].mY, 12.5f);
}

TEST_F(ImageFontTest, FallbackFontsSupplyMissingGlyphs)
{
    auto font = LoadBlocks();
    TempFontFolder folder;
    std::string other = folder.Write("other.txt", "SetDefaultPointSize 5; CreateLayer Extra;"
                                                  "LayerSetImage Extra 'blocks.png'; LayerSetAscent Extra 8;"
                                                  "LayerSetImageMap Extra ('Q' 'A') ((0 0 4 8) (0 0 4 8));"
                                                  "LayerSetCharWidths Extra ('Q' 'A') (7 9);");
    ImageFont extra(&host, other, false);
    ASSERT_TRUE(extra.IsLoaded()) << host.AllErrors();
    EXPECT_EQ(font->CharWidth('Q'), 0);
    // The fallback keeps only glyphs the font lacks. Its Q of width 7 at 5 points is scaled by 10
    // / 5 to 14, while the font's own A stays at 5.
    font->MergeFont(&extra, 0, 2, true); // drops from extra what font has: A
    EXPECT_EQ(font->CharWidth('Q'), 14);  // at 10 / 5 points
    EXPECT_EQ(font->CharWidth('A'), 5);
    EXPECT_EQ(extra.CharWidth('A'), 0);
    EXPECT_EQ(font->mFallbackFonts.size(), 1u);
}

TEST_F(ImageFontTest, AlternateGlyphsWithoutExtentAreSkipped)
{
    auto font = LoadBlocks();
    TempFontFolder folder;
    // The alternate 'A' lies on transparent pixels: its opaque area is empty.
    std::string alt = folder.Write("alt.txt", "CreateLayer Main; LayerSetImage Main 'blocks.png';"
                                              "LayerSetImageMap Main ('A' 'B') ((17 0 3 8) (4 0 3 8));"
                                              "LayerSetCharWidths Main ('A' 'B') (5 4);");
    ImageFont altFont(&host, alt, false);
    ASSERT_TRUE(altFont.IsLoaded()) << host.AllErrors();
    ImageFont::SetAltFontData(font.get(), &altFont);
    const std::vector<RecordingImage::Blit> blits = WhiteBlits(font.get(), "AB", 0, 20);
    // The alternate A's opaque area is empty, so it is skipped. B is drawn from its alternate
    // rectangle through the matrix at a finite position.
    ASSERT_EQ(blits.size(), 1u); // only B can be fitted
    EXPECT_TRUE(blits[0].mMatrix);
    EXPECT_TRUE(std::isfinite(blits[0].mX));
    EXPECT_EQ(blits[0].mSrc, Rect(4, 0, 3, 8));
    // A null alternate clears the link again.
    ImageFont::SetAltFontData(font.get(), nullptr);
    EXPECT_EQ(font->mAltFontData, nullptr);
}

TEST_F(ImageFontTest, CacheFollowsTheDescriptorTime)
{
    TempFontFolder folder;
    const std::string cacheDir = folder.Path("cache/");
    SetCacheDir(cacheDir);
    std::string descriptor = folder.Write("blocks.txt", "CreateLayer Main; LayerSetImage Main 'blocks.png';"
                                                        "LayerSetImageMap Main ('A') ((0 0 4 8));"
                                                        "LayerSetCharWidths Main ('A') (5);");
    std::string cachePath;
    {
        ImageFont first(&host, descriptor, true);
        ASSERT_TRUE(first.IsLoaded()) << host.AllErrors();
        EXPECT_EQ(first.mFontData->mSourceFile, descriptor);
    }
    // The cache path is the cache directory plus the descriptor path without its first character
    // and last four (".txt"), plus ".bin".
    const std::string cache = cacheDir + descriptor.substr(1, descriptor.size() - 5) + ".bin";
    ASSERT_TRUE(FileExists(cache)) << cache;
    // The cache takes the descriptor's modification time. A later load compares the two times to
    // decide whether the cache is current.
    EXPECT_EQ(GetFileModTime(cache), GetFileModTime(descriptor));
    {
        ImageFont second(&host, descriptor, true);
        EXPECT_EQ(second.mFontData->mSourceFile, cache);
        EXPECT_EQ(second.CharWidth('A'), 5);
    }
    // Moving the descriptor's time 10 ahead makes the third font read the descriptor again and
    // rewrite the cache with the new time.
    SetFileModTime(descriptor, GetFileModTime(descriptor) + 10);
    {
        ImageFont third(&host, descriptor, true);
        EXPECT_EQ(third.mFontData->mSourceFile, descriptor);
    }
    EXPECT_EQ(GetFileModTime(cache), GetFileModTime(descriptor));
    // Without an extension the cache beside the descriptor is preferred.
    ASSERT_TRUE(CopyFile(cache, folder.Path("blocks.bin"), true));
    // Caching is off here, yet a path without an extension still finds the .bin beside it.
    ImageFont plain(&host, folder.Path("blocks"), false);
    EXPECT_EQ(plain.mFontData->mSourceFile, folder.Path("blocks.bin"));
    EXPECT_EQ(plain.CharWidth('A'), 5);
    // The cache directory is global, so it is reset for later tests.
    SetCacheDir("");
}

TEST_F(ImageFontTest, MissingFileGivesAFontThatDrawsNothing)
{
    ImageFont font(&host, "/nonexistent/folder/font.txt", false);
    EXPECT_FALSE(font.IsLoaded());
    // A font that failed to load measures 0 and draws nothing, instead of failing.
    EXPECT_EQ(font.StringWidth("AB"), 0);
    RecordingImage target;
    Graphics g(&target);
    g.SetFont(&font);
    g.DrawString("AB", 0, 0);
    EXPECT_TRUE(target.mBlits.empty());
}

// Found by fuzzing: a widths file whose ascent (6666666666) lies far outside
// any metric, scaled into a float-to-int overflow. The file is refused.
TEST_F(ImageFontTest, WidthsFileWithAnAscentOutOfRangeIsRefused)
{
    MemoryImage strip;
    strip.Create(16, 8);
    // This constructor takes the image and the widths file directly, without a descriptor or host.
    ImageFont font(&strip, FontTest::HostilePath("fontwidths-ascent-float-to-int-overflow"));
    EXPECT_FALSE(font.IsLoaded());
    font.SetScale(2.0f);
    // Even after scaling and Prepare, the refused font reports zero metrics.
    font.Prepare();
    EXPECT_EQ(font.GetAscent(), 0);
    EXPECT_EQ(font.StringWidth("AB"), 0);
}

// A damaged cache may place glyphs outside the layer image (its rectangles
// are only bounded by 65535): drawing them reads nothing outside it, plain,
// scaled, pre-scaled or at sub-pixel places.
TEST_F(ImageFontTest, GlyphsOutsideTheImageReadNothingOutsideIt)
{
    auto font = LoadBlocks();
    FontLayer* main = font->mFontData->FindLayer("MAIN");
    // A's rectangle lies entirely beyond any pixel of the layer image, and B's starts inside and
    // runs far past its edge.
    main->GetOrCreateCharData('A').mImageRect = Rect(60000, 60000, 5000, 5000);
    main->GetOrCreateCharData('B').mImageRect = Rect(18, 4, 300, 300);
    auto image = BlackImage(64, 32);
    Graphics g(image.get());
    g.SetFont(font.get());
    g.SetColor(Color::White);
    g.DrawString("AB", 2, 20);
    font->SetSubPixelPlacement(0.5f, 0.25f);
    g.DrawString("AB", 2, 20);
    font->ClearSubPixelPlacement();
    // The fixture has pre-scaled images off, so scale 1.5 draws through the matrix. The next draw
    // turns pre-scaling on at scale 2.
    font->SetScale(1.5f);
    g.DrawString("AB", 2, 20);
    font->mPreScaledImages = true;
    font->SetScale(2.0f);
    g.DrawString("AB", 2, 20);
    // Drawing finished all four ways without disturbing the colour.
    EXPECT_EQ(g.GetColor(), Color::White);
    // No pre-scaled image is made from rectangles outside the layer image
    // (however large they are): the layer draws through the matrix.
    for (const ActiveFontLayer& active : font->mActiveLayers)
    {
        if (active.mBaseFontLayer == main)
        {
            EXPECT_TRUE(active.mScaledCharImageRects.empty());
        }
    }
}

TEST_F(ImageFontTest, GeneratedFontMeasuresAsItsDescriptorSays)
{
    auto font = LoadGenerated();
    std::vector<std::string> layers;
    for (const ActiveFontLayer& layer : font->mActiveLayers)
        layers.push_back(layer.mBaseFontLayer->mName);
    // The active layers keep this order for the generated font.
    EXPECT_EQ(layers, (std::vector<std::string>{"MAIN", "OUTLINE", "SHADOW"}));
    const FontLayer* main = font->mFontData->FindLayer("MAIN");
    ASSERT_NE(main, nullptr);
    EXPECT_GT(main->mAscent, 10);
    // The font's ascent and height are the main layer's.
    EXPECT_EQ(font->GetAscent(), main->mAscent);
    EXPECT_EQ(font->GetHeight(), main->mHeight);
    EXPECT_GT(font->GetDescent(), 0);
    EXPECT_EQ(font->mFontData->mDefaultPointSize, 16);

    EXPECT_TRUE(font->HasGlyphsFor("Hello, World! 0123456789 Caf\xE9 \xA3\xBF"));
    // A character outside the font's range has no glyph.
    EXPECT_FALSE(font->HasGlyphsFor(LarkString::LarkStringFromWideCString(U"\u0416")));
    EXPECT_EQ(font->CharWidth('Q'), main->FindCharData('Q').mWidth);
    EXPECT_GT(font->CharWidth(' '), 0);
    // DejaVu draws A and V closer together; measuring adds each pair's kerning.
    EXPECT_LT(font->CharWidthKern('V', 'A'), font->CharWidth('V'));
    EXPECT_LT(font->CharWidthKern('A', 'V'), font->CharWidth('A'));
    EXPECT_EQ(font->StringWidth("AVA"),
              font->CharWidth('A') + font->CharWidthKern('V', 'A') + font->CharWidthKern('A', 'V'));
    EXPECT_LT(font->StringWidth("AVA"), font->CharWidth('A') * 2 + font->CharWidth('V'));
}

// fontgen's named outline layer and tag-switched shadow, as the game's
// button font and wide-outlined title font use them.
TEST_F(ImageFontTest, GeneratedTagShadowReplacesThePlainShadowWhileTagged)
{
    auto font = std::make_unique<ImageFont>(&host, std::string(GLIMMER_GENERATED_FONT_DIR) + "/tagged12.txt", false);
    ASSERT_TRUE(font->IsLoaded()) << host.AllErrors();
    auto activeLayers = [&] {
        // GenerateActiveLayers rebuilds the list directly, without a full Prepare.
        font->GenerateActiveLayers();
        std::vector<std::string> layers;
        for (const ActiveFontLayer& layer : font->mActiveLayers)
            layers.push_back(layer.mBaseFontLayer->mName);
        return layers;
    };
    EXPECT_EQ(activeLayers(), (std::vector<std::string>{"MAIN", "OUTLINE2", "SHADOW"}));
    // While the tag is set, TAGSHADOW takes SHADOW's place, and removing the tag brings SHADOW
    // back.
    font->AddTag("Shadow");
    EXPECT_EQ(activeLayers(), (std::vector<std::string>{"MAIN", "OUTLINE2", "TAGSHADOW"}));
    font->RemoveTag("Shadow");
    EXPECT_EQ(activeLayers(), (std::vector<std::string>{"MAIN", "OUTLINE2", "SHADOW"}));
}

TEST_F(ImageFontTest, GeneratedFontDrawsEveryGlyphInsideTheMeasuredText)
{
    auto font = LoadGenerated();
    // Only the face is drawn, so all ink belongs to the measured glyphs.
    font->SetLayerEnabled("OUTLINE", false);
    font->SetLayerEnabled("SHADOW", false);
    const LarkString text = "Hello, AVAWAY! Caf\xE9";
    const int x0 = 6, y0 = 30;
    auto image = DrawnText(font.get(), text, x0, y0, 240, 44, 0xFF000000u);
    const int width = font->StringWidth(text);
    auto inkAt = [&image](int x, int y) { return Brightness(Pixel(*image, x, y)) > 0; };
    // No ink outside the text's box (a pixel of slack for antialiased edges).
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 240; ++x)
        {
            const bool inside =
                x >= x0 - 1 && x <= x0 + width && y >= y0 - font->GetAscent() && y < y0 + font->GetDescent();
            if (!inside)
            {
                ASSERT_FALSE(inkAt(x, y)) << "ink at " << x << ", " << y;
            }
        }
    // A glyph's advance ends where the measure of the text up to it ends
    // (the kerning after the character before moves the glyph itself).
    auto penOf = [&](int i) {
        // The width of the text up to and including i, minus i's plain advance, is where i's glyph
        // starts. With no kerning, glyph 0 lands at x0 + w - w = x0.
        return x0 + font->StringWidth(text.Substr(0, i + 1)) - font->CharWidth(text.CharAt(i));
    };
    for (int i = 0; i < text.Length(); ++i)
    {
        if (text.CharAt(i) == ' ')
            continue;
        const int pen = penOf(i);
        int ink = 0;
        for (int y = y0 - font->GetAscent(); y < y0 + font->GetDescent(); ++y)
            for (int x = pen; x < pen + font->CharWidth(text.CharAt(i)); ++x)
                ink += inkAt(x, y) ? 1 : 0;
        // At least 4 lit pixels inside each glyph's advance cell show that the glyph was drawn
        // where the measure places it.
        EXPECT_GE(ink, 4) << "glyph " << i << " ('" << char(text.CharAt(i)) << "') at " << pen;
    }
    // Drawn one by one at those pens, the glyphs make the same picture.
    auto oneByOne = BlackImage(240, 44);
    Graphics g(oneByOne.get());
    g.SetFont(font.get());
    g.SetColor(Color::White);
    for (int i = 0; i < text.Length(); ++i)
        g.DrawString(text.Substr(i, 1), penOf(i), y0);
    EXPECT_EQ(0, std::memcmp(image->GetBits(), oneByOne->GetBits(), 240 * 44 * 4));
}

TEST_F(ImageFontTest, GeneratedFontOutlineAndShadowLieUnderTheFace)
{
    auto font = LoadGenerated();
    const LarkString text = "Glimmer";
    const uint32_t grey = 0xFF808080u;
    // A grey background lets the dark outline and shadow show, which they could not on black.
    auto layered = DrawnText(font.get(), text, 6, 30, 100, 44, grey);
    font->SetLayerEnabled("OUTLINE", false);
    font->SetLayerEnabled("SHADOW", false);
    auto face = DrawnText(font.get(), text, 6, 30, 100, 44, grey);
    int solid = 0, dark = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const uint32_t f = Pixel(*face, x, y);
            const uint32_t l = Pixel(*layered, x, y);
            // White text only lightens (a faint edge may round one level down).
            ASSERT_GE(Brightness(f), Brightness(grey) - 3) << x << ", " << y;
            if (f == 0xFFFFFFFFu)
            {
                ++solid;
                // Where the face alone is pure white, the layered picture must match, so the face
                // is drawn over the other layers.
                EXPECT_EQ(l, f) << "the face is drawn last, at " << x << ", " << y;
            }
            // A pixel more than 30 below the grey's brightness counts as outline or shadow ink.
            if (Brightness(l) < Brightness(grey) - 30)
            {
                ++dark;
                // Outline and shadow lie within two pixels of the face.
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy)
                    for (int dx = -2; dx <= 2 && !near; ++dx)
                        near = x + dx >= 0 && x + dx < 100 && y + dy >= 0 && y + dy < 44 &&
                               Brightness(Pixel(*face, x + dx, y + dy)) > Brightness(grey);
                EXPECT_TRUE(near) << "dark pixel at " << x << ", " << y;
            }
        }
    // The minimum counts keep the test from passing on an empty picture.
    EXPECT_GT(solid, 20);
    EXPECT_GT(dark, 40);
}

TEST_F(ImageFontTest, GeneratedFontReadBackFromItsCacheIsTheSameFont)
{
    TestFolder folder;
    SetCacheDir(folder.Path("cache/"));
    auto fromDescriptor = LoadGenerated(true);
    // The first load writes the cache and the second reads the .bin, as the source files checked
    // below show.
    auto fromCache = LoadGenerated(true);
    SetCacheDir("");
    EXPECT_EQ(fromDescriptor->mFontData->mSourceFile, GeneratedFontPath());
    EXPECT_NE(fromCache->mFontData->mSourceFile, GeneratedFontPath());
    EXPECT_EQ(GetPathExtension(fromCache->mFontData->mSourceFile), ".bin");
    EXPECT_EQ(fromCache->GetAscent(), fromDescriptor->GetAscent());
    EXPECT_EQ(fromCache->GetHeight(), fromDescriptor->GetHeight());
    EXPECT_EQ(fromCache->mActiveLayers.size(), fromDescriptor->mActiveLayers.size());
    // Kerning is compared for every character from 32 to 255, after no character and after the few
    // listed ones.
    for (uint32_t first = 32; first < 256; ++first)
        for (uint32_t second : {0u, 65u, 86u, 84u, 111u, 121u, 46u}) // none, A, V, T, o, y, .
            ASSERT_EQ(fromCache->CharWidthKern(first, second), fromDescriptor->CharWidthKern(first, second))
                << first << " after " << second;
    const LarkString text = "AVAWAY To. Caf\xE9 {Hello}";
    auto a = DrawnText(fromDescriptor.get(), text, 4, 30, 260, 44, 0xFF808080u);
    auto b = DrawnText(fromCache.get(), text, 4, 30, 260, 44, 0xFF808080u);
    // Drawn through all layers, both fonts must give identical bytes.
    EXPECT_EQ(0, std::memcmp(a->GetBits(), b->GetBits(), 260 * 44 * 4));
}

namespace
{

bool Lit(MemoryImage& image, int x, int y)
{
    // A pixel counts as lit when its red channel is above 128.
    return Channel(Pixel(image, x, y), 16) > 128;
}

int LitCount(MemoryImage& image)
{
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += Lit(image, x, y);
    return count;
}

}

// With the default left on: glyphs at scale 2 come from the pre-scaled
// image, which is stretched in software when the font is scaled.
TEST(ImageFontDraw, PreScaledTextAtScaleTwoLightsTheGlyphsDoubled)
{
    // This test has no fixture, so the global is on. The doubled font gets pre-scaled images from
    // it at construction.
    ASSERT_TRUE(gImageFontPreScaledImages);
    RecordingFontHost host;
    ImageFont plain(&host, FontTest::FixturePath("blocks.txt"), false);
    ImageFont doubled(&host, FontTest::FixturePath("blocks.txt"), false);
    ASSERT_TRUE(plain.IsLoaded()) << host.AllErrors();
    doubled.SetScale(2.0f);
    ASSERT_TRUE(doubled.mPreScaledImages);
    auto one = BlackImage(40, 20);
    auto two = BlackImage(80, 40);
    for (auto [image, font, baseline] : {std::make_tuple(one.get(), (Font*)&plain, 10),
                                         std::make_tuple(two.get(), (Font*)&doubled, 20)})
    {
        Graphics g(image);
        g.SetFont(font);
        g.SetColor(Color::White);
        g.DrawString("ABVC", 0, baseline);
    }
    EXPECT_GT(LitCount(*one), 60);
    // Each pixel of the doubled picture must match the plain picture's pixel at half its
    // coordinates, so the lit count is exactly four times as large.
    EXPECT_EQ(LitCount(*two), 4 * LitCount(*one));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            EXPECT_EQ(Lit(*two, x, y), Lit(*one, x / 2, y / 2)) << x << "," << y;
}

TEST(ImageFontDraw, ScaledSubPixelAndAlternateGlyphsDrawIntoAMemoryImage)
{
    InitSoftwareTriangleTable(); // scaled glyphs go through the rasteriser, from the palettized picture
    RecordingFontHost host;
    // The global is off only while the font is built, so this font draws scaled glyphs through the
    // matrix. It is turned on again at once for other tests.
    gImageFontPreScaledImages = false;
    ImageFont font(&host, FontTest::FixturePath("blocks.txt"), false);
    gImageFontPreScaledImages = true;
    ASSERT_TRUE(font.IsLoaded()) << host.AllErrors();
    auto draw = [&font](const char* text) {
        auto image = BlackImage(40, 30);
        Graphics g(image.get());
        g.SetFont(&font);
        g.SetColor(Color::White);
        g.DrawString(text, 4, 20);
        return image;
    };
    // 'A' is a 4 x 8 block with its top at baseline - ascent.
    font.SetScale(2.0f);
    auto scaled = draw("A");
    // The 4 by 8 block doubled covers 8 by 16 pixels. With the top at 20 - 16 = 4 and the left at
    // 4, (4, 4) and (11, 19) are its corners.
    EXPECT_EQ(LitCount(*scaled), 8 * 16);
    EXPECT_TRUE(Lit(*scaled, 4, 4));
    EXPECT_TRUE(Lit(*scaled, 11, 19));
    font.SetScale(1.0f);

    font.SetSubPixelPlacement(0.5f, 0.0f);
    auto subPixel = draw("A");
    // Centres 4.5 .. 8.5 lie inside the block from 4.5 to 8.5: four columns,
    // the first repeating the edge.
    EXPECT_EQ(LitCount(*subPixel), 4 * 8);
    EXPECT_TRUE(Lit(*subPixel, 4, 12));
    EXPECT_FALSE(Lit(*subPixel, 8, 12));
    font.ClearSubPixelPlacement();

    TempFontFolder folder;
    std::string alt = folder.Write("alt.txt", "CreateLayer Main; LayerSetImage Main 'blocks.png';"
                                              "LayerSetImageMap Main ('A') ((4 0 3 8));"
                                              "LayerSetCharWidths Main ('A') (5);");
    ImageFont altFont(&host, alt, false);
    ASSERT_TRUE(altFont.IsLoaded()) << host.AllErrors();
    // The alternate A comes from B's rectangle in the same image and is drawn through the matrix
    // into real pixels.
    ImageFont::SetAltFontData(&font, &altFont);
    auto alternate = draw("A");
    EXPECT_GT(LitCount(*alternate), 16);
    EXPECT_TRUE(Lit(*alternate, 5, 16));
    // The alternate is cleared before altFont goes out of scope.
    ImageFont::SetAltFontData(&font, nullptr);
}
