// Software triangle rasteriser throughput on a 1024 x 768 destination (ARGB,
// 32-bit in the display's 8-8-8 layout, or 16-bit 5-6-5) with a 256 x 256
// texture of 32-bit texels or of palette indices, in big (512 x 512) and
// small (16 x 16) quads, beside pixman's nearest and bilinear composites of
// the same quads (from 32-bit texels).
#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"
#include "raster/SoftwareTriangle.h"
#include "raster/SoftwareTriangleTable.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Lark;

namespace
{

constexpr int kDestWidth = 1024;
constexpr int kDestHeight = 768;
constexpr int kTextureSize = 256;

enum Destination
{
    kDest8888,   // ARGB with a real alpha
    kDestMapped, // 32-bit in the display's layout (8-8-8)
    kDest565,    // 16-bit in the display's layout (5-6-5)
};

// The mapped destinations take their layout from the application's display:
// one application for the whole run (never destroyed; its platform runs on
// SDL's dummy video driver), whose display is switched between 8-8-8 and
// 5-6-5 before each benchmark.
void UseDisplayLayout(bool sixteenBits)
{
    static LarkAppBase* app = []
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto* created = new LarkAppBase();
        created->mDisplay = new NativeDisplay();
        return created;
    }();
    NativeDisplay* display = app->mDisplay;
    display->mBitsPerPixel = sixteenBits ? 16 : 32;
    display->mRedMask = sixteenBits ? 0xF800 : 0xFF0000;
    display->mGreenMask = sixteenBits ? 0x07E0 : 0xFF00;
    display->mBlueMask = sixteenBits ? 0x001F : 0xFF;
    display->mRedBits = sixteenBits ? 5 : 8;
    display->mGreenBits = sixteenBits ? 6 : 8;
    display->mBlueBits = sixteenBits ? 5 : 8;
    display->mRedShift = sixteenBits ? 11 : 16;
    display->mGreenShift = sixteenBits ? 5 : 8;
    display->mBlueShift = 0;
    display->InitFormatTables();
}

struct Scene
{
    std::vector<uint32_t> mDest = std::vector<uint32_t>(size_t(kDestWidth) * kDestHeight);
    std::vector<uint16_t> mDest16 = std::vector<uint16_t>(size_t(kDestWidth) * kDestHeight);
    int mDestination;
    std::unique_ptr<MemoryImage> mOpaque;
    std::unique_ptr<MemoryImage> mAlpha;
    std::unique_ptr<MemoryImage> mOpaquePalette;
    std::unique_ptr<MemoryImage> mAlphaPalette;

    explicit Scene(int destination = kDest8888) : mDestination(destination)
    {
        InitSoftwareTriangleTable();
        if (destination != kDest8888)
            UseDisplayLayout(destination == kDest565);
        for (size_t i = 0; i < mDest.size(); ++i)
        {
            mDest[i] = uint32_t(i * 2654435761u >> 8);
            mDest16[i] = uint16_t(mDest[i]);
            if (destination == kDest8888)
                mDest[i] |= 0xFF000000u;
        }
        mOpaque = MakeTexture(false);
        mAlpha = MakeTexture(true);
        mOpaquePalette = MakePaletteTexture(false);
        mAlphaPalette = MakePaletteTexture(true);
    }

    // 256 colours, indexed in a diagonal pattern; the alpha palette's
    // entries run through every alpha.
    static std::unique_ptr<MemoryImage> MakePaletteTexture(bool alpha)
    {
        auto* indices = new uint8_t[size_t(kTextureSize) * kTextureSize];
        auto* palette = new uint32_t[256];
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = (alpha ? (i * 7) & 0xFF : 0xFF) << 24 | i << 16 | (255 - i) << 8 | ((i * 3) & 0xFF);
        for (int y = 0; y < kTextureSize; ++y)
            for (int x = 0; x < kTextureSize; ++x)
                indices[y * kTextureSize + x] = uint8_t(x * 3 + y * 5);
        auto image = std::make_unique<MemoryImage>();
        image->SetPalettizedBits(indices, kTextureSize, kTextureSize, palette);
        return image;
    }

