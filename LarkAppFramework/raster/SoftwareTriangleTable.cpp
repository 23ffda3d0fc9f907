/*
 * Holds the span-filling variant table and dispatches to it: InitSoftwareTriangleTable has each
 * block store its entries and then sets a ready flag, and SelectSoftwareTriangleVariant turns five
 * selectors into an index and calls that entry.
 */
#include "raster/SoftwareTriangleTable.h"

#include "raster/SoftwareTriangleVariants.h"

#include <atomic>

namespace Lark
{

SoftwareTriangleVariant SoftwareTriangleTable[kSoftwareTriangleVariantCount] = {};

namespace
{
// Set only after every block is stored; the atomic store and load order those writes before any
// reader that sees true.
std::atomic<bool> sTableReady{false};
}

void InitSoftwareTriangleTable()
{
    FillUntexturedVariants(SoftwareTriangleTable);
    FillDirectTexel8888Variants(SoftwareTriangleTable);
    FillDirectTexelMapped32Variants(SoftwareTriangleTable);
    FillDirectTexel16Variants(SoftwareTriangleTable);
    FillPaletteTexel8888Variants(SoftwareTriangleTable);
    FillPaletteTexelMapped32Variants(SoftwareTriangleTable);
    FillPaletteTexel16Variants(SoftwareTriangleTable);
    sTableReady = true;
}

bool IsSoftwareTriangleTableReady()
{
    return sTableReady;
}

void SelectSoftwareTriangleVariant(int32_t textureKind, int32_t destFormat, int32_t colorMode,
                                   int32_t additive, int32_t texelMode, const FixedTriVertex* vertices,
                                   void* destBits, int32_t destPitch, const SoftwareTexture& texture,
                                   const RasterColor& color)
{
    // Wrapping arithmetic: selector values far out of range give some index
    // that the unsigned test refuses, never undefined behaviour.
    const uint32_t index = textureKind == TexNone
                               ? 6u * uint32_t(destFormat) + 2u * uint32_t(colorMode) + uint32_t(additive)
                               : 54u * uint32_t(textureKind) - 36u + 18u * uint32_t(destFormat) +
                                     6u * uint32_t(colorMode) + 3u * uint32_t(additive) + uint32_t(texelMode);
    // Same formula as SoftwareTriangleIndex: direct texels, Dest16, vertex colour, additive and
    // bilinear give 54 - 36 + 36 + 12 + 3 + 2 = 71.
    if (index >= uint32_t(kSoftwareTriangleVariantCount))
        return;
    const SoftwareTriangleVariant variant = SoftwareTriangleTable[index];
    // A null entry, as before InitSoftwareTriangleTable, draws nothing.
    if (variant != nullptr)
        variant(vertices, destBits, destPitch, texture, color);
}

}
