/*
 * Forwards each drawing call on an accelerated target to its interface. Integer positions become
 * floats, and only MemoryImage sources are passed on. Most calls pass straight through. BltF
 * chooses between a plain blit, a clipped blit and no drawing by intersecting the destination with
 * the clip. FillScanLinesWithCoverage turns a coverage mask into a temporary paletted image, blits
 * it once, then drops the texture made for it.
 */
#include "graphics/x3d/X3DImage.h"

#include "graphics/FRect.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DInterface.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace Lark
{

namespace
{

MemoryImage* AsMemoryImage(Image* image)
{
    // Gives null for images of any other kind, and the blit calls then draw nothing.
    return dynamic_cast<MemoryImage*>(image);
}

}

X3DImage::X3DImage(X3DInterface* device, int width, int height) : mInterface(device)
{
    mWidth = width;
    mHeight = height;
}

bool X3DImage::PolyFill(const Point* vertices, int count, const Rect* clip, const Color& color, int drawMode,
                        int tx, int ty, bool)
{
    mInterface->FillPoly(vertices, count, clip, color, drawMode, tx, ty);
    return true;
}

void X3DImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    mInterface->FillRect(rect, color, drawMode);
}

void X3DImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    mInterface->DrawLine(x1, y1, x2, y2, color, drawMode);
}

void X3DImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    mInterface->DrawLineAA(x1, y1, x2, y2, color, drawMode);
}

void X3DImage::FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color, int drawMode,
                                         const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                         int coverHeight)
{
    // Nothing is drawn for no spans, no mask, a fully transparent colour or an empty mask.
    if (!spans || !coverage || count <= 0 || color.mAlpha < 1 || coverWidth <= 0 || coverHeight <= 0)
        return;
    // Bounding box of the spans: x runs from the smallest start to the largest exclusive end, y
    // over the rows used. For example, spans (x 10, y 5, width 4) and (x 12, y 6, width 3) give
    // minX 10, maxEnd 15, minY 5, maxY 6.
    int minX = INT_MAX, maxEnd = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (int i = 0; i < count; ++i)
    {
        minX = std::min(minX, spans[i].mX);
        maxEnd = std::max(maxEnd, spans[i].mX + spans[i].mWidth);
        minY = std::min(minY, spans[i].mY);
        maxY = std::max(maxY, spans[i].mY);
    }
    // A white image whose alpha is the coverage; it borrows the bytes for
    // this call only and is known to no host.
    MemoryImage alpha(static_cast<GraphicsHost*>(nullptr));
    // The deleter does nothing, so the caller keeps ownership of the coverage bytes; the cast only
    // fits the pointer type.
    alpha.mColorIndices = std::shared_ptr<uint8_t[]>(const_cast<uint8_t*>(coverage), [](uint8_t*) {});
    alpha.mOwnsIndices = false;
    alpha.mPalette.reset(new uint32_t[256]);
    // Entry i is white with alpha i, for example 0x80 gives 0x80FFFFFF. Multiplying by the colour
    // then gives the colour at that coverage.
    for (uint32_t i = 0; i < 256; ++i)
        alpha.mPalette[i] = i << 24 | 0xFFFFFF;
    alpha.mWidth = coverWidth;
    alpha.mHeight = coverHeight;
    alpha.SetAlphaFlags(true, true);
    // The spans end at maxEnd (exclusive): that is the width, no column more.
    const Rect src(minX - coverX, minY - coverY, maxEnd - minX, maxY - minY + 1);
    mInterface->Blt(&alpha, float(coverX), float(coverY), src, color, drawMode, false);
    // The temporary image dies when this call returns, so the texture the interface made for it is
    // removed first.
    mInterface->RemoveImageTexture(&alpha);
}

void X3DImage::Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (MemoryImage* image = AsMemoryImage(source))
        mInterface->Blt(image, float(x), float(y), srcRect, color, drawMode, false);
}

void X3DImage::BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode)
{
    MemoryImage* image = AsMemoryImage(source);
    if (!image)
        return;
    // Under a software transform the rectangle test below would compare untransformed positions,
    // so the clipped path is always taken.
    if (!mInterface->mTransformStack.empty())
    {
        mInterface->BltClipF(image, x, y, srcRect, &clip, color, drawMode);
        return;
    }
    const FRect dest(x, y, srcRect.mWidth, srcRect.mHeight);
    // The blit is unclipped when the intersection keeps the whole source size. A 32x32 source at
    // (10, 10) with clip (0, 0, 100, 100) takes the plain linear blit. With clip (0, 0, 20, 100)
    // only 10x32 remains, so it is blitted clipped.
    const FRect visible = IntersectFRect(dest, FRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
    if (visible.mWidth == srcRect.mWidth && visible.mHeight == srcRect.mHeight)
        mInterface->Blt(image, x, y, srcRect, color, drawMode, true);
    else if (visible.mWidth != 0 && visible.mHeight != 0)
        mInterface->BltClipF(image, x, y, srcRect, &clip, color, drawMode);
}

void X3DImage::BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    if (MemoryImage* image = AsMemoryImage(source))
        mInterface->BltRotated(image, x, y, &clip, color, drawMode, angle, centreX, centreY, srcRect);
}

void X3DImage::StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, bool fastStretch)
{
    if (MemoryImage* image = AsMemoryImage(source))
        mInterface->StretchBlt(image, dest, srcRect, &clip, color, drawMode, fastStretch, false);
}

void X3DImage::BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                         int drawMode, const Rect& srcRect, bool blend)
{
    if (MemoryImage* image = AsMemoryImage(source))
        mInterface->BltTransformed(image, &clip, color, drawMode, srcRect, m, blend, x, y, true);
}

void X3DImage::BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clip,
                               const Color& color, int drawMode, float tx, float ty, bool blend)
{
    MemoryImage* image = AsMemoryImage(texture);
    // A null texture passes on and draws untextured triangles; only a texture that is not a
    // MemoryImage is refused.
    if (texture && !image)
        return;
    mInterface->DrawTrianglesTex(vertices, triangleCount, &clip, color, drawMode, image, tx, ty, blend);
}

void X3DImage::BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (MemoryImage* image = AsMemoryImage(source))
        mInterface->BltMirror(image, float(x), float(y), srcRect, color, drawMode, false);
}

void X3DImage::StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                                const Color& color, int drawMode, bool fastStretch)
{
    if (MemoryImage* image = AsMemoryImage(source))
        mInterface->StretchBlt(image, dest, srcRect, &clip, color, drawMode, fastStretch, true);
}

bool X3DImage::IsDrawnIn3D() const
{
    return true;
}

}
