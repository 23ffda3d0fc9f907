/*
 * Tests the fixed-point triangle walk by plugging a recording stage into
 * RunSoftwareTriangleVariant, which turns each pixel pointer it receives back into a canvas
 * position plus the interpolated channel values. The recorded visits are checked in several ways:
 * against hand-drawn coverage tables, against an exact rational coverage test (ExactlyCovered),
 * against InsideDistance within a small tolerance, and value for value against RasterModel::Walk.
 * Other tests pin the fixed-point helpers, the pitch handling, the per-triangle u and v ranges,
 * thin slivers and the pre-scaling of vertex colours. The recording stages keep their log and
 * canvas origin in static members, so each run must set these before walking.
 */
#include "raster/TriangleWalk.h"

#include "tests/support/RasterModel.h"
#include "tests/support/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace Lark;
using namespace RasterTest;

namespace
{

// One pixel handed to the stage: its column and row in the canvas, and the channel values the walk
// gave it there.
struct Visit
{
    int mX;
    int mY;
    WalkChannels mValues;
};

// Canvas width in pixels; Walk's default pitch of kCanvas * 4 bytes puts rows kCanvas pixels
// apart.
constexpr int kCanvas = 64;

// Records every pixel the walk hands to its stage, by position in a
// kCanvas-wide canvas.
template <bool kColours> struct RecordingStage
{
    using Pixel = uint32_t;
    // kColours picks the vertex colour mode over white; kTextured is set in both variants.
    static constexpr int kColorMode = kColours ? ColorVertex : ColorWhite;
    static constexpr bool kTextured = true;
    static constexpr bool kVertexColor = kColours;
    // These are static because the walk builds the stage itself from only a texture and a colour,
    // and the captureless lambda below can reach nothing else. Walk and the range test set them
    // before each run.
    static inline std::vector<Visit>* sLog = nullptr;
    static inline const uint32_t* sOrigin = nullptr;
    static inline int sRowPixels = kCanvas;

    RecordingStage(const SoftwareTexture&, const RasterColor&) {}
    bool Begin() { return true; }
    void Span(Pixel* first, int32_t count, const WalkChannels& values, const WalkChannels& gradients)
    {
        // The lambda turns each pixel pointer into an offset from sOrigin. With sRowPixels at 64,
        // a pointer 130 pixels on is logged as column 2, row 2.
        ForEachPixel<RecordingStage>(
            first, count, values, gradients,
            [](Pixel* p, const WalkChannels& v)
            {
                const ptrdiff_t index = p - sOrigin;
                sLog->push_back({int(index % sRowPixels), int(index / sRowPixels), v});
            });
    }
};

// Runs one triangle on a zeroed canvas and returns the visits in the order the stage saw them. The
// pitch is in bytes, and positions are decoded at pitch / 4 pixels a row, so a pitch of 67 bytes
// decodes rows 16 pixels apart.
template <bool kColours = false>
std::vector<Visit> Walk(const FixedTriVertex (&t)[3], int32_t pitch = kCanvas * 4,
                        RasterColor color = {255, 255, 255, 255})
{
    std::vector<uint32_t> canvas(size_t(kCanvas) * kCanvas * 2);
    std::vector<Visit> log;
    RecordingStage<kColours>::sLog = &log;
    RecordingStage<kColours>::sOrigin = canvas.data();
    RecordingStage<kColours>::sRowPixels = (pitch / 4);
    RunSoftwareTriangleVariant<RecordingStage<kColours>>(t, canvas.data(), pitch, SoftwareTexture{}, color);
    return log;
}

// The covered pixels as rows of '#' and '.', width columns from 0.
std::vector<std::string> Picture(const std::vector<Visit>& log, int width, int height)
{
    // Visits outside width x height are ignored, so a picture can show just the top-left corner of
    // the canvas.
    std::vector<std::string> rows(size_t(height), std::string(size_t(width), '.'));
    for (const Visit& v : log)
        if (v.mX >= 0 && v.mY >= 0 && v.mX < width && v.mY < height)
            rows[size_t(v.mY)][size_t(v.mX)] = '#';
    return rows;
}

// Exact coverage by the rules: rows Top.y <= r < Bot.y, columns from the
// left edge (inclusive) to the right edge (exclusive) at y = r, in rational
// arithmetic.
bool ExactlyCovered(const FixedTriVertex (&t)[3], int c, int r)
{
    // Sorted top to bottom; the stable sort keeps the given order among vertices of equal y.
    const FixedTriVertex* s[3] = {&t[0], &t[1], &t[2]};
    std::stable_sort(s, s + 3,
                     [](const FixedTriVertex* a, const FixedTriVertex* b) { return a->mY < b->mY; });
    // The sample is the integer point (c, r) itself in 16.16, not the pixel centre.
    const int64_t y = int64_t(r) << 16, x = int64_t(c) << 16;
    // The top row is inclusive and the bottom exclusive, so a triangle whose top and bottom share
    // a y covers nothing.
    if (y < s[0]->mY || y >= s[2]->mY)
        return false;
    // x of edge (p, q) at y compared with x: sign of (x - edgeX) x (q.y - p.y).
    auto side = [&](const FixedTriVertex* p, const FixedTriVertex* q)
    {
        // Every edge used here runs downwards (q.y > p.y follows from the range check and the
        // choice of short edge). The sign is therefore that of x minus the edge's x at y, found
        // without division. The products of two 16.16 differences are kept in 128 bits.
        const __int128 lhs = __int128(x - p->mX) * (q->mY - p->mY);
        const __int128 rhs = __int128(q->mX - p->mX) * (y - p->mY);
        return lhs > rhs ? 1 : (lhs == rhs ? 0 : -1);
    };
    const int longSide = side(s[0], s[2]);
    const int shortSide = y < s[1]->mY ? side(s[0], s[1]) : side(s[1], s[2]);
    // Which edge is on the left: compare the middle vertex with the long edge.
    const __int128 mid = __int128(s[1]->mX - s[0]->mX) * (s[2]->mY - s[0]->mY) -
                         __int128(s[2]->mX - s[0]->mX) * (s[1]->mY - s[0]->mY);
    // mid is the long edge's cross product with the middle vertex. Above zero, the middle vertex
    // lies right of the long edge, which is then the left edge. Zero means all three vertices are
    // collinear, and nothing is covered.
    if (mid == 0)
        return false;
    // The left edge is inclusive and the right edge exclusive. For LowerLeft at row 0, columns 0
    // to 3 pass, while column 4, lying on the right edge, does not.
    const int leftSide = mid > 0 ? longSide : shortSide;
    const int rightSide = mid > 0 ? shortSide : longSide;
    return leftSide >= 0 && rightSide < 0;
}

}

