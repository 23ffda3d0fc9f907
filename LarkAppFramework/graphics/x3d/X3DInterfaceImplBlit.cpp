// Image blits of the accelerated layer: plain, over textures whose pixel
// size differs from the logical size, stretched from pixel rectangles, and
// through a matrix with clipping on the processor.
#include "graphics/x3d/X3DInterfaceImpl.h"

#include "math/Matrix3.h"
#include "math/TransformMatrix.h"
#include "graphics/Color.h"
#include "graphics/FRect.h"
#include "graphics/MemoryImage.h"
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

// Walks the texture pieces over the image pixels [x0, x1) x [y0, y1), row
// by row; visit gets the piece, the part's pixel position and size and its
// texture coordinates. Only the pieces the area touches are visited.
template <typename Visit>
void WalkPieces(X3DTextureData* data, int x0, int y0, int x1, int y1, Visit visit)
{
    // The area is clamped to the texture data's size, so a source rectangle that reaches outside
    // draws only its overlap.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, data->mWidth);
    y1 = std::min(y1, data->mHeight);
    for (int y = y0; y < y1;)
    {
        int rowHeight = 0;
        for (int x = x0; x < x1;)
        {
            int w = x1 - x;
            int h = y1 - y;
            float uL, vT, uR, vB;
            // GetTexture shrinks w and h to the part inside one piece and gives that part's
            // texture coordinates; for a row whose parts come back 256 and 44 wide, x steps 0,
            // 256, 300.
            X3DTextureDataPiece* piece = data->GetTexture(x, y, &w, &h, &uL, &vT, &uR, &vB);
            // A missing piece or an empty part ends the whole walk, not just the row.
            if (!piece || w <= 0 || h <= 0)
                return;
            visit(piece, x, y, w, h, uL, vT, uR, vB);
            x += w;
            // The row advances by the height reported for its last part.
            rowHeight = h;
        }
        if (rowHeight <= 0)
            return;
        y += rowHeight;
    }
}

X3DVertex Vertex(float x, float y, uint32_t colour, float u, float v)
{
    return X3DVertex{x, y, 0.0f, colour, u, v};
}

// Source pixel bounds of a logical rectangle on a texture of another pixel
// size; false when nothing of it is left.
bool ScaledBounds(const X3DTextureData& data, const Rect& src, int* x0, int* y0, int* x1, int* y1)
{
    *x0 = int(float(src.mX) * data.mScaleX + 0.5f);
    *x1 = int(std::min(float(data.mWidth), float(src.mX + src.mWidth) * data.mScaleX + 0.5f));
    // Keeps a thin source from vanishing. Example: mScaleX 0.5 with src x 3 and width 1 gives x0 =
    // int(1.5 + 0.5) = 2 and x1 = int(2.5) = 2; the equal bounds become [1, 2), one pixel.
    if (*x0 == *x1 && *x1 > 0)
        *x0 = *x1 - 1;
    *y0 = int(float(src.mY) * data.mScaleY + 0.5f);
    *y1 = int(std::min(float(data.mHeight), float(src.mY + src.mHeight) * data.mScaleY + 0.5f));
    if (*y0 == *y1 && *y1 > 0)
        *y0 = *y1 - 1;
    // False when the rounded bounds are still empty, so the caller draws nothing.
    return *x0 < *x1 && *y0 < *y1;
}

}

bool X3DInterfaceImpl::BeginImageDraw(MemoryImage* image, int drawMode, bool linear)
{
    // The scene must be running before the texture is made, and the draw mode and filter are set
    // only after both succeed.
    if (!image || !BeginScene() || !EnsureImageTexture(image))
        return false;
    SetDrawModeState(drawMode);
    SetLinearBlendState(linear);
    return true;
}

const Rect* X3DInterfaceImpl::EffectiveClip(const Rect* clip) const
{
    // A clip that starts before pixel 1 and is at least the real size covers the window; dropping
    // it skips the inside test for every quad.
    if (clip && clip->mX < 1 && clip->mY < 1 && clip->mWidth >= mRealWidth && clip->mHeight >= mRealHeight)
        return nullptr;
    return clip;
}

Rect X3DInterfaceImpl::TransformClip(const Rect& clip) const
{
    const Matrix3& top = mTransformStack.back();
    // The sentinels lose to any real corner, so the first transformed corner sets all four bounds.
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    const float xs[2] = {float(clip.mX), float(clip.mX + clip.mWidth)};
    const float ys[2] = {float(clip.mY), float(clip.mY + clip.mHeight)};
    for (float cy : ys)
        for (float cx : xs)
        {
            float tx, ty;
            top.TransformPoint(cx, cy, tx, ty);
            minX = std::min(minX, tx);
            minY = std::min(minY, ty);
            maxX = std::max(maxX, tx);
            maxY = std::max(maxY, ty);
        }
    // The box rounds inward, with the minimums rounded up and the maximums rounded down. Example:
    // corners spanning x 10.2 to 50.7 give left 11 and width 50 - 11 = 39.
    const int left = int(std::ceil(minX));
    const int top2 = int(std::ceil(minY));
    return Rect(left, top2, int(std::floor(maxX)) - left, int(std::floor(maxY)) - top2);
}

