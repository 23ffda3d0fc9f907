/*
 * Models a line segment against moving circles. The segment keeps its two ends, a unit normal and
 * a steep flag derived from them, and an axis-aligned box. SweepCircle tries the face and then
 * each end, and all three tests share the toi limit, so a later test wins only with an earlier
 * time and the final point and normal belong to the first contact. A circle that already overlaps
 * the face or an end is pushed out and reported at time 0. Set and Sync rebuild the derived shape,
 * while MoveEdge only translates it.
 */
#include "Line.h"
#include "PhysDraw.h"
#include "PhysSync.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{

constexpr float kSkin = 0.001f;

// A zero vector comes back unchanged instead of being divided by zero.
Vec2 Unit(const Vec2& v)
{
    float len = std::sqrt(Dot(v, v));
    return len == 0.0f ? v : v * (1.0f / len);
}

}

Line::Line() : PhysObj(kShapeLine)
{
}

Line::Line(float x0, float y0, float x1, float y1) : PhysObj(kShapeLine)
{
    Set(x0, y0, x1, y1);
}

void Line::Sync(DataSync& sync)
{
    PhysObj::Sync(sync);
    SyncFiniteFloat(sync, mStart.x, "segment start");
    SyncFiniteFloat(sync, mStart.y, "segment start");
    SyncFiniteFloat(sync, mEnd.x, "segment end");
    SyncFiniteFloat(sync, mEnd.y, "segment end");
    // Reading restores the normal and steep flag from the ends; the box is rebuilt only when the
    // stream did not already carry it.
    if (sync.IsReading())
    {
        UpdateShape();
        if (!mSyncBounds)
            UpdateBounds();
    }
}

void Line::Set(float x0, float y0, float x1, float y1)
{
    mStart = Vec2(x0, y0);
    mEnd = Vec2(x1, y1);
    UpdateShape();
    UpdateBounds();
}

// The box offsets are measured from the first end, so MoveEdge can place the box with four
// additions.
void Line::SetEdge(float x0, float y0, float x1, float y1)
{
    Set(x0, y0, x1, y1);
    mRelMinX = mMinX - x0;
    mRelMinY = mMinY - y0;
    mRelMaxX = mMaxX - x0;
    mRelMaxY = mMaxY - y0;
}

void Line::MoveEdge(float x0, float y0, float x1, float y1)
{
    mStart = Vec2(x0, y0);
    mEnd = Vec2(x1, y1);
    mMinX = x0 + mRelMinX;
    mMaxX = x0 + mRelMaxX;
    mMinY = y0 + mRelMinY;
    mMaxY = y0 + mRelMaxY;
}

// The normal is the direction turned a quarter turn: from (0,0) to (10,0) gives (0,1). A
// zero-length segment keeps a zero normal. Steep means more vertical than horizontal, and it
// chooses the axis InRangeAlong tests.
void Line::UpdateShape()
{
    float dx = mEnd.x - mStart.x;
    float dy = mEnd.y - mStart.y;
    mNormal = Vec2(-dy, dx);
    float len = std::sqrt(dx * dx + dy * dy);
    if (len != 0.0f)
        mNormal = mNormal * (1.0f / len);
    mSteep = std::fabs(dy) > std::fabs(dx);
}

void Line::UpdateBounds()
{
    mMinX = std::min(mStart.x, mEnd.x);
    mMaxX = std::max(mStart.x, mEnd.x);
    mMinY = std::min(mStart.y, mEnd.y);
    mMaxY = std::max(mStart.y, mEnd.y);
}

void Line::SetPosition(const Vec2* position)
{
    Vec2 span = mEnd - mStart;
    mStart = *position;
    mEnd = *position + span;
    UpdateBounds();
}

Vec2 Line::GetCenter() const
{
    return Vec2((mStart.x + mEnd.x) * 0.5f, (mStart.y + mEnd.y) * 0.5f);
}

float Line::SignedDistance(const Vec2& point) const
{
    return Dot(mNormal, point - mStart);
}

// Checks whether a point's projection falls within the segment using only the dominant axis of the
// box: a steep segment checks y, and any other checks x.
bool Line::InRangeAlong(float x, float y) const
{
    if (mSteep)
        return mMinY <= y && y <= mMaxY;
    return mMinX <= x && x <= mMaxX;
}

bool Line::InRange(const Vec2& point) const
{
    return InRangeAlong(point.x, point.y);
}

// Gives the perpendicular distance while the point projects onto the segment, and otherwise the
// distance to the nearer end.
float Line::DistanceToPoint(const Vec2& point) const
{
    if (InRange(point))
        return std::fabs(SignedDistance(point));
    Vec2 a = point - mStart;
    Vec2 b = point - mEnd;
    return std::sqrt(std::min(Dot(a, a), Dot(b, b)));
}

