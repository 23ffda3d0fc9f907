#pragma once

// The per-pixel arithmetic shared by the software drawing of MemoryImage:
// channel saturation, and source-over blending of 0xAARRGGBB words in the
// two rounding forms the blits use.

#include "graphics/Color.h"

#include <cstdint>

namespace Lark
{

namespace SoftwareBlend
{

// The saturating add of two channels (each 0-255).
inline uint32_t Sat(uint32_t value)
{
    return value > 255 ? 255 : value;
}

inline int32_t Clamp255(int32_t value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// Components outside 0-255 would spill into their neighbours in the packed
// word: the software drawing keeps each in its channel.
inline Color ClampColor(const Color& c)
{
    return Color(Clamp255(c.mRed), Clamp255(c.mGreen), Clamp255(c.mBlue), Clamp255(c.mAlpha));
}

// ((D & M) x (256 - w) + (S & M) x w) >> 8, masked with M.
inline uint32_t SumForm(uint32_t d, uint32_t s, uint32_t w, uint32_t mask)
{
    return (((d & mask) * (256 - w) + (s & mask) * w) >> 8) & mask;
}

// The same with the two terms floored apart (differs from SumForm in blue).
inline uint32_t SplitForm(uint32_t d, uint32_t s, uint32_t w, uint32_t mask)
{
    return ((((d & mask) * (256 - w)) >> 8) + (((s & mask) * w) >> 8)) & mask;
}

// The alpha of a source of alpha as over a destination of alpha ad.
inline uint32_t CombinedAlpha(uint32_t ad, uint32_t as)
{
    return ad + ((255 - ad) * as) / 255;
}

using ChannelForm = uint32_t (*)(uint32_t d, uint32_t s, uint32_t w, uint32_t mask);

// Source over destination with effective alpha as, each colour channel by
// Form (SumForm or SplitForm).
template <ChannelForm Form> inline uint32_t Blend(uint32_t d, uint32_t s, uint32_t as)
{
    // Over an opaque pixel A' is 255 and w is As: no division.
    if (d >> 24 == 255)
        return 0xFF000000u | Form(d, s, as, 0xFF0000) | Form(d, s, as, 0xFF00) | Form(d, s, as, 0xFF);
    uint32_t a = CombinedAlpha(d >> 24, as);
    if (a == 0)
        return d;
    uint32_t w = (as * 255) / a;
    return a << 24 | Form(d, s, w, 0xFF0000) | Form(d, s, w, 0xFF00) | Form(d, s, w, 0xFF);
}

// Split form with weight as and alpha 255: what the general formula gives
// whenever either alpha is 255 (A' is then 255 and w is As).
inline uint32_t SplitOverOpaque(uint32_t d, uint32_t s, uint32_t as)
{
    return 0xFF000000u | SplitForm(d, s, as, 0xFF0000) | SplitForm(d, s, as, 0xFF00) | SplitForm(d, s, as, 0xFF);
}

// A blit's colour other than opaque white, each component 0-255.
struct Colour
{
    uint32_t mRed, mGreen, mBlue, mAlpha;
    bool mGrey; // red, green and blue equal

    Colour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) : mRed(r), mGreen(g), mBlue(b), mAlpha(a), mGrey(r == g && g == b) {}
};

// A colour other than opaque white (r, g, b and alpha ca): the effective
// alpha is As x ca / 255, and a grey colour modulates red and blue
// together. Over an opaque pixel A' is 255 and w is the effective alpha.
inline uint32_t ColouredPixel(uint32_t d, uint32_t s, const Colour& c)
{
    const uint32_t as = s >> 24;
    if (as * c.mAlpha < 255)
        return d;
    const uint32_t e = as * c.mAlpha / 255;
    uint32_t a = 255, w = e;
    if (d >> 24 != 255)
    {
        a = CombinedAlpha(d >> 24, e);
        w = e * 255 / a;
    }
    const uint32_t green = (((((d & 0xFF00) * (256 - w)) >> 8) + (((s & 0xFF00) * c.mGreen * w) >> 16))) & 0xFF00;
    if (c.mGrey)
    {
        const uint32_t m = (((s & 0xFF00FF) * c.mRed) >> 8) & 0xFF00FF;
        return a << 24 | SplitForm(d, m, w, 0xFF0000) | SplitForm(d, m, w, 0xFF) | green;
    }
    const uint32_t blue = ((((d & 0xFF) * (256 - w)) >> 8) + (((s & 0xFF) * c.mBlue * w) >> 16)) & 0xFF;
    const uint32_t red =
        ((((d & 0xFF0000) * (256 - w)) >> 8) + (((((s & 0xFF0000) * w) >> 8) * c.mRed) >> 8)) & 0xFF0000;
    return a << 24 | red | green | blue;
}

// One pixel of a blit with opaque white: pixels of alpha 0 are skipped;
// overOpaque (the destination flagged opaque) copies an opaque source pixel
// over an opaque one; the rest by the split form.
inline uint32_t WhitePixel(uint32_t d, uint32_t s, bool overOpaque)
{
    const uint32_t as = s >> 24;
    if (as == 0)
        return d;
    if (d >> 24 == 255)
        return overOpaque && as == 255 ? s : SplitOverOpaque(d, s, as);
    if (as == 255)
        return SplitOverOpaque(d, s, 255);
    return Blend<SplitForm>(d, s, as);
}

}

}