    static std::unique_ptr<MemoryImage> MakeTexture(bool alpha)
    {
        auto image = std::make_unique<MemoryImage>();
        image->Create(kTextureSize, kTextureSize);
        uint32_t* bits = image->GetBits();
        for (int y = 0; y < kTextureSize; ++y)
            for (int x = 0; x < kTextureSize; ++x)
            {
                const uint32_t a = alpha ? uint32_t((x * 7 + y * 3) & 0xFF) : 0xFF;
                bits[y * kTextureSize + x] = a << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y);
            }
        image->BitsChanged();
        return image;
    }

    // A quad of size pixels at (x, y) showing the texture region (u0, v0)
    // .. (u1, v1) (fractions), positions shifted to pixel centres as the
    // image blits do.
    void Quad(float x, float y, float size, float u0, float v0, float u1, float v1, MemoryImage* texture,
              const Color& color, int drawMode, bool linear)
    {
        const float l = x - 0.5f, t = y - 0.5f;
        const SoftwareTriVertex quad[4] = {{l, t, u0, v0, 0},
                                           {l + size, t, u1, v0, 0},
                                           {l, t + size, u0, v1, 0},
                                           {l + size, t + size, u1, v1, 0}};
        const Rect clip(0, 0, kDestWidth, kDestHeight);
        if (mDestination == kDest565)
            DrawSoftwareTriangle(quad, 4, texture, color, drawMode, clip, mDest16.data(), kDestWidth * 2,
                                 0x565, linear, false);
        else
            DrawSoftwareTriangle(quad, 4, texture, color, drawMode, clip, mDest.data(), kDestWidth * 4,
                                 mDestination == kDest8888 ? kPixelFormat8888 : kPixelFormat888, linear,
                                 false);
    }
};

const Color kWhite(255, 255, 255, 255);
const Color kHalfOrange(255, 160, 40, 128);

enum Texture
{
    kNone,
    kOpaque,
    kAlpha,
    kOpaquePalette,
    kAlphaPalette,
};

MemoryImage* Pick(Scene& scene, int texture)
{
    switch (texture)
    {
    case kOpaque:
        return scene.mOpaque.get();
    case kAlpha:
        return scene.mAlpha.get();
    case kOpaquePalette:
        return scene.mOpaquePalette.get();
    case kAlphaPalette:
        return scene.mAlphaPalette.get();
    default:
        return nullptr;
    }
}

