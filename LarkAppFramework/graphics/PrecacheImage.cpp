/*
 * An Image that paints nothing and instead uses each draw call as a hint: every blit variant and
 * OnImageDrawn pass their source to PrecacheDrawnImage, which asks the global graphics host to
 * create the texture of a MemoryImage. mPrecaching is fixed once in the constructor and gates
 * every hand-off, and PrepareGraphics widens a context's clip so no draw is dropped before it
 * reaches this image.
 */
#include "graphics/PrecacheImage.h"

#include "graphics/CalcBoundsImage.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"

namespace Lark
{

// Decided once: a host that is missing or not accelerated at construction leaves this image inert
// for its whole life.
PrecacheImage::PrecacheImage() : mPrecaching(gGraphicsHost != nullptr && gGraphicsHost->Is3DAccelerated())
{
}

void PrecacheImage::PrecacheDrawnImage(Image* image)
{
    // The host is checked again here because the global is read afresh on each call, not kept from
    // construction.
    if (image == nullptr || !mPrecaching || gGraphicsHost == nullptr)
        return;
    // Images of any other kind are skipped without notice.
    if (auto* memoryImage = dynamic_cast<MemoryImage*>(image))
        gGraphicsHost->CreateTextureForImage(memoryImage);
}

void PrecacheImage::PrepareGraphics(Graphics* g)
{
    g->mClipRect = CalcBoundsImage::kUnclippedRect;
}

bool PrecacheImage::PolyFill(const Point*, int, const Rect*, const Color&, int, int, int, bool)
{
    // Answers true without filling anything.
    return true;
}

void PrecacheImage::FillRect(const Rect&, const Color&, int)
{
}

void PrecacheImage::DrawLine(double, double, double, double, const Color&, int)
{
}

void PrecacheImage::DrawLineAA(double, double, double, double, const Color&, int)
{
}

void PrecacheImage::FillScanLinesWithCoverage(const ScanLineSpan*, int, const Color&, int, const uint8_t*, int, int,
                                              int, int)
{
}

void PrecacheImage::Blt(Image* source, int, int, const Rect&, const Color&, int)
{
    PrecacheDrawnImage(source);
}

void PrecacheImage::BltF(Image* source, float, float, const Rect&, const Rect&, const Color&, int)
{
    PrecacheDrawnImage(source);
}

void PrecacheImage::BltRotated(Image* source, float, float, const Rect&, const Rect&, const Color&, int, double,
                               float, float)
{
    PrecacheDrawnImage(source);
}

void PrecacheImage::StretchBlt(Image* source, const Rect&, const Rect&, const Rect&, const Color&, int, bool)
{
    PrecacheDrawnImage(source);
}

void PrecacheImage::BltMatrix(Image* source, float, float, const Matrix3&, const Rect&, const Color&, int,
                              const Rect&, bool)
{
    PrecacheDrawnImage(source);
}

void PrecacheImage::BltMirror(Image* source, int, int, const Rect&, const Color&, int)
{
    PrecacheDrawnImage(source);
}

void PrecacheImage::StretchBltMirror(Image* source, const Rect&, const Rect&, const Rect&, const Color&, int, bool)
{
    PrecacheDrawnImage(source);
}

bool PrecacheImage::IsDrawnIn3D() const
{
    // Drawing code that asks sees a 3D surface exactly when textures are being made.
    return mPrecaching;
}

void PrecacheImage::OnImageDrawn(Image* image)
{
    PrecacheDrawnImage(image);
}

}
