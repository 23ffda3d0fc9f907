#include "graphics/Graphics.h"

#include "text/LarkString.h"
#include "support/FixedFont.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

class GraphicsTextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Graphics::ClearColorNames();
        Graphics::SetColorName("red", 0xff0000);
        g.SetFont(&font);
        g.SetColor(Color(0, 255, 0, 128));
        g.mClipRect = Rect(0, 0, 1000, 1000); // no destination: a clip to draw lines in
    }
    void TearDown() override { Graphics::ClearColorNames(); }

    FixedFont font;
    Graphics g;
};

struct ColorCase
{
    const char* text;
    bool enabled;
    const char* drawn; // texts of the DrawString calls, '|' between
    int width;
    Color middle;      // colour of the second call (when there is one)
};

}

TEST_F(GraphicsTextTest, ColorCodeTable)
{
    const Color green(0, 255, 0, 128);
    const ColorCase cases[] = {
        {"A^red{B}C", true, "A|B|C", 30, Color(255, 0, 0, 128)},
        {"A^RED{B}C", true, "A|B|C", 30, Color(255, 0, 0, 128)},
        {"A^0xFF00FF{B}C", true, "A|B|C", 30, Color(255, 0, 255, 128)},
        {"A^0XFF00FF{B}C", true, "A|B|C", 30, green},  // capital X: a name, and absent
        {"A^blue{B}C", true, "A|B|C", 30, green},      // unknown name: the start colour
        {"A^0xZZ0000{B}", true, "A|B", 20, green},     // a hex name that does not scan
        {"a}}b", true, "a}b", 30, green},
        {"a^^b", true, "a^b", 30, green},
        {"ab^", true, "ab^", 30, green},
        {"A^red{B}", false, "A^red{B}", 80, green},
        {"A^red", true, "A", 10, green},               // the rest is consumed
    };
    for (const ColorCase& c : cases)
    {
        font.mCalls.clear();
        g.mColorCodesEnabled = c.enabled;
        g.SetColor(green);
        int width = g.DrawStringColored(c.text, 0, 0);
        EXPECT_EQ(font.Texts(), c.drawn) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        if (font.mCalls.size() > 1)
        {
            EXPECT_EQ(font.mCalls[1].mColor, c.middle) << c.text;
        }
        if (font.mCalls.size() > 2)
        {
            EXPECT_EQ(font.mCalls[2].mColor, green) << c.text; // "}" goes back
        }
        EXPECT_EQ(g.GetColor(), green) << c.text;             // restored afterwards
    }
}

TEST_F(GraphicsTextTest, CodeWithoutBraceSelectsBlack)
{
    int pos = 1;
    int color = 123;
    EXPECT_TRUE(g.ParseColorCode("A^red", pos, 5, 0x00ff00, color));
    EXPECT_EQ(color, 0);
    EXPECT_EQ(pos, 5);
}

TEST_F(GraphicsTextTest, WriteStringKeepsTheLastCodesColour)
{
    g.WriteString("A^red{B", 0, 0);
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 128));
}

TEST_F(GraphicsTextTest, JustificationTable)
{
    struct Case
    {
        const char* text;
        int justification;
        int x;
    };
    const Case cases[] = {
        {"aaaa", 1, 1060},     // 40 wide, right in 100
        {"aaaa", 0, 1030},     // centred
        {"aaaaai ", 0, 1020},  // 59 wide: (100 - 59) / 2 = 20
        {"aaaa", -1, 1000},
        {"aaaa", 7, 1000},     // any other value is left
    };
    for (const Case& c : cases)
    {
        font.mCalls.clear();
        g.WriteString(c.text, 1000, 50, 100, c.justification);
        ASSERT_EQ(font.mCalls.size(), 1u) << c.text;
        EXPECT_EQ(font.mCalls[0].mX, c.x) << c.text << " " << c.justification;
        EXPECT_EQ(font.mCalls[0].mY, 50);
    }
}

TEST_F(GraphicsTextTest, WriteStringRange)
{
    EXPECT_EQ(g.WriteString("abcdef", 0, 0, -1, -1, false, 2, 3), 30);
    EXPECT_EQ(g.WriteString("abcdef", 0, 0, -1, -1, false, 4, -1), 20);
    EXPECT_EQ(g.WriteString("abcdef", 0, 0, -1, -1, false, 4, 2147483647), 20);
    EXPECT_EQ(g.WriteString("abcdef", 0, 0, -1, -1, false, 9, 2), 0);
    EXPECT_TRUE(font.mCalls.empty()); // measuring draws nothing
}

