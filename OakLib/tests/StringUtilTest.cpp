/*
 * Checks the case, trim and case-blind search helpers for byte strings and LarkString. Only ASCII
 * letters fold and only ASCII white space trims, so bytes above 127 and wide characters pass
 * through unchanged.
 */
#include "text/StringUtil.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

using namespace Lark;

TEST(StringUtil, CaseChangesOnlyAsciiLetters)
{
    EXPECT_EQ(StringToUpper("abc-XYZ 09 \xE9\xFF"), "ABC-XYZ 09 \xE9\xFF");
    EXPECT_EQ(StringToLower("ABC-xyz 09 \xC9\x80"), "abc-xyz 09 \xC9\x80");

    LarkString wide("Hello");
    wide.AppendChar(0x263Au);
    wide.AppendChar(0x0130u); // capital I with dot: no ASCII mapping
    // Upper-casing keeps the string wide and leaves both non-ASCII characters as they were, so
    // only the first five change.
    LarkString upper = LarkStringToUpper(wide);
    EXPECT_TRUE(upper.IsWide());
    EXPECT_EQ(upper.Length(), 7);
    EXPECT_EQ(upper.Substr(0, 5), "HELLO");
    EXPECT_EQ(upper.CharAt(5), 0x263Au);
    EXPECT_EQ(upper.CharAt(6), 0x0130u);
    EXPECT_EQ(LarkStringToLower(LarkString("MiXeD")), "mixed");
    // The source is a copy: untouched.
    EXPECT_EQ(wide.Substr(0, 5), "Hello");
}

TEST(StringUtil, Trim)
{
    // All six ASCII white space characters go from both ends, and a string made only of them trims
    // to empty.
    EXPECT_EQ(TrimString(" \t\r\n\v\fa b\t "), "a b");
    EXPECT_EQ(TrimString("   "), "");
    EXPECT_EQ(TrimString(""), "");
    EXPECT_EQ(TrimString("x"), "x");
    // Bytes above 127 are not white space (no sign-extension trouble).
    EXPECT_EQ(TrimString("\x85x\xA0"), "\x85x\xA0");

    LarkString wide(" \t");
    wide.AppendChar(0x2003u); // em space: kept, only ASCII white space goes
    wide.AppendChar('z');
    wide.AppendCString(" \n");
    LarkString trimmed = TrimLarkString(wide);
    ASSERT_EQ(trimmed.Length(), 2);
    EXPECT_EQ(trimmed.CharAt(0), 0x2003u);
    EXPECT_EQ(trimmed.CharAt(1), static_cast<uint32_t>('z'));
    EXPECT_EQ(TrimLarkString(LarkString("  ok ")), "ok");
    EXPECT_EQ(TrimLarkString(LarkString(" ")), "");
}

TEST(StringUtil, FindNoCase)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        int expected;
    };
    // An empty pattern matches at 0 in "abc" but not in empty text. "aaab" finds "AAB" at 1 after
    // the partial match at 0 fails. Byte 0xC9 is not taken for 0xE9, so the match is at 2.
    const Case cases[] = {
        {"Hello World", "WORLD", 6}, {"Hello World", "o", 4},  {"abc", "", 0},   {"", "", -1},
        {"", "a", -1},               {"abc", "abcd", -1},      {"aaab", "AAB", 1}, {"abc", "C", 2},
        {"\xC9t\xE9", "\xE9", 2},    {"x.PNG", ".png", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNoCase(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(StringUtil, StartsWithNoCase)
{
    EXPECT_TRUE(StartsWithNoCase("IncludeFile", "include"));
    EXPECT_TRUE(StartsWithNoCase("abc", "ABC"));
    EXPECT_FALSE(StartsWithNoCase("ab", "abc"));
    EXPECT_FALSE(StartsWithNoCase("abd", "abc"));
    EXPECT_TRUE(StartsWithNoCase("", ""));
    EXPECT_TRUE(StartsWithNoCase("anything", ""));
    // Only the first n characters count.
    EXPECT_TRUE(StartsWithNoCase("abX", "ABC", 2));
    EXPECT_FALSE(StartsWithNoCase("aX", "ABC", 2));
    // A count of zero or below compares nothing and gives true.
    EXPECT_TRUE(StartsWithNoCase("x", "y", 0));
    EXPECT_TRUE(StartsWithNoCase("x", "y", -3));
    // A text shorter than the count fails even where its characters agree.
    EXPECT_FALSE(StartsWithNoCase("a", "abc", 2));
}
