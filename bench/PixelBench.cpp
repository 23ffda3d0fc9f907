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
// Blits and text go into both states a destination can be in: scanned
// opaque (both alpha flags false, as after loading an opaque picture) and
// made by Create (both flags true, whatever its pixels).
//
// pixman works on premultiplied words: its sources are the same pictures
// premultiplied once before timing. Before timing, every pair is run once
// on fresh destinations and the results compared: copies and opaque fills
// to the bit, blends within a few steps of a channel (the two libraries
// round differently). An opaque blit into a Create'd destination is
// composited by the blend form, which gives S - 1 for a channel where the
// destination's is below the source's; the check holds it to that form and
// prints how many pixels differ from memcpy's copy.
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

#include "MedianRatios.h"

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

// pixman's form of a straight-alpha word: each channel times alpha / 255,
// rounded.
uint32_t Premultiplied(uint32_t word)
{
    const uint32_t a = word >> 24;
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | channel((word >> 16) & 0xFF) << 16 | channel((word >> 8) & 0xFF) << 8 | channel(word & 0xFF);
}

std::vector<uint32_t> PremultipliedSource(SourceKind kind, int width, int height)
{
    std::unique_ptr<MemoryImage> source = MakeSource(kind, width, height);
    std::vector<uint32_t> words(source->GetBits(), source->GetBits() + size_t(width) * height);
    for (uint32_t& w : words)
        w = Premultiplied(w);
    return words;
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

// A blit of ours: the source and a fresh destination, drawn by Draw.
struct OurBlitter
{
    int mWidth, mHeight, mX, mY, mDrawMode;
    std::unique_ptr<MemoryImage> mSource;
    std::unique_ptr<MemoryImage> mDest;

    OurBlitter(SourceKind kind, bool sprite, bool created, int drawMode)
        : mWidth(SourceSize(sprite, false)), mHeight(SourceSize(sprite, true)), mX(sprite ? kSpriteX : 0),
          mY(sprite ? kSpriteY : 0), mDrawMode(drawMode), mSource(MakeSource(kind, mWidth, mHeight)),
          mDest(MakeDest(created))
    {
    }
    void Draw() { mDest->Blt(mSource.get(), mX, mY, Rect(0, 0, mWidth, mHeight), Color::White, mDrawMode); }
};

void OurBlit(benchmark::State& state, SourceKind kind, bool sprite, bool created, int drawMode)
{
    OurBlitter blitter(kind, sprite, created, drawMode);
    for (auto _ : state)
    {
        blitter.Draw();
        benchmark::DoNotOptimize(blitter.mDest->mBits.get());
        benchmark::ClobberMemory();
    }
}

struct MemcpyBlitter
{
    int mWidth, mHeight, mX, mY;
    std::unique_ptr<MemoryImage> mSource;
    std::vector<uint32_t> mDest = OpaqueBackground();

    explicit MemcpyBlitter(bool sprite)
        : mWidth(SourceSize(sprite, false)), mHeight(SourceSize(sprite, true)), mX(sprite ? kSpriteX : 0),
          mY(sprite ? kSpriteY : 0), mSource(MakeSource(kOpaqueSource, mWidth, mHeight))
    {
    }
    void Draw()
    {
        const uint32_t* bits = mSource->GetBits();
        for (int j = 0; j < mHeight; ++j)
            std::memcpy(&mDest[size_t(mY + j) * kDestWidth + mX], bits + size_t(j) * mWidth, size_t(mWidth) * 4);
    }
};

void MemcpyBlit(benchmark::State& state, bool sprite)
{
    MemcpyBlitter blitter(sprite);
    for (auto _ : state)
    {
        blitter.Draw();
        benchmark::DoNotOptimize(blitter.mDest.data());
        benchmark::ClobberMemory();
    }
}

pixman_image_t* Wrap(uint32_t* bits, int width, int height)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, bits, width * 4);
}

// pixman's composite of the premultiplied source into an opaque
// destination (whose words are the same premultiplied or not).
struct PixmanBlitter
{
    int mWidth, mHeight, mX, mY;
    pixman_op_t mOp;
    std::vector<uint32_t> mSourceWords;
    std::vector<uint32_t> mDest = OpaqueBackground();
    pixman_image_t* mSrc;
    pixman_image_t* mDst;

