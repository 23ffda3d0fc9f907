/*
 * Passes FillVariantBlock the base 36 and eighteen indices, with mapped-texel stages reading
 * direct nearest or bilinear texels.
 */
#include "raster/SoftwareTriangleVariants.h"

#include "raster/MappedTexelStages.h"

namespace Lark
{

void FillDirectTexelMapped32Variants(SoftwareTriangleVariant* table)
{
    FillVariantBlock<36, MappedTexelVariants<NearestTexels, BilinearTexels>::Of>(
        table, std::make_index_sequence<18>{});
}

}
