#pragma once

#include "graphics/Color.h"
#include "graphics/ImgFilterBase.h"

namespace Lark
{

// Saturation, hue and lightness as a picture editor offers them: hue in
// degrees, saturation and lightness in percent (-100..100; lightness 100 is
// white, -100 black). A tint with alpha above 0 is laid over the lightness
// colour.
class ImgFilterHSL : public ImgFilterBase
{
public:
    int32_t mHue;
    int32_t mSaturation;
    int32_t mLightness;
    Color mTint = Color(0, 0, 0, 0); // alpha 0: no tint

    ImgFilterHSL(int32_t hue, int32_t saturation, int32_t lightness);

    void FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count) override;

private:
    // The lightness colour, with the tint laid over it.
    Color BlendColor() const;
};

}
