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
#include <cstdint>

namespace Lark
{

namespace
{

// Truncates toward zero; NaN and values outside the int32_t range give INT32_MIN, since every
// comparison with NaN is false. For example, 3.7 gives 3 and -3.7 gives -3.
int32_t Trunc(double v)
{
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return INT32_MIN;
    return int32_t(v);
}

}

// RasterBlt draws into the locked surface. If BeginNative fails, nothing is drawn.
void NativeImage::BltViaTriangles(MemoryImage* source, float x, float y, const Color& color, int drawMode,
                                  const Rect& srcRect)
{
    if (!BeginNative())
        return;
    RasterBlt(source, x, y, color, drawMode, srcRect, true, GetLockedRasterDest());
    Unlock();
}

// mWroteSurface is cleared before drawing. DropBitsAfterDraw runs even when BeginNative fails, so
// the image's bits are handled the same way whether or not anything was drawn.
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
    // The source is stamped with the current draw count before any early return, so a fallback
    // draw also marks it as used.
    if (source != nullptr)
        source->mLastUseStamp = gDrawUpdateCount;
    // When no native surface can be prepared, the MemoryImage operation draws into the 32-bit
    // pixels instead.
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
    // The same pattern as BltMatrix applies: stamp the texture, fall back to MemoryImage without a
    // surface, otherwise rasterise the triangles into the locked surface.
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
    // Whole pixels are the plain blit and fractions the rotated one, as the
    // software image draws them: both images give the same picture.
    MemoryImage::BltF(source, x, y, srcRect, clip, color, drawMode);
}

void NativeImage::BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    if (source == nullptr)
        return;
    source->mLastUseStamp = gDrawUpdateCount;
    if (!PrepareNative(true))
    {
        MemoryImage::BltRotated(source, x, y, srcRect, clip, color, drawMode, angle, centreX, centreY);
        return;
    }
    // A source that is not a MemoryImage draws nothing on the native path, but the bits are still
    // dropped as after any draw.
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    mWroteSurface = false;
    if (image == nullptr)
    {
        DropBitsAfterDraw();
        return;
    }
    // Sources with a logical size go through BltMatrix. The matrix moves the rotation centre's
    // offset from the middle of srcRect to the origin, rotates, then moves it to (x + centreX, y +
    // centreY). For example, with w = 100, h = 50 and centre (10, 5), the first translation is
    // (-(-40), -(-20)), that is (40, 20).
    if (image->HasPixelSize())
    {
        const float w = float(srcRect.mWidth), h = float(srcRect.mHeight);
        TransformMatrix m;
        m.Translate(-(centreX - w * 0.5f), -(centreY - h * 0.5f));
        m.RotateRad(float(angle));
        m.Translate(x + centreX, y + centreY);
        BltMatrix(source, 0.0f, 0.0f, m, clip, color, drawMode, srcRect, true);
        return;
    }
    image->UpdateAlphaFlags();
    FRect box;
    // GetRotatedBltBounds yields the destination box to scan. A false result means nothing is
    // drawn.
    if (!GetRotatedBltBounds(x, y, srcRect, clip, angle, centreX, centreY, box))
        return;
    // The surface is made first: an image drawn into for the first time
    // would otherwise show nothing.
    if (!BeginNative())
        return;
    RotatedRows(image, x, y, srcRect, box, SoftwareBlend::ClampColor(color), drawMode, angle, centreX, centreY);
    Unlock();
    DropBitsAfterDraw();
}

