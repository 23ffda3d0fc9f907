#pragma once

#include "core/RefPtr.h"
#include "graphics/x3d/X3DTextureData.h"

namespace Lark
{

class X3DSharedTexture;

// The texture of an image of a shared texture group: its pixels in cells of
// a shared page, so that the group draws in one batch per page. Images too
// large for a page (more than 768 cells), and images whose pixel size
// differs from their logical size, get textures of their own through the
// base.
class X3DSharedTextureData : public X3DTextureData
{
public:
    // The page of the cells; null with textures of its own. Counted, so a
    // page outlives the grids that use it.
    RefPtr<X3DSharedTexture> mPage;

    ~X3DSharedTextureData() override;

    // The cells go back to the end of the page's free list.
    void ReleaseTextures() override;
    void CreateTextures(X3DInterfaceImpl* device, MemoryImage* image) override;
    // 32-bit only.
    uint32_t GetSupportedFormats() override;
    X3DTextureDataPiece* GetTexture(int x, int y, int* w, int* h, float* uL, float* vT, float* uR,
                                    float* vB) override;
    X3DTextureDataPiece* MapVerticesToPiece(int col, int row, X3DVertex* vertices, int count, float* minU,
                                            float* minV, float* maxU, float* maxV) override;
};

}
