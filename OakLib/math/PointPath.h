#pragma once
#include "math/Path2.h"

#include <string>
#include <vector>

namespace Lark
{

class DataSync;
class Spline2;

// A 2-D path stored as a dense list of points about one unit apart, with
// marks at the indices where the knot points of the spline it was built from
// fell. Built from a Spline2 by a tool and stored in files: the point vector
// then the mark vector, without a version number.
class PointPath : public Path2
{
public:
    // A build stops after this many points (a path of some 260,000 units,
    // far beyond any screen), and its walk after this many samples, so that
    // a degenerate spline cannot run on for ever.
    static constexpr int kMaxPoints = 1 << 18;
    static constexpr long kMaxWalkSamples = 16L * kMaxPoints;

    PointPath();
    ~PointPath() override;

    // No points: (0, 0); t <= 0: the first point; t >= 1: the last;
    // otherwise the point at t x point count.
    PathPoint GetPoint(float t) const override;
    // As GetPoint, but linear between the two points around t x point count.
    PathPoint GetPointSmooth(float t) const override;
    // Linear between point (integer part of s) and the next; s is clamped to
    // the points.
    PathPoint EvaluateAt(float s) const;
    const PathPoint& GetPointRef(int index) const;
    int GetPointCount() const { return static_cast<int>(mPoints.size()); }
    int GetMarkCount() const { return static_cast<int>(mMarks.size()); }
    // The point index of mark number: 0 below 0, the point count past the
    // last mark.
    int GetMarkIndex(int number) const;

    // Every x times sx and every y times sy (sx when sy is 0).
    void Scale(float sx, float sy = 0.0f);
    void Offset(float dx, float dy);

    // Samples the spline's solved segments into points about one unit
    // apart, with one mark per segment; returns the point count. Segments
    // of no length (or of a damaged length) are passed over, and a curve
    // shorter than one unit gives its start point alone.
    int BuildFromSpline(Spline2& spline);
    // Fills spline (cleared first) with the first point, the points at
    // marks 1 onwards and the last point; it is left to the caller to solve.
    void ToSpline(Spline2& spline) const;
    void Clear();

    // Reading refuses marks outside 0 .. point count.
    void Sync(DataSync& sync);
    // Through the application's file operations. A load clears the path
    // first and leaves it empty when the file is missing or damaged.
    bool SaveToFile(const std::string& path);
    bool LoadFromFile(const std::string& path);

private:
    std::vector<PathPoint> mPoints;
    std::vector<int> mMarks; // indices into mPoints; the first is 0
};

}
