#include "graphics/SoftwareBlendWide.h"

#include "graphics/SoftwareBlend.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LARK_WIDE_BLEND 1
#define LARK_WIDE_TARGET __attribute__((target("avx2")))
// The row loops inlined into the loop over rows, which then keeps their
// constants in registers from row to row.
#define LARK_WIDE_ROW __attribute__((target("avx2"), always_inline)) inline
#endif

namespace Lark
{

namespace SoftwareBlendWide
{

namespace
{

bool Supported()
{
#ifdef LARK_WIDE_BLEND
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<bool> gEnabled{Supported()};

// How much of the next row the row loops fetch ahead: 1 KB.
constexpr int32_t kPrefetchedPixels = 256;

#ifdef LARK_WIDE_BLEND

LARK_WIDE_TARGET inline __m256i Load(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

LARK_WIDE_TARGET inline void Store(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// True when all eight pixels have alpha 255.
LARK_WIDE_TARGET inline bool AllOpaque(__m256i pixels)
{
    return _mm256_testc_si256(pixels, _mm256_set1_epi32(int32_t(0xFF000000u))) != 0;
}

#endif

}

bool Enabled()
{
    return gEnabled.load(std::memory_order_relaxed);
}

bool SetEnabled(bool enabled)
{
    return gEnabled.exchange(enabled && Supported());
}

#ifdef LARK_WIDE_BLEND

LARK_WIDE_TARGET int32_t CopyOverOpaque(uint32_t* dest, const uint32_t* source, int32_t count)
{
    int32_t i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const __m256i d0 = Load(dest + i), d1 = Load(dest + i + 8);
        if (!AllOpaque(_mm256_and_si256(d0, d1)))
            return i;
        const __m256i s0 = Load(source + i), s1 = Load(source + i + 8);
        Store(dest + i, s0);
        Store(dest + i + 8, s1);
    }
    for (; i + 8 <= count; i += 8)
    {
        if (!AllOpaque(Load(dest + i)))
            return i;
        Store(dest + i, Load(source + i));
    }
    return i;
}

namespace
{

// The split form with w = As over opaque pixels, alpha 255: red and blue in
// the 16-bit lanes of x & 0x00FF00FF, green and alpha in those of x >> 8,
// each weighted with its pixel's alpha; red, green (d x (256 - w) + s x w)
// >> 8; blue's two products lose their low bytes before the sum, which
// floors the terms apart. Alpha 0 gives the destination pixel.
LARK_WIDE_TARGET inline __m256i OverOpaque(__m256i d, __m256i s, __m256i alpha)
{
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i keepBlue = _mm256_set1_epi32(int32_t(0xFFFFFF00u));
    const __m256i w = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    const __m256i k = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    const __m256i rb1 = _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(d, lowBytes), k), keepBlue);
    const __m256i rb2 = _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(s, lowBytes), w), keepBlue);
    const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(rb1, rb2), 8);
    const __m256i g = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), k),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(s, 8), w));
    return _mm256_or_si256(_mm256_or_si256(rb, _mm256_and_si256(g, _mm256_set1_epi32(0xFF00))),
                           _mm256_set1_epi32(int32_t(0xFF000000u)));
}

// Opaque source pixels over any destination (A' and w are 255): min(s,
// max(s - 1, d)) per byte is s - 1 exactly where the destination's channel
// is below the source's. The destination's blue is taken as 0, so blue is
// s - 1 unless s is 0; alpha is not lowered (s - 1 leaves the alpha byte),
// which keeps it 255.
LARK_WIDE_TARGET inline __m256i OpaqueSourceOver(__m256i d, __m256i s)
{
    const __m256i withoutBlue = _mm256_and_si256(d, _mm256_set1_epi32(int32_t(0xFFFFFF00u)));
    return _mm256_min_epu8(s, _mm256_max_epu8(_mm256_subs_epu8(s, _mm256_set1_epi32(0x00010101)), withoutBlue));
}

// One block of eight pixels, by the class its pixels fall in.
template <bool overOpaque> LARK_WIDE_TARGET inline void WhiteBlock(uint32_t* dest, const uint32_t* source, __m256i d, __m256i s)
{
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    if (_mm256_testz_si256(alpha, alpha))
        return;
    const bool sourceOpaque = AllOpaque(s);
    if (!overOpaque && sourceOpaque)
    {
        Store(dest, OpaqueSourceOver(d, s));
        return;
    }
    if (AllOpaque(d))
    {
        if (overOpaque && sourceOpaque)
            Store(dest, s);
        else if (overOpaque)
            Store(dest, _mm256_blendv_epi8(OverOpaque(d, s, alpha), s,
                                           _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255))));
        else
            Store(dest, OverOpaque(d, s, alpha));
        return;
    }
    for (int32_t k = 0; k < 8; ++k)
        dest[k] = SoftwareBlend::WhitePixel(dest[k], source[k], overOpaque);
}

// Eight pixels from dest when drawing them twice gives the same words as
// once: an opaque source over opaque pixels (flagged opaque: copied), or
// over any pixels (not flagged: the borrow form, which leaves s or s - 1,
// and again the same). False, and nothing drawn, for any other block.
template <bool overOpaque> LARK_WIDE_TARGET inline bool RepeatableBlock(uint32_t* dest, const uint32_t* source)
{
    const __m256i s = Load(source), d = Load(dest);
    if (!AllOpaque(s) || (overOpaque && !AllOpaque(d)))
        return false;
    Store(dest, overOpaque ? s : OpaqueSourceOver(d, s));
    return true;
}

