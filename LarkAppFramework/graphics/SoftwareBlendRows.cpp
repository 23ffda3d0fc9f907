#include "graphics/SoftwareBlendRows.h"

#include "graphics/SoftwareBlend.h"
#include "graphics/SoftwareBlendWide.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The row functions are inlined into the loops over rows, which then keep
// their constants in registers from row to row.
#if defined(__GNUC__)
#define LARK_ROW_INLINE inline __attribute__((always_inline))
#else
#define LARK_ROW_INLINE inline
#endif

namespace Lark
{

namespace SoftwareBlendRows
{

using namespace SoftwareBlend;

namespace
{

inline uint32_t AddPixel(uint32_t d, uint32_t s, bool translucent)
{
    const uint32_t as = s >> 24;
    uint32_t r = (s >> 16) & 0xFF, g = (s >> 8) & 0xFF, b = s & 0xFF;
    if (translucent)
    {
        r = (r * as) >> 8;
        g = (g * as) >> 8;
        b = (b * as) >> 8;
    }
    return (d & 0xFF000000u) | Sat(((d >> 16) & 0xFF) + r) << 16 | Sat(((d >> 8) & 0xFF) + g) << 8 |
           Sat((d & 0xFF) + b);
}

#ifdef __SSE2__

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i BroadcastAlpha(__m128i channels)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(channels, 0xFF), 0xFF);
}

// OverOpaque of four pixels (every destination pixel opaque), their
// channels in place: red and blue in the 16-bit lanes of x & 0x00FF00FF,
// green and alpha in those of x >> 8, each lane weighted with its pixel's
// alpha. Red, green: (d x (256 - w) + s x w) >> 8 (the split form equals
// the sum form there); blue: the two products lose their low bytes before
// the sum, which floors the terms apart. No sum reaches 65536. With
// copyOpaque, opaque source pixels come out as they are instead.
template <bool copyOpaque = false> inline __m128i OverOpaque4(__m128i d, __m128i s)
{
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i keepBlue = _mm_set1_epi32(int32_t(0xFFFFFF00u));
    const __m128i alpha = _mm_srli_epi32(s, 24);
    const __m128i w = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i k = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i redBlue1 = _mm_and_si128(_mm_mullo_epi16(_mm_and_si128(d, lowBytes), k), keepBlue);
    const __m128i redBlue2 = _mm_and_si128(_mm_mullo_epi16(_mm_and_si128(s, lowBytes), w), keepBlue);
    const __m128i redBlue = _mm_srli_epi16(_mm_add_epi16(redBlue1, redBlue2), 8);
    const __m128i green = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), k), _mm_mullo_epi16(_mm_srli_epi16(s, 8), w));
    const __m128i blended = _mm_or_si128(_mm_or_si128(redBlue, _mm_and_si128(green, _mm_set1_epi32(0xFF00))),
                                         _mm_set1_epi32(int32_t(0xFF000000u)));
    if (!copyOpaque)
        return blended;
    const __m128i opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
    return _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
}

// Rows from this many pixels start with single pixels up to a 16-byte
// boundary of the destination.
constexpr int32_t kAlignedRow = 24;

inline bool IsAligned(const uint32_t* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

// True when all four pixels have alpha 255.
inline bool AllOpaque(__m128i pixels)
{
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(pixels, _mm_set1_epi8(-1))) & 0x8888) == 0x8888;
}

// OverOpaque of four opaque source pixels: with w = 255 each of red and
// green is s - 1 where the destination's channel is below the source's,
// else s; blue is s - 1 unless s is 0.
inline __m128i OpaqueSourceOver4(__m128i d, __m128i s)
{
    const __m128i withoutBlue = _mm_and_si128(d, _mm_set1_epi32(int32_t(0xFFFFFF00u)));
    const __m128i noBorrow = _mm_cmpeq_epi8(_mm_subs_epu8(s, withoutBlue), _mm_setzero_si128());
    const __m128i borrow = _mm_andnot_si128(noBorrow, _mm_set1_epi8(1));
    return _mm_or_si128(_mm_sub_epi8(s, borrow), _mm_set1_epi32(int32_t(0xFF000000u)));
}

inline __m128i AlphaIs(__m128i pixels, int32_t alpha)
{
    return _mm_cmpeq_epi32(_mm_srli_epi32(pixels, 24), _mm_set1_epi32(alpha));
}

