/*
 * Tests two curve types. Spline is a row of one-dimensional knots, solved into cubic segments
 * either as a natural spline or as Bezier pieces. Spline2 is a 2D path of points with arc length,
 * a search for a parameter by length, even respacing and saving to and loading from a file. The
 * helpers build curves and a fine polyline, and the arc-length routines are checked against that
 * polyline. The tests also cover editing knots, syncing through DataSync, and damaged input such
 * as NaN points and cut files.
 */
#include "math/Spline.h"
#include "math/Spline2.h"

#include "streams/DataSync.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Lark;

namespace
{

// Absolute tolerance for float values; segment ends and other checks where rounding piles up use
// looser bounds such as 1e-3.
constexpr float kTol = 1e-4f;

// Returns the spline unsolved, so the caller must call Solve or SolveBezier before any segment
// exists.
Spline MakeSpline(const std::vector<float>& knots)
{
    Spline s;
    for (float k : knots)
        s.AddKnot(k);
    return s;
}

// Solves before returning, so segments exist at once; tests that need an unsolved Spline2 build it
// with AddPoint instead.
Spline2 MakeSpline2(const std::vector<PathPoint>& points)
{
    Spline2 s;
    for (const PathPoint& p : points)
        s.InsertPoint(p);
    s.Solve();
    return s;
}

// The arc length of a segment by a fine polyline, for comparison.
double PolylineLength(const Spline2& s, int segment, double u0, double u1)
{
    // With 20000 chords per segment, the chord sum falls short of the true length by far less than
    // the 0.01 tolerance it is compared with.
    const int steps = 20000;
    double length = 0.0;
    PathPoint prev = s.EvaluateSegment(segment, static_cast<float>(u0));
    for (int i = 1; i <= steps; ++i)
    {
        // Each u is computed afresh from i rather than stepped, so the last sample lands exactly
        // on u1.
        PathPoint p = s.EvaluateSegment(segment, static_cast<float>(u0 + (u1 - u0) * i / steps));
        length += std::hypot(double(p.first) - prev.first, double(p.second) - prev.second);
        prev = p;
    }
    return length;
}

struct Sample
{
    PathPoint point;
    double arc; // length along the curve from its start
};

double Gap(const PathPoint& a, const PathPoint& b)
{
    return std::hypot(double(b.first) - a.first, double(b.second) - a.second);
}

// The whole curve as a fine polyline with the arc length at each sample.
std::vector<Sample> Sampled(const Spline2& s)
{
    const int steps = 20000;
    // Seeded with the curve's start at arc 0; each segment then samples from i = 1, so its u = 0
    // point, taken to match the previous segment's end, is not added twice.
    std::vector<Sample> samples{{s.EvaluateSegment(0, 0.0f), 0.0}};
    for (int seg = 0; seg < s.GetSegmentCount(); ++seg)
    {
        for (int i = 1; i <= steps; ++i)
        {
            PathPoint p = s.EvaluateSegment(seg, float(double(i) / steps));
            // The arc adds up chord lengths, so the last sample's arc is the length of the whole
            // polyline.
            samples.push_back({p, samples.back().arc + Gap(samples.back().point, p)});
        }
    }
    return samples;
}

// Uneven points along a quarter circle of radius 100.
std::vector<PathPoint> QuarterCircle()
{
    std::vector<PathPoint> points;
    // Angles are in radians, and 1.5707963 is about pi/2. The small steps near the start and the
    // large gap from 0.2 to 0.9 make the segments very uneven, and seven points give six segments.
    for (double a : {0.0, 0.05, 0.1, 0.2, 0.9, 1.2, 1.5707963})
        points.emplace_back(float(100.0 * std::cos(a)), float(100.0 * std::sin(a)));
    return points;
}

}

