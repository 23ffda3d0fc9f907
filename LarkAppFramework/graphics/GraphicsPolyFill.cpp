// Polygon fill of the drawing context: the active-edge-table scan converter
// that samples pixel centres (a pixel is inside when its centre is).
#include "graphics/Graphics.h"

#include "graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lark
{

namespace
{

const size_t kMaxSpans = 8192; // spans kept per fill; the rest are dropped

struct PolyEdge
{
    double x;        // x at the centre of the current scan line
    double dx;       // change of x per scan line
    int vertexIndex; // the edge runs from this vertex to the next one
};

class ScanConverter
{
public:
    ScanConverter(const Point* vertices, int count, float transX, float transY)
        : mVertices(vertices), mCount(count), mTransX(transX), mTransY(transY)
    {
    }

    void InsertEdge(int i, int y)
    {
        const Point& a = mVertices[i];
        const Point& b = mVertices[Next(i)];
        const Point& p = a.mY < b.mY ? a : b;
        const Point& q = a.mY < b.mY ? b : a;
        double dx = double(q.mX - p.mX) / double(q.mY - p.mY);
        PolyEdge edge;
        edge.x = mTransX + p.mX + (y + 0.5 - p.mY - mTransY) * dx;
        edge.dx = dx;
        edge.vertexIndex = i;
        mActive.push_back(edge);
    }

    void DeleteEdge(int i)
    {
        for (auto it = mActive.begin(); it != mActive.end(); ++it)
        {
            if (it->vertexIndex == i)
            {
                mActive.erase(it);
                return;
            }
        }
    }

    int Next(int i) const { return i + 1 < mCount ? i + 1 : 0; }
    int Prev(int i) const { return i > 0 ? i - 1 : mCount - 1; }

    // Inserts or deletes the two edges at vertex i for scan line y. An edge
    // whose far end lies within half a line of y is left alone, so
    // horizontal edges are never active.
    void PassVertex(int i, int y)
    {
        int p = Prev(i);
        double py = mVertices[p].mY + mTransY;
        if (py <= y - 0.5)
            DeleteEdge(p);
        else if (py > y + 0.5)
            InsertEdge(p, y);
        int s = Next(i);
        double sy = mVertices[s].mY + mTransY;
        if (sy <= y - 0.5)
            DeleteEdge(i);
        else if (sy > y + 0.5)
            InsertEdge(i, y);
    }

    void Run(const Rect& clip, std::vector<ScanLineSpan>& spans)
    {
        std::vector<int> order(static_cast<size_t>(mCount));
        for (int i = 0; i < mCount; ++i)
            order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return mVertices[a].mY < mVertices[b].mY; });
        double minY = mVertices[order.front()].mY;
        double maxY = mVertices[order.back()].mY;
        int yStart = std::max(int(std::ceil(minY - 0.5 + mTransY)), clip.mY);
        int yEnd = std::min(int(std::floor(maxY - 0.5 + mTransY)), clip.mY + clip.mHeight - 1);
        const int clipRight = clip.mX + clip.mWidth;
        size_t next = 0;
        for (int y = yStart; y <= yEnd; ++y)
        {
            while (next < order.size() && mVertices[order[next]].mY + mTransY <= y + 0.5)
                PassVertex(order[next++], y);
            std::sort(mActive.begin(), mActive.end(), [](const PolyEdge& a, const PolyEdge& b) { return a.x < b.x; });
            for (size_t e = 0; e + 1 < mActive.size(); e += 2)
            {
                PolyEdge& left = mActive[e];
                PolyEdge& right = mActive[e + 1];
                int xl = std::max(int(std::ceil(left.x - 0.5)), clip.mX);
                int xr = int(std::floor(right.x - 0.5));
                if (xr >= clipRight)
                    xr = clipRight - 1;
                if (spans.size() < kMaxSpans && xr >= xl)
                    spans.push_back(ScanLineSpan{y, xl, xr - xl + 1});
                left.x += left.dx;
                right.x += right.dx;
            }
        }
    }

private:
    const Point* mVertices;
    int mCount;
    float mTransX;
    float mTransY;
    std::vector<PolyEdge> mActive;
};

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
    std::vector<Point> mapped(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        float px, py;
        TopTransform().TransformPoint(float(vertices[i].mX) + mTransX, float(vertices[i].mY) + mTransY, px, py);
        mapped[size_t(i)] = Point(int32_t(px), int32_t(py));
    }
    float transX = mTransX, transY = mTransY;
    mTransX = 0.0f;
    mTransY = 0.0f;
    PolyFillScan(mapped.data(), count, convex);
    mTransX = transX;
    mTransY = transY;
}

void Graphics::PolyFillScan(const Point* vertices, int count, bool convex)
{
    if (convex && mDestImage->PolyFill(vertices, count, &mClipRect, mDrawColor, mDrawMode, int(mTransX),
                                       int(mTransY), true))
        return;
    if (count < 1)
        return;
    std::vector<ScanLineSpan> spans;
    ScanConverter converter(vertices, count, mTransX, mTransY);
    converter.Run(mClipRect, spans);
    mDestImage->FillScanLines(spans.data(), int(spans.size()), mDrawColor, mDrawMode);
}

}
