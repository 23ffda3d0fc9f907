/*
 * Tests drawing through a replaceable line-drawing hook. The fixture installs a recorder before
 * each test and, afterwards, removes it and turns the show-hidden flag back off. Segments draw one
 * line with coordinates truncated toward zero, polygons draw their edges unless hidden, and a
 * mover draws a closed path of twelve lines without changing its time or position.
 */
#include "PhysDraw.h"

#include "Line.h"
#include "Mover.h"
#include "Poly.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Lark;

namespace
{
using Segment = std::array<int, 4>;
// Shared by the recorder and the fixture, which clears it before each test.
std::vector<Segment> gDrawn;

// Stands in for the graphics layer's line drawing.
void RecordLine(Graphics*, int x0, int y0, int x1, int y1)
{
    gDrawn.push_back({x0, y0, x1, y1});
}

// Any non-null pointer: the library only hands it on.
Graphics* FakeGraphics()
{
    // Static, so the pointer stays valid for the whole run.
    static int anything;
    return reinterpret_cast<Graphics*>(&anything);
}

class PhysDraw : public testing::Test
{
protected:
    void SetUp() override
    {
        gDrawn.clear();
        SetPhysLineDrawer(RecordLine);
    }
    // Resets both globals so no later test sees the recorder or hidden objects shown.
    void TearDown() override
    {
        SetPhysLineDrawer(nullptr);
        gShowHiddenObjects = false;
    }
};
}

TEST_F(PhysDraw, SegmentsDrawOneTruncatedLineWhenVisible)
{
    Line line(10.9f, 20.2f, -5.7f, 300.99f);
    line.Draw(FakeGraphics());
    ASSERT_EQ(gDrawn.size(), 1u);
    // Truncation is toward zero: 10.9 becomes 10 and -5.7 becomes -5, not -6.
    EXPECT_EQ(gDrawn[0], (Segment{10, 20, -5, 300}));
    line.SetVisible(false);
    line.Draw(FakeGraphics());
    EXPECT_EQ(gDrawn.size(), 1u);
    SetPhysLineDrawer(nullptr); // without a drawer nothing happens
    line.SetVisible(true);
    line.Draw(FakeGraphics());
    EXPECT_EQ(gDrawn.size(), 1u);
}

TEST_F(PhysDraw, PolygonsDrawTheirEdgesWhenVisibleOrWhenHiddenObjectsShow)
{
    RefPtr<Poly> square(new Poly());
    square->MakeRect(0.0f, 0.0f, 10.0f, 10.0f, false);
    square->Draw(FakeGraphics());
    EXPECT_EQ(gDrawn.size(), 4u);
    gDrawn.clear();
    square->SetVisible(false);
    square->Draw(FakeGraphics());
    EXPECT_TRUE(gDrawn.empty());
    // A hidden polygon draws nothing until gShowHiddenObjects is set, and then all four edges come
    // back.
    gShowHiddenObjects = true;
    square->Draw(FakeGraphics());
    EXPECT_EQ(gDrawn.size(), 4u);
}

TEST_F(PhysDraw, AMoverDrawsTwelveLinesThroughItsPathAndKeepsItsTime)
{
    RefPtr<Mover> mover(new Mover());
    mover->SetType(1); // sideways swing of radius 100
    mover->SetPeriod(300);
    mover->SetOrigin(Vec2(200.0f, 100.0f));
    mover->SetTime(75.0f);
    mover->EvaluatePath();
    const Vec2 before = mover->GetPosition();
    mover->DrawPath(FakeGraphics());
    ASSERT_EQ(gDrawn.size(), 12u);
    for (size_t i = 1; i < gDrawn.size(); ++i)
    {
        EXPECT_EQ(gDrawn[i][0], gDrawn[i - 1][2]); // each line starts where the last ended
        EXPECT_EQ(gDrawn[i][1], gDrawn[i - 1][3]);
    }
    EXPECT_EQ(gDrawn.back()[2], gDrawn.front()[0]); // a closed path
    // Twelve lines split the 300 period into steps of 25, so the third line ends at time 75, where
    // x = 200 + 100 = 300.
    EXPECT_EQ(gDrawn[2][2], 300); // a quarter period: origin.x + radius
    // Drawing the path must leave the time and position the mover had before.
    EXPECT_EQ(mover->GetTime(), 75.0f);
    EXPECT_EQ(mover->GetPosition().x, before.x);
}
