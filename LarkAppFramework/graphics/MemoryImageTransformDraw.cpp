// Transformed software drawing of MemoryImage: blits at fractional
// positions, rotated, stretched, through a matrix and as textured triangles.
// The rotated blit and the stretches of plain sources are done here pixel by
// pixel; general transforms and sources whose pixels are held at another
// size go to the software triangle rasteriser.
#include "graphics/MemoryImage.h"

#include "math/TransformMatrix.h"
#include "graphics/GraphicsHost.h"
#include "graphics/RasterBlt.h"
#include "graphics/SoftwareBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lark
{

using namespace SoftwareBlend;

// One destination row of the rotated blit: the source position of the
// centre of its first pixel and the step per pixel, all in 16.16 source
// pixels from the source rectangle's corner.
struct RotatedRow
{
    // Destination row that this record fills; RotatedBltRow indexes this image's bits with it.
    int32_t mY;
    // First destination column of the row. Every row of one rotated blit shares this column and
    // mCount, so the span is the bounding box's width.
    int32_t mX;
    int32_t mCount;
    // 16.16 source position of the centre of pixel mX. It is measured from mSrc's corner, so 0 to
    // (width << 16) lies inside the rectangle.
    int64_t mU;
    int64_t mV;
    // Per-pixel source step in 16.16: cosine and sine of the angle times 65536. At angle 0 this is
    // 65536 and 0, one source pixel per destination pixel.
    int64_t mStepU;
    int64_t mStepV;
    Rect mSrc;
};

namespace
{

// Only normal and additive modes are drawn; for any other mode the callers return without touching
// pixels.
bool ValidDrawMode(int drawMode)
{
    return drawMode == DRAWMODE_NORMAL || drawMode == DRAWMODE_ADDITIVE;
}

bool SourceRectInside(const MemoryImage& source, const Rect& src)
{
    // The sums are widened to 64 bits so a huge x or width cannot overflow before the comparison.
    // Empty rectangles are rejected too.
    return src.mX >= 0 && src.mY >= 0 && src.mWidth > 0 && src.mHeight > 0 &&
           int64_t(src.mX) + src.mWidth <= source.GetPixelWidth() &&
           int64_t(src.mY) + src.mHeight <= source.GetPixelHeight();
}

// Positions this far out are no place on any image.
bool UsablePosition(double x, double y)
{
    // A NaN coordinate also fails both comparisons, so it is refused like a far one.
    return std::fabs(x) < 1.0e8 && std::fabs(y) < 1.0e8;
}

// The channel sums of one bilinear sample: four source pixels weighted by
// their alpha and their share of the sample.
struct RotatedSample
{
    uint32_t mTotal = 0; // the sum of the weights, 0 to 255
    uint32_t mRed = 0;   // sum of (pixel & 0xFF0000) x weight
    uint32_t mGreen = 0; // sum of (pixel & 0xFF00) x weight
    uint32_t mBlue = 0;  // sum of (pixel & 0xFF) x weight
};

// Premultiplied source over the destination, the alpha held as 1 to 256.
uint32_t CompositeRotated(uint32_t d, uint32_t total, uint64_t r, uint64_t g, uint64_t b)
{
    // ad is the destination alpha and t the part of the pixel the sample leaves uncovered. n is
    // the resulting alpha plus one. Example: total 128 over ad 0 gives t 128, n 128, alpha 127.
    // Callers pass a total of at least 1, which keeps n at 1 or more for the divisions.
    const uint64_t ad = d >> 24;
    const uint64_t t = 256 - total;
    const uint64_t n = 256 - (((256 - ad) * t) >> 8);
    // Each channel is the destination premultiplied by ad and scaled by t, plus the already
    // premultiplied source sum, divided by n. The result is the unpremultiplied colour left in its
    // own byte.
    const uint64_t red = (((((d & 0xFF0000) * ad) >> 8) & 0xFF0000) * t + r) / n;
    const uint64_t green = (((((d & 0xFF00) * ad) >> 8) & 0xFF00) * t + g) / n;
    const uint64_t blue = ((((d & 0xFF) * ad) >> 8) * t + b) / n;
    return uint32_t((n - 1) << 24 | (red & 0xFF0000) | (green & 0xFF00) | (blue & 0xFF));
}

uint32_t NormalRotatedWhite(uint32_t d, const RotatedSample& s)
{
    // The masks keep the top byte of each weighted sum, which is the channel times coverage over
    // 256, so these are premultiplied values one byte above their final place.
    const uint32_t r = s.mRed & 0xFF000000u, g = s.mGreen & 0xFF0000u, b = s.mBlue & 0xFF00u;
    // Coverage of 251 or more counts as opaque: the destination is ignored, the sums are shifted
    // into place and alpha is forced to 255.
    if (s.mTotal >= 251)
        return ((r | g | b) >> 8) | 0xFF000000u;
    return CompositeRotated(d, s.mTotal, r, g, b);
}

uint32_t NormalRotatedColored(uint32_t d, const RotatedSample& s, const Color& c)
{
    // Each sum is lined up so that multiplying by the tint plus one (at most 256) lands the
    // tinted, premultiplied channel in the byte the white path uses. Colour alpha was already
    // folded into the weights.
    const uint64_t r = ((uint64_t(s.mRed) >> 8) * uint64_t(c.mRed + 1)) & 0xFF000000u;
    const uint64_t g = ((uint64_t(s.mGreen) & 0xFF0000) * uint64_t(c.mGreen + 1)) & 0xFF000000u;
    const uint64_t b = ((uint64_t(s.mBlue) & 0xFF00) * uint64_t(c.mBlue + 1)) & 0xFF0000u;
    if (s.mTotal >= 251)
        return uint32_t((r >> 8) | (g >> 16) | (b >> 16)) | 0xFF000000u;
    // g and b are shifted down by 8 so all three match the byte positions CompositeRotated
    // expects, red at 0xFF000000 down to blue at 0xFF00.
    return CompositeRotated(d, s.mTotal, r, g >> 8, b >> 8);
}

uint32_t AddRotated(uint32_t d, uint32_t r, uint32_t g, uint32_t b)
{
    // Destination alpha is kept as is; each channel sum goes through Sat before being shifted back
    // into its byte.
    return (d & 0xFF000000u) | Sat(((d >> 16) & 0xFF) + r) << 16 | Sat(((d >> 8) & 0xFF) + g) << 8 |
           Sat((d & 0xFF) + b);
}

// Additive samples carry no colour alpha in their weights, so here the tint is scaled by it: kr is
// red times alpha over 255.
uint32_t AdditiveRotated(uint32_t d, const RotatedSample& s, const Color& c, bool white)
{
    if (white)
        return AddRotated(d, s.mRed >> 24, s.mGreen >> 16, s.mBlue >> 8);
    const uint64_t kr = uint64_t(c.mAlpha * c.mRed / 255), kg = uint64_t(c.mAlpha * c.mGreen / 255),
                   kb = uint64_t(c.mAlpha * c.mBlue / 255);
    return AddRotated(d, uint32_t(((s.mRed >> 24) * kr) >> 8), uint32_t((s.mGreen * kg) >> 24),
                      uint32_t((s.mBlue * kb) >> 16));
}

// One bilinear stretch cell: four channel sums of unpremultiplied channels.
struct StretchCell
{
    uint32_t mBlue = 0;
    uint32_t mGreen = 0;
    uint32_t mRed = 0;
    uint32_t mAlpha = 0;

    // Accumulates the pixel's four unpremultiplied bytes times the weight. The horizontal pass
    // uses weights near 257 per whole source pixel.
    void Add(uint32_t pixel, uint32_t weight)
    {
        mBlue += (pixel & 0xFF) * weight;
        mGreen += ((pixel >> 8) & 0xFF) * weight;
        mRed += ((pixel >> 16) & 0xFF) * weight;
        mAlpha += (pixel >> 24) * weight;
    }
    // Folds a whole horizontal-pass cell into a vertical sum. Weights near 256 bring each channel
    // to the scale StretchOutput shifts down by 16.
    void AddCell(const StretchCell& other, uint32_t weight)
    {
        mBlue += other.mBlue * weight;
        mGreen += other.mGreen * weight;
        mRed += other.mRed * weight;
        mAlpha += other.mAlpha * weight;
    }
};

double Frac(double value)
{
    // Also correct for negatives: Frac(-0.25) is 0.75.
    return value - std::floor(value);
}

// The filtered stretch's output blend: the colour weight is the filtered
// alpha itself. Each channel stays in its byte.
uint32_t StretchOutput(uint32_t d, const StretchCell& cell)
{
    // Sums from 250 << 16 up count as fully opaque. A zero alpha leaves the destination pixel
    // unchanged.
    const uint32_t a = cell.mAlpha > 0xF9FFFF ? 255 : cell.mAlpha >> 16;
    if (a == 0)
        return d;
    const uint32_t b = cell.mBlue >> 16, g = cell.mGreen >> 16, r = cell.mRed >> 16;
    const uint32_t ad = d >> 24;
    // Each channel is destination times (256 - a) plus source times a, over 256. The masks and
    // shifts keep each result in its byte, and the final mins stop a carry from spilling into the
    // next channel.
    const uint32_t blue = (((d & 0xFF) * (256 - a)) >> 8) + ((b * a) >> 8);
    const uint32_t green = ((((d & 0xFF00) * (256 - a)) >> 8) & 0xFF00) + ((g * a) & 0x7FFFFF00);
    const uint32_t red = ((((d & 0xFF0000) * (256 - a)) >> 8) & 0xFF0000) + (((r * a) << 8) & 0xFFFF0000);
    // The usual alpha-over. Example: ad 0 and a 128 give alpha 128; ad 255 stays 255.
    const uint32_t alpha = ad + ((255 - ad) * a) / 255;
    return alpha << 24 | std::min(red, 0xFF0000u) | std::min(green, 0xFF00u) | std::min(blue, 0xFFu);
}

}

RasterDest MemoryImage::GetRasterDest()
{
    // Describes this image's own 32-bit pixels to the software rasteriser: a pitch of four bytes
    // per pixel, with width and height in pixels.
    RasterDest dest;
    dest.mBits = GetBits();
    dest.mPitch = GetPixelWidth() * 4;
    dest.mFormat = kPixelFormat8888;
    dest.mWidth = GetPixelWidth();
    dest.mHeight = GetPixelHeight();
    return dest;
}

void MemoryImage::BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                       const Color& color, int drawMode)
{
    if (source == nullptr || !UsablePosition(x, y))
        return;
    // Whole-pixel positions skip filtering. Any fraction goes through the rotated blit at angle 0,
    // whose bilinear sampling places the image between pixels.
    if (x == std::floor(x) && y == std::floor(y))
    {
        // Whole pixels: the plain blit, trimmed to the clip.
        const Rect d(int32_t(x), int32_t(y), srcRect.mWidth, srcRect.mHeight);
        // If the clip moves the destination corner, the source rectangle moves by the same amount.
        // Example: x = -3 with a clip from 0 starts the source 3 columns in, 3 narrower.
        const Rect c = Rect::Intersection(d, clip);
        // Stamped before the empty-clip return, so a source clipped away is still marked as used
        // this update.
        source->mLastUseStamp = gDrawUpdateCount;
        if (c.mWidth < 1 || c.mHeight < 1)
            return;
        Blt(source, c.mX, c.mY, Rect(srcRect.mX + c.mX - d.mX, srcRect.mY + c.mY - d.mY, c.mWidth, c.mHeight),
            color, drawMode);
        return;
    }
    BltRotated(source, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode, double angle, float centreX, float centreY)
{
    if (source == nullptr)
        return;
    // The source is stamped even when it is not a MemoryImage and nothing is drawn.
    source->mLastUseStamp = gDrawUpdateCount;
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    if (image == nullptr || !UsablePosition(x, y) || !std::isfinite(angle))
        return;
    // Sources with a pixel size go to the matrix rasteriser. The first translation moves the
    // rotation centre, measured from the source rectangle's middle, to the origin. After rotating,
    // the last moves it to x + centreX, y + centreY.
    if (image->HasPixelSize())
    {
        const float w = float(srcRect.mWidth), h = float(srcRect.mHeight);
        TransformMatrix m;
        m.Translate(-(centreX - w / 2), -(centreY - h / 2));
        m.RotateRad(float(angle));
        m.Translate(centreX - w / 2 + x + w / 2, centreY - h / 2 + y + h / 2);
        BltMatrix(image, 0.0f, 0.0f, m, clip, color, drawMode, srcRect, true);
        return;
    }
    // Only this path checks mode and rectangle here; BltMatrix checks the mode itself.
    if (!ValidDrawMode(drawMode) || !SourceRectInside(*image, srcRect))
        return;
    image->UpdateAlphaFlags();
    // The returned bits are unused; the call only comes before the SourcePixel reads below.
    if (!image->mPalette)
        image->GetBits();
    FRect bounds;
    // The bounds are limited to the clip inside this image, so every row written stays within this
    // image's bits. A false result means nothing is visible.
    const Rect area = Rect::Intersection(clip, Rect(0, 0, GetPixelWidth(), GetPixelHeight()));
    if (!GetRotatedBltBounds(x, y, srcRect, area, angle, centreX, centreY, bounds))
        return;
    // Bounds are rounded outwards to whole pixels. Pixels of the box that the turned rectangle
    // misses are skipped per pixel in RotatedBltRow.
    const int32_t left = int32_t(std::floor(bounds.mX)), top = int32_t(std::floor(bounds.mY));
    const int32_t right = int32_t(std::ceil(bounds.mX + bounds.mWidth));
    const int32_t bottom = int32_t(std::ceil(bounds.mY + bounds.mHeight));
    const double c = std::cos(angle), s = std::sin(angle);
    RotatedRow row;
    row.mX = left;
    row.mCount = right - left;
    row.mStepU = int64_t(c * 65536.0);
    row.mStepV = int64_t(s * 65536.0);
    row.mSrc = srcRect;
    for (int32_t py = top; py < bottom; ++py)
    {
        // The centre of the row's first pixel, turned back into the source.
        const double dx = left + 0.5 - centreX - x, dy = py + 0.5 - centreY - y;
        row.mY = py;
        // dx, dy is the pixel centre relative to the destination rotation centre. Rotating it and
        // adding centreX, centreY gives the source position from the rectangle's corner. Example:
        // angle 0, x = 10.25, centre 0, left 10: dx is 0.25, so mU is 16384.
        row.mU = int64_t(std::floor((c * dx - s * dy + centreX) * 65536.0));
        row.mV = int64_t(std::floor((c * dy + s * dx + centreY) * 65536.0));
        RotatedBltRow(image, row, ClampColor(color), drawMode);
    }
    // Called once after all rows, not once per row.
    BitsChanged();
}

// Every pixel of the row whose centre falls inside the source rectangle
// takes the bilinear sample there; samples within half a pixel of the
// rectangle's edge repeat the edge pixels.
void MemoryImage::RotatedBltRow(MemoryImage* source, const RotatedRow& row, const Color& color, int drawMode)
{
    const bool white = color == Color::White;
    const Rect& src = row.mSrc;
    // Source rectangle size in 16.16, the bound for the inside test.
    const int64_t limitU = int64_t(src.mWidth) << 16, limitV = int64_t(src.mHeight) << 16;
    const int64_t stride = source->GetPixelWidth();
    uint32_t* dest = GetBits() + int64_t(row.mY) * GetPixelWidth();
    for (int32_t k = 0; k < row.mCount; ++k)
    {
        const int64_t su = row.mU + k * row.mStepU, sv = row.mV + k * row.mStepV;
        // Pixels whose centre maps outside the source rectangle are left untouched.
        if (su < 0 || sv < 0 || su >= limitU || sv >= limitV)
            continue;
        // Subtracting half a pixel makes the integer part the left or top of the four neighbours.
        // In the example above, 16384 becomes -16384: i0 is -1 with fraction 0.75.
        const int64_t u = su - 0x8000, v = sv - 0x8000;
        const int64_t i0 = u >> 16, j0 = v >> 16;
        // Clamping to the rectangle repeats edge pixels, so both neighbours at i0 = -1 become
        // column 0.
        const int64_t xa = std::clamp<int64_t>(i0, 0, src.mWidth - 1) + src.mX;
        const int64_t xb = std::clamp<int64_t>(i0 + 1, 0, src.mWidth - 1) + src.mX;
        const int64_t ya = (std::clamp<int64_t>(j0, 0, src.mHeight - 1) + src.mY) * stride;
        const int64_t yb = (std::clamp<int64_t>(j0 + 1, 0, src.mHeight - 1) + src.mY) * stride;
        const uint32_t p[4] = {source->SourcePixel(ya + xa), source->SourcePixel(ya + xb),
                               source->SourcePixel(yb + xa), source->SourcePixel(yb + xb)};
        // Odd fractions: never 0, so no share reaches 0x10000.
        const uint32_t fx = uint32_t(u & 0xFFFE) | 1, fy = uint32_t(v & 0xFFFE) | 1;
        // Bilinear shares of the four neighbours in 1/65536, in the same order as p.
        const uint32_t share[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, ((0x10000 - fy) * fx) >> 16,
                                   ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
        RotatedSample sample;
        for (int i = 0; i < 4; ++i)
        {
            // Each share is scaled by the pixel's alpha, so transparent pixels add nothing and
            // mTotal ends as the sample's coverage.
            uint32_t w = ((p[i] >> 24) * share[i]) >> 16;
            if (drawMode == DRAWMODE_NORMAL && !white)
                w = (w * uint32_t(color.mAlpha)) >> 8;
            sample.mTotal += w;
            sample.mRed += (p[i] & 0xFF0000) * w;
            sample.mGreen += (p[i] & 0xFF00) * w;
            sample.mBlue += (p[i] & 0xFF) * w;
        }
        // Fully transparent samples are skipped, which also keeps CompositeRotated from dividing
        // by zero.
        if (sample.mTotal == 0)
            continue;
        uint32_t& d = dest[row.mX + k];
        if (drawMode == DRAWMODE_ADDITIVE)
            d = AdditiveRotated(d, sample, color, white);
        else
            d = white ? NormalRotatedWhite(d, sample) : NormalRotatedColored(d, sample, color);
    }
}

void MemoryImage::StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    source->mLastUseStamp = gDrawUpdateCount;
    // Tinted stretches go to the matrix rasteriser, scaled about the destination's centre.
    // Filtering, passed as the last argument, is on when fastStretch is off. The empty-source
    // check keeps the scale from dividing by zero.
    if (!(ClampColor(color) == Color::White))
    {
        if (srcRect.mWidth < 1 || srcRect.mHeight < 1)
            return;
        TransformMatrix m;
        m.Scale(float(dest.mWidth) / float(srcRect.mWidth), float(dest.mHeight) / float(srcRect.mHeight));
        BltMatrix(source, float(dest.mX) + float(dest.mWidth) * 0.5f,
                  float(dest.mY) + float(dest.mHeight) * 0.5f, m, clip, color, drawMode, srcRect,
                  !fastStretch);
        return;
    }
    MemoryImage* image = dynamic_cast<MemoryImage*>(source);
    FRect src;
    Rect clipped;
    const Rect area = Rect::Intersection(clip, Rect(0, 0, GetPixelWidth(), GetPixelHeight()));
    // GetStretchSourceRect trims the destination to the visible area and returns the fractional
    // source span that remains. A false result means nothing is visible.
    if (image == nullptr || !GetStretchSourceRect(srcRect, area, dest, src, clipped))
        return;
    if (image->HasPixelSize())
        StretchBltViaTriangles(image, clipped, src, color, drawMode);
    else if (fastStretch)
        FastStretchBlt(image, clipped, src);
    else
        SlowStretchBlt(image, clipped, src);
}

void MemoryImage::StretchBltViaTriangles(MemoryImage* source, const Rect& dest, const FRect& src,
                                         const Color& color, int drawMode)
{
    // The true argument matches what the tinted path passes when filtering is on.
    RasterStretchBlt(source, color, drawMode, src, dest, true, GetRasterDest());
    BitsChanged();
}

// Point sampling: each destination pixel takes the source pixel under its
// running position and blends it as the plain blit does in opaque white.
void MemoryImage::FastStretchBlt(MemoryImage* source, const Rect& dest, const FRect& src)
{
    source->UpdateAlphaFlags();
    if (!source->mPalette)
        source->GetBits();
    const int64_t sw = source->GetPixelWidth(), sh = source->GetPixelHeight();
    if (sw <= 0 || sh <= 0)
        return;
    uint32_t* bits = GetBits();
    const int64_t stride = GetPixelWidth();
    // Source pixels per destination pixel. Example: a 50-wide span into 100 columns steps 0.5, so
    // each source column is used twice.
    const double stepX = src.mWidth / dest.mWidth, stepY = src.mHeight / dest.mHeight;
    double row = src.mY;
    for (int32_t i = 0; i < dest.mHeight; ++i, row += stepY)
    {
        const int64_t sy = std::clamp<int64_t>(int64_t(row), 0, sh - 1);
        uint32_t* line = bits + (int64_t(dest.mY) + i) * stride + dest.mX;
        double col = src.mX;
        for (int32_t j = 0; j < dest.mWidth; ++j, col += stepX)
        {
            // Truncating then clamping keeps the sample inside the source even when rounding runs
            // the position past its last pixel.
            const int64_t sx = std::clamp<int64_t>(int64_t(col), 0, sw - 1);
            const uint32_t s = source->SourcePixel(sy * sw + sx);
            // Pixels with zero alpha are skipped, so fully transparent source leaves the
            // destination as it was.
            if ((s >> 24) != 0)
                line[j] = Blend<SplitForm>(line[j], s, s >> 24);
        }
    }
    BitsChanged();
}

// Filtered, separable: a horizontal pass over the source rows of the span,
// a vertical pass over its result, then the blend. Sums carry each channel
// times about 65536.
void MemoryImage::SlowStretchBlt(MemoryImage* source, const Rect& dest, const FRect& src)
{
    source->UpdateAlphaFlags();
    if (!source->mPalette)
        source->GetBits();
    const int64_t sw = source->GetPixelWidth(), sh = source->GetPixelHeight();
    const int64_t firstCol = std::max<int64_t>(0, int64_t(std::floor(src.mX)));
    const int64_t firstRow = std::max<int64_t>(0, int64_t(std::floor(src.mY)));
    // Count of source columns the span touches, capped at the image edge. Example: x 2.5, width 3
    // gives first column 2 and 4 columns, 2 to 5.
    const int64_t cols = std::min<int64_t>(int64_t(std::ceil(Frac(src.mX) + src.mWidth)), sw - firstCol);
    const int64_t rows = std::min<int64_t>(int64_t(std::ceil(Frac(src.mY) + src.mHeight)), sh - firstRow);
    const int64_t dw = dest.mWidth, dh = dest.mHeight;
    if (cols < 1 || rows < 1 || dw < 1 || dh < 1)
        return;
    // Four spare cells give room for the one-cell offset and for spill past the last column.
    const int64_t cells = dw + 4;
    auto pixel = [&](int64_t col, int64_t row) { return source->SourcePixel(row * sw + col); };

    // Horizontal pass: destination column j is cell j + 1.
    std::vector<StretchCell> across(size_t(rows * cells));
    for (int64_t r = 0; r < rows; ++r)
    {
        StretchCell* line = &across[size_t(r * cells)];
        const int64_t sy = firstRow + r;
        if (src.mWidth < dw)
        {
            // Enlarging: the first destination column samples at src.mX and the last at src.mX +
            // width - 1. Example: width 3 into 5 columns steps 0.5.
            const double step = dw == 1 ? src.mWidth / dw : (src.mWidth - 1) / (dw - 1);
            for (int64_t c = 1; c <= dw; ++c)
            {
                const double m = (c - 1) * step + src.mX;
                // The two weights always sum to 257; a position on a whole pixel puts all 257 on
                // c0.
                const uint32_t g = uint32_t((1 - Frac(m)) * 257), h = 257 - g;
                // Both samples stay inside the span, also at its last column.
                const int64_t c0 = std::clamp<int64_t>(int64_t(m), firstCol, firstCol + cols - 1);
                const int64_t c1 = std::clamp<int64_t>(int64_t(m) + 1, firstCol, firstCol + cols - 1);
                line[c].Add(pixel(c0, sy), g);
                line[c].Add(pixel(c1, sy), h);
            }
            continue;
        }
        // Shrinking: each source column covers e cells starting at a, shifted by one for the cell
        // offset. Example: 4 columns into 2 give e 0.5, and cell 1 collects about 128 from each of
        // columns 0 and 1.
        const double e = double(dw) / src.mWidth;
        for (int64_t k = 0; k < cols; ++k)
        {
            const double a = (firstCol - src.mX) * e + 1 + k * e;
            const int64_t ta = int64_t(a), tb = int64_t(a + e);
            const uint32_t p = pixel(firstCol + k, sy);
            // The column is dropped if its start or the next cell would fall outside the row,
            // since the split writes ta + 1.
            if (ta < 0 || ta + 1 >= cells)
                continue;
            if (ta == tb)
                line[ta].Add(p, uint32_t(257 * e));
            else
            {
                // A column that straddles a cell border is split in proportion to the part on each
                // side of tb.
                line[ta].Add(p, uint32_t((tb - a) * 257));
                line[ta + 1].Add(p, uint32_t((a + e - tb) * 257));
            }
        }
    }

    // Vertical pass: destination row i is row i + 1.
    std::vector<StretchCell> down(size_t((dh + 4) * cells));
    auto addRow = [&](int64_t to, int64_t from, uint32_t weight)
    {
        // Target rows outside the buffer are ignored, so edge spill needs no check at the call
        // sites.
        if (to < 0 || to >= dh + 4)
            return;
        for (int64_t c = 0; c < cells; ++c)
            down[size_t(to * cells + c)].AddCell(across[size_t(from * cells + c)], weight);
    };
    if (src.mHeight < dh)
    {
        // Same scheme as the horizontal pass but with weights of 256. Rows are counted from
        // firstRow, so positions start at Frac(src.mY).
        const double step = dh == 1 ? src.mHeight / dh : (src.mHeight - 1) / (dh - 1);
        for (int64_t r = 1; r <= dh; ++r)
        {
            const double q = (r - 1) * step + Frac(src.mY);
            const uint32_t d = uint32_t((1 - Frac(q)) * 256);
            addRow(r, std::clamp<int64_t>(int64_t(q), 0, rows - 1), d);
            addRow(r, std::clamp<int64_t>(int64_t(q) + 1, 0, rows - 1), 256 - d);
        }
    }
    else
    {
        const double e = double(dh) / src.mHeight;
        for (int64_t k = 0; k < rows; ++k)
        {
            const double a = (firstRow - src.mY) * e + 1 + k * e;
            // Floor rather than truncation, so a position just above the first row goes to row -1,
            // which addRow drops.
            const int64_t fa = int64_t(std::floor(a)), fb = int64_t(std::floor(a + e));
            if (fa == fb)
                addRow(fa, k, uint32_t(256 * e));
            else
            {
                addRow(fa, k, uint32_t((fb - a) * 256));
                addRow(fb, k, uint32_t((a + e - fb) * 256));
            }
        }
    }

    uint32_t* bits = GetBits();
    const int64_t stride = GetPixelWidth();
    for (int64_t i = 0; i < dh; ++i)
    {
        // The clipped rectangle came from the visible area, so these rows and columns lie within
        // this image.
        uint32_t* line = bits + (dest.mY + i) * stride + dest.mX;
        const StretchCell* sums = &down[size_t((i + 1) * cells)];
        for (int64_t j = 0; j < dw; ++j)
            line[j] = StretchOutput(line[j], sums[j + 1]);
    }
    BitsChanged();
}

void MemoryImage::BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip,
                            const Color& color, int drawMode, const Rect& srcRect, bool blend)
{
    if (source == nullptr)
        return;
    source->mLastUseStamp = gDrawUpdateCount;
    // The rasteriser only gets a MemoryImage source and a normal or additive mode; the stamp is
    // set before either check.
    if (dynamic_cast<MemoryImage*>(source) == nullptr || !ValidDrawMode(drawMode))
        return;
    RasterBltMatrix(source, x, y, m, clip, color, drawMode, srcRect, GetRasterDest(), blend);
    BitsChanged();
}

void MemoryImage::BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount,
                                  const Rect& clip, const Color& color, int drawMode, float tx, float ty,
                                  bool blend)
{
    // The texture is stamped even when the draw is then refused, and a null texture is still
    // passed on.
    if (texture != nullptr)
        texture->mLastUseStamp = gDrawUpdateCount;
    // Missing vertices, a count below one or an unsupported mode leave the image untouched and
    // skip BitsChanged.
    if (vertices == nullptr || triangleCount < 1 || !ValidDrawMode(drawMode))
        return;
    RasterBltTriangles(texture, vertices, triangleCount, clip, color, drawMode, GetRasterDest(), blend, tx,
                       ty);
    BitsChanged();
}

}
