#include "GameArt.h"

#include "ArtShading.h"
#include "BackdropArt.h"
#include "IconArt.h"
#include "MentorArt.h"
#include "TrophyArt.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Lark
{

namespace
{

const double kPi = 3.14159265358979323846;

// One cell being drawn: its box in the picture (pixels), its index in the
// grid and the grid's cell count, and the picture's name (some styles read
// a direction or a material from it).
struct Cell
{
    int mX, mY, mW, mH;
    int mIndex, mCount;
    const std::string* mName;
    bool Has(const char* word) const { return mName->find(word) != std::string::npos; }
};

// A stable colour for a name (FNV-1a), kept away from black and white.
Color NameColor(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (char ch : name)
        h = (h ^ uint8_t(ch)) * 16777619u;
    return Color(60 + int(h % 160), 60 + int((h >> 8) % 160), 60 + int((h >> 16) % 160));
}

Color MaterialColor(const Cell& c)
{
    if (c.Has("flair"))
        return Color(255, 200, 60);
    if (c.Has("fame_border"))
        return Color(30, 50, 90);
    // The trophy and level-select screens write white texts straight on
    // this ground: a dark brown keeps them readable.
    if (c.Has("fame_background"))
        return Color(110, 80, 60);
    // The map's four border pieces make one frame of dark wood.
    if (c.Has("map_border"))
        return Color(84, 56, 34);
    if (c.Has("lava"))
        return Color(230, 90, 20);
    if (c.Has("vine"))
        return c.Has("thick") ? Color(40, 120, 40) : Color(80, 170, 60);
    if (c.Has("steel"))
        return Color(150, 160, 175);
    if (c.Has("stone"))
        return Color(130, 120, 110);
    if (c.Has("wood"))
        return Color(160, 105, 50);
    if (c.Has("perm"))
        return Color(70, 70, 90);
    if (c.Has("red"))
        return Color(240, 60, 60);
    if (c.Has("yellow"))
        return Color(240, 220, 60);
    if (c.Has("forcefield") || c.Has("tractor"))
        return Color(80, 220, 255);
    if (c.Has("gold"))
        return Color(255, 200, 60);
    if (c.Has("silver"))
        return Color(200, 200, 210);
    if (c.Has("bronze"))
        return Color(205, 127, 50);
    return NameColor(*c.mName);
}

void FillCircle(Graphics& g, double cx, double cy, double radius)
{
    if (radius < 0.5)
    {
        g.FillRect(int(cx), int(cy), 1, 1);
        return;
    }
    std::vector<Point> corners;
    for (int i = 0; i < 32; ++i)
    {
        const double a = i * 2.0 * kPi / 32.0;
        corners.emplace_back(int(std::lround(cx + std::cos(a) * radius)),
                             int(std::lround(cy + std::sin(a) * radius)));
    }
    g.PolyFill(corners.data(), int(corners.size()), true);
}

void FillPolygon(Graphics& g, const std::vector<Point>& corners)
{
    g.PolyFill(corners.data(), int(corners.size()), true);
}

// A shaded sphere: rings that lighten towards a highlight up and left.
void DrawSphere(Graphics& g, double cx, double cy, double r, const Color& base, int alpha = 255)
{
    const int rings = std::max(2, std::min(12, int(r)));
    for (int i = 0; i < rings; ++i)
    {
        const double t = double(i) / (rings - 1);
        g.SetColor(Shade(base, int(-60 + 120 * t), alpha));
        FillCircle(g, cx - r * 0.25 * t, cy - r * 0.25 * t, r * (1.0 - 0.75 * t));
    }
}

// The ball in play, drawn to stand out on every scenery, light or dark:
// a pale halo, a dark ring and a bright body (white-gold; red-hot for the
// laser balls, gunmetal with an ember for the bombs).
void DrawPlayBall(Graphics& g, const Cell& c)
{
    const double cx = c.mX + c.mW / 2.0, cy = c.mY + c.mH / 2.0;
    const double r = std::min(c.mW, c.mH) / 2.0 - 0.5;
    const double ring = std::max(1.0, r / 9.0);
    const Color body = c.Has("bomb")    ? Color(110, 115, 135)
                       : c.Has("laser") ? Color(255, 110, 70)
                                        : Color(255, 222, 140);
    g.SetColor(Color(255, 255, 255, 190));
    FillCircle(g, cx, cy, r);
    g.SetColor(Color(24, 18, 36));
    FillCircle(g, cx, cy, r - ring);
    DrawSphere(g, cx, cy, r - 2.0 * ring, body);
    if (c.Has("bomb"))
    {
        g.SetColor(Color(255, 120, 40));
        FillCircle(g, cx + r * 0.3, cy + r * 0.3, std::max(1.0, r * 0.18));
    }
    g.SetColor(Color(255, 255, 255, 230));
    FillCircle(g, cx - r * 0.35, cy - r * 0.35, std::max(0.8, r * 0.16));
}

void DrawBall(Graphics& g, const Cell& c)
{
    // The play balls: "ball" and its kinds, not the other round pictures
    // that share the style (medals, stars, sparkles).
    if (c.mName->rfind("ball", 0) == 0 && !c.Has("arrow"))
    {
        DrawPlayBall(g, c);
        return;
    }
    const double r = std::min(c.mW, c.mH) / 2.0 - 1.0;
    const double pulse = c.mCount > 1 ? 0.75 + 0.25 * std::sin(c.mIndex * 2.0 * kPi / c.mCount) : 1.0;
    DrawSphere(g, c.mX + c.mW / 2.0, c.mY + c.mH / 2.0, std::max(0.5, r * pulse), MaterialColor(c));
}

// An orb's face: a body with two eyes whose pupils look the cell's way.
void DrawFace(Graphics& g, const Cell& c)
{
    const double cx = c.mX + c.mW / 2.0;
    const double cy = c.mY + c.mH / 2.0;
    double r = std::min(c.mW, c.mH) / 2.0 - 1.0;
    // The orbs a boss brings back have lost their glow: grey, as the story
    // and the cast's texts tell.
    Color body = c.Has("boss")     ? Color(200, 60, 160)
                 : c.Has("zombie") ? Color(150, 152, 158)
                                   : Color(70, 140, 230);
    int alpha = 255;
    double lookX = 0.0, lookY = 0.0;
    if (c.Has("look"))
    {
        const double a = (180.0 - c.mIndex * 360.0 / c.mCount) * kPi / 180.0;
        const double reach = c.Has("close") ? 1.0 : 0.6;
        lookX = std::cos(a) * reach;
        lookY = -std::sin(a) * reach;
    }
    else if (c.Has("turn"))
    {
        lookX = (c.mIndex % 3) - 1.0;
        lookY = 1.0 - (c.mIndex / 3);
    }
    else if (c.Has("pop") || c.Has("burst"))
    {
        r *= 1.0 - 0.6 * c.mIndex / std::max(1, c.mCount);
        alpha = 255 - 200 * c.mIndex / std::max(1, c.mCount);
    }
    else if (c.mCount > 1)
    {
        lookX = c.mIndex < c.mCount / 2 ? -0.7 : 0.7; // idle: first half faces left
    }
    DrawSphere(g, cx, cy, std::max(0.5, r), body, alpha);
    const double eye = std::max(1.0, r * 0.28);
    for (int side = -1; side <= 1; side += 2)
    {
        const double ex = cx + side * r * 0.35;
        const double ey = cy - r * 0.15;
        g.SetColor(Color(255, 255, 255, alpha));
        FillCircle(g, ex, ey, eye);
        g.SetColor(Color(20, 20, 30, alpha));
        FillCircle(g, ex + lookX * eye * 0.5, ey + lookY * eye * 0.5, eye * 0.5);
    }
}

void DrawHat(Graphics& g, const Cell& c)
{
    const Color felt = c.Has("2") ? Color(60, 90, 40) : Color(40, 30, 60);
    const int tilt =
        c.mCount > 2 ? int(std::lround(std::sin(c.mIndex * 2.0 * kPi / c.mCount) * c.mW * 0.08)) : 0;
    g.SetColor(felt);
    g.FillRect(c.mX, c.mY + c.mH * 3 / 4, c.mW, std::max(1, c.mH / 4));
    std::vector<Point> crown = {
        Point(c.mX + c.mW / 5 + tilt, c.mY + 1), Point(c.mX + c.mW * 4 / 5 + tilt, c.mY + 1),
        Point(c.mX + c.mW * 4 / 5, c.mY + c.mH * 3 / 4), Point(c.mX + c.mW / 5, c.mY + c.mH * 3 / 4)};
    FillPolygon(g, crown);
    g.SetColor(Color(220, 40, 40));
    g.FillRect(c.mX + c.mW / 5, c.mY + c.mH * 3 / 5, c.mW * 3 / 5, std::max(1, c.mH / 8));
}

// Cracks that grow with the cell index (the damage frames of a strip).
void DrawCracks(Graphics& g, const Cell& c)
{
    g.SetColor(Color(20, 15, 10, 200));
    uint32_t seed = 7;
    for (int i = 0; i < c.mIndex * 2; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const int x = c.mX + int((seed >> 8) % uint32_t(std::max(1, c.mW)));
        const int y = c.mY + int((seed >> 16) % uint32_t(std::max(1, c.mH)));
        g.DrawLine(x, y, x + int(seed % 7) - 3, y + c.mH / 3);
    }
}

void DrawBlock(Graphics& g, const Cell& c)
{
    Color face = MaterialColor(c);
    if (c.Has("lava"))
        face = Shade(face, (c.mIndex % 3) * 15 - (c.mIndex >= 8 ? (c.mIndex - 8) * 8 : 0));
    const int shrink = c.mCount > 1 ? c.mH * c.mIndex / (3 * c.mCount) : 0;
    g.SetColor(face);
    g.FillRect(c.mX, c.mY + shrink / 2, c.mW, std::max(1, c.mH - shrink));
    g.SetColor(Shade(face, 50));
    g.FillRect(c.mX, c.mY + shrink / 2, c.mW, std::max(1, c.mH / 6));
    g.SetColor(Shade(face, -50));
    g.FillRect(c.mX, c.mY + c.mH - shrink / 2 - std::max(1, c.mH / 6), c.mW, std::max(1, c.mH / 6));
    DrawCracks(g, c);
}

void DrawShell(Graphics& g, const Cell& c)
{
    const double cx = c.mX + c.mW / 2.0;
    const double cy = c.mY + c.mH / 2.0;
    const double r = std::min(c.mW, c.mH) / 2.0 - 1.0;
    const int alpha = 255 - 180 * c.mIndex / std::max(1, c.mCount);
    const Color face = MaterialColor(c);
    const int segments = 12;
    for (int i = 0; i < segments; ++i)
    {
        if (c.mIndex > 0 && (i * 7 + c.mIndex) % segments < c.mIndex)
            continue; // broken away
        const double a0 = i * 2.0 * kPi / segments;
        const double a1 = (i + 1) * 2.0 * kPi / segments;
        const double inner = r * 0.72;
        std::vector<Point> piece = {
            Point(int(cx + std::cos(a0) * inner), int(cy + std::sin(a0) * inner)),
            Point(int(cx + std::cos(a0) * r), int(cy + std::sin(a0) * r)),
            Point(int(cx + std::cos(a1) * r), int(cy + std::sin(a1) * r)),
            Point(int(cx + std::cos(a1) * inner), int(cy + std::sin(a1) * inner)),
        };
        g.SetColor(Shade(face, (i % 3) * 20 - 20, alpha));
        FillPolygon(g, piece);
    }
}

void DrawDecoration(Graphics& g, const Cell& c)
{
    if (c.Has("rivet"))
    {
        g.SetColor(Color(90, 95, 110));
        FillCircle(g, c.mX + c.mW / 2.0, c.mY + c.mH / 2.0, std::min(c.mW, c.mH) / 3.0);
        g.SetColor(Color(220, 225, 235));
        FillCircle(g, c.mX + c.mW / 2.0 - 1, c.mY + c.mH / 2.0 - 1, std::min(c.mW, c.mH) / 8.0);
        return;
    }
    const double lean = c.mIndex * 0.15;
    g.SetColor(c.Has("thick") ? Color(30, 100, 30) : Color(90, 200, 70));
    std::vector<Point> leaf = {Point(c.mX + c.mW / 2, c.mY), Point(c.mX + c.mW - 1, c.mY + c.mH / 2),
                               Point(c.mX + c.mW / 2 + int(lean * c.mW), c.mY + c.mH - 1),
                               Point(c.mX, c.mY + c.mH / 2)};
    FillPolygon(g, leaf);
}

// A glowing band whose brightness runs round the strip's rows.
void DrawBeam(Graphics& g, const Cell& c)
{
    const Color base = MaterialColor(c);
    const double phase = c.mCount > 1 ? double(c.mIndex) / c.mCount : 0.0;
    for (int y = 0; y < c.mH; ++y)
    {
        const double d = std::fabs(y - (c.mH - 1) / 2.0) / std::max(1.0, c.mH / 2.0);
        const int alpha = Clamp255(int(255 * (1.0 - d) * (0.7 + 0.3 * std::sin(2 * kPi * phase + y * 0.5))));
        g.SetColor(Shade(base, int(80 * (1.0 - d)), alpha));
        g.FillRect(c.mX, c.mY + y, c.mW, 1);
    }
}

void DrawEmitter(Graphics& g, const Cell& c)
{
    g.SetColor(Color(90, 95, 110));
    g.FillRect(c.mX + c.mW / 4, c.mY, std::max(1, c.mW / 2), c.mH);
    const int light = c.mCount > 1 ? 255 * c.mIndex / (c.mCount - 1) : 255;
    g.SetColor(Color(80, 220, 255, Clamp255(60 + light * 3 / 4)));
    FillCircle(g, c.mX + c.mW / 2.0, c.mY + c.mH / 3.0, std::max(1.0, c.mW / 3.0));
}

void DrawPaddle(Graphics& g, const Cell& c)
{
    const double r = c.mH / 2.0 - 0.5;
    g.SetColor(Color(200, 120, 30));
    FillCircle(g, c.mX + r, c.mY + r, r);
    FillCircle(g, c.mX + c.mW - r - 1, c.mY + r, r);
    g.FillRect(c.mX + int(r), c.mY, std::max(1, c.mW - 2 * int(r)), c.mH);
    g.SetColor(Color(255, 210, 110));
    g.FillRect(c.mX + int(r), c.mY + c.mH / 6, std::max(1, c.mW - 2 * int(r)), std::max(1, c.mH / 6));
}

// A framed panel; later cells (hover, pressed) are lighter or darker.
// The map's "Your Progress" block: the label box stands between the glass
// panes and below the top one, and each picture paints only its own part
// so that none lies over another (the rest of the cell stays clear; the
// parts follow the block's layout, scaled with the cell).
Cell VisiblePane(const Cell& c)
{
    Cell v = c;
    if (c.Has("statsglass_left"))
        v.mW = c.mW * 96 / 120;
    else if (c.Has("statsglass_right"))
    {
        v.mX = c.mX + c.mW * 106 / 200;
        v.mW = c.mX + c.mW - v.mX;
    }
    else if (c.Has("statsglass_top"))
        v.mH = c.mH * 40 / 48;
    else if (c.Has("statsbox"))
    {
        v.mY = c.mY + c.mH * 8 / 90;
        v.mH = c.mY + c.mH - v.mY;
    }
    return v;
}

void DrawPanel(Graphics& g, const Cell& cell)
{
    const Cell c = VisiblePane(cell);
    // Grounds that carry the game's light texts (white dialog and bubble
    // text, the trophy screen's pale blue) are dark, so the text reads.
    // The map's statistics: dark numbers on pale glass panes, white labels
    // on the dark box between them.
    // A tool-tip lies over a dialog's own texts: its ground hides them.
    Color fill = c.Has("tooltip")                  ? Color(40, 60, 110)
                 : c.Has("dialog") || c.Has("ui_") ? Color(40, 60, 110, 235)
                 : c.Has("bubble") || c.Has("fame_infoborder") || c.Has("fame_trophyborder")
                     ? Color(18, 36, 70, 240)
                 : c.Has("statsglass") ? Color(190, 232, 236, 235)
                 : c.Has("statsbox")   ? Color(14, 52, 62, 240)
                                       : MaterialColor(c);
    // The duel's name boxes carry green, grey, gold and white names: both
    // cells stay dark, the current player's (cell 0) tinted green.
    if (c.Has("duel_player_box"))
        fill = c.mIndex == 0 ? Color(20, 60, 45, 240) : Color(22, 26, 38, 240);
    // The dialog button carries the skin's white labels and the do-over
    // buttons' dark blue ones (white while pressed): a mid blue face, a
    // little lighter under the mouse and darker pressed, reads with both.
    else if (*c.mName == "ui_dialog_button")
        fill = Shade(Color(84, 124, 180, 240), c.mIndex == 1 ? 20 : c.mIndex == 2 ? -40 : 0);
    else
        fill = Shade(fill, c.mIndex == 1 ? 40 : c.mIndex == 2 ? -40 : 0);
    const int border = std::max(1, std::min(c.mW, c.mH) / 12);
    // The map's mission panel writes the best result's score line low in
    // its box: its bottom rim is thin, so the line stands on the light ground.
    const int bottom = c.Has("map_levelinfo_background") ? std::max(1, border / 3) : border;
    g.SetColor(Shade(fill, -70));
    g.FillRect(c.mX, c.mY, c.mW, c.mH);
    g.SetColor(fill);
    g.FillRect(c.mX + border, c.mY + border, std::max(1, c.mW - 2 * border),
               std::max(1, c.mH - border - bottom));
    g.SetColor(Shade(fill, 50));
    g.FillRect(c.mX + border, c.mY + border, std::max(1, c.mW - 2 * border), std::max(1, border));
}

// The bonus meter's back (96 x 30 at design size, its top-left corner 2
// above and 3 left of the fill): a framed panel with a dark trough under
// the fill's 62 x 12, a socket right of it where the earned ball turns
// (its 18 x 18 picture at 65, 2 from the back's corner), and clear ground
// under the trough for the meter's label, which no fill reaches.
void DrawMeterBack(Graphics& g, const Cell& c)
{
    DrawPanel(g, c);
    const double sx = c.mW / 96.0, sy = c.mH / 30.0;
    auto box = [&](double x, double y, double w, double h)
    {
        const int left = c.mX + int(std::lround(x * sx)), top = c.mY + int(std::lround(y * sy));
        g.FillRect(left, top, std::max(1, int(std::lround((x + w) * sx)) + c.mX - left),
                   std::max(1, int(std::lround((y + h) * sy)) + c.mY - top));
    };
    g.SetColor(Color(16, 24, 52));
    box(2, 1, 64, 14);
    g.SetColor(Color(34, 48, 92));
    box(3, 2, 62, 12);
    const double cx = c.mX + 74 * sx, cy = c.mY + 11 * sy, r = 9 * std::min(sx, sy);
    g.SetColor(Color(16, 24, 52));
    FillCircle(g, cx, cy, r);
    g.SetColor(Color(34, 48, 92));
    FillCircle(g, cx, cy, std::max(0.5, r - std::max(1.0, sy)));
}

// The level screen's tab of the page shown: drawn 2 left of and 2 above
// that page's button (60 x 40 at design size), it rings the button in gold
// and runs down under it into the level window's top edge (the window
// stands 57 below the tab's top), so that the page reads as the window's.
void DrawPageTab(Graphics& g, const Cell& c)
{
    const double sx = c.mW / 64.0, sy = c.mH / 60.0;
    const int ring = std::max(1, int(std::lround(2 * sx)));
    const int buttonBottom = c.mY + int(std::lround(42 * sy));
    g.SetColor(Color(30, 46, 90));
    g.FillRect(c.mX + ring, buttonBottom, c.mW - 2 * ring, c.mY + c.mH - buttonBottom);
    g.SetColor(Color(240, 200, 90));
    g.FillRect(c.mX, c.mY, c.mW, ring);
    g.FillRect(c.mX, c.mY, ring, c.mH);
    g.FillRect(c.mX + c.mW - ring, c.mY, ring, c.mH);
}

// The game's big button: a raised key whose face stands on a darker base
// along its bottom. The game writes a label (or stands a picture) on the
// baseline 7 pixels above the button's middle, and the face's middle is
// there: the base is 28 hundredths of the height. Rows: normal, under the
// pointer (lighter), pressed (darker, the face sunk into its base).
void DrawKeycap(Graphics& g, const Cell& c)
{
    const Color face = Shade(Color(40, 60, 110), c.mIndex == 1 ? 40 : c.mIndex == 2 ? -20 : 0);
    const int rim = std::max(1, c.mH / 28);
    const int base = std::max(2, c.mH * 28 / 100);
    const int sink = c.mIndex == 2 ? std::max(1, base / 4) : 0;
    g.SetColor(Color(16, 18, 40));
    g.FillRect(c.mX, c.mY, c.mW, c.mH);
    g.SetColor(Shade(face, -45));
    g.FillRect(c.mX + rim, c.mY + rim, c.mW - 2 * rim, c.mH - 2 * rim);
    const int top = c.mY + rim + sink;
    const int height = c.mH - base - rim;
    g.SetColor(face);
    g.FillRect(c.mX + rim, top, c.mW - 2 * rim, height);
    g.SetColor(Shade(face, 50));
    g.FillRect(c.mX + rim, top, c.mW - 2 * rim, rim);
    g.SetColor(Shade(face, -70));
    g.FillRect(c.mX + rim, top + height - rim, c.mW - 2 * rim, rim);
}

// A sunken well for lists, fields and framed pictures: a dark rim round a
// plain ground, with a thin shadow on its upper and left inside edges, all
// within a border narrow enough that a first line of text (8 pixels in, at
// design size) stands on the plain ground.
void DrawWell(Graphics& g, const Cell& c)
{
    const Color fill(30, 46, 90, 240);
    const int border = std::max(1, std::min(c.mW, c.mH) / 32);
    g.SetColor(Shade(fill, -70));
    g.FillRect(c.mX, c.mY, c.mW, c.mH);
    g.SetColor(Shade(fill, -35));
    g.FillRect(c.mX + border, c.mY + border, c.mW - 2 * border, c.mH - 2 * border);
    g.SetColor(fill);
    g.FillRect(c.mX + 2 * border, c.mY + 2 * border, c.mW - 3 * border, c.mH - 3 * border);
}

// A slider's track: a dark groove with a pale rim across the middle of the
// picture, clear above and below, so that it shows on the dialog's own
// ground and the thumb (as high as the slider) rides on it.
void DrawTrack(Graphics& g, const Cell& c)
{
    const int height = std::max(3, c.mH / 4);
    const int rim = std::max(1, c.mH / 24);
    const int top = c.mY + (c.mH - height) / 2;
    const int radius = height / 2;
    auto rounded = [&](int inset, const Color& colour)
    {
        g.SetColor(colour);
        const int h = height - 2 * inset;
        const int r = std::max(0, radius - inset);
        g.FillRect(c.mX + inset + r, top + inset, c.mW - 2 * (inset + r), h);
        FillCircle(g, c.mX + inset + r, top + inset + h / 2.0, h / 2.0);
        FillCircle(g, c.mX + c.mW - inset - r, top + inset + h / 2.0, h / 2.0);
    };
    rounded(0, Color(150, 190, 240));
    rounded(rim, Color(12, 20, 44));
}

void DrawBar(Graphics& g, const Cell& c)
{
    const Color base = MaterialColor(c);
    for (int y = 0; y < c.mH; ++y)
    {
        g.SetColor(Shade(base, 60 - 120 * y / std::max(1, c.mH)));
        g.FillRect(c.mX, c.mY + y, c.mW, 1);
    }
}

// The hint arrows (tutorial dialogs and speech bubbles) in their four
// directions: quarter turns clockwise from the upward arrow, or -1 for
// any other arrow picture.
int HintArrowTurns(const std::string& name)
{
    static const char* const kNames[] = {"arrow_up", "arrow_right", "arrow_down", "arrow_left"};
    for (int turns = 0; turns < 4; ++turns)
        if (name == kNames[turns])
            return turns;
    return -1;
}

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0.0 ? std::max(0.0, std::min(1.0, ((x - ax) * dx + (y - ay) * dy) / len2)) : 0.0;
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// How far (x, y) lies outside the upward hint arrow (0 inside), in the
// 32 x 32 units of the design-size picture: a head from the tip at the top
// down to a base 17 units down, and a shaft to 2 units above the bottom.
double HintArrowOutside(double x, double y)
{
    static const double kShape[7][2] = {{16, 2}, {29, 17}, {21, 17}, {21, 30}, {11, 30}, {11, 17}, {3, 17}};
    bool inside = false;
    double nearest = 1e9;
    for (int i = 0, j = 6; i < 7; j = i++)
    {
        const double ax = kShape[j][0], ay = kShape[j][1], bx = kShape[i][0], by = kShape[i][1];
        if ((by > y) != (ay > y) && x < ax + (y - ay) * (bx - ax) / (by - ay))
            inside = !inside;
        nearest = std::min(nearest, SegmentDistance(x, y, ax, ay, bx, by));
    }
    return inside ? 0.0 : nearest;
}

// Every direction of the hint arrow is the one upward art turned by
// quarter turns, pixel for pixel, in one colour: a gold body in a dark rim
// that reads on the dialogs, the bubbles and every scenery. Each pixel of
// a turned picture takes the upward picture's pixel it came from, so the
// four pictures are exact turns of each other (the speech bubble turns the
// upward picture itself for its side arrows).
void DrawHintArrow(Graphics& g, const Cell& c, int turns)
{
    const Color body(255, 206, 60), rim(44, 30, 10);
    const double rimWidth = 2.2;
    const int n = 4; // samples per side of a pixel
    for (int py = 0; py < c.mH; ++py)
        for (int px = 0; px < c.mW; ++px)
        {
            // The upward picture's pixel that turns onto (px, py); the
            // pictures are square, so a turn keeps their size.
            int ux = px, uy = py;
            for (int t = 0; t < turns; ++t)
            {
                const int nx = uy, ny = c.mW - 1 - ux;
                ux = nx;
                uy = ny;
            }
            int inBody = 0, inRim = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                {
                    const double x = (ux + (sx + 0.5) / n) * 32.0 / c.mW;
                    const double y = (uy + (sy + 0.5) / n) * 32.0 / c.mH;
                    const double d = HintArrowOutside(x, y);
                    inBody += d <= 0.0;
                    inRim += d <= rimWidth;
                }
            if (inRim == 0)
                continue;
            const double k = double(inBody) / inRim;
            g.SetColor(Color(int(std::lround(rim.mRed + (body.mRed - rim.mRed) * k)),
                             int(std::lround(rim.mGreen + (body.mGreen - rim.mGreen) * k)),
                             int(std::lround(rim.mBlue + (body.mBlue - rim.mBlue) * k)),
                             255 * inRim / (n * n)));
            g.FillRect(c.mX + px, c.mY + py, 1, 1);
        }
}

// An arrow pointing the way its name says (right when it says nothing);
// later cells of a strip are lighter.
void DrawArrow(Graphics& g, const Cell& c)
{
    const int turns = HintArrowTurns(*c.mName);
    if (turns >= 0)
    {
        DrawHintArrow(g, c, turns);
        return;
    }
    // The story's pointers continue the speech bubble in its colour; the
    // dialog skin's arrows (drop-down, scroll and page buttons) share the
    // skin's title blue, light on its dark grounds.
    const Color own = c.Has("story") ? Color(18, 36, 70, 240)
                      : c.Has("ui_") ? Color(41, 187, 247)
                                     : MaterialColor(c);
    const Color base = Shade(own, c.mIndex * 30);
    double angle = 0.0;
    if (c.Has("left"))
        angle = kPi;
    else if (c.Has("up") || c.Has("speechpoint"))
        angle = c.Has("speechpoint") ? kPi / 2 : -kPi / 2;
    else if (c.Has("down"))
        angle = kPi / 2;
    const double cx = c.mX + c.mW / 2.0, cy = c.mY + c.mH / 2.0;
    const double rx = c.mW / 2.0 - 1.0, ry = c.mH / 2.0 - 1.0;
    const double tip[3][2] = {{1.0, 0.0}, {-1.0, -0.8}, {-1.0, 0.8}};
    std::vector<Point> corners;
    for (const auto& p : tip)
    {
        const double x = p[0] * std::cos(angle) - p[1] * std::sin(angle);
        const double y = p[0] * std::sin(angle) + p[1] * std::cos(angle);
        corners.emplace_back(int(std::lround(cx + x * rx)), int(std::lround(cy + y * ry)));
    }
    g.SetColor(base);
    FillPolygon(g, corners);
}

void DrawIcon(Graphics& g, const Cell& c)
{
    DrawIconPicture(g, c.mX, c.mY, c.mW, c.mH, c.mIndex, c.mCount, *c.mName);
}

// The loading bar's frame: a dark rounded plate with a recessed well where
// the fill is drawn; the loading screen draws the fill 16 pixels right of
// the frame's left edge and 17 below its top (design pixels), so the well
// lies round that place at any scale.
void DrawLoadBarFrame(Graphics& g, const Cell& c)
{
    const double k = c.mH / 44.0;
    g.SetColor(Color(11, 43, 82));
    g.FillRect(c.mX + 1, c.mY, c.mW - 2, c.mH);
    g.FillRect(c.mX, c.mY + 1, c.mW, c.mH - 2);
    g.SetColor(Color(41, 120, 190));
    g.FillRect(c.mX + 2, c.mY + 2, c.mW - 4, std::max(1, int(3 * k)));
    const int wx = c.mX + int(std::lround(12 * k)), wy = c.mY + int(std::lround(13 * k));
    const int ww = c.mW - 2 * int(std::lround(12 * k)), wh = int(std::lround(22 * k));
    g.SetColor(Color(120, 190, 240));
    g.FillRect(wx - 1, wy - 1, ww + 2, wh + 2);
    g.SetColor(Color(4, 14, 30));
    g.FillRect(wx, wy, ww, wh);
}

// The loading bar's fill: a bright cyan band, lighter at the top.
void DrawLoadBarFill(Graphics& g, const Cell& c)
{
    for (int y = 0; y < c.mH; ++y)
    {
        g.SetColor(Shade(Color(41, 187, 247), 70 - 110 * y / std::max(1, c.mH)));
        g.FillRect(c.mX, c.mY + y, c.mW, 1);
    }
}

// Distance from (x, y) to a capsule centred in the cell: a segment of half
// length hl along x, widened by the radius r.
double CapsuleDistance(double x, double y, double hl, double r)
{
    const double dx = std::max(0.0, std::fabs(x) - hl);
    return std::hypot(dx, y) - r;
}

// The tutorial's target marker: a glowing outline of the paddle where the
// player should turn it (the paddle of the lessons is 264 x 26 on screen,
// so the outline leaves a clear middle that size and glows round it), or,
// for the arrow, a glowing arrow in the upper half of a taller picture: the
// code hangs the picture 6 pixels above the paddle's centre, so the arrow
// clears the hub and the marker's own glow.
void DrawMarkerOutline(Graphics& g, const Cell& c)
{
    const double sx = c.mW / 288.0, sy = c.mH / 48.0;
    auto glow = [&g, &c](int px, int py, double d)
    {
        // d: distance outside the shape's edge, in design pixels
        const double a = d < 0 ? 0.0 : d < 2.5 ? 1.0 : std::max(0.0, 1.0 - (d - 2.5) / 6.0);
        if (a <= 0.0)
            return;
        const bool core = d < 2.5;
        g.SetColor(core ? Color(255, 250, 200, 255) : Color(255, 220, 90, int(200 * a * a)));
        g.FillRect(c.mX + px, c.mY + py, 1, 1);
    };
    if (c.Has("arrow"))
    {
        const double ax = c.mW / 40.0, ay = c.mH / 64.0;
        for (int py = 0; py < c.mH / 2; ++py)
            for (int px = 0; px < c.mW; ++px)
            {
                const double x = (px + 0.5) / ax - 20.0, y = (py + 0.5) / ay; // design units, y from the top
                // Head: a triangle from the tip (0, 4) to the base at y 18,
                // half width 14; shaft 8 wide down to y 30.
                const double inHead = y >= 4 && y <= 18 && std::fabs(x) <= (y - 4) * 14.0 / 14.0;
                const double inShaft = y > 18 && y <= 30 && std::fabs(x) <= 4;
                const double dHead = std::max({4 - y, y - 18, std::fabs(x) - (y - 4)});
                const double dShaft = std::max({18 - y, y - 30, std::fabs(x) - 4});
                const double d = std::min(dHead, dShaft);
                if (inHead || inShaft)
                    glow(px, py, 0.0);
                else
                    glow(px, py, d + 2.5);
            }
        return;
    }
    for (int py = 0; py < c.mH; ++py)
        for (int px = 0; px < c.mW; ++px)
        {
            const double x = (px + 0.5) / sx - 144.0, y = (py + 0.5) / sy - 24.0;
            const double d = CapsuleDistance(x, y, 119.0, 15.0);
            if (d >= -2.5)
                glow(px, py, d + 2.5);
        }
}

// A town on the world map, seen from above the horizon: a row of houses
// with roofs and lit windows round a tower, on a transparent ground so the
// map shows round it; the stage's number moves the houses, a faded town is
// grey and a taken one purple with goo on its roofs.
void DrawCity(Graphics& g, const Cell& c)
{
    uint32_t seed = 2166136261u;
    for (char ch : *c.mName)
        seed = (seed ^ uint8_t(ch)) * 16777619u;
    auto next = [&seed](int range)
    {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(std::max(1, range)));
    };
    const bool infected = c.Has("infected"), faded = c.Has("faded");
    const Color wall = infected ? Color(120, 80, 140) : faded ? Color(150, 150, 150) : Color(225, 200, 160);
    const Color roof = infected ? Color(150, 60, 190) : faded ? Color(110, 110, 110) : NameColor(*c.mName);
    const int ground = c.mY + c.mH * 7 / 8;
    g.SetColor(infected ? Color(90, 40, 110, 200) : Color(70, 110, 50, 200));
    g.FillRect(c.mX + c.mW / 16, ground, c.mW * 7 / 8, std::max(1, c.mH / 10));
    // The tower first, so the houses stand in front of it.
    const int tw = std::max(2, c.mW / 9), tx = c.mX + c.mW / 2 - tw / 2 + next(c.mW / 5) - c.mW / 10;
    const int th = c.mH * 3 / 5;
    g.SetColor(Shade(wall, -30));
    g.FillRect(tx, ground - th, tw, th);
    g.SetColor(Shade(roof, -20));
    std::vector<Point> spire = {Point(tx - 1, ground - th), Point(tx + tw / 2, ground - th - c.mH / 6),
                                Point(tx + tw + 1, ground - th)};
    FillPolygon(g, spire);
    int x = c.mX + c.mW / 12;
    while (x < c.mX + c.mW * 10 / 12)
    {
        const int w = c.mW / 7 + next(c.mW / 10);
        const int h = c.mH / 4 + next(c.mH / 5);
        const int right = std::min(x + w, c.mX + c.mW * 11 / 12);
        if (right - x < 3)
            break;
        g.SetColor(wall);
        g.FillRect(x, ground - h, right - x, h);
        g.SetColor(roof);
        std::vector<Point> top = {Point(x - 1, ground - h), Point((x + right) / 2, ground - h - c.mH / 8),
                                  Point(right + 1, ground - h)};
        FillPolygon(g, top);
        g.SetColor(infected ? Color(120, 230, 90) : faded ? Color(90, 90, 90) : Color(255, 230, 120));
        const int win = std::max(1, c.mW / 40);
        for (int wy = ground - h + h / 4; wy + win < ground - 1; wy += win * 3)
            for (int wx = x + win; wx + win < right; wx += win * 3)
                g.FillRect(wx, wy, win, win);
        x = right + std::max(1, c.mW / 50);
    }
}

// A dialog's corner ornament: a gold bracket along the two outer edges of
// its corner (the name says which), open towards the dialog's middle, so
// that it frames the corner without covering a title or a button.
void DrawCorner(Graphics& g, const Cell& c)
{
    const bool east = c.Has("_ne") || c.Has("_se"), south = c.Has("_sw") || c.Has("_se");
    const int t = std::max(2, c.mW / 10);
    const int x0 = east ? c.mX + c.mW - t : c.mX, y0 = south ? c.mY + c.mH - t : c.mY;
    for (int pass = 0; pass < 2; ++pass)
    {
        const int grow = pass == 0 ? 1 : 0;
        g.SetColor(pass == 0 ? Color(60, 40, 10, 220) : Color(240, 200, 90));
        g.FillRect(c.mX, y0 - grow, c.mW, t + 2 * grow);
        g.FillRect(x0 - grow, c.mY, t + 2 * grow, c.mH);
    }
    g.SetColor(Color(255, 240, 170));
    FillCircle(g, east ? c.mX + c.mW - t * 1.5 : c.mX + t * 1.5,
               south ? c.mY + c.mH - t * 1.5 : c.mY + t * 1.5, t * 0.9);
}

// A hover glow round a button: a warm rim that fades towards a clear
// middle, so that it can be stretched round a picture and added to it.
void DrawGlow(Graphics& g, const Cell& c)
{
    const int band = std::max(2, std::min(c.mW, c.mH) / 4);
    for (int y = 0; y < c.mH; ++y)
        for (int x = 0; x < c.mW; ++x)
        {
            const int edge = std::min(std::min(x, c.mW - 1 - x), std::min(y, c.mH - 1 - y));
            if (edge >= band)
                continue;
            const double t = 1.0 - double(edge) / band;
            g.SetColor(Color(255, 236, 160, int(std::lround(255 * t * t))));
            g.FillRect(c.mX + x, c.mY + y, 1, 1);
        }
}

void DrawMedal(Graphics& g, const Cell& c)
{
    const Color base = MaterialColor(c);
    const double cx = c.mX + c.mW / 2.0, cy = c.mY + c.mH / 2.0;
    const double r = std::min(c.mW, c.mH) / 2.0 - 1.0;
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i)
    {
        const double a = -kPi / 2 + i * kPi / 5;
        const double rr = (i % 2 == 0) ? r : r * 0.5;
        star.emplace_back(int(std::lround(cx + std::cos(a) * rr)), int(std::lround(cy + std::sin(a) * rr)));
    }
    g.SetColor(Shade(base, -40));
    FillCircle(g, cx, cy, std::max(0.5, r * 0.6));
    g.SetColor(base);
    g.PolyFill(star.data(), int(star.size()), false);
}

