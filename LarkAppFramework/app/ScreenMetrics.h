#pragma once

#include <cstdint>

namespace Lark
{

// The real drawing size and the scale factors between logical and real
// coordinates, published by the application whenever it makes the display.
// Main thread only. The scale factors are deliberately unread: the drawing
// layers take their scale from the display's transform.
extern int32_t gRealScreenWidth;
extern int32_t gRealScreenHeight;
extern float gScaleX;    // real / logical
extern float gScaleY;
extern float gInvScaleX; // logical / real
extern float gInvScaleY;

}
