// Software drawing of MemoryImage on its 32-bit pixels: fills, clears,
// lines, coverage spans and the unscaled blits. Integer arithmetic with
// exact results; every formula gives the pixels as they must come out.
#include "graphics/MemoryImage.h"

#include "graphics/GraphicsHost.h"
#include "graphics/RasterBlt.h"
#include "graphics/SoftwareBlend.h"
#include "graphics/SoftwareBlendRows.h"
#include "graphics/SoftwareBlendWide.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lark
{

using namespace SoftwareBlend;

namespace
{

// Adds (r, g, b) to the pixel's channels, saturating; the pixel becomes opaque.
inline uint32_t AddOpaque(uint32_t d, uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | Sat(((d >> 16) & 0xFF) + r) << 16 | Sat(((d >> 8) & 0xFF) + g) << 8 | Sat((d & 0xFF) + b);
}

// Rounds a channel scaled by 255/256: an opaque 255 becomes 254.
inline uint32_t LineChannel(uint32_t x)
{
    return (x * 255 + 127) >> 8;
}

// Coordinates this far out are no line of any image; refusing them keeps
// the truncations defined and the loops short.
bool UsableCoordinates(double x1, double y1, double x2, double y2)
{
    const double limit = 1.0e7;
    return std::fabs(x1) < limit && std::fabs(y1) < limit && std::fabs(x2) < limit && std::fabs(y2) < limit;
}

// A row of palette colours: on the stack up to a common sprite's width,
// else on the heap, so that a glyph's blit allocates nothing.
class RowScratch
{
public:
    uint32_t* Get(int32_t count)
    {
        if (count <= kInline)
            return mInline;
        mHeap.resize(size_t(count));
        return mHeap.data();
    }

private:
    static constexpr int32_t kInline = 512;
    uint32_t mInline[kInline];
    std::vector<uint32_t> mHeap;
};

// count source words from pixel index first: the bits themselves, or the
// palette colours of the indices written into scratch.
const uint32_t* SourceRow(const MemoryImage& source, int64_t first, int32_t count, RowScratch& scratch)
{
    if (!source.mPalette || !source.mColorIndices)
        return source.mBits.get() + first;
    uint32_t* row = scratch.Get(count);
    SoftwareBlendRows::ExpandPalette(row, source.mColorIndices.get() + first, source.mPalette.get(), count);
    return row;
}

// Runs at least this long go whole: copied or skipped. Shorter ones are
// left to the four-at-a-time blend, which handles every class of pixel.
constexpr int32_t kWholeRun = 8;

// Opaque white onto a destination flagged opaque, led by the source's
// run-length alpha bytes.
void BlendRunsOverOpaque(uint32_t* row, const uint32_t* s, const uint8_t* runs, int32_t width)
{
    int32_t pending = 0;
    for (int32_t i = 0; i < width;)
    {
        const int32_t n = std::min<int32_t>(runs[i], width - i);
        const uint32_t alpha = s[i] >> 24;
        if (n >= kWholeRun && (alpha == 0 || alpha == 255))
        {
            SoftwareBlendRows::BlendWhite(row + pending, s + pending, i - pending, true);
            if (alpha == 255)
                SoftwareBlendRows::CopyOverOpaque(row + i, s + i, n);
            pending = i + n;
        }
        i += n;
    }
    SoftwareBlendRows::BlendWhite(row + pending, s + pending, width - pending, true);
}


}

void MemoryImage::BlendWithAlpha(uint32_t* bits, int64_t index, uint32_t color, uint32_t alpha, bool additive)
{
    uint32_t& d = bits[size_t(index)];
    if (additive)
    {
        d = AddOpaque(d, ((color >> 16) & 0xFF) * alpha / 255, ((color >> 8) & 0xFF) * alpha / 255,
                      (color & 0xFF) * alpha / 255);
        return;
    }
    d = Blend<SumForm>(d, color, alpha);
}

void MemoryImage::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)
        return;
    const Color c = ClampColor(color);
    const Rect r = Rect::Intersection(rect, Rect(0, 0, GetPixelWidth(), GetPixelHeight()));
    uint32_t* bits = GetBits();
    const int64_t stride = GetPixelWidth();
    const uint32_t s = c.ToInt();
    const uint32_t as = uint32_t(c.mAlpha);
    for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
    {
        uint32_t* row = bits + int64_t(y) * stride + r.mX;
        if (drawMode == DRAWMODE_ADDITIVE)
            for (int32_t x = 0; x < r.mWidth; ++x)
                row[x] = AddOpaque(row[x], c.mRed * as / 255, c.mGreen * as / 255, c.mBlue * as / 255);
        else if (as == 255)
            SoftwareBlendRows::FillWords(row, r.mWidth, s);
        else if (as != 0)
            SoftwareBlendRows::FillBlend(row, r.mWidth, s, as);
    }
    BitsChanged();
}