// The award's splat: a soft burst of overlapping rays and blobs behind the
// medal, light on the dimmed level.
void DrawSplat(Graphics& g, const Cell& c)
{
    const double cx = c.mX + c.mW / 2.0, cy = c.mY + c.mH / 2.0;
    const double rx = c.mW / 2.0 - 2.0, ry = c.mH / 2.0 - 2.0;
    std::vector<Point> burst;
    for (int i = 0; i < 48; ++i)
    {
        const double a = i * 2.0 * kPi / 48.0;
        const double k = (i % 2 == 0) ? 1.0 : 0.78 + 0.08 * std::sin(i * 1.7);
        burst.emplace_back(int(std::lround(cx + std::cos(a) * rx * k)),
                           int(std::lround(cy + std::sin(a) * ry * k)));
    }
    g.SetColor(Color(255, 214, 90, 120));
    g.PolyFill(burst.data(), int(burst.size()), false);
    for (int ring = 1; ring <= 4; ++ring)
    {
        const double k = 1.0 - ring * 0.17;
        std::vector<Point> inner;
        for (const Point& p : burst)
            inner.emplace_back(int(std::lround(cx + (p.mX - cx) * k)),
                               int(std::lround(cy + (p.mY - cy) * k)));
        g.SetColor(Color(255, 230 + ring * 5, 140 + ring * 25, 110 + ring * 25));
        g.PolyFill(inner.data(), int(inner.size()), false);
    }
}

