#include "graphics/fonts/FreeTypeFont.h"

#include "threads/Mutex.h"
#include "threads/MutexLock.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "graphics/fonts/FreeTypeRenderer.h"
#include "graphics/fonts/ImageFont.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace Lark
{

namespace
{

using RenderKey = std::tuple<std::string, int, int, bool, bool, int>;
// A scaled look: pixel size, outline, shadow offsets.
using ScaledKey = std::tuple<int, int, int, int>;

// Looks kept per font before they start afresh.
const size_t kMaxScaledLooks = 8;
// Bound of a scaled size or offset (pixels); the renderer refuses sizes
// beyond its own range, so the font then draws through the transform.
const int kMaxScaledLength = 1 << 20;

// Rendered glyphs by face file, index, size, styles and outline. Plain data
// (no images), kept for the life of the process; guarded by gRenderCacheMutex
// since fonts may be made on the loading thread.
Mutex gRenderCacheMutex;
std::map<RenderKey, std::shared_ptr<const RenderedFont>>* gRenderCache = nullptr;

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

std::shared_ptr<const RenderedFont> RenderCached(const FontRenderRequest& request)
{
    RenderKey key(request.mFile, request.mFaceIndex, request.mPixelSize, request.mBold, request.mItalic,
                  request.mOutline);
    MutexLock lock(gRenderCacheMutex);
    if (gRenderCache == nullptr)
        gRenderCache = new std::map<RenderKey, std::shared_ptr<const RenderedFont>>();
    auto found = gRenderCache->find(key);
    if (found != gRenderCache->end())
        return found->second;
    auto rendered = std::make_shared<RenderedFont>();
    std::string error;
    if (!FreeTypeRenderer::Render(request, *rendered, error))
        return nullptr;
    (*gRenderCache)[key] = rendered;
    return rendered;
}

// The font data of style from the face file; null when rendering fails (a
// size out of range, a damaged file).
FontData* RenderFontData(const FreeTypeFontStyle& style, const std::string& file, int faceIndex)
{
    FontRenderRequest request;
    request.mFile = file;
    request.mFaceIndex = faceIndex;
    request.mPixelSize = style.mPixelSize;
    request.mBold = style.mBold;
    request.mItalic = style.mItalic;
    request.mOutline = style.mOutline;
    std::shared_ptr<const RenderedFont> rendered = RenderCached(request);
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

// The glyph data made for each scaled look, counted (one reference each).
struct FreeTypeFont::ScaledGlyphs
{
    FreeTypeFontStyle mStyle;
    std::string mFile;
    int mFaceIndex = 0;
    std::map<ScaledKey, FontData*> mData; // null where rendering failed

    ~ScaledGlyphs() { Clear(); }
    void Clear()
    {
        for (auto& entry : mData)
        {
            if (entry.second != nullptr)
                entry.second->Release();
        }
        mData.clear();
    }
};

FreeTypeFont::FreeTypeFont(FontData* data, const FreeTypeFontStyle& style, const std::string& file,
                           int faceIndex)
    : ImageFont(data), mScaled(std::make_shared<ScaledGlyphs>())
{
    mScaled->mStyle = style;
    mScaled->mFile = file;
    mScaled->mFaceIndex = faceIndex;
}

FreeTypeFont::FreeTypeFont(const FreeTypeFont& other) : ImageFont(other), mScaled(other.mScaled) {}

Font* FreeTypeFont::Duplicate()
{
    return new FreeTypeFont(*this);
}

FontData* FreeTypeFont::GlyphDataAtScale(float scale)
{
    const FreeTypeFontStyle style = ScaledStyle(mScaled->mStyle, scale);
    const ScaledKey key(style.mPixelSize, style.mOutline, style.mShadowX, style.mShadowY);
    auto found = mScaled->mData.find(key);
    if (found != mScaled->mData.end())
        return found->second;
    // A window resized again and again asks for many sizes: past a few,
    // the looks kept start afresh.
    if (mScaled->mData.size() >= kMaxScaledLooks)
        mScaled->Clear();
    FontData* data = RenderFontData(style, mScaled->mFile, mScaled->mFaceIndex);
    if (data != nullptr)
        data->AddRef();
    mScaled->mData[key] = data;
    return data;
}

}
