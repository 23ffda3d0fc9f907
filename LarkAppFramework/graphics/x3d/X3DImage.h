#pragma once

#include "graphics/Image.h"

namespace Lark
{

class X3DInterface;

// The image that stands for a drawing target of the accelerated path: the
// screen, and render targets over an image's texture. It holds no pixels;
// every drawing operation goes to the interface it was made with. Sources
// must be MemoryImages (others draw nothing). Main thread only.
class X3DImage : public Image
{
public:
    // device: not owned; it must outlive the image (the display or back
    // end that makes the image owns both).
    X3DImage(X3DInterface* device, int width, int height);

    // Always handled: Graphics never scan-converts a polygon for this image.
    bool PolyFill(const Point* vertices, int count, const Rect* clip, const Color& color, int drawMode, int tx,
                  int ty, bool convex) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    // The coverage bytes become the alpha of a white image that is blitted
    // in the colour over the spans' bounds.
    void FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    // Unclipped: a plain linear blit; partly clipped: a clipped blit;
    // outside the clip: nothing. With a transform pushed, always clipped.
    void BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
              int drawMode) override;
    void BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, double angle, float centreX, float centreY) override;
    void StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, bool fastStretch) override;
    void BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                   int drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clip,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override;
    void BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, bool fastStretch) override;
    bool IsDrawnIn3D() const override;

    X3DInterface* GetInterface() const { return mInterface; }

private:
    X3DInterface* mInterface; // not owned
};

}