// The row's last eight pixels drawn from their words as they were before
// the row (before): the blocks before them may have drawn some of them
// already, and drawing from the old words gives those the same words again
// (a second drawing over the new words would not: a pixel composited for a
// stale flag would be copied over).
template <bool overOpaque> LARK_WIDE_TARGET inline void LastBlock(uint32_t* dest, const uint32_t* source, __m256i before)
{
    const __m256i s = Load(source);
    if (AllOpaque(s) && (!overOpaque || AllOpaque(before)))
    {
        Store(dest, overOpaque ? s : OpaqueSourceOver(before, s));
        return;
    }
    alignas(32) uint32_t drawn[8];
    Store(drawn, before);
    WhiteBlock<overOpaque>(drawn, source, before, s);
    Store(dest, Load(drawn));
}

// Sixteen pixels of the most common case, with one test: an opaque source
// over opaque pixels flagged opaque (copied), or an opaque source over any
// pixels (the borrow form). False, and nothing drawn, for any other block.
template <bool overOpaque> LARK_WIDE_TARGET inline bool CommonBlocks(uint32_t* dest, const uint32_t* source)
{
    const __m256i s0 = Load(source), s1 = Load(source + 8);
    const __m256i d0 = Load(dest), d1 = Load(dest + 8);
    const __m256i sources = _mm256_and_si256(s0, s1);
    if (!AllOpaque(overOpaque ? _mm256_and_si256(sources, _mm256_and_si256(d0, d1)) : sources))
        return false;
    Store(dest, overOpaque ? s0 : OpaqueSourceOver(d0, s0));
    Store(dest + 8, overOpaque ? s1 : OpaqueSourceOver(d1, s1));
    return true;
}

// Sixteen pixels at a time, one test for the most common case: opaque
// source over opaque pixels flagged opaque (copied), or opaque source over
// any pixels (the borrow form).
template <bool overOpaque>
LARK_WIDE_ROW void BlendWhiteBlocks(uint32_t* dest, const uint32_t* source, int32_t count, __m256i lastBefore)
{
    // The blocks start at a 32-byte boundary of the destination, so that no
    // store straddles two cache lines (rows that short are left whole). The
    // pixels before it go as one block where drawing its pixels twice gives
    // the same words (an opaque source copied over opaque pixels, or taken
    // by the borrow form), else one by one.
    int32_t i = int32_t(((32 - (reinterpret_cast<uintptr_t>(dest) & 31)) & 31) / 4);
    if (i > 0 && !RepeatableBlock<overOpaque>(dest, source))
        for (int32_t k = 0; k < i; ++k)
            dest[k] = SoftwareBlend::WhitePixel(dest[k], source[k], overOpaque);
    for (; i + 16 <= count; i += 16)
    {
        if (__builtin_expect(CommonBlocks<overOpaque>(dest + i, source + i), 1))
            continue;
        WhiteBlock<overOpaque>(dest + i, source + i, Load(dest + i), Load(source + i));
        WhiteBlock<overOpaque>(dest + i + 8, source + i + 8, Load(dest + i + 8), Load(source + i + 8));
    }
    for (; i + 8 <= count; i += 8)
        WhiteBlock<overOpaque>(dest + i, source + i, Load(dest + i), Load(source + i));
    if (i < count)
        LastBlock<overOpaque>(dest + count - 8, source + count - 8, lastBefore);
}

// One row of count (at least 32) pixels.
template <bool overOpaque> LARK_WIDE_ROW void BlendWhiteRow(uint32_t* dest, const uint32_t* source, int32_t count)
{
    // The row's last block as it was before the row was drawn: the pixels
    // that no whole block reaches are drawn from it.
    const __m256i lastBefore = Load(dest + count - 8);
    BlendWhiteBlocks<overOpaque>(dest, source, count, lastBefore);
}

template <bool overOpaque>
LARK_WIDE_TARGET void BlendWhiteRowsOf(uint32_t* dest, int64_t destStride, const uint32_t* source, int64_t sourceStride,
                                       int32_t width, int32_t height)
{
    for (int32_t j = 0; j < height; ++j)
    {
        uint32_t* row = dest + j * destStride;
        // The next row's first destination lines (up to a sprite's width)
        // on their way while this row is drawn: each row starts a new
        // stream, which the processor's own prefetching takes a while to
        // find.
        if (j + 1 < height)
            for (int32_t i = 0; i < std::min(width, kPrefetchedPixels); i += 16)
                _mm_prefetch(reinterpret_cast<const char*>(row + destStride + i), _MM_HINT_T0);
        BlendWhiteRow<overOpaque>(row, source + j * sourceStride, width);
    }
}

}

LARK_WIDE_TARGET int32_t BlendWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool overOpaque)
{
    if (count < kShortestRow)
        return 0;
    if (overOpaque)
        BlendWhiteRow<true>(dest, source, count);
    else
        BlendWhiteRow<false>(dest, source, count);
    return count;
}

LARK_WIDE_TARGET bool BlendWhiteRows(uint32_t* dest, int64_t destStride, const uint32_t* source, int64_t sourceStride,
                                     int32_t width, int32_t height, bool overOpaque)
{
    if (width < kShortestRow || !Enabled())
        return false;
    if (overOpaque)
        BlendWhiteRowsOf<true>(dest, destStride, source, sourceStride, width, height);
    else
        BlendWhiteRowsOf<false>(dest, destStride, source, sourceStride, width, height);
    return true;
}

#else

int32_t CopyOverOpaque(uint32_t*, const uint32_t*, int32_t)
{
    return 0;
}

int32_t BlendWhite(uint32_t*, const uint32_t*, int32_t, bool)
{
    return 0;
}

bool BlendWhiteRows(uint32_t*, int64_t, const uint32_t*, int64_t, int32_t, int32_t, bool)
{
    return false;
}

#endif

}

}
