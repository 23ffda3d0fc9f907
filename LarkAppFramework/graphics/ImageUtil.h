#pragma once

#include <cstdint>
#include <string>

namespace Lark
{

class Color;
class Font;
class Graphics;
class Image;
class LarkString;
class MemoryImage;
class Rect;

// One pixel of the image as 0xAARRGGBB (a palettized image answers its
// palette entry); 0 outside the image. x and y are logical coordinates.
uint32_t GetImagePixel(MemoryImage* image, int x, int y);
// The same, 0 outside rect (logical coordinates); images whose pixels are
// held at another size map point and rectangle to their pixels first.
uint32_t GetImagePixelInRect(MemoryImage* image, int x, int y, const Rect& rect);

// The small font of lists and property editors: the system font "Tahoma"
// at 8 points, made on first use. The cache owns it.
Font* GetDefaultSmallFont();
// Replaces the cached font (the cache takes font over); the old one is
// deleted when deleteOld is set, else the caller keeps it.
void SetDefaultSmallFont(Font* font, bool deleteOld);

// The text at (x + dx, y + dy) in the shadow colour, then at (x, y) in the
// context's colour, which is left as it was.
void DrawStringShadowed(Graphics* g, const LarkString& text, int x, int y, const Color& shadow, int dx, int dy);
// The rectangle filled in the context's colour and outlined in border; the
// context's colour is left as it was.
void FillRectWithBorder(Graphics* g, int x, int y, int width, int height, const Color& border);

// A new image of width x height (logical pixels) holding the whole source
// stretched over it: filtered when mode is 0, point-sampled otherwise. The
// caller owns it. Null for a null source or a size below 1 x 1.
MemoryImage* ResizeImage(Image* source, int width, int height, int mode);

// A developer aid: writes a MemoryImage as "_ImageUtil/<name>.png" in the
// user data folder, making the folder. Each name is written once, again only
// when forced; other images are not written. True when a file was written.
bool DumpImageToPng(Image* image, const std::string& name, bool force);

}
