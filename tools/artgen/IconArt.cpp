/*
 * Draws the game's small pictures into one cell of a Graphics target: icons, round buttons,
 * toggles, soft particle textures and short block-letter labels. DrawIconPicture chooses what to
 * draw by the picture's name. It first runs a chain of special cases, then maps the name to a
 * symbol key with SymbolFor, fetches that key's drawing function from Symbols, and draws it
 * through Outlined over an optional ButtonBack. Every shape goes through a Pen, which maps unit
 * coordinates around the cell's centre to pixels and applies a pixel offset and a grey fade. The
 * letter and symbol tables are function-local statics, built on their first use.
 */
#include "IconArt.h"

#include "ArtShading.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Lark
{

namespace
{

// Used for all the angle arithmetic in Disc, Arc, Star and CircleArrow.
const double kPi = 3.14159265358979323846;

// kInk is the default white for symbols; kOutline is the colour of every outline pass (through
// InkOr) and of dark details drawn on the light pass.
const Color kInk(255, 255, 255);
const Color kOutline(25, 30, 45);
const Color kGold(255, 200, 60);
const Color kSilver(205, 210, 220);
const Color kBronze(205, 127, 50);
const Color kOrb(70, 140, 230);
const Color kGoo(90, 200, 70);
const Color kPaddle(200, 120, 30);

// Keeps the red, green and blue of c and replaces only its alpha, passed through Clamp255 first.
Color WithAlpha(const Color& c, int alpha)
{
    return Color(c.mRed, c.mGreen, c.mBlue, Clamp255(alpha));
}

// Draws in unit coordinates: (-1, -1) is the cell's top-left corner less a
// pixel of margin, (1, 1) its bottom-right; an offset in pixels moves every
// shape (used to lay a dark outline under a white symbol).
struct Pen
{
    // A reference member, so a copied Pen draws to the same Graphics, and a Pen can be
    // copy-constructed but not assigned.
    Graphics& mG;
    // The cell centre in pixels and the number of pixels per unit on each axis. Callers pass w / 2
    // - 1, which gives the one-pixel margin, and unequal mRx and mRy stretch every shape.
    double mCx, mCy, mRx, mRy;
    // Added after rounding in P, so an outline shift is always a whole number of pixels.
    int mDx = 0, mDy = 0;
    int mFade = 0; // 0..255: how far every colour is greyed (a dimmed state)

    // Mixes each channel linearly toward the grey (95, 95, 105) by mFade / 255 and keeps alpha
    // unchanged. For example, fade 145 takes red 255 to 255 + (95 - 255) * 145 / 255 = 255 - 90 =
    // 165.
    Color Tint(const Color& c) const
    {
        if (mFade <= 0)
            return c;
        // Integer arithmetic: the product comes first and the division truncates toward zero, so a
        // fade of 255 lands exactly on the target grey.
        auto mix = [this](int from, int to) { return from + (to - from) * mFade / 255; };
        return Color(mix(c.mRed, 95), mix(c.mGreen, 95), mix(c.mBlue, 105), c.mAlpha);
    }

    // Rounds each scaled coordinate to the nearest pixel, then adds the offset. In a 32-pixel cell
    // at x = 0, mCx = 16 and mRx = 15, so u = -1 maps to 1 and u = 1 maps to 31.
    Point P(double u, double v) const
    {
        return Point(int(std::lround(mCx + u * mRx)) + mDx, int(std::lround(mCy + v * mRy)) + mDy);
    }
    // Converts every point, sets the tinted colour and fills the polygon, so the fade reaches
    // every shape drawn through the Pen.
    void Poly(const Color& c, std::initializer_list<std::pair<double, double>> pts) const
    {
        std::vector<Point> corners;
        for (const auto& p : pts)
            corners.push_back(P(p.first, p.second));
        mG.SetColor(Tint(c));
        mG.PolyFill(corners.data(), int(corners.size()), false);
    }
    // The same as Poly, for point lists built at run time (discs, stars, the lens, the mouse
    // button).
    void PolyV(const Color& c, const std::vector<std::pair<double, double>>& pts) const
    {
        std::vector<Point> corners;
        for (const auto& p : pts)
            corners.push_back(P(p.first, p.second));
        mG.SetColor(Tint(c));
        mG.PolyFill(corners.data(), int(corners.size()), false);
    }
    // Approximates a circle with a 40-corner polygon in unit coordinates; when mRx differs from
    // mRy the result is an ellipse.
    void Disc(const Color& c, double u, double v, double r) const
    {
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < 40; ++i)
        {
            const double a = i * 2.0 * kPi / 40.0;
            pts.emplace_back(u + std::cos(a) * r, v + std::sin(a) * r);
        }
        PolyV(c, pts);
    }
    // A band between radii r0 and r1 from angle a0 to a1 (radians, y down).
    void Arc(const Color& c, double u, double v, double r0, double r1, double a0, double a1) const
    {
        // One slice per 0.2 radians, with at least 2 slices. A full ring (2π) gives ceil(31.4) =
        // 32 slices, and the padlock's half ring gives 16.
        const int steps = std::max(2, int(std::ceil((a1 - a0) / 0.2)));
        for (int i = 0; i < steps; ++i)
        {
            // The extra 0.01 radian makes each slice overlap the next, so rounding leaves no
            // hairline gap between neighbouring quads.
            const double b0 = a0 + (a1 - a0) * i / steps, b1 = a0 + (a1 - a0) * (i + 1) / steps + 0.01;
            Poly(c, {{u + std::cos(b0) * r0, v + std::sin(b0) * r0},
                     {u + std::cos(b0) * r1, v + std::sin(b0) * r1},
                     {u + std::cos(b1) * r1, v + std::sin(b1) * r1},
                     {u + std::cos(b1) * r0, v + std::sin(b1) * r0}});
        }
    }
    // A full band, drawn as an Arc from 0 to 2π.
    void Ring(const Color& c, double u, double v, double r0, double r1) const { Arc(c, u, v, r0, r1, 0, 2 * kPi); }
    void Rect(const Color& c, double u0, double v0, double u1, double v1) const
    {
        Poly(c, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
    }
    // A thick segment from (u0, v0) to (u1, v1), thickness t in units.
    void Bar(const Color& c, double u0, double v0, double u1, double v1, double t) const
    {
        // The length is floored at 1e-6 so a zero-length segment divides by no zero.
        const double len = std::max(1e-6, std::hypot(u1 - u0, v1 - v0));
        // (nx, ny) is the unit normal scaled to half the thickness. From (0, 0) to (1, 0) with t =
        // 0.2 it is (0, 0.1), so the quad spans v from -0.1 to 0.1.
        const double nx = -(v1 - v0) / len * t / 2, ny = (u1 - u0) / len * t / 2;
        Poly(c, {{u0 + nx, v0 + ny}, {u1 + nx, v1 + ny}, {u1 - nx, v1 - ny}, {u0 - nx, v0 - ny}});
    }
    // Stacks 8 discs that shrink to a quarter of the radius and move toward the upper left while
    // their shade rises from -60 to +60. This leaves a highlight up and to the left; the last disc
    // has t = 1, radius 0.25r and centre offset -0.25r.
    void Sphere(const Color& base, double u, double v, double r, int alpha = 255) const
    {
        for (int i = 0; i < 8; ++i)
        {
            const double t = i / 7.0;
            Disc(Shade(base, int(-60 + 120 * t), alpha), u - r * 0.25 * t, v - r * 0.25 * t, r * (1.0 - 0.75 * t));
        }
    }
};

// Draws a symbol twice: first in a dark colour, shifted a pixel each way,
// then in its own colours, so that it reads on any ground.
void Outlined(Pen& pen, const std::function<void(const Pen&, bool dark)>& symbol)
{
    // About a pixel of a 32-pixel icon, more on a larger (or supersampled) one.
    const int d = std::max(1, int(std::lround(pen.mRx / 14.0)));
    // Draws the dark pass at all 8 neighbouring offsets, skipping the centre, so the outline
    // surrounds the symbol on every side. A radius of 15 gives d = lround(1.07) = 1, and a radius
    // of 63 gives lround(4.5) = 5.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            if (dx == 0 && dy == 0)
                continue;
            pen.mDx = dx * d;
            pen.mDy = dy * d;
            // The symbol itself picks kOutline through InkOr when dark is true; a symbol that
            // returns early on the dark pass gets an outline of its silhouette only.
            symbol(pen, true);
        }
    // Resets the offset before the final pass, and leaves the pen at zero offset afterwards. This
    // is why the Pen is taken by non-const reference.
    pen.mDx = pen.mDy = 0;
    symbol(pen, false);
}

// 3 x 5 capitals for the few words the display's text pictures carry.
const std::map<char, std::array<uint8_t, 5>>& Letters()
{
    // Each letter is five rows, and each row is a 3-bit mask whose bit 4 is the left column, as
    // DrawWord reads it with 4 >> col.
    static const std::map<char, std::array<uint8_t, 5>> kLetters = {
        {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
        {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'I', {7, 2, 2, 2, 7}}, {'L', {4, 4, 4, 4, 7}},
        {'N', {5, 7, 7, 7, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'R', {6, 5, 6, 5, 5}},
        {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
        {'Y', {5, 5, 2, 2, 2}}, {'!', {2, 2, 2, 0, 2}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    };
    // A character missing from this map, including lower case and space, is skipped by DrawWord
    // but still takes up its column space.
    return kLetters;
}

// A word in the block capitals, as large as fits the box, centred, white on
// a dark edge.
void DrawWord(Graphics& g, int x, int y, int w, int h, const std::string& word, const Color& ink)
{
    // Each letter takes 3 columns plus a one-column gap, with no gap after the last: "CITY" gives
    // 4 * 4 - 1 = 15 columns.
    const int columns = int(word.size()) * 4 - 1;
    // The largest whole dot size that fits both ways, less 2 pixels for the outline, and at least
    // 1. For a 64 x 20 box and "CITY": min(62 / 15, 18 / 5) = min(4, 3) = 3.
    const int dot = std::max(1, std::min((w - 2) / std::max(1, columns), (h - 2) / 5));
    // Centres the word: with dot 3 in the 64 x 20 box, left = x + (64 - 45) / 2 = x + 9 and top =
    // y + (20 - 15) / 2 = y + 2.
    const int left = x + (w - columns * dot) / 2, top = y + (h - 5 * dot) / 2;
    // All outlines are drawn before any ink, so one letter's dark edge never covers a neighbour's
    // ink.
    for (int pass = 0; pass < 2; ++pass)
    {
        g.SetColor(pass == 0 ? kOutline : ink);
        for (size_t i = 0; i < word.size(); ++i)
        {
            auto found = Letters().find(word[i]);
            if (found == Letters().end())
                continue;
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (found->second[row] & (4 >> col))
                    {
                        // Letter i starts at column i * 4, counted in dots from the left edge.
                        const int px = left + (int(i) * 4 + col) * dot, py = top + row * dot;
                        // Grows each outline square by half a dot (at least 1 pixel) on every
                        // side; with dot 3 the dark square is 5 x 5 under a 3 x 3 ink square.
                        const int edge = std::max(1, dot / 2);
                        if (pass == 0)
                            g.FillRect(px - edge, py - edge, dot + 2 * edge, dot + 2 * edge);
                        else
                            g.FillRect(px, py, dot, dot);
                    }
        }
    }
}

// Tests the words in the order gold, silver, bronze, infected, complete and returns the first
// match, so a name holding both "gold" and "silver" gets gold. A name with none of them gets the
// default blue-grey.
Color MetalOf(const std::string& name)
{
    if (name.find("gold") != std::string::npos)
        return kGold;
    if (name.find("silver") != std::string::npos)
        return kSilver;
    if (name.find("bronze") != std::string::npos)
        return kBronze;
    if (name.find("infected") != std::string::npos)
        return Color(170, 80, 200);
    if (name.find("complete") != std::string::npos)
        return Color(90, 170, 255);
    return Color(120, 150, 190);
}

// Symbols, drawn in unit coordinates; dark = the outline pass.
using Symbol = std::function<void(const Pen&, bool dark)>;

// On the outline pass every part is painted kOutline, whatever its own colour.
Color InkOr(bool dark, const Color& c)
{
    return dark ? kOutline : c;
}

// Two thick bars: a short stroke down to the bottom point, then a long stroke up to the right.
void Tick(const Pen& p, bool dark, const Color& c)
{
    p.Bar(InkOr(dark, c), -0.55, 0.0, -0.15, 0.45, 0.3);
    p.Bar(InkOr(dark, c), -0.2, 0.45, 0.6, -0.5, 0.3);
}

// Ten corners, alternating between the outer radius and 0.45 of it, starting straight up at -π/2
// (y points down) in steps of π/5, which makes five points. The colour is used as given, so
// callers pass it through InkOr themselves.
void Star(const Pen& p, const Color& c, double u, double v, double r)
{
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 10; ++i)
    {
        const double a = -kPi / 2 + i * kPi / 5;
        const double rr = (i % 2 == 0) ? r : r * 0.45;
        pts.emplace_back(u + std::cos(a) * rr, v + std::sin(a) * rr);
    }
    p.PolyV(c, pts);
}

// A ring open at the top with an arrow head at its end, turning clockwise.
void CircleArrow(const Pen& p, bool dark, const Color& c, double r, double t)
{
    // The band runs from -0.3π (upper right) through the bottom to 1.2π (upper left). Because y
    // points down, increasing angles turn clockwise on screen, and the open half-π gap lies across
    // the top.
    const double a0 = -kPi * 0.3, a1 = kPi * 1.2;
    p.Arc(InkOr(dark, c), 0, 0, r - t, r, a0, a1);
    auto at = [](double radius, double a) { return std::make_pair(std::cos(a) * radius, std::sin(a) * radius); };
    // The head's base reaches from r - 1.9t to r + 0.9t, wider than the band on both sides, and
    // its tip lies 0.75 radian further on at the band's middle radius.
    const auto inner = at(r - t * 1.9, a1), outer = at(r + t * 0.9, a1), tip = at(r - t / 2, a1 + 0.75);
    p.Poly(InkOr(dark, c), {inner, outer, tip});
}

// On the outline pass only the face's silhouette is drawn; the rim and hands are drawn only on the
// light pass, in kOutline.
void Clock(const Pen& p, bool dark, const Color& face)
{
    p.Disc(InkOr(dark, face), 0, 0, 0.75);
    if (dark)
        return;
    p.Ring(kOutline, 0, 0, 0.62, 0.75);
    p.Bar(kOutline, 0, 0, 0, -0.5, 0.13);
    p.Bar(kOutline, 0, 0, 0.38, 0.12, 0.13);
}

void Hourglass(const Pen& p, bool dark, const Color& c)
{
    p.Rect(InkOr(dark, c), -0.5, -0.7, 0.5, -0.55);
    p.Rect(InkOr(dark, c), -0.5, 0.55, 0.5, 0.7);
    // A six-corner outline whose waist narrows to 0.05 either side of the centre, between the two
    // caps.
    p.Poly(InkOr(dark, c), {{-0.4, -0.55}, {0.4, -0.55}, {0.05, 0}, {0.4, 0.55}, {-0.4, 0.55}, {-0.05, 0}});
}

void Bolt(const Pen& p, bool dark, const Color& c)
{
    p.Poly(InkOr(dark, c), {{0.15, -0.75}, {-0.45, 0.1}, {-0.05, 0.1}, {-0.2, 0.75}, {0.45, -0.15}, {0.05, -0.15}});
}

void Drop(const Pen& p, bool dark, const Color& c, double u, double v, double r)
{
    p.Disc(InkOr(dark, c), u, v + r * 0.3, r);
    p.Poly(InkOr(dark, c), {{u - r * 0.85, v + r * 0.05}, {u, v - r * 1.3}, {u + r * 0.85, v + r * 0.05}});
}

// A bar of half-width half and height 0.28 centred at v; the light stripe near its top is drawn
// only on the light pass.
void PaddleBar(const Pen& p, bool dark, double v, double half)
{
    p.Rect(InkOr(dark, kPaddle), -half, v - 0.14, half, v + 0.14);
    if (!dark)
        p.Rect(Color(255, 210, 110), -half, v - 0.1, half, v - 0.04);
}

// The shackle is the upper half ring (π to 2π, with y down) and stands on two legs that reach into
// the gold body; the keyhole is drawn only on the light pass.
void Padlock(const Pen& p, bool dark)
{
    p.Arc(InkOr(dark, kSilver), 0, -0.2, 0.28, 0.46, kPi, 2 * kPi);
    p.Rect(InkOr(dark, kSilver), -0.46, -0.22, -0.28, 0.05);
    p.Rect(InkOr(dark, kSilver), 0.28, -0.22, 0.46, 0.05);
    p.Rect(InkOr(dark, kGold), -0.62, 0.0, 0.62, 0.78);
    if (!dark)
    {
        p.Disc(kOutline, 0, 0.3, 0.13);
        p.Rect(kOutline, -0.06, 0.3, 0.06, 0.6);
    }
}

// What each named picture shows.
const std::map<std::string, Symbol>& Symbols()
{
    // Each key is a value that SymbolFor can return; a key that SymbolFor never returns is never
    // drawn, and a name with no key here falls back to the gem in DrawIconPicture.
    static const std::map<std::string, Symbol> kSymbols = {
        {"play", [](const Pen& p, bool d) { p.Poly(InkOr(d, kInk), {{-0.4, -0.55}, {0.6, 0}, {-0.4, 0.55}}); }},
        {"pause",
         [](const Pen& p, bool d)
         {
             p.Rect(InkOr(d, kInk), -0.45, -0.55, -0.12, 0.55);
             p.Rect(InkOr(d, kInk), 0.12, -0.55, 0.45, 0.55);
         }},
        {"close",
         [](const Pen& p, bool d)
         {
             p.Bar(InkOr(d, Color(255, 120, 110)), -0.45, -0.45, 0.45, 0.45, 0.28);
             p.Bar(InkOr(d, Color(255, 120, 110)), 0.45, -0.45, -0.45, 0.45, 0.28);
         }},
        {"next",
         [](const Pen& p, bool d)
         {
             p.Poly(InkOr(d, kInk), {{-0.55, -0.5}, {0.2, 0}, {-0.55, 0.5}});
             p.Rect(InkOr(d, kInk), 0.28, -0.5, 0.5, 0.5);
         }},
        {"prev",
         [](const Pen& p, bool d)
         {
             p.Poly(InkOr(d, kInk), {{0.55, -0.5}, {-0.2, 0}, {0.55, 0.5}});
             p.Rect(InkOr(d, kInk), -0.5, -0.5, -0.28, 0.5);
         }},
        {"rewind",
         [](const Pen& p, bool d)
         {
             p.Poly(InkOr(d, kInk), {{0.05, -0.5}, {-0.6, 0}, {0.05, 0.5}});
             p.Poly(InkOr(d, kInk), {{0.65, -0.5}, {0.0, 0}, {0.65, 0.5}});
         }},
        {"file",
         [](const Pen& p, bool d)
         {
             p.Poly(InkOr(d, kInk), {{-0.45, -0.62}, {0.18, -0.62}, {0.45, -0.35}, {0.45, 0.62}, {-0.45, 0.62}});
             if (!d)
                 for (double v : {-0.15, 0.1, 0.35})
                     p.Rect(Color(90, 110, 150), -0.28, v, 0.28, v + 0.09);
         }},
        {"slowmo", [](const Pen& p, bool d) { Hourglass(p, d, kInk); }},
        {"lock", [](const Pen& p, bool d) { Padlock(p, d); }},
        {"tick", [](const Pen& p, bool d) { Tick(p, d, Color(90, 230, 90)); }},
        {"paddledemo",
         [](const Pen& p, bool d)
         {
             PaddleBar(p, d, 0, 0.9);
             p.Disc(InkOr(d, kSilver), 0, 0, 0.28);
         }},
        {"finger",
         [](const Pen& p, bool d)
         {
             const Color skin(250, 205, 165);
             p.Rect(InkOr(d, skin), -0.13, -0.85, 0.13, 0.0);
             p.Disc(InkOr(d, skin), 0, -0.85, 0.13);
             p.Rect(InkOr(d, skin), -0.45, -0.1, 0.4, 0.6);
             p.Disc(InkOr(d, skin), -0.02, 0.5, 0.42);
         }},
        // The power-up choice draws it 2 pixels right of and below its
        // corner ornament's place: the eye keeps off the ornament, a little
        // right of and below the picture's middle.
        {"view",
         [](const Pen& p, bool d)
         {
             // The lens is centred at (kMiddle, kMiddle), not at (0, 0), which puts the eye right
             // of and below the middle.
             constexpr double kMiddle = 0.1, kHalfWidth = 0.6, kHalfHeight = 0.4;
             std::vector<std::pair<double, double>> lens;
             // Upper edge from left to right: at i = 6 the point is (0.1, 0.1 - 0.4) = (0.1,
             // -0.3), the top of the lens.
             for (int i = 0; i <= 12; ++i)
                 lens.emplace_back(kMiddle - kHalfWidth + 2 * kHalfWidth * i / 12.0,
                                   kMiddle - kHalfHeight * std::sin(kPi * i / 12.0));
             // The lower edge runs back from right to left, so the 26 points go round the outline
             // in one direction.
             for (int i = 12; i >= 0; --i)
                 lens.emplace_back(kMiddle - kHalfWidth + 2 * kHalfWidth * i / 12.0,
                                   kMiddle + kHalfHeight * std::sin(kPi * i / 12.0));
             p.PolyV(InkOr(d, kInk), lens);
             if (d)
                 return;
             p.Disc(Color(60, 130, 220), kMiddle, kMiddle, 0.25);
             p.Disc(kOutline, kMiddle, kMiddle, 0.11);
         }},
        {"microphone",
         [](const Pen& p, bool d)
         {
             // The mic head is a rectangle capped by two discs, forming a rounded capsule.
             p.Rect(InkOr(d, kSilver), -0.22, -0.6, 0.22, 0.05);
             p.Disc(InkOr(d, kSilver), 0, -0.6, 0.22);
             p.Disc(InkOr(d, kSilver), 0, 0.05, 0.22);
             // A lower half ring (0 to π, y down) forms the holder under the head.
             p.Arc(InkOr(d, kInk), 0, -0.05, 0.36, 0.46, 0, kPi);
             p.Rect(InkOr(d, kInk), -0.05, 0.4, 0.05, 0.65);
             p.Rect(InkOr(d, kInk), -0.32, 0.62, 0.32, 0.72);
         }},
        {"speaker",
         [](const Pen& p, bool d)
         {
             p.Rect(InkOr(d, kInk), -0.7, -0.22, -0.38, 0.22);
             p.Poly(InkOr(d, kInk), {{-0.4, -0.22}, {0.0, -0.6}, {0.0, 0.6}, {-0.4, 0.22}});
             // Two sound waves of equal angle span at growing radii, to the right of the cone.
             p.Arc(InkOr(d, kInk), 0.0, 0, 0.28, 0.38, -0.8, 0.8);
             p.Arc(InkOr(d, kInk), 0.0, 0, 0.55, 0.65, -0.8, 0.8);
         }},
        {"replay", [](const Pen& p, bool d) { CircleArrow(p, d, kInk, 0.7, 0.25); }},
        {"replay_mini", [](const Pen& p, bool d) { CircleArrow(p, d, kInk, 0.5, 0.16); }},
        {"trophy",
         [](const Pen& p, bool d)
         {
             p.Poly(InkOr(d, kGold), {{-0.5, -0.65}, {0.5, -0.65}, {0.35, 0.0}, {0.1, 0.15}, {-0.1, 0.15}, {-0.35, 0.0}});
             // The handles are half rings facing outward: π/2 to 3π/2 is the left half, and -π/2
             // to π/2 the right.
             p.Arc(InkOr(d, kGold), -0.5, -0.35, 0.15, 0.26, kPi * 0.5, kPi * 1.5);
             p.Arc(InkOr(d, kGold), 0.5, -0.35, 0.15, 0.26, -kPi * 0.5, kPi * 0.5);
             p.Rect(InkOr(d, kGold), -0.08, 0.1, 0.08, 0.45);
             p.Rect(InkOr(d, Color(120, 80, 40)), -0.4, 0.45, 0.4, 0.7);
         }},
        {"continue",
         [](const Pen& p, bool d)
         {
             // Two chevrons side by side, each a six-corner polygon offset by off.
             for (double off : {-0.55, 0.05})
                 p.Poly(InkOr(d, kInk), {{off, -0.6}, {off + 0.25, -0.6}, {off + 0.6, 0}, {off + 0.25, 0.6},
                                         {off, 0.6}, {off + 0.35, 0}});
         }},
        {"star", [](const Pen& p, bool d) { Star(p, InkOr(d, kGold), 0, 0.05, 0.8); }},
        {"clock", [](const Pen& p, bool d) { Clock(p, d, kInk); }},
        {"hourglass", [](const Pen& p, bool d) { Hourglass(p, d, Color(200, 230, 255)); }},
        {"bolt", [](const Pen& p, bool d) { Bolt(p, d, Color(255, 230, 80)); }},
        {"drop", [](const Pen& p, bool d) { Drop(p, d, kGoo, 0, 0, 0.5); }},
        {"flame",
         [](const Pen& p, bool d)
         {
             // An orange drop, with a smaller yellow drop drawn inside it on the light pass only.
             Drop(p, d, Color(255, 140, 30), 0, 0.0, 0.55);
             if (!d)
                 Drop(p, d, Color(255, 230, 90), 0, 0.25, 0.28);
         }},
        {"grow",
         [](const Pen& p, bool d)
         {
             p.Rect(InkOr(d, kInk), -0.45, -0.12, 0.45, 0.12);
             p.Poly(InkOr(d, kInk), {{-0.9, 0}, {-0.4, -0.45}, {-0.4, 0.45}});
             p.Poly(InkOr(d, kInk), {{0.9, 0}, {0.4, -0.45}, {0.4, 0.45}});
         }},
        {"beam",
         [](const Pen& p, bool d)
         {
             // A trapezoid widening upward from the paddle, which PaddleBar draws at its base
             // afterwards.
             p.Poly(InkOr(d, Color(80, 220, 255)), {{-0.2, 0.55}, {0.2, 0.55}, {0.75, -0.7}, {-0.75, -0.7}});
             PaddleBar(p, d, 0.65, 0.7);
         }},
        {"bomb",
         [](const Pen& p, bool d)
         {
             // The fuse is a thick bar to the upper right; the spark star and the shine are drawn
             // only on the light pass.
             p.Disc(InkOr(d, Color(60, 60, 70)), -0.1, 0.15, 0.55);
             p.Bar(InkOr(d, Color(200, 170, 120)), 0.25, -0.25, 0.5, -0.6, 0.12);
             if (!d)
             {
                 Star(p, Color(255, 220, 60), 0.55, -0.65, 0.28);
                 p.Disc(Color(140, 140, 160), -0.3, -0.05, 0.14);
             }
         }},
        {"forcefield",
         [](const Pen& p, bool d)
         {
             p.Rect(InkOr(d, kSilver), -0.8, -0.5, -0.58, 0.5);
             p.Rect(InkOr(d, kSilver), 0.58, -0.5, 0.8, 0.5);
             p.Rect(InkOr(d, Color(80, 220, 255)), -0.58, -0.16, 0.58, 0.16);
             if (!d)
                 p.Rect(kInk, -0.58, -0.05, 0.58, 0.05);
         }},
        {"growpaddle",
         [](const Pen& p, bool d)
         {
             PaddleBar(p, d, 0.3, 0.5);
             p.Poly(InkOr(d, kInk), {{-0.95, 0.3}, {-0.6, 0.0}, {-0.6, 0.6}});
             p.Poly(InkOr(d, kInk), {{0.95, 0.3}, {0.6, 0.0}, {0.6, 0.6}});
             p.Disc(InkOr(d, kOrb), 0, -0.35, 0.2);
         }},
        {"growball",
         [](const Pen& p, bool d)
         {
             p.Disc(InkOr(d, kSilver), -0.55, 0.35, 0.2);
             p.Bar(InkOr(d, kInk), -0.3, 0.1, 0.0, -0.15, 0.12);
             // The outline pass uses a flat Disc because Sphere would shade the outline colour;
             // multiball, doover and bonusball do the same.
             if (d)
                 p.Disc(kOutline, 0.3, -0.2, 0.5);
             else
                 p.Sphere(kSilver, 0.3, -0.2, 0.5);
         }},
        {"laserball",
         [](const Pen& p, bool d)
         {
             // Eight rays, one every π/4, from radius 0.4 to 0.85, under a red disc drawn last.
             for (int i = 0; i < 8; ++i)
             {
                 const double a = i * kPi / 4;
                 p.Bar(InkOr(d, Color(255, 90, 80)), std::cos(a) * 0.4, std::sin(a) * 0.4, std::cos(a) * 0.85,
                       std::sin(a) * 0.85, 0.12);
             }
             p.Disc(InkOr(d, Color(255, 60, 50)), 0, 0, 0.38);
         }},
        {"multiball",
         [](const Pen& p, bool d)
         {
             // Three balls: two below and one above, centred on the vertical axis.
             for (const auto& c : {std::make_pair(-0.42, 0.3), std::make_pair(0.42, 0.3), std::make_pair(0.0, -0.4)})
             {
                 if (d)
                     p.Disc(kOutline, c.first, c.second, 0.33);
                 else
                     p.Sphere(kSilver, c.first, c.second, 0.33);
             }
         }},
        {"stickypaddle",
         [](const Pen& p, bool d)
         {
             // The goo drops hang below the paddle at three sizes.
             PaddleBar(p, d, -0.2, 0.8);
             Drop(p, d, kGoo, -0.4, 0.35, 0.16);
             Drop(p, d, kGoo, 0.1, 0.45, 0.2);
             Drop(p, d, kGoo, 0.5, 0.3, 0.14);
         }},
        {"targetsight",
         [](const Pen& p, bool d)
         {
             // A ring with four short bars starting outside it at 0.25 and reaching to 0.85 on
             // each axis.
             p.Ring(InkOr(d, Color(255, 90, 80)), 0, 0, 0.45, 0.6);
             p.Rect(InkOr(d, Color(255, 90, 80)), -0.85, -0.06, -0.25, 0.06);
             p.Rect(InkOr(d, Color(255, 90, 80)), 0.25, -0.06, 0.85, 0.06);
             p.Rect(InkOr(d, Color(255, 90, 80)), -0.06, -0.85, 0.06, -0.25);
             p.Rect(InkOr(d, Color(255, 90, 80)), -0.06, 0.25, 0.06, 0.85);
         }},
        {"doover",
         [](const Pen& p, bool d)
         {
             // A ball with an arrow turning round it: the shot taken again.
             CircleArrow(p, d, Color(120, 230, 255), 0.72, 0.2);
             if (d)
                 p.Disc(kOutline, 0, 0, 0.3);
             else
                 p.Sphere(kSilver, 0, 0, 0.3);
         }},
        {"bonusball",
         [](const Pen& p, bool d)
         {
             // A ball and a plus: one ball more.
             if (d)
                 p.Disc(kOutline, -0.2, 0.2, 0.45);
             else
                 p.Sphere(kSilver, -0.2, 0.2, 0.45);
             // A vertical and a horizontal bar that cross at about (0.4, -0.32), forming the plus
             // above and right of the ball.
             p.Rect(InkOr(d, kGold), 0.32, -0.62, 0.48, -0.02);
             p.Rect(InkOr(d, kGold), 0.1, -0.4, 0.7, -0.24);
         }},
        {"shuffle",
         [](const Pen& p, bool d)
         {
             // Two crossing bars, with arrow heads at their right ends.
             p.Bar(InkOr(d, kInk), -0.7, 0.45, 0.45, -0.45, 0.16);
             p.Bar(InkOr(d, kInk), -0.7, -0.45, 0.45, 0.45, 0.16);
             p.Poly(InkOr(d, kInk), {{0.8, -0.45}, {0.35, -0.75}, {0.35, -0.15}});
             p.Poly(InkOr(d, kInk), {{0.8, 0.45}, {0.35, 0.15}, {0.35, 0.75}});
         }},
        {"globe",
         [](const Pen& p, bool d)
         {
             // The outline pass gives only the round silhouette; the land, rim and grid are drawn
             // on the light pass.
             p.Disc(InkOr(d, Color(60, 140, 230)), 0, 0, 0.72);
             if (d)
                 return;
             // Two land masses and the lines of the grid over the sea.
             p.PolyV(Color(90, 200, 90), {{-0.5, -0.42}, {-0.1, -0.58}, {0.05, -0.3}, {-0.15, 0.0}, {-0.25, 0.42},
                                          {-0.45, 0.3}, {-0.62, -0.05}});
             p.PolyV(Color(90, 200, 90), {{0.2, -0.05}, {0.55, -0.2}, {0.62, 0.2}, {0.35, 0.5}, {0.15, 0.3}});
             p.Ring(kOutline, 0, 0, 0.64, 0.72);
             // The grid lines have alpha 150, so the sea and land show through them.
             p.Rect(WithAlpha(kInk, 150), -0.7, -0.03, 0.7, 0.03);
             p.Rect(WithAlpha(kInk, 150), -0.03, -0.7, 0.03, 0.7);
         }},
        {"book",
         [](const Pen& p, bool d)
         {
             // An open book: two pages on a dark cover, lines of text on each.
             p.Poly(InkOr(d, Color(150, 60, 40)), {{-0.8, -0.5}, {0.0, -0.38}, {0.8, -0.5}, {0.8, 0.62}, {0.0, 0.72},
                                                   {-0.8, 0.62}});
             if (d)
                 return;
             // The pages sit inside the cover's outline, leaving a gap of 0.08 at the spine.
             p.Poly(Color(250, 245, 225), {{-0.7, -0.58}, {-0.04, -0.46}, {-0.04, 0.6}, {-0.7, 0.5}});
             p.Poly(Color(250, 245, 225), {{0.04, -0.46}, {0.7, -0.58}, {0.7, 0.5}, {0.04, 0.6}});
             for (double v : {-0.28, -0.06, 0.16, 0.38})
             {
                 p.Rect(Color(110, 110, 130), -0.58, v - 0.04, -0.14, v + 0.03);
                 p.Rect(Color(110, 110, 130), 0.14, v - 0.04, 0.58, v + 0.03);
             }
         }},
        {"dice",
         [](const Pen& p, bool d)
         {
             // Two dice, the front one showing five.
             p.Rect(InkOr(d, Color(210, 215, 230)), -0.75, -0.7, 0.05, 0.1);
             // The front die overlaps the back one, whose two visible pips are drawn next.
             p.Rect(InkOr(d, kInk), -0.25, -0.2, 0.65, 0.7);
             if (d)
                 return;
             p.Disc(kOutline, -0.5, -0.45, 0.1);
             p.Disc(kOutline, -0.45, -0.05, 0.09);
             // The five red pips of the front die: four corners and the middle.
             for (const auto& pip : {std::make_pair(-0.05, 0.0), std::make_pair(0.45, 0.0), std::make_pair(0.2, 0.25),
                                     std::make_pair(-0.05, 0.5), std::make_pair(0.45, 0.5)})
                 p.Disc(Color(200, 40, 40), pip.first, pip.second, 0.1);
         }},
        {"disk",
         [](const Pen& p, bool d)
         {
             // A square whose upper-right corner is cut off.
             p.Poly(InkOr(d, Color(70, 110, 200)), {{-0.65, -0.65}, {0.45, -0.65}, {0.65, -0.45}, {0.65, 0.65},
                                                      {-0.65, 0.65}});
             if (d)
                 return;
             p.Rect(kSilver, -0.4, -0.65, 0.35, -0.2);
             p.Rect(kOutline, 0.12, -0.58, 0.25, -0.28);
             p.Rect(kInk, -0.45, 0.1, 0.45, 0.65);
         }},
    };
    return kSymbols;
}

// The symbol a picture shows, by its name.
std::string SymbolFor(const std::string& n)
{
    // Searched in list order for the first entry whose word appears anywhere in the name; that
    // entry's symbol key is returned, so an earlier, shorter word would take a name before a
    // later, longer one.
    static const std::vector<std::pair<const char*, const char*>> kByWord = {
        {"replay_icon_play", "play"},       {"replay_icon_pause", "pause"},     {"replay_icon_close", "close"},
        {"replay_icon_next", "next"},       {"replay_icon_prev", "prev"},       {"replay_icon_rewind", "rewind"},
        {"replay_icon_file", "file"},       {"replay_icon_slowmo", "slowmo"},   {"mm_lock", "lock"},
        {"levelup_checkmark", "tick"},      {"checkmark", "tick"},              {"paddledemo", "paddledemo"},
        {"finger", "finger"},               {"view", "view"},                   {"microphone", "microphone"},
        {"speaker", "speaker"},             {"replay_mini", "replay_mini"},     {"levelup_replay", "replay"},
        {"levelup_trophy", "trophy"},       {"levelup_continue", "continue"},   {"levelup_perfect", "star"},
        {"paddle_icon_grow", "grow"},       {"paddle_icon_rewind", "replay_mini"},
        {"paddle_icon_sticky", "drop"},     {"paddle_icon_thrust", "flame"},    {"paddle_icon_tractorbeam", "beam"},
        {"timewarp_middle", "hourglass"},   {"paddle_icon_timewarp", "clock"},  {"paddle_icon_boost", "bolt"},
        {"pw_button_bombball", "bomb"},     {"pw_button_boost", "bolt"},        {"pw_button_forcefield", "forcefield"},
        {"pw_button_growpaddle", "growpaddle"}, {"pw_button_growball", "growball"},
        {"pw_button_laserball", "laserball"}, {"pw_button_multiball", "multiball"},
        {"pw_button_stickypaddle", "stickypaddle"}, {"pw_button_targetsight", "targetsight"},
        {"pw_button_timewarp", "clock"},    {"pw_button_tractorbeam", "beam"},  {"pw_button_shuffle", "shuffle"},
        {"pw_button_doover", "doover"},     {"pw_button_bonusball", "bonusball"},
        {"map_saved", "disk"},
        {"map_button_worldmap", "globe"},   {"map_button_story", "book"},       {"map_button_shuffle", "dice"},
    };
    for (const auto& entry : kByWord)
        if (n.find(entry.first) != std::string::npos)
            return entry.second;
    // A name that matches no word gets an empty key, which finds nothing in Symbols.
    return std::string();
}

// A round button behind a symbol; its state by cell: the power-up buttons
// read 8 cells (selected: over 0, normal 1, pressed 2; not selected: over 3,
// normal 4, pressed 5; disabled: normal 6, pressed 7).
void ButtonBack(const Pen& p, const std::string& name, int cell, int count, int& symbolAlpha)
{
    // The defaults are a blue face with a darker rim (-60); symbolAlpha is reset to 255 on every
    // call, so only the disabled power-up cells dim their symbol.
    Color face(50, 80, 140);
    int rimDelta = -60;
    symbolAlpha = 255;
    // This branch needs both the name and at least 8 cells. A "pw_button" picture with 3 to 7
    // cells uses the strip rule below instead.
    if (name.find("pw_button") != std::string::npos && count >= 8)
    {
        const bool selected = cell <= 2;
        const bool disabled = cell >= 6;
        // For example, cell 5 is neither selected nor disabled: its face is blue, then shaded -30
        // as a pressed cell, with rim -60. Cell 6 is disabled: its face is grey and its symbol
        // alpha is 110.
        face = selected ? Color(60, 150, 90) : disabled ? Color(70, 70, 80) : Color(50, 80, 140);
        if (cell == 0 || cell == 3)
            face = Shade(face, 45);
        if (cell == 2 || cell == 5 || cell == 7)
            face = Shade(face, -30);
        if (selected)
            rimDelta = 110;
        if (disabled)
            symbolAlpha = 110;
    }
    else if (count >= 3)
    {
        // A button strip: normal, mouse over, pressed, and (fourth) mouse
        // over while toggled on.
        if (cell == 1 || cell == 3)
            face = Shade(face, 45);
        // Cells 2 and 3 get the light rim (+110) set just below, as do any cells past 3.
        if (cell == 2)
            face = Shade(face, -25);
        if (cell >= 2)
            rimDelta = 110;
    }
    // The rim disc fills the whole radius and the shaded face covers it out to 0.86, leaving a
    // 0.14 band of rim.
    p.Disc(Shade(face, rimDelta), 0, 0, 1.0);
    p.Sphere(face, 0, 0, 0.86);
}

// Soft white textures for particles and beams: alpha falls off with the
// distance from the middle (or, for a band, from the middle column).
void SoftTexture(Graphics& g, int x, int y, int w, int h, double hardness, bool band)
{
    // Visits every pixel of the box and writes pure white with alpha from the normalised distance;
    // pixels at distance 1 or more are left untouched.
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            // Samples pixel centres (+0.5), so the falloff is symmetric about the middle of both
            // even and odd sizes.
            const double du = (px + 0.5 - w / 2.0) / (w / 2.0), dv = (py + 0.5 - h / 2.0) / (h / 2.0);
            // In a band only the horizontal distance counts, giving a strip that is brightest down
            // the middle column and runs the full height.
            const double d = band ? std::fabs(du) : std::hypot(du, dv);
            if (d >= 1.0)
                continue;
            // The alpha is (1 - d) raised to 1 / hardness. At d = 0.5, hardness 0.5 gives 0.25
            // (alpha 63), and hardness 4.0 gives 0.84 (alpha 214): the harder the texture, the
            // flatter and brighter it is, up to its edge.
            const double a = std::pow(1.0 - d, 1.0 / hardness);
            g.SetColor(Color(255, 255, 255, Clamp255(int(255 * a))));
            g.FillRect(x + px, y + py, 1, 1);
        }
}

// A plain substring test, so "ring" would match any name that contains it; this is why
// DrawIconPicture compares some names exactly.
bool Has(const std::string& name, const char* word)
{
    return name.find(word) != std::string::npos;
}

}

// The Pen stretches on both axes to fill the cell. Cell 0 draws the on state; every other cell
// draws the empty frame only.
void DrawToggle(Graphics& g, int x, int y, int w, int h, int cell, bool radio)
{
    Pen p{g, x + w / 2.0, y + h / 2.0, w / 2.0 - 1.0, h / 2.0 - 1.0};
    const Color frame(150, 200, 240), inside(20, 35, 70);
    if (radio)
    {
        p.Disc(frame, 0, 0, 0.95);
        p.Disc(inside, 0, 0, 0.75);
        if (cell == 0)
            p.Sphere(Color(90, 220, 255), 0, 0, 0.45);
        return;
    }
    // The checkbox is a frame square, then a dark inner square inset by 0.17.
    p.Rect(frame, -0.95, -0.95, 0.95, 0.95);
    p.Rect(inside, -0.78, -0.78, 0.78, 0.78);
    if (cell == 0)
    {
        // Outlined takes a Pen it can change, so it is given a copy of p.
        Pen tick = p;
        Outlined(tick, [](const Pen& q, bool d) { Tick(q, d, Color(110, 240, 110)); });
    }
}

void DrawIconPicture(Graphics& g, int x, int y, int w, int h, int cell, int count, const std::string& name)
{
    // The shared Pen uses the smaller side for both radii, so symbols keep their shape in
    // non-square cells. The bullet, slot and mouse build their own stretched Pens.
    Pen p{g, x + w / 2.0, y + h / 2.0, std::min(w, h) / 2.0 - 1.0, std::min(w, h) / 2.0 - 1.0};
    // The tests below run from top to bottom and the first one that matches returns, so a name
    // that fits an earlier test never reaches a later one; "empty" draws nothing at all.
    if (name == "empty")
        return;
    if (Has(name, "particle_blur"))
        return SoftTexture(g, x, y, w, h, 0.5, false);
    if (Has(name, "relax_trail"))
        return SoftTexture(g, x, y, w, h, 1.5, false);
    if (Has(name, "guide_texture"))
        return SoftTexture(g, x, y, w, h, 1.0, true);
    // "circle" and "ring" are compared exactly, so that names merely containing these words do not
    // match here.
    if (name == "circle")
        return SoftTexture(g, x, y, w, h, 4.0, false);
    if (name == "ring")
        return p.Ring(Color(255, 255, 255), 0, 0, 0.75, 0.95);
    if (Has(name, "boss_particle"))
    {
        // A translucent violet disc, under an eight-corner star that reaches the cell's edge on
        // each axis.
        p.Disc(Color(200, 90, 230, 90), 0, 0, 0.6);
        p.Poly(Color(240, 160, 255), {{0, -1}, {0.2, -0.2}, {1, 0}, {0.2, 0.2}, {0, 1}, {-0.2, 0.2}, {-1, 0}, {-0.2, -0.2}});
        return;
    }
    if (name == "bullet")
    {
        // Stretched to the full width and height, so the beam fills a long, thin cell; a
        // translucent wide glow lies under a bright core.
        Pen beam{g, x + w / 2.0, y + h / 2.0, w / 2.0 - 1.0, h / 2.0 - 1.0};
        beam.Rect(Color(255, 80, 60, 120), -0.9, -0.3, 0.9, 0.3);
        beam.Rect(Color(255, 200, 120), -0.8, -0.12, 0.8, 0.12);
        return;
    }
    if (Has(name, "ui_pagepip"))
    {
        // Cell 1 is the lit page mark; every other cell is drawn dim.
        p.Disc(cell == 1 ? Color(60, 80, 110) : Color(40, 50, 70), 0, 0, 0.95);
        p.Sphere(cell == 1 ? Color(120, 220, 255) : Color(90, 100, 120), 0, 0, 0.7);
        return;
    }
    if (name == "ui_slider")
    {
        p.Sphere(Color(120, 180, 230), 0, 0, 0.9);
        for (double u : {-0.25, 0.0, 0.25})
            p.Rect(Color(30, 50, 90), u - 0.05, -0.35, u + 0.05, 0.35);
        return;
    }
    if (Has(name, "int_socket"))
    {
        // A dark rim in the metal's own colour, then a ring of the metal, then a dark hole.
        p.Disc(Shade(MetalOf(name), -70), 0, 0, 0.98);
        p.Ring(MetalOf(name), 0, 0, 0.62, 0.9);
        p.Disc(Color(15, 20, 35), 0, 0, 0.62);
        return;
    }
    if (Has(name, "int_slot"))
    {
        Pen slot{g, x + w / 2.0, y + h / 2.0, w / 2.0 - 1.0, h / 2.0 - 1.0};
        // The end caps' radius in x units is (h / 2) / (w / 2) = h / w. For 100 x 20 the cap is
        // 0.2, so the rectangle runs from u = -0.8 to 0.8, and the end discs are centred 10 pixels
        // in from each side with radius 9.
        const double cap = double(h) / w;
        slot.Rect(MetalOf(name), -1 + cap, -1, 1 - cap, 1);
        Pen round{g, x + h / 2.0, y + h / 2.0, h / 2.0 - 1.0, h / 2.0 - 1.0};
        round.Disc(MetalOf(name), 0, 0, 1.0);
        Pen roundR{g, x + w - h / 2.0, y + h / 2.0, h / 2.0 - 1.0, h / 2.0 - 1.0};
        roundR.Disc(MetalOf(name), 0, 0, 1.0);
        // The dark groove spans only the straight part, leaving the rounded ends solid.
        slot.Rect(Color(15, 20, 35), -1 + cap, -0.6, 1 - cap, 0.6);
        return;
    }
    if (Has(name, "map_stagenumber_highlight"))
    {
        // A wide translucent ring (alpha 90) under a narrower solid ring, for a glow around it.
        p.Ring(WithAlpha(MetalOf(name), 90), 0, 0, 0.6, 1.0);
        p.Ring(MetalOf(name), 0, 0, 0.72, 0.88);
        return;
    }
    if (Has(name, "paddle_center"))
    {
        p.Disc(Color(90, 95, 110), 0, 0, 0.95);
        p.Sphere(kSilver, 0, 0, 0.75);
        p.Disc(Color(60, 65, 80), 0, 0, 0.2);
        return;
    }
    // Matched exactly. The ready state adds a white star at the upper right, drawn without an
    // outline.
    if (name == "paddle_sticky" || name == "paddle_stickyready")
    {
        Pen goo = p;
        Outlined(goo, [](const Pen& q, bool d) { Drop(q, d, kGoo, 0, 0, 0.55); });
        if (name == "paddle_stickyready")
            Star(p, Color(255, 255, 255), 0.3, -0.3, 0.35);
        return;
    }
    if (Has(name, "sw_bigorb") || Has(name, "waterball_rs"))
    {
        // The water ball differs from the orb only in its colour; both get two eyes set slightly
        // above the middle.
        p.Sphere(Has(name, "waterball_rs") ? Color(60, 190, 170) : kOrb, 0, 0, 0.95);
        for (int side = -1; side <= 1; side += 2)
        {
            p.Disc(Color(255, 255, 255), side * 0.33, -0.15, 0.26);
            p.Disc(Color(20, 20, 30), side * 0.33, -0.12, 0.13);
        }
        return;
    }
    if (Has(name, "sw_bigpaddle"))
    {
        PaddleBar(p, false, 0, 0.95);
        p.Sphere(kSilver, 0, 0, 0.3);
        return;
    }
    if (name == "mouse")
    {
        Pen m{g, x + w / 2.0, y + h / 2.0, w / 2.0 - 1.0, h / 2.0 - 1.0};
        m.Disc(kOutline, 0, 0, 0.98);
        m.Disc(Color(225, 228, 235), 0, 0, 0.88);
        if (cell == 1 || cell == 2)
        {
            // Cell 1 the left button pressed, cell 2 the right one.
            const double side = cell == 1 ? -1.0 : 1.0;
            // The button outline starts at the middle of the divider, runs out along it to the
            // side, and then follows the edge up to the top middle. side mirrors it for the right
            // button.
            std::vector<std::pair<double, double>> button = {{0.0, -0.2}, {side * 0.86, -0.2}};
            for (int i = 0; i <= 10; ++i)
            {
                // The arc ends at π/2, the top middle; the -sin in the next line turns upward
                // angles into negative v.
                const double a = 0.23 + (kPi / 2 - 0.23) * i / 10.0; // from the side up to the top
                button.emplace_back(side * std::cos(a) * 0.88, -std::sin(a) * 0.88);
            }
            m.PolyV(Color(240, 70, 60), button);
        }
        // The divider lines are drawn after the red button, so they stay visible over it.
        m.Rect(kOutline, -0.04, -0.88, 0.04, -0.2);
        m.Rect(kOutline, -0.86, -0.24, 0.86, -0.18);
        return;
    }
    if (Has(name, "perfect_round") || Has(name, "perfect_level"))
    {
        // The round medal is one star on a dark bronze disc; the other branch draws three stars.
        if (Has(name, "round"))
        {
            p.Disc(Color(120, 80, 20), 0, 0, 0.95);
            Star(p, kGold, 0, 0.05, 0.8);
        }
        else
        {
            Star(p, kGold, -0.5, 0.25, 0.45);
            Star(p, kGold, 0.5, 0.25, 0.45);
            Star(p, Color(255, 230, 120), 0, -0.3, 0.6);
        }
        return;
    }
    // Each label name maps to a fixed word and colour; these pictures have no symbol or button.
    if (Has(name, "int_bonusball_text"))
        return DrawWord(g, x, y, w, h, "FREE", Color(255, 230, 90));
    if (Has(name, "int_bonusball_bb"))
        return DrawWord(g, x, y, w, h, "BONUS", Color(120, 220, 255));
    if (Has(name, "int_city_text"))
        return DrawWord(g, x, y, w, h, "CITY", Color(255, 255, 255));
    if (Has(name, "int_level_text"))
        return DrawWord(g, x, y, w, h, "ROUND", Color(255, 255, 255));

    // Looked up before the checkmark case so that it can use the same result.
    const std::string symbolName = SymbolFor(name);
    auto found = Symbols().find(symbolName);
    // The duel's winner mark stands centred under the name with its
    // picture's bottom 5 below the top bar: the tick keeps to the upper
    // three quarters of the picture, clear of the name above it.
    if (name == "checkmark" && found != Symbols().end())
    {
        // The vertical centre 0.37h with radius 0.36h keeps the tick between 0.01h and 0.73h of
        // the cell. For h = 40 that is 14.8 ± 14.4, or from 0.4 to 29.2.
        Pen tick{g, x + w / 2.0, y + h * 0.37, w / 2.0 - 2.0, h * 0.36};
        Outlined(tick, found->second);
        return;
    }
    int alpha = 255;
    // The names that get a round button behind their symbol; ButtonBack also reports the symbol's
    // alpha through alpha.
    const bool button = Has(name, "replay_icon") || Has(name, "pw_button") || Has(name, "levelup_") ||
                        Has(name, "map_saved") || Has(name, "map_button");
    if (button)
    {
        ButtonBack(p, name, cell, count, alpha);
        // Shrinks the symbol to 72% so it sits inside the button's 0.86 face.
        p.mRx *= 0.72;
        p.mRy *= 0.72;
    }
    // Two-cell paddle marks: the first cell is the lit one.
    if (Has(name, "paddle_icon") && count == 2 && cell == 1)
        alpha = 150;
    // Reached by any name that neither a special case nor SymbolFor resolves. Its shade steps by
    // cell: cells 0, 1 and 2 get 0, 30 and 60, and cell 3 repeats cell 0.
    if (found == Symbols().end())
    {
        // A picture the table has not named yet: a plain gem, never the
        // same picture as another named one.
        p.Sphere(Shade(kOrb, (cell % 3) * 30), 0, 0, 0.8);
        return;
    }
    // The alpha becomes a grey fade for Tint: alpha 110 gives mFade 145, and 150 gives 105. The
    // fade is set after ButtonBack has drawn, so the button itself is never greyed.
    if (alpha < 255)
        p.mFade = 255 - alpha;
    // The symbol is drawn last, outlined, over any button face.
    Outlined(p, found->second);
}

}