// Pins the rounding of the helpers. Recip48 of 10.0 is 2^32 / 10 = 429496729.6, truncated.
// RecipMul rounds toward minus infinity: five of ten rows gives 32767 rather than 32768, and minus
// five gives -32768.
TEST(TriangleWalk, FixedPointWorkedValues)
{
    const int64_t tenRows = Recip48(655360);
    EXPECT_EQ(tenRows, 429496729);
    EXPECT_EQ(RecipMul(5 * 65536, tenRows), 32767);
    EXPECT_EQ(RecipMul(10 * 65536, tenRows), 65535);
    EXPECT_EQ(RecipMul(-5 * 65536, tenRows), -32768);
    EXPECT_EQ(RecipMul(65536, Recip48(3 * 65536)), 21845);
    // FixMul gives floor(a x b / 65536). For example, 0x8000 x 3 = 98304 is 1.5, giving 1; its
    // negative gives -2; and -1 x 1 gives -1 rather than 0.
    EXPECT_EQ(FixMul(-1, 1), -1);
    EXPECT_EQ(FixMul(0x8000, 3), 1);
    EXPECT_EQ(FixMul(-0x8000, 3), -2);
}

TEST(TriangleWalk, LongEdgeStepsByTheTruncatedSlope)
{
    // 5 pixels over 10 rows: x advances 0x7FFF a row, so row 9 ends at
    // 9 x 0x7FFF, a hair short of 4.5 pixels; the span then ends before 5.
    const FixedTriVertex t[3] = {Fixed(0, 0), Fixed(5, 10), Fixed(0, 10)};
    // For each row, one past the rightmost column visited.
    std::map<int, int> rightEnd;
    for (const Visit& v : Walk(t))
        rightEnd[v.mY] = std::max(rightEnd[v.mY], v.mX + 1);
    ASSERT_EQ(rightEnd.size(), 9u); // row 0 is the empty span at the apex
    EXPECT_EQ(rightEnd[1], 1);
    EXPECT_EQ(rightEnd[2], 1); // 2 x 0x7FFF < 1.0: column 1 not covered
    EXPECT_EQ(rightEnd[3], 2);
    EXPECT_EQ(rightEnd[9], 5);
}