// A city's marker on a stage map: a shaded ball in a dark rim that reads
// on any land, its colour by the city's result (gold, silver, bronze for a
// boss, blue when done, the blight's purple while open; a boss's deep red);
// the second cell is the lit look under the pointer, brighter in a white
// rim. A perfect result carries a white star, a boss a dark crown. The
// highlight of the selected city is a glowing ring of the same colour
// around the marker, drawn under it.
Color PipColor(const Cell& c)
{
    if (c.Has("gold") || c.Has("silver") || c.Has("bronze"))
        return MaterialColor(c);
    if (c.Has("perfect"))
        return Color(255, 200, 60);
    if (c.Has("complete"))
        return Color(90, 150, 240);
    if (c.Has("boss"))
        return Color(200, 40, 60);
    return Color(160, 70, 200); // the blight: open or locked
}

void DrawPip(Graphics& g, const Cell& c)
{
    const double cx = c.mX + c.mW / 2.0, cy = c.mY + c.mH / 2.0;
    const Color base = PipColor(c);
    if (c.Has("highlight"))
    {
        // A ring from the marker's edge outwards, brightest just outside it.
        const double inner = std::min(c.mW, c.mH) * 14.0 / 44.0, outer = std::min(c.mW, c.mH) / 2.0 - 0.5;
        const int steps = 8;
        for (int i = steps; i >= 1; --i)
        {
            const double t = double(i) / steps;
            g.SetColor(Shade(base, 70, int(std::lround(255 * (1.0 - t) * (1.0 - t) + 40))));
            FillCircle(g, cx, cy, inner + (outer - inner) * t);
        }
        return;
    }
    const bool lit = c.mIndex == 1;
    const double r = std::min(c.mW, c.mH) / 2.0 - 0.5;
    const double rim = std::max(1.0, r / 7.0);
    g.SetColor(lit ? Color(255, 255, 255) : Color(24, 18, 36));
    FillCircle(g, cx, cy, r);
    DrawSphere(g, cx, cy, r - rim, lit ? Shade(base, 50) : base);
    if (c.Has("perfect"))
    {
        std::vector<Point> star;
        for (int i = 0; i < 10; ++i)
        {
            const double a = -kPi / 2 + i * kPi / 5;
            const double rr = (i % 2 == 0 ? 0.55 : 0.25) * r;
            star.emplace_back(int(std::lround(cx + std::cos(a) * rr)),
                              int(std::lround(cy + std::sin(a) * rr)));
        }
        g.SetColor(Color(255, 255, 255));
        g.PolyFill(star.data(), int(star.size()), true);
    }
    else if (c.Has("boss"))
    {
        const double w = r * 0.5, h = r * 0.35, y = cy + r * 0.2;
        const std::vector<Point> crown = {Point(int(std::lround(cx - w)), int(std::lround(y))),
                                          Point(int(std::lround(cx - w)), int(std::lround(y - h))),
                                          Point(int(std::lround(cx - w / 2)), int(std::lround(y - h / 2))),
                                          Point(int(std::lround(cx)), int(std::lround(y - h * 1.3))),
                                          Point(int(std::lround(cx + w / 2)), int(std::lround(y - h / 2))),
                                          Point(int(std::lround(cx + w)), int(std::lround(y - h))),
                                          Point(int(std::lround(cx + w)), int(std::lround(y)))};
        g.SetColor(Color(30, 20, 30, 220));
        g.PolyFill(crown.data(), int(crown.size()), true);
    }
}

