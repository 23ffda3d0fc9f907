#pragma once

#include "core/RefPtr.h"
#include "graphics/Rect.h"
#include "graphics/x3d/TextureData.h"
#include "graphics/x3d/X3DTextureDataPiece.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class MemoryImage;
class X3DInterfaceImpl;
struct X3DVertex;

// The texture of one MemoryImage on the accelerated path: the image split
// into a grid of device textures, each within the device's limits and,
// where the device needs it, a power of two in size. Made and deleted by
// X3DInterfaceImpl; the image points at it (MemoryImage::mTextureData).
class X3DTextureData : public TextureData
{
public:
    std::vector<RefPtr<X3DTextureDataPiece>> mPieces; // columns x rows, row by row
    RefPtr<RefCount> mPalette;                        // device palette of format 8, else null
    bool mScaled = false;                             // pixel size differs from the logical size
    float mScaleX = 1.0f;                             // pixel width / logical width
    float mScaleY = 1.0f;

    ~X3DTextureData() override;

    // Releases every piece and the palette; the grid is empty afterwards.
    virtual void ReleaseTextures();
    // Builds the grid of new (device-less) pieces for the image's pixel size.
    virtual void CreateTextures(X3DInterfaceImpl* device, MemoryImage* image);
    virtual uint32_t GetSupportedFormats();
    // The piece that holds image pixel (x, y); w and h are cut to the part
    // of the wanted size inside that piece and inside the image, and the
    // texture coordinates of that part are given. Null (w = h = 0) when the
    // pixel lies outside the image or there is no usable grid.
    virtual X3DTextureDataPiece* GetTexture(int x, int y, int* w, int* h, float* uL, float* vT, float* uR,
                                            float* vB);
    // Rebases texture coordinates given in piece units of the whole image
    // onto the piece at (col, row), and gives that piece's valid range. Null
    // for a cell outside the grid.
    virtual X3DTextureDataPiece* MapVerticesToPiece(int col, int row, X3DVertex* vertices, int count,
                                                    float* minU, float* minV, float* maxU, float* maxV);

    // Converts the image's pixels and sends them to the device, rebuilding
    // the grid when size, format or the low 16 flag bits changed.
    void Upload(MemoryImage* image, X3DInterfaceImpl* device);
    // Uploads only when the picture, its size or the flags that matter
    // changed since the last upload.
    void UploadIfChanged(MemoryImage* image, X3DInterfaceImpl* device);

    // The part of a source rectangle (image pixels) that lies inside the
    // image as last uploaded; drawing walks the pieces of this part only.
    Rect ClipToImage(const Rect& source) const;

    // Reads every piece back into 32-bit pixels: bits has rowLength words
    // per row and height rows. False when a piece cannot be read.
    bool ReadBack(X3DInterfaceImpl* device, uint32_t* bits, int32_t rowLength, int32_t height);

private:
    bool UploadPieces(MemoryImage* image, X3DInterfaceImpl* device, bool newPieces);
    int ChooseFormat(MemoryImage* image, X3DInterfaceImpl* device, RefPtr<RefCount>& palette);
    bool ReadPieceBack(X3DInterfaceImpl* device, X3DTextureDataPiece* piece, int x, int y,
                       const uint32_t* palette, uint32_t* bits, int32_t rowLength, int32_t height);
};

}
