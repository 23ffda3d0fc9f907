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
#define LARK_WIDEST_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
#define LARK_WIDEST_ROW __attribute__((target("avx2,avx512f,avx512bw,avx512vl"), always_inline)) inline
#endif

namespace Lark
{

namespace SoftwareBlendWide
{

namespace
{

Width Detected()
{
#ifdef LARK_WIDE_BLEND
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return Width::kAvx512;
    if (__builtin_cpu_supports("avx2"))
        return Width::kAvx2;
#endif
    return Width::kNarrow;
}

const Width gWidest = Detected();
std::atomic<Width> gWidth{gWidest};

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

// The next row's first destination lines (up to a sprite's width) on their
// way while this row is drawn: each row starts a new stream, which the
// processor's own prefetching takes a while to find.
__attribute__((always_inline)) inline void PrefetchRow(const uint32_t* row, int32_t width)
{
    for (int32_t i = 0; i < std::min(width, kPrefetchedPixels); i += 16)
        _mm_prefetch(reinterpret_cast<const char*>(row + i), _MM_HINT_T0);
}

#endif

}

Width Widest()
{
    return gWidest;
}

Width CurrentWidth()
{
    return gWidth.load(std::memory_order_relaxed);
}

Width SetWidth(Width width)
{
    return gWidth.exchange(std::min(width, gWidest));
}

bool Enabled()
{
    return CurrentWidth() != Width::kNarrow;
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

// Eight pixels d drawn with source pixels s, by the class the pixels fall
// in. A transparent source gives d.
template <bool overOpaque> LARK_WIDE_TARGET inline __m256i WhiteResult(__m256i d, __m256i s)
{
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const bool sourceOpaque = AllOpaque(s);
    if (!overOpaque && sourceOpaque)
        return OpaqueSourceOver(d, s);
    if (AllOpaque(d))
    {
        if (overOpaque && sourceOpaque)
            return s;
        if (overOpaque)
            return _mm256_blendv_epi8(OverOpaque(d, s, alpha), s, _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)));
        return OverOpaque(d, s, alpha);
    }
    alignas(32) uint32_t drawn[8];
    alignas(32) uint32_t from[8];
    Store(drawn, d);
    Store(from, s);
    for (int32_t k = 0; k < 8; ++k)
        drawn[k] = SoftwareBlend::WhitePixel(drawn[k], from[k], overOpaque);
    return Load(drawn);
}

// One block of eight pixels; a transparent source leaves them unwritten.
template <bool overOpaque> LARK_WIDE_TARGET inline void WhiteBlock(uint32_t* dest, __m256i d, __m256i s)
{
    if (!_mm256_testz_si256(s, _mm256_set1_epi32(int32_t(0xFF000000u))))
        Store(dest, WhiteResult<overOpaque>(d, s));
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
    Store(dest, WhiteResult<overOpaque>(before, Load(source)));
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
        WhiteBlock<overOpaque>(dest + i, Load(dest + i), Load(source + i));
        WhiteBlock<overOpaque>(dest + i + 8, Load(dest + i + 8), Load(source + i + 8));
    }
    for (; i + 8 <= count; i += 8)
        WhiteBlock<overOpaque>(dest + i, Load(dest + i), Load(source + i));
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
        if (j + 1 < height)
            PrefetchRow(row + destStride, width);
        BlendWhiteRow<overOpaque>(row, source + j * sourceStride, width);
    }
}

// GCC 12 warns that the AVX-512 headers' own "undefined" registers
// (_mm512_undefined_*, which their inline wrappers pass as the unused source
// of unmasked forms) "may be used uninitialized" wherever those wrappers are
// inlined into the functions below. The registers are never read; GCC 13
// no longer warns. Silenced for this section only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Sixteen pixels a register. A row starts with the pixels up to the
// destination's first 64-byte boundary and ends with those after its last
// whole block, each as one masked block, so every other store fills a
// whole cache line and no pixel is drawn twice.

constexpr uint32_t kAlpha = 0xFF000000u;

