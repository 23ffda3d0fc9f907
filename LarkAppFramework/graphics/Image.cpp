/*
 * Base bodies shared by every drawing surface. Most drawing operations draw nothing, while the
 * outline and scan-line fills are built from FillRect, so a surface that overrides only FillRect
 * gets them too. Cell geometry divides the image size by the grid counts, read through Cols() and
 * Rows() so that a zero or negative count acts as 1. Animation cells come from the owned
 * AnimationInfo, and the destructor reports each image to the released observer when one is set.
 */
#include "graphics/Image.h"

#include "graphics/AnimationInfo.h"
#include "graphics/Graphics.h"
#include "graphics/ImageDrawnObserver.h"

namespace Lark
{

Image gEmptyImage;

Image::Image() = default;

Image::Image(const Image& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mRecordMode(other.mRecordMode),
      mLastUseStamp(other.mLastUseStamp), mRows(other.mRows), mCols(other.mCols)
{
    // Each image owns its own AnimationInfo, so the copy clones it rather than sharing it; without
    // one the copy has none.
    if (other.mAnimInfo)
        mAnimInfo.reset(new AnimationInfo(*other.mAnimInfo));
}

std::atomic<ImageReleasedObserver> gImageReleasedObserver{nullptr};

Image::~Image()
{
    // This runs after any derived destructor, so only the Image part of the object is still alive
    // when the observer is called.
    if (ImageReleasedObserver observer = gImageReleasedObserver.load(std::memory_order_relaxed))
        observer(this);
}

bool Image::PolyFill(const Point*, int, const Rect*, const Color&, int, int, int, bool)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& r, const Color& color, int drawMode)
{
    // For Rect(10, 20, 5, 3) the top is (10, 20, 6, 1), the bottom (10, 23, 6, 1) and the sides
    // (10, 21, 1, 2) and (15, 21, 1, 2). The sides skip the corner rows so no pixel is filled
    // twice, which matters in additive mode.
    FillRect(Rect(r.mX, r.mY, r.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(r.mX, r.mY + r.mHeight, r.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(r.mX, r.mY + 1, 1, r.mHeight - 1), color, drawMode);
    FillRect(Rect(r.mX + r.mWidth, r.mY + 1, 1, r.mHeight - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineAA(double, double, double, double, const Color&, int) {}

void Image::FillScanLines(const ScanLineSpan* spans, int count, const Color& color, int drawMode)
{
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillScanLinesWithCoverage(const ScanLineSpan*, int, const Color&, int, const uint8_t*, int, int, int,
                                      int)
{
}

void Image::Blt(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}

void Image::StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BltMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int, const Rect&, bool) {}

void Image::BltTrianglesTex(Image*, const TriVertex*, int, const Rect&, const Color&, int, float, float, bool) {}

void Image::BltMirror(Image*, int, int, const Rect&, const Color&, int) {}

void Image::StretchBltMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::PrepareForDrawing(bool) {}

void Image::ReleaseBuffers() {}

bool Image::IsDrawnIn3D() const
{
    return false;
}

int32_t Image::GetCellWidth() const
{
    // Truncates: 100 pixels in 3 columns give cells 33 wide.
    return mWidth / Cols();
}

int32_t Image::GetCellHeight() const
{
    return mHeight / Rows();
}

int32_t Image::GetStripCellCount() const
{
    return mRows > 1 ? mRows : mCols;
}

Rect Image::GetCellRect(int n) const
{
    int32_t cellWidth = GetCellWidth();
    int32_t cellHeight = GetCellHeight();
    // With 4 columns of 64 x 32 cells, n = 5 is column 1, row 1, giving (64, 32, 64, 32).
    return Rect(cellWidth * (n % Cols()), cellHeight * (n / Cols()), cellWidth, cellHeight);
}

Rect Image::GetCellRectAt(int col, int row) const
{
    // Multiplies before dividing, so positions can differ from GetCellRect: 11 pixels in 3 columns
    // put column 2 at x = 7, not 6.
    return Rect(col * mWidth / Cols(), row * mHeight / Rows(), GetCellWidth(), GetCellHeight());
}

int Image::GetAnimCell(int time) const
{
    return mAnimInfo ? mAnimInfo->GetFrameAt(time) : 0;
}

Rect Image::GetAnimCellRect(int time) const
{
    int cell = GetAnimCell(time);
    // Cell 2 of a 96-high sheet with 3 rows gives (0, 64, width, 32).
    if (mCols < 2)
        return Rect(0, cell * GetCellHeight(), mWidth, GetCellHeight());
    return Rect(cell * GetCellWidth(), 0, GetCellWidth(), mHeight);
}

void Image::CopyAttributes(const Image& other)
{
    mRows = other.mRows;
    mCols = other.mCols;
    // reset deletes any animation this image held before.
    mAnimInfo.reset(other.mAnimInfo ? new AnimationInfo(*other.mAnimInfo) : nullptr);
}

Graphics* Image::GetGraphics()
{
    return new Graphics(this);
}

}
