#pragma once

namespace Lark
{

// Gives the collision library its line drawing (segments, polygon edges,
// mover paths) through the graphics context. Called once at start-up.
void InstallPhysDrawing();

}
