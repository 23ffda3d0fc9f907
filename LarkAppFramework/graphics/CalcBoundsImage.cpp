/*
 * Serves as a drawing target that draws nothing and only measures: each drawing call is reduced to
 * points passed to AddPoint, which widens a box of minimum and maximum coordinates. A caller draws
 * into it through a Graphics whose clip PrepareGraphics has set to a huge rectangle, then reads
 * the result with GetBoundsRect or the width and height getters. Rotated and matrix blits add the
 * four transformed corners of the source rectangle, so the box covers the whole turned image.
 * IsDrawnIn3D answers as 3D only when construction asked for it and the host was accelerated.
 */
#include "graphics/CalcBoundsImage.h"

#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"

#include "math/TransformMatrix.h"

namespace Lark
{

// The clip spans -1000000 .. 1000000 on both axes, so anything drawn inside that range reaches the
// measuring calls uncut.
const Rect CalcBoundsImage::kUnclippedRect(-1000000, -1000000, 2000000, 2000000);

CalcBoundsImage::CalcBoundsImage(bool like3D)
    : mReportAs3D(like3D && gGraphicsHost != nullptr && gGraphicsHost->Is3DAccelerated())
{
}

void CalcBoundsImage::AddPoint(float x, float y)
{
    // The first point sets all four extents, so no sentinel values are needed for the minimum and
    // maximum.
    if (!mHasBounds)
    {
        mMinX = mMaxX = x;
        mMinY = mMaxY = y;
        mHasBounds = true;
        return;
    }
    if (x < mMinX)
        mMinX = x;
    if (x > mMaxX)
        mMaxX = x;
    if (y < mMinY)
        mMinY = y;
    if (y > mMaxY)
        mMaxY = y;
}

void CalcBoundsImage::AddRect(float x, float y, const Rect& size)
{
    AddPoint(x, y);
    // The far corner is the origin plus the size: a 10-wide rectangle at x = 5 spans 5 .. 15.
    AddPoint(x + float(size.mWidth), y + float(size.mHeight));
}

void CalcBoundsImage::AddRectR(const Rect& r)
{
    AddPoint(float(r.mX), float(r.mY));
    AddPoint(float(r.mX + r.mWidth), float(r.mY + r.mHeight));
}

void CalcBoundsImage::AddSpan(const ScanLineSpan& span)
{
    AddPoint(float(span.mX), float(span.mY));
    // A span covers one row, from y to y + 1.
    AddPoint(float(span.mX + span.mWidth), float(span.mY + 1));
}

void CalcBoundsImage::AddTransformedPoint(const Matrix3& m, float x, float y)
{
    float tx, ty;
    m.TransformPoint(x, y, tx, ty);
    AddPoint(tx, ty);
}

void CalcBoundsImage::AddTransformedCorners(const Matrix3& m, const Rect& srcRect)
{
    const float w = float(srcRect.mWidth), h = float(srcRect.mHeight);
    AddTransformedPoint(m, 0.0f, 0.0f);
    AddTransformedPoint(m, w, 0.0f);
    AddTransformedPoint(m, 0.0f, h);
    AddTransformedPoint(m, w, h);
}

int CalcBoundsImage::GetBoundsWidth() const
{
    // Rounded to nearest: extents 2.3 .. 12.9 give int(10.6 + 0.5) = 11.
    return int(mMaxX - mMinX + 0.5f);
}

int CalcBoundsImage::GetBoundsHeight() const
{
    return int(mMaxY - mMinY + 0.5f);
}

Rect CalcBoundsImage::GetBoundsRect() const
{
    // The origin is truncated toward zero rather than rounded, so -2.7 becomes -2.
    return Rect(int(mMinX), int(mMinY), GetBoundsWidth(), GetBoundsHeight());
}

void CalcBoundsImage::PrepareGraphics(Graphics* g)
{
    // Replacing the clip keeps the Graphics from cutting shapes off before they reach the
    // measuring calls.
    g->mClipRect = kUnclippedRect;
}

bool CalcBoundsImage::PolyFill(const Point* vertices, int count, const Rect*, const Color&, int, int tx, int ty,
                               bool)
{
    // The context hands the vertices over untranslated; where they land
    // includes its translation.
    for (int i = 0; i < count; ++i)
        AddPoint(float(vertices[i].mX + tx), float(vertices[i].mY + ty));
    return true;
}

void CalcBoundsImage::FillRect(const Rect& rect, const Color&, int)
{
    AddRectR(rect);
}

void CalcBoundsImage::DrawLine(double x1, double y1, double x2, double y2, const Color&, int)
{
    AddPoint(float(x1), float(y1));
    AddPoint(float(x2), float(y2));
}

void CalcBoundsImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    DrawLine(x1, y1, x2, y2, color, drawMode);
}

