// The software pixel paths of MemoryImage beside the work a plain library
// does on the same pixels: memcpy for opaque blits, memset for opaque
// fills, pixman's OVER and ADD for alpha and additive blits and for fills
// with alpha. 32-bit pixels on a 1024 x 768 destination, from a source of
// the same size ("Full") or a 256 x 256 sprite ("Sprite").
//
// Text: a paragraph drawn with the data set's body font (DejaVu Sans at 16
// pixels, rendered by fontgen) into the opaque destination through
// Graphics, beside pixman compositing a solid of the same colour through
// the same glyph masks (the glyph images' alpha as 8-bit masks) at the same
// places, one composite per glyph as our drawing makes one blit per glyph.
//
// Every case runs as "<case>/ours" and "<case>/peer"; after the runs the
// program prints ours / peer for each case from the median of the
// repetitions (pass --benchmark_repetitions=N; the default here is 5).
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "graphics/fonts/FontHost.h"
#include "graphics/fonts/ImageFont.h"
#include "imagecodecs/ImageLoader.h"
#include "text/LarkString.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kDestWidth = 1024;
constexpr int kDestHeight = 768;
constexpr int kSpriteSize = 256;
constexpr int kSpriteX = 301;
constexpr int kSpriteY = 203;

enum SourceKind
{
    kOpaqueSource,      // every alpha 255
    kRandomAlphaSource, // every alpha, pixel by pixel
    kDiscSource,        // a sprite: transparent corners, opaque middle, a soft edge
};

uint32_t SourceWord(SourceKind kind, int x, int y, int width, int height, std::mt19937& random)
{
    const uint32_t rgb = random() & 0xFFFFFF;
    if (kind == kOpaqueSource)
        return 0xFF000000u | rgb;
    if (kind == kRandomAlphaSource)
        return (random() & 0xFF000000u) | rgb;
    const double dx = x - width / 2.0, dy = y - height / 2.0;
    const double r = std::sqrt(dx * dx + dy * dy) / (std::min(width, height) / 2.0);
    const double alpha = r < 0.8 ? 255.0 : (r > 1.0 ? 0.0 : 255.0 * (1.0 - r) / 0.2);
    return uint32_t(alpha) << 24 | rgb;
}

std::unique_ptr<MemoryImage> MakeSource(SourceKind kind, int width, int height)
{
    std::mt19937 random(1234);
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = SourceWord(kind, x, y, width, height, random);
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    image->CopyBits(pixels.data(), width, height, true);
    return image;
}

std::vector<uint32_t> OpaqueBackground()
{
    std::mt19937 random(99);
    std::vector<uint32_t> pixels(size_t(kDestWidth) * kDestHeight);
    for (uint32_t& p : pixels)
        p = 0xFF000000u | (random() & 0xFFFFFF);
    return pixels;
}

// The destination as a scanned-opaque image (both alpha flags false) or as
// an image made by Create with the same opaque pixels (both flags true).
std::unique_ptr<MemoryImage> MakeDest(bool created)
{
    std::vector<uint32_t> pixels = OpaqueBackground();
    std::unique_ptr<MemoryImage> image(new MemoryImage(nullptr));
    if (created)
    {
        image->Create(kDestWidth, kDestHeight);
        std::memcpy(image->GetBits(), pixels.data(), pixels.size() * sizeof(uint32_t));
        image->BitsChanged();
    }
    else
        image->CopyBits(pixels.data(), kDestWidth, kDestHeight, true);
    return image;
}

int SourceSize(bool sprite, bool height)
{
    return sprite ? kSpriteSize : (height ? kDestHeight : kDestWidth);
}

void OurBlit(benchmark::State& state, SourceKind kind, bool sprite, bool created, int drawMode)
{
    const int w = SourceSize(sprite, false), h = SourceSize(sprite, true);
    std::unique_ptr<MemoryImage> source = MakeSource(kind, w, h);
    std::unique_ptr<MemoryImage> dest = MakeDest(created);
    const int x = sprite ? kSpriteX : 0, y = sprite ? kSpriteY : 0;
    for (auto _ : state)
    {
        dest->Blt(source.get(), x, y, Rect(0, 0, w, h), Color::White, drawMode);
        benchmark::DoNotOptimize(dest->mBits.get());
        benchmark::ClobberMemory();
    }
}

