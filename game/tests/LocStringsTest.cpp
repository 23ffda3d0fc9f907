/*
 * Checks the global string table once kTable is loaded from a file: positional formatting, lookups
 * that miss, attributes found by name in any case, and conditional texts chosen by defines. The
 * fixture writes the table into a temporary folder and clears both the table and the defines after
 * each test, since both outlive it. Defines must be set before Load, because the choice between
 * conditional texts is made while loading.
 */
#include "common/LocStrings.h"

#include "parse/Localizer.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
// Nine String elements give eight entries: the trailing numbers are entry indexes, and the @HD
// element replaces entry 7 rather than adding one.
const char* const kTable = "<Group id=\"T\">\n"
                           "<String id=\"Shots\">Shots %s1 of %s2</String>\n"                    // 0
                           "<String id=\"Lone\">%s</String>\n"                                   // 1
                           "<String id=\"Trail\">100%</String>\n"                                // 2
                           "<String id=\"Twice\">50%% off</String>\n"                            // 3
                           "<String id=\"Five\">%s5</String>\n"                                  // 4
                           "<String id=\"Next\">%sA</String>\n"                                  // 5
                           "<String id=\"Wide\" width=\"120\" Note=\"hi\">w</String>\n"          // 6
                           "<String id=\"Cond\">plain</String><String id=\"@HD\">big</String>\n" // 7
                           "</Group>\n";

// Loads kTable into the game's table, and empties the table and its
// defines again afterwards.
class LocStringsFixture : public testing::Test
{
protected:
    void Load() { LoadStringTable(mDir.Write("strings.xml", kTable)); }
    void TearDown() override
    {
        GetStringTable().Clear();
        ClearLocDefines();
    }

    FileTestFolder mDir;
};
}

TEST_F(LocStringsFixture, FormattedTextsFillTheirPlaceholders)
{
    Load();
    ASSERT_EQ(GetStringTable().GetCount(), 8);
    struct Case
    {
        int number;
        std::vector<std::string> args;
        std::string expected;
    };
    // %s1 and %s2 take the first and second argument, and missing ones give nothing. A bare %s
    // takes the first, a trailing % stays, and %% gives one %. %s5 is past the four arguments and
    // gives an empty text. In %sA the A is no digit, so %s takes the first and A stays. Indexes
    // outside 0 to 7 give an empty text.
    const Case cases[] = {
        {0, {"3", "9"}, "Shots 3 of 9"},
        {0, {}, "Shots  of "},
        {1, {"x", "y"}, "x"},
        {2, {"x"}, "100%"},
        {3, {}, "50% off"},
        {4, {"x"}, ""},
        {5, {"x"}, "xA"},
        {-1, {"x"}, ""},
        {8, {"x"}, ""},
    };
    for (const Case& c : cases)
    {
        LarkString a[4];
        for (size_t i = 0; i < c.args.size(); ++i)
            a[i] = LarkString(c.args[i]);
        EXPECT_EQ(GetLocStringFormatted(c.number, a[0], a[1], a[2], a[3]).ToStdString(), c.expected)
            << c.number;
    }
}

TEST_F(LocStringsFixture, MissesGiveTheSharedEmptyStrings)
{
    Load();
    const int count = GetStringTable().GetCount();
    EXPECT_EQ(GetLocString(0).ToStdString(), "Shots %s1 of %s2");
    EXPECT_EQ(GetLocStringName(0), "Shots");
    for (int miss : {-1, count, 1 << 30})
    {
        EXPECT_TRUE(GetLocString(miss).IsEmpty()) << miss;
        // Every miss returns the one shared empty string, compared by address.
        EXPECT_EQ(&GetLocString(miss), &GetLocString(-1)) << miss;
        EXPECT_TRUE(GetLocStringName(miss).empty()) << miss;
        EXPECT_EQ(GetLocAttrCount(miss), 0) << miss;
        EXPECT_EQ(GetLocAttrInt(miss, "width", -5), -5) << miss;
    }
}

TEST_F(LocStringsFixture, AttributesByNameWithoutRegardToCase)
{
    Load();
    // Two attributes, width and Note; id is not counted.
    EXPECT_EQ(GetLocAttrCount(6), 2);
    EXPECT_EQ(GetLocAttrInt(6, "WIDTH", -1), 120);
    EXPECT_EQ(GetLocAttrString(6, "note"), "hi");
    EXPECT_EQ(GetLocAttrInt(6, "height", 33), 33);
    EXPECT_EQ(GetLocAttrCount(0), 0);
    EXPECT_EQ(GetLocAttrInt(0, "width", 44), 44) << "entry without attributes";
    EXPECT_TRUE(GetLocAttrString(0, "width").empty());
    // A missing attribute and a missing entry give the same shared empty string.
    EXPECT_EQ(&GetLocAttrString(0, "width"), &GetLocAttrString(-1, "x"));
}

TEST_F(LocStringsFixture, DefinesPickConditionalTexts)
{
    struct Case
    {
        void (*setUp)();
        const char* expected;
    };
    // Set replaces the defines and Add appends: an empty Add leaves HD in place, an empty Set
    // drops it, and Clear removes all.
    const Case cases[] = {
        {[] { SetLocDefine("HD"); }, "big"},
        {[]
         {
             SetLocDefine("HD");
             AddLocDefine("");
         },
         "big"},
        {[]
         {
             SetLocDefine("HD");
             SetLocDefine("");
         },
         "plain"},
        {[]
         {
             AddLocDefine("HD");
             ClearLocDefines();
         },
         "plain"},
        {[]
         {
             SetLocDefine("SD");
             AddLocDefine("HD");
         },
         "big"},
    };
    for (const Case& c : cases)
    {
        // Each case starts with no defines, and Load comes after setUp because the text is chosen
        // at load time.
        ClearLocDefines();
        c.setUp();
        Load();
        EXPECT_EQ(GetLocString(7).ToStdString(), c.expected);
    }
}
