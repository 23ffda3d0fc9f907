#pragma once

// The quads and triangles that transformed software drawing hands to the
// software triangle rasteriser, and the rectangle mappings of the rotated
// and stretched blits. Shared by every software surface: each passes its own
// pixels, row length and pixel format in a RasterDest.

#include "graphics/FRect.h"
#include "graphics/Rect.h"
#include "raster/SoftwareTriangle.h"

#include <cstdint>

namespace Lark
{

class Color;
class Image;
class Matrix3;
class MemoryImage;
struct TriVertex;

// Where the rasteriser draws: pixel (0, 0), the bytes from one row to the
// next, the pixel format word and the size in pixels.
struct RasterDest
{
    void* mBits = nullptr;
    int32_t mPitch = 0;
    uint32_t mFormat = kPixelFormat8888;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    Rect Whole() const { return Rect(0, 0, mWidth, mHeight); }
};

// The quad of src (corners top-left, top-right, bottom-left, bottom-right)
// with its top-left corner at (x, y), u and v over the source's logical size,
// every colour opaque white.
void BuildRasterBltQuad(const Image& source, float x, float y, const Rect& src, SoftwareTriVertex quad[4]);
// The quad of dest with u and v from the fractional source rectangle.
void BuildRasterStretchQuad(const Image& source, const FRect& src, const Rect& dest,
                            SoftwareTriVertex quad[4]);
// The corners of src centred on the origin, through m, moved by
// (x - 0.5, y - 0.5) so that the rasteriser samples pixel centres.
void BuildRasterMatrixQuad(const Image& source, float x, float y, const Matrix3& m, const Rect& src,
                           SoftwareTriVertex quad[4]);
// One triangle moved by (tx - 0.5, ty - 0.5); answers whether its vertex
// colours are used (any of them not 0).
bool BuildRasterTriangle(const TriVertex* triangle, float tx, float ty, SoftwareTriVertex out[3]);

// A null or non-MemoryImage source draws nothing; clipped to the whole
// destination.
void RasterBlt(Image* source, float x, float y, const Color& color, int drawMode, const Rect& src,
               bool linear, const RasterDest& dest);
void RasterStretchBlt(Image* source, const Color& color, int drawMode, const FRect& src, const Rect& destRect,
                      bool linear, const RasterDest& dest);
void RasterBltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                     int drawMode, const Rect& src, const RasterDest& dest, bool linear);
// A texture that is not a MemoryImage (or none) draws untextured triangles.
void RasterBltTriangles(Image* texture, const TriVertex* triangles, int count, const Rect& clip,
                        const Color& color, int drawMode, const RasterDest& dest, bool linear, float tx,
                        float ty);

// The box of src turned by angle (radians) about centre (relative to src's
// corner, which lies at (x, y) unturned), intersected with clip; false when
// nothing is left.
bool GetRotatedBltBounds(float x, float y, const Rect& src, const Rect& clip, double angle, float centreX,
                         float centreY, FRect& bounds);
// Clips dest to clip and gives the part of src that the clipped
// destination shows; false when nothing is left. The mirrored form takes the
// source from the other side.
bool GetStretchSourceRect(const Rect& src, const Rect& clip, const Rect& dest, FRect& srcOut,
                          Rect& clippedDest);
bool GetStretchSourceRectMirror(const Rect& src, const Rect& clip, const Rect& dest, FRect& srcOut,
                                Rect& clippedDest);

}
