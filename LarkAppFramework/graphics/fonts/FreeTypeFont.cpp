#include "graphics/fonts/FreeTypeFont.h"

#include "threads/Mutex.h"
#include "threads/MutexLock.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"
#include "graphics/fonts/FreeTypeRenderer.h"
#include "graphics/fonts/ImageFont.h"

#include <map>
#include <memory>
#include <tuple>

namespace Lark
{

namespace
{

using RenderKey = std::tuple<std::string, int, int, bool, bool, int>;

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
    FontRenderRequest request;
    if (!FreeTypeRenderer::FindFontFile(style.mFamily, style.mBold, style.mItalic, request.mFile, request.mFaceIndex))
        return nullptr;
    request.mPixelSize = style.mPixelSize;
    request.mBold = style.mBold;
    request.mItalic = style.mItalic;
    request.mOutline = style.mOutline;
    std::shared_ptr<const RenderedFont> rendered = RenderCached(request);
    if (!rendered)
        return nullptr;
    FontData* data = MakeRenderedFontData(*rendered, style);
    ImageFont* font = new ImageFont(data);
    return font;
}

}
