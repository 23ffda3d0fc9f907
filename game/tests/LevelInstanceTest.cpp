#include "levels/LevelInstance.h"
#include "Ball.h"
#include "ObjectTestHelpers.h"
#include "Peg.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Lark;

namespace
{

// An object that asks to leave the level during its own update.
class LeavingPeg : public Peg
{
public:
    LeavingPeg() : mData(new GameObj(this)) { SetData(mData); }
    void Update() override
    {
        if (mLeave)
        {
            mData->RemoveFromLevel(this);
            mStillListed = mData->GetObjectList().size();
        }
    }
    GameObj* mData;
    bool mLeave = false;
    size_t mStillListed = 0;
};

}

TEST(LevelInstance, RemovalDuringUpdateWaitsForTheStepEnd)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    RefPtr<LeavingPeg> peg(new LeavingPeg());
    RefPtr<LeavingPeg> other(new LeavingPeg());
    level->AddObject(peg.Get());
    level->AddObject(other.Get());
    peg->mLeave = true;
    level->Update();
    EXPECT_EQ(peg->mStillListed, 2u);
    EXPECT_EQ(level->GetObjects().size(), 1u);
    EXPECT_EQ(level->GetObjects()[0].Get(), other.Get());
    other->mData->RemoveFromLevel(other.Get());
    EXPECT_TRUE(level->GetObjects().empty());
}

// Removing the paddle makes the next paddle (or the spare) the level's and
// takes every game ball out.
TEST(LevelInstance, RemovingThePaddle)
{
    RefPtr<LevelInstance> level(new LevelInstance(nullptr));
    Paddle* spare = level->GetPaddle();
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->GetRadius(), 200);
    RefPtr<Paddle> first(new Paddle());
    RefPtr<Paddle> second(new Paddle());
    RefPtr<MyBall> ball(new MyBall());
    level->AddObject(first.Get());
    level->AddObject(ball.Get());
    level->AddObject(second.Get());
    EXPECT_EQ(level->GetPaddle(), second.Get());
    EXPECT_EQ(level->GetBalls().size(), 1u);
    level->RemoveObjectNow(second.Get());
    EXPECT_EQ(level->GetPaddle(), first.Get());
    EXPECT_TRUE(level->GetBalls().empty());
    EXPECT_EQ(level->GetObjects().size(), 1u);
    level->RemoveObjectNow(first.Get());
    EXPECT_EQ(level->GetPaddle(), spare);
}

// The level's generator: zero seeds are replaced, and two levels with one
// state draw the same numbers.
TEST(LevelInstance, GeneratorRepeatsFromItsState)
{
    RefPtr<LevelInstance> a(new LevelInstance(nullptr));
    RefPtr<LevelInstance> b(new LevelInstance(nullptr));
    a->SetRandomState(0x1F123BB5u, 0x159A55E5u);
    b->SetRandomState(0x1F123BB5u, 0x159A55E5u);
    uint32_t z = 36969u * 0x3BB5u + 0x1F12u;
    uint32_t w = 18000u * 0x55E5u + 0x159Au;
    EXPECT_EQ(a->NextRandom(), (z << 16) + w);
    b->NextRandom();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a->NextRandom(), b->NextRandom());
}

// A saved state may carry a score at the edge of the int range: further
// points hold it there, either way, rather than wrapping to the other end.
TEST(LevelInstance, ScoresHoldAtTheIntRange)
{
    RefPtr<TestGameLogic> logic(new TestGameLogic());
    RefPtr<LevelInstance> level(new LevelInstance(logic.Get()));
    level->AddScore(2'000'000'000);
    level->AddScore(2'000'000'000);
    EXPECT_EQ(level->GetScore(), INT32_MAX);
    level->AddScore(-5);
    EXPECT_EQ(level->GetScore(), INT32_MAX - 5);
    for (int i = 0; i < 3; ++i)
        level->AddScore(-2'000'000'000);
    EXPECT_EQ(level->GetScore(), INT32_MIN);
    level->Clear();
}
