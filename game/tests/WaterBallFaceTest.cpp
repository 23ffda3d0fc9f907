/*
 * Tests how a WaterBall's face picks what to look at and turns toward it. Each test builds a
 * FaceBench, which is an orb at (400, 300) in a fresh level, and adds MyBall objects around it. It
 * then drives StepFace by hand and reads the look index, look target, eye cell, facing and timers.
 * MaterialSetScope switches the global art set for one test, since the look cells, turning and
 * watching differ between sets 0, 1 and 3. The static LookCellFor and HatCellForEye are checked
 * directly with plain numbers.
 */
#include "objects/WaterBall.h"

#include "GameBench.h"
#include "objects/GameObj.h"
#include "objects/Material.h"
#include "objects/MyBall.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

// Sets gMaterialSet for the life of the scope and writes back the saved value in the destructor,
// so the global is restored even when an ASSERT leaves the test early.
class MaterialSetScope
{
public:
    explicit MaterialSetScope(int set) : mSaved(gMaterialSet) { gMaterialSet = set; }
    ~MaterialSetScope() { gMaterialSet = mSaved; }

private:
    int mSaved;
};

struct FaceBench
{
    GameBench bench;
    RefPtr<WaterBall> orb;

    // The orb goes in at (400, 300), and every ball offset in the tests is measured from there.
    FaceBench()
    {
        orb = new WaterBall();
        Vec2 p(400.0f, 300.0f);
        orb->SetPosition(&p);
        bench.mLevel->AddObject(orb.Get());
    }

    // Places a ball with the given velocity in the orb's level. The local RefPtr is released on
    // return, so the returned raw pointer relies on the level keeping the ball.
    MyBall* AddBall(float x, float y, float vx, float vy)
    {
        RefPtr<MyBall> ball(new MyBall());
        Vec2 p(x, y);
        ball->SetPosition(&p);
        ball->SetVelocity(Vec2(vx, vy));
        bench.mLevel->AddObject(ball.Get());
        return ball.Get();
    }
};

}

TEST(WaterBallFace, ArtSetZeroLooksInEightDirectionsAndFacesTheSideItLookedAt)
{
    MaterialSetScope set(0);
    struct Case
    {
        float dx;
        float dy;
        int cell;
        int facingAfter;
    };
    // Each row is a still ball 100 away (about 99 on the diagonals) with the look cell and facing
    // expected. Rows with a negative dx leave the face at 0; all others leave it at 1.
    const Case cases[] = {
        {-100, 0, 2, 0}, {0, -100, 4, 1}, {100, 0, 6, 1}, {0, 100, 0, 1}, {-70, -70, 3, 0}, {70, -70, 5, 1},
    };
    for (const Case& c : cases)
    {
        // A fresh bench per row, so no look or timer carries over from the row before.
        FaceBench f;
        f.orb->SetFacing(1);
        MyBall* ball = f.AddBall(400.0f + c.dx, 300.0f + c.dy, 0, 0);
        f.orb->StepFace();
        EXPECT_EQ(f.orb->GetLookIndex(), c.cell) << c.dx << "," << c.dy;
        // With the ball gone, the next step drops the look to -1 and keeps the facing the look
        // turned it to.
        f.bench.mLevel->RemoveObjectNow(ball);
        f.orb->StepFace();
        EXPECT_EQ(f.orb->GetLookIndex(), -1);
        EXPECT_EQ(f.orb->GetFacing(), c.facingAfter) << c.dx << "," << c.dy;
    }
}

