#pragma once

#include "core/RefCount.h"

#include <cstdint>
#include <memory>

namespace Lark
{

class MemoryImage;
class Rect;
class X3DInterfaceImpl;

// One device texture of an image's texture grid. The texture data holds a
// reference to each of its pieces, and the device holds one to the piece it
// has bound, so a piece outlives its grid while it is bound. Back ends
// derive their own pieces and own the device texture behind them.
class X3DTextureDataPiece : public RefCount
{
public:
    int32_t mX = 0; // the piece's top-left pixel in the image's pixels
    int32_t mY = 0;
    int32_t mWidth = 0; // size of the device texture, texels
    int32_t mHeight = 0;

    ~X3DTextureDataPiece() override;

    // Makes the device texture of width x height texels in an X3DTextureFormat.
    // palette: the device palette object of a palettized texture, or null.
    virtual bool CreateTexture(X3DInterfaceImpl* device, int width, int height, int format, RefCount* palette,
                               bool mipmaps) = 0;
    // Writes the image area (x, y, width, height), in the image's pixels,
    // into the texture in the format, premultiplied where the format asks,
    // with the last column and row repeated once past the image's edge.
    virtual void Upload(X3DInterfaceImpl* device, MemoryImage* image, int x, int y, int width, int height,
                        int format);
    virtual void UploadDone(X3DInterfaceImpl* device, MemoryImage* image);
    // The whole texture in its format, pitch bytes per row, until UnlockRead;
    // null when it cannot be read.
    virtual uint8_t* LockForRead(X3DInterfaceImpl* device, int* pitch);
    virtual void UnlockRead(X3DInterfaceImpl* device);
    // A copy of the 256 entries of a device palette, or null.
    virtual std::unique_ptr<uint32_t[]> ReadPalette(RefCount* palette);
    // A buffer for the area's texels in the piece's format, pitch bytes per
    // row, sent to the device by UnlockWrite; null while a buffer is out.
    // mode is 2 at every call.
    virtual uint8_t* LockForWrite(X3DInterfaceImpl* device, int* pitch, const Rect& area, int mode);
    virtual void UnlockWrite(X3DInterfaceImpl* device, const Rect& area, int mode);
};

// Bytes of one texel of a format (X3DTextureFormat).
int BytesPerTexel(int format);

// The conversion behind X3DTextureDataPiece::Upload, on a buffer of
// width x height texels of the format with pitch bytes per row. Exposed for
// back ends that fill their own buffers.
void CopyImageAreaToTexels(MemoryImage* image, int x, int y, int width, int height, int format,
                           uint8_t* buffer, int pitch);

}
