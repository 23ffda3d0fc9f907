#pragma once

#include "core/RefPtr.h"
#include "graphics/x3d/X3DInterface.h"
#include "graphics/x3d/X3DTextureDataPiece.h"
#include "graphics/x3d/X3DTypes.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace Lark
{

class X3DTextureData;
class X3DVertexList;
struct FRect;

// The accelerated drawing layer over any device: drawing becomes primitives
// of X3DVertex, collected in one batch while the texture, the primitive
// kind and the device state allow it, and handed to the few device
// operations a back end implements (InitDevice to ReservedDeviceHook).
// It also owns the textures of images: it makes an image's texture data on
// first use, keeps the set of images that hold texture data, drops it on
// request and reads pixels back from it.
//
// Every device state change (texture, blend mode, filtering) draws the
// pending batch first. Main thread only.
class X3DInterfaceImpl : public X3DInterface
{
public:
    // A batch holding at least this many vertices is drawn before more join it.
    static constexpr size_t kBatchFlushVertices = 1001;

    int32_t mRealWidth = 0; // the application's real drawing size, read by Init
    int32_t mRealHeight = 0;
    bool mSceneActive = false;
    RefPtr<X3DTextureDataPiece> mCurrentTexture; // bound on the device; null draws untextured
    bool mVertexColoursVary = false;             // the vertices handed to the device next differ in colour
    bool mCheckVertexColours = false;            // scan submissions to set mVertexColoursVary
    bool mBatching = true;                       // false: every submission goes to the device at once
    std::vector<X3DVertex> mBatch;
    std::vector<X3DVertex> mScratchBatch; // the batch while it is rewritten as a list
    int32_t mBatchType = X3DPRIM_POINTLIST;
    bool mSharedTextures = false;              // images of a shared texture group go to shared pages
    bool mRequestedLinearFilter = false;       // the last request while linear filtering is forced
    std::set<MemoryImage*> mTexturedImages;    // every image this interface made texture data for
    std::unique_ptr<MemoryImage> mLineTexture; // the line texture of anti-aliased lines; not registered

    explicit X3DInterfaceImpl(X3DHost* host);
    ~X3DInterfaceImpl() override;

    bool Init() override;
    void Cleanup() override;
    void EndScene() override;
    void RemoveImageTexture(MemoryImage* image) override;
    bool ReadBackImageBits(MemoryImage* image) override;

    // The drawing operations, as batched triangles over the device.
    void Blt(MemoryImage* image, float x, float y, const Rect& src, const Color& color, int drawMode,
             bool linear) override;
    void BltClipF(MemoryImage* image, float x, float y, const Rect& src, const Rect* clip, const Color& color,
                  int drawMode) override;
    void BltMirror(MemoryImage* image, float x, float y, const Rect& src, const Color& color, int drawMode,
                   bool linear) override;
    void StretchBlt(MemoryImage* image, const Rect& dest, const Rect& src, const Rect* clip, const Color& color,
                    int drawMode, bool fastStretch, bool mirror) override;
    void BltRotated(MemoryImage* image, float x, float y, const Rect* clip, const Color& color, int drawMode,
                    double angle, float centerX, float centerY, const Rect& src) override;
    void BltTransformed(MemoryImage* image, const Rect* clip, const Color& color, int drawMode, const Rect& src,
                        const Matrix3& m, bool linear, float x, float y, bool center) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    // A textured strip over the line texture; falls back to DrawLine while
    // that texture cannot be used.
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillRect(const Rect& r, const Color& color, int drawMode) override;
    void FillTriangle(const TriVertex& a, const TriVertex& b, const TriVertex& c, const Color& color,
                      int drawMode) override;
    void DrawTriangleTex(const TriVertex& a, const TriVertex& b, const TriVertex& c, const Rect* clip,
                         const Color& color, int drawMode, MemoryImage* texture, bool linear) override;
    void DrawTrianglesTex(const TriVertex* triangles, int count, const Rect* clip, const Color& color,
                          int drawMode, MemoryImage* texture, float x, float y, bool linear) override;
    void DrawTrianglesTexStrip(const TriVertex* strip, int count, const Rect* clip, const Color& color,
                               int drawMode, MemoryImage* texture, float x, float y, bool linear) override;
    void FillPoly(const Point* points, int count, const Rect* clip, const Color& color, int drawMode, int x,
                  int y) override;
    // Stretches a source rectangle given in the image's pixels (not its
    // logical units) into a destination of doubles.
    virtual void StretchBltF(MemoryImage* image, const FRect& dest, const Rect& src, const Color& color,
                             int drawMode, bool linear);
    // Untextured triangles; x and y are added to every position.
    virtual void FillTriangles(const TriVertex* triangles, int count, const Rect* clip, const Color& color,
                               int drawMode, float x, float y);

    // The device operations.
    // Releases what the back end made for itself; the last step of Cleanup.
    virtual void ReleaseDeviceObjects() = 0;
    // A device palette for an image with colour indices, or null when the
    // device has no palettized textures.
    virtual RefPtr<RefCount> CreateImagePalette(MemoryImage* image);
    // Around the upload of an image's pieces; the back end may lend the
    // image a palette in its own channel order meanwhile.
    virtual void BeginPalettizedUpload(MemoryImage* image);
    virtual void EndPalettizedUpload(MemoryImage* image);
    // A new, empty piece of this device; the texture data takes a reference.
    virtual X3DTextureDataPiece* CreateTexturePiece() = 0;
    // Prepares the device: texture limits and formats, the pixel offset.
    virtual bool InitDevice() = 0;
    // Starts a frame; false refuses the scene.
    virtual bool BeginFrame() = 0;
    // Finishes a frame; the batch is drawn and no texture is bound.
    virtual void EndFrame() = 0;
    // Draws count vertices as primitives of the type (X3DPrimitiveType)
    // with the bound texture, blend mode and filtering. While
    // mVertexColoursVary is false every vertex carries the first one's
    // colour. The vertices belong to the caller and are not changed.
    virtual void DrawPrimitives(int type, const X3DVertex* vertices, int count) = 0;
    // X3DBlendMode; other values change nothing. Sources are premultiplied.
    virtual void SetBlendMode(int mode) = 0;
    // mLinearFilter already holds the new value.
    virtual void ApplyLinearFilter(bool linear) = 0;
    virtual void SetTexture(X3DTextureDataPiece* piece) = 0;
    // Around the strip of an anti-aliased line: (0, 0) before, (1, 1) after.
    virtual void ReservedDeviceHook(int a, int b) = 0;

    // Shared texture pages: the page layer answers these; without it no
    // image uses shared pages.
    virtual bool SharedPagesAvailable();
    virtual X3DTextureData* NewSharedTextureData(MemoryImage* image);
    // Forgets the pages of a group (-1: every group).
    virtual void RemoveSharedPages(int group);
    // Bytes the shared texture pages hold: pages x page width x page
    // height x 4. Without the page layer there are none.
    virtual int64_t GetSharedTextureMemSize() const;

    // Makes sure a scene is active; false while none can begin.
    bool BeginScene();
    void SetTextureState(X3DTextureDataPiece* piece);
    void SetDrawModeState(int mode);
    void SetLinearBlendState(bool linear);
    void ApplyRequestedFilter();
    // Draws and empties the batch.
    void FlushBatch();
    // Where every drawing operation hands its vertices. perVertexColours:
    // the vertices may differ in colour.
    void DrawBatch(int type, X3DTextureDataPiece* piece, const X3DVertex* vertices, int count,
                   bool perVertexColours);
    // Gives the image up-to-date texture data; true when it can be drawn.
    bool EnsureImageTexture(MemoryImage* image);
    void EnableSharedTextures(bool on);
    void DropSharedTextures(int group);
    // ReadBackImageBits into a buffer of the image's pixel size.
    bool ReadBackImageBitsInto(MemoryImage* image, uint32_t* bits);
    // Bytes of device texture that the image's texture data holds.
    int32_t GetTextureMemSize(const MemoryImage& image) const;

    // The 128 x 128 alpha image of anti-aliased lines, built on first use.
    void BuildLineTexture();

private:
    // Begins the scene, makes the image's texture and sets the draw mode
    // and filter; false when nothing can be drawn.
    bool BeginImageDraw(MemoryImage* image, int drawMode, bool linear);
    // A clip that covers the whole real window counts as none.
    const Rect* EffectiveClip(const Rect* clip) const;
    // The clip rectangle mapped through the top of the software stack, as
    // the whole-pixel box of its corners.
    Rect TransformClip(const Rect& clip) const;
    void DrawPieces(X3DTextureData* data, float x, float y, const Rect& src, uint32_t colour);
    void DrawScaledPieces(X3DTextureData* data, float x, float y, float fx, float fy, int x0, int y0, int x1,
                          int y1, uint32_t colour);
    void DrawTransformedPieces(X3DTextureData* data, const Rect* clip, const Rect& src, const Matrix3& m,
                               float x, float y, bool center, uint32_t colour);
    // A quad (strip order) drawn whole when it lies inside the clip, else
    // clipped as the polygon of its corners.
    void DrawQuadClipped(const X3DVertex quad[4], const Rect* clip, X3DTextureDataPiece* piece);
    // Clips the polygon to the rectangle and draws what is left as a fan.
    void DrawClippedPolygon(X3DVertexList& poly, const Rect& clip, X3DTextureDataPiece* piece);
    void DrawTexturedTriangles(X3DTextureData* data, const TriVertex* triangles, int count, const Rect* clip,
                               const Color& color, float x, float y);
    bool LineTextureUsable();

    void AddPrimitives(int type, X3DTextureDataPiece* piece, const X3DVertex* vertices, int count,
                       bool perVertexColours);
    void ScanVertexColours(const X3DVertex* vertices, int count, bool perVertexColours);
    void RewriteBatchAsList();
    void AppendAsList(int type, const X3DVertex* vertices, int count);
    void DeleteTextureData(MemoryImage* image);
    bool HoldsPiece(const X3DTextureData* data, const X3DTextureDataPiece* piece) const;
};

}