#endif

}

// Where a row's blocks read their source pixels: a row of words, or a row
// of palette indices with their palette (the colours go four at a time
// straight into a register).
struct WordSource
{
    const uint32_t* mWords;

    uint32_t Word(int32_t i) const { return mWords[i]; }
    WordSource From(int32_t i) const { return {mWords + i}; }
    // The whole row through the wide loop; false when it does not take it.
    template <bool overOpaque> bool BlendWhiteWide(uint32_t* dest, int32_t count) const
    {
        return count >= SoftwareBlendWide::kShortestRow && SoftwareBlendWide::Enabled() &&
               SoftwareBlendWide::BlendWhite(dest, mWords, count, overOpaque) == count;
    }
#ifdef __SSE2__
    __m128i Block(int32_t i) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mWords + i)); }
#endif
};

struct PaletteSource
{
    const uint8_t* mIndices;
    const uint32_t* mPalette;

    uint32_t Word(int32_t i) const { return mPalette[mIndices[i]]; }
    PaletteSource From(int32_t i) const { return {mIndices + i, mPalette}; }
    template <bool overOpaque> bool BlendWhiteWide(uint32_t*, int32_t) const { return false; }
#ifdef __SSE2__
    __m128i Block(int32_t i) const
    {
        return _mm_set_epi32(int32_t(Word(i + 3)), int32_t(Word(i + 2)), int32_t(Word(i + 1)), int32_t(Word(i)));
    }
#endif
};

#ifdef __SSE2__

// True when the count pixels from the aligned dest all have alpha 255 (the
// tail that is no whole block of four is not looked at).
inline bool AllOpaque(const uint32_t* dest, int32_t count)
{
    __m128i all = _mm_set1_epi32(-1);
    for (int32_t i = 0; i + 4 <= count; i += 4)
        all = _mm_and_si128(all, _mm_load_si128(reinterpret_cast<const __m128i*>(dest + i)));
    return AllOpaque(all);
}

// True when the source pixels from i (whole blocks of four up to count)
// all have alpha 255.
template <typename Source> inline bool AllOpaqueSource(const Source& source, int32_t i, int32_t count)
{
    __m128i all = _mm_set1_epi32(-1);
    for (; i + 4 <= count; i += 4)
        all = _mm_and_si128(all, source.Block(i));
    return AllOpaque(all);
}

// BlendWhiteRow's blocks from dest + i of opaque source pixels (not flagged
// opaque): the borrow form throughout. Returns where the whole blocks end.
template <typename Source> int32_t OpaqueSourceRow(uint32_t* dest, const Source& source, int32_t i, int32_t count)
{
    for (; i + 4 <= count; i += 4)
    {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i s = source.Block(i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), OpaqueSourceOver4(d, s));
    }
    return i;
}

// BlendWhiteRow's blocks from the aligned dest + i over destination pixels
// that are all opaque, flagged opaque; returns where the whole blocks end.
template <typename Source> int32_t BlendOverOpaqueRow(uint32_t* dest, const Source& source, int32_t i, int32_t count)
{
    for (; i + 8 <= count; i += 8)
    {
        const __m128i d0 = _mm_load_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i d1 = _mm_load_si128(reinterpret_cast<const __m128i*>(dest + i + 4));
        const __m128i s0 = source.Block(i);
        const __m128i s1 = source.Block(i + 4);
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i), OverOpaque4<true>(d0, s0));
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i + 4), OverOpaque4<true>(d1, s1));
    }
    for (; i + 4 <= count; i += 4)
    {
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(dest + i));
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i), OverOpaque4<true>(d, source.Block(i)));
    }
    return i;
}

// The pixels of a row of count (at least 4) past the whole blocks that end
// at i, through a function of whole blocks: the row's last four pixels as
// they were before the blocks (original) are blended again into a block
// of their own, which gives the blocks' pixels among them the same words.
template <typename Source, typename BlocksFn>
inline void OverlappedTail(uint32_t* dest, const Source& source, int32_t count, __m128i original, BlocksFn blocks)
{
    alignas(16) uint32_t d[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(d), original);
    blocks(d, source.From(count - 4), 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + count - 4), _mm_load_si128(reinterpret_cast<const __m128i*>(d)));
}

