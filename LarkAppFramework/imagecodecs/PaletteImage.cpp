/*
 * Reads a palette block from a data reader and turns an image's 32-bit pixels into palette indices
 * through a conversion function that can be swapped at run time. ReadPaletteBlock reads the whole
 * block before it touches the image. It then passes the palette, the pixels and a new index buffer
 * to whichever function SetPaletteConversionFunction installed last, which is ConvertToPalette by
 * default.
 */
#include "imagecodecs/PaletteImage.h"

#include "imagecodecs/ClosestColorHelper.h"
#include "imagecodecs/ImageLibImage.h"

#include "streams/DataReader.h"

#include <atomic>
#include <memory>

namespace ImageLib
{

namespace
{

// Held atomically so that ReadPaletteBlock's load sees either the old function or the new one,
// never a torn pointer.
std::atomic<PaletteConversionFunction> gPaletteConversion{&ConvertToPalette};

}

void SetPaletteConversionFunction(PaletteConversionFunction function)
{
    gPaletteConversion = function != nullptr ? function : &ConvertToPalette;
}

void ConvertToPalette(const ClosestColorParams& params, const uint32_t* pixels, uint8_t* indices, int64_t count)
{
    std::unique_ptr<GetClosestColorHelper> helper(CreateClosestColorHelper(params));
    helper->MapPixels(pixels, indices, count);
}

void ReadPaletteBlock(Lark::DataReader& reader, Image& image)
{
    const bool hasColorMask = reader.ReadBool();
    reader.AlignToByte();
    const uint8_t sortChannel = reader.ReadByte();
    // The count byte holds one less than the number of colours: n = 0 reads one colour and n = 255
    // reads 256.
    const int entries = reader.ReadByte() + 1;
    // Always 256 zeroed slots, so a short block such as n = 3 leaves entries 4 to 255 at 0.
    std::unique_ptr<uint32_t[]> palette(new uint32_t[256]());
    for (int i = 0; i < entries; ++i)
        palette[i] = reader.ReadLong();
    const uint32_t colorMask = hasColorMask ? reader.ReadLong() : 0;

    uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return;
    ClosestColorParams params(palette.get(), sortChannel);
    params.mColorMask = colorMask;
    const int64_t count = image.GetPixelCount();
    std::unique_ptr<uint8_t[]> indices(new uint8_t[count]);
    gPaletteConversion.load()(params, bits, indices.get(), count);
    image.SetIndices(indices.release(), image.mWidth, image.mHeight, true);
    image.SetPalette(palette.release(), true);
}

}
