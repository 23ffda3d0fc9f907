#pragma once

#include "graphics/Color.h"
#include "graphics/Point.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

class AnimationInfo;
class Graphics;
class Matrix3;

// One horizontal run of pixels: row mY, columns mX .. mX + mWidth - 1.
struct ScanLineSpan
{
    int32_t mY;
    int32_t mX;
    int32_t mWidth;
};

// A vertex of a textured triangle. u and v run 0..1 over the whole texture
// image; w is 1.0 wherever the system builds vertices and nothing here reads
// it; mColor is 0xAARRGGBB, 0 for no colour of its own.
struct TriVertex
{
    float x;
    float y;
    float u;
    float v;
    float w;
    uint32_t mColor;
};

// Draw modes of every drawing operation. Other values draw nothing.
enum DrawMode
{
    DRAWMODE_NORMAL = 0,   // source over, blending by alpha
    DRAWMODE_ADDITIVE = 1  // saturating per-channel addition
};

// The base of every drawing surface and every drawable picture. It holds the
// size, the file the picture came from and the cell grid of a sprite sheet,
// and declares the operations that Graphics calls on its destination. The
// base bodies draw nothing, except the outline and span defaults, which are
// built on FillRect.
//
// What Graphics guarantees to the operations (destination pixels, the
// context's translation already added):
// - FillRect, ClearRect: the rectangle is already clipped and may be empty.
// - DrawRect: the whole outline, width + 1 by height + 1, lies in the clip.
// - DrawLine, DrawLineAA: both end points lie in the clip; they may come
//   in either order.
// - FillScanLines, FillScanLinesWithCoverage: the spans lie in the clip.
// - Blt, BltMirror: (x, y, srcRect size) lies in the clip, srcRect trimmed.
// - BltF, BltRotated, StretchBlt(Mirror), BltMatrix, BltTrianglesTex: the
//   surface clips to the given clip itself.
class Image
{
public:
    std::string mFilePath;  // the file the picture was loaded from
    std::string mAlphaName; // file name of the separate alpha picture, when there was one
    std::string mFileName;  // file name (with extension) of the decoded picture
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mRecordMode = 0;   // read by the recording image
    int32_t mLastUseStamp = 0; // frame stamp of the last draw from or into this picture
    int32_t mRows = 1;         // cell grid of a sprite sheet
    int32_t mCols = 1;
    std::unique_ptr<AnimationInfo> mAnimInfo; // owned; null without frame animation

    Image();
    // Copies size, the two ints, the grid and the animation; the three
    // strings stay empty.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // The surface may fill the polygon itself and return true. The vertices
    // are untranslated; (tx, ty) is the integer translation. false makes the
    // context scan-convert.
    virtual bool PolyFill(const Point* vertices, int count, const Rect* clip, const Color& color, int drawMode,
                          int tx, int ty, bool convex);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    // Outline of width + 1 by height + 1 pixels as four FillRect calls.
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    // One FillRect (x, y, width, 1) per span, in order.
    virtual void FillScanLines(const ScanLineSpan* spans, int count, const Color& color, int drawMode);
    // coverage holds one byte per pixel of the box (coverX, coverY,
    // coverWidth x coverHeight), row by row.
    virtual void FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color, int drawMode,
                                           const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                           int coverHeight);
    virtual void Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                      int drawMode);
    // Unrotated, the source rectangle's top-left lies at (x, y); it turns by
    // angle (radians) about (x + centreX, y + centreY).
    virtual void BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, double angle, float centreX, float centreY);
    virtual void StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, bool fastStretch);
    // Source pixel (u, v) from the source rectangle's corner goes to
    // (x, y) + m (u - w / 2, v - h / 2); blend asks for bilinear sampling.
    virtual void BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                           int drawMode, const Rect& srcRect, bool blend);
    // Each vertex is drawn at (x + tx, y + ty).
    virtual void BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clip,
                                 const Color& color, int drawMode, float tx, float ty, bool blend);
    virtual void BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                                  const Color& color, int drawMode, bool fastStretch);
    virtual void PrepareForDrawing(bool createTexture);
    virtual void ReleaseBuffers();
    virtual bool IsDrawnIn3D() const;

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetCellWidth() const;
    int32_t GetCellHeight() const;
    // rows when there is more than one row, else cols.
    int32_t GetStripCellCount() const;
    // Cell n of the grid, counted along the rows.
    Rect GetCellRect(int n) const;
    Rect GetCellRectAt(int col, int row) const;
    int GetAnimCell(int time) const;
    // The cell at that time as a vertical strip (cols < 2) or a horizontal one.
    Rect GetAnimCellRect(int time) const;
    // Rows, cols and a deep copy of the other's animation (or none).
    void CopyAttributes(const Image& other);
    // A new context drawing into this image; the caller owns it.
    Graphics* GetGraphics();

private:
    int32_t Cols() const { return mCols > 0 ? mCols : 1; }
    int32_t Rows() const { return mRows > 0 ? mRows : 1; }
};

// The 0 x 0 image a Graphics built without a destination draws into.
extern Image gEmptyImage;

}
