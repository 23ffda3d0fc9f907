#pragma once
#include "SimpleParticle.h"
#include "Vec2.h"

namespace Lark
{

// The red flash of an explosive ball: a circle that grows to the blast
// radius over 10 updates and fades out. Position and radius (the size word)
// are in physics units (800 x 600); drawing converts them.
class ExplosionParticle : public SimpleParticle
{
public:
    ExplosionParticle(const Vec2& position, int radius);

    void DrawParticle(Graphics* g) override;

    Vec2 GetPosition() const { return Vec2(mX, mY); }
    int GetRadius() const { return static_cast<int>(mSize); }
    // Physics units at the current age.
    float GetDrawRadius() const;
};

}
