/*
 * Draws a transition from the update count alone. Over the first ten updates a black band drops to
 * the middle with the unturned paddle on its lower edge. Then the paddle turns half a turn while
 * the lower half fills behind it, and the window stays black until mMidpoint. The same steps then
 * run backwards up to mTotal, and FillSector does the angular fill.
 */
#include "effects/TransitionScreen_Paddle2.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Point.h"
#include "math/Interpolation.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Lark
{

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A border point with its direction from the centre, in radians.
struct AnglePoint
{
    double angle;
    double x;
    double y;
};

// Fills the part of the window between the directions start and end
// (radians, start <= end) as seen from the centre, as fan triangles over
// the border's corners and middles and the two border crossings.
void FillSector(Graphics* g, int32_t width, int32_t height, double start, double end)
{
    const int32_t cx = width / 2;
    const int32_t cy = height / 2;
    std::vector<AnglePoint> points;
    const double border[8][2] = {{0, double(cy)},     {0, double(height)}, {double(cx), double(height)},
                                 {double(width), double(height)}, {double(width), double(cy)},
                                 {double(width), 0},   {double(cx), 0},     {0, 0}};
    for (const auto& b : border)
    {
        // y is negated because screen y grows downwards, so angles grow counterclockwise on
        // screen: the right middle is 0, the left middle pi and the bottom middle 1.5 pi.
        double a = std::atan2(-(b[1] - cy), b[0] - cx);
        if (a < 0.0)
            a += 2.0 * kPi;
        points.push_back({a, b[0], b[1]});
    }
    // The crossings of start and end are added so that the fan's outer edges lie exactly on the
    // sector's ends.
    for (double a : {start, end})
    {
        AnglePoint p{a, 0.0, 0.0};
        TransitionScreen::BorderCrossing(cx, cy, a, width, height, p.x, p.y);
        points.push_back(p);
    }
    // The sort is stable, so on equal angles a border point stays ahead of the crossing added
    // after it.
    std::stable_sort(points.begin(), points.end(),
                     [](const AnglePoint& l, const AnglePoint& r) { return l.angle < r.angle; });
    // The first point, repeated one turn later, closes the gap between the largest angle and 2 pi.
    AnglePoint wrap = points.front();
    wrap.angle += 2.0 * kPi;
    points.push_back(wrap);
    for (size_t j = 0; j + 1 < points.size(); ++j)
    {
        const AnglePoint& p = points[j];
        const AnglePoint& q = points[j + 1];
        // A triangle is drawn only when both of its border corners lie within [start, end].
        if (p.angle < start || q.angle > end)
            continue;
        const Point triangle[3] = {Point(cx, cy), Point(int32_t(std::lround(p.x)), int32_t(std::lround(p.y))),
                                   Point(int32_t(std::lround(q.x)), int32_t(std::lround(q.y)))};
        g->PolyFill(triangle, 3, true);
    }
}
}

TransitionScreen_Paddle2::TransitionScreen_Paddle2(TransitionHost* app, Callback nextScreen, bool soundFlag)
    : TransitionScreen(app, std::move(nextScreen), soundFlag, 75, 31, 43, -1, -1)
{
}

void TransitionScreen_Paddle2::Draw(Graphics* g)
{
    const int32_t t = mUpdateCount;
    const int32_t w = mWidth;
    const int32_t h = mHeight;
    if (t > mTotal)
        return;
    g->SetColor(Color::Black);
    if (t <= 10 || t > mTotal - 10)
    {
        // The band, led by the unturned paddle: down before, up after.
        const float y = t <= 10 ? InterpolateFloat(t, 0.0f, float(h / 2), 10)
                                : InterpolateFloat(t - (mTotal - 10), float(h / 2), 0.0f, 10);
        g->FillRect(0, 0, w, int32_t(y));
        g->SetColor(Color::White);
        DrawPaddle(g, w / 2, int32_t(y), 0.0);
        return;
    }
    double turn = kPi;
    // From update 10 to mFadeInEnd the turn runs from 0 to pi. After mMidpoint it runs back to 0
    // by mTotal - 10, where the band takes over.
    if (t <= mFadeInEnd)
        turn = InterpolateFloat(t - 10, 0.0f, float(kPi), mFadeInEnd - 10);
    else if (t > mMidpoint)
        turn = InterpolateFloat(t - mMidpoint, float(kPi), 0.0f, mTotal - 10 - mMidpoint);
    if (t <= mFadeInEnd || t > mMidpoint)
    {
        // The sector starts at the left middle and grows through the bottom. At a turn of pi it
        // covers the whole lower half, which matches the all-black middle phase.
        g->FillRect(0, 0, w, h / 2);
        FillSector(g, w, h, kPi, kPi + turn);
    }
    else
    {
        g->FillRect(0, 0, w, h);
    }
    g->SetColor(Color::White);
    DrawPaddle(g, w / 2, h / 2, turn);
}

}
