#include "math/PaletteBuilder.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace Lark
{

namespace
{

constexpr int kMaxColors = 256;

// A palette value and its index, kept sorted by value for halving searches.
using SortedEntry = std::pair<uint32_t, uint8_t>;

bool EntryValueLess(const SortedEntry& entry, uint32_t value)
{
    return entry.first < value;
}

}

bool BuildPaletteFromPixels(const uint32_t* pixels, int width, int height, uint8_t* indices, uint32_t* palette,
                            int* colorCount)
{
    // In 64 bits, so a huge width x height cannot wrap into a small count.
    int64_t n = (width > 0 && height > 0) ? int64_t(width) * int64_t(height) : 0;
    if (n < 1)
    {
        if (colorCount)
            *colorCount = 0;
        return true;
    }
    assert(pixels && indices && palette && "BuildPaletteFromPixels needs pixel, index and palette buffers");

    std::vector<SortedEntry> sorted;
    sorted.reserve(kMaxColors);
    int count = 0;
    // Pictures that fit a palette (font sheets above all) come in long runs
    // of one value: the last value's index answers those without a search.
    uint32_t lastValue = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;
    for (int64_t i = 0; i < n; ++i)
    {
        uint32_t value = pixels[i];
        if (haveLast && value == lastValue)
        {
            indices[i] = lastIndex;
            continue;
        }
        auto it = std::lower_bound(sorted.begin(), sorted.end(), value, EntryValueLess);
        if (it == sorted.end() || it->first != value)
        {
            if (count == kMaxColors)
                return false;
            palette[count] = value;
            it = sorted.insert(it, SortedEntry(value, uint8_t(count)));
            ++count;
        }
        indices[i] = it->second;
        lastValue = value;
        lastIndex = it->second;
        haveLast = true;
    }
    if (colorCount)
        *colorCount = count;
    return true;
}

}
