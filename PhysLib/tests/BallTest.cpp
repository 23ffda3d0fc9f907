/*
 * Tests a Ball moving onto a segment, a moving segment and a peg, balls colliding with each other,
 * the per-update gravity and swept box, and the stream format with its finite and range checks.
 * Each test builds its shapes directly and passes MoveAndCollide an explicit candidate list. The
 * expected numbers follow from the default bounciness of 0.75, the gravity of 0.08 and MakeBall's
 * radius of 10.
 */
#include "Ball.h"
#include "Line.h"
#include "Peg.h"
#include "PhysSync.h"
#include "PhysTestBytes.h"
#include "core/OakException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Lark;

namespace
{

RefPtr<Ball> MakeBall(Vec2 pos, Vec2 vel, float r = 10.0f)
{
    // Sets the radius, then the velocity, then the position.
    RefPtr<Ball> b(new Ball());
    b->SetRadius(r);
    b->SetVelocity(vel);
    b->SetPosition(&pos);
    return b;
}

// Counts contacts and leaves the velocity alone, so it keeps running into
// whatever it hits.
class StubbornBall : public Ball
{
public:
    // Counts contacts without changing the velocity. OnContactLimit records the fraction of the
    // step that is left and returns mStop, and the limit test shows that this decides whether the
    // ball stays at the contact or moves on.
    bool HandleCollision(PhysObj*, const Vec2*, const Vec2*) override { ++mContacts; return true; }
    bool OnContactLimit(float remaining) override { mRemaining = remaining; return mStop; }
    int mContacts = 0;
    float mRemaining = -1.0f;
    bool mStop = true;
};

}

TEST(Ball, BouncesOrSlidesOnASegment)
{
    struct Case { const char* name; Vec2 from; Vec2 vel; Vec2 pos; Vec2 after; };
    // Bounce: from 88 at speed 4, the ball touches y 90 halfway through, is reflected to -3 (4
    // times 0.75), and moves -1.5 for the rest of the step to reach 88.5. Slide: from 89.5 with
    // (1,1), it touches at x 100.5 and keeps only its x speed, ending at x 101.
    const Case cases[] = {
        {"bounce", {100, 88}, {0, 4}, {100, 88.5f}, {0, -3}},
        {"slide", {100, 89.5f}, {1, 1}, {101, 90}, {1, 0}},
    };
    for (const Case& c : cases)
    {
        RefPtr<Line> floor(new Line(0, 100, 200, 100));
        RefPtr<Ball> ball = MakeBall(c.from, c.vel);
        std::vector<PhysObj*> candidates{floor.Get()};
        ball->MoveAndCollide(candidates);
        EXPECT_NEAR(ball->GetPosition().x, c.pos.x, 1e-4f) << c.name;
        EXPECT_NEAR(ball->GetPosition().y, c.pos.y, 1e-4f) << c.name;
        EXPECT_NEAR(ball->GetVelocity().x, c.after.x, 1e-5f) << c.name;
        EXPECT_NEAR(ball->GetVelocity().y, c.after.y, 1e-5f) << c.name;
    }
}

TEST(Ball, VerticalWallAlwaysBounces)
{
    RefPtr<Line> wall(new Line(100, 0, 100, 200));
    RefPtr<Ball> ball = MakeBall({89.5f, 50}, {1, 0});
    std::vector<PhysObj*> candidates{wall.Get()};
    ball->MoveAndCollide(candidates);
    // Arrives at x 90 halfway through, is reflected to -0.75, and moves -0.375 for the rest of the
    // step, even at speed 1.
    EXPECT_NEAR(ball->GetVelocity().x, -0.75f, 1e-6f);
    EXPECT_NEAR(ball->GetPosition().x, 90.0f - 0.375f, 1e-4f);
}

TEST(Ball, MovingSurfaceBouncesRelativeToItsVelocity)
{
    RefPtr<Line> floor(new Line(0, 100, 200, 100));
    floor->BeginStep();
    Vec2 up(0, 98);
    floor->SetPosition(&up);
    // BeginStep and EndStep around the move give the floor the step velocity (0,-2).
    floor->EndStep();  // moved by (0, -2)
    RefPtr<Ball> ball = MakeBall({100, 87}, {0, 2});
    std::vector<PhysObj*> candidates{floor.Get()};
    ball->MoveAndCollide(candidates);
    // Relative approach 4: reflected to -4, scaled 0.75, plus the floor's -2.
    EXPECT_NEAR(ball->GetVelocity().y, -5.0f, 1e-5f);
}