// The first n lanes (all sixteen for n of 16 or more).
LARK_WIDEST_ROW __mmask16 FirstLanes(int32_t n)
{
    return n >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << n) - 1);
}

// The lanes of mask whose pixel's alpha is not 255.
LARK_WIDEST_ROW __mmask16 NotOpaque(__mmask16 mask, __m512i pixels)
{
    const __m512i alpha = _mm512_set1_epi32(int32_t(kAlpha));
    return _mm512_mask_test_epi32_mask(mask, _mm512_andnot_si512(pixels, alpha), alpha);
}

// OpaqueSourceOver, sixteen pixels.
LARK_WIDEST_ROW __m512i OpaqueSourceOver16(__m512i d, __m512i s)
{
    const __m512i withoutBlue = _mm512_and_si512(d, _mm512_set1_epi32(int32_t(0xFFFFFF00u)));
    return _mm512_min_epu8(s, _mm512_max_epu8(_mm512_subs_epu8(s, _mm512_set1_epi32(0x00010101)), withoutBlue));
}

// OverOpaque, sixteen pixels.
LARK_WIDEST_ROW __m512i OverOpaque16(__m512i d, __m512i s, __m512i alpha)
{
    const __m512i lowBytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i keepBlue = _mm512_set1_epi32(int32_t(0xFFFFFF00u));
    const __m512i w = _mm512_or_si512(alpha, _mm512_slli_epi32(alpha, 16));
    const __m512i k = _mm512_sub_epi16(_mm512_set1_epi16(256), w);
    const __m512i rb1 = _mm512_and_si512(_mm512_mullo_epi16(_mm512_and_si512(d, lowBytes), k), keepBlue);
    const __m512i rb2 = _mm512_and_si512(_mm512_mullo_epi16(_mm512_and_si512(s, lowBytes), w), keepBlue);
    const __m512i rb = _mm512_srli_epi16(_mm512_add_epi16(rb1, rb2), 8);
    const __m512i g = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(d, 8), k),
                                       _mm512_mullo_epi16(_mm512_srli_epi16(s, 8), w));
    return _mm512_or_si512(_mm512_or_si512(rb, _mm512_and_si512(g, _mm512_set1_epi32(0xFF00))),
                           _mm512_set1_epi32(int32_t(kAlpha)));
}

// The common case of a block: every source pixel opaque, and for a
// destination flagged opaque every destination pixel too.
template <bool overOpaque> LARK_WIDEST_ROW bool Common16(__mmask16 mask, __m512i d, __m512i s)
{
    return (NotOpaque(mask, s) | (overOpaque ? NotOpaque(mask, d) : __mmask16(0))) == 0;
}

template <bool overOpaque> LARK_WIDEST_ROW __m512i CommonResult16(__m512i d, __m512i s)
{
    return overOpaque ? s : OpaqueSourceOver16(d, s);
}