void X3DInterfaceImpl::DrawPieces(X3DTextureData* data, float x, float y, const Rect& src, uint32_t colour)
{
    const float off = gX3DPixelOffset;
    WalkPieces(data, src.mX, src.mY, src.mX + src.mWidth, src.mY + src.mHeight,
               [&](X3DTextureDataPiece* piece, int px, int py, int w, int h, float uL, float vT, float uR,
                   float vB)
               {
                   // Each edge from its own pixel column, so neighbouring
                   // parts share their edge exactly.
                   const float left = x + float(px - src.mX) - off;
                   const float right = x + float(px + w - src.mX) - off;
                   const float top = y + float(py - src.mY) - off;
                   const float bottom = y + float(py + h - src.mY) - off;
                   // Each part becomes one quad in strip order (left-top, left-bottom, right-top,
                   // right-bottom), shifted by gX3DPixelOffset.
                   const X3DVertex quad[4] = {Vertex(left, top, colour, uL, vT), Vertex(left, bottom, colour, uL, vB),
                                              Vertex(right, top, colour, uR, vT),
                                              Vertex(right, bottom, colour, uR, vB)};
                   // All four corners carry one colour, so no colour scan is asked for.
                   DrawBatch(X3DPRIM_TRIANGLESTRIP, piece, quad, 4, false);
               });
}

void X3DInterfaceImpl::DrawScaledPieces(X3DTextureData* data, float x, float y, float fx, float fy, int x0,
                                        int y0, int x1, int y1, uint32_t colour)
{
    const float off = gX3DPixelOffset;
    WalkPieces(data, x0, y0, x1, y1,
               [&](X3DTextureDataPiece* piece, int px, int py, int w, int h, float uL, float vT, float uR,
                   float vB)
               {
                   // Each source pixel spans fx by fy destination units, measured from x0 and y0.
                   const float left = x + float(px - x0) * fx - off;
                   const float right = x + float(px + w - x0) * fx - off;
                   const float top = y + float(py - y0) * fy - off;
                   const float bottom = y + float(py + h - y0) * fy - off;
                   const X3DVertex quad[4] = {Vertex(left, top, colour, uL, vT), Vertex(left, bottom, colour, uL, vB),
                                              Vertex(right, top, colour, uR, vT),
                                              Vertex(right, bottom, colour, uR, vB)};
                   DrawBatch(X3DPRIM_TRIANGLESTRIP, piece, quad, 4, false);
               });
}

void X3DInterfaceImpl::Blt(MemoryImage* image, float x, float y, const Rect& src, const Color& color,
                           int drawMode, bool linear)
{
    // Under a transform stack the matrix path is taken, which ignores linear and filters linearly.
    if (!mTransformStack.empty())
    {
        BltClipF(image, x, y, src, nullptr, color, drawMode);
        return;
    }
    if (src.mWidth <= 0 || src.mHeight <= 0 || !BeginImageDraw(image, drawMode, linear))
        return;
    X3DTextureData* data = image->mTextureData;
    const uint32_t colour = PremultiplyColor(color);
    // Textures at the image's own pixel size draw pixel for pixel.
    if (!data->mScaled)
    {
        DrawPieces(data, x, y, src, colour);
        return;
    }
    // With the per-image exception on, an image not flagged X3DTEX_SMOOTH_SCALED uses the
    // remembered filter request instead of forced linear filtering.
    if (gX3DPerImageFilterException && !(data->mTextureFlags & X3DTEX_SMOOTH_SCALED))
        ApplyRequestedFilter();
    if (data->mTextureFlags & X3DTEX_SCREEN_ALIGN)
    {
        // Snaps the position to the screen pixel grid: with gX3DScreenScaleX 2 and
        // gX3DScreenInvScaleX 0.5, x 3.7 becomes int(7.4) × 0.5 = 3.5.
        x = float(int(x * gX3DScreenScaleX)) * gX3DScreenInvScaleX;
        y = float(int(y * gX3DScreenScaleY)) * gX3DScreenInvScaleY;
    }
    int x0, y0, x1, y1;
    if (!ScaledBounds(*data, src, &x0, &y0, &x1, &y1))
        return;
    // fx is logical units per texture pixel: a source 10 units wide over 5 texture pixels gives 2.
    const float fx = float(src.mWidth) / float(x1 - x0);
    const float fy = float(src.mHeight) / float(y1 - y0);
    DrawScaledPieces(data, x, y, fx, fy, x0, y0, x1, y1, colour);
}

