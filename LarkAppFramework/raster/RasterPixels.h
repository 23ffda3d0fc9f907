#pragma once

#include "raster/RasterSpanWide.h"
#include "raster/RasterTypes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Per-pixel helpers shared by the span-filling variants. Channel arithmetic
// is unsigned 32-bit; scaling by a factor or weight is a product shifted
// right by 8, so 255 x 255 gives 254 and the weights a and 256 - a add up to
// 256.
namespace Lark
{

// Entry k is min(k, 255): the saturated sum of two 8-bit channels.
struct AddClampTableType
{
    uint8_t mEntry[512];
};

constexpr AddClampTableType MakeAddClampTable()
{
    AddClampTableType table{};
    for (int k = 0; k < 512; ++k)
        table.mEntry[k] = uint8_t(k < 255 ? k : 255);
    return table;
}

inline constexpr AddClampTableType AddClampTable = MakeAddClampTable();

// The integer part of an interpolated 16.16 colour channel, 0..255. The
// stepped values can come out a fraction below 0 next to an edge whose
// vertices carry 0 (the gradients are rounded down); such a value is 0, never
// 65535.
inline uint32_t ChannelPart(int32_t value)
{
    if (value < 0)
        return 0;
    const uint32_t part = uint32_t(value) >> 16;
    return part < 255 ? part : 255;
}

// ceil(2^32 / d) for d = 1..256: n / d is (n x entry) >> 32 exactly for every
// n below 2^24, which covers the numerators of the alpha composite.
struct CompositeRecipTable
{
    uint64_t mEntry[257];
};

constexpr CompositeRecipTable MakeCompositeRecipTable()
{
    CompositeRecipTable table{};
    for (uint64_t d = 1; d <= 256; ++d)
        table.mEntry[d] = ((uint64_t(1) << 32) + d - 1) / d;
    return table;
}

inline constexpr CompositeRecipTable CompositeRecip = MakeCompositeRecipTable();

inline uint32_t CompositeDivide(uint32_t numerator, int32_t divisor)
{
    return uint32_t((uint64_t(numerator) * CompositeRecip.mEntry[divisor]) >> 32);
}

// Composites premultiplied channels (pr, pg, pb: 0..a) of coverage a
// (0..255) over the 0xAARRGGBB pixel d, weighting d's channels by its own
// alpha: h = 256 - a, ao = 256 - (((256 - dA) x h) >> 8); each channel
// (256 x p + h x ((dc x dA) >> 8)) / ao, clamped to 255 (the truncations can
// push the quotient to 256); alpha ao - 1. ao of 0 (a and dA both 0) leaves
// d as it is.
inline uint32_t Composite8888(uint32_t d, uint32_t pr, uint32_t pg, uint32_t pb, uint32_t a)
{
    const uint32_t dA = d >> 24;
    const uint32_t h = 256 - a;
    if (dA == 255 && a != 0)
    {
        // Over an opaque pixel ao is 256: each channel is
        // (256 p + h ((dc x 255) >> 8)) >> 8, worked out for the three
        // channels at once in 21-bit lanes. With p <= a no lane reaches
        // 256 x 255 + 254 x (256 - a) + 256 = 2^16, so nothing carries into
        // the next lane and no quotient passes 255.
        constexpr uint64_t kLow = 0xFF | 0xFFull << 21 | 0xFFull << 42;
        const uint64_t dc = uint64_t(d & 0xFF) | uint64_t(d & 0xFF00) << 13 | uint64_t(d & 0xFF0000) << 26;
        const uint64_t p = uint64_t(pb) << 8 | uint64_t(pg) << 29 | uint64_t(pr) << 50;
        const uint64_t sum = (((dc * 255) >> 8) & kLow) * h + p;
        return 0xFF000000u | uint32_t((sum >> 8) & 0xFF) | uint32_t((sum >> 21) & 0xFF00) |
               uint32_t((sum >> 34) & 0xFF0000);
    }
    const int32_t ao = 256 - int32_t(((256 - dA) * h) >> 8);
    if (ao <= 0)
        return d;
    auto channel = [&](uint32_t p, uint32_t dc)
    {
        const uint32_t q = CompositeDivide(256 * p + h * ((dc * dA) >> 8), ao);
        return q < 255 ? q : 255u;
    };
    return uint32_t(ao - 1) << 24 | channel(pr, (d >> 16) & 0xFF) << 16 | channel(pg, (d >> 8) & 0xFF) << 8 |
           channel(pb, d & 0xFF);
}

// An alpha-tested texel t drawn unmodulated over the 0xAARRGGBB pixel d:
// alpha 8 and below leaves d, 240 and above is stored opaque, the rest is
// composited with its channels weighted by its alpha.
inline uint32_t WhiteTexelOver(uint32_t d, uint32_t t)
{
    if (t < 0x09000000u)
        return d;
    if (t > 0xEFFFFFFFu)
        return t | 0xFF000000u;
    const uint32_t a = t >> 24;
    return Composite8888(d, (((t >> 16) & 0xFF) * a) >> 8, (((t >> 8) & 0xFF) * a) >> 8, ((t & 0xFF) * a) >> 8,
                         a);
}

// A bilinear sample's word (alpha the coverage, channels premultiplied)
// drawn unmodulated over the 0xAARRGGBB pixel d: coverage 8 and below
// leaves d, above 239 is stored opaque, the rest is composited.
inline uint32_t WhiteSampleOver(uint32_t d, uint32_t sample)
{
    const uint32_t a = sample >> 24;
    if (a > 239)
        return sample | 0xFF000000u;
    if (a <= 8)
        return d;
    return Composite8888(d, (sample >> 16) & 0xFF, (sample >> 8) & 0xFF, sample & 0xFF, a);
}

// Adds three channels (0..255) to d's with saturation; d's alpha byte stays.
inline uint32_t Add8888(uint32_t d, uint32_t ar, uint32_t ag, uint32_t ab)
{
    return (d & 0xFF000000u) | uint32_t(AddClampTable.mEntry[((d >> 16) & 0xFF) + ar]) << 16 |
           uint32_t(AddClampTable.mEntry[((d >> 8) & 0xFF) + ag]) << 8 |
           AddClampTable.mEntry[(d & 0xFF) + ab];
}

// dest[k] = source[k] | mask for count words, reading and writing nothing
// outside the two runs. Short runs are the rule (the rows of small
// triangles): blocks of four, the last one overlapping the one before, so
// that a run's length costs no loop of single words; the runs lie apart, so
// a word written twice gets the same value. A texture drawn onto itself goes
// word by word, as the rule reads.
inline void CopyOr(uint32_t* dest, const uint32_t* source, int32_t count, uint32_t mask)
{
#ifdef __SSE2__
    if (count >= 4 && (dest >= source + count || source >= dest + count))
    {
        const __m128i bits = _mm_set1_epi32(int32_t(mask));
        for (int32_t k = 0;; k += 4)
        {
            if (k > count - 4)
                k = count - 4;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + k),
                             _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k)), bits));
            if (k == count - 4)
                return;
        }
    }
