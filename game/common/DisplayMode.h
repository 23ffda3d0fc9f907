#pragma once

namespace Lark
{

// The art resolution chosen at start-up: 1 while the game runs at its
// 1024 x 768 design resolution (the default), 0 for the 800 x 600 art set.
extern int gDisplayMode;
inline int GetDisplayMode() { return gDisplayMode; }

// True unless the angle (radians) lies within 0.01 of a multiple of 45
// degrees: such turns want smooth sampling.
bool IsAngleOffMultipleOf45(float radians);

}
