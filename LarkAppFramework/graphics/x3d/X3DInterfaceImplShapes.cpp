// Lines, rectangles, polygons and triangles of the accelerated layer, and
// the anti-aliased line over its line texture.
#include "graphics/x3d/X3DInterfaceImpl.h"

#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/Point.h"
#include "graphics/x3d/X3DPixels.h"
#include "graphics/x3d/X3DPolygonClip.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTextureData.h"
#include "graphics/x3d/X3DVertexList.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

// Side of the square palettized texture that BuildLineTexture makes. DrawLineAA takes its texture
// coordinates from quarters of it, q = 32 texels.
constexpr int kLineTextureSize = 128;
// Number of triangles DrawTrianglesTexStrip hands to DrawTrianglesTex per call, so its stack
// buffer holds 300 vertices.
constexpr int kStripBatchTriangles = 100;

// The colour of a triangle vertex: its own colour c (0: none) combined with
// the draw colour, premultiplied as the device wants it.
uint32_t TriangleColour(uint32_t c, uint32_t premultipliedDraw, int32_t drawAlpha)
{
    // A vertex without a colour of its own takes the premultiplied draw colour unchanged.
    if (c == 0)
        return premultipliedDraw;
    // An opaque white draw colour leaves the vertex colour as it is, only premultiplied.
    if (premultipliedDraw == 0xFFFFFFFFu)
        return PremultiplyWord(c);
    // Otherwise the two alphas multiply, with the draw alpha clamped to 0-255 first: vertex alpha
    // 255 under draw alpha 128 gives (255 x 128) >> 8 = 127.
    const uint32_t alpha = ((c >> 24) * uint32_t(std::clamp(drawAlpha, 0, 255))) >> 8;
    const uint32_t k = alpha + 1;
    uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
    {
        // Each colour channel is the vertex channel times the premultiplied draw channel, then
        // scaled by alpha + 1. Red 255 against a draw red of 128 gives 127, and with alpha 127 (k
        // = 128) it becomes (127 x 128) >> 8 = 63.
        const uint32_t channel = ((((c >> shift) & 0xFF) * ((premultipliedDraw >> shift) & 0xFF)) >> 8) * k >> 8;
        result |= (channel & 0xFF) << shift;
    }
    return result;
}

// Offsets a TriVertex by (x, y) and gives it depth 0, the colour passed in and the texture
// coordinates passed in.
X3DVertex TriangleVertex(const TriVertex& t, float x, float y, uint32_t colour, float u, float v)
{
    return X3DVertex{t.x + x, t.y + y, 0.0f, colour, u, v};
}

}

// Draws a one-pixel line through the batch. Nothing is drawn when BeginScene fails. Both ends go
// through the top of the transform stack, and no pixel offset is taken off.
void X3DInterfaceImpl::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!BeginScene())
        return;
    SetDrawModeState(drawMode);
    float ax = float(x1), ay = float(y1), bx = float(x2), by = float(y2);
    if (!mTransformStack.empty())
    {
        const Matrix3& top = mTransformStack.back();
        top.TransformPoint(ax, ay, ax, ay);
        top.TransformPoint(bx, by, bx, by);
    }
    const uint32_t colour = PremultiplyColor(color);
    // The short last segment makes the end pixel drawn too.
    const X3DVertex line[3] = {{ax, ay, 0, colour, 0, 0},
                               {bx, by, 0, colour, 0, 0},
                               {bx + 0.5f, by + 0.5f, 0, colour, 0, 0}};
    // All three vertices share one colour, so the batch is told not to scan them.
    DrawBatch(X3DPRIM_LINESTRIP, nullptr, line, 3, false);
}

