#include "imagecodecs/PaletteImage.h"

#include "imagecodecs/ImageLibImage.h"

#include "streams/DataReader.h"

#include <atomic>
#include <memory>

namespace ImageLib
{

namespace
{

std::atomic<PalettizeFunction> gPalettizeFunction{&ClosestColorPalettize};

uint32_t ColorDistance(uint32_t a, uint32_t b)
{
    uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += uint32_t(d * d);
    }
    return sum;
}

uint8_t FindClosest(const uint32_t* palette, uint32_t color, uint32_t mask)
{
    uint8_t best = 0;
    uint32_t bestDistance = UINT32_MAX;
    for (int i = 0; i < 256 && bestDistance != 0; ++i)
    {
        const uint32_t d = ColorDistance(color, palette[i] & mask);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = uint8_t(i);
        }
    }
    return best;
}

}

void SetPalettizeFunction(PalettizeFunction function)
{
    gPalettizeFunction = function != nullptr ? function : &ClosestColorPalettize;
}

void ClosestColorPalettize(const PalettizeOptions& options, const uint32_t* bits, uint8_t* indices, int64_t count)
{
    const uint32_t mask = options.mModeWord == kMatch565 ? kMatch565 : 0xFFFFFFFFu;
    // A direct-mapped cache of earlier answers: pictures repeat colours.
    const int kCacheSize = 4096;
    std::unique_ptr<uint32_t[]> keys(new uint32_t[kCacheSize]);
    std::unique_ptr<uint8_t[]> values(new uint8_t[kCacheSize]);
    std::unique_ptr<bool[]> used(new bool[kCacheSize]());
    for (int64_t i = 0; i < count; ++i)
    {
        const uint32_t color = bits[i] & mask;
        const uint32_t slot = ((color * 2654435761u) >> 20) & (kCacheSize - 1);
        if (!used[slot] || keys[slot] != color)
        {
            keys[slot] = color;
            values[slot] = FindClosest(options.mPalette, color, mask);
            used[slot] = true;
        }
        indices[i] = values[slot];
    }
}

void ReadPaletteImage(Lark::DataReader& reader, Image& image)
{
    const bool hasModeWord = reader.ReadBool();
    reader.AlignToByte();
    const uint8_t search = reader.ReadByte();
    const int entries = reader.ReadByte() + 1;
    std::unique_ptr<uint32_t[]> palette(new uint32_t[256]());
    for (int i = 0; i < entries; ++i)
        palette[i] = reader.ReadLong();
    const uint32_t modeWord = hasModeWord ? reader.ReadLong() : 0;

    uint32_t* bits = image.GetBits();
    if (bits == nullptr)
        return;
    PalettizeOptions options;
    options.mModeWord = modeWord;
    options.mPalette = palette.get();
    options.mSearchLevel = search < 1 ? 1 : (search > 3 ? 3 : search);
    const int64_t count = image.GetPixelCount();
    std::unique_ptr<uint8_t[]> indices(new uint8_t[count]);
    gPalettizeFunction.load()(options, bits, indices.get(), count);
    image.SetIndices(indices.release(), image.mWidth, image.mHeight, true);
    image.SetPalette(palette.release(), true);
}

}
