#include "common/TiledDrawing.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"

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
        if (x2 - x < cut.mWidth)
            cut.mWidth = x2 - x;
        g->DrawImageSrc(image, x, y, cut);
    }
}

}
