#pragma once

#include "raster/RasterPixels.h"
#include "raster/RasterSpanWide.h"
#include "raster/TriangleWalk.h"

#include <cstdint>
#include <type_traits>

// Per-pixel stages of the textured variants that write 0xAARRGGBB pixels
// with a real alpha byte. They are templates over the texel source, so
// direct and palette textures share everything after the fetch (the
// sources' interface is told in MappedTexelStages.h).
namespace Lark
{

// A texel (or bilinear sample) after modulation: 8-bit channels, the
// coverage a and whether the pixel is stored opaque.
struct Texel8888Source
{
    uint32_t mRed;
    uint32_t mGreen;
    uint32_t mBlue;
    uint32_t mAlpha;
    bool mOpaque;
};

inline uint32_t TexelRed(uint32_t t)
{
    return (t >> 16) & 0xFF;
}
inline uint32_t TexelGreen(uint32_t t)
{
    return (t >> 8) & 0xFF;
}
inline uint32_t TexelBlue(uint32_t t)
{
    return t & 0xFF;
}

// Normal blending of a nearest texel's source: opaque pixels are stored,
// the others composited with the channels weighted by a.
inline uint32_t PutOrComposite(uint32_t d, const Texel8888Source& s)
{
    if (s.mOpaque)
        return 0xFF000000u | s.mRed << 16 | s.mGreen << 8 | s.mBlue;
    return Composite8888(d, (s.mRed * s.mAlpha) >> 8, (s.mGreen * s.mAlpha) >> 8, (s.mBlue * s.mAlpha) >> 8,
                         s.mAlpha);
}

inline uint32_t AddWeighted(uint32_t d, const Texel8888Source& s)
{
    if (s.mOpaque)
        return Add8888(d, s.mRed, s.mGreen, s.mBlue);
    return Add8888(d, (s.mRed * s.mAlpha) >> 8, (s.mGreen * s.mAlpha) >> 8, (s.mBlue * s.mAlpha) >> 8);
}

// Nearest texels (opaque or alpha-tested) onto 0xAARRGGBB pixels, from
// any nearest texel source (see MappedTexelStages.h for the interface).
template <class Texels, int kColor, int kBlend, int kTexel> struct Nearest8888Stage
{
    using Pixel = uint32_t;
    static constexpr int kColorMode = kColor;
    static constexpr bool kTextured = true;
    static constexpr bool kVertexColor = kColor == ColorVertex;
    static constexpr bool kAdditive = kBlend == BlendAdditive;
    static constexpr bool kAlphaTested = kTexel == TexelAlpha;
    // Unmodulated spans skip their own bounds check when every texel of
    // the triangle lies inside.
    static constexpr bool kTakesRanges = kColor == ColorWhite && !kAdditive;
    // Opaque unmodulated triangles wholly inside the texture copy their
    // rows straight from the texels.
    static constexpr bool kCopiesRows = kTakesRanges && !kAlphaTested;

    const SoftwareTexture& mTexture;
    Texels mTexels;
    uint32_t mColorA, mColorR, mColorG, mColorB;
    bool mWholeInside = false;

    void WholeTriangle(const WalkRangeOf& u, const WalkRangeOf& v)
    {
        mWholeInside = u.Within(0, mTexels.mLimitU) && v.Within(0, mTexels.mLimitV);
    }

    Nearest8888Stage(const SoftwareTexture& texture, const RasterColor& color)
        : mTexture(texture), mColorA(uint32_t(color.mAlpha)), mColorR(uint32_t(color.mRed)),
          mColorG(uint32_t(color.mGreen)), mColorB(uint32_t(color.mBlue))
    {
    }

    bool Begin() { return mTexels.Load(mTexture); }

    // True when every row of the triangle can go through CopyRow: the
    // spans WhiteSpanInside would copy without a check of their own.
    bool CopiesRows(const WalkChannels&) const { return mWholeInside; }

    void CopyRow(Pixel* first, int32_t count, int32_t u, int32_t v, int32_t du, int32_t dv) const
    {
        mTexels.Fetch(first, count, u, v, du, dv, 0xFF000000u);
    }

    void Span(Pixel* first, int32_t count, const WalkChannels& values, const WalkChannels& gradients)
    {
        if (kColor == ColorWhite && !kAdditive && WhiteSpanInside(first, count, values, gradients))
            return;
        // A local copy: the pixel stores cannot alias it.
        const Nearest8888Stage stage = *this;
        ForEachPixel<Nearest8888Stage>(first, count, values, gradients,
                                       [&stage](Pixel* p, const WalkChannels& v)
                                       {
                                           const uint32_t* texel =
                                               stage.mTexels.At(v.mValue[kWalkU], v.mValue[kWalkV]);
                                           uint32_t t = 0;
                                           if (texel != nullptr)
                                               t = *texel;
                                           else if (kAlphaTested)
                                               return;
                                           if (kAlphaTested && t < 0x09000000u)
                                               return;
                                           *p = stage.Combine(*p, t, v);
                                       });
    }

    // A span whose texels all lie inside the texture, drawn unmodulated:
    // opaque texels are copied, alpha-tested ones fetched a block at a time
    // and drawn by the wide row loop. False (nothing drawn) for other spans.
    bool WhiteSpanInside(Pixel* first, int32_t count, const WalkChannels& values,
                         const WalkChannels& gradients) const
    {
        int32_t u = values.mValue[kWalkU], v = values.mValue[kWalkV];
        const int32_t du = gradients.mValue[kWalkU], dv = gradients.mValue[kWalkV];
        if (!mWholeInside && !mTexels.Inside(u, v, du, dv, count))
            return false;
        if (!kAlphaTested)
        {
            mTexels.Fetch(first, count, u, v, du, dv, 0xFF000000u);
            return true;
        }
        constexpr int32_t kBlock = 64;
        uint32_t block[kBlock];
        for (int32_t done = 0; done < count; done += kBlock)
        {
            const int32_t n = count - done < kBlock ? count - done : kBlock;
            mTexels.Fetch(block, n, u, v, du, dv, 0);
            RasterSpanWide::WhiteTexelsOver(first + done, block, n);
            // 32-bit steps, wrapping as the walk's do.
            u = int32_t(uint32_t(u) + uint32_t(n) * uint32_t(du));
            v = int32_t(uint32_t(v) + uint32_t(n) * uint32_t(dv));
        }
        return true;
    }

    uint32_t Combine(uint32_t d, uint32_t t, const WalkChannels& v) const
    {
        if (kColor == ColorWhite)
            return CombineWhite(d, t);
        const Texel8888Source s = Modulate(t, v);
        return kAdditive ? AddWeighted(d, s) : PutOrComposite(d, s);
    }

    // The texel itself; alpha-tested texels are opaque from alpha 240.
    static uint32_t CombineWhite(uint32_t d, uint32_t t)
    {
        if (!kAdditive)
            return kAlphaTested ? WhiteTexelOver(d, t) : t | 0xFF000000u;
        const bool opaque = !kAlphaTested || t > 0xEFFFFFFFu;
        if (opaque)
            return Add8888(d, TexelRed(t), TexelGreen(t), TexelBlue(t));
        const uint32_t a = t >> 24;
        return Add8888(d, (a * TexelRed(t)) >> 8, (a * TexelGreen(t)) >> 8, (a * TexelBlue(t)) >> 8);
    }

    // Texel times the drawing colour or the vertex colour; the weight
    // b = alpha x (255, or the texel's alpha) is opaque above 0xEFFF.
    Texel8888Source Modulate(uint32_t t, const WalkChannels& v) const
    {
        uint32_t kr = mColorR, kg = mColorG, kb = mColorB, ka = mColorA;
        if (kColor == ColorVertex)
        {
            kr = ChannelPart(v.mValue[kWalkR]);
            kg = ChannelPart(v.mValue[kWalkG]);
            kb = ChannelPart(v.mValue[kWalkB]);
            ka = ChannelPart(v.mValue[kWalkA]);
        }
        const uint32_t s[3] = {((TexelRed(t) * kr) >> 8) & 0xFF, ((TexelGreen(t) * kg) >> 8) & 0xFF,
                               ((TexelBlue(t) * kb) >> 8) & 0xFF};
        if (kColor == ColorVertex && !kAlphaTested)
            return {s[0], s[1], s[2], (ka * 255) >> 8, v.mValue[kWalkA] > 0x00F0FFFF};
        const uint32_t b = (kAlphaTested ? t >> 24 : 255) * ka;
        return {s[0], s[1], s[2], b >> 8, b > 0xEFFF};
    }
};

// Bilinear samples onto 0xAARRGGBB pixels; the sample arrives premultiplied
// by its coverage, which is skipped at 8 or less.
template <class Texels, int kColor, int kBlend> struct Linear8888Stage
{
    using Pixel = uint32_t;
    static constexpr int kColorMode = kColor;
    static constexpr bool kTextured = true;
    static constexpr bool kVertexColor = kColor == ColorVertex;
    static constexpr bool kAdditive = kBlend == BlendAdditive;

    const SoftwareTexture& mTexture;
    Texels mTexels;
    uint32_t mColorA, mColorR, mColorG, mColorB;

    Linear8888Stage(const SoftwareTexture& texture, const RasterColor& color)
        : mTexture(texture), mColorA(uint32_t(color.mAlpha)), mColorR(uint32_t(color.mRed)),
          mColorG(uint32_t(color.mGreen)), mColorB(uint32_t(color.mBlue))
    {
    }

    bool Begin() { return mTexels.Load(mTexture); }

    void Span(Pixel* first, int32_t count, const WalkChannels& values, const WalkChannels& gradients)
    {
        if (Texels::kWideSamples)
        {
            const int32_t u = values.mValue[kWalkU], v = values.mValue[kWalkV];
            const int32_t du = gradients.mValue[kWalkU], dv = gradients.mValue[kWalkV];
            if (mTexels.BlocksInside(u, v, du, dv, count))
            {
                WideSpan(first, count, values, gradients);
                return;
            }
            // Spans that start or end at the texture's edges: the middle
            // stretch (checked again) by the wide loop, the ends one by one.
            int32_t inFirst = 0, inEnd = 0;
            if (count >= 8)
                mTexels.BlockStretch(u, v, du, dv, count, inFirst, inEnd);
            const WalkChannels middle = StepValues<Linear8888Stage>(values, gradients, inFirst);
            if (inEnd - inFirst >= 4 &&
                mTexels.BlocksInside(middle.mValue[kWalkU], middle.mValue[kWalkV], du, dv, inEnd - inFirst))
            {
                SampledSpan(first, inFirst, values, gradients);
                WideSpan(first + inFirst, inEnd - inFirst, middle, gradients);
                SampledSpan(first + inEnd, count - inEnd, StepValues<Linear8888Stage>(values, gradients, inEnd),
                            gradients);
                return;
            }
        }
        SampledSpan(first, count, values, gradients);
    }

    // Pixels sampled one by one, clamped at the texture's edges.
    void SampledSpan(Pixel* first, int32_t count, const WalkChannels& values, const WalkChannels& gradients) const
    {
        // A local copy: the pixel stores cannot alias it.
        const Linear8888Stage stage = *this;
        ForEachPixel<Linear8888Stage>(first, count, values, gradients,
                                      [&stage](Pixel* p, const WalkChannels& v)
                                      {
                                          stage.Draw(p, stage.mTexels.Sample(v.mValue[kWalkU], v.mValue[kWalkV]), v);
                                      });
    }

    // A span whose samples need no clamping: the wide row loop samples a
    // block of pixels at a time.
    void WideSpan(Pixel* first, int32_t count, WalkChannels values, const WalkChannels& gradients) const
    {
        if (kColor == ColorWhite && !kAdditive)
        {
            mTexels.WideWhiteOver(first, count, values.mValue[kWalkU], values.mValue[kWalkV],
                                  gradients.mValue[kWalkU], gradients.mValue[kWalkV]);
            return;
        }
        constexpr int32_t kBlock = 64;
        uint32_t block[kBlock];
        for (int32_t done = 0; done < count; done += kBlock)
        {
            const int32_t n = count - done < kBlock ? count - done : kBlock;
            mTexels.WideSamples(block, n, values.mValue[kWalkU], values.mValue[kWalkV], gradients.mValue[kWalkU],
                                gradients.mValue[kWalkV]);
            const uint32_t* sample = block;
            ForEachPixel<Linear8888Stage>(first + done, n, values, gradients,
                                          [this, &sample](Pixel* p, const WalkChannels& v)
                                          {
                                              const uint32_t word = *sample++;
                                              Draw(p, {word >> 24, TexelRed(word), TexelGreen(word), TexelBlue(word)},
                                                   v);
                                          });
            values = StepValues<Linear8888Stage>(values, gradients, n);
        }
    }

    void Draw(Pixel* p, const BilinearSample& sample, const WalkChannels& v) const
    {
        // The skip is a choice, not a branch: samples of low coverage come
        // and go with the texture's alpha, and rewriting a pixel with its
        // own value leaves it as it is.
        const Texel8888Source s = Modulate(sample, v);
        const uint32_t d = *p;
        uint32_t out;
        if (kAdditive)
            out = Add8888(d, s.mRed, s.mGreen, s.mBlue);
        else if (s.mOpaque)
            out = 0xFF000000u | s.mRed << 16 | s.mGreen << 8 | s.mBlue;
        else
            out = Composite8888(d, s.mRed, s.mGreen, s.mBlue, s.mAlpha);
        *p = sample.mAlpha <= 8 ? d : out;
    }

    // Channels scaled by the colour channel, then by the colour's alpha;
    // k = alpha x coverage is opaque above 0xEFFF.
    Texel8888Source Modulate(const BilinearSample& sample, const WalkChannels& v) const
    {
        if (kColor == ColorWhite)
            return {sample.mRed, sample.mGreen, sample.mBlue, sample.mAlpha, sample.mAlpha > 239};
        uint32_t kr = mColorR, kg = mColorG, kb = mColorB, ka = mColorA;
        if (kColor == ColorVertex)
        {
            kr = ChannelPart(v.mValue[kWalkR]);
            kg = ChannelPart(v.mValue[kWalkG]);
            kb = ChannelPart(v.mValue[kWalkB]);
            ka = ChannelPart(v.mValue[kWalkA]);
        }
        auto scale = [ka](uint32_t p, uint32_t k) { return ((((p * k) >> 8) & 0xFF) * ka) >> 8; };
        const uint32_t k = ka * sample.mAlpha;
        return {scale(sample.mRed, kr), scale(sample.mGreen, kg), scale(sample.mBlue, kb), k >> 8,
                k > 0xEFFF};
    }
};

// The table entries of one texture kind into 0xAARRGGBB destinations:
// Of<index>::Get() is the entry at index, its stage drawing from Nearest or
// Linear texels.
template <class Nearest, class Linear> struct Texel8888Variants
{
    template <int kIndex> struct Of
    {
        static constexpr RasterVariantKey kKey = SoftwareTriangleKey(kIndex);
        using Stage = typename std::conditional<
            kKey.mTexelMode == TexelLinear, Linear8888Stage<Linear, kKey.mColorMode, kKey.mBlend>,
            Nearest8888Stage<Nearest, kKey.mColorMode, kKey.mBlend, kKey.mTexelMode>>::type;

        static SoftwareTriangleVariant Get() { return &RunSoftwareTriangleVariant<Stage>; }
    };
};

}
