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

// A channel of 8 bits at kShift, its mask and shift constants: the layout
// of the SDL display, the one display of this build.
template <int kShift> struct MappedChannel8
{
    static constexpr uint32_t mMask = uint32_t(0xFF) << kShift;
    static constexpr int32_t mBits = 8;
    static constexpr int32_t mShift = kShift;
    const int32_t* mTable;

    uint32_t Field(uint32_t pixel) const { return (pixel & mMask) >> mShift; }
    uint32_t Add(uint32_t pixel, uint32_t addend) const
    {
        return uint32_t(mTable[Field(pixel) + addend]) << mShift;
    }
};

// The 8-8-8 layout at 16, 8 and 0 with the display's add tables.
struct MappedFormat888
{
    MappedChannel8<16> mRed;
    MappedChannel8<8> mGreen;
    MappedChannel8<0> mBlue;
};

// The channel layout of the variants that write 32-bit mapped and 16-bit
// destinations, read from the application's display once per triangle.
struct MappedFormat
{
    MappedChannel mRed;
    MappedChannel mGreen;
    MappedChannel mBlue;

    // The layout is 8-8-8 at 16, 8 and 0, which As888 then draws with its
    // masks and shifts as constants.
    bool Is888() const
    {
        return mRed.mMask == 0x00FF0000u && mGreen.mMask == 0x0000FF00u && mBlue.mMask == 0x000000FFu;
    }
    MappedFormat888 As888() const { return {{mRed.mTable}, {mGreen.mTable}, {mBlue.mTable}}; }

    // False without an application display, or with a layout the variants
    // cannot draw in (a bit count outside 1..8, a mask that is not bits
    // ones at shift, a field above bit 23, a missing add table): such a
    // triangle draws nothing.
    bool Load();
};

}