#endif
    for (int32_t k = 0; k < count; ++k)
        dest[k] = source[k] | mask;
}

// Where a texture's 0xAARRGGBB texels come from: the 32-bit texels
// themselves (TexDirect), or the palette entries of the index bytes
// (TexPalette). Address(i) is the texel i of the row-major grid; the caller
// keeps i inside the texels.
struct DirectTexelLookup
{
    // Address(i + 1) is Address(i) + 1 along a row.
    static constexpr bool kRowsOfWords = true;
    const uint32_t* mTexels = nullptr;

    // False for a texture without texels.
    bool Load(const SoftwareTexture& texture)
    {
        mTexels = static_cast<const uint32_t*>(texture.mBits);
        return mTexels != nullptr;
    }
    const uint32_t* Address(size_t i) const { return mTexels + i; }
};

// An index byte can only name entries 0..255, all of which the palette
// holds, so the look-up never leaves it.
struct PaletteTexelLookup
{
    static constexpr bool kRowsOfWords = false;
    const uint8_t* mIndexes = nullptr;
    const uint32_t* mPalette = nullptr;

    // False for a texture without index bytes or without a palette.
    bool Load(const SoftwareTexture& texture)
    {
        mIndexes = static_cast<const uint8_t*>(texture.mBits);
        mPalette = texture.mPalette;
        return mIndexes != nullptr && mPalette != nullptr;
    }
    const uint32_t* Address(size_t i) const { return mPalette + mIndexes[i]; }
};

