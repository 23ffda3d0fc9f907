#pragma once

#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "graphics/x3d/X3DTextureDataPiece.h"

#include <cstdint>
#include <list>

namespace Lark
{

class X3DInterfaceImpl;
class X3DSharedTexture;

// Page geometry of the shared texture pages, all 0 until
// SetupSharedPageGeometry: cells of 32 x 32 texels on pages of 1024 x 1024,
// each cell carrying a tile of 30 x 30 image pixels inside a one-texel
// border that repeats the tile's edge.
extern int32_t gSharedCellWidth;
extern int32_t gSharedCellHeight;
extern int32_t gSharedCellColumns;
extern int32_t gSharedCellRows;
extern int32_t gSharedPageWidth;
extern int32_t gSharedPageHeight;
extern int32_t gSharedTileWidth;
extern int32_t gSharedTileHeight;
extern int32_t gSharedCellsPerPage;
extern float gSharedTileU; // tile width / page width
extern float gSharedTileV;

// One cell of a page: the tile's piece of an image's grid. Its device
// texture is the page's.
class X3DSharedTexturePiece : public X3DTextureDataPiece
{
public:
    X3DSharedTexture* mPage = nullptr; // not counted: the page holds its cells
    int32_t mCellX = 0;                // the cell's top-left texel in the page
    int32_t mCellY = 0;
    float mTileU = 0.0f; // texture coordinates of the tile's top-left corner
    float mTileV = 0.0f;

    // The page exists already.
    bool CreateTexture(X3DInterfaceImpl* device, int width, int height, int format, RefCount* palette,
                       bool mipmaps) override;
    // Writes the image area into the cell, 32-bit, with the border.
    void Upload(X3DInterfaceImpl* device, MemoryImage* image, int x, int y, int width, int height,
                int format) override;
};

// One page: a 1024 x 1024 device texture and its free cells. The page
// table holds it.
class X3DSharedTexture : public RefCount
{
public:
    RefPtr<X3DTextureDataPiece> mTexture;              // the device texture
    std::list<RefPtr<X3DSharedTexturePiece>> mFreeCells; // front first

    ~X3DSharedTexture() override;
    // A new device texture and every cell free, row by row; false (and no
    // free cells) when the device texture cannot be made.
    bool Init(X3DInterfaceImpl* device);
};

// Writes the geometry; true when the device's largest texture is at least
// 1024 x 1024.
bool SetupSharedPageGeometry();
// Bytes held by the pages: pages x page width x page height x 4.
int64_t GetSharedTextureMemSize();
// Drops the pages of group from the table, or every page for -1.
void ClearSharedPages(int32_t group);
// The first page of group with at least cells free, in the order the pages
// were made; a new page (added to the table) when none has. Null when a new
// page cannot be made.
X3DSharedTexture* FindSharedPage(X3DInterfaceImpl* device, int32_t group, int32_t cells);
// Pages of group in the table (every page for -1).
int32_t CountSharedPages(int32_t group);

}
