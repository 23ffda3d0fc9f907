#pragma once
#include "ParticleBase.h"

namespace Lark
{

// One sparkle of a ball's trail at a point of the 1024 x 768 screen; the
// caller sets its drift after construction.
class BonusBallParticle : public ParticleBase
{
public:
    BonusBallParticle(float x, float y, int value) : mX(x), mY(y), mValue(value) {}

    float mX;
    float mY;
    int mValue;
    float mDriftX = 0.0f;
    float mDriftY = 0.0f;
};

}
