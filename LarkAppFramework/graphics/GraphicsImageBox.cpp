// The composite image operations of the drawing context: nine-part frames,
// sprite-sheet and animation cells, window-scaled images, textured
// triangles and quads, and the fast paths that draw an image holding more
// pixels than its logical size pixel for pixel.
#include "graphics/Graphics.h"

#include "math/TransformMatrix.h"
#include "graphics/FRect.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Image.h"
#include "graphics/ImageDrawnObserver.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DImage.h"
#include "graphics/x3d/X3DInterfaceImpl.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

// Strips are expanded into a fixed stack array of this many triangles (300 vertices) per
// DrawTrianglesTex call, so a strip of any length is drawn in batches.
const int kStripBatch = 100; // triangles per call of a strip

// Gives the image its real pixel size as its only size while it lives, so
// that it is drawn pixel for pixel.
class RealSizeScope
{
public:
    // Saves all four sizes, then makes the pixel size the logical size and zeroes the pixel-size
    // fields; for example, a 100x50 image held at 200x100 acts as a plain 200x100 image until the
    // destructor runs.
    explicit RealSizeScope(MemoryImage* image)
        : mImage(image), mWidth(image->mWidth), mHeight(image->mHeight), mPixelWidth(image->mPixelWidth),
          mPixelHeight(image->mPixelHeight)
    {
        image->mWidth = mPixelWidth;
        image->mHeight = mPixelHeight;
        image->mPixelWidth = 0;
        image->mPixelHeight = 0;
    }
    // Restores the saved values, so the scope must end before anything relies on the image's
    // logical size again.
    ~RealSizeScope()
    {
        mImage->mWidth = mWidth;
        mImage->mHeight = mHeight;
        mImage->mPixelWidth = mPixelWidth;
        mImage->mPixelHeight = mPixelHeight;
    }
    RealSizeScope(const RealSizeScope&) = delete;
    RealSizeScope& operator=(const RealSizeScope&) = delete;

private:
    MemoryImage* mImage;
    int32_t mWidth, mHeight, mPixelWidth, mPixelHeight;
};

}

// Draws the four corners at source size, then tiles the top and bottom edges across, the left and
// right edges down, and the centre both ways, each last tile cut at the far edge. Example: src 30
// wide, left 10, rightStart 20, dest 45 wide at x 0 gives rw 10, right 35 and stepX 10, so the
// edge tiles start at 10, 20 and 30, and the last one is 5 wide.
void Graphics::DrawNineParts(const Rect& dest, Image* image, int left, int rightStart, int top,
                             int bottomStart, const Rect& src)
{
    const int rw = src.mWidth - rightStart, bh = src.mHeight - bottomStart;
    const int stepX = rightStart - left, stepY = bottomStart - top;
    // The middle column and row are the steps of the repetition.
    if (stepX < 1 || stepY < 1)
        return;
    // right and bottom are where the right column and bottom row begin in the destination; when
    // the destination is smaller than the corners, the corners overlap and the tiling loops draw
    // nothing.
    const int right = dest.mX + dest.mWidth - rw, bottom = dest.mY + dest.mHeight - bh;
    const int srcRight = src.mX + rightStart, srcBottom = src.mY + bottomStart;
    DrawImageSrc(image, dest.mX, dest.mY, Rect(src.mX, src.mY, left, top));
    DrawImageSrc(image, right, dest.mY, Rect(srcRight, src.mY, rw, top));
    DrawImageSrc(image, dest.mX, bottom, Rect(src.mX, srcBottom, left, bh));
    DrawImageSrc(image, right, bottom, Rect(srcRight, srcBottom, rw, bh));
    for (int px = dest.mX + left; px < right; px += stepX)
    {
        // Cutting at right keeps the last repeat from spilling under the right column.
        const int pw = std::min(stepX, right - px);
        DrawImageSrc(image, px, dest.mY, Rect(src.mX + left, src.mY, pw, top));
        DrawImageSrc(image, px, bottom, Rect(src.mX + left, srcBottom, pw, bh));
    }
    for (int py = dest.mY + top; py < bottom; py += stepY)
    {
        const int ph = std::min(stepY, bottom - py);
        DrawImageSrc(image, dest.mX, py, Rect(src.mX, src.mY + top, left, ph));
        DrawImageSrc(image, right, py, Rect(srcRight, src.mY + top, rw, ph));
    }
    // The centre tiles are walked column by column, each cut at both far edges.
    for (int px = dest.mX + left; px < right; px += stepX)
        for (int py = dest.mY + top; py < bottom; py += stepY)
            DrawImageSrc(
                image, px, py,
                Rect(src.mX + left, src.mY + top, std::min(stepX, right - px), std::min(stepY, bottom - py)));
}

