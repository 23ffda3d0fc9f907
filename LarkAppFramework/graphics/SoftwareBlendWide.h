#pragma once

// The widest row loops of the software blits, eight pixels at a time with
// AVX2 or sixteen with AVX-512 on processors that have them (chosen at run
// time; the program itself targets plain x86-64). Each works from the start
// of its row and returns how many pixels it did (CopyOverOpaque stops at
// the first block it does not handle), and the caller's loops go on from
// there. Results are the same words as the callers' own loops give.

#include "graphics/SoftwareBlendRows.h"

#include <cstdint>

namespace Lark
{

namespace SoftwareBlendWide
{

// Rows shorter than this (a glyph's) are left to the callers' loops: the
// wide loops' first and last blocks would cost more than they save.
constexpr int32_t kShortestRow = 32;

// How wide the row loops run: not at all (the callers' own loops), eight
// pixels a register (AVX2), or sixteen (AVX-512, whose masked loads and
// stores also take a row's first and last pixels in one block each).
enum class Width
{
    kNarrow,
    kAvx2,
    kAvx512,
};

// The widest loops this processor has.
Width Widest();
// The loops in use: the widest, unless a test chose others.
Width CurrentWidth();
// Chooses the loops (no wider than Widest()), so that tests can check each
// set; returns the previous choice.
Width SetWidth(Width width);
// True when any of the wide loops run.
bool Enabled();

// Opaque source words copied over opaque destination pixels; stops at a
// block with a destination pixel that is not opaque.
int32_t CopyOverOpaque(uint32_t* dest, const uint32_t* source, int32_t count);

// Opaque white source over destination, the words BlendWhite of the row
// functions gives (overOpaque: the destination is flagged opaque): the
// whole row, or nothing for rows under 32 pixels.
int32_t BlendWhite(uint32_t* dest, const uint32_t* source, int32_t count, bool overOpaque);

// BlendWhite over height rows of width pixels, the rows destStride and
// sourceStride words apart; false, and nothing drawn, when the wide loops
// are off or the rows are under 32 pixels.
bool BlendWhiteRows(uint32_t* dest, int64_t destStride, const uint32_t* source, int64_t sourceStride, int32_t width,
                    int32_t height, bool overOpaque);

// BlendWhiteRows of the row functions for rows of any width and either
// kind of source, sixteen pixels a block (palette colours gathered); false,
// and nothing drawn, unless the AVX-512 loops are in use.
bool BlendWhiteRows(uint32_t* dest, int64_t destStride, const SoftwareBlendRows::SourceRows& source, int32_t width,
                    int32_t height, bool overOpaque);

// BlendColouredRows of the row functions, sixteen pixels a block: every
// row of a glyph's width in one masked block, palette colours gathered
// sixteen at a time. False, and nothing drawn, unless the AVX-512 loops
// are in use.
bool BlendColouredRows(uint32_t* dest, int64_t destStride, const SoftwareBlendRows::SourceRows& source,
                       int32_t width, int32_t height, const SoftwareBlend::Colour& colour);

}

}
