#include "math/PaletteBuilder.h"

#include <algorithm>
#include <array>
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

// A value seen lately and its palette index (-1: the slot is empty).
struct RecentEntry
{
    uint32_t mValue = 0;
    int16_t mIndex = -1;
};
constexpr int kRecentBits = 10;
constexpr size_t kRecentSize = size_t(1) << kRecentBits;

size_t RecentSlot(uint32_t value)
{
    return size_t((value * 0x9E3779B1u) >> (32 - kRecentBits));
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
    // of one value, answered by the last value's index; the other values
    // mostly hit a small table of recent ones before the halving search.
    uint32_t lastValue = 0;
    uint8_t lastIndex = 0;
    bool haveLast = false;
    std::array<RecentEntry, kRecentSize> recent;
    for (int64_t i = 0; i < n; ++i)
    {
        uint32_t value = pixels[i];
        if (haveLast && value == lastValue)
        {
            indices[i] = lastIndex;
            continue;
        }
        RecentEntry& slot = recent[RecentSlot(value)];
        uint8_t index;
        if (slot.mIndex >= 0 && slot.mValue == value)
        {
            index = uint8_t(slot.mIndex);
        }
        else
        {
            auto it = std::lower_bound(sorted.begin(), sorted.end(), value, EntryValueLess);
            if (it == sorted.end() || it->first != value)
            {
                if (count == kMaxColors)
                    return false;
                palette[count] = value;
                it = sorted.insert(it, SortedEntry(value, uint8_t(count)));
                ++count;
            }
            index = it->second;
            slot.mValue = value;
            slot.mIndex = index;
        }
        indices[i] = index;
        lastValue = value;
        lastIndex = index;
        haveLast = true;
    }
    if (colorCount)
        *colorCount = count;
    return true;
}

}
