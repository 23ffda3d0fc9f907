#include "graphics/fonts/FreeTypeFont.h"

#include "math/TransformMatrix.h"
#include "text/LarkString.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "raster/SoftwareTriangleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// The screen scale of the software display: an 800 x 600 screen under the
// 1024 x 768 picture.
const float kScreenScale = 0.78125f;
const uint32_t kBlack = 0xFF000000u;
const int kImageWidth = 240;
const int kImageHeight = 48;

int ScaledPixel(float logical)
{
    return int(std::floor(logical * kScreenScale + 0.5f));
}

FreeTypeFontStyle Sans()
{
    FreeTypeFontStyle style;
    style.mFamily = "DejaVu Sans";
    style.mPixelSize = 13; // the editor's labels
    return style;
}

// The style at the scaled size, outline and shadow as a look rendered for
// the screen scale has them.
FreeTypeFontStyle AtScreenScale(FreeTypeFontStyle style)
{
    style.mPixelSize = ScaledPixel(float(style.mPixelSize));
    style.mOutline = std::max(style.mOutline > 0 ? 1 : 0, ScaledPixel(float(style.mOutline)));
    style.mShadowX = ScaledPixel(float(style.mShadowX));
    style.mShadowY = ScaledPixel(float(style.mShadowY));
    return style;
}

std::unique_ptr<ImageFont> MakeFont(const FreeTypeFontStyle& style)
{
    std::unique_ptr<ImageFont> font(MakeFreeTypeFont(style));
    EXPECT_NE(font, nullptr) << "no face file found (fonts-dejavu-core is a build dependency)";
    return font;
}

// The text drawn in white at (x, y) into a black picture, through a context
// that prepare sets up (the transforms, the clip).
std::unique_ptr<MemoryImage> Drawn(Font& font, const LarkString& text, int x, int y,
                                   const std::function<void(Graphics&)>& prepare)
{
    InitSoftwareTriangleTable();
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> pixels(size_t(kImageWidth) * kImageHeight, kBlack);
    image->CopyBits(pixels.data(), kImageWidth, kImageHeight, true);
    Graphics g(image.get());
    prepare(g);
    g.SetFont(&font);
    g.SetColor(Color::White);
    g.DrawString(text, x, y);
    return image;
}

std::unique_ptr<MemoryImage> DrawnScaled(Font& font, const LarkString& text, int x, int y)
{
    return Drawn(font, text, x, y, [](Graphics& g) { g.PushScale(kScreenScale, kScreenScale, 0.0f, 0.0f); });
}

std::unique_ptr<MemoryImage> DrawnPlain(Font& font, const LarkString& text, int x, int y)
{
    return Drawn(font, text, x, y, [](Graphics&) {});
}

// Where a and b differ inside the columns [left, right): how many pixels,
// and the first as "x,y".
std::string Differences(MemoryImage& a, MemoryImage& b, int left = 0, int right = kImageWidth)
{
    int count = 0;
    std::string first;
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = std::max(left, 0); x < std::min(right, kImageWidth); ++x)
        {
            if (a.GetBits()[y * kImageWidth + x] == b.GetBits()[y * kImageWidth + x])
                continue;
            if (count++ == 0)
                first = " first at " + std::to_string(x) + "," + std::to_string(y);
        }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ" + first;
}

// The brightest green of each column: how strongly the column is inked.
std::vector<int> ColumnPeaks(MemoryImage& image)
{
    std::vector<int> peaks(kImageWidth, 0);
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x)
            peaks[x] = std::max(peaks[x], int((image.GetBits()[y * kImageWidth + x] >> 8) & 0xFF));
    return peaks;
}

// The runs of inked columns, each as its column peaks.
std::vector<std::vector<int>> InkedRuns(MemoryImage& image)
{
    std::vector<std::vector<int>> runs;
    bool inRun = false;
    for (int peak : ColumnPeaks(image))
    {
        if (peak != 0 && !inRun)
            runs.emplace_back();
        if (peak != 0)
            runs.back().push_back(peak);
        inRun = peak != 0;
    }
    return runs;
}

