/*
 * Solves a list of float knots into per-interval cubics. The natural spline finds the knot slopes
 * by a tridiagonal solve; the Bezier form converts control points to powers of u. Both fill
 * mSegments with one cubic per interval plus a trailing constant entry holding the last knot,
 * which the evaluators return once a parameter reaches the end. Editing knots leaves mSegments
 * untouched, so Solve or SolveBezier must run again before evaluating.
 */
#include "math/Spline.h"

#include "streams/DataSync.h"

#include <cassert>

namespace Lark
{

Spline::Spline() = default;

void Spline::AddKnot(float value, int index)
{
    // Any index outside the range, including the default -1, appends.
    if (index >= 0 && index < GetKnotCount())
        mKnots.insert(mKnots.begin() + index, value);
    else
        mKnots.push_back(value);
}

void Spline::RemoveKnot(int index)
{
    if (mKnots.empty())
        return;
    if (index >= 0 && index < GetKnotCount())
        mKnots.erase(mKnots.begin() + index);
    else
        mKnots.pop_back();
}

void Spline::SetKnot(int index, float value)
{
    assert(index >= 0 && index < GetKnotCount() && "Spline::SetKnot: index out of range");
    mKnots[index] = value;
}

float Spline::GetKnot(int index) const
{
    assert(index >= 0 && index < GetKnotCount() && "Spline::GetKnot: index out of range");
    return mKnots[index];
}

int Spline::GetSegmentCount() const
{
    // mSegments holds one entry more than there are intervals: the trailing constant.
    return mSegments.empty() ? 0 : static_cast<int>(mSegments.size()) - 1;
}

const Spline::Segment& Spline::GetSegment(int index) const
{
    assert(index >= 0 && index < static_cast<int>(mSegments.size()) && "Spline::GetSegment: not solved");
    return mSegments[index];
}

void Spline::Clear()
{
    mKnots.clear();
    mSegments.clear();
}

void Spline::Solve()
{
    // n intervals lie between n + 1 knots. The unknowns are the knot slopes, with rows 2 1 at the
    // ends and 1 4 1 inside.
    const int n = GetKnotCount() - 1;
    if (n < 1)
        return;
    const std::vector<float>& x = mKnots;
    std::vector<float> gamma(n + 1);
    std::vector<float> delta(n + 1);
    // Forward elimination: gamma holds each row's reciprocal pivot and delta its reduced
    // right-hand side.
    gamma[0] = 0.5f;
    delta[0] = 3.0f * (x[1] - x[0]) * gamma[0];
    for (int i = 1; i < n; ++i)
    {
        gamma[i] = 1.0f / (4.0f - gamma[i - 1]);
        delta[i] = (3.0f * (x[i + 1] - x[i - 1]) - delta[i - 1]) * gamma[i];
    }
    gamma[n] = 1.0f / (2.0f - gamma[n - 1]);
    delta[n] = (3.0f * (x[n] - x[n - 1]) - delta[n - 1]) * gamma[n];

    // The slopes at the knots, solved back to front.
    std::vector<float> slope(n + 1);
    // Example: knots 0, 1, 2 give gamma 0.5, 2/7, 7/12 and delta 1.5, 9/7, 1. Every slope is then
    // 1, and segment i comes out as u + x[i].
    slope[n] = delta[n];
    for (int i = n - 1; i >= 0; --i)
        slope[i] = delta[i] - gamma[i] * slope[i + 1];

    mSegments.assign(n + 1, Segment());
    for (int i = 0; i < n; ++i)
    {
        Segment& s = mSegments[i];
        // Hermite form: the cubic is x[i] at u = 0 and x[i + 1] at u = 1, with slopes slope[i] and
        // slope[i + 1] there.
        s.mA = 2.0f * (x[i] - x[i + 1]) + slope[i] + slope[i + 1];
        s.mB = 3.0f * (x[i + 1] - x[i]) - 2.0f * slope[i] - slope[i + 1];
        s.mC = slope[i];
        s.mD = x[i];
    }
    // The trailing entry has zero a, b and c, so it always evaluates to the last knot.
    mSegments[n].mD = x[n];
}

void Spline::SolveBezier()
{
    if (GetKnotCount() < 4)
        return;
    // Example: 7 knots give 2 segments, over knots 0..3 and 3..6; 8 or 9 knots still give 2.
    const int m = (GetKnotCount() - 1) / 3;
    mSegments.assign(m + 1, Segment());
    for (int i = 0; i < m; ++i)
    {
        const float* q = &mKnots[3 * i];
        Segment& s = mSegments[i];
        // The Bernstein form expanded in powers of u; mC is three times the first control leg,
        // which is the start slope.
        s.mA = -q[0] + 3.0f * q[1] - 3.0f * q[2] + q[3];
        s.mB = 3.0f * q[0] - 6.0f * q[1] + 3.0f * q[2];
        s.mC = 3.0f * q[1] - 3.0f * q[0];
        s.mD = q[0];
    }
    mSegments[m].mD = mKnots[3 * m];
}

float Spline::GetValue(float t) const
{
    if (mSegments.empty())
        return mKnots.empty() ? 0.0f : mKnots.front();
    if (t <= 0.0f)
        return mSegments.front().mD;
    if (t >= 1.0f)
        return mSegments.back().Evaluate(1.0f);
    // Example: 3 segments with t = 0.5 give s = 1.5, segment 1 at u = 0.5.
    const float s = static_cast<float>(GetSegmentCount()) * t;
    return EvaluateAt(s);
}

float Spline::EvaluateAt(float s) const
{
    if (mSegments.empty())
        return 0.0f;
    const int last = static_cast<int>(mSegments.size()) - 1;
    if (!(s > 0.0f)) // also a NaN
        return mSegments.front().mD;
    // From the last index on, the trailing constant entry answers, whatever the fraction.
    if (s >= static_cast<float>(last))
        return mSegments[last].Evaluate(s - static_cast<float>(last));
    const int i = static_cast<int>(s);
    return mSegments[i].Evaluate(s - static_cast<float>(i));
}

float Spline::EvaluateSegment(int index, float u) const
{
    return GetSegment(index).Evaluate(u);
}

void Spline::Sync(DataSync& sync)
{
    // Dropped on reading, because the knots are replaced and the old segments would no longer
    // match them.
    if (sync.IsReading())
        mSegments.clear();
    sync.SyncVector(mKnots);
}

}
