#include "objects/Paddle.h"

#include "GameBench.h"
#include "Line.h"
#include "PhysSync.h"
#include "core/OakException.h"
#include "objects/Bullet.h"
#include "objects/GameObj.h"
#include "objects/GameObjectFactory.h"
#include "objects/MyBall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Lark;

namespace
{

RefPtr<Paddle> AddPaddle(GameBench& bench, int radius = 100, int powerups = 0)
{
    bench.mLevel->SetActivePowerups(powerups);
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(radius, true);
    Vec2 p(400, 300);
    paddle->SetPosition(&p);
    bench.mLevel->AddObject(paddle.Get());
    paddle->ApplyPowerups();
    return paddle;
}

RefPtr<MyBall> NewBall(GameBench& bench)
{
    RefPtr<MyBall> ball(new MyBall());
    bench.mLevel->AddObject(ball.Get());
    return ball;
}

std::vector<float> Places(const Paddle& paddle)
{
    std::vector<float> along;
    for (const StickyBall& record : paddle.GetHeldBalls())
        along.push_back(record.mAlong);
    return along;
}

void ExpectPlaces(const Paddle& paddle, const std::vector<float>& expected)
{
    std::vector<float> along = Places(paddle);
    ASSERT_EQ(along.size(), expected.size());
    for (size_t i = 0; i < along.size(); ++i)
        EXPECT_NEAR(along[i], expected[i], 1e-6f) << i;
}

class PhysFactoryScope
{
public:
    PhysFactoryScope() : mOld(gPhysObjFactory) { gPhysObjFactory = CreateGameObject; }
    ~PhysFactoryScope() { gPhysObjFactory = mOld; }

private:
    PhysObjFactoryFn mOld;
};

}

// Held balls spread evenly along the front: 0.3, 0.5, 0.7 for three, all
// four moved for a fourth; each sits one radius out from the front.
TEST(PaddleContacts, HeldBallsSpreadAlongTheFront)
{
    GameBench bench;
    RefPtr<Paddle> paddle = AddPaddle(bench);
    std::vector<RefPtr<MyBall>> balls;
    for (int i = 0; i < 3; ++i)
    {
        balls.push_back(NewBall(bench));
        paddle->HoldBall(balls.back().Get(), false);
    }
    ExpectPlaces(*paddle, {0.3f, 0.5f, 0.7f});
    balls.push_back(NewBall(bench));
    paddle->HoldBall(balls.back().Get(), false);
    ExpectPlaces(*paddle, {0.2f, 0.4f, 0.6f, 0.8f});
    EXPECT_TRUE(paddle->IsBallLayoutDirty());
    paddle->Update();
    EXPECT_FALSE(paddle->IsBallLayoutDirty());
    // The front runs from its right end (x 450) to its left end (x 350).
    const float xs[] = {430, 410, 390, 370};
    for (size_t i = 0; i < balls.size(); ++i)
    {
        EXPECT_NEAR(balls[i]->GetPosition().x, xs[i], 1e-3f) << i;
        EXPECT_NEAR(balls[i]->GetPosition().y, 300 - 8 - 9, 1e-3f) << i;
        EXPECT_TRUE(balls[i]->IsHeld());
        EXPECT_TRUE(balls[i]->IsHidden());
    }
    EXPECT_TRUE(paddle->HasBallsReady());
}

TEST(PaddleContacts, StickyCatchWidth)
{
    struct Case
    {
        int base;
        int radius;
        int powerups;
        int width;
    };
    const Case cases[] = {
        {100, 100, 0x4, 60},   // min(60, radius - 10)
        {100, 100, 0x804, 90}, // min(125, 90)
        {100, 250, 0x4, 90},   // 60 + 150 / 150 x 30
        {100, 350, 0x804, 155}, // 125 + 250 / 250 x 30
        {100, 120, 0x4, 64},   // 60 + 20 / 150 x 30 = 64.0
        {40, 40, 0x4, 30},
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        RefPtr<Paddle> paddle = AddPaddle(bench, c.base, c.powerups);
        paddle->SetRadius(c.radius, false);
        EXPECT_EQ(paddle->StickyCatchWidth(), c.width) << c.base << " " << c.radius;
    }
}

