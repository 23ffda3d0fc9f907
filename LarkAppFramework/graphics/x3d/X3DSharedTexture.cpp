/*
 * Keeps shared texture pages: 1024 x 1024 device textures split into a grid of cells, each holding
 * one small image inside a one-pixel border. SetupSharedPageGeometry must run first, since every
 * size here comes from its globals. FindSharedPage then returns a page with enough free cells,
 * making a new one when none has. Each cell's Upload writes its image into the page texture.
 */
#include "graphics/x3d/X3DSharedTexture.h"

#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "graphics/x3d/X3DInterfaceImpl.h"
#include "graphics/x3d/X3DSettings.h"
#include "graphics/x3d/X3DTypes.h"

#include <cstring>
#include <map>
#include <vector>

namespace Lark
{

int32_t gSharedCellWidth = 0;
int32_t gSharedCellHeight = 0;
int32_t gSharedCellColumns = 0;
int32_t gSharedCellRows = 0;
int32_t gSharedPageWidth = 0;
int32_t gSharedPageHeight = 0;
int32_t gSharedTileWidth = 0;
int32_t gSharedTileHeight = 0;
int32_t gSharedCellsPerPage = 0;
float gSharedTileU = 0.0f;
float gSharedTileV = 0.0f;

namespace
{

// Group -> pages, each group's pages in the order they were made. The only
// counted reference to a page.
std::multimap<int32_t, RefPtr<X3DSharedTexture>>& PageTable()
{
    static std::multimap<int32_t, RefPtr<X3DSharedTexture>> table;
    return table;
}

}

// Sets a fixed geometry of 32 x 32 cells of 32 pixels, each with a 30-pixel tile inside a
// one-pixel border, so a tile spans 30 / 1024 of the page. Returns whether the device can hold a
// 1024-pixel texture; the globals are set either way.
bool SetupSharedPageGeometry()
{
    gSharedCellWidth = 32;
    gSharedCellHeight = 32;
    gSharedCellColumns = 32;
    gSharedCellRows = 32;
    gSharedPageWidth = 1024;
    gSharedPageHeight = 1024;
    gSharedTileWidth = 30;
    gSharedTileHeight = 30;
    gSharedCellsPerPage = 1024;
    gSharedTileU = 30.0f / 1024.0f;
    gSharedTileV = 30.0f / 1024.0f;
    return gTextureMaxWidth > 1023 && gTextureMaxHeight > 1023;
}

int64_t GetSharedTextureMemSize()
{
    // At four bytes per texel, each page counts 1024 x 1024 x 4 = 4 MiB. The total is 0 before the
    // geometry is set.
    return int64_t(PageTable().size()) * gSharedPageWidth * gSharedPageHeight * 4;
}

void ClearSharedPages(int32_t group)
{
    // Group -1 means every group.
    if (group == -1)
        PageTable().clear();
    else
        PageTable().erase(group);
}

int32_t CountSharedPages(int32_t group)
{
    return int32_t(group == -1 ? PageTable().size() : PageTable().count(group));
}

X3DSharedTexture* FindSharedPage(X3DInterfaceImpl* device, int32_t group, int32_t cells)
{
    // The first page of the group with enough free cells wins. Free cells are only counted here,
    // not taken.
    auto range = PageTable().equal_range(group);
    for (auto it = range.first; it != range.second; ++it)
        if (int32_t(it->second->mFreeCells.size()) >= cells)
            return it->second.Get();
    RefPtr<X3DSharedTexture> page(new X3DSharedTexture());
    // A page without a device texture would hold no cells: it is not kept.
    if (!page->Init(device))
        return nullptr;
    // The hint at the end of the group's range puts the new page after the group's older pages.
    PageTable().emplace_hint(range.second, group, page);
    return page.Get();
}

X3DSharedTexture::~X3DSharedTexture() = default;

bool X3DSharedTexture::Init(X3DInterfaceImpl* device)
{
    mFreeCells.clear();
    mTexture = device->CreateTexturePiece();
    if (!mTexture || !mTexture->CreateTexture(device, gSharedPageWidth, gSharedPageHeight, X3DFORMAT_ARGB8888,
                                              nullptr, false))
        return false;
    mTexture->mWidth = gSharedPageWidth;
    mTexture->mHeight = gSharedPageHeight;
    // Cells are made row by row. Each tile's U, V origin sits one texel inside its cell, past the
    // border: cell column 3 starts at x 96, giving U = 97 / 1024.
    for (int32_t row = 0; row < gSharedCellRows; ++row)
        for (int32_t col = 0; col < gSharedCellColumns; ++col)
        {
            RefPtr<X3DSharedTexturePiece> cell(new X3DSharedTexturePiece());
            cell->mPage = this;
            cell->mCellX = col * gSharedCellWidth;
            cell->mCellY = row * gSharedCellHeight;
            cell->mWidth = gSharedTileWidth;
            cell->mHeight = gSharedTileHeight;
            cell->mTileU = float(cell->mCellX + 1) / float(gSharedPageWidth);
            cell->mTileV = float(cell->mCellY + 1) / float(gSharedPageHeight);
            mFreeCells.push_back(cell);
        }
    return true;
}

bool X3DSharedTexturePiece::CreateTexture(X3DInterfaceImpl*, int, int, int, RefCount*, bool)
{
    // A cell has no texture of its own, because its pixels live in the page, so there is nothing
    // to create.
    return true;
}

void X3DSharedTexturePiece::Upload(X3DInterfaceImpl* device, MemoryImage* image, int x, int y, int width,
                                   int height, int)
{
    // The area is cut to what the image has left from (x, y).
    const int w = std::min(width, image->mWidth - x);
    const int h = std::min(height, image->mHeight - y);
    if (w < 1 || h < 1 || mPage == nullptr || !mPage->mTexture)
        return;
    // The tile's pixels as format 1 would have them, then placed with the border.
    std::vector<uint32_t> tile(size_t(w) * size_t(h));
    CopyImageAreaToTexels(image, x, y, w, h, X3DFORMAT_ARGB8888, reinterpret_cast<uint8_t*>(tile.data()),
                          w * 4);
    const Rect area(mCellX, mCellY, gSharedCellWidth, gSharedCellHeight);
    int pitch = 0;
    uint8_t* buffer = mPage->mTexture->LockForWrite(device, &pitch, area, 2);
    if (buffer == nullptr)
        return;
    auto row = [&](int r) { return reinterpret_cast<uint32_t*>(buffer + size_t(pitch) * size_t(r)); };
    // Image row r goes to cell row r + 1. Its first and last pixels are repeated into border
    // columns 0 and w + 1.
    for (int r = 0; r < h; ++r)
    {
        uint32_t* out = row(r + 1);
        const uint32_t* in = &tile[size_t(r) * size_t(w)];
        out[0] = in[0];
        std::memcpy(out + 1, in, size_t(w) * 4);
        out[w + 1] = in[w - 1];
    }
    // The border rows repeat the first and last written rows across the whole cell width.
    std::memcpy(row(0), row(1), size_t(gSharedCellWidth) * 4);
    std::memcpy(row(h + 1), row(h), size_t(gSharedCellWidth) * 4);
    mPage->mTexture->UnlockWrite(device, area, 2);
}

}
