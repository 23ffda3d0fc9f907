/*
 * Holds one particle kind's settings and turns them into a start rotation and a draw colour. The
 * constructor and Reset give every field its default before the parser overwrites the fields the
 * file names. SetAngle stores degrees as radians, which GetInitialRotation then reads.
 * GetRandomColor, LinkAlphaToColor and ApplyColor read the red, green and blue curves at one
 * shared index, so the channels of an entry stay together.
 */
#include "ParticleDesc.h"

#include "ParticleRandom.h"

#include "graphics/Graphics.h"

#include <algorithm>
#include <cstdint>

namespace Lark
{

namespace
{
constexpr float kPi = 3.14159265f;
}

ParticleDesc::ParticleDesc(const SharedImageRef& image) : mImage(image)
{
    // Besides repeating the in-class defaults, Reset puts every curve to its constant default,
    // which the initialisers do not cover.
    Reset();
}

ParticleDesc::ParticleDesc(const ParticleDesc& other) = default;

ParticleDesc::~ParticleDesc() = default;

void ParticleDesc::Reset()
{
    mBaseRotation = 0.0f;
    mRotationRange = 0.0f;
    mIntense = true;
    mAlignToMotion = false;
    mAlphaRepeat = 1;
    mColorRepeat = 1;
    mColorRandom = false;
    mLifeCurve.SetConstant(0.0f);
    mKeepAlignedToMotion = false;
    mMotionRand.SetConstant(0.0f);
    mNumber.SetConstant(0.0f);
    mPriority = 0;
    mSpin.SetConstant(0.0f);
    mSingleParticle = false;
    mSize.SetConstant(1.0f);
    mVelocity.SetConstant(0.0f);
    mVisibility.SetConstant(255.0f);
    mWeight.SetConstant(0.0f);
    mMotionRandOverLife.SetConstant(1.0f);
    mSizeOverLife.SetConstant(1.0f);
    mVelocityOverLife.SetConstant(1.0f);
    mSpinOverLife.SetConstant(1.0f);
    mWeightOverLife.SetConstant(1.0f);
    mRed.SetConstant(255.0f);
    mGreen.SetConstant(255.0f);
    mBlue.SetConstant(255.0f);
    mAlpha.SetConstant(1.0f);
}

void ParticleDesc::SetAngle(int degrees, int rangeDegrees)
{
    mBaseRotation = static_cast<float>(degrees) * kPi / 180.0f;
    if (rangeDegrees > 0)
    {
        mRotationRange = static_cast<float>(rangeDegrees) * kPi / 180.0f;
        // The base moves to the low edge of the spread, so the spread is centred on the requested
        // angle: degrees 90 and range 60 give a base of 60° and a range of 60°, covering 60° to
        // 120°.
        mBaseRotation -= mRotationRange * 0.5f;
    }
    else
    {
        mRotationRange = 0.0f;
    }
}

float ParticleDesc::GetInitialRotation(float motionAngle) const
{
    // An aligned particle ignores the spread; the base rotation is only an offset from the motion
    // angle.
    if (mAlignToMotion || mKeepAlignedToMotion)
        return motionAngle + mBaseRotation;
    if (mRotationRange > 0.0f)
        return mBaseRotation + static_cast<float>(ParticleRand15()) * (1.0f / 32768.0f) * mRotationRange;
    return mBaseRotation;
}

Color ParticleDesc::GetRandomColor() const
{
    // The count of the red curve picks the entry, and green and blue are read at that same index.
    const int i = ParticleRandBelow(mRed.GetCount());
    return Color(static_cast<int>(mRed.GetValue(i)), static_cast<int>(mGreen.GetValue(i)),
                 static_cast<int>(mBlue.GetValue(i)), 255);
}

void ParticleDesc::LinkAlphaToColor()
{
    const int count = mRed.GetCount();
    mAlpha.Resize(count);
    for (int i = 0; i < count; ++i)
    {
        // For example, entry (255, 128, 0) gives alpha 1.0, and (51, 0, 0) gives 0.2.
        const int brightest = std::max({static_cast<int>(mRed.GetValue(i)), static_cast<int>(mGreen.GetValue(i)),
                                        static_cast<int>(mBlue.GetValue(i))});
        mAlpha.SetValue(i, static_cast<float>(brightest) / 255.0f);
    }
}

void ParticleDesc::ApplyColor(Graphics* g, const Color& particleColour, float percent, int visibility) const
{
    // The percentage is truncated to pick curve entries; 37.8 reads entry 37.
    const int pi = static_cast<int>(percent);
    if (mColorRandom)
    {
        // A random-colour particle keeps its own colour; only its alpha follows the Alpha curve
        // over its life.
        g->SetColor(particleColour);
        // Straight into the colour in use: this alpha does not pass through
        // the context's opacity factor.
        g->mDrawColor.mAlpha = static_cast<int>(static_cast<float>(visibility) * mAlpha.GetValue(pi));
        return;
    }
    // In 64 bits: the repeats come from the file and may be any int.
    const int ci = mColorRepeat == 1 ? pi : static_cast<int>((int64_t(pi) * mColorRepeat) % 100);
    const int ai = mAlphaRepeat == 1 ? pi : static_cast<int>((int64_t(pi) * mAlphaRepeat) % 100);
    g->SetColor(Color(static_cast<int>(mRed.GetValue(ci)), static_cast<int>(mGreen.GetValue(ci)),
                      static_cast<int>(mBlue.GetValue(ci)),
                      static_cast<int>(static_cast<float>(visibility) * mAlpha.GetValue(ai))));
}

}
