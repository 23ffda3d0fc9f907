/*
 * Tests the graphics helper functions. It reads single pixels from 32-bit, palettized and
 * logical-size MemoryImages, with or without a bounding rectangle, and checks the cached default
 * small font. It draws shadowed text and bordered rectangles while keeping the Graphics colour,
 * and checks when ScopedFontSpacing applies and restores. It also dumps images as PNG into the
 * user data folder once per name and stretches images with ResizeImage. A Font subclass that only
 * records its draw positions, colours and spacing lets the tests check drawing order and spacing
 * without rendering glyphs.
 */
#include "graphics/ImageUtil.h"
#include "graphics/ScopedFontSpacing.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/SysFont.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/PNGCodec.h"
#include "support/DataFolderScope.h"

#include "FileTestFolder.h"
#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Pixel (x, y) is 0xFF000000 + 16 x y + x.
std::unique_ptr<MemoryImage> NumberedImage(int width, int height)
{
    // Pixels are stored row-major; for coordinates below 16 the low hex digits read y then x, so
    // 0xFF000012 is pixel (2, 1).
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u + uint32_t(16 * y + x));
    auto image = std::make_unique<MemoryImage>();
    image->CopyBits(pixels.data(), width, height, false);
    return image;
}

TEST(ImageUtil, GetImagePixelReadsThirtyTwoBitPalettizedAndLogicalSizeImages)
{
    auto plain = NumberedImage(4, 3);
    auto logical = NumberedImage(4, 4);
    logical->SetLogicalSize(2, 2); // each logical pixel is 2 x 2 pixels
    MemoryImage palettized;
    // The zeroed palette has two entries set, and the six indices run row by row over 3 x 2: (2,
    // 1) is index 5, which is entry 7, and (1, 1) is index 4, which is entry 9.
    auto* palette = new uint32_t[256]();
    palette[7] = 0x80ABCDEFu;
    palette[9] = 0xFF000009u;
    palettized.SetPalettizedBits(new uint8_t[6]{7, 9, 9, 9, 9, 7}, 3, 2, palette);
    struct Case
    {
        const char* name;
        MemoryImage* image;
        int x, y;
        uint32_t pixel;
    };
    // Points outside the image give 0. A 2 x 2 logical size over 4 x 4 pixels doubles each
    // coordinate, so logical (1, 1) reads pixel (2, 2), 0xFF000022, and logical x 2 is outside
    // even though pixel column 2 exists.
    const Case cases[] = {
        {"32-bit", plain.get(), 2, 1, 0xFF000012u},
        {"32-bit last", plain.get(), 3, 2, 0xFF000023u},
        {"32-bit right of the image", plain.get(), 4, 0, 0},
        {"32-bit above the image", plain.get(), 0, -1, 0},
        {"palettized", &palettized, 0, 0, 0x80ABCDEFu},
        {"palettized second row", &palettized, 2, 1, 0x80ABCDEFu},
        {"palettized middle", &palettized, 1, 1, 0xFF000009u},
        {"logical size maps to its pixels", logical.get(), 1, 1, 0xFF000022u},
        {"logical size: outside the logical size", logical.get(), 2, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetImagePixel(c.image, c.x, c.y), c.pixel) << c.name;
    // GetImagePixel reads through the palette without expanding the image to 32-bit bits.
    EXPECT_TRUE(palettized.mPalette) << "reading leaves the image palettized";
}

TEST(ImageUtil, GetImagePixelInRect)
{
    auto image = NumberedImage(4, 4);
    struct Case
    {
        const char* name;
        Rect rect;
        int x, y;
        uint32_t pixel;
    };
    // A rectangle includes its left and top edges but not its right and bottom ones, so Rect(1, 1,
    // 2, 2) holds x and y of 1 and 2. A rectangle larger than the image is cut to the image's
    // pixels, so (4, 0) gives 0 and not the next row's first pixel, 0xFF000010.
    const Case cases[] = {
        {"inside", Rect(1, 1, 2, 2), 2, 2, 0xFF000022u},
        {"left of the rectangle", Rect(1, 1, 2, 2), 0, 2, 0},
        {"on the right edge: outside", Rect(1, 1, 2, 2), 3, 2, 0},
        // A rectangle reaching past the image reads nothing past its pixels.
        {"rectangle past the image", Rect(0, 0, 100, 100), 50, 50, 0},
        {"rectangle past the image, row end", Rect(0, 0, 100, 100), 4, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetImagePixelInRect(image.get(), c.x, c.y, c.rect), c.pixel) << c.name;
}

TEST(ImageUtil, DefaultSmallFontIsTahomaAtEightPoints)
{
    // The first call builds an 8-point Tahoma with no styling, and later calls hand back that same
    // object.
    Font* font = GetDefaultSmallFont();
    auto* sysFont = dynamic_cast<SysFont*>(font);
    ASSERT_NE(sysFont, nullptr);
    EXPECT_EQ(sysFont->mFaceName, "Tahoma");
    EXPECT_EQ(sysFont->mPointSize, 8);
    EXPECT_FALSE(sysFont->mBold || sysFont->mItalic || sysFont->mUnderline);
    EXPECT_EQ(GetDefaultSmallFont(), font) << "cached";

    auto* other = new SysFont("DejaVu Sans", 10);
    // The second argument says whether the font being replaced is deleted: false keeps the cached
    // Tahoma alive so it can be set back later, and setting it back with true deletes the other
    // font.
    SetDefaultSmallFont(other, false);
    EXPECT_EQ(GetDefaultSmallFont(), other);
    SetDefaultSmallFont(other, true); // the same font again: kept
    EXPECT_EQ(GetDefaultSmallFont(), other);
    SetDefaultSmallFont(font, true); // deletes other
    EXPECT_EQ(GetDefaultSmallFont(), font);
}

// Records where and in which colour each string is drawn.
class RecordingFont : public Font
{
public:
    // One recorded DrawString call: the position and the colour as a packed integer.
    struct Call
    {
        int x, y;
        uint32_t color;
    };
    std::vector<Call> mCalls;
    int mSpacingValue = 0;

    void DrawString(Graphics*, int x, int y, const LarkString&, const Color& color, const Rect&) override
    {
        mCalls.push_back({x, y, color.ToInt()});
    }
    int GetSpacing() override { return mSpacingValue; }
    void SetSpacing(int spacing) override { mSpacingValue = spacing; }
    // Duplicate copies the recorded calls and the spacing along with the font.
    Font* Duplicate() override { return new RecordingFont(*this); }
};

TEST(ImageUtil, DrawStringShadowedDrawsTheShadowFirstAndKeepsTheColour)
{
    RecordingFont font;
    Graphics g;
    g.SetFont(&font);
    g.SetColor(Color(10, 20, 30));
    // The shadow is drawn first, offset by (2, 3) to (7, 10), in the half-transparent black
    // 0x80000000. The text follows at (5, 7) in the Graphics colour 0xFF0A141E, that is 10, 20, 30
    // opaque. That colour is set back afterwards.
    DrawStringShadowed(&g, LarkString("hi"), 5, 7, Color(0, 0, 0, 128), 2, 3);
    ASSERT_EQ(font.mCalls.size(), 2u);
    EXPECT_EQ(font.mCalls[0].x, 7);
    EXPECT_EQ(font.mCalls[0].y, 10);
    EXPECT_EQ(font.mCalls[0].color, 0x80000000u);
    EXPECT_EQ(font.mCalls[1].x, 5);
    EXPECT_EQ(font.mCalls[1].y, 7);
    EXPECT_EQ(font.mCalls[1].color, 0xFF0A141Eu);
    EXPECT_EQ(g.GetColor().ToInt(), 0xFF0A141Eu);
}

TEST(ImageUtil, FillRectWithBorder)
{
    MemoryImage image;
    image.Create(8, 8);
    Graphics g(&image);
    g.SetColor(Color(0, 0, 255));
    // The inside takes the current blue, and a red outline covers (1, 1) to (5, 5). Pixel (6, 6)
    // stays at 0, as Create left it, and the Graphics colour is blue again afterwards.
    FillRectWithBorder(&g, 1, 1, 4, 4, Color(255, 0, 0));
    EXPECT_EQ(GetImagePixel(&image, 2, 2), 0xFF0000FFu) << "inside: the fill";
    EXPECT_EQ(GetImagePixel(&image, 1, 1), 0xFFFF0000u) << "corner: the border";
    EXPECT_EQ(GetImagePixel(&image, 5, 5), 0xFFFF0000u) << "outline of width + 1";
    EXPECT_EQ(GetImagePixel(&image, 6, 6), 0u);
    EXPECT_EQ(g.GetColor().ToInt(), 0xFF0000FFu);
}

TEST(ScopedFontSpacing, RestoresOnScopeExit)
{
    RecordingFont font;
    font.mSpacingValue = 3;
    {
        // The constructor applies the spacing at once, and the destructor puts back the spacing
        // the font had before.
        ScopedFontSpacing spacing(&font, -2);
        EXPECT_EQ(font.mSpacingValue, -2);
    }
    EXPECT_EQ(font.mSpacingValue, 3);

    {
        // With these flags a spacing of 0 is not applied, yet Set applies its value and the
        // destructor still restores 3.
        ScopedFontSpacing skipped(&font, 0, true, true);
        EXPECT_EQ(font.mSpacingValue, 3) << "0 skipped";
        skipped.Set(9);
        EXPECT_EQ(font.mSpacingValue, 9);
    }
    EXPECT_EQ(font.mSpacingValue, 3) << "a Set after a skip goes back to the first spacing";

    {
        // With both flags false nothing happens until Apply, and Restore puts back 3 and makes the
        // object inactive.
        ScopedFontSpacing later(&font, 5, false, false);
        EXPECT_EQ(font.mSpacingValue, 3) << "not applied yet";
        later.Apply();
        EXPECT_EQ(font.mSpacingValue, 5);
        later.Restore();
        EXPECT_EQ(font.mSpacingValue, 3);
        font.mSpacingValue = 7; // changed by someone else after the restore
    }
    EXPECT_EQ(font.mSpacingValue, 7) << "inactive: the destructor leaves it";
}

TEST(ImageUtil, DumpImageToPngWritesIntoTheUserDataFolderOncePerName)
{
    FileTestFolder folder;
    // DataFolderScope points the user data folder at the test folder, so the dump lands in its
    // _ImageUtil subfolder under the given name.
    DataFolderScope data(folder.Path());
    auto image = NumberedImage(3, 2);
    const std::string name = "dump_" + std::to_string(::getpid());
    const std::string path = folder.Path() + "/_ImageUtil/" + name + ".png";

    ASSERT_TRUE(DumpImageToPng(image.get(), name, false));
    ASSERT_TRUE(std::filesystem::exists(path));
    ImageLoadParams params;
    // Read back, pixel 4 is (1, 1) of the 3 x 2 image, 0xFF000011.
    std::unique_ptr<ImageLib::Image> back(ImageLib::ReadPNGFile(path, params));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mWidth, 3);
    EXPECT_EQ(back->mBits[4], 0xFF000011u);

    std::filesystem::remove(path);
    // A name is remembered once dumped: without force a second call writes nothing, even though
    // the file is gone, while force writes it again.
    EXPECT_FALSE(DumpImageToPng(image.get(), name, false)) << "seen before";
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(DumpImageToPng(image.get(), name, true)) << "forced";
    EXPECT_TRUE(std::filesystem::exists(path));

    Image notMemory;
    // An image that is not a MemoryImage is refused even when forced.
    EXPECT_FALSE(DumpImageToPng(&notMemory, name + "_plain", true));
}

}

