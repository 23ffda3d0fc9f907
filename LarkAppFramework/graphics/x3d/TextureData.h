#pragma once

#include <cstdint>

namespace Lark
{

// What every kind of texture data of an image records about its last
// upload: the image's pixel size, the grid of pieces, and the format.
class TextureData
{
public:
    int32_t mWidth = 0; // pixel size of the image at the last upload
    int32_t mHeight = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mPieceWidth = 64; // nominal piece size: all but the last column and row
    int32_t mPieceHeight = 64;
    int32_t mChangeCount = 0;   // the image's change count at the last upload
    int32_t mTextureMemory = 0; // bytes held by the device textures
    float mMaxU = 0.0f;         // image width / piece width: the extent in piece units
    float mMaxV = 0.0f;
    int32_t mPixelFormat = 0;   // X3DTextureFormat; 0 while no usable texture exists
    uint32_t mTextureFlags = 0; // the image's texture flags at the last upload

    virtual ~TextureData();
};

}
