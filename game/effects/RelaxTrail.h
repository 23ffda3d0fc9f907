#pragma once
#include "SimpleParticle.h"
#include "effects/ParticleMgr.h"

namespace Lark
{

// A glowing trail that runs along a grid line of the relax background,
// pulsing, until it has left the screen by 20 pixels in its direction of
// travel. Screen units (1024 x 768); the spawner sets the life.
class RelaxTrail : public SimpleParticle
{
public:
    static constexpr int kId = kParticleIdRelaxTrail;

    RelaxTrail(float x, float y, float vx, float vy);

    bool UpdateParticle() override;
    void DrawParticle(Graphics* g) override;
    // Degrees of the picture for the direction of travel.
    int GetDrawDegrees() const;
};

}
