/*
 * Forwards each image drawing call the widgets make to the matching Graphics method unchanged, so
 * widget image drawing passes through one place.
 */
#include "widgets/WidgetImageDraw.h"

#include "graphics/Graphics.h"
#include "graphics/Rect.h"

namespace Lark
{

namespace WidgetImageDraw
{

void DrawImage(Graphics* g, Image* image, int32_t x, int32_t y)
{
    g->DrawImage(image, x, y);
}

void DrawImageBox(Graphics* g, const Rect& src, const Rect& dest, Image* image)
{
    g->DrawImageBox(src, dest, image);
}

void DrawImageBoxWhole(Graphics* g, const Rect& dest, Image* image)
{
    g->DrawImageBoxWhole(dest, image);
}

}

}