void CalcBoundsImage::FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color&, int,
                                                const uint8_t*, int, int, int, int)
{
    for (int i = 0; i < count; ++i)
        AddSpan(spans[i]);
}

void CalcBoundsImage::Blt(Image*, int x, int y, const Rect& srcRect, const Color&, int)
{
    AddRect(float(x), float(y), srcRect);
}

void CalcBoundsImage::BltF(Image*, float x, float y, const Rect& srcRect, const Rect&, const Color&, int)
{
    AddRect(x, y, srcRect);
}

void CalcBoundsImage::BltRotated(Image*, float x, float y, const Rect& srcRect, const Rect&, const Color&, int,
                                 double angle, float centreX, float centreY)
{
    // T(x + cx, y + cy) x R(angle) x T(-cx, -cy): each call applies after the ones before.
    TransformMatrix m;
    // Example: with angle 0 the source corner (0, 0) moves to (-cx, -cy) and then to (x, y), as an
    // unrotated blit would place it.
    m.Translate(-centreX, -centreY);
    m.RotateRad(float(angle));
    m.Translate(x + centreX, y + centreY);
    AddTransformedCorners(m, srcRect);
}

void CalcBoundsImage::StretchBlt(Image*, const Rect& dest, const Rect&, const Rect& clip, const Color&, int, bool)
{
    // Only the part of the destination inside the clip is counted; StretchBltMirror below counts
    // the whole destination.
    AddRectR(Rect::Intersection(dest, clip));
}

void CalcBoundsImage::BltMatrix(Image*, float x, float y, const Matrix3& m, const Rect&, const Color&, int,
                                const Rect& srcRect, bool)
{
    TransformMatrix centre;
    // The matrix turns the source about its centre before it is placed at (x, y): with an identity
    // m, a 20 by 10 source at (100, 50) covers 90 .. 110 and 45 .. 55.
    centre.Translate(-float(srcRect.mWidth) / 2.0f, -float(srcRect.mHeight) / 2.0f);
    Matrix3 full = m.Multiply(centre);
    TransformMatrix place;
    place.Translate(x, y);
    full = place.Multiply(full);
    AddTransformedCorners(full, srcRect);
}

void CalcBoundsImage::BltTrianglesTex(Image*, const TriVertex* vertices, int triangleCount, const Rect&,
                                      const Color&, int, float tx, float ty, bool)
{
    // Each vertex is drawn at (x + tx, y + ty).
    for (int i = 0; i < triangleCount * 3; ++i)
        AddPoint(vertices[i].x + tx, vertices[i].y + ty);
}

void CalcBoundsImage::BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color,
                                int drawMode)
{
    // Mirroring flips the image within its own rectangle, so the box is that of a plain blit.
    Blt(source, x, y, srcRect, color, drawMode);
}

void CalcBoundsImage::StretchBltMirror(Image*, const Rect& dest, const Rect&, const Rect&, const Color&, int, bool)
{
    AddRectR(dest);
}

bool CalcBoundsImage::IsDrawnIn3D() const
{
    return mReportAs3D;
}

}
