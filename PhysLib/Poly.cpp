/*
 * Builds polygon collision shapes as a chain of Line edges, each placed at mPosition plus a local
 * point that is turned by mRotation when that is nonzero. Points are gathered with ClearPoints,
 * AddPoint and Finish (or MakeRect). RebuildEdges then turns them, resizes or reshapes the edge
 * list and recomputes the local box, ending in SetPosition, which moves every edge and the world
 * box. A closed polygon counts its inside as solid: SweepCircle first tests whether the circle's
 * centre is inside, with the convex or the crossing test that Orient chose, before sweeping each
 * edge.
 */
#include "Poly.h"
#include "PhysDraw.h"
#include "Line.h"
#include "Mover.h"
#include "PhysSync.h"
#include "core/OakException.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

// Turns p about the origin; Turn((1,0), pi/2) gives (0,-1), which is upward on the y-down field.
Vec2 Turn(const Vec2& p, float a)
{
    float c = std::cos(a);
    float s = std::sin(a);
    return Vec2(p.x * c + p.y * s, -p.x * s + p.y * c);
}

}

Poly::Poly() : PhysObj(kShapePoly)
{
}

Poly::~Poly() = default;

const std::vector<Vec2>& Poly::PointsInUse() const
{
    // The turned copy is read only while a rotation is set, so at rotation 0 mTurnedPoints may
    // hold an older shape.
    return mRotation != 0.0f ? mTurnedPoints : mPoints;
}

void Poly::Sync(DataSync& sync)
{
    PhysObj::Sync(sync);
    // A read starts from no rotation, so a stream whose rotation flag is off leaves the polygon
    // unturned.
    if (sync.IsReading())
        mRotation = 0.0f;
    // Derived shapes can clear mSyncPoints to keep their points out of the stream; no edges are
    // rebuilt here for them.
    if (mSyncPoints)
    {
        std::vector<std::pair<float, float>> points;
        for (const Vec2& p : mPoints)
            points.emplace_back(p.x, p.y);
        sync.SyncPointVector(points);
        if (sync.IsReading())
        {
            mPoints.clear();
            for (const auto& p : points)
            {
                if (!std::isfinite(p.first) || !std::isfinite(p.second))
                    ThrowOakException("PhysLib: polygon point is not a finite number");
                mPoints.emplace_back(p.first, p.second);
            }
        }
    }
    SyncFiniteFloat(sync, mPosition.x, "polygon position");
    SyncFiniteFloat(sync, mPosition.y, "polygon position");
    // The flag lets an unturned polygon store no rotation float; AlignToByte after the three bools
    // puts the next field on a byte boundary.
    bool hasRotation = mRotation != 0.0f;
    sync.SyncBool(mClosed);
    sync.SyncBool(mConvex);
    sync.SyncBool(hasRotation);
    sync.AlignToByte();
    if (hasRotation)
        SyncFiniteFloat(sync, mRotation, "polygon rotation");
    // Edges are rebuilt only when this object read its own points.
    if (sync.IsReading() && mSyncPoints)
        RebuildEdges();
}

void Poly::ApplyMover()
{
    Mover* mover = GetMover();
    if (mover == nullptr)
        return;
    // Both branches end in SetPosition with the mover's position, since SetRotation rebuilds and
    // then re-places the edges at mPosition.
    mPosition = mover->GetPosition();
    if (mover->HasRotation())
        SetRotation(mover->GetRotation());
    else
        SetPosition(&mPosition);
}

void Poly::SetMover(Mover* mover)
{
    PhysObj::SetMover(mover);
    // A turning mover's rotation is taken at once, so the edges are turned before the first
    // ApplyMover.
    if (mover != nullptr && mover->HasRotation())
        SetRotation(mover->GetRotation());
}

void Poly::SetRotation(float radians)
{
    mRotation = radians;
    RebuildEdges();
}

void Poly::ClearPoints()
{
    mPoints.clear();
    mTurnedPoints.clear();
    mEdges.clear();
    mLastHitEdge = nullptr;
    // The offset is reset too, so later points are taken as given until SetPointOffset is called
    // again.
    mPointOffset = Vec2();
}

void Poly::AddPoint(float x, float y)
{
    mPoints.emplace_back(x + mPointOffset.x, y + mPointOffset.y);
}

void Poly::Finish(bool close, bool recentre)
{
    // Without points there is no average to centre on.
    if (recentre && !mPoints.empty())
    {
        Vec2 sum;
        for (const Vec2& p : mPoints)
            sum = sum + p;
        Vec2 average = sum * (1.0f / static_cast<float>(mPoints.size()));
        mPosition = average;
        for (Vec2& p : mPoints)
            p = p - average;
    }
    if (close)
    {
        // The first point is appended unless the chain already ends on it, so n corners give n+1
        // points and n edges.
        if (!mPoints.empty() && (mPoints.front().x != mPoints.back().x || mPoints.front().y != mPoints.back().y))
            mPoints.push_back(mPoints.front());
        Orient();
        mClosed = true;
    }
    RebuildEdges();
}

