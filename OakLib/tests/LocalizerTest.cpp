/*
 * Tests the strings-table parser on small files written to a temporary folder, and on data files
 * relative to the working directory. The fixture writes each text to strings.xml and resets the
 * defines before every parse, so conditional texts see only the ones given. It also cuts the
 * folder path off error texts so they match exactly. Parsing again replaces what the table held.
 */
#include "parse/Localizer.h"

#include "text/LarkString.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

class LocalizerFixture : public testing::Test
{
protected:
    // Parses the text as a strings file; the error text when it fails.
    std::string Parse(const std::string& text, const std::vector<std::string>& defines = {})
    {
        const std::string path = mDir / "strings.xml";
        FileTestFolder::WriteFile(path, text);
        mTable.ClearDefines();
        for (const std::string& define : defines)
            mTable.AddDefine(define);
        if (mTable.Parse(path, false))
            return "";
        std::string error = mTable.GetErrorText().ToStdString();
        // Error texts end with " (" and the file path, so cutting there keeps the expected
        // messages independent of the folder's name.
        return error.substr(0, error.find(" (" + mDir.Path()));
    }

    std::vector<std::string> AllTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < mTable.GetCount(); ++i)
            texts.push_back(mTable.GetStringId(i) + "=" + mTable.GetString(i).ToStdString());
        return texts;
    }

    FileTestFolder mDir;
    Localizer mTable;
};

using Texts = std::vector<std::string>;

}

TEST_F(LocalizerFixture, NumberingAndAnonymousIds)
{
    // id "!" takes the string's index as its id, so the first two become "0" and "1". The double
    // space inside a text is kept.
    ASSERT_EQ(Parse("<String id=\"!\">a</String>\n<String id=\"!\">b</String><String id=\"x\">c  d</String>"), "");
    EXPECT_EQ(AllTexts(), (Texts{"0=a", "1=b", "x=c  d"}));
    EXPECT_EQ(mTable.GetString(3), "");
    EXPECT_EQ(mTable.GetString(-1), "");
    EXPECT_EQ(mTable.GetStringId(9), "");
}

TEST_F(LocalizerFixture, ConditionalTexts)
{
    const std::string text = "<String id=\"a\">plain</String><String id=\"@HD\">big</String>"
                             "<String id=\"b\">two</String><String id=\"@hd\"/>"
                             "<String id=\"@SD\">never</String>";
    // A string with an @ id is a variant of the string before it: with HD defined, "a" reads
    // "big". SD is never defined, so the @SD text goes unused. Variants add no entries of their
    // own.
    ASSERT_EQ(Parse(text, {"HD"}), "");
    EXPECT_EQ(AllTexts(), (Texts{"a=big", "b=two"}));
    ASSERT_EQ(Parse(text), "");
    EXPECT_EQ(AllTexts(), (Texts{"a=plain", "b=two"}));
    // A variant with nothing before it is an error only when its define is set; without the define
    // the file parses to an empty table.
    EXPECT_EQ(Parse("<String id=\"@HD\">x</String>", {"HD"}), "Def cannot be the first string.");
    EXPECT_EQ(Parse("<String id=\"@HD\">x</String>"), "");
    EXPECT_EQ(mTable.GetCount(), 0);
}

TEST_F(LocalizerFixture, ExtraAttributes)
{
    ASSERT_EQ(Parse("<String id=\"s\" width=\"120\" _color=\"0x10\" Note=\"hi\">t</String><String id=\"u\">v</String>"),
              "");
    EXPECT_EQ(mTable.GetStringAttrCount(0), 3);
    EXPECT_EQ(mTable.GetStringAttrCount(1), 0);
    // Attribute names match without regard to case, and the leading underscore of _color is not
    // part of the name looked up.
    EXPECT_EQ(mTable.GetStringAttrInt(0, "WIDTH", -1), 120);
    // "0x10" is found but reads as 0 through the integer getter, not as the -1 default.
    EXPECT_EQ(mTable.GetStringAttrInt(0, "color", -1), 0);
    EXPECT_EQ(mTable.GetStringAttrText(0, "color"), "0x10");
    EXPECT_EQ(mTable.GetStringAttrText(0, "note"), "hi");
    EXPECT_EQ(mTable.GetStringAttrInt(0, "missing", -1), -1);
    mTable.SetStringAttrInt(0, "width", 7);
    EXPECT_EQ(mTable.GetStringAttrInt(0, "width", -1), 7);
    // Setting the integer leaves the stored text as it was, while a new attribute set that way
    // reads its number back as text.
    EXPECT_EQ(mTable.GetStringAttrText(0, "width"), "120");
    mTable.SetStringAttrInt(1, "height", 9);
    EXPECT_EQ(mTable.GetStringAttrText(1, "height"), "9");
    mTable.SetStringAttrInt(5, "height", 9); // out of range: nothing
}

