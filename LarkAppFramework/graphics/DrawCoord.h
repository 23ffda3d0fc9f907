#pragma once
#include <cmath>

namespace Lark
{

// A float place (pixels) made a drawing coordinate, truncated toward zero
// as a plain conversion would be. Places come from game objects that a
// saved game or a level may put anywhere the float range allows; converting
// one beyond the int range is undefined, so anything farther out than any
// image reaches is pinned at +-2^24 (not a number: at -2^24), which keeps
// the sums of a few such coordinates inside int as well.
inline int DrawCoord(float value)
{
    constexpr float kLimit = 16777216.0f;
    if (!(value > -kLimit))
        return -16777216;
    if (value > kLimit)
        return 16777216;
    return static_cast<int>(value);
}

}
