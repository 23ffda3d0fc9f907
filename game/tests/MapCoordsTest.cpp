#include "shell/MapCoordParser.h"
#include "shell/MapCoords.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// A stage's path reads as one line through its cities: no two markers
// (28 pixels across, 44 with the selected city's ring) stand on each other,
// no marker stands on or beside a stretch of the path it does not end
// (where it reads as a stray orb), and the path does not cross itself.
TEST(MapCoords, EveryStagesPathRunsClearOfItsOtherCities)
{
    FillMapCoordTables();
    constexpr double kApart = 50;
    constexpr double kBeside = 30;
    auto distanceToStretch = [](const Point& p, const Point& a, const Point& b) {
        const double dx = b.mX - a.mX, dy = b.mY - a.mY;
        const double t = std::clamp(((p.mX - a.mX) * dx + (p.mY - a.mY) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(a.mX + t * dx - p.mX, a.mY + t * dy - p.mY);
    };
    auto side = [](const Point& p, const Point& q, const Point& r) {
        const long v = long(q.mX - p.mX) * (r.mY - p.mY) - long(q.mY - p.mY) * (r.mX - p.mX);
        return (v > 0) - (v < 0);
    };
    for (int stage = 0; stage < kMapStageCount; ++stage)
    {
        const int count = stage < 12 ? 11 : 5;
        const Point* c = &gMapCityPos[stage * 11];
        for (int i = 0; i < count; ++i)
        {
            for (int j = i + 1; j < count; ++j)
                EXPECT_GE(std::hypot(c[i].mX - c[j].mX, c[i].mY - c[j].mY), kApart)
                    << "stage " << stage << ": cities " << i << " and " << j;
            for (int k = 0; k + 1 < count; ++k)
                if (i != k && i != k + 1)
                {
                    EXPECT_GE(distanceToStretch(c[i], c[k], c[k + 1]), kBeside)
                        << "stage " << stage << ": city " << i << " beside the path from " << k << " to " << k + 1;
                }
        }
        for (int k = 0; k + 1 < count; ++k)
            for (int l = k + 2; l + 1 < count; ++l)
                EXPECT_FALSE(side(c[k], c[k + 1], c[l]) * side(c[k], c[k + 1], c[l + 1]) < 0 &&
                             side(c[l], c[l + 1], c[k]) * side(c[l], c[l + 1], c[k + 1]) < 0)
                    << "stage " << stage << ": the path from " << k << " crosses the one from " << l;
    }
}
