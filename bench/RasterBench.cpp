// Software triangle rasteriser throughput on a 1024 x 768 destination (ARGB,
// 32-bit in the display's 8-8-8 layout, or 16-bit 5-6-5) with a 256 x 256
// texture of 32-bit texels or of palette indices, in big (512 x 512) and
// small (16 x 16) quads, beside pixman's nearest and bilinear composites of
// the same quads (from 32-bit texels, premultiplied for pixman).
//
// Each pair runs as "<case>/ours" and "<case>/peer". Before timing, every
// pair draws once into a fresh destination and the two are compared
// channel by channel (colour channels only where the destination has no
// alpha); the program stops when they differ by more than the rounding of
// the two libraries allows. After the runs it prints our median time over
// pixman's for each pair, and the small nearest quads' triangles a second.
#include "app/LarkAppBase.h"
#include "graphics/Color.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"
#include "raster/SoftwareTriangle.h"
#include "raster/SoftwareTriangleTable.h"

#include "MedianRatios.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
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

constexpr double kSmallQuads = double(kDestWidth / 16) * (kDestHeight / 16);

// What one side of a pair draws: one 512 x 512 quad showing the whole
// texture (2x magnification), or the destination tiled with 16 x 16 quads,
// each showing a 16 x 16 texel region of the texture one to one.
struct Drawing
{
    bool mBig;
    int mDestination;
    int mTexture;
    Color mColor;
    int mDrawMode;
    bool mLinear;
};

void DrawOurs(Scene& scene, const Drawing& d)
{
    MemoryImage* texture = Pick(scene, d.mTexture);
    if (d.mBig)
    {
        scene.Quad(256, 128, 512, 0, 0, 1, 1, texture, d.mColor, d.mDrawMode, d.mLinear);
        return;
    }
    const float step = 16.0f / kTextureSize;
    for (int y = 0; y < kDestHeight; y += 16)
        for (int x = 0; x < kDestWidth; x += 16)
        {
            const float u = float((x / 16) % 16) * step, v = float((y / 16) % 16) * step;
            scene.Quad(float(x), float(y), 16, u, v, u + step, v + step, texture, d.mColor, d.mDrawMode, d.mLinear);
        }
}

void SetCounters(benchmark::State& state, bool big)
{
    if (big)
    {
        state.counters["Mpx/s"] =
            benchmark::Counter(double(state.iterations()) * 512 * 512 / 1e6, benchmark::Counter::kIsRate);
        return;
    }
    state.counters["Mtri/s"] =
        benchmark::Counter(double(state.iterations()) * kSmallQuads * 2 / 1e6, benchmark::Counter::kIsRate);
    state.counters["Mpx/s"] = benchmark::Counter(double(state.iterations()) * kDestWidth * kDestHeight / 1e6,
                                                 benchmark::Counter::kIsRate);
}

void Ours(benchmark::State& state, Drawing d)
{
    Scene scene(d.mDestination);
    for (auto _ : state)
    {
        DrawOurs(scene, d);
        benchmark::ClobberMemory();
    }
    SetCounters(state, d.mBig);
}

void BigQuadOn(benchmark::State& state, int destination, int texture, const Color& color, int drawMode,
               bool linear)
{
    Ours(state, Drawing{true, destination, texture, color, drawMode, linear});
}

void SmallQuadsOn(benchmark::State& state, int destination, int texture, const Color& color, int drawMode,
                  bool linear)
{
    Ours(state, Drawing{false, destination, texture, color, drawMode, linear});
}

// pixman on the same destination, texture and quads. Its alpha texture is
// the same texels premultiplied, after the alpha test our rasteriser makes
// of every texel (alpha 240 and above drawn opaque, 8 and below not at all),
// so that both draw the same picture; pixman still composites every texel.
struct PixmanScene
{
    Scene mScene;
    int mDestination;
    std::vector<uint32_t> mAlphaWords;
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
        const uint32_t* texels = mScene.mAlpha->GetBits();
        mAlphaWords.assign(texels, texels + size_t(kTextureSize) * kTextureSize);
        for (uint32_t& w : mAlphaWords)
        {
            const uint32_t a = w >> 24 >= 240 ? 255 : (w >> 24 <= 8 ? 0 : w >> 24);
            auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
            w = a << 24 | channel((w >> 16) & 0xFF) << 16 | channel((w >> 8) & 0xFF) << 8 | channel(w & 0xFF);
        }
        mAlpha = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTextureSize, kTextureSize, mAlphaWords.data(),
                                          kTextureSize * 4);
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
    PixmanScene(const PixmanScene&) = delete;
    PixmanScene& operator=(const PixmanScene&) = delete;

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

struct PixmanDrawing
{
    pixman_op_t mOp;
    pixman_filter_t mFilter;
};

