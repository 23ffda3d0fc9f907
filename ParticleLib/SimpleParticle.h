#pragma once
#include "ParticleBase.h"

#include <cstdint>

namespace Lark
{

// A particle with a position, a velocity, a size, a colour and a life in
// updates (0 = unlimited). A negative age delays it: it is not drawn until
// the age reaches 0.
class SimpleParticle : public ParticleBase
{
public:
    SimpleParticle() = default;

    void Draw(Graphics* g) override;
    // Advances the age; the particle ends when the age reaches a non-zero
    // life, else UpdateParticle runs.
    bool Update() override;

    virtual bool UpdateParticle() { return true; }
    virtual void DrawParticle(Graphics* g) { (void)g; }

    int mLife = 0;
    int mAge = 0;
    uint32_t mColor = 0xFFFFFFFF;  // 0xAARRGGBB
    float mX = 0.0f;
    float mY = 0.0f;
    float mSize = 1.0f;
    float mVX = 0.0f;
    float mVY = 0.0f;
};

}
