#include "graphics/fonts/FreeTypeFont.h"

#include "core/LruByteCache.h"
#include "files/SystemUtil.h"
#include "threads/Mutex.h"
#include "threads/MutexLock.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "graphics/fonts/FreeTypeRenderer.h"
#include "graphics/fonts/ImageFont.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <tuple>

namespace Lark
{

namespace
{

using RenderKey = std::tuple<std::string, int, int, bool, bool, int>;
// A scaled look of one font (and its copies): the font's number, then pixel
// size, outline and shadow offsets.
using ScaledKey = std::tuple<uint64_t, int, int, int, int>;

// Bound of a scaled size or offset (pixels); the renderer refuses sizes
// beyond its own range, so the font then draws through the transform.
const int kMaxScaledLength = 1 << 20;

// Both caches are guarded by gGlyphCacheMutex: fonts are made on the
// loading thread too, and a font may go on any thread. Deliberately fixed:
// a lock of this file's own, which nothing outside it sets or needs.
Mutex gGlyphCacheMutex;
// Rendered faces by face file, index, size, styles and outline, for fonts
// made later of the same look: plain coverage, no images.
LruByteCache<RenderKey, std::shared_ptr<const RenderedFont>>* gRenderCache = nullptr;
// The glyph data of the scaled looks that fonts draw with, each counted
// once (released by the deleter). A font's looks go with its last copy.
// Their images are made and deleted outside the lock: an image takes the
// application's lock, under which fonts may be made.
using LookCache = LruByteCache<ScaledKey, std::shared_ptr<FontData>>;
LookCache* gScaledLooks = nullptr;
std::atomic<uint64_t> gNextFontNumber{1};
// Glyph images released at once beyond which the heap gives memory back.
const size_t kReturnMemoryBytes = size_t(4) << 20;

LruByteCache<RenderKey, std::shared_ptr<const RenderedFont>>& RenderCache()
{
    if (gRenderCache == nullptr)
        gRenderCache = new LruByteCache<RenderKey, std::shared_ptr<const RenderedFont>>(
            kRenderCacheBytes, kRenderCacheLooks);
    return *gRenderCache;
}

LookCache& ScaledLooks()
{
    if (gScaledLooks == nullptr)
        gScaledLooks = new LookCache(kScaledLookCacheBytes, kScaledLookCacheLooks);
    return *gScaledLooks;
}

size_t CoverageBytes(const RenderedFont& rendered)
{
    size_t bytes = 0;
    for (const RenderedLayer& layer : rendered.mLayers)
        bytes += layer.mCoverage.size();
    return bytes;
}

// The bytes of the 32-bit glyph images of data.
size_t ImageBytes(const FontData& data)
{
    size_t bytes = 0;
    for (const auto& layer : data.mLayers)
    {
        const MemoryImage* image = layer->mImage ? layer->mImage->Get() : nullptr;
        if (image != nullptr)
            bytes += size_t(image->GetWidth()) * size_t(image->GetHeight()) * 4;
    }
    return bytes;
}

// The same of the images that MakeRenderedFontData makes of rendered for
// style: the main layer, the outline layer, and the shadow (a copy of the
// outline, else of the main layer).
size_t ImageBytes(const RenderedFont& rendered, const FreeTypeFontStyle& style)
{
    size_t main = 0;
    size_t outline = 0;
    for (const RenderedLayer& layer : rendered.mLayers)
        (layer.mName == "OUTLINE" ? outline : main) += size_t(layer.mWidth) * size_t(layer.mHeight) * 4;
    return main + outline + (style.mShadow ? (outline != 0 ? outline : main) : 0);
}

MemoryImage* MakeGlyphImage(const RenderedLayer& layer)
{
    const size_t count = size_t(layer.mWidth) * layer.mHeight;
    uint32_t* pixels = new uint32_t[count + 1];
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t alpha = layer.mCoverage[i];
        pixels[i] = alpha == 0 ? 0 : (alpha << 24 | 0xFFFFFF);
    }
    MemoryImage* image = new MemoryImage();
    image->SetBits(pixels, layer.mWidth, layer.mHeight);
    return image;
}

void FillLayer(FontLayer& layer, const RenderedLayer& source, const RenderedFont& rendered)
{
    AssignWrappedImage(layer.mImage, MakeGlyphImage(source), true);
    for (const RenderedGlyph& glyph : source.mGlyphs)
    {
        CharData& record = layer.GetOrCreateCharData(glyph.mCode);
        record.mImageRect = Rect(glyph.mX, glyph.mY, glyph.mWidth, glyph.mHeight);
        record.mOffsetX = glyph.mOffsetX;
        record.mOffsetY = glyph.mOffsetY;
        record.mWidth = static_cast<int16_t>(glyph.mAdvance);
    }
    for (const KerningPair& pair : rendered.mKerning)
        layer.SetKerning(pair.mFirst, pair.mSecond, pair.mOffset);
    layer.mAscent = rendered.mAscent;
    layer.mHeight = rendered.mAscent + rendered.mDescent;
    layer.mLineSpacingOffset = rendered.mLineGap;
}

// The layer takes colour's red, green and blue and the text's alpha.
void TintLayer(FontLayer& layer, const Color& color)
{
    layer.mColorMult = Color(0, 0, 0, 255);
    layer.mColorAdd = Color(color.mRed, color.mGreen, color.mBlue, 0);
}

FontRenderRequest RequestFor(const FreeTypeFontStyle& style, const std::string& file, int faceIndex)
{
    FontRenderRequest request;
    request.mFile = file;
    request.mFaceIndex = faceIndex;
    request.mPixelSize = style.mPixelSize;
    request.mBold = style.mBold;
    request.mItalic = style.mItalic;
    request.mOutline = style.mOutline;
    return request;
}

// The face rendered for the request, from the cache when it holds it.
std::shared_ptr<const RenderedFont> RenderCached(const FontRenderRequest& request)
{
    RenderKey key(request.mFile, request.mFaceIndex, request.mPixelSize, request.mBold, request.mItalic,
                  request.mOutline);
    MutexLock lock(gGlyphCacheMutex);
    if (const auto* kept = RenderCache().Find(key))
        return *kept;
    auto rendered = std::make_shared<RenderedFont>();
    std::string error;
    if (!FreeTypeRenderer::Render(request, *rendered, error))
        return nullptr;
    RenderCache().Insert(key, rendered, CoverageBytes(*rendered));
    return rendered;
}

// The font data of style from the face file; null when rendering fails (a
// size out of range, a damaged file).
FontData* RenderFontData(const FreeTypeFontStyle& style, const std::string& file, int faceIndex)
{
    std::shared_ptr<const RenderedFont> rendered = RenderCached(RequestFor(style, file, faceIndex));
    return rendered ? MakeRenderedFontData(*rendered, style) : nullptr;
}

// A length of the look scaled to whole pixels; one that was there stays at
// least a pixel long.
int ScaledLength(int length, float scale)
{
    if (length == 0)
        return 0;
    const double scaled = std::round(double(length) * scale);
    const double magnitude = std::max(1.0, std::min(std::fabs(scaled), double(kMaxScaledLength)));
    return int(length < 0 ? -magnitude : magnitude);
}

FreeTypeFontStyle ScaledStyle(const FreeTypeFontStyle& style, float scale)
{
    FreeTypeFontStyle scaled = style;
    scaled.mPixelSize = ScaledLength(style.mPixelSize, scale);
    scaled.mOutline = ScaledLength(style.mOutline, scale);
    scaled.mShadowX = ScaledLength(style.mShadowX, scale);
    scaled.mShadowY = ScaledLength(style.mShadowY, scale);
    return scaled;
}

}

