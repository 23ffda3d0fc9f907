/*
 * Drives PropertiesParser over XML text and files, and checks both what it hands to a
 * PropertyTarget and what error text it leaves. Recorder stands in for the target and notes each
 * typed call against its id. BufferOf turns a string into the Buffer the parser reads. Successful
 * parses are compared against the whole recorded map. Failed ones are compared against the exact
 * message, which names the problem, the offending text or element, the line, and the file when a
 * file was parsed.
 */
#include "parse/PropertiesParser.h"

#include "streams/Buffer.h"
#include "text/LarkString.h"
#include "parse/PropertyTarget.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Lark;

namespace
{

class Recorder : public PropertyTarget
{
public:
    // Each entry is prefixed with its type so that a string "1" and an integer 1 differ. A later
    // call with the same id replaces the earlier entry.
    void SetString(const std::string& id, const LarkString& value) override { mValues[id] = "S:" + value.ToUTF8(); }
    void SetBoolean(const std::string& id, bool value) override { mValues[id] = value ? "B:1" : "B:0"; }
    void SetInteger(const std::string& id, int value) override { mValues[id] = "I:" + std::to_string(value); }
    // std::to_string prints doubles with six decimals, so 0.5 is recorded as "D:0.500000".
    void SetDouble(const std::string& id, double value) override { mValues[id] = "D:" + std::to_string(value); }
    std::map<std::string, std::string> mValues;
};

Buffer BufferOf(const std::string& text)
{
    Buffer buffer;
    // The bytes are copied in as they are, without a terminator.
    buffer.SetDataBytes(text.data(), text.size());
    return buffer;
}

}

TEST(PropertiesParser, ReadsEveryTypeFromTwoRoots)
{
    Recorder target;
    PropertiesParser parser(&target);
    // The text starts with a UTF-8 byte order mark and an XML declaration, holds a comment, and
    // has two Properties roots in a row; both roots are read.
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
                             "<Properties>\n"
                             "  <!-- texts -->\n"
                             "  <String id=\"Title\">Glimmer caf\xC3\xA9</String>\n"
                             "  <String id=\"Empty\"/>\n"
                             "  <Boolean id=\"Music\">yes</Boolean>\n"
                             "  <Boolean id=\"Fast\">Off</Boolean>\n"
                             "</Properties>\n"
                             "<Properties><Integer id=\"Lives\">-3</Integer><Double id=\"Gain\">0.5</Double>"
                             "<String>no id</String></Properties>\n";
    ASSERT_TRUE(parser.ParsePropertiesBuffer(BufferOf(text))) << parser.GetErrorText();
    // "yes" reads as true and "Off" as false, and an empty String gives an empty value. UTF-8 text
    // comes through unchanged, and a String with no id is recorded under the empty id.
    EXPECT_EQ(target.mValues, (std::map<std::string, std::string>{{"Title", "S:Glimmer caf\xC3\xA9"},
                                                                  {"Empty", "S:"},
                                                                  {"Music", "B:1"},
                                                                  {"Fast", "B:0"},
                                                                  {"Lives", "I:-3"},
                                                                  {"Gain", "D:0.500000"},
                                                                  {"", "S:no id"}}));
}

TEST(PropertiesParser, DigitLessNumbersReadAsZero)
{
    Recorder target;
    PropertiesParser parser(&target);
    // A sign, a bare "0x" or a lone point, with no digits after it, reads as 0 rather than
    // failing.
    const std::string text = "<Properties><Integer id=\"Minus\">-</Integer><Integer id=\"Hex\">0x</Integer>"
                             "<Double id=\"Point\">.</Double>"
                             "<Integer id=\"Seven\">7</Integer></Properties>";
    ASSERT_TRUE(parser.ParsePropertiesBuffer(BufferOf(text))) << parser.GetErrorText();
    EXPECT_EQ(target.mValues, (std::map<std::string, std::string>{{"Minus", "I:0"},
                                                                  {"Hex", "I:0"},
                                                                  {"Point", "D:0.000000"},
                                                                  {"Seven", "I:7"}}));
}

TEST(PropertiesParser, ErrorTable)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<Properties>\n<Boolean id=\"b\">2</Boolean>", "Invalid Boolean Value: '2' on Line 2"},
        {"<Properties><Integer id=\"i\">12x</Integer>", "Invalid Integer Value: '12x' on Line 1"},
        {"<Properties><Integer id=\"i\">99999999999</Integer>", "Invalid Integer Value: '99999999999' on Line 1"},
        {"<Properties><Double id=\"d\">1e5</Double>", "Invalid Double Value: '1e5' on Line 1"},
        {"<Properties><String id=\"s\"><String id=\"t\"/></String>", "Unexpected Section: 'String' on Line 1"},
        {"<Props/>", "Invalid Section 'Props' on Line 1"},
        {"<Properties><Colour id=\"c\">1</Colour></Properties>", "Invalid Section 'Colour' on Line 1"},
        {"stray", "Unexpected End of File on Line 1"},
        {"stray<Properties/>", "Element Not Expected 'stray' on Line 1"},
        {"<Properties>\n\n\n\n\n\n<Boolean id=\"b\">maybe</Boolean>", "Invalid Boolean Value: 'maybe' on Line 7"},
        {"<Properties></Wrong>", "End 'Wrong' Doesn't Match Start 'Properties' on Line 1"},
        // Cut short inside the root or inside a property: an error, not a success.
        {"<Properties>\n<String id=\"a\">x</String>\n", "Unexpected End of File on Line 3"},
        {"<Properties><String id=\"a\">", "Unexpected End of File on Line 1"},
    };
    for (const auto& c : cases)
    {
        Recorder target;
        PropertiesParser parser(&target);
        EXPECT_FALSE(parser.ParsePropertiesBuffer(BufferOf(c.first))) << c.first;
        EXPECT_EQ(parser.GetErrorText().ToUTF8(), c.second) << c.first;
    }
}

TEST(PropertiesParser, FilesAndFreshStartForEachParse)
{
    FileTestFolder dir;
    const std::string bad =
        dir.Write("bad.xml", "<Properties>\n<Integer id=\"a\">1</Integer>\n<Integer id=\"b\">x</Integer>\n");
    const std::string good = dir.Write("good.xml", "<Properties><Integer id=\"c\">3</Integer></Properties>");
    const std::string missing = dir / "missing.xml";

    Recorder target;
    PropertiesParser parser(&target);
    EXPECT_FALSE(parser.ParsePropertiesFile(missing));
    EXPECT_EQ(parser.GetErrorText().ToUTF8(),
              "Unable to open file " + missing + " on Line 1 in File '" + missing + "'");

    EXPECT_FALSE(parser.ParsePropertiesFile(bad));
    EXPECT_EQ(parser.GetErrorText().ToUTF8(), "Invalid Integer Value: 'x' on Line 3 in File '" + bad + "'");
    EXPECT_EQ(target.mValues.count("a"), 1u); // read before the error, kept

    // The failure above does not stick to the next parse.
    EXPECT_TRUE(parser.ParsePropertiesFile(good));
    EXPECT_EQ(parser.GetErrorText().ToUTF8(), "");
    EXPECT_EQ(target.mValues["c"], "I:3");
}