TEST_F(GraphicsTextTest, WordWrapTable)
{
    // One line: ascent - padding + descent = 8 + 4; each further line 16.
    struct Case
    {
        const char* text;
        int width;
        const char* lines;
        int height;
        int widest;
    };
    const Case cases[] = {
        {"aaa bbb", 40, "aaa|bbb", 28, 30},      // the blank is skipped
        {"aaa bbb", 100, "aaa bbb", 12, 65},
        {"abcdefg", 35, "abc|def|g", 44, 30},    // a word wider than the line is split
        {"ab", 5, "a|b", 28, 10},                // at least one character per line
        {"a-b", 25, "a-|b", 28, 20},             // the hyphen stays on the first line
        {"ab\ncd", 100, "ab|cd", 28, 20},
        {"ab\n", 100, "ab", 28, 20},             // a final line feed adds an empty line
        {"^red{aaa} bbb", 40, "aaa|bbb", 28, 30}, // codes take no width
        {"a^^b ccc", 40, "a^b|ccc", 28, 30},     // a doubled caret is one character
        {"^^^^", 15, "^|^", 28, 10},             // a pair is never split
        {"", 100, "", -4, 0},
    };
    for (const Case& c : cases)
    {
        font.mCalls.clear();
        int widest = -1;
        int height = g.WriteWordWrapped(Rect(0, 0, c.width, 1000), c.text, -1, -1, &widest);
        EXPECT_EQ(font.Texts(), c.lines) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
        EXPECT_EQ(widest, c.widest) << c.text;
        EXPECT_EQ(height, Graphics::GetWordWrappedHeight(&g, c.width, c.text)) << c.text;
    }
}

// maxChars draws only the first characters (a text typed out over time);
// lastWidth continues a line that an earlier call began and reports where
// the last line ends.
TEST_F(GraphicsTextTest, WordWrapMaxCharsAndLastWidth)
{
    struct Case
    {
        int maxChars;
        int lastWidthIn; // -1: not given
        const char* lines;
        int height;
        int firstX;
        int lastWidthOut;
    };
    const Case cases[] = {
        {-1, -1, "aaa|bbb", 28, 0, -1},
        {5, -1, "aaa|b", 28, 0, -1},
        {2, -1, "aa", 12, 0, -1},
        {0, -1, "", 12, 0, -1},
        {-1, 20, "aa|a|bbb", 44, 20, 30}, // the first line starts 20 in
        {-1, 0, "aaa|bbb", 28, 0, 30},
    };
    for (const Case& c : cases)
    {
        font.mCalls.clear();
        int lastWidth = c.lastWidthIn;
        int height = g.WriteWordWrapped(Rect(0, 0, 40, 1000), "aaa bbb", -1, -1, nullptr, c.maxChars,
                                        c.lastWidthIn >= 0 ? &lastWidth : nullptr);
        EXPECT_EQ(font.Texts(), c.lines) << c.maxChars << " " << c.lastWidthIn;
        EXPECT_EQ(height, c.height) << c.maxChars << " " << c.lastWidthIn;
        if (!font.mCalls.empty())
        {
            EXPECT_EQ(font.mCalls[0].mX, c.firstX) << c.maxChars << " " << c.lastWidthIn;
        }
        if (c.lastWidthIn >= 0)
        {
            EXPECT_EQ(lastWidth, c.lastWidthOut) << c.maxChars << " " << c.lastWidthIn;
        }
    }
}

TEST_F(GraphicsTextTest, WordWrapPlacesLinesByBaseline)
{
    g.WriteWordWrapped(Rect(5, 100, 40, 0), "aaa bbb ccc", 20);
    ASSERT_EQ(font.mCalls.size(), 3u);
    EXPECT_EQ(font.mCalls[0].mY, 108); // first baseline: top + ascent - padding
    EXPECT_EQ(font.mCalls[1].mY, 128);
    EXPECT_EQ(font.mCalls[2].mY, 148);
    EXPECT_EQ(font.mCalls[2].mX, 5);
}

TEST_F(GraphicsTextTest, WordWrapRestoresTheColour)
{
    const Color before(10, 20, 30, 255);
    g.SetColor(before);
    g.WriteWordWrapped(Rect(0, 0, 40, 0), "^red{aaa bbb ^0x00ff00{ccc");
    EXPECT_EQ(g.GetColor(), before);
    ASSERT_EQ(font.Texts(), "aaa|bbb|ccc");
    EXPECT_EQ(font.mCalls[0].mColor, Color(255, 0, 0, 255));
    EXPECT_EQ(font.mCalls[1].mColor, Color(255, 0, 0, 255)); // a code holds into the next line
    EXPECT_EQ(font.mCalls[2].mColor, Color(0, 255, 0, 255));
}

TEST_F(GraphicsTextTest, DrawStringWordWrappedJustifies)
{
    g.DrawStringWordWrapped("aaaa", 200, 50, 100, -1, 1);
    ASSERT_EQ(font.mCalls.size(), 1u);
    EXPECT_EQ(font.mCalls[0].mX, 160); // right edge at 200
    EXPECT_EQ(font.mCalls[0].mY, 50);  // the first baseline is y
}