std::string RunText(const std::vector<int>& run)
{
    std::string text;
    for (int peak : run)
        text += std::to_string(peak) + " ";
    return text;
}

}

// Drawn under the screen scale, the text is the font rendered at the scaled
// size, drawn 1:1 where the transform puts the pen: no resampled glyphs.
// Layer colours, outline and shadow come along, and a translation of the
// context is taken into account once.
TEST(FreeTypeFont, ScaledTextIsTheFontRenderedAtTheScaledSize)
{
    FreeTypeFontStyle layered = Sans();
    layered.mPixelSize = 16;
    layered.mBold = true;
    layered.mOutline = 1;
    layered.mShadow = true;
    layered.mShadowX = 2;
    layered.mShadowY = 2;
    layered.mShadowColor = Color(0, 0, 255, 255);
    struct Case
    {
        FreeTypeFontStyle style;
        const char* text;
        int translateX;
        int translateY;
        bool redOutline;
    };
    const Case cases[] = {
        {Sans(), "Editing", 0, 0, false},
        {Sans(), "rotation", 20, 7, false},
        {Sans(), "Dimension", 0, 0, false},
        {Sans(), "g", 3, 0, false},
        {layered, "OK", 5, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto logical = MakeFont(c.style);
        auto real = MakeFont(AtScreenScale(c.style));
        ASSERT_TRUE(logical && real);
        if (c.redOutline)
        {
            logical->SetLayerColor("Outline", Color(255, 0, 0, 255));
            real->SetLayerColor("Outline", Color(255, 0, 0, 255));
        }
        const int widthBefore = logical->StringWidth(c.text);
        auto scaled = Drawn(*logical, c.text, 10, 30, [&c](Graphics& g) {
            g.Translate(c.translateX, c.translateY);
            g.PushScale(kScreenScale, kScreenScale, 0.0f, 0.0f);
        });
        auto reference =
            DrawnPlain(*real, c.text, c.translateX + ScaledPixel(10), c.translateY + ScaledPixel(30));
        EXPECT_EQ(Differences(*scaled, *reference), "");
        EXPECT_EQ(logical->StringWidth(c.text), widthBefore) << "measured in logical pixels as before";
    }
}

// A row of one letter: every copy has the same columns as the letter has at
// the scaled size, none loses or doubles a stem.
TEST(FreeTypeFont, RepeatedLettersKeepEveryStem)
{
    auto logical = MakeFont(Sans());
    auto real = MakeFont(AtScreenScale(Sans()));
    ASSERT_TRUE(logical && real);
    for (const char* letter : {"l", "i", "I"})
    {
        SCOPED_TRACE(letter);
        const std::vector<std::vector<int>> alone = InkedRuns(*DrawnPlain(*real, letter, 8, 23));
        ASSERT_EQ(alone.size(), 1u);
        const std::string row(7, letter[0]);
        const std::vector<std::vector<int>> runs = InkedRuns(*DrawnScaled(*logical, row.c_str(), 10, 30));
        ASSERT_EQ(runs.size(), row.size()) << "letters merged or lost";
        for (const std::vector<int>& run : runs)
            EXPECT_EQ(RunText(run), RunText(alone[0]));
    }
}

// In a line of several words, each word is drawn as the scaled font draws
// it and starts where the logical layout puts it: what the scaled widths
// lack goes between the words, and the line ends where it was measured.
TEST(FreeTypeFont, WordsStartWhereTheLayoutPutsThem)
{
    auto logical = MakeFont(Sans());
    auto real = MakeFont(AtScreenScale(Sans()));
    ASSERT_TRUE(logical && real);
    const LarkString line = "The level editor's property panel";
    auto scaled = DrawnScaled(*logical, line, 10, 30);
    int start = 0;
    while (start < line.Length())
    {
        int end = start;
        while (end < line.Length() && line.CharAt(end) != ' ')
            ++end;
        const LarkString word = line.Substr(start, end - start);
        SCOPED_TRACE(word.ToStdString());
        const int left = ScaledPixel(float(10 + logical->SubstringWidth(line, 0, start, false)));
        auto reference = DrawnPlain(*real, word, left, ScaledPixel(30));
        EXPECT_EQ(Differences(*scaled, *reference, left, left + real->StringWidth(word)), "");
        start = end + 1;
    }
    // The natural widths of the scaled font run short of the layout here,
    // so the words could not all be in their places otherwise.
    EXPECT_LT(real->StringWidth(line), ScaledPixel(float(logical->StringWidth(line))) - 2);
}

// The clip is kept in real pixels, and the context's transform and
// translation are as before once the text is drawn.
TEST(FreeTypeFont, ClipAndTransformHold)
{
    auto logical = MakeFont(Sans());
    ASSERT_TRUE(logical);
    const LarkString text = "Editing rotation";
    auto whole = Drawn(*logical, text, 10, 30, [](Graphics& g) {
        g.Translate(4, 0);
        g.PushScale(kScreenScale, kScreenScale, 0.0f, 0.0f);
    });
    Rect clip;
    auto clipped = Drawn(*logical, text, 10, 30, [&clip](Graphics& g) {
        g.Translate(4, 0);
        g.PushScale(kScreenScale, kScreenScale, 0.0f, 0.0f);
        g.ClipRect(30, 0, 40, 60); // logical; becomes the real clip
        clip = g.mClipRect;
    });
    ASSERT_GT(clip.mWidth, 0);
    int inside = 0;
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x)
        {
            const uint32_t pixel = clipped->GetBits()[y * kImageWidth + x];
            if (x >= clip.mX && x < clip.mX + clip.mWidth && y >= clip.mY && y < clip.mY + clip.mHeight)
            {
                EXPECT_EQ(pixel, whole->GetBits()[y * kImageWidth + x]) << x << "," << y;
                inside += pixel != kBlack ? 1 : 0;
            }
            else
            {
                EXPECT_EQ(pixel, kBlack) << "outside the clip at " << x << "," << y;
            }
        }
    EXPECT_GT(inside, 20);

    auto image = std::make_unique<MemoryImage>();
    image->Create(kImageWidth, kImageHeight);
    Graphics g(image.get());
    g.Translate(4, 3);
    g.PushScale(kScreenScale, kScreenScale, 0.0f, 0.0f);
    g.SetFont(logical.get());
    g.DrawString(text, 10, 30);
    ASSERT_TRUE(g.HasTransform());
    EXPECT_EQ(g.mTransformStack.size(), 1u);
    EXPECT_FLOAT_EQ(g.TopTransform().m00, kScreenScale);
    EXPECT_FLOAT_EQ(g.TopTransform().m11, kScreenScale);
    EXPECT_FLOAT_EQ(g.mTransX, 4.0f);
    EXPECT_FLOAT_EQ(g.mTransY, 3.0f);
}

