#include "graphics/Font.h"

#include "text/LarkString.h"
#include "support/FixedFont.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

// Measures through the base bodies only: 10 per character, 'V' after 'A' -2.
class BaseFont : public Font
{
public:
    int StringWidth(const LarkString& text) override { return 10 * text.Length(); }
    int CharWidthKern(uint32_t c, uint32_t previous) override
    {
        return CharWidth(c) + (previous == 'A' && c == 'V' ? -2 : 0);
    }
    Font* Duplicate() override { return new BaseFont(*this); }
};

}

TEST(Font, MetricsComeFromTheFields)
{
    BaseFont font;
    font.mAscent = 10;
    font.mHeight = 14;
    font.mLineSpacingOffset = 2;
    EXPECT_EQ(font.GetDescent(), 4);
    EXPECT_EQ(font.GetLineSpacing(), 16);
    EXPECT_EQ(font.GetSpacing(), 0);
    EXPECT_EQ(font.CharWidth('x'), 10);
}

TEST(Font, SubstringWidthTable)
{
    BaseFont font;
    const LarkString text("xAVyz");
    struct Case
    {
        int start;
        int length;
        bool kern;
        int expected;
    };
    const Case cases[] = {
        {0, -1, false, 48},      // the whole text, V kerned after A
        {-3, 5, false, 20},      // counts from 0 with no previous: characters 0 and 1
        {5, 3, true, 0},         // at the end
        {9, 2, true, 0},         // beyond the end reads nothing
        {1000000, 5, true, 0},
        {3, 100, false, 20},     // stops at the end
        {2, 3, true, 28},        // V kerns against the A before the range
        {2, 3, false, 30},       // without the previous character
        {2, 2147483647, true, 28}, // no overflow of start + length
    };
    for (const Case& c : cases)
        EXPECT_EQ(font.SubstringWidth(text, c.start, c.length, c.kern), c.expected)
            << "start " << c.start << " length " << c.length;
}

TEST(Font, SubPixelPlacementKeepsTheFractions)
{
    BaseFont font;
    font.SetSubPixelPlacement(10.75f, -2.25f);
    EXPECT_TRUE(font.mSubPixelPlacement);
    EXPECT_NEAR(font.mSubPixelX, 0.75f, 1e-6f);
    EXPECT_NEAR(font.mSubPixelY, -0.25f, 1e-6f);
    font.ClearSubPixelPlacement();
    EXPECT_FALSE(font.mSubPixelPlacement);
}

TEST(Font, BaseHasEveryGlyph)
{
    BaseFont font;
    LarkString text("a\xA0z");
    EXPECT_TRUE(font.HasGlyphsFor(text));
    EXPECT_EQ(font.GetWithMissingCharsReplaced(text, '?'), text);
    EXPECT_FALSE(font.IsSameFont(&font));
    Font* copy = font.Duplicate();
    EXPECT_NE(copy, &font);
    delete copy;
}
