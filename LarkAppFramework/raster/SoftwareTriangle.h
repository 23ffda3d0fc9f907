#pragma once

#include <cstdint>

namespace Lark
{

class Color;
class MemoryImage;
class Rect;

// One vertex of the software rasteriser as callers build them: position in
// destination pixels (sample points at whole values; callers that want
// pixel-centre sampling shift by -0.5), texture position as a fraction of
// the texture's size (0 left or top edge, 1 right or bottom edge), and a
// colour 0xAARRGGBB read only when vertex colours are on.
struct SoftwareTriVertex
{
    float mX;
    float mY;
    float mU;
    float mV;
    uint32_t mColor;
};

// Destination format words: 32-bit ARGB with a real alpha (MemoryImage),
// 32-bit native; any other word is a 16-bit native surface.
const uint32_t kPixelFormat8888 = 0x8888;
const uint32_t kPixelFormat888 = 0x888;

// Draws the vertices as a triangle strip: (P0, P1, P2), (P1, P3, P2),
// (P2, P3, P4), ... so a quad given as top-left, top-right, bottom-left,
// bottom-right is two triangles. Each triangle is clipped to clip (its edges
// half a pixel up and left, where sample points meet pixel centres), fanned
// and handed to the variant that the drawing state selects: the texture
// (null: untextured), the colour, drawMode (1 additive, else normal),
// linearBlend (bilinear sampling) and vertexColors (the vertices' colours
// modulate, times the colour). destBits is pixel (0, 0) of the destination,
// destPitch the bytes from one row to the next (negative pitches are
// refused); the clip must lie inside the destination. Nothing is written
// outside the clip rectangle. Re-entrant: all working storage is local.
void DrawSoftwareTriangle(const SoftwareTriVertex* vertices, int32_t count, MemoryImage* texture,
                          const Color& color, int32_t drawMode, const Rect& clip, void* destBits,
                          int32_t destPitch, uint32_t pixelFormat, bool linearBlend, bool vertexColors);

}
