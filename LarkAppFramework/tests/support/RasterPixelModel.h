/*
 * Gives the expected pixel for the untextured variants and the 32-bit-texel variants, onto an
 * 0xAARRGGBB destination (format 0) or a native Layout. colorMode 0 uses plain white or the texel
 * as it is, 1 modulates by the RasterColor, and 2 modulates by the interpolated a, r, g, b that
 * Part reduces to 0..255. texelMode 0 samples the nearest texel as opaque, 1 does so with an alpha
 * test, and 2 samples bilinearly. Additive pixels add with saturation. Other pixels replace the
 * destination when opaque, or else blend through Over on format 0 or per masked field on native
 * layouts.
 */
#pragma once

// Pixel rules of the untextured and the 32-bit-texel ARGB variants, written
// out for the tests one formula at a time, independently of the variants.

#include "raster/RasterTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace RasterModel
{

using Lark::RasterColor;

// A channel layout of a native destination.
struct Layout
{
    uint32_t mMask[3];
    int mBits[3];
    int mShift[3];
};

inline uint32_t Byte(uint32_t word, int shift)
{
    return (word >> shift) & 0xFF;
}

// Also clamps above at 255: 0x01200000 has integer part 0x120 and reads as 255.
inline uint32_t Part(int32_t v)
{
    // Integer part of an interpolated colour, below 0 reading as 0.
    return v < 0 ? 0 : std::min<uint32_t>(uint32_t(v) >> 16, 255);
}

// Clamps to top, which defaults to 255 for 8-bit channels; native callers pass the field's
// maximum, such as 31 for 5 bits.
inline uint32_t Saturate(uint32_t sum, uint32_t top = 255)
{
    return sum < top ? sum : top;
}

// Composite of premultiplied channels p (0..255) with coverage a over d.
inline uint32_t Over(uint32_t d, const uint32_t* p, uint32_t a)
{
    // The result alpha is ao − 1, where ao = 256 − (256 − dA)(256 − a)/256; an ao of 0 or less
    // leaves d. Each channel is (256·p + (256 − a)·dc·dA/256) / ao, saturated. For example, dA =
    // 255 and a = 128 give ao = 256 and alpha 255.
    const uint32_t dA = d >> 24;
    const uint32_t h = 256 - a;
    const int ao = 256 - int(((256 - dA) * h) >> 8);
    if (ao <= 0)
        return d;
    uint32_t out = uint32_t(ao - 1) << 24;
    for (int c = 0; c < 3; ++c)
    {
        const int shift = 16 - 8 * c;
        const uint32_t dc = Byte(d, shift);
        out |= Saturate((256 * p[c] + h * ((dc * dA) >> 8)) / uint32_t(ao)) << shift;
    }
    return out;
}

// Keeps the destination's alpha and adds each colour channel, capped at 255: 200 + 100 gives 255.
inline uint32_t AddTo(uint32_t d, const uint32_t* add)
{
    return (d & 0xFF000000u) | Saturate(Byte(d, 16) + add[0]) << 16 | Saturate(Byte(d, 8) + add[1]) << 8 |
           Saturate(Byte(d, 0) + add[2]);
}

// The untextured source: channels S, coverage a, opaque flag.
struct Source
{
    uint32_t mS[3];
    uint32_t mA;
    bool mOpaque;
};

// Mode 0 is opaque white. Mode 1 scales each colour factor by 255 >> 8 and is opaque only when
// 255·alpha exceeds 0xEFFF, that is, from alpha 241. Mode 2 takes Part of v[2..5] and is opaque
// when v[2] exceeds 0x00F0FFFF, an integer part above 240.
inline Source UntexturedSource(int colorMode, const RasterColor& c, const int32_t* v)
{
    if (colorMode == 0)
        return {{255, 255, 255}, 255, true};
    if (colorMode == 1)
        return {{(255u * c.mRed) >> 8, (255u * c.mGreen) >> 8, (255u * c.mBlue) >> 8},
                (255u * c.mAlpha) >> 8,
                255u * c.mAlpha > 0xEFFF};
    return {{((Part(v[3]) * 255) >> 8) & 0xFF, ((Part(v[4]) * 255) >> 8) & 0xFF,
             ((Part(v[5]) * 255) >> 8) & 0xFF},
            (Part(v[2]) * 255) >> 8,
            v[2] > 0x00F0FFFF};
}

// One untextured pixel onto format 0.
inline uint32_t Untextured8888(int colorMode, bool additive, const Source& s, uint32_t d)
{
    // Additive adds white in mode 0, the source itself when opaque, and otherwise the source
    // scaled by its coverage.
    if (additive)
    {
        uint32_t add[3];
        for (int c = 0; c < 3; ++c)
            add[c] = colorMode == 0 ? 255 : (s.mOpaque ? s.mS[c] : (s.mS[c] * s.mA) >> 8);
        return AddTo(d, add);
    }
    if (colorMode == 0)
        return 0xFFFFFFFFu;
    if (s.mOpaque)
        return 0xFF000000u | s.mS[0] << 16 | s.mS[1] << 8 | s.mS[2];
    // A translucent source is premultiplied by its coverage before Over, which expects
    // premultiplied channels.
    const uint32_t p[3] = {(s.mS[0] * s.mA) >> 8, (s.mS[1] * s.mA) >> 8, (s.mS[2] * s.mA) >> 8};
    return Over(d, p, s.mA);
}

// One untextured pixel onto a native layout (formats 1 and 2).
inline uint32_t UntexturedNative(const Layout& f, int colorMode, bool additive, const Source& s, uint32_t d)
{
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
    {
        // top is the field's largest value. n cuts the 8-bit channel to the field's width: S = 200
        // in a 5-bit field gives 25. The translucent blend works on the field in place and masks
        // off any carry.
        const uint32_t top = (1u << f.mBits[c]) - 1;
        const uint32_t n = colorMode == 0 ? top : s.mS[c] >> (8 - f.mBits[c]);
        if (additive)
        {
            const uint32_t add = colorMode == 0 || s.mOpaque ? n : (n * s.mA) >> 8;
            out |= Saturate(((d & f.mMask[c]) >> f.mShift[c]) + add, top) << f.mShift[c];
        }
        else if (colorMode == 0 || s.mOpaque)
            out |= n << f.mShift[c];
        else
            out |=
                f.mMask[c] & ((((n << f.mShift[c]) * s.mA) >> 8) + (((d & f.mMask[c]) * (256 - s.mA)) >> 8));
    }
    return out;
}

// The texture as the model reads it.
struct Texels
{
    std::vector<uint32_t> mWord;
    int mWidth;
    int mHeight;

    // Nearest texel; false outside (column and row tested apart).
    bool Nearest(int32_t u, int32_t v, uint32_t& t) const
    {
        // Casting to unsigned turns negative coordinates into huge columns or rows, so those fail
        // the same bound test.
        const uint32_t col = uint32_t(u) >> 16, row = uint32_t(v) >> 16;
        if (col >= uint32_t(mWidth) || row >= uint32_t(mHeight))
            return false;
        t = mWord[size_t(row) * size_t(mWidth) + col];
        return true;
    }

    // Bilinear sample: alpha and premultiplied channels.
    void Linear(int32_t u, int32_t v, uint32_t& alpha, uint32_t* p) const
    {
        // Half a texel is subtracted so that samples centre on texel middles. The pair of columns
        // and the pair of rows are clamped to the last one, and a negative coordinate uses 0 for
        // both. For example, u = 0x18000 becomes 0x10000, which gives columns 1 and 2 with a
        // fraction near 0.
        const int32_t us = int32_t(uint32_t(u) - 0x8000), vs = int32_t(uint32_t(v) - 0x8000);
        auto columns = [](int32_t s, int size, int& a, int& b)
        {
            const int32_t i = int32_t(std::floor(s / 65536.0));
            a = s < 0 ? 0 : std::min(i, size - 1);
            b = s < 0 ? 0 : std::min(i + 1, size - 1);
        };
        int c0, c1, r0, r1;
        columns(us, mWidth, c0, c1);
        columns(vs, mHeight, r0, r1);
        // The low bit of each fraction is forced to 1, so a zero fraction weighs in as 1.
        const uint32_t fu = (uint32_t(us) & 0xFFFE) | 1, fv = (uint32_t(vs) & 0xFFFE) | 1;
        const uint32_t t[4] = {mWord[size_t(r0 * mWidth + c0)], mWord[size_t(r0 * mWidth + c1)],
                               mWord[size_t(r1 * mWidth + c0)], mWord[size_t(r1 * mWidth + c1)]};
        // Each texel's share of the area is a 16.16 product of the fractions; each share is then
        // scaled by the texel's alpha, so the channels come out premultiplied.
        const uint32_t area[4] = {((0x10000 - fu) * (0x10000 - fv)) >> 16, ((0x10000 - fv) * fu) >> 16,
                                  ((0x10000 - fu) * fv) >> 16, (fu * fv) >> 16};
        uint32_t w[4], sum = 0;
        for (int i = 0; i < 4; ++i)
        {
            w[i] = ((t[i] >> 24) * area[i]) >> 16;
            sum += w[i];
        }
        alpha = sum & 0xFF;
        for (int c = 0; c < 3; ++c)
        {
            uint32_t acc = 0;
            for (int i = 0; i < 4; ++i)
                acc += Byte(t[i], 16 - 8 * c) * w[i];
            p[c] = (acc >> 8) & 0xFF;
        }
    }
};

// One pixel of a 32-bit-texel variant onto format 0; v holds u, v, a, r, g,
// b. Returns false when the pixel is left unchanged.
inline bool Textured8888(const Texels& tex, int colorMode, bool additive, int texelMode, const RasterColor& c,
                         const int32_t* v, uint32_t& d)
{
    // The modulation factors alpha, red, green and blue come from the RasterColor, or in colorMode
    // 2 from Part of the interpolated values.
    const uint32_t k[4] = {
        colorMode == 2 ? Part(v[2]) : uint32_t(c.mAlpha), colorMode == 2 ? Part(v[3]) : uint32_t(c.mRed),
        colorMode == 2 ? Part(v[4]) : uint32_t(c.mGreen), colorMode == 2 ? Part(v[5]) : uint32_t(c.mBlue)};
    if (texelMode == 2)
    {
        uint32_t alpha, p[3];
        tex.Linear(v[0], v[1], alpha, p);
        // A bilinear coverage of 8 or less leaves the pixel. Without colour the coverage counts as
        // opaque above 239; with colour, opacity and a come from k[0] times the coverage.
        if (alpha <= 8)
            return false;
        uint32_t s[3];
        uint32_t a = alpha;
        bool opaque = alpha > 239;
        for (int i = 0; i < 3; ++i)
            s[i] = colorMode == 0 ? p[i] : (((((p[i] * k[1 + i]) >> 8) & 0xFF) * k[0]) >> 8) & 0xFF;
        if (colorMode != 0)
        {
            a = (k[0] * alpha) >> 8;
            opaque = k[0] * alpha > 0xEFFF;
        }
        if (additive)
            d = AddTo(d, s);
        else if (opaque)
            d = 0xFF000000u | s[0] << 16 | s[1] << 8 | s[2];
        else
            d = Over(d, s, a);
        return true;
    }
    uint32_t t = 0;
    // Outside the texture, the alpha-tested mode skips the pixel, while mode 0 draws texel 0 and
    // stays opaque because texelMode 0 always is.
    if (!tex.Nearest(v[0], v[1], t))
    {
        if (texelMode == 1)
            return false;
        t = 0;
    }
    // The alpha test skips texels whose alpha is 8 or less.
    if (texelMode == 1 && (t >> 24) <= 8)
        return false;
    const uint32_t tc[3] = {Byte(t, 16), Byte(t, 8), Byte(t, 0)};
    const uint32_t tA = t >> 24;
    uint32_t s[3], a;
    bool opaque;
    if (colorMode == 0)
    {
        std::copy(tc, tc + 3, s);
        opaque = texelMode == 0 || tA >= 240;
        a = tA;
    }
    else
    {
        for (int i = 0; i < 3; ++i)
            s[i] = ((tc[i] * k[1 + i]) >> 8) & 0xFF;
        // Untested texels in colorMode 2 take opacity straight from the interpolated alpha, and a
        // from its Part scaled by 255.
        if (colorMode == 2 && texelMode == 0)
        {
            opaque = v[2] > 0x00F0FFFF;
            a = (k[0] * 255) >> 8;
        }
        else
        {
            // b is texel alpha (255 when untested) times k[0]: 255 × 256 = 65280 exceeds 0xEFFF,
            // so the pixel is opaque with a = 255.
            const uint32_t b = (texelMode == 0 ? 255 : tA) * k[0];
            opaque = b > 0xEFFF;
            a = b >> 8;
        }
    }
    if (additive)
    {
        uint32_t add[3];
        for (int i = 0; i < 3; ++i)
            add[i] = opaque ? s[i] : (colorMode == 0 ? (tA * s[i]) >> 8 : (s[i] * a) >> 8);
        d = AddTo(d, add);
        return true;
    }
    if (opaque)
    {
        d = 0xFF000000u | s[0] << 16 | s[1] << 8 | s[2];
        return true;
    }
    const uint32_t p[3] = {(s[0] * a) >> 8, (s[1] * a) >> 8, (s[2] * a) >> 8};
    d = Over(d, p, a);
    return true;
}

// One pixel of a 32-bit-texel variant onto a native layout (formats 1 and
// 2), the channels kept in their texel places as the rules write them; v
// holds u, v, a, r, g, b. Returns false when the pixel is left unchanged.
inline bool TexturedNative(const Layout& f, const Texels& tex, int colorMode, bool additive, int texelMode,
                           const RasterColor& c, const int32_t* v, uint32_t& d)
{
    const uint32_t k[4] = {
        colorMode == 2 ? Part(v[2]) : uint32_t(c.mAlpha), colorMode == 2 ? Part(v[3]) : uint32_t(c.mRed),
        colorMode == 2 ? Part(v[4]) : uint32_t(c.mGreen), colorMode == 2 ? Part(v[5]) : uint32_t(c.mBlue)};
    // Channels stay in their texel lanes. reduce shifts a lane down to the field width: 565 red
    // uses 24 − 5 = 19, so 0xFF0000 >> 19 gives 31.
    const uint32_t lane[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    const int reduce[3] = {24 - f.mBits[0], 16 - f.mBits[1], 8 - f.mBits[2]};
    auto field = [&](int i) { return (d & f.mMask[i]) >> f.mShift[i]; };
    auto top = [&](int i) { return (1u << f.mBits[i]) - 1; };
    uint32_t out = 0;
    if (texelMode == 2)
    {
        uint32_t cov, p[3];
        tex.Linear(v[0], v[1], cov, p);
        if (cov <= 8)
            return false;
        uint32_t lanes[3] = {p[0] << 16, p[1] << 8, p[2]};
        bool opaque = cov > 239;
        // inv is the destination weight, 256 − coverage; with colour the coverage is first
        // modulated by k[0].
        uint32_t inv = 256 - cov;
        if (colorMode != 0)
        {
            for (int i = 0; i < 3; ++i)
            {
                lanes[i] = ((lanes[i] * k[1 + i]) >> 8) & lane[i];
                lanes[i] = ((lanes[i] * k[0]) >> 8) & lane[i];
            }
            opaque = k[0] * cov > 0xEFFF;
            inv = 256 - ((k[0] * cov) >> 8);
        }
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t s = lanes[i] >> reduce[i];
            if (additive)
                out |= Saturate(field(i) + s, top(i)) << f.mShift[i];
            else if (opaque)
                out |= s << f.mShift[i];
            else
                out |= ((s << f.mShift[i]) + (((d & f.mMask[i]) * inv) >> 8)) & f.mMask[i];
        }
        d = out;
        return true;
    }
    uint32_t t = 0;
    if (!tex.Nearest(v[0], v[1], t))
    {
        if (texelMode == 1)
            return false;
        t = 0;
    }
    // Below 0x09000000 means texel alpha 8 or less; above 0xEFFFFFFF means alpha 240 or more.
    if (texelMode == 1 && t < 0x09000000u)
        return false;
    bool opaque = texelMode == 0 || t > 0xEFFFFFFFu;
    uint32_t a = t >> 24;
    if (colorMode != 0)
    {
        const uint32_t product = (texelMode == 0 ? 255 : t >> 24) * k[0];
        opaque = product > 0xEFFF;
        a = product >> 8;
    }
    for (int i = 0; i < 3; ++i)
    {
        // Each lane is modulated in place and masked back to it, so a product cannot spill into
        // the next channel.
        const uint32_t m = colorMode == 0 ? t & lane[i] : (((t & lane[i]) * k[1 + i]) >> 8) & lane[i];
        const uint32_t fx = m >> reduce[i];
        const uint32_t sx = fx << f.mShift[i];
        if (additive)
            out |= Saturate(field(i) + (opaque ? fx : (fx * a) >> 8), top(i)) << f.mShift[i];
        else if (opaque)
            out |= sx;
        else
            out |= (((sx * a) >> 8) + (((d & f.mMask[i]) * (256 - a)) >> 8)) & f.mMask[i];
    }
    d = out;
    return true;
}

}
