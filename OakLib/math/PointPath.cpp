/*
 * Keeps a path as a dense list of points plus knot marks, and reads it by truncating or
 * interpolating t x point count. BuildFromSpline first measures a solved Spline2 through
 * ComputeSegmentLengths. It then walks each segment in small parameter steps and keeps a point
 * whenever the chord distance since the last kept point reaches one unit, recording where each
 * knot fell. ToSpline turns the marked points back into knots. Sync writes the points, then the
 * marks, and checks the marks on reading; the file calls clear the path around a read.
 */
#include "math/PointPath.h"

#include "streams/DataSync.h"
#include "core/OakException.h"
#include "math/Spline2.h"
#include "streams/SyncFile.h"

#include <cassert>
#include <cmath>

namespace Lark
{

namespace
{

PathPoint Lerp(const PathPoint& a, const PathPoint& b, float f)
{
    return PathPoint(a.first + (b.first - a.first) * f, a.second + (b.second - a.second) * f);
}

double Distance(const PathPoint& a, const PathPoint& b)
{
    const double dx = static_cast<double>(b.first) - a.first;
    const double dy = static_cast<double>(b.second) - a.second;
    return std::sqrt(dx * dx + dy * dy);
}

// A segment at most this long (in units) has nothing to walk: its samples
// would be a tenth of its length apart, and a zero length has no step at all.
constexpr double kMinSegmentLength = 1e-6;

}

PointPath::PointPath() = default;

PointPath::~PointPath() = default;

PathPoint PointPath::GetPoint(float t) const
{
    if (mPoints.empty())
        return PathPoint(0.0f, 0.0f);
    // !(t > 0) also sends a NaN to the first point.
    if (!(t > 0.0f))
        return mPoints.front();
    if (t >= 1.0f)
        return mPoints.back();
    const int last = GetPointCount() - 1;
    // Truncates: 5 points with t = 0.5 give index 2, and t = 0.99 gives 4.95, so index 4. The
    // clamp keeps float rounding from reaching the count.
    int i = static_cast<int>(static_cast<float>(GetPointCount()) * t);
    return mPoints[i < last ? i : last];
}

PathPoint PointPath::GetPointSmooth(float t) const
{
    if (mPoints.empty() || !(t > 0.0f) || t >= 1.0f)
        return GetPoint(t);
    // Example: with 5 points, t = 0.3 gives s = 1.5, halfway between points 1 and 2. From t = 0.8
    // on, s reaches 4 and EvaluateAt returns the last point.
    return EvaluateAt(static_cast<float>(GetPointCount()) * t);
}

PathPoint PointPath::EvaluateAt(float s) const
{
    if (mPoints.empty())
        return PathPoint(0.0f, 0.0f);
    if (!(s > 0.0f))
        return mPoints.front();
    const int last = GetPointCount() - 1;
    // From last on there is no next point to blend with; keeping s below last keeps i + 1 in
    // range.
    if (s >= static_cast<float>(last))
        return mPoints.back();
    const int i = static_cast<int>(s);
    // Example: s = 2.25 weights point 2 by 0.75 and point 3 by 0.25.
    return Lerp(mPoints[i], mPoints[i + 1], s - static_cast<float>(i));
}

const PathPoint& PointPath::GetPointRef(int index) const
{
    assert(index >= 0 && index < GetPointCount() && "PointPath::GetPointRef: index out of range");
    return mPoints[index];
}

int PointPath::GetMarkIndex(int number) const
{
    if (number < 0)
        return 0;
    if (number < GetMarkCount())
        return mMarks[number];
    // Past the last mark the point count comes back, so GetMarkIndex(k + 1) can serve as the end
    // of mark k's run of points.
    return GetPointCount();
}

void PointPath::Scale(float sx, float sy)
{
    // A zero sy cannot flatten y; it means uniform scaling by sx.
    if (sy == 0.0f)
        sy = sx;
    for (PathPoint& p : mPoints)
    {
        p.first *= sx;
        p.second *= sy;
    }
}

void PointPath::Offset(float dx, float dy)
{
    for (PathPoint& p : mPoints)
    {
        p.first += dx;
        p.second += dy;
    }
}

int PointPath::BuildFromSpline(Spline2& spline)
{
    Clear();
    // Measured first: GetSegmentLength answers 0 for unmeasured segments, and the loop would then
    // skip every one of them.
    spline.ComputeSegmentLengths();
    const int segments = spline.GetSegmentCount();
    // An unsolved spline leaves the path empty, with no marks.
    if (segments < 1)
        return 0;

    PathPoint previous = spline.EvaluateSegment(0, 0.0f);
    mMarks.push_back(0);
    mPoints.push_back(previous);
    double travelled = 0.0; // since the last point pushed
    // Counts samples across all segments, for the kMaxWalkSamples cap.
    long samples = 0;
    for (int seg = 0; seg < segments; ++seg)
    {
        // Where this segment's knot point falls: the next point to come.
        if (seg > 0)
            mMarks.push_back(GetPointCount());
        const double length = spline.GetSegmentLength(seg);
        // The segment has already had its mark pushed, so skipped segments still keep one mark
        // each.
        if (!std::isfinite(length) || length <= kMinSegmentLength)
            continue;
        // About ten samples per unit of length: a segment 5 units long steps u by 0.02, which is
        // 50 samples.
        const double step = 1.0 / (10.0 * length);
        for (double u = step; u <= 1.0; u += step)
        {
            if (++samples > kMaxWalkSamples)
                return GetPointCount();
            const PathPoint p = spline.EvaluateSegment(seg, static_cast<float>(u));
            // Sums chord lengths, and the total carries across segment ends, so a kept point can
            // come partway into the next segment.
            travelled += Distance(previous, p);
            previous = p;
            if (travelled < 1.0)
                continue;
            // Only reached once the total is at least one, so the curve's end point is kept only
            // if it happens to land there.
            mPoints.push_back(p);
            travelled = 0.0;
            if (GetPointCount() >= kMaxPoints)
                return GetPointCount();
        }
    }
    return GetPointCount();
}

void PointPath::ToSpline(Spline2& spline) const
{
    spline.Clear();
    if (mPoints.empty())
        return;
    // The first and last points stand for the two ends; mark 0 is covered by the first point, so
    // the loop starts at mark 1.
    spline.InsertPoint(mPoints.front());
    for (size_t m = 1; m < mMarks.size(); ++m)
    {
        const int index = mMarks[m];
        // A mark equal to the point count has no point of its own; this happens when no point was
        // kept after that knot.
        if (index > 0 && index < GetPointCount())
            spline.InsertPoint(mPoints[index]);
    }
    spline.InsertPoint(mPoints.back());
}

void PointPath::Clear()
{
    mPoints.clear();
    mMarks.clear();
}

void PointPath::Sync(DataSync& sync)
{
    // Points, then marks: this order is the file layout, and no version number tells layouts
    // apart.
    sync.SyncPointVector(mPoints);
    sync.SyncVector(mMarks);
    if (!sync.IsReading())
        return;
    // A mark may equal the point count, as BuildFromSpline records when no point follows a knot.
    for (int mark : mMarks)
    {
        if (mark < 0 || mark > GetPointCount())
            ThrowOakException("PointPath: mark %d outside the %d points", mark, GetPointCount());
    }
}

bool PointPath::SaveToFile(const std::string& path)
{
    return WriteSyncToFile(path, [this](DataSync& sync) { Sync(sync); });
}

bool PointPath::LoadFromFile(const std::string& path)
{
    // Cleared before reading so Sync fills an empty path.
    Clear();
    if (ReadSyncFromFile(path, [this](DataSync& sync) { Sync(sync); }))
        return true;
    // Cleared again so points read before the failure do not remain.
    Clear();
    return false;
}

}