TEST(WaterBallFace, LookCellsOfThePcFamily)
{
    struct Case
    {
        float tx;
        float ty;
        int cell;
    };
    // In the 32-cell family left is 0 and each quarter turn adds 8: up 8, right 16, down 24.
    // Up-right therefore sits between up and right at 12.
    const Case cases[] = {{-100, 0, 0}, {0, -100, 8}, {100, 0, 16}, {0, 100, 24}, {100, -100, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(WaterBall::LookCellFor(0, 0, c.tx, c.ty, 32), c.cell) << c.tx << "," << c.ty;
    // Eight cells of set 1.
    EXPECT_EQ(WaterBall::LookCellFor(0, 0, 100, 0, 8), 4);
}

TEST(WaterBallFace, HatCellsFollowTheFace)
{
    // Eyes 0 to 8 map through this table; 9 is past it and gives 24, the same as the middle eye 4.
    const int expected[9] = {28, 24, 20, 30, 24, 18, 4, 8, 12};
    for (int e = 0; e < 9; ++e)
        EXPECT_EQ(WaterBall::HatCellForEye(e), expected[e]);
    EXPECT_EQ(WaterBall::HatCellForEye(9), 24);
    // With a null argument the hat cell follows the facing alone: 21 for facing 1, 29 for facing
    // 0.
    WaterBall orb;
    orb.SetFacing(1);
    EXPECT_EQ(orb.GetHatCell(nullptr), 21);
    orb.SetFacing(0);
    EXPECT_EQ(orb.GetHatCell(nullptr), 29);
}

TEST(WaterBallFace, FarTargetsMoveTheEyesOneGridCellPerFourUpdates)
{
    MaterialSetScope set(3);
    FaceBench f;
    f.orb->SetFacing(0);
    // The ball starts 150 to the right and moves left at 1 per update, straight at the orb.
    f.AddBall(550, 300, -1, 0);
    std::vector<int> cells;
    for (int i = 0; i < 9; ++i)
    {
        f.orb->StepFace();
        cells.push_back(f.orb->GetEyeCell());
    }
    // 16 is the right-hand cell of the 32-cell family.
    EXPECT_EQ(f.orb->GetLookTarget(), 16);
    // The eyes step from cell 1 to 5 after four updates, and four updates later give way to the
    // look cell itself (-1).
    EXPECT_EQ(cells, (std::vector<int>{1, 1, 1, 1, 5, 5, 5, 5, -1}));
    EXPECT_EQ(f.orb->GetLookIndex(), 16);
    // Set at the first step, then counted down.
    EXPECT_EQ(f.orb->GetWatchTimer(), 100 - 8);
}

TEST(WaterBallFace, NearTargetsTurnDirectly)
{
    MaterialSetScope set(3);
    FaceBench f;
    f.orb->SetFacing(1);
    // Down and to the right: cell 22, one cell from the rest cell 21.
    f.AddBall(470, 400, -0.5f, -0.5f);
    // The ball is about 122 away and heading for the orb; the look jumps straight to the target
    // with no stepping eye cell.
    f.orb->StepFace();
    EXPECT_EQ(f.orb->GetEyeCell(), -1);
    EXPECT_EQ(f.orb->GetLookTarget(), WaterBall::LookCellFor(400, 300, 470, 400, 32));
    EXPECT_EQ(f.orb->GetLookIndex(), f.orb->GetLookTarget());
}

TEST(WaterBallFace, BallFallingStraightOntoTheOrbIsWatchedFromAfar)
{
    MaterialSetScope set(3);
    {
        FaceBench f;
        // The ball is 280 above and falls at 2 per update straight onto the orb. It is watched
        // from there, with target 8 (up) and a full watch timer of 100.
        f.AddBall(400, 20, 0, 2);
        f.orb->StepFace();
        EXPECT_EQ(f.orb->GetLookTarget(), 8);
        EXPECT_EQ(f.orb->GetWatchTimer(), 100);
    }
    // The same ball drifting sideways is too far to see.
    FaceBench g;
    g.AddBall(400, 20, 1, 2);
    g.orb->StepFace();
    EXPECT_EQ(g.orb->GetLookTarget(), -1);
}

TEST(WaterBallFace, BallsThatMissTheOrbAreNotWatched)
{
    MaterialSetScope set(3);
    FaceBench f;
    // 150 to the right and moving away at 1 per update.
    f.AddBall(550, 300, 1, 0);
    f.orb->StepFace();
    EXPECT_EQ(f.orb->GetLookTarget(), -1);
    EXPECT_EQ(f.orb->GetWatchTimer(), 0);
}

TEST(WaterBallFace, GuideLookIsHeldWhileTheGuideFades)
{
    MaterialSetScope set(3);
    FaceBench f;
    MyBall* ball = f.AddBall(300, 300, 0, 0);
    // LookAt starts a forced look of 10 updates, and HoldGuideLook raises it to 50.
    f.orb->LookAt(ball);
    EXPECT_EQ(f.orb->GetForcedLookTimer(), 10);
    f.orb->HoldGuideLook();
    EXPECT_EQ(f.orb->GetForcedLookTimer(), 50);
    // The ball 100 to the left gives look cell 0.
    f.orb->StepFace();
    EXPECT_EQ(f.orb->GetLookTarget(), 0);
}

TEST(WaterBallFace, DeveloperBallsComeFromEightDirections)
{
    MaterialSetScope set(3);
    FaceBench f;
    f.orb->SetFacing(1);
    // '1': a ball 150 to the left moving at the orb, watched in place of
    // the level's balls.
    EXPECT_TRUE(f.orb->DebugBallKey('1'));
    f.orb->StepFace();
    EXPECT_EQ(f.orb->GetLookTarget(), 0);
    EXPECT_EQ(f.orb->GetWatchTimer(), 100);
    // '0' clears the list; keys off the number row do nothing.
    EXPECT_TRUE(f.orb->DebugBallKey('0'));
    EXPECT_EQ(f.orb->GetWatchTimer(), 0);
    EXPECT_FALSE(f.orb->DebugBallKey('x'));
    // The debug ball list is reached through a static call, so it is cleared here to keep it out
    // of later tests.
    WaterBall::ClearDebugBalls();
}

TEST(WaterBallFace, ArtSetOneTurnsTheIdleFaceBeforeLooking)
{
    MaterialSetScope set(1);
    FaceBench f;
    f.orb->SetFacing(1);
    // A ball on the left of a face looking right: the face turns first,
    // one turning cell per 5 updates, then looks.
    f.AddBall(300, 300, 1, 0);
    // The first step starts the turn at eye cell 2 without looking yet. After 11 steps in all, 5
    // per turning cell, the face points to facing 0, and the step after that looks at cell 0.
    f.orb->StepFace();
    EXPECT_EQ(f.orb->GetEyeCell(), 2);
    EXPECT_EQ(f.orb->GetLookIndex(), -1);
    for (int i = 0; i < 5; ++i)
        f.orb->StepFace();
    EXPECT_EQ(f.orb->GetEyeCell(), 1);
    for (int i = 0; i < 5; ++i)
        f.orb->StepFace();
    EXPECT_EQ(f.orb->GetEyeCell(), -1);
    EXPECT_EQ(f.orb->GetFacing(), 0);
    f.orb->StepFace();
    EXPECT_EQ(f.orb->GetLookIndex(), 0);
    EXPECT_EQ(f.orb->GetLookTarget(), 0);
}
