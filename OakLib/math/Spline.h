#pragma once
#include <vector>

namespace Lark
{

class DataSync;

// A one-dimensional cubic spline of floats through a list of knot values,
// solved either as a natural cubic spline (through every knot) or as a chain
// of cubic Bezier segments (every third knot on the curve, the two between
// its control points). The knots are stored; the segments are solved from
// them and must be solved again after the knots change.
class Spline
{
public:
    // The cubic a u^3 + b u^2 + c u + d for u from 0 to 1.
    struct Segment
    {
        float mA = 0.0f;
        float mB = 0.0f;
        float mC = 0.0f;
        float mD = 0.0f;

        float Evaluate(float u) const { return ((mA * u + mB) * u + mC) * u + mD; }
        // The derivative 3 a u^2 + 2 b u + c, in double for arc lengths.
        double Slope(double u) const { return (3.0 * mA * u + 2.0 * mB) * u + mC; }
    };

    Spline();

    // Inserts before index when 0 <= index < knot count, else appends.
    void AddKnot(float value, int index = -1);
    // Removes the knot at index when in range, else the last knot.
    void RemoveKnot(int index = -1);
    void SetKnot(int index, float value);
    float GetKnot(int index) const;
    int GetKnotCount() const { return static_cast<int>(mKnots.size()); }
    // Solved segments (0 before solving).
    int GetSegmentCount() const;
    // Solved entry index; the last entry is (0, 0, 0, last knot).
    const Segment& GetSegment(int index) const;
    void Clear();

    // Natural cubic spline through the knots; needs 2 knots.
    void Solve();
    // Cubic Bezier segments over knots 3i .. 3i + 3; needs 4 knots. Knots
    // after the last whole segment are ignored.
    void SolveBezier();

    // The value at t from 0 (first knot) to 1 (last knot), the segments
    // sharing t evenly. Unsolved: the first knot, or 0 without knots.
    float GetValue(float t) const;
    // Segment (integer part of s) at the fraction of s; s is clamped to the
    // solved segments.
    float EvaluateAt(float s) const;
    // Solved entry index at u.
    float EvaluateSegment(int index, float u) const;

    // The knots as a float vector; reading drops the segments, which must be
    // solved again.
    void Sync(DataSync& sync);

private:
    std::vector<float> mKnots;
    std::vector<Segment> mSegments; // one per knot once solved
};

}
