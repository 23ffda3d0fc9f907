// Transformed native drawing of NativeImage: the matrix and triangle blits
// and sources with a logical size through the software triangle
// rasteriser, the point-sampled stretches, coverage spans and palettizing.
// Whatever cannot be drawn into a surface is drawn by the MemoryImage
// operation, which leaves the image with its 32-bit pixels.
#include "graphics/NativeImage.h"

#include "graphics/Color.h"
#include "graphics/GraphicsHost.h"
#include "graphics/NativeDisplay.h"
#include "graphics/RasterBlt.h"
#include "graphics/SoftwareBlend.h"

#include "math/TransformMatrix.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

int32_t Trunc(double v)
{
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return INT32_MIN;
    return int32_t(v);
}

}

void NativeImage::BltViaTriangles(MemoryImage* source, float x, float y, const Color& color, int drawMode,
                                  const Rect& srcRect)
{
    if (!BeginNative())
        return;
    RasterBlt(source, x, y, color, drawMode, srcRect, true, GetLockedRasterDest());
    Unlock();
}

void NativeImage::StretchBltViaTriangles(MemoryImage* source, const Color& color, int drawMode, const FRect& src,
                                         const Rect& dest, bool linear)
{
    mWroteSurface = false;
    if (BeginNative())
    {
        RasterStretchBlt(source, color, drawMode, src, dest, linear, GetLockedRasterDest());
        Unlock();
    }
    DropBitsAfterDraw();
}

void NativeImage::BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip,
                            const Color& color, int drawMode, const Rect& srcRect, bool blend)
{
    if (source != nullptr)
        source->mLastUseStamp = gDrawUpdateCount;
    if (!PrepareNative(true))
    {
        MemoryImage::BltMatrix(source, x, y, m, clip, color, drawMode, srcRect, blend);
        return;
    }
    if (!BeginNative())
        return;
    RasterBltMatrix(source, x, y, m, clip, color, drawMode, srcRect, GetLockedRasterDest(), blend);
    Unlock();
    DropBitsAfterDraw();
}

void NativeImage::BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clip,
                                  const Color& color, int drawMode, float tx, float ty, bool blend)
{
    if (texture != nullptr)
        texture->mLastUseStamp = gDrawUpdateCount;
    if (!PrepareNative(true))
    {
        MemoryImage::BltTrianglesTex(texture, vertices, triangleCount, clip, color, drawMode, tx, ty, blend);
        return;
    }
    if (!BeginNative())
        return;
    RasterBltTriangles(texture, vertices, triangleCount, clip, color, drawMode, GetLockedRasterDest(), blend, tx,
                       ty);
    Unlock();
    DropBitsAfterDraw();
}

void NativeImage::BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                       int drawMode)
{
    if (source == nullptr)
        return;
    source->mLastUseStamp = gDrawUpdateCount;
    BltRotated(source, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void NativeImage::BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    if (source == nullptr)
        return;
    source->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    if (image != nullptr && image->HasPixelSize() && PrepareNative(true))
    {
        const float w = float(srcRect.mWidth), h = float(srcRect.mHeight);
        TransformMatrix m;
        m.Translate(-(centreX - w * 0.5f), -(centreY - h * 0.5f));
        m.RotateRad(float(angle));
        m.Translate(x + centreX, y + centreY);
        BltMatrix(source, 0.0f, 0.0f, m, clip, color, drawMode, srcRect, true);
        return;
    }
    // The bilinear rotation is the software image's; it draws on the
    // 32-bit pixels, and the surface follows them on the next native draw.
    MemoryImage::BltRotated(source, x, y, srcRect, clip, color, drawMode, angle, centreX, centreY);
}

void NativeImage::StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    source->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    if (image == nullptr)
        return;
    const bool native = PrepareNative(true);
    if (!native || !fastStretch)
    {
        // The smooth stretch filters on the 32-bit pixels.
        MemoryImage::StretchBlt(source, dest, srcRect, clip, color, drawMode, fastStretch);
        return;
    }
    FRect src;
    Rect clipped;
    if (!GetStretchSourceRect(srcRect, clip, dest, src, clipped))
        return;
    if (image->HasPixelSize())
    {
        StretchBltViaTriangles(image, color, drawMode, src, clipped, true);
        return;
    }
    NativeImage* nativeSource = dynamic_cast<NativeImage*>(image);
    image->UpdateAlphaFlags();
    const Rect whole(Trunc(src.mX), Trunc(src.mY), Trunc(src.mWidth), Trunc(src.mHeight));
    // The surface copy does not scale: it serves only a stretch by 1.
    if (nativeSource != nullptr && nativeSource->HasSurface() && SoftwareBlend::ClampColor(color) == Color::White &&
        drawMode == DRAWMODE_NORMAL && !image->mHasTranslucentPixels && whole.mWidth == clipped.mWidth &&
        whole.mHeight == clipped.mHeight && double(whole.mX) == src.mX && double(whole.mY) == src.mY)
    {
        const bool locked = mLockCount > 0;
        if (locked)
            UnlockSurface();
        BltSurface(image, whole, clipped);
        if (locked && !LockSurface())
            return;
        mWroteSurface = HasSurface();
        DropBitsAfterDraw();
        return;
    }
    FastStretchRows(image, clipped, src, color, drawMode, false);
}

