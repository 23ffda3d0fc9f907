/*
 * Picture-editor style saturation, hue and lightness: saturation scales each channel's distance
 * from the pixel's luma, hue rotates through RotateHueHSV, and lightness (with an optional tint
 * over it) is blended in as a white or black colour.
 */
#include "graphics/ImgFilterHSL.h"

#include "graphics/ImageHSL.h"

#include <algorithm>

namespace Lark
{

ImgFilterHSL::ImgFilterHSL(int32_t hue, int32_t saturation, int32_t lightness)
    : mHue(hue), mSaturation(saturation), mLightness(lightness)
{
}

Color ImgFilterHSL::BlendColor() const
{
    // Lightness 0 gives a colour with alpha 0, which FilterPixels skips; 50 gives white at alpha
    // 127, -50 black at 127.
    Color blend(0, 0, 0, 0);
    if (mLightness >= 1)
        blend = Color(255, 255, 255, mLightness * 255 / 100);
    else if (mLightness < 0)
        blend = Color(0, 0, 0, -mLightness * 255 / 100);
    if (mTint.mAlpha == 0)
        return blend;
    const float g = float(mTint.mAlpha) / 255.0f;
    const float coverage = float(blend.mAlpha) / 255.0f;
    // k is the alpha of the tint laid over the lightness colour, 1 - (1 - coverage)(1 - g). With
    // lightness 0 and tint alpha 128, coverage 0 makes k = g, so each channel comes out as the
    // tint's own.
    const float k = 1.0f - (1.0f - coverage) * (1.0f - g);
    auto channel = [&](int tint, int under) {
        const float m = (1.0f - g) * coverage * (float(under) / 255.0f);
        return std::clamp(int((float(tint) / 255.0f * g + m) / k * 255.0f), 0, 255);
    };
    return Color(channel(mTint.mRed, blend.mRed), channel(mTint.mGreen, blend.mGreen),
                 channel(mTint.mBlue, blend.mBlue), std::min(255, int(k * 255.0f)));
}

void ImgFilterHSL::FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count)
{
    const Color blend = BlendColor();
    const int a = blend.mAlpha;
    // Positive saturation is tripled. (factor x 1024 + 102400) / 100 is a 10-bit fixed-point gain:
    // -100 gives 0, all grey, 0 gives 1024, unchanged, and 50 gives factor 150, so 2560, 2.5 times
    // the distance.
    const int factor = mSaturation < 1 ? mSaturation : 3 * mSaturation;
    const int saturationFactor = (factor * 1024 + 102400) / 100;
    const int turn = mHue * 255;
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t p = source[i];
        int c[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        if (factor != 0)
        {
            // Weights 19595, 38470 and 7471 sum to 65536, a luma in 16-bit fixed point.
            const int intensity = (c[0] * 19595 + c[1] * 38470 + c[2] * 7471) >> 16;
            for (int& v : c)
                v = std::clamp((intensity * 1024 + saturationFactor * (v - intensity)) >> 10, 0, 255);
        }
        // turn / 360 is mHue x 255 / 360, truncated; the test skips values that would give 0. Hue
        // 90 gives 22950 / 360 = 63, while hue 1 gives 255 and is skipped.
        if (turn < -359 || turn > 359)
            RotateHueHSV(c[0], c[1], c[2], turn / 360);
        if (a > 0)
        {
            const int under[3] = {blend.mRed, blend.mGreen, blend.mBlue};
            // Lightness beyond 100 percent would overflow the channel.
            for (int k = 0; k < 3; ++k)
                c[k] = std::clamp(((256 - a) * c[k] + a * under[k]) / 256, 0, 255);
        }
        destination[i] = (p & 0xFF000000u) | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
    }
}

}
