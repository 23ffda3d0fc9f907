#include "objects/Paddle.h"
#include "Line.h"
#include "ObjectTestHelpers.h"
#include "objects/GameObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Lark;

namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kQuarterTurn = 1.5707964f;
// Turn range of the default mouse speed (2).
constexpr float kRange = 4.3982296f;

// A paddle of radius 100 at the centre of the play field (screen 512, 384)
// in a level of a test game mode.
struct PaddleRig
{
    PaddleRig()
        : logic(new TestGameLogic())
        , level(new LevelInstance(logic.Get()))
        , paddle(new Paddle())
    {
        paddle->SetRadius(100, true);
        Vec2 p(400.0f, 300.0f);
        paddle->SetPosition(&p);
        level->AddObject(paddle.Get());
    }
    ~PaddleRig() { level->Clear(); }

    RefPtr<TestGameLogic> logic;
    RefPtr<LevelInstance> level;
    RefPtr<Paddle> paddle;
};

}

// A target 0.25 ahead is reached in steps of 0.1, 0.1 and 0.05; the speed
// reported to the physics is the distance over 2.5 pi.
TEST(PaddleTurning, TurnsATenthPerUpdate)
{
    Paddle paddle;
    paddle.SetRadius(100, true);
    paddle.SetTargetAngle(0.25f);
    EXPECT_NEAR(paddle.GetAngularSpeed(), 0.0318f, 5e-5f);
    const float steps[][2] = {{0.1f, 0.1f}, {0.2f, 0.1f}, {0.25f, 0.05f}, {0.25f, 0.0f}};
    for (const auto& step : steps)
    {
        paddle.Update();
        EXPECT_NEAR(paddle.GetRotation(), step[0], 1e-6f);
        EXPECT_NEAR(paddle.GetTurnStep(), step[1], 1e-6f);
    }
    EXPECT_EQ(paddle.GetRotation(), 0.25f);
    EXPECT_EQ(paddle.GetAngularSpeed(), 0.0f);

    paddle.SetTargetAngle(-2.0f);
    EXPECT_EQ(paddle.GetAngularSpeed(), -0.1f);
    paddle.Update();
    EXPECT_NEAR(paddle.GetRotation(), 0.15f, 1e-6f);
}

TEST(PaddleTurning, RotateByTable)
{
    struct Case
    {
        float pending;
        float delta;
        float offset;  // the new target, from the current angle
    };
    const Case cases[] = {
        {-0.2f, 0.3f, 0.3f},
        {1.0f, 1.0f, kQuarterTurn},
        {-1.0f, -1.0f, -kQuarterTurn},
        {0.2f, 0.3f, 0.5f},
        {0.0f, -0.4f, -0.4f},
        {-0.1f, 7.0f, 7.0f - 2.0f * kPi},
        // Turns from a damaged replay or a peer: far beyond one turn they
        // are folded at once instead of a turn at a time without end.
        {-0.1f, 1.0e30f, std::fmod(1.0e30f, 2.0f * kPi)},
        {0.1f, -3.0e20f, std::fmod(-3.0e20f, 2.0f * kPi)},
    };
    for (const Case& c : cases)
    {
        Paddle paddle;
        paddle.SetRadius(100, true);
        paddle.SetAngleAndTarget(1.0f, 1.0f + c.pending);
        paddle.RotateBy(c.delta);
        EXPECT_NEAR(paddle.GetTargetAngle() - 1.0f, c.offset, 1e-5f) << c.pending << " " << c.delta;
    }
    Paddle paddle;
    paddle.EnableRotation(false);
    paddle.RotateBy(0.5f);
    EXPECT_EQ(paddle.GetTargetAngle(), 0.0f);
}

// Angles are kept within 100 pi: a target of 320 settles at 320 - 2 pi.
TEST(PaddleTurning, FarAnglesSettleWithinLimits)
{
    Paddle paddle;
    paddle.SetRadius(100, true);
    paddle.SetAngleAndTarget(319.95f, 320.0f);
    paddle.Update();
    EXPECT_NEAR(paddle.GetRotation(), 313.71681f, 1e-3f);
    EXPECT_EQ(paddle.GetRotation(), paddle.GetTargetAngle());
    paddle.SetRotation(-320.0f);
    EXPECT_NEAR(paddle.GetRotation(), -313.71681f, 1e-3f);
}