// Fills r as a two-triangle strip in one colour, with the corners moved back by gX3DPixelOffset.
// For example, r = (10, 20, 5, 5) with offset 0.5 gives left 9.5, top 19.5, right 14.5 and bottom
// 24.5.
void X3DInterfaceImpl::FillRect(const Rect& r, const Color& color, int drawMode)
{
    if (!BeginScene())
        return;
    SetDrawModeState(drawMode);
    const float off = gX3DPixelOffset;
    const uint32_t colour = PremultiplyColor(color);
    const float left = float(r.mX) - off, top = float(r.mY) - off;
    const float right = float(r.mX + r.mWidth) - off, bottom = float(r.mY + r.mHeight) - off;
    // The order left-top, left-bottom, right-top, right-bottom makes the strip's two triangles
    // cover the rectangle between them.
    X3DVertex quad[4] = {{left, top, 0, colour, 0, 0},
                         {left, bottom, 0, colour, 0, 0},
                         {right, top, 0, colour, 0, 0},
                         {right, bottom, 0, colour, 0, 0}};
    // Under a transform, each corner is transformed and then has the offset taken off once more.
    if (!mTransformStack.empty())
    {
        const Matrix3& m = mTransformStack.back();
        for (X3DVertex& v : quad)
        {
            m.TransformPoint(v.x, v.y, v.x, v.y);
            v.x -= off;
            v.y -= off;
        }
    }
    DrawBatch(X3DPRIM_TRIANGLESTRIP, nullptr, quad, 4, false);
}

// Draws one triangle with no transform, clip or pixel offset. Each vertex colour comes from
// TriangleColour.
void X3DInterfaceImpl::FillTriangle(const TriVertex& a, const TriVertex& b, const TriVertex& c,
                                    const Color& color, int drawMode)
{
    if (!BeginScene())
        return;
    SetDrawModeState(drawMode);
    const uint32_t p = PremultiplyColor(color);
    const X3DVertex tri[3] = {TriangleVertex(a, 0, 0, TriangleColour(a.mColor, p, color.mAlpha), 0, 0),
                              TriangleVertex(b, 0, 0, TriangleColour(b.mColor, p, color.mAlpha), 0, 0),
                              TriangleVertex(c, 0, 0, TriangleColour(c.mColor, p, color.mAlpha), 0, 0)};
    // The vertices may bring colours of their own: they are scanned, so the
    // device does not paint them all in the first one's colour.
    DrawBatch(X3DPRIM_TRIANGLESTRIP, nullptr, tri, 3, true);
}

// Fills count triangles read three vertices at a time, so the array must hold 3 x count vertices.
// Each triangle is transformed and shifted by (x, y) less the pixel offset. It is then either
// clipped to the effective clip rectangle or sent to the batch on its own.
void X3DInterfaceImpl::FillTriangles(const TriVertex* triangles, int count, const Rect* clip, const Color& color,
                                     int drawMode, float x, float y)
{
    if (!triangles || count <= 0 || !BeginScene())
        return;
    SetDrawModeState(drawMode);
    clip = EffectiveClip(clip);
    const float off = gX3DPixelOffset;
    const uint32_t p = PremultiplyColor(color);
    for (int t = 0; t < count; ++t)
    {
        TriVertex corners[3] = {triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]};
        if (!mTransformStack.empty())
            for (TriVertex& v : corners)
                mTransformStack.back().TransformPoint(v.x, v.y, v.x, v.y);
        X3DVertexList tri;
        for (const TriVertex& v : corners)
            tri.Add(TriangleVertex(v, x - off, y - off, TriangleColour(v.mColor, p, color.mAlpha), 0, 0));
        if (clip)
            DrawClippedPolygon(tri, *clip, nullptr);
        else
            DrawBatch(X3DPRIM_TRIANGLELIST, nullptr, tri.Data(), 3, true);
    }
}

// Draws textured triangles, falling back to flat fills without a texture and drawing nothing when
// the image gets no device texture. Without a transform, all triangles go to DrawTexturedTriangles
// at once. With one, each triangle's corners are transformed in a local copy, leaving the caller's
// array unchanged, and drawn alone.
void X3DInterfaceImpl::DrawTrianglesTex(const TriVertex* triangles, int count, const Rect* clip,
                                        const Color& color, int drawMode, MemoryImage* texture, float x, float y,
                                        bool linear)
{
    if (!triangles || count <= 0 || !BeginScene())
        return;
    if (!texture)
    {
        // FillTriangles repeats the argument checks and BeginScene itself.
        FillTriangles(triangles, count, clip, color, drawMode, x, y);
        return;
    }
    if (!EnsureImageTexture(texture))
        return;
    SetDrawModeState(drawMode);
    SetLinearBlendState(linear);
    clip = EffectiveClip(clip);
    if (mTransformStack.empty())
    {
        DrawTexturedTriangles(texture->mTextureData, triangles, count, clip, color, x, y);
        return;
    }
    const Matrix3& top = mTransformStack.back();
    for (int t = 0; t < count; ++t)
    {
        TriVertex corners[3] = {triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]};
        for (TriVertex& v : corners)
            top.TransformPoint(v.x, v.y, v.x, v.y);
        DrawTexturedTriangles(texture->mTextureData, corners, 1, clip, color, x, y);
    }
}