// WhiteResult for the pixels of mask (the others' words are left
// undefined): whole with sixteen lanes over opaque pixels, else as two
// blocks of eight.
template <bool overOpaque> LARK_WIDEST_ROW __m512i WhiteResult16(__mmask16 mask, __m512i d, __m512i s)
{
    const bool sourceOpaque = NotOpaque(mask, s) == 0;
    if (!overOpaque && sourceOpaque)
        return OpaqueSourceOver16(d, s);
    if (NotOpaque(mask, d) == 0)
    {
        if (overOpaque && sourceOpaque)
            return s;
        const __m512i alpha = _mm512_srli_epi32(s, 24);
        const __m512i over = OverOpaque16(d, s, alpha);
        return overOpaque ? _mm512_mask_mov_epi32(over, _mm512_cmpeq_epi32_mask(alpha, _mm512_set1_epi32(255)), s)
                          : over;
    }
    const __m256i low = WhiteResult<overOpaque>(_mm512_castsi512_si256(d), _mm512_castsi512_si256(s));
    const __m256i high = WhiteResult<overOpaque>(_mm512_extracti64x4_epi64(d, 1), _mm512_extracti64x4_epi64(s, 1));
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// True when no source pixel of the block has any alpha (nothing to draw).
LARK_WIDEST_ROW bool Transparent16(__m512i s)
{
    return _mm512_test_epi32_mask(s, _mm512_set1_epi32(int32_t(kAlpha))) == 0;
}

// Sixteen whole pixels.
template <bool overOpaque> LARK_WIDEST_ROW void Block16(uint32_t* dest, const uint32_t* source)
{
    const __m512i s = _mm512_loadu_si512(source);
    if (!Transparent16(s))
        _mm512_storeu_si512(dest, WhiteResult16<overOpaque>(__mmask16(0xFFFF), _mm512_loadu_si512(dest), s));
}

// The pixels of mask (the first n of a block), the others neither read nor
// written.
template <bool overOpaque> LARK_WIDEST_ROW void PartBlock16(uint32_t* dest, __m512i s, __mmask16 mask)
{
    if (!Transparent16(s))
        _mm512_mask_storeu_epi32(dest, mask,
                                 WhiteResult16<overOpaque>(mask, _mm512_maskz_loadu_epi32(mask, dest), s));
}

// One row of count (at least 32) pixels.
template <bool overOpaque> LARK_WIDEST_ROW void BlendWhiteRow16(uint32_t* dest, const uint32_t* source, int32_t count)
{
    int32_t i = int32_t(((64 - (reinterpret_cast<uintptr_t>(dest) & 63)) & 63) / 4);
    if (i > 0)
        PartBlock16<overOpaque>(dest, _mm512_maskz_loadu_epi32(FirstLanes(i), source), FirstLanes(i));
    for (; i + 32 <= count; i += 32)
    {
        const __m512i s0 = _mm512_loadu_si512(source + i), s1 = _mm512_loadu_si512(source + i + 16);
        const __m512i d0 = _mm512_loadu_si512(dest + i), d1 = _mm512_loadu_si512(dest + i + 16);
        const __m512i both = _mm512_and_si512(s0, s1);
        if (__builtin_expect(
                Common16<overOpaque>(__mmask16(0xFFFF), overOpaque ? _mm512_and_si512(d0, d1) : d0, both), 1))
        {
            _mm512_storeu_si512(dest + i, CommonResult16<overOpaque>(d0, s0));
            _mm512_storeu_si512(dest + i + 16, CommonResult16<overOpaque>(d1, s1));
            continue;
        }
        Block16<overOpaque>(dest + i, source + i);
        Block16<overOpaque>(dest + i + 16, source + i + 16);
    }
    if (i + 16 <= count)
    {
        Block16<overOpaque>(dest + i, source + i);
        i += 16;
    }
    if (i < count)
        PartBlock16<overOpaque>(dest + i, _mm512_maskz_loadu_epi32(FirstLanes(count - i), source + i),
                                FirstLanes(count - i));
}

template <bool overOpaque>
LARK_WIDEST_TARGET void BlendWhiteRowsOf16(uint32_t* dest, int64_t destStride, const uint32_t* source,
                                           int64_t sourceStride, int32_t width, int32_t height)
{
    for (int32_t j = 0; j < height; ++j)
    {
        uint32_t* row = dest + j * destStride;
        if (j + 1 < height)
            PrefetchRow(row + destStride, width);
        BlendWhiteRow16<overOpaque>(row, source + j * sourceStride, width);
    }
}

// ColouredOverOpaque4 of the row functions, sixteen pixels: the same steps
// lane for lane.
template <bool grey>
LARK_WIDEST_ROW __m512i ColouredOverOpaque16(__m512i d, __m512i s, uint32_t colourAlpha, __m512i factorsRB,
                                             __m512i factorsG)
{
    const __m512i lowBytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i keepBlue = _mm512_set1_epi32(int32_t(0xFFFFFF00u));
    __m512i e = _mm512_srli_epi32(s, 24);
    if (colourAlpha != 255)
    {
        const __m512i x = _mm512_mullo_epi16(e, _mm512_set1_epi32(int32_t(colourAlpha)));
        e = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(x, _mm512_set1_epi32(1)), _mm512_srli_epi16(x, 8)), 8);
    }
    const __m512i w = _mm512_or_si512(e, _mm512_slli_epi32(e, 16));
    const __m512i k = _mm512_sub_epi16(_mm512_set1_epi16(256), w);
    const __m512i t1RB = _mm512_mullo_epi16(_mm512_and_si512(d, lowBytes), k);
    const __m512i t1G = _mm512_mullo_epi16(_mm512_srli_epi16(d, 8), k);
    const __m512i skRB = _mm512_mullo_epi16(_mm512_and_si512(s, lowBytes), factorsRB);
    const __m512i skG = _mm512_mullo_epi16(_mm512_srli_epi16(s, 8), factorsG);
    const __m512i green = _mm512_add_epi16(t1G, _mm512_mulhi_epu16(skG, _mm512_slli_epi32(e, 8)));
    __m512i redBlue;
    if (grey)
    {
        const __m512i mw = _mm512_mullo_epi16(_mm512_srli_epi16(skRB, 8), w);
        redBlue = _mm512_srli_epi16(_mm512_add_epi16(_mm512_and_si512(t1RB, keepBlue), _mm512_and_si512(mw, keepBlue)), 8);
    }
    else
    {
        const __m512i high = _mm512_mulhi_epu16(skRB, _mm512_or_si512(e, _mm512_slli_epi32(e, 24)));
        const __m512i scaled = _mm512_mullo_epi16(high, _mm512_set1_epi32(0x00010100));
        redBlue = _mm512_srli_epi16(_mm512_add_epi16(_mm512_and_si512(t1RB, keepBlue), scaled), 8);
    }
    return _mm512_or_si512(_mm512_or_si512(redBlue, _mm512_and_si512(green, _mm512_set1_epi32(0xFF00))),
                           _mm512_set1_epi32(int32_t(kAlpha)));
}

