/*
 * Passes FillVariantBlock the base 18 and eighteen indices, with 8888 stages reading direct
 * nearest or bilinear texels.
 */
#include "raster/SoftwareTriangleVariants.h"

#include "raster/Texel8888Stages.h"

namespace Lark
{

void FillDirectTexel8888Variants(SoftwareTriangleVariant* table)
{
    FillVariantBlock<18, Texel8888Variants<NearestTexels, BilinearTexels>::Of>(
        table, std::make_index_sequence<18>{});
}

}