// Draws triangles over a texture that may be split into pieces. It calls neither BeginScene nor
// any state setter, so callers do that first. Texture coordinates are scaled by mMaxU and mMaxV.
// After that scaling, one unit of u or v spans one piece column or row, as the bounds against
// mColumns and mRows show.
void X3DInterfaceImpl::DrawTexturedTriangles(X3DTextureData* data, const TriVertex* triangles, int count,
                                             const Rect* clip, const Color& color, float x, float y)
{
    const float off = gX3DPixelOffset;
    const uint32_t p = PremultiplyColor(color);
    const bool onePiece = data->mPieces.size() == 1;
    for (int t = 0; t < count; ++t)
    {
        X3DVertex tri[3];
        for (int i = 0; i < 3; ++i)
        {
            const TriVertex& v = triangles[3 * t + i];
            tri[i] = TriangleVertex(v, x - off, y - off, TriangleColour(v.mColor, p, color.mAlpha),
                                    v.u * data->mMaxU, v.v * data->mMaxV);
        }
        float minU, minV, maxU, maxV;
        // A texture of one piece takes the triangle whole, mapped onto piece (0, 0).
        if (onePiece)
        {
            X3DTextureDataPiece* piece = data->MapVerticesToPiece(0, 0, tri, 3, &minU, &minV, &maxU, &maxV);
            X3DVertexList poly;
            poly.Assign(tri, 3);
            if (clip)
                DrawClippedPolygon(poly, *clip, piece);
            else
                DrawBatch(X3DPRIM_TRIANGLELIST, piece, tri, 3, true);
            continue;
        }
        // The bounds start at the far ends, so the first vertex replaces them.
        minU = data->mMaxU;
        maxU = 0;
        minV = data->mMaxV;
        maxV = 0;
        for (const X3DVertex& v : tri)
        {
            minU = std::min(minU, v.u);
            maxU = std::max(maxU, v.u);
            minV = std::min(minV, v.v);
            maxV = std::max(maxV, v.v);
        }
        // Only pieces that the triangle's u, v box touches are visited, limited to the grid. For
        // example, u from 0.4 to 2.3 visits columns 0, 1 and 2 (from floor 0 up to, but not
        // including, ceil 3).
        const int rowEnd = std::min(data->mRows, int(std::ceil(maxV)));
        const int colEnd = std::min(data->mColumns, int(std::ceil(maxU)));
        for (int row = std::max(0, int(std::floor(minV))); row < rowEnd; ++row)
            for (int col = std::max(0, int(std::floor(minU))); col < colEnd; ++col)
            {
                // Each piece gets a fresh copy of tri, because MapVerticesToPiece receives the
                // vertices writable.
                X3DVertex copy[3] = {tri[0], tri[1], tri[2]};
                float pMinU, pMinV, pMaxU, pMaxV;
                X3DTextureDataPiece* piece =
                    data->MapVerticesToPiece(col, row, copy, 3, &pMinU, &pMinV, &pMaxU, &pMaxV);
                // Pieces for which the mapping returns null are skipped.
                if (!piece)
                    continue;
                X3DVertexList poly;
                poly.Assign(copy, 3);
                // The triangle is cut to the piece's own u, v bounds. What is left can have up to
                // seven corners, hence the fan. Fewer than three corners means the triangle misses
                // the piece.
                ClipPolygonToBox(poly, X3DCLIP_U, X3DCLIP_V, pMinU, pMinV, pMaxU, pMaxV);
                if (poly.Size() <= 2)
                    continue;
                if (clip)
                    DrawClippedPolygon(poly, *clip, piece);
                else
                    DrawBatch(X3DPRIM_TRIANGLEFAN, piece, poly.Data(), poly.Size(), true);
            }
    }
}