void Graphics::DrawImageBox(const Rect& src, const Rect& dest, Image* image)
{
    if (image == nullptr || src.mWidth < 1 || src.mHeight < 1)
        return;
    // At equal size no part repeats, so the source is drawn once.
    if (dest.mWidth == src.mWidth && dest.mHeight == src.mHeight)
    {
        DrawImageSrc(image, dest.mX, dest.mY, src);
        return;
    }
    // The unscaled path is tried only after the size is known to change.
    if (TryDrawImageBoxUnscaled(src, dest, image))
        return;
    // Corners are a third of the source, shrunk to half the destination when two would not fit.
    // With src 30 into dest 40, cw is 10 and the middle is 10. With dest 16, cw becomes 8, mw
    // becomes 14 and rightStart becomes 22.
    int cw = src.mWidth / 3;
    if (dest.mWidth < 2 * cw)
        cw = dest.mWidth / 2;
    int ch = src.mHeight / 3;
    if (dest.mHeight < 2 * ch)
        ch = dest.mHeight / 2;
    const int mw = src.mWidth - 2 * cw, mh = src.mHeight - 2 * ch;
    DrawNineParts(dest, image, cw, cw + mw, ch, ch + mh, src);
}

void Graphics::DrawImageBoxWhole(const Rect& dest, Image* image)
{
    if (image != nullptr)
        DrawImageBox(WholeImage(image), dest, image);
}

void Graphics::DrawImageBoxMargins(const Rect& dest, Image* image, int leftWidth, int rightStart,
                                   int topHeight, int bottomStart, const Rect* src)
{
    if (image == nullptr)
        return;
    // A null src means the whole image in logical units.
    const Rect s = src ? *src : WholeImage(image);
    if (s.mWidth < 1 || s.mHeight < 1)
        return;
    if (TryDrawImageBoxMarginsUnscaled(dest, image, leftWidth, rightStart, topHeight, bottomStart, s))
        return;
    DrawNineParts(dest, image, leftWidth, rightStart, topHeight, bottomStart, s);
}

void Graphics::DrawImageCell(Image* image, int x, int y, int cell)
{
    if (image == nullptr)
        return;
    // Example: cell 7 with 3 columns gives column 1, row 2. A column count below 1 is taken as 1
    // only to keep % and / defined; DrawImageCellAt then rejects the cell because column 0 is not
    // below mCols.
    const int cols = std::max(1, image->mCols);
    DrawImageCellAt(image, x, y, cell % cols, cell / cols);
}

void Graphics::DrawImageCellAt(Image* image, int x, int y, int column, int row)
{
    // The range checks come before the divisions, so an mCols or mRows of 0 never reaches them;
    // negative cells are rejected here too.
    if (image == nullptr || column < 0 || row < 0 || row >= image->mRows || column >= image->mCols)
        return;
    // Integer division: a 100 pixel wide sheet of 3 columns has 33 pixel cells, and its last pixel
    // column is never drawn.
    const int w = image->mWidth / image->mCols, h = image->mHeight / image->mRows;
    DrawImageSrc(image, x, y, Rect(column * w, row * h, w, h));
}

void Graphics::DrawImageCellStretch(Image* image, const Rect& dest, int cell)
{
    if (image == nullptr)
        return;
    const int cols = std::max(1, image->mCols);
    DrawImageCellStretchAt(image, dest, cell % cols, cell / cols);
}

