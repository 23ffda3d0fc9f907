#include "Line.h"
#include "Peg.h"
#include "PhysSync.h"
#include "PhysTestBytes.h"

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

Sweep SweepLine(Line& line, Vec2 pos, Vec2 vel, float r, float limit)
{
    Sweep s{false, limit, {}, {}};
    s.hit = line.SweepCircle(&pos, &vel, r, &s.toi, &s.point, &s.normal);
    return s;
}

}

TEST(Line, SweepTableAgainstClosedForms)
{
    // Segment (0,100)-(200,100); ball radius 10.
    struct Case { const char* name; Vec2 pos; Vec2 vel; bool hit; float toi; Vec2 point; Vec2 normal; };
    // Corner: from (-20,100) moving (20,0) reaches distance 10 of (0,100) at t = 0.5.
    const Case cases[] = {
        {"face from above", {100, 88}, {0, 4}, true, 0.5f, {100, 90}, {0, -1}},
        {"face from below", {50, 130}, {0, -40}, true, 0.5f, {50, 110}, {0, 1}},
        {"parallel", {100, 85}, {5, 0}, false, 1, {}, {}},
        {"receding", {100, 88}, {0, -4}, false, 1, {}, {}},
        {"too late", {100, 80}, {0, 4}, false, 1, {}, {}},
        {"start corner", {-20, 100}, {20, 0}, true, 0.5f, {-10, 100}, {-1, 0}},
        {"end corner", {220, 100}, {-20, 0}, true, 0.5f, {210, 100}, {1, 0}},
        {"overlap middle", {100, 95}, {0, 0}, true, 0, {100, 90}, {0, -1}},
    };
    for (const Case& c : cases)
    {
        Line line(0, 100, 200, 100);
        Sweep s = SweepLine(line, c.pos, c.vel, 10.0f, 1.0f);
        ASSERT_EQ(s.hit, c.hit) << c.name;
        if (!c.hit)
            continue;
        EXPECT_NEAR(s.toi, c.toi, 1e-5f) << c.name;
        EXPECT_NEAR(s.point.x, c.point.x, 1e-4f) << c.name;
        EXPECT_NEAR(s.point.y, c.point.y, 1e-4f) << c.name;
        EXPECT_NEAR(s.normal.x, c.normal.x, 1e-5f) << c.name;
        EXPECT_NEAR(s.normal.y, c.normal.y, 1e-5f) << c.name;
    }
}

TEST(Line, CornerGrazedInTheFirstThousandthIsIgnored)
{
    Line line(0, 100, 200, 100);
    // Touching distance 10 from the start corner after 0.0005 of the step.
    Sweep s = SweepLine(line, {-10.01f, 100}, {20, 0}, 10.0f, 1.0f);
    EXPECT_FALSE(s.hit);
}

TEST(Line, OverlapBeyondTheEndMovesByTheExitVector)
{
    Line line(0, 100, 200, 100);
    // Centre 5 past the end and 1 above the line: the ray from the end
    // towards the start leaves the circle at q = (205 - sqrt(99), 100), and
    // the circle moves by end - q, away from q.
    Sweep s = SweepLine(line, {205, 99}, {0, 0}, 10.0f, 1.0f);
    ASSERT_TRUE(s.hit);
    EXPECT_EQ(s.toi, 0.0f);
    const float qx = 205.0f - std::sqrt(99.0f);
    EXPECT_NEAR(s.point.x, 205.0f + (200.0f - qx), 1e-3f);
    EXPECT_NEAR(s.point.y, 99.0f, 1e-4f);
    EXPECT_NEAR(s.normal.x, (205.0f - qx) / 10.0f, 1e-4f);
    EXPECT_NEAR(s.normal.y, -0.1f, 1e-4f);

    // Deeper in, the exit is further than the push along the normal.
    Sweep deep = SweepLine(line, {203, 94}, {0, 0}, 10.0f, 1.0f);
    ASSERT_TRUE(deep.hit);
    EXPECT_NEAR(deep.point.x, 203.0f, 1e-4f);
    EXPECT_NEAR(deep.point.y, 90.0f, 1e-4f);
    EXPECT_NEAR(deep.normal.y, -1.0f, 1e-6f);
}

TEST(Line, TiesWithTheLimitGoToPegsNotSegments)
{
    // A segment refuses a contact at exactly the time it is given, so the
    // earlier segment in a candidate list keeps a tie; a peg accepts it, so
    // a peg after a segment takes the tie.
    Line line(0, 100, 200, 100);
    Vec2 pos(100, 88), vel(0, 4), point, normal;
    float toi = 1.0f;
    ASSERT_TRUE(line.SweepCircle(&pos, &vel, 10.0f, &toi, &point, &normal));
    EXPECT_FALSE(line.SweepCircle(&pos, &vel, 10.0f, &toi, &point, &normal));

    RefPtr<Peg> peg(new Peg());
    Vec2 c(100, 100);
    peg->SetPosition(&c);
    Vec2 ppos(100, 50), pvel(0, 25);
    float ptoi = 1.0f;
    ASSERT_TRUE(peg->SweepCircle(&ppos, &pvel, 10.0f, &ptoi, &point, &normal));
    float tied = ptoi;
    EXPECT_TRUE(peg->SweepCircle(&ppos, &pvel, 10.0f, &ptoi, &point, &normal));
    EXPECT_EQ(ptoi, tied);
}

TEST(Line, StreamFormAndMove)
{
    Line line(1, 2, 3, 4);
    DataSync w;
    w.SetWriterMemory(64);
    line.Sync(w);
    Bytes expected;
    PutFloats(expected, {0.75f, 1.4f, 1, 3, 2, 4});
    expected.push_back(0x03);
    PutFloats(expected, {1, 2, 3, 4});
    EXPECT_EQ(Written(w), expected);

    DataSync r;
    r.SetReaderBytes(expected);
    RefPtr<Line> back(new Line());
    back->Sync(r);
    EXPECT_NEAR(back->GetNormal().x, -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(back->GetNormal().y, std::sqrt(0.5f), 1e-6f);

    Vec2 to(11, 12);
    back->SetPosition(&to);
    EXPECT_EQ(back->GetEnd().x, 13.0f);
    EXPECT_EQ(back->mMaxY, 14.0f);
}
