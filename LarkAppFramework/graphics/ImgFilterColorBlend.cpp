/*
 * Blends a fixed colour over each pixel's red, green and blue by the colour's alpha, keeping each
 * pixel's own alpha.
 */
#include "graphics/ImgFilterColorBlend.h"

#include <algorithm>

namespace Lark
{

// Components are clamped here, so FilterPixels can rely on 0..255.
ImgFilterColorBlend::ImgFilterColorBlend(const Color& color)
    : mColor(std::clamp(color.mRed, 0, 255), std::clamp(color.mGreen, 0, 255), std::clamp(color.mBlue, 0, 255),
             std::clamp(color.mAlpha, 0, 255))
{
}

void ImgFilterColorBlend::FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count)
{
    const uint32_t alpha = uint32_t(mColor.mAlpha);
    // Nothing is written at alpha 0; with ApplyToImage and FilterColor, source and destination are
    // the same array, so the pixels stay as they were.
    if (alpha == 0)
        return;
    const uint32_t r = uint32_t(mColor.mRed), g = uint32_t(mColor.mGreen), b = uint32_t(mColor.mBlue);
    if (alpha >= 255)
    {
        for (int64_t i = 0; i < count; ++i)
            destination[i] = (source[i] & 0xFF000000u) | r << 16 | g << 8 | b;
        return;
    }
    // The weights alpha + 1 and 255 - alpha sum to 256, so the shift divides exactly. Example:
    // alpha 128, colour 255 over pixel 0 gives 129 x 255 >> 8 = 128.
    auto mix = [alpha](uint32_t colour, uint32_t pixel) { return ((alpha + 1) * colour + (255 - alpha) * pixel) >> 8; };
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        destination[i] = (p & 0xFF000000u) | mix(r, p >> 16 & 0xFF) << 16 | mix(g, p >> 8 & 0xFF) << 8 |
                         mix(b, p & 0xFF);
    }
}

}
