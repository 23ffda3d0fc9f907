#pragma once

#include "graphics/Image.h"
#include "graphics/PixelFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lark
{

class GraphicsHost;
class ImageReloadRequest;
class X3DTextureData;
struct DecodedImage;
struct PurgeEntry;
struct FRect;
struct RasterDest;
struct RotatedRow;

// The image that keeps its picture in main memory as 32-bit 0xAARRGGBB
// pixels, and may hold the same picture in other forms beside them or
// instead of them: a 256-colour palette with one index byte per pixel, a
// premultiplied copy in the display's pixel format, two run-length tables
// that let blits skip whole runs, and a texture of the accelerated layer.
//
// Pixel size: every buffer has the pixel width x pixel height, which equals
// the logical size (mWidth x mHeight) unless mPixelWidth / mPixelHeight are
// not 0. Pixel (x, y) is element y x pixel width + x. The 32-bit buffer has
// one word more than its pixels, holding kGuardWord.
//
// Every change of the picture ends in BitsChanged, which frees the derived
// buffers and the reload request. Images register with the graphics host
// for their whole life. Used by one thread at a time.
class MemoryImage : public Image
{
public:
    static constexpr uint32_t kGuardWord = 0x4BEEFADE;
    // Sizes beyond these are refused: a picture this large is bad data.
    static constexpr int32_t kMaxDimension = 16384;
    static constexpr int64_t kMaxPixelCount = int64_t(1) << 26;

    std::unique_ptr<uint32_t[]> mBits;       // pixel count + 1 words, or null
    int32_t mChangeCount = 0;
    int32_t mPixelWidth = 0;                 // 0 and 0: the buffers have the logical size
    int32_t mPixelHeight = 0;
    X3DTextureData* mTextureData = nullptr;  // made and freed by the accelerated layer
    uint32_t mTextureFlags = 0;              // texture options of the image resource
    int32_t mSharedTextureGroup = 0;         // above 0: texture on the shared pages of that group
    std::unique_ptr<uint32_t[]> mPalette;    // 256 words, or null when not palettized
    // Pixel count bytes, present exactly when mPalette is. Shared with the
    // images made by DuplicateSharingIndices.
    std::shared_ptr<uint8_t[]> mColorIndices;
    bool mOwnsIndices = true;                // false: the indices are counted as another image's
    bool mAlphaFlagsFixed = false;           // set by hand; the scan leaves them alone
    bool mHasTransparentPixels = false;      // some pixel has alpha 0
    bool mHasTranslucentPixels = false;      // some pixel has alpha 1-254
    bool mNativeBltHint = false;
    bool mPurgeAfterLoad = false;            // purge the bits again after each reload
    bool mPurgeAllowed = true;
    int32_t mPurgeBitsMode = -1;             // -1 automatic, 0 never, other values always
    bool mPalettizeOnReload = false;
    int32_t mAlphaThreshold = 0;             // 16-bit displays: alpha below it counts as 0
    std::unique_ptr<uint32_t[]> mNativeAlphaData; // premultiplied, in mNativeFormat
    int64_t mNativeAlphaCount = 0;           // words in mNativeAlphaData (256 when palettized)
    PixelFormat mNativeFormat;
    std::unique_ptr<uint8_t[]> mRunLengthAlphaData;
    std::unique_ptr<uint8_t[]> mRunLengthAdditiveData;
    // Each pixel's colour scaled by its alpha, (c x As) >> 8 per channel,
    // alpha byte 0: what an additive white blit adds from a translucent
    // source. Built on first use, one word per pixel.
    std::unique_ptr<uint32_t[]> mAdditiveAddendData;
    bool mAlphaFlagsDirty = false;
    GraphicsHost* mHost = nullptr;           // the host the image is registered with
    std::unique_ptr<ImageReloadRequest> mReloadRequest;
    bool mAlive = true;
    bool mMemoryMeasuring = false;           // an ImageMemoryGuard measures the image

    // An empty image registered with gGraphicsHost (or with host).
    MemoryImage();
    explicit MemoryImage(GraphicsHost* host);
    // Copies every buffer at the pixel size; no texture. The source keeps
    // its form (bits built for the copy are freed from it again).
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // A copy that shares the source's colour indices, so the two may differ
    // in palette only; null when the source is not palettized. The caller
    // owns it.
    static MemoryImage* DuplicateSharingIndices(MemoryImage* source);

    // Drawing (software, on the 32-bit pixels).
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillScanLinesWithCoverage(const ScanLineSpan* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blt(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;

    // Transformed drawing (MemoryImageTransformDraw.cpp). A source whose
    // pixels are held at another size, and every general transform, goes to
    // the software triangle rasteriser.
    // At whole-pixel positions a plain blit; otherwise the rotated blit at
    // angle 0.
    void BltF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
              int drawMode) override;
    // Bilinear, sampling each destination pixel's centre; the samples at
    // the source rectangle's edges repeat its edge pixels.
    void BltRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, double angle, float centreX, float centreY) override;
    // Opaque white: point-sampled (fast) or filtered, always blending
    // normally; other colours go through the rasteriser.
    void StretchBlt(Image* source, const Rect& dest, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode, bool fastStretch) override;
    void BltMatrix(Image* source, float x, float y, const Matrix3& m, const Rect& clip, const Color& color,
                   int drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount, const Rect& clip,
                         const Color& color, int drawMode, float tx, float ty, bool blend) override;
    // The destination the rasteriser draws into: this image's pixels.
    RasterDest GetRasterDest();
    void PrepareForDrawing(bool createTexture) override;
    void ReleaseBuffers() override;

    virtual uint32_t* GetNativeAlphaData(const PixelFormat& format);
    virtual uint8_t* GetRunLengthAlphaData();
    // Null when the image has no pixels to read.
    const uint32_t* GetAdditiveAddendData();
    virtual uint8_t* GetRunLengthAdditiveData(const PixelFormat& format);
    virtual void PurgeBits();
    virtual void DeleteSWBuffers();
    virtual void DeleteTextureData();
    virtual void DeleteExtraBuffers();
    virtual void ReapplyMemoryOptions();
    virtual int32_t GetMemSize();
    virtual void BitsChanged();
    virtual void UpdateAlphaFlags();
    virtual void DeleteNativeData();
    // Every pixel transparent black.
    virtual void Clear();
    // Takes ownership of pixels (width x height + 1 words, allocated with
    // new[]; the last word receives the guard).
    virtual void SetBits(uint32_t* pixels, int width, int height);
    // Takes ownership of indices (width x height bytes) and palette (256
    // words), both allocated with new[].
    virtual void SetPalettizedBits(uint8_t* indices, int width, int height, uint32_t* palette);
    // Takes the picture of a decoded file; request (may be null) is copied
    // as the reload request.
    virtual void SetFromDecodedImage(DecodedImage& decoded, const ImageReloadRequest* request);
    virtual void CopyBits(const uint32_t* pixels, int width, int height, bool updateFlags);
    // A picture of that size, transparent black once GetBits builds it.
    virtual void Create(int width, int height);
    // The 32-bit pixels, built from the other forms (or reloaded) when needed.
    virtual uint32_t* GetBits();
    virtual void SetAlphaFlags(bool hasTransparent, bool hasTranslucent);
    virtual void SetNativeBltHint(bool hint);
    // To 256 colours with one index byte per pixel; false (and unchanged)
    // with more than 256 distinct colours.
    virtual bool Palettize();

    bool HasPixelSize() const { return mPixelWidth != 0; }
    int32_t GetPixelWidth() const { return mPixelWidth != 0 ? mPixelWidth : mWidth; }
    int32_t GetPixelHeight() const { return mPixelWidth != 0 ? mPixelHeight : mHeight; }
    int64_t GetPixelCount() const;

    // Gives the image a logical size other than its pixel size; the first
    // call remembers the true pixel size.
    void SetLogicalSize(int width, int height);
    Point MapPointToReal(const Point& p) const;
    Rect MapRectToReal(const Rect& r) const;
    Rect MapRectToLogical(const Rect& r) const;

    bool GetPurgeBits() const;
    void SetPurgeBits(bool purge);
    void SetSharedTextureGroup(int group);
    bool HasPixelData() const;
    // Reloads a purged picture through the reload request; reapply
    // palettizes and purges again as the memory options ask.
    bool EnsureBitsLoaded(bool reapply);
    // Picks up a picture whose file changed; the pixels follow on demand.
    bool ReloadBits();

    // The memory purge's work on one image: true when it may be offered to
    // the purge (not drawn in the current frame, and holding a picture).
    bool IsPurgeCandidate() const;
    // Frees what ReleaseBuffers may free; answers the bytes freed.
    static int32_t PurgeCallback(MemoryImage* image);
    // Offers the image to a purge when it is a candidate, with its last-use
    // stamp as the priority (the image used longest ago goes first).
    void AddPurgeEntry(std::vector<PurgeEntry>& entries);

protected:
    // The 32-bit pixels of source rectangle pixel i as the blits read them.
    uint32_t SourcePixel(int64_t index) const;

private:
    void Register();
    void FreePicture();
    void FreeSWBuffers();
    // Refuses a size whose pixel count is negative or too large, leaving
    // the image empty.
    int64_t CheckedPixelCount(int64_t width, int64_t height);
    std::unique_ptr<uint32_t[]> AllocateBits(int64_t pixelCount);
    void ScanAlphaFlags();
    void BuildRunLengthTable(uint8_t* table, int (*classOf)(uint32_t), const uint32_t* values);

    // Software drawing helpers.
    void NormalDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    void AdditiveDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    void NormalDrawLineAA(double x1, double y1, double x2, double y2, const Color& color);
    void AdditiveDrawLineAA(double x1, double y1, double x2, double y2, const Color& color);
    void AntiAliasedLine(double x1, double y1, double x2, double y2, const Color& color, bool additive);
    void NormalBlt(MemoryImage* source, int x, int y, const Rect& srcRect, const Color& color);
    void AdditiveBlt(MemoryImage* source, int x, int y, const Rect& srcRect, const Color& color);
    void BltViaTriangles(MemoryImage* source, float x, float y, const Color& color, int drawMode,
                         const Rect& srcRect);
    void RotatedBltRow(MemoryImage* source, const RotatedRow& row, const Color& color, int drawMode);
    void FastStretchBlt(MemoryImage* source, const Rect& dest, const FRect& src);
    void SlowStretchBlt(MemoryImage* source, const Rect& dest, const FRect& src);
    void StretchBltViaTriangles(MemoryImage* source, const Rect& dest, const FRect& src, const Color& color,
                                int drawMode);
    template <typename PlotFn> void StepLine(double x1, double y1, double x2, double y2, bool withFraction,
                                             PlotFn plot);
    bool ClipBlt(const MemoryImage& source, int& x, int& y, Rect& srcRect) const;
    // Blends colour (0xAARRGGBB, its own alpha ignored) into pixel index
    // with the effective alpha given, normally or additively.
    void BlendWithAlpha(uint32_t* bits, int64_t index, uint32_t color, uint32_t alpha, bool additive);
};

}