void MemoryImage::ClearRect(const Rect& rect)
{
    const Rect r = Rect::Intersection(rect, Rect(0, 0, GetPixelWidth(), GetPixelHeight()));
    uint32_t* bits = GetBits();
    const int64_t stride = GetPixelWidth();
    for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
        std::fill(bits + int64_t(y) * stride + r.mX, bits + int64_t(y) * stride + r.mX + r.mWidth, 0u);
    BitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!UsableCoordinates(x1, y1, x2, y2))
        return;
    if (y1 == y2)
    {
        int32_t left = int32_t(std::min(x1, x2)), right = int32_t(std::max(x1, x2));
        FillRect(Rect(left, int32_t(y1), right - left + 1, 1), color, drawMode);
        return;
    }
    if (x1 == x2)
    {
        int32_t top = int32_t(std::min(y1, y2)), bottom = int32_t(std::max(y1, y2));
        FillRect(Rect(int32_t(x1), top, 1, bottom - top + 1), color, drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        NormalDrawLine(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveDrawLine(x1, y1, x2, y2, color);
    BitsChanged();
}

// Steps a one-pixel line along its major axis with an integer error term
// and calls plot (x, y) for each pixel. The minor coordinate stays within
// the end points' pixels and the last pixel is the end point's, so a line
// always runs from end to end.
template <typename PlotFn>
void MemoryImage::StepLine(double x1, double y1, double x2, double y2, bool withFraction, PlotFn plot)
{
    const bool xMajor = std::abs(int64_t(y2 - y1)) < std::abs(int64_t(x2 - x1));
    double a0 = xMajor ? x1 : y1, b0 = xMajor ? y1 : x1;
    double a1 = xMajor ? x2 : y2, b1 = xMajor ? y2 : x2;
    if (a0 > a1)
    {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const double d = a1 - a0;
    const double e = std::fabs(b1 - b0);
    const int32_t step = b1 >= b0 ? 1 : -1;
    int64_t error = withFraction ? int64_t(double(int64_t(2 * e)) * (b0 - double(int64_t(b0))) + double(int64_t(2 * e - d)))
                                 : int64_t(2 * e - d);
    const int64_t moveIncrement = int64_t(2 * (e - d));
    const int64_t stayIncrement = int64_t(2 * e);
    const int32_t minorFirst = int32_t(b0), minorLast = int32_t(b1);
    const int32_t minorLow = std::min(minorFirst, minorLast), minorHigh = std::max(minorFirst, minorLast);
    const int32_t majorLast = int32_t(std::floor(a1));

    int32_t minor = minorFirst;
    int32_t major = int32_t(a0);
    xMajor ? plot(major, minor) : plot(minor, major);
    for (int32_t m = major + 1; m <= majorLast; ++m)
    {
        if (error > 0)
        {
            minor += step;
            error += moveIncrement;
        }
        else
            error += stayIncrement;
        minor = std::max(minorLow, std::min(minorHigh, minor));
        if (m == majorLast)
            minor = minorLast;
        xMajor ? plot(m, minor) : plot(minor, m);
    }
}

void MemoryImage::NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    const Color c = ClampColor(color);
    uint32_t* bits = GetBits();
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    if (c.mAlpha == 255)
    {
        const uint32_t word = 0xFF000000u | LineChannel(uint32_t(c.mRed)) << 16 |
                              LineChannel(uint32_t(c.mGreen)) << 8 | LineChannel(uint32_t(c.mBlue));
        StepLine(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) {
            if (x >= 0 && y >= 0 && x < width && y < height)
                bits[int64_t(y) * width + x] = word;
        });
        return;
    }
    const uint32_t a = uint32_t(c.mAlpha);
    const uint32_t k = 256 - a;
    const uint32_t r = LineChannel((uint32_t(c.mRed) * a + 128) >> 8);
    const uint32_t g = LineChannel((uint32_t(c.mGreen) * a + 128) >> 8);
    const uint32_t b = LineChannel((uint32_t(c.mBlue) * a + 128) >> 8);
    StepLine(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint32_t& d = bits[int64_t(y) * width + x];
        uint32_t red = r + ((((d & 0xFF0000) * k + 0x7F8000) >> 8 & 0xFF0000) >> 16);
        uint32_t green = g + ((((d & 0xFF00) * k + 0x7F80) >> 8 & 0xFF00) >> 8);
        uint32_t blue = b + (((d & 0xFF) * k + 127) >> 8);
        d = 0xFF000000u | Sat(red) << 16 | Sat(green) << 8 | Sat(blue);
    });
}

