// A dialog's text zoomed through scales 1 to 30 and back, twice, with a font
// rendered through FreeType (the host's DejaVu Sans): the time of one zoom,
// the memory it takes (resident megabytes at the end of each zoom) and what
// it leaves (after the font is gone, and what the glyph caches hold then).
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FreeTypeFont.h"
#include "raster/SoftwareTriangleTable.h"
#include "text/LarkString.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace Lark;

namespace
{

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Zoom(Font& font, MemoryImage& image, int from, int to)
{
    const int step = from < to ? 1 : -1;
    for (int half = from; half != to + step; half += step)
    {
        Graphics g(&image);
        const float scale = half / 2.0f;
        g.PushScale(scale, scale, 0.0f, 0.0f);
        g.SetFont(&font);
        g.SetColor(Color::White);
        g.DrawString("Zoomed dialog text", 4, 20);
    }
}

}

static void BM_ZoomedFreeTypeText(benchmark::State& state)
{
    InitSoftwareTriangleTable();
    MemoryImage image;
    image.Create(320, 64);
    FreeTypeFontStyle style;
    style.mFamily = "DejaVu Sans";
    style.mPixelSize = 14;
    style.mOutline = 1;
    style.mShadow = true;
    const double before = ResidentMegabytes();
    double peak = before;
    for (auto _ : state)
    {
        std::unique_ptr<ImageFont> font(MakeFreeTypeFont(style));
        if (!font)
        {
            state.SkipWithError("no face file found");
            return;
        }
        for (int pass = 0; pass < 2; ++pass)
        {
            Zoom(*font, image, 2, 60);
            Zoom(*font, image, 60, 2);
            peak = std::max(peak, ResidentMegabytes());
        }
    }
    state.counters["MB_before"] = before;
    state.counters["MB_peak"] = peak;
    state.counters["MB_after"] = ResidentMegabytes();
    state.counters["MB_scaled_cache"] = double(GetScaledLookCacheFigures().mBytes) / (1024.0 * 1024.0);
    state.counters["MB_render_cache"] = double(GetRenderCacheFigures().mBytes) / (1024.0 * 1024.0);


}
BENCHMARK(BM_ZoomedFreeTypeText)->Unit(benchmark::kMillisecond)->Iterations(3);