TEST(Ball, NoCandidatesOrRefusedContactMovesTheWholeStep)
{
    RefPtr<Ball> free = MakeBall({10, 10}, {3, 4});
    std::vector<PhysObj*> none;
    free->MoveAndCollide(none);
    // With no candidates the ball moves the whole velocity: (10,10) plus (3,4).
    EXPECT_EQ(free->GetPosition().x, 13.0f);
    EXPECT_EQ(free->GetPosition().y, 14.0f);

    class Ghost : public Ball
    {
    public:
        bool AcceptCollision(PhysObj*, const Vec2*, const Vec2*, const Vec2*) override { return false; }
    };
    RefPtr<Ghost> ghost(new Ghost());
    Vec2 pos(100, 88);
    ghost->SetVelocity(0, 40);
    ghost->SetPosition(&pos);
    RefPtr<Line> floor(new Line(0, 100, 200, 100));
    std::vector<PhysObj*> candidates{floor.Get()};
    ghost->MoveAndCollide(candidates);
    // A refused contact lets the ball pass through the floor: 88 plus 40.
    EXPECT_EQ(ghost->GetPosition().y, 128.0f);
}

TEST(Ball, StopsAfterTheTenthContact)
{
    RefPtr<Peg> peg(new Peg());
    Vec2 c(100, 100);
    peg->SetPosition(&c);
    for (bool stop : {true, false})
    {
        RefPtr<StubbornBall> ball(new StubbornBall());
        ball->mStop = stop;
        Vec2 pos(100, 60);
        ball->SetVelocity(0, 20);
        ball->SetPosition(&pos);
        std::vector<PhysObj*> candidates{peg.Get()};
        ball->MoveAndCollide(candidates);
        EXPECT_EQ(ball->mContacts, 10);
        EXPECT_GT(ball->mRemaining, 0.0f);
        // The first contact is at y 70. When the ball is not stopped at the limit, it moves the
        // remaining fraction of its 20 speed.
        float expectedY = stop ? 70.0f : 70.0f + 20.0f * ball->mRemaining;
        EXPECT_NEAR(ball->GetPosition().y, expectedY, 1e-3f) << stop;
    }
}

TEST(Ball, EqualBallsExchangeVelocitiesAndSplitTheOverlap)
{
    RefPtr<Ball> a = MakeBall({0, 0}, {2, 0});
    RefPtr<Ball> b = MakeBall({19, 0}, {-2, 0});
    // The centres are 19 apart against radii adding up to 20, so the overlap of 1 is split 0.5
    // each way; equal balls swap velocities in full.
    EXPECT_TRUE(a->CollideDynamic(b.Get()));
    EXPECT_FLOAT_EQ(a->GetPosition().x, -0.5f);
    EXPECT_FLOAT_EQ(b->GetPosition().x, 19.5f);
    EXPECT_FLOAT_EQ(a->GetVelocity().x, -2.0f);
    EXPECT_FLOAT_EQ(b->GetVelocity().x, 2.0f);

    RefPtr<Ball> apart = MakeBall({40, 0}, {0, 0});
    // 40 apart is beyond the sum of the radii, so there is no collision.
    EXPECT_FALSE(a->CollideDynamic(apart.Get()));
}

