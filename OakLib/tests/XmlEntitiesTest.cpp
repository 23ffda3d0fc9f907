/*
 * Tests XmlDecodeEntities, which rewrites a LarkString in place, and XmlEncodeEntities, which
 * returns a new one. The cases cover named entities, decimal and hex character references, wide
 * characters and a round trip through both. Decoded wraps the in-place call so each case reads as
 * an input and its expected output.
 */
#include "text/XmlEntities.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

LarkString Decoded(const char* text)
{
    LarkString s(text);
    XmlDecodeEntities(s);
    return s;
}

}

TEST(XmlEntities, DecodeTable)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // An unknown name, and any numeric reference with no valid character (zero, a surrogate,
    // 0xFFFF, past 0x10FFFF, no digits, a stray letter or a sign), loses its name and ';' and
    // keeps only the '&'. A '&' without a name and ';' straight after it, as in "&;" or "R&D",
    // stays with its text.
    const Case cases[] = {
        {"a &lt; b &gt; c &amp; d", "a < b > c & d"},
        {"&quot;hi&quot; &apos;x&apos;", "\"hi\" 'x'"},
        {"a&sp;b", "a b"},
        {"one&cr;two&crlf;three", "one\ntwo\nthree"},
        {"x&nbsp;y", "x\xA0y"},
        {"a&ndash;b", "a\x01" "b"},
        {"&unknown;x", "&x"},
        {"&#38;", "&"}, // character references give their character
        {"&#60;b&#x3E;", "<b>"},
        {"&#X41;&#233;", "A\xE9"},
        {"&#0;", "&"}, // ... when there is one
        {"&#xD800;", "&"},
        {"&#xFFFF;", "&"},
        {"&#x110000;", "&"},
        {"&#99999999999;", "&"},
        {"&#x;", "&"},
        {"&#;", "&"},
        {"&#12a;", "&"},
        {"&#-1;", "&"},
        {"&LT;", "&"}, // names compare exactly
        {"no entities here", "no entities here"},
        {"AT&T", "AT&T"},
        {"a & b", "a & b"},
        {"trailing &", "trailing &"},
        {"&&amp;", "&&"},
        {"&amp;lt;", "&lt;"}, // decoded once only
        {"&;", "&;"},
        // What lies before the ';' is no name: the '&' and the text stay.
        {"Tom & Jerry; Ann", "Tom & Jerry; Ann"},
        {"R&D, Q&A done &gt;", "R&D, Q&A done >"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decoded(c.text), c.expected) << c.text;
}

TEST(XmlEntities, DecodeKeepsWideCharacters)
{
    LarkString s;
    s.AppendChar(0x263Au);
    s.AppendCString(" &lt;&amp; ");
    s.AppendChar(0x20ACu);
    XmlDecodeEntities(s);
    // Six characters remain: the first wide character, the four decoded characters " <& ", and the
    // second wide character. The eleven-character run " &lt;&amp; " shrinks to four.
    ASSERT_EQ(s.Length(), 6);
    EXPECT_EQ(s.CharAt(0), 0x263Au);
    EXPECT_EQ(s.Substr(1, 4), " <& ");
    EXPECT_EQ(s.CharAt(5), 0x20ACu);
}

// Above U+FFFF a reference gives a surrogate pair, which ToUTF8 joins again.
TEST(XmlEntities, ReferencesAboveTheBasicPlaneGiveSurrogatePairs)
{
    for (const char* text : {"a&#x1F600;b", "a&#128512;b", "a&#X1f600;b"})
    {
        LarkString s = Decoded(text);
        ASSERT_EQ(s.Length(), 4) << text;
        EXPECT_EQ(s.CharAt(1), 0xD83Du) << text;
        EXPECT_EQ(s.CharAt(2), 0xDE00u) << text;
        EXPECT_EQ(s.ToUTF8(), "a\xF0\x9F\x98\x80" "b") << text;
    }
    // The highest value a reference may name still decodes, unlike 0x110000 in the table above.
    EXPECT_EQ(Decoded("&#x10FFFF;").ToUTF8(), "\xF4\x8F\xBF\xBF");
}

TEST(XmlEntities, Encode)
{
    // The first space of a run stays a space and each later one becomes "&nbsp;", so three spaces
    // give a space and two entities. A newline becomes "&cr;".
    EXPECT_EQ(XmlEncodeEntities(LarkString("   ")), " &nbsp;&nbsp;");
    EXPECT_EQ(XmlEncodeEntities(LarkString("a <b> & \"c\" 'd'\n")),
              "a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;&cr;");
    EXPECT_EQ(XmlEncodeEntities(LarkString("a b  c")), "a b &nbsp;c");
    EXPECT_EQ(XmlEncodeEntities(LarkString("")), "");

    LarkString wide("x");
    wide.AppendChar(0x263Au);
    LarkString encoded = XmlEncodeEntities(wide);
    // Characters the encoder does not replace pass through, wide ones included.
    ASSERT_EQ(encoded.Length(), 2);
    EXPECT_EQ(encoded.CharAt(1), 0x263Au);
}

TEST(XmlEntities, EncodedTextDecodesBack)
{
    // Every character the encoder replaces comes back, except runs of spaces,
    // which come back as non-breaking spaces after the first.
    LarkString original("if (a < b && c > \"d\") { 'e'; }\nnext");
    LarkString round = XmlEncodeEntities(original);
    XmlDecodeEntities(round);
    // This text has only single spaces, so the round trip must return it exactly.
    EXPECT_EQ(round, original);
}
