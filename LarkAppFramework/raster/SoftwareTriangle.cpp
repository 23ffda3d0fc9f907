/*
 * Draws a triangle strip with the software rasteriser. DrawSoftwareTriangle first turns the
 * drawing state into one TriangleState per call: the variant selectors, clip edges, texture
 * record, clamped colour and destination. It then passes each strip triangle to DrawStripTriangle,
 * which drops it if any coordinate is not finite. A triangle whose three corners lie inside the
 * clip edges goes on whole; any other is clipped against the four edges in turn and split into a
 * fan. Each resulting triangle is converted to 16.16 by ToFixed and sent through Select to the
 * variant table.
 */
#include "raster/SoftwareTriangle.h"

#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "raster/RasterTypes.h"
#include "raster/SoftwareTriangleTable.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

// Clip rectangles are kept within this many pixels from 0 on each axis, so
// every clipped position fits 16.16 fixed point.
constexpr int64_t kMaxRasterExtent = 32767;

// A clipped triangle has at most 3 + 4 vertices; room to spare.
constexpr int kMaxPolygon = 16;

// The order matters: DrawStripTriangle clips from kClipLeft to kClipBottom, using each value as
// the index into mEdge and its low bit to alternate between its two polygons.
enum ClipSide
{
    kClipLeft,
    kClipRight,
    kClipTop,
    kClipBottom,
};

// A convex polygon being clipped; each pass adds at most one vertex, so a triangle grows to at
// most 7 of the 16 slots.
struct ClipPolygon
{
    SoftwareTriVertex mVertex[kMaxPolygon];
    int mCount = 0;
};

// Everything a strip triangle needs, fixed once per call.
struct TriangleState
{
    // The five selectors for SelectSoftwareTriangleVariant; mTextureKind stays TexNone unless
    // PrepareTexture succeeds, and the untextured index then ignores mTexelMode.
    int32_t mTextureKind = TexNone;
    int32_t mDestFormat = Dest8888;
    int32_t mColorMode = ColorWhite;
    int32_t mAdditive = 0;
    int32_t mTexelMode = TexelOpaque;
    // ToFixed fills the fixed vertex's colour channels only when this is set; they stay zero
    // otherwise.
    bool mVertexColors = false;
    // Float copies of the texture size that turn fractional u, v into texels: u 0.5 on a 64-wide
    // texture is 32.0, 0x200000 in 16.16.
    float mTextureWidth = 0;
    float mTextureHeight = 0;
    SoftwareTexture mTexture{};
    RasterColor mColor{};
    // Clip edges indexed by ClipSide, each half a pixel before its row or column bound (see
    // ClipEdges).
    float mEdge[4] = {};
    void* mDestBits = nullptr;
    int32_t mDestPitch = 0;
};

float Coordinate(const SoftwareTriVertex& p, int side)
{
    return side == kClipLeft || side == kClipRight ? p.mX : p.mY;
}

// A vertex on the edge is inside.
bool Outside(const SoftwareTriVertex& p, int side, float edge)
{
    switch (side)
    {
    case kClipLeft:
        return p.mX < edge;
    case kClipRight:
        return p.mX > edge;
    case kClipTop:
        return p.mY < edge;
    default:
        return p.mY > edge;
    }
}

// Interpolates the 8-bit channel at bit position shift from the outside value towards the inside
// one, truncating and clamping to 0..255; 0 towards 255 at t 0.5 gives 127.
uint32_t CrossingChannel(uint32_t outside, uint32_t inside, int shift, float t)
{
    const int32_t o = int32_t((outside >> shift) & 0xFF);
    const int32_t i = int32_t((inside >> shift) & 0xFF);
    const float value = float(i - o) * t + float(o);
    const int32_t channel = value > 0.0f ? (value < 255.0f ? int32_t(value) : 255) : 0;
    return uint32_t(channel) << shift;
}