// A button's glyph, white on a dark rim: two chevrons (continue), a
// circling arrow (replay the level) or a play mark on a screen (watch the
// replay). The rim of every part is drawn before any white, so the parts
// join without seams.
void DrawGlyph(Graphics& g, const Cell& c)
{
    const double cx = c.mX + c.mW / 2.0, cy = c.mY + c.mH / 2.0;
    const double r = std::min(c.mW, c.mH) / 2.0 - 2.0;
    std::vector<std::vector<Point>> parts;
    auto pt = [](double x, double y) { return Point(int(std::lround(x)), int(std::lround(y))); };
    if (c.Has("continue"))
    {
        for (double off : {-r * 0.95, r * 0.05})
            parts.push_back({pt(cx + off, cy - r), pt(cx + off + r * 0.4, cy - r), pt(cx + off + r * 1.0, cy),
                             pt(cx + off + r * 0.4, cy + r), pt(cx + off, cy + r),
                             pt(cx + off + r * 0.6, cy)});
    }
    else if (c.Has("replaylevel"))
    {
        // A ring open at the top right, with its arrow head there.
        const int steps = 40;
        for (int i = 0; i < steps; ++i)
        {
            const double a0 = -0.6 + i * (4.6 / steps), a1 = a0 + 4.6 / steps + 0.02;
            parts.push_back({pt(cx + std::cos(a0) * r, cy - std::sin(a0) * r),
                             pt(cx + std::cos(a1) * r, cy - std::sin(a1) * r),
                             pt(cx + std::cos(a1) * r * 0.62, cy - std::sin(a1) * r * 0.62),
                             pt(cx + std::cos(a0) * r * 0.62, cy - std::sin(a0) * r * 0.62)});
        }
        const double a = -0.6;
        const double hx = cx + std::cos(a) * r * 0.81, hy = cy - std::sin(a) * r * 0.81;
        parts.push_back(
            {pt(hx - r * 0.5, hy - r * 0.05), pt(hx + r * 0.5, hy - r * 0.05), pt(hx, hy + r * 0.55)});
    }
    else
    {
        // Watch: a screen with a play mark.
        const double w = r * 1.6, h = r;
        const double t = std::max(2.0, r * 0.22);
        parts.push_back(
            {pt(cx - w, cy - h), pt(cx + w, cy - h), pt(cx + w, cy - h + t), pt(cx - w, cy - h + t)});
        parts.push_back(
            {pt(cx - w, cy + h - t), pt(cx + w, cy + h - t), pt(cx + w, cy + h), pt(cx - w, cy + h)});
        parts.push_back(
            {pt(cx - w, cy - h), pt(cx - w + t, cy - h), pt(cx - w + t, cy + h), pt(cx - w, cy + h)});
        parts.push_back(
            {pt(cx + w - t, cy - h), pt(cx + w, cy - h), pt(cx + w, cy + h), pt(cx + w - t, cy + h)});
        parts.push_back(
            {pt(cx - r * 0.4, cy - r * 0.5), pt(cx + r * 0.6, cy), pt(cx - r * 0.4, cy + r * 0.5)});
    }
    g.SetColor(Color(30, 40, 60));
    for (const auto& part : parts)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
            {
                std::vector<Point> moved;
                for (const Point& p : part)
                    moved.emplace_back(p.mX + dx, p.mY + dy);
                g.PolyFill(moved.data(), int(moved.size()), false);
            }
    g.SetColor(Color(255, 255, 255));
    for (const auto& part : parts)
        g.PolyFill(part.data(), int(part.size()), false);
}