// A row's source pixels from i, the lanes of mask: words, or palette
// indices whose colours are gathered.
LARK_WIDEST_ROW __m512i SourceBlock16(const SoftwareBlendRows::SourceRows& source, const uint32_t* words,
                                      const uint8_t* indices, int32_t i, __mmask16 mask)
{
    if (source.mBits)
        return _mm512_maskz_loadu_epi32(mask, words + i);
    const __m512i index = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(mask, indices + i));
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), mask, index, source.mPalette, 4);
}

template <bool grey>
LARK_WIDEST_TARGET void ColouredRows16(uint32_t* dest, int64_t destStride, const SoftwareBlendRows::SourceRows& source,
                                       int32_t width, int32_t height, const SoftwareBlend::Colour& c)
{
    const __m512i factorsRB = _mm512_set1_epi32(int32_t(c.mRed << 16 | (grey ? c.mRed : c.mBlue)));
    const __m512i factorsG = _mm512_set1_epi32(int32_t(c.mGreen));
    for (int32_t j = 0; j < height; ++j)
    {
        uint32_t* row = dest + j * destStride;
        const uint32_t* words = source.mBits ? source.mBits + j * source.mStride : nullptr;
        const uint8_t* indices = source.mBits ? nullptr : source.mIndices + j * source.mStride;
        for (int32_t i = 0; i < width; i += 16)
        {
            const __mmask16 mask = FirstLanes(width - i);
            const __m512i s = SourceBlock16(source, words, indices, i, mask);
            if (Transparent16(s))
                continue;
            const __m512i d = _mm512_maskz_loadu_epi32(mask, row + i);
            const __mmask16 notOpaque = NotOpaque(mask, d);
            _mm512_mask_storeu_epi32(row + i, __mmask16(mask & ~notOpaque),
                                     ColouredOverOpaque16<grey>(d, s, c.mAlpha, factorsRB, factorsG));
            // Pixels that are not opaque need the division of the
            // combined alpha, one at a time.
            for (uint32_t rest = notOpaque; rest != 0; rest &= rest - 1)
            {
                const int32_t k = i + __builtin_ctz(rest);
                row[k] = SoftwareBlend::ColouredPixel(row[k], source.mBits ? words[k] : source.mPalette[indices[k]], c);
            }
        }
    }
}

