#include "shell/MapCoordParser.h"
#include "shell/MapCoords.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Lark;

TEST(MapCoords, FilledStageAndCityPositions)
{
    FillMapCoordTables();
    const Point stages[kMapStageCount] = {{53, 100}, {116, 94}, {195, 77}, {14, 187}, {182, 89},
                                          {126, 93}, {155, 82}, {161, 93}, {124, 98}, {141, 89},
                                          {62, 94},  {10, 140}, {136, 119}};
    for (int i = 0; i < kMapStageCount; ++i)
        EXPECT_EQ(gMapStagePos[i], stages[i]) << "stage " << i;
    const struct
    {
        int level;
        Point pos;
    } cities[] = {{0, {376, 172}}, {1, {618, 232}}, {10, {620, 500}},
                  {11, {323, 565}}, {132, {236, 242}}, {136, {380, 569}}};
    for (const auto& c : cities)
        EXPECT_EQ(gMapCityPos[c.level], c.pos) << "level " << c.level;
    for (int n = 0; n < kMapCityCount; ++n)
    {
        EXPECT_GE(gMapCityPos[n].mX, 117) << n;
        EXPECT_LE(gMapCityPos[n].mX, 723) << n;
        EXPECT_GE(gMapCityPos[n].mY, 142) << n;
        EXPECT_LE(gMapCityPos[n].mY, 642) << n;
    }
    // A second fill (after a properties reload) gives the same tables.
    const Point before = gMapCityPos[77];
    FillMapCoordTables();
    EXPECT_EQ(gMapCityPos[77], before);
}

// Every city stands on its stage's picture (760 x 560 from the stage's
// position), far enough inside for the path arrow beside a first or last
// city (its centre 35 pixels out, 16 to its edge), and left of the
// information panel that covers the picture from x 693 on.
TEST(MapCoords, EveryCityStandsOnItsStagePicture)
{
    FillMapCoordTables();
    constexpr int kReach = 35 + 16;
    for (int n = 0; n < kMapCityCount; ++n)
    {
        const Point& stage = gMapStagePos[n / 11];
        const Point& city = gMapCityPos[n];
        EXPECT_GE(city.mX - kReach, stage.mX) << "level " << n;
        EXPECT_GE(city.mY - kReach, stage.mY) << "level " << n;
        EXPECT_LE(city.mX + kReach, std::min(stage.mX + 760, 693)) << "level " << n;
        EXPECT_LE(city.mY + kReach, stage.mY + 560) << "level " << n;
    }
}

TEST(MapCoords, AngleTables)
{
    EXPECT_EQ(GetMapSwitchAngle(2), -110);
    EXPECT_EQ(GetMapSwitchAngle(11), -30);
    EXPECT_EQ(GetMapSwitchAngle(12), 0);
    EXPECT_EQ(GetMapSwitchAngle(-1), 0);
    EXPECT_EQ(GetMapArrowAngle(3, false), -60);
    EXPECT_EQ(GetMapArrowAngle(8, true), -45);
    EXPECT_EQ(GetMapArrowAngle(10, false), 135);
    EXPECT_EQ(GetMapArrowAngle(13, true), 0);
}

// The data set's coordinates file holds the built-in positions.
TEST(MapCoordParser, DataSetFileMatchesTheBuiltInTable)
{
    FillMapCoordTables();
    Point table[MapCoordParser::kEntryCount];
    MapCoordParser parser(table);
    ASSERT_TRUE(parser.Parse(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/mapcoords.xml", false))
        << parser.GetErrorText().ToUTF8();
    for (int n = 0; n < kMapCityCount; ++n)
        EXPECT_EQ(table[n], gMapCityPos[n]) << n;
}

TEST(MapCoordParser, Errors)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"<Level x=\"1\" y=\"2\"/><City x=\"1\" y=\"2\"/>", "Unexpected element: City"},
        {"<Level y=\"2\"/>", "x parameter required"},
        {"<Level x=\"2\"/>", "y parameter required"},
    };
    for (const auto& c : cases)
    {
        TestFolder folder;
        Point table[MapCoordParser::kEntryCount];
        MapCoordParser parser(table);
        EXPECT_FALSE(parser.Parse(folder.Write("coords.xml", c.text), false)) << c.text;
        EXPECT_NE(parser.GetErrorText().ToUTF8().find(c.error), std::string::npos) << parser.GetErrorText().ToUTF8();
    }
}

TEST(MapCoordParser, EntriesPastTheLastOverwriteIt)
{
    std::string text;
    for (int i = 0; i < 140; ++i)
        text += "<Level x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(1000 + i) + "\"/>\n";
    TestFolder folder;
    Point table[MapCoordParser::kEntryCount];
    MapCoordParser parser(table);
    ASSERT_TRUE(parser.Parse(folder.Write("coords.xml", text), false)) << parser.GetErrorText().ToUTF8();
    EXPECT_EQ(table[0], Point(0, 1000));
    EXPECT_EQ(table[135], Point(135, 1135));
    EXPECT_EQ(table[136], Point(139, 1139));
}
