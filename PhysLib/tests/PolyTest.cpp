/*
 * Tests Poly. Points are added, then Finish closes and orders them and builds edges. Circles are
 * swept or tested against those edges in world coordinates after moves and turns. Stream tests
 * write a polygon through DataSync, check the header of its point list, which carries an extra tag
 * above fifty points, and read it back. Damaged lists must throw OakException.
 */
#include "Poly.h"
#include "Line.h"
#include "PhysSync.h"
#include "PhysTestBytes.h"
#include "core/OakException.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

RefPtr<Poly> Square()
{
    RefPtr<Poly> poly(new Poly());
    poly->AddPoint(0, 0);
    poly->AddPoint(10, 0);
    poly->AddPoint(10, 10);
    poly->AddPoint(0, 10);
    // With these arguments Finish closes the square by repeating its first point and reverses the
    // order, giving 5 points and 4 edges.
    poly->Finish(true, false);
    return poly;
}

Bytes WritePoly(Poly& poly)
{
    DataSync w;
    w.SetWriterMemory(512);
    poly.Sync(w);
    return Written(w);
}

}

TEST(Poly, SquareIsClosedReversedAndConvex)
{
    RefPtr<Poly> sq = Square();
    ASSERT_EQ(sq->GetPoints().size(), 5u);
    EXPECT_EQ(sq->GetPoints()[1].x, 0.0f);
    EXPECT_EQ(sq->GetPoints()[1].y, 10.0f);
    EXPECT_TRUE(sq->IsConvex());
    EXPECT_TRUE(sq->IsClosed());
    ASSERT_EQ(sq->GetEdges().size(), 4u);

    // A radius-2 circle at (2,5) just touches the left edge x = 0, so with no motion it hits at
    // time 0. The contact (0,5) moved 2 along the normal (-1,0) gives the reported point (-2,5).
    Vec2 pos(2, 5), vel(0, 0), point, normal;
    float toi = 1.0f;
    ASSERT_TRUE(sq->SweepCircle(&pos, &vel, 2.0f, &toi, &point, &normal));
    EXPECT_EQ(toi, 0.0f);
    EXPECT_NEAR(point.x, -2.0f, 1e-5f);
    EXPECT_NEAR(point.y, 5.0f, 1e-5f);
    EXPECT_NEAR(normal.x, -1.0f, 1e-6f);
    EXPECT_NEAR(normal.y, 0.0f, 1e-6f);
    // After the reversal, edge 0 runs from (0,0) to (0,10), which is the left edge.
    EXPECT_EQ(sq->GetLastHitEdge(), sq->GetEdges()[0].Get());
}

TEST(Poly, EdgesSweepInWorldCoordinates)
{
    RefPtr<Poly> sq = Square();
    Vec2 to(100, 100);
    sq->SetPosition(&to);
    // Moving to (100,100) shifts the bounding box to run from 100 to 110.
    EXPECT_EQ(sq->mMinX, 100.0f);
    EXPECT_EQ(sq->mMaxY, 110.0f);
    // From above the top edge, falling onto it at t = 0.5.
    Vec2 pos(105, 86), vel(0, 8), point, normal;
    float toi = 1.0f;
    ASSERT_TRUE(sq->SweepCircle(&pos, &vel, 10.0f, &toi, &point, &normal));
    // The ball's lowest point is 86 + 10 = 96, which is 4 short of the edge y = 100. Moving 8 per
    // step, it reaches the edge at 4 / 8 = 0.5.
    EXPECT_NEAR(toi, 0.5f, 1e-5f);
    EXPECT_NEAR(normal.y, -1.0f, 1e-6f);
    // Edge 3 runs from (110,100) back to (100,100), which is the edge at y = 100.
    EXPECT_EQ(sq->IndexOfEdge(sq->GetLastHitEdge()), 3);

    Vec2 away(105, 80), up(0, -8);
    toi = 1.0f;
    // A ball starting 10 above that edge and moving away from it gets no hit.
    EXPECT_FALSE(sq->SweepCircle(&away, &up, 10.0f, &toi, &point, &normal));
}

