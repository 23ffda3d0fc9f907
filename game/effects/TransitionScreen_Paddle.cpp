/*
 * Draws a wipe that darkens the window with two blades swept around its centre and a paddle on
 * top, turned to the blades' leading angle. Coverage from the base class sets both the angle and
 * the blades' opacity. At full coverage the window is simply filled black. The host's
 * OnTransitionDraw runs before anything is drawn.
 */
#include "effects/TransitionScreen_Paddle.h"

#include "effects/TransitionHost.h"
#include "common/ResourceIds.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Point.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Lark
{

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Whether p lies in the triangle (a, b, c), edges included.
bool TriangleContains(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    // Each d is the cross product of p against one edge. p is inside when no two of them have
    // opposite signs, so both windings of the triangle work.
    const double d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
    const double d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
    const double d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
    // Values within 1e-6 of zero count as neither sign, so a point on an edge or a corner is
    // inside.
    const double kEdge = 1e-6;
    const bool hasNegative = d1 < -kEdge || d2 < -kEdge || d3 < -kEdge;
    const bool hasPositive = d1 > kEdge || d2 > kEdge || d3 > kEdge;
    return !(hasNegative && hasPositive);
}

Point Rounded(double x, double y)
{
    return Point(int32_t(std::lround(x)), int32_t(std::lround(y)));
}
}

TransitionScreen_Paddle::TransitionScreen_Paddle(TransitionHost* app, Callback nextScreen, bool soundFlag)
    : TransitionScreen(app, std::move(nextScreen), soundFlag, 50, 19, 31, SOUND_SCREENWIPE_PADDLE_IN, -1)
{
}

void TransitionScreen_Paddle::Draw(Graphics* g)
{
    mApp->OnTransitionDraw();
    const float coverage = GetCoverage();
    const double covered = std::max(0.0, double(coverage));
    // Coverage 0 gives pi, 0.5 gives 1.5 pi and 1 gives 2 pi, so paddle and blades turn half a
    // turn over the wipe.
    const double angle = kPi * covered + kPi;
    const int32_t cx = mWidth / 2;
    const int32_t cy = mHeight / 2;

    if (covered < 1.0)
    {
        // Coverage 0.5 gives alpha 127, so the blades darken as they grow.
        const int32_t alpha = int32_t(covered * 255.0);
        if (alpha > 0)
        {
            g->SetColor(Color(0, 0, 0, alpha));
            // The walk around the border, a little outside the window: the
            // first blade runs from the left middle through the bottom edge,
            // the second from the right middle through the top edge.
            const Point walk[9] = {Point(-1, cy),          Point(-1, mHeight + 1), Point(cx, mHeight + 1),
                                   Point(mWidth + 1, mHeight + 1), Point(mWidth + 1, cy), Point(mWidth + 1, -1),
                                   Point(cx, -1),           Point(-1, -1),         Point(-1, cy)};
            // The second blade ends half a turn behind the first, so the two blades mirror each
            // other through the centre.
            const double ends[2] = {angle, angle - kPi};
            for (int blade = 0; blade < 2; ++blade)
            {
                double ex = 0.0;
                double ey = 0.0;
                BorderCrossing(cx, cy, ends[blade], mWidth, mHeight, ex, ey);
                // Each blade fills the wedges (centre, walk[step], walk[step+1]) in order. The
                // wedge that holds the blade's border crossing is cut off at that point and ends
                // the blade, and the wedges before it are filled whole.
                for (int step = blade * 4; step < blade * 4 + 4; ++step)
                {
                    const Point& p = walk[step];
                    const Point& q = walk[step + 1];
                    if (TriangleContains(cx, cy, p.mX, p.mY, q.mX, q.mY, ex, ey))
                    {
                        const Point part[3] = {Point(cx, cy), p, Rounded(ex, ey)};
                        g->PolyFill(part, 3, true);
                        break;
                    }
                    const Point whole[3] = {Point(cx, cy), p, q};
                    g->PolyFill(whole, 3, true);
                }
            }
        }
    }
    else
    {
        // At full coverage the fans are skipped and the window is filled opaque.
        g->SetColor(Color::Black);
        g->FillRect(0, 0, mWidth, mHeight);
    }

    // The paddle fades in and out with the wipe.
    if (coverage < 0.5f)
    {
        // This uses the raw coverage: 0.25 gives 127, and zero or negative coverage draws no
        // paddle.
        const int32_t alpha = int32_t(coverage * 255.0f * 2.0f);
        if (alpha <= 0)
            return;
        g->SetColor(Color(255, 255, 255, alpha));
        // Colorizing tints the paddle image with the translucent white. It is switched off again
        // so that later drawing is not tinted.
        g->SetColorizeImages(true);
        DrawPaddle(g, cx, cy, angle);
        g->SetColorizeImages(false);
        return;
    }
    g->SetColor(Color::White);
    DrawPaddle(g, cx, cy, angle);
}

}