// Transforms that turn, shear, mirror, stretch one axis much more than the
// other, or scale beyond the sizes the renderer makes, draw the glyphs
// through the transform as every bitmap font does.
TEST(FreeTypeFont, OtherTransformsDrawThroughTheTransform)
{
    auto font = MakeFont(Sans());
    ASSERT_TRUE(font);
    std::unique_ptr<ImageFont> plain(font->DuplicateWithOwnData()); // the same glyphs, a plain ImageFont
    struct Case
    {
        const char* name;
        std::function<void(TransformMatrix&)> build;
    };
    const Case cases[] = {
        {"turned", [](TransformMatrix& m) { m.RotateRad(0.3f); }},
        {"mirrored", [](TransformMatrix& m) { m.Scale(-kScreenScale, kScreenScale); }},
        {"stretched", [](TransformMatrix& m) { m.Scale(kScreenScale, 0.5f); }},
        {"beyond the renderer", [](TransformMatrix& m) { m.Scale(60.0f, 60.0f); }},
        {"moved by a fraction", [](TransformMatrix& m) { m.Translate(0.5f, 0.25f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TransformMatrix m;
        c.build(m);
        m.Translate(120.0f, 20.0f);
        const auto under = [&m](Graphics& g) { g.PushTransform(m); };
        auto drawn = Drawn(*font, "Editing", 0, 0, under);
        auto expected = Drawn(*plain, "Editing", 0, 0, under);
        EXPECT_EQ(Differences(*drawn, *expected), "");
        EXPECT_NE(Differences(*drawn, *DrawnPlain(*font, "", 0, 0)), "") << "something is drawn";
    }
}

// Copies share the glyphs made for a scale and draw alike.
TEST(FreeTypeFont, CopiesDrawScaledAlike)
{
    auto font = MakeFont(Sans());
    ASSERT_TRUE(font);
    std::unique_ptr<Font> copy(font->Duplicate());
    ASSERT_NE(dynamic_cast<FreeTypeFont*>(copy.get()), nullptr);
    auto first = DrawnScaled(*font, "Editing", 10, 30);
    EXPECT_EQ(Differences(*DrawnScaled(*copy, "Editing", 10, 30), *first), "");
    font.reset();
    EXPECT_EQ(Differences(*DrawnScaled(*copy, "Editing", 10, 30), *first), "");
}

// A dialog zoomed in through scales 1 to 30 and out again: the glyphs kept
// for the scaled looks stay within their bound all the way, the cache of
// rendered faces keeps none of them, and the font's looks go with its last
// copy. Text zoomed in still draws from glyphs of the zoomed size.
TEST(FreeTypeFont, ZoomingKeepsTheGlyphCachesBounded)
{
    FreeTypeFontStyle style = Sans();
    style.mOutline = 1;
    style.mShadow = true;
    auto font = MakeFont(style);
    ASSERT_TRUE(font);
    std::unique_ptr<Font> copy(font->Duplicate());
    const GlyphCacheFigures facesBefore = GetRenderCacheFigures();
    const GlyphCacheFigures looksBefore = GetScaledLookCacheFigures();
    // In by whole steps, but by halves through the large looks that are
    // still kept (more of them than the bound holds); out by whole steps.
    std::vector<float> scales;
    for (float scale = 1.0f; scale <= 30.0f; scale += (scale >= 4.0f && scale < 8.0f ? 0.5f : 1.0f))
        scales.push_back(scale);
    for (int scale = 30; scale >= 1; --scale)
        scales.push_back(float(scale));
    size_t most = 0;
    for (size_t i = 0; i < scales.size(); ++i)
    {
        const float scale = scales[i];
        Drawn(i % 2 == 0 ? *font : *copy, "Zoom", 2, 20,
              [scale](Graphics& g) { g.PushScale(scale, scale, 0.0f, 0.0f); });
        const GlyphCacheFigures looks = GetScaledLookCacheFigures();
        ASSERT_LE(looks.mBytes, kScaledLookCacheBytes) << "at scale " << scale;
        ASSERT_LE(looks.mLooks, kScaledLookCacheLooks);
        most = std::max(most, looks.mBytes);
    }
    EXPECT_GT(most, kScaledLookCacheBytes - kMaxScaledLookBytes) << "the bound was reached";
    const GlyphCacheFigures faces = GetRenderCacheFigures();
    EXPECT_EQ(faces.mLooks, facesBefore.mLooks) << "scaled looks are not kept as rendered faces";
    EXPECT_EQ(faces.mBytes, facesBefore.mBytes);

    // Twice the size: the font rendered at twice its size, drawn 1:1.
    FreeTypeFontStyle twice = style;
    twice.mPixelSize *= 2;
    twice.mOutline *= 2;
    twice.mShadowX *= 2;
    twice.mShadowY *= 2;
    auto big = MakeFont(twice);
    ASSERT_TRUE(big);
    auto zoomed = Drawn(*font, "Zoom", 2, 10, [](Graphics& g) { g.PushScale(2.0f, 2.0f, 0.0f, 0.0f); });
    EXPECT_EQ(Differences(*zoomed, *DrawnPlain(*big, "Zoom", 4, 20)), "");

    font.reset();
    EXPECT_GT(GetScaledLookCacheFigures().mBytes, looksBefore.mBytes) << "the copy still draws with them";
    copy.reset();
    EXPECT_EQ(GetScaledLookCacheFigures().mBytes, looksBefore.mBytes);
    EXPECT_EQ(GetScaledLookCacheFigures().mLooks, looksBefore.mLooks);
}
