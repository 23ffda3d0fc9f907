#include "objects/Paddle.h"

#include "GameBench.h"
#include "Line.h"
#include "common/PowerupBits.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"
#include "objects/WaterBall.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

namespace
{

class GuidePaddle : public Paddle
{
public:
    void SetPath(int points, int firstLeg)
    {
        mGuidePath.assign(static_cast<size_t>(points), Vec2(1.0f, 1.0f));
        mGuideFirstLeg = firstLeg;
    }
};

struct GuideBench
{
    GameBench bench;
    RefPtr<GuidePaddle> paddle;

    explicit GuideBench(PowerupBits bits)
    {
        paddle = new GuidePaddle();
        paddle->SetRadius(100, true);
        Vec2 p(400.0f, 300.0f);
        paddle->SetPosition(&p);
        bench.mLevel->AddObject(paddle.Get());
        bench.mLevel->SetActivePowerups(bits);
        paddle->ApplyPowerups();
        paddle->OnStartShot();
    }

    void AddWall(float y)
    {
        RefPtr<Line> wall(new Line(0.0f, y, 800.0f, y));
        bench.mLevel->AddObject(wall.Get());
    }

    // Every object's stream and the level's generator.
    Bytes State()
    {
        return WriteAt(113, [&](DataSync& s) {
            for (const RefPtr<PhysObj>& obj : bench.mLevel->GetObjects())
                obj->Sync(s);
            uint32_t z = 0;
            uint32_t w = 0;
            bench.mLevel->GetRandomState(z, w);
            s.SyncLong(z);
            s.SyncLong(w);
        });
    }
};

}

TEST(PaddleGuide, WithoutBoostThePathStopsBeforeTheFirstObstacle)
{
    GuideBench f(kPowerupGuide);
    f.AddWall(150.0f);
    f.paddle->GuideUpdate(true);
    const std::vector<Vec2>& path = f.paddle->GetGuidePath();
    ASSERT_GT(path.size(), 5u);
    for (const Vec2& p : path)
        EXPECT_GT(p.y, 150.0f + 9.0f - 0.01f);
    EXPECT_EQ(f.paddle->GetGuideFirstLeg(), static_cast<int>(path.size()));
    // The last point is the step before the contact: the next step reaches the wall.
    EXPECT_LT(path.back().y, 150.0f + 9.0f + 7.0f);
}

TEST(PaddleGuide, WithBoostThePathRunsThroughTwoContacts)
{
    GuideBench f(kPowerupGuide | kPowerupBoost);
    f.AddWall(150.0f);
    f.paddle->GuideUpdate(true);
    const std::vector<Vec2>& path = f.paddle->GetGuidePath();
    // Three balls (MultiBall is off: one ball); the path goes on after the
    // bounce for at most 30 free steps.
    size_t firstContact = 0;
    for (size_t i = 1; i < path.size(); ++i)
    {
        if (path[i].y > path[i - 1].y)
        {
            firstContact = i;
            break;
        }
    }
    ASSERT_GT(firstContact, 0u);
    EXPECT_LE(path.size() - firstContact, 31u);
    EXPECT_GT(path.size() - firstContact, 5u);
}

TEST(PaddleGuide, LeavingTheTopIsFollowedOn)
{
    GuideBench f(kPowerupGuide);
    f.bench.mLevel->SetBallCeiling(-300.0f);
    f.paddle->GuideUpdate(true);
    const std::vector<Vec2>& path = f.paddle->GetGuidePath();
    ASSERT_FALSE(path.empty());
    float highest = path.front().y;
    for (const Vec2& p : path)
        highest = std::min(highest, p.y);
    EXPECT_LT(highest, 0.0f);
    EXPECT_GT(path.back().y, 0.0f);
}

TEST(PaddleGuide, PredictionLeavesTheLevelAsItWasAndIsSilent)
{
    GuideBench f(kPowerupGuide | kPowerupMultiBall | kPowerupBoost);
    f.AddWall(150.0f);
    RefPtr<WaterBall> orb(new WaterBall());
    Vec2 p(400.0f, 200.0f);
    orb->SetPosition(&p);
    f.bench.mLevel->AddObject(orb.Get());
    ASSERT_EQ(f.paddle->GetHeldBalls().size(), 3u);
    f.bench.TakeSounds();
    Bytes before = f.State();
    f.paddle->GuideUpdate(true);
    EXPECT_FALSE(f.paddle->GetGuidePath().empty());
    EXPECT_EQ(f.State(), before);
    EXPECT_TRUE(f.bench.TakeSounds().empty());
    EXPECT_FALSE(gSimulatingPath);
    EXPECT_FALSE(gOrbMarking);
    EXPECT_TRUE(orb->IsCollidable());
    EXPECT_EQ(orb->GetForcedLookTimer(), 10);
}

