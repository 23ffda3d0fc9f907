#pragma once

#include <cstdint>

namespace Lark
{

// The five values that pick a span-filling variant of the software
// rasteriser. Each variant is compiled for one combination, so its pixel
// loop tests none of them.
enum RasterTextureKind : int32_t
{
    TexNone = 0,    // untextured
    TexDirect = 1,  // 32-bit 0xAARRGGBB texels
    TexPalette = 2, // one index byte per texel into a 256-entry palette
};

enum RasterDestFormat : int32_t
{
    Dest8888 = 0,     // 32-bit 0xAARRGGBB with a real alpha byte (MemoryImage)
    DestMapped32 = 1, // 32-bit pixels in the display's channel layout
    Dest16 = 2,       // 16-bit pixels in the display's channel layout
};

enum RasterColorMode : int32_t
{
    ColorWhite = 0,    // no modulation
    ColorConstant = 1, // modulated by the drawing colour
    ColorVertex = 2,   // modulated by interpolated vertex colours (times the drawing colour)
};

enum RasterBlend : int32_t
{
    BlendNormal = 0,
    BlendAdditive = 1,
};

enum RasterTexelMode : int32_t
{
    TexelOpaque = 0, // the texture has no transparent or translucent texels
    TexelAlpha = 1,  // texels are alpha-tested and blended
    TexelLinear = 2, // bilinear sampling
};

// One triangle corner as every variant reads it. Positions are destination
// pixels in 16.16 fixed point (sample points at whole values); a, r, g, b are
// the vertex colour's channels 0..255 in 16.16 (filled only with vertex
// colours); u, v are texels in 16.16 (filled only with a texture).
struct FixedTriVertex
{
    int32_t mX;
    int32_t mY;
    int32_t mA;
    int32_t mR;
    int32_t mG;
    int32_t mB;
    int32_t mU;
    int32_t mV;
};

// The texture as the variants see it. mBits holds 32-bit texels (TexDirect)
// or index bytes (TexPalette), row after row, mWidth texels a row.
struct SoftwareTexture
{
    const void* mBits;
    const uint32_t* mPalette; // 256 0xAARRGGBB entries; TexPalette only
    int32_t mShift;           // 16 - floor(log2 width); 16 for width 0
    int32_t mMaxU;            // (width << 16) - 0x10000
    int32_t mMaxV;            // (height << 16) - 0x10000
    int32_t mWidth;
    int32_t mTexelCount; // width x height
    int32_t mHeight;
};

// The drawing colour, each channel 0..255, alpha first.
struct RasterColor
{
    int32_t mAlpha;
    int32_t mRed;
    int32_t mGreen;
    int32_t mBlue;
};

// The variants' own names for the same records.
using RasterVertex = FixedTriVertex;
using RasterTexture = SoftwareTexture;

// Fills one triangle (three records in a row) into the destination whose
// pixel (0, 0) is at destBits, rows destPitch bytes apart. The set-up has
// clipped the triangle: every pixel it covers lies in the destination.
using SoftwareTriangleVariant = void (*)(const FixedTriVertex* vertices, void* destBits, int32_t destPitch,
                                         const SoftwareTexture& texture, const RasterColor& color);

constexpr int kSoftwareTriangleVariantCount = 126;

// The table index of a combination: 0..17 untextured (the texel mode is
// ignored), 18..71 direct texels, 72..125 palette texels. Values outside the
// enums give an index outside 0..125.
constexpr int32_t SoftwareTriangleIndex(int32_t textureKind, int32_t destFormat, int32_t colorMode,
                                        int32_t additive, int32_t texelMode)
{
    if (textureKind == TexNone)
        return 6 * destFormat + 2 * colorMode + additive;
    return 54 * textureKind - 36 + 18 * destFormat + 6 * colorMode + 3 * additive + texelMode;
}

// The combination of a table index (0..125).
struct RasterVariantKey
{
    int32_t mTextureKind;
    int32_t mDestFormat;
    int32_t mColorMode;
    int32_t mBlend;
    int32_t mTexelMode;
};

constexpr RasterVariantKey SoftwareTriangleKey(int index)
{
    if (index < 18)
        return {TexNone, index / 6, (index % 6) / 2, index % 2, TexelOpaque};
    const int kind = index < 72 ? TexDirect : TexPalette;
    const int rest = index - (kind == TexDirect ? 18 : 72);
    return {kind, rest / 18, (rest % 18) / 6, (rest % 6) / 3, rest % 3};
}

}
