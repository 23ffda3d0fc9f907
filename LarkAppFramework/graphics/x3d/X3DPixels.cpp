/*
 * Converts between 0xAARRGGBB words, their premultiplied form and 16-bit texels. PremultiplyWord
 * and Divide carry the alpha scaling each way. The 16-bit forms keep only each channel's top bits,
 * so a round trip through them loses the low bits.
 */
#include "graphics/x3d/X3DPixels.h"

#include "graphics/Color.h"

#include <algorithm>

namespace Lark
{

uint32_t PremultiplyWord(uint32_t word)
{
    // Red and blue are scaled in one multiply, each in its own 16-bit lane, since 255 x 256 still
    // fits a lane. For example, 0x80FF0000 gives k = 129 and red (255 x 129) >> 8 = 128.
    const uint32_t k = (word >> 24) + 1;
    return (word & 0xFF000000u) | ((((word & 0x00FF00FFu) * k) >> 8) & 0x00FF00FFu) |
           ((((word & 0x0000FF00u) * k) >> 8) & 0x0000FF00u);
}

uint32_t PremultiplyColor(const Color& color)
{
    auto channel = [](int32_t c) { return uint32_t(std::clamp(c, 0, 255)); };
    return PremultiplyWord(channel(color.mAlpha) << 24 | channel(color.mRed) << 16 |
                           channel(color.mGreen) << 8 | channel(color.mBlue));
}

uint32_t SwapRedBlue(uint32_t word)
{
    return (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word << 16) & 0xFF0000u);
}

uint16_t To4444(uint32_t premultiplied)
{
    const uint32_t a = premultiplied >> 24;
    const uint32_t r = (premultiplied >> 16) & 0xFF;
    const uint32_t g = (premultiplied >> 8) & 0xFF;
    const uint32_t b = premultiplied & 0xFF;
    return uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
}

uint16_t To565(uint32_t word)
{
    const uint32_t r = (word >> 16) & 0xFF;
    const uint32_t g = (word >> 8) & 0xFF;
    const uint32_t b = word & 0xFF;
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

namespace
{

uint32_t Divide(uint32_t c, uint32_t a)
{
    // For example, d(128, 128) = 32768 / 129 = 254. A channel above its alpha wraps: d(255, 0) =
    // 65280 mod 256 = 0.
    return ((c * 256) / (a + 1)) % 256;
}

}

uint32_t UnpremultiplyWord(uint32_t premultiplied)
{
    const uint32_t a = premultiplied >> 24;
    return a << 24 | Divide((premultiplied >> 16) & 0xFF, a) << 16 |
           Divide((premultiplied >> 8) & 0xFF, a) << 8 | Divide(premultiplied & 0xFF, a);
}

uint32_t From4444(uint16_t texel)
{
    // Only the top four bits of each channel come back, so a nibble of 0xF reads 240. The colours
    // are then divided by that alpha.
    const uint32_t a = uint32_t(texel >> 12) << 4;
    const uint32_t r = uint32_t((texel >> 8) & 0xF) << 4;
    const uint32_t g = uint32_t((texel >> 4) & 0xF) << 4;
    const uint32_t b = uint32_t(texel & 0xF) << 4;
    return a << 24 | Divide(r, a) << 16 | Divide(g, a) << 8 | Divide(b, a);
}

uint32_t From565(uint16_t texel)
{
    const uint32_t r = uint32_t(texel >> 11) << 3;
    const uint32_t g = uint32_t((texel >> 5) & 0x3F) << 2;
    const uint32_t b = uint32_t(texel & 0x1F) << 3;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

}
