// The image operations of the drawing context: plain, sub-rectangle,
// fractional, stretched, mirrored, rotated, matrix and LazyTransform blits.
// Without a transform each calls one operation of the destination after
// translating (and, for the integer forms, clipping); with one, each becomes
// a matrix blit that places the source rectangle's centre.
#include "graphics/Graphics.h"

#include "math/LazyTransform.h"
#include "math/TransformMatrix.h"
#include "graphics/DrawCoord.h"
#include "graphics/Image.h"
#include "graphics/ImageDrawnObserver.h"

#include <cmath>
#include <cstdlib>

namespace Lark
{

// Each draw that reaches a blit either offsets by (mTransX, mTransY) and calls one destination
// operation, or, under a transform, builds a matrix centred on the source rectangle and goes
// through DrawImageWithMatrix, which puts TopTransform in front of it. The integer forms clip
// against mClipRect themselves and pass only the surviving part of the source, while the
// fractional, stretched, rotated and matrix forms hand mClipRect to the destination. Before the
// blits issued here, the optional gImageDrawnObserver is given the image, the source rectangle and
// a matrix from source pixels to destination pixels. DrawImageTransformImpl turns a LazyTransform
// into the cheapest of these forms.
bool gUnscaledBltEnabled = false;
// Null means no observer; every notifier loads it first and skips building its matrix when it is
// null.
std::atomic<ImageDrawnObserver> gImageDrawnObserver{nullptr};

namespace
{

// True when src lies wholly inside the image (sums in 64 bits).
bool SourceInside(const Image* image, const Rect& src)
{
    // Rejects empty or negative sizes and any origin below zero. The 64-bit sums keep an edge past
    // INT32_MAX from wrapping: mX = 2147483640 with mWidth = 20 sums to 2147483660, which exceeds
    // any image width, so the check fails instead of wrapping negative.
    return src.mX >= 0 && src.mY >= 0 && src.mWidth > 0 && src.mHeight > 0 &&
           int64_t(src.mX) + src.mWidth <= image->mWidth && int64_t(src.mY) + src.mHeight <= image->mHeight;
}

}

Rect Graphics::WholeImage(const Image* image) const
{
    return Rect(0, 0, image->mWidth, image->mHeight);
}

void Graphics::NoteImageDrawn(Image* image, const Rect& src, const Matrix3& toDest)
{
    // The observer is read once with a relaxed load and then called with this context and toDest,
    // which maps source-image pixels to destination pixels.
    if (ImageDrawnObserver observer = gImageDrawnObserver.load(std::memory_order_relaxed))
        observer(*this, image, src, toDest);
}

void Graphics::NoteImageDrawnAt(Image* image, const Rect& src, float x, float y)
{
    if (gImageDrawnObserver.load(std::memory_order_relaxed) == nullptr)
        return;
    // Maps source pixel (src.mX, src.mY) to (x, y). For example, src at (10, 5) drawn at (100, 50)
    // gives the translation (90, 45).
    TransformMatrix m;
    m.Translate(x - src.mX, y - src.mY);
    NoteImageDrawn(image, src, m);
}

void Graphics::NoteImageDrawnCentred(Image* image, const Rect& src, const Matrix3& m, float x, float y)
{
    if (gImageDrawnObserver.load(std::memory_order_relaxed) == nullptr)
        return;
    // toDest shifts the source rectangle's centre to the origin, so m, which works about that
    // centre, can be combined with it; (x, y) then says where that centre lands.
    TransformMatrix toDest;
    toDest.Translate(-(src.mX + src.mWidth * 0.5f), -(src.mY + src.mHeight * 0.5f));
    Matrix3 placed = m.Multiply(toDest);
    TransformMatrix moved;
    moved.CopyFrom(placed);
    moved.Translate(x, y);
    NoteImageDrawn(image, src, moved);
}

void Graphics::DrawImageWithMatrix(Image* image, const Matrix3& m, const Rect& src)
{
    // The caller's centred matrix carries every offset, so the blit is given origin (0, 0) and the
    // observer gets the same zero offset.
    Matrix3 full = TopTransform().Multiply(m);
    NoteImageDrawnCentred(image, src, full, 0.0f, 0.0f);
    mDestImage->BltMatrix(image, 0, 0, full, mClipRect, ImageColor(), mDrawMode, src, mLinearBlend);
}

void Graphics::DrawSrcThroughTransform(Image* image, float x, float y, const Rect& src)
{
    TransformMatrix m;
    // Puts the source centre where the unturned image would have it. With src 40 x 20 drawn at
    // (10, 0) and no offset, the centre goes to (30, 10), so the top-left is at (10, 0). mTransX
    // is added here because the matrix blit gets origin 0.
    m.Translate(src.mWidth * 0.5f + x + mTransX, src.mHeight * 0.5f + y + mTransY);
    DrawImageWithMatrix(image, m, src);
}

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (image == nullptr)
        return;
    if (HasTransform())
    {
        // Under a transform, integer drawing takes the source-rectangle path, which may try an
        // unscaled blit first.
        DrawImageSrc(image, x, y, WholeImage(image));
        return;
    }
    Rect d(int32_t(x + mTransX), int32_t(y + mTransY), image->mWidth, image->mHeight);
    // The source starts where the clipped part starts. For example, d at (-5, 3), 20 x 10, with
    // the clip starting at (0, 0), gives c at (0, 3), 15 x 10, and a source origin of (5, 0).
    Rect c = Rect::Intersection(d, mClipRect);
    if (c.mWidth < 1 || c.mHeight < 1)
        return;
    // The observer hears of the whole image placed at d, not only the clipped part.
    NoteImageDrawnAt(image, WholeImage(image), float(d.mX), float(d.mY));
    mDestImage->Blt(image, c.mX, c.mY, Rect(c.mX - d.mX, c.mY - d.mY, c.mWidth, c.mHeight), ImageColor(),
                    mDrawMode);
}

