/*
 * Exercises a string that keeps either one byte or one little-endian 16-bit unit per character. It
 * turns wide when an operation brings in a character above 255, and back to narrow on resets such
 * as Clear or assignment. Each test checks width and raw bytes after edits, then comparison across
 * the two widths, searches, and conversion to std::string, UTF-16, UTF-8 and URL escapes. It also
 * checks that bytes 128 to 255 are read as unsigned codes.
 */
#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// A string of the given characters built through the wide-code constructor.
LarkString Chars(std::u32string codes)
{
    // Going through the wide-code constructor lets tests see its width choice: codes all below 256
    // still give a narrow string.
    return LarkString::LarkStringFromWideCString(codes.c_str());
}

// A wide string holding only characters below 256.
LarkString WideOf(const char* text)
{
    LarkString s(text);
    s.MakeWide();
    return s;
}

std::string RawBytes(const LarkString& s)
{
    // GetRawSize counts bytes, which is two per character when the string is wide.
    return std::string(s.GetRawData(), static_cast<size_t>(s.GetRawSize()));
}

int Sign(int v)
{
    // Reduces a compare result to -1, 0 or 1, since only its sign is checked.
    return (v > 0) - (v < 0);
}

}

TEST(LarkString, AppendingACharacterAbove255WidensLowByteFirst)
{
    LarkString s("ab");
    ASSERT_FALSE(s.IsWide());
    s.AppendChar(0x263Au);
    EXPECT_TRUE(s.IsWide());
    EXPECT_EQ(s.Length(), 3);
    // 'a' and 'b' become the pairs a,0 and b,0, and 0x263A is stored as byte 0x3A followed by
    // 0x26.
    EXPECT_EQ(RawBytes(s), std::string("a\0b\0\x3A\x26", 6));
}

TEST(LarkString, WidthTransitions)
{
    struct Case
    {
        const char* name;
        LarkString (*make)();
        bool wide;
        int length;
    };
    // Clear, Resize(0) and Erase with -1 return the string to narrow, while erasing every
    // character by count keeps it wide. Raw bytes flagged wide are read as 16-bit pairs, with an
    // odd last byte dropped. The slice form skips 2 bytes of the std::string and takes the rest
    // (-1).
    const Case cases[] = {
        {"empty", [] { return LarkString(); }, false, 0},
        {"from 8-bit text", [] { return LarkString("h\xE9llo"); }, false, 5},
        {"copy keeps wide", [] { LarkString w = WideOf("ab"); return LarkString(w); }, true, 2},
        {"AssignChar below 256 on wide", [] { LarkString w = WideOf("xyz"); w.AssignChar('A'); return w; }, false, 1},
        {"AssignChar above 255", [] { LarkString s; s.AssignChar(0x20ACu); return s; }, true, 1},
        {"SetChar above 255", [] { LarkString s("abc"); s.SetChar(1, 0x263Au); return s; }, true, 3},
        {"repeat narrow", [] { return LarkString::LarkStringRepeat(3, 'x'); }, false, 3},
        {"repeat wide", [] { return LarkString::LarkStringRepeat(2, 0x263Au); }, true, 2},
        {"wide codes all below 256", [] { return Chars(U"abc"); }, false, 3},
        {"wide codes one above 255", [] { return Chars(U"a\u263A"); }, true, 2},
        {"append wide to narrow", [] { LarkString s("ab"); s.Append(Chars(U"\u263A")); return s; }, true, 3},
        {"append narrow to wide", [] { LarkString s = WideOf("ab"); s.Append(LarkString("\xE9")); return s; }, true, 3},
        {"wide stays wide", [] { LarkString s = Chars(U"a\u263A"); s.SetChar(1, 'b'); return s; }, true, 2},
        {"Clear", [] { LarkString s = WideOf("ab"); s.Clear(); return s; }, false, 0},
        {"Resize to 0", [] { LarkString s = WideOf("ab"); s.Resize(0); return s; }, false, 0},
        {"Resize grows wide with zeros", [] { LarkString s = WideOf("ab"); s.Resize(4); return s; }, true, 4},
        {"Erase 0..end with -1", [] { LarkString s = WideOf("ab"); s.Erase(0, -1); return s; }, false, 0},
        {"Erase all by count", [] { LarkString s = WideOf("ab"); s.Erase(0, 2); return s; }, true, 0},
        {"assign narrow LarkString", [] { LarkString s = WideOf("ab"); s = LarkString("c"); return s; }, false, 1},
        {"assign 8-bit text", [] { LarkString s = WideOf("ab"); s = "cd"; return s; }, false, 2},
        {"raw wide bytes", [] { return LarkString("a\0b\0", 4, true); }, true, 2},
        {"raw wide odd byte dropped", [] { return LarkString("a\0b", 3, true); }, true, 1},
        {"raw from std::string slice", [] { return LarkString(std::string("xxa\0b\0", 6), 2, -1, true); }, true, 2},
    };
    for (const Case& c : cases)
    {
        LarkString s = c.make();
        EXPECT_EQ(s.IsWide(), c.wide) << c.name;
        EXPECT_EQ(s.Length(), c.length) << c.name;
        // Raw size is checked too, so a wide flag over narrow bytes, or the reverse, shows up.
        EXPECT_EQ(s.GetRawSize(), c.wide ? 2 * c.length : c.length) << c.name;
    }
}

