/*
 * Checks point paths: reading points by a fraction from 0 to 1 or by an index, looking up marks,
 * scaling and offsetting, converting to and from a spline, and saving to and loading from files.
 * Test paths come from MakePath, which writes points and then marks to a DataSync stream and lets
 * the path read them, so Sync expects that order. The file tests compare against a stored fixture
 * of 60 points byte for byte and check that cut or altered copies are refused and leave the path
 * empty.
 */
#include "math/PointPath.h"

#include "streams/DataSync.h"
#include "math/Spline2.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Lark;

namespace
{

constexpr float kTol = 1e-5f;

// A path holding exactly these points and marks, read from a stream as a
// stored path would be.
PointPath MakePath(std::vector<PathPoint> points, std::vector<int> marks)
{
    DataSync out;
    out.SetWriterMemory(256);
    out.SyncPointVector(points);
    out.SyncVector(marks);
    DataSync in;
    in.SetReaderFromSync(out);
    PointPath path;
    path.Sync(in);
    return path;
}

PointPath FourPoints()
{
    return MakePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {0, 2});
}

// Inserts each knot in order and solves the spline so that BuildFromSpline can sample it.
Spline2 MakeSpline2(const std::vector<PathPoint>& points)
{
    Spline2 s;
    for (const PathPoint& p : points)
        s.InsertPoint(p);
    s.Solve();
    return s;
}

void ExpectPoint(const PathPoint& got, float x, float y, const char* what)
{
    EXPECT_NEAR(got.first, x, kTol) << what;
    EXPECT_NEAR(got.second, y, kTol) << what;
}

double Gap(const PathPoint& a, const PathPoint& b)
{
    return std::hypot(double(b.first) - a.first, double(b.second) - a.second);
}

std::string FixturePath()
{
    return std::string(GLIMMER_TEST_DATA_DIR) + "/data/path_60.dat";
}

}

TEST(PointPath, ReadsPointsAlongThePath)
{
    const PointPath path = FourPoints();
    struct Case
    {
        float t;
        PathPoint point;
        PathPoint smooth;
    };
    // The cases expect GetPoint to take the point at t times the point count, rounded down: t =
    // 0.74 gives 2.96, so point 2. GetPointSmooth blends toward the next point by the fraction: t
    // = 0.1 gives 0.4, which is 40% of the way from (0,0) to (10,0), so (4,0). Values of t outside
    // 0 to 1 act as the nearer end.
    const Case cases[] = {
        {-0.5f, {0, 0}, {0, 0}},
        {0.0f, {0, 0}, {0, 0}},
        {0.1f, {0, 0}, {4, 0}},
        {0.5f, {10, 10}, {10, 10}},
        {0.625f, {10, 10}, {5, 10}}, // halfway between points 2 and 3
        {0.74f, {10, 10}, {0.4f, 10}},
        {0.99f, {0, 10}, {0, 10}},   // the last index: the last point
        {1.0f, {0, 10}, {0, 10}},
        {3.0f, {0, 10}, {0, 10}},
    };
    for (const Case& c : cases)
    {
        std::string what = "t=" + std::to_string(c.t);
        ExpectPoint(path.GetPoint(c.t), c.point.first, c.point.second, what.c_str());
        ExpectPoint(path.GetPointSmooth(c.t), c.smooth.first, c.smooth.second, what.c_str());
    }
    // EvaluateAt takes an index rather than a fraction: 1.5 is halfway from (10,0) to (10,10), and
    // indices outside the points give the nearer end.
    ExpectPoint(path.EvaluateAt(-2.0f), 0, 0, "before the start");
    ExpectPoint(path.EvaluateAt(1.5f), 10, 5, "between points");
    ExpectPoint(path.EvaluateAt(9.0f), 0, 10, "past the end");

    // An empty path answers every query with the origin.
    const PointPath empty;
    ExpectPoint(empty.GetPoint(0.5f), 0, 0, "empty");
    ExpectPoint(empty.GetPointSmooth(0.5f), 0, 0, "empty smooth");
    ExpectPoint(empty.EvaluateAt(0.5f), 0, 0, "empty evaluate");
}