void X3DInterfaceImpl::StretchBltF(MemoryImage* image, const FRect& dest, const Rect& src, const Color& color,
                                   int drawMode, bool linear)
{
    if (!image)
        return;
    if (!mTransformStack.empty())
    {
        // The destination is truncated to integers and the pixel source is mapped back to logical
        // units; fastStretch is passed as the inverse of linear.
        const Rect d(int(dest.mX), int(dest.mY), int(dest.mWidth), int(dest.mHeight));
        StretchBlt(image, d, image->MapRectToLogical(src), nullptr, color, drawMode, !linear, false);
        return;
    }
    if (!BeginImageDraw(image, drawMode, linear))
        return;
    X3DTextureData* data = image->mTextureData;
    if (gX3DPerImageFilterException && !(data->mTextureFlags & X3DTEX_SMOOTH_SCALED))
        ApplyRequestedFilter();
    int x0 = src.mX, x1 = src.mX + src.mWidth;
    // A zero-width source keeps the pixel left of its edge: x 4 with width 0 gives [3, 4).
    if (src.mWidth == 0 && x1 >= 1)
        x0 = x1 - 1;
    int y0 = src.mY, y1 = src.mY + src.mHeight;
    if (src.mHeight == 0 && y1 >= 1)
        y0 = y1 - 1;
    if (x0 >= x1 || y0 >= y1)
        return;
    // The scale is divided in double, then stored as float.
    const float fx = float(dest.mWidth / double(x1 - x0));
    const float fy = float(dest.mHeight / double(y1 - y0));
    DrawScaledPieces(data, float(dest.mX), float(dest.mY), fx, fy, x0, y0, x1, y1, PremultiplyColor(color));
}

void X3DInterfaceImpl::BltClipF(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip,
                                const Color& color, int drawMode)
{
    TransformMatrix m;
    // A pure translation, always filtered linearly.
    m.Translate(x, y);
    BltTransformed(image, clip, color, drawMode, src, m, true, 0, 0, false);
}

void X3DInterfaceImpl::BltMirror(MemoryImage* image, float x, float y, const Rect& src, const Color& color,
                                 int drawMode, bool linear)
{
    TransformMatrix m;
    // The source is shifted left by its width and flipped in x, then moved to x, y.
    m.Translate(float(-src.mWidth), 0);
    m.Scale(-1, 1);
    m.Translate(x, y);
    BltTransformed(image, nullptr, color, drawMode, src, m, linear, 0, 0, false);
}

void X3DInterfaceImpl::StretchBlt(MemoryImage* image, const Rect& dest, const Rect& src, const Rect* clip,
                                  const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    // The scales are destination size per logical source unit; a mirrored stretch shifts by the
    // source width and negates the x scale.
    float sx = float(dest.mWidth) / float(src.mWidth);
    const float sy = float(dest.mHeight) / float(src.mHeight);
    TransformMatrix m;
    if (mirror)
    {
        m.Translate(float(-src.mWidth), 0);
        sx = -sx;
    }
    m.Scale(sx, sy);
    m.Translate(float(dest.mX), float(dest.mY));
    // fastStretch turns linear filtering off.
    BltTransformed(image, clip, color, drawMode, src, m, !fastStretch, 0, 0, false);
}

void X3DInterfaceImpl::BltRotated(MemoryImage* image, float x, float y, const Rect* clip, const Color& color,
                                  int drawMode, double angle, float centerX, float centerY, const Rect& src)
{
    TransformMatrix m;
    // Rotation is about (centerX, centerY): that point is moved to the origin, the image is
    // rotated by angle radians, then the point is moved back and offset by x, y.
    m.Translate(-centerX, -centerY);
    m.RotateRad(float(angle));
    m.Translate(centerX + x, centerY + y);
    BltTransformed(image, clip, color, drawMode, src, m, true, 0, 0, false);
}

void X3DInterfaceImpl::BltTransformed(MemoryImage* image, const Rect* clip, const Color& color, int drawMode,
                                      const Rect& src, const Matrix3& m, bool linear, float x, float y,
                                      bool center)
{
    if (!image || !BeginScene() || !EnsureImageTexture(image))
        return;
    clip = EffectiveClip(clip);
    SetDrawModeState(drawMode);
    Matrix3 matrix = m;
    Rect transformedClip;
    // Without a transform stack the matrix and clip are used as given, and x, y and center are
    // applied later in DrawTransformedPieces.
    if (mTransformStack.empty())
        SetLinearBlendState(linear);
    else
    {
        // The clip is mapped through the top transform only when mTransformClip is set; otherwise
        // it stays in its own coordinates.
        if (mTransformClip && clip)
        {
            transformedClip = TransformClip(*clip);
            clip = &transformedClip;
        }
        // Drawing under a transform always filters linearly.
        SetLinearBlendState(true);
        const Matrix3& top = mTransformStack.back();
        // A nonzero offset is folded into the matrix, with the centring shift applied first, so
        // top × (m × t) places everything; x, y and center are then cleared so they are not
        // applied twice.
        if (x != 0 || y != 0)
        {
            TransformMatrix t;
            if (center)
                t.Translate(-float(src.mWidth) / 2.0f, -float(src.mHeight) / 2.0f);
            t.CopyFrom(m.Multiply(t));
            t.Translate(x, y);
            matrix = top.Multiply(t);
            x = y = 0;
            center = false;
        }
        else
            matrix = top.Multiply(m);
    }
    DrawTransformedPieces(image->mTextureData, clip, src, matrix, x, y, center, PremultiplyColor(color));
}

