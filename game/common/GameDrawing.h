#pragma once

namespace Lark
{

class Graphics;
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

}