// The point where the edge crosses from o (outside) towards i (inside).
SoftwareTriVertex Crossing(const SoftwareTriVertex& o, const SoftwareTriVertex& i, int side, float edge)
{
    // Outside is strict, so the two coordinates differ and the denominator is not zero; edge -0.5
    // with o.mX -2 and i.mX 6 gives t = 1.5 / 8 = 0.1875.
    const float t = (edge - Coordinate(o, side)) / (Coordinate(i, side) - Coordinate(o, side));
    SoftwareTriVertex p;
    p.mX = o.mX + t * (i.mX - o.mX);
    p.mY = o.mY + t * (i.mY - o.mY);
    p.mU = o.mU + t * (i.mU - o.mU);
    p.mV = o.mV + t * (i.mV - o.mV);
    p.mColor = CrossingChannel(o.mColor, i.mColor, 24, t) | CrossingChannel(o.mColor, i.mColor, 16, t) |
               CrossingChannel(o.mColor, i.mColor, 8, t) | CrossingChannel(o.mColor, i.mColor, 0, t);
    return p;
}

// One Sutherland-Hodgman pass over the closed polygon.
void ClipPass(const ClipPolygon& in, ClipPolygon& out, int side, float edge)
{
    out.mCount = 0;
    for (int k = 0; k < in.mCount; ++k)
    {
        const SoftwareTriVertex& current = in.mVertex[k];
        const SoftwareTriVertex& next = in.mVertex[(k + 1) % in.mCount];
        const bool currentOut = Outside(current, side, edge);
        const bool nextOut = Outside(next, side, edge);
        if (!currentOut)
            out.mVertex[out.mCount++] = current;
        // An edge that changes side adds its crossing, always computed from the outside end, so
        // the shared edge gives the same point whichever way it is walked.
        if (currentOut != nextOut)
            out.mVertex[out.mCount++] =
                currentOut ? Crossing(current, next, side, edge) : Crossing(next, current, side, edge);
    }
}

bool IsFinite(const SoftwareTriVertex& p)
{
    return std::isfinite(p.mX) && std::isfinite(p.mY) && std::isfinite(p.mU) && std::isfinite(p.mV);
}

// Rounding can leave an interpolated coordinate a hair outside an edge
// (far more than a hair for huge inputs); the variants rely on every vertex
// lying within the clip edges. NaN-safe.
float ClampTo(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    if (!(value <= high))
        return high;
    return value;
}

// trunc(value), saturated to the 32-bit range instead of overflowing.
int32_t SaturatedFixed(float value)
{
    // The negated test sends NaN to INT32_MIN; 2^31 is exact as a float, so the upper test catches
    // every value too large for int32_t.
    if (!(value > -2147483648.0f))
        return INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(value);
}

FixedTriVertex ToFixed(const SoftwareTriVertex& p, const TriangleState& state)
{
    FixedTriVertex f{};
    // ClipEdges keeps the edges within -0.5..32766.5, so after the clamp the product stays inside
    // int32_t: 32766.5 x 65536 = 2147385344.
    f.mX = int32_t(ClampTo(p.mX, state.mEdge[kClipLeft], state.mEdge[kClipRight]) * 65536.0f);
    f.mY = int32_t(ClampTo(p.mY, state.mEdge[kClipTop], state.mEdge[kClipBottom]) * 65536.0f);
    if (state.mTextureKind != TexNone)
    {
        // Texture positions are only saturated, not clamped: coordinates outside 0..1 reach the
        // variants as texels beyond the texture's size.
        f.mU = SaturatedFixed((p.mU * state.mTextureWidth) * 65536.0f);
        f.mV = SaturatedFixed((p.mV * state.mTextureHeight) * 65536.0f);
    }
    if (state.mVertexColors)
    {
        // Each 8-bit channel becomes a whole number in 16.16: 0x80 becomes 0x800000.
        f.mA = int32_t((p.mColor >> 24) & 0xFF) << 16;
        f.mR = int32_t((p.mColor >> 16) & 0xFF) << 16;
        f.mG = int32_t((p.mColor >> 8) & 0xFF) << 16;
        f.mB = int32_t(p.mColor & 0xFF) << 16;
    }
    return f;
}