// A triangle in pixel units and its expected coverage, one string per row, with '#' for each
// covered pixel.
struct CoverageCase
{
    const char* mName;
    double mX[3];
    double mY[3];
    std::vector<std::string> mRows;
};

// Named in the test list by its name, not by its bytes.
void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.mName; }

class TriangleWalkCoverage : public ::testing::TestWithParam<CoverageCase>
{
};

TEST_P(TriangleWalkCoverage, CoversThePixelsOfTheRules)
{
    const CoverageCase& c = GetParam();
    const FixedTriVertex t[3] = {Fixed(c.mX[0], c.mY[0]), Fixed(c.mX[1], c.mY[1]), Fixed(c.mX[2], c.mY[2])};
    // The picture's size comes from the expected rows, so each case checks only the area it draws.
    const int height = int(c.mRows.size()), width = int(c.mRows[0].size());
    EXPECT_EQ(Picture(Walk(t), width, height), c.mRows);
    // The table is also checked against the exact rules, so a wrong table entry cannot pass by
    // matching a walk that is wrong in the same way.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(c.mRows[size_t(y)][size_t(x)] == '#', ExactlyCovered(t, x, y)) << x << "," << y;
}

// Traced by the rules: in SpanEndsRoundedUp the right edge is at x = 5 on row 1, so columns 3 and
// 4 are covered there. SubRow lies between y = 2.3 and 2.9 and contains no integer row, so nothing
// is drawn.
INSTANTIATE_TEST_SUITE_P(
    Table, TriangleWalkCoverage,
    ::testing::Values(
        CoverageCase{"LowerLeft", {0, 4, 0}, {0, 0, 4}, {"####", "###.", "##..", "#...", "...."}},
        CoverageCase{"UpperRight", {0, 4, 4}, {0, 0, 4}, {"####", ".###", "..##", "...#", "...."}},
        CoverageCase{"SubRow", {0, 4, 2}, {2.3, 2.7, 2.9}, {"....", "....", "....", "....", "...."}},
        CoverageCase{"Collinear", {0, 2, 4}, {0, 2, 4}, {"....", "....", "....", "....", "...."}},
        CoverageCase{"WholeRowsTopInBottomOut", {0, 4, 0}, {1, 1, 3}, {"....", "####", "##..", "...."}},
        CoverageCase{"SpanEndsRoundedUp", {3, 7, 3}, {0, 0, 2}, {"...####.", "...##...", "........"}},
        CoverageCase{"NarrowSpanBetweenColumns", {3.2, 3.9, 3.2}, {0, 0, 4}, {"......", "......", "......"}}),
    [](const ::testing::TestParamInfo<CoverageCase>& info) { return std::string(info.param.mName); });