// With radius 100 the catch reaches 30 units from the front's middle; the
// ends never catch; the paddle must be sticky.
TEST(PaddleContacts, StickyCatch)
{
    struct Case
    {
        int segment;
        float offset;
        bool sticky;
        bool caught;
    };
    const Case cases[] = {
        {3, 30.0f, true, true},   {3, -30.0f, true, true}, {3, 31.0f, true, false},
        {1, 0.0f, true, true},    {0, 0.0f, true, false},  {2, 0.0f, true, false},
        {3, 0.0f, false, false},
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        RefPtr<Paddle> paddle = AddPaddle(bench, 100, c.sticky ? 0x4 : 0);
        RefPtr<MyBall> ball = NewBall(bench);
        Line* edge = paddle->GetEdges()[c.segment].Get();
        paddle->SetLastHitEdge(edge);
        Vec2 middle = (edge->GetStart() + edge->GetEnd()) * 0.5f;
        Vec2 along = c.segment == 1 || c.segment == 3 ? Vec2(1.0f, 0.0f) : Vec2(0.0f, 1.0f);
        Vec2 contact = middle + edge->GetNormal() * 9.0f + along * c.offset;
        ball->SetPosition(&contact);
        ball->SetVelocity(0.0f, 4.0f);
        Vec2 n = edge->GetNormal();
        Vec2 still;
        bench.TakeSounds();
        bool accepted = paddle->AcceptCollision(ball.Get(), &n, &contact, &still);
        EXPECT_EQ(!accepted, c.caught) << c.segment << " " << c.offset;
        EXPECT_EQ(paddle->GetHeldBalls().size(), c.caught ? 1u : 0u);
        if (c.caught)
        {
            EXPECT_TRUE(ball->IsHeld());
            EXPECT_EQ(paddle->GetHeldBalls()[0].mSegment, c.segment);
            std::vector<PlayedSound> sounds = bench.TakeSounds();
            ASSERT_FALSE(sounds.empty());
            EXPECT_EQ(sounds.back().mId, SOUND_STICKY_ID);
        }
    }
}

// While a path is predicted nothing sounds and every contact is taken,
// sticky or not.
TEST(PaddleContacts, SimulatedContactsAreQuiet)
{
    GameBench bench;
    RefPtr<Paddle> paddle = AddPaddle(bench, 100, 0x4);
    RefPtr<MyBall> ball = NewBall(bench);
    Line* front = paddle->GetEdges()[3].Get();
    paddle->SetLastHitEdge(front);
    Vec2 contact(400, 283);
    ball->SetPosition(&contact);
    ball->SetVelocity(0.0f, 4.0f);
    Vec2 n = front->GetNormal();
    Vec2 still;
    gSimulatingPath = true;
    EXPECT_TRUE(paddle->AcceptCollision(ball.Get(), &n, &contact, &still));
    gSimulatingPath = false;
    EXPECT_TRUE(paddle->GetHeldBalls().empty());
    EXPECT_TRUE(bench.TakeSounds().empty());
    // The same contact for real: caught, with its sound.
    EXPECT_FALSE(paddle->AcceptCollision(ball.Get(), &n, &contact, &still));
    EXPECT_FALSE(bench.TakeSounds().empty());
}

// A plain bounce bonks; slow motion lowers the bonk by an octave.
TEST(PaddleContacts, BounceSound)
{
    GameBench bench;
    RefPtr<Paddle> paddle = AddPaddle(bench);
    RefPtr<MyBall> ball = NewBall(bench);
    paddle->SetLastHitEdge(paddle->GetEdges()[3].Get());
    Vec2 contact(400, 283);
    ball->SetPosition(&contact);
    ball->SetVelocity(1.0f, 4.0f);
    Vec2 n(0.0f, -1.0f);
    Vec2 still;
    EXPECT_TRUE(paddle->AcceptCollision(ball.Get(), &n, &contact, &still));
    EXPECT_EQ(bench.TakeSounds(), (std::vector<PlayedSound>{{SOUND_PADDLEBONK_ID, 0.0, 1.0}}));
    // The same ball again within 500 ms: no sound.
    EXPECT_TRUE(paddle->AcceptCollision(ball.Get(), &n, &contact, &still));
    EXPECT_TRUE(bench.TakeSounds().empty());
    RefPtr<MyBall> big = NewBall(bench);
    big->SetRadius(20.0f);
    big->SetVelocity(1.0f, 4.0f);
    paddle->StartSlowMotion(0.25f, 30);
    EXPECT_TRUE(paddle->AcceptCollision(big.Get(), &n, &contact, &still));
    EXPECT_EQ(bench.TakeSounds(), (std::vector<PlayedSound>{{SOUND_PADDLEBONK_ID, -24.0, 1.0}}));
}

