#pragma once

#include "graphics/Color.h"
#include "graphics/ImgFilterBase.h"

namespace Lark
{

// Lays a colour over every pixel by the colour's alpha (0 leaves the pixels
// alone, 255 replaces their red, green and blue).
class ImgFilterColorBlend : public ImgFilterBase
{
public:
    Color mColor; // each component 0..255

    explicit ImgFilterColorBlend(const Color& color);

    void FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count) override;
};

}
