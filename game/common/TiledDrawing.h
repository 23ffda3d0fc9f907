#pragma once

namespace Lark
{

class Graphics;
class Image;
class Rect;

// Draws the source part of the image (the whole image when src is null)
// repeated from x1 up to x2 with its top at y; the last copy is cut to the
// width that remains. Nothing for an empty source or x2 <= x1.
void DrawTiledRow(Graphics* g, Image* image, int x1, int x2, int y, const Rect* src);

}