void MemoryImage::AdditiveDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    const Color c = ClampColor(color);
    uint32_t* bits = GetBits();
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    const uint32_t r = uint32_t(c.mRed * c.mAlpha / 255);
    const uint32_t g = uint32_t(c.mGreen * c.mAlpha / 255);
    const uint32_t b = uint32_t(c.mBlue * c.mAlpha / 255);
    StepLine(x1, y1, x2, y2, false, [&](int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            bits[int64_t(y) * width + x] = AddOpaque(bits[int64_t(y) * width + x], r, g, b);
    });
}

void MemoryImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!UsableCoordinates(x1, y1, x2, y2))
        return;
    if (y1 == y2 || x1 == x2)
    {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (drawMode == DRAWMODE_NORMAL)
        NormalDrawLineAA(x1, y1, x2, y2, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveDrawLineAA(x1, y1, x2, y2, color);
    BitsChanged();
}

void MemoryImage::NormalDrawLineAA(double x1, double y1, double x2, double y2, const Color& color)
{
    AntiAliasedLine(x1, y1, x2, y2, color, false);
}

void MemoryImage::AdditiveDrawLineAA(double x1, double y1, double x2, double y2, const Color& color)
{
    AntiAliasedLine(x1, y1, x2, y2, color, true);
}

// A two-pixel-wide anti-aliased line stepped along its major axis with a
// 16.16 accumulator, from its upper end point to its lower one.
void MemoryImage::AntiAliasedLine(double x1, double y1, double x2, double y2, const Color& color, bool additive)
{
    const Color c = ClampColor(color);
    const uint32_t s = c.ToInt();
    const uint32_t a = uint32_t(c.mAlpha);
    uint32_t* bits = GetBits();
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    auto plot = [&](int32_t x, int32_t y, uint32_t coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint32_t alpha = a == 255 ? coverage : (coverage * (a + 1)) >> 8;
        BlendWithAlpha(bits, int64_t(y) * width + x, s, alpha, additive);
    };

    // Upper point by its truncated y, the smaller y when those are equal.
    const bool firstIsUpper = int32_t(y1) < int32_t(y2) || (int32_t(y1) == int32_t(y2) && y1 <= y2);
    const double xu = firstIsUpper ? x1 : x2, yu = firstIsUpper ? y1 : y2;
    const double xl = firstIsUpper ? x2 : x1, yl = firstIsUpper ? y2 : y1;
    const int32_t x0 = int32_t(xu), y0 = int32_t(yu), xEnd = int32_t(xl), yEnd = int32_t(yl);
    const int32_t dx = xEnd - x0, dy = yEnd - y0;
    const int32_t dir = dx != 0 ? (dx > 0 ? 1 : -1) : (xl >= xu ? 1 : -1);
    int64_t acc = int64_t(std::fabs(yu - y0) * std::fabs(xu - x0) * 65536.0);
    uint32_t coverA = uint32_t(acc >> 8) & 0xFF;
    plot(x0, y0, 255 - coverA);

    int32_t col = x0, row = y0;
    if (std::abs(dx) < dy)
    {
        const int64_t stepAcc = int64_t(65536.0 * std::fabs(xu - xl) / (yl - yu));
        for (int32_t i = 0; i < dy - 1; ++i)
        {
            acc += stepAcc;
            // A steep step may carry more than one column; the column never
            // passes the end point.
            for (; acc >= 0x10000; acc -= 0x10000)
                if (col != xEnd)
                    col += dir;
            ++row;
            coverA = uint32_t(acc >> 8) & 0xFF;
            plot(col, row, 255 - coverA);
            plot(col + dir, row, coverA);
        }
    }
    else
    {
        const double run = std::fabs(xl - xu);
        const int64_t stepAcc = run > 0.0 ? int64_t(65536.0 * (yl - yu) / run) : 0;
        for (int32_t i = 0; i < std::abs(dx) - 1; ++i)
        {
            acc += stepAcc;
            for (; acc >= 0x10000; acc -= 0x10000)
                if (row != yEnd)
                    ++row;
            col += dir;
            coverA = uint32_t(acc >> 8) & 0xFF;
            plot(col, row, 255 - coverA);
            plot(col, row + 1, coverA);
        }
    }
    plot(xEnd, yEnd, 255 - coverA);
}

void MemoryImage::FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color, int drawMode,
                                            const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                            int coverHeight)
{
    if (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)
        return;
    const Color c = ClampColor(color);
    const uint32_t s = c.ToInt();
    uint32_t* bits = GetBits();
    const int32_t width = GetPixelWidth(), height = GetPixelHeight();
    for (int i = 0; i < count && coverage; ++i)
    {
        const ScanLineSpan& span = spans[i];
        const int64_t coverRow = int64_t(span.mY) - coverY;
        if (span.mY < 0 || span.mY >= height || coverRow < 0 || coverRow >= coverHeight)
            continue;
        for (int32_t j = 0; j < span.mWidth; ++j)
        {
            const int64_t x = int64_t(span.mX) + j;
            const int64_t coverCol = x - coverX;
            if (x < 0 || x >= width || coverCol < 0 || coverCol >= coverWidth)
                continue;
            const uint32_t cover = coverage[size_t(coverRow * coverWidth + coverCol)];
            const uint32_t alpha = ((cover + 2) * uint32_t(c.mAlpha)) >> 8;
            if (alpha > 0)
                BlendWithAlpha(bits, int64_t(span.mY) * width + x, s, alpha, drawMode == DRAWMODE_ADDITIVE);
        }
    }
    BitsChanged();
}