TEST_F(LocalizerFixture, AltGroups)
{
    const std::string chain = "<AltGroup id=\"@HD\"><String id=\"a\">A-hd</String><String id=\"b\">B-hd</String>"
                              "<String id=\"@X\">extra</String></AltGroup>"
                              "<AltGroup id=\"@SD\"><String id=\"a\">A-sd</String><String id=\"b\">B-sd</String></AltGroup>"
                              "<AltGroup id=\"\"><String id=\"a\">A</String><String id=\"b\">B</String></AltGroup>"
                              "<String id=\"c\">C</String>";
    // The first AltGroup whose define is set supplies the strings, and the empty-id group is the
    // fallback. A variant inside the chosen group, like @X, adds no entry.
    ASSERT_EQ(Parse(chain, {"HD", "SD"}), "");
    EXPECT_EQ(AllTexts(), (Texts{"a=A-hd", "b=B-hd", "c=C"}));
    ASSERT_EQ(Parse(chain, {"SD"}), "");
    EXPECT_EQ(AllTexts(), (Texts{"a=A-sd", "b=B-sd", "c=C"}));
    ASSERT_EQ(Parse(chain), "");
    EXPECT_EQ(AllTexts(), (Texts{"a=A", "b=B", "c=C"}));

    // Every group of a chain must hold the same number of strings, and a chain must end with an
    // empty-id group, whether a string or the file's end follows.
    EXPECT_EQ(Parse("<AltGroup id=\"@HD\"><String id=\"a\">1</String></AltGroup>"
                    "<AltGroup id=\"\"><String id=\"a\">1</String><String id=\"b\">2</String></AltGroup>"),
              "AltGroup has incorrect number of strings");
    EXPECT_EQ(Parse("<AltGroup id=\"@HD\"><String id=\"a\">1</String></AltGroup><String id=\"b\">2</String>"),
              "AltGroup missing empty id group.");
    EXPECT_EQ(Parse("<AltGroup id=\"@HD\"><String id=\"a\">1</String></AltGroup>"),
              "AltGroup missing empty id group.");
    EXPECT_EQ(Parse("<AltGroup id=\"\"><Other/></AltGroup>"), "Unexpected Element.");
}

TEST_F(LocalizerFixture, GroupsPrefixesAndIds)
{
    ASSERT_EQ(Parse("<String id=\"A\">x</String>"
                    "<Group id=\"Menu\"><String id=\"Title\">t</String><String id=\"5\">n</String></Group>"
                    "<DefVals prefix=\"p_\"/><String id=\"q\">y</String>"
                    "<Group id=\"Help\"><String id=\"q\">z</String></Group>"),
              "");
    EXPECT_EQ(AllTexts(), (Texts{"A=x", "Title=t", "5=n", "p_q=y", "q=z"}));
    // GetIndexById takes group, underscore and id, with an empty group for strings outside any
    // group. The match is case-sensitive, and numeric id 5 cannot be found this way.
    EXPECT_EQ(mTable.GetIndexById("_A"), 0);
    EXPECT_EQ(mTable.GetIndexById("Menu_Title"), 1);
    EXPECT_EQ(mTable.GetIndexById("Menu_5"), -1);
    EXPECT_EQ(mTable.GetIndexById("Menu_p_q"), 3);
    EXPECT_EQ(mTable.GetIndexById("Help_q"), 4);
    EXPECT_EQ(mTable.GetIndexById("menu_title"), -1);
    EXPECT_EQ(mTable.GetGroupOf(0), "");
    EXPECT_EQ(mTable.GetGroupOf(3), "Menu");
    EXPECT_EQ(mTable.GetGroupOf(4), "Help");
    EXPECT_EQ(mTable.GetGroupOf(5), "");

    // Nesting a group, an unknown element, a String without id and an element inside a String are
    // each rejected with the message shown.
    EXPECT_EQ(Parse("<Group id=\"a\"><Group id=\"b\"></Group></Group>"), "Already in group.");
    EXPECT_EQ(Parse("<Outer/>"), "Unexpected Element.");
    EXPECT_EQ(Parse("<String>x</String>"), "id parameter required");
    EXPECT_EQ(Parse("<String id=\"a\"><String id=\"b\"/></String>"), "Unexpected Element.");
}

