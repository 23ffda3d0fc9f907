/*
 * Checks conversion between UTF-8 and LarkString, form-style URL encoding and %NAME% substitution.
 * Decoded strings are read back one character at a time and compared with the expected code units.
 */
#include "text/TextForms.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace Lark;

TEST(TextForms, UTF8Decoding)
{
    struct Case
    {
        const char* text;
        std::vector<uint32_t> expected;
    };
    // Every malformed case here except the old five-byte form ends the text at the bad byte and
    // keeps what came before it. The five-byte form yields one U+FFFD and decoding goes on. A
    // character beyond 16 bits becomes two surrogate units.
    const Case cases[] = {
        {"", {}},
        {"A", {'A'}},
        {"\xEF\xBB\xBF" "A", {'A'}},                 // byte-order mark dropped
        {"A\xEF\xBB\xBF", {'A', 0xFEFF}},            // only at the very start
        {"A\xC0\x80" "B", {'A'}},                    // overlong: stops there
        {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"x\xE0\x80\xAF", {'x'}},                    // overlong 3-byte
        {"x\xED\xA0\x80", {'x'}},                    // surrogate half
        {"x\xEF\xBF\xBE", {'x'}},                    // U+FFFE
        {"x\xEF\xBF\xBF", {'x'}},                    // U+FFFF
        {"x\x80y", {'x'}},                           // stray continuation byte
        {"x\xC3", {'x'}},                            // cut-off sequence
        {"x\xE2\x82y", {'x'}},                       // continuation missing
        {"x\xF0\x80\x80\x80", {'x'}},                // overlong 4-byte
        {"x\xFC\x84\x80\x80\x80\x80", {'x'}},        // 6-byte lead
        {"\xF0\x9F\x98\x80!", {0xD83D, 0xDE00, '!'}}, // surrogate pair
        {"\xF8\x88\x80\x80\x80!", {0xFFFD, '!'}},    // old 5-byte form
        {"\xEF\xBF\xBD", {0xFFFD}},
    };
    for (const Case& c : cases)
    {
        LarkString s = UTF8ToLarkString(c.text);
        std::vector<uint32_t> got;
        for (int i = 0; i < s.Length(); ++i)
            got.push_back(s.CharAt(i));
        // The input goes through PrintToString so its raw bytes show escaped when a case fails.
        EXPECT_EQ(got, c.expected) << testing::PrintToString(std::string(c.text));
    }
    // A null pointer gives an empty string. Plain ASCII stays narrow, while the euro sign makes
    // the result wide.
    EXPECT_TRUE(UTF8ToLarkString(nullptr).IsEmpty());
    EXPECT_FALSE(UTF8ToLarkString("plain").IsWide());
    EXPECT_TRUE(UTF8ToLarkString("\xE2\x82\xAC").IsWide());
}

TEST(TextForms, UTF8RoundTrip)
{
    LarkString original = UTF8ToLarkString("Gl\xC3\xBChwurm \xE2\x98\xBA \xD0\x96");
    // Encoding gives back the original bytes, and decoding those bytes gives an equal string.
    EXPECT_EQ(UTF8ToLarkString(original.ToUTF8().c_str()), original);
    EXPECT_EQ(original.ToUTF8(), "Gl\xC3\xBChwurm \xE2\x98\xBA \xD0\x96");
}

TEST(TextForms, UrlEncodeForm)
{
    // A space becomes +, while &, +, ?, tab, LF, CR and % become uppercase %XX escapes. The = sign
    // passes through.
    EXPECT_EQ(UrlEncodeForm("name=Ann Lee&x=1+2?\t\n\r100%"), "name=Ann+Lee%26x=1%2B2%3F%09%0A%0D100%25");
    // Bytes above 127, / and ~ are left unescaped.
    EXPECT_EQ(UrlEncodeForm("caf\xE9/~"), "caf\xE9/~");
    EXPECT_EQ(UrlEncodeForm(""), "");
}

TEST(TextForms, SubstituteVariables)
{
    std::map<std::string, std::string> vars = {{"NAME", "Ann"}, {"SCORE", "1,200"}, {"PCT", "50%"}};
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // An unknown name is replaced by nothing, and "%%" is an empty name that vanishes. A single %
    // with no partner stays as text.
    const Case cases[] = {
        {"Hi %NAME%, you scored %SCORE%.", "Hi Ann, you scored 1,200."},
        {"%MISSING%x", "x"},
        {"no vars", "no vars"},
        {"lone % sign", "lone % sign"},
        {"%NAME%%NAME%", "AnnAnn"},
        {"%%", ""},
        // A value holding '%' is inserted once and not read again.
        {"%PCT% done %NAME%", "50% done Ann"},
        {"%PCT%%PCT%", "50%50%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituteVariables(c.text, vars), c.expected) << c.text;
}
