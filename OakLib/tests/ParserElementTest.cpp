/*
 * Checks how parser elements read typed attribute values, look names up without regard to case and
 * with an optional suffix, merge and copy attributes, substitute $(name) variables, and write
 * themselves to and read themselves back from a DataSync stream. Most tests build elements through
 * the Element helper and compare thrown messages through MessageOf. Strict elements throw on a
 * value that cannot be parsed, while lenient ones fall back to the caller's default. The last test
 * covers an AttributeMap that is reused after Clear.
 */
#include "parse/ParserElement.h"

#include "streams/DataSync.h"
#include "core/OakException.h"

#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using namespace Lark;

namespace
{

// Builds a start element named E that holds the given attributes in strict or lenient mode, so
// each test lists only the values it needs.
ParserElement Element(std::initializer_list<std::pair<const char*, const char*>> attributes, bool strict)
{
    ParserElement e(strict);
    e.mKind = ParserElement::kStart;
    e.mName = "E";
    for (const auto& a : attributes)
        e.SetAttribute(a.first, a.second);
    return e;
}

}

TEST(ParserElement, IntAttributeTable)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    };
    // Each row gives the text, whether it parses and the int expected. Hex is read as 32 bits and
    // reinterpreted, so 0xFFFFFFFF gives -1 and 0x80000000 gives INT_MIN, while decimal must fit
    // the int range; trailing text such as px is ignored.
    const Case cases[] = {
        {"12", true, 12},
        {"  -7", true, -7},
        {"+5", true, 5},
        {"12px", true, 12},
        {"0x1F", true, 31},
        {"0xFFFFFFFF", true, -1},
        {"0x80000000", true, INT_MIN},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"0x100000000", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {" 0x10", true, 0}, // not at the start: read as decimal, which stops at the 'x'
    };
    for (const Case& c : cases)
    {
        // Lenient mode returns the default on failure; 42 differs from the 0 listed on every
        // failing row, so a fallback cannot pass by accident.
        EXPECT_EQ(ParseIntAttribute(c.text, nullptr, false, 42), c.ok ? c.value : 42) << c.text;
        if (!c.ok)
        {
            // Strict mode throws instead, and when an attribute name is given it is appended to
            // the message in parentheses.
            EXPECT_EQ(MessageOf([&] { ParseIntAttribute(c.text, nullptr, true, 0); }), "Integer expected") << c.text;
            EXPECT_EQ(MessageOf([&] { ParseIntAttribute(c.text, "n", true, 0); }), "Integer expected (n)");
        }
    }
}