void Graphics::DrawImageCellStretchAt(Image* image, const Rect& dest, int column, int row)
{
    if (image == nullptr || column < 0 || row < 0 || row >= image->mRows || column >= image->mCols)
        return;
    const int w = image->mWidth / image->mCols, h = image->mHeight / image->mRows;
    DrawImageStretch(image, dest, Rect(column * w, row * h, w, h));
}

void Graphics::DrawImageAnim(Image* image, int x, int y, int time)
{
    if (image == nullptr)
        return;
    const int cols = std::max(1, image->mCols);
    // The cell is split into column and row exactly as DrawImageCell does it.
    const int cell = image->GetAnimCell(time);
    DrawImageCellAt(image, x, y, cell % cols, cell / cols);
}

void Graphics::DrawImageWindowScaled(Image* image, const Rect& src, int x, int y, int referenceWidth,
                                     int referenceHeight)
{
    if (image == nullptr || referenceWidth <= 0 || referenceHeight <= 0)
        return;
    // Without a host, both the logical and the real size are the destination's own size.
    int32_t logicalWidth = mDestImage->mWidth, logicalHeight = mDestImage->mHeight;
    int32_t realWidth = logicalWidth, realHeight = logicalHeight;
    if (gGraphicsHost)
        gGraphicsHost->GetScreenSizes(logicalWidth, logicalHeight, realWidth, realHeight);
    // Reference units become logical units: reference 800x600 with a logical size of 1600x1200
    // gives 2, so (10, 20) lands at (20, 40).
    const float sx = float(logicalWidth) / float(referenceWidth);
    const float sy = float(logicalHeight) / float(referenceHeight);
    // On the accelerated screen with no transform, the image goes straight to the device as a
    // float stretch. The last argument is set when the reference size differs from the real size.
    // If the device or the image is not of the needed kind, this branch returns without drawing.
    X3DImage* screen = dynamic_cast<X3DImage*>(mDestImage);
    if (screen && mDestImage->IsDrawnIn3D() && !HasTransform())
    {
        X3DInterfaceImpl* device = dynamic_cast<X3DInterfaceImpl*>(screen->GetInterface());
        MemoryImage* memoryImage = dynamic_cast<MemoryImage*>(image);
        if (device && memoryImage)
            device->StretchBltF(
                memoryImage,
                FRect(double(x * sx), double(y * sy), double(src.mWidth * sx), double(src.mHeight * sy)), src,
                ImageColor(), mDrawMode, referenceWidth != realWidth || referenceHeight != realHeight);
        return;
    }
    const MemoryImage* memoryImage = dynamic_cast<const MemoryImage*>(image);
    // src is in the image's pixels: it is mapped to logical units for the software stretch, while
    // the destination size is still taken from src's pixel size.
    const Rect logical = memoryImage ? memoryImage->MapRectToLogical(src) : src;
    // Subtracting the translation cancels the one DrawImageStretch adds.
    const Rect dest(int32_t(x * sx - mTransX), int32_t(y * sy - mTransY), int32_t(src.mWidth * sx),
                    int32_t(src.mHeight * sy));
    DrawImageStretch(image, dest, logical);
}

void Graphics::DrawImageWindowScaledWhole(Image* image, int x, int y, int referenceWidth, int referenceHeight)
{
    if (image == nullptr)
        return;
    const MemoryImage* memoryImage = dynamic_cast<const MemoryImage*>(image);
    // For a memory image, the source spans its pixel size, matching the pixel-unit src that
    // DrawImageWindowScaled expects.
    const Rect src = memoryImage ? Rect(0, 0, memoryImage->GetPixelWidth(), memoryImage->GetPixelHeight())
                                 : WholeImage(image);
    DrawImageWindowScaled(image, src, x, y, referenceWidth, referenceHeight);
}

