/*
 * Helpers for rasteriser tests. Fixed turns pixel coordinates into the 16.16 vertices the set-up
 * takes. InsideDistance tells how deep a sample lies inside the exact triangle, so a test can
 * treat samples near an edge apart from clear ones. GuardedCanvas gives the rasteriser a pixel
 * buffer whose surrounding band shows any write outside the drawable area. Random makes the inputs
 * repeatable from a seed.
 */
#pragma once

#include "raster/RasterTypes.h"
#include "raster/TriangleWalk.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace RasterTest
{

using namespace Lark;

// A vertex from pixel positions (16.16, truncated as the set-up does).
inline FixedTriVertex Fixed(double x, double y, double u = 0, double v = 0)
{
    FixedTriVertex f{};
    // The cast truncates toward zero, so 1.5 px gives 98304 and -0.3 px gives -19660.
    f.mX = int32_t(x * 65536.0);
    f.mY = int32_t(y * 65536.0);
    f.mU = int32_t(u * 65536.0);
    f.mV = int32_t(v * 65536.0);
    return f;
}

// Signed distance in pixels from sample point (x, y) to the exact
// triangle's boundary: positive inside, negative outside.
inline double InsideDistance(const FixedTriVertex* t, double x, double y)
{
    double px[3], py[3];
    for (int i = 0; i < 3; ++i)
    {
        px[i] = t[i].mX / 65536.0;
        py[i] = t[i].mY / 65536.0;
    }
    // Twice the signed area; its sign sets the winding, so sign below turns every edge distance
    // positive inside whichever order the vertices come in.
    const double area = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (area == 0)
        return -1e9;
    const double sign = area > 0 ? 1 : -1;
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
    {
        const int j = (i + 1) % 3;
        const double ex = px[j] - px[i], ey = py[j] - py[i];
        const double len = std::sqrt(ex * ex + ey * ey);
        // Distance to the line through edge i→j; for (0,0),(4,0),(0,4) and point (1,1), edge 0→1
        // gives (4·1 − 0)/4 = 1; inside, the minimum is the nearest edge's distance, outside some
        // edge is negative.
        const double d = sign * (ex * (y - py[i]) - ey * (x - px[i])) / len;
        best = std::min(best, d);
    }
    return best;
}

// A canvas of 32-bit pixels with a guard band of a known word round the
// drawable area; the band must stay untouched.
struct GuardedCanvas
{
    static constexpr uint32_t kGuard = 0x5A5AA5A5u;
    int mWidth;
    int mHeight;
    int mBand;
    std::vector<uint32_t> mWords;

    GuardedCanvas(int width, int height, int band, uint32_t fill)
        : mWidth(width), mHeight(height), mBand(band),
          mWords(size_t(width + 2 * band) * size_t(height + 2 * band), kGuard)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                At(x, y) = fill;
    }

    int Stride() const { return mWidth + 2 * mBand; }
    // Coordinates run from -band to size+band-1; shifting both by band keeps the index within the
    // vector.
    uint32_t& At(int x, int y) { return mWords[size_t(y + mBand) * size_t(Stride()) + size_t(x + mBand)]; }
    uint32_t* Origin() { return &At(0, 0); }
    // Bytes per row over the full stride, so stepping by it from Origin skips both side bands.
    int32_t Pitch() const { return Stride() * 4; }

    bool BandIntact() const
    {
        for (int y = -mBand; y < mHeight + mBand; ++y)
            for (int x = -mBand; x < mWidth + mBand; ++x)
            {
                const bool inside = x >= 0 && y >= 0 && x < mWidth && y < mHeight;
                const uint32_t word = mWords[size_t(y + mBand) * size_t(Stride()) + size_t(x + mBand)];
                if (!inside && word != kGuard)
                    return false;
            }
        return true;
    }
};

// Deterministic generator for the tests (xorshift64*).
struct Random
{
    uint64_t mState;
    explicit Random(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t Next()
    {
        mState ^= mState >> 12;
        mState ^= mState << 25;
        mState ^= mState >> 27;
        return mState * 0x2545F4914F6CDD1Dull;
    }
    double Uniform(double lo, double hi)
    {
        // The top 53 bits over 2^53 lie in [0, 1), so the result lies in [lo, hi).
        return lo + (hi - lo) * double(Next() >> 11) / double(1ull << 53);
    }
    uint32_t Word() { return uint32_t(Next() >> 32); }
    // Both ends included: Int(1, 6) is 1 plus Next() modulo 6.
    int Int(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }
};

}