// True when all count values s, s + ds, ... lie in [0, limit) and below
// 2^31: stepping them in 32 bits then never wraps. The values are linear,
// so the two ends decide.
inline bool RunInside(int64_t s, int32_t ds, int32_t count, int64_t limit)
{
    if (limit > (int64_t(1) << 31))
        limit = int64_t(1) << 31;
    const int64_t last = s + int64_t(ds) * (count - 1);
    // Unsigned: a negative end is out; one branch for the caller.
    return (uint64_t(s) < uint64_t(limit)) & (uint64_t(last) < uint64_t(limit));
}

// The pixels [first, end) of a run of count values s, s + ds, ... that lie
// in [0, limit) (limit at most 2^31; the values are linear, so they form
// one stretch). end <= first when none does.
inline void RunInsideStretch(int64_t s, int64_t ds, int32_t count, int64_t limit, int32_t& first, int32_t& end)
{
    if (limit > (int64_t(1) << 31))
        limit = int64_t(1) << 31;
    int64_t lo = 0, hi = count;
    if (ds == 0)
    {
        if (s < 0 || s >= limit)
            hi = 0;
    }
    else if (ds > 0)
    {
        if (s < 0)
            lo = (-s + ds - 1) / ds; // the first k with s + k ds >= 0
        hi = limit - s > 0 ? std::min(hi, (limit - s + ds - 1) / ds) : 0;
    }
    else
    {
        const int64_t n = -ds;
        if (s >= limit)
            lo = (s - limit) / n + 1; // the first k with s - k n < limit
        hi = s >= 0 ? std::min(hi, s / n + 1) : 0;
    }
    first = int32_t(std::min<int64_t>(lo, count));
    end = int32_t(std::max<int64_t>(hi, 0));
}

// The nearest texel of a 16.16 texel coordinate. Column and row are tested
// each against its own bound, so a u past the width never reads into the
// next row; a negative coordinate is out (its logical shift gives 32768 or
// more). Rows are bounded by the texel count, whole rows of width texels.
template <class Lookup> struct NearestTexelsOf
{
    Lookup mLookup;
    uint32_t mWidth = 0;
    uint32_t mRows = 0;
    int64_t mLimitU = 0; // the bounds of u and v in 16.16 (RunInside's limits)
    int64_t mLimitV = 0;

    // False for a texture without a texel: such a triangle draws nothing.
    bool Load(const SoftwareTexture& texture)
    {
        if (!mLookup.Load(texture) || texture.mWidth <= 0 || texture.mTexelCount <= 0)
            return false;
        mWidth = uint32_t(texture.mWidth);
        // Whole rows of the texel count: the height where the count is
        // width x height (no division in the usual case).
        mRows = texture.mHeight > 0 && int64_t(texture.mWidth) * texture.mHeight == texture.mTexelCount
                    ? uint32_t(texture.mHeight)
                    : uint32_t(texture.mTexelCount) / mWidth;
        mLimitU = std::min<int64_t>(int64_t(mWidth) << 16, int64_t(1) << 31);
        mLimitV = std::min<int64_t>(int64_t(mRows) << 16, int64_t(1) << 31);
        return mRows > 0;
    }

    // True when all count pixels from (u, v), stepping by (du, dv), have
    // their texel inside the texture. The steps then never wrap, and At
    // would return a texel for every one of them.
    bool Inside(int32_t u, int32_t v, int32_t du, int32_t dv, int32_t count) const
    {
        const bool acrossInside = RunInside(u, du, count, mLimitU);
        const bool downInside = RunInside(v, dv, count, mLimitV);
        return acrossInside && downInside;
    }

    // The texels of count pixels from (u, v), stepping by (du, dv), each
    // ORed with mask, into out; only for runs that are Inside.
    void Fetch(uint32_t* out, int32_t count, int32_t u, int32_t v, int32_t du, int32_t dv, uint32_t mask) const
    {
        // Locals: the stores to out cannot alias them.
        const Lookup lookup = mLookup;
        const size_t width = mWidth;
        uint32_t cu = uint32_t(u), cv = uint32_t(v);
        if (Lookup::kRowsOfWords && dv == 0 && du == 0x10000)
        {
            // One texel a pixel along a row: a plain run of words.
            CopyOr(out, lookup.Address(size_t(cv >> 16) * width + (cu >> 16)), count, mask);
            return;
        }
        if (dv == 0)
        {
            const size_t row = size_t(cv >> 16) * width;
            for (int32_t k = 0; k < count; ++k, cu += uint32_t(du))
                out[k] = *lookup.Address(row + (cu >> 16)) | mask;
            return;
        }
        for (int32_t k = 0; k < count; ++k, cu += uint32_t(du), cv += uint32_t(dv))
            out[k] = *lookup.Address(size_t(cv >> 16) * width + (cu >> 16)) | mask;
    }

    // The 0xAARRGGBB texel at (u, v), or null outside the texture.
    const uint32_t* At(int32_t u, int32_t v) const
    {
        const uint32_t col = uint32_t(u) >> 16;
        const uint32_t row = uint32_t(v) >> 16;
        if (col >= mWidth || row >= mRows)
            return nullptr;
        return mLookup.Address(size_t(row) * mWidth + col);
    }
};