inline __m128i LastBlock(const uint32_t* dest, int32_t count)
{
    return count >= 4 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + count - 4)) : _mm_setzero_si128();
}

// ColouredPixel of four pixels over opaque ones (w is the effective alpha
// As x ca / 255, the division exact as (x + 1 + (x >> 8)) >> 8 below
// 65536), the channels in place as in OverOpaque4: red and blue in the
// 16-bit lanes of x & 0x00FF00FF, green in the low lane of x >> 8. With sk
// the source channel times its colour factor and t = D x (256 - w):
// blue = (t >> 8) + ((sk x w) >> 16),
// green = (t + ((sk x w) >> 8)) >> 8,
// red = (t x 256 + sk x w) >> 16, which is the same as green's form,
// the high halves of the products from multiplying by w or by w << 8.
// Grey colours take red and blue from m = sk >> 8 by the split form.
template <bool grey> inline __m128i ColouredOverOpaque4(__m128i d, __m128i s, const Colour& c, __m128i factorsRB, __m128i factorsG)
{
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i keepBlue = _mm_set1_epi32(int32_t(0xFFFFFF00u));
    __m128i e = _mm_srli_epi32(s, 24);
    if (c.mAlpha != 255)
    {
        const __m128i x = _mm_mullo_epi16(e, _mm_set1_epi32(int32_t(c.mAlpha)));
        e = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi32(1)), _mm_srli_epi16(x, 8)), 8);
    }
    const __m128i w = _mm_or_si128(e, _mm_slli_epi32(e, 16));
    const __m128i k = _mm_sub_epi16(_mm_set1_epi16(256), w);
    const __m128i t1RB = _mm_mullo_epi16(_mm_and_si128(d, lowBytes), k);
    const __m128i t1G = _mm_mullo_epi16(_mm_srli_epi16(d, 8), k);
    const __m128i skRB = _mm_mullo_epi16(_mm_and_si128(s, lowBytes), factorsRB);
    const __m128i skG = _mm_mullo_epi16(_mm_srli_epi16(s, 8), factorsG);
    const __m128i green = _mm_add_epi16(t1G, _mm_mulhi_epu16(skG, _mm_slli_epi32(e, 8)));
    __m128i redBlue;
    if (grey)
    {
        const __m128i mw = _mm_mullo_epi16(_mm_srli_epi16(skRB, 8), w);
        redBlue = _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(t1RB, keepBlue), _mm_and_si128(mw, keepBlue)), 8);
    }
    else
    {
        // Blue's lane multiplies by w, red's by w << 8; blue's high half
        // then counts 256 times, red's once.
        const __m128i high = _mm_mulhi_epu16(skRB, _mm_or_si128(e, _mm_slli_epi32(e, 24)));
        const __m128i scaled = _mm_mullo_epi16(high, _mm_set1_epi32(0x00010100));
        redBlue = _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(t1RB, keepBlue), scaled), 8);
    }
    return _mm_or_si128(_mm_or_si128(redBlue, _mm_and_si128(green, _mm_set1_epi32(0xFF00))),
                        _mm_set1_epi32(int32_t(0xFF000000u)));
}

// BlendColoured's blocks of four; blocks over pixels that are not all
// opaque go pixel by pixel. Returns where the whole blocks end.
template <bool grey, typename Source>
LARK_ROW_INLINE int32_t BlendColouredBlocks(uint32_t* dest, const Source& source, int32_t count, const Colour& c)
{
    const __m128i factorsRB = _mm_set1_epi32(int32_t(c.mRed << 16 | (grey ? c.mRed : c.mBlue)));
    const __m128i factorsG = _mm_set1_epi32(int32_t(c.mGreen));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128i s = source.Block(i);
        if (_mm_movemask_epi8(AlphaIs(s, 0)) == 0xFFFF)
            continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        if (!AllOpaque(d))
        {
            for (int k = 0; k < 4; ++k)
                dest[i + k] = ColouredPixel(dest[i + k], source.Word(i + k), c);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), ColouredOverOpaque4<grey>(d, s, c, factorsRB, factorsG));
    }
    return i;
}

#endif