// Solves for each triangle's affine map from texture pixels to destination pixels. With P the
// texture edge vectors (a, b; c, d) and Q the vertex edge vectors, the linear part is Q times P
// inverse. The offset makes texture point 0 land on vertex 0 moved by (tx, ty).
void Graphics::NoteTrianglesDrawn(Image* texture, const TriVertex* vertices, int triangles, float tx, float ty)
{
    // Checked first, so no work is done when no observer is set.
    if (gImageDrawnObserver.load(std::memory_order_relaxed) == nullptr || texture == nullptr)
        return;
    for (int t = 0; t < triangles; ++t)
    {
        // The affine map that takes the three texture points (in the
        // picture's pixels) to the three vertices.
        const TriVertex* v = vertices + 3 * t;
        float px[3], py[3];
        for (int i = 0; i < 3; ++i)
        {
            px[i] = v[i].u * texture->mWidth;
            py[i] = v[i].v * texture->mHeight;
        }
        const float a = px[1] - px[0], b = px[2] - px[0], c = py[1] - py[0], d = py[2] - py[0];
        const float det = a * d - b * c;
        // A texture triangle with zero area has no inverse, so it is not reported.
        if (det == 0.0f)
            continue;
        const float qa = v[1].x - v[0].x, qb = v[2].x - v[0].x, qc = v[1].y - v[0].y, qd = v[2].y - v[0].y;
        Matrix3 m;
        m.m00 = (qa * d - qb * c) / det;
        m.m01 = (qb * a - qa * b) / det;
        m.m10 = (qc * d - qd * c) / det;
        m.m11 = (qd * a - qc * b) / det;
        m.m02 = v[0].x + tx - m.m00 * px[0] - m.m01 * py[0];
        m.m12 = v[0].y + ty - m.m10 * px[0] - m.m11 * py[0];
        m.m22 = 1.0f;
        // The reported source is the texture triangle's box in whole pixels: u 0.25 to 0.75 on a
        // 64 wide texture gives x 16, width 32.
        const float left = std::min({px[0], px[1], px[2]}), top = std::min({py[0], py[1], py[2]});
        const float right = std::max({px[0], px[1], px[2]}), bottom = std::max({py[0], py[1], py[2]});
        const Rect src(int32_t(std::floor(left)), int32_t(std::floor(top)),
                       int32_t(std::ceil(right) - std::floor(left)), int32_t(std::ceil(bottom) - std::floor(top)));
        NoteImageDrawn(texture, src, m);
    }
}

void Graphics::DrawTriangleTex(Image* texture, const TriVertex& a, const TriVertex& b, const TriVertex& c)
{
    const TriVertex triangle[3] = {a, b, c};
    DrawTrianglesTex(texture, triangle, 1);
}

void Graphics::DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangles)
{
    if (vertices == nullptr || triangles < 1)
        return;
    // Without a transform, the whole batch goes to the destination in one call, with the
    // translation passed as offsets.
    if (!HasTransform())
    {
        NoteTrianglesDrawn(texture, vertices, triangles, mTransX, mTransY);
        mDestImage->BltTrianglesTex(texture, vertices, triangles, mClipRect, ImageColor(), mDrawMode, mTransX,
                                    mTransY, mLinearBlend);
        return;
    }
    // With a transform, each vertex gets the translation added and is mapped through the top
    // transform into destination pixels. Triangles are then drawn one at a time with zero offsets;
    // the other vertex fields are copied unchanged.
    for (int t = 0; t < triangles; ++t)
    {
        TriVertex mapped[3];
        for (int i = 0; i < 3; ++i)
        {
            mapped[i] = vertices[3 * t + i];
            TopTransform().TransformPoint(mapped[i].x + mTransX, mapped[i].y + mTransY, mapped[i].x,
                                          mapped[i].y);
        }
        NoteTrianglesDrawn(texture, mapped, 1, 0.0f, 0.0f);
        mDestImage->BltTrianglesTex(texture, mapped, 1, mClipRect, ImageColor(), mDrawMode, 0.0f, 0.0f,
                                    mLinearBlend);
    }
}

void Graphics::DrawTrianglesTexStrip(Image* texture, const TriVertex* vertices, int triangles)
{
    if (vertices == nullptr)
        return;
    TriVertex batch[kStripBatch * 3];
    // Triangle k reads vertices k to k + 2, so the array must hold triangles + 2 vertices. A count
    // of zero or below draws nothing.
    for (int first = 0; first < triangles; first += kStripBatch)
    {
        const int count = std::min(kStripBatch, triangles - first);
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < 3; ++i)
                batch[3 * k + i] = vertices[first + k + i];
        DrawTrianglesTex(texture, batch, count);
    }
}