void Graphics::DrawImageSrc(Image* image, int x, int y, const Rect& src)
{
    if (image == nullptr || !SourceInside(image, src))
        return;
    if (HasTransform())
    {
        // The matrix path is used only when TryBltUnscaled returns false.
        if (!TryBltUnscaled(image, x, y, src))
            DrawSrcThroughTransform(image, float(x), float(y), src);
        return;
    }
    Rect d(int32_t(x + mTransX), int32_t(y + mTransY), src.mWidth, src.mHeight);
    Rect c = Rect::Intersection(d, mClipRect);
    if (c.mWidth <= 0 || c.mHeight <= 0)
        return;
    // Same as DrawImage but shifted by src's own origin: the columns and rows clipped off the left
    // and top are skipped in the source.
    Rect part(src.mX + c.mX - d.mX, src.mY + c.mY - d.mY, c.mWidth, c.mHeight);
    NoteImageDrawnAt(image, src, float(d.mX), float(d.mY));
    mDestImage->Blt(image, c.mX, c.mY, part, ImageColor(), mDrawMode);
}

void Graphics::DrawImageF(Image* image, float x, float y)
{
    if (image != nullptr)
        DrawImageFSrc(image, x, y, WholeImage(image));
}

void Graphics::DrawImageFSrc(Image* image, float x, float y, const Rect& src)
{
    if (image == nullptr || !SourceInside(image, src))
        return;
    if (HasTransform())
    {
        DrawSrcThroughTransform(image, x, y, src);
        return;
    }
    // No clipping is done here: BltF receives mClipRect and the fractional position, and the
    // translation is added once for both the observer and the blit.
    NoteImageDrawnAt(image, src, x + mTransX, y + mTransY);
    mDestImage->BltF(image, x + mTransX, y + mTransY, src, mClipRect, ImageColor(), mDrawMode);
}

