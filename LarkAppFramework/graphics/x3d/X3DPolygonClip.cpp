/*
 * Clips polygons of X3DVertex against axis-aligned bounds in screen or texture space, one
 * half-plane per ClipPolygonStage call. ClipPolygonToBox chains four stages, passing the polygon
 * back and forth between the caller's list and a scratch list.
 */
#include "graphics/x3d/X3DPolygonClip.h"

#include "graphics/x3d/X3DVertexList.h"

#include <cstdint>

namespace Lark
{

namespace
{

float Coordinate(const X3DVertex& v, X3DClipAxis axis)
{
    switch (axis)
    {
    case X3DCLIP_X:
        return v.x;
    case X3DCLIP_Y:
        return v.y;
    case X3DCLIP_U:
        return v.u;
    default:
        return v.v;
    }
}

uint32_t MixColour(uint32_t a, uint32_t b, float t)
{
    if (a == b)
        return a;
    // For a real crossing, t lies in 0-1, so h runs 0-256. The mask keeps it to nine bits.
    const uint32_t h = uint32_t(int32_t(t * 256.0f)) & 0x1FF;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t ca = (a >> shift) & 0xFF;
        const uint32_t cb = (b >> shift) & 0xFF;
        result |= (((ca * (256 - h) + cb * h) >> 8) & 0xFF) << shift;
    }
    return result;
}

X3DVertex Crossing(const X3DVertex& a, const X3DVertex& b, X3DClipAxis axis, float bound)
{
    const float ca = Coordinate(a, axis);
    // Crossing is only called when a and b lie on opposite sides of the bound, so their
    // coordinates differ and the divisor is never zero.
    const float t = (bound - ca) / (Coordinate(b, axis) - ca);
    X3DVertex v;
    v.x = a.x + (b.x - a.x) * t;
    v.y = a.y + (b.y - a.y) * t;
    v.z = a.z;
    v.u = a.u + (b.u - a.u) * t;
    v.v = a.v + (b.v - a.v) * t;
    v.mColor = MixColour(a.mColor, b.mColor, t);
    return v;
}

}

void ClipPolygonStage(const X3DVertexList& in, X3DVertexList& out, X3DClipAxis axis, float bound,
                      bool keepAbove)
{
    out.Clear();
    const int n = in.Size();
    // An empty input leaves out empty.
    if (n == 0)
        return;
    auto inside = [axis, bound, keepAbove](const X3DVertex& v)
    { return keepAbove ? Coordinate(v, axis) >= bound : Coordinate(v, axis) < bound; };
    // Starting from the last vertex closes the polygon, so the first edge runs back to vertex 0.
    const X3DVertex* a = &in[n - 1];
    bool aInside = inside(*a);
    for (int i = 0; i < n; ++i)
    {
        const X3DVertex& b = in[i];
        const bool bInside = inside(b);
        if (aInside != bInside)
            out.Add(Crossing(*a, b, axis, bound));
        if (bInside)
            out.Add(b);
        a = &b;
        aInside = bInside;
    }
}

void ClipPolygonToBox(X3DVertexList& poly, X3DClipAxis axisA, X3DClipAxis axisB, float minA, float minB,
                      float maxA, float maxB)
{
    // Each stage writes into the list the previous stage read from, so in and out always differ.
    X3DVertexList scratch;
    ClipPolygonStage(poly, scratch, axisA, minA, true);
    ClipPolygonStage(scratch, poly, axisB, minB, true);
    ClipPolygonStage(poly, scratch, axisA, maxA, false);
    ClipPolygonStage(scratch, poly, axisB, maxB, false);
}

}