// Draws one triangle through DrawTrianglesTex with no offset.
void X3DInterfaceImpl::DrawTriangleTex(const TriVertex& a, const TriVertex& b, const TriVertex& c,
                                       const Rect* clip, const Color& color, int drawMode, MemoryImage* texture,
                                       bool linear)
{
    const TriVertex tri[3] = {a, b, c};
    DrawTrianglesTex(tri, 1, clip, color, drawMode, texture, 0, 0, linear);
}

// Turns a strip into separate triangles: triangle k uses strip[k], strip[k + 1] and strip[k + 2],
// so strip must hold count + 2 vertices. They go out in batches of 100, so count 250 makes calls
// of 100, 100 and 50, and count <= 0 makes none.
void X3DInterfaceImpl::DrawTrianglesTexStrip(const TriVertex* strip, int count, const Rect* clip,
                                             const Color& color, int drawMode, MemoryImage* texture, float x,
                                             float y, bool linear)
{
    if (!strip)
        return;
    TriVertex triangles[3 * kStripBatchTriangles];
    for (int first = 0; first < count; first += kStripBatchTriangles)
    {
        const int n = std::min(kStripBatchTriangles, count - first);
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < 3; ++i)
                triangles[3 * k + i] = strip[first + k + i];
        DrawTrianglesTex(triangles, n, clip, color, drawMode, texture, x, y, linear);
    }
}

// Fills a polygon of count points, each shifted by the integer (x, y) before the transform, with
// no pixel offset. Fewer than three points draw nothing. Unclipped, the polygon is drawn as a fan
// around the first point.
void X3DInterfaceImpl::FillPoly(const Point* points, int count, const Rect* clip, const Color& color,
                                int drawMode, int x, int y)
{
    if (!points || count <= 2 || !BeginScene())
        return;
    SetDrawModeState(drawMode);
    const uint32_t colour = PremultiplyColor(color);
    X3DVertexList poly;
    for (int i = 0; i < count; ++i)
    {
        float px = float(points[i].mX + x), py = float(points[i].mY + y);
        if (!mTransformStack.empty())
            mTransformStack.back().TransformPoint(px, py, px, py);
        poly.Add(X3DVertex{px, py, 0, colour, 0, 0});
    }
    clip = EffectiveClip(clip);
    if (clip)
        DrawClippedPolygon(poly, *clip, nullptr);
    else
        DrawBatch(X3DPRIM_TRIANGLEFAN, nullptr, poly.Data(), poly.Size(), false);
}

// Builds the texture that DrawLineAA samples: 128 x 128 indices into a palette whose entry i is
// white with alpha i, so each index is a coverage. The zero-filled indices leave every texel
// outside the disc at index 0, fully transparent.
void X3DInterfaceImpl::BuildLineTexture()
{
    const int size = kLineTextureSize;
    uint8_t* indices = new uint8_t[size * size]();
    uint32_t* palette = new uint32_t[256];
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = i << 24 | 0xFFFFFF;
    auto set = [indices](int row, int col, uint8_t value) { indices[row * kLineTextureSize + col] = value; };
    // A disc of radius 31 about the pixel corner (96, 96), with an
    // anti-aliased rim, drawn by octants.
    int n = 31;
    float previous = 0;
    // For each column offset i, s is the disc's half-height there and f = ceil(s) - s. n is the
    // filled half-height; it drops by one whenever f falls below the previous column's value, and
    // the loop ends once i reaches n. Each step fills rows 95 - j and 96 + j, for j from i to n -
    // 1, in columns 95 - i and 96 + i, together with the transposed cells, so one pass covers all
    // octants.
    for (int i = 0; i < n; ++i)
    {
        const float s = std::sqrt(float(961 - i * i));
        const float f = std::ceil(s) - s;
        if (previous > f)
            --n;
        previous = f;
        if (i < n)
            for (int j = i; j < n; ++j)
                for (int row : {95 - j, 96 + j})
                    for (int col : {95 - i, 96 + i})
                    {
                        set(row, col, 255);
                        set(col, row, 255);
                    }
        // The rim cell just past the filled run gets coverage (1 - f) x 255. At i = 0, s = 31 and
        // f = 0, so rows 64 and 127 of columns 95 and 96 get 255. At i = 1, f is about 0.016 and
        // the rim gets 250.
        const uint8_t rim = uint8_t(int((1.0f - f) * 255.0f));
        for (int row : {95 - n, 96 + n})
            for (int col : {95 - i, 96 + i})
            {
                set(row, col, rim);
                set(col, row, rim);
            }
    }
    mLineTexture->SetPalettizedBits(indices, size, size, palette);
    mLineTexture->mTextureFlags = X3DTEX_PLAIN_POW2 | X3DTEX_MIPMAPS;
    mLineTexture->SetAlphaFlags(true, true);
}