TEST(Spline, NaturalSolveMatchesKnownSegments)
{
    struct Case
    {
        std::vector<float> knots;
        std::vector<Spline::Segment> segments;
    };
    // Each segment is mA t^3 + mB t^2 + mC t + mD on t in [0, 1], and one more entry than the
    // segment count is checked. For knots {0,10,0}, segment 0 gives -5 + 15 = 10 at t = 1 with
    // slope -15 + 15 = 0, matching segment 1's slope at its start. The trailing constant entry is
    // the last knot.
    const Case cases[] = {
        {{0, 10}, {{0, 0, 10, 0}, {0, 0, 0, 10}}},
        {{0, 10, 0}, {{-5, 0, 15, 0}, {5, -15, 0, 10}, {0, 0, 0, 0}}},
        {{3, 3, 3}, {{0, 0, 0, 3}, {0, 0, 0, 3}, {0, 0, 0, 3}}},
    };
    for (const Case& c : cases)
    {
        Spline s = MakeSpline(c.knots);
        s.Solve();
        ASSERT_EQ(s.GetSegmentCount() + 1, static_cast<int>(c.segments.size()));
        for (size_t i = 0; i < c.segments.size(); ++i)
        {
            const Spline::Segment& got = s.GetSegment(static_cast<int>(i));
            EXPECT_NEAR(got.mA, c.segments[i].mA, kTol) << i;
            EXPECT_NEAR(got.mB, c.segments[i].mB, kTol) << i;
            EXPECT_NEAR(got.mC, c.segments[i].mC, kTol) << i;
            EXPECT_NEAR(got.mD, c.segments[i].mD, kTol) << i;
        }
    }
    Spline line = MakeSpline({0, 10});
    line.Solve();
    // GetValue spreads t over the whole curve: with one segment 0 to 10, t = 0.5 gives 5.
    EXPECT_NEAR(line.GetValue(0.5f), 5.0f, kTol);
}

TEST(Spline, NaturalSplinePassesThroughKnotsWithStraightEnds)
{
    const std::vector<float> knots{2, -7, 4.5f, 30, 31, -12};
    Spline s = MakeSpline(knots);
    s.Solve();
    const int n = s.GetSegmentCount();
    ASSERT_EQ(n, 5);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_NEAR(s.EvaluateSegment(i, 0.0f), knots[i], kTol) << i;
        EXPECT_NEAR(s.EvaluateSegment(i, 1.0f), knots[i + 1], 1e-3f) << i;
        // t = i/n is the start of segment i; for example i = 2 and n = 5 give 0.4, which should
        // read knot 4.5.
        EXPECT_NEAR(s.GetValue(float(i) / n + 1e-7f), knots[i], 1e-3f) << i;
        if (i > 0)
        {
            // The slope is continuous at inner knots.
            EXPECT_NEAR(s.GetSegment(i - 1).Slope(1.0), s.GetSegment(i).Slope(0.0), 1e-3) << i;
        }
    }
    // Natural: no curvature at either end.
    EXPECT_NEAR(2.0f * s.GetSegment(0).mB, 0.0f, kTol);
    // The second derivative at t = 1 is 6a + 2b, which must vanish at the last knot.
    EXPECT_NEAR(6.0f * s.GetSegment(n - 1).mA + 2.0f * s.GetSegment(n - 1).mB, 0.0f, 1e-3f);
}

TEST(Spline, BezierSegmentsRunFromKnotToKnot)
{
    Spline s = MakeSpline({0, 1, 3, 4});
    // Four knots make one cubic Bezier piece: (0 + 3*1 + 3*3 + 4) / 8 = 2 at t = 0.5.
    s.SolveBezier();
    ASSERT_EQ(s.GetSegmentCount(), 1);
    EXPECT_NEAR(s.EvaluateSegment(0, 0.0f), 0.0f, kTol);
    EXPECT_NEAR(s.EvaluateSegment(0, 0.5f), 2.0f, kTol);
    EXPECT_NEAR(s.EvaluateSegment(0, 1.0f), 4.0f, kTol);

    struct Case
    {
        std::vector<float> knots;
        int segments;
        float last;
    };
    // Pieces share their end knots, so they start at knots 0, 3, 6 and so on: 3 knots make none,
    // and 7 or 8 make two.
    const Case cases[] = {
        {{0, 1, 2}, 0, 0},
        {{0, 5, 5, 9, 2, 2, 7}, 2, 7},
        {{0, 5, 5, 9, 2, 2, 7, 100}, 2, 7}, // the knot after the last whole segment is ignored
    };
    for (const Case& c : cases)
    {
        Spline b = MakeSpline(c.knots);
        b.SolveBezier();
        EXPECT_EQ(b.GetSegmentCount(), c.segments);
        if (c.segments > 0)
        {
            EXPECT_NEAR(b.GetValue(1.0f), c.last, kTol);
            // The second piece starts at knot 3, which is 9 in both cases that have segments.
            EXPECT_NEAR(b.EvaluateSegment(1, 0.0f), 9.0f, kTol);
        }
    }
}

