// What the balls reach of the paddle's power-up effects: its slow motion
// and the extent that keeps balls in play.
#include "objects/Paddle.h"

namespace Lark
{

namespace
{

constexpr int kSlowMotionFull = 50;
constexpr int kDefaultHold = 30;

}

void Paddle::StartSlowMotion(float scale, int duration)
{
    mSlowMotion = kSlowMotionFull;
    mSlowMotionHold = duration < 1 ? kDefaultHold : duration;
    mSlowMotionScale = scale;
}

void Paddle::StopSlowMotion()
{
    mSlowMotionHold = 0;
    mSlowMotion = 0;
}

bool Paddle::GetExtent(float& left, float& right, int& margin) const
{
    int width = mBaseRadius;
    if (mGrowPaddle)
        width += mBoost ? 250 : 150;
    float half = static_cast<float>(width) / 2.0f;
    left = GetPosition().x - half;
    right = GetPosition().x + half;
    margin = !mTractorBeam || mBeamFired ? 10 : 50;
    return mGrowPowerupTime.Get() > 0.0f || mBeamTimer > 0;
}

}
