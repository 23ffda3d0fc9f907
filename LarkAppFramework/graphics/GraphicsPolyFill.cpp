// Polygon fill of the drawing context: the active-edge-table scan converter
// that samples pixel centres (a pixel is inside when its centre is), and its
// anti-aliased form, which also builds one coverage byte per pixel.
#include "graphics/Graphics.h"

#include "graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lark
{

namespace
{

// Fills a polygon given as a ring of integer vertices, the last joined back to the first. PolyFill
// and PolyFillAA map the vertices through the transform when one is set, then scan with the
// translation at zero. The scan forms first offer convex polygons to the destination's own
// PolyFill. Otherwise they set mPolyVertices and mPolyVertexCount, and PolyScan walks the rows,
// keeping the edges that cross each row in mPolyEdges and handing consecutive pairs to a callback;
// the callback turns each pair into a ScanLineSpan and, in the anti-aliased form, into coverage
// bytes in mPolyCoverage. PolyScan clears the vertex pointer and count when it finishes.
const size_t kMaxSpans = 8192;  // spans kept per fill; the rest are dropped
const int kSmallCoverage = 256; // boxes below this use a 256 x 256 buffer

// a <= b (orEqual) or a < b, in single precision when asked.
bool Below(double a, double b, bool orEqual, bool single)
{
    // The anti-aliased scan compares in float; the plain scan compares in double.
    if (single)
        return orEqual ? float(a) <= float(b) : float(a) < float(b);
    return orEqual ? a <= b : a < b;
}

// The coverage box of an anti-aliased fill: cell (x, y) is byte
// (y - mY) x mPitch + (x - mX). Writes outside the box are dropped.
class CoverageBox
{
public:
    CoverageBox(uint8_t* cells, int x, int y, int pitch, int rows)
        : mCells(cells), mX(x), mY(y), mPitch(pitch), mRows(rows)
    {
    }

    void Add(int x, int y, int amount)
    {
        // Sums saturate at 255 and negative amounts add nothing, so a pixel written by both ends
        // of a narrow span stays within one byte.
        uint8_t* cell = At(x, y);
        if (cell)
            *cell = uint8_t(std::min(255, *cell + std::max(0, amount)));
    }
    void Set(int x, int y)
    {
        uint8_t* cell = At(x, y);
        if (cell)
            *cell = 255;
    }

private:
    uint8_t* At(int x, int y)
    {
        // Offsets are taken in 64 bits, so a far-off x or y cannot wrap into the box.
        const int64_t col = int64_t(x) - mX, row = int64_t(y) - mY;
        if (col < 0 || row < 0 || col >= mPitch || row >= mRows)
            return nullptr;
        return mCells + row * mPitch + col;
    }

    uint8_t* mCells;
    int mX, mY, mPitch, mRows;
};

// The coverage of pixel column i by the anti-aliased end of an edge.
int EdgeCoverage(int i, const PolyEdge& edge, int y)
{
    // i / dx + crossC is the row where the edge meets column i. The coverage is that row's
    // distance from the row centre y + 0.5, scaled to 255 and capped. For example, an edge meeting
    // column i at y + 0.7 gives 0.2 x 255 = 51.
    return std::min(255, int(std::fabs(i / edge.dx + edge.crossC - y - 0.5) * 255.0));
}

// The coverage of one span between two edges: partial ends, full interior.
void CoverSpan(CoverageBox& box, int y, int xl, int xr, int covL, int covR, const PolyEdge& left,
               const PolyEdge& right)
{
    if (xl == xr)
    {
        // A one-pixel span multiplies the two end coverages as fractions of 256: 128 and 200 give
        // 25600 >> 8 = 100.
        box.Add(xl, y, (covR * covL) >> 8);
        return;
    }
    int start = xl + 1;
    // An edge moving at most one pixel per row gets one partial pixel. A flatter edge gets one
    // pixel per unit of |dx|, rounded up: |dx| = 2.5 writes three columns from xl rightwards, and
    // the solid part starts after them.
    if (std::fabs(left.dx) <= 1.0)
        box.Add(xl, y, covL);
    else
    {
        int i = xl;
        for (double budget = std::fabs(left.dx); i <= xr && budget > 0.0; budget -= 1.0, ++i)
            box.Add(i, y, EdgeCoverage(i, left, y));
        start = i;
    }
    int end = xr - 1;
    if (std::fabs(right.dx) <= 1.0)
        box.Add(xr, y, covR);
    else
    {
        // The right end walks left from xr and stops when its budget runs out or once it has
        // written a column at or left of start, so no gap is left between the ends; any overlap
        // saturates in Add.
        int i = xr;
        for (double budget = std::fabs(right.dx); budget > 0.0; budget -= 1.0)
        {
            box.Add(i, y, EdgeCoverage(i, right, y));
            --i;
            if (!(i + 1 > start))
                break;
        }
        end = i;
    }
    for (int x = start; x <= end; ++x)
        box.Set(x, y);
}

// Huge coordinates cannot name a pixel; kept inside int range.
int ClampToInt(double value)
{
    return int(std::clamp(value, -1.0e9, 1.0e9));
}

}

int Graphics::PolyCompareVertexY(int a, int b) const
{
    // This never returns 0, so equal heights give -1 in either order; the sort only tests for a
    // positive result, which makes it a strict ascending order on y.
    return mPolyVertices[a].mY > mPolyVertices[b].mY ? 1 : -1;
}

int Graphics::PolyCompareEdgeX(const PolyEdge& a, const PolyEdge& b)
{
    // Returns 1 only when b.x < a.x; as the scan's sort uses it, this gives ascending x.
    return b.x >= a.x ? -1 : 1;
}

void Graphics::PolyInsertEdge(int i, int y)
{
    // Edge i runs from vertex i to the next, with the last vertex joining back to vertex 0; p is
    // its upper end and q its lower end.
    const int j = i + 1 < mPolyVertexCount ? i + 1 : 0;
    const Point& a = mPolyVertices[i];
    const Point& b = mPolyVertices[j];
    const Point& p = a.mY < b.mY ? a : b;
    const Point& q = a.mY < b.mY ? b : a;
    // dx is the change in x per row. PolyPassVertex only inserts an edge whose far end lies
    // strictly below the passed vertex, so the height divided by is never zero.
    const double dx = double(q.mX - p.mX) / double(q.mY - p.mY);
    PolyEdge edge;
    // x is where the edge meets this row's centre line y + 0.5, in destination pixels. For
    // example, p (0, 0) and q (10, 20) with no translation at row 0 give dx = 0.5 and x = 0.25.
    edge.x = mTransX + p.mX + (y + 0.5 - p.mY - mTransY) * dx;
    edge.dx = dx;
    // Edges are named by their first vertex, and PolyDeleteEdge finds them by this index.
    edge.vertexIndex = i;
    // A vertical edge has no such line; its coverage never needs one.
    edge.crossC = dx != 0.0 ? (p.mX + double(mTransX)) * (-1.0 / dx) + (p.mY + double(mTransY)) : 0.0;
    mPolyEdges.push_back(edge);
}

void Graphics::PolyDeleteEdge(int i)
{
    // Removes the first edge with that index; if none is active, nothing happens.
    for (auto it = mPolyEdges.begin(); it != mPolyEdges.end(); ++it)
    {
        if (it->vertexIndex == i)
        {
            mPolyEdges.erase(it);
            return;
        }
    }
}

// An edge whose far end lies within half a line of y is left alone, so
// horizontal edges are never active.
void Graphics::PolyPassVertex(int i, int y, bool singlePrecision)
{
    // Vertex i ends edge p, from its predecessor, and starts edge i. Each edge is removed when its
    // other end is at or above y - 0.5, already passed, and added when that end is still below the
    // row centre y + 0.5.
    const int p = i > 0 ? i - 1 : mPolyVertexCount - 1;
    const double py = mPolyVertices[p].mY + double(mTransY);
    if (Below(py, y - 0.5, true, singlePrecision))
        PolyDeleteEdge(p);
    else if (Below(y + 0.5, py, false, singlePrecision))
        PolyInsertEdge(p, y);
    const int s = i + 1 < mPolyVertexCount ? i + 1 : 0;
    const double sy = mPolyVertices[s].mY + double(mTransY);
    if (Below(sy, y - 0.5, true, singlePrecision))
        PolyDeleteEdge(i);
    else if (Below(y + 0.5, sy, false, singlePrecision))
        PolyInsertEdge(i, y);
}

template <typename PairFn> void Graphics::PolyScan(bool singlePrecision, PairFn onPair)
{
    mPolyEdges.clear();
    mPolyOrder.resize(size_t(mPolyVertexCount));
    for (int i = 0; i < mPolyVertexCount; ++i)
        mPolyOrder[size_t(i)] = i;
    std::sort(mPolyOrder.begin(), mPolyOrder.end(),
              [this](int a, int b) { return PolyCompareVertexY(b, a) > 0; });
    // mPolyOrder now lists vertex indices from top to bottom, so its front and back give the
    // height range.
    const double minY = mPolyVertices[mPolyOrder.front()].mY;
    const double maxY = mPolyVertices[mPolyOrder.back()].mY;
    // Rows are those whose centre y + 0.5 lies between the top and bottom vertex, limited to the
    // clip rows. A top at 2.3 gives ceil(1.8) = 2, whose centre 2.5 is inside; a bottom at 7.5
    // gives floor(7.0) = 7, whose centre 7.5 is included.
    const int yStart = std::max(int(std::ceil(minY - 0.5 + mTransY)), mClipRect.mY);
    const int yEnd = std::min(int(std::floor(maxY - 0.5 + mTransY)), mClipRect.mY + mClipRect.mHeight - 1);
    size_t next = 0;
    for (int y = yStart; y <= yEnd; ++y)
    {
        // Every vertex at or above this row's centre is passed before the row is scanned. When
        // clipping skips rows at the top, the first row passes them all at once, and
        // PolyInsertEdge computes x directly for that row.
        while (next < mPolyOrder.size() &&
               Below(mPolyVertices[mPolyOrder[next]].mY + double(mTransY), y + 0.5, true, singlePrecision))
            PolyPassVertex(mPolyOrder[next++], y, singlePrecision);
        // Edges are sorted by x and taken in pairs (0-1, 2-3, ...), which fills by the even-odd
        // rule; each pair's x then steps by dx to the next row.
        std::sort(mPolyEdges.begin(), mPolyEdges.end(),
                  [](const PolyEdge& a, const PolyEdge& b) { return PolyCompareEdgeX(b, a) > 0; });
        for (size_t e = 0; e + 1 < mPolyEdges.size(); e += 2)
        {
            PolyEdge& left = mPolyEdges[e];
            PolyEdge& right = mPolyEdges[e + 1];
            onPair(y, left, right);
            left.x += left.dx;
            right.x += right.dx;
        }
    }
    mPolyVertices = nullptr;
    mPolyVertexCount = 0;
}

void Graphics::TransformVertices(const Point* vertices, int count, std::vector<Point>& out) const
{
    // A negative count yields an empty output.
    out.resize(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        float px, py;
        TopTransform().TransformPoint(float(vertices[i].mX) + mTransX, float(vertices[i].mY) + mTransY, px,
                                      py);
        out[size_t(i)] = Point(ClampToInt(px), ClampToInt(py));
    }
}

void Graphics::PolyFill(const Point* vertices, int count, bool convex)
{
    if (!HasTransform())
    {
        PolyFillScan(vertices, count, convex);
        return;
    }
    // Vertices through the transform, truncated to whole pixels; the
    // translation is already in them.
    TransformVertices(vertices, count, mPolyPoints);
    const float transX = mTransX, transY = mTransY;
    // The translation is zeroed for the scan only and restored afterwards; otherwise it would be
    // added a second time on top of the transformed vertices.
    mTransX = mTransY = 0.0f;
    PolyFillScan(mPolyPoints.data(), count, convex);
    mTransX = transX;
    mTransY = transY;
}

void Graphics::PolyFillAA(const Point* vertices, int count, bool convex)
{
    if (!HasTransform())
    {
        PolyFillAAScan(vertices, count, convex);
        return;
    }
    TransformVertices(vertices, count, mPolyPoints);
    const float transX = mTransX, transY = mTransY;
    mTransX = mTransY = 0.0f;
    PolyFillAAScan(mPolyPoints.data(), count, convex);
    mTransX = transX;
    mTransY = transY;
}

void Graphics::PolyFillScan(const Point* vertices, int count, bool convex)
{
    // A true result means the destination drew the convex polygon itself; false falls through to
    // the scan.
    if (convex && mDestImage->PolyFill(vertices, count, &mClipRect, mDrawColor, mDrawMode, int(mTransX),
                                       int(mTransY), true))
        return;
    if (count < 1)
        return;
    std::vector<ScanLineSpan> spans;
    const int clipRight = mClipRect.mX + mClipRect.mWidth;
    mPolyVertices = vertices;
    mPolyVertexCount = count;
    PolyScan(false,
             [&](int y, const PolyEdge& left, const PolyEdge& right)
             {
                 // Keeps the pixels whose centres lie between the edges: left.x 3.2 gives
                 // ceil(2.7) = 3 (centre 3.5), and right.x 7.4 gives floor(6.9) = 6 (centre 6.5),
                 // so the span is 3 to 6.
                 const int xl = std::max(ClampToInt(std::ceil(left.x - 0.5)), mClipRect.mX);
                 const int xr = std::min(ClampToInt(std::floor(right.x - 0.5)), clipRight - 1);
                 if (spans.size() < kMaxSpans && xr >= xl)
                     spans.push_back(ScanLineSpan{y, xl, xr - xl + 1});
             });
    mDestImage->FillScanLines(spans.data(), int(spans.size()), mDrawColor, mDrawMode);
}

void Graphics::PolyFillAAScan(const Point* vertices, int count, bool convex)
{
    if (convex && mDestImage->PolyFill(vertices, count, &mClipRect, mDrawColor, mDrawMode, int(mTransX),
                                       int(mTransY), true))
        return;
    if (count < 1)
        return;
    int minX = vertices[0].mX, maxX = minX, minY = vertices[0].mY, maxY = minY;
    for (int i = 1; i < count; ++i)
    {
        minX = std::min(minX, vertices[i].mX);
        maxX = std::max(maxX, vertices[i].mX);
        minY = std::min(minY, vertices[i].mY);
        maxY = std::max(maxY, vertices[i].mY);
    }
    // Whole pixels around the box, also at negative coordinates, so that
    // every span lies inside the buffer.
    const int bx = ClampToInt(std::floor(minX + double(mTransX)));
    const int by = ClampToInt(std::floor(minY + double(mTransY)));
    const int bw = ClampToInt(std::ceil(maxX + double(mTransX))) - bx;
    const int bh = ClampToInt(std::ceil(maxY + double(mTransY))) - by;
    // Boxes under 256 on both sides share a fixed 256 x 256 buffer; larger boxes get one more row
    // and column than the box itself.
    const bool small = bw < kSmallCoverage && bh < kSmallCoverage;
    const int pitch = small ? kSmallCoverage : bw + 1;
    const int rows = small ? kSmallCoverage : bh + 1;
    // Buffers above 2^28 bytes are refused before allocating, and the polygon is then not drawn.
    if (int64_t(pitch) * rows > (int64_t(1) << 28))
        return; // no polygon of a real picture is this large
    mPolyCoverage.assign(size_t(pitch) * size_t(rows), 0);
    CoverageBox box(mPolyCoverage.data(), bx, by, pitch, rows);

    std::vector<ScanLineSpan> spans;
    const int clipRight = mClipRect.mX + mClipRect.mWidth;
    mPolyVertices = vertices;
    mPolyVertexCount = count;
    PolyScan(true,
             [&](int y, const PolyEdge& left, const PolyEdge& right)
             {
                 const double fl = left.x - 0.5;
                 int xl = ClampToInt(std::ceil(fl));
                 // The first pixel's coverage is how far its centre lies past the edge: left.x 3.2
                 // gives fl 2.7, xl 3 and covL = 0.3 x 255 = 76. An end moved by the clip counts
                 // as fully covered.
                 int covL = int(std::fabs(fl - xl) * 255.0);
                 if (xl < mClipRect.mX)
                 {
                     xl = mClipRect.mX;
                     covL = 255;
                 }
                 const double fr = right.x - 0.5;
                 int xr = ClampToInt(std::floor(fr));
                 int covR = int(std::fabs(fr - xr) * 255.0);
                 if (xr >= clipRight)
                 {
                     xr = clipRight - 1;
                     covR = 255;
                 }
                 if (spans.size() < kMaxSpans && xl <= xr)
                 {
                     spans.push_back(ScanLineSpan{y, xl, xr - xl + 1});
                     CoverSpan(box, y, xl, xr, covL, covR, left, right);
                 }
             });
    // The coverage bytes go with their box origin, pitch and rows, so the destination can find the
    // bytes for each span.
    mDestImage->FillScanLinesWithCoverage(spans.data(), int(spans.size()), mDrawColor, mDrawMode,
                                          mPolyCoverage.data(), bx, by, pitch, rows);
}

}