// One 512 x 512 quad showing the whole texture (2x magnification).
void BigQuadOn(benchmark::State& state, int destination, int texture, const Color& color, int drawMode,
               bool linear)
{
    Scene scene(destination);
    for (auto _ : state)
    {
        scene.Quad(256, 128, 512, 0, 0, 1, 1, Pick(scene, texture), color, drawMode, linear);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(double(state.iterations()) * 512 * 512 / 1e6, benchmark::Counter::kIsRate);
}

// The destination tiled with 16 x 16 quads, each showing a 16 x 16 texel
// region of the texture one to one.
void SmallQuadsOn(benchmark::State& state, int destination, int texture, const Color& color, int drawMode,
                  bool linear)
{
    Scene scene(destination);
    const float step = 16.0f / kTextureSize;
    for (auto _ : state)
    {
        for (int y = 0; y < kDestHeight; y += 16)
            for (int x = 0; x < kDestWidth; x += 16)
            {
                const float u = float((x / 16) % 16) * step, v = float((y / 16) % 16) * step;
                scene.Quad(float(x), float(y), 16, u, v, u + step, v + step, Pick(scene, texture), color,
                           drawMode, linear);
            }
        benchmark::ClobberMemory();
    }
    const double quads = double(kDestWidth / 16) * (kDestHeight / 16);
    state.counters["Mtri/s"] =
        benchmark::Counter(double(state.iterations()) * quads * 2 / 1e6, benchmark::Counter::kIsRate);
    state.counters["Mpx/s"] = benchmark::Counter(double(state.iterations()) * kDestWidth * kDestHeight / 1e6,
                                                 benchmark::Counter::kIsRate);
}

void BigQuad(benchmark::State& state, int texture, const Color& color, int drawMode, bool linear)
{
    BigQuadOn(state, kDest8888, texture, color, drawMode, linear);
}

void SmallQuads(benchmark::State& state, int texture, const Color& color, int drawMode, bool linear)
{
    SmallQuadsOn(state, kDest8888, texture, color, drawMode, linear);
}

void BM_Raster512_UntexturedBlend(benchmark::State& s)
{
    BigQuad(s, kNone, kHalfOrange, 0, false);
}
void BM_Raster512_UntexturedAdd(benchmark::State& s)
{
    BigQuad(s, kNone, kHalfOrange, 1, false);
}
void BM_Raster512_NearestPut(benchmark::State& s)
{
    BigQuad(s, kOpaque, kWhite, 0, false);
}
void BM_Raster512_NearestAlphaBlend(benchmark::State& s)
{
    BigQuad(s, kAlpha, kWhite, 0, false);
}
void BM_Raster512_LinearPut(benchmark::State& s)
{
    BigQuad(s, kOpaque, kWhite, 0, true);
}
void BM_Raster512_LinearBlend(benchmark::State& s)
{
    BigQuad(s, kAlpha, kWhite, 0, true);
}
void BM_Raster512_LinearBlendColoured(benchmark::State& s)
{
    BigQuad(s, kAlpha, kHalfOrange, 0, true);
}
void BM_Raster16_UntexturedBlend(benchmark::State& s)
{
    SmallQuads(s, kNone, kHalfOrange, 0, false);
}
void BM_Raster16_NearestPut(benchmark::State& s)
{
    SmallQuads(s, kOpaque, kWhite, 0, false);
}
void BM_Raster16_NearestAlphaBlend(benchmark::State& s)
{
    SmallQuads(s, kAlpha, kWhite, 0, false);
}
void BM_Raster16_LinearBlend(benchmark::State& s)
{
    SmallQuads(s, kAlpha, kWhite, 0, true);
}

BENCHMARK(BM_Raster512_UntexturedBlend);
BENCHMARK(BM_Raster512_UntexturedAdd);
BENCHMARK(BM_Raster512_NearestPut);
BENCHMARK(BM_Raster512_NearestAlphaBlend);
BENCHMARK(BM_Raster512_LinearPut);
BENCHMARK(BM_Raster512_LinearBlend);
BENCHMARK(BM_Raster512_LinearBlendColoured);
BENCHMARK(BM_Raster16_UntexturedBlend);
BENCHMARK(BM_Raster16_NearestPut);
BENCHMARK(BM_Raster16_NearestAlphaBlend);
BENCHMARK(BM_Raster16_LinearBlend);

// The same quads into the display's layouts.
BENCHMARK_CAPTURE(BigQuadOn, Mapped_NearestPut, kDestMapped, kOpaque, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, Mapped_NearestAlphaBlend, kDestMapped, kAlpha, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, Mapped_NearestAdd, kDestMapped, kOpaque, kWhite, 1, false);
BENCHMARK_CAPTURE(BigQuadOn, Mapped_LinearPut, kDestMapped, kOpaque, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, Mapped_LinearBlend, kDestMapped, kAlpha, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, Mapped_LinearBlendColoured, kDestMapped, kAlpha, kHalfOrange, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, 565_NearestPut, kDest565, kOpaque, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, 565_NearestAlphaBlend, kDest565, kAlpha, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, 565_NearestAdd, kDest565, kOpaque, kWhite, 1, false);
BENCHMARK_CAPTURE(BigQuadOn, 565_LinearPut, kDest565, kOpaque, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, 565_LinearBlend, kDest565, kAlpha, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, 565_LinearBlendColoured, kDest565, kAlpha, kHalfOrange, 0, true);
BENCHMARK_CAPTURE(SmallQuadsOn, Mapped_NearestPut, kDestMapped, kOpaque, kWhite, 0, false);
BENCHMARK_CAPTURE(SmallQuadsOn, Mapped_NearestAlphaBlend, kDestMapped, kAlpha, kWhite, 0, false);
BENCHMARK_CAPTURE(SmallQuadsOn, Mapped_LinearBlend, kDestMapped, kAlpha, kWhite, 0, true);
BENCHMARK_CAPTURE(SmallQuadsOn, 565_NearestPut, kDest565, kOpaque, kWhite, 0, false);
BENCHMARK_CAPTURE(SmallQuadsOn, 565_NearestAlphaBlend, kDest565, kAlpha, kWhite, 0, false);
BENCHMARK_CAPTURE(SmallQuadsOn, 565_LinearBlend, kDest565, kAlpha, kWhite, 0, true);

// The same quads from the palette textures (one index byte a texel).
BENCHMARK_CAPTURE(BigQuadOn, Palette_NearestPut, kDest8888, kOpaquePalette, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, Palette_NearestAlphaBlend, kDest8888, kAlphaPalette, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, Palette_NearestAdd, kDest8888, kOpaquePalette, kWhite, 1, false);
BENCHMARK_CAPTURE(BigQuadOn, Palette_LinearPut, kDest8888, kOpaquePalette, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, Palette_LinearBlend, kDest8888, kAlphaPalette, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, Palette_LinearBlendColoured, kDest8888, kAlphaPalette, kHalfOrange, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, PaletteMapped_NearestPut, kDestMapped, kOpaquePalette, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, PaletteMapped_NearestAlphaBlend, kDestMapped, kAlphaPalette, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, PaletteMapped_LinearPut, kDestMapped, kOpaquePalette, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, PaletteMapped_LinearBlend, kDestMapped, kAlphaPalette, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, Palette565_NearestPut, kDest565, kOpaquePalette, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, Palette565_NearestAlphaBlend, kDest565, kAlphaPalette, kWhite, 0, false);
BENCHMARK_CAPTURE(BigQuadOn, Palette565_LinearPut, kDest565, kOpaquePalette, kWhite, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, Palette565_LinearBlend, kDest565, kAlphaPalette, kWhite, 0, true);
BENCHMARK_CAPTURE(SmallQuadsOn, Palette_NearestPut, kDest8888, kOpaquePalette, kWhite, 0, false);
BENCHMARK_CAPTURE(SmallQuadsOn, Palette_NearestAlphaBlend, kDest8888, kAlphaPalette, kWhite, 0, false);
BENCHMARK_CAPTURE(SmallQuadsOn, Palette_LinearBlend, kDest8888, kAlphaPalette, kWhite, 0, true);
BENCHMARK_CAPTURE(SmallQuadsOn, PaletteMapped_LinearBlend, kDestMapped, kAlphaPalette, kWhite, 0, true);
BENCHMARK_CAPTURE(SmallQuadsOn, Palette565_LinearBlend, kDest565, kAlphaPalette, kWhite, 0, true);

// pixman on the same destination, texture and quads.
struct PixmanScene
{
    Scene mScene;
    int mDestination;
    pixman_image_t* mDest;
    pixman_image_t* mOpaque;
    pixman_image_t* mAlpha;
    pixman_image_t* mSolid;

    explicit PixmanScene(int destination = kDest8888) : mScene(destination), mDestination(destination)
    {
        if (destination == kDest565)
            mDest =
                pixman_image_create_bits(PIXMAN_r5g6b5, kDestWidth, kDestHeight,
                                         reinterpret_cast<uint32_t*>(mScene.mDest16.data()), kDestWidth * 2);
        else
            mDest = pixman_image_create_bits(destination == kDest8888 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8,
                                             kDestWidth, kDestHeight, mScene.mDest.data(), kDestWidth * 4);
        mOpaque = pixman_image_create_bits(PIXMAN_x8r8g8b8, kTextureSize, kTextureSize,
                                           mScene.mOpaque->GetBits(), kTextureSize * 4);
        mAlpha = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTextureSize, kTextureSize,
                                          mScene.mAlpha->GetBits(), kTextureSize * 4);
        const pixman_color_t half = {0x8080, 0x5050, 0x1414, 0x8080}; // premultiplied (255, 160, 40) at 128
        mSolid = pixman_image_create_solid_fill(&half);
        for (pixman_image_t* source : {mOpaque, mAlpha})
            pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    }
    ~PixmanScene()
    {
        for (pixman_image_t* image : {mDest, mOpaque, mAlpha, mSolid})
            pixman_image_unref(image);
    }

    // Source scaled by scale (destination pixels per texel), filtered.
    void Set(pixman_image_t* source, double scale, pixman_filter_t filter)
    {
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(1.0 / scale),
                                    pixman_double_to_fixed(1.0 / scale));
        pixman_image_set_transform(source, &transform);
        pixman_image_set_filter(source, filter, nullptr, 0);
    }
};

