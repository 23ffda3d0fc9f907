/*
 * Declares the segment shape. Besides its two ends, a Line caches a unit normal, a steep flag and,
 * for edges moved as a whole, its box offsets from the first end. Set and SetEdge keep all of
 * these in step. MoveEdge and SetPosition move the ends without touching the normal, which a pure
 * translation leaves valid.
 */
#pragma once
#include "PhysObj.h"

namespace Lark
{

// A segment; also the edge of a polygon.
class Line : public PhysObj
{
public:
    Line();
    Line(float x0, float y0, float x1, float y1);

    void Sync(DataSync& sync) override;
    void Draw(Graphics* g) override;
    bool SweepCircle(const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal) override;
    // The first end serves as the position.
    Vec2 GetPosition() const override { return mStart; }
    void SetPosition(const Vec2* position) override;
    Vec2 GetCenter() const override;

    void Set(float x0, float y0, float x1, float y1);
    // As Set, and keeps the box relative to the start for MoveEdge.
    void SetEdge(float x0, float y0, float x1, float y1);
    // Translation only: the normal and steep flag stay.
    void MoveEdge(float x0, float y0, float x1, float y1);

    float SignedDistance(const Vec2& point) const;
    bool InRange(const Vec2& point) const;
    float DistanceToPoint(const Vec2& point) const;

    Vec2 GetStart() const { return mStart; }
    Vec2 GetEnd() const { return mEnd; }
    Vec2 GetNormal() const { return mNormal; }

private:
    void UpdateShape();
    void UpdateBounds();
    bool SweepFace(const Vec2& p, const Vec2& v, float r, float* toi, Vec2* point, Vec2* normal) const;
    bool ResolveOverlap(const Vec2& p, const Vec2& n, float d, float r, float* toi, Vec2* point, Vec2* normal) const;
    bool ResolveEndOverlap(const Vec2& p, const Vec2& n, float pen, float r, const Vec2& from, const Vec2& dir, Vec2* point, Vec2* normal) const;
    bool SweepCorner(const Vec2& p, const Vec2& v, float r, const Vec2& c, float* toi, Vec2* point, Vec2* normal) const;
    bool InRangeAlong(float x, float y) const;

    Vec2 mStart;
    Vec2 mEnd;
    // The unit left normal, (-dy, dx) scaled to length 1; it is zero for a zero-length segment.
    Vec2 mNormal;
    // The box corners minus the first end, set by SetEdge and read by MoveEdge.
    float mRelMinX = 0.0f;
    float mRelMinY = 0.0f;
    float mRelMaxX = 0.0f;
    float mRelMaxY = 0.0f;
    // True when the segment rises more than it runs.
    bool mSteep = false;
};

}
