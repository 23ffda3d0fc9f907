// Native drawing of NativeImage by pixel format: fills, lines and the
// unscaled blits written straight into the locked surface, with the
// display's masks, shifts and saturation tables. Fills draw into 32-bit and
// 16-bit surfaces; lines and blits into 32-bit ones (the display of this
// system), other depths go to the MemoryImage operations.
#include "graphics/NativeImage.h"

#include "graphics/Color.h"
#include "graphics/GraphicsHost.h"
#include "graphics/NativeDisplay.h"
#include "graphics/SoftwareBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Lark
{

namespace
{

// One channel of the display's pixel format, taken from NativeDisplay so the drawing loops can
// index channels by number.
struct Channel
{
    uint32_t mMask;
    int32_t mShift;
    int32_t mBits;
    // The display's saturation table for this channel, indexed by the sum of two channel values;
    // null if the tables were not built.
    const int32_t* mTable;
};

struct Channels
{
    // Red, green and blue in that order, matching ColorChannel's k.
    Channel mK[3];
};

Channels ChannelsOf(const NativeDisplay& d)
{
    return Channels{{{d.mRedMask, d.mRedShift, d.mRedBits, d.mRedTable.get()},
                     {d.mGreenMask, d.mGreenShift, d.mGreenBits, d.mGreenTable.get()},
                     {d.mBlueMask, d.mBlueShift, d.mBlueBits, d.mBlueTable.get()}}};
}

int32_t ColorChannel(const Color& c, int k)
{
    return k == 0 ? c.mRed : (k == 1 ? c.mGreen : c.mBlue);
}

// Saturated through the display's table; a table-less display clamps.
uint32_t Saturate(const Channel& ch, uint32_t value)
{
    // The table has 2 x top + 1 entries, so sums up to 2 x top use it and larger sums clamp. For
    // 565 red (top 31), 20 + 25 = 45 reads entry 45, which is 31.
    const uint32_t top = (1u << ch.mBits) - 1;
    if (ch.mTable != nullptr && value <= 2 * top)
        return uint32_t(ch.mTable[value]);
    return std::min(value, top);
}

int32_t Trunc(double v)
{
    // NaN and values outside the int32 range give INT32_MIN; other values truncate toward zero.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return INT32_MIN;
    return int32_t(v);
}

// The destination rectangle (x, y, srcRect's size) and srcRect, trimmed to
// both images; false when nothing is left.
bool ClipToImages(int& x, int& y, Rect& srcRect, int srcWidth, int srcHeight, int destWidth, int destHeight)
{
    // First the source rectangle is trimmed to the source image, and the destination origin moves
    // by the same amount. Example: x = -3, srcRect (0, 0, 10, 4) on a 20-wide destination gives dx
    // = -3, left 0, right 7, so srcRect becomes (3, 0, 7, 4) and x becomes 0.
    const Rect src = Rect::Intersection(srcRect, Rect(0, 0, srcWidth, srcHeight));
    const int64_t dx = int64_t(x) + (src.mX - srcRect.mX);
    const int64_t dy = int64_t(y) + (src.mY - srcRect.mY);
    const int64_t left = std::max<int64_t>(dx, 0), top = std::max<int64_t>(dy, 0);
    const int64_t right = std::min<int64_t>(dx + src.mWidth, destWidth);
    const int64_t bottom = std::min<int64_t>(dy + src.mHeight, destHeight);
    // Nothing visible remains once the clipped width or height is zero or less.
    if (right <= left || bottom <= top)
        return false;
    srcRect = Rect(int32_t(src.mX + (left - dx)), int32_t(src.mY + (top - dy)), int32_t(right - left),
                   int32_t(bottom - top));
    x = int32_t(left);
    y = int32_t(top);
    return true;
}

}

bool NativeImage::PolyFill(const Point*, int, const Rect*, const Color&, int, int, int, bool)
{
    // Answers false without drawing anything.
    return false;
}

void NativeImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (!PrepareNative(false))
    {
        MemoryImage::FillRect(rect, color, drawMode);
        return;
    }
    // Cleared so that only a routine that actually locked the surface lets DropBitsAfterDraw
    // discard the other copies. Draw modes other than normal and additive write nothing.
    mWroteSurface = false;
    if (drawMode == DRAWMODE_NORMAL)
        NormalFillRect(rect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveFillRect(rect, color);
    DropBitsAfterDraw();
}

void NativeImage::NormalFillRect(const Rect& rect, const Color& color)
{
    if (!BeginNative())
        return;
    const Color c = SoftwareBlend::ClampColor(color);
    const Channels chs = ChannelsOf(*mDisplay);
    const bool wide = mDisplay->mBitsPerPixel == 32;
    // The colour is turned into native fields once per fill. When opaque, each channel is scaled
    // by mask / 256. On 16-bit surfaces the extra + m rounds up, e.g. 565 red 255 gives (255 x
    // 0xF800 + 0xF800) >> 8 = 0xF800. When translucent, the channel is premultiplied by alpha
    // first.
    const uint64_t a = uint64_t(c.mAlpha);
    uint32_t C = 0;
    for (int k = 0; k < 3; ++k)
    {
        const uint64_t m = chs.mK[k].mMask;
        const uint64_t ck = uint64_t(ColorChannel(c, k));
        if (a == 255)
            C |= uint32_t(((ck * m + (wide ? 0 : m)) >> 8) & m);
        else
            C += uint32_t(((((ck * a + (wide ? 127 : 128)) >> 8) * m + m) >> 8) & m);
    }
    // The rectangle is clipped to the surface's pixel size; an empty intersection draws nothing.
    const Rect r = Rect::Intersection(rect, Rect(0, 0, GetPixelWidth(), GetPixelHeight()));
    for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
        for (int32_t x = r.mX; x < r.mX + r.mWidth; ++x)
        {
            uint32_t d = wide ? *Pixel32(x, y) : *Pixel16(x, y);
            uint32_t out = C;
            // Each destination field is scaled by 256 - alpha and added to the premultiplied
            // colour. The fields are masked separately, so channels are combined without unpacking
            // them.
            if (a != 255)
                for (int k = 0; k < 3; ++k)
                {
                    const uint64_t m = chs.mK[k].mMask;
                    out += uint32_t((((d & m) * (256 - a) + (wide ? 0 : m)) >> 8) & m);
                }
            if (wide)
                *Pixel32(x, y) = out;
            else
                *Pixel16(x, y) = uint16_t(out);
        }
    Unlock();
}

void NativeImage::AdditiveFillRect(const Rect& rect, const Color& color)
{
    if (!BeginNative())
        return;
    const Color c = SoftwareBlend::ClampColor(color);
    const Channels chs = ChannelsOf(*mDisplay);
    const bool wide = mDisplay->mBitsPerPixel == 32;
    uint32_t add[3];
    for (int k = 0; k < 3; ++k)
        add[k] = uint32_t(ColorChannel(c, k) * c.mAlpha / 255) >> (8 - chs.mK[k].mBits);
    const Rect r = Rect::Intersection(rect, Rect(0, 0, GetPixelWidth(), GetPixelHeight()));
    for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
        for (int32_t x = r.mX; x < r.mX + r.mWidth; ++x)
        {
            const uint32_t d = wide ? *Pixel32(x, y) : *Pixel16(x, y);
            uint32_t out = 0;
            for (int k = 0; k < 3; ++k)
            {
                const Channel& ch = chs.mK[k];
                // The field value plus the addend goes through Saturate, so a sum above the
                // field's maximum stays at the maximum.
                out |= Saturate(ch, ((d & ch.mMask) >> ch.mShift) + add[k]) << ch.mShift;
            }
            if (wide)
                *Pixel32(x, y) = out;
            else
                *Pixel16(x, y) = uint16_t(out);
        }
    Unlock();
}

void NativeImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    // Lines draw natively only on 32-bit surfaces; other depths use the software drawing.
    if (!PrepareNative(true))
    {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // A horizontal line becomes a one-row fill covering both end pixels. For x from 2.7 to 5.2:
    // left 2, width 5 - 2 + 1 = 4. FillRect then runs its own native check.
    if (y1 == y2)
    {
        const int32_t left = Trunc(std::min(x1, x2));
        FillRect(Rect(left, Trunc(y1), Trunc(std::max(x1, x2)) - left + 1, 1), color, drawMode);
        return;
    }
    if (x1 == x2)
    {
        const int32_t top = Trunc(std::min(y1, y2));
        FillRect(Rect(Trunc(x1), top, 1, Trunc(std::max(y1, y2)) - top + 1), color, drawMode);
        return;
    }
    mWroteSurface = false;
    if (drawMode == DRAWMODE_NORMAL)
        NormalDrawLine(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveDrawLine(x1, y1, x2, y2, color);
    DropBitsAfterDraw();
}

void NativeImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!PrepareNative(true))
    {
        MemoryImage::DrawLineAA(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // Axis-aligned lines take the non-antialiased path.
    if (y1 == y2 || x1 == x2)
    {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    mWroteSurface = false;
    if (drawMode == DRAWMODE_NORMAL)
        NormalDrawLineAA(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveDrawLineAA(x1, y1, x2, y2, color);
    DropBitsAfterDraw();
}

namespace
{

// The one-pixel line walk: the start pixel, then one pixel per step along
// the major axis; a minor step that leaves the line's box ends the line.
// withFraction biases the error by the start's fractional minor coordinate.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool withFraction, Plot plot)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    // Lines whose truncated deltas are equal are walked along y.
    const bool xMajor = std::abs(int64_t(Trunc(y2 - y1))) < std::abs(int64_t(Trunc(x2 - x1)));
    // Walk with (major, minor) coordinates; swap roles for y-major lines.
    double ms = xMajor ? x1 : y1, ns = xMajor ? y1 : x1;
    double me = xMajor ? x2 : y2, ne = xMajor ? y2 : x2;
    if (me < ms)
    {
        std::swap(ms, me);
        std::swap(ns, ne);
    }
    // Bresenham with D the major length and M the minor length. Example (0,0) to (4,2), no
    // fraction: inc1 4, inc2 -4, err 0. The pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
    const double D = me - ms;
    const double M = std::fabs(ne - ns);
    const int step = ne - ns >= 0 ? 1 : -1;
    const double maxMajor = xMajor ? maxX : maxY;
    const double minMinor = xMajor ? minY : minX, maxMinor = xMajor ? maxY : maxX;
    int32_t major = Trunc(ms);
    int32_t minor = Trunc(ns);
    auto put = [&](int32_t a, int32_t b) { xMajor ? plot(a, b) : plot(b, a); };
    put(major, minor);
    const int64_t inc1 = Trunc(2 * M);
    const int64_t inc2 = Trunc(2 * M - 2 * D);
    // withFraction adds the start's fractional minor part times inc1, so a start at y 0.75 steps
    // sooner than one at y 0.
    int64_t err = withFraction ? Trunc(double(inc1) * (ns - Trunc(ns)) + Trunc(2 * M - D)) : Trunc(2 * M - D);
    // The loop runs while the major coordinate is at most the end, so the last whole pixel before
    // a fractional end is drawn.
    for (int64_t m = int64_t(major) + 1; double(m) <= me; ++m)
    {
        if (err > 0)
        {
            minor += step;
            err += inc2;
            // A minor step past the line's bounding box stops the walk; this also stops it on any
            // step along the major axis beyond the box.
            if (double(minor) > maxMinor || double(m) > maxMajor || double(minor) < minMinor)
                return;
        }
        else
        {
            err += inc1;
        }
        put(int32_t(m), minor);
    }
}

}

void NativeImage::NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!BeginNative())
        return;
    const Color c = SoftwareBlend::ClampColor(color);
    const Channels chs = ChannelsOf(*mDisplay);
    const uint64_t a = uint64_t(c.mAlpha);
    uint32_t C = 0;
    for (int k = 0; k < 3; ++k)
    {
        const uint64_t m = chs.mK[k].mMask;
        const uint64_t ck = uint64_t(ColorChannel(c, k));
        // Rounding here uses half the mask, unlike the fill's biases; opaque lines overwrite
        // pixels with C.
        if (a == 255)
            C |= uint32_t(((ck * m + m / 2) >> 8) & m);
        else
            C += uint32_t(((((ck * a + 128) >> 8) * m + m / 2) >> 8) & m);
    }
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    // The walk may produce pixels off the image; the plot callback skips them.
    WalkLine(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint32_t& d = *Pixel32(x, y);
        if (a == 255)
        {
            d = C;
            return;
        }
        uint32_t out = C;
        for (int k = 0; k < 3; ++k)
        {
            const uint64_t m = chs.mK[k].mMask;
            out += uint32_t((((d & m) * (256 - a) + m / 2) >> 8) & m);
        }
        d = out;
    });
    Unlock();
}

