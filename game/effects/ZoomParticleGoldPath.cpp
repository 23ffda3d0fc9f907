#include "effects/ZoomParticleGoldPath.h"

#include "math/Interpolation.h"

#include <cmath>

namespace Lark
{

// Gives the point at t of a loop around (512, 680). x uses the widening radius and y a fixed 800,
// both scaled by 0.4 + sin(angle).
PathPoint ZoomParticleGoldPath::GetPoint(float t) const
{
    const float angle = InterpolateFloatF(t, 2.3561945f, 6.3831854f, 1.0f);
    const float r = InterpolateFloatF(t - 0.1f, 550.0f, 800.0f, 0.4f);
    const float d = 0.4f + std::sin(angle);
    return PathPoint(r * d * std::cos(angle) + 512.0f, -800.0f * d * std::sin(angle) + 680.0f);
}

}
