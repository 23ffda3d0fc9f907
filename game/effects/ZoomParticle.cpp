/*
 * Drives everything from the particle's age. GetZoomScale yields a scale for the first and last 20
 * updates. UpdateParticle moves the particle from start to end, along mPath when one is set and
 * otherwise in a straight line, while shedding sparkles into the current particle system.
 * DrawParticle combines that scale with the spin. SetMove and SetSparkleStyle configure the
 * particle, and SetAge and the Skip methods jump its age.
 */
#include "effects/ZoomParticle.h"

#include "ParticleRandom.h"
#include "ParticleSystem.h"
#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "effects/SparkleParticle.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "math/Interpolation.h"
#include "math/LazyTransform.h"
#include "math/Path2.h"

#include <algorithm>

namespace Lark
{

namespace
{

constexpr int kZoomLength = 20; // updates of the zoom in and of the zoom out

}

ZoomParticle::ZoomParticle(Image* image, bool owns) : mOwnsImage(owns), mImage(image)
{
    mAge = 0;
    // A life of 100 puts the zoom out at ages from 81 on.
    mLife = 100;
    mFadeOut = 10;
}

ZoomParticle::~ZoomParticle()
{
    if (mOwnsImage)
        delete mImage;
}

void ZoomParticle::SetSparkleStyle(int kind)
{
    if (kind == 1)
    {
        mSparklesPerUpdate = 5;
        mSparkleSpeed = 1.5f;
        mSparkleColors = {0x888888, 0xAAAAAA, 0xCCCCCC, 0xFFFFFF};
    }
    else if (kind == 0)
    {
        mSparklesPerUpdate = 10;
        mSparkleSpeed = 2.0f;
        mSparkleColors = {0xFFFF00, 0xFFCC00, 0xFFFF44, 0xFFBB00};
    }
    else
    {
        return;
    }
    mSpin = 0.0f;
    // Without an application, or without 3D acceleration, the sparkles drop to three per update at
    // speed 1.
    if (gLarkApp == nullptr || !gLarkApp->Is3DAccelerated())
    {
        mSparklesPerUpdate = 3;
        mSparkleSpeed = 1.0f;
    }
}

void ZoomParticle::SetMove(float startX, float startY, float endX, float endY, int duration, uint32_t color)
{
    mStartX = startX;
    mStartY = startY;
    mEndX = endX;
    mEndY = endY;
    mMoveDuration = duration;
    // A non-zero colour is appended to the list, and the rate drops to one sparkle per update.
    if (color != 0)
    {
        mSparkleColors.push_back(color);
        mSparklesPerUpdate = 1;
    }
    mX = startX;
    mY = startY;
}

void ZoomParticle::SkipToMoveEnd()
{
    mX = mEndX;
    mY = mEndY;
    // The age becomes the later of the move's end and the zoom in's end, so neither plays again: a
    // 10-update move gives age 20.
    mAge = std::max(mMoveDuration, kZoomLength);
}

void ZoomParticle::SkipZoomIn()
{
    mAge = kZoomLength;
}

void ZoomParticle::SetAge(int age)
{
    mAge = age;
    // An age below 1 also puts the particle back at its start.
    if (age < 1)
    {
        mX = mStartX;
        mY = mStartY;
    }
}

bool ZoomParticle::GetZoomScale(float& scale) const
{
    if (mAge >= 0 && mAge < kZoomLength)
    {
        scale = InterpolateFloat(mAge, mZoomFrom, mZoomTo, kZoomLength);
        return true;
    }
    // A life of 0 or less has no zoom out. The zoom out counts down from mLife, so it reaches
    // mZoomFrom at age mLife.
    if (mLife > 0 && mAge > mLife - kZoomLength)
    {
        scale = InterpolateFloat(mLife - mAge, mZoomFrom, mZoomTo, kZoomLength);
        return true;
    }
    return false;
}

void ZoomParticle::DrawParticle(Graphics* g)
{
    if (mImage == nullptr)
        return;
    LazyTransform t;
    float scale = 1.0f;
    if (GetZoomScale(scale))
    {
        // With mZoomFrom at 0 the image is not drawn at age 0.
        if (scale <= 0.0f)
            return;
        // The zoom only ever shrinks: a target above 1 shows the natural size.
        if (scale < 1.0f)
            t.ScaleUniform(scale);
    }
    // mSpin turns at age 0 fall to none at the move's end, and are converted to radians.
    if (mSpin != 0.0f && mMoveDuration > 0 && mAge <= mMoveDuration)
        t.RotateRad(InterpolateFloat(mAge, mSpin, 0.0f, mMoveDuration) * 2.0f * 3.1415927f);
    g->DrawImageTransform(mImage, t, mX, mY);
}

SparkleParticle* ZoomParticle::MakeSparkle(float x, float y) const
{
    SparkleParticle* sparkle = new SparkleParticle(x, y);
    sparkle->mColor = mSparkleColors[ParticleRandBelow(static_cast<int32_t>(mSparkleColors.size()))];
    sparkle->mRainbow = false;
    return sparkle;
}

void ZoomParticle::SpawnSparkles()
{
    ParticleSystem* system = GetCurrentSystem();
    // MakeSparkle indexes the colour list, so an empty list has to stop here.
    if (mSparkleColors.empty() || mSparklesPerUpdate < 1 || system == nullptr)
        return;
    for (int i = 0; i < mSparklesPerUpdate; ++i)
    {
        SparkleParticle* sparkle = MakeSparkle(mX, mY);
        if (mSparkleSpeed > 0.0f)
        {
            sparkle->mVX = RandomFloat(-mSparkleSpeed, mSparkleSpeed);
            sparkle->mVY = RandomFloat(-mSparkleSpeed, mSparkleSpeed);
        }
        system->AddParticleNear(sparkle, this, true);
    }
}

bool ZoomParticle::UpdateParticle()
{
    // The root system is flagged through the zoom in and for as long as the move runs.
    if (mAge < kZoomLength + 1 || mAge <= mMoveDuration)
        FlagRootSystem();
    if (mMoveDuration <= 0 || mAge > mMoveDuration)
        return true;
    SpawnSparkles();
    // The last update of the move snaps to the exact end point.
    if (mAge >= mMoveDuration)
    {
        mX = mEndX;
        mY = mEndY;
    }
    else if (mPath)
    {
        const PathPoint p = mPath->GetPointSmooth(static_cast<float>(mAge) / static_cast<float>(mMoveDuration));
        mX = p.first;
        mY = p.second;
    }
    else
    {
        // For example, a move from x 100 to 300 over 40 updates is at 150 at age 10.
        const float f = static_cast<float>(mAge) / static_cast<float>(mMoveDuration);
        mX = mStartX + (mEndX - mStartX) * f;
        mY = mStartY + (mEndY - mStartY) * f;
    }
    return true;
}

}
