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

// Fills the rectangle from (x1, y1) to (x2, y2) with copies of the source
// part (the whole image when src is null): columns from x1 and rows from y1
// a source size apart; the copies of the last column and row are cut to
// what is left. Nothing for an empty source or an empty rectangle.
void DrawTiledRect(Graphics* g, Image* image, int x1, int y1, int x2, int y2, const Rect* src);

}
