// The polygon scan converters of the drawing context: the pixel set of a
// fill against a brute-force even-odd test of every pixel centre, and the
// coverage of the anti-aliased fill.
#include "graphics/Graphics.h"

#include "math/TransformMatrix.h"
#include "support/CallLogImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

using namespace Lark;

namespace
{

using PixelSet = std::set<std::pair<int, int>>;

PixelSet SpanPixels(const std::vector<ScanLineSpan>& spans)
{
    PixelSet pixels;
    for (const ScanLineSpan& s : spans)
        for (int x = s.mX; x < s.mX + s.mWidth; ++x)
            pixels.insert({x, s.mY});
    return pixels;
}

// The even-odd rule at the centre of every pixel of the clip: the crossings
// of the line y + 0.5 with the (translated) edges, sorted and taken in
// pairs; a centre lying on a crossing is inside. Pixels whose centre lies
// within a hair of a crossing go to ambiguous: rounding may put them on
// either side.
PixelSet BruteForce(const std::vector<Point>& poly, int tx, int ty, const Rect& clip, PixelSet& ambiguous)
{
    PixelSet inside;
    const size_t n = poly.size();
    for (int y = clip.mY; y < clip.mY + clip.mHeight; ++y)
    {
        const double cy = y + 0.5;
        std::vector<double> crossings;
        for (size_t i = 0; i < n; ++i)
        {
            const Point& a = poly[i];
            const Point& b = poly[(i + 1) % n];
            const double ay = a.mY + ty, by = b.mY + ty;
            if ((ay < cy) != (by < cy))
                crossings.push_back(a.mX + tx + (cy - ay) * double(b.mX - a.mX) / double(b.mY - a.mY));
        }
        std::sort(crossings.begin(), crossings.end());
        for (int x = clip.mX; x < clip.mX + clip.mWidth; ++x)
        {
            const double cx = x + 0.5;
            bool in = false;
            for (size_t k = 0; k + 1 < crossings.size(); k += 2)
                in = in || (cx >= crossings[k] && cx <= crossings[k + 1]);
            for (double c : crossings)
                if (std::fabs(c - cx) < 1e-6)
                    ambiguous.insert({x, y});
            if (in)
                inside.insert({x, y});
        }
    }
    return inside;
}

}

TEST(GraphicsPolyFill, RandomPolygonsFillExactlyThePixelsWhoseCentresAreInside)
{
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> coordinate(-8, 48);
    std::uniform_int_distribution<int> vertexCount(3, 12);
    size_t compared = 0, ambiguousTotal = 0;
    for (int round = 0; round < 300; ++round)
    {
        std::vector<Point> poly(size_t(vertexCount(random)));
        for (Point& p : poly)
            p = Point(coordinate(random), coordinate(random));
        // Every third polygon touches itself: one vertex comes back.
        if (round % 3 == 0 && poly.size() >= 5)
            poly[poly.size() - 2] = poly[1];
        const int tx = round % 5 - 2, ty = round % 7 - 3;
        const Rect clip(2, 1, 36, 38);
        CallLogImage image(40, 40);
        Graphics g(&image);
        g.SetClipRect(clip.mX, clip.mY, clip.mWidth, clip.mHeight);
        g.Translate(tx, ty);
        g.PolyFill(poly.data(), int(poly.size()), false);
        ASSERT_EQ(image.mCalls.size(), 1u);
        PixelSet ambiguous;
        const PixelSet expected = BruteForce(poly, tx, ty, clip, ambiguous);
        PixelSet got = SpanPixels(image.mSpans);
        PixelSet want = expected;
        for (const auto& p : ambiguous)
        {
            got.erase(p);
            want.erase(p);
        }
        EXPECT_EQ(got, want) << "polygon " << round;
        compared += expected.size();
        ambiguousTotal += ambiguous.size();
    }
    EXPECT_GT(compared, 50000u);
    EXPECT_LT(ambiguousTotal * 50, compared); // the hair-line cases stay rare
}

TEST(GraphicsPolyFill, SpanRules)
{
    CallLogImage image(100, 100);
    Graphics g(&image);
    // A triangle with a horizontal bottom edge: that edge is never active,
    // the fill ends at the last row whose centres lie inside.
    const Point triangle[3] = {Point(0, 0), Point(8, 8), Point(0, 8)};
    g.PolyFill(triangle, 3, false);
    ASSERT_EQ(image.mSpans.size(), 8u);
    EXPECT_EQ(image.mSpans.back().mY, 7);
    EXPECT_EQ(image.mSpans.back().mWidth, 8);
    EXPECT_EQ(image.mSpans.front().mWidth, 1);

    // With a transform the vertices are truncated to whole pixels first.
    TransformMatrix m;
    m.Scale(1.5f, 1.0f);
    g.PushTransform(m);
    const Point square[4] = {Point(1, 0), Point(3, 0), Point(3, 2), Point(1, 2)};
    g.PolyFill(square, 4, false);
    ASSERT_EQ(image.mSpans.size(), 2u);
    EXPECT_EQ(image.mSpans[0].mX, 1); // 1.5 became 1
    EXPECT_EQ(image.mSpans[0].mWidth, 3);
}