TEST(Poly, TiedOverlapsTakeTheNearestFaceInFront)
{
    RefPtr<Poly> sq = Square();
    // Overlapping the top and right edges near their shared corner: the
    // right edge is asked first but the top edge last; the centre lies
    // 0.5 in front of the right edge and 2 in front of the top edge.
    Vec2 pos(10.5f, -2), vel(0, 0), point, normal;
    float toi = 1.0f;
    ASSERT_TRUE(sq->SweepCircle(&pos, &vel, 3.0f, &toi, &point, &normal));
    EXPECT_EQ(toi, 0.0f);
    // Index 2 is the edge from (10,10) to (10,0). Both overlaps happen at time 0, so the choice
    // rests on distance, not on the order the edges are asked.
    EXPECT_EQ(sq->IndexOfEdge(sq->GetLastHitEdge()), 2);
}

TEST(Poly, RotationTurnsTheEdges)
{
    RefPtr<Poly> poly(new Poly());
    poly->MakeRect(-10, -5, 20, 10, false);
    poly->SetRotation(3.1415927f / 2.0f);
    // A 20 by 10 rectangle centred on the origin, turned a quarter turn, has its extents swapped
    // to 10 by 20.
    EXPECT_NEAR(poly->mMinX, -5.0f, 1e-4f);
    EXPECT_NEAR(poly->mMaxX, 5.0f, 1e-4f);
    EXPECT_NEAR(poly->mMinY, -10.0f, 1e-4f);
    EXPECT_NEAR(poly->mMaxY, 10.0f, 1e-4f);
}

TEST(Poly, FinishWithoutPointsLeavesThePolygon)
{
    RefPtr<Poly> poly(new Poly());
    Vec2 at(5, 6);
    poly->SetPosition(&at);
    poly->Finish(true, true);
    // With no points, Finish keeps the position as set and builds no edges. The NaN check shows
    // that no centre was computed from the empty list.
    EXPECT_EQ(poly->GetPosition().x, 5.0f);
    EXPECT_EQ(poly->GetPosition().y, 6.0f);
    EXPECT_TRUE(poly->GetEdges().empty());
    EXPECT_FALSE(std::isnan(poly->GetPosition().x));
}

TEST(Poly, PointListTagAboveFiftyPoints)
{
    for (int count : {50, 51})
    {
        RefPtr<Poly> poly(new Poly());
        for (int i = 0; i < count; ++i)
            poly->AddPoint(static_cast<float>(i), static_cast<float>(i % 2));
        Bytes bytes = WritePoly(*poly);
        // After factors (8), box (16) and the flag byte: the count.
        Bytes head(bytes.begin() + 25, bytes.begin() + 33);
        Bytes expected;
        PutLong(expected, count);
        if (count > 50)
            expected.insert(expected.end(), {'T', 'C', 'E', 'V'});
        else
            PutFloats(expected, {0.0f});
        EXPECT_EQ(head, expected) << count;

        DataSync r;
        r.SetReaderBytes(bytes);
        RefPtr<Poly> back(new Poly());
        back->Sync(r);
        EXPECT_EQ(back->GetPoints().size(), static_cast<size_t>(count));
        // An open list of n points gives n - 1 edges.
        EXPECT_EQ(back->GetEdges().size(), static_cast<size_t>(count - 1));
    }
}