// A level or saved state may carry any angle: from about 1.7e8 on a whole
// turn no longer changes the float, yet each is folded into the limits at
// once and lands on the same direction; what is not a number becomes 0.
TEST(PaddleTurning, HugeAnglesFoldAtOnce)
{
    const struct
    {
        float angle;
        float expected; // the direction, within one turn
    } cases[] = {
        {3.0e8f, std::fmod(3.0e8f, 2.0f * kPi)},
        {-3.0e8f, std::fmod(-3.0e8f, 2.0f * kPi)},
        {3.4e38f, std::fmod(3.4e38f, 2.0f * kPi)},
        {12345.0f, std::fmod(12345.0f, 2.0f * kPi)},
        {INFINITY, 0.0f},
        {-INFINITY, 0.0f},
        {NAN, 0.0f},
    };
    for (const auto& c : cases)
    {
        Paddle paddle;
        paddle.SetRadius(100, true);
        paddle.SetRotation(c.angle);
        const float a = paddle.GetRotation();
        EXPECT_TRUE(std::isfinite(a)) << c.angle;
        EXPECT_LE(std::fabs(a), 100.0f * kPi) << c.angle;
        EXPECT_EQ(a, paddle.GetTargetAngle()) << c.angle;
        EXPECT_NEAR(std::remainder(a - c.expected, 2.0f * kPi), 0.0f, 1e-3f) << c.angle;
        paddle.SetAngleAndTarget(0.0f, c.angle);
        for (int i = 0; i < 3; ++i)
            paddle.Update();
        EXPECT_TRUE(std::isfinite(paddle.GetRotation())) << c.angle;
    }
}

// A replay or network state sets angle and target at once, and the shape
// follows the angle even when no turn remains.
TEST(PaddleTurning, AngleAndTargetTogether)
{
    Paddle paddle;
    paddle.SetRadius(100, true);
    EXPECT_TRUE(paddle.SetAngleAndTarget(kQuarterTurn, kQuarterTurn));
    EXPECT_FALSE(paddle.SetAngleAndTarget(kQuarterTurn, kQuarterTurn));
    EXPECT_NEAR(paddle.GetEdges()[3]->GetStart().x, -8.0f, 1e-4f);
}

TEST(PaddleTurning, MarkerReachedAndSnapped)
{
    Paddle paddle;
    paddle.SetRadius(100, true);
    paddle.SetAngleAndTarget(-0.04f, -0.04f);
    EXPECT_FALSE(paddle.IsAtTargetAngle());
    paddle.SetAngleMarker(true, 3.1f, false);
    EXPECT_TRUE(paddle.IsAtTargetAngle());
    paddle.SetAngleMarker(true, 3.0f, false);
    EXPECT_FALSE(paddle.IsAtTargetAngle());

    paddle.SetAngleMarker(true, 0.53f, true);
    paddle.SetTargetAngle(0.5f);
    for (int i = 0; i < 7; ++i)
        paddle.Update();
    EXPECT_EQ(paddle.GetRotation(), 0.53f);
    EXPECT_EQ(paddle.GetTargetAngle(), 0.53f);
}

// Without a ball the paddle's two faces match: a paddle lying on the marker
// either way round is at it, also where the wrapped angles meet (0 and a
// half turn, pi and -pi).
TEST(PaddleTurning, MarkerReachedEitherWayRoundAcrossTheWrapPoint)
{
    const struct
    {
        float marker, angle;
        bool reached;
    } cases[] = {
        {0.0f, kPi, true},          {0.0f, -kPi, true},        {0.02f, -0.02f, true},
        {0.02f, kPi - 0.02f, true}, {1.2217305f, 1.2217305f + kPi, true},
        {kPi - 0.01f, -kPi + 0.01f, true}, {0.0f, 0.06f, false}, {0.0f, kPi - 0.06f, false},
        {0.5f, 0.5f + kQuarterTurn, false},
    };
    for (const auto& c : cases)
    {
        Paddle paddle;
        paddle.SetRadius(100, true);
        paddle.SetAngleAndTarget(c.angle, c.angle);
        paddle.SetAngleMarker(true, c.marker, false);
        EXPECT_EQ(paddle.IsAtTargetAngle(), c.reached) << c.marker << " " << c.angle;
    }
}