TEST(TriangleWalk, PowerOfTwoHeightsCoverExactly)
{
    // Heights of powers of two make every reciprocal exact: the walk then
    // covers exactly the sample points of the rules.
    Random random(21);
    // Each triple gives edge heights of 0, 1, 2, 4 or 8 rows. The +2 offset moves the triangle
    // down, and the rotation by n varies which vertex is the top one.
    const double ys[][3] = {{0, 4, 8}, {0, 2, 4}, {0, 0, 4}, {1, 3, 5}, {0, 8, 8}, {2, 3, 4}};
    for (int n = 0; n < 300; ++n)
    {
        const double* y = ys[n % 6];
        FixedTriVertex t[3];
        for (int i = 0; i < 3; ++i)
            t[i] = Fixed(random.Int(0, 96) / 4.0, y[(i + n) % 3] + 2);
        const std::vector<std::string> picture = Picture(Walk(t), 30, 12);
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 30; ++c)
                ASSERT_EQ(picture[size_t(r)][size_t(c)] == '#', ExactlyCovered(t, c, r))
                    << "triangle " << n << " pixel " << c << "," << r;
    }
}

TEST(TriangleWalk, RandomTrianglesCoverTheExactTriangleWithinAHair)
{
    Random random(7);
    for (int n = 0; n < 400; ++n)
    {
        FixedTriVertex t[3];
        for (FixedTriVertex& v : t)
            v = Fixed(random.Uniform(0, 40), random.Uniform(0, 40));
        // Every fifth triangle copies the y of vertex 0 or 1 to vertex 2, giving a flat top or
        // bottom edge.
        if (n % 5 == 0)
            t[2].mY = t[n % 2].mY; // ties in y
        std::vector<std::string> picture = Picture(Walk(t), 41, 41);
        for (int r = 0; r <= 40; ++r)
            for (int c = 0; c <= 40; ++c)
            {
                // A covered pixel may lie at most 0.01 outside the triangle, and only pixels more
                // than 0.01 inside must be covered. Pixels within that band may go either way.
                const double d = InsideDistance(t, c, r);
                const bool covered = picture[size_t(r)][size_t(c)] == '#';
                if (covered)
                    ASSERT_GT(d, -0.01) << "triangle " << n << " pixel " << c << "," << r;
                else if (d > 0.01)
                    FAIL() << "triangle " << n << " missed " << c << "," << r;
            }
    }
}

TEST(TriangleWalk, MatchesTheModelValueForValue)
{
    Random random(99);
    const RasterColor color = {200, 255, 128, 3};
    for (int n = 0; n < 300; ++n)
    {
        FixedTriVertex t[3];
        for (FixedTriVertex& v : t)
        {
            v = Fixed(random.Uniform(0, 40), random.Uniform(0, 40), random.Uniform(-20, 300),
                      random.Uniform(-5, 90));
            v.mA = random.Int(0, 255) << 16;
            v.mR = random.Int(0, 255) << 16;
            v.mG = random.Int(0, 255) << 16;
            v.mB = random.Int(0, 255) << 16;
        }
        // Every fourth triangle has a flat edge between vertices 0 and 1.
        if (n % 4 == 0)
            t[1].mY = t[0].mY;
        const std::vector<Visit> log = Walk<true>(t, kCanvas * 4, color);
        const std::vector<RasterModel::Pixel> model = RasterModel::Walk(t, color, true);
        // The walk must give the same pixels in the same order, with all six channels of each
        // equal to the model's, not merely close.
        ASSERT_EQ(log.size(), model.size()) << "triangle " << n;
        for (size_t k = 0; k < log.size(); ++k)
        {
            ASSERT_EQ(log[k].mX, model[k].mX);
            ASSERT_EQ(log[k].mY, model[k].mY);
            for (int i = 0; i < 6; ++i)
                ASSERT_EQ(log[k].mValues.mValue[i], model[k].mValue[i])
                    << "triangle " << n << " channel " << i;
        }
    }
}

