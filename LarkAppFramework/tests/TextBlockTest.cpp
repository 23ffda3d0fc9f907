/*
 * Tests TextBlock's wrapping, line layout and measuring with FixedFont, whose Texts() gives the
 * drawn pieces joined by | and whose mCalls hold their positions. From the widths expected,
 * letters are 10 pixels wide and a blank 5; each case checks the pieces drawn, the line count, the
 * height returned and stored, and the widest line.
 */
#include "graphics/TextBlock.h"

#include "text/LarkString.h"
#include "graphics/Graphics.h"
#include "support/FixedFont.h"

#include <gtest/gtest.h>

using namespace Lark;

TEST(TextBlock, LayoutTable)
{
    // Ascent 10, descent 4, line advance 16.
    struct Case
    {
        const char* text;
        int width;
        int emptyLineHeight;
        const char* lines;
        int linesDrawn;
        int height;
        int widest;
    };
    const Case cases[] = {
        {"abc", 100, -1, "abc", 1, 14, 30},
        {"", 100, -1, "", 0, -2, 0},
        {"abc\n", 100, -1, "abc", 2, 30, 30},
        {"a\n\nb", 100, 5, "a|b", 3, 35, 10},
        {"a\n\nb", 100, -1, "a|b", 3, 46, 10},
        {"abcdefg", 35, -1, "abc|def|g", 3, 46, 30},
        {"ab", 5, -1, "a|b", 2, 30, 10},
        {"aa   bb", 25, -1, "aa |bb", 2, 30, 25}, // the blank that fits stays; the rest go
        {"a-b", 25, -1, "a-|b", 2, 30, 20},
        {"^red{aaa} bbb", 45, -1, "aaa|bbb", 2, 30, 30},
        {"a^^b ccc", 40, -1, "a^b|ccc", 2, 30, 30}, // a doubled caret is one character
        {"^^^^", 15, -1, "^|^", 2, 30, 10},         // a pair is never split
    };
    for (const Case& c : cases)
    {
        FixedFont font;
        Graphics g;
        g.SetFont(&font);
        TextBlock block(Rect(0, 0, c.width, 0));
        block.mEmptyLineHeight = c.emptyLineHeight;
        int height = block.Draw(&g, c.text);
        EXPECT_EQ(font.Texts(), c.lines) << c.text;
        EXPECT_EQ(block.mLinesDrawn, c.linesDrawn) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
        EXPECT_EQ(block.mTotalHeight, c.height) << c.text;
        EXPECT_EQ(block.mWidestLine, c.widest) << c.text;
    }
}

TEST(TextBlock, IndentsNarrowEveryLineFromTheLastEntry)
{
    FixedFont font;
    Graphics g;
    g.SetFont(&font);
    TextBlock block(Rect(0, 100, 60, 0));
    block.AddLineIndents(10, 2);
    block.mCurrentLine = 5;
    EXPECT_EQ(block.GetLineRect(), Rect(10, 100, 40, 0));
    block.Draw(&g, "aaaa aaaa aaaa");
    ASSERT_EQ(font.Texts(), "aaaa|aaaa|aaaa");
    for (const FixedFont::Call& call : font.mCalls)
        EXPECT_EQ(call.mX, 10);
    EXPECT_EQ(font.mCalls[0].mY, 110);
    EXPECT_EQ(font.mCalls[2].mY, 142);
}

TEST(TextBlock, MeasureDrawsNothingAndRestoresTheColour)
{
    FixedFont font;
    TextBlock block(Rect(0, 0, 35, 0));
    int widest = 0;
    int height = 0;
    // Measuring without a Graphics gives the same widest and height as drawing abcdefg 35 wide in
    // the layout table.
    block.MeasureWithFont(&font, "abcdefg", widest, height);
    EXPECT_EQ(widest, 30);
    EXPECT_EQ(height, 46);

    Graphics g;
    g.SetFont(&font);
    g.SetColor(Color(1, 2, 3, 255));
    Graphics::SetColorName("red", 0xff0000);
    // An unclosed colour code must not leave its colour on the Graphics after Draw.
    block.Draw(&g, "^red{abc");
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 255));
    Graphics::ClearColorNames();
}