void MemcpyBlit(benchmark::State& state, bool sprite)
{
    const int w = SourceSize(sprite, false), h = SourceSize(sprite, true);
    std::unique_ptr<MemoryImage> source = MakeSource(kOpaqueSource, w, h);
    std::vector<uint32_t> dest = OpaqueBackground();
    const int x = sprite ? kSpriteX : 0, y = sprite ? kSpriteY : 0;
    const uint32_t* bits = source->GetBits();
    for (auto _ : state)
    {
        for (int j = 0; j < h; ++j)
            std::memcpy(&dest[size_t(y + j) * kDestWidth + x], bits + size_t(j) * w, size_t(w) * 4);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
}

pixman_image_t* Wrap(uint32_t* bits, int width, int height)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, bits, width * 4);
}

void PixmanBlit(benchmark::State& state, SourceKind kind, bool sprite, pixman_op_t op)
{
    const int w = SourceSize(sprite, false), h = SourceSize(sprite, true);
    std::unique_ptr<MemoryImage> source = MakeSource(kind, w, h);
    std::vector<uint32_t> dest = OpaqueBackground();
    pixman_image_t* src = Wrap(source->GetBits(), w, h);
    pixman_image_t* dst = Wrap(dest.data(), kDestWidth, kDestHeight);
    const int x = sprite ? kSpriteX : 0, y = sprite ? kSpriteY : 0;
    for (auto _ : state)
    {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, x, y, w, h);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

Rect FillArea(bool sprite)
{
    return sprite ? Rect(kSpriteX, kSpriteY, kSpriteSize, kSpriteSize) : Rect(0, 0, kDestWidth, kDestHeight);
}

void OurFill(benchmark::State& state, bool sprite, int alpha)
{
    std::unique_ptr<MemoryImage> dest = MakeDest(false);
    const Rect area = FillArea(sprite);
    const Color color(200, 120, 40, alpha);
    for (auto _ : state)
    {
        dest->FillRect(area, color, DRAWMODE_NORMAL);
        benchmark::DoNotOptimize(dest->mBits.get());
        benchmark::ClobberMemory();
    }
}

void MemsetFill(benchmark::State& state, bool sprite)
{
    std::vector<uint32_t> dest = OpaqueBackground();
    const Rect area = FillArea(sprite);
    for (auto _ : state)
    {
        for (int j = 0; j < area.mHeight; ++j)
            std::memset(&dest[size_t(area.mY + j) * kDestWidth + area.mX], 0xC8, size_t(area.mWidth) * 4);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
}

void PixmanSolidOver(benchmark::State& state, bool sprite, int alpha)
{
    std::vector<uint32_t> dest = OpaqueBackground();
    pixman_image_t* dst = Wrap(dest.data(), kDestWidth, kDestHeight);
    const pixman_color_t color = {uint16_t(200 * alpha), uint16_t(120 * alpha), uint16_t(40 * alpha),
                                  uint16_t(alpha * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    const Rect area = FillArea(sprite);
    for (auto _ : state)
    {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, area.mX, area.mY, area.mWidth,
                                 area.mHeight);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    pixman_image_unref(dst);
}

const char* const kParagraph =
    "The paddle waits in the middle of the level while three balls spin out towards the blocks. "
    "Every orb that breaks lets a power-up fall: catch it before it leaves the screen and the "
    "paddle grows, the balls slow down, or a laser wakes up under the glass. Clear the last "
    "block to open the gate to the next level; lose every ball and the round is over. Scores "
    "double while two balls are in play and triple with three, so keep them all alive as long "
    "as you can, and watch for the bonus letters that drift down between the rows.";

constexpr int kTextX = 40, kTextY = 60, kTextWidth = 900;

std::unique_ptr<ImageFont> LoadBodyFont(FontHost& host)
{
    ImageLib::InstallDefaultReaders();
    std::unique_ptr<ImageFont> font(new ImageFont(&host, std::string(GLIMMER_BENCH_FONT_DIR) + "/body.txt", false));
    if (!font->IsLoaded())
    {
        std::fprintf(stderr, "PixelBench: cannot load the body font from %s\n", GLIMMER_BENCH_FONT_DIR);
        std::exit(1);
    }
    return font;
}

void DrawParagraph(Image* dest, Font* font, const Color& color)
{
    Graphics g(dest);
    g.SetFont(font);
    g.SetColor(color);
    g.DrawStringWordWrapped(kParagraph, kTextX, kTextY, kTextWidth);
}

void OurText(benchmark::State& state, const Color& color)
{
    FontHost host;
    std::unique_ptr<ImageFont> font = LoadBodyFont(host);
    std::unique_ptr<MemoryImage> dest = MakeDest(false);
    for (auto _ : state)
    {
        DrawParagraph(dest.get(), font.get(), color);
        benchmark::DoNotOptimize(dest->mBits.get());
        benchmark::ClobberMemory();
    }
}

// A destination that keeps the glyph blits the paragraph makes.
class GlyphRecorder : public Image
{
public:
    struct Glyph
    {
        MemoryImage* mImage;
        int mX, mY;
        Rect mSrc;
        Color mColor;
    };
    std::vector<Glyph> mGlyphs;

    GlyphRecorder()
    {
        mWidth = kDestWidth;
        mHeight = kDestHeight;
    }
    void Blt(Image* source, int x, int y, const Rect& src, const Color& color, int drawMode) override
    {
        MemoryImage* image = dynamic_cast<MemoryImage*>(source);
        if (image == nullptr || drawMode != DRAWMODE_NORMAL)
        {
            std::fprintf(stderr, "PixelBench: the paragraph made a blit the peer cannot repeat\n");
            std::exit(1);
        }
        mGlyphs.push_back({image, x, y, src, color});
    }
};

pixman_image_t* AlphaMask(MemoryImage* image, std::vector<std::vector<uint8_t>>& store)
{
    const int w = image->GetPixelWidth(), h = image->GetPixelHeight();
    const int stride = (w + 3) & ~3;
    store.emplace_back(size_t(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            store.back()[size_t(y) * stride + x] = uint8_t(image->GetBits()[size_t(y) * w + x] >> 24);
    return pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(store.back().data()), stride);
}

void PixmanText(benchmark::State& state, const Color& color)
{
    FontHost host;
    std::unique_ptr<ImageFont> font = LoadBodyFont(host);
    GlyphRecorder recorder;
    DrawParagraph(&recorder, font.get(), color);
    std::map<MemoryImage*, pixman_image_t*> masks;
    std::map<uint32_t, pixman_image_t*> solids;
    std::vector<std::vector<uint8_t>> store;
    for (const GlyphRecorder::Glyph& glyph : recorder.mGlyphs)
    {
        if (!masks.count(glyph.mImage))
            masks[glyph.mImage] = AlphaMask(glyph.mImage, store);
        const Color& c = glyph.mColor;
        if (!solids.count(c.ToInt()))
        {
            const pixman_color_t solid = {uint16_t(c.mRed * c.mAlpha), uint16_t(c.mGreen * c.mAlpha),
                                          uint16_t(c.mBlue * c.mAlpha), uint16_t(c.mAlpha * 257)};
            solids[c.ToInt()] = pixman_image_create_solid_fill(&solid);
        }
    }
    std::vector<uint32_t> dest = OpaqueBackground();
    pixman_image_t* dst = Wrap(dest.data(), kDestWidth, kDestHeight);
    for (auto _ : state)
    {
        for (const GlyphRecorder::Glyph& glyph : recorder.mGlyphs)
            pixman_image_composite32(PIXMAN_OP_OVER, solids[glyph.mColor.ToInt()], masks[glyph.mImage], dst, 0, 0,
                                     glyph.mSrc.mX, glyph.mSrc.mY, glyph.mX, glyph.mY, glyph.mSrc.mWidth,
                                     glyph.mSrc.mHeight);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    double pixels = 0;
    for (const GlyphRecorder::Glyph& glyph : recorder.mGlyphs)
        pixels += double(glyph.mSrc.mWidth) * glyph.mSrc.mHeight;
    state.counters["glyphs"] = double(recorder.mGlyphs.size());
    state.counters["pixels"] = pixels;
    for (auto& m : masks)
        pixman_image_unref(m.second);
    for (auto& s : solids)
        pixman_image_unref(s.second);
    pixman_image_unref(dst);
}

void RegisterPair(const std::string& name, std::function<void(benchmark::State&)> ours,
                  std::function<void(benchmark::State&)> peer)
{
    benchmark::RegisterBenchmark((name + "/ours").c_str(), ours)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/peer").c_str(), peer)->Unit(benchmark::kMicrosecond);
}

void RegisterCases()
{
    for (bool sprite : {false, true})
    {
        const std::string size = sprite ? "Sprite" : "Full";
        RegisterPair("OpaqueBlitIntoCreated" + size + " vs memcpy",
                     [=](benchmark::State& s) { OurBlit(s, kOpaqueSource, sprite, true, DRAWMODE_NORMAL); },
                     [=](benchmark::State& s) { MemcpyBlit(s, sprite); });
        RegisterPair("OpaqueBlitIntoScanned" + size + " vs memcpy",
                     [=](benchmark::State& s) { OurBlit(s, kOpaqueSource, sprite, false, DRAWMODE_NORMAL); },
                     [=](benchmark::State& s) { MemcpyBlit(s, sprite); });
        RegisterPair("AlphaBlitRandom" + size + " vs pixman OVER",
                     [=](benchmark::State& s)
                     { OurBlit(s, kRandomAlphaSource, sprite, false, DRAWMODE_NORMAL); },
                     [=](benchmark::State& s) { PixmanBlit(s, kRandomAlphaSource, sprite, PIXMAN_OP_OVER); });
        RegisterPair("AlphaBlitDisc" + size + " vs pixman OVER",
                     [=](benchmark::State& s) { OurBlit(s, kDiscSource, sprite, false, DRAWMODE_NORMAL); },
                     [=](benchmark::State& s) { PixmanBlit(s, kDiscSource, sprite, PIXMAN_OP_OVER); });
        RegisterPair("AdditiveBlit" + size + " vs pixman ADD",
                     [=](benchmark::State& s)
                     { OurBlit(s, kRandomAlphaSource, sprite, false, DRAWMODE_ADDITIVE); },
                     [=](benchmark::State& s) { PixmanBlit(s, kRandomAlphaSource, sprite, PIXMAN_OP_ADD); });
        RegisterPair("FillAlpha" + size + " vs pixman OVER",
                     [=](benchmark::State& s) { OurFill(s, sprite, 128); },
                     [=](benchmark::State& s) { PixmanSolidOver(s, sprite, 128); });
        RegisterPair("FillOpaque" + size + " vs memset", [=](benchmark::State& s) { OurFill(s, sprite, 255); },
                     [=](benchmark::State& s) { MemsetFill(s, sprite); });
    }
    const Color white(255, 255, 255, 255), coloured(250, 225, 160, 255);
    RegisterPair("TextWhiteParagraph vs pixman glyphs", [=](benchmark::State& s) { OurText(s, white); },
                 [=](benchmark::State& s) { PixmanText(s, white); });
    RegisterPair("TextColouredParagraph vs pixman glyphs", [=](benchmark::State& s) { OurText(s, coloured); },
                 [=](benchmark::State& s) { PixmanText(s, coloured); });
}

// Keeps each run's time per iteration (the median when repeated) by name.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> mTimes;
    std::vector<std::string> mOrder;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            const std::string name = run.run_name.function_name;
            if (!mTimes.count(name))
                mOrder.push_back(name);
            if (median || !mTimes.count(name) || mMedianSeen.count(name) == 0)
                mTimes[name] = run.GetAdjustedRealTime();
            if (median)
                mMedianSeen[name] = true;
        }
    }

    void PrintRatios() const
    {
        std::printf("\n%-48s %12s %12s %8s\n", "case", "ours (us)", "peer (us)", "ratio");
        for (const std::string& name : mOrder)
        {
            const size_t slash = name.rfind("/ours");
            if (slash == std::string::npos)
                continue;
            const std::string base = name.substr(0, slash);
            auto peer = mTimes.find(base + "/peer");
            if (peer == mTimes.end())
                continue;
            const double ours = mTimes.at(name);
            std::printf("%-48s %12.1f %12.1f %8.2f\n", base.c_str(), ours, peer->second, ours / peer->second);
        }
    }

private:
    std::map<std::string, bool> mMedianSeen;
};

}

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    bool repeated = false;
    for (int i = 1; i < argc; ++i)
        repeated = repeated || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!repeated)
        args.push_back(repetitions.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RegisterCases();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
