/*
 * Passes FillVariantBlock the base 54 and eighteen indices, with mapped-texel stages reading
 * direct nearest or bilinear texels.
 */
#include "raster/SoftwareTriangleVariants.h"

#include "raster/MappedTexelStages.h"

namespace Lark
{

void FillDirectTexel16Variants(SoftwareTriangleVariant* table)
{
    FillVariantBlock<54, MappedTexelVariants<NearestTexels, BilinearTexels>::Of>(
        table, std::make_index_sequence<18>{});
}

}
