#pragma once

#include <cstdint>

namespace Lark
{

class Color;

// Pixel arithmetic of the accelerated layer. Words are 0xAARRGGBB; the
// premultiplied channel c' = (c x (A + 1)) >> 8.

// The premultiplied form of a word.
uint32_t PremultiplyWord(uint32_t word);
// The premultiplied vertex colour of a Color; channels outside 0-255 are
// clamped first, so they never spill into their neighbours.
uint32_t PremultiplyColor(const Color& color);

// Red and blue exchanged: 0xAARRGGBB <-> 0xAABBGGRR.
uint32_t SwapRedBlue(uint32_t word);

// 16-bit texels: 4444 from a premultiplied word, 565 from the colour.
uint16_t To4444(uint32_t premultiplied);
uint16_t To565(uint32_t word);

// Back to 32-bit words when a texture is read back. Premultiplied colours
// are divided by their alpha: d(c, a) = ((c x 256) / (a + 1)) mod 256.
uint32_t UnpremultiplyWord(uint32_t premultiplied);
uint32_t From4444(uint16_t texel);
uint32_t From565(uint16_t texel);

}
