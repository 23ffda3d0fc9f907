/*
 * Keeps an image's texture in cells of a shared page when it fits, so that images of one group
 * draw from the same device texture. CreateTextures asks FindSharedPage for a page with enough
 * free cells and takes them from the front of its free list, and ReleaseTextures hands them back
 * to the back. GetTexture and MapVerticesToPiece turn image positions into coordinates inside the
 * chosen cells. Whenever mPage is null, each method defers to X3DTextureData and its own textures.
 */
#include "graphics/x3d/X3DSharedTextureData.h"

#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DInterfaceImpl.h"
#include "graphics/x3d/X3DSharedTexture.h"
#include "graphics/x3d/X3DTypes.h"

#include <algorithm>

namespace Lark
{

X3DSharedTextureData::~X3DSharedTextureData()
{
    // The base destructor's call to ReleaseTextures reaches only the base version, so the cells
    // must be returned here.
    ReleaseTextures();
}

void X3DSharedTextureData::ReleaseTextures()
{
    if (mPage)
    {
        // Cells go back before the base clears mPieces, which would drop them unreturned; clearing
        // mPage then releases this grid's counted reference to the page.
        for (const RefPtr<X3DTextureDataPiece>& piece : mPieces)
            if (X3DSharedTexturePiece* cell = dynamic_cast<X3DSharedTexturePiece*>(piece.Get()))
                mPage->mFreeCells.push_back(RefPtr<X3DSharedTexturePiece>(cell));
        mPage = nullptr;
    }
    X3DTextureData::ReleaseTextures();
}

uint32_t X3DSharedTextureData::GetSupportedFormats()
{
    return X3DFORMAT_ARGB8888;
}

void X3DSharedTextureData::CreateTextures(X3DInterfaceImpl* device, MemoryImage* image)
{
    const int32_t tileW = gSharedTileWidth, tileH = gSharedTileHeight;
    mPage = nullptr;
    // A tile size under 1 means the page geometry was never set up.
    if (tileW < 1 || tileH < 1 || image->HasPixelSize())
    {
        X3DTextureData::CreateTextures(device, image);
        return;
    }
    // Logical size in whole tiles, rounded up: 100 x 45 pixels with 30 x 30 tiles gives 4 x 2, so
    // 8 cells.
    const int32_t columns = (image->mWidth + tileW - 1) / tileW;
    const int32_t rows = (image->mHeight + tileH - 1) / tileH;
    const int32_t needed = columns * rows;
    // Grids needing more than three quarters of a page (768 of its 1024 cells) keep their own
    // textures instead.
    X3DSharedTexture* page = needed > gSharedCellsPerPage * 3 / 4
                                 ? nullptr
                                 : FindSharedPage(device, image->mSharedTextureGroup, needed);
    if (page == nullptr)
    {
        X3DTextureData::CreateTextures(device, image);
        return;
    }
    mPage = page;
    mColumns = columns;
    mRows = rows;
    mPieceWidth = tileW;
    mPieceHeight = tileH;
    mMaxU = float(image->mWidth) / float(tileW);
    mMaxV = float(image->mHeight) / float(tileH);
    mPieces.clear();
    for (int32_t i = 0; i < needed; ++i)
    {
        // Relies on the page having at least needed free cells, as asked of FindSharedPage; the
        // cells taken need not be next to each other.
        mPieces.push_back(RefPtr<X3DTextureDataPiece>(page->mFreeCells.front().Get()));
        page->mFreeCells.pop_front();
    }
    // The page's memory is counted once, by GetSharedTextureMemSize.
    mTextureMemory = 0;
}

X3DTextureDataPiece* X3DSharedTextureData::GetTexture(int x, int y, int* w, int* h, float* uL, float* vT,
                                                      float* uR, float* vB)
{
    if (!mPage)
        return X3DTextureData::GetTexture(x, y, w, h, uL, vT, uR, vB);
    if (mPieces.empty() || mPixelFormat == X3DFORMAT_NONE || x < 0 || y < 0 || x >= mWidth || y >= mHeight)
    {
        *w = *h = 0;
        return nullptr;
    }
    const int32_t tileW = gSharedTileWidth, tileH = gSharedTileHeight;
    const X3DSharedTexturePiece* cell =
        static_cast<const X3DSharedTexturePiece*>(mPieces[size_t((y / tileH) * mColumns + x / tileW)].Get());
    const int lx = x % tileW, ly = y % tileH;
    // Never past the image: the texels there belong to the border.
    const int right = std::min({tileW, lx + *w, lx + (mWidth - x)});
    const int bottom = std::min({tileH, ly + *h, ly + (mHeight - y)});
    *w = right - lx;
    *h = bottom - ly;
    // The + 1 skips the cell's border texel: a cell at texel (64, 32) on a 1024 page gives uL = (5
    // + 64 + 1) / 1024.
    const float pw = float(gSharedPageWidth), ph = float(gSharedPageHeight);
    *uL = float(lx + cell->mCellX + 1) / pw;
    *vT = float(ly + cell->mCellY + 1) / ph;
    *uR = float(right + cell->mCellX + 1) / pw;
    *vB = float(bottom + cell->mCellY + 1) / ph;
    return mPage->mTexture.Get();
}

X3DTextureDataPiece* X3DSharedTextureData::MapVerticesToPiece(int col, int row, X3DVertex* vertices, int count,
                                                              float* minU, float* minV, float* maxU, float* maxV)
{
    if (!mPage)
        return X3DTextureData::MapVerticesToPiece(col, row, vertices, count, minU, minV, maxU, maxV);
    if (col < 0 || row < 0 || col >= mColumns || row >= mRows)
        return nullptr;
    const X3DSharedTexturePiece* cell = static_cast<const X3DSharedTexturePiece*>(mPieces[size_t(col + row * mColumns)].Get());
    *minU = cell->mTileU;
    *maxU = cell->mTileU + gSharedTileU;
    *minV = cell->mTileV;
    *maxV = cell->mTileV + gSharedTileV;
    for (int i = 0; i < count; ++i)
    {
        // u arrives in tile units across the whole image: u = 2.5 in column 2 becomes 0.5 *
        // gSharedTileU past the cell's mTileU.
        vertices[i].u = (vertices[i].u - float(col)) * gSharedTileU + cell->mTileU;
        vertices[i].v = (vertices[i].v - float(row)) * gSharedTileV + cell->mTileV;
    }
    return mPage->mTexture.Get();
}

}