bool InsideClip(const SoftwareTriVertex& p, const TriangleState& state)
{
    return p.mX >= state.mEdge[kClipLeft] && p.mX <= state.mEdge[kClipRight] &&
           p.mY >= state.mEdge[kClipTop] && p.mY <= state.mEdge[kClipBottom];
}

void Select(const FixedTriVertex* triangle, const TriangleState& state)
{
    SelectSoftwareTriangleVariant(state.mTextureKind, state.mDestFormat, state.mColorMode, state.mAdditive,
                                  state.mTexelMode, triangle, state.mDestBits, state.mDestPitch,
                                  state.mTexture, state.mColor);
}

void DrawStripTriangle(const SoftwareTriVertex& a, const SoftwareTriVertex& b, const SoftwareTriVertex& c,
                       const TriangleState& state)
{
    // Dropping non-finite corners keeps NaN and infinity out of the clip interpolation and the
    // fixed-point conversion.
    if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c))
        return;
    if (InsideClip(a, state) && InsideClip(b, state) && InsideClip(c, state))
    {
        // Clipping would hand the triangle back unchanged.
        const FixedTriVertex triangle[3] = {ToFixed(a, state), ToFixed(b, state), ToFixed(c, state)};
        Select(triangle, state);
        return;
    }
    // The two polygons alternate as source and result; after the four passes the result is back in
    // polygons[0].
    ClipPolygon polygons[2];
    polygons[0].mVertex[0] = a;
    polygons[0].mVertex[1] = b;
    polygons[0].mVertex[2] = c;
    polygons[0].mCount = 3;
    for (int side = kClipLeft; side <= kClipBottom; ++side)
    {
        ClipPass(polygons[side & 1], polygons[(side + 1) & 1], side, state.mEdge[side]);
        // Fewer than three vertices cannot form a triangle, so the remaining passes are skipped.
        if (polygons[(side + 1) & 1].mCount < 3)
            return;
    }
    const ClipPolygon& clipped = polygons[0];
    FixedTriVertex fixed[kMaxPolygon];
    for (int k = 0; k < clipped.mCount; ++k)
        fixed[k] = ToFixed(clipped.mVertex[k], state);
    // Fans the convex result from its first vertex: n vertices give n - 2 triangles, so 5 give
    // (0,1,2), (0,2,3), (0,3,4).
    for (int k = 1; k + 1 < clipped.mCount; ++k)
    {
        const FixedTriVertex triangle[3] = {fixed[0], fixed[k], fixed[k + 1]};
        Select(triangle, state);
    }
}

int32_t BitLength(int32_t value)
{
    int32_t bits = 0;
    // Counts bits of the unsigned value, so the loop ends for any input; 256 gives 9.
    for (uint32_t v = uint32_t(value); v != 0; v >>= 1)
        ++bits;
    return bits;
}

// Fills the texture record and kind; false for a texture without texels.
bool PrepareTexture(MemoryImage* texture, TriangleState& state)
{
    const int32_t width = texture->GetPixelWidth();
    const int32_t height = texture->GetPixelHeight();
    if (width <= 0 || height <= 0)
        return false;
    SoftwareTexture& record = state.mTexture;
    // Palette texels need both the index bytes and the palette; with either missing, the texture
    // is read as 32-bit texels.
    if (texture->mColorIndices && texture->mPalette)
    {
        state.mTextureKind = TexPalette;
        record.mBits = texture->mColorIndices.get();
        record.mPalette = texture->mPalette.get();
    }
    else
    {
        state.mTextureKind = TexDirect;
        record.mBits = texture->GetBits();
    }
    if (record.mBits == nullptr)
        return false;
    // 17 - BitLength(width) equals the record's 16 - floor(log2 width): width 256 has 9 bits,
    // giving 8.
    record.mShift = 17 - BitLength(width);
    // The shift is done unsigned to avoid signed overflow; for width 64 the last texel's start,
    // 63.0, is 0x3F0000.
    record.mMaxU = int32_t(uint32_t(width) << 16) - 0x10000;
    record.mMaxV = int32_t(uint32_t(height) << 16) - 0x10000;
    record.mWidth = width;
    record.mTexelCount = width * height;
    record.mHeight = height;
    state.mTextureWidth = float(width);
    state.mTextureHeight = float(height);
    return true;
}

