#pragma once
#include "math/Path2.h"

namespace Lark
{

// The gold medal's flight: a loop above the bottom centre of the screen,
// from three quarters of a turn round to a little past a full turn, its
// radius widening from 550 to 800 between t = 0.1 and t = 0.5. It ignores
// the medal's start and end points.
class ZoomParticleGoldPath : public Path2
{
public:
    PathPoint GetPoint(float t) const override;
};

}