TEST(Localizer, FormatString)
{
    const LarkString red("red");
    const LarkString blue("blue");
    // Each pair is a format and its output with arguments red, blue, 3 and 4. %sN takes argument N
    // and a bare %s the first, %% gives one %, a trailing % stays, and a number with no argument
    // gives nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"%s1, %s2%%", "red, blue%"},
        {"%s here", "red here"},
        {"[%s5%s9%s:]", "[]"},
        {"%s3%s4|", "34|"},
        {"100%d", "100%"},
        {"end%s", "endred"},
        {"end%", "end%"},
        {"%s", "red"},
    };
    for (const auto& c : cases)
    {
        LarkString out("stale");
        Localizer::FormatString(out, c.first, red, blue, "3", "4");
        EXPECT_EQ(out.ToStdString(), c.second) << c.first;
    }
    LarkString out;
    Localizer::FormatStringVec(out, "%s1-%s2-%s3", {red});
    EXPECT_EQ(out, "red--");
    EXPECT_EQ(Localizer::Format("%s2", red, blue), "blue");

    // The output may be the format itself or one of the arguments.
    LarkString text("<%s1|%s2>");
    // text is the output, the format and an argument at once, yet %s2 still inserts the format as
    // it was before the call.
    Localizer::FormatString(text, text, red, text);
    EXPECT_EQ(text, "<red|<%s1|%s2>>");
    LarkString name("Ann");
    Localizer::FormatString(name, "Hi %s1, %s1!", name);
    EXPECT_EQ(name, "Hi Ann, Ann!");
}

TEST(Localizer, ReadsTheGameStrings)
{
    Localizer table;
    ASSERT_TRUE(table.Parse("../../data/properties/strings.xml", false)) << table.GetErrorText();
    // These counts and indexes are those of the strings file at that path, so adding or moving a
    // string there changes them.
    EXPECT_EQ(table.GetCount(), 1297);
    const int title = table.GetIndexById("Credits_Title");
    EXPECT_EQ(title, 1157);
    EXPECT_EQ(table.GetString(title), "Glimmerfall");
    EXPECT_EQ(table.GetGroupOf(title), "Credits");
    LarkString out;
    table.FormatStringIndex(out, 32, "3", "12");
    EXPECT_EQ(out, "Level 3 of 12");
    EXPECT_EQ(table.GetString(113), "You finished every level of the challenge!\nWell played.");
    EXPECT_EQ(table.GetStringAttrInt(19, "local", 0), 1);
}

// A strings file holding a character above U+FFFF, written out and as a
// reference: the texts keep it as a surrogate pair and give it back as the
// same four UTF-8 bytes; extra attributes hold those bytes.
TEST(Localizer, KeepsCharactersAboveTheBasicPlane)
{
    const std::string grin = "\xF0\x9F\x98\x80";
    Localizer table;
    // Made by data/make_supplementary_fixtures.py.
    ASSERT_TRUE(table.Parse("data/supplementary/strings.xml", false)) << table.GetErrorText();
    ASSERT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.GetString(0).ToUTF8(), "Smile " + grin + "!");
    // Length counts 16-bit units: 6 for "Smile ", 2 for the surrogate pair and 1 for "!", making
    // 9.
    EXPECT_EQ(table.GetString(0).Length(), 9);
    EXPECT_EQ(table.GetStringAttrText(0, "face"), grin);
    EXPECT_EQ(table.GetString(1).ToUTF8(), "Grin " + grin + " and " + grin);
    EXPECT_EQ(table.GetStringAttrText(1, "face"), grin);
    EXPECT_EQ(table.GetString(2).ToUTF8(), "\xF0\x9D\x84\x9E clef");

    LarkString out;
    table.FormatStringIndex(out, 0, "x", "y");
    EXPECT_EQ(out.ToUTF8(), "Smile " + grin + "!");
}
