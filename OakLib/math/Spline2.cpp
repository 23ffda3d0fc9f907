/*
 * Pairs an x and a y Spline and keeps their knot counts equal by editing both together; it also
 * measures the solved curve. ComputeSegmentLengths stores each segment's length from adaptive
 * Simpson integration of the speed. FindParamForLength bisects that integral, and WalkTo strides
 * along the stored lengths segment by segment. RespaceEvenly uses the walk to collect evenly
 * spaced points from the old curve, then clears, reloads and solves. Sync moves the x knots, then
 * the y knots.
 */
#include "math/Spline2.h"

#include "streams/DataSync.h"
#include "core/OakException.h"
#include "streams/SyncFile.h"

#include <cmath>
#include <utility>

namespace Lark
{

namespace
{

// Subdivision stops here even when the tolerance is not met (a curve too
// large for it, or damaged values), so the work stays bounded.
constexpr int kMaxSimpsonDepth = 24;
// Below this relative difference double arithmetic cannot do better.
constexpr double kRelativeFloor = 1e-12;
// Bisection steps before FindParamForLength gives up; about 60 reach the
// resolution of a double.
constexpr int kMaxBisectionSteps = 200;

double SimpsonLength(double u0, double u1, const Spline2::SegmentCoefficients& seg, int depth)
{
    // s1 is Simpson's rule over the whole interval; s2 is the same rule applied to each half and
    // summed.
    const double m = (u0 + u1) / 2.0;
    const double f0 = Spline2::SegmentSpeed(seg, u0);
    const double fm = Spline2::SegmentSpeed(seg, m);
    const double f1 = Spline2::SegmentSpeed(seg, u1);
    const double s1 = (u1 - u0) / 6.0 * (f0 + 4.0 * fm + f1);
    const double s2 = (u1 - u0) / 12.0 *
        (f0 + 4.0 * Spline2::SegmentSpeed(seg, (u0 + m) / 2.0) + 2.0 * fm +
         4.0 * Spline2::SegmentSpeed(seg, (m + u1) / 2.0) + f1);
    const double diff = std::fabs(s2 - s1);
    if (diff <= Spline2::kLengthTolerance)
        return s2 + (s2 - s1) / 15.0;
    // Gives up on a NaN or infinite difference, at the depth cap, or when double cannot shrink the
    // difference further, and returns the corrected estimate so far.
    if (!std::isfinite(diff) || depth >= kMaxSimpsonDepth || diff <= kRelativeFloor * std::fabs(s2))
        return s2 + (s2 - s1) / 15.0;
    // Otherwise each half is refined on its own, down to at most kMaxSimpsonDepth levels.
    return SimpsonLength(u0, m, seg, depth + 1) + SimpsonLength(m, u1, seg, depth + 1);
}

}

Spline2::Spline2() = default;

Spline2::~Spline2() = default;

void Spline2::AddPoint(float x, float y, int index)
{
    // Both splines take the same index, so knot i of x stays paired with knot i of y.
    mX.AddKnot(x, index);
    mY.AddKnot(y, index);
}

void Spline2::InsertPoint(const PathPoint& point, int index)
{
    AddPoint(point.first, point.second, index);
}

void Spline2::RemovePoint(int index)
{
    mX.RemoveKnot(index);
    mY.RemoveKnot(index);
}

void Spline2::SetPoint(int index, float x, float y)
{
    mX.SetKnot(index, x);
    mY.SetKnot(index, y);
}

PathPoint Spline2::GetKnotPoint(int index) const
{
    return PathPoint(mX.GetKnot(index), mY.GetKnot(index));
}

void Spline2::Solve()
{
    // Lengths are not remeasured here; call ComputeSegmentLengths after solving.
    mX.Solve();
    mY.Solve();
}

void Spline2::Clear()
{
    mX.Clear();
    mY.Clear();
    // The lengths go too, so GetSegmentLength answers 0 until the curve is solved and measured
    // again.
    mSegmentLengths.clear();
}

PathPoint Spline2::GetValue(float t) const
{
    return PathPoint(mX.GetValue(t), mY.GetValue(t));
}

PathPoint Spline2::EvaluateAt(float s) const
{
    return PathPoint(mX.EvaluateAt(s), mY.EvaluateAt(s));
}

PathPoint Spline2::EvaluateSegment(int index, float u) const
{
    return PathPoint(mX.EvaluateSegment(index, u), mY.EvaluateSegment(index, u));
}

Spline2::SegmentCoefficients Spline2::GetSegmentCoefficients(int index) const
{
    SegmentCoefficients c;
    // GetSegment asserts the index is solved. The trailing index has all-zero slopes and so zero
    // speed.
    c.mX = mX.GetSegment(index);
    c.mY = mY.GetSegment(index);
    return c;
}

double Spline2::SegmentSpeed(const SegmentCoefficients& segment, double u)
{
    const double dx = segment.mX.Slope(u);
    const double dy = segment.mY.Slope(u);
    // Example: an x slope of 3 and a y slope of 4 everywhere give speed 5, so that segment
    // measures 5 units.
    return std::sqrt(dx * dx + dy * dy);
}

double Spline2::IntegrateSpeed(double u0, double u1, const SegmentCoefficients& segment)
{
    return SimpsonLength(u0, u1, segment, 0);
}

void Spline2::ComputeSegmentLengths()
{
    const int count = GetSegmentCount();
    mSegmentLengths.clear();
    if (count < 1)
        return;
    mSegmentLengths.resize(count);
    // Each segment over its full range u = 0 .. 1, narrowed to float for storage.
    for (int i = 0; i < count; ++i)
        mSegmentLengths[i] = static_cast<float>(IntegrateSpeed(0.0, 1.0, GetSegmentCoefficients(i)));
}

float Spline2::GetSegmentLength(int index) const
{
    // Unmeasured or out of range gives 0, which BuildFromSpline treats as a segment to skip.
    if (index < 0 || index >= static_cast<int>(mSegmentLengths.size()))
        return 0.0f;
    return mSegmentLengths[index];
}

double Spline2::FindParamForLength(int index, double target, double u0, double u1) const
{
    if (index < 0 || index >= GetSegmentCount())
        return -1.0;
    const SegmentCoefficients segment = GetSegmentCoefficients(index);
    // Starting at u1 makes the first step measure the whole range, which tells whether the target
    // lies inside it.
    double u = u1;
    double lo = u0;
    double hi = u1;
    for (int step = 0; step < kMaxBisectionSteps; ++step)
    {
        // Each step integrates afresh from u0. Example: a straight segment of speed 5, u0 = 0 and
        // target 2.5: u = 1 measures 5, too long, so u becomes 0.5, which measures 2.5 and is
        // returned.
        const double length = IntegrateSpeed(u0, u, segment);
        if (std::fabs(length - target) < kParamTolerance)
            return u;
        if (length > target)
        {
            // Too long: u becomes the new upper bound and moves halfway down toward lo.
            hi = u;
            u = (lo + u) / 2.0;
        }
        else if (hi != u)
        {
            // Too short with room above: u becomes the new lower bound and moves halfway up toward
            // hi.
            lo = u;
            u = (u + hi) / 2.0;
        }
        else
            return -1.0; // the whole range is shorter than the target
    }
    return -1.0;
}

double Spline2::WalkTo(Walk& walk, double distance) const
{
    const int lastSegment = GetSegmentCount() - 1;
    // Segments shorter than the distance still to go are passed, carrying the remainder; the last
    // segment is never passed, so the distance may overrun it. Example: lengths 4 and 6 and a step
    // of 5 use up segment 0, leave 1 to go in segment 1, and then 5 remains there.
    while (walk.mRemaining < distance && walk.mSegment < lastSegment)
    {
        distance -= walk.mRemaining;
        ++walk.mSegment;
        walk.mStart = 0.0;
        walk.mRemaining = GetSegmentLength(walk.mSegment);
    }
    // Measured from where the last point fell, so each call advances by distance along the curve.
    double u = FindParamForLength(walk.mSegment, distance, walk.mStart, 1.0);
    // Rounding in the summed lengths can leave the target just past the end
    // of the curve: take the end.
    if (u < 0.0)
        u = 1.0;
    walk.mStart = u;
    walk.mRemaining -= distance;
    return u;
}

void Spline2::RespaceEvenly(int n)
{
    // Needs solved segments and at least two knots; otherwise the spline is left as it was.
    if (n < 1 || GetSegmentCount() < 1 || GetPointCount() < 2)
        return;
    ComputeSegmentLengths();
    double total = 0.0;
    for (float length : mSegmentLengths)
        total += length;
    // Example: a total of 10 with n = 4 gives a step of 2.5, so the points sit at 0, 2.5, 5, 7.5
    // and 10 along the curve.
    const double step = total / n;

    // Gathered before Clear, since EvaluateSegment needs the old segments.
    std::vector<PathPoint> points;
    points.reserve(n + 1);
    points.push_back(GetKnotPoint(0));
    Walk walk;
    walk.mRemaining = GetSegmentLength(0);
    for (int i = 1; i < n; ++i)
    {
        const double u = WalkTo(walk, step);
        points.push_back(EvaluateSegment(walk.mSegment, static_cast<float>(u)));
    }
    // The ends are the exact old knot points rather than walked to, so rounding in the walk cannot
    // move them.
    points.push_back(GetKnotPoint(GetPointCount() - 1));

    // Clear also drops the lengths, which stay empty after the Solve below until the curve is
    // measured again.
    Clear();
    for (const PathPoint& p : points)
        InsertPoint(p);
    Solve();
}

void Spline2::Sync(DataSync& sync)
{
    // Cleared first so the old curve's segments and lengths do not outlive the knots read.
    if (sync.IsReading())
        Clear();
    mX.Sync(sync);
    mY.Sync(sync);
    // x and y are read independently, so a count mismatch can only be caught here.
    if (sync.IsReading() && mX.GetKnotCount() != mY.GetKnotCount())
        ThrowOakException("Spline2: %d x knots but %d y knots", mX.GetKnotCount(), mY.GetKnotCount());
}

bool Spline2::SaveToFile(const std::string& path)
{
    return WriteSyncToFile(path, [this](DataSync& sync) { Sync(sync); });
}

bool Spline2::LoadFromFile(const std::string& path)
{
    Clear();
    if (ReadSyncFromFile(path, [this](DataSync& sync) { Sync(sync); }))
        return true;
    // Cleared again so knots read before the failure do not remain.
    Clear();
    return false;
}

}