pixman_image_t* PrepareSource(PixmanScene& p, const Drawing& d, const PixmanDrawing& peer)
{
    pixman_image_t* source = d.mTexture == kNone ? p.mSolid : d.mTexture == kOpaque ? p.mOpaque : p.mAlpha;
    if (d.mTexture != kNone)
        p.Set(source, d.mBig ? 2.0 : 1.0, peer.mFilter);
    return source;
}

void DrawPixman(PixmanScene& p, pixman_image_t* source, const Drawing& d, const PixmanDrawing& peer)
{
    if (d.mBig)
    {
        pixman_image_composite32(peer.mOp, source, nullptr, p.mDest, 0, 0, 0, 0, 256, 128, 512, 512);
        return;
    }
    for (int y = 0; y < kDestHeight; y += 16)
        for (int x = 0; x < kDestWidth; x += 16)
            pixman_image_composite32(peer.mOp, source, nullptr, p.mDest, ((x / 16) % 16) * 16, ((y / 16) % 16) * 16,
                                     0, 0, x, y, 16, 16);
}

void Peer(benchmark::State& state, Drawing d, PixmanDrawing peer)
{
    PixmanScene p(d.mDestination);
    pixman_image_t* source = PrepareSource(p, d, peer);
    for (auto _ : state)
    {
        DrawPixman(p, source, d, peer);
        benchmark::ClobberMemory();
    }
    SetCounters(state, d.mBig);
}

// A pair: our drawing and pixman's of the same quads, and the largest
// difference of a channel that the check lets pass.
struct RasterPair
{
    const char* mName;
    Drawing mOurs;
    PixmanDrawing mPeer;
    int mLimit;
};

// The channel differences the libraries' rounding leaves: pixman weighs
// bilinear samples in 7 bits, premultiplies, and divides by 255 where we
// shift by 8. Filtered samples of the alpha texture go through our alpha
// test after filtering (above 239 drawn opaque, 8 and below not at all),
// which no pixman filter does: up to 16 steps more at those edges.
constexpr int kNearestLimit = 3;
constexpr int kLinearLimit = 8;
constexpr int kLinearAlphaLimit = 18;