// The waiting balls' path is worked out by the update, whose orbs turn to
// look, and not left to the next frame; a redraw after a restore gives the
// same path and leaves the orbs' looks alone.
TEST(PaddleGuide, UpdateWorksOutTheWaitingBallsPathARedrawLeavesTheOrbs)
{
    for (bool redraw : {false, true})
    {
        SCOPED_TRACE(redraw ? "redraw" : "update");
        GuideBench f(kPowerupGuide);
        RefPtr<WaterBall> orb(new WaterBall());
        Vec2 p(400.0f, 100.0f);
        orb->SetPosition(&p);
        f.bench.mLevel->AddObject(orb.Get());
        if (redraw)
            f.paddle->RedrawGuide();
        else
            f.paddle->Update();
        EXPECT_FALSE(f.paddle->IsGuideDirty());
        EXPECT_FALSE(f.paddle->GetGuidePath().empty());
        EXPECT_EQ(orb->GetForcedLookTimer(), redraw ? 0 : 10);
    }
}

TEST(PaddleGuide, FadeLastsTheLongerLeg)
{
    struct Case
    {
        int points;
        int firstLeg;
        int updates;
    };
    for (const Case& c : {Case{100, 40, 60}, Case{30, 30, 30}, Case{300, 0, 100}})
    {
        GuideBench f(0);
        f.paddle->SetPath(c.points, c.firstLeg);
        EXPECT_EQ(f.paddle->GuideVisibleLength(), c.updates);
        f.paddle->StartGuideFade();
        int updates = 0;
        while (!f.paddle->GetGuidePath().empty() && updates < 1000)
        {
            f.paddle->Update();
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << c.points << " " << c.firstLeg;
    }
}

TEST(PaddleGuide, LaunchStartsTheFadeAndHoldsTheOrbsLooks)
{
    GuideBench f(kPowerupGuide);
    RefPtr<WaterBall> orb(new WaterBall());
    Vec2 p(400.0f, 100.0f);
    orb->SetPosition(&p);
    f.bench.mLevel->AddObject(orb.Get());
    f.paddle->GuideUpdate(true);
    ASSERT_FALSE(f.paddle->GetGuidePath().empty());
    ASSERT_EQ(orb->GetForcedLookTimer(), 10);
    EXPECT_TRUE(f.paddle->LaunchHeldBalls(true));
    EXPECT_EQ(f.paddle->GetGuideFade(), 1);
    EXPECT_EQ(orb->GetForcedLookTimer(), 50);
}

TEST(PaddleGuide, FlightPathStartsAtThePaddleBounceAndIsAtMost200Long)
{
    GuideBench f(kPowerupBulletTime | kPowerupBoost);
    // The shot's ball is gone; another one flies.
    f.paddle->ClearHeldBalls();
    f.bench.mLevel->RemoveAllBalls();
    RefPtr<MyBall> ball(new MyBall());
    Vec2 start(380.0f, 150.0f);
    ball->SetPosition(&start);
    ball->SetVelocity(Vec2(0.5f, 4.0f));
    f.bench.mLevel->AddObject(ball.Get());
    // Without slow motion the flying ball's path is not shown.
    f.paddle->GuideUpdate(true);
    EXPECT_TRUE(f.paddle->GetGuidePath().empty());

    f.paddle->StartSlowMotion(0.2f, 30);
    f.paddle->GuideUpdate(true);
    const std::vector<Vec2>& path = f.paddle->GetGuidePath();
    ASSERT_GE(path.size(), 2u);
    // The first point is where the ball meets the front (y 292 less its radius).
    EXPECT_NEAR(path.front().y, 300.0f - 8.0f - 9.0f, 0.5f);
    float length = 0.0f;
    for (size_t i = 1; i < path.size(); ++i)
    {
        Vec2 d = path[i] - path[i - 1];
        length += std::sqrt(Dot(d, d));
        EXPECT_LT(path[i].y, path.front().y + 0.01f);
    }
    EXPECT_NEAR(length, 200.0f, 0.01f);
    // The ball is back where it was, with its velocity.
    EXPECT_FLOAT_EQ(ball->GetPosition().x, 380.0f);
    EXPECT_FLOAT_EQ(ball->GetPosition().y, 150.0f);
    EXPECT_FLOAT_EQ(ball->GetVelocity().y, 4.0f);
}

// A ball thrown to a place no stream may hold (here past the float range)
// cannot be restored through the ball's own reader: the prediction still
// ends, and the ball gets its place and velocity back.
TEST(PaddleGuide, ABallAtANonFinitePlaceIsPutBackWithoutAnError)
{
    for (const Vec2& start : {Vec2(INFINITY, 150.0f), Vec2(380.0f, NAN)})
    {
        GuideBench f(kPowerupBulletTime | kPowerupBoost);
        f.paddle->ClearHeldBalls();
        f.bench.mLevel->RemoveAllBalls();
        RefPtr<MyBall> ball(new MyBall());
        ball->SetPosition(&start);
        ball->SetVelocity(Vec2(0.5f, 4.0f));
        f.bench.mLevel->AddObject(ball.Get());
        f.paddle->StartSlowMotion(0.2f, 30);
        f.paddle->GuideUpdate(true);
        EXPECT_EQ(ball->GetPosition().x, start.x);
        EXPECT_EQ(std::isnan(ball->GetPosition().y), std::isnan(start.y));
        EXPECT_FLOAT_EQ(ball->GetVelocity().y, 4.0f);
    }
}
