/*
 * Flies a block from an orb, or from the block's own position when there is no orb, to where the
 * block is. The block is drawn through a transform that moves, scales and turns it. The flight
 * starts on the update at age 0, when the start point is refreshed from the orb and the spawn
 * sound plays. Each update then places the particle a fraction age over life of the way to the
 * block's current position and records the step as velocity, which the rotation uses.
 */
#include "effects/BlockSpawnParticle.h"

#include "common/GameHelpers.h"
#include "common/ResourceIds.h"
#include "common/SoundPlayParams.h"
#include "graphics/Graphics.h"
#include "math/Interpolation.h"
#include "math/TransformMatrix.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/WaterBall.h"

#include <cmath>

namespace Lark
{

namespace
{

constexpr int kHintDialogId = 42;
constexpr float kPi = 3.1415927f;

}

BlockSpawnParticle::BlockSpawnParticle(WaterBall* source, BlockRect* block, int duration)
    : mSource(source), mBlock(block)
{
    mColor = 0xFF0000;
    mLife = duration;
    const Vec2 p = source != nullptr ? source->GetPosition() : block->GetPosition();
    mStartX = mX = p.x;
    mStartY = mY = p.y;
}

bool BlockSpawnParticle::Update()
{
    // This skips the base update, so age and position stay put while the hint dialog is on top.
    if (IsTopDialog(kHintDialogId))
        return true;
    return SimpleParticle::Update();
}

void BlockSpawnParticle::StartFlight()
{
    // The level turns the orb to the block (LevelInstance::LookAtStartingFlights).
    if (mSource)
    {
        const Vec2 p = mSource->GetPosition();
        mStartX = mX = p.x;
        mStartY = mY = p.y;
    }
    const Vec2 b = mBlock->GetPosition();
    const float dx = b.x - mStartX;
    const float dy = b.y - mStartY;
    mMoving = std::sqrt(dx * dx + dy * dy) > 0.0f;
    SoundPlayParams params(SOUND_SPAWN_BLOCK, 5);
    if (mLife > 15)
    {
        params.mRepeatGap = 8;
        params.mDelay = 10;
        params.mPitch = -7.0f;
    }
    if (GameObj* obj = GameObj::FromPhysObj(mBlock.Get()))
        obj->PlaySound(params);
}

bool BlockSpawnParticle::UpdateParticle()
{
    if (mAge == 0)
        StartFlight();
    // Life 30 at age 15 puts the particle halfway. The block's position is read each update, so a
    // moving block is followed.
    const float t = mLife > 0 ? static_cast<float>(mAge) / static_cast<float>(mLife) : 1.0f;
    const Vec2 b = mBlock->GetPosition();
    const float x = mStartX + (b.x - mStartX) * t;
    const float y = mStartY + (b.y - mStartY) * t;
    mVX = x - mX;
    mVY = y - mY;
    mX = x;
    mY = y;
    return true;
}

float BlockSpawnParticle::GetDrawScale() const
{
    if (mBlock->GetLength() > 200)
    {
        // This is a two-phase curve through three values, split at half the life for blocks longer
        // than 200 and at 70% otherwise; life 10 gives phases of 7 and 3 updates.
        const int d1 = static_cast<int>(mLife * 0.5f);
        return InterpolateFloat2(mAge, 0.0f, 0.2f, 1.0f, d1, mLife - d1);
    }
    const int d1 = static_cast<int>(mLife * 0.7f);
    return InterpolateFloat2(mAge, 0.0f, 1.5f, 1.0f, d1, mLife - d1);
}

float BlockSpawnParticle::GetDrawRotation() const
{
    const int length = mBlock->GetLength();
    if (length > 1500 || !mMoving)
        return 0.0f;
    const float a = std::atan2(-mVY, mVX);
    const float d = WrapAngle(a - mBlock->GetRotation());
    const float d2 = WrapAngle(kPi + d);
    // Either end of the block may lead.
    const float e = std::fabs(d2) < std::fabs(d) ? d2 : d;
    // The motion-aligned angle unwinds to the block's own orientation over the last w updates: the
    // whole life for blocks longer than 300, half of it otherwise. Life 30 with length 250 gives w
    // 15.
    const int w = static_cast<int>(mLife * (length > 300 ? 1.0f : 0.5f));
    return InterpolateFloat(mAge - mLife + w, e, 0.0f, w);
}

void BlockSpawnParticle::DrawParticle(Graphics* g)
{
    const Vec2 home = Scale800To1024Point(mBlock->GetPosition());
    const Vec2 here = Scale800To1024Point(Vec2(mX, mY));
    const float s = GetDrawScale();
    TransformMatrix m;
    m.Translate(-home.x, -home.y);
    m.ScaleUniform(s);
    m.RotateRad(GetDrawRotation());
    m.Translate(here.x, here.y);
    // The block stays hidden by its countdown until it arrives; the flight
    // draws it all the same.
    const int hidden = mBlock->GetSpawnDelay();
    mBlock->SetSpawnDelay(0);
    g->PushTransform(m);
    mBlock->Draw(g);
    g->PopTransform();
    mBlock->SetSpawnDelay(hidden);
}

}