TEST(PaddleContacts, ActionInputs)
{
    struct Case
    {
        const char* what;
        int powerups;
        bool hold;
        int flyIn;
        int action;
        bool taken;
        bool launched;
    };
    const Case cases[] = {
        {"main button launches", 0, true, 0, 1, true, true},
        {"action 2 swallowed while balls wait", 0, true, 0, 2, true, false},
        {"no launch during the fly-in", 0, true, 40, 1, true, false},
        {"nothing held: offered to the balls", 0, false, 0, 1, false, false},
        {"tractor beam's action", 0x100, false, 0, 1, true, false},
        {"grow paddle's action", 0x200, false, 0, 1, true, false},
        {"laser is the second of grow and laser", 0x220, false, 0, 2, false, false},
    };
    for (const Case& c : cases)
    {
        GameBench bench;
        RefPtr<Paddle> paddle = AddPaddle(bench, 100, c.powerups);
        RefPtr<MyBall> ball = NewBall(bench);
        if (c.hold)
        {
            paddle->HoldBall(ball.Get(), false);
            paddle->LayoutHeldBalls(false);
        }
        if (c.flyIn > 0)
            paddle->StartFlyIn(Vec2(20, 580));
        EXPECT_EQ(paddle->TakeAction(c.action), c.taken) << c.what;
        EXPECT_EQ(!ball->IsHeld() && c.hold, c.launched) << c.what;
        EXPECT_FALSE(paddle->TakeActionRelease(c.action));
        if (c.launched)
        {
            EXPECT_TRUE(paddle->GetHeldBalls().empty());
            EXPECT_LT(ball->GetVelocity().y, 0.0f) << "launched along the front's normal";
            EXPECT_EQ(ball->GetVelocity().x, 0.0f);
        }
    }
}

// The fly-in: no launch until it ends, then the new balls fade in.
TEST(PaddleContacts, FlyIn)
{
    GameBench bench;
    RefPtr<Paddle> paddle = AddPaddle(bench);
    paddle->OnStartShot();
    paddle->StartFlyIn(Vec2(20, 580));
    EXPECT_FALSE(paddle->HasBallsReady());
    ASSERT_EQ(paddle->GetHeldBalls().size(), 1u);
    EXPECT_NEAR(paddle->GetFlyInPosition(paddle->GetHeldBalls()[0]).x, 20.0f, 1e-4f);
    for (int i = 0; i < 39; ++i)
        paddle->Update();
    EXPECT_FALSE(paddle->LaunchHeldBalls(true));
    paddle->Update();
    EXPECT_EQ(paddle->GetNewBallFade(), 20);
    EXPECT_TRUE(paddle->HasBallsReady());
    EXPECT_TRUE(paddle->LaunchHeldBalls(true));
}

// The surface moves the ball only when it pushes: a paddle turning away
// from a ball gives it nothing, not a pull.
TEST(PaddleContacts, SurfacePushesNeverPulls)
{
    GameBench bench;
    RefPtr<Paddle> paddle = AddPaddle(bench);
    Vec2 point(440, 292);
    Vec2 up(0.0f, -1.0f);
    paddle->SetTargetAngle(0.5f);  // turning counter-clockwise on screen
    float w = paddle->GetAngularSpeed();
    ASSERT_GT(w, 0.0f);
    Vec2 v = paddle->GetVelocityAt(nullptr, &point, &up);
    EXPECT_NEAR(v.x, w * (292 - 300), 1e-6f);
    EXPECT_NEAR(v.y, -w * 40, 1e-6f);
    paddle->SetTargetAngle(-0.5f);
    v = paddle->GetVelocityAt(nullptr, &point, &up);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
}