void NativeImage::AdditiveDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!BeginNative())
        return;
    const Color c = SoftwareBlend::ClampColor(color);
    const Channels chs = ChannelsOf(*mDisplay);
    uint32_t add[3];
    for (int k = 0; k < 3; ++k)
        add[k] = uint32_t(ColorChannel(c, k) * c.mAlpha / 255) >> (8 - chs.mK[k].mBits);
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    WalkLine(x1, y1, x2, y2, false, [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint32_t& d = *Pixel32(x, y);
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k)
        {
            const Channel& ch = chs.mK[k];
            out |= Saturate(ch, ((d & ch.mMask) >> ch.mShift) + add[k]) << ch.mShift;
        }
        d = out;
    });
    Unlock();
}

void NativeImage::NormalDrawLineAA(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!BeginNative())
        return;
    const Color c = SoftwareBlend::ClampColor(color);
    const Channels chs = ChannelsOf(*mDisplay);
    uint32_t C = 0;
    for (int k = 0; k < 3; ++k)
        C |= uint32_t(((uint64_t(ColorChannel(c, k)) * chs.mK[k].mMask) >> 8) & chs.mK[k].mMask);
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    const uint32_t a = uint32_t(c.mAlpha);
    // w is the coverage 0..255. Alpha reduces it to (a + 1) x w >> 8.
    auto blend = [&](int32_t x, int32_t y, uint32_t w) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        if (a < 255)
            w = ((a + 1) * w) >> 8;
        uint32_t& d = *Pixel32(x, y);
        // Green in one lane and red with blue in another are blended by w / 256 in two multiplies.
        // The 0xFF00 and 0xFF00FF lanes match the 0x00RRGGBB layout.
        d = ((((d & 0xFF00) * (256 - w) + w * (C & 0xFF00)) >> 8) & 0xFF00) |
            ((((d & 0xFF00FF) * (256 - w) + w * (C & 0xFF00FF)) >> 8) & 0xFF00FF);
    };
    // The walk starts at the upper endpoint, so rows only increase and ady is not negative.
    const bool firstOnTop = Trunc(y1) <= Trunc(y2);
    const double xt = firstOnTop ? x1 : x2, yt = firstOnTop ? y1 : y2;
    const double xb = firstOnTop ? x2 : x1, yb = firstOnTop ? y2 : y1;
    const int32_t ixt = Trunc(xt), iyt = Trunc(yt), ixb = Trunc(xb), iyb = Trunc(yb);
    const int64_t adx = std::abs(int64_t(ixb) - ixt), ady = int64_t(iyb) - iyt;
    const int xdir = ixb < ixt ? -1 : 1;
    const double DX = ixb < ixt ? -(xb - xt) : xb - xt;
    const double DY = yb - yt;
    // acc is a 16.16 fraction seeded from the top endpoint's fractional x times fractional y; the
    // start pixel gets 255 minus its high byte.
    uint32_t acc = uint32_t(Trunc(std::fabs(yt - iyt) * std::fabs(xt - ixt) * 65536.0));
    blend(ixt, iyt, 255 - ((acc >> 8) & 0xFF));
    int32_t col = ixt, row = iyt;
    // Steep lines step one row at a time and add DX/DY to acc. For DX 1 and DY 4, the step is
    // 16384 and the column moves after four rows. Each row's pixel gets 255 - f and its neighbour
    // toward xdir gets f.
    if (adx < ady)
    {
        const int32_t step = Trunc(DX / DY * 65536.0);
        for (int64_t i = 0; i < ady - 1; ++i)
        {
            acc += uint32_t(step);
            if (acc >= 0x10000)
            {
                acc &= 0xFFFF;
                col += xdir;
            }
            ++row;
            const uint32_t f = (acc >> 8) & 0xFF;
            blend(col, row, 255 - f);
            // The neighbour column is checked against the pitch in 32-bit words. blend still drops
            // anything outside the image width.
            if (col + xdir >= 0 && col + xdir <= mPitch / 4 - 1)
                blend(col + xdir, row, f);
        }
    }
    else if (adx > 0)
    {
        // Shallow lines step one column at a time; a carry moves down a row, and the pixel below
        // gets the remaining coverage f.
        const int32_t step = Trunc(DY / DX * 65536.0);
        for (int64_t i = 0; i < adx - 1; ++i)
        {
            acc += uint32_t(step);
            if (acc >= 0x10000)
            {
                acc &= 0xFFFF;
                ++row;
            }
            col += xdir;
            const uint32_t f = (acc >> 8) & 0xFF;
            blend(col, row, 255 - f);
            if (row < height - 1)
                blend(col, row + 1, f);
        }
    }
    // The end pixel is weighted by the last fraction; the loops stop one short so that the end is
    // not drawn twice.
    blend(ixb, iyb, 255 - ((acc >> 8) & 0xFF));
    Unlock();
}

