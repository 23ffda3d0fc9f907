#pragma once

#include "raster/RasterTypes.h"

namespace Lark
{

// The software rasteriser's 126 span-filling variants, one per combination
// of texture kind, destination format, colour mode, blend and texel mode
// (SoftwareTriangleIndex gives the entry). Empty (null) until
// InitSoftwareTriangleTable fills it; written once on the main thread at
// start-up, only read afterwards. Tests may swap entries for their own.
extern SoftwareTriangleVariant SoftwareTriangleTable[kSoftwareTriangleVariantCount];

// Stores every variant at its index. The application's constructor calls it
// once, before anything is drawn; calling it again stores the same entries.
void InitSoftwareTriangleTable();

// True once InitSoftwareTriangleTable has run.
bool IsSoftwareTriangleTableReady();

// Calls the entry of the combination with the last five arguments; draws
// nothing when the index is outside 0..125 or the entry is empty.
void SelectSoftwareTriangleVariant(int32_t textureKind, int32_t destFormat, int32_t colorMode,
                                   int32_t additive, int32_t texelMode, const FixedTriVertex* vertices,
                                   void* destBits, int32_t destPitch, const SoftwareTexture& texture,
                                   const RasterColor& color);

}
