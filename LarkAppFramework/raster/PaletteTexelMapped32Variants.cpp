/*
 * Passes FillVariantBlock the base 90 and eighteen indices, with mapped-texel stages reading
 * palette nearest or bilinear texels.
 */
#include "raster/SoftwareTriangleVariants.h"

#include "raster/MappedTexelStages.h"

namespace Lark
{

void FillPaletteTexelMapped32Variants(SoftwareTriangleVariant* table)
{
    FillVariantBlock<90, MappedTexelVariants<PaletteNearestTexels, PaletteBilinearTexels>::Of>(
        table, std::make_index_sequence<18>{});
}

}