TEST(Ball, CoincidentCentresPushApartAlongX)
{
    RefPtr<Ball> a = MakeBall({5, 5}, {1, 0});
    RefPtr<Ball> b = MakeBall({5, 5}, {0, 0});
    EXPECT_TRUE(a->CollideDynamic(b.Get()));
    // With no direction between the centres, the push is along x: each ball moves 9.5 and they
    // swap x velocities, with no NaN in y.
    EXPECT_FLOAT_EQ(a->GetPosition().x, 14.5f);
    EXPECT_FLOAT_EQ(b->GetPosition().x, -4.5f);
    EXPECT_FLOAT_EQ(a->GetVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(b->GetVelocity().x, 1.0f);
    EXPECT_FALSE(std::isnan(a->GetPosition().y));
}

TEST(Ball, UpdateAddsGravityAndSweptBox)
{
    RefPtr<Ball> ball = MakeBall({100, 100}, {-3, 1});
    ball->Update();
    // Gravity: 1 plus 0.08.
    EXPECT_FLOAT_EQ(ball->GetVelocity().y, 1.08f);
    // The box covers the start and the position after gravity, widened by the radius: x from 100 -
    // 3 - 10 to 100 + 10, y from 100 - 10 to 100 + 1.08 + 10.
    EXPECT_FLOAT_EQ(ball->mMinX, 87.0f);
    EXPECT_FLOAT_EQ(ball->mMaxX, 110.0f);
    EXPECT_FLOAT_EQ(ball->mMinY, 90.0f);
    EXPECT_FLOAT_EQ(ball->mMaxY, 111.08f);
    LarkString r("5");
    EXPECT_TRUE(ball->SyncProperty("Dim_Radius", r, false));
    // Setting the radius rebuilds the box around the current position only: 100 plus 5.
    EXPECT_FLOAT_EQ(ball->mMaxX, 105.0f);
}

TEST(Ball, StreamRoundTripAndNonFiniteVelocityRefused)
{
    RefPtr<Ball> ball = MakeBall({1, 2}, {3, 4}, 6);
    DataSync w;
    w.SetWriterMemory(64);
    ball->Sync(w);
    Bytes bytes = Written(w);
    // The written record is 45 bytes in all: 8 plus 16 plus 1 plus 20.
    ASSERT_EQ(bytes.size(), 8u + 16u + 1u + 20u);
    DataSync r;
    r.SetReaderBytes(bytes);
    RefPtr<Ball> back(new Ball());
    back->Sync(r);
    EXPECT_EQ(back->GetVelocity().y, 4.0f);
    EXPECT_EQ(back->GetRadius(), 6.0f);

    float inf = std::numeric_limits<float>::infinity();
    // Puts infinity into the velocity's y float in the written bytes; reading them must throw.
    std::memcpy(&bytes[25 + 12], &inf, 4);
    DataSync bad;
    bad.SetReaderBytes(bytes);
    RefPtr<Ball> target(new Ball());
    EXPECT_THROW(target->Sync(bad), OakException);
}

// Radii are read from 0 up to the size of the play field: the game takes
// sizes made from them as whole numbers. A larger or a negative one is
// refused naming the field.
TEST(Ball, RadiusBeyondTheFieldIsRefusedForBallsAndPegs)
{
    struct Case
    {
        bool peg;
        float radius;
        const char* error;  // null: read back
    };
    // The ball's top radius reads back while a negative one is refused; a peg accepts 0 but is
    // refused at -1000 and at 1001. The message prints with %g, so 1.87e35 appears as 1.87e+35.
    const Case cases[] = {
        {false, Ball::kMaxRadius, nullptr},
        {false, 1.87e35f, "PhysLib: ball radius 1.87e+35 is out of range"},
        {false, -0.5f, "PhysLib: ball radius -0.5 is out of range"},
        {true, 0.0f, nullptr},
        {true, -Peg::kMaxRadius, "PhysLib: peg radius -1000 is out of range"},
        {true, 1001.0f, "PhysLib: peg radius 1001 is out of range"},
    };
    for (const Case& c : cases)
    {
        RefPtr<PhysObj> written;
        if (c.peg)
        {
            RefPtr<Peg> peg(new Peg());
            peg->SetRadius(c.radius);
            written = peg.Get();
        }
        else
            written = MakeBall({1, 2}, {3, 4}, c.radius).Get();
        DataSync w;
        w.SetWriterMemory(64);
        written->Sync(w);
        Bytes bytes = Written(w);
        DataSync r;
        r.SetReaderBytes(bytes);
        RefPtr<PhysObj> read(c.peg ? static_cast<PhysObj*>(new Peg()) : new Ball());
        std::string error;
        try
        {
            read->Sync(r);
        }
        catch (const OakException& e)
        {
            error = e.what();
        }
        // An empty string is expected when the read succeeds.
        EXPECT_EQ(error, c.error != nullptr ? c.error : "") << c.radius;
    }
}