TEST(PointPath, MarksScaleOffsetAndSpline)
{
    PointPath path = FourPoints();
    struct Case
    {
        int number;
        int index;
    };
    // Mark numbers below zero give index 0, and numbers past the last mark give the point count,
    // here 4.
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 2}, {2, 4}, {50, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(path.GetMarkIndex(c.number), c.index) << c.number;

    // Point 2 starts at (10,10); it is doubled to (20,20), scaled by 0.5 and 3 to (10,60), then
    // offset to (9,62.5).
    path.Scale(2.0f);
    ExpectPoint(path.GetPointRef(2), 20, 20, "uniform scale");
    path.Scale(0.5f, 3.0f);
    ExpectPoint(path.GetPointRef(2), 10, 60, "scale per axis");
    path.Offset(-1.0f, 2.5f);
    ExpectPoint(path.GetPointRef(2), 9, 62.5f, "offset");

    Spline2 spline;
    // The stray knot checks that ToSpline replaces what the spline held; the result has knots but
    // no segments, since nothing solves it.
    spline.AddPoint(99, 99);
    path.ToSpline(spline);
    ASSERT_EQ(spline.GetPointCount(), 3); // first, mark 1, last
    EXPECT_EQ(spline.GetKnotPoint(1), path.GetPointRef(2));
    EXPECT_EQ(spline.GetKnotPoint(2), path.GetPointRef(3));
    EXPECT_EQ(spline.GetSegmentCount(), 0);

    // Marks at 0 or past the points add no knot.
    PointPath edges = MakePath({{1, 1}, {2, 2}}, {0, 0, 2});
    // Two points with marks 0, 0 and 2: neither 0 nor 2, which equals the point count, adds a
    // knot, so only the first and last points remain.
    edges.ToSpline(spline);
    EXPECT_EQ(spline.GetPointCount(), 2);
    PointPath().ToSpline(spline);
    EXPECT_EQ(spline.GetPointCount(), 0);
}

TEST(PointPath, BuildsPointsAboutOneUnitApart)
{
    Spline2 spline = MakeSpline2({{0, 0}, {60, 0}, {60, 80}});
    PointPath path;
    // The knots lie 60 and then 80 units apart and the curve passes through them, so its length is
    // at least 140; the count is checked against the spline's own measured length.
    const int count = path.BuildFromSpline(spline);
    ASSERT_EQ(count, path.GetPointCount());
    spline.ComputeSegmentLengths();
    const double length = spline.GetSegmentLength(0) + spline.GetSegmentLength(1);
    // A point every unit or a little more (the samples are a tenth apart).
    EXPECT_LE(count, length + 1.0);
    EXPECT_GE(count, length / 1.15);
    ExpectPoint(path.GetPointRef(0), 0, 0, "start");
    for (int i = 1; i < count; ++i)
        EXPECT_LE(Gap(path.GetPointRef(i - 1), path.GetPointRef(i)), 1.15) << i;

    // One mark per segment, the second near the middle knot.
    ASSERT_EQ(path.GetMarkCount(), 2);
    EXPECT_EQ(path.GetMarkIndex(0), 0);
    const PathPoint atMark = path.GetPointRef(path.GetMarkIndex(1));
    // The mark and the last point may lie up to 1.2 units from their knots rather than on them.
    EXPECT_LE(Gap(atMark, PathPoint(60, 0)), 1.2);
    EXPECT_LE(Gap(path.GetPointRef(count - 1), PathPoint(60, 80)), 1.2);

    // Building again starts afresh.
    EXPECT_EQ(path.BuildFromSpline(spline), count);
}

TEST(PointPath, BuildEndsOnDegenerateSplines)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<PathPoint> knots;
        int points;
        std::vector<int> marks;
    };
    // Each case gives the point count and mark indices expected: a spline that is too short, has
    // no length or has a NaN knot still gives one point and one mark per segment, while a single
    // knot has no segment and gives nothing.
    const Case cases[] = {
        {"shorter than a unit", {{0, 0}, {0.5f, 0}}, 1, {0}},
        {"two short segments", {{0, 0}, {0.3f, 0}, {0.6f, 0}}, 1, {0, 1}},
        {"no length at all", {{5, 5}, {5, 5}, {5, 5}}, 1, {0, 1}},
        {"damaged knot", {{0, 0}, {nan, 0}, {9, 9}}, 1, {0, 1}},
        {"single knot", {{3, 3}}, 0, {}},
    };
    for (const Case& c : cases)
    {
        Spline2 spline = MakeSpline2(c.knots);
        PointPath path;
        EXPECT_EQ(path.BuildFromSpline(spline), c.points) << c.name;
        std::vector<int> marks;
        for (int i = 0; i < path.GetMarkCount(); ++i)
            marks.push_back(path.GetMarkIndex(i));
        EXPECT_EQ(marks, c.marks) << c.name;
    }

    // Far too long to sample whole: the build stops at its cap.
    Spline2 huge = MakeSpline2({{0, 0}, {1e16f, 0}});
    PointPath path;
    EXPECT_LE(path.BuildFromSpline(huge), PointPath::kMaxPoints);
}

