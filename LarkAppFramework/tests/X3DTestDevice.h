#pragma once

// A device of the accelerated layer that keeps its textures in memory and
// records every device call, so the layer's batching, state changes and
// uploads can be checked without a window.

#include "graphics/x3d/X3DHost.h"
#include "graphics/x3d/X3DInterfaceImpl.h"
#include "graphics/x3d/X3DTextureDataPiece.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Lark
{

class TestX3DHost : public X3DHost
{
public:
    bool mMinimized = false;
    int32_t mRealWidth = 640;
    int32_t mRealHeight = 480;

    bool IsMinimized() override { return mMinimized; }
    int32_t GetRealWidth() override { return mRealWidth; }
    int32_t GetRealHeight() override { return mRealHeight; }
};

// The texels of one piece, filled with kUntouched until written.
class MemoryTexturePiece : public X3DTextureDataPiece
{
public:
    static constexpr uint8_t kUntouched = 0xCD;

    std::vector<uint8_t> mTexels;
    int mFormat = 0;
    int mUploads = 0;

    bool CreateTexture(X3DInterfaceImpl* device, int width, int height, int format, RefCount* palette,
                       bool mipmaps) override;
    uint8_t* LockForRead(X3DInterfaceImpl* device, int* pitch) override;
    std::unique_ptr<uint32_t[]> ReadPalette(RefCount* palette) override;
    uint8_t* LockForWrite(X3DInterfaceImpl* device, int* pitch, const Rect& area, int mode) override;
    void UnlockWrite(X3DInterfaceImpl* device, const Rect& area, int mode) override;

    uint32_t Texel32(int x, int y) const;
    uint16_t Texel16(int x, int y) const;
    uint8_t Texel8(int x, int y) const;
};

// A device palette: the 256 entries the layer asked for, premultiplied when
// the image has alpha.
class MemoryPalette : public RefCount
{
public:
    uint32_t mEntries[256] = {};
};

// One device call.
struct X3DDeviceCall
{
    X3DDeviceCall(std::string text, int type = 0, std::vector<X3DVertex> vertices = {},
                  X3DTextureDataPiece* piece = nullptr, bool coloursVary = false)
        : mText(std::move(text)), mType(type), mVertices(std::move(vertices)), mPiece(piece),
          mColoursVary(coloursVary)
    {
    }

    std::string mText;                // "draw", "blend 1", "texture", "filter 1", "begin", "end", "apply"
    int mType;                        // draws: the primitive type
    std::vector<X3DVertex> mVertices; // draws: a copy
    X3DTextureDataPiece* mPiece;      // draws and "texture": the piece bound
    bool mColoursVary;                // draws: mVertexColoursVary as the device saw it
};

class X3DRecordingDevice : public X3DInterfaceImpl
{
public:
    std::vector<X3DDeviceCall> mCalls;
    bool mFrameAllowed = true;
    bool mTexturesFail = false; // CreateTexture answers false
    bool mHasPalettes = false;  // CreateImagePalette gives a palette
    bool mInitResult = true;
    int mReleases = 0;

    explicit X3DRecordingDevice(X3DHost* host) : X3DInterfaceImpl(host) {}
    ~X3DRecordingDevice() override { Cleanup(); }

    void ApplyTransform() override;
    void ReleaseDeviceObjects() override { ++mReleases; }
    RefPtr<RefCount> CreateImagePalette(MemoryImage* image) override;
    X3DTextureDataPiece* CreateTexturePiece() override { return new MemoryTexturePiece(); }
    bool InitDevice() override { return mInitResult; }
    bool BeginFrame() override;
    void EndFrame() override { mCalls.push_back({"end"}); }
    void DrawPrimitives(int type, const X3DVertex* vertices, int count) override;
    void SetBlendMode(int mode) override { mCalls.push_back({"blend " + std::to_string(mode)}); }
    void ApplyLinearFilter(bool linear) override
    {
        mCalls.push_back({std::string("filter ") + (linear ? "1" : "0")});
    }
    void SetTexture(X3DTextureDataPiece* piece) override;
    void ReservedDeviceHook(int, int) override {}

    // The calls' texts, each draw as "draw <type> n<count>".
    std::vector<std::string> Texts() const;
    std::vector<const X3DDeviceCall*> Draws() const;
};

}
