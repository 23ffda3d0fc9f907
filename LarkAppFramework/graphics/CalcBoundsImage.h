#pragma once

#include "graphics/Image.h"

namespace Lark
{

class Graphics;
class Matrix3;

// An image that draws nothing: every drawing call only grows a box of
// destination coordinates (floats, pixels). To size a picture before making
// it, draw it once through a Graphics on this image, read the box, then draw
// into an image of that size shifted by the box's top-left corner. One
// object per measurement: there is no reset.
class CalcBoundsImage : public Image
{
public:
    bool mHasBounds = false;
    float mMinX = 0.0f;
    float mMinY = 0.0f;
    float mMaxX = 0.0f;
    float mMaxY = 0.0f;
    bool mReportAs3D = false;

    // With like3D the image answers IsDrawnIn3D as the display does, so a
    // context on it takes the decisions one on the real destination takes.
    explicit CalcBoundsImage(bool like3D);

    void AddPoint(float x, float y);
    void AddPointInt(const Point& p) { AddPoint(float(p.mX), float(p.mY)); }
    void AddPointF(float x, float y) { AddPoint(x, y); }
    // (x, y) and (x + size.mWidth, y + size.mHeight).
    void AddRect(float x, float y, const Rect& size);
    void AddRectR(const Rect& r);
    // A span covers one row: (x, y) to (x + width, y + 1).
    void AddSpan(const ScanLineSpan& span);
    void AddTransformedPoint(const Matrix3& m, float x, float y);

    // Rounded to whole pixels; the corner truncated towards zero.
    int GetBoundsWidth() const;
    int GetBoundsHeight() const;
    Rect GetBoundsRect() const;
    // A clip that keeps nothing from being clipped away.
    static void PrepareGraphics(Graphics* g);

    bool PolyFill(const Point* vertices, int count, const Rect* clip, const Color& color, int drawMode,
                  int tx, int ty, bool convex) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
              int drawMode) override;
    void BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, double angle, float centreX, float centreY) override;
    // Only the part inside the clip.
    void StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, bool fastStretch) override;
    void BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                   int drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clip,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    // The whole destination, clip or not.
    void StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, bool fastStretch) override;
    bool IsDrawnIn3D() const override;

    static const Rect kUnclippedRect;

private:
    void AddTransformedCorners(const Matrix3& m, const Rect& srcRect);
};

}