void NativeImage::StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                                   const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    source->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    if (image == nullptr)
        return;
    if (!PrepareNative(true))
    {
        MemoryImage::StretchBltMirror(source, dest, srcRect, clip, color, drawMode, fastStretch);
        return;
    }
    FRect src;
    Rect clipped;
    if (!GetStretchSourceRectMirror(srcRect, clip, dest, src, clipped))
        return;
    image->UpdateAlphaFlags();
    FastStretchRows(image, clipped, src, color, drawMode, true);
}

// The point-sampled stretch of src onto dest (already clipped), in 16.16
// fixed point, from the source's premultiplied native words.
void NativeImage::FastStretchRows(MemoryImage* source, const Rect& dest, const FRect& src, const Color& color,
                                  int drawMode, bool mirror)
{
    mWroteSurface = false;
    const uint32_t* native = source->GetNativeAlphaData(GetNativeFormat());
    const uint8_t* indices = source->mNativeAlphaCount == 256 ? source->mColorIndices.get() : nullptr;
    if (dest.mWidth <= 0 || dest.mHeight <= 0 || !BeginNative())
    {
        DropBitsAfterDraw();
        return;
    }
    const Rect d = Rect::Intersection(dest, Rect(0, 0, GetPixelWidth(), GetPixelHeight()));
    const int32_t sw = source->GetPixelWidth(), sh = source->GetPixelHeight();
    const int64_t sx0 = Trunc(src.mX * 65536), stepX = Trunc(src.mWidth * 65536 / dest.mWidth);
    const int64_t stepY = Trunc(src.mHeight * 65536 / dest.mHeight);
    const Color c = SoftwareBlend::ClampColor(color);
    const bool white = c == Color::White;
    const NativeDisplay& disp = *mDisplay;
    const uint32_t masks[3] = {disp.mRedMask, disp.mGreenMask, disp.mBlueMask};
    const int32_t shifts[3] = {disp.mRedShift, disp.mGreenShift, disp.mBlueShift};
    const int32_t* tables[3] = {disp.mRedTable.get(), disp.mGreenTable.get(), disp.mBlueTable.get()};
    const int32_t bits[3] = {disp.mRedBits, disp.mGreenBits, disp.mBlueBits};
    const uint32_t p[3] = {uint32_t(c.mRed * c.mAlpha / 255), uint32_t(c.mGreen * c.mAlpha / 255),
                           uint32_t(c.mBlue * c.mAlpha / 255)};
    auto sat = [&](int k, uint32_t v) {
        const uint32_t top = (1u << bits[k]) - 1;
        return tables[k] != nullptr && v <= 2 * top ? uint32_t(tables[k][v]) : std::min(v, top);
    };
    int64_t sy = Trunc(src.mY * 65536);
    for (int32_t j = 0; j < dest.mHeight; ++j, sy += stepY)
    {
        const int32_t row = dest.mY + j;
        const int64_t srow = sy >> 16;
        if (row < d.mY || row >= d.mY + d.mHeight || srow < 0 || srow >= sh)
            continue;
        for (int32_t i = 0; i < dest.mWidth; ++i)
        {
            const int32_t col = mirror ? dest.mX + dest.mWidth - 1 - i : dest.mX + i;
            const int64_t scol = (sx0 + i * stepX) >> 16;
            if (col < d.mX || col >= d.mX + d.mWidth || scol < 0 || scol >= sw)
                continue;
            const int64_t s = srow * sw + scol;
            const uint32_t sv = indices ? native[indices[s]] : native[s];
            uint32_t& dv = *Pixel32(col, row);
            const uint32_t alpha = sv >> 24;
            uint32_t out = 0;
            if (drawMode == DRAWMODE_NORMAL && white)
            {
                if (alpha == 0)
                    continue;
                for (int k = 0; k < 3; ++k)
                    out += uint32_t(((uint64_t(dv & masks[k]) * (256 - alpha)) >> 8) & masks[k]);
                dv = out + (sv & 0xFFFFFF);
            }
            else if (drawMode == DRAWMODE_NORMAL)
            {
                const uint32_t A = alpha * uint32_t(c.mAlpha);
                if (A <= 254)
                    continue;
                for (int k = 0; k < 3; ++k)
                    out += uint32_t(((uint64_t(sv & masks[k]) * p[k] + uint64_t(dv & masks[k]) * (256 - A / 255)) >> 8) &
                                    masks[k]);
                dv = out;
            }
            else
            {
                if (sv == 0)
                    continue;
                for (int k = 0; k < 3; ++k)
                {
                    const uint32_t s1 = (sv & masks[k]) >> shifts[k];
                    const uint32_t add = white ? s1 : (s1 * p[k]) >> 8;
                    out |= sat(k, add + ((dv & masks[k]) >> shifts[k])) << shifts[k];
                }
                dv = out;
            }
        }
    }
    Unlock();
    DropBitsAfterDraw();
}