// A backdrop: a vertical gradient with a scatter of lights.
void DrawTile(Graphics& g, const Cell& c)
{
    const Color top = Shade(MaterialColor(c), -50);
    for (int y = 0; y < c.mH; y += 2)
    {
        g.SetColor(Shade(top, 60 * y / std::max(1, c.mH)));
        g.FillRect(c.mX, c.mY + y, c.mW, std::min(2, c.mH - y));
    }
    uint32_t seed = uint32_t(c.mW * 31 + c.mH);
    const int count = c.mW * c.mH / 900;
    for (int i = 0; i < count; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const int x = c.mX + int((seed >> 8) % uint32_t(c.mW));
        seed = seed * 1103515245u + 12345u;
        const int y = c.mY + int((seed >> 8) % uint32_t(c.mH));
        g.SetColor(Color(255, 255, 255, 60 + int((seed >> 20) % 150)));
        g.FillRect(x, y, 1, 1);
    }
}

void DrawLogo(Graphics& g, const Cell& c)
{
    DrawPanel(g, c);
    const double r = std::min(c.mW, c.mH) / 4.0;
    DrawSphere(g, c.mX + c.mW / 2.0, c.mY + c.mH / 2.0, r, Color(90, 150, 255));
}

// A story panel: a sky shading down to a ground line, hills, a sun and a
// row of orbs; the colours follow the chapter (the name without its panel
// number) and the panel number moves the sun, so the panels of a chapter
// match and differ. The orbs glow blue, except on the opening's panels from
// the night the gloom came (intro_3 on), where the text has them grey.
void DrawScene(Graphics& g, const Cell& c)
{
    const std::string& name = *c.mName;
    const std::string chapter = name.substr(0, name.rfind('_'));
    const Color sky = NameColor(chapter);
    const Color ground = Shade(NameColor(chapter + "ground"), -40);
    const int horizon = c.mY + c.mH * 2 / 3;
    for (int y = c.mY; y < horizon; y += 2)
    {
        g.SetColor(Shade(sky, -60 + 90 * (y - c.mY) / std::max(1, horizon - c.mY)));
        g.FillRect(c.mX, y, c.mW, 2);
    }
    uint32_t seed = 2166136261u;
    for (char ch : name)
        seed = (seed ^ uint8_t(ch)) * 16777619u;
    const double sunX = c.mX + c.mW * (0.15 + 0.7 * double(seed % 100) / 100.0);
    g.SetColor(Color(255, 235, 150, 220));
    FillCircle(g, sunX, c.mY + c.mH * 0.2, c.mH * 0.08);
    g.SetColor(ground);
    g.FillRect(c.mX, horizon, c.mW, c.mY + c.mH - horizon);
    for (int i = 0; i < 3; ++i)
    {
        g.SetColor(Shade(ground, 20 + 15 * i));
        FillCircle(g, c.mX + c.mW * (0.2 + 0.3 * i), horizon + c.mH * 0.1, c.mW * (0.12 + 0.02 * i));
    }
    const double r = c.mH * 0.05;
    const bool gloom = chapter == "story/intro" && name >= "story/intro_3";
    for (int i = 0; i < 5; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const Color orb = gloom ? Color(150, 150, 150) : Color(90, 150, 255);
        DrawSphere(g, c.mX + c.mW * (0.1 + 0.2 * i),
                   horizon + c.mH * 0.12 + double((seed >> 8) % 20) * r / 10.0, r, orb);
    }
}