TEST(LarkString, MakeWideAndMakeNarrowRunInPlace)
{
    LarkString s("h\xE9llo");
    // Each byte is widened in place to a unit with a zero high byte, so 0xE9 reads back as 0xE9.
    s.MakeWide(10);
    EXPECT_EQ(RawBytes(s), std::string("h\0\xE9\0l\0l\0o\0", 10));
    EXPECT_EQ(s.CharAt(1), 0xE9u);

    LarkString t = Chars(U"a\u263Ab");
    t.MakeNarrow();
    EXPECT_FALSE(t.IsWide());
    // Narrowing replaces any character above 255 with '?'.
    EXPECT_EQ(RawBytes(t), "a?b");

    LarkString e;
    e.MakeWide();
    EXPECT_TRUE(e.IsWide());
    e.MakeNarrow();
    EXPECT_FALSE(e.IsWide());
    EXPECT_EQ(e.Length(), 0);
}

TEST(LarkString, PlainCharsAreNeverSignExtended)
{
    LarkString s;
    // A plain char 0xE9 is taken as code 0xE9 rather than sign-extended, so the string stays
    // narrow.
    s.AppendChar('\xE9');
    EXPECT_FALSE(s.IsWide());
    EXPECT_EQ(s.CharAt(0), 0xE9u);
    EXPECT_EQ(s.FindChar('\xE9'), 0);
    LarkString r = LarkString::LarkStringRepeat(2, '\xFF');
    EXPECT_FALSE(r.IsWide());
    EXPECT_EQ(r.CharAt(1), 0xFFu);
    // A code above 0xFFFF keeps its low 16 bits.
    s.AppendChar(0x10041u);
    EXPECT_EQ(s.CharAt(1), 0x41u);
    // Of 0x10041 only 0x41 is kept, which fits in a byte, so no widening happens.
    EXPECT_FALSE(s.IsWide());
}

TEST(LarkString, CharAtAndCompareCStringNReadZeroPastTheEnd)
{
    LarkString s("abc");
    EXPECT_EQ(s.CharAt(3), 0u);
    EXPECT_EQ(s.CharAt(-1), 0u);
    // CompareCStringN compares count characters from the start index, reading 0 past the end. From
    // 1 with count 5, 'b', 'c' and then 0 meet the text's terminator and match. Count 1 compares
    // only 'b'. In the next case the third character is past the end, reads 0, and is below 'd'.
    // In the last, 'c' is above the terminator of "ab".
    EXPECT_EQ(s.CompareCStringN(1, 5, "bc"), 0);
    EXPECT_EQ(s.CompareCStringN(1, 1, "bz"), 0);
    EXPECT_LT(s.CompareCStringN(1, 3, "bcd"), 0);
    EXPECT_GT(s.CompareCStringN(0, 3, "ab"), 0);
    // On a wide string, index 2 means the third character, 'y', not the third byte.
    EXPECT_EQ(Chars(U"x\u263Ay").CompareCStringN(2, 2, "y"), 0);
}

