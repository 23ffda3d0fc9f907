// Draws a reference scene through Graphics into a MemoryImage and writes it
// as a PNG file: fills at several opacities, outlines, one-pixel and
// anti-aliased lines in every direction, additive drawing, polygons (plain
// and anti-aliased), sprite blits (plain, coloured, additive) and
// transformed blits (fractional, rotated, stretched point-sampled and
// filtered, through a matrix, nine-part boxes).
//
//   snapshot [output.png]     (default: snapshot.png)

#include "math/TransformMatrix.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "raster/SoftwareTriangleTable.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace Lark;

namespace
{

// The canvas is 480 by 440. 440 is a multiple of 4, so the background bands cover it exactly.
const int kWidth = 480;
const int kHeight = 440;

// A round sprite with a soft edge: opaque in the middle, translucent rim.
void MakeOrb(MemoryImage& orb, int size, uint32_t rgb)
{
    // Pixels are packed with alpha in the top byte, then red, green and blue, in rows of `size`.
    std::vector<uint32_t> pixels(size_t(size) * size);
    const double radius = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Distance of each pixel centre from the middle, as a fraction of the radius.
            double d = std::hypot(x + 0.5 - radius, y + 0.5 - radius) / radius;
            // Fully opaque out to 0.7 of the radius, then falling linearly to 0 at the rim; d =
            // 0.85 gives 0.5.
            double alpha = d >= 1.0 ? 0.0 : (d < 0.7 ? 1.0 : (1.0 - d) / 0.3);
            // Colour darkens toward the edge, down to half brightness at the rim.
            double shade = 1.0 - 0.5 * d;
            uint32_t r = uint32_t(((rgb >> 16) & 0xFF) * shade), g = uint32_t(((rgb >> 8) & 0xFF) * shade),
                     b = uint32_t((rgb & 0xFF) * shade);
            // Alpha is rounded to a byte; 0.5 gives 128.
            pixels[size_t(y) * size + x] = uint32_t(alpha * 255.0 + 0.5) << 24 | r << 16 | g << 8 | b;
        }
    orb.CopyBits(pixels.data(), size, size, true);
}

void DrawBackground(Graphics& g)
{
    for (int y = 0; y < kHeight; y += 4)
    {
        // Colour brightens down the image, from (20, 24, 48) at the top band to (129, 111, 193) at
        // y = 436.
        g.SetColor(Color(20 + y / 4, 24 + y / 5, 48 + y / 3));
        g.FillRect(0, y, kWidth, 4);
    }
    g.SetColor(Color(255, 255, 255, 40));
    // Twelve faint vertical lines, 40 pixels apart, from x = 0 to 440.
    for (int x = 0; x < kWidth; x += 40)
        g.DrawLine(x, 0, x, kHeight - 1);
}

void DrawFills(Graphics& g)
{
    const int alphas[4] = {255, 192, 128, 64};
    for (int i = 0; i < 4; ++i)
    {
        g.SetColor(Color(230, 80, 40, alphas[i]));
        // Rects 40 wide placed 30 apart overlap by 10 pixels, so each overlap shows blending at
        // falling opacity.
        g.FillRect(20 + i * 30, 20, 40, 60);
    }
    g.SetColor(Color(255, 255, 0));
    // Yellow frame around the four fills, with a small margin.
    g.DrawRect(16, 16, 137, 67);
    g.SetColor(Color(0, 0, 0, 0));
    g.PushState();
    g.SetOpacity(0.5f);
    g.SetColor(Color(40, 200, 255));
    // This half-opacity rect overlaps the orange fills below it.
    g.FillRect(60, 50, 60, 50);
    g.PopState();
    g.ClearRect(130, 90, 20, 10); // a hole of transparent black
}

void DrawLineStar(Graphics& g, int cx, int cy, bool antiAliased)
{
    for (int i = 0; i < 24; ++i)
    {
        // 24 spokes at 15-degree steps, 55 pixels long, with their ends rounded to the nearest
        // pixel.
        double angle = i * 3.14159265358979 / 12.0;
        int x = cx + int(std::lround(std::cos(angle) * 55.0));
        int y = cy + int(std::lround(std::sin(angle) * 55.0));
        // Colours stay in range; the last spoke is (235, 117, 232).
        g.SetColor(Color(120 + i * 5, 255 - i * 6, 140 + i * 4));
        if (antiAliased)
            g.DrawLineAA(cx, cy, x, y);
        else
            g.DrawLine(cx, cy, x, y);
    }
}

