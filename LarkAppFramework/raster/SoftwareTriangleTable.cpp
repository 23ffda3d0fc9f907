#include "raster/SoftwareTriangleTable.h"

#include <atomic>

namespace Lark
{

namespace
{
std::atomic<bool> sTableReady{false};
}

void InitSoftwareTriangleTable()
{
    // The span-filling variants register in this table as the rasteriser
    // gains them; today every triangle goes through DrawSoftwareTriangle.
    sTableReady = true;
}

bool IsSoftwareTriangleTableReady()
{
    return sTableReady;
}

}
