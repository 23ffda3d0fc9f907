#pragma once
#include "ParticleBase.h"
#include "Vec2.h"

namespace Lark
{

// The flash of an explosive ball, at a position in play-field units with
// the explosion's radius.
class ExplosionParticle : public ParticleBase
{
public:
    ExplosionParticle(const Vec2& position, int radius) : mPosition(position), mRadius(radius) {}

    Vec2 GetPosition() const { return mPosition; }
    int GetRadius() const { return mRadius; }

private:
    Vec2 mPosition;
    int mRadius;
};

}
