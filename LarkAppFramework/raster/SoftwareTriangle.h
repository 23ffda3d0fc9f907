#pragma once

#include <cstdint>

namespace Lark
{

class Color;
class MemoryImage;
class Rect;

// One vertex of the software rasteriser: position in destination pixels,
// texture coordinates 0..1 over the source's logical size, and a colour
// 0xAARRGGBB.
struct SoftwareVertex
{
    float x;
    float y;
    float u;
    float v;
    uint32_t mColor;
};

// Pixel format word of 32-bit ARGB destinations (MemoryImage).
const uint32_t kPixelFormat8888 = 0x8888;

// Fills a triangle (3 vertices) or a quad (4: top-left, top-right,
// bottom-left, bottom-right) into destination pixels, clipped to clip,
// modulated by the colour (or the per-vertex colours), added in draw mode 1,
// sampling the source (null: untextured) point-wise or linearly.
// rowBytes is the destination's row length in bytes.
void DrawSoftwareTriangle(const SoftwareVertex* vertices, int vertexCount, MemoryImage* source,
                          const Color& color, int drawMode, const Rect& clip, uint32_t* pixels, int rowBytes,
                          uint32_t pixelFormat, bool linear, bool perVertexColor);

}
