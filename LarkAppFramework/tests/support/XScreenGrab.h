#pragma once

#include <cstdint>
#include <vector>

namespace Lark
{

// The area (x, y, width x height) of the X server's root window as the
// server shows it, as 0xFFRRGGBB pixels row by row; empty without a
// display. Xlib stays inside this helper, whose macros clash with others.
std::vector<uint32_t> GrabXScreen(int x, int y, int width, int height);

}
