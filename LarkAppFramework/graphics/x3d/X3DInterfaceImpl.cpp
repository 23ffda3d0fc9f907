/*
 * Keeps a cache of device state (bound texture piece, blend mode, filtering) and a pending batch
 * of vertices, so the back end only sees a device call when something changes. Drawing operations
 * hand vertices to DrawBatch; with batching on, AddPrimitives merges compatible submissions into
 * one batch, and every state setter draws that batch before switching. A frame runs BeginScene,
 * the drawing, then EndScene; BeginScene resets the cache and pushes it to the device. Image
 * textures are made on first use by EnsureImageTexture, tracked in mTexturedImages, and deleted by
 * RemoveImageTexture, DropSharedTextures or Cleanup.
 */
#include "graphics/x3d/X3DInterfaceImpl.h"

#include "core/OakException.h"
#include "debug/Trace.h"
#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DHost.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DSharedTexture.h"
#include "graphics/x3d/X3DSharedTextureData.h"
#include "graphics/x3d/X3DTextureData.h"

#include <vector>

namespace Lark
{

X3DInterfaceImpl::X3DInterfaceImpl(X3DHost* host)
    : X3DInterface(host), mLineTexture(new MemoryImage(static_cast<GraphicsHost*>(nullptr)))
{
}

X3DInterfaceImpl::~X3DInterfaceImpl()
{
    // Images outlive the interface; only the texture data made here goes.
    for (MemoryImage* image : mTexturedImages)
        if (image == mLineTexture.get())
            DeleteTextureData(image);
    mTexturedImages.clear();
}

bool X3DInterfaceImpl::Init()
{
    gX3DPixelOffset = 0.5f;
    gX3DLastErrorText.clear();
    mSharedTextures = false;
    mErrorCode = 0;
    // The real size is read here so that EffectiveClip can tell when a clip covers the whole
    // window.
    mRealWidth = mHost->GetRealWidth();
    mRealHeight = mHost->GetRealHeight();
    if (!InitDevice())
        return false;
    // Shared pages are used only when gX3DSharedTexturesWanted asks for them and the page layer
    // can set up its geometry; a failed InitDevice returns before this, leaving them off.
    if (gX3DSharedTexturesWanted && SharedPagesAvailable())
        mSharedTextures = true;
    return true;
}

bool X3DInterfaceImpl::BeginScene()
{
    // A minimized window refuses the scene, while a scene already running is kept as it is, so
    // callers may call this before every draw.
    if (mHost->IsMinimized())
        return false;
    if (mSceneActive)
        return true;
    if (!BeginFrame())
        return false;
    mSceneActive = true;
    // The cached state is reset and then pushed to the device below, so the cache and the device
    // agree at the start of every frame; filtering starts linear only when it is forced.
    mLinearFilter = gX3DForceLinearFilter;
    mRequestedLinearFilter = false;
    mVertexColoursVary = false;
    mDrawCount = 0;
    mDrawMode = X3DBLEND_NORMAL;
    mBatch.clear();
    mBatchType = X3DPRIM_POINTLIST;
    ApplyLinearFilter(mLinearFilter);
    SetBlendMode(mDrawMode);
    return true;
}

void X3DInterfaceImpl::EndScene()
{
    if (!mSceneActive)
        return;
    // The pending batch must reach the device inside the frame, and the texture is unbound before
    // EndFrame.
    FlushBatch();
    if (mCurrentTexture)
        SetTextureState(nullptr);
    EndFrame();
    mSceneActive = false;
    gX3DLastErrorText.clear();
}

void X3DInterfaceImpl::SetTextureState(X3DTextureDataPiece* piece)
{
    // An unchanged piece costs nothing; a change draws the batch first, because its vertices
    // belong to the old texture.
    if (piece == mCurrentTexture.Get())
        return;
    FlushBatch();
    mCurrentTexture = piece;
    SetTexture(piece);
}

void X3DInterfaceImpl::SetDrawModeState(int mode)
{
    if (mode == mDrawMode)
        return;
    FlushBatch();
    mDrawMode = mode;
    SetBlendMode(mode);
}

void X3DInterfaceImpl::SetLinearBlendState(bool linear)
{
    // While linear filtering is forced, the request is only remembered for ApplyRequestedFilter
    // and the device stays linear. Example: forced, with a request of false:
    // mRequestedLinearFilter becomes false, linear becomes true, and nothing happens if the filter
    // is already linear.
    if (gX3DForceLinearFilter)
    {
        mRequestedLinearFilter = linear;
        linear = true;
    }
    if (linear == mLinearFilter)
        return;
    FlushBatch();
    mLinearFilter = linear;
    ApplyLinearFilter(linear);
}

void X3DInterfaceImpl::ApplyRequestedFilter()
{
    // Switches to the last remembered request; the next SetLinearBlendState then turns forced
    // linear filtering back on, because mLinearFilter differs from true.
    if (!gX3DForceLinearFilter || mRequestedLinearFilter == mLinearFilter)
        return;
    FlushBatch();
    mLinearFilter = mRequestedLinearFilter;
    ApplyLinearFilter(mLinearFilter);
}

void X3DInterfaceImpl::FlushBatch()
{
    // An empty batch draws nothing and does not count as a draw call.
    if (mBatch.empty())
        return;
    DrawPrimitives(mBatchType, mBatch.data(), int(mBatch.size()));
    // The colour flag described the vertices just drawn, so it is reset for the next batch.
    mVertexColoursVary = false;
    ++mDrawCount;
    mBatch.clear();
}

void X3DInterfaceImpl::ScanVertexColours(const X3DVertex* vertices, int count, bool perVertexColours)
{
    // There is nothing to scan when scanning is off, when the caller gives one colour, when the
    // flag is already set, or when there are fewer than two vertices; one differing vertex is
    // enough.
    if (!mCheckVertexColours || !perVertexColours || mVertexColoursVary || count < 2)
        return;
    for (int i = 1; i < count; ++i)
        if (vertices[i].mColor != vertices[0].mColor)
        {
            mVertexColoursVary = true;
            return;
        }
}

void X3DInterfaceImpl::DrawBatch(int type, X3DTextureDataPiece* piece, const X3DVertex* vertices, int count,
                                 bool perVertexColours)
{
    // With batching on, the vertices join the batch; otherwise they go straight to the device,
    // after any texture change has drawn the leftover batch.
    if (mBatching)
    {
        AddPrimitives(type, piece, vertices, count, perVertexColours);
        return;
    }
    ScanVertexColours(vertices, count, perVertexColours);
    SetTextureState(piece);
    DrawPrimitives(type, vertices, count);
    mVertexColoursVary = false;
    ++mDrawCount;
}

namespace
{

bool IsTriangleKind(int type)
{
    return type == X3DPRIM_TRIANGLELIST || type == X3DPRIM_TRIANGLESTRIP || type == X3DPRIM_TRIANGLEFAN;
}

bool IsLineKind(int type)
{
    return type == X3DPRIM_LINELIST || type == X3DPRIM_LINESTRIP;
}

// Strips and fans can join a batch once both are written as lists.
bool Compatible(int a, int b)
{
    return (IsTriangleKind(a) && IsTriangleKind(b)) || (IsLineKind(a) && IsLineKind(b));
}

int ListTypeOf(int type)
{
    // Points and lists map to themselves, so RewriteBatchAsList leaves them untouched.
    if (type == X3DPRIM_LINESTRIP)
        return X3DPRIM_LINELIST;
    if (type == X3DPRIM_TRIANGLESTRIP || type == X3DPRIM_TRIANGLEFAN)
        return X3DPRIM_TRIANGLELIST;
    return type;
}

}

void X3DInterfaceImpl::AppendAsList(int type, const X3DVertex* v, int n)
{
    // Turns a strip or fan into separate primitives, so that joined submissions get no connecting
    // lines or triangles between them. Example: a fan of 5 vertices gives triangles (0,1,2),
    // (0,2,3) and (0,3,4), which is 9 vertices.
    switch (type)
    {
    case X3DPRIM_LINESTRIP:
        // A strip of n vertices gives n - 1 segments, or 2(n - 1) vertices; fewer than 2 vertices
        // add nothing.
        for (int i = 0; i + 1 < n; ++i)
            mBatch.insert(mBatch.end(), {v[i], v[i + 1]});
        break;
    case X3DPRIM_TRIANGLESTRIP:
        // Every triangle in the same order: the device culls nothing.
        for (int i = 0; i + 2 < n; ++i)
            mBatch.insert(mBatch.end(), {v[i], v[i + 1], v[i + 2]});
        break;
    case X3DPRIM_TRIANGLEFAN:
        for (int i = 1; i + 1 < n; ++i)
            mBatch.insert(mBatch.end(), {v[0], v[i], v[i + 1]});
        break;
    default:
        mBatch.insert(mBatch.end(), v, v + n);
        break;
    }
}

void X3DInterfaceImpl::RewriteBatchAsList()
{
    const int listType = ListTypeOf(mBatchType);
    if (listType == mBatchType)
        return;
    // The batch is copied out first because AppendAsList writes into mBatch; the type is switched
    // before appending, so later joins see a list.
    mScratchBatch.assign(mBatch.begin(), mBatch.end());
    mBatch.clear();
    const int oldType = mBatchType;
    mBatchType = listType;
    AppendAsList(oldType, mScratchBatch.data(), int(mScratchBatch.size()));
    mScratchBatch.clear();
}

void X3DInterfaceImpl::AddPrimitives(int type, X3DTextureDataPiece* piece, const X3DVertex* vertices,
                                     int count, bool perVertexColours)
{
    // The batch is drawn before the new vertices when the texture differs, when the primitive
    // kinds cannot share a list, or when it already holds kBatchFlushVertices or more. A
    // submission is never split, so a batch can pass the limit by one submission.
    if (!mBatch.empty() &&
        (piece != mCurrentTexture.Get() || (type != mBatchType && !Compatible(type, mBatchType)) ||
         mBatch.size() >= kBatchFlushVertices))
        FlushBatch();
    SetTextureState(piece);
    ScanVertexColours(vertices, count, perVertexColours);
    // The texture is set even for an empty submission.
    if (count < 1)
        return;
    // A new batch keeps the submission's own type, so a lone strip or fan reaches the device
    // unconverted.
    if (mBatch.empty())
    {
        mBatchType = type;
        mBatch.insert(mBatch.end(), vertices, vertices + count);
        return;
    }
    // Two submissions whose first vertices differ in colour make the joined batch vary, even when
    // each is uniform inside.
    if (mCheckVertexColours && !mVertexColoursVary && mBatch[0].mColor != vertices[0].mColor)
        mVertexColoursVary = true;
    // Joining always ends in list form: the existing strip or fan is rewritten, then the new
    // vertices are appended as a list.
    RewriteBatchAsList();
    AppendAsList(type, vertices, count);
}

bool X3DInterfaceImpl::EnsureImageTexture(MemoryImage* image)
{
    // The use stamp is set even when making the texture fails.
    image->mLastUseStamp = gDrawUpdateCount;
    X3DTextureData* data = image->mTextureData;
    if (data)
    {
        // Existing data re-uploads only when the image changed; a pixel format of X3DFORMAT_NONE
        // means the image cannot be drawn.
        data->UploadIfChanged(image, this);
        return data->mPixelFormat != X3DFORMAT_NONE;
    }
    // Pixels are loaded only when they are missing and the image is not flagged X3DTEX_NO_PIXELS.
    if (!image->HasPixelData() && !(image->mTextureFlags & X3DTEX_NO_PIXELS))
    {
        try
        {
            image->EnsureBitsLoaded(false);
        }
        catch (const OakException& e)
        {
            // A picture that cannot come back draws as nothing.
            TracePrintf("Texture of %s not made: %s\n", image->mFileName.c_str(), e.what());
            return false;
        }
        if (!image->mPurgeAfterLoad)
            image->ReapplyMemoryOptions();
    }
    if (mSharedTextures && image->mSharedTextureGroup > 0)
        data = NewSharedTextureData(image);
    // A null from NewSharedTextureData falls back to a plain X3DTextureData.
    if (!data)
        data = new X3DTextureData();
    image->mTextureData = data;
    const bool purge = image->mPurgeAfterLoad;
    // Registering before the upload lets Cleanup and DropSharedTextures find this data even if the
    // upload leaves it without a format.
    mTexturedImages.insert(image);
    data->UploadIfChanged(image, this);
    // Once uploaded, a purge-after-load image drops its pixels, leaving the texture as their only
    // copy.
    if (purge)
        image->PurgeBits();
    return data->mPixelFormat != X3DFORMAT_NONE;
}

bool X3DInterfaceImpl::HoldsPiece(const X3DTextureData* data, const X3DTextureDataPiece* piece) const
{
    for (const RefPtr<X3DTextureDataPiece>& p : data->mPieces)
        if (p.Get() == piece)
            return true;
    return false;
}

void X3DInterfaceImpl::DeleteTextureData(MemoryImage* image)
{
    delete image->mTextureData;
    image->mTextureData = nullptr;
}

void X3DInterfaceImpl::RemoveImageTexture(MemoryImage* image)
{
    if (!image->mTextureData)
        return;
    // Deleting data while one of its pieces is bound would leave the device and the batch pointing
    // at it, so the batch is drawn and the texture unbound first.
    if (mCurrentTexture && HoldsPiece(image->mTextureData, mCurrentTexture.Get()))
    {
        FlushBatch();
        SetTextureState(nullptr);
    }
    DeleteTextureData(image);
    mTexturedImages.erase(image);
}

void X3DInterfaceImpl::Cleanup()
{
    // Emptying the batch first keeps the flush in EndScene from drawing anything.
    mBatch.clear(); // dropped, not drawn
    EndScene();
    if (mCurrentTexture)
        SetTextureState(nullptr);
    // Only the texture data goes; the images themselves stay and lose just their mTextureData.
    for (MemoryImage* image : mTexturedImages)
        DeleteTextureData(image);
    mTexturedImages.clear();
    // -1 forgets the pages of every group; the device objects go last, after all texture data that
    // could use them.
    RemoveSharedPages(-1);
    ReleaseDeviceObjects();
}

bool X3DInterfaceImpl::ReadBackImageBitsInto(MemoryImage* image, uint32_t* bits)
{
    X3DTextureData* data = image->mTextureData;
    // A texture older than the pixels says nothing about them.
    if (!data || data->mChangeCount != image->mChangeCount || data->mPieces.empty())
        return false;
    // The read covers the image's full pixel width and height.
    return data->ReadBack(this, bits, image->GetPixelWidth(), image->GetPixelHeight());
}

bool X3DInterfaceImpl::ReadBackImageBits(MemoryImage* image)
{
    if (!image->mTextureData)
        return false;
    if (image->mBits)
        return ReadBackImageBitsInto(image, image->mBits.get());
    const int64_t n = image->GetPixelCount();
    // One word beyond the pixel count holds kGuardWord; the zeroed buffer is attached only after a
    // successful read, and otherwise the unique_ptr frees it.
    std::unique_ptr<uint32_t[]> bits(new uint32_t[size_t(n) + 1]());
    bits[size_t(n)] = MemoryImage::kGuardWord;
    if (!ReadBackImageBitsInto(image, bits.get()))
        return false;
    image->mBits = std::move(bits);
    return true;
}

int32_t X3DInterfaceImpl::GetTextureMemSize(const MemoryImage& image) const
{
    // An image without texture data holds no device memory.
    return image.mTextureData ? image.mTextureData->mTextureMemory : 0;
}

RefPtr<RefCount> X3DInterfaceImpl::CreateImagePalette(MemoryImage*)
{
    return nullptr;
}

void X3DInterfaceImpl::BeginPalettizedUpload(MemoryImage*) {}

void X3DInterfaceImpl::EndPalettizedUpload(MemoryImage*) {}

bool X3DInterfaceImpl::SharedPagesAvailable()
{
    return SetupSharedPageGeometry();
}

X3DTextureData* X3DInterfaceImpl::NewSharedTextureData(MemoryImage*)
{
    return new X3DSharedTextureData();
}

void X3DInterfaceImpl::RemoveSharedPages(int group)
{
    ClearSharedPages(group);
}

int64_t X3DInterfaceImpl::GetSharedTextureMemSize() const
{
    return Lark::GetSharedTextureMemSize();
}

void X3DInterfaceImpl::EnableSharedTextures(bool on)
{
    if (on == mSharedTextures)
        return;
    // Any change drops every shared texture first, so no image keeps data on pages made under the
    // old setting; the wish is stored even when the pages cannot be set up.
    DropSharedTextures(-1);
    mSharedTextures = false;
    gX3DSharedTexturesWanted = on;
    if (on && SharedPagesAvailable())
        mSharedTextures = true;
}

void X3DInterfaceImpl::DropSharedTextures(int group)
{
    // The texture is unbound directly after drawing the batch, because a bound piece may sit on a
    // page that is about to go.
    if (mCurrentTexture)
    {
        FlushBatch();
        mCurrentTexture = nullptr;
        SetTexture(nullptr);
    }
    // Images are collected first because erasing from mTexturedImages while looping over it would
    // break the iteration. Group -1 picks every image with a group above 0, the only ones that get
    // shared data.
    std::vector<MemoryImage*> dropped;
    for (MemoryImage* image : mTexturedImages)
        if (image->mSharedTextureGroup > 0 && (group == -1 || image->mSharedTextureGroup == group))
            dropped.push_back(image);
    for (MemoryImage* image : dropped)
    {
        // A purged picture lives only on the page: bring it back first.
        if (image->mPurgeAfterLoad && !image->mColorIndices && !image->mBits)
            image->GetBits();
        DeleteTextureData(image);
        mTexturedImages.erase(image);
    }
    // The pages go after the data that used them.
    RemoveSharedPages(group);
}

}
