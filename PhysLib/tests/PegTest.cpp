/*
 * Tests a circular peg's swept-circle contact. A circle of radius r moving against a peg of radius
 * R is expected to touch first when its centre is R + r − 0.001 from the peg centre. The tests
 * check the contact time, point and normal against that closed form, as well as misses, contact at
 * time zero when the circles already overlap, and the peg's bounding box from its position and
 * radius.
 */
#include "Peg.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

struct Sweep
{
    bool hit;
    float toi;
    Vec2 point;
    Vec2 normal;
};

// Each call builds a fresh peg; toi starts at the limit, so only contacts up to that time are
// reported.
Sweep SweepPeg(Vec2 centre, float pegRadius, Vec2 pos, Vec2 vel, float r, float limit)
{
    RefPtr<Peg> peg(new Peg());
    peg->SetPosition(&centre);
    peg->SetRadius(pegRadius);
    Sweep s{false, limit, {}, {}};
    s.hit = peg->SweepCircle(&pos, &vel, r, &s.toi, &s.point, &s.normal);
    return s;
}

// Earliest t with |p + v t - c| = R - 0.001, in double.
double ClosedFormToi(Vec2 c, float R, Vec2 p, Vec2 v)
{
    double wx = p.x - c.x, wy = p.y - c.y;
    double a = double(v.x) * v.x + double(v.y) * v.y;
    double b = 2.0 * (v.x * wx + v.y * wy);
    double rr = double(R) - 0.001;
    double k = wx * wx + wy * wy - rr * rr;
    // This is the smaller root of a t² + b t + k = 0, the first time the distance shrinks to R −
    // 0.001; k is positive when the circle starts outside.
    return (-b - std::sqrt(b * b - 4 * a * k)) / (2 * a);
}

}

TEST(Peg, SweepFindsTheClosedFormContact)
{
    struct Case { Vec2 pos; Vec2 vel; Vec2 point; Vec2 normal; };
    const Case cases[] = {
        {{100, 50}, {0, 25}, {100, 70}, {0, -1}},
        {{40, 100}, {40, 0}, {70, 100}, {-1, 0}},
        {{100, 160}, {0, -35}, {100, 130}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        Sweep s = SweepPeg({100, 100}, 20.0f, c.pos, c.vel, 10.0f, 1.0f);
        ASSERT_TRUE(s.hit);
        EXPECT_NEAR(s.toi, ClosedFormToi({100, 100}, 30.0f, c.pos, c.vel), 1e-4);
        EXPECT_NEAR(s.point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(s.point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(s.normal.x, c.normal.x, 1e-6f);
        EXPECT_NEAR(s.normal.y, c.normal.y, 1e-6f);
    }
    // Start distance 50 minus the reach of 29.999 leaves 20.001 to cover at speed 25, so t =
    // 0.80004.
    EXPECT_NEAR(SweepPeg({100, 100}, 20.0f, {100, 50}, {0, 25}, 10.0f, 1.0f).toi, 0.80004f, 1e-5f);
}

TEST(Peg, MissesParallelRecedingStillAndLateMotion)
{
    struct Case { const char* name; Vec2 pos; Vec2 vel; float limit; };
    const Case cases[] = {
        {"passes beside", {100, 50}, {0, 25}, 1.0f},
        {"receding", {100, 60}, {0, -25}, 1.0f},
        {"still", {100, 60}, {0, 0}, 1.0f},
        {"after the limit", {100, 50}, {0, 25}, 0.5f},
    };
    for (const Case& c : cases)
    {
        Vec2 pos = c.pos;
        if (std::string(c.name) == "passes beside")
            pos.x = 131.0f;
        EXPECT_FALSE(SweepPeg({100, 100}, 20.0f, pos, c.vel, 10.0f, c.limit).hit) << c.name;
    }
}

TEST(Peg, OverlapAtStartContactsAtTimeZero)
{
    // Centre 20 from the peg is inside the 30 reach, so contact comes at time 0, with the point
    // pushed out to y 70 and the normal pointing up.
    Sweep s = SweepPeg({100, 100}, 20.0f, {100, 80}, {0, 0}, 10.0f, 1.0f);
    ASSERT_TRUE(s.hit);
    EXPECT_EQ(s.toi, 0.0f);
    EXPECT_NEAR(s.point.y, 70.0f, 1e-4f);
    EXPECT_NEAR(s.normal.y, -1.0f, 1e-6f);

    // Coincident centres: a fixed normal instead of a division by zero.
    Sweep same = SweepPeg({100, 100}, 20.0f, {100, 100}, {0, 0}, 10.0f, 1.0f);
    ASSERT_TRUE(same.hit);
    EXPECT_EQ(same.normal.x, 1.0f);
    EXPECT_EQ(same.normal.y, 0.0f);
    EXPECT_NEAR(same.point.x, 129.0f, 1e-4f);
}

// The box is centre ± radius, so (10, 20) with radius 5 spans x 5..15 and y 15..25; the Dim_Radius
// property must rebuild it, so radius 8 gives max x 18.
TEST(Peg, PositionAndRadiusSetTheBox)
{
    RefPtr<Peg> peg(new Peg());
    Vec2 c(10.0f, 20.0f);
    peg->SetPosition(&c);
    peg->SetRadius(5.0f);
    EXPECT_EQ(peg->mMinX, 5.0f);
    EXPECT_EQ(peg->mMaxX, 15.0f);
    EXPECT_EQ(peg->mMinY, 15.0f);
    EXPECT_EQ(peg->mMaxY, 25.0f);
    LarkString text("8");
    EXPECT_TRUE(peg->SyncProperty("Dim_Radius", text, false));
    EXPECT_EQ(peg->mMaxX, 18.0f);
}
