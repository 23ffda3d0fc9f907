/*
 * Chooses the texture size of one piece of an image's texture grid. NextPowerOfTwo and
 * FitPowerOfTwo give candidate sides. PieceSide picks each side by whether the device needs powers
 * of two and whether the piece is a row or column remainder. ComputeTexturePieceSize then applies
 * the minimum sizes and the aspect limit from X3DSettings.
 */
#include "graphics/x3d/X3DTextureSize.h"

#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTypes.h"

#include <algorithm>

namespace Lark
{

int32_t NextPowerOfTwo(int32_t n)
{
    int32_t p = 1;
    // Sizes are capped far below 2^30; the bound only keeps the loop finite.
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

int32_t FitPowerOfTwo(int32_t n)
{
    int32_t p = NextPowerOfTwo(n);
    if (p <= 64 || p - n < 64)
        return p;
    for (;;)
    {
        // Halving goes on until the leftover fits with little waste. For 700: 1024, then 512 (188
        // left needs 256, 68 wasted), then 256 (same), then 128 (60 left, 4 wasted), which is
        // returned.
        p /= 2;
        const int32_t rest = n % p;
        const int32_t waste = NextPowerOfTwo(rest) - rest;
        if (p <= 64 || waste < 64)
            return p;
    }
}

namespace
{

int32_t PieceSide(int32_t n, int32_t maximum, bool remainder, bool powerOfTwo, uint32_t flags)
{
    if (!powerOfTwo)
        return std::min(n, maximum);
    if (n >= maximum)
        return maximum;
    return (flags & X3DTEX_PLAIN_POW2) || remainder ? NextPowerOfTwo(n) : FitPowerOfTwo(n);
}

// Doubles the short side while the long one exceeds aspect times it.
void LimitAspect(int32_t* longSide, int32_t* shortSide)
{
    // At least 1 so that the doubling ends, and 64-bit so that aspect times side cannot overflow.
    const int64_t aspect = std::max<int32_t>(gTextureMaxAspect, 1);
    *shortSide = std::max(*shortSide, 1);
    while (int64_t(*longSide) > aspect * *shortSide)
        *shortSide *= 2;
}

}

void ComputeTexturePieceSize(int32_t* w, int32_t* h, bool remainder, bool powerOfTwo, uint32_t flags)
{
    if (flags & X3DTEX_PIECES_64)
    {
        *w = *h = 64;
        return;
    }
    *w = PieceSide(*w, gTextureMaxWidth, remainder, powerOfTwo, flags);
    *h = PieceSide(*h, gTextureMaxHeight, remainder, powerOfTwo, flags);
    *w = std::max(*w, gTextureMinWidth);
    *h = std::max(*h, gTextureMinHeight);
    if (*w > *h)
        LimitAspect(w, h);
    else if (*h > *w)
        LimitAspect(h, w);
}

}
