/*
 * Checks DebugVars, which reads typed variables from an XML file and looks them up by name. The
 * fixture writes text into a temporary folder, parses it, and cuts the location suffix from any
 * error so that messages can be compared as plain strings. Variables inside a Group are named
 * group id, underscore, variable id; Global ones keep their bare id. Lookups ignore case. Tests
 * cover every value type, lookup and optional-getter failures, duplicate names, the parse error
 * messages and ParseFloatVec on its own.
 */
#include "debug/DebugVars.h"

#include "text/LarkString.h"
#include "core/OakException.h"

#include "FileTestFolder.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

class DebugVarsFixture : public testing::Test
{
protected:
    // Returns the full path so it can be passed straight to the parser.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = mDir / name;
        FileTestFolder::WriteFile(path, text);
        return path;
    }

    // The error text without its locations, "" on success.
    std::string Parse(const std::string& text)
    {
        if (mVars.Parse(Write("vars.xml", text), false))
            return "";
        std::string error = mVars.GetErrorText().ToStdString();
        // Errors end with " (" and a location inside the temporary folder, so the text is cut
        // there. If the marker is absent, find gives npos and the whole message is kept.
        return error.substr(0, error.find(" (" + mDir.Path()));
    }

    FileTestFolder mDir;
    DebugVars mVars;
};

}

TEST_F(DebugVarsFixture, ReadsEveryType)
{
    // Written first so that the IncludeFile below can find it in the same folder. Its Int ends up
    // named Ball_Lives, inside the including group.
    Write("more.xml", "<Int id=\"Lives\" val=\"3\"/>");
    ASSERT_EQ(Parse("<Group id=\"Ball\">\n"
                    "  <Float id=\"Speed\" val=\"2.5\"/>\n"
                    "  <Bool id=\"Sticky\" val=\"On\"/>\n"
                    "  <UInt id=\"Mask\" val=\"0xFFFFFFFF\"/>\n"
                    "  <String id=\"Name\">Glimmer  ball</String>\n"
                    "  <LarkString id=\"Title\" val=\"caf&#233;\"/>\n"
                    "  <String id=\"Empty\"/>\n"
                    "  <FloatVec id=\"Steps\">1, 2.5,3</FloatVec>\n"
                    "  <IncludeFile path=\"more.xml\"/>\n"
                    "</Group>\n"
                    "<Global><Int id=\"Seed\" val=\"-4\"/></Global>\n"),
              "");
    // The cases shown here are accepted: a lowercase lookup, "On" as a Bool, a hex UInt, runs of
    // spaces in String text collapsed to one, and spaces around FloatVec commas.
    EXPECT_FLOAT_EQ(mVars.GetFloat("Ball_Speed"), 2.5f);
    EXPECT_FLOAT_EQ(mVars.GetFloat("ball_speed"), 2.5f);
    EXPECT_TRUE(mVars.GetBool("Ball_Sticky"));
    EXPECT_EQ(mVars.GetUInt("Ball_Mask"), 0xFFFFFFFFu);
    EXPECT_EQ(mVars.GetString("Ball_Name"), "Glimmer ball");
    EXPECT_EQ(mVars.GetLarkString("Ball_Title"), "caf\xE9"); // a character reference
    EXPECT_EQ(mVars.GetString("Ball_Empty"), "");
    EXPECT_EQ(mVars.GetFloatVec("Ball_Steps"), (std::vector<float>{1.0f, 2.5f, 3.0f}));
    EXPECT_EQ(mVars.GetInt("Ball_Lives"), 3);
    EXPECT_EQ(mVars.GetInt("Seed"), -4);
}

TEST_F(DebugVarsFixture, LookupFailuresAndOptionalGetters)
{
    ASSERT_EQ(Parse("<Group id=\"Ball\"><FloatVec id=\"Steps\">1,2</FloatVec><Int id=\"N\" val=\"5\"/></Group>"),
              "");
    // A name that exists under another type throws a type mismatch rather than not found.
    EXPECT_EQ(MessageOf([&] { mVars.GetFloat("Ball_Steps"); }), "Variable type mismatch: Ball_Steps");
    EXPECT_EQ(MessageOf([&] { mVars.GetInt("Nope"); }), "Variable not found: Nope");
    int out = 77;
    // The Opt getters return false and leave the output untouched both for a missing name and for
    // a wrong type.
    EXPECT_FALSE(mVars.GetIntOpt("Nope", out));
    EXPECT_EQ(out, 77);
    float f = 1.0f;
    EXPECT_FALSE(mVars.GetFloatOpt("Ball_N", f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(mVars.GetIntOpt("BALL_N", out));
    EXPECT_EQ(out, 5);
    EXPECT_EQ(mVars.FindVar("Ball_N", DebugVars::kUInt, false), nullptr);
}

TEST_F(DebugVarsFixture, DuplicatesAndRedefinition)
{
    // Duplicate names are found without regard to case, and the error names the second spelling.
    EXPECT_EQ(Parse("<Global><Int id=\"a\" val=\"1\"/><Int id=\"A\" val=\"2\"/></Global>"),
              "Duplicate variable name: A");
    ASSERT_EQ(Parse("<Settings allowredefine=\"true\"/><Global><Int id=\"a\" val=\"1\"/><Int id=\"A\" val=\"2\"/></Global>"),
              "");
    // With allowredefine, the later definition replaces the earlier one.
    EXPECT_EQ(mVars.GetInt("a"), 2);
    // Each parse starts over: the setting and the store are cleared.
    EXPECT_EQ(Parse("<Global><Int id=\"a\" val=\"1\"/><Int id=\"a\" val=\"1\"/></Global>"), "Duplicate variable name: a");
}

TEST_F(DebugVarsFixture, ErrorTable)
{
    // 99999999999 does not fit an Int and gets the same message as a non-number. Plain text with
    // no elements reaches the end of the file.
    const std::pair<const char*, const char*> cases[] = {
        {"<Group><Int id=\"a\" val=\"1\"/></Group>", "id parameter required"},
        {"<Global><Int id=\"a\"/></Global>", "val parameter required"},
        {"<Global><Int id=\"a\" val=\"many\"/></Global>", "Integer expected"},
        {"<Global><Int id=\"a\" val=\"99999999999\"/></Global>", "Integer expected"},
        {"<Global><Float id=\"a\" val=\"x\"/></Global>", "Float expected (val)"},
        {"<Global><Bool id=\"a\" val=\"2\"/></Global>", "Boolean expected (val)"},
        {"<Global><FloatVec id=\"a\">1,x</FloatVec></Global>", "Float expected"},
        {"<Global><FloatVec id=\"a\"/></Global>", "Expecting element text"},
        {"<Global><Colour id=\"a\"/></Global>", "Unexpected Element."},
        {"<Other/>", "Unexpected Element."},
        {"text", "Unexpected End of File"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.first), c.second) << c.first;
}

TEST(DebugVars, ParseFloatVec)
{
    // The starting 9.0 is gone afterwards, so the vector is replaced, not appended to.
    std::vector<float> values{9.0f};
    // With false, blank and malformed entries do not throw and give the values shown.
    DebugVars::ParseFloatVec(values, " 1, ,2.5,,x", false);
    EXPECT_EQ(values, (std::vector<float>{1.0f, 0.0f, 2.5f, 0.0f}));
    // With true, a bad entry throws instead.
    EXPECT_EQ(MessageOf([&] { DebugVars::ParseFloatVec(values, "1,x", true); }), "Float expected");
    DebugVars::ParseFloatVec(values, "", true);
    EXPECT_TRUE(values.empty());
}