// Draws nothing: the surface is left as it was.
void NativeImage::AdditiveDrawLineAA(double, double, double, double, const Color&) {}

char NativeImage::SelectBltPath(MemoryImage* source, const Color& color) const
{
    const bool white = SoftwareBlend::ClampColor(color) == Color::White;
    NativeImage* native = dynamic_cast<NativeImage*>(source);
    const bool sourceSurface = native != nullptr && native->HasSurface();
    // The checks run in order. D: source with the native blit hint, no surface, white colour. B:
    // opaque white source with a surface, unless only the source carries the surface mark. A:
    // opaque white from native alpha data, with transparent pixels keyed out. C: coloured or
    // translucent sources.
    if (source->mNativeBltHint && !sourceSurface && white)
        return 'D';
    if (!source->mHasTranslucentPixels && white && sourceSurface && !(!mSurfaceMark && native->mSurfaceMark))
        return 'B';
    if (!source->mHasTranslucentPixels && white)
        return 'A';
    return 'C';
}

void NativeImage::Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    // The source is stamped even when the software blit draws instead.
    source->mLastUseStamp = gDrawUpdateCount;
    if (!PrepareNative(true))
    {
        MemoryImage::Blt(source, x, y, srcRect, color, drawMode);
        return;
    }
    mWroteSurface = false;
    if (drawMode == DRAWMODE_NORMAL)
        NormalBlt(source, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveBlt(source, x, y, srcRect, color);
    DropBitsAfterDraw();
}

