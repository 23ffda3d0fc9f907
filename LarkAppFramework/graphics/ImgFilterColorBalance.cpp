/*
 * Per-channel shadow, midtone and highlight shifts, each stage clamped to 0..1 before the next;
 * optionally the result's hue and saturation are recombined with the source pixel's lightness.
 */
#include "graphics/ImgFilterColorBalance.h"

#include "graphics/ImageHSL.h"

#include <algorithm>

namespace Lark
{

namespace
{

int BalanceChannel(int channel, double shadows, double midtones, double highlights)
{
    const double v = channel / 255.0;
    // low grows from 0.075 at v = 0 to about 0.134 at v = 1, so positive shadows push a little
    // harder than negative ones, and highlights the reverse.
    const double low = 1.075 - 1.0 / (v * 0.0625 + 1.0);
    const double w1 = v + shadows * (shadows > 0.0 ? 1.0 + low : 1.0 - low);
    // The midtone weight is 0.667 x (1 - (v - 0.5)^2): 0.667 at v = 0.5 and 0.5 at v = 0 or 1.
    const double w2 = std::clamp(w1, 0.0, 1.0) + midtones * 0.667 * (1.0 - (v - 0.5) * (v - 0.5));
    const double w3 = std::clamp(w2, 0.0, 1.0) + highlights * (highlights > 0.0 ? 1.0 - low : 1.0 + low);
    if (w3 < 0.0)
        return 0;
    return int(std::min(w3, 1.0) * 255.0);
}

}

void ImgFilterColorBalance::FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        const int nr = BalanceChannel(r, mRedShadows, mRedMidtones, mRedHighlights);
        const int ng = BalanceChannel(g, mGreenShadows, mGreenMidtones, mGreenHighlights);
        const int nb = BalanceChannel(b, mBlueShadows, mBlueMidtones, mBlueHighlights);
        if (!mPreserveLuminosity)
        {
            destination[i] = (p & 0xFF000000u) | uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
            continue;
        }
        int hue, saturation, lightness, oldHue, oldSaturation, oldLightness;
        RGBToHSL(nr, ng, nb, hue, saturation, lightness);
        RGBToHSL(r, g, b, oldHue, oldSaturation, oldLightness);
        // Hue and saturation come from the balanced colour, lightness from the untouched one; p is
        // passed as the last argument.
        destination[i] = HSLToRGB(hue, saturation, oldLightness, p);
    }
}

}