TEST(TriangleWalk, PowerOfTwoTriangleInterpolatesUAsX)
{
    const FixedTriVertex t[3] = {Fixed(0, 0, 0, 0), Fixed(32, 0, 32, 0), Fixed(0, 32, 0, 32)};
    const std::vector<Visit> log = Walk(t);
    // Row r covers columns 0 to 31 - r with the right edge exclusive, so the count is 32 + 31 +
    // ... + 1 = 528 pixels.
    ASSERT_EQ(log.size(), 32u * 33u / 2u);
    for (const Visit& v : log)
    {
        ASSERT_EQ(v.mValues.mValue[kWalkU], v.mX << 16);
        ASSERT_EQ(v.mValues.mValue[kWalkV], v.mY << 16);
    }
}

TEST(TriangleWalk, LongEdgeOnTheRightPreStepsBackwards)
{
    // Long edge on the right, u growing 1.0 a column: the first pixel of a
    // row gets the long edge's u plus FixMul(L - xLong, gradU), a negative
    // step from the long edge.
    const FixedTriVertex t[3] = {Fixed(8, 0, 8, 0), Fixed(0, 8, 0, 0), Fixed(8, 16, 8, 0)};
    // u equals x at every vertex, so a correct backward pre-step from the long edge at x = 8 lands
    // exactly on each pixel's column.
    for (const Visit& v : Walk(t))
        ASSERT_EQ(v.mValues.mValue[kWalkU], v.mX << 16) << v.mX << "," << v.mY;
}

TEST(TriangleWalk, RowsStepByThePitchRoundedDownToWholePixels)
{
    const FixedTriVertex t[3] = {Fixed(0, 0), Fixed(2, 0), Fixed(0, 4)};
    // 4n + 3 bytes: rows 4n bytes apart, so each row lands n pixels on.
    const std::vector<Visit> log = Walk(t, 16 * 4 + 3);
    ASSERT_FALSE(log.empty());
    std::vector<std::string> picture(4, std::string(16, '.'));
    // Rows are decoded at pitch / 4 = 16 pixels, so this picture lines up only if the walk stepped
    // 64 bytes per row.
    for (const Visit& v : log)
        picture[size_t(v.mY)][size_t(v.mX)] = '#';
    // The right edge is at x = 2 - r/2, which is 2, 1.5, 1 and 0.5 for rows 0 to 3, giving two,
    // two, one and one columns.
    EXPECT_EQ(picture, (std::vector<std::string>{"##..............", "##..............", "#...............",
                                                 "#..............."}));
}

namespace
{

// Records the ranges of u and v the walk hands over before the first row.
struct RangeRecordingStage : RecordingStage<false>
{
    // Asks the walk to report the u and v ranges through WholeTriangle; they are kept in statics
    // for the test to read afterwards.
    static constexpr bool kTakesRanges = true;
    static inline WalkRangeOf sU{}, sV{};
    using RecordingStage<false>::RecordingStage;
    void WholeTriangle(const WalkRangeOf& u, const WalkRangeOf& v)
    {
        sU = u;
        sV = v;
    }
};

}