    PixmanBlitter(SourceKind kind, bool sprite, pixman_op_t op)
        : mWidth(SourceSize(sprite, false)), mHeight(SourceSize(sprite, true)), mX(sprite ? kSpriteX : 0),
          mY(sprite ? kSpriteY : 0), mOp(op), mSourceWords(PremultipliedSource(kind, mWidth, mHeight)),
          mSrc(Wrap(mSourceWords.data(), mWidth, mHeight)), mDst(Wrap(mDest.data(), kDestWidth, kDestHeight))
    {
    }
    ~PixmanBlitter()
    {
        pixman_image_unref(mSrc);
        pixman_image_unref(mDst);
    }
    PixmanBlitter(const PixmanBlitter&) = delete;
    PixmanBlitter& operator=(const PixmanBlitter&) = delete;
    void Draw() { pixman_image_composite32(mOp, mSrc, nullptr, mDst, 0, 0, 0, 0, mX, mY, mWidth, mHeight); }
};

void PixmanBlit(benchmark::State& state, SourceKind kind, bool sprite, pixman_op_t op)
{
    PixmanBlitter blitter(kind, sprite, op);
    for (auto _ : state)
    {
        blitter.Draw();
        benchmark::DoNotOptimize(blitter.mDest.data());
        benchmark::ClobberMemory();
    }
}

Rect FillArea(bool sprite)
{
    return sprite ? Rect(kSpriteX, kSpriteY, kSpriteSize, kSpriteSize) : Rect(0, 0, kDestWidth, kDestHeight);
}

// The fills' colour: opaque it is white, the word memset writes as bytes
// of 0xFF.
Color FillColour(int alpha)
{
    return alpha == 255 ? Color(255, 255, 255, 255) : Color(200, 120, 40, alpha);
}

void OurFillOnce(MemoryImage* dest, bool sprite, int alpha)
{
    dest->FillRect(FillArea(sprite), FillColour(alpha), DRAWMODE_NORMAL);
}

void OurFill(benchmark::State& state, bool sprite, int alpha)
{
    std::unique_ptr<MemoryImage> dest = MakeDest(false);
    for (auto _ : state)
    {
        OurFillOnce(dest.get(), sprite, alpha);
        benchmark::DoNotOptimize(dest->mBits.get());
        benchmark::ClobberMemory();
    }
}

void MemsetFillOnce(std::vector<uint32_t>& dest, bool sprite)
{
    const Rect area = FillArea(sprite);
    for (int j = 0; j < area.mHeight; ++j)
        std::memset(&dest[size_t(area.mY + j) * kDestWidth + area.mX], 0xFF, size_t(area.mWidth) * 4);
}

