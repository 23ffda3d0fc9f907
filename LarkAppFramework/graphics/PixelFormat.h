#pragma once

#include <cstdint>

namespace Lark
{

// The layout of a display's native pixels: bits per pixel and, for red,
// green and blue, the mask, the number of bits and the shift. The 32-bit
// ARGB layout of MemoryImage is the default.
struct PixelFormat
{
    int32_t mBitsPerPixel = 32;
    uint32_t mRedMask = 0xFF0000;
    uint32_t mGreenMask = 0xFF00;
    uint32_t mBlueMask = 0xFF;
    int32_t mRedBits = 8;
    int32_t mGreenBits = 8;
    int32_t mBlueBits = 8;
    int32_t mRedShift = 16;
    int32_t mGreenShift = 8;
    int32_t mBlueShift = 0;
};

}