TEST(TriangleWalk, WholeTriangleRangesHoldEveryValueOfItsPixels)
{
    // Random triangles, slivers among them, with steep texture gradients.
    Random random(4242);
    int known = 0;
    for (int n = 0; n < 3000; ++n)
    {
        FixedTriVertex t[3];
        for (FixedTriVertex& corner : t)
            corner = Fixed(random.Uniform(-0.5, kCanvas - 0.5), random.Uniform(-0.5, kCanvas - 0.5),
                           random.Uniform(-3000, 3000), random.Uniform(-3000, 3000));
        // Every fourth triangle puts vertex 2 at most 3/65536 below vertex 0's y, making near-flat
        // slivers.
        if (n % 4 == 0)
            t[2].mY = t[0].mY + random.Int(0, 3);
        std::vector<uint32_t> canvas(size_t(kCanvas) * kCanvas);
        std::vector<Visit> log;
        RangeRecordingStage::sLog = &log;
        RangeRecordingStage::sOrigin = canvas.data();
        RangeRecordingStage::sRowPixels = kCanvas;
        // Reset to unknown, so that a range left by the previous triangle is never checked against
        // this triangle's pixels.
        RangeRecordingStage::sU = RangeRecordingStage::sV = {false, 0, 0};
        RunSoftwareTriangleVariant<RangeRecordingStage>(t, canvas.data(), kCanvas * 4, SoftwareTexture{},
                                                        {255, 255, 255, 255});
        const WalkRangeOf u = RangeRecordingStage::sU, v = RangeRecordingStage::sV;
        // Triangles whose ranges are not reported are skipped. The final count keeps the test from
        // passing when almost none are reported.
        if (!u.mKnown || !v.mKnown)
            continue;
        ++known;
        for (const Visit& visit : log)
        {
            ASSERT_TRUE(visit.mValues.mValue[kWalkU] >= u.mLeast && visit.mValues.mValue[kWalkU] <= u.mGreatest)
                << "triangle " << n;
            ASSERT_TRUE(visit.mValues.mValue[kWalkV] >= v.mLeast && visit.mValues.mValue[kWalkV] <= v.mGreatest)
                << "triangle " << n;
        }
    }
    EXPECT_GT(known, 2000);
}

TEST(TriangleWalk, SliversStayInsideTheirBoundingColumns)
{
    // Edges far flatter than one row per 32768 columns: a 32-bit slope would
    // wrap; the walk keeps every pixel within the triangle's columns and row.
    FixedTriVertex t[3] = {Fixed(0, 0), Fixed(60, 0), Fixed(30, 0)};
    // These are raw 16.16 values: y runs from just under 1.0 to 2/65536 past it. Only row 1's
    // sample at y = 1.0 lies inside, across up to 60 columns.
    t[0].mY = 65535;
    t[1].mY = 65537;
    t[2].mY = 65538;
    const std::vector<Visit> log = Walk(t);
    for (const Visit& v : log)
    {
        EXPECT_EQ(v.mY, 1);
        EXPECT_GE(v.mX, 0);
        EXPECT_LT(v.mX, 60);
        EXPECT_GT(InsideDistance(t, v.mX, v.mY), -0.01) << v.mX;
    }
    EXPECT_FALSE(log.empty());
}

TEST(TriangleWalk, ColourAlphaZeroDrawsNothingInColouredEntries)
{
    FixedTriVertex t[3] = {Fixed(0, 0), Fixed(8, 0), Fixed(0, 8)};
    // Alpha 0 leaves the vertex-colour walk empty, while the white-mode walk still visits pixels.
    EXPECT_TRUE(Walk<true>(t, kCanvas * 4, {0, 255, 255, 255}).empty());
    EXPECT_FALSE(Walk<false>(t, kCanvas * 4, {0, 255, 255, 255}).empty());
}

TEST(TriangleWalk, VertexColoursArePreScaledByTheColour)
{
    FixedTriVertex t[3] = {Fixed(0, 0), Fixed(8, 0), Fixed(0, 8)};
    for (FixedTriVertex& v : t)
        v.mA = v.mR = v.mG = v.mB = 255 << 16;
    const std::vector<Visit> log = Walk<true>(t, kCanvas * 4, {128, 255, 1, 0});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].mValues.mValue[kWalkA], (128 * (255 << 16)) >> 8);
    // 255 x (255 << 16) = 4261478400 exceeds INT32_MAX, so the expected red is worked out in
    // unsigned arithmetic. Each channel is the vertex value times the colour channel, shifted down
    // by 8.
    EXPECT_EQ(log[0].mValues.mValue[kWalkR], int32_t((255u * (255u << 16)) >> 8));
    EXPECT_EQ(log[0].mValues.mValue[kWalkG], (255 << 16) >> 8);
    EXPECT_EQ(log[0].mValues.mValue[kWalkB], 0);
}
