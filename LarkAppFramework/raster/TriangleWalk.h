#pragma once

#include "raster/RasterFixed.h"
#include "raster/RasterTypes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The scan conversion that every span-filling variant runs: vertex order,
// covered rows and columns, the long and short edges in 16.16, and the
// interpolation of u, v and the vertex colours. A variant is this walk with
// its per-pixel stage inline.
//
// A stage supplies:
//   using Pixel = uint32_t or uint16_t;          the destination pixel
//   static constexpr bool kTextured;             interpolates u and v
//   static constexpr bool kVertexColor;          interpolates a, r, g and b
//   Stage(const SoftwareTexture&, const RasterColor&);
//   bool Begin();                                once the triangle covers a row;
//                                                false draws nothing
//   void Span(Pixel* first, int32_t count, WalkChannels values,
//             const WalkChannels& gradients);    one row's covered pixels
namespace Lark
{

// Interpolated values of a pixel: u, v (16.16 texels) and a, r, g, b (16.16
// colour channels, already multiplied by the drawing colour).
enum WalkChannel
{
    kWalkU = 0,
    kWalkV = 1,
    kWalkA = 2,
    kWalkR = 3,
    kWalkG = 4,
    kWalkB = 5,
    kWalkChannelCount = 6,
};

struct WalkChannels
{
    int32_t mValue[kWalkChannelCount];
};

template <class Stage> struct WalkRange
{
    static constexpr int kFirst = Stage::kTextured ? kWalkU : kWalkA;
    static constexpr int kLast = Stage::kVertexColor ? kWalkChannelCount : kWalkA;
};

// Runs fn(pixel, values) for count pixels from first, the values stepping by
// their gradients (wrapping 32-bit additions).
template <class Stage, class Pixel, class Fn>
inline void ForEachPixel(Pixel* first, int32_t count, WalkChannels values, const WalkChannels& gradients,
                         Fn fn)
{
    constexpr int kFirst = WalkRange<Stage>::kFirst;
    constexpr int kLast = WalkRange<Stage>::kLast;
    for (int32_t k = 0; k < count; ++k)
    {
        fn(first + k, values);
        for (int i = kFirst; i < kLast; ++i)
            values.mValue[i] = int32_t(uint32_t(values.mValue[i]) + uint32_t(gradients.mValue[i]));
    }
}

// The values of the pixel n steps on: ForEachPixel's values after n
// pixels.
template <class Stage> inline WalkChannels StepValues(WalkChannels values, const WalkChannels& gradients, int32_t n)
{
    for (int i = WalkRange<Stage>::kFirst; i < WalkRange<Stage>::kLast; ++i)
        values.mValue[i] = int32_t(uint32_t(values.mValue[i]) + uint32_t(n) * uint32_t(gradients.mValue[i]));
    return values;
}

// A channel's least and greatest value over every pixel that a triangle's
// spans can cover; unknown where the walk's 32-bit distances could wrap.
struct WalkRangeOf
{
    bool mKnown;
    int64_t mLeast;
    int64_t mGreatest;