// Builds the line texture on first use, while its width is still 0. Reports whether it has a
// device texture in exactly one piece, since DrawLineAA binds piece 0 alone.
bool X3DInterfaceImpl::LineTextureUsable()
{
    if (mLineTexture->mWidth == 0)
        BuildLineTexture();
    return EnsureImageTexture(mLineTexture.get()) && mLineTexture->mTextureData->mPieces.size() == 1;
}

// Draws an anti-aliased line as an eight-vertex strip over the line texture, sent past the batch.
// Zero or negative alpha draws nothing, and an unusable line texture falls back to DrawLine.
void X3DInterfaceImpl::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (color.mAlpha <= 0)
        return;
    if (!LineTextureUsable())
    {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // Pending batched drawing goes out first, since the strip below is sent straight to the
    // device.
    FlushBatch();
    SetDrawModeState(drawMode);
    SetTextureState(mLineTexture->mTextureData->mPieces[0].Get());
    ReservedDeviceHook(0, 0);
    const float dx = float(x2 - x1), dy = float(y2 - y1);
    const float length = std::sqrt(dx * dx + dy * dy);
    float ux = 0, uy = 0, sx = float(x1), sy = float(y1);
    // With a non-zero length, u is the unit direction and the start moves back half a unit along
    // it. A zero-length line keeps u and the normal at 0, so every vertex falls on the end points.
    if (length != 0)
    {
        ux = dx / length;
        uy = dy / length;
        sx -= ux / 2;
        sy -= uy / 2;
    }
    // The normal n is u turned a quarter turn and has unit length, so the strip is two units wide
    // about the line.
    const float nx = uy, ny = -ux;
    const float ex = float(x2), ey = float(y2);
    // With q = 32 these come to uIn 1.25, uOut 0.25, vBody 0.75 and vCap 0.25. Since 0.75 x 128 =
    // 96 is the disc centre's row, the body samples across the centre. Each cap runs from there to
    // row 32, outside the radius-31 disc.
    const float q = float(kLineTextureSize) * 0.25f;
    const float uIn = (q + 4 * q) / (4 * q), uOut = (2 * q - q) / (4 * q);
    const float vBody = 3 * q / (4 * q), vEnd = (3 * q + 0.0001f) / (4 * q), vCap = 0.25f;
    const uint32_t c = PremultiplyColor(color);
    // Body from S to E, with a cap one unit beyond each end whose texture
    // runs out of the disc, so both ends fade round.
    X3DVertex strip[8] = {{sx - ux + nx, sy - uy + ny, 0, c, uIn, vCap}, {sx - ux - nx, sy - uy - ny, 0, c, uOut, vCap},
                          {sx + nx, sy + ny, 0, c, uIn, vBody},          {sx - nx, sy - ny, 0, c, uOut, vBody},
                          {ex + nx, ey + ny, 0, c, uIn, vEnd},           {ex - nx, ey - ny, 0, c, uOut, vEnd},
                          {ex + ux + nx, ey + uy + ny, 0, c, uIn, vCap}, {ex + ux - nx, ey + uy - ny, 0, c, uOut, vCap}};
    // Linear filtering is forced for this strip, and the previous setting is put back afterwards.
    const bool linear = mLinearFilter;
    SetLinearBlendState(true);
    DrawPrimitives(X3DPRIM_TRIANGLESTRIP, strip, 8);
    ++mDrawCount;
    SetLinearBlendState(linear);
    ReservedDeviceHook(1, 1);
    // The line texture is unbound afterwards when a texture is current.
    if (mCurrentTexture)
        SetTextureState(nullptr);
}

}