FontData* MakeRenderedFontData(const RenderedFont& rendered, const FreeTypeFontStyle& style)
{
    FontData* data = new FontData();
    data->mInitialized = true;
    data->mSourceFile = rendered.mFamily;
    data->mDefaultPointSize = style.mPixelSize;
    const RenderedLayer* mainSource = nullptr;
    const RenderedLayer* outlineSource = nullptr;
    for (const RenderedLayer& layer : rendered.mLayers)
    {
        if (layer.mName == "MAIN")
            mainSource = &layer;
        else if (layer.mName == "OUTLINE")
            outlineSource = &layer;
    }
    if (mainSource == nullptr)
        return data;
    if (style.mShadow)
    {
        FontLayer* shadow = data->AddLayer("SHADOW");
        FillLayer(*shadow, outlineSource != nullptr ? *outlineSource : *mainSource, rendered);
        shadow->mOffsetX = style.mShadowX;
        shadow->mOffsetY = style.mShadowY;
        shadow->mBaseOrder = -2;
        // The shadow adds to the height, as it does for the system font.
        shadow->mHeight += style.mShadowY < 0 ? -style.mShadowY : style.mShadowY;
        TintLayer(*shadow, style.mShadowColor);
    }
    if (outlineSource != nullptr)
    {
        FontLayer* outline = data->AddLayer("OUTLINE");
        FillLayer(*outline, *outlineSource, rendered);
        outline->mBaseOrder = -1;
        TintLayer(*outline, style.mOutlineColor);
    }
    FontLayer* main = data->AddLayer("MAIN");
    FillLayer(*main, *mainSource, rendered);
    return data;
}