void Graphics::DrawImageStretch(Image* image, const Rect& dest, const Rect& src)
{
    DrawImageMirrorStretch(image, dest, src, false);
}

void Graphics::DrawImageStretchWhole(Image* image, int x, int y, int width, int height)
{
    if (image != nullptr)
        DrawImageStretch(image, Rect(x, y, width, height), WholeImage(image));
}

void Graphics::DrawImageMirror(Image* image, int x, int y, bool mirror)
{
    if (image != nullptr)
        DrawImageMirrorSrc(image, x, y, WholeImage(image), mirror);
}

void Graphics::DrawImageMirrorSrc(Image* image, int x, int y, const Rect& src, bool mirror)
{
    // When mirror is false, this is a plain source draw, including its checks.
    if (!mirror)
    {
        DrawImageSrc(image, x, y, src);
        return;
    }
    if (image == nullptr || !SourceInside(image, src))
        return;
    if (HasTransform())
    {
        TransformMatrix m;
        // Scale(-1, 1) flips about the source centre, so the mirrored image covers the same
        // rectangle as the unmirrored one.
        m.Scale(-1.0f, 1.0f);
        m.Translate(src.mWidth * 0.5f + x + mTransX, src.mHeight * 0.5f + y + mTransY);
        DrawImageWithMatrix(image, m, src);
        return;
    }
    Rect d(int32_t(x + mTransX), int32_t(y + mTransY), src.mWidth, src.mHeight);
    // For example, d at x = 90 and 20 wide, with the clip's right edge at 100, gives c from 90, 10
    // wide. The source part then starts at src.mX + 10, because mirrored source columns 19 down to
    // 10 land in destination columns 90 to 99.
    Rect c = Rect::Intersection(d, mClipRect);
    if (c.mWidth <= 0 || c.mHeight <= 0)
        return;
    // What the clip cuts off on the right comes off the left of the source.
    Rect part(src.mX + (d.mX + src.mWidth) - (c.mX + c.mWidth), src.mY + c.mY - d.mY, c.mWidth, c.mHeight);
    if (gImageDrawnObserver.load(std::memory_order_relaxed) != nullptr)
    {
        TransformMatrix m;
        m.Scale(-1.0f, 1.0f);
        // The observer gets a flip about the source centre, with that centre placed at the middle
        // of d.
        NoteImageDrawnCentred(image, src, m, d.mX + src.mWidth * 0.5f, d.mY + src.mHeight * 0.5f);
    }
    mDestImage->BltMirror(image, c.mX, c.mY, part, ImageColor(), mDrawMode);
}

