#pragma once
#include "effects/ZoomParticle.h"

namespace Lark
{

// The medal of the level-up award: a gold star (kind 0) loops in along the
// gold path and bursts into sparkles when it arrives, a silver star (kind
// 1) swings in along a curve, anything else (a check mark) flies straight.
class ZoomParticleLevelUpMedal : public ZoomParticle
{
public:
    explicit ZoomParticleLevelUpMedal(int kind);

    bool UpdateParticle() override;
    // Sets the flight from `from` to `to` for the kind.
    void SetPath(float fromX, float fromY, float toX, float toY);

    int GetKind() const { return mKind; }

private:
    void Burst();

    int mKind;
};

}
