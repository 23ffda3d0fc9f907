#pragma once

#include "raster/MappedPixels.h"
#include "raster/RasterPixels.h"
#include "raster/TriangleWalk.h"

#include <cstdint>
#include <type_traits>

// Per-pixel stages of the textured variants that write destinations in the
// display's channel layout (32-bit mapped and 16-bit pixels). They are
// templates over the texel source, so direct and palette textures share
// everything after the fetch:
//   nearest source:  bool Load(const SoftwareTexture&);
//                    const uint32_t* At(int32_t u, int32_t v) const;
//                    the 0xAARRGGBB texel at (u, v), null outside;
//   bilinear source: bool Load(const SoftwareTexture&);
//                    BilinearSample Sample(int32_t u, int32_t v) const.
// Load returning false (a texture without texels) draws nothing.
namespace Lark
{

template <int kDest> using MappedPixel = typename std::conditional<kDest == Dest16, uint16_t, uint32_t>::type;

// Modulation factors 0..255: alpha, red, green, blue.
struct ColorFactors
{
    uint32_t mA;
    uint32_t mR;
    uint32_t mG;
    uint32_t mB;
};

inline ColorFactors DrawingColorFactors(const RasterColor& color)
{
    return {uint32_t(color.mAlpha), uint32_t(color.mRed), uint32_t(color.mGreen), uint32_t(color.mBlue)};
}

// The drawing colour, or the pixel's interpolated vertex colour (already
// times the drawing colour), its channels clamped to 0..255.
template <int kColor> inline ColorFactors PixelColorFactors(const ColorFactors& color, const WalkChannels& v)
{
    if (kColor != ColorVertex)
        return color;
    return {ChannelPart(v.mValue[kWalkA]), ChannelPart(v.mValue[kWalkR]), ChannelPart(v.mValue[kWalkG]),
            ChannelPart(v.mValue[kWalkB])};
}

// What the mapped stages share: the texels, the display's layout and the
// drawing colour, and the span that takes the constant 8-8-8 layout when
// the display has it. Stage supplies SpanIn for a layout.
template <class Stage, class Texels, int kDest, int kColor, int kBlend> struct MappedStageBase
{
    using Pixel = MappedPixel<kDest>;
    static constexpr int kColorMode = kColor;
    static constexpr bool kTextured = true;
    static constexpr bool kVertexColor = kColor == ColorVertex;
    static constexpr bool kAdditive = kBlend == BlendAdditive;

    const SoftwareTexture& mTexture;
    Texels mTexels;
    MappedFormat mFormat{};
    ColorFactors mColor;

    MappedStageBase(const SoftwareTexture& texture, const RasterColor& color)
        : mTexture(texture), mColor(DrawingColorFactors(color))
    {
    }

    bool Begin() { return mTexels.Load(mTexture) && mFormat.Load(); }

    void Span(Pixel* first, int32_t count, const WalkChannels& values, const WalkChannels& gradients)
    {
        const Stage& stage = static_cast<const Stage&>(*this);
        if constexpr (kDest == DestMapped32)
            if (mFormat.Is888())
                return stage.SpanIn(mFormat.As888(), first, count, values, gradients);
        stage.SpanIn(mFormat, first, count, values, gradients);
    }
};

// The nearest texel (opaque, or alpha-tested and weighed by its alpha),
// modulated, reduced to the display's fields and put, mixed or added.
template <class Texels, int kDest, int kColor, int kBlend, int kTexel>
struct MappedNearestStage : MappedStageBase<MappedNearestStage<Texels, kDest, kColor, kBlend, kTexel>, Texels,
                                            kDest, kColor, kBlend>
{
    using Base = MappedStageBase<MappedNearestStage, Texels, kDest, kColor, kBlend>;
    using Base::Base;
    using Base::kAdditive;
    using typename Base::Pixel;
    static constexpr bool kAlphaTested = kTexel == TexelAlpha;

    template <class Format>
    void SpanIn(const Format& format, Pixel* first, int32_t count, const WalkChannels& values,
                const WalkChannels& gradients) const
    {
        // Local copies: the pixel stores cannot alias them.
        const Format f = format;
        const MappedNearestStage stage = *this;
        ForEachPixel<MappedNearestStage>(first, count, values, gradients,
                                         [&stage, &f](Pixel* p, const WalkChannels& v)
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
                                             *p = Pixel(WriteMapped(f, *p, stage.Modulate(t, v), kAdditive));
                                         });
    }

