#pragma once

#include "raster/RasterTypes.h"

#include <cstddef>
#include <utility>

// Each block of the variant table is compiled in its own file; these store
// a block's instantiations at their indexes.
namespace Lark
{

// Entries 0..17: untextured, every destination format.
void FillUntexturedVariants(SoftwareTriangleVariant* table);
// Entries 18..35: 32-bit texels onto 0xAARRGGBB destinations.
void FillDirectTexel8888Variants(SoftwareTriangleVariant* table);
// Entries 36..53: 32-bit texels onto 32-bit destinations in the display's layout.
void FillDirectTexelMapped32Variants(SoftwareTriangleVariant* table);
// Entries 54..71: 32-bit texels onto 16-bit destinations in the display's layout.
void FillDirectTexel16Variants(SoftwareTriangleVariant* table);
// Entries 72..89: palette texels onto 0xAARRGGBB destinations.
void FillPaletteTexel8888Variants(SoftwareTriangleVariant* table);
// Entries 90..107: palette texels onto 32-bit destinations in the display's layout.
void FillPaletteTexelMapped32Variants(SoftwareTriangleVariant* table);
// Entries 108..125: palette texels onto 16-bit destinations in the display's layout.
void FillPaletteTexel16Variants(SoftwareTriangleVariant* table);

// Stores Variant<index>() at table[first + i] for i in 0..count - 1.
template <int kFirst, template <int> class VariantOf, size_t... I>
void FillVariantBlock(SoftwareTriangleVariant* table, std::index_sequence<I...>)
{
    ((table[kFirst + int(I)] = VariantOf<kFirst + int(I)>::Get()), ...);
}

}
