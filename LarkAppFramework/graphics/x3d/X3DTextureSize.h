#pragma once

#include <cstdint>

namespace Lark
{

// The smallest power of two >= n; 1 for n <= 1.
int32_t NextPowerOfTwo(int32_t n);

// A power of two for n pixels that prefers smaller pieces when one power of
// two would waste much: 300 gives 256 (the remaining 44 fit a 64 piece),
// 1000 gives 1024, 129 gives 128.
int32_t FitPowerOfTwo(int32_t n);

// The texture size of a piece for w x h pixels, within the limits of
// X3DSettings.h. remainder: the piece holds the rest of a row or column
// (plain power of two, no fitting). powerOfTwo: the device needs powers of
// two. flags: the image's texture flags (X3DTEX_PIECES_64, X3DTEX_PLAIN_POW2).
void ComputeTexturePieceSize(int32_t* w, int32_t* h, bool remainder, bool powerOfTwo, uint32_t flags);

}