// Each destination pixel is mapped back into the source in 16.16 fixed point, sampled bilinearly
// and blended into the native pixel word. Stepping one column right adds (cos, sin) × 65536 to the
// source position.
void NativeImage::RotatedRows(MemoryImage* source, float x, float y, const Rect& src, const FRect& box,
                              const Color& c, int drawMode, double angle, float centreX, float centreY)
{
    const double C = std::cos(angle), S = std::sin(angle);
    // The steps are held in int64_t so that i * du cannot overflow across a wide row.
    const int64_t du = int64_t(C * 65536.0), dv = int64_t(S * 65536.0);
    const int64_t W = src.mWidth, H = src.mHeight;
    const int64_t limitU = W << 16, limitV = H << 16;
    const int32_t sw = source->GetPixelWidth();
    // A paletted source is read through palette[indices[...]]. If there are neither bits nor a
    // palette with indices, nothing is drawn.
    const uint32_t* bits = source->mPalette ? nullptr : source->GetBits();
    const uint32_t* palette = source->mPalette.get();
    const uint8_t* indices = source->mColorIndices.get();
    if (bits == nullptr && (palette == nullptr || indices == nullptr))
        return;
    // Neighbours that fall outside srcRect are clamped to its edge pixels. The index is taken
    // relative to the source's full pixel width.
    auto sample = [&](int64_t sx, int64_t sy) {
        const int64_t at = (src.mY + std::clamp<int64_t>(sy, 0, H - 1)) * sw + src.mX +
                           std::clamp<int64_t>(sx, 0, W - 1);
        return bits != nullptr ? bits[at] : palette[indices[at]];
    };
    const NativeDisplay& d = *mDisplay;
    const uint32_t masks[3] = {d.mRedMask, d.mGreenMask, d.mBlueMask};
    const int32_t shifts[3] = {d.mRedShift, d.mGreenShift, d.mBlueShift};
    const int32_t nbits[3] = {d.mRedBits, d.mGreenBits, d.mBlueBits};
    const int32_t* tables[3] = {d.mRedTable.get(), d.mGreenTable.get(), d.mBlueTable.get()};
    const uint32_t cc[3] = {uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)};
    const uint32_t a = uint32_t(c.mAlpha);
    // White skips the colour multiply. Any draw mode other than DRAWMODE_NORMAL is treated as
    // additive.
    const bool white = c == Color::White;
    const bool additive = drawMode != DRAWMODE_NORMAL;
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    // Every pixel of the box whose centre, turned back into the source, lies
    // inside the source rectangle takes the bilinear sample there; samples
    // within half a pixel of the rectangle's edge repeat the edge pixels. No
    // edge row or column of the source is left out.
    const int32_t left = std::max(int32_t(std::floor(box.mX)), 0);
    const int32_t top = std::max(int32_t(std::floor(box.mY)), 0);
    const int32_t right = std::min(int32_t(std::ceil(box.mX + box.mWidth)), width);
    const int32_t bottom = std::min(int32_t(std::ceil(box.mY + box.mHeight)), height);
    for (int32_t row = top; row < bottom; ++row)
    {
        // dx and dy give this row's first pixel centre relative to the rotation centre. U0 and V0
        // are that point rotated back, in 16.16. For angle 0, x = 10 and left = 10, U0 is 0x8000:
        // half a source pixel in.
        const double dx = left + 0.5 - centreX - x, dy = row + 0.5 - centreY - y;
        const int64_t U0 = int64_t(std::floor((C * dx - S * dy + centreX) * 65536.0));
        const int64_t V0 = int64_t(std::floor((C * dy + S * dx + centreY) * 65536.0));
        for (int32_t i = 0; i < right - left; ++i)
        {
            const int64_t su = U0 + i * du, sv = V0 + i * dv;
            // Only positions inside [0, W) × [0, H) in 16.16 are drawn. This keeps the rotated
            // picture inside the source rectangle.
            if (su < 0 || sv < 0 || su >= limitU || sv >= limitV)
                continue;
            // Subtracting half a pixel makes the positions relative to pixel centres. At the left
            // edge iu can be -1, which sample clamps to column 0.
            const int64_t u = su - 0x8000, v = sv - 0x8000;
            const int64_t iu = u >> 16, iv = v >> 16;
            // Forcing the low bit keeps each fraction between 1 and 65535. In the angle-0 example,
            // u = 0 gives fx = 1, so the weights are about 65534 for p[0] and 0 for the others.
            const uint64_t fx = uint64_t((u & 0xFFFE) | 1), fy = uint64_t((v & 0xFFFE) | 1);
            const uint64_t weights[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                         ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
            const uint32_t p[4] = {sample(iu, iv), sample(iu + 1, iv), sample(iu, iv + 1), sample(iu + 1, iv + 1)};
            uint64_t A[3] = {0, 0, 0};
            uint64_t Q = 0;
            for (int k = 0; k < 4; ++k)
            {
                // Each sample's alpha is scaled by its weight. For a tinted normal draw it is then
                // scaled by the colour's alpha. Q sums the resulting coverage, up to about 255.
                uint64_t q = ((p[k] >> 24) * weights[k]) >> 16;
                if (!white && !additive)
                    q = (q * a) >> 8;
                Q += q;
                A[0] += ((p[k] >> 16) & 0xFF) * q;
                A[1] += ((p[k] >> 8) & 0xFF) * q;
                A[2] += (p[k] & 0xFF) * q;
            }
            uint32_t& dest = *Pixel32(left + i, row);
            uint32_t out = 0;
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t m = masks[k];
                if (additive)
                {
                    const uint64_t pk = cc[k] * a / 255;
                    const uint64_t field = (dest & m) >> shifts[k];
                    // In additive mode the weighted sum, premultiplied by the colour, is added to
                    // the destination field. The display table saturates sums up to twice the
                    // field's maximum, for example 0..62 for a 5-bit field; larger sums are
                    // clamped with min.
                    const uint64_t add = k == 0 ? ((A[0] >> (16 - nbits[0])) * pk) / 256 : (A[k] * pk) >> (24 - nbits[k]);
                    const uint32_t full = (1u << nbits[k]) - 1;
                    const uint64_t index = field + add;
                    const uint32_t v8 = tables[k] != nullptr && index <= 2 * uint64_t(full)
                                            ? uint32_t(tables[k][index])
                                            : uint32_t(std::min<uint64_t>(index, full));
                    out |= v8 << shifts[k];
                    continue;
                }
                uint64_t term;
                // The 16-bit weighted sum is shifted down to the field width. For an 8-bit channel
                // that is A >> 8; a tint multiplies by cc + 1 first.
                if (white)
                    term = A[k] >> (16 - nbits[k]);
                else if (k < 2)
                    term = (A[k] * (cc[k] + 1)) >> (24 - nbits[k]);
                else
                    term = ((A[2] >> 8) * (cc[2] + 1)) >> (16 - nbits[2]);
                // The destination channel keeps (256 - Q)/256 of itself, masked back into its
                // field, and the new term is added on top.
                out |= uint32_t((term << shifts[k]) + ((((dest & m) * (256 - Q)) >> 8) & m));
            }
            dest = out;
        }
    }
}

