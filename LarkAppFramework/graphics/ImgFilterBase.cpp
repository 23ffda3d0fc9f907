/*
 * Base for pixel recolouring filters: subclasses override FilterPixels, and ApplyToImage or
 * FilterColor run it in place over an image's palette, its 32-bit bits, or a single colour.
 */
#include "graphics/ImgFilterBase.h"

#include "graphics/MemoryImage.h"

namespace Lark
{

ImgFilterBase::~ImgFilterBase() = default;

void ImgFilterBase::FilterPixels(const uint32_t*, uint32_t*, int64_t)
{
}

void ImgFilterBase::ApplyToImage(MemoryImage* image)
{
    if (image == nullptr)
        return;
    // Filtering the 256 palette entries recolours every pixel at once, without expanding the
    // indices.
    if (image->mPalette && image->mColorIndices)
        FilterPixels(image->mPalette.get(), image->mPalette.get(), 256);
    else
    {
        uint32_t* bits = image->GetBits();
        if (bits != nullptr)
            FilterPixels(bits, bits, image->GetPixelCount());
    }
    // Marks alpha flags dirty and drops derived buffers and the reload request, since the pixels
    // no longer match the file.
    image->BitsChanged();
}

uint32_t ImgFilterBase::FilterColor(uint32_t argb)
{
    uint32_t value = argb;
    FilterPixels(&value, &value, 1);
    return value;
}

}