TEST(LarkString, SubstrWidthFollowsTheCopiedCharacters)
{
    LarkString w = Chars(U"x\u263Ayz");
    LarkString a = w.Substr(1);
    EXPECT_TRUE(a.IsWide());
    EXPECT_EQ(a.Length(), 3);
    EXPECT_EQ(a.CharAt(0), 0x263Au);
    // Substr from 2 with -1 copies to the end, and since "yz" holds nothing above 255 the copy is
    // narrow.
    LarkString b = w.Substr(2, -1);
    EXPECT_FALSE(b.IsWide());
    EXPECT_EQ(RawBytes(b), "yz");
    EXPECT_EQ(RawBytes(LarkString("hello").Substr(1, 3)), "ell");
    EXPECT_EQ(LarkString("hello").Substr(4, 100).ToStdString(), "o");
    EXPECT_TRUE(LarkString("hello").Substr(5).IsEmpty());
    EXPECT_TRUE(w.Substr(9).IsEmpty());
    // A start past the end gives an empty narrow string, even from a wide source.
    EXPECT_FALSE(w.Substr(9).IsWide());
}

TEST(LarkString, EditingNarrowAndWide)
{
    for (bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        LarkString s = wide ? WideOf("hello world") : LarkString("hello world");
        s.Erase(5, 6);
        EXPECT_EQ(s, "hello");
        s.Reverse();
        EXPECT_EQ(s, "olleh");
        s.ToUpperInPlace();
        EXPECT_EQ(s, "OLLEH");
        s.ToLowerInPlace();
        EXPECT_EQ(s, "olleh");
        s.AppendCString("!\xE9");
        // The zero byte inside the std::string is appended as well, so the length reaches 9 and
        // index 7 reads 0.
        s.AppendStdString(std::string("\0z", 2));
        EXPECT_EQ(s.Length(), 9);
        EXPECT_EQ(s.CharAt(6), 0xE9u);
        EXPECT_EQ(s.CharAt(7), 0u);
        EXPECT_EQ(s.CharAt(8), static_cast<uint32_t>('z'));
        s.Resize(3);
        EXPECT_EQ(s, "oll");
        s.Erase(1);
        EXPECT_EQ(s, "o");
        EXPECT_EQ(s.IsWide(), wide);
    }
    LarkString u = Chars(U"\u263A\u00C9");
    // Lower-casing leaves 0x263A as it is.
    u.ToLowerInPlace();
    EXPECT_EQ(u.CharAt(0), 0x263Au);
}

TEST(LarkString, AppendingToItself)
{
    LarkString s("ab");
    // Appending a string to itself copies the text as it was before the call, so "ab" becomes
    // "abab".
    s.Append(s);
    EXPECT_EQ(s, "abab");
    LarkString w = Chars(U"a\u263A");
    w.Append(w);
    EXPECT_EQ(w.Length(), 4);
    EXPECT_EQ(w.CharAt(3), 0x263Au);
    LarkString n = WideOf("xy");
    n.AppendCString(n.GetRawData()); // bytes "x\0" as 8-bit text: just "x"
    EXPECT_EQ(n, "xyx");
}