TEST(PointPath, FileRoundTripWithTheVectorTag)
{
    FileTestFolder folder;
    struct Case
    {
        int points;
        bool tagged;
    };
    // The tag appears only above 50 points: 50 points are written untagged and 51 tagged.
    const Case cases[] = {{0, false}, {50, false}, {51, true}, {60, true}};
    for (const Case& c : cases)
    {
        std::vector<PathPoint> points;
        for (int i = 0; i < c.points; ++i)
            points.emplace_back(i * 1.5f, 100.0f - i * 0.25f);
        std::vector<int> marks{0};
        if (c.points > 0)
            marks.push_back(c.points / 2);
        PointPath path = MakePath(points, marks);

        const std::string file = folder / ("path_" + std::to_string(c.points) + ".dat");
        ASSERT_TRUE(path.SaveToFile(file)) << c.points;
        const std::string bytes = FileTestFolder::ReadFile(file);
        // The tag, when present, takes bytes 4 to 7, right after the point count.
        EXPECT_EQ(bytes.compare(4, 4, "TCEV") == 0, c.tagged) << c.points;
        // Expected size: a 4-byte point count, 4 bytes of tag when present, 8 bytes per point, a
        // 4-byte mark count and 4 bytes per mark; 60 points with marks 0 and 30 give 4 + 4 + 480 +
        // 4 + 8 = 500.
        EXPECT_EQ(bytes.size(), 4 + (c.tagged ? 4u : 0u) + 8u * c.points + 4 + 4 * marks.size()) << c.points;

        // Starting from a one-point path checks that loading replaces the contents rather than
        // adding to them.
        PointPath read = MakePath({{7, 7}}, {0});
        ASSERT_TRUE(read.LoadFromFile(file)) << c.points;
        ASSERT_EQ(read.GetPointCount(), c.points);
        for (int i = 0; i < c.points; ++i)
            EXPECT_EQ(read.GetPointRef(i), points[i]) << i;
        ASSERT_EQ(read.GetMarkCount(), static_cast<int>(marks.size()));
        for (size_t m = 0; m < marks.size(); ++m)
            EXPECT_EQ(read.GetMarkIndex(static_cast<int>(m)), marks[m]);
    }
}

TEST(PointPath, ReadsAndWritesTheStoredFormExactly)
{
    // Written by an independent encoder: 60 points, marks 0, 20 and 40.
    PointPath path;
    ASSERT_TRUE(path.LoadFromFile(FixturePath()));
    ASSERT_EQ(path.GetPointCount(), 60);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(path.GetPointRef(i), PathPoint(i * 1.5f, 100.0f - i * 0.25f)) << i;
    ASSERT_EQ(path.GetMarkCount(), 3);
    EXPECT_EQ(path.GetMarkIndex(1), 20);
    EXPECT_EQ(path.GetMarkIndex(2), 40);

    FileTestFolder folder;
    ASSERT_TRUE(path.SaveToFile(folder / "again.dat"));
    // Saving what was loaded must reproduce the fixture byte for byte.
    EXPECT_EQ(FileTestFolder::ReadFile(folder / "again.dat"), FileTestFolder::ReadFile(FixturePath()));
}

TEST(PointPath, DamagedFilesFailAndLeaveThePathEmpty)
{
    FileTestFolder folder;
    const std::string file = folder / "damaged.dat";
    const std::string good = FileTestFolder::ReadFile(FixturePath());
    // 4 + 4 + 60 * 8 + 4 + 3 * 4 = 504: point count, tag, points, mark count and marks.
    ASSERT_EQ(good.size(), 504u);

    auto expectRefused = [&](const std::string& bytes, const std::string& what) {
        FileTestFolder::WriteFile(file, bytes);
        PointPath path = MakePath({{1, 1}, {2, 2}}, {0, 1});
        EXPECT_FALSE(path.LoadFromFile(file)) << what;
        EXPECT_EQ(path.GetPointCount(), 0) << what;
        EXPECT_EQ(path.GetMarkCount(), 0) << what;
    };
    // Every length shorter than the whole file must fail, from an empty file up to one missing
    // only its last byte.
    for (size_t cut = 0; cut < good.size(); ++cut)
        expectRefused(good.substr(0, cut), "cut at " + std::to_string(cut));

    auto withLong = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    // The offsets follow the layout: 0 is the point count, 4 the tag, 488 = 4 + 4 + 480 the mark
    // count, and 496 the second mark, which is set to 61, past the 60 points.
    expectRefused(withLong(0, 0x7FFFFFFF), "point count beyond the file");
    expectRefused(withLong(0, 0xFFFFFFFF), "negative point count");
    expectRefused(withLong(4, 0x58585858), "missing tag");
    expectRefused(withLong(488, 1000), "mark count beyond the file");
    expectRefused(withLong(496, 61), "mark past the points");
    expectRefused(withLong(496, static_cast<uint32_t>(-1)), "negative mark");

    PointPath path = FourPoints();
    // A file that does not exist also fails and empties a path that held points.
    EXPECT_FALSE(path.LoadFromFile(folder / "missing.dat"));
    EXPECT_EQ(path.GetPointCount(), 0);
}
