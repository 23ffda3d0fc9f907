// The tutorial's scripted play field: the paddle, orbs, blocks and balls it
// places, the marker it asks the player to turn to, and the launch of its
// falling balls. Positions are play-field units (800 x 600).
#include "play/TutorialLogic.h"
#include "Vec2.h"
#include "common/GameHelpers.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"

#include <cmath>

namespace Lark
{

namespace
{

constexpr float kDegrees = 3.14159265f / 180.0f;
// The height the tutorial's balls rise to, play-field units from the top.
constexpr float kBallApex = 20.0f;
constexpr int kPaddleRadius = 200;
constexpr int kOrbFadeIn = 10;
constexpr int kBallFadeOut = 30;

}

void TutorialLogic::StartShot()
{
    if (LevelInstance* level = GetLevel())
        level->StartShot();
}

void TutorialLogic::PlacePaddle(float x, float y)
{
    LevelInstance* level = GetLevel();
    if (level == nullptr)
        return;
    if (level->GetPaddle() == level->GetSparePaddle())
    {
        RefPtr<Paddle> paddle(new Paddle());
        paddle->SetRadius(kPaddleRadius, true);
        paddle->SetBallSpeedCap(kBallApex);
        level->SetBallCeiling(kBallApex);
        level->AddObject(paddle.Get());
    }
    Vec2 at(x, y);
    level->GetPaddle()->SetPosition(&at);
}

void TutorialLogic::AddOrb(float x, float y, bool fadeIn)
{
    LevelInstance* level = GetLevel();
    if (level == nullptr)
        return;
    RefPtr<WaterBall> orb(new WaterBall());
    Vec2 at(x, y);
    orb->SetPosition(&at);
    if (fadeIn)
        orb->GetGameObj()->StartFadeIn(kOrbFadeIn);
    level->AddObject(orb.Get());
    // The paddle stays drawn over what the script adds.
    if (level->GetPaddle() != level->GetSparePaddle())
        level->MoveObjectToEnd(level->GetPaddle(), true);
}

void TutorialLogic::AddBall(float x, float y, float vx, float vy)
{
    LevelInstance* level = GetLevel();
    if (level == nullptr)
        return;
    RefPtr<MyBall> ball(new MyBall());
    Vec2 at(x, y);
    ball->SetPosition(&at);
    ball->SetVelocity(vx, vy);
    // It rises no higher than where it starts.
    ball->SetSpeedCap(y);
    level->AddObject(ball.Get());
}

void TutorialLogic::AddBlock(float x, float y, int radius, int material, float rotation)
{
    LevelInstance* level = GetLevel();
    if (level == nullptr)
        return;
    RefPtr<BlockRect> block(new BlockRect());
    block->SetRadius(radius, true);
    block->SetMaterialType(material, true, true);
    // Straight bounces stay straight: the lesson's ball must fall true.
    block->SetNudge(false);
    Vec2 at(x, y);
    block->SetPosition(&at);
    if (rotation != 0.0f)
        block->SetRotation(rotation);
    level->AddObject(block.Get());
}

void TutorialLogic::ClearBalls()
{
    LevelInstance* level = GetLevel();
    if (level == nullptr)
        return;
    for (RefPtr<PhysObj>& obj : level->GetBalls())
    {
        MyBall* ball = static_cast<MyBall*>(obj.Get());
        ball->SetCollidable(false);
        ball->StartFade(kBallFadeOut);
    }
}

void TutorialLogic::RemoveOrbs()
{
    LevelInstance* level = GetLevel();
    if (level == nullptr)
        return;
    std::vector<RefPtr<PhysObj>> objects = level->GetObjects();
    for (RefPtr<PhysObj>& obj : objects)
        if (obj->GetClassType() == WaterBall::kClassType)
            level->QueueRemoveObject(obj.Get());
}

void TutorialLogic::SetBallsHeld(bool held)
{
    LevelInstance* level = GetLevel();
    if (level == nullptr)
        return;
    for (RefPtr<PhysObj>& obj : level->GetBalls())
        static_cast<MyBall*>(obj.Get())->SetHeld(held);
    level->SetPlayState(LevelInstance::kShotInPlay);
}

void TutorialLogic::SetMarker(float degrees, bool schemeCheck)
{
    mWaitPaddle = true;
    mMarkerAngle = degrees * kDegrees;
    if (schemeCheck && IsGamePadScheme(GetControlScheme()))
    {
        // A pad turns fast: the player first sees where to go.
        mAllowAim = false;
        mAimLockCount = kGamePadAimLock;
    }
    else
    {
        mAllowAim = true;
    }
    if (LevelInstance* level = GetLevel())
        level->GetPaddle()->SetAngleMarker(true, mMarkerAngle, mSnap);
}

void TutorialLogic::SetMarkerRadians(float radians)
{
    mWaitPaddle = true;
    mMarkerAngle = radians;
    mAllowAim = true;
    if (LevelInstance* level = GetLevel())
        level->GetPaddle()->SetAngleMarker(true, mMarkerAngle, mSnap);
}

void TutorialLogic::LaunchCustomBall()
{
    LevelInstance* level = GetLevel();
    if (level == nullptr)
        return;
    RefPtr<MyBall> ball(new MyBall());
    Vec2 at(mLaunchX, mLaunchY);
    ball->SetPosition(&at);
    // Added first: the launch speed comes from the level's ball ceiling.
    level->AddObject(ball.Get());
    const float squared = ball->GetLaunchSpeedSquared();
    const float speed = squared > 0.0f ? std::sqrt(squared) : 0.0f;
    const float a = mLaunchAngle * kDegrees;
    ball->SetVelocity(std::cos(a) * speed, -std::sin(a) * speed);
    ball->SetHeld(true);
}

}
