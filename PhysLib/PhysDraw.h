#pragma once

namespace Lark
{

class Graphics;

// The collision library draws its plain shapes (segments, polygon edges,
// mover paths) as lines, but it stands below the graphics layer: the game
// installs the line drawer at start-up. Without one, nothing is drawn.
// Coordinates are whole pixels (truncated), in the colour g holds.
using PhysLineDrawer = void (*)(Graphics* g, int x0, int y0, int x1, int y1);
void SetPhysLineDrawer(PhysLineDrawer drawer);
void PhysDrawLine(Graphics* g, float x0, float y0, float x1, float y1);

// The level editor's switch: invisible objects are drawn too, and polygons
// draw their edges even when invisible. Off at start; the game's drawing
// reads it as well.
extern bool gShowHiddenObjects;

}
