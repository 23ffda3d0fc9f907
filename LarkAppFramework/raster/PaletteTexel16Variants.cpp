/*
 * Passes FillVariantBlock the base 108 and eighteen indices, with mapped-texel stages reading
 * palette nearest or bilinear texels.
 */
#include "raster/SoftwareTriangleVariants.h"

#include "raster/MappedTexelStages.h"

namespace Lark
{

void FillPaletteTexel16Variants(SoftwareTriangleVariant* table)
{
    FillVariantBlock<108, MappedTexelVariants<PaletteNearestTexels, PaletteBilinearTexels>::Of>(
        table, std::make_index_sequence<18>{});
}

}
