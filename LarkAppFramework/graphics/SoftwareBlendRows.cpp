#include "graphics/SoftwareBlendRows.h"

#include "graphics/SoftwareBlend.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Lark
{

namespace SoftwareBlendRows
{

using namespace SoftwareBlend;

namespace
{

// Split form with weight as and alpha 255: what the general formula gives
// whenever either alpha is 255 (A' is then 255 and w is As).
inline uint32_t OverOpaque(uint32_t d, uint32_t s, uint32_t as)
{
    return 0xFF000000u | SplitForm(d, s, as, 0xFF0000) | SplitForm(d, s, as, 0xFF00) | SplitForm(d, s, as, 0xFF);
}

inline uint32_t WhitePixel(uint32_t d, uint32_t s, bool overOpaque)
{
    const uint32_t as = s >> 24;
    if (as == 0)
        return d;
    if (d >> 24 == 255)
        return overOpaque && as == 255 ? s : OverOpaque(d, s, as);
    if (as == 255)
        return OverOpaque(d, s, 255);
    return Blend<SplitForm>(d, s, as);
}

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

// Two pixels' channels in 16-bit lanes, blended with weight w (per lane):
// (d x (256 - w) + s x w) >> 8 for red and green (the split form equals the
// sum form there), the two terms floored apart for blue.
inline __m128i SplitChannels(__m128i d, __m128i s, __m128i w)
{
    const __m128i blue = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i t1 = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), w));
    const __m128i t2 = _mm_mullo_epi16(s, w);
    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(t1, t2), 8);
    const __m128i split = _mm_add_epi16(_mm_srli_epi16(t1, 8), _mm_srli_epi16(t2, 8));
    return Select(blue, split, sum);
}

// OverOpaque of four pixels.
inline __m128i OverOpaque4(__m128i d, __m128i s)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    const __m128i lo = SplitChannels(_mm_unpacklo_epi8(d, zero), slo, BroadcastAlpha(slo));
    const __m128i hi = SplitChannels(_mm_unpackhi_epi8(d, zero), shi, BroadcastAlpha(shi));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int32_t(0xFF000000u)));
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

// The loop made once for each value of overOpaque, so that the general
// path carries no test of the destination's alpha it does not need.
template <bool overOpaque> void BlendWhiteRow(uint32_t* dest, const uint32_t* source, int32_t count)
{
    int32_t i = 0;
#ifdef __SSE2__
    for (; i + 4 <= count; i += 4)
    {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if (_mm_movemask_epi8(AlphaIs(s, 255)) == 0xFFFF)
        {
            __m128i result = OpaqueSourceOver4(d, s);
            if (overOpaque)
            {
                const __m128i destOpaque = AlphaIs(d, 255);
                result = _mm_movemask_epi8(destOpaque) == 0xFFFF ? s : Select(destOpaque, s, result);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), result);
            continue;
        }
        const __m128i sourceOpaque = AlphaIs(s, 255), destOpaque = AlphaIs(d, 255);
        if (_mm_movemask_epi8(destOpaque) == 0xFFFF)
        {
            // Over opaque pixels the weight-As split form leaves a pixel of
            // alpha 0 as it is: only the copies need choosing.
            __m128i result = OverOpaque4(d, s);
            if (overOpaque)
                result = Select(sourceOpaque, s, result);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), result);
            continue;
        }
        const __m128i skip = AlphaIs(s, 0);
        const __m128i copy = overOpaque ? _mm_and_si128(sourceOpaque, destOpaque) : _mm_setzero_si128();
        const int copyMask = _mm_movemask_epi8(copy), skipMask = _mm_movemask_epi8(skip);
        if (skipMask == 0xFFFF)
            continue;
        __m128i result = copyMask == 0xFFFF ? s : Select(skip, d, Select(copy, s, OverOpaque4(d, s)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), result);
        // Both alphas translucent: A' and w need a division.
        const int hard = ~_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(skip, sourceOpaque), destOpaque)) & 0xFFFF;
        if (hard == 0)
            continue;
        alignas(16) uint32_t old[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(old), d);
        for (int k = 0; k < 4; ++k)
            if (hard & (1 << (4 * k)))
                dest[i + k] = Blend<SplitForm>(old[k], source[i + k], source[i + k] >> 24);
    }
#endif
    for (; i < count; ++i)
        dest[i] = WhitePixel(dest[i], source[i], overOpaque);
}

void BlendWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool overOpaque)
{
    if (overOpaque)
        BlendWhiteRow<true>(dest, source, count);
    else
        BlendWhiteRow<false>(dest, source, count);
}

void CopyOverOpaque(uint32_t* dest, const uint32_t* source, int32_t count)
{
    uint32_t all = 0xFFFFFFFFu;
    for (int32_t i = 0; i < count; ++i)
        all &= dest[i];
    if (all >> 24 == 255)
        std::memcpy(dest, source, size_t(count) * sizeof(uint32_t));
    else
        BlendWhite(dest, source, count, true);
}

void AddWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool translucent)
{
    int32_t i = 0;
#ifdef __SSE2__
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4)
    {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        if (translucent)
        {
            const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(slo, BroadcastAlpha(slo)), 8);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(shi, BroadcastAlpha(shi)), 8);
            s = _mm_packus_epi16(lo, hi);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_adds_epu8(d, _mm_and_si128(s, colour)));
    }
#endif
    for (; i < count; ++i)
        dest[i] = AddPixel(dest[i], source[i], translucent);
}

void FillBlend(uint32_t* dest, int32_t count, uint32_t color, uint32_t as)
{
    int32_t i = 0;
#ifdef __SSE2__
    // Over an opaque pixel A' is 255 and w is As: every channel is
    // (d x (256 - As) + s x As) >> 8.
    const __m128i zero = _mm_setzero_si128();
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(color)), zero);
    const __m128i sw = _mm_mullo_epi16(c, _mm_set1_epi16(int16_t(as)));
    const __m128i k = _mm_set1_epi16(int16_t(256 - as));
    const __m128i opaqueAlpha = _mm_set1_epi32(int32_t(0xFF000000u));
    for (; i + 4 <= count; i += 4)
    {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), k), sw), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), k), sw), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaqueAlpha));
        const int hard = ~_mm_movemask_epi8(AlphaIs(d, 255)) & 0xFFFF;
        if (hard == 0)
            continue;
        alignas(16) uint32_t old[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(old), d);
        for (int j = 0; j < 4; ++j)
            if (hard & (1 << (4 * j)))
                dest[i + j] = Blend<SumForm>(old[j], color, as);
    }
#endif
    for (; i < count; ++i)
        dest[i] = Blend<SumForm>(dest[i], color, as);
}

}

}