TEST(Spline, ValuesOutsideTheRangeAndUnsolved)
{
    Spline s = MakeSpline({4, 8, -2});
    EXPECT_EQ(s.GetValue(0.5f), 4.0f); // unsolved: the first knot
    s.Solve();
    struct Case
    {
        float t;
        float value;
    };
    // t is clamped to [0, 1]; with two segments, 0.5 is the middle knot, 8.
    const Case cases[] = {{-1.0f, 4.0f}, {0.0f, 4.0f}, {0.5f, 8.0f}, {1.0f, -2.0f}, {7.0f, -2.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(s.GetValue(c.t), c.value, kTol) << c.t;
    // EvaluateAt stays inside the solved segments.
    EXPECT_NEAR(s.EvaluateAt(-3.0f), 4.0f, kTol);
    // 1.0 gives the middle knot, so EvaluateAt's argument counts segments rather than running from
    // 0 to 1 over the curve; values outside are clamped.
    EXPECT_NEAR(s.EvaluateAt(1.0f), 8.0f, kTol);
    EXPECT_NEAR(s.EvaluateAt(25.0f), -2.0f, kTol);
    // An empty spline answers 0 from both calls.
    EXPECT_EQ(Spline().GetValue(0.5f), 0.0f);
    EXPECT_EQ(Spline().EvaluateAt(0.5f), 0.0f);
}

TEST(Spline, AddsAndRemovesKnots)
{
    struct Case
    {
        const char* name;
        void (*edit)(Spline&);
        std::vector<float> knots;
    };
    // Out-of-range indexes append or take the last knot, and RemoveKnot on an empty spline leaves
    // it empty.
    const Case cases[] = {
        {"append", [](Spline& s) { s.AddKnot(9); }, {1, 2, 3, 9}},
        {"insert first", [](Spline& s) { s.AddKnot(9, 0); }, {9, 1, 2, 3}},
        {"insert before last", [](Spline& s) { s.AddKnot(9, 2); }, {1, 2, 9, 3}},
        {"index past the end appends", [](Spline& s) { s.AddKnot(9, 3); }, {1, 2, 3, 9}},
        {"remove one", [](Spline& s) { s.RemoveKnot(1); }, {1, 3}},
        {"remove out of range takes the last", [](Spline& s) { s.RemoveKnot(7); }, {1, 2}},
        {"set", [](Spline& s) { s.SetKnot(0, -1); }, {-1, 2, 3}},
        {"clear", [](Spline& s) { s.Clear(); s.RemoveKnot(); }, {}},
    };
    for (const Case& c : cases)
    {
        Spline s = MakeSpline({1, 2, 3});
        c.edit(s);
        std::vector<float> knots;
        for (int i = 0; i < s.GetKnotCount(); ++i)
            knots.push_back(s.GetKnot(i));
        EXPECT_EQ(knots, c.knots) << c.name;
    }
}

TEST(Spline, SyncKeepsKnotsAndDropsSegments)
{
    Spline s = MakeSpline({1, 2.5f, -3});
    s.Solve();
    DataSync out;
    out.SetWriterMemory(64);
    s.Sync(out);
    DataSync in;
    in.SetReaderFromSync(out);
    Spline read;
    // The reader starts with a knot and solved segments, which shows that Sync replaces the knots
    // and drops the segments rather than appending.
    read.AddKnot(99);
    read.Solve();
    read.Sync(in);
    ASSERT_EQ(read.GetKnotCount(), 3);
    EXPECT_EQ(read.GetKnot(1), 2.5f);
    EXPECT_EQ(read.GetSegmentCount(), 0);
}

TEST(Spline2, ArcLengths)
{
    Spline2 line = MakeSpline2({{0, 0}, {3, 4}});
    // The line from (0,0) to (3,4) has speed 5 everywhere, so [0.25, 0.75] has length 2.5.
    EXPECT_NEAR(Spline2::IntegrateSpeed(0.0, 1.0, line.GetSegmentCoefficients(0)), 5.0, 1e-6);
    EXPECT_NEAR(Spline2::IntegrateSpeed(0.25, 0.75, line.GetSegmentCoefficients(0)), 2.5, 1e-6);
    EXPECT_NEAR(Spline2::SegmentSpeed(line.GetSegmentCoefficients(0), 0.3), 5.0, 1e-6);

    Spline2 curve = MakeSpline2(QuarterCircle());
    curve.ComputeSegmentLengths();
    ASSERT_EQ(curve.GetSegmentCount(), 6);
    for (int i = 0; i < curve.GetSegmentCount(); ++i)
        EXPECT_NEAR(curve.GetSegmentLength(i), PolylineLength(curve, i, 0.0, 1.0), 0.01) << i;
    // Segment indexes out of range answer 0 rather than failing.
    EXPECT_EQ(curve.GetSegmentLength(-1), 0.0f);
    EXPECT_EQ(curve.GetSegmentLength(6), 0.0f);

    Spline2 unsolved;
    unsolved.AddPoint(0, 0);
    unsolved.AddPoint(1, 1);
    unsolved.ComputeSegmentLengths();
    // Without Solve there are no segments, so the length stays 0.
    EXPECT_EQ(unsolved.GetSegmentLength(0), 0.0f);
}

TEST(Spline2, FindsTheParameterForALength)
{
    Spline2 line = MakeSpline2({{0, 0}, {3, 4}});
    struct Case
    {
        double target;
        double u0;
        double u; // -1: not found
    };
    // At speed 5, u = u0 + target/5, for example 0.5 + 1/5 = 0.7. Asking for 3 from 0.5 is more
    // than the 2.5 left, so it answers -1. The tolerance of 0.01/5 in u is 0.01 in length.
    const Case cases[] = {
        {2.5, 0.0, 0.5},
        {5.0, 0.0, 1.0},
        {1.0, 0.5, 0.7},
        {0.0, 0.0, 0.0},
        {5.5, 0.0, -1.0},
        {3.0, 0.5, -1.0},
        {-2.0, 0.0, -1.0}, // ends instead of halving towards u0 for ever
    };
    for (const Case& c : cases)
    {
        double u = line.FindParamForLength(0, c.target, c.u0, 1.0);
        if (c.u < 0.0)
            EXPECT_EQ(u, -1.0) << c.target;
        else
            EXPECT_NEAR(u, c.u, 0.01 / 5.0) << c.target;
    }
    // Segment 3 does not exist on a one-segment line.
    EXPECT_EQ(line.FindParamForLength(3, 1.0, 0.0, 1.0), -1.0);

    Spline2 curve = MakeSpline2(QuarterCircle());
    double u = curve.FindParamForLength(4, 20.0, 0.1, 1.0);
    ASSERT_GT(u, 0.1);
    EXPECT_NEAR(PolylineLength(curve, 4, 0.1, u), 20.0, 0.02);
}

TEST(Spline2, DegenerateCurvesEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN point spoils the coefficients, yet the search must answer -1 and the respacing must
    // end.
    Spline2 damaged = MakeSpline2({{0, 0}, {nan, 1}, {2, 2}});
    damaged.ComputeSegmentLengths();
    EXPECT_EQ(damaged.FindParamForLength(0, 1.0, 0.0, 1.0), -1.0);
    damaged.RespaceEvenly(4);

    Spline2 huge = MakeSpline2({{0, 0}, {1e30f, -1e30f}, {3e30f, 1e29f}});
    huge.ComputeSegmentLengths();
    // The chord from (0,0) to (1e30,-1e30) is about 1.41e30, and an arc through both ends is no
    // shorter.
    EXPECT_GT(huge.GetSegmentLength(0), 1e30f);
}

TEST(Spline2, RespacesKnotsEvenly)
{
    Spline2 curve = MakeSpline2(QuarterCircle());
    // Kept because RespaceEvenly changes the curve in place.
    const Spline2 old = curve;
    const std::vector<Sample> samples = Sampled(old);
    const double total = samples.back().arc;

    const int n = 8;
    curve.RespaceEvenly(n);
    // n segments need n + 1 points, and both ends stay where they were.
    ASSERT_EQ(curve.GetPointCount(), n + 1);
    EXPECT_EQ(curve.GetKnotPoint(0), old.GetKnotPoint(0));
    EXPECT_EQ(curve.GetKnotPoint(n), old.GetKnotPoint(old.GetPointCount() - 1));
    EXPECT_EQ(curve.GetSegmentCount(), n); // solved again

    // Every new knot lies on the old curve, a step further along it than the
    // one before (each step found within 0.01, and the steps add up).
    size_t from = 0;
    for (int i = 1; i < n; ++i)
    {
        const PathPoint knot = curve.GetKnotPoint(i);
        // The search starts from the previous match, so a knot cannot match an earlier part of the
        // curve.
        size_t best = from;
        for (size_t k = from; k < samples.size(); ++k)
        {
            if (Gap(samples[k].point, knot) < Gap(samples[best].point, knot))
                best = k;
        }
        EXPECT_LT(Gap(samples[best].point, knot), 0.01) << i;
        // The allowed error grows with i because each step's error within 0.01 can add up.
        EXPECT_NEAR(samples[best].arc, total * i / n, 0.01 * i + 0.01) << i;
        from = best;
    }
}

TEST(Spline2, RespacingHandlesRepeatedKnotsAndBadCounts)
{
    // A curve of zero length still gets the requested count of points, all at the same spot.
    Spline2 repeated = MakeSpline2({{5, 5}, {5, 5}, {5, 5}});
    repeated.RespaceEvenly(3);
    ASSERT_EQ(repeated.GetPointCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(repeated.GetKnotPoint(i), PathPoint(5, 5));

    Spline2 line = MakeSpline2({{0, 0}, {10, 0}});
    // A count of 0 and an unsolved curve both leave the points unchanged.
    line.RespaceEvenly(0);
    EXPECT_EQ(line.GetPointCount(), 2);
    Spline2 unsolved;
    unsolved.AddPoint(0, 0);
    unsolved.AddPoint(10, 0);
    unsolved.RespaceEvenly(4);
    EXPECT_EQ(unsolved.GetPointCount(), 2);

    line.RespaceEvenly(5);
    ASSERT_EQ(line.GetPointCount(), 6);
    for (int i = 0; i <= 5; ++i)
        EXPECT_NEAR(line.GetKnotPoint(i).first, 2.0f * i, 0.05f) << i; // each step within 0.01
}

TEST(Spline2, FilesRoundTripAndDamagedOnesFail)
{
    FileTestFolder folder;
    const std::string path = folder / "curve.dat";
    Spline2 curve = MakeSpline2(QuarterCircle());
    ASSERT_TRUE(curve.SaveToFile(path));

    Spline2 read;
    ASSERT_TRUE(read.LoadFromFile(path));
    ASSERT_EQ(read.GetPointCount(), curve.GetPointCount());
    // A loaded curve has its points but no segments until it is solved.
    EXPECT_EQ(read.GetSegmentCount(), 0);
    for (int i = 0; i < read.GetPointCount(); ++i)
        EXPECT_EQ(read.GetKnotPoint(i), curve.GetKnotPoint(i)) << i;

    const std::string bytes = FileTestFolder::ReadFile(path);
    // One block for x and one for y, each a 4-byte count followed by seven 4-byte values.
    ASSERT_EQ(bytes.size(), 2u * (4 + 7 * 4));
    // Every prefix shorter than the whole file must fail and also clear the two points the curve
    // held before.
    for (size_t cut = 1; cut < bytes.size(); ++cut)
    {
        FileTestFolder::WriteFile(path, bytes.substr(0, cut));
        Spline2 partial = MakeSpline2({{1, 1}, {2, 2}});
        EXPECT_FALSE(partial.LoadFromFile(path)) << cut;
        EXPECT_EQ(partial.GetPointCount(), 0) << cut;
    }

    // x and y must have the same number of knots.
    std::string uneven = bytes.substr(0, 4 + 7 * 4) + std::string("\x01\x00\x00\x00\x00\x00\x80\x3F", 8);
    FileTestFolder::WriteFile(path, uneven);
    EXPECT_FALSE(read.LoadFromFile(path));
    EXPECT_EQ(read.GetPointCount(), 0);
    // A missing file fails as well.
    EXPECT_FALSE(read.LoadFromFile(folder / "missing.dat"));
}
