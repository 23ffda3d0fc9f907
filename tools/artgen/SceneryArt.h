#pragma once

// The scenery behind the levels: palettized 8-bit pictures (sky, mountains,
// hills, houses, towers, trees, clouds, the ground strip, the sun) and the
// 1 x 1 palette pictures that recolour them, drawn into the "background/"
// folder of both art trees. Each picture keeps index 0 transparent and
// paints its shapes in ranges of colour indices, so that a palette picture
// can recolour, darken or light any of them.

#include <string>

namespace Lark
{

// Draws every scenery picture at design size into folder and at 800 x 600
// into lowFolder (both made when missing). False, with a message on
// stderr, when a file cannot be written.
bool WriteSceneryArt(const std::string& folder, const std::string& lowFolder);

}
