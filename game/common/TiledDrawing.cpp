/*
 * Draws an image part repeated along a row, and fills a rectangle as a stack of such rows, cutting
 * the last copies to the space left. DrawTiledRect hands each row a source already cut in height
 * to DrawTiledRow.
 */
#include "common/TiledDrawing.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"

#include <algorithm>

namespace Lark
{

void DrawTiledRow(Graphics* g, Image* image, int x1, int x2, int y, const Rect* src)
{
    if (image == nullptr)
        return;
    Rect piece = src != nullptr ? *src : Rect(0, 0, image->mWidth, image->mHeight);
    if (piece.mWidth <= 0 || piece.mHeight <= 0)
        return;
    for (int x = x1; x < x2; x += piece.mWidth)
    {
        Rect cut = piece;
        // Example: x1 0, x2 100 and a width of 30 draw copies at 0, 30 and 60, plus a copy cut to
        // 10 wide at 90.
        if (x2 - x < cut.mWidth)
            cut.mWidth = x2 - x;
        g->DrawImageSrc(image, x, y, cut);
    }
}

void DrawTiledRect(Graphics* g, Image* image, int x1, int y1, int x2, int y2, const Rect* src)
{
    if (image == nullptr)
        return;
    const Rect tile = src != nullptr ? *src : Rect(0, 0, image->mWidth, image->mHeight);
    if (tile.mWidth <= 0 || tile.mHeight <= 0)
        return;
    // Row by row; each row is the tile's top part, cut for the last row.
    for (int y = y1; y < y2; y += tile.mHeight)
    {
        Rect row = tile;
        row.mHeight = std::min(tile.mHeight, y2 - y);
        DrawTiledRow(g, image, x1, x2, y, &row);
        if (y2 - y <= tile.mHeight)
            break;
    }
}

}