// A story overlay on a transparent ground: a boss (a large shaded sphere
// with a frown) or, for lights, soft yellow glows.
void DrawFigure(Graphics& g, const Cell& c)
{
    if (c.Has("lights"))
    {
        for (int i = 0; i < 4; ++i)
        {
            const double cx = c.mX + c.mW * (0.15 + 0.23 * i);
            for (int k = 0; k < 4; ++k)
            {
                g.SetColor(Color(255, 240, 150, 40 + 50 * k));
                FillCircle(g, cx, c.mY + c.mH * 0.4, c.mH * (0.2 - 0.04 * k));
            }
        }
        return;
    }
    const double r = std::min(c.mW, c.mH) * 0.45;
    const double cx = c.mX + c.mW / 2.0;
    const double cy = c.mY + c.mH - r - 1.0;
    DrawSphere(g, cx, cy, r, Shade(NameColor(*c.mName), -30));
    for (int side = -1; side <= 1; side += 2)
    {
        g.SetColor(Color(255, 255, 255));
        FillCircle(g, cx + side * r * 0.35, cy - r * 0.2, r * 0.16);
        g.SetColor(Color(150, 0, 0));
        FillCircle(g, cx + side * r * 0.32, cy - r * 0.17, r * 0.07);
        g.SetColor(Color(20, 20, 20));
        g.DrawLine(int(cx + side * r * 0.55), int(cy - r * 0.45), int(cx + side * r * 0.15),
                   int(cy - r * 0.32));
    }
    g.SetColor(Color(30, 10, 10));
    g.FillRect(int(cx - r * 0.3), int(cy + r * 0.35), std::max(1, int(r * 0.6)), std::max(1, int(r * 0.06)));
}

