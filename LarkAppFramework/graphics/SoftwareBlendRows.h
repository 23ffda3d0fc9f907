#pragma once

// Rows of 0xAARRGGBB words blended, added or filled the way the software
// drawing of MemoryImage does pixel by pixel, with the same results to the
// bit. SSE2 does four pixels at a time where the compiler targets it; a
// plain loop does the same elsewhere.

#include "graphics/SoftwareBlend.h"

#include <cstdint>

namespace Lark
{

namespace SoftwareBlendRows
{

using Colour = SoftwareBlend::Colour;

// Source over destination modulated by the colour: the effective alpha is
// As x ca / 255 and pixels where As x ca is below 255 are skipped; a grey
// colour scales red and blue of the source before the split form, any
// other scales each channel's source term.
void BlendColoured(uint32_t* dest, const uint32_t* source, int32_t count, const Colour& colour);

// The rows of a blit's source rectangle: 32-bit words, or palette indices
// with their palette.
struct SourceRows
{
    const uint32_t* mBits = nullptr;    // the rectangle's first word; null when palettized
    const uint8_t* mIndices = nullptr;  // the rectangle's first index
    const uint32_t* mPalette = nullptr; // 256 words
    int64_t mStride = 0;                // pixels from one row to the next
};

// BlendColoured and BlendWhite over height rows of width pixels, the
// destination's rows destStride pixels apart.
void BlendColouredRows(uint32_t* dest, int64_t destStride, const SourceRows& source, int32_t width,
                       int32_t height, const Colour& colour);
void BlendWhiteRows(uint32_t* dest, int64_t destStride, const SourceRows& source, int32_t width, int32_t height,
                    bool overOpaque);

// Opaque white source over destination, split form: pixels of alpha 0 are
// skipped. With overOpaque (the destination is flagged opaque), destination
// pixels of alpha 255 take an opaque source pixel as it is and a translucent
// one with weight As and alpha 255; every other destination pixel is
// composited with A' and w from its own alpha.
void BlendWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool overOpaque);

// Copies count opaque source words where the destination is opaque; a
// destination holding any other pixel is composited as BlendWhite does.
void CopyOverOpaque(uint32_t* dest, const uint32_t* source, int32_t count);

// Adds each source pixel's colour to the destination's, saturating, the
// destination's alpha staying: scaled by (c x As) >> 8 when the source has
// translucent pixels, as it is otherwise.
void AddWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool translucent);

// Adds the words' colour channels to the destination's, saturating; the
// words' alpha bytes must be 0 (the destination's alpha stays).
void AddWords(uint32_t* dest, const uint32_t* addend, int32_t count);

// row[i] = palette[indices[i]] for count pixels.
void ExpandPalette(uint32_t* row, const uint8_t* indices, const uint32_t* palette, int32_t count);

// count copies of word, in whole aligned blocks where it can.
void FillWords(uint32_t* dest, int32_t count, uint32_t word);

// The colour (its alpha as, 1-254) over each pixel by the sum form.
void FillBlend(uint32_t* dest, int32_t count, uint32_t color, uint32_t as);

}

}
