#pragma once

#include <cstdint>

namespace Lark
{

// One colour channel of the display's native pixel layout: a channel value
// of 8 bits goes into a pixel as (c >> (8 - mBits)) << mShift; mTable
// saturates the sum of two field values (2 x 2^bits - 1 entries).
struct MappedChannel
{
    uint32_t mMask;
    int32_t mBits;
    int32_t mShift;
    const int32_t* mTable;

    uint32_t Field(uint32_t pixel) const { return (pixel & mMask) >> mShift; }
    uint32_t Add(uint32_t pixel, uint32_t addend) const
    {
        return uint32_t(mTable[Field(pixel) + addend]) << mShift;
    }
};

// The channel layout of the variants that write 32-bit mapped and 16-bit
// destinations, read from the application's display once per triangle.
struct MappedFormat
{
    MappedChannel mRed;
    MappedChannel mGreen;
    MappedChannel mBlue;

    // False without an application display, or with a layout the variants
    // cannot draw in (a bit count outside 1..8, a mask that is not bits
    // ones at shift, a field above bit 23, a missing add table): such a
    // triangle draws nothing.
    bool Load();
};

}