    // True when every value lies in [low, high).
    bool Within(int64_t low, int64_t high) const { return mKnown && mLeast >= low && mGreatest < high; }
};

namespace walk_detail
{

// Stages with kTakesRanges true are handed the ranges of u and v over the
// whole triangle before its first row: WholeTriangle(u, v).
template <class Stage, class = void> struct TakesRanges : std::false_type
{
};
template <class Stage>
struct TakesRanges<Stage, std::void_t<decltype(Stage::kTakesRanges)>> : std::bool_constant<Stage::kTakesRanges>
{
};

// Stages with kCopiesRows true may take a whole triangle's rows through
// CopiesRows(gradients) (once, after WholeTriangle) and CopyRow(first,
// count, u, v, du, dv): a row whose pixels need nothing but u and v at its
// first pixel and their gradients.
template <class Stage, class = void> struct CopiesRows : std::false_type
{
};
template <class Stage>
struct CopiesRows<Stage, std::void_t<decltype(Stage::kCopiesRows)>> : std::bool_constant<Stage::kCopiesRows>
{
};

// The value of pixel column x on row r (counted from the first row) is
//   L0 + r ls + floor(((x << 16) - X0 - r sx) g / 65536)
// (L0, ls: the channel on the long edge at the first row and its step a
// row; X0, sx: the long edge's x there and its slope; g: the gradient along
// x), modulo 2^32, as long as the 32-bit distance from the long edge does
// not wrap. Inside the floor it is affine, so over the rows and the
// bounding columns its extremes lie at the four corners.
inline WalkRangeOf ChannelRange(int64_t l0, int32_t ls, int32_t g, int64_t x0, int64_t sx, int32_t lastRow,
                                int32_t firstColumn, int32_t lastColumn)
{
    constexpr int64_t kSafe = (int64_t(1) << 31) - 65536;
    WalkRangeOf range{true, INT64_MAX, INT64_MIN};
    const int64_t rows[2] = {0, lastRow};
    const int64_t columns[2] = {int64_t(firstColumn) << 16, int64_t(lastColumn) << 16};
    for (const int64_t r : rows)
    {
        const int64_t edge = x0 + r * sx;
        const int64_t onEdge = l0 + r * ls;
        for (const int64_t x : columns)
        {
            const int64_t distance = x - edge;
            if (distance >= kSafe || distance <= -kSafe)
                return {false, 0, 0};
            // |distance x g| < 2^62: no overflow; >> 16 floors.
            const int64_t value = onEdge + ((distance * g) >> 16);
            range.mLeast = value < range.mLeast ? value : range.mLeast;
            range.mGreatest = value > range.mGreatest ? value : range.mGreatest;
        }
    }
    return range;
}


// A vertex's interpolated values; colours pre-scaled by the drawing colour
// (unsigned 32-bit products shifted by 8).
template <class Stage> inline WalkChannels VertexValues(const FixedTriVertex& v, const RasterColor& color)
{
    WalkChannels c{};
    c.mValue[kWalkU] = v.mU;
    c.mValue[kWalkV] = v.mV;
    if (Stage::kVertexColor)
    {
        c.mValue[kWalkA] = int32_t((uint32_t(v.mA) * uint32_t(color.mAlpha)) >> 8);
        c.mValue[kWalkR] = int32_t((uint32_t(v.mR) * uint32_t(color.mRed)) >> 8);
        c.mValue[kWalkG] = int32_t((uint32_t(v.mG) * uint32_t(color.mGreen)) >> 8);
        c.mValue[kWalkB] = int32_t((uint32_t(v.mB) * uint32_t(color.mBlue)) >> 8);
    }
    return c;
}

// One edge's x, kept wide so that a sliver's slope does not wrap.
struct Edge
{
    int64_t mX;
    int64_t mSlope;
};

inline Edge ShortEdge(const FixedTriVertex& from, const FixedTriVertex& to, int32_t row)
{
    const int64_t r = Recip48(int64_t(to.mY) - from.mY);
    const int64_t slope = RecipMulWide(int64_t(to.mX) - from.mX, r);
    const int64_t pre = (int64_t(row) << 16) - from.mY;
    return {from.mX + FixMulWide(slope, pre), slope};
}

}

// Fills consecutive rows between the long edge and one short edge.
// Spans are kept inside the triangle's bounding columns, so a sliver whose
// edges step by more than 32767 columns a row stays inside them.
template <class Stage> struct TriangleRows
{
    using Pixel = typename Stage::Pixel;
    static constexpr int kFirst = WalkRange<Stage>::kFirst;
    static constexpr int kLast = WalkRange<Stage>::kLast;

    Stage& mStage;
    uint8_t* mRow;       // address of column 0 of the current row
    ptrdiff_t mRowBytes; // the pitch rounded down to whole pixels
    bool mLongLeft;      // the long edge is the left end of every span
    int64_t mMinX;       // bounding columns, 16.16 whole values
    int64_t mMaxX;
    walk_detail::Edge mLong;
    WalkChannels mLongValues;
    WalkChannels mLongSlopes;
    WalkChannels mGradients;

    void Run(walk_detail::Edge shortEdge, int32_t rows)
    {
        for (; rows > 0; --rows)
        {
            Span(mLongLeft ? mLong.mX : shortEdge.mX, mLongLeft ? shortEdge.mX : mLong.mX);
            mLong.mX += mLong.mSlope;
            shortEdge.mX += shortEdge.mSlope;
            for (int i = kFirst; i < kLast; ++i)
                mLongValues.mValue[i] =
                    int32_t(uint32_t(mLongValues.mValue[i]) + uint32_t(mLongSlopes.mValue[i]));
            mRow += mRowBytes;
        }
    }

    // Run for a stage that copies rows: u and v alone, the walk's state in
    // locals (the pixel stores could otherwise alias it and force it
    // through memory every row). The values are Span's, computed the same.
    void CopyRows(walk_detail::Edge shortEdge, int32_t rows)
    {
        // One texel a pixel along a texture row: Span's u is then the long
        // edge's u plus the distance from it, and its v the long edge's v.
        if (mGradients.mValue[kWalkU] == 0x10000 && mGradients.mValue[kWalkV] == 0)
            CopyRowsWith<true>(shortEdge, rows);
        else
            CopyRowsWith<false>(shortEdge, rows);
    }

    template <bool kOneToOne> void CopyRowsWith(walk_detail::Edge shortEdge, int32_t rows)
    {
        const int32_t du = kOneToOne ? 0x10000 : mGradients.mValue[kWalkU];
        const int32_t dv = kOneToOne ? 0 : mGradients.mValue[kWalkV];
        const int32_t stepU = mLongSlopes.mValue[kWalkU], stepV = mLongSlopes.mValue[kWalkV];
        const int64_t longStep = mLong.mSlope, shortStep = shortEdge.mSlope;
        const int64_t minX = mMinX, maxX = mMaxX;
        const ptrdiff_t rowBytes = mRowBytes;
        const bool longLeft = mLongLeft;
        int64_t longX = mLong.mX, shortX = shortEdge.mX;
        int32_t u = mLongValues.mValue[kWalkU], v = mLongValues.mValue[kWalkV];
        uint8_t* row = mRow;
        const Stage stage = mStage;
        for (; rows > 0; --rows)
        {
            int64_t l, r;
            if (Columns(longLeft ? longX : shortX, longLeft ? shortX : longX, minX, maxX, l, r))
            {
                const int32_t q = Wrap32(l - longX);
                const int32_t first =
                    kOneToOne ? int32_t(uint32_t(u) + uint32_t(q)) : Wrap32(int64_t(u) + FixMul(q, du));
                stage.CopyRow(reinterpret_cast<Pixel*>(row) + (l >> 16), int32_t((r - l) >> 16), first,
                              kOneToOne ? v : Wrap32(int64_t(v) + FixMul(q, dv)), du, dv);
            }
            longX += longStep;
            shortX += shortStep;
            u = int32_t(uint32_t(u) + uint32_t(stepU));
            v = int32_t(uint32_t(v) + uint32_t(stepV));
            row += rowBytes;
        }
        mLong.mX = longX;
        mLongValues.mValue[kWalkU] = u;
        mLongValues.mValue[kWalkV] = v;
        mRow = row;
    }

    // The covered columns [l, r) of a row whose edges cross it at left and
    // right (16.16), kept inside [minX, maxX); false when there is none.
    static bool Columns(int64_t left, int64_t right, int64_t minX, int64_t maxX, int64_t& l, int64_t& r)
    {
        l = (left + 0xFFFF) & ~int64_t(0xFFFF);
        r = (right + 0xFFFF) & ~int64_t(0xFFFF);
        l = l < minX ? minX : l;
        r = r > maxX ? maxX : r;
        return r - l > 0;
    }

    void Span(int64_t left, int64_t right)
    {
        int64_t l, r;
        if (!Columns(left, right, mMinX, mMaxX, l, r))
            return;
        WalkChannels values{};
        const int32_t q = Wrap32(l - mLong.mX);
        for (int i = kFirst; i < kLast; ++i)
            values.mValue[i] = Wrap32(int64_t(mLongValues.mValue[i]) + FixMul(q, mGradients.mValue[i]));
        Pixel* first = reinterpret_cast<Pixel*>(mRow) + (l >> 16);
        mStage.Span(first, int32_t((r - l) >> 16), values, mGradients);
    }
};

template <class Stage>
void WalkTriangle(const FixedTriVertex* vertices, void* destBits, int32_t destPitch,
                  const SoftwareTexture& texture, const RasterColor& color)
{
    using Pixel = typename Stage::Pixel;
    constexpr int kFirst = WalkRange<Stage>::kFirst;
    constexpr int kLast = WalkRange<Stage>::kLast;

    // Stable sort by y: of equal ys the earlier vertex comes first.
    const FixedTriVertex* v0 = &vertices[0];
    const FixedTriVertex* v1 = &vertices[1];
    const FixedTriVertex* v2 = &vertices[2];
    const FixedTriVertex* lo = v0->mY > v1->mY ? v1 : v0;
    const FixedTriVertex* hi = v0->mY > v1->mY ? v0 : v1;
    const FixedTriVertex* bot = hi->mY > v2->mY ? hi : v2;
    const FixedTriVertex* rest = hi->mY > v2->mY ? v2 : hi;
    const FixedTriVertex* mid = lo->mY > rest->mY ? lo : rest;
    const FixedTriVertex* top = lo->mY > rest->mY ? rest : lo;

    const int32_t yT = FixCeil(top->mY);
    const int32_t yM = FixCeil(mid->mY);
    const int32_t yB = FixCeil(bot->mY);
    if (yT == yB)
        return;

    Stage stage(texture, color);
    if (!stage.Begin())
        return;

    const WalkChannels topC = walk_detail::VertexValues<Stage>(*top, color);
    const WalkChannels midC = walk_detail::VertexValues<Stage>(*mid, color);
    const WalkChannels botC = walk_detail::VertexValues<Stage>(*bot, color);

    // Long edge, top to bottom.
    const int64_t rl = Recip48(int64_t(bot->mY) - top->mY);
    const int64_t slopeX = RecipMulWide(int64_t(bot->mX) - top->mX, rl);
    WalkChannels longSlopes{};
    for (int i = kFirst; i < kLast; ++i)
        longSlopes.mValue[i] = RecipMul(Wrap32(int64_t(botC.mValue[i]) - topC.mValue[i]), rl);

    // The width at the middle vertex; 0 is a degenerate triangle.
    const int64_t dM = int64_t(mid->mY) - top->mY;
    const int64_t xM = top->mX + FixMulWide(slopeX, dM);
    const int64_t w = mid->mX - xM;
    if (w == 0)
        return;

    WalkChannels gradients{};
    const int64_t rw = Recip48(w);
    for (int i = kFirst; i < kLast; ++i)
    {
        const int64_t cM = int64_t(topC.mValue[i]) + ((int64_t(longSlopes.mValue[i]) * dM) >> 16);
        gradients.mValue[i] = RecipMul(int64_t(midC.mValue[i]) - cM, rw);
    }

    const int32_t pre = int32_t((int64_t(yT) << 16) - top->mY);
    TriangleRows<Stage> rows{
        stage, nullptr,    0,        mid->mX > xM, 0, 0, {top->mX + FixMulWide(slopeX, pre), slopeX},
        {},    longSlopes, gradients};
    for (int i = kFirst; i < kLast; ++i)
        rows.mLongValues.mValue[i] = Wrap32(int64_t(topC.mValue[i]) + FixMul(longSlopes.mValue[i], pre));

    int32_t minX = top->mX < mid->mX ? top->mX : mid->mX;
    int32_t maxX = top->mX < mid->mX ? mid->mX : top->mX;
    minX = bot->mX < minX ? bot->mX : minX;
    maxX = bot->mX > maxX ? bot->mX : maxX;
    rows.mMinX = int64_t(FixCeil(minX)) << 16;
    rows.mMaxX = int64_t(FixCeil(maxX)) << 16;

    const uint32_t pixelsPerRow = uint32_t(destPitch) / uint32_t(sizeof(Pixel));
    rows.mRowBytes = ptrdiff_t(pixelsPerRow) * ptrdiff_t(sizeof(Pixel));
    rows.mRow = static_cast<uint8_t*>(destBits) + ptrdiff_t(yT) * rows.mRowBytes;

    if constexpr (walk_detail::TakesRanges<Stage>::value)
    {
        const int32_t firstColumn = FixCeil(minX), lastColumn = FixCeil(maxX) - 1;
        WalkRangeOf ranges[2];
        for (int i = kWalkU; i <= kWalkV; ++i)
            ranges[i] = walk_detail::ChannelRange(int64_t(topC.mValue[i]) + ((int64_t(longSlopes.mValue[i]) * pre) >> 16),
                                                  longSlopes.mValue[i], gradients.mValue[i], rows.mLong.mX, slopeX,
                                                  yB - yT - 1, firstColumn, lastColumn);
        stage.WholeTriangle(ranges[kWalkU], ranges[kWalkV]);
    }

    if constexpr (walk_detail::CopiesRows<Stage>::value)
    {
        if (stage.CopiesRows(gradients))
        {
            if (yM != yT)
                rows.CopyRows(walk_detail::ShortEdge(*top, *mid, yT), yM - yT);
            if (yB != yM)
                rows.CopyRows(walk_detail::ShortEdge(*mid, *bot, yM), yB - yM);
            return;
        }
    }
    if (yM != yT)
        rows.Run(walk_detail::ShortEdge(*top, *mid, yT), yM - yT);
    if (yB != yM)
        rows.Run(walk_detail::ShortEdge(*mid, *bot, yM), yB - yM);
}

}

namespace Lark
{

// A table entry: the walk with one stage. The coloured variants draw nothing
// for a drawing colour of alpha 0, before anything else.
template <class Stage>
void RunSoftwareTriangleVariant(const FixedTriVertex* vertices, void* destBits, int32_t destPitch,
                                const SoftwareTexture& texture, const RasterColor& color)
{
    if (Stage::kColorMode != ColorWhite && color.mAlpha == 0)
        return;
    WalkTriangle<Stage>(vertices, destBits, destPitch, texture, color);
}

}
