#pragma once

#include "graphics/ImgFilterBase.h"

namespace Lark
{

// Brightness -1..1 (below 0 darkens towards black, above 0 brightens
// towards white), then contrast about the middle grey (0 unchanged, -1 all
// grey).
class ImgFilterBrightnessContrast : public ImgFilterBase
{
public:
    float mBrightness = 0.0f;
    float mContrast = 0.0f;

    void FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count) override;
};

}