void NativeImage::BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    // The software image has no mirrored blit.
    if (!PrepareNative(true))
        return;
    mWroteSurface = false;
    if (drawMode == DRAWMODE_NORMAL)
        NormalBltMirror(source, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveBltMirror(source, x, y, srcRect, color);
    DropBitsAfterDraw();
}

namespace
{

// One translucent or coloured source word N over destination d (32-bit).
uint32_t BlendWord(uint32_t N, uint32_t d, bool white, const uint32_t k[3], uint32_t a, bool opaqueRun,
                   const Channels& chs)
{
    // White: the destination is scaled by 256 minus source alpha in two lanes, and the source
    // word's colour bits are added unscaled. Otherwise, each channel of N is scaled by the
    // colour's alpha-weighted k, and the destination by 256 - as x a / 255.
    const uint32_t as = N >> 24;
    if (white)
        return ((((d & 0xFF00) * (256 - as)) >> 8) & 0xFF00) + ((((d & 0xFF00FF) * (256 - as)) >> 8) & 0xFF00FF) +
               (N & 0xFFFFFF);
    uint32_t out = 0;
    const uint64_t inv = 256 - (as * a) / 255;
    for (int c = 0; c < 3; ++c)
    {
        const uint64_t m = chs.mK[c].mMask;
        // A fully opaque run at full colour alpha ignores the destination and only tints N.
        if (a == 255 && opaqueRun)
            out += uint32_t((((N & m) * k[c]) >> 8) & m);
        else
            out += uint32_t((((N & m) * k[c] + (d & m) * inv) >> 8) & m);
    }
    return out;
}

}

