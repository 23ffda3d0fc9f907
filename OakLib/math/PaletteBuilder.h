#pragma once

#include <cstdint>

namespace Lark
{

// Turns width x height 32-bit pixels into at most 256 palette colours and one
// index byte per pixel. The palette is in order of first appearance, and
// colours compare by their exact 32-bit value (alpha included).
// indices must hold width x height bytes and palette 256 entries; colorCount
// may be null. Returns false as soon as a 257th colour turns up: the outputs
// are then incomplete and colorCount is left alone. An empty image gives a
// count of 0 and true.
bool BuildPaletteFromPixels(const uint32_t* pixels, int width, int height, uint8_t* indices, uint32_t* palette,
                            int* colorCount);

}
