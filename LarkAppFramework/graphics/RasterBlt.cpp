/*
 * Turns software blits into textured quads and triangles for DrawSoftwareTriangle, and computes
 * the rectangles that rotated and stretched blits cover. Each Raster* entry point casts its source
 * to MemoryImage. A Build* function then places the corners and maps the source rectangle to u and
 * v through SourceUV and FillQuad, and DrawQuad clips to the RasterDest and rasterises the four
 * vertices. Both stretch helpers share StretchSource, which differs between them only in which
 * edge of the source is skipped.
 */
#include "graphics/RasterBlt.h"

#include "math/Matrix3.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

const uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// u and v of the source rectangle's edges over the source's logical size.
void SourceUV(const Image& source, double x, double y, double width, double height, float& u0, float& v0,
              float& u1, float& v1)
{
    // A zero or negative size divides by 1, so u and v stay finite and become pixel offsets.
    // Example: width 200, x 50 and width 100 give u0 0.25 and u1 0.75.
    const float w = float(source.mWidth > 0 ? source.mWidth : 1);
    const float h = float(source.mHeight > 0 ? source.mHeight : 1);
    u0 = float(x) / w;
    v0 = float(y) / h;
    u1 = float(x + width) / w;
    v1 = float(y + height) / h;
}

void FillQuad(SoftwareTriVertex quad[4], const float xs[4], const float ys[4], float u0, float v0, float u1,
              float v1)
{
    // Corner order is top-left, top-right, bottom-left, bottom-right, matching the xs and ys of
    // every builder: left corners take u0 and top corners take v0.
    const float us[4] = {u0, u1, u0, u1};
    const float vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i)
        quad[i] = SoftwareTriVertex{xs[i], ys[i], us[i], vs[i], kOpaqueWhite};
}

void DrawQuad(const SoftwareTriVertex quad[4], MemoryImage* source, const Color& color, int drawMode,
              const Rect& clip, const RasterDest& dest, bool linear)
{
    // The clip is always cut down to the destination, so the bounds handed to the rasteriser never
    // reach past it. The final false leaves the white vertex colours unused.
    DrawSoftwareTriangle(quad, 4, source, color, drawMode, Rect::Intersection(clip, dest.Whole()), dest.mBits,
                         dest.mPitch, dest.mFormat, linear, false);
}

}

void BuildRasterBltQuad(const Image& source, float x, float y, const Rect& src, SoftwareTriVertex quad[4])
{
    float u0, v0, u1, v1;
    SourceUV(source, src.mX, src.mY, src.mWidth, src.mHeight, u0, v0, u1, v1);
    // Unscaled and untransformed, with no half-pixel shift: a 10 by 20 source at (5, 7) gives
    // corners (5, 7), (15, 7), (5, 27) and (15, 27).
    const float w = float(src.mWidth), h = float(src.mHeight);
    const float xs[4] = {x, x + w, x, x + w};
    const float ys[4] = {y, y, y + h, y + h};
    FillQuad(quad, xs, ys, u0, v0, u1, v1);
}

void BuildRasterStretchQuad(const Image& source, const FRect& src, const Rect& dest,
                            SoftwareTriVertex quad[4])
{
    float u0, v0, u1, v1;
    SourceUV(source, src.mX, src.mY, src.mWidth, src.mHeight, u0, v0, u1, v1);
    const float x = float(dest.mX), y = float(dest.mY);
    const float w = float(dest.mWidth), h = float(dest.mHeight);
    const float xs[4] = {x, x + w, x, x + w};
    const float ys[4] = {y, y, y + h, y + h};
    FillQuad(quad, xs, ys, u0, v0, u1, v1);
}

void BuildRasterMatrixQuad(const Image& source, float x, float y, const Matrix3& m, const Rect& src,
                           SoftwareTriVertex quad[4])
{
    float u0, v0, u1, v1;
    SourceUV(source, src.mX, src.mY, src.mWidth, src.mHeight, u0, v0, u1, v1);
    // Centring the corners on the origin makes m turn and scale about the middle of src, so (x, y)
    // is where that middle lands. Example: src 4 by 2, identity m and (10, 5) give corners from
    // (7.5, 3.5) to (11.5, 5.5).
    const float hw = float(src.mWidth) / 2.0f, hh = float(src.mHeight) / 2.0f;
    const float cornerX[4] = {-hw, hw, -hw, hw};
    const float cornerY[4] = {-hh, -hh, hh, hh};
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i)
    {
        float out[3];
        m.MultiplyVec3(cornerX[i], cornerY[i], 1.0f, out);
        xs[i] = out[0] + (x - 0.5f);
        ys[i] = out[1] + (y - 0.5f);
    }
    FillQuad(quad, xs, ys, u0, v0, u1, v1);
}

bool BuildRasterTriangle(const TriVertex* triangle, float tx, float ty, SoftwareTriVertex out[3])
{
    bool colors = false;
    for (int i = 0; i < 3; ++i)
    {
        const TriVertex& v = triangle[i];
        out[i] = SoftwareTriVertex{v.x + tx - 0.5f, v.y + ty - 0.5f, v.u, v.v, v.mColor};
        // One non-zero colour is enough to have all three vertex colours used.
        colors = colors || v.mColor != 0;
    }
    return colors;
}