ImageFont* MakeFreeTypeFont(const FreeTypeFontStyle& style)
{
    std::string file;
    int faceIndex = 0;
    if (!FreeTypeRenderer::FindFontFile(style.mFamily, style.mBold, style.mItalic, file, faceIndex))
        return nullptr;
    FontData* data = RenderFontData(style, file, faceIndex);
    return data != nullptr ? new FreeTypeFont(data, style, file, faceIndex) : nullptr;
}

// What a font and its copies share: the look to scale, and the number that
// keys their scaled looks. The last copy to go takes the looks with it.
struct FreeTypeFont::ScaledGlyphs
{
    FreeTypeFontStyle mStyle;
    std::string mFile;
    int mFaceIndex = 0;
    uint64_t mNumber = gNextFontNumber++;
    size_t mBytes = 0; // of the glyph images at the style's own size

    ~ScaledGlyphs()
    {
        LookCache::Dropped looks; // deleted once the lock is let go
        size_t released = 0;
        {
            MutexLock lock(gGlyphCacheMutex);
            if (gScaledLooks == nullptr)
                return;
            const size_t before = gScaledLooks->GetBytes();
            gScaledLooks->EraseRange(ScaledKey(mNumber, INT_MIN, INT_MIN, INT_MIN, INT_MIN),
                                     ScaledKey(mNumber, INT_MAX, INT_MAX, INT_MAX, INT_MAX), &looks);
            released = before - gScaledLooks->GetBytes();
        }
        looks.clear();
        // Zoomed text leaves megabytes of glyph images that the heap would
        // otherwise keep after the font is gone.
        if (released >= kReturnMemoryBytes)
            ReturnFreeMemoryToSystem();
    }
};

FreeTypeFont::FreeTypeFont(FontData* data, const FreeTypeFontStyle& style, const std::string& file,
                           int faceIndex)
    : ImageFont(data), mScaled(std::make_shared<ScaledGlyphs>())
{
    mScaled->mStyle = style;
    mScaled->mFile = file;
    mScaled->mFaceIndex = faceIndex;
    mScaled->mBytes = ImageBytes(*data);
}

FreeTypeFont::FreeTypeFont(const FreeTypeFont& other) : ImageFont(other), mScaled(other.mScaled) {}

Font* FreeTypeFont::Duplicate()
{
    return new FreeTypeFont(*this);
}

FontData* FreeTypeFont::GlyphDataAtScale(float scale)
{
    const FreeTypeFontStyle style = ScaledStyle(mScaled->mStyle, scale);
    const ScaledKey key(mScaled->mNumber, style.mPixelSize, style.mOutline, style.mShadowX, style.mShadowY);
    // Only drawing (under the font drawing lock) finds and adds looks, so a
    // look returned here stays until the draw that asked for it ends.
    {
        MutexLock lock(gGlyphCacheMutex);
        if (const auto* kept = ScaledLooks().Find(key))
            return kept->get();
    }
    // Scaled looks do not go through the cache of rendered faces: their
    // images are kept here instead. The glyphs' area grows with the square
    // of the size; a look that would plainly be too large is not rendered.
    const double growth = double(style.mPixelSize) / std::max(1, mScaled->mStyle.mPixelSize);
    const bool plainlyTooLarge = double(mScaled->mBytes) * growth * growth > 2.0 * double(kMaxScaledLookBytes);
    RenderedFont rendered;
    std::string error;
    std::shared_ptr<FontData> data;
    size_t bytes = 0;
    if (!plainlyTooLarge &&
        FreeTypeRenderer::Render(RequestFor(style, mScaled->mFile, mScaled->mFaceIndex), rendered, error))
    {
        bytes = ImageBytes(rendered, style);
        if (bytes <= kMaxScaledLookBytes)
        {
            FontData* made = MakeRenderedFontData(rendered, style);
            made->AddRef();
            data.reset(made, [](FontData* counted) { counted->Release(); });
        }
    }
    // A look not made (too large, or refused by the renderer) is kept as
    // none, so that it is not tried again at every draw; the text is drawn
    // through the transform.
    LookCache::Dropped dropped; // deleted once the lock is let go
    MutexLock lock(gGlyphCacheMutex);
    return ScaledLooks().Insert(key, data, data ? bytes : 0, &dropped) ? data.get() : nullptr;
}

GlyphCacheFigures GetScaledLookCacheFigures()
{
    MutexLock lock(gGlyphCacheMutex);
    return {ScaledLooks().GetEntryCount(), ScaledLooks().GetBytes()};
}

GlyphCacheFigures GetRenderCacheFigures()
{
    MutexLock lock(gGlyphCacheMutex);
    return {RenderCache().GetEntryCount(), RenderCache().GetBytes()};
}

}
