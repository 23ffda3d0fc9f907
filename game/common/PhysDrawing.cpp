/*
 * Routes the collision library's line-drawing hook to the graphics context's DrawLine.
 */
#include "common/PhysDrawing.h"

#include "PhysDraw.h"
#include "graphics/Graphics.h"

namespace Lark
{

namespace
{
void DrawLineThroughGraphics(Graphics* g, int x0, int y0, int x1, int y1)
{
    g->DrawLine(x0, y0, x1, y1);
}
}

void InstallPhysDrawing()
{
    SetPhysLineDrawer(DrawLineThroughGraphics);
}

}
