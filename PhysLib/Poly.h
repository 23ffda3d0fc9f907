#pragma once
#include "PhysObj.h"

namespace Lark
{

class Line;

// A polygon of Line edges relative to a reference point, optionally closed
// (its inside then counts as solid) and turned by a rotation.
class Poly : public PhysObj
{
public:
    Poly();
    ~Poly() override;
    void Draw(Graphics* g) override;

    void Sync(DataSync& sync) override;
    void ApplyMover() override;
    void SetRotation(float radians) override;
    bool SweepCircle(const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal) override;
    Vec2 GetPosition() const override { return mPosition; }
    void SetPosition(const Vec2* position) override;
    float GetRotation() const override { return mRotation; }
    void SetMover(Mover* mover) override;

    void ClearPoints();
    void AddPoint(float x, float y);
    void Finish(bool close, bool recentre);
    void RebuildEdges();
    void MakeRect(float x, float y, float width, float height, bool recentre);
    void ShiftOrigin(float dx, float dy);
    bool TestCircle(float x, float y, Vec2* point, Vec2* normal, float radius);
    float DistanceToPoint(const Vec2& point) const;
    int IndexOfEdge(const Line* edge) const;

    bool IsConvex() const { return mConvex; }
    bool IsClosed() const { return mClosed; }
    const std::vector<Vec2>& GetPoints() const { return mPoints; }
    const std::vector<RefPtr<Line>>& GetEdges() const { return mEdges; }
    Line* GetLastHitEdge() const { return mLastHitEdge; }
    // For shapes that move a contact to another edge of theirs; edge must be
    // one of this polygon's edges, or null.
    void SetLastHitEdge(Line* edge) { mLastHitEdge = edge; }
    void SetPointOffset(const Vec2& offset) { mPointOffset = offset; }

protected:
    bool mSyncPoints = true;

private:
    const std::vector<Vec2>& PointsInUse() const;
    void Orient();
    bool TestInsideConvex(const Vec2& p, float r, Vec2* point, Vec2* normal);
    bool TestInsideConcave(const Vec2& p, float r, Vec2* point, Vec2* normal);
    bool ResolveTiedOverlaps(const Vec2* pos, const Vec2* vel, float radius, Vec2* point, Vec2* normal);

    Vec2 mPosition;
    float mRotation = 0.0f;  // radians
    bool mConvex = false;
    bool mClosed = false;
    Vec2 mPointOffset;
    std::vector<Vec2> mPoints;
    std::vector<Vec2> mTurnedPoints;
    float mLocalMinX = 0.0f;
    float mLocalMinY = 0.0f;
    float mLocalMaxX = 0.0f;
    float mLocalMaxY = 0.0f;
    std::vector<RefPtr<Line>> mEdges;
    Line* mLastHitEdge = nullptr;
};

}