// A resized copy holds the whole source stretched: point-sampled, each
// source pixel becomes a block; a missing source or empty size gives none.
TEST(ImageUtil, ResizeImageStretchesTheWholeSource)
{
    auto source = NumberedImage(2, 2);
    // With the last argument 1, each source pixel becomes a 2 x 2 block: (3, 2) comes from source
    // (1, 1), 0xFF000011, and the two checks let the packed value be up to one lower.
    std::unique_ptr<MemoryImage> doubled(ResizeImage(source.get(), 4, 4, 1));
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(doubled->GetWidth(), 4);
    EXPECT_EQ(doubled->GetHeight(), 4);
    // Drawn with normal blending, so a channel may come out one lower.
    const uint32_t* bits = doubled->GetBits();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint32_t expected = 0xFF000000u + uint32_t(16 * (y / 2) + x / 2);
            EXPECT_LE(bits[y * 4 + x], expected) << x << "," << y;
            EXPECT_GE(bits[y * 4 + x] + 1, expected) << x << "," << y;
        }

    // Filtered, a one-colour source stays that colour, within rounding.
    MemoryImage plain;
    std::vector<uint32_t> red(9, 0xFFFF0000u);
    plain.CopyBits(red.data(), 3, 3, false);
    // With the last argument 0, the 3 x 3 red image shrinks to 2 x 2, and only the red byte is
    // checked, within 3 of 255.
    std::unique_ptr<MemoryImage> small(ResizeImage(&plain, 2, 2, 0));
    ASSERT_NE(small, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(double(small->GetBits()[i] >> 16 & 0xFF), 255.0, 3.0) << i; // the filter rounds down

    // No source, a zero width or a negative height gives no image.
    EXPECT_EQ(ResizeImage(nullptr, 4, 4, 0), nullptr);
    EXPECT_EQ(ResizeImage(source.get(), 0, 4, 0), nullptr);
    EXPECT_EQ(ResizeImage(source.get(), 4, -1, 0), nullptr);
}
