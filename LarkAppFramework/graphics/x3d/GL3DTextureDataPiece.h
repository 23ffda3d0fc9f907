#pragma once

#include "graphics/x3d/X3DTextureDataPiece.h"

#include <cstdint>
#include <memory>

namespace Lark
{

class GL3DInterface;

// One OpenGL texture of an image's texture grid. It deletes its texture
// when the last reference goes, so the OpenGL context must still be
// current then (the display releases textures before its context).
class GL3DTextureDataPiece : public X3DTextureDataPiece
{
public:
    uint32_t mTextureName = 0;                  // the OpenGL texture object; 0 before CreateTexture
    bool mLinearFilter = false;                 // filter last set on the texture
    std::unique_ptr<uint32_t[]> mStagingPixels; // upload or read-back buffer

    ~GL3DTextureDataPiece() override;

    // Makes the texture (storage only) with nearest or linear filtering and
    // edges clamped; false when OpenGL refuses it.
    bool CreateTexture(X3DInterfaceImpl* device, int width, int height, int format, RefCount* palette,
                       bool mipmaps) override;
    uint8_t* LockForRead(X3DInterfaceImpl* device, int* pitch) override;
    void UnlockRead(X3DInterfaceImpl* device) override;
    uint8_t* LockForWrite(X3DInterfaceImpl* device, int* pitch, const Rect& area, int mode) override;
    void UnlockWrite(X3DInterfaceImpl* device, const Rect& area, int mode) override;

    // Sets the texture's minifying and magnifying filter; the texture must
    // be bound.
    void ApplyFilter(bool linear);

private:
    int32_t mStagingCount = 0; // pixels in mStagingPixels
};

}
