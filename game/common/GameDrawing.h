#pragma once

namespace Lark
{

class Font;
class Graphics;
class Image;
class LarkString;

// Text and highlight drawing shared by the game's screens and dialogs.
// Positions are in the context's coordinates, pixels.

// The drawing colour and the current font's "outline" layer colour of an
// outlined text style (0 to 2; others white on black) and type (3 and 6
// change some entries); alpha 0..255 goes with the drawing colour.
void SetOutlineTextColors(Graphics* g, int style, int type, int alpha);

// The text in the current font with its middle at x, baseline at y.
// Nothing without a font.
void DrawTextCentered(Graphics* g, const LarkString& text, int x, int y);
// The text ending at x, baseline at y; returns its left edge (x without a
// font).
int DrawTextRightAligned(Graphics* g, const LarkString& text, int x, int y);
// The text, with every character the font cannot draw shown as "?".
void DrawTextSafe(Graphics* g, const LarkString& text, int x, int y);

// A highlight in the drawing colour (colourised): with a height the
// highlight bar stretched over (x, y - 0.5) .. (x + width, y + height +
// 0.5); with height 0 the horizontal strip as a box over (x - 1, y - 1,
// width + 2, the strip's height). Nothing before the pictures are loaded.
void DrawHighlight(Graphics* g, int x, int y, int width, int height);
// A frame of highlights around (x, y, width, height), thickness pixels
// wide outside it (0: the thin strips).
void DrawOutlinedRect(Graphics* g, int x, int y, int width, int height, int thickness);

// Switch one bit of an image's drawing-flag word (its texture flags, read
// when the accelerated layer draws it): 0x10000 smooths it when drawn
// scaled, 0x20000 aligns it to the screen's pixels. Nothing for no image or
// an image without such a word.
void SetImageFlag10000(Image* image, bool on);
void SetImageFlag20000(Image* image, bool on);
// The same bits for a font: the flag words of the pictures its glyphs are
// drawn from (shared by every copy of the font). Nothing without a font.
void SetFontFlag10000(Font* font, bool on);
void SetFontFlag20000(Font* font, bool on);

}
