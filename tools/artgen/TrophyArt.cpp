/*
 * Draws the gold parts of the trophy kit through Graphics. DrawTrophyPart looks for words in the
 * part's name and hands the box to one shape helper. The helpers build polygons as Point lists and
 * fill them through Poly, or fill rectangles. Layers are drawn back to front, so later fills cover
 * earlier ones. The first name check that matches decides the shape.
 */
#include "TrophyArt.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Point.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lark
{

namespace
{

const double kPi = 3.14159265358979323846;
// Gold comes in three shades: light for highlights, dark for rims, outlines and right edges.
const Color kGold(214, 164, 40);
const Color kGoldLight(250, 222, 120);
const Color kGoldDark(140, 96, 18);
const Color kStone(58, 46, 40);
const Color kStoneLight(96, 80, 70);

// A plain substring test: a name holding "goblet" anywhere matches, so the order of the checks in
// DrawTrophyPart settles names that hold several words.
bool Has(const std::string& name, const char* word)
{
    return name.find(word) != std::string::npos;
}

// The colour stays set on g after the call.
void Poly(Graphics& g, const std::vector<Point>& p, const Color& c)
{
    g.SetColor(c);
    g.PolyFill(p.data(), int(p.size()), false);
}

void Ellipse(Graphics& g, double cx, double cy, double rx, double ry, const Color& c)
{
    std::vector<Point> p;
    // 36 corners, one every 10 degrees, each rounded to whole pixels; corner 0 is (cx + rx, cy).
    for (int i = 0; i < 36; ++i)
    {
        const double a = i * 2.0 * kPi / 36.0;
        p.emplace_back(int(std::lround(cx + std::cos(a) * rx)), int(std::lround(cy + std::sin(a) * ry)));
    }
    Poly(g, p, c);
}

// A metal block with a light band on its left third and a dark right edge.
void Block(Graphics& g, int x, int y, int w, int h, const Color& base, const Color& light, const Color& dark)
{
    // Dark fills the whole box, then base covers all but the right w/8 columns and the bottom row.
    // For 32 x 16: base 28 x 15, dark edge 4 wide, light band at x + 5, 4 wide, rows y + 1 to y +
    // 13.
    g.SetColor(dark);
    g.FillRect(x, y, w, h);
    g.SetColor(base);
    g.FillRect(x, y, std::max(1, w - std::max(1, w / 8)), std::max(1, h - 1));
    g.SetColor(light);
    g.FillRect(x + w / 6, y + 1, std::max(1, w / 8), std::max(1, h - 3));
}

// A cup: wide mouth at the top narrowing to a stem; shape 0 beer glass
// (straight, slightly tapered), 1 goblet (round bowl), 2 wine glass (tall
// bowl and stem), 3 bowl (wide and shallow).
void Cup(Graphics& g, int x, int y, int w, int h, int shape)
{
    std::vector<Point> p;
    const int steps = 16;
    const double cx = x + w / 2.0;
    auto halfWidth = [&](double t) {
        switch (shape)
        {
        case 0: return w * (0.5 - 0.12 * t);
        // Goblet: a quarter-ellipse bowl plus 2 pixels down to t = 0.7, where the bowl is 2 pixels
        // wide, then a stem of 0.12 w.
        case 1: return t < 0.7 ? w * 0.5 * std::sqrt(std::max(0.0, 1.0 - (t / 0.7) * (t / 0.7))) + 2 : w * 0.12;
        // Wine glass: tapers from 0.5 w to 0.25 w by t = 0.6, stem of 0.07 w to t = 0.92, then a
        // foot of 0.35 w.
        case 2: return t < 0.6 ? w * (0.5 - 0.25 * t / 0.6) : (t < 0.92 ? w * 0.07 : w * 0.35);
        // Bowl: a quarter ellipse; the added 3 pixels keep the bottom 3 pixels wide on each side.
        default: return w * 0.5 * std::sqrt(std::max(0.0, 1.0 - t * t)) + 3;
        }
    };
    // The left profile runs top to bottom over 17 rows and the right profile bottom to top, so the
    // points close one outline.
    for (int i = 0; i <= steps; ++i)
    {
        const double t = double(i) / steps;
        p.emplace_back(int(std::lround(cx - halfWidth(t))), int(std::lround(y + t * (h - 1))));
    }
    for (int i = steps; i >= 0; --i)
    {
        const double t = double(i) / steps;
        p.emplace_back(int(std::lround(cx + halfWidth(t))), int(std::lround(y + t * (h - 1))));
    }
    Poly(g, p, kGoldDark);
    // Narrowing every point towards cx by 0.86 and refilling in gold leaves the dark fill as a rim
    // on both sides.
    for (Point& q : p)
        q.mX = int(std::lround(cx + (q.mX - cx) * 0.86));
    Poly(g, p, kGold);
    g.SetColor(kGoldLight);
    g.FillRect(int(cx - w * 0.28), y + 2, std::max(1, w / 10), std::max(1, h / 2));
    Ellipse(g, cx, y + 2, w * 0.45, std::max(1.0, h * 0.04), kGoldDark);
}

// A C-shaped handle; left opens to the right. Its two ends reach the
// cell's inner edge, which the trophy's offsets lay over the cup's side, so
// that the handle meets the cup instead of hanging beside it.
void Handle(Graphics& g, int x, int y, int w, int h, bool left)
{
    // The ring's outer radius spans the cell's width less 1.5 pixels, so for w = 20, h = 30: rx =
    // 18.5, ry = 13.5, thick = 3.6.
    const double rx = std::max(2.0, w - 1.5), ry = std::max(2.0, h * 0.45);
    // The centre sits on the cell's inner edge: the right edge for a left handle.
    const double cx = left ? x + w : x, cy = y + h / 2.0;
    const double thick = std::max(2.0, std::min(w, h) * 0.18);
    std::vector<Point> p;
    for (int i = 0; i <= 18; ++i)
    {
        const double a = kPi / 2 + i * kPi / 18; // a half ring on the left
        const double ax = left ? std::cos(a) : -std::cos(a);
        p.emplace_back(int(std::lround(cx + ax * rx)), int(std::lround(cy - std::sin(a) * ry)));
    }
    // The inner arc runs back the other way, closing the outer and inner arcs into one band.
    for (int i = 18; i >= 0; --i)
    {
        const double a = kPi / 2 + i * kPi / 18;
        const double ax = left ? std::cos(a) : -std::cos(a);
        p.emplace_back(int(std::lround(cx + ax * (rx - thick))), int(std::lround(cy - std::sin(a) * (ry - thick))));
    }
    Poly(g, p, kGold);
    g.SetColor(kGoldLight);
    // A one-pixel highlight on the handle's outermost column.
    g.FillRect(int(left ? cx - rx + 1 : cx + rx - 2), int(cy - ry * 0.3), 1, std::max(1, int(ry * 0.6)));
}

void Star(Graphics& g, double cx, double cy, double r, const Color& c)
{
    std::vector<Point> p;
    // Ten corners alternate between r and 0.45 r, 36 degrees apart, starting straight up, which
    // gives five points.
    for (int i = 0; i < 10; ++i)
    {
        const double a = -kPi / 2 + i * kPi / 5;
        const double rr = (i % 2 == 0) ? r : r * 0.45;
        p.emplace_back(int(std::lround(cx + std::cos(a) * rr)), int(std::lround(cy + std::sin(a) * rr)));
    }
    Poly(g, p, c);
}

// Grains up a curved stem, leaning outward on their side.
void Wheat(Graphics& g, int x, int y, int w, int h, bool left, bool upright)
{
    const int grains = 6;
    for (int i = 0; i < grains; ++i)
    {
        const double t = double(i) / grains;
        const double lean = upright ? 0.35 : 0.8;
        // For a left stalk the bottom grain (t = 0, lean 0.8) sits at x + 0.05 w and the top one
        // (t = 5/6) at x + 0.72 w.
        const double gx = left ? x + w * (1.0 - lean * (1.0 - t)) - w * 0.15 : x + w * lean * (1.0 - t) + w * 0.15;
        const double gy = y + h * (0.9 - 0.8 * t);
        Ellipse(g, gx, gy, std::max(1.5, w * 0.12), std::max(1.5, h * 0.08), i % 2 ? kGold : kGoldLight);
    }
}

void Medal(Graphics& g, int x, int y, int w, int h)
{
    // Two ribbon triangles hang from the top and meet at the centre, 2/5 of the way down.
    const int ribbon = h * 2 / 5;
    Poly(g, {Point(x + w / 4, y), Point(x + w / 2, y + ribbon), Point(x + w / 2 - 4, y)}, Color(40, 90, 200));
    Poly(g, {Point(x + w * 3 / 4, y), Point(x + w / 2, y + ribbon), Point(x + w / 2 + 4, y)}, Color(200, 40, 50));
    // The disc fits the remaining height or half the width, less a pixel, and sits on the box's
    // bottom edge.
    const double r = std::min(w / 2.0, (h - ribbon) / 2.0) - 1;
    Ellipse(g, x + w / 2.0, y + h - r - 1, r, r, kGoldDark);
    Ellipse(g, x + w / 2.0, y + h - r - 1, r * 0.82, r * 0.82, kGold);
    Star(g, x + w / 2.0, y + h - r - 1, r * 0.5, kGoldLight);
}

void Eagle(Graphics& g, int x, int y, int w, int h)
{
    const double cx = x + w / 2.0;
    // The wing tips sit at a third of the height, the body dips to the centre and the tail narrows
    // to a quarter of the width at the bottom.
    Poly(g, {Point(x, y + h / 3), Point(int(cx), y + h / 2), Point(x + w - 1, y + h / 3), Point(int(cx + w / 8), y + h - 1),
             Point(int(cx - w / 8), y + h - 1)},
         kGold);
    Ellipse(g, cx, y + h / 4.0, w / 10.0, h / 5.0, kGoldLight);
}

void Base(Graphics& g, int x, int y, int w, int h, bool round)
{
    if (round)
    {
        // A dark bottom ellipse, a band joining it to a lighter top ellipse: a round plinth seen
        // from slightly above.
        Ellipse(g, x + w / 2.0, y + h * 0.6, w / 2.0 - 1, h * 0.4 - 1, kStone);
        g.SetColor(kStone);
        g.FillRect(x + 1, y + h / 4, w - 2, int(h * 0.35));
        Ellipse(g, x + w / 2.0, y + h / 4.0, w / 2.0 - 1, h / 4.0, kStoneLight);
        return;
    }
    Block(g, x, y, w, h, kStone, kStoneLight, Color(30, 24, 20));
}

void BigTrophy(Graphics& g, int x, int y, int w, int h)
{
    const int cupH = h * 55 / 100;
    // The handles take the outer quarters and are drawn before the cup, which spans w/6 to 5w/6
    // and covers their inner ends.
    Handle(g, x, y + h / 10, w / 4, cupH * 2 / 3, true);
    Handle(g, x + w * 3 / 4, y + h / 10, w / 4, cupH * 2 / 3, false);
    Cup(g, x + w / 6, y + h / 20, w * 2 / 3, cupH, 1);
    Block(g, x + w * 3 / 8, y + cupH + h / 20, w / 4, h / 8, kGold, kGoldLight, kGoldDark);
    Block(g, x + w / 5, y + h * 3 / 4, w * 3 / 5, h / 4 - 1, kStone, kStoneLight, Color(30, 24, 20));
    Star(g, x + w / 2.0, y + cupH * 0.45, std::min(w, h) * 0.12, kGoldLight);
}

}

void DrawTrophyPart(Graphics& g, int x, int y, int w, int h, const std::string& name)
{
    // Checks run in order: "bigtrophy" comes before "trophy_base" and "wheatv" before "wheat",
    // which it contains. A name holding "wheat" and "eagle" goes on to the handle check, then the
    // eagle. Unmatched names get a bowl.
    const bool left = Has(name, "_left");
    const bool right = Has(name, "_right");
    if (Has(name, "bigtrophy"))
        BigTrophy(g, x, y, w, h);
    else if (Has(name, "badge"))
        Block(g, x, y, w, h, kGold, kGoldLight, kGoldDark);
    else if (Has(name, "midbase"))
        Block(g, x, y, w, h, kGold, kGoldLight, kGoldDark);
    else if (Has(name, "trophy_base"))
        Base(g, x, y, w, h, Has(name, "round"));
    else if (Has(name, "wheatv"))
        Wheat(g, x, y, w, h, left, true);
    else if (Has(name, "wheat") && !Has(name, "eagle"))
        Wheat(g, x, y, w, h, left, false);
    else if (left || right)
        Handle(g, x, y, w, h, left);
    else if (Has(name, "eagle"))
        Eagle(g, x, y, w, h);
    else if (Has(name, "star"))
        Star(g, x + w / 2.0, y + h / 2.0, std::min(w, h) / 2.0 - 0.5, Has(name, "tiny") ? kGoldLight : kGold);
    else if (Has(name, "medal_medal"))
        Medal(g, x, y, w, h);
    else if (Has(name, "lid"))
    {
        // A dark rim ellipse, a gold dome over it and a small light knob on top.
        Ellipse(g, x + w / 2.0, y + h * 0.7, w / 2.0 - 1, h * 0.3, kGoldDark);
        Ellipse(g, x + w / 2.0, y + h * 0.6, w * 0.42, h * 0.45, kGold);
        Ellipse(g, x + w / 2.0, y + h * 0.12, w * 0.08, h * 0.12, kGoldLight);
    }
    else if (Has(name, "drum"))
        Block(g, x, y, w, h, kGold, kGoldLight, kGoldDark);
    else if (Has(name, "smallbowl"))
        Cup(g, x, y, w, h, 3);
    else if (Has(name, "tower"))
    {
        Block(g, x + w / 4, y, w / 2, h, kGold, kGoldLight, kGoldDark);
        // The wide foot is drawn last, so it covers the bottom of the middle column.
        Block(g, x, y + h * 3 / 4, w, h / 4, kGold, kGoldLight, kGoldDark);
    }
    else if (Has(name, "beerglass"))
        Cup(g, x, y, w, h, 0);
    else if (Has(name, "goblet"))
        Cup(g, x, y, w, h, 1);
    else if (Has(name, "wineglass"))
        Cup(g, x, y, w, h, 2);
    else
        Cup(g, x, y, w, h, 3);
}

}
