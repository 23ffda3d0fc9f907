/*
 * Builds the untextured triangle variants, whose stages fill each row's covered pixels with white,
 * the drawing colour or an interpolated vertex colour, either replacing or adding to the
 * destination. The destination is either 8888 pixels or a mapped layout that Begin loads.
 * ConstantSource and VertexSource turn a colour into a ModulatedSource, and Write picks Write8888,
 * WhiteMapped or WriteMapped by destination and colour mode. UntexturedVariant maps a key index to
 * RunSoftwareTriangleVariant with the matching stage, and FillUntexturedVariants stores those
 * entries in the table.
 */
#include "raster/SoftwareTriangleVariants.h"

#include "raster/MappedPixels.h"
#include "raster/RasterPixels.h"
#include "raster/TriangleWalk.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace Lark
{

namespace
{

// White, or the drawing colour scaled by 255/256: opaque from alpha 241.
inline ModulatedSource ConstantSource(int colorMode, const RasterColor& color)
{
    if (colorMode == ColorWhite)
        return {255, 255, 255, 255, true};
    // Example: alpha 241 gives b = 61455, above 0xEFFF, so opaque; 240 gives 61200, so not; alpha
    // 255 scales to 254.
    const uint32_t b = 255 * uint32_t(color.mAlpha);
    return {(255 * uint32_t(color.mRed)) >> 8, (255 * uint32_t(color.mGreen)) >> 8,
            (255 * uint32_t(color.mBlue)) >> 8, b >> 8, b > 0xEFFF};
}

// An interpolated vertex colour (already times the drawing colour).
inline ModulatedSource VertexSource(const WalkChannels& v)
{
    // The alpha here is 16.16, so the cut is 0x00F10000 (241.0) and up, the same threshold as
    // ConstantSource.
    const int32_t alpha = v.mValue[kWalkA];
    return {(ChannelPart(v.mValue[kWalkR]) * 255) >> 8, (ChannelPart(v.mValue[kWalkG]) * 255) >> 8,
            (ChannelPart(v.mValue[kWalkB]) * 255) >> 8, (ChannelPart(alpha) * 255) >> 8, alpha > 0x00F0FFFF};
}

inline uint32_t Write8888(uint32_t d, const ModulatedSource& s, bool additive)
{
    if (additive)
    {
        // Opaque additive adds the channels unscaled; otherwise each channel is first multiplied
        // by alpha and shifted down by 8.
        if (s.mOpaque)
            return Add8888(d, s.mRed, s.mGreen, s.mBlue);
        return Add8888(d, (s.mRed * s.mAlpha) >> 8, (s.mGreen * s.mAlpha) >> 8, (s.mBlue * s.mAlpha) >> 8);
    }
    // An opaque replace ignores d and writes alpha 0xFF, which lets Span build one word and repeat
    // it.
    if (s.mOpaque)
        return 0xFF000000u | s.mRed << 16 | s.mGreen << 8 | s.mBlue;
    return Composite8888(d, (s.mRed * s.mAlpha) >> 8, (s.mGreen * s.mAlpha) >> 8, (s.mBlue * s.mAlpha) >> 8,
                         s.mAlpha);
}

// White (every channel at its maximum) into a mapped pixel.
inline uint32_t WhiteMapped(const MappedFormat& f, uint32_t d, bool additive)
{
    if (!additive)
        return f.mRed.mMask | f.mGreen.mMask | f.mBlue.mMask;
    // The additive case adds each channel's full value, for example 31 for a 5-bit channel; the
    // replace case above ignores d.
    auto top = [](const MappedChannel& c) { return (uint32_t(1) << c.mBits) - 1; };
    return f.mRed.Add(d, top(f.mRed)) | f.mGreen.Add(d, top(f.mGreen)) | f.mBlue.Add(d, top(f.mBlue));
}

template <int kDest, int kColor, int kBlend> struct UntexturedStage
{
    using Pixel = typename std::conditional<kDest == Dest16, uint16_t, uint32_t>::type;
    static constexpr int kColorMode = kColor;
    static constexpr bool kTextured = false;
    static constexpr bool kVertexColor = kColor == ColorVertex;
    static constexpr bool kAdditive = kBlend == BlendAdditive;

    ModulatedSource mSource;
    MappedFormat mFormat{};

    UntexturedStage(const SoftwareTexture&, const RasterColor& color) : mSource(ConstantSource(kColor, color))
    {
    }

    // 8888 needs no layout; other destinations draw nothing for the triangle when mFormat.Load
    // fails.
    bool Begin() { return kDest == Dest8888 || mFormat.Load(); }

    void Span(Pixel* first, int32_t count, const WalkChannels& values, const WalkChannels& gradients)
    {
        // White replacing 8888 pixels is every byte 0xFF: alpha and all three channels at 255.
        if (kDest == Dest8888 && kColor == ColorWhite && !kAdditive)
        {
            std::memset(first, 0xFF, size_t(count) * sizeof(Pixel));
            return;
        }
        // A constant, opaque replace gives every pixel the same word, computed once from a zero
        // destination.
        if (kColor != ColorVertex && mSource.mOpaque && !kAdditive)
        {
            const Pixel word = Pixel(kDest == Dest8888 ? Write8888(0, mSource, false) : Write(0, mSource));
            std::fill(first, first + count, word);
            return;
        }
        // A local copy: the pixel stores cannot alias it, so the colour and
        // layout stay in registers.
        const UntexturedStage stage = *this;
        // Without vertex colour the stepped channel range is empty, so ForEachPixel only advances
        // the pixel pointer.
        ForEachPixel<UntexturedStage>(first, count, values, gradients,
                                      [&stage](Pixel* p, const WalkChannels& v)
                                      {
                                          if (kColor == ColorVertex)
                                              *p = Pixel(stage.Write(*p, VertexSource(v)));
                                          else
                                              *p = Pixel(stage.Write(*p, stage.mSource));
                                      });
    }

    uint32_t Write(uint32_t d, const ModulatedSource& s) const
    {
        if (kDest == Dest8888)
            return Write8888(d, s, kAdditive);
        if (kColor == ColorWhite)
            return WhiteMapped(mFormat, d, kAdditive);
        return WriteMapped(mFormat, d, s, kAdditive);
    }
};

template <int kIndex> struct UntexturedVariant
{
    static constexpr RasterVariantKey kKey = SoftwareTriangleKey(kIndex);
    static SoftwareTriangleVariant Get()
    {
        // kKey is constexpr, so its fields choose the stage's template arguments at compile time.
        return &RunSoftwareTriangleVariant<UntexturedStage<kKey.mDestFormat, kKey.mColorMode, kKey.mBlend>>;
    }
};

}

void FillUntexturedVariants(SoftwareTriangleVariant* table)
{
    // Instantiates UntexturedVariant for each index of an 18-long sequence through
    // FillVariantBlock.
    FillVariantBlock<0, UntexturedVariant>(table, std::make_index_sequence<18>{});
}

}