using NearestTexels = NearestTexelsOf<DirectTexelLookup>;
using PaletteNearestTexels = NearestTexelsOf<PaletteTexelLookup>;

// A bilinear sample of a texture's texels, the texel centres at half-integers:
// the four texels around (u - 0.5, v - 0.5), each axis clamped to the edge
// texels on its own. Each texel's weight is its alpha times its area share,
// so the sample is premultiplied: alpha (coverage) 0..254 and channels
// 0..253 (already multiplied by the coverage).
struct BilinearSample
{
    uint32_t mAlpha;
    uint32_t mRed;
    uint32_t mGreen;
    uint32_t mBlue;
};

template <class Lookup> struct BilinearTexelsOf
{
    Lookup mLookup;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    // False for a texture without texels, or whose texel count is below
    // width x height (the sample would read past the texels).
    bool Load(const SoftwareTexture& texture)
    {
        mWidth = texture.mWidth;
        mHeight = texture.mHeight;
        return mLookup.Load(texture) && mWidth > 0 && mHeight > 0 &&
               int64_t(mWidth) * mHeight <= int64_t(uint32_t(texture.mTexelCount));
    }

    // The pixels [first, end) of a run (as BlocksInside) whose blocks lie
    // inside; end <= first when none does.
    void BlockStretch(int32_t u, int32_t v, int32_t du, int32_t dv, int32_t count, int32_t& first,
                      int32_t& end) const
    {
        int32_t firstV, endV;
        RunInsideStretch(int64_t(u) - 0x8000, du, count, int64_t(mWidth - 1) << 16, first, end);
        RunInsideStretch(int64_t(v) - 0x8000, dv, count, int64_t(mHeight - 1) << 16, firstV, endV);
        first = std::max(first, firstV);
        end = std::min(end, endV);
    }

    // Direct texels are sampled by the wide row loop (WideSamples).
    static constexpr bool kWideSamples = Lookup::kRowsOfWords;

    // The samples of count pixels, as RasterSpanWide::BilinearSamples,
    // for runs that are BlocksInside; direct texels only.
    void WideSamples(uint32_t* out, int32_t count, int32_t u, int32_t v, int32_t du, int32_t dv) const
    {
        if constexpr (kWideSamples)
            RasterSpanWide::BilinearSamples(out, count, mLookup.mTexels, mWidth, u, v, du, dv);
    }

    // The samples drawn over dest as WhiteSampleOver, for the same runs.
    void WideWhiteOver(uint32_t* dest, int32_t count, int32_t u, int32_t v, int32_t du, int32_t dv) const
    {
        if constexpr (kWideSamples)
            RasterSpanWide::BilinearWhiteOver(dest, count, mLookup.mTexels, mWidth, u, v, du, dv);
    }

    // True when every one of count pixels from (u, v), stepping by
    // (du, dv), takes its four texels from inside the texture without
    // clamping, the steps never wrapping.
    bool BlocksInside(int32_t u, int32_t v, int32_t du, int32_t dv, int32_t count) const
    {
        return RunInside(int64_t(u) - 0x8000, du, count, int64_t(mWidth - 1) << 16) &&
               RunInside(int64_t(v) - 0x8000, dv, count, int64_t(mHeight - 1) << 16);
    }

    BilinearSample Sample(int32_t u, int32_t v) const
    {
        const int32_t us = int32_t(uint32_t(u) - 0x8000u);
        const int32_t vs = int32_t(uint32_t(v) - 0x8000u);
        const int32_t x0 = us >> 16;
        const int32_t y0 = vs >> 16;
        uint32_t tl, tr, bl, br;
        if (us >= 0 && vs >= 0 && x0 < mWidth - 1 && y0 < mHeight - 1)
        {
            const size_t top = size_t(y0) * size_t(mWidth) + size_t(x0);
            tl = *mLookup.Address(top);
            tr = *mLookup.Address(top + 1);
            bl = *mLookup.Address(top + size_t(mWidth));
            br = *mLookup.Address(top + size_t(mWidth) + 1);
        }
        else
        {
            int32_t c0, c1, r0, r1;
            ClampAxis(us, x0, mWidth, c0, c1);
            ClampAxis(vs, y0, mHeight, r0, r1);
            const size_t row0 = size_t(r0) * size_t(mWidth);
            const size_t row1 = size_t(r1) * size_t(mWidth);
            tl = *mLookup.Address(row0 + size_t(c0));
            tr = *mLookup.Address(row0 + size_t(c1));
            bl = *mLookup.Address(row1 + size_t(c0));
            br = *mLookup.Address(row1 + size_t(c1));
        }

        const uint32_t fu = (uint32_t(us) & 0xFFFE) | 1;
        const uint32_t fv = (uint32_t(vs) & 0xFFFE) | 1;
        // Area shares two at a time: each product is below 2^32, so a
        // pair fits one 64-bit product without touching its neighbour.
        const uint64_t fvPair = uint64_t(0x10000 - fv) | uint64_t(fv) << 32;
        const uint64_t left = uint64_t(0x10000 - fu) * fvPair;
        const uint64_t right = uint64_t(fu) * fvPair;
        const uint32_t wTL = ((tl >> 24) * (uint32_t(left) >> 16)) >> 16;
        const uint32_t wTR = ((tr >> 24) * (uint32_t(right) >> 16)) >> 16;
        const uint32_t wBL = ((bl >> 24) * uint32_t(left >> 48)) >> 16;
        const uint32_t wBR = ((br >> 24) * uint32_t(right >> 48)) >> 16;
        // Blue, red and green in 16-bit lanes of one word (bits 0, 16, 32):
        // every sum stays below 255 x 254, inside its lane.
        auto lanes = [](uint32_t t) { return uint64_t(t & 0xFF00FF) | uint64_t(t & 0xFF00) << 24; };
        const uint64_t sum = lanes(tl) * wTL + lanes(tr) * wTR + lanes(bl) * wBL + lanes(br) * wBR;
        return {(wTL + wTR + wBL + wBR) & 0xFF, uint32_t(sum >> 24) & 0xFF, uint32_t(sum >> 40) & 0xFF,
                uint32_t(sum >> 8) & 0xFF};
    }

    static void ClampAxis(int32_t s, int32_t i0, int32_t size, int32_t& first, int32_t& second)
    {
        if (s < 0)
        {
            first = second = 0;
            return;
        }
        first = i0 < size - 1 ? i0 : size - 1;
        second = i0 + 1 < size - 1 ? i0 + 1 : size - 1;
    }
};

using BilinearTexels = BilinearTexelsOf<DirectTexelLookup>;
using PaletteBilinearTexels = BilinearTexelsOf<PaletteTexelLookup>;

}