void PixmanBigOn(benchmark::State& state, int destination, int texture, pixman_op_t op,
                 pixman_filter_t filter)
{
    PixmanScene p(destination);
    pixman_image_t* source = texture == kNone ? p.mSolid : texture == kOpaque ? p.mOpaque : p.mAlpha;
    if (texture != kNone)
        p.Set(source, 2.0, filter);
    for (auto _ : state)
    {
        pixman_image_composite32(op, source, nullptr, p.mDest, 0, 0, 0, 0, 256, 128, 512, 512);
        benchmark::ClobberMemory();
    }
    state.counters["Mpx/s"] =
        benchmark::Counter(double(state.iterations()) * 512 * 512 / 1e6, benchmark::Counter::kIsRate);
}

void PixmanSmallOn(benchmark::State& state, int destination, int texture, pixman_op_t op,
                   pixman_filter_t filter)
{
    PixmanScene p(destination);
    pixman_image_t* source = texture == kNone ? p.mSolid : texture == kOpaque ? p.mOpaque : p.mAlpha;
    if (texture != kNone)
        p.Set(source, 1.0, filter);
    for (auto _ : state)
    {
        for (int y = 0; y < kDestHeight; y += 16)
            for (int x = 0; x < kDestWidth; x += 16)
                pixman_image_composite32(op, source, nullptr, p.mDest, ((x / 16) % 16) * 16,
                                         ((y / 16) % 16) * 16, 0, 0, x, y, 16, 16);
        benchmark::ClobberMemory();
    }
    const double quads = double(kDestWidth / 16) * (kDestHeight / 16);
    state.counters["Mtri/s"] =
        benchmark::Counter(double(state.iterations()) * quads * 2 / 1e6, benchmark::Counter::kIsRate);
    state.counters["Mpx/s"] = benchmark::Counter(double(state.iterations()) * kDestWidth * kDestHeight / 1e6,
                                                 benchmark::Counter::kIsRate);
}

