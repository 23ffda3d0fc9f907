#pragma once

#include "raster/SoftwareTriangleTable.h"
#include "tests/support/RasterModel.h"
#include "tests/support/RasterTestSupport.h"

#include <functional>
#include <vector>

namespace RasterTest
{

// A destination of Pixel words with a guard band, drawn by a table entry
// and by the model side by side.
template <class Pixel> struct VariantCanvas
{
    static constexpr int kBand = 4;
    int mWidth, mHeight;
    std::vector<Pixel> mDrawn;
    std::vector<Pixel> mModel;

    VariantCanvas(int width, int height, Random& random) : mWidth(width), mHeight(height)
    {
        mDrawn.resize(size_t(Stride()) * size_t(height + 2 * kBand));
        for (Pixel& p : mDrawn)
            p = Pixel(random.Word());
        mModel = mDrawn;
    }
    int Stride() const { return mWidth + 2 * kBand; }
    int32_t Pitch() const { return int32_t(Stride() * sizeof(Pixel)); }
    size_t Index(int x, int y) const { return size_t(y + kBand) * size_t(Stride()) + size_t(x + kBand); }
    Pixel* Origin() { return &mDrawn[Index(0, 0)]; }

    // Draws with table entry index, and applies rule (which may leave the
    // pixel) to every pixel the model walk covers.
    void Draw(int index, const FixedTriVertex* t, const SoftwareTexture& texture, const RasterColor& color,
              bool vertexColors, const std::function<void(const RasterModel::Pixel&, Pixel&)>& rule)
    {
        SoftwareTriangleTable[index](t, Origin(), Pitch(), texture, color);
        if (SoftwareTriangleKey(index).mColorMode != ColorWhite && color.mAlpha == 0)
            return;
        for (const RasterModel::Pixel& p : RasterModel::Walk(t, color, vertexColors))
            rule(p, mModel[Index(p.mX, p.mY)]);
    }
};

// A random triangle inside width x height (sample points within the
// canvas), u and v spread over -range/4 .. range, colours 0..255.
inline void RandomTriangle(Random& random, int width, int height, double uRange, double vRange,
                           FixedTriVertex* t)
{
    for (int i = 0; i < 3; ++i)
    {
        t[i] = Fixed(random.Uniform(-0.5, width - 0.5), random.Uniform(-0.5, height - 0.5),
                     random.Uniform(-uRange / 4, uRange), random.Uniform(-vRange / 4, vRange));
        t[i].mA = random.Int(0, 255) << 16;
        t[i].mR = random.Int(0, 255) << 16;
        t[i].mG = random.Int(0, 255) << 16;
        t[i].mB = random.Int(0, 255) << 16;
    }
    if (random.Int(0, 3) == 0)
        t[2].mY = t[0].mY;
}

// Colours that matter: opaque edges 240/241, alpha 0, white, random.
inline RasterColor RandomColor(Random& random)
{
    static const int32_t kAlphas[] = {0, 1, 128, 240, 241, 255};
    RasterColor c{random.Int(0, 5) < 3 ? kAlphas[random.Int(0, 5)] : random.Int(0, 255), random.Int(0, 255),
                  random.Int(0, 255), random.Int(0, 255)};
    if (random.Int(0, 7) == 0)
        c = {255, 255, 255, 255};
    return c;
}

// A texture record over texels, as the set-up fills it.
inline SoftwareTexture TextureRecord(const std::vector<uint32_t>& texels, int width, int height)
{
    return {texels.data(), nullptr,        0,     (width << 16) - 0x10000, (height << 16) - 0x10000,
            width,         width * height, height};
}

// Texels with the alphas that sit on the rules' edges among random ones.
inline std::vector<uint32_t> RandomTexels(Random& random, int count)
{
    static const uint32_t kAlphas[] = {0, 8, 9, 128, 239, 240, 241, 255};
    std::vector<uint32_t> texels(static_cast<size_t>(count));
    for (uint32_t& t : texels)
        t = (random.Int(0, 1) ? kAlphas[random.Int(0, 7)] : uint32_t(random.Int(0, 255))) << 24 |
            (random.Word() & 0xFFFFFF);
    return texels;
}

}