void NativeImage::FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color,
                                            int drawMode, const uint8_t* coverage, int coverX, int coverY,
                                            int coverWidth, int coverHeight)
{
    if (count <= 0)
        return;
    if (!PrepareNative(true))
    {
        MemoryImage::FillScanLinesWithCoverage(spans, count, color, drawMode, coverage, coverX, coverY, coverWidth,
                                               coverHeight);
        return;
    }
    if (!BeginNative())
        return;
    const Color c = SoftwareBlend::ClampColor(color);
    const NativeDisplay& disp = *mDisplay;
    const uint32_t masks[3] = {disp.mRedMask, disp.mGreenMask, disp.mBlueMask};
    const uint32_t channels[3] = {uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)};
    uint32_t C = 0;
    for (int k = 0; k < 3; ++k)
        C |= uint32_t(((uint64_t(channels[k]) * masks[k]) >> 8) & masks[k]);
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    for (int s = 0; s < count; ++s)
    {
        const ScanLineSpan& span = spans[s];
        if (span.mY < 0 || span.mY >= height || span.mY - coverY < 0 || span.mY - coverY >= coverHeight)
            continue;
        for (int32_t j = 0; j < span.mWidth; ++j)
        {
            const int32_t x = span.mX + j;
            const int32_t cx = x - coverX;
            if (x < 0 || x >= width || cx < 0 || cx >= coverWidth)
                continue;
            const uint32_t b = coverage[int64_t(span.mY - coverY) * coverWidth + cx];
            const uint32_t alpha = ((b + 1) * uint32_t(c.mAlpha)) >> 8;
            uint32_t& d = *Pixel32(x, span.mY);
            uint32_t out = 0;
            for (int k = 0; k < 3; ++k)
                out |= uint32_t(((uint64_t(C & masks[k]) * alpha + uint64_t(d & masks[k]) * (256 - alpha)) >> 8) &
                                masks[k]);
            d = out;
        }
    }
    Unlock();
    DropBitsAfterDraw();
}

}