TEST(Poly, DamagedPointListsAreRefused)
{
    RefPtr<Poly> poly(new Poly());
    for (int i = 0; i < 51; ++i)
        poly->AddPoint(static_cast<float>(i), 0);
    Bytes bytes = WritePoly(*poly);
    Bytes untagged = bytes;
    // Removing bytes 29 to 33 drops the tag while the count still says 51.
    untagged.erase(untagged.begin() + 29, untagged.begin() + 33);
    Bytes nanPoint = bytes;
    float nan = std::nanf("");
    // Byte 33 starts the first point after the tag.
    std::memcpy(&nanPoint[33], &nan, 4);
    Bytes huge = bytes;
    // Byte 28 is the count's highest byte, so 0x7F makes the count far larger than the stream. Any
    // thrown message is accepted.
    huge[28] = 0x7F;
    const std::pair<Bytes, const char*> cases[] = {
        {untagged, "Invalid stl vector"},
        {nanPoint, "polygon point"},
        {huge, ""},
    };
    for (const auto& c : cases)
    {
        DataSync r;
        r.SetReaderBytes(c.first);
        RefPtr<Poly> back(new Poly());
        try
        {
            back->Sync(r);
            // Reading must throw, so reaching this line fails the case.
            ADD_FAILURE() << c.second;
        }
        catch (const OakException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.second), std::string::npos) << e.what();
        }
    }
}

TEST(Poly, StreamRoundTripKeepsShapeAndRotation)
{
    RefPtr<Poly> poly(new Poly());
    poly->MakeRect(0, 0, 40, 20, true);
    poly->SetRotation(0.5f);
    Bytes bytes = WritePoly(*poly);
    DataSync r;
    r.SetReaderBytes(bytes);
    RefPtr<Poly> back(new Poly());
    back->Sync(r);
    EXPECT_EQ(back->GetRotation(), 0.5f);
    // These MakeRect arguments put the position at the rectangle's centre, 0 + 40 / 2 = 20, and
    // the stream keeps it.
    EXPECT_EQ(back->GetPosition().x, 20.0f);
    EXPECT_TRUE(back->IsConvex());
    EXPECT_FLOAT_EQ(back->mMinX, poly->mMinX);
    EXPECT_FLOAT_EQ(back->mMaxY, poly->mMaxY);
}

TEST(Poly, ConcaveInsideTestAndCircleQuery)
{
    // An L: the notch at the top right of the 20 x 20 square is outside.
    RefPtr<Poly> ell(new Poly());
    const float pts[6][2] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    for (const auto& p : pts)
        ell->AddPoint(p[0], p[1]);
    ell->Finish(true, false);
    // The notch makes the path turn the other way at (10,10), so the shape is not convex.
    EXPECT_FALSE(ell->IsConvex());

    Vec2 point, normal;
    // The centre (3,16) lies inside the L, and its nearest edge, x = 0, is 3 away. The point is
    // the contact (0,16) moved 2 along the normal (-1,0).
    ASSERT_TRUE(ell->TestCircle(3, 16, &point, &normal, 2.0f));
    EXPECT_NEAR(point.x, -2.0f, 1e-5f);
    EXPECT_NEAR(point.y, 16.0f, 1e-5f);
    EXPECT_NEAR(normal.x, -1.0f, 1e-6f);

    // (15,15) lies in the notch, 5 from both notch edges, which is more than the radius of 2.
    EXPECT_FALSE(ell->TestCircle(15, 15, &point, &normal, 2.0f));
    EXPECT_FALSE(ell->TestCircle(40, 40, &point, &normal, 2.0f));
    // Overlapping the notch's floor edge from outside.
    ASSERT_TRUE(ell->TestCircle(15, 11, &point, &normal, 2.0f));
    // The notch floor y = 10 is 1 from the centre, and the contact (15,10) moved 2 along its
    // normal gives y = 12.
    EXPECT_NEAR(point.y, 12.0f, 1e-5f);

    // (15,15) is 5 from both edges of the notch.
    EXPECT_NEAR(ell->DistanceToPoint(Vec2(15, 15)), 5.0f, 1e-5f);
    // (23,14) is nearest the corner (20,10), and offsets of 3 and 4 give a distance of 5.
    EXPECT_NEAR(ell->DistanceToPoint(Vec2(23, 14)), 5.0f, 1e-5f);
}
