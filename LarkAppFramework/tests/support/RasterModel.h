/*
 * Lists, row by row, the pixels a triangle of 16.16 fixed-point vertices covers, each with its
 * interpolated u, v, a, r, g, b. Walk sorts the vertices by Y and takes the long edge from top to
 * bottom. It derives per-row gradients along that edge and per-column gradients across it. It then
 * fills the upper half against the top–middle edge and the lower half against the middle–bottom
 * edge. Cut, Ceil16, Reciprocal, Scaled and Product16 give the fixed-point arithmetic every step
 * uses.
 */
#pragma once

// An independent model of the software rasteriser for the tests, written
// straight from the rules of the walk and the pixel formulas, in the
// plainest arithmetic (64-bit values cut to 32 bits where the rules cut
// them); no code is shared with the variants.

#include "raster/RasterTypes.h"

#include <cstdint>
#include <vector>

namespace RasterModel
{

using Lark::FixedTriVertex;
using Lark::RasterColor;

// Keeps the low 32 bits, wrapping as 32-bit arithmetic would: 0x100000005 gives 5.
inline int32_t Cut(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

// Ceiling of a 16.16 value as a whole number: 0x18000 (1.5) gives 2, and 0x10000 gives exactly 1.
inline int32_t Ceil16(int32_t v)
{
    return int32_t((int64_t(v) + 0xFFFF) >> 16);
}

// Computes 2^48 / d, so that Scaled(q, e) yields e / d in 16.16. Every caller guards d against
// zero through its row or column checks.
inline int64_t Reciprocal(int64_t d)
{
    return (int64_t(1) << 48) / d;
}

// Unsigned 64-bit product shifted down 32. For example, q = Reciprocal(4.0 = 0x40000) = 2^30 and e
// = 2.0 = 0x20000 give 2^47 >> 32 = 0x8000, which is 0.5.
inline int32_t Scaled(int64_t q, int64_t e)
{
    return Cut(int64_t(uint64_t(q) * uint64_t(e)) >> 32);
}

// 16.16 product: 0x18000 × 0x20000 (1.5 × 2) gives 0x30000.
inline int32_t Product16(int32_t a, int32_t b)
{
    return Cut((int64_t(a) * b) >> 16);
}

struct Pixel
{
    int32_t mX;
    int32_t mY;
    int32_t mValue[6]; // u, v, a, r, g, b
};

// The pixels the walk covers, in order, with their interpolated values.
inline std::vector<Pixel> Walk(const FixedTriVertex* v, const RasterColor& color, bool vertexColors)
{
    std::vector<Pixel> out;
    // a: the lower of V0, V1 (V0 on ties); bottom of b and V2; top of a and c.
    const FixedTriVertex* a = v[0].mY > v[1].mY ? &v[1] : &v[0];
    const FixedTriVertex* b = v[0].mY > v[1].mY ? &v[0] : &v[1];
    const FixedTriVertex* bottom = b->mY > v[2].mY ? b : &v[2];
    const FixedTriVertex* c = b->mY > v[2].mY ? &v[2] : b;
    const FixedTriVertex* top = a->mY <= c->mY ? a : c;
    const FixedTriVertex* middle = a->mY <= c->mY ? c : a;

    // u and v pass through unchanged. Each colour is the vertex channel times the colour factor >>
    // 8, or 0 without vertex colours: factor 128 on channel 0x10000 gives 0x8000.
    auto values = [&](const FixedTriVertex* p, int32_t* out6)
    {
        out6[0] = p->mU;
        out6[1] = p->mV;
        const int32_t channel[4] = {p->mA, p->mR, p->mG, p->mB};
        const int32_t factor[4] = {color.mAlpha, color.mRed, color.mGreen, color.mBlue};
        for (int i = 0; i < 4; ++i)
            out6[2 + i] = vertexColors ? int32_t((uint32_t(factor[i]) * uint32_t(channel[i])) >> 8) : 0;
    };
    int32_t vt[6], vm[6], vb[6];
    values(top, vt);
    values(middle, vm);
    values(bottom, vb);

    const int32_t firstRow = Ceil16(top->mY);
    const int32_t endRow = Ceil16(bottom->mY);
    const int32_t middleRow = Ceil16(middle->mY);
    // Rows run from ceil(top Y) up to, but not including, ceil(bottom Y); equal values mean no row
    // is covered.
    if (firstRow == endRow)
        return out;
    const int64_t q = Reciprocal(int64_t(bottom->mY) - top->mY);
    const int32_t slope = Scaled(q, int64_t(bottom->mX) - top->mX);
    // xm is the long edge's X at the middle vertex's Y. A middle vertex on that edge makes a
    // zero-width triangle with no pixels, and it also keeps rx's divisor non-zero.
    const int32_t xm = Cut(int64_t(top->mX) + Product16(slope, middle->mY - top->mY));
    if (middle->mX == xm)
        return out;
    const bool longLeft = xm < middle->mX;
    // frac is the distance from the top Y down to the first row, used to move the edge X and the
    // start values onto that row.
    const int32_t frac = Cut((int64_t(firstRow) << 16) - top->mY);

    int32_t g[6], gx[6], longValue[6];
    const int64_t rx = Reciprocal(int64_t(middle->mX) - xm);
    for (int i = 0; i < 6; ++i)
    {
        g[i] = Scaled(q, int64_t(vb[i]) - vt[i]);
        const int64_t drop = (int64_t(g[i]) * (int64_t(middle->mY) - top->mY)) >> 16;
        // d is the middle vertex's value minus the long edge's value at the same Y; dividing it by
        // the width (middle X − xm) gives the per-column gradient gx.
        const int64_t d = int64_t(vm[i]) - (int64_t(vt[i]) + drop);
        gx[i] = Scaled(rx, d);
        longValue[i] = Cut(int64_t(vt[i]) + Product16(g[i], frac));
    }
    int32_t xl = Cut(int64_t(top->mX) + Product16(slope, frac));

    // A span runs from ceil of its left X up to, but not including, ceil of its right X. A pixel's
    // value is the long edge's value, plus gx times the sub-pixel gap from xl to the first column,
    // plus gx for each whole column after it.
    auto fillRow = [&](int32_t row, int32_t xs)
    {
        const int32_t xa = longLeft ? xl : xs;
        const int32_t xb = longLeft ? xs : xl;
        const int32_t first = Ceil16(xa), end = Ceil16(xb);
        for (int32_t x = first; x < end; ++x)
        {
            Pixel p{x, row, {}};
            for (int i = 0; i < 6; ++i)
                p.mValue[i] = Cut(int64_t(longValue[i]) + Product16(Cut((int64_t(first) << 16) - xl), gx[i]) +
                                  int64_t(x - first) * gx[i]);
            out.push_back(p);
        }
    };
    auto stepRow = [&]()
    {
        xl = Cut(int64_t(xl) + slope);
        for (int i = 0; i < 6; ++i)
            longValue[i] = Cut(int64_t(longValue[i]) + g[i]);
    };

    if (middleRow != firstRow)
    {
        // The upper half follows the top–middle edge, starting frac below the top like the long
        // edge.
        const int32_t s1 = Scaled(Reciprocal(int64_t(middle->mY) - top->mY), int64_t(middle->mX) - top->mX);
        int32_t xs = Cut(int64_t(top->mX) + Product16(s1, frac));
        for (int32_t row = firstRow; row < middleRow; ++row)
        {
            fillRow(row, xs);
            stepRow();
            xs = Cut(int64_t(xs) + s1);
        }
    }
    if (endRow != middleRow)
    {
        const int32_t s2 =
            Scaled(Reciprocal(int64_t(bottom->mY) - middle->mY), int64_t(bottom->mX) - middle->mX);
        // The middle Y is rounded up to a whole row (0x28000 gives 0x30000), so the lower edge's X
        // starts on the first row at or below the middle vertex.
        const int32_t rounded = Cut((int64_t(middle->mY) + 0xFFFF) & ~int64_t(0xFFFF));
        int32_t xs = Cut(int64_t(middle->mX) + Product16(s2, rounded - middle->mY));
        for (int32_t row = middleRow; row < endRow; ++row)
        {
            fillRow(row, xs);
            stepRow();
            xs = Cut(int64_t(xs) + s2);
        }
    }
    return out;
}

}
