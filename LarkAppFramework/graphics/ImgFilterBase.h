#pragma once

#include <cstdint>

namespace Lark
{

class MemoryImage;

// A recolouring of 0xAARRGGBB pixels that keeps each pixel's alpha.
class ImgFilterBase
{
public:
    virtual ~ImgFilterBase();
    // count pixels from source into destination; the two may be the same
    // array. The base changes nothing.
    virtual void FilterPixels(const uint32_t* source, uint32_t* destination, int64_t count);

    // In place over the palette of a palettized image, else over every
    // 32-bit pixel the image holds (its pixel size, not its logical size);
    // then the image's bits have changed.
    void ApplyToImage(MemoryImage* image);
    uint32_t FilterColor(uint32_t argb);
};

}
