#include "MentorArt.h"

#include "ArtShading.h"

#include "graphics/Graphics.h"

#include <cmath>
#include <vector>

namespace Lark
{

namespace
{

const double kPi = 3.14159265358979323846;
// The picture is laid out on a 92 x 132 grid and scaled to its box.
const double kGridW = 92.0;
const double kGridH = 132.0;

const Color kInk(48, 30, 24);
const Color kGlow(255, 196, 84);
const Color kHat(46, 58, 138);
const Color kWhite(250, 248, 240);

// Shapes in grid units, scaled into the picture's box.
struct Canvas
{
    Graphics& mG;
    double mX, mY, mSx, mSy;

    Point P(double u, double v) const
    {
        return Point(int(std::lround(mX + u * mSx)), int(std::lround(mY + v * mSy)));
    }
    void Poly(const Color& c, const std::vector<std::pair<double, double>>& pts) const
    {
        std::vector<Point> corners;
        corners.reserve(pts.size());
        for (const auto& p : pts)
            corners.push_back(P(p.first, p.second));
        mG.SetColor(c);
        mG.PolyFill(corners.data(), int(corners.size()), false);
    }
    void Ellipse(const Color& c, double u, double v, double rx, double ry) const
    {
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < 48; ++i)
        {
            const double a = i * 2.0 * kPi / 48.0;
            pts.emplace_back(u + std::cos(a) * rx, v + std::sin(a) * ry);
        }
        Poly(c, pts);
    }
    // A curved stroke: the band between radii r - t/2 and r + t/2 about
    // (u, v) from angle a0 to a1 (degrees, counter-clockwise, y up).
    void Stroke(const Color& c, double u, double v, double r, double t, double a0, double a1) const
    {
        const int steps = std::max(4, int(std::fabs(a1 - a0) / 8.0));
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i <= steps; ++i)
        {
            const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180.0;
            pts.emplace_back(u + std::cos(a) * (r + t / 2), v - std::sin(a) * (r + t / 2));
        }
        for (int i = steps; i >= 0; --i)
        {
            const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180.0;
            pts.emplace_back(u + std::cos(a) * (r - t / 2), v - std::sin(a) * (r - t / 2));
        }
        Poly(c, pts);
    }
    // A straight bar of thickness t from (u0, v0) to (u1, v1).
    void Bar(const Color& c, double u0, double v0, double u1, double v1, double t) const
    {
        const double len = std::max(1e-6, std::hypot(u1 - u0, v1 - v0));
        const double nx = -(v1 - v0) / len * t / 2, ny = (u1 - u0) / len * t / 2;
        Poly(c, {{u0 + nx, v0 + ny}, {u1 + nx, v1 + ny}, {u1 - nx, v1 - ny}, {u0 - nx, v0 - ny}});
    }
    // A four-pointed sparkle of radius r.
    void Sparkle(const Color& c, double u, double v, double r) const
    {
        const double k = r * 0.28;
        Poly(c, {{u, v - r}, {u + k, v - k}, {u + r, v}, {u + k, v + k}, {u, v + r}, {u - k, v + k}, {u - r, v},
                 {u - k, v - k}});
    }
};

// The glowing body: a dark rim, then discs that brighten towards a core
// lit from the upper left, and a soft highlight.
void Body(const Canvas& c, double u, double v, double r)
{
    for (int i = 0; i < 4; ++i)
        c.Ellipse(Color(255, 214, 120, 22 + 10 * i), u, v, r + 10 - 2.5 * i, r + 10 - 2.5 * i);
    c.Ellipse(kInk, u, v, r + 1.8, r + 1.8);
    const int rings = 14;
    for (int i = 0; i < rings; ++i)
    {
        const double t = double(i) / (rings - 1);
        c.Ellipse(Shade(kGlow, int(-70 + 110 * t)), u - r * 0.22 * t, v - r * 0.26 * t, r * (1.0 - 0.7 * t),
                  r * (1.0 - 0.7 * t));
    }
    c.Ellipse(Color(255, 255, 235, 170), u - r * 0.42, v - r * 0.46, r * 0.16, r * 0.1);
}

// The sage's hat: a brim across the top of the body and a cone whose tip
// bends to the right, with a band and a star.
void Hat(const Canvas& c, bool gold)
{
    c.Poly(kInk, {{17, 51}, {31, 23}, {50, 7}, {74, 1}, {64, 17}, {71, 51}});
    c.Poly(kHat, {{20, 49}, {33, 24}, {51, 10}, {68, 4}, {61, 17}, {68, 49}});
    c.Poly(Shade(kHat, 40), {{30, 46}, {38, 26}, {51, 13}, {44, 28}, {40, 46}});
    c.Ellipse(kInk, 44, 51, 34, 8.5);
    c.Ellipse(Shade(kHat, -10), 44, 50, 32, 6.5);
    const Color band = gold ? Color(255, 206, 70) : Color(236, 176, 60);
    c.Poly(band, {{24.5, 42}, {64.5, 42}, {66, 47}, {23, 47}});
    c.Sparkle(Color(255, 236, 150), 52, 27, 5.5);
    if (gold)
        c.Sparkle(Color(255, 236, 150), 38, 35, 3.5);
}

