#pragma once

#include "graphics/ImgFilterBase.h"

namespace Lark
{

// Moves each channel separately in its shadows, midtones and highlights
// (each about -1..1). With mPreserveLuminosity the result keeps the input
// pixel's lightness and takes only the new hue and saturation.
class ImgFilterColorBalance : public ImgFilterBase
{
public:
    bool mPreserveLuminosity = true;
    double mRedShadows = 0.0;
    double mRedMidtones = 0.0;
    double mRedHighlights = 0.0;
    double mGreenShadows = 0.0;
    double mGreenMidtones = 0.0;
    double mGreenHighlights = 0.0;
    double mBlueShadows = 0.0;
    double mBlueMidtones = 0.0;
    double mBlueHighlights = 0.0;

    void FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count) override;
};

}