void PixmanBig(benchmark::State& state, int texture, pixman_op_t op, pixman_filter_t filter)
{
    PixmanBigOn(state, kDest8888, texture, op, filter);
}

void PixmanSmall(benchmark::State& state, int texture, pixman_op_t op, pixman_filter_t filter)
{
    PixmanSmallOn(state, kDest8888, texture, op, filter);
}

void BM_Pixman512_UntexturedBlend(benchmark::State& s)
{
    PixmanBig(s, kNone, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST);
}
void BM_Pixman512_NearestPut(benchmark::State& s)
{
    PixmanBig(s, kOpaque, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST);
}
void BM_Pixman512_NearestAlphaBlend(benchmark::State& s)
{
    PixmanBig(s, kAlpha, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST);
}
void BM_Pixman512_LinearPut(benchmark::State& s)
{
    PixmanBig(s, kOpaque, PIXMAN_OP_SRC, PIXMAN_FILTER_BILINEAR);
}
void BM_Pixman512_LinearBlend(benchmark::State& s)
{
    PixmanBig(s, kAlpha, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR);
}
void BM_Pixman16_UntexturedBlend(benchmark::State& s)
{
    PixmanSmall(s, kNone, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST);
}
void BM_Pixman16_NearestPut(benchmark::State& s)
{
    PixmanSmall(s, kOpaque, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST);
}
void BM_Pixman16_NearestAlphaBlend(benchmark::State& s)
{
    PixmanSmall(s, kAlpha, PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST);
}
void BM_Pixman16_LinearBlend(benchmark::State& s)
{
    PixmanSmall(s, kAlpha, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR);
}