// A paddle without balls stopping on the snapping marker the other way round
// keeps that side, so that a pointer at the marker's other end holds it
// still; before, it was flipped onto the marker and the pointer turned it
// half a turn back, again and again. Turned either way, across the wrap
// point too, it rests at the marker for the tutorial's check.
TEST(PaddleTurning, SnapKeepsTheSideAPaddleWithoutBallsLiesOn)
{
    const float marker = 1.2217305f; // the tutorial's first marker, 70 degrees
    for (float target : {marker + kPi - 0.03f, marker - kPi + 0.03f, marker + 0.03f})
    {
        PaddleRig rig;
        Paddle& paddle = *rig.paddle;
        paddle.SetAngleMarker(true, marker, true);
        // The pointer asks for where it stands before each update, as the
        // mouse aim does whenever the target differs.
        float lowest = 1e9f;
        float highest = -1e9f;
        for (int i = 0; i < 100; ++i)
        {
            if (paddle.GetTargetAngle() != target)
                paddle.SetTargetAngle(target);
            paddle.Update();
            if (i >= 60)
            {
                lowest = std::min(lowest, paddle.GetRotation());
                highest = std::max(highest, paddle.GetRotation());
            }
        }
        SCOPED_TRACE(target);
        EXPECT_NEAR(paddle.GetRotation(), target, 0.05f);
        EXPECT_NEAR(std::remainder(paddle.GetRotation() - marker, kPi), 0.0f, 1e-5f);
        EXPECT_TRUE(paddle.IsAtTargetAngle());
        // Settled: it lay still for the last forty updates.
        EXPECT_EQ(lowest, highest);
    }
}

// Switching turning off under a turn-by-delta scheme wraps the angle.
TEST(PaddleTurning, DisablingWrapsUnderDeltaSchemes)
{
    for (int scheme : {0, 6})
    {
        PaddleRig rig;
        rig.logic->mScheme = scheme;
        rig.paddle->SetRotation(7.0f);
        rig.paddle->EnableRotation(false);
        float expected = scheme == 0 ? 7.0f - 2.0f * kPi : 7.0f;
        EXPECT_NEAR(rig.paddle->GetRotation(), expected, 1e-5f) << scheme;
        EXPECT_EQ(rig.paddle->GetTargetAngle(), rig.paddle->GetRotation()) << scheme;
    }
}

// The aim for a mouse point, per control scheme (paddle at screen centre,
// current angle 4 pi + 0.3 for the schemes that keep the nearest turn).
TEST(PaddleTurning, AngleFromMouseBySchemes)
{
    struct Case
    {
        int scheme;
        int x;
        int y;
        float angle;
    };
    const float turn = 4.0f * kPi;
    const Case cases[] = {
        {3, 256, 192, kRange},
        {4, 256, 0, kRange / 2},
        {5, 0, 576, -kRange / 2},
        {7, 612, 384, turn},
        {7, 512, 284, turn + kQuarterTurn},
        {8, 512, 284, turn},
        {9, 512, 284, turn + kQuarterTurn},
        {6, 512, 100, turn},
        {6, 412, 384, turn + kQuarterTurn},
        {11, 612, 384, turn - kQuarterTurn},
    };
    PaddleRig rig;
    rig.paddle->SetAngleAndTarget(turn + 0.3f, turn + 0.3f);
    for (const Case& c : cases)
        EXPECT_NEAR(rig.paddle->AngleFromMouse(c.x, c.y, c.scheme), c.angle, 1e-4f) << c.scheme << " " << c.x << "," << c.y;
    rig.logic->mMouseSpeed = 0;
    EXPECT_NEAR(rig.paddle->AngleFromMouse(256, 384, 4), 2.638938f / 2, 1e-5f);
    rig.logic->mMouseSpeed = 9;
    EXPECT_NEAR(rig.paddle->AngleFromMouse(256, 384, 4), kRange / 2, 1e-5f);
}

// The mouse point for the current angle (0.5 rad, radius 100 so r = 50).
TEST(PaddleTurning, CursorPointBySchemes)
{
    struct Case
    {
        int scheme;
        int x;
        int y;
    };
    const float a = 0.5f;
    const float b = a + kQuarterTurn;
    const Case cases[] = {
        {3, 512, static_cast<int>((1.0f - a / kRange) * 384.0f)},
        {5, 512, static_cast<int>((1.0f - a / kRange) * 384.0f)},
        {4, static_cast<int>((1.0f - a / kRange) * 512.0f), 384},
        {6, static_cast<int>(512.0f + std::cos(b) * 50.0f), static_cast<int>(384.0f - 50.0f * std::sin(b))},
        {7, static_cast<int>(512.0f + std::cos(a) * 50.0f), static_cast<int>(384.0f - 50.0f * std::sin(a))},
        {8, static_cast<int>(512.0f + std::cos(b) * 50.0f), static_cast<int>(384.0f - 50.0f * std::sin(b))},
        {9, static_cast<int>(512.0f + std::cos(a) * 50.0f), static_cast<int>(384.0f - 50.0f * std::sin(a))},
        {1, 512, 384},
    };
    PaddleRig rig;
    rig.paddle->SetAngleAndTarget(a + 2.0f * kPi, a + 2.0f * kPi);
    for (const Case& c : cases)
    {
        int x = -1;
        int y = -1;
        EXPECT_NEAR(rig.paddle->CursorPointForAngle(x, y, c.scheme), a, 1e-5f) << c.scheme;
        EXPECT_EQ(x, c.x) << c.scheme;
        EXPECT_EQ(y, c.y) << c.scheme;
    }
}