// White rows of any width from words or palette indices, block by block.
template <bool overOpaque>
LARK_WIDEST_TARGET void WhiteRowsAnySource16(uint32_t* dest, int64_t destStride,
                                             const SoftwareBlendRows::SourceRows& source, int32_t width, int32_t height)
{
    for (int32_t j = 0; j < height; ++j)
    {
        uint32_t* row = dest + j * destStride;
        const uint32_t* words = source.mBits ? source.mBits + j * source.mStride : nullptr;
        const uint8_t* indices = source.mBits ? nullptr : source.mIndices + j * source.mStride;
        for (int32_t i = 0; i < width; i += 16)
        {
            const __mmask16 mask = FirstLanes(width - i);
            PartBlock16<overOpaque>(row + i, SourceBlock16(source, words, indices, i, mask), mask);
        }
    }
}

LARK_WIDEST_TARGET void BlendWhite16(uint32_t* dest, const uint32_t* source, int32_t count, bool overOpaque)
{
    if (overOpaque)
        BlendWhiteRow16<true>(dest, source, count);
    else
        BlendWhiteRow16<false>(dest, source, count);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}

LARK_WIDE_TARGET int32_t BlendWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool overOpaque)
{
    if (count < kShortestRow)
        return 0;
    if (CurrentWidth() == Width::kAvx512)
    {
        BlendWhite16(dest, source, count, overOpaque);
        return count;
    }
    if (overOpaque)
        BlendWhiteRow<true>(dest, source, count);
    else
        BlendWhiteRow<false>(dest, source, count);
    return count;
}

LARK_WIDE_TARGET bool BlendWhiteRows(uint32_t* dest, int64_t destStride, const uint32_t* source, int64_t sourceStride,
                                     int32_t width, int32_t height, bool overOpaque)
{
    const Width loops = CurrentWidth();
    if (width < kShortestRow || loops == Width::kNarrow)
        return false;
    if (loops == Width::kAvx512)
    {
        if (overOpaque)
            BlendWhiteRowsOf16<true>(dest, destStride, source, sourceStride, width, height);
        else
            BlendWhiteRowsOf16<false>(dest, destStride, source, sourceStride, width, height);
        return true;
    }
    if (overOpaque)
        BlendWhiteRowsOf<true>(dest, destStride, source, sourceStride, width, height);
    else
        BlendWhiteRowsOf<false>(dest, destStride, source, sourceStride, width, height);
    return true;
}

bool BlendWhiteRows(uint32_t* dest, int64_t destStride, const SoftwareBlendRows::SourceRows& source, int32_t width,
                    int32_t height, bool overOpaque)
{
    if (CurrentWidth() != Width::kAvx512)
        return false;
    if (source.mBits && BlendWhiteRows(dest, destStride, source.mBits, source.mStride, width, height, overOpaque))
        return true;
    if (overOpaque)
        WhiteRowsAnySource16<true>(dest, destStride, source, width, height);
    else
        WhiteRowsAnySource16<false>(dest, destStride, source, width, height);
    return true;
}

bool BlendColouredRows(uint32_t* dest, int64_t destStride, const SoftwareBlendRows::SourceRows& source,
                       int32_t width, int32_t height, const SoftwareBlend::Colour& colour)
{
    if (CurrentWidth() != Width::kAvx512)
        return false;
    if (colour.mGrey)
        ColouredRows16<true>(dest, destStride, source, width, height, colour);
    else
        ColouredRows16<false>(dest, destStride, source, width, height, colour);
    return true;
}

#else

bool BlendColouredRows(uint32_t*, int64_t, const SoftwareBlendRows::SourceRows&, int32_t, int32_t,
                       const SoftwareBlend::Colour&)
{
    return false;
}

bool BlendWhiteRows(uint32_t*, int64_t, const SoftwareBlendRows::SourceRows&, int32_t, int32_t, bool)
{
    return false;
}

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
