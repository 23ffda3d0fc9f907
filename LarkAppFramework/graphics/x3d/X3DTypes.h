#pragma once

#include <cstdint>

namespace Lark
{

// The vertex record handed to the device: 24 bytes, in this order. x and y
// are destination pixels, z is always 0, mColor is premultiplied 0xAARRGGBB,
// u and v are texture coordinates of the bound piece (0 when untextured).
struct X3DVertex
{
    float x;
    float y;
    float z;
    uint32_t mColor;
    float u;
    float v;
};

static_assert(sizeof(X3DVertex) == 24, "the device reads vertices with a stride of 24 bytes");

// Primitive kinds of a vertex batch; n vertices make the count of
// primitives given beside each.
enum X3DPrimitiveType
{
    X3DPRIM_POINTLIST = 1,     // n
    X3DPRIM_LINELIST = 2,      // n / 2
    X3DPRIM_LINESTRIP = 3,     // n - 1
    X3DPRIM_TRIANGLELIST = 4,  // n / 3
    X3DPRIM_TRIANGLESTRIP = 5, // n - 2
    X3DPRIM_TRIANGLEFAN = 6    // n - 2
};

// Pixel formats of a texture, also used as bits of the supported-formats set.
enum X3DTextureFormat
{
    X3DFORMAT_NONE = 0,     // no usable texture
    X3DFORMAT_ARGB8888 = 1, // 32-bit, premultiplied when the image has alpha
    X3DFORMAT_ARGB4444 = 2, // 16-bit, premultiplied
    X3DFORMAT_RGB565 = 4,   // 16-bit, opaque images only
    X3DFORMAT_PALETTE8 = 8  // 8-bit indices into a device palette
};

// Bits of an image's texture-flags word (MemoryImage::mTextureFlags).
enum X3DTextureFlag : uint32_t
{
    X3DTEX_PLAIN_POW2 = 0x1,        // plain power-of-two pieces, no fitting
    X3DTEX_PIECES_64 = 0x2,         // 64 x 64 pieces
    X3DTEX_PREFER_4444 = 0x4,       // 4444 instead of 32-bit where supported
    X3DTEX_NO_565 = 0x8,            // never 565
    X3DTEX_MIPMAPS = 0x10,          // ask the device for mipmaps
    X3DTEX_NO_PIXELS = 0x20,        // textures made, nothing uploaded (render targets)
    X3DTEX_FORCE_POW2 = 0x40,       // power-of-two pieces even where others are allowed
    X3DTEX_SMOOTH_SCALED = 0x10000, // smooth when scaled
    X3DTEX_SCREEN_ALIGN = 0x20000   // align to screen pixels
};

// Blend modes of the device; the draw modes of Graphics.
enum X3DBlendMode
{
    X3DBLEND_NORMAL = 0,  // source + destination x (1 - source alpha)
    X3DBLEND_ADDITIVE = 1 // source + destination
};

}