// The story screen's frame: a tile with a clear window where the panel
// picture shows through (768 x 484 at (128, 92) on the 1024 x 768 screen).
void DrawFrame(Graphics& g, const Cell& c)
{
    const int wx = c.mW * 128 / 1024;
    const int wy = c.mH * 92 / 768;
    const int ww = c.mW * 768 / 1024;
    const int wh = c.mH * 484 / 768;
    const Cell parts[4] = {{c.mX, c.mY, c.mW, wy, c.mIndex, c.mCount, c.mName},
                           {c.mX, c.mY + wy + wh, c.mW, c.mH - wy - wh, c.mIndex, c.mCount, c.mName},
                           {c.mX, c.mY + wy, wx, wh, c.mIndex, c.mCount, c.mName},
                           {c.mX + wx + ww, c.mY + wy, c.mW - wx - ww, wh, c.mIndex, c.mCount, c.mName}};
    for (const Cell& part : parts)
    {
        if (part.mW < 1 || part.mH < 1)
            continue;
        g.SetClipRect(part.mX, part.mY, part.mW, part.mH);
        DrawTile(g, part);
    }
    g.SetClipRect(c.mX, c.mY, c.mW, c.mH);
    g.SetColor(Color(230, 200, 120));
    g.DrawRect(c.mX + wx - 2, c.mY + wy - 2, ww + 3, wh + 3);
}

