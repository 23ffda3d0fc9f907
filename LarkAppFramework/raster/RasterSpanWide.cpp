#include "raster/RasterSpanWide.h"

#include "raster/RasterPixels.h"

#include <atomic>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LARK_RASTER_WIDE 1
#define LARK_RASTER_AVX2 __attribute__((target("avx2")))
#endif

namespace Lark
{

namespace RasterSpanWide
{

namespace
{

bool Supported()
{
#ifdef LARK_RASTER_WIDE
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<bool> gEnabled{Supported()};

void WhiteTexelsOverOneByOne(uint32_t* dest, const uint32_t* texels, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        dest[k] = WhiteTexelOver(dest[k], texels[k]);
}

#ifdef LARK_RASTER_WIDE

// The composite of WhiteTexelOver over opaque pixels, in 16-bit lanes (two
// pixels a 128-bit lane): with ao = 256 each channel is
// (256 p + h ((dc x 255) >> 8)) >> 8 = p + ((h ((dc x 255) >> 8)) >> 8) for
// p = (tc x a) >> 8 and h = 256 - a; every product stays below 2^16. The
// alpha lanes come out as whatever; the caller sets them to 255.
__m128i OverOpaqueLanes(__m128i t16, __m128i d16)
{
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t16, 0xFF), 0xFF);
    const __m128i p = _mm_srli_epi16(_mm_mullo_epi16(t16, a), 8);
    const __m128i h = _mm_sub_epi16(_mm_set1_epi16(256), a);
    const __m128i dc = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_set1_epi16(255)), 8);
    return _mm_add_epi16(p, _mm_srli_epi16(_mm_mullo_epi16(h, dc), 8));
}

// Four pixels: skipped texels keep the pixel, opaque ones are stored, the
// rest composited; false (nothing written) when a pixel is not opaque.
bool WhiteTexelsOverFour(uint32_t* dest, const uint32_t* texels)
{
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest));
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels));
    const __m128i alphaBits = _mm_set1_epi32(int32_t(0xFF000000u));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaBits), alphaBits)) != 0xFFFF)
        return false;
    // Unsigned comparisons through the sign bit.
    const __m128i signedT = _mm_xor_si128(t, _mm_set1_epi32(int32_t(0x80000000u)));
    const __m128i skip = _mm_cmplt_epi32(signedT, _mm_set1_epi32(int32_t(0x09000000u ^ 0x80000000u)));
    const __m128i opaque = _mm_cmpgt_epi32(signedT, _mm_set1_epi32(int32_t(0xEFFFFFFFu ^ 0x80000000u)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = OverOpaqueLanes(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = OverOpaqueLanes(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(d, zero));
    const __m128i blended = _mm_packus_epi16(lo, hi);
    const __m128i drawn = _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, t), _mm_andnot_si128(opaque, blended)),
                                       alphaBits);
    const __m128i out = _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, drawn));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), out);
    return true;
}

LARK_RASTER_AVX2 __m256i OverOpaqueLanesAvx2(__m256i t16, __m256i d16)
{
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t16, 0xFF), 0xFF);
    const __m256i p = _mm256_srli_epi16(_mm256_mullo_epi16(t16, a), 8);
    const __m256i h = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
    const __m256i dc = _mm256_srli_epi16(_mm256_mullo_epi16(d16, _mm256_set1_epi16(255)), 8);
    return _mm256_add_epi16(p, _mm256_srli_epi16(_mm256_mullo_epi16(h, dc), 8));
}

// Eight pixels as WhiteTexelsOverFour.
LARK_RASTER_AVX2 bool WhiteTexelsOverEight(uint32_t* dest, const uint32_t* texels)
{
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest));
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels));
    const __m256i alphaBits = _mm256_set1_epi32(int32_t(0xFF000000u));
    if (!_mm256_testc_si256(d, alphaBits))
        return false;
    const __m256i signedT = _mm256_xor_si256(t, _mm256_set1_epi32(int32_t(0x80000000u)));
    const __m256i skip = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(0x09000000u ^ 0x80000000u)), signedT);
    const __m256i opaque = _mm256_cmpgt_epi32(signedT, _mm256_set1_epi32(int32_t(0xEFFFFFFFu ^ 0x80000000u)));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = OverOpaqueLanesAvx2(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = OverOpaqueLanesAvx2(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(d, zero));
    const __m256i blended = _mm256_packus_epi16(lo, hi);
    const __m256i drawn = _mm256_or_si256(_mm256_blendv_epi8(blended, t, opaque), alphaBits);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest), _mm256_blendv_epi8(drawn, d, skip));
    return true;
}

LARK_RASTER_AVX2 int32_t WhiteTexelsOverAvx2(uint32_t* dest, const uint32_t* texels, int32_t count)
{
    int32_t k = 0;
    for (; k + 8 <= count; k += 8)
        if (!WhiteTexelsOverEight(dest + k, texels + k))
            WhiteTexelsOverOneByOne(dest + k, texels + k, 8);
    return k;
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

void WhiteTexelsOver(uint32_t* dest, const uint32_t* texels, int32_t count)
{
    int32_t k = 0;
#ifdef LARK_RASTER_WIDE
    if (Enabled())
        k = WhiteTexelsOverAvx2(dest, texels, count);
    for (; k + 4 <= count; k += 4)
        if (!WhiteTexelsOverFour(dest + k, texels + k))
            WhiteTexelsOverOneByOne(dest + k, texels + k, 4);
#endif
    WhiteTexelsOverOneByOne(dest + k, texels + k, count - k);
}

}

}
