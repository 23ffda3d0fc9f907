#include "widgets/WidgetImageDraw.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"

#include <algorithm>

namespace Lark
{

namespace WidgetImageDraw
{

void DrawImage(Graphics* g, Image* image, int32_t x, int32_t y)
{
    if (image == nullptr || image->GetWidth() < 1 || image->GetHeight() < 1)
        return;
    g->DrawImageSrc(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void DrawImageBox(Graphics* g, const Rect& src, const Rect& dest, Image* image)
{
    if (image == nullptr || src.mWidth < 1 || src.mHeight < 1)
        return;
    if (dest.mWidth == src.mWidth && dest.mHeight == src.mHeight)
    {
        g->DrawImageSrc(image, dest.mX, dest.mY, src);
        return;
    }
    int32_t cw = src.mWidth / 3;
    if (dest.mWidth < 2 * cw)
        cw = dest.mWidth / 2;
    int32_t ch = src.mHeight / 3;
    if (dest.mHeight < 2 * ch)
        ch = dest.mHeight / 2;
    const int32_t mw = src.mWidth - 2 * cw;
    const int32_t mh = src.mHeight - 2 * ch;
    const int32_t right = dest.mX + dest.mWidth - cw;
    const int32_t bottom = dest.mY + dest.mHeight - ch;
    const int32_t srcRight = src.mX + cw + mw;
    const int32_t srcBottom = src.mY + ch + mh;
    if (cw > 0 && ch > 0)
    {
        g->DrawImageSrc(image, dest.mX, dest.mY, Rect(src.mX, src.mY, cw, ch));
        g->DrawImageSrc(image, right, dest.mY, Rect(srcRight, src.mY, cw, ch));
        g->DrawImageSrc(image, dest.mX, bottom, Rect(src.mX, srcBottom, cw, ch));
        g->DrawImageSrc(image, right, bottom, Rect(srcRight, srcBottom, cw, ch));
    }
    // The middle column and row are the steps of the repetition: without
    // them there is nothing to repeat.
    if (mw < 1 || mh < 1)
        return;
    for (int32_t px = dest.mX + cw; px < right; px += mw)
    {
        int32_t pw = std::min(mw, right - px);
        if (ch > 0)
        {
            g->DrawImageSrc(image, px, dest.mY, Rect(src.mX + cw, src.mY, pw, ch));
            g->DrawImageSrc(image, px, bottom, Rect(src.mX + cw, srcBottom, pw, ch));
        }
        for (int32_t py = dest.mY + ch; py < bottom; py += mh)
        {
            int32_t ph = std::min(mh, bottom - py);
            g->DrawImageSrc(image, px, py, Rect(src.mX + cw, src.mY + ch, pw, ph));
        }
    }
    if (cw < 1)
        return;
    for (int32_t py = dest.mY + ch; py < bottom; py += mh)
    {
        int32_t ph = std::min(mh, bottom - py);
        g->DrawImageSrc(image, dest.mX, py, Rect(src.mX, src.mY + ch, cw, ph));
        g->DrawImageSrc(image, right, py, Rect(srcRight, src.mY + ch, cw, ph));
    }
}

void DrawImageBoxWhole(Graphics* g, const Rect& dest, Image* image)
{
    if (image == nullptr)
        return;
    DrawImageBox(g, Rect(0, 0, image->GetWidth(), image->GetHeight()), dest, image);
}

}

}
