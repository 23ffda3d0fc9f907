#pragma once

#include "raster/RasterDisplayFormat.h"

#include <cstdint>

// Writes into destinations in the display's channel layout (32-bit mapped
// and 16-bit pixels). Every written pixel holds the three fields only: bits
// outside the masks come out 0. The caller stores the low 16 bits into a
// 16-bit pixel.
namespace Lark
{

// A source colour after modulation: 8-bit channels, the weight a (0..255)
// and whether the pixel is stored opaque.
struct ModulatedSource
{
    uint32_t mRed;
    uint32_t mGreen;
    uint32_t mBlue;
    uint32_t mAlpha;
    bool mOpaque;
};

// The helpers take the display's layout (MappedFormat, MappedChannel) or the
// 8-8-8 layout with constant masks and shifts (MappedFormat888,
// MappedChannel8): the arithmetic is the same.

// The top bits of an 8-bit channel: the field value, not yet in place.
template <class Channel> inline uint32_t Reduce(const Channel& c, uint32_t value)
{
    return value >> (8 - c.mBits);
}

// The field n in place weighted by a, plus the destination's field weighted
// by 256 - a, each term truncated by itself and the sum masked: the bits of
// the source term below the field can carry into it, and the sum never
// passes the mask.
template <class Channel> inline uint32_t MixMapped(const Channel& c, uint32_t d, uint32_t n, uint32_t a)
{
    return c.mMask & ((((n << c.mShift) * a) >> 8) + (((d & c.mMask) * (256 - a)) >> 8));
}

// The destination's field plus n (weighted by a unless opaque), saturated
// by the display's add table.
template <class Channel>
inline uint32_t AddMapped(const Channel& c, uint32_t d, uint32_t n, bool opaque, uint32_t a)
{
    return c.Add(d, opaque ? n : (n * a) >> 8);
}

// Put, mix or add a modulated source.
template <class Format>
inline uint32_t WriteMapped(const Format& f, uint32_t d, const ModulatedSource& s, bool additive)
{
    const uint32_t nr = Reduce(f.mRed, s.mRed), ng = Reduce(f.mGreen, s.mGreen),
                   nb = Reduce(f.mBlue, s.mBlue);
    if (additive)
        return AddMapped(f.mRed, d, nr, s.mOpaque, s.mAlpha) |
               AddMapped(f.mGreen, d, ng, s.mOpaque, s.mAlpha) |
               AddMapped(f.mBlue, d, nb, s.mOpaque, s.mAlpha);
    if (s.mOpaque)
        return nr << f.mRed.mShift | ng << f.mGreen.mShift | nb << f.mBlue.mShift;
    return MixMapped(f.mRed, d, nr, s.mAlpha) | MixMapped(f.mGreen, d, ng, s.mAlpha) |
           MixMapped(f.mBlue, d, nb, s.mAlpha);
}

// A premultiplied field n (a bilinear sample's channel, already carrying
// its coverage) over the destination's field kept by inv/256. The sum stays
// within the field: n is below the coverage's share of the field's top.
template <class Channel> inline uint32_t OverMapped(const Channel& c, uint32_t d, uint32_t n, uint32_t inv)
{
    return c.mMask & ((n << c.mShift) + (((d & c.mMask) * inv) >> 8));
}

// A premultiplied source (8-bit channels) over d, kept by inv/256, or stored
// whole when opaque (d not read); additive: added whole, saturated.
template <class Format>
inline uint32_t WritePremultipliedMapped(const Format& f, uint32_t d, uint32_t r, uint32_t g, uint32_t b,
                                         bool opaque, uint32_t inv, bool additive)
{
    const uint32_t nr = Reduce(f.mRed, r), ng = Reduce(f.mGreen, g), nb = Reduce(f.mBlue, b);
    if (additive)
        return f.mRed.Add(d, nr) | f.mGreen.Add(d, ng) | f.mBlue.Add(d, nb);
    if (opaque)
        return nr << f.mRed.mShift | ng << f.mGreen.mShift | nb << f.mBlue.mShift;
    return OverMapped(f.mRed, d, nr, inv) | OverMapped(f.mGreen, d, ng, inv) |
           OverMapped(f.mBlue, d, nb, inv);
}

}
