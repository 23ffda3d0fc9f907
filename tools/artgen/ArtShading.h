#pragma once

// Colour helpers shared by the art styles.

#include "graphics/Color.h"

#include <algorithm>

namespace Lark
{

inline int Clamp255(int value)
{
    return std::max(0, std::min(255, value));
}

// The colour lightened (delta > 0) or darkened on every channel; alpha kept
// unless one is given.
inline Color Shade(const Color& c, int delta, int alpha = -1)
{
    return Color(Clamp255(c.mRed + delta), Clamp255(c.mGreen + delta), Clamp255(c.mBlue + delta),
                 alpha < 0 ? c.mAlpha : alpha);
}

}
