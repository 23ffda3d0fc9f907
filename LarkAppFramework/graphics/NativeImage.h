#pragma once

#include "graphics/MemoryImage.h"

#include <cstdint>

namespace Lark
{

class NativeDisplay;
struct RasterDest;

// A software image whose pixels may live in a native surface: a block of
// pixels in the display's format (no alpha) that a platform back end makes
// and locks. While the display draws in software, an opaque image that is
// drawn into moves its picture into the surface and is drawn there by pixel
// format; the 32-bit pixels come back only when someone asks for them.
// Images with transparent or translucent pixels, and images without a
// surface while the display draws in 3D, draw as a MemoryImage.
//
// Where the picture is:
// - software: 32-bit pixels or palette, no surface;
// - native: only the surface (after a native draw, or a purge in software);
// - native with copy: the surface and a 32-bit copy that GetBits rebuilt.
//
// The surface has the pixel size (the size of the data), never the logical
// size. Used by one thread at a time.
class NativeImage : public MemoryImage
{
public:
    NativeDisplay* mDisplay;     // not owned; null: never native
    bool mSurfaceBorrowed = false; // never freed, the picture never moved out
    bool mSurfaceMark = false;
    bool mSurfaceKept = false;   // keeps its picture in a surface once made from it
    int32_t mLockCount = 0;
    void* mLockedPixels = nullptr; // the surface's first pixel while locked
    int32_t mPitch = 0;            // bytes from one surface row to the next while locked

    explicit NativeImage(NativeDisplay* display);
    ~NativeImage() override;

    // Drawing entries: natively when CanDrawNatively, else as a MemoryImage
    // (NativeImageDraw.cpp, NativeImageTransformDraw.cpp).
    bool PolyFill(const Point* vertices, int count, const Rect* clip, const Color& color, int drawMode, int tx,
                  int ty, bool convex) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
              int drawMode) override;
    void BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, double angle, float centreX, float centreY) override;
    void StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, bool fastStretch) override;
    void StretchBltMirror(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                   int drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clip,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override;

    // The memory operations, aware of the surface.
    void PurgeBits() override;
    void DeleteExtraBuffers() override;
    void ReapplyMemoryOptions() override;
    int32_t GetMemSize() override;
    void BitsChanged() override;
    void UpdateAlphaFlags() override;
    void DeleteNativeData() override;
    void Create(int width, int height) override;
    // The 32-bit pixels; with only a surface, a copy built from it (alpha
    // 0xFF) that the next native draw drops. Null when the lock fails.
    uint32_t* GetBits() override;
    bool Palettize() override;

    // The surface hooks of a platform back end.
    // Makes a surface of the pixel size in the display's format; true when made.
    virtual bool CreateSurface() = 0;
    // Publishes mLockedPixels and mPitch; false without a surface.
    virtual bool LockSurface() = 0;
    virtual bool UnlockSurface() = 0;
    virtual bool HasSurface() const = 0;
    // Frees the surface unless it is borrowed, and forgets it.
    virtual void DeleteSurface() = 0;
    // Copies src of source's surface, unblended, to dest of this image's
    // surface, making missing surfaces first; both unlocked.
    virtual void BltSurface(Image* source, const Rect& src, const Rect& dest) = 0;

    // A surface that holds the picture; false for images with transparent
    // or translucent pixels, or when it cannot be made.
    virtual bool EnsureSurface();
    // A change of mark moves the picture back to 32-bit pixels.
    virtual void SetSurfaceMark(bool mark);
    // Counted: only the first lock locks the surface, the last unlock
    // unlocks it. Every Lock that answered true is matched by one Unlock.
    virtual bool Lock();
    virtual bool Unlock();

    // The display is going away: the picture moves back to 32-bit pixels
    // and the image never draws natively again.
    virtual void ForgetDisplay();
    // Whether drawing into this image goes to the surface: no transparent
    // and no translucent pixels, and not 3D on without a surface.
    bool CanDrawNatively() const;
    // The normal blit's path for source and colour: 'A' copy, 'B' surface
    // copy, 'C' run-length blend, 'D' blend straight from the 32-bit pixels
    // of a source with the native blit hint.
    char SelectBltPath(MemoryImage* source, const Color& color) const;
    // The display's pixel format, in which the sources' native alpha data is built.
    PixelFormat GetNativeFormat() const;
    bool DisplayIs3D() const;
    // The native-drawing test of a drawing entry, the alpha flags refreshed
    // first; needs32Bits: the entry draws natively into 32-bit surfaces only.
    bool PrepareNative(bool needs32Bits);
    // Back to 32-bit pixels (or palette): the surface goes.
    void MoveSurfaceToBits();
    // After a native draw: the surface holds the only copy of the picture.
    // Nothing is dropped when no surface was written (a failed lock, a mode
    // that draws nothing on an image without a surface).
    void DropBitsAfterDraw();
    // The rasteriser's format word for the surface: 0x888, 0x555 or 0x565.
    int32_t GetRasterFormat() const;
    // The locked surface as the rasteriser's destination.
    RasterDest GetLockedRasterDest() const;

protected:
    // Native routines, called with the image not yet locked.
    virtual void NormalFillRect(const Rect& rect, const Color& color);
    virtual void AdditiveFillRect(const Rect& rect, const Color& color);
    virtual void NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void AdditiveDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void NormalDrawLineAA(double x1, double y1, double x2, double y2, const Color& color);
    virtual void AdditiveDrawLineAA(double x1, double y1, double x2, double y2, const Color& color);
    virtual void NormalBlt(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    virtual void AdditiveBlt(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    virtual void NormalBltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    virtual void AdditiveBltMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color);

    // Sources whose pixel size differs from their logical size.
    void BltViaTriangles(MemoryImage* source, float x, float y, const Color& color, int drawMode,
                         const Rect& srcRect);
    void StretchBltViaTriangles(MemoryImage* source, const Color& color, int drawMode, const FRect& src,
                                const Rect& dest, bool linear);

private:
    // Begins a native routine: the surface made and locked.
    bool BeginNative();
    // Between 32-bit pixels and the locked surface, over area of the
    // surface; bits holds the area's first pixel, its rows stride apart.
    void ConvertBitsToSurface(const uint32_t* bits, const Rect& area, int32_t stride);
    void ConvertSurfaceToBits(uint32_t* bits, const Rect& area, int32_t stride) const;
    Rect PixelArea() const { return Rect(0, 0, GetPixelWidth(), GetPixelHeight()); }
    // The filtered stretch of an opaque white source, drawn as the software
    // image draws it onto a copy of the covered part of the surface.
    void SmoothStretchInSurface(MemoryImage* source, const Rect& dest, const Rect& srcRect, const Rect& clipped);
    void BlendRun(const uint32_t* native, const uint8_t* indices, const uint8_t* runs, int64_t srcIndex, int count,
                  uint32_t* dest, int step, const Color& color);
    // The rows of the rotated blit over box, bilinear, 32-bit surfaces.
    void RotatedRows(MemoryImage* source, float x, float y, const Rect& src, const FRect& box, const Color& color,
                     int drawMode, double angle, float centreX, float centreY);
    void FastStretchRows(MemoryImage* source, const Rect& dest, const FRect& src, const Color& color, int drawMode,
                         bool mirror);
    // The surface's pixel (x, y) of a locked 32-bit surface.
    uint32_t* Pixel32(int x, int y) const;
    uint16_t* Pixel16(int x, int y) const;
    // Whether the last native routine wrote into a surface.
    bool mWroteSurface = false;
};

}