    // Channels times the factors (255 makes 255 into 254); the weight
    // b = alpha x (255, or the texel's alpha) is opaque above 0xEFFF. White
    // weighs by the texel's alpha itself, opaque from 240.
    ModulatedSource Modulate(uint32_t t, const WalkChannels& v) const
    {
        const uint32_t tA = t >> 24, tR = (t >> 16) & 0xFF, tG = (t >> 8) & 0xFF, tB = t & 0xFF;
        if (kColor == ColorWhite)
            return {tR, tG, tB, tA, !kAlphaTested || t > 0xEFFFFFFFu};
        const ColorFactors k = PixelColorFactors<kColor>(this->mColor, v);
        const uint32_t b = (kAlphaTested ? tA : 255) * k.mA;
        return {((tR * k.mR) >> 8) & 0xFF, ((tG * k.mG) >> 8) & 0xFF, ((tB * k.mB) >> 8) & 0xFF, b >> 8,
                b > 0xEFFF};
    }
};

// A bilinear sample (premultiplied by its coverage), skipped at coverage 8
// or less, modulated, reduced and stored opaque, laid over the destination
// or added.
template <class Texels, int kDest, int kColor, int kBlend>
struct MappedLinearStage
    : MappedStageBase<MappedLinearStage<Texels, kDest, kColor, kBlend>, Texels, kDest, kColor, kBlend>
{
    using Base = MappedStageBase<MappedLinearStage, Texels, kDest, kColor, kBlend>;
    using Base::Base;
    using Base::kAdditive;
    using typename Base::Pixel;

    template <class Format>
    void SpanIn(const Format& format, Pixel* first, int32_t count, const WalkChannels& values,
                const WalkChannels& gradients) const
    {
        // Local copies: the pixel stores cannot alias them.
        const Format f = format;
        const MappedLinearStage stage = *this;
        ForEachPixel<MappedLinearStage>(first, count, values, gradients,
                                        [&stage, &f](Pixel* p, const WalkChannels& v)
                                        {
                                            const BilinearSample sample =
                                                stage.mTexels.Sample(v.mValue[kWalkU], v.mValue[kWalkV]);
                                            // The skip is a choice, not a branch: rewriting a pixel
                                            // with its own value leaves it as it is.
                                            const uint32_t d = *p;
                                            const uint32_t out = stage.Combine(f, d, sample, v);
                                            *p = Pixel(sample.mAlpha <= 8 ? d : out);
                                        });
    }

    // White: opaque above coverage 239, else the destination keeps
    // 256 - coverage. Coloured: each channel scaled by its factor, then by
    // the alpha factor; k = alpha x coverage is opaque above 0xEFFF, else
    // the destination keeps 256 - (k >> 8).
    template <class Format>
    uint32_t Combine(const Format& f, uint32_t d, const BilinearSample& s, const WalkChannels& v) const
    {
        if (kColor == ColorWhite)
            return WritePremultipliedMapped(f, d, s.mRed, s.mGreen, s.mBlue, s.mAlpha > 239, 256 - s.mAlpha,
                                            kAdditive);
        const ColorFactors k = PixelColorFactors<kColor>(this->mColor, v);
        auto scale = [&k](uint32_t channel, uint32_t factor)
        {
            const uint32_t tinted = ((channel * factor) >> 8) & 0xFF;
            return ((tinted * k.mA) >> 8) & 0xFF;
        };
        const uint32_t weight = k.mA * s.mAlpha;
        return WritePremultipliedMapped(f, d, scale(s.mRed, k.mR), scale(s.mGreen, k.mG),
                                        scale(s.mBlue, k.mB), weight > 0xEFFF, 256 - (weight >> 8),
                                        kAdditive);
    }
};

// The table entries of one texture kind into the mapped and 16-bit
// destinations: Of<index>::Get() is the entry at index, its stage drawing
// from Nearest or Linear texels.
template <class Nearest, class Linear> struct MappedTexelVariants
{
    template <int kIndex> struct Of
    {
        static constexpr RasterVariantKey kKey = SoftwareTriangleKey(kIndex);
        using Stage = typename std::conditional<
            kKey.mTexelMode == TexelLinear,
            MappedLinearStage<Linear, kKey.mDestFormat, kKey.mColorMode, kKey.mBlend>,
            MappedNearestStage<Nearest, kKey.mDestFormat, kKey.mColorMode, kKey.mBlend,
                               kKey.mTexelMode>>::type;

        static SoftwareTriangleVariant Get() { return &RunSoftwareTriangleVariant<Stage>; }
    };
};

}
