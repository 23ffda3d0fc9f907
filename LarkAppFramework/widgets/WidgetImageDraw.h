#pragma once

#include <cstdint>

namespace Lark
{

class Graphics;
class Image;
class Rect;

// The image drawing forms the widgets need, handed to Graphics.
namespace WidgetImageDraw
{
// The whole image with its top-left corner at (x, y).
void DrawImage(Graphics* g, Image* image, int32_t x, int32_t y);
// A nine-part frame of src stretched to dest: corners kept, edges and centre
// repeated (not stretched).
void DrawImageBox(Graphics* g, const Rect& src, const Rect& dest, Image* image);
// The same with the whole image as the source.
void DrawImageBoxWhole(Graphics* g, const Rect& dest, Image* image);
}

}