void DrawAdditive(Graphics& g)
{
    g.SetDrawMode(1);
    g.SetColor(Color(200, 40, 40));
    // Three overlapping rects, so the overlaps show colours adding.
    g.FillRect(330, 20, 60, 60);
    g.SetColor(Color(40, 200, 40));
    g.FillRect(360, 40, 60, 60);
    g.SetColor(Color(40, 40, 200));
    g.FillRect(345, 60, 60, 60);
    g.SetColor(Color(255, 255, 255, 160));
    g.DrawLine(330, 140, 460, 125);
    // Mode 0 is put back so that later sections draw normally.
    g.SetDrawMode(0);
}

void DrawPolygons(Graphics& g)
{
    // Points alternate between the outer tips and the inner corners of a five-pointed star.
    const Point star[10] = {Point(260, 170), Point(272, 200), Point(305, 200), Point(278, 218), Point(290, 250),
                            Point(260, 230), Point(230, 250), Point(242, 218), Point(215, 200), Point(248, 200)};
    g.SetColor(Color(255, 210, 60, 220));
    g.PolyFill(star, 10, false);
}

void DrawSprites(Graphics& g, MemoryImage& screen)
{
    MemoryImage orb(nullptr), glow(nullptr);
    MakeOrb(orb, 40, 0x40A0FF);
    MakeOrb(glow, 40, 0xFF8020);
    const Rect whole(0, 0, 40, 40);
    for (int i = 0; i < 5; ++i)
        screen.Blt(&orb, 20 + i * 28, 200 + (i % 2) * 20, whole, Color::White, 0);
    screen.Blt(&orb, 180, 150, whole, Color(255, 120, 120, 200), 0);
    screen.Blt(&orb, 180, 250, whole, Color(160, 160, 160, 255), 0);
    for (int i = 0; i < 3; ++i)
        screen.Blt(&glow, 340 + i * 18, 190 + i * 10, whole, Color::White, 1);
    screen.Blt(&glow, 410, 240, whole, Color(120, 255, 120, 255), 1);
    (void)g;
}

}

void DrawTransformed(Graphics& g)
{
    MemoryImage orb(nullptr);
    MakeOrb(orb, 40, 0x60E080);
    const Point star[10] = {Point(60, 330), Point(72, 360), Point(105, 360), Point(78, 378), Point(90, 410),
                            Point(60, 390), Point(30, 410), Point(42, 378), Point(15, 360), Point(48, 360)};
    g.SetColor(Color(255, 120, 200, 230));
    g.PolyFillAA(star, 10, false);
    // Fractional position, between pixels on both axes.
    g.DrawImageF(&orb, 120.5f, 340.25f);
    for (int i = 0; i < 3; ++i)
        g.DrawImageRotatedCentreF(&orb, 170.0f + i * 30, 340.0f, 0.4 * (i + 1));
    g.SetFastStretch(true);
    // Point-sampled stretch from 40x40 to a tall 30x80.
    g.DrawImageStretch(&orb, Rect(270, 330, 30, 80), Rect(0, 0, 40, 40));
    g.SetFastStretch(false);
    // With fast stretch off, this stretch widens the orb and the next one shrinks it.
    g.DrawImageStretch(&orb, Rect(305, 330, 70, 40), Rect(0, 0, 40, 40));
    g.DrawImageStretch(&orb, Rect(305, 375, 20, 20), Rect(0, 0, 40, 40));
    TransformMatrix shear;
    // Only m01 is set, which adds a shear.
    shear.m01 = 0.5f;
    g.SetLinearBlend(true);
    g.DrawImageMatrix(&orb, shear, 420.0f, 370.0f);
    // Linear blend is turned off again for the box blit that follows.
    g.SetLinearBlend(false);
    g.DrawImageBox(Rect(0, 0, 40, 40), Rect(380, 400, 90, 30), &orb);
}

int main(int argc, char** argv)
{
    const char* output = argc > 1 ? argv[1] : "snapshot.png";
    // Called before any drawing.
    InitSoftwareTriangleTable();
    MemoryImage screen(nullptr);
    screen.Create(kWidth, kHeight);
    Graphics g(&screen);
    DrawBackground(g);
    DrawFills(g);
    DrawLineStar(g, 90, 140, false);
    DrawLineStar(g, 260, 80, true);
    DrawAdditive(g);
    DrawPolygons(g);
    // Sections run in order, so each one paints over the earlier ones where they overlap.
    DrawSprites(g, screen);
    DrawTransformed(g);
    g.SetColor(Color(255, 255, 255));
    // Drawn last, so the border lies on top of everything else.
    g.DrawRect(0, 0, kWidth - 1, kHeight - 1); // the outermost rows and columns
    // A failed write exits with status 1.
    if (!ImageLib::WriteMemoryImagePNG(screen, output))
    {
        std::fprintf(stderr, "snapshot: cannot write %s\n", output);
        return 1;
    }
    std::printf("snapshot: wrote %s (%d x %d)\n", output, kWidth, kHeight);
    return 0;
}