uint32_t MemoryImage::SourcePixel(int64_t index) const
{
    if (mPalette && mColorIndices)
        return mPalette[mColorIndices[size_t(index)]];
    return mBits[size_t(index)];
}

// Trims the blit to the source's pixels and to this image's pixels, moving
// the destination point with the source corner. False when nothing is left.
bool MemoryImage::ClipBlt(const MemoryImage& source, int& x, int& y, Rect& srcRect) const
{
    Rect src = Rect::Intersection(srcRect, Rect(0, 0, source.GetPixelWidth(), source.GetPixelHeight()));
    int64_t dx = int64_t(x) + (src.mX - srcRect.mX);
    int64_t dy = int64_t(y) + (src.mY - srcRect.mY);
    int64_t left = std::max<int64_t>(dx, 0), top = std::max<int64_t>(dy, 0);
    int64_t right = std::min<int64_t>(dx + src.mWidth, GetPixelWidth());
    int64_t bottom = std::min<int64_t>(dy + src.mHeight, GetPixelHeight());
    if (right <= left || bottom <= top)
        return false;
    srcRect = Rect(int32_t(src.mX + (left - dx)), int32_t(src.mY + (top - dy)), int32_t(right - left),
                   int32_t(bottom - top));
    x = int32_t(left);
    y = int32_t(top);
    return true;
}

void MemoryImage::Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    if (!source)
        return;
    source->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    if (!image || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE))
        return;
    if (image->HasPixelSize())
    {
        BltViaTriangles(image, float(x), float(y), color, drawMode, srcRect);
        return;
    }
    if (drawMode == DRAWMODE_ADDITIVE)
        AdditiveBlt(image, x, y, srcRect, color);
    else
        NormalBlt(image, x, y, srcRect, color);
}

void MemoryImage::NormalBlt(MemoryImage* source, int x, int y, const Rect& srcRect, const Color& color)
{
    source->UpdateAlphaFlags();
    if (!source->mPalette)
        source->GetBits();
    const Color c = ClampColor(color);
    const bool white = c == Color::White;
    const SoftwareBlendRows::Colour colour(uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue), uint32_t(c.mAlpha));
    // The destination's flags as they stand pick the opaque path, which
    // still looks at each destination pixel: one that is not opaque (the
    // flags gone stale) is composited as the general path would.
    const bool overOpaque = white && !mHasTransparentPixels && !mHasTranslucentPixels;
    Rect src = srcRect;
    if (!ClipBlt(*source, x, y, src))
    {
        BitsChanged();
        return;
    }
    uint32_t* bits = GetBits();
    const int64_t stride = GetPixelWidth();
    const int64_t srcStride = source->GetPixelWidth();
    uint32_t* first = bits + int64_t(y) * stride + x;
    const int64_t srcFirst = int64_t(src.mY) * srcStride + src.mX;
    // Rows too short for whole runs to pay (a glyph's) go without them, and
    // so do rows of words where the wide row loops run: they copy, skip and
    // blend block by block as fast as the runs would.
    const bool palettized = source->mPalette && source->mColorIndices;
    if (white && !palettized &&
        SoftwareBlendWide::BlendWhiteRows(first, stride, source->mBits.get() + srcFirst, srcStride, src.mWidth,
                                          src.mHeight, overOpaque))
    {
        BitsChanged();
        return;
    }
    if (!overOpaque || src.mWidth < 2 * kWholeRun || (!palettized && SoftwareBlendWide::Enabled()))
    {
        SoftwareBlendRows::SourceRows rows;
        rows.mStride = srcStride;
        if (source->mPalette && source->mColorIndices)
        {
            rows.mIndices = source->mColorIndices.get() + srcFirst;
            rows.mPalette = source->mPalette.get();
        }
        else
            rows.mBits = source->mBits.get() + srcFirst;
        if (white)
            SoftwareBlendRows::BlendWhiteRows(first, stride, rows, src.mWidth, src.mHeight, overOpaque);
        else
            SoftwareBlendRows::BlendColouredRows(first, stride, rows, src.mWidth, src.mHeight, colour);
        BitsChanged();
        return;
    }
    const uint8_t* runs = source->GetRunLengthAlphaData();
    RowScratch scratch;
    for (int32_t j = 0; j < src.mHeight; ++j)
    {
        const int64_t srcRow = srcFirst + j * srcStride;
        BlendRunsOverOpaque(first + j * stride, SourceRow(*source, srcRow, src.mWidth, scratch), runs + srcRow,
                            src.mWidth);
    }
    BitsChanged();
}

