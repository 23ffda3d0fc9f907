#pragma once

#include "RefPtr.h"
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

private:
    void AddPrimitives(int type, X3DTextureDataPiece* piece, const X3DVertex* vertices, int count,
                       bool perVertexColours);
    void ScanVertexColours(const X3DVertex* vertices, int count, bool perVertexColours);
    void RewriteBatchAsList();
    void AppendAsList(int type, const X3DVertex* vertices, int count);
    void DeleteTextureData(MemoryImage* image);
    bool HoldsPiece(const X3DTextureData* data, const X3DTextureDataPiece* piece) const;
};

}