template <bool grey, typename Source>
LARK_ROW_INLINE void ColouredRow(uint32_t* dest, const Source& source, int32_t count, const Colour& c)
{
    int32_t i = 0;
#ifdef __SSE2__
    auto blocks = [&c](uint32_t* d, const Source& s, int32_t n) { return BlendColouredBlocks<grey>(d, s, n, c); };
    const __m128i last = LastBlock(dest, count);
    i = blocks(dest, source, count);
    if (i < count && count >= 4)
    {
        OverlappedTail(dest, source, count, last, blocks);
        return;
    }
#endif
    for (; i < count; ++i)
        dest[i] = ColouredPixel(dest[i], source.Word(i), c);
}

#ifdef __SSE2__

// BlendWhiteRow's blocks of four from dest + i; returns where the whole
// blocks end.
template <bool overOpaque, typename Source>
LARK_ROW_INLINE int32_t BlendWhiteBlocks(uint32_t* dest, const Source& source, int32_t i, int32_t count)
{
    // Flagged opaque: the destination is most likely opaque throughout, and
    // one look at the row spares the test of every block.
    if (overOpaque && count - i >= kAlignedRow && IsAligned(dest + i) && AllOpaque(dest + i, count - i))
        return BlendOverOpaqueRow(dest, source, i, count);
    // An opaque sprite's rows: one look spares the tests of every block.
    if (!overOpaque && count - i >= kAlignedRow && AllOpaqueSource(source, i, count))
        return OpaqueSourceRow(dest, source, i, count);
    for (; i + 4 <= count; i += 4)
    {
        const __m128i s = source.Block(i);
        const int transparent = _mm_movemask_epi8(AlphaIs(s, 0));
        if (transparent == 0xFFFF)
            continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        // Opaque source pixels: A' is 255 and w is 255 whatever the
        // destination's alpha, which the borrow form gives.
        if (!overOpaque && AllOpaque(s))
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), OpaqueSourceOver4(d, s));
            continue;
        }
        // Over opaque pixels A' is 255 and w is As: one blend for every
        // class of source pixel (alpha 0 leaves the pixel as it is).
        if (AllOpaque(d))
        {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), OverOpaque4<overOpaque>(d, s));
            continue;
        }
        const __m128i sourceOpaque = AlphaIs(s, 255), destOpaque = AlphaIs(d, 255);
        const __m128i skip = AlphaIs(s, 0);
        const __m128i copy = overOpaque ? _mm_and_si128(sourceOpaque, destOpaque) : _mm_setzero_si128();
        const __m128i result = Select(skip, d, Select(copy, s, OverOpaque4(d, s)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), result);
        // Both alphas translucent: A' and w need a division.
        const int hard = ~(transparent | _mm_movemask_epi8(_mm_or_si128(sourceOpaque, destOpaque))) & 0xFFFF;
        if (hard == 0)
            continue;
        alignas(16) uint32_t old[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(old), d);
        for (int k = 0; k < 4; ++k)
            if (hard & (1 << (4 * k)))
                dest[i + k] = Blend<SplitForm>(old[k], source.Word(i + k), source.Word(i + k) >> 24);
    }
    return i;
}

#endif

// The loop made once for each value of overOpaque, so that the general
// path carries no test of the destination's alpha it does not need.
template <bool overOpaque, typename Source>
LARK_ROW_INLINE void BlendWhiteRow(uint32_t* dest, const Source& source, int32_t count)
{
    if (source.template BlendWhiteWide<overOpaque>(dest, count))
        return;
    int32_t i = 0;
#ifdef __SSE2__
    // Flagged opaque: blocks of four stay inside one cache line of the
    // destination (short rows, such as a glyph's, are not worth the single
    // pixels). The other rows keep the source's alignment, which the
    // borrow form of opaque sprites reads faster.
    for (; overOpaque && count >= kAlignedRow && i < count && !IsAligned(dest + i); ++i)
        dest[i] = WhitePixel(dest[i], source.Word(i), overOpaque);
    const __m128i last = LastBlock(dest, count);
    i = BlendWhiteBlocks<overOpaque>(dest, source, i, count);
    if (i < count && count >= 4)
    {
        OverlappedTail(dest, source, count, last, [](uint32_t* d, const Source& s, int32_t n) {
            return BlendWhiteBlocks<overOpaque>(d, s, 0, n);
        });
        return;
    }
#endif
    for (; i < count; ++i)
        dest[i] = WhitePixel(dest[i], source.Word(i), overOpaque);
}