TEST(LarkString, Search)
{
    struct Case
    {
        const char* name;
        LarkString text;
        int result;
        int expected;
    };
    LarkString narrow("abcabc");
    LarkString wide = WideOf("abcabc");
    LarkString smile = Chars(U"a\u263Ab\u263A");
    // An empty pattern is found at any start inside the text but not at the length. RFindChar
    // searches backward from its start and treats a start past the end as the last character.
    // FindChar of a code above 255 finds nothing in a narrow string.
    const Case cases[] = {
        {"Find narrow", narrow, narrow.Find("ca"), 2},
        {"Find wide", wide, wide.Find("ca"), 2},
        {"Find from start", narrow, narrow.Find("abc", 1), 3},
        {"Find wide from start", wide, wide.Find("abc", 1), 3},
        {"Find missing", narrow, narrow.Find("abd"), -1},
        {"Find longer than text", wide, wide.Find("abcabcx"), -1},
        {"Find empty pattern", narrow, narrow.Find("", 4), 4},
        {"Find empty pattern at end", narrow, narrow.Find("", 6), -1},
        {"FindChar narrow", narrow, narrow.FindChar('c', 3), 5},
        {"FindChar above 255 in narrow", narrow, narrow.FindChar(0x263Au), -1},
        {"FindChar wide", smile, smile.FindChar(0x263Au, 2), 3},
        {"RFindChar narrow", narrow, narrow.RFindChar('a'), 3},
        {"RFindChar before start", narrow, narrow.RFindChar('a', 2), 0},
        {"RFindChar start past end", wide, wide.RFindChar('c', 99), 5},
        {"RFindChar wide", smile, smile.RFindChar(0x263Au, 2), 1},
        {"RFindChar wide missing", smile, smile.RFindChar('z'), -1},
        {"RFindChar empty", LarkString(), LarkString().RFindChar('a'), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

TEST(LarkString, Comparisons)
{
    LarkString wideAbc = WideOf("abc");
    LarkString wideE9 = Chars(U"\u00E9");
    wideE9.MakeWide();
    struct Case
    {
        const char* name;
        int result;
        int expectedSign;
    };
    // Comparison goes by character code with no case folding. 'B' (0x42) sorts before 'a' (0x61),
    // byte 0xE9 above 'e', 0x263A above 0xFF, and a prefix before the longer string. Embedded
    // zeros count like any other character, width never changes the outcome, and a null C string
    // counts as empty.
    const Case cases[] = {
        {"wide equals narrow", wideAbc.Compare(LarkString("abc")), 0},
        {"narrow equals wide", LarkString("abc").Compare(wideAbc), 0},
        {"CompareCString wide abc", wideAbc.CompareCString("abc"), 0},
        {"CompareCString wide abcd", wideAbc.CompareCString("abcd"), -1},
        {"CompareCString wide ab", wideAbc.CompareCString("ab"), 1},
        {"CompareCString empty wide with empty", WideOf("").CompareCString(""), 0},
        {"CompareCString empty wide with text", WideOf("").CompareCString("a"), -1},
        {"CompareCString narrow high byte", LarkString("\xE9").CompareCString("e"), 1},
        {"CompareNoCaseCString wide", wideAbc.CompareNoCaseCString("ABC"), 0},
        {"CompareNoCaseCString narrow", LarkString("abc").CompareNoCaseCString("ABD"), -1},
        {"CompareNoCaseCString narrow shorter", LarkString("ab").CompareNoCaseCString("ABC"), -1},
        {"CompareNoCase mixed", wideAbc.CompareNoCase(LarkString("ABC")), 0},
        {"CompareNoCase narrow", LarkString("ABC").CompareNoCase(LarkString("abd")), -1},
        {"CompareNoCaseStdString", LarkString("Hello").CompareNoCaseStdString("hELLO"), 0},
        {"CompareStdString wide E9 with byte E9", wideE9.CompareStdString("\xE9"), 0},
        {"CompareStdString narrow unsigned", LarkString("\xE9").CompareStdString("a"), 1},
        {"shorter is less", LarkString("ab").Compare(LarkString("abc")), -1},
        {"wide shorter is less", WideOf("ab").Compare(LarkString("abc")), -1},
        {"above 255 sorts after 8-bit", Chars(U"\u263A").Compare(LarkString("\xFF")), 1},
        {"B before a", LarkString("B").Compare(LarkString("a")), -1},
        {"embedded zero counts", LarkString(std::string("a\0b", 3)).CompareStdString(std::string("a\0c", 3)), -1},
        {"null text is empty", LarkString().CompareCString(nullptr), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(c.result), c.expectedSign) << c.name;

    EXPECT_TRUE(LarkString("B").Less(LarkString("a")));
    EXPECT_TRUE(wideAbc.Equals(LarkString("abc")));
    EXPECT_TRUE(wideAbc.EqualsCString("abc"));
    EXPECT_TRUE(wideAbc.NotEqualsStdString("abd"));
    EXPECT_TRUE(LarkString("a").LessCString("b"));

    // Wide and narrow "a" are one key, so the second store overwrites the first and the map holds
    // two entries, with "B" first.
    std::map<LarkString, int> keys;
    keys[LarkString("a")] = 1;
    keys[WideOf("a")] = 2;
    keys[LarkString("B")] = 3;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.begin()->first, "B");
    EXPECT_EQ(keys[LarkString("a")], 2);
}

TEST(LarkString, Conversions)
{
    LarkString s = Chars(U"a\u263Ab");
    // ToStdString gives '?' for characters above 255 but leaves the string wide; NarrowToStdString
    // below narrows the string itself.
    EXPECT_EQ(s.ToStdString(), "a?b");
    EXPECT_TRUE(s.IsWide());

    LarkString t = s;
    EXPECT_EQ(t.NarrowToStdString(), "a?b");
    EXPECT_FALSE(t.IsWide());

    LarkString u("ab");
    // Asking for UTF-16 data widens the string and ends the data with one 16-bit zero.
    const char* utf16 = u.GetUTF16Data();
    EXPECT_TRUE(u.IsWide());
    EXPECT_EQ(std::string(utf16, 6), std::string("a\0b\0\0\0", 6));

    EXPECT_FALSE(LarkString("plain").HasNonAscii());
    EXPECT_TRUE(LarkString("caf\xE9").HasNonAscii());
    // Any wide string counts as holding non-ASCII, even when all its characters are plain letters.
    EXPECT_TRUE(WideOf("plain").HasNonAscii());
}

TEST(LarkString, ToUTF8)
{
    struct Case
    {
        std::u32string codes;
        std::string utf8;
    };
    // Codes up to 0x7FF take two bytes and codes up to 0xFFFF take three.
    const Case cases[] = {
        {U"A", "A"},
        {U"\u00E9", "\xC3\xA9"},
        {U"\u07FF", "\xDF\xBF"},
        {U"\u0800", "\xE0\xA0\x80"},
        {U"\u20AC", "\xE2\x82\xAC"},
        {U"\uFFFF", "\xEF\xBF\xBF"},
        // A surrogate pair is one 4-byte sequence, so the strict decoder
        // reads it back; a lone half is encoded on its own.
        {std::u32string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {std::u32string{0xD83D, 'x'}, "\xED\xA0\xBDx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chars(c.codes).ToUTF8(), c.utf8) << c.utf8;
    // A narrow byte is read as its code point, so 0xE9 becomes the two-byte form.
    EXPECT_EQ(LarkString("\xE9").ToUTF8(), "\xC3\xA9");
}

TEST(LarkString, UrlEscape)
{
    struct Case
    {
        LarkString text;
        int start;
        const char* escaped;
    };
    // Letters, digits and - . _ ~ pass through, and every other character becomes one capital %XX
    // per UTF-8 byte, so 0x20AC gives three escapes. Characters before the start index are
    // dropped, and a start past the end gives an empty string.
    const Case cases[] = {
        {"a b", 0, "a%20b"},
        {"x&y", 0, "x%26y"},
        {"AZaz09-._~", 0, "AZaz09-._~"},
        {"100%/?=+", 0, "100%25%2F%3F%3D%2B"},
        {"\xE9", 0, "%C3%A9"},
        {Chars(U"\u20AC!"), 0, "%E2%82%AC%21"},
        {"skip me", 4, "%20me"},
        {"short", 99, ""},
    };
    for (const Case& c : cases)
    {
        LarkString e = c.text.UrlEscape(c.start);
        // Escapes are plain ASCII, so each result must be narrow.
        EXPECT_FALSE(e.IsWide());
        EXPECT_EQ(e, c.escaped);
    }
}
