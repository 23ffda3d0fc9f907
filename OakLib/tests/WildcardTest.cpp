/*
 * Tests WildcardMatch, where each '*' in a pattern stands for any run of characters, with and
 * without case folding and with and without a vector that receives what each star took. It also
 * tests SubstituteCaptures and WildcardReplace, which fill a template's backslash-digit references
 * from those captures. Each match row runs through both call forms, so the capturing path must
 * agree with the plain one on every verdict.
 */
#include "text/Wildcard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

TEST(Wildcard, MatchWithAndWithoutCase)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool caseSensitive, match;
    };
    // A pattern without '*' must equal the whole text. "ab" fails against "ab*b" because the fixed
    // parts "ab" and "b" together need at least three characters.
    const Case cases[] = {
        {"ab.png", "*.PNG", false, true},
        {"ab.png", "*.PNG", true, false},
        {"ab.png", "*.png", true, true},
        {"Readme", "readme", false, true},
        {"Readme", "readme", true, false},
        {"readme", "readme", true, true},
        {"readme", "read", true, false},
        {"images/x.jpg", "images/*", true, true},
        {"images", "images/*", true, false},
        {"ab", "ab*b", true, false}, // prefix and suffix must not overlap
        {"abb", "ab*b", true, true},
        {"", "*", true, true},
        {"", "", true, true},
        {"x", "", true, false},
        {"aXbYc", "a*b*c", true, true},
        {"abc", "a*b*d", true, false},
        {"ABC", "a*B*c", false, true},
        {"a*b", "a*", true, true},   // a '*' in the text is an ordinary character
        {"a*b", "a**b", true, true},
        {"a", "a**", true, true},    // '*' also matches at the end of the text
        {"ab", "*a*", true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.caseSensitive), c.match)
            << c.text << " ~ " << c.pattern << (c.caseSensitive ? " (case)" : "");
        // A fresh vector for each row: only the verdict is compared here, and the captured text is
        // checked in the next test.
        std::vector<std::string> captures;
        EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.caseSensitive, &captures), c.match)
            << c.text << " ~ " << c.pattern << " with captures";
    }
}

TEST(Wildcard, CapturesTakeAsLittleAsTheyCan)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        std::vector<std::string> captures;
    };
    // Each star takes the shortest run that still lets the rest match, left to right. In "abbc"
    // against "a*b*" the first star takes nothing because 'b' follows at once, which leaves "bc"
    // for the last star. In "a.b.c" against "*.*" the first star stops at the first dot.
    const Case cases[] = {
        {"aXbYc", "a*b*c", {"X", "Y"}},
        {"abbc", "a*b*", {"", "bc"}},
        {"level12.bin", "level*.*", {"12", "bin"}},
        {"a.b.c", "*.*", {"a", "b.c"}},
        {"xyz", "*", {"xyz"}},
        {"x", "x**", {"", ""}},
    };
    for (const Case& c : cases)
    {
        // Three stale entries go in first, so a successful match must replace the vector's
        // contents rather than append to them or keep leftovers.
        std::vector<std::string> captures{"stale", "stale", "stale"};
        ASSERT_TRUE(WildcardMatch(c.text, c.pattern, true, &captures)) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(captures, c.captures) << c.text << " ~ " << c.pattern;
    }
}

TEST(Wildcard, ManyStarsFailQuickly)
{
    // Plain backtracking would try about 40^12 splits here.
    std::string text(40, 'a');
    std::string pattern;
    for (int i = 0; i < 12; ++i)
        pattern += "*a";
    pattern += "*b";
    // The text holds no 'b', so the answer is false. The test relies on the matcher reaching it
    // within normal test time.
    EXPECT_FALSE(WildcardMatch(text, pattern, true));
    std::vector<std::string> captures;
    EXPECT_FALSE(WildcardMatch(text, pattern, true, &captures));
}

TEST(Wildcard, SubstituteAndReplace)
{
    const std::vector<std::string> captures{"X", "Y"};
    struct Case
    {
        const char* tmpl;
        const char* out;
    };
    // A backslash and a digit naming an existing capture insert that capture. A digit with no
    // capture, such as 3 or 0, and any other escaped character give the character itself. A
    // doubled backslash gives one backslash, and a lone trailing backslash is dropped.
    const Case cases[] = {
        {"\\2-\\1", "Y-X"},    {"\\1\\1", "XX"}, {"\\3", "3"},        {"\\0", "0"},
        {"a\\\\b", "a\\b"},     {"\\x", "x"},      {"tail\\", "tail"}, {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituteCaptures(c.tmpl, captures), c.out) << c.tmpl;

    EXPECT_EQ(WildcardReplace("aXbYc", "a*b*c", "\\2-\\1", true), "Y-X");
    // The case-blind match captures the text's own letters, so "HERO" comes back in capitals.
    EXPECT_EQ(WildcardReplace("HERO.PNG", "*.png", "\\1.jpg", false), "HERO.jpg");
    // A text that does not match gives an empty result rather than the text unchanged.
    EXPECT_EQ(WildcardReplace("hero.gif", "*.png", "\\1.jpg", false), "");
}