void NativeImage::NormalBlt(Image* sourceImage, int x, int y, const Rect& srcRect, const Color& color)
{
    sourceImage->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (source == nullptr)
        return;
    // Sources whose pixel size differs from their logical size are drawn through triangles, which
    // scale them.
    if (source->HasPixelSize())
    {
        BltViaTriangles(source, float(x), float(y), color, DRAWMODE_NORMAL, srcRect);
        return;
    }
    source->UpdateAlphaFlags();
    const char path = SelectBltPath(source, color);
    Rect src = srcRect;
    if (!ClipToImages(x, y, src, source->GetPixelWidth(), source->GetPixelHeight(), GetPixelWidth(),
                      GetPixelHeight()))
        return;
    if (path == 'B')
    {
        // BltSurface needs both surfaces unlocked, so an outer lock is released around it and
        // taken back afterwards.
        const bool locked = mLockCount > 0;
        if (locked)
            UnlockSurface();
        BltSurface(source, src, Rect(x, y, src.mWidth, src.mHeight));
        if (locked)
            LockSurface();
        // BltSurface may have made this image's surface, so whether a surface was written is read
        // back here.
        mWroteSurface = HasSurface();
        return;
    }
    const Color c = SoftwareBlend::ClampColor(color);
    const Channels chs = ChannelsOf(*mDisplay);
    const int32_t sw = source->GetPixelWidth();
    if (path == 'D')
    {
        // A palettized source is read through its palette and indices; otherwise its 32-bit pixels
        // are fetched before this surface is locked.
        const uint32_t* bits = source->mPalette ? nullptr : source->GetBits();
        if (!BeginNative())
            return;
        for (int32_t j = 0; j < src.mHeight; ++j)
            for (int32_t i = 0; i < src.mWidth; ++i)
            {
                const int64_t s = int64_t(src.mY + j) * sw + src.mX + i;
                const uint32_t p = bits ? bits[s] : source->mPalette[source->mColorIndices[size_t(s)]];
                const uint64_t as = p >> 24;
                uint32_t& d = *Pixel32(x + i, y + j);
                uint32_t out = 0;
                for (int k = 0; k < 3; ++k)
                {
                    const uint64_t m = chs.mK[k].mMask;
                    const uint64_t pk = (p >> (16 - 8 * k)) & 0xFF;
                    // Per channel: destination times (256 - as), plus half the mask to round, plus
                    // the source byte scaled by as and placed by the mask, all divided by 256. k
                    // selects red, green, blue from bits 16, 8, 0.
                    out += uint32_t((((d & m) * (256 - as) + m / 2 + ((pk * as) >> 8) * m) >> 8) & m);
                }
                d = out;
            }
        Unlock();
        return;
    }
    const PixelFormat format = GetNativeFormat();
    const uint32_t* native = source->GetNativeAlphaData(format);
    // A count of 256 means the native data is one word per palette entry, reached through the
    // colour indices; otherwise there is one word per pixel.
    const uint8_t* indices = source->mNativeAlphaCount == 256 ? source->mColorIndices.get() : nullptr;
    auto word = [&](int64_t s) { return indices ? native[indices[s]] : native[s]; };
    if (path == 'A')
    {
        const bool keyed = source->mHasTransparentPixels;
        if (!BeginNative())
            return;
        for (int32_t j = 0; j < src.mHeight; ++j)
            for (int32_t i = 0; i < src.mWidth; ++i)
            {
                const uint32_t N = word(int64_t(src.mY + j) * sw + src.mX + i);
                // A keyed source skips words whose top byte is zero, which are its transparent
                // pixels.
                if (!keyed || N > 0x00FFFFFF)
                    *Pixel32(x + i, y + j) = N;
            }
        Unlock();
        return;
    }
    // Run lengths are fetched before the lock, like the native data, so building them never
    // happens while the surface is locked.
    const uint8_t* runs = source->GetRunLengthAlphaData();
    if (!BeginNative())
        return;
    for (int32_t j = 0; j < src.mHeight; ++j)
        BlendRun(native, indices, runs, int64_t(src.mY + j) * sw + src.mX, src.mWidth, Pixel32(x, y + j), 1, c);
    Unlock();
}