const RasterPair kPairs[] = {
    {"512 untextured blend", {true, kDest8888, kNone, kHalfOrange, 0, false}, {PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 nearest put", {true, kDest8888, kOpaque, kWhite, 0, false}, {PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 nearest alpha", {true, kDest8888, kAlpha, kWhite, 0, false}, {PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 bilinear put", {true, kDest8888, kOpaque, kWhite, 0, true}, {PIXMAN_OP_SRC, PIXMAN_FILTER_BILINEAR}, kLinearLimit},
    {"512 bilinear alpha", {true, kDest8888, kAlpha, kWhite, 0, true}, {PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR}, kLinearAlphaLimit},
    {"16 untextured blend", {false, kDest8888, kNone, kHalfOrange, 0, false}, {PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"16 nearest put", {false, kDest8888, kOpaque, kWhite, 0, false}, {PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"16 nearest alpha", {false, kDest8888, kAlpha, kWhite, 0, false}, {PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"16 bilinear alpha", {false, kDest8888, kAlpha, kWhite, 0, true}, {PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR}, kLinearAlphaLimit},
    {"512 mapped nearest put", {true, kDestMapped, kOpaque, kWhite, 0, false}, {PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 mapped nearest alpha", {true, kDestMapped, kAlpha, kWhite, 0, false}, {PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 mapped nearest add", {true, kDestMapped, kOpaque, kWhite, 1, false}, {PIXMAN_OP_ADD, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 mapped bilinear put", {true, kDestMapped, kOpaque, kWhite, 0, true}, {PIXMAN_OP_SRC, PIXMAN_FILTER_BILINEAR}, kLinearLimit},
    {"512 mapped bilinear alpha", {true, kDestMapped, kAlpha, kWhite, 0, true}, {PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR}, kLinearAlphaLimit},
    {"512 565 nearest put", {true, kDest565, kOpaque, kWhite, 0, false}, {PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 565 nearest alpha", {true, kDest565, kAlpha, kWhite, 0, false}, {PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 565 nearest add", {true, kDest565, kOpaque, kWhite, 1, false}, {PIXMAN_OP_ADD, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"512 565 bilinear put", {true, kDest565, kOpaque, kWhite, 0, true}, {PIXMAN_OP_SRC, PIXMAN_FILTER_BILINEAR}, kLinearLimit},
    {"512 565 bilinear alpha", {true, kDest565, kAlpha, kWhite, 0, true}, {PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR}, kLinearAlphaLimit},
    {"16 mapped nearest put", {false, kDestMapped, kOpaque, kWhite, 0, false}, {PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"16 mapped nearest alpha", {false, kDestMapped, kAlpha, kWhite, 0, false}, {PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"16 mapped bilinear alpha", {false, kDestMapped, kAlpha, kWhite, 0, true}, {PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR}, kLinearAlphaLimit},
    {"16 565 nearest put", {false, kDest565, kOpaque, kWhite, 0, false}, {PIXMAN_OP_SRC, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"16 565 nearest alpha", {false, kDest565, kAlpha, kWhite, 0, false}, {PIXMAN_OP_OVER, PIXMAN_FILTER_NEAREST}, kNearestLimit},
    {"16 565 bilinear alpha", {false, kDest565, kAlpha, kWhite, 0, true}, {PIXMAN_OP_OVER, PIXMAN_FILTER_BILINEAR}, kLinearAlphaLimit},
};

// The destination's pixel i as four bytes of its channels in their own
// steps (5, 6 and 5 bits for 5-6-5), alpha 255 where it has none.
uint32_t Channels(const Scene& scene, int destination, size_t i)
{
    if (destination == kDest8888)
        return scene.mDest[i];
    if (destination == kDestMapped)
        return 0xFF000000u | (scene.mDest[i] & 0xFFFFFF);
    const uint32_t p = scene.mDest16[i];
    return 0xFF000000u | ((p >> 11) & 0x1F) << 16 | ((p >> 5) & 0x3F) << 8 | (p & 0x1F);
}

// Every pair drawn once on fresh destinations; false when one differs by
// more than its limit.
bool PairsAgree()
{
    bool agree = true;
    for (const RasterPair& pair : kPairs)
    {
        Scene ours(pair.mOurs.mDestination);
        DrawOurs(ours, pair.mOurs);
        PixmanScene theirs(pair.mOurs.mDestination);
        DrawPixman(theirs, PrepareSource(theirs, pair.mOurs, pair.mPeer), pair.mOurs, pair.mPeer);
        int largest = 0;
        int64_t differing = 0;
        for (size_t i = 0; i < size_t(kDestWidth) * kDestHeight; ++i)
        {
            const uint32_t a = Channels(ours, pair.mOurs.mDestination, i);
            const uint32_t b = Channels(theirs.mScene, pair.mOurs.mDestination, i);
            if (a == b)
                continue;
            ++differing;
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
        // 5-6-5 channels are compared in their own steps (one of them is 4
        // or 8 steps of an 8-bit channel), each side rounding once more.
        const int limit = pair.mOurs.mDestination == kDest565 ? 2 + (pair.mLimit + 7) / 8 : pair.mLimit;
        const bool good = largest <= limit;
        std::printf("check %-28s %s: %lld pixels differ, by at most %d (limit %d)\n", pair.mName,
                    good ? "agree" : "DIFFER", static_cast<long long>(differing), largest, limit);
        agree = agree && good;
    }
    return agree;
}

void RegisterPairs()
{
    for (const RasterPair& pair : kPairs)
    {
        const Drawing d = pair.mOurs;
        const PixmanDrawing peer = pair.mPeer;
        benchmark::RegisterBenchmark((std::string(pair.mName) + "/ours").c_str(),
                                     [d](benchmark::State& s) { Ours(s, d); });
        benchmark::RegisterBenchmark((std::string(pair.mName) + "/peer").c_str(),
                                     [d, peer](benchmark::State& s) { Peer(s, d, peer); });
    }
}

// Drawings without a pixman peer.
BENCHMARK_CAPTURE(BigQuadOn, UntexturedAdd, kDest8888, kNone, kHalfOrange, 1, false);
BENCHMARK_CAPTURE(BigQuadOn, LinearBlendColoured, kDest8888, kAlpha, kHalfOrange, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, Mapped_LinearBlendColoured, kDestMapped, kAlpha, kHalfOrange, 0, true);
BENCHMARK_CAPTURE(BigQuadOn, 565_LinearBlendColoured, kDest565, kAlpha, kHalfOrange, 0, true);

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

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!PairsAgree())
    {
        std::fprintf(stderr, "RasterBench: a pair gives different pixels; nothing is timed\n");
        return 1;
    }
    RegisterPairs();
    BenchRatios::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<BenchRatios::Pair> ratios;
    std::vector<std::string> names;
    names.reserve(2 * std::size(kPairs));
    for (const RasterPair& pair : kPairs)
    {
        names.push_back(std::string(pair.mName) + "/ours");
        names.push_back(std::string(pair.mName) + "/peer");
    }
    for (size_t i = 0; i < std::size(kPairs); ++i)
    {
        const std::string name = kPairs[i].mName;
        const char* target = name.find("bilinear") != std::string::npos ? "2.0" : "1.5";
        ratios.push_back({kPairs[i].mName, names[2 * i].c_str(), names[2 * i + 1].c_str(), target});
    }
    BenchRatios::PrintRatios(reporter, ratios);
    const double smallPut = reporter.Median("16 nearest put/ours");
    if (smallPut > 0)
        std::printf("\n16 x 16 nearest quads: %.2f M triangles/s (target: at least 8)\n",
                    kSmallQuads * 2 / smallPut * 1e3);
    benchmark::Shutdown();
    return 0;
}