void BlendColoured(uint32_t* dest, const uint32_t* source, int32_t count, const Colour& c)
{
    if (c.mGrey)
        ColouredRow<true>(dest, WordSource{source}, count, c);
    else
        ColouredRow<false>(dest, WordSource{source}, count, c);
}

void BlendWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool overOpaque)
{
    if (overOpaque)
        BlendWhiteRow<true>(dest, WordSource{source}, count);
    else
        BlendWhiteRow<false>(dest, WordSource{source}, count);
}

void CopyOverOpaque(uint32_t* dest, const uint32_t* source, int32_t count)
{
    int32_t i = SoftwareBlendWide::Enabled() ? SoftwareBlendWide::CopyOverOpaque(dest, source, count) : 0;
#ifdef __SSE2__
    // One pass: each block of the destination is looked at as it is
    // replaced, and one that is not opaque after all is composited.
    for (; i + 8 <= count; i += 8)
    {
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i + 4));
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i + 4));
        if (!AllOpaque(_mm_and_si128(d0, d1)))
        {
            for (int k = 0; k < 8; ++k)
                dest[i + k] = WhitePixel(dest[i + k], source[i + k], true);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), s0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i + 4), s1);
    }
#endif
    for (; i < count; ++i)
        dest[i] = WhitePixel(dest[i], source[i], true);
}

void AddWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool translucent)
{
    int32_t i = 0;
#ifdef __SSE2__
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    for (; i < count && !IsAligned(dest + i); ++i)
        dest[i] = AddPixel(dest[i], source[i], translucent);
    for (; i + 4 <= count; i += 4)
    {
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(dest + i));
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if (translucent)
        {
            const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(slo, BroadcastAlpha(slo)), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(shi, BroadcastAlpha(shi)), 8);
            s = _mm_packus_epi16(lo, hi);
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i), _mm_adds_epu8(d, _mm_and_si128(s, colour)));
    }
#endif
    for (; i < count; ++i)
        dest[i] = AddPixel(dest[i], source[i], translucent);
}

void AddWords(uint32_t* dest, const uint32_t* addend, int32_t count)
{
    int32_t i = 0;
#ifdef __SSE2__
    for (; i < count && !IsAligned(dest + i); ++i)
        dest[i] = AddPixel(dest[i], addend[i], false);
    for (; i + 8 <= count; i += 8)
    {
        __m128i* d = reinterpret_cast<__m128i*>(dest + i);
        const __m128i* a = reinterpret_cast<const __m128i*>(addend + i);
        const __m128i sum0 = _mm_adds_epu8(_mm_load_si128(d), _mm_loadu_si128(a));
        const __m128i sum1 = _mm_adds_epu8(_mm_load_si128(d + 1), _mm_loadu_si128(a + 1));
        _mm_store_si128(d, sum0);
        _mm_store_si128(d + 1, sum1);
    }
#endif
    for (; i < count; ++i)
        dest[i] = AddPixel(dest[i], addend[i], false);
}

LARK_ROW_INLINE void PaletteRow(uint32_t* row, const uint8_t* indices, const uint32_t* palette, int32_t count)
{
    int32_t i = 0;
#ifdef __SSE2__
    // Whole blocks, the last one ending at the row's end, so that the
    // blends' four-pixel loads (the last block of a row included) each read
    // what one store wrote.
    auto block = [&](int32_t at) {
        const __m128i words = _mm_set_epi32(int32_t(palette[indices[at + 3]]), int32_t(palette[indices[at + 2]]),
                                            int32_t(palette[indices[at + 1]]), int32_t(palette[indices[at]]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + at), words);
    };
    for (; i + 4 <= count; i += 4)
        block(i);
    if (i < count && count >= 4)
    {
        block(count - 4);
        return;
    }
#endif
    for (; i < count; ++i)
        row[i] = palette[indices[i]];
}

void ExpandPalette(uint32_t* row, const uint8_t* indices, const uint32_t* palette, int32_t count)
{
    PaletteRow(row, indices, palette, count);
}

