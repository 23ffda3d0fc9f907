#include "PhysDraw.h"

namespace Lark
{

bool gShowHiddenObjects = false;

namespace
{
// Set once at start-up on the main thread, before anything draws.
PhysLineDrawer sLineDrawer = nullptr;
}

void SetPhysLineDrawer(PhysLineDrawer drawer)
{
    sLineDrawer = drawer;
}

void PhysDrawLine(Graphics* g, float x0, float y0, float x1, float y1)
{
    if (sLineDrawer != nullptr && g != nullptr)
        sLineDrawer(g, int(x0), int(y0), int(x1), int(y1));
}

}