// The cursor's visibility by scheme and mouse position (screen units).
TEST(PaddleTurning, CursorAlphaBySchemes)
{
    struct Case
    {
        int scheme;
        int x;
        int y;
        int alpha;
    };
    const Case cases[] = {
        {6, 512, 384, 0},    // on the paddle
        {6, 512, 640, 204},  // 200 units away: 80 into the second stretch
        {6, 512, 768, 255},  // 300 units away
        {7, 512, 384, 255},
        {9, 0, 0, 255},
        {8, 0, 0, 0},
        {3, 512, 384, 0},    // 250 units inside
        {3, 0, 384, 255},    // at the edge
        {4, 64, 384, 255},   // 50 units in
        {10, 96, 384, 152},  // 75 units in
        {11, 128, 384, 50},  // 100 units in
        {5, 512, 608, 25},   // 125 units in from the bottom
    };
    PaddleRig rig;
    for (const Case& c : cases)
    {
        rig.logic->mMouseX = c.x;
        rig.logic->mMouseY = c.y;
        EXPECT_EQ(rig.paddle->CursorAlpha(c.scheme), c.alpha) << c.scheme << " " << c.x << "," << c.y;
    }
}

// A touch grabs the nearer end within 100 units (the second on a tie);
// further away it is refused.
TEST(PaddleTurning, TouchGrabsAnEnd)
{
    struct Case
    {
        int x;
        int y;
        int end;  // 0: refused
    };
    // Ends at world (350, 300) and (450, 300); screen = world * 1.28.
    const Case cases[] = {
        {512, 448, 2},  // world (400, 350): equally near
        {480, 384, 1},  // world (375, 300)
        {544, 384, 2},  // world (425, 300)
        {320, 384, 0},  // world (250, 300): 100 away
        {512, 512, 0},  // world (400, 400): 111 away from both
    };
    for (const Case& c : cases)
    {
        PaddleRig rig;
        bool grabbed = rig.paddle->HandleTouch(0, 7, c.x, c.y);
        EXPECT_EQ(grabbed, c.end != 0) << c.x << "," << c.y;
        if (grabbed)
        {
            EXPECT_EQ(rig.paddle->GetTouchEnd(), c.end) << c.x << "," << c.y;
        }
    }
    PaddleRig rig;
    ASSERT_TRUE(rig.paddle->HandleTouch(0, 7, 480, 384));
    EXPECT_FALSE(rig.paddle->HandleTouch(0, 8, 480, 384));
    EXPECT_FALSE(rig.paddle->HandleTouch(1, 8, 100, 100));
    EXPECT_TRUE(rig.paddle->HandleTouch(1, 7, 100, 100));
    EXPECT_TRUE(rig.paddle->HandleTouch(3, 7, 0, 0));
    EXPECT_EQ(rig.paddle->GetTouchId(), -1);
}

// Position 101 units from the nearest end: refused, 99 units: taken.
TEST(PaddleTurning, TouchReachIsOneHundredUnits)
{
    PaddleRig rig;
    // Paddle ends at world x 101 and 201 (centre 151, radius 100); the touch
    // at screen x 0 lies 101 units from the first.
    Vec2 p(151.0f, 300.0f);
    rig.paddle->SetPosition(&p);
    EXPECT_FALSE(rig.paddle->HandleTouch(0, 1, 0, 384));
    Vec2 q(99.0f, 300.0f);
    rig.paddle->SetPosition(&q);
    EXPECT_TRUE(rig.paddle->HandleTouch(0, 1, 0, 384));
    EXPECT_EQ(rig.paddle->GetTouchEnd(), 1);
}

TEST(PaddleTurning, NearestTurn)
{
    EXPECT_NEAR(Paddle::NearestTurn(0.0f, 4.0f * kPi + 0.3f), 4.0f * kPi, 1e-5f);
    EXPECT_NEAR(Paddle::NearestTurn(0.0f, -4.0f * kPi + 0.3f), -4.0f * kPi, 1e-5f);
    EXPECT_EQ(Paddle::NearestTurn(3.0f, 0.5f), 3.0f);
}