TEST(ParserElement, FloatAndBoolAttributeTables)
{
    EXPECT_FLOAT_EQ(ParseFloatAttribute(" 2.5", nullptr, true, 0), 2.5f);
    // Reading stops at the first character that cannot continue a number, so -1e2x gives -100;
    // 1e999 overflows a float and is treated as a failure, as the default 3 shows.
    EXPECT_FLOAT_EQ(ParseFloatAttribute("-1e2x", nullptr, true, 0), -100.0f);
    EXPECT_FLOAT_EQ(ParseFloatAttribute("x", nullptr, false, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(ParseFloatAttribute("1e999", nullptr, false, 3.0f), 3.0f);
    EXPECT_EQ(MessageOf([] { ParseFloatAttribute("x", "speed", true, 0); }), "Float expected (speed)");
    EXPECT_EQ(MessageOf([] { ParseFloatAttribute("", nullptr, true, 0); }), "Float expected");

    // The words match without regard to case; any other text, such as 2, is a failure.
    for (const char* yes : {"true", "TRUE", "On", "yes", "1"})
        EXPECT_TRUE(ParseBoolAttribute(yes, nullptr, true, false)) << yes;
    for (const char* no : {"false", "Off", "NO", "0"})
        EXPECT_FALSE(ParseBoolAttribute(no, nullptr, true, true)) << no;
    EXPECT_TRUE(ParseBoolAttribute("2", nullptr, false, true));
    EXPECT_EQ(MessageOf([] { ParseBoolAttribute("2", "flag", true, false); }), "Boolean expected (flag)");
    EXPECT_EQ(MessageOf([] { ParseBoolAttribute("2", nullptr, true, false); }), "Boolean expected");
}

TEST(ParserElement, TypedGetters)
{
    ParserElement strict = Element({{"n", "0x10"}, {"bad", "abc"}, {"F", "1.5"}, {"b", "yes"}}, true);
    EXPECT_EQ(strict.GetAttributeInt("n", 0), 16);
    EXPECT_EQ(strict.GetAttributeInt("missing", 9), 9);
    // GetAttributeInt reports a bad value without the attribute name, whereas GetAttributeIntOpt
    // below includes it.
    EXPECT_EQ(MessageOf([&] { strict.GetAttributeInt("bad", 0); }), "Integer expected");
    int out = 5;
    // A missing attribute makes the Opt getter return false and leaves out untouched.
    EXPECT_FALSE(strict.GetAttributeIntOpt("missing", out));
    EXPECT_EQ(out, 5);
    EXPECT_EQ(MessageOf([&] { strict.GetAttributeIntOpt("bad", out); }), "Integer expected (bad)");
    EXPECT_EQ(MessageOf([&] { strict.GetAttributeIntRequired("missing"); }), "missing parameter required");
    EXPECT_FLOAT_EQ(strict.GetAttributeFloat("f", 0), 1.5f); // names without regard to case
    EXPECT_TRUE(strict.GetAttributeBoolRequired("B"));
    EXPECT_EQ(strict.GetAttribute("missing"), "");
    EXPECT_EQ(strict.GetAttributeOr("missing", "dflt"), "dflt");
    EXPECT_EQ(MessageOf([&] { strict.GetAttributeRequired("path"); }), "path parameter required");

    // The same bad value that throws on a strict element yields the default here, for ints and
    // bools alike.
    ParserElement lenient = Element({{"bad", "abc"}}, false);
    EXPECT_EQ(lenient.GetAttributeInt("bad", 7), 7);
    EXPECT_FALSE(lenient.GetAttributeBool("bad", false));
}

TEST(ParserElement, SuffixLookup)
{
    ParserElement e = Element({{"x", "1"}, {"x_hd", "2"}, {"y", "3"}}, true);
    // With a suffix set, reading x returns the value stored under x_hd, and y, which has no
    // suffixed form, falls back to its plain value; the required-attribute message names the plain
    // attribute.
    e.mAttributeSuffix = "_hd";
    EXPECT_EQ(e.GetAttributeInt("x", 0), 2);
    EXPECT_EQ(e.GetAttributeInt("y", 0), 3);
    EXPECT_FALSE(e.HasAttribute("y_hd"));
    EXPECT_EQ(MessageOf([&] { e.GetAttributeRequired("z"); }), "z parameter required");
}

TEST(ParserElement, MergeCopyAndText)
{
    ParserElement a = Element({{"a", "1"}, {"b", "2"}}, true);
    ParserElement b = Element({{"B", "20"}, {"c", "30"}}, false);
    // Without overwrite, an existing name keeps its value even when the other element spells it in
    // another case (B against b), and only new names such as c are added; with overwrite, the
    // incoming value wins.
    a.MergeAttributesFrom(b, false);
    EXPECT_EQ(a.GetAttribute("b"), "2");
    EXPECT_EQ(a.GetAttribute("c"), "30");
    a.MergeAttributesFrom(b, true);
    EXPECT_EQ(a.GetAttribute("b"), "20");
    // Removal matches names without regard to case and reports false once the name is gone.
    EXPECT_TRUE(a.RemoveAttribute("A"));
    EXPECT_FALSE(a.RemoveAttribute("A"));

    ParserElement copy(false);
    copy.mAttributeSuffix = "_s";
    // CopyFrom takes the attributes but leaves the target's own strict flag and suffix as they
    // were.
    copy.CopyFrom(a);
    EXPECT_FALSE(copy.mStrict);
    EXPECT_EQ(copy.mAttributeSuffix, "_s");
    EXPECT_EQ(copy.mAttributes, a.mAttributes);

    // HasNonWhitespaceText looks at mName; spaces, tabs, carriage returns and line feeds all count
    // as whitespace.
    copy.mName = " \t\r\n";
    EXPECT_FALSE(copy.HasNonWhitespaceText());
    copy.mName = " x ";
    EXPECT_TRUE(copy.HasNonWhitespaceText());
}

TEST(ParserElement, VariableSubstitution)
{
    AttributeMap vars;
    vars.Set("Color", "red");
    vars.Set("n", "3");
    // Names in $(...) match the map without regard to case, unknown names become empty, and an
    // unclosed $( is dropped while the text after it stays.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"$(color)-$(N)", "red-3"},
        {"a$(unknown)b", "ab"},
        {"x$(color", "xcolor"},
        {"$(n)$(n", "3n"},
    };
    for (const auto& c : cases)
    {
        ParserElement e = Element({{"v", c.first}}, true);
        e.SubstituteAllAttributes(vars);
        EXPECT_EQ(e.GetAttribute("v"), c.second) << c.first;
    }
    std::map<LarkString, LarkString> lark{{"Color", "blue"}};
    // The std::map overload matches names exactly, so $(color) finds nothing against the key Color
    // and becomes empty.
    EXPECT_EQ(SubstituteVariables("a $(Color) $(color)", lark), "a blue ");
    EXPECT_EQ(ConcatLarkStrings("ab", "cd"), "abcd");
}

TEST(ParserElement, SyncRoundTrip)
{
    ParserElement start = Element({{"a", "1"}, {"Path", "x"}}, true);
    // A name holding a character outside ASCII checks that the stored form keeps it intact.
    start.mName = LarkString::LarkStringFromWideCString(U"R\u20ac");
    ParserElement text(true);
    text.mKind = ParserElement::kText;
    text.mName = "words";
    ParserElement end(true);
    end.mKind = ParserElement::kEnd;
    end.mName = "ignored";

    DataSync writer;
    writer.SetWriterMemory(64);
    // Three records are written back to back and then read in the same order into one element, so
    // each read must replace whatever the previous one left.
    for (ParserElement* e : {&start, &text, &end})
        e->Sync(writer);

    DataSync reader;
    reader.SetReaderFromSync(writer);
    ParserElement got(true);
    got.Sync(reader);
    EXPECT_EQ(got.mKind, ParserElement::kStart);
    EXPECT_EQ(got.mName, start.mName);
    EXPECT_EQ(got.mAttributes, start.mAttributes);
    got.Sync(reader);
    EXPECT_EQ(got.mName, "words");
    EXPECT_TRUE(got.mAttributes.Empty());
    got.Sync(reader);
    EXPECT_EQ(got.mKind, ParserElement::kEnd);
    EXPECT_TRUE(got.mName.IsEmpty()); // an end record is one byte
    // Every written byte is consumed, so no record wrote more than its reader takes.
    EXPECT_EQ(reader.GetReader()->GetBytesLeft(), 0);
}

TEST(ParserElement, SyncRefusesDamagedAttributeCount)
{
    // kind 1 with attributes, then a count of one million and nothing more.
    const uint8_t bytes[] = {0x11, 0x40, 0x42, 0x0F, 0x00};
    DataSync reader;
    reader.SetReaderMemory(bytes, sizeof(bytes), false);
    ParserElement e(true);
    // Sync throws, naming the bad count, instead of trying to read a million entries from five
    // bytes.
    EXPECT_EQ(MessageOf([&] { e.Sync(reader); }), "AttributeMap: invalid attribute count 1000000");
}

// A map cleared and filled again (as the XML reader does for each element)
// reuses its nodes: it holds exactly the new entries, names keep the letter
// case they were first set with, and copies carry the entries only.
TEST(AttributeMap, RefilledAfterClear)
{
    AttributeMap map;
    for (int round = 0; round < 3; ++round)
    {
        map.Clear();
        EXPECT_TRUE(map.Empty());
        const std::string long1(40, char('a' + round));
        // Set returns true for a new name and false when it replaces an existing one; the
        // replacement keeps the first spelling, so Path and Id stay as first set.
        EXPECT_TRUE(map.Set("Path", long1));
        EXPECT_FALSE(map.Set("path", "second"));
        std::string name = "Id", value = std::to_string(round);
        EXPECT_TRUE(map.Set(std::move(name), std::move(value)));
        if (round == 0)
        {
            EXPECT_TRUE(map.Set("extra", "only in the first round"));
        }
        name = "ID";
        value = "moved " + long1;
        EXPECT_FALSE(map.Set(std::move(name), std::move(value)));
        // Round 0 also holds extra; later rounds lack it because Clear removed it before the
        // refill.
        ASSERT_EQ(map.Size(), round == 0 ? 3u : 2u);
        std::string listed;
        for (const auto& entry : map)
            listed += entry.first + "=" + entry.second + ";";
        EXPECT_EQ(listed, (round == 0 ? "extra=only in the first round;" : "") + std::string("Id=moved ") + long1 +
                              ";Path=second;");
        // Clearing the copy must leave map untouched, and a map filled by assignment compares
        // equal.
        AttributeMap copy(map);
        copy.Clear();
        AttributeMap assigned;
        assigned = map;
        EXPECT_TRUE(assigned == map);
        EXPECT_TRUE(copy.Empty());
    }
}
