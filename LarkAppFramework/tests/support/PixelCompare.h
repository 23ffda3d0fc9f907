#pragma once

// Comparing 0xAARRGGBB pixels read back from a window or a texture with the
// colours expected, within a tolerance.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Lark
{

// The 8-bit channel at shift (0 blue, 8 green, 16 red, 24 alpha).
inline int Channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

// Largest difference of red, green and blue; alpha is left out, as a
// window has none.
inline int ColourDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

}