TEST(GraphicsPolyFill, CoverageOfASmallOffsetRectangle)
{
    // (2, 1) .. (6, 4) moved by (0.25, 0.5): spans cover the centres inside,
    // every covered byte is full, and the box starts at whole pixels.
    CallLogImage image(100, 100);
    Graphics g(&image);
    g.TranslateF(0.25f, 0.5f);
    const Point rect[4] = {Point(2, 1), Point(6, 1), Point(6, 4), Point(2, 4)};
    g.PolyFillAA(rect, 4, false);
    ASSERT_EQ(image.mCalls.size(), 1u);
    EXPECT_EQ(image.mCalls[0], "FillScanLinesWithCoverage 3 box 2,1,256,256");
    for (const ScanLineSpan& s : image.mSpans)
    {
        EXPECT_EQ(s.mX, 2);
        EXPECT_EQ(s.mWidth, 4);
        // Left end: centre 2.5 lies 0.25 inside the edge at 2.25; the rest full.
        EXPECT_EQ(image.mCoverage[size_t((s.mY - 1) * 256 + 0)], int(0.25 * 255));
        for (int x = 3; x < 5; ++x)
            EXPECT_EQ(image.mCoverage[size_t((s.mY - 1) * 256 + x - 2)], 255) << x;
        EXPECT_EQ(image.mCoverage[size_t((s.mY - 1) * 256 + 3)], int(0.75 * 255));
    }
    // The top edge lies on the centres of row 1; the bottom one on row 4's.
    EXPECT_EQ(image.mSpans.front().mY, 1);
    EXPECT_EQ(image.mSpans.back().mY, 3);
}

TEST(GraphicsPolyFill, CoverageBufferSizesAndNegativePlaces)
{
    struct Case
    {
        const char* name;
        std::vector<Point> poly;
        float shift;
        const char* expected;
    };
    const Case cases[] = {
        {"300 x 10 on the heap",
         {Point(0, 0), Point(300, 0), Point(300, 10), Point(0, 10)},
         0.0f,
         "FillScanLinesWithCoverage 10 box 0,0,301,11"},
        {"255 x 255 in the small buffer",
         {Point(0, 0), Point(255, 0), Point(255, 255), Point(0, 255)},
         0.0f,
         "FillScanLinesWithCoverage 255 box 0,0,256,256"},
        {"at negative places the box starts at the floor",
         {Point(-7, -5), Point(3, -5), Point(3, 5), Point(-7, 5)},
         -0.5f,
         "FillScanLinesWithCoverage 10 box -8,-6,256,256"},
        {"far left, on the heap",
         {Point(-700, -5), Point(-300, -5), Point(-300, 5), Point(-700, 5)},
         -0.7f,
         "FillScanLinesWithCoverage 10 box -701,-6,402,12"},
    };
    for (const Case& c : cases)
    {
        // An accelerated destination: its clip reaches far into negative places.
        CallLogImage image(100, 100);
        image.mIs3D = true;
        Graphics g(&image);
        g.ClearClipRect();
        g.TranslateF(c.shift, c.shift);
        g.PolyFillAA(c.poly.data(), int(c.poly.size()), false);
        ASSERT_EQ(image.mCalls.size(), 1u) << c.name;
        EXPECT_EQ(image.mCalls[0], c.expected) << c.name;
        // Every span lies inside the box the coverage describes.
        for (const ScanLineSpan& s : image.mSpans)
        {
            EXPECT_GE(s.mX, image.mCoverX) << c.name;
            EXPECT_GE(s.mY, image.mCoverY) << c.name;
            EXPECT_LE(s.mX + s.mWidth, image.mCoverX + image.mCoverWidth) << c.name;
            EXPECT_LT(s.mY, image.mCoverY + image.mCoverHeight) << c.name;
        }
    }
}

TEST(GraphicsPolyFill, OnePixelSpanAndSteepEdges)
{
    CallLogImage image(100, 100);
    Graphics g(&image);
    // A thin sliver: each row is one pixel wide, coverage covR x covL >> 8.
    g.TranslateF(0.25f, 0.0f);
    const Point sliver[4] = {Point(10, 0), Point(11, 0), Point(11, 3), Point(10, 3)};
    g.PolyFillAA(sliver, 4, false);
    ASSERT_EQ(image.mSpans.size(), 3u);
    const int covL = int(0.25 * 255.0);
    const int covR = int(0.75 * 255.0);
    for (const ScanLineSpan& s : image.mSpans)
    {
        EXPECT_EQ(s.mWidth, 1);
        EXPECT_EQ(image.mCoverage[size_t(s.mY * 256 + s.mX - image.mCoverX)], (covR * covL) >> 8);
    }
    // A shallow triangle: its long edges walk several pixels per row; no
    // byte outside the spans is written.
    image.mCalls.clear();
    g.TranslateF(-0.25f, 0.0f);
    const Point shallow[3] = {Point(0, 0), Point(60, 5), Point(0, 10)};
    g.PolyFillAA(shallow, 3, false);
    ASSERT_EQ(image.mCalls.size(), 1u);
    PixelSet spans = SpanPixels(image.mSpans);
    for (int y = 0; y < image.mCoverHeight; ++y)
        for (int x = 0; x < image.mCoverWidth; ++x)
            if (image.mCoverage[size_t(y * image.mCoverWidth + x)] != 0)
            {
                EXPECT_TRUE(spans.count({x + image.mCoverX, y + image.mCoverY})) << x << "," << y;
            }
}
