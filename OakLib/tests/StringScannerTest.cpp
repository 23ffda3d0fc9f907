/*
 * Checks StringScanner, a cursor that reads numbers, tokens and separated fields from text. Each
 * case pairs the value a read returns with where the cursor stops, which pins down what a failed
 * read still consumes.
 */
#include "parse/StringScanner.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lark;

TEST(StringScanner, ReadInt)
{
    struct Case
    {
        const char* text;
        int base;
        int value;
        int position;
    };
    // In base 10 a leading 0x still switches to hex ("  -0x1F" gives -31 and stops at the comma,
    // index 7), but 0X does not. A failed read returns the default yet keeps the spaces it
    // skipped, and 4294967297, which is 2^32 + 1, wraps to 1.
    const Case cases[] = {
        {"  -0x1F,", 10, -31, 7},
        {"abc", 10, -1, 0},
        {"  -", 10, -1, 2},
        {"ff", 16, 255, 2},
        {"12ab", 10, 12, 2},
        {"0X1", 10, 0, 1},
        {"4294967297", 10, 1, 10}, // wraps at 32 bits
    };
    for (const Case& c : cases)
    {
        StringScanner scanner(c.text);
        scanner.SetBase(c.base);
        EXPECT_EQ(scanner.ReadInt(-1), c.value) << c.text;
        EXPECT_EQ(scanner.GetPosition(), c.position) << c.text;
    }
    StringScanner big("-9223372036854775808 18446744073709551617");
    // The 64-bit read reaches INT64_MIN exactly, and 18446744073709551617, which is 2^64 + 1,
    // wraps to 1.
    EXPECT_EQ(big.ReadInt64(0), INT64_MIN);
    EXPECT_EQ(big.ReadInt64(0), 1);
}

TEST(StringScanner, ReadFloat)
{
    struct Case
    {
        const char* text;
        float value;
        int position;
    };
    // Only a leading minus is read, so "3-4" stops at 1. A lone dot moves nothing, while ".5" is
    // read without a leading digit.
    const Case cases[] = {
        {"-2.5 x", -2.5f, 4},
        {"3-4", 3.0f, 1},
        {". ", 9.0f, 0},
        {"  -", 9.0f, 2},
        {" .5", 0.5f, 3},
    };
    for (const Case& c : cases)
    {
        StringScanner scanner(c.text);
        EXPECT_NEAR(scanner.ReadFloat(9.0f), c.value, 1e-6f) << c.text;
        EXPECT_EQ(scanner.GetPosition(), c.position) << c.text;
    }
}

TEST(StringScanner, TokensAndSeparators)
{
    StringScanner list(",,a,b");
    // With true, the commas before "a" give no empty tokens, and past the last token an empty
    // string comes back.
    EXPECT_EQ(list.ReadToken(",", true), "a");
    EXPECT_EQ(list.ReadToken(",", true), "b");
    EXPECT_EQ(list.ReadToken(",", true), "");

    StringScanner words("  one two");
    EXPECT_EQ(words.ReadToken(" ", false), "one");

    StringScanner pair(" name : v", ':');
    // The space before the field is dropped but the one before the colon stays. Position 7 is just
    // past the colon at index 6.
    EXPECT_EQ(pair.ReadUntilSeparator(), "name ");
    EXPECT_EQ(pair.GetPosition(), 7);
    EXPECT_EQ(pair.ReadUntilSeparator(), "v");

    StringScanner numbers("1 , 2,3");
    EXPECT_EQ(numbers.ReadIntThenSeparator(0), 1);
    EXPECT_EQ(numbers.ReadIntThenSeparator(0), 2);
    EXPECT_FLOAT_EQ(numbers.ReadFloatThenSeparator(0), 3.0f);
    EXPECT_TRUE(numbers.AtEnd());
    numbers.Reset();
    EXPECT_EQ(numbers.ReadInt(0), 1);

    LarkString lark("7;8");
    StringScanner fromLark(lark, ';');
    EXPECT_EQ(fromLark.ReadIntThenSeparator(0), 7);
    EXPECT_EQ(fromLark.ReadInt(0), 8);
}

TEST(StringScanner, Skipping)
{
    StringScanner text("alpha beta\ngamma");
    text.SkipNonWhitespace();
    EXPECT_EQ(text.GetPosition(), 5);
    text.SkipLine();
    EXPECT_EQ(text.GetPosition(), 11);
    text.SkipNonWhitespace();
    EXPECT_TRUE(text.AtEnd());
    text.SkipLine();
    EXPECT_TRUE(text.AtEnd());

    StringScanner chars("xxyz");
    chars.SkipChars("xy");
    EXPECT_EQ(chars.GetPosition(), 3);

    StringScanner find("betas beta gamma end");
    EXPECT_TRUE(find.SkipToWord("beta"));
    // The "beta" inside "betas" is no whole word, so the match is the one at index 6, and the
    // cursor ends just after it.
    EXPECT_EQ(find.GetPosition(), 10);
    EXPECT_FALSE(find.SkipToWord("end")); // ends the text: not counted
    // The failed search for "end" has already carried the cursor past "gamma", so this search
    // fails too.
    EXPECT_FALSE(find.SkipToWord("gamma"));

    EXPECT_EQ(StringScanner::HexDigitValue('b'), 11);
    EXPECT_EQ(StringScanner::HexDigitValue('G'), 0);
    EXPECT_TRUE(StringScanner::IsDigitInBase('F', 16));
    EXPECT_FALSE(StringScanner::IsDigitInBase('F', 10));
}
