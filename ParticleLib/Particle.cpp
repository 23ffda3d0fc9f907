/*
 * Advances and draws one particle. Update ages it and works out how far through its life it is, as
 * a percent. That percent reads the description's over-life curves for speed, weight and spin, and
 * Move applies drift, fall and straight motion in that order. Draw reads the size and colour
 * curves at the percent for the current age. It then lets the emitter tint the colour before
 * drawing the image with the particle's scale and rotation.
 */
#include "Particle.h"

#include "Emitter.h"
#include "ParticleDesc.h"
#include "ParticleRandom.h"

#include "graphics/Graphics.h"
#include "math/LazyTransform.h"

#include <cmath>

namespace Lark
{

namespace
{
constexpr float kTwoPi = 6.28318531f;
}

Particle::Particle(ParticleDesc* desc, Emitter* emitter)
    : mEmitter(emitter), mImage(desc != nullptr ? desc->GetImage() : nullptr), mDesc(desc)
{
}

bool Particle::Update()
{
    // The age grows even on the update that ends the particle.
    const int old = mAge++;
    if (old >= mLife)
        return false;
    // From here the life is at least 1.
    const float beforeX = mX;
    const float beforeY = mY;
    // This is the percent through life after this update: with a life of 50, the first update
    // gives 2 and the last gives 100.
    const float elapsed = static_cast<float>(old + 1) * 100.0f / static_cast<float>(mLife);
    const int ti = static_cast<int>(elapsed);
    if (mFollowsEmitter && mEmitter != nullptr)
    {
        mX = mEmitter->mX;
        mY = mEmitter->mY;
    }
    else
    {
        Move(ti);
    }
    if (mDesc->mKeepAlignedToMotion)
    {
        float dx = mX - beforeX;
        float dy = mY - beforeY;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length != 0.0f)
        {
            dx /= length;
            dy /= length;
        }
        // The rotation follows the step just taken, with y flipped as at emission; a particle that
        // did not move reads atan2 of zeros, which is 0.
        mRotation = mDesc->GetInitialRotation(std::atan2(-dy, dx));
    }
    else if (mSpin != 0.0f)
    {
        // Spin adds up over the updates, scaled by the spin curve at the life percent.
        mRotation += mDesc->mSpinOverLife.GetValue(ti) * mSpin;
    }
    return true;
}

void Particle::Move(int lifePercent)
{
    if (mMotionRandomness > 0.0f)
    {
        const float a = static_cast<float>(ParticleRand15()) * kTwoPi * (1.0f / 32768.0f);
        // Each push changes the drift velocity rather than the position, so the drift builds up
        // across updates.
        mDriftX += std::sin(a) * mMotionRandomness;
        mDriftY += std::cos(a) * mMotionRandomness;
        mX += mDriftX;
        mY += mDriftY;
    }
    const float vf = mDesc->mVelocityOverLife.GetValue(lifePercent);
    if (mWeight != 0.0f)
    {
        mFallSpeed += mWeight * mDesc->mWeightOverLife.GetValue(lifePercent);
        // The fall speed keeps growing by the weight, and the velocity curve scales the fall as
        // well as the straight motion.
        mY += mFallSpeed * vf;
    }
    const float s = vf * mSpeed;
    // A zero or negative speed gives no straight motion.
    if (s > 0.0f)
    {
        mX += mDirectionX * s;
        mY += mDirectionY * s;
    }
}

void Particle::Draw(Graphics* g)
{
    if (mVisibility <= 0 || mSize <= 0.0f || mImage == nullptr)
        return;
    // A particle that was never given a life has no percentage to divide
    // out: it is drawn as at its start.
    const float p = mLife > 0 ? static_cast<float>(mAge) * 100.0f / static_cast<float>(mLife) : 0.0f;
    const float s = mDesc->mSizeOverLife.GetValue(static_cast<int>(p)) * mSize;
    if (!(s > 0.0f))
        return;
    LazyTransform transform;
    if (s != 1.0f)
        transform.Scale(s, s);
    if (mRotation != 0.0f)
        transform.RotateRad(mRotation);
    mDesc->ApplyColor(g, mColor, p, mVisibility);
    // ApplyColor sets the drawing colour, so a fully transparent result skips the draw.
    if (g->mDrawColor.mAlpha <= 0)
        return;
    if (mEmitter != nullptr)
        mEmitter->ApplyTint(g);
    g->SetColorizeImages(true);
    if (mAdditive)
        g->SetDrawMode(1);
    g->DrawImageTransform(mImage, transform, mX, mY);
    // Colorize is turned off and the mode set back to 0 after each draw so the next drawing is
    // unaffected.
    g->SetColorizeImages(false);
    g->SetDrawMode(0);
}

}
