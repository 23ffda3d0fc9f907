#include "raster/RasterSpanWide.h"

#include "raster/RasterPixels.h"

#include <atomic>
#include <limits>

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

// The sample of four texels, upper (top left, top right) and lower (bottom
// left, bottom right) in 16-bit lanes, and each texel's area share in all
// four of its lanes. A texel's weight is its alpha times its share (the
// high half of the product); the sum of the weighted channels, shifted down
// by 8, is each premultiplied channel, and weighting the alpha lanes by 256
// instead of the alpha makes theirs the coverage. No lane sum reaches 2^16.
__m128i SampleOfFour(__m128i upper, __m128i lower, __m128i upperShare, __m128i lowerShare)
{
    const __m128i upperWeight = _mm_mulhi_epu16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(upper, 0xFF), 0xFF), upperShare);
    const __m128i lowerWeight = _mm_mulhi_epu16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(lower, 0xFF), 0xFF), lowerShare);
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaWeight = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0);
    const __m128i sum = _mm_add_epi16(
        _mm_mullo_epi16(_mm_or_si128(_mm_and_si128(upper, colourLanes), alphaWeight), upperWeight),
        _mm_mullo_epi16(_mm_or_si128(_mm_and_si128(lower, colourLanes), alphaWeight), lowerWeight));
    return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), 8);
}

// The fractions as the scalar sample takes them: the low 16 bits of the
// shifted coordinate with the lowest bit set, so that neither share is 0
// or 65536.
inline uint32_t Fraction(uint32_t shifted)
{
    return (shifted & 0xFFFE) | 1;
}

uint32_t BilinearSampleSse2(const uint32_t* texels, size_t width, uint32_t u, uint32_t v)
{
    const uint32_t us = u - 0x8000u, vs = v - 0x8000u;
    const uint32_t* top = texels + size_t(vs >> 16) * width + (us >> 16);
    const __m128i zero = _mm_setzero_si128();
    const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
    const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + width)), zero);
    // 16-bit lanes: 0x10000 - f is -f, f being 1..65535.
    const __m128i fractions = _mm_cvtsi32_si128(int32_t(Fraction(us) | Fraction(vs) << 16));
    const __m128i fu = _mm_unpacklo_epi64(_mm_shufflelo_epi16(fractions, 0x00), _mm_shufflelo_epi16(fractions, 0x00));
    const __m128i fv = _mm_unpacklo_epi64(_mm_shufflelo_epi16(fractions, 0x55), _mm_shufflelo_epi16(fractions, 0x55));
    const __m128i leftLanes = _mm_set_epi16(0, 0, 0, 0, -1, -1, -1, -1);
    const __m128i across = _mm_sub_epi16(_mm_xor_si128(fu, leftLanes), leftLanes);
    const __m128i sample = SampleOfFour(upper, lower, _mm_mulhi_epu16(across, _mm_sub_epi16(zero, fv)),
                                        _mm_mulhi_epu16(across, fv));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sample, zero)));
}

LARK_RASTER_AVX2 __m256i SampleOfFourAvx2(__m256i upper, __m256i lower, __m256i upperShare, __m256i lowerShare)
{
    const __m256i upperWeight =
        _mm256_mulhi_epu16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(upper, 0xFF), 0xFF), upperShare);
    const __m256i lowerWeight =
        _mm256_mulhi_epu16(_mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lower, 0xFF), 0xFF), lowerShare);
    const __m256i colourLanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFF);
    const __m256i alphaWeight = _mm256_set1_epi64x(int64_t(256) << 48);
    const __m256i sum = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_or_si256(_mm256_and_si256(upper, colourLanes), alphaWeight), upperWeight),
        _mm256_mullo_epi16(_mm256_or_si256(_mm256_and_si256(lower, colourLanes), alphaWeight), lowerWeight));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_srli_si256(sum, 8)), 8);
}