// Path C over one row of count source pixels from srcIndex, written from
// dest by step (1 or -1 for the mirror).
void NativeImage::BlendRun(const uint32_t* native, const uint8_t* indices, const uint8_t* runs, int64_t srcIndex,
                           int count, uint32_t* dest, int step, const Color& c)
{
    const Channels chs = ChannelsOf(*mDisplay);
    const bool white = c == Color::White;
    const uint32_t a = uint32_t(c.mAlpha);
    const uint32_t k[3] = {uint32_t(c.mRed) * a / 255, uint32_t(c.mGreen) * a / 255, uint32_t(c.mBlue) * a / 255};
    int i = 0;
    while (i < count)
    {
        // A stored length of 0 still advances one pixel, and a run never passes the row's end.
        const int run = std::max(1, std::min(int(runs[srcIndex + i]), count - i));
        const uint32_t first = indices ? native[indices[srcIndex + i]] : native[srcIndex + i];
        const uint32_t alpha = first >> 24;
        // The first word of a run decides for the whole run: alpha 0 skips it, and alpha 255 marks
        // it opaque.
        if (alpha != 0)
            for (int r = 0; r < run; ++r)
            {
                const int64_t s = srcIndex + i + r;
                const uint32_t N = indices ? native[indices[s]] : native[s];
                uint32_t& d = dest[int64_t(i + r) * step];
                // White over an opaque run copies the native word; everything else blends.
                d = white && alpha == 255 ? N : BlendWord(N, d, white, k, a, alpha == 255, chs);
            }
        i += run;
    }
}

