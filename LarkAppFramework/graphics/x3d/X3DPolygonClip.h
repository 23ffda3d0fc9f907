#pragma once

namespace Lark
{

class X3DVertexList;

// Sutherland-Hodgman clipping of a polygon of X3DVertex, one bound at a
// time. Along each edge from a to b (the first edge runs from the last
// vertex to the first) a crossing of the bound gives the point at
// t = (bound - a) / (b - a) of the tested coordinate: x, y, u and v are
// interpolated, z comes from a, and the colour is a's when a and b agree,
// else mixed per channel with h = trunc(t x 256): (a (256 - h) + b h) >> 8.
// An edge from inside to inside keeps b; inside to outside gives the
// crossing; outside to inside the crossing and b; outside to outside
// nothing.

// The coordinate a stage tests.
enum X3DClipAxis
{
    X3DCLIP_X,
    X3DCLIP_Y,
    X3DCLIP_U,
    X3DCLIP_V
};

// One stage: keeps the part where the coordinate is >= bound (keepAbove) or
// < bound (otherwise). out is rewritten; in and out must differ.
void ClipPolygonStage(const X3DVertexList& in, X3DVertexList& out, X3DClipAxis axis, float bound,
                      bool keepAbove);

// The four stages x >= minA, y >= minB, x < maxA, y < maxB on the axes given
// (x and y, or u and v), in that order. The result is left in poly.
void ClipPolygonToBox(X3DVertexList& poly, X3DClipAxis axisA, X3DClipAxis axisB, float minA, float minB,
                      float maxA, float maxB);

}