void Graphics::DrawImageMirrorStretch(Image* image, const Rect& dest, const Rect& src, bool mirror)
{
    // Empty destinations return early; the scale below divides by the source size, which
    // SourceInside has already required to be positive.
    if (image == nullptr || !SourceInside(image, src) || dest.mWidth < 1 || dest.mHeight < 1)
        return;
    if (HasTransform())
    {
        TransformMatrix m;
        // The scale is destination size over source size: src 32 wide into dest 64 gives sx = 2,
        // or -2 when mirrored, which flips about the centre without moving the rectangle.
        const float sx = float(dest.mWidth) / src.mWidth;
        m.Scale(mirror ? -sx : sx, float(dest.mHeight) / src.mHeight);
        m.Translate(dest.mWidth * 0.5f + dest.mX + mTransX, dest.mHeight * 0.5f + dest.mY + mTransY);
        DrawImageWithMatrix(image, m, src);
        return;
    }
    // No clipping is done here: the stretch blits receive mClipRect and mFastStretch, and the
    // mirror flag picks which one runs.
    Rect d(int32_t(dest.mX + mTransX), int32_t(dest.mY + mTransY), dest.mWidth, dest.mHeight);
    if (gImageDrawnObserver.load(std::memory_order_relaxed) != nullptr)
    {
        TransformMatrix m;
        const float sx = float(d.mWidth) / src.mWidth;
        m.Scale(mirror ? -sx : sx, float(d.mHeight) / src.mHeight);
        NoteImageDrawnCentred(image, src, m, d.mX + d.mWidth * 0.5f, d.mY + d.mHeight * 0.5f);
    }
    if (mirror)
        mDestImage->StretchBltMirror(image, d, src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
    else
        mDestImage->StretchBlt(image, d, src, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, const Rect* src)
{
    if (image == nullptr)
        return;
    const Rect s = src ? *src : WholeImage(image);
    // The centre uses integer halves, so a source 33 wide turns about column 16, not 16.5 as in
    // DrawImageRotatedCentreF.
    DrawImageRotatedF(image, float(x), float(y), angle, float(s.mWidth / 2), float(s.mHeight / 2), &s);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centreX, float centreY,
                                 const Rect* src)
{
    if (image == nullptr)
        return;
    const Rect s = src ? *src : WholeImage(image);
    if (!SourceInside(image, s))
        return;
    if (HasTransform())
    {
        TransformMatrix m;
        // Moves the turning point (centreX, centreY) of s to the origin of the centred frame,
        // turns by angle in radians, then puts that point at (x + centreX, y + centreY), so the
        // unturned image would have its top-left at (x, y). For s 40 x 20 turned about (0, 0), the
        // first shift is (20, 10).
        m.Translate(s.mWidth / 2.0f - centreX, s.mHeight / 2.0f - centreY);
        m.RotateRad(float(angle));
        m.Translate(x + mTransX + centreX, y + mTransY + centreY);
        DrawImageWithMatrix(image, m, s);
        return;
    }
    if (gImageDrawnObserver.load(std::memory_order_relaxed) != nullptr)
    {
        // As the software surface turns it: about (centreX, centreY) of s.
        TransformMatrix m;
        m.Translate(s.mWidth * 0.5f - centreX, s.mHeight * 0.5f - centreY);
        m.RotateRad(float(angle));
        NoteImageDrawnCentred(image, s, m, x + mTransX + centreX, y + mTransY + centreY);
    }
    mDestImage->BltRotated(image, x + mTransX, y + mTransY, s, mClipRect, ImageColor(), mDrawMode, angle,
                           centreX, centreY);
}

void Graphics::DrawImageRotatedCentreF(Image* image, float x, float y, double angle, const Rect* src)
{
    if (image == nullptr)
        return;
    const Rect s = src ? *src : WholeImage(image);
    DrawImageRotatedF(image, x, y, angle, s.mWidth * 0.5f, s.mHeight * 0.5f, &s);
}

void Graphics::DrawImageRotatedAbout(Image* image, int x, int y, double angle, int centreX, int centreY,
                                     const Rect* src)
{
    DrawImageRotatedF(image, float(x), float(y), angle, float(centreX), float(centreY), src);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& m, float x, float y)
{
    if (image != nullptr)
        DrawImageMatrixSrc(image, m, WholeImage(image), x, y);
}

void Graphics::DrawImageMatrixSrc(Image* image, const Matrix3& m, const Rect& src, float x, float y)
{
    if (image == nullptr || !SourceInside(image, src))
        return;
    if (HasTransform())
    {
        // m stays centred on src. The translated position is appended as the place of the source
        // centre, and TopTransform is added in DrawImageWithMatrix.
        TransformMatrix placed;
        placed.CopyFrom(m);
        placed.Translate(x + mTransX, y + mTransY);
        DrawImageWithMatrix(image, placed, src);
        return;
    }
    // Without a transform, the position goes in as the blit origin and m is passed alone; the
    // observer gets the same placement.
    NoteImageDrawnCentred(image, src, m, x + mTransX, y + mTransY);
    mDestImage->BltMatrix(image, x + mTransX, y + mTransY, m, mClipRect, ImageColor(), mDrawMode, src,
                          mLinearBlend);
}

void Graphics::DrawImageTransform(Image* image, const LazyTransform& t, float x, float y)
{
    if (image != nullptr)
        DrawImageTransformImpl(image, t, WholeImage(image), x, y, false);
}

void Graphics::DrawImageTransformF(Image* image, const LazyTransform& t, float x, float y)
{
    if (image != nullptr)
        DrawImageTransformImpl(image, t, WholeImage(image), x, y, true);
}

void Graphics::DrawImageTransformSrc(Image* image, const LazyTransform& t, const Rect& src, float x, float y)
{
    DrawImageTransformImpl(image, t, src, x, y, false);
}

void Graphics::DrawImageTransformFSrc(Image* image, const LazyTransform& t, const Rect& src, float x, float y)
{
    DrawImageTransformImpl(image, t, src, x, y, true);
}

// The cheapest operation that draws src centred on (x, y) under t.
void Graphics::DrawImageTransformImpl(Image* image, const LazyTransform& t, const Rect& src, float x, float y,
                                      bool floats)
{
    if (image == nullptr)
        return;
    const float hw = src.mWidth * 0.5f, hh = src.mHeight * 0.5f;
    const float postX = t.GetPostTranslateX(), postY = t.GetPostTranslateY();
    // A full matrix, or fractional drawing onto a destination that reports drawing in 3D, uses the
    // general matrix blit with t's matrix.
    if (t.IsFullMatrix() || (floats && mDestImage->IsDrawnIn3D()))
    {
        LazyTransform copy = t;
        DrawImageMatrixSrc(image, copy.GetMatrix(), src, x, y);
        return;
    }
    if (t.HasRotation())
    {
        // The turning point is the source centre moved back by t's translation: with src 40 x 20
        // and translate (5, 0) it is (15, 10) of src. That point lands at (x + postX + 0.5, y +
        // postY + 0.5), and the top-left is that point less (cx, cy).
        float cx = hw - t.GetTranslateX(), cy = hh - t.GetTranslateY();
        float px = x + postX - cx + 0.5f, py = y + postY - cy + 0.5f;
        if (!floats)
        {
            // In the integer forms all four values are truncated, so the 0.5 added above rounds a
            // non-negative position to the nearest pixel: 9.7 + 0.5 = 10.2 truncates to 10.
            cx = std::trunc(cx);
            cy = std::trunc(cy);
            px = std::trunc(px);
            py = std::trunc(py);
        }
        DrawImageRotatedF(image, px, py, t.GetAngle(), cx, cy, &src);
        return;
    }
    if (!t.HasScale())
    {
        // The top-left is the placed centre less half the source size, plus 0.5. For example, src
        // 40 wide with x + translate + post = 100 gives 80.5 before the integer form's DrawCoord.
        const float px = x + t.GetTranslateX() + postX - hw + 0.5f;
        const float py = y + t.GetTranslateY() + postY - hh + 0.5f;
        if (floats)
            DrawImageFSrc(image, px, py, src);
        else
            DrawImageSrc(image, DrawCoord(px), DrawCoord(py), src);
        return;
    }
    const float sx = t.GetScaleX(), sy = t.GetScaleY();
    // An exact horizontal flip with no stretch goes through the mirrored blit at the same
    // top-left.
    if (sx == -1.0f && sy == 1.0f)
    {
        DrawImageMirrorSrc(image, DrawCoord(x + t.GetTranslateX() + postX - hw + 0.5f),
                           DrawCoord(y + t.GetTranslateY() + postY - hh + 0.5f), src, true);
        return;
    }
    // a and b are half the scaled size in whole pixels, so dest is 2a by 2b, centred on (x +
    // postX, y + postY).
    const int a = std::abs(DrawCoord(hw * sx)), b = std::abs(DrawCoord(hh * sy));
    const Rect dest(DrawCoord(x + postX - a), DrawCoord(y + postY - b), 2 * a, 2 * b);
    DrawImageMirrorStretch(image, dest, src, sx == -1.0f && sy != 1.0f);
}

}
