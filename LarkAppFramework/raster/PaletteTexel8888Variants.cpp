/*
 * Passes FillVariantBlock the base 72 and eighteen indices, with 8888 stages reading palette
 * nearest or bilinear texels.
 */
#include "raster/SoftwareTriangleVariants.h"

#include "raster/Texel8888Stages.h"

namespace Lark
{

void FillPaletteTexel8888Variants(SoftwareTriangleVariant* table)
{
    FillVariantBlock<72, Texel8888Variants<PaletteNearestTexels, PaletteBilinearTexels>::Of>(
        table, std::make_index_sequence<18>{});
}

}