// One ball a shot, two with MultiBall, three with Boost as well, but two
// when TractorBeam takes the Boost.
TEST(PaddleContacts, ShotStartMakesBalls)
{
    struct Case
    {
        int powerups;
        size_t balls;
    };
    const Case cases[] = {{0x0, 1}, {0x40, 2}, {0x840, 3}, {0x940, 2}, {0x800, 1}};
    for (const Case& c : cases)
    {
        GameBench bench;
        RefPtr<Paddle> paddle = AddPaddle(bench, 100, c.powerups);
        paddle->OnStartShot();
        EXPECT_EQ(paddle->GetHeldBalls().size(), c.balls) << std::hex << c.powerups;
        EXPECT_EQ(bench.mLevel->GetBalls().size(), c.balls) << std::hex << c.powerups;
        for (const StickyBall& record : paddle->GetHeldBalls())
        {
            EXPECT_TRUE(record.mBall->IsHidden());
            EXPECT_EQ(record.mBall->GetGameObj()->GetLevel(), bench.mLevel.Get());
            EXPECT_TRUE(record.mBall->GetGameObj()->IsFadingIn());
        }
        EXPECT_EQ(paddle->GetNewBallFade(), 20);
        paddle->OnStartShot();
        EXPECT_EQ(paddle->GetHeldBalls().size(), c.balls) << "a new shot replaces the records";
    }
}

// Records with a pull and a swing come back as they were.
TEST(PaddleContacts, HeldBallStream)
{
    PhysFactoryScope factory;
    GameBench bench;
    // A paddle whose records the test fills with every optional field.
    struct RecordPaddle : Paddle
    {
        std::vector<StickyBall>& Records() { return mHeldBalls; }
    };
    RefPtr<RecordPaddle> paddle(new RecordPaddle());
    paddle->SetRadius(100, true);
    bench.mLevel->AddObject(paddle.Get());
    RefPtr<MyBall> a = NewBall(bench);
    RefPtr<MyBall> b = NewBall(bench);
    paddle->HoldBall(a.Get(), true);
    paddle->HoldBall(b.Get(), false);
    std::vector<StickyBall>& records = paddle->Records();
    records[0].mPullStart = 5;
    records[0].mPullTangent = 3.0f;
    records[0].mPullNormal = 4.0f;
    records[1].mSwingDistance = 10.0f;
    records[1].mSwingAngle = 0.5f;
    Bytes bytes = WriteAt(113, [&](DataSync& s) { paddle->Sync(s); });
    RefPtr<Paddle> read(new Paddle());
    EXPECT_TRUE(ReadAt(113, bytes, [&](DataSync& s) { read->Sync(s); }));
    const std::vector<StickyBall>& held = read->GetHeldBalls();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].mPullStart, 5);
    EXPECT_EQ(held[0].mPullTangent, 3.0f);
    EXPECT_EQ(held[0].mPullNormal, 4.0f);
    EXPECT_EQ(held[0].mSwingDistance, 0.0f);
    EXPECT_EQ(held[1].mPullStart, 0);
    EXPECT_EQ(held[1].mSwingDistance, 10.0f);
    EXPECT_EQ(held[1].mSwingAngle, 0.5f);
    EXPECT_NEAR(held[0].mAlong, 0.4f, 1e-6f);
    EXPECT_EQ(held[0].mSegment, 3);
    EXPECT_TRUE(held[0].mBall->IsHeld());
}

