#pragma once
#include "SimpleParticle.h"

namespace Lark
{

// One sparkle of a bonus ball at a point of the 1024 x 768 screen, its hue
// cycling with its age. The rainbow kind starts at a random hue; the blue
// kind (rainbow false) at one of four blue hues. The spawner sets the drift
// (velocity).
class BonusBallParticle : public SimpleParticle
{
public:
    BonusBallParticle(float x, float y, bool rainbow);

    void DrawParticle(Graphics* g) override;

    bool mRainbow = true; // always set: the hue cycles
};

}