void Eyes(const Canvas& c, bool wink)
{
    for (int side = 0; side < 2; ++side)
    {
        const double ex = side == 0 ? 35.0 : 57.0;
        const double ey = 75.0;
        // Bushy white brows, raised kindly.
        c.Stroke(kInk, ex, ey + 6, 13, 5.5, 55, 125);
        c.Stroke(kWhite, ex, ey + 6, 13, 3.6, 58, 122);
        if (wink && side == 0)
        {
            c.Stroke(kInk, ex, ey - 2, 6, 2.4, 200, 340);
            continue;
        }
        c.Ellipse(kInk, ex, ey, 7.6, 8.8);
        c.Ellipse(Color(255, 255, 255), ex, ey, 6.2, 7.4);
        // Looking to the right, where the dialog's text stands.
        c.Ellipse(Color(40, 70, 140), ex + 2.2, ey + 0.8, 3.9, 4.4);
        c.Ellipse(Color(16, 16, 24), ex + 2.5, ey + 1.0, 2.2, 2.5);
        c.Ellipse(Color(255, 255, 255), ex + 1.2, ey - 1.6, 1.2, 1.2);
    }
}

void Mouth(const Canvas& c)
{
    c.Ellipse(Color(236, 110, 90, 120), 24, 91, 6, 4);
    c.Ellipse(Color(236, 110, 90, 120), 66, 91, 6, 4);
    // The smile under a white moustache.
    c.Stroke(kInk, 46, 93, 9, 2.6, 205, 335);
    c.Ellipse(kInk, 39, 92, 10, 5.6);
    c.Ellipse(kInk, 53, 92, 10, 5.6);
    c.Ellipse(kWhite, 39, 91.5, 8.6, 4.3);
    c.Ellipse(kWhite, 53, 91.5, 8.6, 4.3);
}

// The game's paddle in small, held by a little hand at the mentor's side.
void Paddle(const Canvas& c, bool raised)
{
    const double u0 = raised ? 72 : 66, v0 = raised ? 98 : 124;
    const double u1 = raised ? 88 : 90, v1 = raised ? 60 : 94;
    c.Bar(kInk, u0, v0, u1, v1, 10);
    c.Ellipse(kInk, u0, v0, 5, 5);
    c.Ellipse(kInk, u1, v1, 5, 5);
    const Color wood(214, 128, 38);
    c.Bar(wood, u0, v0, u1, v1, 7);
    c.Ellipse(wood, u0, v0, 3.5, 3.5);
    c.Ellipse(wood, u1, v1, 3.5, 3.5);
    c.Bar(Color(255, 214, 120), u0 - 1.2, v0 - 1.0, u1 - 1.2, v1 - 1.0, 2);
    const double hu = (u0 + u1) / 2, hv = (v0 + v1) / 2;
    c.Ellipse(kInk, hu, hv, 6.8, 6.8);
    c.Ellipse(Shade(kGlow, 10), hu, hv, 5.2, 5.2);
    c.Ellipse(Shade(kGlow, 60), hu - 1.5, hv - 1.5, 2.2, 2.2);
}

void Medal(const Canvas& c)
{
    c.Poly(kInk, {{30, 98}, {38, 98}, {44, 110}, {36, 110}});
    c.Poly(kInk, {{50, 98}, {58, 98}, {52, 110}, {44, 110}});
    c.Poly(Color(60, 110, 220), {{31.5, 99}, {37, 99}, {42.5, 109}, {37, 109}});
    c.Poly(Color(220, 60, 60), {{51, 99}, {56.5, 99}, {51, 109}, {45.5, 109}});
    c.Ellipse(kInk, 44, 114, 8, 8);
    c.Ellipse(Color(255, 200, 50), 44, 114, 6.4, 6.4);
    c.Ellipse(Color(255, 236, 140), 42.5, 112.5, 3, 3);
    c.Sparkle(Color(255, 255, 255), 44, 114, 3.6);
}

}

void DrawMentor(Graphics& g, int x, int y, int w, int h, bool alternative)
{
    const Canvas c{g, double(x), double(y), w / kGridW, h / kGridH};
    c.Ellipse(Color(0, 0, 0, 60), 46, 126, 30, 4.5);
    Body(c, 44, 84, 36);
    Hat(c, alternative);
    Eyes(c, alternative);
    Mouth(c);
    if (alternative)
    {
        Medal(c);
        c.Sparkle(Color(255, 240, 160), 10, 62, 6);
        c.Sparkle(Color(255, 240, 160), 84, 36, 5);
        c.Sparkle(Color(255, 255, 255), 12, 104, 3.5);
    }
    Paddle(c, alternative);
}

}
