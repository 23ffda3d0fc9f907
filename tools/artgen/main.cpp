// artgen: draws the game's pictures through Graphics into software images
// and writes them as PNG files.
//
//   artgen <output folder> [<art table> <800 x 600 output folder>]
//
// Writes the start-up's first pictures (orb.png, paddle.png, blocks.png,
// background.png and the particles' spark as particle/spark.png) into the
// folder (made when missing). With an art table (tools/artgen/art.txt) it
// also draws every picture of the table at design size into the folder and
// at 800 x 600 into the second folder, under the same names, and the
// scenery's palettized pictures into "background/" of both. Exits 1 when
// the table is malformed or a file cannot be written.

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "imagecodecs/DecodedImageTransfer.h"

#include "files/FileUtil.h"

#include "GameArt.h"
#include "SceneryArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

const double kPi = 3.14159265358979323846;

// A filled circle as a polygon of 64 corners (pixels, centre and radius).
void FillCircle(Graphics& g, double cx, double cy, double radius)
{
    std::vector<Point> corners;
    for (int i = 0; i < 64; ++i)
    {
        double angle = i * 2.0 * kPi / 64.0;
        corners.emplace_back(int(std::lround(cx + std::cos(angle) * radius)),
                             int(std::lround(cy + std::sin(angle) * radius)));
    }
    g.PolyFill(corners.data(), int(corners.size()), true);
}

// A glowing orb: a dark rim shading to a bright core, with a highlight up
// and to the left. Drawn as shrinking circles, each a little lighter.
void DrawOrb(MemoryImage& image)
{
    const int size = 48;
    image.Create(size, size);
    Graphics g(&image);
    const double centre = size / 2.0;
    const int rings = 20;
    for (int i = 0; i < rings; ++i)
    {
        double t = double(i) / (rings - 1);
        double radius = (size / 2.0 - 1.0) * (1.0 - 0.8 * t);
        double shift = 4.0 * t; // the light comes from the upper left
        g.SetColor(Color(int(30 + 120 * t), int(80 + 150 * t), int(170 + 85 * t)));
        FillCircle(g, centre - shift, centre - shift, radius);
    }
    g.SetColor(Color(255, 255, 255, 200));
    FillCircle(g, centre - 8, centre - 9, 4);
}

// The paddle: a bar with rounded ends, a lighter top edge and a darker
// bottom edge.
void DrawPaddle(MemoryImage& image)
{
    const int width = 96;
    const int height = 16;
    image.Create(width, height);
    Graphics g(&image);
    g.SetColor(Color(200, 120, 30));
    FillCircle(g, height / 2.0, height / 2.0 - 0.5, height / 2.0 - 0.5);
    FillCircle(g, width - height / 2.0, height / 2.0 - 0.5, height / 2.0 - 0.5);
    g.FillRect(height / 2, 0, width - height, height);
    g.SetColor(Color(255, 210, 110));
    g.FillRect(height / 2, 2, width - height, 3);
    g.SetColor(Color(130, 70, 10));
    g.FillRect(height / 2, height - 3, width - height, 2);
}

// Four blocks side by side (one row, four columns of 32 x 16): bricks of
// four materials, each with a bevelled edge.
void DrawBlocks(MemoryImage& image)
{
    const int cell = 32;
    const int height = 16;
    image.Create(cell * 4, height);
    Graphics g(&image);
    const Color faces[4] = {Color(200, 60, 50), Color(60, 170, 80), Color(70, 110, 210), Color(210, 190, 60)};
    for (int i = 0; i < 4; ++i)
    {
        const int x = i * cell;
        const Color& face = faces[i];
        g.SetColor(face);
        g.FillRect(x + 1, 1, cell - 2, height - 2);
        g.SetColor(Color(std::min(255, face.mRed + 60), std::min(255, face.mGreen + 60),
                         std::min(255, face.mBlue + 60)));
        g.DrawLine(x + 1, 1, x + cell - 2, 1);
        g.DrawLine(x + 1, 1, x + 1, height - 2);
        g.SetColor(Color(face.mRed / 2, face.mGreen / 2, face.mBlue / 2));
        g.DrawLine(x + 1, height - 2, x + cell - 2, height - 2);
        g.DrawLine(x + cell - 2, 1, x + cell - 2, height - 2);
    }
}

