#pragma once

#include "graphics/Image.h"

namespace Lark
{

class Graphics;

// An image that draws nothing but has the accelerated layer make the
// texture of every software image blitted onto it, at once. Drawing a widget
// tree into one before it is first shown uploads the textures it uses
// ahead of the first real frame. Without 3D acceleration it hands on
// nothing.
class PrecacheImage : public Image
{
public:
    bool mPrecaching; // images are handed on; also the answer of IsDrawnIn3D

    PrecacheImage();

    // Has the graphics host make image's texture, when precaching and image
    // is a MemoryImage.
    void PrecacheDrawnImage(Image* image);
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
    void StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, bool fastStretch) override;
    void BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                   int drawMode, const Rect& srcRect, bool blend) override;
    void BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, bool fastStretch) override;
    bool IsDrawnIn3D() const override;

    // For drawing code that uses an image without blitting it.
    virtual void OnImageDrawn(Image* image);
};

}