void NativeImage::AdditiveBlt(Image* sourceImage, int x, int y, const Rect& srcRect, const Color& color)
{
    sourceImage->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (source == nullptr)
        return;
    if (source->HasPixelSize())
    {
        BltViaTriangles(source, float(x), float(y), color, DRAWMODE_ADDITIVE, srcRect);
        return;
    }
    Rect src = srcRect;
    if (!ClipToImages(x, y, src, source->GetPixelWidth(), source->GetPixelHeight(), GetPixelWidth(),
                      GetPixelHeight()))
        return;
    const PixelFormat format = GetNativeFormat();
    const uint32_t* native = source->GetNativeAlphaData(format);
    const uint8_t* indices = source->mNativeAlphaCount == 256 ? source->mColorIndices.get() : nullptr;
    // The additive run data marks runs by colour, so runs whose first word has no colour are
    // skipped whole.
    const uint8_t* runs = source->GetRunLengthAdditiveData(format);
    if (!BeginNative())
        return;
    const Color c = SoftwareBlend::ClampColor(color);
    const bool white = c == Color::White;
    const Channels chs = ChannelsOf(*mDisplay);
    const int32_t sw = source->GetPixelWidth();
    for (int32_t j = 0; j < src.mHeight; ++j)
    {
        const int64_t row = int64_t(src.mY + j) * sw + src.mX;
        for (int32_t i = 0; i < src.mWidth;)
        {
            const int run = std::max(1, std::min(int(runs[row + i]), src.mWidth - i));
            const uint32_t first = indices ? native[indices[row + i]] : native[row + i];
            if ((first & 0xFFFFFF) != 0)
                for (int r = 0; r < run; ++r)
                {
                    const uint32_t N = indices ? native[indices[row + i + r]] : native[row + i + r];
                    uint32_t& d = *Pixel32(x + i + r, y + j);
                    uint32_t out = 0;
                    for (int k = 0; k < 3; ++k)
                    {
                        const Channel& ch = chs.mK[k];
                        const uint32_t s = (N & ch.mMask) >> ch.mShift;
                        const uint32_t q = uint32_t(c.mAlpha * ColorChannel(c, k)) / 255;
                        // White adds the source field as it is. A colour scales it by alpha x
                        // channel / 255, then by 1/256, e.g. q 128 halves it.
                        const uint32_t add = white ? s : (s * q) >> 8;
                        out |= Saturate(ch, add + ((d & ch.mMask) >> ch.mShift)) << ch.mShift;
                    }
                    d = out;
                }
            i += run;
        }
    }
    Unlock();
}