// Two pixels at a time, one in each 128-bit lane; returns how many it did.
// kWhiteOver: out is the destination, each sample drawn as WhiteSampleOver.
// kFlat: dv is 0, every pixel samples the same two rows.
template <bool kWhiteOver, bool kFlat>
LARK_RASTER_AVX2 int32_t BilinearSamplesAvx2(uint32_t* out, int32_t count, const uint32_t* texels, size_t width,
                                              uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
{
    // Each lane's (u, v) as 32-bit words; the shuffles spread a lane's
    // 16-bit fractions of u and of v over its eight 16-bit lanes.
    __m256i coordinates = _mm256_setr_epi32(int32_t(u), int32_t(v), 0, 0, int32_t(u + du), int32_t(v + dv), 0, 0);
    const __m256i step = _mm256_setr_epi32(int32_t(2 * du), int32_t(2 * dv), 0, 0, int32_t(2 * du), int32_t(2 * dv), 0, 0);
    const __m256i spreadU = _mm256_set1_epi16(0x0100);
    const __m256i spreadV = _mm256_set1_epi16(0x0504);
    const __m256i leftHalf = _mm256_setr_epi64x(-1, 0, -1, 0);
    const __m256i zero = _mm256_setzero_si256();
    // Each lane's pixel is its first word.
    const __m256i lanePixels = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    const uint32_t* flatRow = texels + size_t((v - 0x8000u) >> 16) * width;
    const __m256i flatFv = _mm256_shuffle_epi8(
        _mm256_or_si256(_mm256_and_si256(_mm256_sub_epi32(coordinates, _mm256_set1_epi32(0x8000)),
                                         _mm256_set1_epi32(0xFFFE)),
                        _mm256_set1_epi32(1)),
        spreadV);
    int32_t k = 0;
    for (; k + 2 <= count; k += 2, u += 2 * du, v += 2 * dv)
    {
        const uint32_t us0 = u - 0x8000u, vs0 = v - 0x8000u;
        const uint32_t us1 = us0 + du, vs1 = vs0 + dv;
        const uint32_t* top0 = (kFlat ? flatRow : texels + size_t(vs0 >> 16) * width) + (us0 >> 16);
        const uint32_t* top1 = (kFlat ? flatRow : texels + size_t(vs1 >> 16) * width) + (us1 >> 16);
        const __m256i upper = _mm256_unpacklo_epi8(
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top0))),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top1)), 1),
            zero);
        const __m256i lower = _mm256_unpacklo_epi8(
            _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top0 + width))),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top1 + width)), 1),
            zero);
        const __m256i shifted = _mm256_sub_epi32(coordinates, _mm256_set1_epi32(0x8000));
        const __m256i fractions =
            _mm256_or_si256(_mm256_and_si256(shifted, _mm256_set1_epi32(0xFFFE)), _mm256_set1_epi32(1));
        const __m256i fu = _mm256_shuffle_epi8(fractions, spreadU);
        const __m256i fv = kFlat ? flatFv : _mm256_shuffle_epi8(fractions, spreadV);
        const __m256i across = _mm256_sub_epi16(_mm256_xor_si256(fu, leftHalf), leftHalf);
        const __m256i sample = SampleOfFourAvx2(upper, lower, _mm256_mulhi_epu16(across, _mm256_sub_epi16(zero, fv)),
                                                _mm256_mulhi_epu16(across, fv));
        const __m256i packed = _mm256_packus_epi16(sample, zero);
        const __m128i pair = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(packed, lanePixels));
        if (!kWhiteOver)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), pair);
        else
        {
            const uint64_t words = uint64_t(_mm_cvtsi128_si64(pair));
            if (((words >> 24) & 0xFF) > 239 && words >> 56 > 239)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k),
                                 _mm_or_si128(pair, _mm_set1_epi32(int32_t(0xFF000000u))));
            else
            {
                out[k] = WhiteSampleOver(out[k], uint32_t(words));
                out[k + 1] = WhiteSampleOver(out[k + 1], uint32_t(words >> 32));
            }
        }
        coordinates = _mm256_add_epi32(coordinates, step);
    }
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

namespace
{

template <bool kWhiteOver>
void BilinearRun(uint32_t* out, int32_t count, const uint32_t* texels, int32_t width, int32_t u, int32_t v,
                 int32_t du, int32_t dv)
{
    int32_t k = 0;
    uint32_t cu = uint32_t(u), cv = uint32_t(v);
#ifdef LARK_RASTER_WIDE
    if (Enabled())
    {
        k = dv == 0 ? BilinearSamplesAvx2<kWhiteOver, true>(out, count, texels, size_t(width), cu, cv, uint32_t(du), 0)
                    : BilinearSamplesAvx2<kWhiteOver, false>(out, count, texels, size_t(width), cu, cv, uint32_t(du),
                                                             uint32_t(dv));
        cu += uint32_t(k) * uint32_t(du);
        cv += uint32_t(k) * uint32_t(dv);
    }
    for (; k < count; ++k, cu += uint32_t(du), cv += uint32_t(dv))
    {
        const uint32_t sample = BilinearSampleSse2(texels, size_t(width), cu, cv);
        out[k] = kWhiteOver ? WhiteSampleOver(out[k], sample) : sample;
    }
#else
    // The caller has checked that every pixel's block lies inside the
    // texels, so the height is never consulted.
    BilinearTexels scalar;
    scalar.mLookup.mTexels = texels;
    scalar.mWidth = width;
    scalar.mHeight = std::numeric_limits<int32_t>::max();
    for (; k < count; ++k, cu += uint32_t(du), cv += uint32_t(dv))
    {
        const BilinearSample s = scalar.Sample(int32_t(cu), int32_t(cv));
        const uint32_t sample = s.mAlpha << 24 | s.mRed << 16 | s.mGreen << 8 | s.mBlue;
        out[k] = kWhiteOver ? WhiteSampleOver(out[k], sample) : sample;
    }
#endif
}

}

void BilinearSamples(uint32_t* out, int32_t count, const uint32_t* texels, int32_t width, int32_t u, int32_t v,
                     int32_t du, int32_t dv)
{
    BilinearRun<false>(out, count, texels, width, u, v, du, dv);
}

void BilinearWhiteOver(uint32_t* dest, int32_t count, const uint32_t* texels, int32_t width, int32_t u, int32_t v,
                       int32_t du, int32_t dv)
{
    BilinearRun<true>(dest, count, texels, width, u, v, du, dv);
}

}

}