// The loading-screen background: a night-blue gradient with a scatter of
// stars whose places come from a fixed sequence (the same picture every
// build).
void DrawBackground(MemoryImage& image)
{
    const int width = 256;
    const int height = 192;
    image.Create(width, height);
    Graphics g(&image);
    for (int y = 0; y < height; y += 2)
    {
        g.SetColor(Color(8 + y / 8, 12 + y / 6, 40 + y / 3));
        g.FillRect(0, y, width, 2);
    }
    uint32_t seed = 12345;
    for (int i = 0; i < 90; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        int x = int((seed >> 8) % width);
        seed = seed * 1103515245u + 12345u;
        int y = int((seed >> 8) % height);
        int brightness = 120 + int((seed >> 20) % 136);
        g.SetColor(Color(brightness, brightness, 255, 180));
        g.FillRect(x, y, 1, 1);
    }
    g.SetColor(Color(90, 140, 255, 60));
    FillCircle(g, width * 0.75, height * 0.3, 30);
}

// The particles' spark: a white glow whose alpha falls from the centre to
// nothing at the rim (the particle colours tint it when drawn).
void DrawSpark(MemoryImage& image)
{
    const int size = 16;
    image.Create(size, size);
    uint32_t* pixels = image.GetBits();
    const double centre = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            double d = std::hypot(x - centre, y - centre) / (size / 2.0);
            double glow = std::max(0.0, 1.0 - d);
            uint32_t alpha = uint32_t(std::lround(255.0 * glow * glow));
            pixels[y * size + x] = (alpha << 24) | 0xFFFFFFu;
        }
    }
    image.BitsChanged();
}

bool Write(MemoryImage& image, const std::string& folder, const char* name)
{
    const std::string path = folder + "/" + name;
    if (!ImageLib::WriteMemoryImagePNG(image, path))
    {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Every picture of the art table in both sizes. The table's paddle
// replaces the first paddle drawn above.
bool WriteTable(const std::string& table, const std::string& folder, const std::string& lowFolder)
{
    std::vector<ArtEntry> entries;
    std::string error;
    if (!ReadArtTable(table, entries, error))
    {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return false;
    }
    MakeDirectoryTree(lowFolder);
    bool ok = true;
    for (const ArtEntry& entry : entries)
    {
        const std::string file = entry.mName + ".png";
        // Names may hold a subfolder ("story/intro_1"): make it in both trees.
        const size_t slash = entry.mName.rfind('/');
        if (slash != std::string::npos)
        {
            MakeDirectoryTree(folder + "/" + entry.mName.substr(0, slash));
            MakeDirectoryTree(lowFolder + "/" + entry.mName.substr(0, slash));
        }
        MemoryImage full(nullptr);
        DrawArtEntry(entry, 1.0, full);
        ok = Write(full, folder, file.c_str()) && ok;
        MemoryImage low(nullptr);
        DrawArtEntry(entry, 800.0 / 1024.0, low);
        ok = Write(low, lowFolder, file.c_str()) && ok;
    }
    return ok;
}

}

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4)
    {
        std::fprintf(stderr, "usage: artgen <output folder> [<art table> <800 x 600 output folder>]\n");
        return 1;
    }
    const std::string folder = argv[1];
    MakeDirectoryTree(folder);
    MemoryImage orb(nullptr);
    MemoryImage paddle(nullptr);
    MemoryImage blocks(nullptr);
    MemoryImage background(nullptr);
    DrawOrb(orb);
    DrawPaddle(paddle);
    DrawBlocks(blocks);
    DrawBackground(background);
    MemoryImage spark(nullptr);
    DrawSpark(spark);
    MakeDirectoryTree(folder + "/particle");
    bool ok = Write(orb, folder, "orb.png");
    ok = Write(paddle, folder, "paddle.png") && ok;
    ok = Write(blocks, folder, "blocks.png") && ok;
    ok = Write(background, folder, "background.png") && ok;
    ok = Write(spark, folder, "particle/spark.png") && ok;
    if (argc == 4)
    {
        ok = WriteTable(argv[2], folder, argv[3]) && ok;
        ok = WriteSceneryArt(folder + "/background", std::string(argv[3]) + "/background") && ok;
    }
    return ok ? 0 : 1;
}