void DrawCell(Graphics& g, const std::string& style, const Cell& c)
{
    if (style == "ball")
        DrawBall(g, c);
    else if (style == "face")
        DrawFace(g, c);
    else if (style == "hat")
        DrawHat(g, c);
    else if (style == "block")
        DrawBlock(g, c);
    else if (style == "shell")
        DrawShell(g, c);
    else if (style == "deco")
        DrawDecoration(g, c);
    else if (style == "beam")
        DrawBeam(g, c);
    else if (style == "emitter")
        DrawEmitter(g, c);
    else if (style == "paddle")
        DrawPaddle(g, c);
    else if (style == "panel")
        DrawPanel(g, c);
    else if (style == "meterback")
        DrawMeterBack(g, c);
    else if (style == "pagetab")
        DrawPageTab(g, c);
    else if (style == "bar")
        DrawBar(g, c);
    else if (style == "arrow")
        DrawArrow(g, c);
    else if (style == "medal")
        DrawMedal(g, c);
    else if (style == "glow")
        DrawGlow(g, c);
    else if (style == "tile")
        DrawTile(g, c);
    else if (style == "menu")
        DrawMenuBackdrop(g, c.mX, c.mY, c.mW, c.mH);
    else if (style == "map")
    {
        // Each stage's own land, from the number in its name.
        const size_t digits = c.mName->find_first_of("0123456789");
        const unsigned stage =
            digits == std::string::npos ? 0u : unsigned(std::atoi(c.mName->c_str() + digits));
        DrawMapBackdrop(g, c.mX, c.mY, c.mW, c.mH, c.Has("world"), stage, c.Has("infected"));
    }
    else if (style == "relax")
        DrawRelaxBackdrop(g, c.mX, c.mY, c.mW, c.mH);
    else if (style == "splat")
        DrawSplat(g, c);
    else if (style == "glyph")
        DrawGlyph(g, c);
    else if (style == "pip")
        DrawPip(g, c);
    else if (style == "keycap")
        DrawKeycap(g, c);
    else if (style == "logo")
        DrawLogo(g, c);
    else if (style == "scene")
        DrawScene(g, c);
    else if (style == "figure")
        DrawFigure(g, c);
    else if (style == "frame")
        DrawFrame(g, c);
    else if (style == "loadbar")
        DrawLoadBarFrame(g, c);
    else if (style == "loadfill")
        DrawLoadBarFill(g, c);
    else if (style == "outline")
        DrawMarkerOutline(g, c);
    else if (style == "city")
        DrawCity(g, c);
    else if (style == "corner")
        DrawCorner(g, c);
    else if (style == "well")
        DrawWell(g, c);
    else if (style == "track")
        DrawTrack(g, c);
    else if (style == "toggle")
        DrawToggle(g, c.mX, c.mY, c.mW, c.mH, c.mIndex, c.Has("radio"));
    else if (style == "empty")
        return;
    else if (style == "trophy")
        DrawTrophyPart(g, c.mX, c.mY, c.mW, c.mH, *c.mName);
    else if (style == "mentor")
        DrawMentor(g, c.mX, c.mY, c.mW, c.mH, c.Has("alt"));
    else
        DrawIcon(g, c);
}

}

bool ReadArtTable(const std::string& path, std::vector<ArtEntry>& entries, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        ArtEntry e;
        if (!(fields >> e.mName))
            continue;
        if (!(fields >> e.mCellWidth >> e.mCellHeight >> e.mCols >> e.mRows >> e.mStyle) ||
            e.mCellWidth < 1 || e.mCellHeight < 1 || e.mCols < 1 || e.mRows < 1 ||
            e.mCellWidth * e.mCols > 4096 || e.mCellHeight * e.mRows > 4096)
        {
            error = path + ":" + std::to_string(number) + ": malformed entry '" + e.mName + "'";
            return false;
        }
        entries.push_back(e);
    }
    return true;
}

int ScaledCellSize(int size, double scale)
{
    if (size <= 1)
        return 1;
    return std::max(1, int(std::lround(size * scale)));
}

namespace
{

// Round shapes drawn straight into small cells come out as polygons (an
// orb's pupils as pentagons); these styles are drawn at kSmoothFactor times
// the size and averaged down, which keeps their edges round and soft in
// software drawing as well as under OpenGL's filtering.
const int kSmoothFactor = 4;

bool DrawsSmooth(const ArtEntry& entry, int width, int height)
{
    static const char* const kStyles[] = {"face", "ball",   "shell",  "icon", "medal", "toggle",
                                          "hat",  "corner", "mentor", "pip",  "glyph", "track"};
    bool round = false;
    for (const char* style : kStyles)
        round = round || entry.mStyle == style;
    return round && int64_t(width) * height * kSmoothFactor * kSmoothFactor <= 8 * 1024 * 1024;
}

void DrawCells(const ArtEntry& entry, int cw, int ch, MemoryImage& image)
{
    image.Create(cw * entry.mCols, ch * entry.mRows);
    image.GetBits(); // transparent to start with
    Graphics g(&image);
    for (int row = 0; row < entry.mRows; ++row)
    {
        for (int col = 0; col < entry.mCols; ++col)
        {
            Cell c{col * cw,    row * ch, cw, ch, row * entry.mCols + col, entry.mRows * entry.mCols,
                   &entry.mName};
            g.SetClipRect(c.mX, c.mY, c.mW, c.mH);
            DrawCell(g, entry.mStyle, c);
        }
    }
}

// Each pixel of the small picture is the mean of its factor x factor block,
// weighted by alpha so that clear pixels lend no colour to an edge.
void AverageDown(MemoryImage& big, int factor, MemoryImage& image)
{
    const int w = big.mWidth / factor, h = big.mHeight / factor;
    image.Create(w, h);
    uint32_t* out = image.GetBits();
    const uint32_t* in = big.GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                {
                    const uint32_t p = in[(y * factor + dy) * big.mWidth + x * factor + dx];
                    const uint32_t pa = p >> 24;
                    a += pa;
                    r += ((p >> 16) & 0xFF) * pa;
                    g += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                }
            const uint32_t n = uint32_t(factor * factor);
            const uint32_t alpha = uint32_t((a + n / 2) / n);
            uint32_t pixel = 0;
            if (a > 0)
                pixel = alpha << 24 | uint32_t((r + a / 2) / a) << 16 | uint32_t((g + a / 2) / a) << 8 |
                        uint32_t((b + a / 2) / a);
            out[y * w + x] = pixel;
        }
}

}

void DrawArtEntry(const ArtEntry& entry, double scale, MemoryImage& image)
{
    const int cw = ScaledCellSize(entry.mCellWidth, scale);
    const int ch = ScaledCellSize(entry.mCellHeight, scale);
    if (cw > 1 && ch > 1 && DrawsSmooth(entry, cw * entry.mCols, ch * entry.mRows))
    {
        MemoryImage big;
        DrawCells(entry, cw * kSmoothFactor, ch * kSmoothFactor, big);
        AverageDown(big, kSmoothFactor, image);
    }
    else
    {
        DrawCells(entry, cw, ch, image);
    }
    image.BitsChanged();
}

}