void MemoryImage::AdditiveBlt(MemoryImage* source, int x, int y, const Rect& srcRect, const Color& color)
{
    source->UpdateAlphaFlags();
    if (!source->mPalette)
        source->GetBits();
    Rect src = srcRect;
    if (!ClipBlt(*source, x, y, src))
    {
        BitsChanged();
        return;
    }
    const Color c = ClampColor(color);
    const bool white = c == Color::White;
    const bool translucent = source->mHasTranslucentPixels;
    // A translucent source keeps its scaled colours for the next white
    // blit: each one is then a saturating add of two words.
    const uint32_t* addend = white && translucent ? source->GetAdditiveAddendData() : nullptr;
    const uint32_t lr = uint32_t(c.mAlpha * c.mRed / 255);
    const uint32_t lg = uint32_t(c.mAlpha * c.mGreen / 255);
    const uint32_t lb = uint32_t(c.mAlpha * c.mBlue / 255);
    uint32_t* bits = GetBits();
    const int64_t stride = GetPixelWidth();
    const int64_t srcStride = source->GetPixelWidth();
    RowScratch scratch;
    for (int32_t j = 0; j < src.mHeight; ++j)
    {
        uint32_t* row = bits + (int64_t(y) + j) * stride + x;
        const int64_t srcRow = (int64_t(src.mY) + j) * srcStride + src.mX;
        if (addend)
        {
            SoftwareBlendRows::AddWords(row, addend + srcRow, src.mWidth);
            continue;
        }
        const uint32_t* pixels = SourceRow(*source, srcRow, src.mWidth, scratch);
        if (white)
        {
            SoftwareBlendRows::AddWhite(row, pixels, src.mWidth, translucent);
            continue;
        }
        for (int32_t i = 0; i < src.mWidth; ++i)
        {
            const uint32_t s = pixels[i];
            const uint32_t as = s >> 24;
            const uint32_t sr = (s >> 16) & 0xFF, sg = (s >> 8) & 0xFF, sb = s & 0xFF;
            uint32_t ar, ag, ab;
            if (white && translucent)
            {
                ar = (sr * as) >> 8;
                ag = (sg * as) >> 8;
                ab = (sb * as) >> 8;
            }
            else if (white)
            {
                ar = sr;
                ag = sg;
                ab = sb;
            }
            else if (translucent)
            {
                ar = ((((lr * sr) & 0xFFFF) * as) >> 16) & 0xFF;
                ag = (as * (((s & 0xFF00) * lg) >> 8)) >> 16;
                ab = (as * ((lb * sb) >> 8)) >> 8;
            }
            else
            {
                ar = (lr * sr) >> 8;
                ag = (lg * sg) >> 8;
                ab = (lb * sb) >> 8;
            }
            uint32_t& d = row[i];
            d = (d & 0xFF000000u) | Sat(((d >> 16) & 0xFF) + ar) << 16 | Sat(((d >> 8) & 0xFF) + ag) << 8 |
                Sat((d & 0xFF) + ab);
        }
    }
    BitsChanged();
}

// A source whose pixels are held at another size goes to the rasteriser as
// one quad of the source rectangle placed at (x, y), sampled linearly.
void MemoryImage::BltViaTriangles(MemoryImage* source, float x, float y, const Color& color, int drawMode,
                                  const Rect& srcRect)
{
    RasterBlt(source, x, y, color, drawMode, srcRect, true, GetRasterDest());
    BitsChanged();
}

}