void X3DInterfaceImpl::DrawTransformedPieces(X3DTextureData* data, const Rect* clip, const Rect& src,
                                             const Matrix3& m, float x, float y, bool center, uint32_t colour)
{
    // Centring moves the local origin to the source's middle: a 100 by 60 source is drawn from
    // (-50, -30).
    const float offX = center ? -float(src.mWidth) / 2.0f : 0.0f;
    const float offY = center ? -float(src.mHeight) / 2.0f : 0.0f;
    int x0 = src.mX, y0 = src.mY, x1 = src.mX + src.mWidth, y1 = src.mY + src.mHeight;
    float fx = 1.0f, fy = 1.0f;
    float off = gX3DPixelOffset;
    // Scaled textures walk their own pixel bounds and stretch each part by fx and fy back to
    // logical units; when centred, the pixel offset drops by a further 0.5.
    if (data->mScaled)
    {
        if (!ScaledBounds(*data, src, &x0, &y0, &x1, &y1))
            return;
        fx = float(src.mWidth) / float(x1 - x0);
        fy = float(src.mHeight) / float(y1 - y0);
        if (center)
            off -= 0.5f;
    }
    else if (src.mWidth <= 0 || src.mHeight <= 0)
        return;
    // Each corner is transformed by the matrix, then moved by x and y and by the pixel offset.
    auto corner = [&](float lx, float ly, float u, float v)
    {
        float tx, ty;
        m.TransformPoint(lx, ly, tx, ty);
        return Vertex(tx + x - off, ty + y - off, colour, u, v);
    };
    WalkPieces(data, x0, y0, x1, y1,
               [&](X3DTextureDataPiece* piece, int px, int py, int w, int h, float uL, float vT, float uR,
                   float vB)
               {
                   const float left = offX + float(px - x0) * fx;
                   const float right = offX + float(px + w - x0) * fx;
                   const float top = offY + float(py - y0) * fy;
                   const float bottom = offY + float(py + h - y0) * fy;
                   const X3DVertex quad[4] = {corner(left, top, uL, vT), corner(left, bottom, uL, vB),
                                              corner(right, top, uR, vT), corner(right, bottom, uR, vB)};
                   DrawQuadClipped(quad, clip, piece);
               });
}

void X3DInterfaceImpl::DrawQuadClipped(const X3DVertex quad[4], const Rect* clip, X3DTextureDataPiece* piece)
{
    // Clipping happens on the processor: a quad wholly inside the half-open clip goes to the batch
    // unchanged.
    if (clip)
    {
        const float left = float(clip->mX), top = float(clip->mY);
        const float right = float(clip->mX + clip->mWidth), bottom = float(clip->mY + clip->mHeight);
        bool inside = true;
        for (int i = 0; i < 4 && inside; ++i)
            inside = quad[i].x >= left && quad[i].x < right && quad[i].y >= top && quad[i].y < bottom;
        if (!inside)
        {
            X3DVertexList poly;
            // Strip order (LT, LB, RT, RB) becomes the perimeter LT, LB, RB, RT for polygon
            // clipping.
            for (int i : {0, 1, 3, 2})
                poly.Add(quad[i]);
            DrawClippedPolygon(poly, *clip, piece);
            return;
        }
    }
    DrawBatch(X3DPRIM_TRIANGLESTRIP, piece, quad, 4, false);
}

void X3DInterfaceImpl::DrawClippedPolygon(X3DVertexList& poly, const Rect& clip, X3DTextureDataPiece* piece)
{
    ClipPolygonToBox(poly, X3DCLIP_X, X3DCLIP_Y, float(clip.mX), float(clip.mY), float(clip.mX + clip.mWidth),
                     float(clip.mY + clip.mHeight));
    // Fewer than three vertices left means the quad lay outside the clip; a convex quad clipped to
    // a box stays convex, so a fan draws it.
    if (poly.Size() > 2)
        DrawBatch(X3DPRIM_TRIANGLEFAN, piece, poly.Data(), poly.Size(), false);
}

}
