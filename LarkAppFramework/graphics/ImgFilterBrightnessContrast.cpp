/*
 * Brightness then contrast, applied to red, green and blue separately in floating point, with
 * alpha copied unchanged.
 */
#include "graphics/ImgFilterBrightnessContrast.h"

#include <algorithm>

namespace Lark
{

namespace
{

uint32_t FilterChannel(uint32_t channel, float brightness, float contrast)
{
    float v = float(channel) / 255.0f;
    if (brightness < 0.0f)
        v = v * (brightness + 1.0f);
    else
        v = v + (1.0f - v) * brightness;
    // Example: channel 128 with brightness 0.5 gives 0.502 + 0.498 x 0.5 = 0.751; contrast 0 keeps
    // it, so the result is 191; contrast -1 gives 0.5, so 127.
    v = (v - 0.5f) * (contrast + 1.0f) + 0.5f;
    if (v < 0.0f)
        return 0;
    // The product is truncated, not rounded, so 1.0 maps to 255.
    return uint32_t(std::min(v, 1.0f) * 255.0f);
}

}

void ImgFilterBrightnessContrast::FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        destination[i] = (p & 0xFF000000u) | FilterChannel(p >> 16 & 0xFF, mBrightness, mContrast) << 16 |
                         FilterChannel(p >> 8 & 0xFF, mBrightness, mContrast) << 8 |
                         FilterChannel(p & 0xFF, mBrightness, mContrast);
    }
}

}
