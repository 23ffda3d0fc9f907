#pragma once
#include "math/Path2.h"
#include "math/Spline.h"

#include <string>
#include <vector>

namespace Lark
{

class DataSync;

// A 2-D path made of two splines, x and y, with the same knot count. Adds
// arc lengths (adaptive Simpson over the speed of each segment) and re-spacing
// of the knot points so that they lie evenly along the curve.
class Spline2 : public Path2
{
public:
    // The cubics of one segment, x then y.
    struct SegmentCoefficients
    {
        Spline::Segment mX;
        Spline::Segment mY;
    };

    // Adaptive Simpson's absolute tolerance, in units of length, at every
    // depth of the subdivision.
    static constexpr double kLengthTolerance = 0.001;
    // How close FindParamForLength gets to its target, in units of length.
    static constexpr double kParamTolerance = 0.01;

    Spline2();
    ~Spline2() override;

    // As Spline::AddKnot on both splines.
    void AddPoint(float x, float y, int index = -1);
    void InsertPoint(const PathPoint& point, int index = -1);
    void RemovePoint(int index = -1);
    void SetPoint(int index, float x, float y);
    PathPoint GetKnotPoint(int index) const;
    int GetPointCount() const { return mX.GetKnotCount(); }
    int GetSegmentCount() const { return mX.GetSegmentCount(); }
    // Natural cubic splines through the knot points.
    void Solve();
    void Clear();

    PathPoint GetPoint(float t) const override { return GetValue(t); }
    PathPoint GetValue(float t) const;
    PathPoint EvaluateAt(float s) const;
    PathPoint EvaluateSegment(int index, float u) const;
    SegmentCoefficients GetSegmentCoefficients(int index) const;

    // The speed |(x'(u), y'(u))| of a segment at u.
    static double SegmentSpeed(const SegmentCoefficients& segment, double u);
    // The arc length of a segment between u0 and u1.
    static double IntegrateSpeed(double u0, double u1, const SegmentCoefficients& segment);

    // Measures every solved segment; needs at least one.
    void ComputeSegmentLengths();
    // The measured length; 0 out of range.
    float GetSegmentLength(int index) const;
    // The u in [u0, u1] at which the arc length from u0 reaches target
    // (within kParamTolerance), by bisection; -1 when the range is too short
    // or no such u is found.
    double FindParamForLength(int index, double target, double u0, double u1) const;
    // Replaces the knot points by n + 1 points evenly spaced along the solved
    // curve, keeping its ends, and solves again. Needs n >= 1 and a solved
    // curve.
    void RespaceEvenly(int n);

    // The x knots, then the y knots. Reading clears everything first, and
    // refuses x and y knot counts that differ.
    void Sync(DataSync& sync);
    // Through the application's file operations. A failed load leaves the
    // spline cleared; the knots read must be solved.
    bool SaveToFile(const std::string& path);
    bool LoadFromFile(const std::string& path);

private:
    // The step of RespaceEvenly's walk along the measured segments.
    struct Walk
    {
        int mSegment = 0;
        double mStart = 0.0;     // parameter where the last point fell
        double mRemaining = 0.0; // length of the segment after mStart
    };
    double WalkTo(Walk& walk, double distance) const;

    Spline mX;
    Spline mY;
    std::vector<float> mSegmentLengths;
};

}
