#pragma once

#include <cstdint>

namespace Lark
{

// One active edge of the polygon scan converters.
struct PolyEdge
{
    double x;            // x at the centre of the current scan line, in destination pixels
    double dx;           // change of x per scan line (inverse slope)
    int32_t vertexIndex; // the edge runs from this vertex to the next one (wrapping to 0)
    double crossC;       // the edge's line is y = x / dx + crossC (anti-aliased fill)
};

}
