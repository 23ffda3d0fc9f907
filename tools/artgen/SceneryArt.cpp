#include "SceneryArt.h"

#include "files/FileUtil.h"
#include "imagecodecs/ImageLibImage.h"
#include "imagecodecs/PNGCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Lark
{

namespace
{

// One colour stop of a palette ramp: index and 0xAARRGGBB.
struct Stop
{
    int mIndex;
    uint32_t mColor;
};

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        double ca = (a >> shift) & 0xFF;
        double cb = (b >> shift) & 0xFF;
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// 256 entries: stops joined by straight ramps, entries outside the stops
// take the nearest stop; entry 0 is always transparent.
std::vector<uint32_t> Ramp(std::initializer_list<Stop> stops)
{
    std::vector<Stop> s(stops);
    std::vector<uint32_t> palette(256, 0);
    for (int i = 1; i < 256; ++i)
    {
        if (i <= s.front().mIndex)
            palette[i] = s.front().mColor;
        else if (i >= s.back().mIndex)
            palette[i] = s.back().mColor;
        else
        {
            for (size_t k = 0; k + 1 < s.size(); ++k)
            {
                if (i >= s[k].mIndex && i <= s[k + 1].mIndex)
                {
                    double t = double(i - s[k].mIndex) / std::max(1, s[k + 1].mIndex - s[k].mIndex);
                    palette[i] = Mix(s[k].mColor, s[k + 1].mColor, t);
                    break;
                }
            }
        }
    }
    palette[0] = 0;
    return palette;
}

// A palettized picture painted in design coordinates: the painter answers
// the colour index at a design point (0 transparent); the picture is
// sampled at the pixel centres of its size at the scale.
using Painter = std::function<int(double x, double y)>;

struct Picture
{
    const char* mName;
    int mWidth;   // design pixels
    int mHeight;
    Painter mPaint;
    std::vector<uint32_t> mPalette;
};

bool WritePicture(const Picture& picture, double scale, const std::string& folder)
{
    const int w = std::max(1, int(std::lround(picture.mWidth * scale)));
    const int h = std::max(1, int(std::lround(picture.mHeight * scale)));
    ImageLib::Image image(w, h, true);
    for (int py = 0; py < h; ++py)
    {
        for (int px = 0; px < w; ++px)
        {
            double x = (px + 0.5) * picture.mWidth / w;
            double y = (py + 0.5) * picture.mHeight / h;
            image.mColorIndices[py * w + px] = uint8_t(std::clamp(picture.mPaint(x, y), 0, 255));
        }
    }
    std::copy(picture.mPalette.begin(), picture.mPalette.end(), image.mPalette);
    const std::string path = folder + "/" + picture.mName + ".png";
    if (!ImageLib::WritePNGImage(path, &image))
    {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// A 1 x 1 picture that only carries a palette (index 1 painted).
bool WritePalettePicture(const char* name, const std::vector<uint32_t>& palette, const std::string& folder)
{
    Picture picture{name, 1, 1, [](double, double) { return 1; }, palette};
    return WritePicture(picture, 1.0, folder);
}

int Shade(double t, int low, int high)
{
    t = std::clamp(t, 0.0, 1.0);
    return low + int(std::lround((high - low) * t));
}

// -- the pictures -----------------------------------------------------------
// Index ranges shared by the palettes below: 1..127 the body of a shape,
// dark to light; 128..199 a second material (roofs, trunks, curbs); 200..255
// lights (windows, snow, the sun's glow).

int PaintSky(double, double y)
{
    return 1 + int(254.0 * y / 768.0);
}

// A ridge line: heights in design pixels from the top of the picture.
double Ridge(double x, double base, double a1, double f1, double a2, double f2, double phase)
{
    return base + a1 * std::sin(x * f1 + phase) + a2 * std::sin(x * f2 + 2.0 * phase) +
           0.3 * a2 * std::sin(x * f2 * 3.1 + phase);
}

int PaintMountains(double x, double y)
{
    const double r = Ridge(x, 150.0, 70.0, 0.011, 35.0, 0.031, 0.7);
    if (y < r)
        return 0;
    // Faces that turn to the left catch the light.
    const double slope = Ridge(x + 1.0, 150.0, 70.0, 0.011, 35.0, 0.031, 0.7) - r;
    const double depth = (y - r) / 320.0;
    if (y - r < 14.0 && r < 130.0)
        return Shade(1.0 - (y - r) / 14.0, 215, 250);
    return Shade(0.75 - depth * 0.6 + (slope > 0 ? 0.2 : -0.1), 10, 120);
}

int PaintHills(double x, double y)
{
    const double r = Ridge(x, 90.0, 30.0, 0.008, 14.0, 0.023, 2.1);
    if (y < r)
        return 0;
    const double depth = (y - r) / 220.0;
    // Rows of fields: a faint stripe every 28 pixels.
    const bool stripe = int((y - r) / 28.0) % 2 == 1;
    return Shade(0.9 - depth * 0.7, 15, 120) + (stripe ? 6 : 0);
}

int PaintHouse(double x, double y)
{
    // 140 x 200: a roof over a two-storey body, four windows and a door.
    const double roofBottom = 70.0;
    if (y < roofBottom)
    {
        const double half = (y / roofBottom) * 70.0;
        if (std::fabs(x - 70.0) > half)
            return 0;
        return Shade(0.3 + 0.5 * (x / 140.0), 130, 170);
    }
    if (x < 8.0 || x > 132.0)
        return 0;
    const bool door = x > 58.0 && x < 82.0 && y > 150.0;
    if (door)
        return 140;
    for (int row = 0; row < 2; ++row)
    {
        for (int col = 0; col < 2; ++col)
        {
            double wx = col == 0 ? 22.0 : 88.0;
            double wy = row == 0 ? 85.0 : 130.0;
            if (x > wx && x < wx + 30.0 && y > wy && y < wy + 26.0)
                return (std::fabs(x - wx - 15.0) < 1.5 || std::fabs(y - wy - 13.0) < 1.5) ? 150 : 235;
        }
    }
    return Shade(0.5 + 0.4 * std::sin(y * 0.35) * 0.1 + 0.3 * (1.0 - x / 140.0), 50, 110);
}

int PaintTower(double x, double y)
{
    // 90 x 300: a flat-topped tower with a grid of windows and an antenna.
    if (y < 30.0)
        return std::fabs(x - 45.0) < 2.0 ? 135 : 0;
    if (y < 42.0)
        return x > 6.0 && x < 84.0 ? 160 : 0;
    if (x < 6.0 || x > 84.0)
        return 0;
    const double cx = std::fmod(x - 12.0, 18.0);
    const double cy = std::fmod(y - 52.0, 24.0);
    if (x > 12.0 && x < 80.0 && y > 52.0 && y < 285.0 && cx < 11.0 && cy < 14.0)
    {
        // Some windows stay dark even when the town is lit.
        const int n = int((x - 12.0) / 18.0) * 7 + int((y - 52.0) / 24.0);
        return (n * 37 % 5 == 0) ? 205 : 240;
    }
    return Shade(0.35 + 0.45 * (x / 90.0), 40, 115);
}

int PaintTree(double x, double y)
{
    // 90 x 150: a trunk under a crown of three overlapping circles.
    const double circles[3][3] = {{45.0, 45.0, 38.0}, {25.0, 75.0, 26.0}, {65.0, 75.0, 26.0}};
    for (const auto& c : circles)
    {
        const double d = std::hypot(x - c[0], y - c[1]);
        if (d < c[2])
            return Shade(0.95 - (y - c[1] + c[2]) / (2.0 * c[2]) * 0.6 - (d / c[2]) * 0.2, 20, 120);
    }
    if (std::fabs(x - 45.0) < 7.0 && y > 80.0)
        return Shade(0.5 + (x - 45.0) / 20.0, 130, 160);
    return 0;
}

int PaintCloud(double x, double y)
{
    // 240 x 100: puffs along a flat base.
    const double puffs[5][3] = {
        {50.0, 62.0, 34.0}, {95.0, 45.0, 42.0}, {145.0, 50.0, 40.0}, {190.0, 64.0, 32.0}, {120.0, 72.0, 28.0}};
    if (y > 90.0)
        return 0;
    for (const auto& p : puffs)
    {
        const double d = std::hypot(x - p[0], y - p[1]);
        if (d < p[2])
            return Shade(1.0 - (y / 100.0) * 0.55 - (d / p[2]) * 0.1, 150, 255);
    }
    return 0;
}

int PaintGround(double x, double y)
{
    // 1024 x 110: a grass edge, a curb and paving slabs.
    if (y < 14.0)
        return Shade(0.6 + 0.4 * std::sin(x * 0.9) * (y / 14.0), 60, 110);
    if (y < 24.0)
        return Shade(1.0 - (y - 14.0) / 10.0, 170, 199);
    const bool joint = std::fmod(x + (int((y - 24.0) / 43.0) % 2) * 32.0, 64.0) < 2.0 ||
                       std::fmod(y - 24.0, 43.0) < 2.0;
    return joint ? 135 : Shade(0.8 - (y - 24.0) / 86.0 * 0.5, 5, 55);
}

int PaintSun(double x, double y)
{
    // 128 x 128: a bright disc in a glow that fades out.
    const double d = std::hypot(x - 64.0, y - 64.0);
    if (d < 30.0)
        return 255;
    if (d < 64.0)
        return Shade(1.0 - (d - 30.0) / 34.0, 200, 250);
    return 0;
}

// -- the palettes -----------------------------------------------------------

// A palette for the pictures above from their main colours: body (dark,
// light), second material (dark, light) and lights (dim, bright).
std::vector<uint32_t> Scheme(uint32_t bodyDark, uint32_t bodyLight, uint32_t secondDark, uint32_t secondLight,
                             uint32_t lightDim, uint32_t lightBright)
{
    return Ramp({{1, bodyDark},
                 {127, bodyLight},
                 {128, secondDark},
                 {199, secondLight},
                 {200, lightDim},
                 {255, lightBright}});
}

// The ground strip: paving 1..55, the grass edge 60..110, joints and the
// curb 128..199.
std::vector<uint32_t> GroundPalette(uint32_t paveDark, uint32_t paveLight, uint32_t curbDark, uint32_t curbLight)
{
    return Ramp({{1, paveDark},
                 {55, paveLight},
                 {60, 0xFF2E6A2A},
                 {110, 0xFF7CB860},
                 {128, curbDark},
                 {199, curbLight}});
}

// Glow entries fade in alpha towards the rim.
std::vector<uint32_t> SunPalette(uint32_t core, uint32_t glow)
{
    std::vector<uint32_t> palette = Ramp({{200, glow & 0x00FFFFFF}, {250, glow}, {255, core}});
    for (int i = 1; i < 200; ++i)
        palette[i] = 0;
    return palette;
}

struct SkyTheme
{
    const char* mName;
    uint32_t mTop;
    uint32_t mHorizon;
};

// The skies of the thirteen stages and of the challenges.
const SkyTheme kSkies[] = {
    {"sky_morning", 0xFF3A78C8, 0xFFCDE6F5}, {"sky_river", 0xFF2E6FB0, 0xFFB9E0E8},
    {"sky_quarry", 0xFF4A6A9A, 0xFFE8D8B8}, {"sky_forest", 0xFF2F5E86, 0xFFC8E0C0},
    {"sky_harbour", 0xFF2468A8, 0xFFE0EEF8}, {"sky_desert", 0xFF3C7CC4, 0xFFF4DCA8},
    {"sky_canyon", 0xFF5A5890, 0xFFF0B890}, {"sky_frozen", 0xFF6A8CB8, 0xFFEAF2FA},
    {"sky_pass", 0xFF304878, 0xFFD0D8E8}, {"sky_bridges", 0xFF4890D8, 0xFFF8F0E0},
    {"sky_ember", 0xFF3A2448, 0xFFF09060}, {"sky_night", 0xFF0C1430, 0xFF3C4C80},
    {"sky_peak", 0xFF1C2C68, 0xFFE8B8D8},
};

struct GroundTheme
{
    const char* mName;
    uint32_t mPaveDark, mPaveLight, mCurbDark, mCurbLight;
};

const GroundTheme kGrounds[] = {
    {"ground_stone", 0xFF5A5A60, 0xFFA8A8B0, 0xFF707078, 0xFFD0D0D8},
    {"ground_sand", 0xFF8A6A40, 0xFFE0C890, 0xFF9A7A50, 0xFFF0DCA8},
    {"ground_snow", 0xFF7080A0, 0xFFE8F0FF, 0xFF8090B0, 0xFFFFFFFF},
    {"ground_brick", 0xFF6A3028, 0xFFB86850, 0xFF706060, 0xFFC8B8B0},
    {"ground_ash", 0xFF302830, 0xFF806870, 0xFF403840, 0xFFA08890},
};

bool WriteAll(double scale, const std::string& folder)
{
    std::vector<Picture> pictures = {
        {"sky", 1024, 768, PaintSky, Ramp({{1, 0xFF3A78C8}, {255, 0xFFCDE6F5}})},
        {"mountains", 1024, 320, PaintMountains,
         Scheme(0xFF384050, 0xFF8890A8, 0xFF000000, 0xFF000000, 0xFFC8D0E0, 0xFFFFFFFF)},
        {"hills", 1024, 220, PaintHills, Scheme(0xFF2E5A2A, 0xFF8CC070, 0, 0, 0, 0)},
        {"house", 140, 200, PaintHouse,
         Scheme(0xFF806050, 0xFFE0C8A8, 0xFF602820, 0xFFB04838, 0xFFE8B040, 0xFFFFF0A0)},
        {"tower", 90, 300, PaintTower,
         Scheme(0xFF505868, 0xFFB0B8C8, 0xFF383840, 0xFF707880, 0xFFE0A030, 0xFFFFF4B0)},
        {"tree", 90, 150, PaintTree, Scheme(0xFF1E4A1C, 0xFF70B050, 0xFF4A3020, 0xFF8A6040, 0, 0)},
        {"cloud", 240, 100, PaintCloud, Scheme(0, 0, 0xFFB0B8C8, 0xFFD8E0E8, 0xFFE8ECF0, 0xFFFFFFFF)},
        {"ground", 1024, 110, PaintGround, GroundPalette(0xFF5A5A60, 0xFFA8A8B0, 0xFF707078, 0xFFD0D0D8)},
        {"sun", 128, 128, PaintSun, SunPalette(0xFFFFFCE0, 0xFFFFD870)},
    };
    bool ok = true;
    for (const Picture& picture : pictures)
        ok = WritePicture(picture, scale, folder) && ok;

    for (const SkyTheme& sky : kSkies)
        ok = WritePalettePicture(sky.mName, Ramp({{1, sky.mTop}, {255, sky.mHorizon}}), folder) && ok;
    for (const GroundTheme& g : kGrounds)
    {
        ok = WritePalettePicture(g.mName, GroundPalette(g.mPaveDark, g.mPaveLight, g.mCurbDark, g.mCurbLight),
                                 folder) &&
             ok;
    }
    // Evening colours for the buildings: the walls darken and the windows
    // are unlit; the level-up fades the lit picture in over them.
    ok = WritePalettePicture("house_dusk",
                             Scheme(0xFF302430, 0xFF6A5868, 0xFF281018, 0xFF583040, 0xFF283048, 0xFF404870),
                             folder) &&
         ok;
    ok = WritePalettePicture("tower_dusk",
                             Scheme(0xFF20242E, 0xFF525A6A, 0xFF18181E, 0xFF383C44, 0xFF262C40, 0xFF3A4260),
                             folder) &&
         ok;
    ok = WritePalettePicture("tree_dusk", Scheme(0xFF0E2410, 0xFF385A30, 0xFF241810, 0xFF463020, 0, 0), folder) &&
         ok;
    return ok;
}

}

bool WriteSceneryArt(const std::string& folder, const std::string& lowFolder)
{
    MakeDirectoryTree(folder);
    MakeDirectoryTree(lowFolder);
    bool ok = WriteAll(1.0, folder);
    return WriteAll(800.0 / 1024.0, lowFolder) && ok;
}

}
