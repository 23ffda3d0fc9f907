#pragma once

// Row loops of the software rasteriser's spans that work on several pixels
// at once: SSE2 everywhere, AVX2 where the processor has it (chosen at run
// time; the program itself targets plain x86-64). Each gives exactly the
// words of the per-pixel rules it stands for.

#include <cstdint>

namespace Lark
{

namespace RasterSpanWide
{

// True when the AVX2 loops run on this processor and are switched on.
bool Enabled();
// Switches the AVX2 loops off or on (on only where the processor has them),
// so that tests can check both paths; returns the previous state.
bool SetEnabled(bool enabled);

// Alpha-tested texels drawn unmodulated over 0xAARRGGBB pixels, the words
// WhiteTexelOver gives pixel by pixel: dest[k] from texels[k].
void WhiteTexelsOver(uint32_t* dest, const uint32_t* texels, int32_t count);

// The bilinear samples of count pixels from the 16.16 texel coordinate
// (u, v), stepping by (du, dv), as premultiplied 0xAARRGGBB words (alpha
// the coverage): the words of BilinearTexelsOf::Sample, from 32-bit texels
// width a row. Every pixel's four texels must lie inside the texture (the
// caller checks the run).
void BilinearSamples(uint32_t* out, int32_t count, const uint32_t* texels, int32_t width, int32_t u, int32_t v,
                     int32_t du, int32_t dv);

// The same samples drawn unmodulated over count 0xAARRGGBB pixels from
// dest, as WhiteSampleOver.
void BilinearWhiteOver(uint32_t* dest, int32_t count, const uint32_t* texels, int32_t width, int32_t u, int32_t v,
                       int32_t du, int32_t dv);

}

}
