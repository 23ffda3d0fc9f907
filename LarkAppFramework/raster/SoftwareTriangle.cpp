#include "raster/SoftwareTriangle.h"

namespace Lark
{

// Placeholder until the rasteriser's span-filling variants are in: the
// callers are wired, nothing is filled yet.
void DrawSoftwareTriangle(const SoftwareVertex*, int, MemoryImage*, const Color&, int, const Rect&, uint32_t*, int,
                          uint32_t, bool, bool)
{
}

}