namespace
{

template <bool overOpaque>
void WhiteRows(uint32_t* dest, int64_t destStride, const SourceRows& source, int32_t width, int32_t height)
{
    for (int32_t j = 0; j < height; ++j)
    {
        if (source.mBits)
            BlendWhiteRow<overOpaque>(dest + j * destStride, WordSource{source.mBits + j * source.mStride}, width);
        else
            BlendWhiteRow<overOpaque>(dest + j * destStride,
                                      PaletteSource{source.mIndices + j * source.mStride, source.mPalette}, width);
    }
}

template <bool grey>
void ColouredRows(uint32_t* dest, int64_t destStride, const SourceRows& source, int32_t width, int32_t height,
                  const Colour& c)
{
    for (int32_t j = 0; j < height; ++j)
    {
        if (source.mBits)
            ColouredRow<grey>(dest + j * destStride, WordSource{source.mBits + j * source.mStride}, width, c);
        else
            ColouredRow<grey>(dest + j * destStride, PaletteSource{source.mIndices + j * source.mStride, source.mPalette},
                              width, c);
    }
}

}

void BlendColouredRows(uint32_t* dest, int64_t destStride, const SourceRows& source, int32_t width,
                       int32_t height, const Colour& colour)
{
    if (SoftwareBlendWide::BlendColouredRows(dest, destStride, source, width, height, colour))
        return;
    if (colour.mGrey)
        ColouredRows<true>(dest, destStride, source, width, height, colour);
    else
        ColouredRows<false>(dest, destStride, source, width, height, colour);
}

void BlendWhiteRows(uint32_t* dest, int64_t destStride, const SourceRows& source, int32_t width, int32_t height,
                    bool overOpaque)
{
    if (SoftwareBlendWide::BlendWhiteRows(dest, destStride, source, width, height, overOpaque))
        return;
    if (overOpaque)
        WhiteRows<true>(dest, destStride, source, width, height);
    else
        WhiteRows<false>(dest, destStride, source, width, height);
}

void FillWords(uint32_t* dest, int32_t count, uint32_t word)
{
    int32_t i = 0;
#ifdef __SSE2__
    for (; i < count && !IsAligned(dest + i); ++i)
        dest[i] = word;
    const __m128i words = _mm_set1_epi32(int32_t(word));
    for (; i + 16 <= count; i += 16)
    {
        __m128i* d = reinterpret_cast<__m128i*>(dest + i);
        _mm_store_si128(d, words);
        _mm_store_si128(d + 1, words);
        _mm_store_si128(d + 2, words);
        _mm_store_si128(d + 3, words);
    }
    for (; i + 4 <= count; i += 4)
        _mm_store_si128(reinterpret_cast<__m128i*>(dest + i), words);
#endif
    for (; i < count; ++i)
        dest[i] = word;
}

void FillBlend(uint32_t* dest, int32_t count, uint32_t color, uint32_t as)
{
    int32_t i = 0;
#ifdef __SSE2__
    for (; count >= kAlignedRow && i < count && !IsAligned(dest + i); ++i)
        dest[i] = Blend<SumForm>(dest[i], color, as);
    // Over an opaque pixel A' is 255 and w is As: every channel is
    // (d x (256 - As) + s x As) >> 8, the channels in place as in
    // OverOpaque4 (s x As is the same for every pixel).
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    const __m128i k = _mm_set1_epi16(int16_t(256 - as));
    const __m128i swRedBlue = _mm_set1_epi32(int32_t((color & 0x00FF00FF) * as));
    const __m128i swGreen = _mm_set1_epi32(int32_t(((color >> 8) & 0xFF) * as));
    for (; i + 4 <= count; i += 4)
    {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        if (!AllOpaque(d))
        {
            for (int j = 0; j < 4; ++j)
                dest[i + j] = Blend<SumForm>(dest[i + j], color, as);
            continue;
        }
        const __m128i redBlue =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, lowBytes), k), swRedBlue), 8);
        const __m128i green = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), k), swGreen);
        const __m128i result = _mm_or_si128(_mm_or_si128(redBlue, _mm_and_si128(green, _mm_set1_epi32(0xFF00))),
                                            _mm_set1_epi32(int32_t(0xFF000000u)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), result);
    }
#endif
    for (; i < count; ++i)
        dest[i] = Blend<SumForm>(dest[i], color, as);
}

}

}