// Counts the turn at each of points 1 to n-2: +1 for a positive cross product of the next and
// previous sides, -1 otherwise, including a straight run. A negative total reverses the points;
// the shape is convex only when all n-2 turns agree. Example: the closed MakeRect rectangle has 5
// points, and each of its 3 turns gives 40 > 0, so the sum is 3 and mConvex is true. Fewer than 3
// points leave mConvex unchanged.
void Poly::Orient()
{
    int n = static_cast<int>(mPoints.size());
    if (n < 3)
        return;
    int sum = 0;
    for (int i = 1; i <= n - 2; ++i)
    {
        Vec2 d = mPoints[i] - mPoints[i - 1];
        Vec2 e = mPoints[i + 1] - mPoints[i];
        sum += e.x * d.y - e.y * d.x > 0.0f ? 1 : -1;
    }
    if (sum < 0)
    {
        std::reverse(mPoints.begin(), mPoints.end());
        sum = -sum;
    }
    mConvex = sum == n - 2;
}

void Poly::RebuildEdges()
{
    if (mRotation != 0.0f)
    {
        mTurnedPoints.clear();
        for (const Vec2& p : mPoints)
            mTurnedPoints.push_back(Turn(p, mRotation));
    }
    const std::vector<Vec2>& pts = PointsInUse();
    // n points give n-1 edges; zero or one point gives none.
    size_t m = pts.empty() ? 0 : pts.size() - 1;
    // Lines are recreated only when the count changes, and mLastHitEdge is dropped then because it
    // pointed into the old list; otherwise the existing Lines are reshaped in place.
    if (mEdges.size() != m)
    {
        mEdges.clear();
        mLastHitEdge = nullptr;
        for (size_t i = 0; pts.size() >= 2 && i < m; ++i)
            mEdges.emplace_back(new Line());
    }
    for (size_t i = 0; i < mEdges.size(); ++i)
        mEdges[i]->SetEdge(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    // The box starts at plus and minus 1000000 so that any point replaces it; with no points it
    // stays inverted.
    mLocalMinX = mLocalMinY = 1000000.0f;
    mLocalMaxX = mLocalMaxY = -1000000.0f;
    for (const Vec2& p : pts)
    {
        mLocalMinX = std::min(mLocalMinX, p.x);
        mLocalMinY = std::min(mLocalMinY, p.y);
        mLocalMaxX = std::max(mLocalMaxX, p.x);
        mLocalMaxY = std::max(mLocalMaxY, p.y);
    }
    // Places the new shape at the current position and recomputes the world box.
    Vec2 pos = mPosition;
    SetPosition(&pos);
}

void Poly::SetPosition(const Vec2* position)
{
    mPosition = *position;
    const std::vector<Vec2>& pts = PointsInUse();
    // With no points, or edges not yet matching the points, only mPosition changes: the edges and
    // box are left as they were.
    if (pts.empty() || mEdges.size() != pts.size() - 1)
        return;
    for (size_t i = 1; i < pts.size(); ++i)
    {
        Vec2 a = mPosition + pts[i - 1];
        Vec2 b = mPosition + pts[i];
        mEdges[i - 1]->MoveEdge(a.x, a.y, b.x, b.y);
    }
    // The world box is the local box offset by the position: position (5,2) with local x from -5
    // to 5 gives mMinX 0 and mMaxX 10.
    mMinX = mPosition.x + mLocalMinX;
    mMaxX = mPosition.x + mLocalMaxX;
    mMinY = mPosition.y + mLocalMinY;
    mMaxY = mPosition.y + mLocalMaxY;
}

void Poly::MakeRect(float x, float y, float width, float height, bool recentre)
{
    ClearPoints();
    // These corners, in this order, give three positive turns in Orient, so the rectangle is
    // convex and is not reversed.
    AddPoint(x + width, y);
    AddPoint(x, y);
    AddPoint(x, y + height);
    AddPoint(x + width, y + height);
    Finish(true, recentre);
}

void Poly::ShiftOrigin(float dx, float dy)
{
    // While unturned, the edges stay in place in the world: shifting by (1,0) turns local point
    // (5,-2) into (4,-2) and position (5,2) into (6,2).
    for (Vec2& p : mPoints)
        p = p - Vec2(dx, dy);
    mPosition = mPosition + Vec2(dx, dy);
    RebuildEdges();
}

// The centre is inside only when it is behind every edge; being on or in front of any edge returns
// false at once. The least negative edge gives the normal, and point is p pushed along it by r -
// s: s = -3 with r = 10 moves it 13.
bool Poly::TestInsideConvex(const Vec2& p, float r, Vec2* point, Vec2* normal)
{
    Line* best = nullptr;
    float bestS = 0.0f;
    for (const RefPtr<Line>& e : mEdges)
    {
        float s = e->SignedDistance(p);
        if (s >= 0.0f)
            return false;
        if (best == nullptr || s > bestS)
        {
            best = e.Get();
            bestS = s;
        }
    }
    if (best == nullptr)
        return false;
    *point = p + best->GetNormal() * (r - bestS);
    *normal = best->GetNormal();
    mLastHitEdge = best;
    return true;
}

// Casts a ray toward +x: an odd number of crossings means inside. The half-open y test counts a
// corner shared by two edges once and skips horizontal edges, so b.y - a.y is never 0 in the
// division. The normal comes from the nearest edge that the centre is behind and within range of.
bool Poly::TestInsideConcave(const Vec2& p, float r, Vec2* point, Vec2* normal)
{
    if (mEdges.empty())
        return false;
    int crossings = 0;
    Line* best = nullptr;
    float bestS = -10000000.0f;
    for (const RefPtr<Line>& e : mEdges)
    {
        Vec2 a = e->GetStart();
        Vec2 b = e->GetEnd();
        if ((a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y))
        {
            if ((p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x > p.x)
                ++crossings;
        }
        float s = e->SignedDistance(p);
        if (s < 0.0f && s > bestS && e->InRange(p))
        {
            best = e.Get();
            bestS = s;
        }
    }
    if (crossings % 2 == 0 || best == nullptr)
        return false;
    *point = p + best->GetNormal() * (r - bestS);
    *normal = best->GetNormal();
    mLastHitEdge = best;
    return true;
}

bool Poly::SweepCircle(const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal)
{
    mLastHitEdge = nullptr;
    if (mClosed)
    {
        // A centre already inside a closed polygon reports contact at time 0, and no edge is
        // swept.
        bool inside = mConvex ? TestInsideConvex(*pos, radius, point, normal) : TestInsideConcave(*pos, radius, point, normal);
        if (inside)
        {
            *toi = 0.0f;
            return true;
        }
    }
    bool hit = false;
    int zeroHits = 0;
    // Every edge sweeps with the same toi, which each hit narrows. After the loop, point, normal
    // and mLastHitEdge come from the last edge that reported a hit.
    for (const RefPtr<Line>& e : mEdges)
    {
        if (!e->SweepCircle(pos, vel, radius, toi, point, normal))
            continue;
        hit = true;
        mLastHitEdge = e.Get();
        if (*toi == 0.0f)
            ++zeroHits;
    }
    // Several edges hit at time 0 mean the circle overlaps them at the start; only objects of
    // version 3 or later pick among them.
    if (zeroHits > 1 && GetObjVersion() >= 3)
        ResolveTiedOverlaps(pos, vel, radius, point, normal);
    return hit;
}

bool Poly::ResolveTiedOverlaps(const Vec2* pos, const Vec2* vel, float radius, Vec2* point, Vec2* normal)
{
    // Of several edges overlapping at the start, the one the centre is
    // nearest in front of decides.
    Line* best = nullptr;
    float bestS = 10000000.0f;
    Vec2 bestPoint, bestNormal;
    // Each edge is swept again from t = 0, so only edges hit at once can qualify; of those, the
    // nearest one whose front the centre is on or in front of wins.
    for (const RefPtr<Line>& e : mEdges)
    {
        float t = 0.0f;
        Vec2 p, n;
        if (!e->SweepCircle(pos, vel, radius, &t, &p, &n))
            continue;
        float s = e->SignedDistance(*pos);
        if (s >= 0.0f && s < bestS)
        {
            best = e.Get();
            bestS = s;
            bestPoint = p;
            bestNormal = n;
        }
    }
    // When the winner is already the chosen edge, or no edge qualifies, the outputs are left as
    // the sweep set them.
    if (best == nullptr || best == mLastHitEdge)
        return false;
    mLastHitEdge = best;
    *point = bestPoint;
    *normal = bestNormal;
    return true;
}

bool Poly::TestCircle(float x, float y, Vec2* point, Vec2* normal, float radius)
{
    // A static overlap test: box rejection first, then each edge swept with zero velocity, where
    // the first edge touching now wins, then the inside test chosen by mConvex.
    if (x + radius < mMinX || x - radius > mMaxX || y + radius < mMinY || y - radius > mMaxY)
        return false;
    Vec2 p(x, y), v;
    for (const RefPtr<Line>& e : mEdges)
    {
        float t = 0.0f;
        if (e->SweepCircle(&p, &v, radius, &t, point, normal))
            return true;
    }
    return mConvex ? TestInsideConvex(p, radius, point, normal) : TestInsideConcave(p, radius, point, normal);
}

float Poly::DistanceToPoint(const Vec2& point) const
{
    // Gives 1000000 when there are no edges.
    float best = 1000000.0f;
    for (const RefPtr<Line>& e : mEdges)
        best = std::min(best, e->DistanceToPoint(point));
    return best;
}

int Poly::IndexOfEdge(const Line* edge) const
{
    for (size_t i = 0; i < mEdges.size(); ++i)
    {
        if (mEdges[i].Get() == edge)
            return static_cast<int>(i);
    }
    return -1;
}

void Poly::Draw(Graphics* g)
{
    // Hidden objects are drawn only while gShowHiddenObjects is set.
    if (!IsVisible() && !gShowHiddenObjects)
        return;
    for (const RefPtr<Line>& edge : mEdges)
        edge->Draw(g);
}

}