bool Line::SweepCircle(const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal)
{
    bool hit = SweepFace(*pos, *vel, radius, toi, point, normal);
    if (SweepCorner(*pos, *vel, radius, mStart, toi, point, normal))
        hit = true;
    if (SweepCorner(*pos, *vel, radius, mEnd, toi, point, normal))
        hit = true;
    return hit;
}

bool Line::SweepFace(const Vec2& p, const Vec2& v, float r, float* toi, Vec2* point, Vec2* normal) const
{
    // The normal is flipped toward the circle, so d becomes unsigned and n points from the line to
    // the centre.
    float d = SignedDistance(p);
    Vec2 n = mNormal;
    if (d < 0.0f)
    {
        d = -d;
        n = n * -1.0f;
    }
    // A circle more than kSkin into the face is treated as an existing overlap, not as a sweep.
    if (r - kSkin > d)
        return ResolveOverlap(p, n, d, r, toi, point, normal);
    float vn = Dot(n, v);
    if (vn >= 0.0f)
        return false;
    // This is the time the distance drops to r, in units of vel: d 10, r 4 and vel (0,-3) against
    // n (0,1) give vn -3 and t 2.
    float t = (d - r) / -vn;
    if (t < 0.0f || t >= *toi)
        return false;
    // The touching point is the centre at time t moved r back along n. If it falls outside the
    // segment's range the face misses, and the ends decide.
    if (!InRangeAlong(p.x + v.x * t - n.x * r, p.y + v.y * t - n.y * r))
        return false;
    *toi = t;
    *normal = n;
    *point = p + v * t;
    return true;
}

// pen is how far the circle reaches past the line. If the foot of the perpendicular lies on the
// segment, the circle is pushed out along n; otherwise an end lying inside the circle by more than
// kSkin decides, with the first end tried before the second.
bool Line::ResolveOverlap(const Vec2& p, const Vec2& n, float d, float r, float* toi, Vec2* point, Vec2* normal) const
{
    float pen = r - d;
    bool hit = false;
    if (InRangeAlong(p.x - d * n.x, p.y - d * n.y))
    {
        *point = p + n * pen;
        *normal = n;
        hit = true;
    }
    else if (Dot(p - mStart, p - mStart) < (r - kSkin) * (r - kSkin))
        hit = ResolveEndOverlap(p, n, pen, r, mStart, mEnd - mStart, point, normal);
    else if (Dot(p - mEnd, p - mEnd) < (r - kSkin) * (r - kSkin))
        hit = ResolveEndOverlap(p, n, pen, r, mEnd, mStart - mEnd, point, normal);
    if (hit)
        *toi = 0.0f;
    return hit;
}

// Finds the point q where the segment, walked from this end toward the other, leaves the circle.
// Shifting the centre by out = from - q leaves the end exactly r away, since from - (p + out) = q
// - p. The shorter of this shift and the face push pen is used.
bool Line::ResolveEndOverlap(const Vec2& p, const Vec2& n, float pen, float r, const Vec2& from, const Vec2& dir, Vec2* point, Vec2* normal) const
{
    Vec2 w = from - p;
    float a = Dot(dir, dir);
    if (a == 0.0f)
        return false;
    float b = 2.0f * Dot(dir, w);
    float c = Dot(w, w) - r * r;
    float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return false;
    float root = std::sqrt(disc);
    // ResolveOverlap calls this only with the end inside the circle, so c is negative and the
    // roots have opposite signs; the positive root is the one kept.
    float t = (-b - root) / (2.0f * a);
    if (t < 0.0f)
        t = (root - b) / (2.0f * a);
    if (t < 0.0f)
        return false;
    Vec2 q = from + dir * t;
    Vec2 out = from - q;
    if (std::sqrt(Dot(out, out)) > pen)
    {
        *point = p + n * pen;
        *normal = n;
    }
    else
    {
        *point = p + out;
        *normal = Unit(p - q);
    }
    return true;
}

// Finds the earliest time the moving centre comes within r of corner c, from |w + v t|^2 = r^2; a
// circle that is not moving never reaches it. The point is the centre at that time, and the normal
// points from the corner to that centre.
bool Line::SweepCorner(const Vec2& p, const Vec2& v, float r, const Vec2& c, float* toi, Vec2* point, Vec2* normal) const
{
    float a = Dot(v, v);
    if (a == 0.0f)
        return false;
    Vec2 w = p - c;
    float b = 2.0f * Dot(v, w);
    float k = Dot(w, w) - r * r;
    float disc = b * b - 4.0f * a * k;
    if (disc < 0.0f)
        return false;
    float t = (-b - std::sqrt(disc)) / (2.0f * a);
    // A corner grazed in the first thousandth of the step is the one the
    // ball just left.
    if (t < kSkin || t >= *toi)
        return false;
    *toi = t;
    *point = p + v * t;
    *normal = Unit(*point - c);
    return true;
}

void Line::Draw(Graphics* g)
{
    if (IsVisible())
        PhysDrawLine(g, mStart.x, mStart.y, mEnd.x, mEnd.y);
}

}