BENCHMARK(BM_Pixman512_UntexturedBlend);
BENCHMARK(BM_Pixman512_NearestPut);
BENCHMARK(BM_Pixman512_NearestAlphaBlend);
BENCHMARK(BM_Pixman512_LinearPut);
BENCHMARK(BM_Pixman512_LinearBlend);
BENCHMARK(BM_Pixman16_UntexturedBlend);
BENCHMARK(BM_Pixman16_NearestPut);
BENCHMARK(BM_Pixman16_NearestAlphaBlend);
BENCHMARK(BM_Pixman16_LinearBlend);

BENCHMARK_CAPTURE(PixmanBigOn, Mapped_NearestPut, kDestMapped, kOpaque, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanBigOn, Mapped_NearestAlphaBlend, kDestMapped, kAlpha, PIXMAN_OP_OVER,
                  PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanBigOn, Mapped_NearestAdd, kDestMapped, kOpaque, PIXMAN_OP_ADD, PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanBigOn, Mapped_LinearPut, kDestMapped, kOpaque, PIXMAN_OP_SRC, PIXMAN_FILTER_BILINEAR);
BENCHMARK_CAPTURE(PixmanBigOn, Mapped_LinearBlend, kDestMapped, kAlpha, PIXMAN_OP_OVER,
                  PIXMAN_FILTER_BILINEAR);
BENCHMARK_CAPTURE(PixmanBigOn, 565_NearestPut, kDest565, kOpaque, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanBigOn, 565_NearestAlphaBlend, kDest565, kAlpha, PIXMAN_OP_OVER,
                  PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanBigOn, 565_NearestAdd, kDest565, kOpaque, PIXMAN_OP_ADD, PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanBigOn, 565_LinearPut, kDest565, kOpaque, PIXMAN_OP_SRC, PIXMAN_FILTER_BILINEAR);
BENCHMARK_CAPTURE(PixmanBigOn, 565_LinearBlend, kDest565, kAlpha, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR);
BENCHMARK_CAPTURE(PixmanSmallOn, Mapped_NearestPut, kDestMapped, kOpaque, PIXMAN_OP_SRC,
                  PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanSmallOn, Mapped_NearestAlphaBlend, kDestMapped, kAlpha, PIXMAN_OP_OVER,
                  PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanSmallOn, Mapped_LinearBlend, kDestMapped, kAlpha, PIXMAN_OP_OVER,
                  PIXMAN_FILTER_BILINEAR);
BENCHMARK_CAPTURE(PixmanSmallOn, 565_NearestPut, kDest565, kOpaque, PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanSmallOn, 565_NearestAlphaBlend, kDest565, kAlpha, PIXMAN_OP_OVER,
                  PIXMAN_FILTER_NEAREST);
BENCHMARK_CAPTURE(PixmanSmallOn, 565_LinearBlend, kDest565, kAlpha, PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR);

}
