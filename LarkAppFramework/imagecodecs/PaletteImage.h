#pragma once

#include <cstdint>

namespace Lark
{
class DataReader;
}

namespace ImageLib
{

class Image;

// What a palettizer is told besides the pixels.
struct PalettizeOptions
{
    // The mode word of the palette record (0 when it has none).
    // kMatch565 makes the palettizer compare colours rounded to 5-6-5 bits.
    uint32_t mModeWord = 0;
    uint32_t mReserved = 0;
    const uint32_t* mPalette = nullptr; // 256 entries 0xAARRGGBB
    int32_t mSearchLevel = 1;           // 1..3, the search parameter of the record
};

const uint32_t kMatch565 = 0xFFF8FCF8;

// Writes to indices[i] the palette index chosen for bits[i], i < count.
typedef void (*PalettizeFunction)(const PalettizeOptions& options, const uint32_t* bits, uint8_t* indices,
                                  int64_t count);

// Installs the palettizer of ReadPaletteImage; null restores the default.
void SetPalettizeFunction(PalettizeFunction function);
// The default: the closest palette entry by the sum of squared channel
// differences (alpha included; the lowest index wins a tie), remembering
// earlier answers in a small cache. The search level is not used.
void ClosestColorPalettize(const PalettizeOptions& options, const uint32_t* bits, uint8_t* indices,
                           int64_t count);

// Reads a palette record from the reader (a flag bit for the mode word, the
// search level byte, n, n + 1 entries 0xAARRGGBB, and the mode word when
// flagged) and palettizes the image with it through the installed
// palettizer: the image then holds its indices and the palette (entries past
// the record's are 0). A record that ends early throws OakException, the
// image unchanged. An image without pixels only has the record read.
void ReadPaletteImage(Lark::DataReader& reader, Image& image);

}