void Graphics::DrawImageQuad(Image* image, float x1, float y1, float x2, float y2, const Rect* src)
{
    if (image == nullptr)
        return;
    // A null src, or an image without a logical size, uses the full 0 to 1 range. Otherwise src
    // becomes fractions: src (16, 0, 32, 32) on a 64x32 image gives u 0.25 to 0.75 and v 0 to 1.
    if (src == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
    {
        DrawImageQuadUV(image, x1, y1, x2, y2, 0.0f, 0.0f, 1.0f, 1.0f);
        return;
    }
    const float w = float(image->mWidth), h = float(image->mHeight);
    DrawImageQuadUV(image, x1, y1, x2, y2, src->mX / w, src->mY / h, (src->mX + src->mWidth) / w,
                    (src->mY + src->mHeight) / h);
}

void Graphics::DrawImageQuadUV(Image* image, float x1, float y1, float x2, float y2, float uLeft, float vTop,
                               float uRight, float vBottom)
{
    // Two triangles split the quad along the diagonal from (x1, y2) to (x2, y1); the last two
    // fields are the same for every vertex.
    const TriVertex triangles[6] = {
        {x1, y1, uLeft, vTop, 1.0f, 0},  {x1, y2, uLeft, vBottom, 1.0f, 0},
        {x2, y1, uRight, vTop, 1.0f, 0}, {x1, y2, uLeft, vBottom, 1.0f, 0},
        {x2, y1, uRight, vTop, 1.0f, 0}, {x2, y2, uRight, vBottom, 1.0f, 0},
    };
    DrawTrianglesTex(image, triangles, 2);
}

// The fast path applies only to software drawing with a transform and the global switch set, and
// only to a memory image with a separate pixel size. The transform must have no rotation, shear or
// translation. The scale must match the pixel ratio to within 2 destination pixels across src:
// ratio 2, scale 2.01 and width 100 give an error of 1, which passes.
bool Graphics::UnscaledApplies(Image* image, const Rect& src) const
{
    if (!HasTransform() || mDestImage->IsDrawnIn3D() || !gUnscaledBltEnabled)
        return false;
    MemoryImage* memoryImage = dynamic_cast<MemoryImage*>(image);
    if (memoryImage == nullptr || !memoryImage->HasPixelSize() || image->mWidth <= 0 || image->mHeight <= 0)
        return false;
    // Called before the transform tests, so it runs even when they then reject the image.
    memoryImage->EnsureBitsLoaded(true);
    const Matrix3& m = TopTransform();
    if (m.m01 != 0.0f || m.m10 != 0.0f || m.m02 != 0.0f || m.m12 != 0.0f)
        return false;
    const float rx = float(memoryImage->mPixelWidth) / float(image->mWidth);
    const float ry = float(memoryImage->mPixelHeight) / float(image->mHeight);
    return std::fabs((m.m00 - rx) * src.mWidth) < 2.0f && std::fabs((m.m11 - ry) * src.mHeight) < 2.0f;
}

bool Graphics::TryBltUnscaled(Image* image, int x, int y, const Rect& src)
{
    if (!UnscaledApplies(image, src))
        return false;
    MemoryImage* memoryImage = static_cast<MemoryImage*>(image);
    const Matrix3& m = TopTransform();
    const int32_t realWidth = memoryImage->mPixelWidth, realHeight = memoryImage->mPixelHeight;
    const float rx = float(realWidth) / float(image->mWidth), ry = float(realHeight) / float(image->mHeight);
    // Position and source are rounded to real pixels: ratio 2, no translation, x 15 and src (3, 0,
    // 10, 10) give dx 30 and realSrc (6, 0, 20, 20), with the size capped at the pixel size.
    const int32_t dx = int32_t(m.m00 * int32_t(x + mTransX) + 0.5f);
    const int32_t dy = int32_t(m.m11 * int32_t(y + mTransY) + 0.5f);
    const Rect realSrc(int32_t(src.mX * rx + 0.5f), int32_t(src.mY * ry + 0.5f),
                       std::min(int32_t(src.mWidth * rx + 0.5f), realWidth),
                       std::min(int32_t(src.mHeight * ry + 0.5f), realHeight));
    // Within the scope, the image reports its pixel size, so Blt copies real pixels one to one.
    RealSizeScope real(memoryImage);
    // Clipping happens here: the source is shifted by as much as the destination start was cut.
    const Rect c = Rect::Intersection(Rect(dx, dy, realSrc.mWidth, realSrc.mHeight), mClipRect);
    if (c.mWidth > 0 && c.mHeight > 0)
    {
        NoteImageDrawnAt(image, realSrc, float(dx), float(dy));
        mDestImage->Blt(image, c.mX, c.mY,
                        Rect(realSrc.mX + c.mX - dx, realSrc.mY + c.mY - dy, c.mWidth, c.mHeight),
                        ImageColor(), mDrawMode);
    }
    // Returns true even when everything was clipped, so the caller does not draw the image again
    // another way.
    return true;
}

bool Graphics::TryDrawImageBoxUnscaled(const Rect& src, const Rect& dest, Image* image)
{
    if (!UnscaledApplies(image, src))
        return false;
    MemoryImage* memoryImage = static_cast<MemoryImage*>(image);
    const Matrix3& m = TopTransform();
    const float rx = float(memoryImage->mPixelWidth) / float(image->mWidth);
    const float ry = float(memoryImage->mPixelHeight) / float(image->mHeight);
    // Source and destination go to real pixels by truncation, the destination through the
    // transform's scale and the context's translation.
    const Rect realSrc(int32_t(src.mX * rx), int32_t(src.mY * ry), int32_t(src.mWidth * rx),
                       int32_t(src.mHeight * ry));
    const Rect realDest(int32_t(m.m00 * (dest.mX + mTransX)), int32_t(m.m11 * (dest.mY + mTransY)),
                        int32_t(m.m00 * dest.mWidth), int32_t(m.m11 * dest.mHeight));
    const float transX = mTransX, transY = mTransY;
    std::vector<Matrix3> stack;
    // The stack is swapped out and the translation zeroed so the nested DrawImageBox draws in
    // destination pixels. With the stack empty there, UnscaledApplies fails, so the recursion
    // stops after one level.
    stack.swap(mTransformStack);
    mTransX = mTransY = 0.0f;
    {
        RealSizeScope real(memoryImage);
        DrawImageBox(realSrc, realDest, image);
    }
    // The translation and the exact stack must be put back before returning, since the rest of the
    // context still draws through them.
    mTransX = transX;
    mTransY = transY;
    stack.swap(mTransformStack);
    return true;
}

bool Graphics::TryDrawImageBoxMarginsUnscaled(const Rect& dest, Image* image, int leftWidth, int rightStart,
                                              int topHeight, int bottomStart, const Rect& src)
{
    if (!UnscaledApplies(image, src))
        return false;
    MemoryImage* memoryImage = static_cast<MemoryImage*>(image);
    const Matrix3& m = TopTransform();
    const float rx = float(memoryImage->mPixelWidth) / float(image->mWidth);
    const float ry = float(memoryImage->mPixelHeight) / float(image->mHeight);
    const Rect realSrc(int32_t(src.mX * rx), int32_t(src.mY * ry), int32_t(src.mWidth * rx),
                       int32_t(src.mHeight * ry));
    const Rect realDest(int32_t(m.m00 * (dest.mX + mTransX)), int32_t(m.m11 * (dest.mY + mTransY)),
                        int32_t(m.m00 * dest.mWidth), int32_t(m.m11 * dest.mHeight));
    const float transX = mTransX, transY = mTransY;
    std::vector<Matrix3> stack;
    stack.swap(mTransformStack);
    mTransX = mTransY = 0.0f;
    {
        RealSizeScope real(memoryImage);
        // The margins are scaled by the pixel ratio and truncated: leftWidth 5 at ratio 2 becomes
        // 10.
        DrawImageBoxMargins(realDest, image, int(leftWidth * rx), int(rightStart * rx), int(topHeight * ry),
                            int(bottomStart * ry), &realSrc);
    }
    mTransX = transX;
    mTransY = transY;
    stack.swap(mTransformStack);
    return true;
}

}