void RasterBlt(Image* source, float x, float y, const Color& color, int drawMode, const Rect& src,
               bool linear, const RasterDest& dest)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    if (image == nullptr)
        return;
    SoftwareTriVertex quad[4];
    BuildRasterBltQuad(*image, x, y, src, quad);
    // Only the destination bounds clip this blit, since the caller passes no clip.
    DrawQuad(quad, image, color, drawMode, dest.Whole(), dest, linear);
}

void RasterStretchBlt(Image* source, const Color& color, int drawMode, const FRect& src, const Rect& destRect,
                      bool linear, const RasterDest& dest)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    if (image == nullptr)
        return;
    SoftwareTriVertex quad[4];
    BuildRasterStretchQuad(*image, src, destRect, quad);
    DrawQuad(quad, image, color, drawMode, dest.Whole(), dest, linear);
}

void RasterBltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                     int drawMode, const Rect& src, const RasterDest& dest, bool linear)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    if (image == nullptr)
        return;
    SoftwareTriVertex quad[4];
    BuildRasterMatrixQuad(*image, x, y, m, src, quad);
    // Unlike RasterBlt and RasterStretchBlt, the caller's clip applies here.
    DrawQuad(quad, image, color, drawMode, clip, dest, linear);
}

void RasterBltTriangles(Image* texture, const TriVertex* triangles, int count, const Rect& clip,
                        const Color& color, int drawMode, const RasterDest& dest, bool linear, float tx,
                        float ty)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(texture);
    // Computed once for all triangles. triangles is read three vertices per triangle, so count is
    // a triangle count; image stays null for other textures and is passed on as it is.
    const Rect bounds = Rect::Intersection(clip, dest.Whole());
    for (int i = 0; i < count; ++i)
    {
        SoftwareTriVertex triangle[3];
        const bool colors = BuildRasterTriangle(triangles + 3 * i, tx, ty, triangle);
        DrawSoftwareTriangle(triangle, 3, image, color, drawMode, bounds, dest.mBits, dest.mPitch,
                             dest.mFormat, linear, colors);
    }
}

bool GetRotatedBltBounds(float x, float y, const Rect& src, const Rect& clip, double angle, float centreX,
                         float centreY, FRect& bounds)
{
    const float c = float(std::cos(angle)), s = float(std::sin(angle));
    const float w = float(src.mWidth), h = float(src.mHeight);
    const float cornerX[4] = {0.0f, w, w, 0.0f};
    const float cornerY[4] = {0.0f, 0.0f, h, h};
    // Sentinels that the first corner replaces.
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (int i = 0; i < 4; ++i)
    {
        // (x, y) + C + R(a)(S - C), R(a) = [cos a, sin a; -sin a, cos a].
        const float dx = cornerX[i] - centreX, dy = cornerY[i] - centreY;
        // Example: w 4, h 2, centre (2, 1) and angle pi/2 (c 0, s 1) put the corners at (x+1,
        // y+3), (x+1, y-1), (x+3, y-1) and (x+3, y+3), a 2 by 4 box.
        const float px = x + centreX + (c * dx + s * dy);
        const float py = y + centreY + (-s * dx + c * dy);
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    bounds = IntersectFRect(FRect(minX, minY, double(maxX) - minX, double(maxY) - minY),
                            FRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
    return bounds.mWidth > 0.0 && bounds.mHeight > 0.0;
}

namespace
{

bool StretchSource(const Rect& src, const Rect& clip, const Rect& dest, bool mirror, FRect& srcOut,
                   Rect& clippedDest)
{
    // Computed before the size check, so clippedDest is set even on a false return. The check also
    // keeps the divisions below from dividing by zero.
    clippedDest = Rect::Intersection(dest, clip);
    if (dest.mWidth <= 0 || dest.mHeight <= 0)
        return false;
    const double kx = double(src.mWidth) / dest.mWidth;
    const double ky = double(src.mHeight) / dest.mHeight;
    // Mirrored, the source's left edge shows at the destination's right, so the skipped amount is
    // what the clip cuts from the right. Example: src width 100, dest x 10 width 200 and a clip
    // from x 60 give clipped x 60, width 150 and kx 0.5. Plain, 50 is skipped so srcOut x is 25;
    // mirrored, 0 is skipped so it is 0; both have width 75.
    const double skipped = mirror ? double(dest.mX) + dest.mWidth - clippedDest.mX - clippedDest.mWidth
                                  : double(clippedDest.mX) - dest.mX;
    srcOut.mX = skipped * kx + src.mX;
    // Rows are never mirrored.
    srcOut.mY = (double(clippedDest.mY) - dest.mY) * ky + src.mY;
    srcOut.mWidth = (double(clippedDest.mWidth) - dest.mWidth) * kx + src.mWidth;
    srcOut.mHeight = (double(clippedDest.mHeight) - dest.mHeight) * ky + src.mHeight;
    return srcOut.mWidth > 0.0 && srcOut.mHeight > 0.0 && clippedDest.mWidth > 0 && clippedDest.mHeight > 0;
}

}

bool GetStretchSourceRect(const Rect& src, const Rect& clip, const Rect& dest, FRect& srcOut,
                          Rect& clippedDest)
{
    return StretchSource(src, clip, dest, false, srcOut, clippedDest);
}

bool GetStretchSourceRectMirror(const Rect& src, const Rect& clip, const Rect& dest, FRect& srcOut,
                                Rect& clippedDest)
{
    return StretchSource(src, clip, dest, true, srcOut, clippedDest);
}

}
