#pragma once

namespace Lark
{

class Graphics;

// The large painted pictures behind whole screens, drawn into the cell
// (x, y, w, h) of the picture the context draws into (a MemoryImage):
// the menu's night valley with its falling light and the game's name at
// the top left (where the menu's sparkles turn over its letters), the
// adventure map's coasts and countryside (world: islands in the sea; a
// stage: a close view of the land), and the relax mode's calm hills.
// Positions follow the cell, so the 800 x 600 pictures match.
void DrawMenuBackdrop(Graphics& g, int x, int y, int w, int h);
// seed picks the land of a stage; a stage fallen to the blight is
// drawn in dead colours.
void DrawMapBackdrop(Graphics& g, int x, int y, int w, int h, bool world, unsigned seed = 0, bool blighted = false);
void DrawRelaxBackdrop(Graphics& g, int x, int y, int w, int h);

}