int32_t ClampChannel(int32_t value)
{
    return std::clamp(value, 0, 255);
}

// The clip rectangle's edges, kept inside the destination's rows (no row
// above 0, no column left of 0 or past the pitch) and the fixed-point range.
bool ClipEdges(const Rect& clip, int32_t destPitch, int32_t destFormat, float* edge)
{
    // The row width in pixels comes from the pitch (2 bytes a pixel for Dest16, else 4), and the
    // right edge is capped by it.
    const int64_t rowPixels = int64_t(destPitch) / (destFormat == Dest16 ? 2 : 4);
    const int64_t left = std::max<int64_t>(clip.mX, 0);
    const int64_t top = std::max<int64_t>(clip.mY, 0);
    const int64_t right = std::min({int64_t(clip.mX) + clip.mWidth, rowPixels, kMaxRasterExtent});
    const int64_t bottom = std::min(int64_t(clip.mY) + clip.mHeight, kMaxRasterExtent);
    // An empty clip, or one lying wholly left of or above 0, draws nothing.
    if (right <= left || bottom <= top)
        return false;
    // Whole-valued sample points fall between the edges: a clip at x 10, width 20 gives edges 9.5
    // and 29.5, enclosing columns 10..29.
    edge[kClipLeft] = float(left) - 0.5f;
    edge[kClipTop] = float(top) - 0.5f;
    edge[kClipRight] = float(right) - 0.5f;
    edge[kClipBottom] = float(bottom) - 0.5f;
    return true;
}

}

void DrawSoftwareTriangle(const SoftwareTriVertex* vertices, int32_t count, MemoryImage* texture,
                          const Color& color, int32_t drawMode, const Rect& clip, void* destBits,
                          int32_t destPitch, uint32_t pixelFormat, bool linearBlend, bool vertexColors)
{
    TriangleState state;
    if (texture != nullptr)
    {
        // Refreshes the flags that choose between opaque and alpha-tested texels; bilinear
        // sampling takes precedence over both.
        texture->UpdateAlphaFlags();
        if (linearBlend)
            state.mTexelMode = TexelLinear;
        else if (texture->mHasTranslucentPixels || texture->mHasTransparentPixels)
            state.mTexelMode = TexelAlpha;
    }
    state.mAdditive = drawMode == 1 ? 1 : 0;
    state.mDestFormat = pixelFormat == kPixelFormat8888  ? Dest8888
                        : pixelFormat == kPixelFormat888 ? DestMapped32
                                                         : Dest16;
    state.mVertexColors = vertexColors;
    // Opaque white modulates nothing, so it selects the ColorWhite variants; vertex colours win
    // over both.
    state.mColorMode = vertexColors                                 ? ColorVertex
                       : color.NotEquals(Color(255, 255, 255, 255)) ? ColorConstant
                                                                    : ColorWhite;
    if (count < 3 || vertices == nullptr || destBits == nullptr || destPitch < 0)
        return;
    if (!ClipEdges(clip, destPitch, state.mDestFormat, state.mEdge))
        return;
    if (texture != nullptr && !PrepareTexture(texture, state))
        return;
    // Channels are clamped to 0..255, the range RasterColor promises the variants.
    state.mColor = {ClampChannel(color.mAlpha), ClampChannel(color.mRed), ClampChannel(color.mGreen),
                    ClampChannel(color.mBlue)};
    state.mDestBits = destBits;
    state.mDestPitch = destPitch;

    // Odd triangles swap their last two vertices to keep the strip's winding: 4 vertices give
    // (P0,P1,P2) and (P1,P3,P2).
    for (int32_t k = 0; k + 2 < count; ++k)
    {
        if (k % 2 == 0)
            DrawStripTriangle(vertices[k], vertices[k + 1], vertices[k + 2], state);
        else
            DrawStripTriangle(vertices[k], vertices[k + 2], vertices[k + 1], state);
    }
}

}
