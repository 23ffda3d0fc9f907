#pragma once

#include <cstdint>

namespace Lark
{
class DataReader;
}

namespace ImageLib
{

class Image;

// The colour mask that asks for the 5-6-5 kind of closest-colour helper.
const uint32_t kColorMask565 = 0xFFF8FCF8;

// What the palette conversion is told besides the pixels.
struct ClosestColorParams
{
    uint32_t mColorMask = 0;            // kColorMask565: reduce pixels to 5-6-5 first
    uint32_t mHashKind = 0;
    const uint32_t* mPalette = nullptr; // 256 entries 0xAARRGGBB, not owned
    int32_t mSortChannel = 1;           // 1 red, 2 green, 3 blue; clamped by the helper

    ClosestColorParams() = default;
    ClosestColorParams(const uint32_t* palette, int32_t sortChannel) : mPalette(palette), mSortChannel(sortChannel)
    {
    }
};

// Writes to indices[i] the palette index chosen for pixels[i], i < count.
typedef void (*PaletteConversionFunction)(const ClosestColorParams& params, const uint32_t* pixels,
                                          uint8_t* indices, int64_t count);

// Installs the conversion of ReadPaletteBlock; null restores ConvertToPalette.
void SetPaletteConversionFunction(PaletteConversionFunction function);
// The default conversion: a closest-colour helper for the parameters maps
// every pixel, then goes.
void ConvertToPalette(const ClosestColorParams& params, const uint32_t* pixels, uint8_t* indices, int64_t count);

// Reads a palette block (a flag bit for the colour mask, the sort channel
// byte, n, n + 1 colours 0xAARRGGBB, and the colour mask when flagged) and
// converts the image to it through the installed conversion: the image then
// holds its indices and the palette (entries past the block's are 0). A
// block that ends early throws OakException, the image unchanged. An image
// without pixels only has the block read.
void ReadPaletteBlock(Lark::DataReader& reader, Image& image);

}
