#include "BackdropArt.h"

#include "ArtShading.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Lark
{

namespace
{

struct Rgb
{
    double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    t = std::max(0.0, std::min(1.0, t));
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& c, double k)
{
    return {c.r * k, c.g * k, c.b * k};
}

uint32_t Pack(const Rgb& c)
{
    auto channel = [](double v) { return uint32_t(Clamp255(int(std::lround(v)))); };
    return 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

double SmoothStep(double a, double b, double v)
{
    const double t = std::max(0.0, std::min(1.0, (v - a) / (b - a)));
    return t * t * (3.0 - 2.0 * t);
}

// A stable pseudo-random value in 0..1 for a lattice point.
double Lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Smooth value noise in 0..1.
double Noise(double x, double y, uint32_t seed)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * sx;
    const double bottom = Lattice(ix, iy + 1, seed) + (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Noise summed over octaves, each half as strong and twice as fine: 0..1.
double Fractal(double x, double y, uint32_t seed, int octaves)
{
    double sum = 0.0, weight = 0.5, total = 0.0;
    for (int i = 0; i < octaves; ++i)
    {
        sum += Noise(x, y, seed + uint32_t(i) * 17u) * weight;
        total += weight;
        x *= 2.0;
        y *= 2.0;
        weight *= 0.5;
    }
    return sum / total;
}

// Paints every pixel of the cell from its place: u and v run 0..1 across
// the cell, so a picture drawn at another size shows the same scene.
void PaintCell(Graphics& g, int x0, int y0, int w, int h, const std::function<Rgb(double u, double v)>& paint)
{
    auto* image = dynamic_cast<MemoryImage*>(g.mDestImage);
    if (image == nullptr || w < 1 || h < 1)
        return;
    uint32_t* bits = image->GetBits();
    const int stride = image->mWidth;
    for (int y = std::max(0, y0); y < std::min(image->mHeight, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(stride, x0 + w); ++x)
            bits[size_t(y) * size_t(stride) + size_t(x)] =
                Pack(paint((x - x0 + 0.5) / w, (y - y0 + 0.5) / h));
    image->BitsChanged();
}

// A thick stroke through the points: a quad per segment, a disc per joint.
void Stroke(Graphics& g, const std::vector<std::pair<double, double>>& points, double width)
{
    const double r = width / 2.0;
    auto disc = [&](double cx, double cy) {
        std::vector<Point> corners;
        for (int i = 0; i < 24; ++i)
        {
            const double a = i * 2.0 * 3.14159265358979 / 24.0;
            corners.emplace_back(int(std::lround(cx + std::cos(a) * r)), int(std::lround(cy + std::sin(a) * r)));
        }
        g.PolyFill(corners.data(), int(corners.size()), true);
    };
    for (size_t i = 0; i < points.size(); ++i)
    {
        disc(points[i].first, points[i].second);
        if (i == 0)
            continue;
        const double ax = points[i - 1].first, ay = points[i - 1].second;
        const double bx = points[i].first, by = points[i].second;
        const double len = std::max(1e-6, std::hypot(bx - ax, by - ay));
        const double nx = -(by - ay) / len * r, ny = (bx - ax) / len * r;
        Point quad[4] = {Point(int(std::lround(ax + nx)), int(std::lround(ay + ny))),
                         Point(int(std::lround(bx + nx)), int(std::lround(by + ny))),
                         Point(int(std::lround(bx - nx)), int(std::lround(by - ny))),
                         Point(int(std::lround(ax - nx)), int(std::lround(ay - ny)))};
        g.PolyFill(quad, 4, true);
    }
}

// The letters of the game's name as strokes on a grid three units wide
// (M four, I none) and six high, top left at (0, 0).
struct Letter
{
    char mChar;
    double mWidth;
    std::vector<std::vector<std::pair<double, double>>> mStrokes;
};

const std::vector<Letter>& Letters()
{
    static const std::vector<Letter> letters = {
        {'G', 3, {{{3, 1}, {2.2, 0}, {0.8, 0}, {0, 0.8}, {0, 5.2}, {0.8, 6}, {2.2, 6}, {3, 5.2}, {3, 3.3}, {1.7, 3.3}}}},
        {'L', 3, {{{0, 0}, {0, 6}, {3, 6}}}},
        {'I', 0, {{{0, 0}, {0, 6}}}},
        {'M', 4, {{{0, 6}, {0, 0}, {2, 3.6}, {4, 0}, {4, 6}}}},
        {'E', 3, {{{3, 0}, {0, 0}, {0, 6}, {3, 6}}, {{0, 3}, {2.3, 3}}}},
        {'R', 3, {{{0, 6}, {0, 0}, {2.2, 0}, {3, 0.8}, {3, 2.2}, {2.2, 3}, {0, 3}}, {{1.4, 3}, {3, 6}}}},
        {'F', 3, {{{3, 0}, {0, 0}, {0, 6}}, {{0, 3}, {2.3, 3}}}},
        {'A', 3, {{{0, 6}, {1.5, 0}, {3, 6}}, {{0.6, 3.9}, {2.4, 3.9}}}},
    };
    return letters;
}

const Letter* FindLetter(char c)
{
    for (const Letter& l : Letters())
        if (l.mChar == c)
            return &l;
    return nullptr;
}

constexpr double kLetterGap = 1.6; // units between letters

double WordUnits(const char* word)
{
    double units = 0.0;
    for (const char* p = word; *p; ++p)
        if (const Letter* l = FindLetter(*p))
            units += l->mWidth + (p[1] ? kLetterGap : 0.0);
    return units;
}

// The word in stroke letters, unit pixels a grid unit, top left at
// (x, y): a soft glow, a dark edge, a warm golden body with a light top.
void DrawWord(Graphics& g, const char* word, double x, double y, double unit)
{
    auto pass = [&](double width, const Color& colour, double dy) {
        g.SetColor(colour);
        double at = x;
        for (const char* p = word; *p; ++p)
        {
            const Letter* l = FindLetter(*p);
            if (l == nullptr)
                continue;
            for (const auto& stroke : l->mStrokes)
            {
                std::vector<std::pair<double, double>> points;
                for (const auto& pt : stroke)
                    points.emplace_back(at + pt.first * unit, y + pt.second * unit + dy);
                Stroke(g, points, width);
            }
            at += (l->mWidth + kLetterGap) * unit;
        }
    };
    for (int i = 4; i >= 1; --i)
        pass(unit * (1.1 + 0.45 * i), Color(255, 190, 90, 22), 0.0);
    pass(unit * 1.45, Color(40, 20, 10, 255), unit * 0.12);
    pass(unit * 1.15, Color(210, 130, 40, 255), 0.0);
    pass(unit * 0.8, Color(255, 205, 90, 255), -unit * 0.06);
    pass(unit * 0.32, Color(255, 250, 215, 255), -unit * 0.14);
}

// The height of a ridge line across the picture (0 top, 1 bottom).
double Ridge(double u, double base, double amplitude, uint32_t seed)
{
    return base - amplitude * (Fractal(u * 4.0, 0.5, seed, 4) - 0.5) * 2.0;
}

}

void DrawMenuBackdrop(Graphics& g, int x, int y, int w, int h)
{
    // Where the light falls (u, v of the picture): from a cliff left of
    // the middle down into a pool.
    const double fallU = 0.44, fallTop = 0.40, poolV = 0.80;
    PaintCell(g, x, y, w, h, [&](double u, double v) {
        // The right side, behind the column of mode buttons, keeps the deep
        // night down to the hills: even a locked mode's dim name reads there.
        const double night = SmoothStep(0.55, 0.66, u);
        const Rgb skyTop = Mix(Rgb{8, 10, 34}, Rgb{3, 4, 14}, night), glow{150, 90, 150};
        const Rgb skyLow = Mix(Rgb{52, 36, 92}, Rgb{3, 4, 14}, night);
        Rgb c = Mix(skyTop, skyLow, SmoothStep(0.0, 0.75, v));
        // Stars, thinning towards the horizon.
        const double star = Lattice(int(u * w * 1.0), int(v * h * 1.0), 7);
        if (star > 0.9975 - 0.002 * (1.0 - v))
            c = Mix(c, Rgb{255, 250, 230}, 0.5 + 0.5 * Noise(u * 300, v * 300, 3));
        c = Mix(c, glow, (1.0 - night) * 0.35 * std::exp(-std::pow((v - 0.62) / 0.10, 2)));
        // Far and near ridges (lower on the right), and the valley floor.
        if (v > Ridge(u, 0.60 + 0.08 * night, 0.08, 11))
            c = Mix(Rgb{38, 30, 78}, Rgb{24, 20, 56}, SmoothStep(0.5, 0.8, v));
        if (v > Ridge(u + 3.0, 0.70, 0.07, 23))
            c = Mix(Rgb{22, 26, 54}, Rgb{12, 16, 34}, SmoothStep(0.6, 1.0, v));
        // The cliff the light falls from: a plateau from the left edge to
        // the fall, its face lit by the fall.
        const double cliffEdge = fallU + 0.015 + 0.03 * Fractal(v * 8.0, 1.0, 41, 3);
        const double cliffTop = fallTop - 0.01 - 0.05 * Fractal(u * 6.0, 2.0, 47, 3) + 0.06 * (fallU - u);
        const bool cliff = u < cliffEdge && v > cliffTop;
        if (cliff)
        {
            const double rock = Fractal(u * 30.0, v * 30.0, 43, 4);
            c = Mix(Rgb{16, 16, 38}, Rgb{58, 50, 94}, rock * (0.4 + 0.6 * SmoothStep(cliffEdge - 0.15, cliffEdge, u)));
            c = Mix(c, Rgb{90, 80, 140}, 0.5 * SmoothStep(0.012, 0.0, v - cliffTop));
        }
        // The falling light, brightest in its middle, and its mist.
        const double width = 0.018 + 0.04 * SmoothStep(fallTop, poolV, v);
        const double across = std::fabs(u - fallU - 0.035 - 0.02 * (v - fallTop)) / width;
        if (v > fallTop && v < poolV + 0.02)
        {
            const double ripple = 0.75 + 0.25 * Noise(u * 90.0, v * 12.0, 51);
            c = Mix(c, Rgb{170, 230, 255}, std::max(0.0, 1.0 - across) * ripple);
            c = Mix(c, Rgb{250, 255, 255}, std::max(0.0, 1.0 - across * 2.2) * ripple * 0.8);
        }
        const double pool = std::hypot((u - fallU - 0.05) / 0.22, (v - poolV - 0.03) / 0.06);
        c = Mix(c, Rgb{120, 200, 255}, 0.55 * std::exp(-pool * pool * 2.0));
        c = Mix(c, Rgb{200, 240, 255}, 0.35 * std::exp(-std::pow(across / 3.0, 2)) * SmoothStep(fallTop, poolV, v));
        // Motes of light drifting up from the pool.
        const double mote = Lattice(int(u * w / 3.0), int(v * h / 3.0), 97);
        if (mote > 0.992 && !cliff && v > 0.5 && std::fabs(u - fallU - 0.05) < 0.22)
            c = Mix(c, Rgb{210, 245, 255}, 0.8);
        // The ground along the bottom, under the bottom row of buttons.
        c = Mix(c, Rgb{6, 8, 18}, SmoothStep(0.86, 0.98, v) * 0.8);
        return c;
    });
    // The name across the top left, where nothing of the menu covers it.
    const char* name = "GLIMMERFALL";
    const double unit = w * 0.56 / WordUnits(name);
    DrawWord(g, name, x + w * 0.04, y + h * 0.10, unit);
}

// The world map's "Your Progress" label (dark text, one line of 23 design
// pixels word-wrapped into a box 240 wide centred on x 157 from y 638)
// stands on a plate of the statistics panes' pale glass in their dark teal
// rim, with a shadow on the land below and right of it. (x, y) is a point
// of the world picture in design pixels (1024 x 768, whatever the picture's
// size); away from the plate and its shadow the map's colour stays.
void PaintProgressPlate(double x, double y, Rgb& colour)
{
    const double left = 29, top = 628, right = 285, bottom = 670, radius = 8, rim = 3, shadow = 4;
    // Distance outside a rounded box (negative inside).
    auto outside = [&](double dx, double dy)
    {
        const double qx = std::max(std::max(left + radius - dx, dx - (right - radius)), 0.0);
        const double qy = std::max(std::max(top + radius - dy, dy - (bottom - radius)), 0.0);
        const double corner = std::hypot(qx, qy) - radius;
        const double inner = std::max(std::max(left - dx, dx - right), std::max(top - dy, dy - bottom));
        return qx > 0.0 && qy > 0.0 ? corner : std::max(inner, corner);
    };
    const double d = outside(x, y);
    if (d <= 0.0)
    {
        const Rgb glass{190, 232, 236};
        colour = d > -rim ? Rgb{14, 52, 62} : y < top + rim + 3 ? Rgb{240, 255, 255} : glass;
    }
    else if (outside(x - shadow, y - shadow) <= 0.0)
    {
        colour = Scale(colour, 0.6);
    }
}

void DrawMapBackdrop(Graphics& g, int x, int y, int w, int h, bool world, unsigned stageSeed, bool blighted)
{
    const uint32_t seed = (world ? 101u : 202u) + stageSeed * 7919u;
    const double zoom = world ? 3.2 : 4.2;
    const double aspect = double(w) / std::max(1, h);
    auto paintLand = [&](double u, double v)
    {
        const double px = u * zoom * aspect, py = v * zoom;
        double land = Fractal(px, py, seed, 5);
        // The world is islands in the sea, a stage mostly land with lakes;
        // the picture's rim sinks into the sea on the world map.
        if (world)
        {
            const double rim = std::min(std::min(u, 1.0 - u) * aspect, std::min(v, 1.0 - v));
            land -= 0.22 * (1.0 - SmoothStep(0.0, 0.22, rim));
        }
        const double sea = world ? 0.47 : 0.36;
        const double paper = 0.92 + 0.08 * Noise(u * 200.0, v * 160.0, seed + 5);
        // A blighted land loses its colour to a sickly violet grey.
        auto finish = [&](const Rgb& c) {
            if (!blighted)
                return Scale(c, paper);
            const double grey = (c.r + c.g + c.b) / 3.0;
            return Scale(Mix(c, Rgb{grey * 0.9, grey * 0.7, grey * 1.0}, 0.75), paper * 0.85);
        };
        if (land < sea)
        {
            // Sea: deeper away from the coast, with drawn wave lines near it.
            const double depth = SmoothStep(sea - 0.18, sea, land);
            Rgb c = Mix(Rgb{64, 116, 168}, Rgb{110, 168, 200}, depth);
            const double band = std::fabs(std::fmod((sea - land) * 90.0, 1.0) - 0.5);
            if (land > sea - 0.06 && band < 0.08)
                c = Mix(c, Rgb{190, 220, 230}, 0.6);
            return finish(c);
        }
        const double height = (land - sea) / (1.0 - sea);
        if (land < sea + 0.012)
            return finish(Rgb{70, 56, 36}); // the inked coast line
        Rgb c = Mix(Rgb{222, 206, 150}, Rgb{132, 176, 92}, SmoothStep(0.0, 0.08, height));
        c = Mix(c, Rgb{92, 140, 70}, SmoothStep(0.15, 0.35, height));
        c = Mix(c, Rgb{150, 130, 100}, SmoothStep(0.42, 0.55, height));
        c = Mix(c, Rgb{240, 240, 235}, SmoothStep(0.62, 0.72, height));
        // Light from the upper left over the relief.
        const double slope = Fractal(px - 0.02, py - 0.02, seed, 3) - Fractal(px, py, seed, 3);
        c = Scale(c, 1.0 + std::max(-0.25, std::min(0.25, slope * 40.0)));
        // Woods as round trees, one to a small square, on the middle ground.
        const double wood = Fractal(px * 3.0, py * 3.0, seed + 9, 3);
        if (height > 0.1 && height < 0.45 && wood > 0.56)
        {
            const double size = w / 120.0;
            const int tx = int(u * w / size), ty = int(v * h / size);
            const double cx = (tx + 0.3 + 0.4 * Lattice(tx, ty, seed + 13)) * size;
            const double cy = (ty + 0.3 + 0.4 * Lattice(tx, ty, seed + 17)) * size;
            const double d = std::hypot(u * w - cx, v * h - cy) / (size * 0.42);
            if (d < 1.0)
                c = Mix(Rgb{40, 84, 40}, Rgb{96, 150, 70}, d < 0.5 && (u * w < cx) ? 0.5 : 0.0);
        }
        // Contour lines, as a drawn map shows them.
        const double contour = std::fabs(std::fmod(height * 9.0, 1.0) - 0.5);
        if (height > 0.1 && contour < 0.04)
            c = Scale(c, 0.85);
        return finish(c);
    };
    PaintCell(g, x, y, w, h,
              [&](double u, double v)
              {
                  Rgb c = paintLand(u, v);
                  if (world)
                      PaintProgressPlate(u * 1024.0, v * 768.0, c);
                  return c;
              });
}

void DrawRelaxBackdrop(Graphics& g, int x, int y, int w, int h)
{
    // The relax mode scrolls this picture as tiles and runs its light
    // trails along the seams: a calm washed panel in a bevelled groove,
    // with a faint four-pointed glimmer in its middle. The wash wraps
    // round, so the tiles join.
    PaintCell(g, x, y, w, h, [&](double u, double v) {
        const int period = 4;
        auto wash = [&](double s, double t, uint32_t seed) {
            // Noise on a lattice that repeats every period cells.
            const double fx = s * period, fy = t * period;
            const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            const double ax = fx - ix, ay = fy - iy;
            const double sx = ax * ax * (3 - 2 * ax), sy = ay * ay * (3 - 2 * ay);
            auto at = [&](int i, int j) { return Lattice(((i % period) + period) % period, ((j % period) + period) % period, seed); };
            const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
            const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
            return top + (bottom - top) * sy;
        };
        const double tone = 0.6 * wash(u, v, 401) + 0.4 * wash(u * 2.0, v * 2.0, 409);
        Rgb c = Mix(Rgb{52, 46, 66}, Rgb{84, 76, 100}, tone);
        // Brush strokes across the wash.
        c = Scale(c, 0.94 + 0.06 * std::sin((u * 3.0 + v * 1.0) * 6.2831853 * 3.0 + tone * 6.0));
        // The glimmer in the middle.
        const double dx = std::fabs(u - 0.5) * w, dy = std::fabs(v - 0.5) * h;
        const double arm = std::max(0.0, 1.0 - (dx * dy) / 30.0 - std::hypot(dx, dy) / (0.35 * std::min(w, h)));
        c = Mix(c, Rgb{210, 190, 230}, 0.35 * arm);
        // The groove round the edge and the bevel inside it.
        const double left = u * w, right = (1.0 - u) * w, top = v * h, bottom = (1.0 - v) * h;
        const double edge = std::min(std::min(left, right), std::min(top, bottom));
        const double bevel = std::max(2.0, std::min(w, h) / 40.0);
        if (edge < bevel)
            return Rgb{20, 16, 28};
        if (edge < 2.0 * bevel)
            c = (std::min(left, top) < std::min(right, bottom)) ? Mix(c, Rgb{150, 136, 170}, 0.45)
                                                                : Mix(c, Rgb{16, 12, 24}, 0.45);
        return c;
    });
}

}