void NativeImage::SmoothStretchInSurface(MemoryImage* source, const Rect& dest, const Rect& srcRect,
                                         const Rect& clipped)
{
    // The filter needs 32-bit pixels: the covered part of the surface is
    // copied out, filtered into as the software image filters, and copied
    // back, so the picture stays in its surface and both images agree.
    mWroteSurface = false;
    // With no lock, nothing is drawn and mWroteSurface stays false.
    if (!BeginNative())
        return;
    // The covered rectangle of the surface is converted into a 32-bit buffer that becomes the part
    // image's pixels.
    auto* pixels = new uint32_t[size_t(clipped.mWidth) * size_t(clipped.mHeight) + 1];
    ConvertSurfaceToBits(pixels, clipped, clipped.mWidth);
    MemoryImage part(nullptr);
    part.SetBits(pixels, clipped.mWidth, clipped.mHeight);
    // mPurgeAllowed is set false so the part keeps its pixels until they are converted back.
    part.mPurgeAllowed = false;
    // dest is expressed relative to the part's origin. For example, dest at (100, 50) with clipped
    // at (120, 60) becomes (-20, -10), and the part's clip keeps only the clipped piece.
    const Rect moved(dest.mX - clipped.mX, dest.mY - clipped.mY, dest.mWidth, dest.mHeight);
    part.StretchBlt(source, moved, srcRect, Rect(0, 0, clipped.mWidth, clipped.mHeight), Color::White,
                    DRAWMODE_NORMAL, false);
    // The result is copied back only if the part still holds bits after the stretch.
    if (const uint32_t* filtered = part.GetBits())
        ConvertBitsToSurface(filtered, clipped, clipped.mWidth);
    Unlock();
    DropBitsAfterDraw();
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
    const bool white = SoftwareBlend::ClampColor(color) == Color::White;
    // A coloured smooth stretch is a matrix blit, drawn natively too.
    if (!native || (!fastStretch && !white))
    {
        MemoryImage::StretchBlt(source, dest, srcRect, clip, color, drawMode, fastStretch);
        return;
    }
    FRect src;
    Rect clipped;
    // The clip is first limited to the image. A false result means no destination pixel is
    // covered.
    if (!GetStretchSourceRect(srcRect, Rect::Intersection(clip, PixelArea()), dest, src, clipped))
        return;
    if (image->HasPixelSize())
    {
        StretchBltViaTriangles(image, color, drawMode, src, clipped, true);
        return;
    }
    // A smooth white stretch is filtered in 32-bit form by SmoothStretchInSurface. Only fast
    // stretches continue past this point.
    if (!fastStretch)
    {
        SmoothStretchInSurface(image, dest, srcRect, clipped);
        return;
    }
    NativeImage* nativeSource = dynamic_cast<NativeImage*>(image);
    image->UpdateAlphaFlags();
    // The source rectangle is truncated so the test below can check that it is whole pixels and
    // exactly the clipped size.
    const Rect whole(Trunc(src.mX), Trunc(src.mY), Trunc(src.mWidth), Trunc(src.mHeight));
    // The surface copy does not scale: it serves only a stretch by 1.
    if (nativeSource != nullptr && nativeSource->HasSurface() && SoftwareBlend::ClampColor(color) == Color::White &&
        drawMode == DRAWMODE_NORMAL && !image->mHasTranslucentPixels && whole.mWidth == clipped.mWidth &&
        whole.mHeight == clipped.mHeight && double(whole.mX) == src.mX && double(whole.mY) == src.mY)
    {
        // The surface is unlocked around BltSurface and locked again afterwards. If relocking
        // fails, the method returns without dropping bits.
        const bool locked = mLockCount > 0;
        if (locked)
            UnlockSurface();
        BltSurface(image, whole, clipped);
        if (locked && !LockSurface())
            return;
        // mWroteSurface records whether a surface still exists to hold the copied picture.
        mWroteSurface = HasSurface();
        DropBitsAfterDraw();
        return;
    }
    // Every other fast stretch, tinted, additive or scaled, is point-sampled row by row.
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
    // The clip is passed as given; FastStretchRows intersects the destination with the image
    // itself.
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
    // When mNativeAlphaCount is 256, native is indexed by the source's colour indices. Otherwise
    // it holds one word per source pixel.
    const uint32_t* native = source->GetNativeAlphaData(GetNativeFormat());
    const uint8_t* indices = source->mNativeAlphaCount == 256 ? source->mColorIndices.get() : nullptr;
    if (dest.mWidth <= 0 || dest.mHeight <= 0 || !BeginNative())
    {
        DropBitsAfterDraw();
        return;
    }
    // d limits the pixels written. The loops still run over the whole of dest, so source positions
    // stay aligned with the unclipped rectangle.
    const Rect d = Rect::Intersection(dest, Rect(0, 0, GetPixelWidth(), GetPixelHeight()));
    const int32_t sw = source->GetPixelWidth(), sh = source->GetPixelHeight();
    // The steps are source pixels per destination pixel in 16.16. For example, a source 50 wide
    // onto a destination 100 wide gives stepX = 32768, so each source column fills two destination
    // columns.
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
    // sat returns the display table's saturated value for sums up to twice the field maximum, and
    // clamps larger sums to that maximum.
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
            // In a mirrored stretch, columns are written right to left while the source still
            // advances left to right.
            const int32_t col = mirror ? dest.mX + dest.mWidth - 1 - i : dest.mX + i;
            const int64_t scol = (sx0 + i * stepX) >> 16;
            if (col < d.mX || col >= d.mX + d.mWidth || scol < 0 || scol >= sw)
                continue;
            const int64_t s = srow * sw + scol;
            const uint32_t sv = indices ? native[indices[s]] : native[s];
            uint32_t& dv = *Pixel32(col, row);
            const uint32_t alpha = sv >> 24;
            uint32_t out = 0;
            // For a white normal draw, each destination channel is scaled by (256 - alpha)/256 and
            // the premultiplied source colour in the low 24 bits is added. Fully transparent
            // texels are skipped.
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
                // A is the source alpha times the colour alpha, at most 65025. A value of 254 or
                // less makes A/255 zero, so the pixel would not change and is skipped.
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
                // A zero source word adds nothing in additive mode.
                if (sv == 0)
                    continue;
                for (int k = 0; k < 3; ++k)
                {
                    const uint32_t s1 = (sv & masks[k]) >> shifts[k];
                    // The source field is tinted by the premultiplied colour, added to the
                    // destination field, and saturated by sat.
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

// Each span is blended with the colour, weighted per pixel by a coverage byte. The coverage grid
// is coverWidth × coverHeight with its origin at (coverX, coverY) in image coordinates.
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
    // C is the colour placed in the native layout by scaling each mask. For example, red 255 with
    // mask 0xFF0000 gives 0xFE0100, masked to 0xFE0000.
    for (int k = 0; k < 3; ++k)
        C |= uint32_t(((uint64_t(channels[k]) * masks[k]) >> 8) & masks[k]);
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    for (int s = 0; s < count; ++s)
    {
        const ScanLineSpan& span = spans[s];
        // Rows outside the image or outside the coverage grid are skipped whole. Columns are
        // tested one by one below.
        if (span.mY < 0 || span.mY >= height || span.mY - coverY < 0 || span.mY - coverY >= coverHeight)
            continue;
        for (int32_t j = 0; j < span.mWidth; ++j)
        {
            const int32_t x = span.mX + j;
            const int32_t cx = x - coverX;
            if (x < 0 || x >= width || cx < 0 || cx >= coverWidth)
                continue;
            const uint32_t b = coverage[int64_t(span.mY - coverY) * coverWidth + cx];
            // Coverage 0..255 maps to 0..255: b = 255 with colour alpha 255 gives 256 × 255 >> 8 =
            // 255, and b = 0 gives 0.
            const uint32_t alpha = ((b + 1) * uint32_t(c.mAlpha)) >> 8;
            uint32_t& d = *Pixel32(x, span.mY);
            uint32_t out = 0;
            // Each channel mixes C at weight alpha with the destination at weight 256 - alpha,
            // over 256, masked back into its field.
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