void NativeImage::NormalBltMirror(Image* sourceImage, int x, int y, const Rect& srcRect, const Color& color)
{
    sourceImage->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (source == nullptr)
        return;
    // The mirror maps source column i to destination column x + w - 1 - i;
    // only a blit that lies wholly inside both images is drawn row by row.
    const Rect src = Rect::Intersection(srcRect, Rect(0, 0, source->GetPixelWidth(), source->GetPixelHeight()));
    // Partially visible mirrored blits draw nothing.
    if (src != srcRect || x < 0 || y < 0 || int64_t(x) + src.mWidth > GetPixelWidth() ||
        int64_t(y) + src.mHeight > GetPixelHeight() || src.mWidth <= 0 || src.mHeight <= 0)
        return;
    // Mirrored normal blits always blend as path C, without SelectBltPath.
    const PixelFormat format = GetNativeFormat();
    source->UpdateAlphaFlags();
    const uint32_t* native = source->GetNativeAlphaData(format);
    const uint8_t* indices = source->mNativeAlphaCount == 256 ? source->mColorIndices.get() : nullptr;
    const uint8_t* runs = source->GetRunLengthAlphaData();
    if (!BeginNative())
        return;
    const Color c = SoftwareBlend::ClampColor(color);
    for (int32_t j = 0; j < src.mHeight; ++j)
        BlendRun(native, indices, runs, int64_t(src.mY + j) * source->GetPixelWidth() + src.mX, src.mWidth,
                 Pixel32(x + src.mWidth - 1, y + j), -1, c);
    Unlock();
}

void NativeImage::AdditiveBltMirror(Image* sourceImage, int x, int y, const Rect& srcRect, const Color& color)
{
    sourceImage->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* source = dynamic_cast<MemoryImage*>(sourceImage);
    if (source == nullptr || srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    // Column by column through the plain additive blit, mirrored.
    for (int32_t i = 0; i < srcRect.mWidth; ++i)
    {
        // Each column is its own one-wide additive blit. Source column srcRect.mX + i lands at x +
        // w - 1 - i, and each call locks and unlocks the surface.
        mWroteSurface = false;
        AdditiveBlt(source, x + srcRect.mWidth - 1 - i, y, Rect(srcRect.mX + i, srcRect.mY, 1, srcRect.mHeight),
                    color);
    }
    // Set once all columns are drawn, so the caller's DropBitsAfterDraw sees a written surface
    // whenever one exists.
    mWroteSurface = HasSurface();
}

}