void MemsetFill(benchmark::State& state, bool sprite)
{
    std::vector<uint32_t> dest = OpaqueBackground();
    for (auto _ : state)
    {
        MemsetFillOnce(dest, sprite);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
}

// pixman's solid of a straight colour: its channels premultiplied, 16 bits.
pixman_image_t* PixmanSolid(const Color& c)
{
    auto premultiplied = [&c](int channel) { return uint16_t((channel * c.mAlpha + 127) / 255 * 257); };
    const pixman_color_t colour = {premultiplied(c.mRed), premultiplied(c.mGreen), premultiplied(c.mBlue),
                                   uint16_t(c.mAlpha * 257)};
    return pixman_image_create_solid_fill(&colour);
}

struct PixmanFiller
{
    std::vector<uint32_t> mDest = OpaqueBackground();
    pixman_image_t* mDst = Wrap(mDest.data(), kDestWidth, kDestHeight);
    pixman_image_t* mSolid;
    Rect mArea;

    PixmanFiller(bool sprite, int alpha) : mSolid(PixmanSolid(FillColour(alpha))), mArea(FillArea(sprite)) {}
    ~PixmanFiller()
    {
        pixman_image_unref(mSolid);
        pixman_image_unref(mDst);
    }
    PixmanFiller(const PixmanFiller&) = delete;
    PixmanFiller& operator=(const PixmanFiller&) = delete;
    void Draw()
    {
        pixman_image_composite32(PIXMAN_OP_OVER, mSolid, nullptr, mDst, 0, 0, 0, 0, mArea.mX, mArea.mY,
                                 mArea.mWidth, mArea.mHeight);
    }
};

void PixmanSolidOver(benchmark::State& state, bool sprite, int alpha)
{
    PixmanFiller filler(sprite, alpha);
    for (auto _ : state)
    {
        filler.Draw();
        benchmark::DoNotOptimize(filler.mDest.data());
        benchmark::ClobberMemory();
    }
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

void OurText(benchmark::State& state, const Color& color, bool created)
{
    FontHost host;
    std::unique_ptr<ImageFont> font = LoadBodyFont(host);
    std::unique_ptr<MemoryImage> dest = MakeDest(created);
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

// pixman compositing the paragraph's glyphs: a solid of each blit's colour
// through the glyph's alpha as a mask, at the blit's place.
struct PixmanParagraph
{
    FontHost mHost;
    std::unique_ptr<ImageFont> mFont = LoadBodyFont(mHost);
    GlyphRecorder mRecorder;
    std::map<MemoryImage*, pixman_image_t*> mMasks;
    std::map<uint32_t, pixman_image_t*> mSolids;
    std::vector<std::vector<uint8_t>> mStore;
    std::vector<uint32_t> mDest = OpaqueBackground();
    pixman_image_t* mDst = Wrap(mDest.data(), kDestWidth, kDestHeight);

    explicit PixmanParagraph(const Color& color)
    {
        DrawParagraph(&mRecorder, mFont.get(), color);
        for (const GlyphRecorder::Glyph& glyph : mRecorder.mGlyphs)
        {
            if (!mMasks.count(glyph.mImage))
                mMasks[glyph.mImage] = AlphaMask(glyph.mImage, mStore);
            if (!mSolids.count(glyph.mColor.ToInt()))
                mSolids[glyph.mColor.ToInt()] = PixmanSolid(glyph.mColor);
        }
    }
    ~PixmanParagraph()
    {
        for (auto& m : mMasks)
            pixman_image_unref(m.second);
        for (auto& s : mSolids)
            pixman_image_unref(s.second);
        pixman_image_unref(mDst);
    }
    PixmanParagraph(const PixmanParagraph&) = delete;
    PixmanParagraph& operator=(const PixmanParagraph&) = delete;

    void Draw()
    {
        for (const GlyphRecorder::Glyph& glyph : mRecorder.mGlyphs)
            pixman_image_composite32(PIXMAN_OP_OVER, mSolids[glyph.mColor.ToInt()], mMasks[glyph.mImage], mDst, 0,
                                     0, glyph.mSrc.mX, glyph.mSrc.mY, glyph.mX, glyph.mY, glyph.mSrc.mWidth,
                                     glyph.mSrc.mHeight);
    }
};

void PixmanText(benchmark::State& state, const Color& color)
{
    PixmanParagraph paragraph(color);
    for (auto _ : state)
    {
        paragraph.Draw();
        benchmark::DoNotOptimize(paragraph.mDest.data());
        benchmark::ClobberMemory();
    }
    double pixels = 0;
    for (const GlyphRecorder::Glyph& glyph : paragraph.mRecorder.mGlyphs)
        pixels += double(glyph.mSrc.mWidth) * glyph.mSrc.mHeight;
    state.counters["glyphs"] = double(paragraph.mRecorder.mGlyphs.size());
    state.counters["pixels"] = pixels;
}

// The largest difference of one channel between two pictures of the
// destination's size, and how many pixels differ at all.
struct Difference
{
    int mLargest = 0;
    int64_t mPixels = 0;
};

Difference Compare(const uint32_t* ours, const uint32_t* theirs)
{
    Difference d;
    for (size_t i = 0; i < size_t(kDestWidth) * kDestHeight; ++i)
    {
        if (ours[i] == theirs[i])
            continue;
        ++d.mPixels;
        for (int shift = 0; shift < 32; shift += 8)
            d.mLargest = std::max(d.mLargest, std::abs(int((ours[i] >> shift) & 0xFF) - int((theirs[i] >> shift) & 0xFF)));
    }
    return d;
}

// An opaque white source pixel s over d by the blend form of a destination
// whose alpha flags are set: A' is 255 and the weight 255, channels by the
// split form.
uint32_t OpaqueOverByBlendForm(uint32_t d, uint32_t s)
{
    uint32_t result = 0xFF000000u;
    for (uint32_t mask : {0xFF0000u, 0xFF00u, 0xFFu})
        result |= ((((d & mask) * 1) >> 8) + (((s & mask) * 255) >> 8)) & mask;
    return result;
}

// Prints one check; false when the difference passes the limit.
bool Report(const std::string& pair, const Difference& d, int limit)
{
    const bool good = d.mLargest <= limit;
    std::printf("check %-46s %s: %lld pixels differ, by at most %d (limit %d)\n", pair.c_str(),
                good ? "agree" : "DIFFER", static_cast<long long>(d.mPixels), d.mLargest, limit);
    return good;
}

// Steps of a channel that rounding may put between our blend forms and
// pixman's (premultiplied source, different divisions).
constexpr int kBlendLimit = 3;

// Every pair run once on fresh destinations; false when any differs.
bool PairsAgree()
{
    bool agree = true;
    for (bool sprite : {false, true})
    {
        const std::string size = sprite ? "Sprite" : "Full";
        {
            MemcpyBlitter copy(sprite);
            copy.Draw();
            OurBlitter scanned(kOpaqueSource, sprite, false, DRAWMODE_NORMAL);
            scanned.Draw();
            agree &= Report("OpaqueBlitIntoScanned" + size + " vs memcpy", Compare(scanned.mDest->GetBits(), copy.mDest.data()), 0);
            OurBlitter created(kOpaqueSource, sprite, true, DRAWMODE_NORMAL);
            std::vector<uint32_t> expected(created.mDest->GetBits(), created.mDest->GetBits() + copy.mDest.size());
            const uint32_t* source = created.mSource->GetBits();
            for (int j = 0; j < created.mHeight; ++j)
                for (int i = 0; i < created.mWidth; ++i)
                {
                    uint32_t& d = expected[size_t(created.mY + j) * kDestWidth + created.mX + i];
                    d = OpaqueOverByBlendForm(d, source[size_t(j) * created.mWidth + i]);
                }
            created.Draw();
            agree &= Report("OpaqueBlitIntoCreated" + size + " vs its blend form", Compare(created.mDest->GetBits(), expected.data()), 0);
            const Difference fromCopy = Compare(created.mDest->GetBits(), copy.mDest.data());
            std::printf("note  OpaqueBlitIntoCreated%s: the blend form gives S - 1 where memcpy gives S in %lld "
                        "pixels (kept: a Create'd destination composites)\n",
                        size.c_str(), static_cast<long long>(fromCopy.mPixels));
        }
        for (SourceKind kind : {kRandomAlphaSource, kDiscSource})
            for (bool created : {false, true})
            {
                OurBlitter ours(kind, sprite, created, DRAWMODE_NORMAL);
                ours.Draw();
                PixmanBlitter theirs(kind, sprite, PIXMAN_OP_OVER);
                theirs.Draw();
                agree &= Report(std::string(kind == kDiscSource ? "AlphaBlitDisc" : "AlphaBlitRandom") +
                                    (created ? "IntoCreated" : "IntoScanned") + size,
                                Compare(ours.mDest->GetBits(), theirs.mDest.data()), kBlendLimit);
            }
        {
            OurBlitter ours(kRandomAlphaSource, sprite, false, DRAWMODE_ADDITIVE);
            ours.Draw();
            PixmanBlitter theirs(kRandomAlphaSource, sprite, PIXMAN_OP_ADD);
            theirs.Draw();
            agree &= Report("AdditiveBlit" + size, Compare(ours.mDest->GetBits(), theirs.mDest.data()), kBlendLimit);
        }
        for (int alpha : {128, 255})
        {
            std::unique_ptr<MemoryImage> ours = MakeDest(false);
            OurFillOnce(ours.get(), sprite, alpha);
            Difference d;
            if (alpha == 255)
            {
                std::vector<uint32_t> theirs = OpaqueBackground();
                MemsetFillOnce(theirs, sprite);
                d = Compare(ours->GetBits(), theirs.data());
            }
            else
            {
                PixmanFiller theirs(sprite, alpha);
                theirs.Draw();
                d = Compare(ours->GetBits(), theirs.mDest.data());
            }
            agree &= Report(std::string(alpha == 255 ? "FillOpaque" : "FillAlpha") + size, d, alpha == 255 ? 0 : kBlendLimit);
        }
    }
    const Color white(255, 255, 255, 255), coloured(250, 225, 160, 255);
    for (const Color& colour : {white, coloured})
        for (bool created : {false, true})
        {
            FontHost host;
            std::unique_ptr<ImageFont> font = LoadBodyFont(host);
            std::unique_ptr<MemoryImage> ours = MakeDest(created);
            DrawParagraph(ours.get(), font.get(), colour);
            PixmanParagraph theirs(colour);
            theirs.Draw();
            agree &= Report(std::string(colour == white ? "TextWhite" : "TextColoured") +
                                (created ? "IntoCreated" : "IntoScanned"),
                            Compare(ours->GetBits(), theirs.mDest.data()), kBlendLimit);
        }
    return agree;
}

// Every registered pair's case and run names, for the table of ratios.
std::vector<std::string> gPairNames;

void RegisterPair(const std::string& name, std::function<void(benchmark::State&)> ours,
                  std::function<void(benchmark::State&)> peer)
{
    gPairNames.push_back(name);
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
        for (bool created : {false, true})
        {
            const std::string into = created ? "IntoCreated" : "IntoScanned";
            RegisterPair("AlphaBlitRandom" + into + size + " vs pixman OVER",
                         [=](benchmark::State& s) { OurBlit(s, kRandomAlphaSource, sprite, created, DRAWMODE_NORMAL); },
                         [=](benchmark::State& s) { PixmanBlit(s, kRandomAlphaSource, sprite, PIXMAN_OP_OVER); });
            RegisterPair("AlphaBlitDisc" + into + size + " vs pixman OVER",
                         [=](benchmark::State& s) { OurBlit(s, kDiscSource, sprite, created, DRAWMODE_NORMAL); },
                         [=](benchmark::State& s) { PixmanBlit(s, kDiscSource, sprite, PIXMAN_OP_OVER); });
        }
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
    for (bool created : {false, true})
    {
        const std::string into = created ? "IntoCreated" : "IntoScanned";
        RegisterPair("TextWhite" + into + " vs pixman glyphs", [=](benchmark::State& s) { OurText(s, white, created); },
                     [=](benchmark::State& s) { PixmanText(s, white); });
        RegisterPair("TextColoured" + into + " vs pixman glyphs",
                     [=](benchmark::State& s) { OurText(s, coloured, created); },
                     [=](benchmark::State& s) { PixmanText(s, coloured); });
    }
}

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
    if (!PairsAgree())
    {
        std::fprintf(stderr, "PixelBench: a pair gives different pixels; nothing is timed\n");
        return 1;
    }
    RegisterCases();
    BenchRatios::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<std::string> runs;
    runs.reserve(2 * gPairNames.size());
    for (const std::string& name : gPairNames)
    {
        runs.push_back(name + "/ours");
        runs.push_back(name + "/peer");
    }
    std::vector<BenchRatios::Pair> pairs;
    for (size_t i = 0; i < gPairNames.size(); ++i)
    {
        const std::string& name = gPairNames[i];
        const bool text = name.compare(0, 4, "Text") == 0, alpha = name.compare(0, 5, "Alpha") == 0;
        const bool opaqueBlit = name.compare(0, 10, "OpaqueBlit") == 0;
        pairs.push_back({name.c_str(), runs[2 * i].c_str(), runs[2 * i + 1].c_str(),
                         opaqueBlit ? "1.25" : (text || alpha ? "1.5" : "-")});
    }
    BenchRatios::PrintRatios(reporter, pairs);
    benchmark::Shutdown();
    return 0;
}