// Damaged held-ball lists: a bullet where a game ball belongs, a count the
// stream cannot hold, a place that is not a number or lies off its edge: an
// error, no crash.
TEST(PaddleContacts, DamagedHeldBallStreams)
{
    PhysFactoryScope factory;
    GameBench bench;
    RefPtr<Paddle> paddle = AddPaddle(bench);
    RefPtr<MyBall> ball = NewBall(bench);
    paddle->HoldBall(ball.Get(), false);

    // The ball first (id 0), then the paddle that refers to it.
    RefPtr<PhysObj> ballRef(ball.Get());
    RefPtr<PhysObj> bulletRef(new Bullet());
    Bytes ballFirst = WriteAt(113, [&](DataSync& s) {
        SyncPhysObjRef(s, ballRef);
        paddle->Sync(s);
    });
    Bytes ballAlone = WriteAt(113, [&](DataSync& s) { SyncPhysObjRef(s, ballRef); });
    Bytes bulletAlone = WriteAt(113, [&](DataSync& s) { SyncPhysObjRef(s, bulletRef); });
    Bytes paddleBytes(ballFirst.begin() + static_cast<long>(ballAlone.size()), ballFirst.end());
    auto readBoth = [](const Bytes& bytes) {
        RefPtr<PhysObj> first;
        RefPtr<Paddle> target(new Paddle());
        ReadAt(113, bytes, [&](DataSync& s) {
            SyncPhysObjRef(s, first);
            target->Sync(s);
        });
        return target->GetHeldBalls().size();
    };
    EXPECT_EQ(readBoth(ballFirst), 1u) << "the sound stream reads";

    Bytes bulletInSlot = bulletAlone;
    bulletInSlot.insert(bulletInSlot.end(), paddleBytes.begin(), paddleBytes.end());
    EXPECT_THROW(readBoth(bulletInSlot), OakException);

    // The count stands 14 bytes from the end: count, then one record of a
    // bit byte, the ball's id, the segment and the place.
    Bytes hugeCount = ballFirst;
    const size_t countAt = hugeCount.size() - 14;
    hugeCount[countAt + 3] = 0x7F;
    EXPECT_THROW(readBoth(hugeCount), OakException);
    Bytes negativeCount = ballFirst;
    negativeCount[countAt + 3] = 0xFF;
    EXPECT_THROW(readBoth(negativeCount), OakException);

    // The place along the edge: within reach of its middle (room for the
    // spread of many held balls), never one whose seat is infinite.
    const struct
    {
        float place;
        bool read;
    } places[] = {
        {0.0f, true}, {1.0f, true}, {-0.4f, true}, {8.5f, true},
        {std::nanf(""), false}, {INFINITY, false}, {9.0f, false}, {-7.6f, false}, {3.0e38f, false},
    };
    for (const auto& c : places)
    {
        Bytes placed = ballFirst;
        Bytes place = FloatBytes(c.place);
        std::copy(place.begin(), place.end(), placed.end() - 4);
        if (c.read)
            EXPECT_EQ(readBoth(placed), 1u) << c.place;
        else
            EXPECT_THROW(readBoth(placed), OakException) << c.place;
    }

    Bytes noBall = ballFirst;
    const Bytes none{0xFE, 0xFF, 0xFF, 0xFF};
    std::copy(none.begin(), none.end(), noBall.end() - 9);
    EXPECT_THROW(readBoth(noBall), OakException);
}

// A paddle that turned this update and swings its long side into a ball
// lying off one of its ends moves the contact onto that long side: the
// ball is pushed out along the side's normal instead of off the end.
TEST(PaddleContacts, TurningPaddleTakesBallsOnItsLongSide)
{
    GameBench bench;
    RefPtr<Paddle> paddle = AddPaddle(bench);
    RefPtr<MyBall> ball = NewBall(bench);
    paddle->SetTargetAngle(0.1f);
    paddle->Update();
    ASSERT_NEAR(paddle->GetTurnStep(), 0.1f, 1e-6f);
    Vec2 pos(445.0f, 283.0f);
    Vec2 vel(0.0f, 0.5f);
    const Line* front = paddle->GetEdges()[3].Get();

    float plainToi = 1.0f;
    Vec2 plainPoint;
    Vec2 plainNormal;
    ASSERT_TRUE(paddle->PhysObj::GetTimeOfImpact(ball.Get(), &pos, &vel, 9.0f, &plainToi, &plainPoint, &plainNormal));
    ASSERT_EQ(plainToi, 0.0f) << "the turn overlaps the ball";

    float toi = 1.0f;
    Vec2 point;
    Vec2 normal;
    ASSERT_TRUE(paddle->GetTimeOfImpact(ball.Get(), &pos, &vel, 9.0f, &toi, &point, &normal));
    EXPECT_EQ(paddle->GetLastHitEdge(), front);
    EXPECT_NEAR(normal.x, front->GetNormal().x, 1e-6f);
    EXPECT_NEAR(normal.y, front->GetNormal().y, 1e-6f);
    EXPECT_NEAR(front->SignedDistance(point), 9.0f, 1e-3f);

    // Anything but a game ball keeps the sweep's answer.
    RefPtr<Bullet> bullet(new Bullet());
    toi = 1.0f;
    ASSERT_TRUE(paddle->GetTimeOfImpact(bullet.Get(), &pos, &vel, 9.0f, &toi, &point, &normal));
    EXPECT_EQ(point.x, plainPoint.x);
    EXPECT_EQ(normal.y, plainNormal.y);
}
