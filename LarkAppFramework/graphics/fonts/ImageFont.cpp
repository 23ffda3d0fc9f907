/*
 * A bitmap font drawn from layered glyph images held in a reference-counted FontData, which is
 * shared by copies, merged fonts and fallbacks. The constructors fill the FontData from a
 * descriptor, a binary cache, a widths file, a bare image or ready-made data, then
 * GenerateActiveLayers picks the layers to draw: those of its own data and of every fallback font
 * that pass the tag rules and layer switches, each given an image that is scaled, replaced by
 * alternate data, or shared. Setters that change tags, scale, switches, fallbacks or alternate
 * data only mark the layers stale, and Prepare rebuilds them before the next measure or setting.
 * Widths are measured per active layer and the widest is taken.
 */
#include "graphics/fonts/ImageFont.h"

#include "files/FileUtil.h"
#include "files/LarkFileTable.h"
#include "text/LarkString.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "files/PathUtil.h"
#include "text/StringUtil.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/FontLayer.h"

#include <algorithm>
#include <cassert>

namespace Lark
{

// The starting value of mPreScaledImages for each font constructed afterwards; copies keep the
// value of the font they copy.
bool gImageFontPreScaledImages = true;

namespace
{

// Reads times from the pak interface when one is installed, otherwise from the file system, so
// descriptors inside a pak compare against cache files on disk.
int64_t FontFileTime(const std::string& path)
{
    return gPakInterface != nullptr ? gPakInterface->GetFileTime(path) : GetFileModTime(path);
}

// The cache file of a descriptor, inside the cache folder whatever the
// descriptor's path holds; false when the path would leave that folder.
bool CachePathFor(const std::string& folder, const std::string& name, std::string& out)
{
    // folder "fonts/" and name "Big" give "fonts/Big.bin"; leading separators are stripped so the
    // path stays relative to the cache folder, and ConfinePath decides whether it is accepted.
    std::string relative = folder + name + ".bin";
    size_t start = relative.find_first_not_of("/\\");
    if (start == std::string::npos)
        return false;
    return ConfinePath(GetCacheDir(), relative.substr(start), out);
}

}

// mResolvedColor is not copied and keeps its default; every other field, including the shared
// image reference, is carried over.
ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mScaledCharImageRects(other.mScaledCharImageRects),
      mAltPlacements(other.mAltPlacements),
      mBaseFontLayer(other.mBaseFontLayer),
      mAltFontLayer(other.mAltFontLayer),
      mColorMultOverride(other.mColorMultOverride),
      mColorAddOverride(other.mColorAddOverride),
      mScale(other.mScale),
      mSpacing(other.mSpacing),
      mImage(other.mImage),
      mResolvedDrawMode(other.mResolvedDrawMode)
{
}

ActiveFontLayer& ActiveFontLayer::operator=(const ActiveFontLayer& other)
{
    if (this != &other)
    {
        mScaledCharImageRects = other.mScaledCharImageRects;
        mAltPlacements = other.mAltPlacements;
        mBaseFontLayer = other.mBaseFontLayer;
        mAltFontLayer = other.mAltFontLayer;
        mColorMultOverride = other.mColorMultOverride;
        mColorAddOverride = other.mColorAddOverride;
        mScale = other.mScale;
        mSpacing = other.mSpacing;
        mImage = other.mImage;
        // As in the copy constructor, the resolved colour is reset instead of taken from other.
        mResolvedColor = Color();
        mResolvedDrawMode = other.mResolvedDrawMode;
    }
    return *this;
}

ImageFont::ImageFont(FontHost* host, const std::string& file, bool useCache)
    : mFontData(new FontData()), mPreScaledImages(gImageFontPreScaledImages)
{
    // The font holds one reference to its data for its lifetime; the destructor releases it.
    mFontData->AddRef();
    LoadFromFile(host, file, useCache);
}

void ImageFont::LoadFromFile(FontHost* host, const std::string& file, bool useCache)
{
    std::string folder;
    std::string name;
    std::string extension;
    SplitPath(file, folder, name, extension, true);
    std::string path = file;
    // A name without an extension picks the ".bin" cache when the file table, or the file system
    // when there is no table, shows one; otherwise the ".txt" descriptor.
    if (extension.empty())
    {
        std::string cache = file + ".bin";
        bool hasCache = gLarkFileTable != nullptr ? gLarkFileTable->FindEntry(cache) != nullptr
                                                  : FontFileTime(cache) != 0;
        extension = hasCache ? ".bin" : ".txt";
        path = file + extension;
    }
    std::string cachePath;
    int64_t descriptorTime = 0;
    bool writeCache = false;
    if (extension == ".bin")
    {
        // A binary font named directly has no descriptor to fall back on: on failure the font
        // stays unloaded and no layers are built.
        if (!mFontData->LoadCache(host, path, ""))
            return;
    }
    else if (useCache && CachePathFor(folder, name, cachePath))
    {
        descriptorTime = FontFileTime(path);
        // The cache counts as current only when its modification time equals the descriptor's
        // time, which SaveCache's caller stamps below.
        if (descriptorTime == GetFileModTime(cachePath))
        {
            if (!mFontData->LoadCache(host, cachePath, folder))
            {
                // A failed cache load discards that data and starts over with a new FontData, so
                // the descriptor is parsed into empty data.
                mFontData->Release();
                mFontData = new FontData();
                mFontData->AddRef();
            }
        }
        else
        {
            writeCache = true;
        }
    }
    if (!mFontData->mInitialized)
        mFontData->Load(host, path);
    // The saved cache is stamped with the descriptor's time, not the time of writing: a descriptor
    // with time 1000 gives a cache with time 1000, which the next load accepts.
    if (writeCache && mFontData->mInitialized && mFontData->SaveCache(cachePath))
        SetFileModTime(cachePath, descriptorTime);
    GenerateActiveLayers();
    mActiveLayersValid = true;
}

ImageFont::ImageFont(MemoryImage* image, const std::string& widthsFile)
    : mFontData(new FontData()), mPreScaledImages(gImageFontPreScaledImages)
{
    mFontData->AddRef();
    mFontData->LoadFromWidthsFile(image, widthsFile);
    GenerateActiveLayers();
    mActiveLayersValid = true;
}

ImageFont::ImageFont(MemoryImage* image, bool owns)
    : mFontData(new FontData()), mPreScaledImages(gImageFontPreScaledImages)
{
    mFontData->AddRef();
    mFontData->mInitialized = true;
    // One unnamed layer whose ascent and height are the image's height; no active layers are built
    // here.
    FontLayer* layer = mFontData->AddLayer("");
    AssignWrappedImage(layer->mImage, image, owns);
    if (image != nullptr)
    {
        layer->mAscent = image->GetHeight();
        layer->mComputedHeight = image->GetHeight();
    }
}

ImageFont::ImageFont(FontData* data) : mFontData(data), mPreScaledImages(gImageFontPreScaledImages)
{
    // The data is shared with the caller, and this font adds its own reference.
    mFontData->AddRef();
    GenerateActiveLayers();
    mActiveLayersValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      mFontData(other.mFontData),
      mAltFontData(other.mAltFontData),
      mTags(other.mTags),
      mLayerSwitches(other.mLayerSwitches),
      mActiveLayersValid(other.mActiveLayersValid),
      mLowestOrder(other.mLowestOrder),
      mHighestOrder(other.mHighestOrder),
      mScale(other.mScale),
      mPreScaledImages(other.mPreScaledImages),
      mPurgeLayerBits(other.mPurgeLayerBits)
{
    // Copies share the data and alternate data, so each takes its own reference.
    mFontData->AddRef();
    if (mAltFontData != nullptr)
        mAltFontData->AddRef();
    // Fallback fonts are duplicated rather than shared, so each copy owns its fallbacks and their
    // scales.
    for (const auto& fallback : other.mFallbackFonts)
        mFallbackFonts.emplace_back(fallback->Duplicate());
    // Active layers point into the shared data's layers, so they are copied only when current;
    // otherwise Prepare builds them.
    if (mActiveLayersValid)
        mActiveLayers = other.mActiveLayers;
}

ImageFont::~ImageFont()
{
    // Active layers and fallbacks are cleared before the data is released, because the active
    // layers point at the data's layers and may hold images built from them.
    mActiveLayers.clear();
    mFallbackFonts.clear();
    if (mAltFontData != nullptr)
        mAltFontData->Release();
    mFontData->Release();
}

bool ImageFont::IsLoaded() const
{
    return mFontData->mInitialized;
}

Font* ImageFont::Duplicate()
{
    return new ImageFont(*this);
}

ImageFont* ImageFont::DuplicateWithOwnData()
{
    ImageFont* copy = new ImageFont(*this);
    FontData* own = mFontData->Duplicate();
    // Drops the copy's reference to the shared data and gives it the duplicate instead.
    copy->mFontData->Release();
    copy->mFontData = own;
    // The copied layers belong to the shared data: choose them anew.
    copy->mActiveLayers.clear();
    copy->mActiveLayersValid = false;
    return copy;
}

bool ImageFont::IsSameFont(Font* other)
{
    ImageFont* font = dynamic_cast<ImageFont*>(other);
    // Two fonts are the same only when they share one FontData, so plain copies match each other
    // and a DuplicateWithOwnData copy matches neither.
    return font != nullptr && font->mFontData == mFontData;
}

// Rebuilds the active layers only when a setter marked them stale. Purge bits are applied again
// after a rebuild when they were on.
void ImageFont::Prepare()
{
    if (mActiveLayersValid)
        return;
    GenerateActiveLayers();
    mActiveLayersValid = true;
    if (mPurgeLayerBits)
        EnablePurgeBits();
}

void ImageFont::GenerateActiveLayers()
{
    // With unloaded data the current layers and metrics are left as they were.
    if (!mFontData->mInitialized)
        return;
    mActiveLayers.clear();
    // Minimums start at large sentinels and maximums at 0 or low values, so the first layer with
    // an image sets them; sentinels still present afterwards become 0.
    mAscent = 0;
    mAscentPadding = 1000000;
    mHeight = 0;
    mLineSpacingOffset = 1000000;
    mLowestOrder = 10000;
    mHighestOrder = -10000;
    AddLayersOf(this, mScale);
    for (auto& fallback : mFallbackFonts)
    {
        ImageFont* font = static_cast<ImageFont*>(fallback.get());
        // A fallback's layers use this font's scale times the fallback's own: 2 x 0.5 draws them
        // at 1.
        AddLayersOf(font, mScale * font->mScale);
    }
    if (mAscentPadding == 1000000)
        mAscentPadding = 0;
    if (mLineSpacingOffset == 1000000)
        mLineSpacingOffset = 0;
}

// A layer is on when every required tag is held and no excluded tag is held, by this font or, for
// a fallback's layer, by the fallback. A switch set through SetLayerEnabled for the layer's name
// overrides the tags either way.
bool ImageFont::IsLayerOn(const FontLayer& layer, ImageFont* source)
{
    auto held = [this, source](const std::string& tag) {
        return HasTag(tag) || (source != this && source->HasTag(tag));
    };
    bool on = true;
    for (const std::string& tag : layer.mRequiredTags)
        on = on && held(tag);
    for (const std::string& tag : layer.mExcludedTags)
        on = on && !held(tag);
    auto switched = mLayerSwitches.find(layer.mName);
    if (switched != mLayerSwitches.end())
        on = switched->second;
    return on;
}

void ImageFont::AddLayersOf(ImageFont* source, float scale)
{
    if (!source->mFontData->mInitialized)
        return;
    for (auto& owned : source->mFontData->mLayers)
    {
        FontLayer* layer = owned.get();
        if (!IsLayerOn(*layer, source))
            continue;
        // The order range covers the layer's base order and every per-character order added to it,
        // so drawing can step through every order in use.
        mLowestOrder = std::min(mLowestOrder, layer->mBaseOrder);
        mHighestOrder = std::max(mHighestOrder, layer->mBaseOrder);
        for (const CharData& record : layer->mCharData)
        {
            mLowestOrder = std::min(mLowestOrder, layer->mBaseOrder + record.mOrder);
            mHighestOrder = std::max(mHighestOrder, layer->mBaseOrder + record.mOrder);
        }
        mActiveLayers.emplace_back();
        ActiveFontLayer& active = mActiveLayers.back();
        active.mBaseFontLayer = layer;
        active.mScale = scale;
        active.mSpacing = layer->mSpacing;
        // The image comes from one of three sources: an alternate layer of the same name from the
        // source's alternate data, a pre-scaled copy when the scale is not 1 and pre-scaling is
        // on, or the layer's own image.
        FontLayer* alt = source->mAltFontData != nullptr ? source->mAltFontData->FindLayer(layer->mName) : nullptr;
        if (alt != nullptr)
            MakeAltPlacement(active, alt);
        else if (scale != 1.0f && mPreScaledImages)
            MakePreScaledImage(active);
        else
            active.mImage = layer->mImage;
        // Only layers with an image count toward the font's metrics, so an image-less layer cannot
        // shrink the padding or offset to 0.
        if (active.mImage && active.mImage->Get() != nullptr)
            AddLayerMetrics(*layer, scale);
    }
}

// Ascent and height take the largest over layers and padding and offset the smallest, all scaled.
// An ascent of 20 and a height of 24 at scale 0.5 give 10 and 12; the ascent is truncated, the
// others rounded.
void ImageFont::AddLayerMetrics(const FontLayer& layer, float scale)
{
    int height = layer.mHeight != 0 ? layer.mHeight : layer.mComputedHeight;
    mAscent = std::max(mAscent, static_cast<int32_t>(layer.mAscent * scale));
    mHeight = std::max(mHeight, static_cast<int32_t>(height * scale + 0.5f));
    mAscentPadding = std::min(mAscentPadding, static_cast<int32_t>(layer.mAscentPadding * scale + 0.5f));
    mLineSpacingOffset = std::min(mLineSpacingOffset, static_cast<int32_t>(layer.mLineSpacingOffset * scale + 0.5f));
}

// Each glyph of the alternate layer is stretched so that its opaque area
// covers the scaled opaque area of the glyph it replaces.
void ImageFont::MakeAltPlacement(ActiveFontLayer& active, FontLayer* alt)
{
    // The sub-pixel UVs give the fractions of each glyph's box its opaque area spans. With w 10,
    // scale 2, base span 0.1..0.9 and alternate span 0.2..0.8, the width is 0.8 x 10 x 2 / 0.6 =
    // 26.67 and x = 2 - 0.2 x 26.67 = -3.33, which puts the alternate's opaque left edge at 2,
    // where the scaled base edge is.
    const FontLayer& base = *active.mBaseFontLayer;
    const float c = active.mScale;
    active.mAltFontLayer = alt;
    active.mImage = alt->mImage;
    // Records that are skipped below keep a zero placement.
    active.mAltPlacements.assign(base.mCharData.size(), GlyphPlacement());
    for (size_t i = 0; i < base.mCharData.size(); ++i)
    {
        const CharData& r = base.mCharData[i];
        const int w = r.mImageRect.mWidth;
        const int h = r.mImageRect.mHeight;
        if (w <= 0)
            continue;
        const CharData& a = alt->FindCharData(r.mCode);
        if (a.mImageRect.mWidth <= 0)
            continue;
        float rl, rt, rr, rb, al, at, ar, ab;
        r.GetSubPixelUV(rl, rt, rr, rb);
        a.GetSubPixelUV(al, at, ar, ab);
        // A glyph whose opaque area has no extent cannot be fitted; it keeps
        // an empty box instead of dividing by zero.
        if (!(ar - al > 0.0f) || !(ab - at > 0.0f))
            continue;
        GlyphPlacement& p = active.mAltPlacements[i];
        p.mWidth = (rr - rl) * w * c / (ar - al);
        p.mHeight = (rb - rt) * h * c / (ab - at);
        p.mX = w * c * rl - al * p.mWidth;
        p.mY = h * c * rt - at * p.mHeight;
    }
}

void ImageFont::MakePreScaledImage(ActiveFontLayer& active)
{
    const FontLayer& base = *active.mBaseFontLayer;
    const double scale = active.mScale;
    // Scaled glyphs are laid out left to right in one row: at scale 0.5 a 15 x 20 glyph takes a 7
    // x 10 box, with sizes truncated, and the image is as wide as all boxes together and as tall
    // as the tallest.
    active.mScaledCharImageRects.assign(base.mCharData.size(), Rect());
    int64_t x = 0;
    int64_t height = 0;
    MemoryImage* source = base.mImage ? base.mImage->Get() : nullptr;
    // Glyphs too large for one image (a damaged font, an absurd scale) are
    // drawn scaled from the layer image instead. So are the glyphs of a
    // font that places one outside its layer image: the pre-scaled image
    // holds no more than the layer image can fill, however large the
    // rectangles a damaged cache file gives.
    bool fits = scale > 0.0 && scale <= MemoryImage::kMaxDimension;
    for (size_t i = 0; fits && i < base.mCharData.size(); ++i)
    {
        const Rect& r = base.mCharData[i].mImageRect;
        if (source != nullptr && r.mWidth > 0 && r.mHeight > 0 &&
            (r.mX < 0 || r.mY < 0 || int64_t(r.mX) + r.mWidth > source->GetWidth() ||
             int64_t(r.mY) + r.mHeight > source->GetHeight()))
        {
            fits = false;
            break;
        }
        const int w = std::max(0, static_cast<int>(r.mWidth * scale));
        const int h = std::max(0, static_cast<int>(r.mHeight * scale));
        active.mScaledCharImageRects[i] = Rect(int(x), 0, w, h);
        x += w;
        height = std::max<int64_t>(height, h);
        fits = x <= MemoryImage::kMaxDimension && height <= MemoryImage::kMaxDimension;
    }
    // When the row cannot fit, the rectangles are cleared and the layer's own image is used,
    // scaled at draw time.
    if (!fits || x * height > MemoryImage::kMaxPixelCount)
    {
        active.mScaledCharImageRects.clear();
        active.mImage = base.mImage;
        return;
    }
    MemoryImage* image = new MemoryImage();
    AssignWrappedImage(active.mImage, image, true);
    // With no glyph area there is nothing to draw, so the layer keeps an empty image that is never
    // created.
    if (x <= 0 || height <= 0)
        return;
    image->Create(int(x), int(height));
    if (source != nullptr)
    {
        Graphics g(image);
        for (size_t i = 0; i < base.mCharData.size(); ++i)
        {
            const Rect& dest = active.mScaledCharImageRects[i];
            if (dest.mWidth > 0 && dest.mHeight > 0)
                g.DrawImageStretch(source, dest, base.mCharData[i].mImageRect);
        }
    }
    // Palettize runs after every glyph has been drawn into the image.
    image->Palettize();
}

int ImageFont::GetLineSpacingOffset()
{
    return mLineSpacingOffset;
}

int ImageFont::GetLineSpacing()
{
    return mHeight + mLineSpacingOffset;
}

int ImageFont::GetSpacing()
{
    Prepare();
    // Only the first active layer's spacing is reported, although SetSpacing sets it on every
    // layer.
    return mActiveLayers.empty() ? 0 : mActiveLayers.front().mSpacing;
}

// For each layer, the width is the glyph's advance, plus kerning against the previous character
// and the layer's spacing when there is one, scaled and rounded. Width 8, spacing 1, kerning -2 at
// scale 1.5 gives 7 x 1.5 + 0.5, so 11. The widest layer wins.
int ImageFont::CharWidthKern(uint32_t c, uint32_t previous)
{
    Prepare();
    c = mFontData->MapChar(c);
    previous = mFontData->MapChar(previous);
    int widest = 0;
    for (const ActiveFontLayer& active : mActiveLayers)
    {
        const CharData& r = active.mBaseFontLayer->FindCharData(c);
        int w = previous != 0 ? r.GetKerning(previous) + active.mSpacing + r.mWidth : r.mWidth;
        if (active.mScale != 1.0f)
            w = static_cast<int>(active.mScale * w + 0.5f);
        widest = std::max(widest, w);
    }
    return widest;
}

int ImageFont::CharWidth(uint32_t c)
{
    return CharWidthKern(c, 0);
}

int ImageFont::StringWidth(const LarkString& text)
{
    // The first character has no previous character, so it gets neither spacing nor kerning.
    int width = 0;
    uint32_t previous = 0;
    for (int i = 0; i < text.Length(); ++i)
    {
        uint32_t c = text.CharAt(i);
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return width;
}

bool ImageFont::IsGlyphPresent(uint32_t code)
{
    // A dense store holds an empty record for every code up to 255; only a
    // record with a glyph or an advance counts as present.
    for (const ActiveFontLayer& active : mActiveLayers)
    {
        const CharData& record = active.mBaseFontLayer->FindCharData(code);
        if (record.mCode != 0 && (record.mWidth != 0 || record.mImageRect.mWidth > 0))
            return true;
    }
    return false;
}

bool ImageFont::HasGlyphsFor(const LarkString& text)
{
    Prepare();
    for (int i = 0; i < text.Length(); ++i)
    {
        // The layers are rebuilt once by Prepare above; IsGlyphPresent reads them without
        // rebuilding.
        if (!IsGlyphPresent(text.CharAt(i)))
            return false;
    }
    return true;
}

void ImageFont::ReplaceMissingChars(LarkString& text, uint32_t replacement)
{
    Prepare();
    for (int i = 0; i < text.Length(); ++i)
    {
        // Characters are replaced in place, so the text keeps its length.
        if (!IsGlyphPresent(text.CharAt(i)))
            text.SetChar(i, replacement);
    }
}

LarkString ImageFont::GetDefine(const LarkString& name)
{
    DataElement* value = mFontData->GetDefine(name);
    return value != nullptr ? DescParser::DataElementToString(value) : LarkString();
}

void ImageFont::SetScale(float scale)
{
    // An unchanged scale keeps the active layers, so setting it every frame costs nothing.
    if (scale == mScale)
        return;
    mScale = scale;
    mActiveLayersValid = false;
}

bool ImageFont::AddTag(const std::string& tag)
{
    // Tags are stored upper-cased and duplicates are refused with false.
    std::string upper = StringToUpper(tag);
    if (HasTag(upper))
        return false;
    mTags.push_back(upper);
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    auto found = std::find(mTags.begin(), mTags.end(), StringToUpper(tag));
    if (found == mTags.end())
        return false;
    mTags.erase(found);
    mActiveLayersValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    // Compares exactly, without upper-casing, so it matches only a tag spelled as stored.
    return std::find(mTags.begin(), mTags.end(), tag) != mTags.end();
}

void ImageFont::SetLayerEnabled(const std::string& layerName, bool on)
{
    // The switch is kept across rebuilds and wins over the layer's tag rules.
    mLayerSwitches[layerName] = on;
    mActiveLayersValid = false;
}

void ImageFont::SetLayerColor(const std::string& layerName, const Color& color)
{
    Prepare();
    // Colours are set on the current active layers, matched by name without case, including
    // fallback layers of that name. A later rebuild makes new layers without these overrides.
    for (ActiveFontLayer& active : mActiveLayers)
    {
        if (StrCompareNoCase(active.mBaseFontLayer->mName.c_str(), layerName.c_str()) == 0)
            active.mColorAddOverride = color;
    }
}

void ImageFont::SetLayerColorInt(const std::string& layerName, uint32_t color)
{
    // The alpha is the top byte of color.
    SetLayerColor(layerName, Color::ColorFromIntAlpha(color, static_cast<int32_t>(color >> 24)));
}

void ImageFont::SetLayerColorMult(const std::string& layerName, const Color& color)
{
    Prepare();
    for (ActiveFontLayer& active : mActiveLayers)
    {
        if (StrCompareNoCase(active.mBaseFontLayer->mName.c_str(), layerName.c_str()) == 0)
            active.mColorMultOverride = color;
    }
}

void ImageFont::SetSpacing(int spacing)
{
    Prepare();
    // Every current active layer gets the spacing; a rebuild takes each layer's spacing from its
    // data again.
    for (ActiveFontLayer& active : mActiveLayers)
        active.mSpacing = spacing;
}

void ImageFont::SetSharedTextureGroup(int group)
{
    Prepare();
    // Acts on the active images, which may be pre-scaled or alternate images rather than the
    // data's layer images.
    for (ActiveFontLayer& active : mActiveLayers)
    {
        if (active.mImage && active.mImage->Get() != nullptr)
            active.mImage->Get()->SetSharedTextureGroup(group);
    }
}

void ImageFont::PrepareForDrawing(bool createTextures)
{
    Prepare();
    for (ActiveFontLayer& active : mActiveLayers)
    {
        if (active.mImage && active.mImage->Get() != nullptr)
            active.mImage->Get()->PrepareForDrawing(createTextures);
    }
}

void ImageFont::ReleaseBuffers()
{
    // Unlike the calls above it does not rebuild, so it touches only the images of layers already
    // built.
    for (ActiveFontLayer& active : mActiveLayers)
    {
        if (active.mImage && active.mImage->Get() != nullptr)
            active.mImage->Get()->ReleaseBuffers();
    }
}

void ImageFont::AddFallbackFont(Font* font, float scale, bool clearFirst)
{
    // Only ImageFont fallbacks are accepted, which lets GenerateActiveLayers cast each fallback to
    // ImageFont.
    if (dynamic_cast<ImageFont*>(font) == nullptr)
        return;
    if (clearFirst)
        mFallbackFonts.clear();
    // The caller's font is duplicated, so setting the scale here leaves the caller's font
    // unchanged.
    Font* copy = font->Duplicate();
    copy->SetScale(scale);
    mFallbackFonts.emplace_back(copy);
    mActiveLayersValid = false;
}

// Every record of owner's data whose code drawer can draw loses its glyph.
void ImageFont::DropGlyphsDrawnBy(ImageFont& owner, ImageFont& drawer)
{
    // Changes owner's FontData, which every font sharing that data sees. A record is dropped when
    // drawer reports a positive width for its code; zero widths make IsGlyphPresent treat it as
    // missing.
    for (auto& layer : owner.mFontData->mLayers)
    {
        for (CharData& record : layer->mCharData)
        {
            if (record.mCode != 0 && drawer.CharWidth(record.mCode) > 0)
            {
                record.mWidth = 0;
                record.mImageRect.mWidth = 0;
            }
        }
    }
}

void ImageFont::MergeFont(Font* font, int pointSize, int mode, bool clearFirst)
{
    ImageFont* other = dynamic_cast<ImageFont*>(font);
    if (other == nullptr)
        return;
    Prepare();
    other->Prepare();
    // Mode 2 takes from other the glyphs this font draws, so this font's glyphs win; mode 1 does
    // the opposite; any other mode keeps both.
    if (mode == 2)
        DropGlyphsDrawnBy(*other, *this);
    else if (mode == 1)
        DropGlyphsDrawnBy(*this, *other);
    int size = pointSize > 0 ? pointSize : mFontData->mDefaultPointSize;
    int otherSize = other->mFontData->mDefaultPointSize;
    // Scales the fallback so its default point size matches: this at 24 and other at 12 give 2. A
    // missing size on either side gives 1.
    float scale = (size <= 0 || otherSize < 1) ? 1.0f : static_cast<float>(size) / otherSize;
    AddFallbackFont(other, scale, clearFirst);
}

void ImageFont::SetAltFontData(FontData* data)
{
    if (data == mAltFontData)
        return;
    if (mAltFontData != nullptr)
        mAltFontData->Release();
    mAltFontData = nullptr;
    // Data that is not initialized only clears the alternate data.
    if (data != nullptr && data->mInitialized)
    {
        data->AddRef();
        mAltFontData = data;
        // MakeAltPlacement reads sub-pixel UVs from both the alternate and the base data, so both
        // get their bounds here.
        data->EnsureSubPixelBounds();
        mFontData->EnsureSubPixelBounds();
    }
    mActiveLayersValid = false;
}

void ImageFont::SetAltFontData(Font* font, Font* other)
{
    ImageFont* target = dynamic_cast<ImageFont*>(font);
    assert(target != nullptr && "ImageFont::SetAltFontData needs an ImageFont");
    if (target == nullptr)
        return;
    ImageFont* source = dynamic_cast<ImageFont*>(other);
    // A null or non-ImageFont other clears the target's alternate data.
    target->SetAltFontData(source != nullptr ? source->mFontData : nullptr);
}

void ImageFont::MoveLayerOffsets(int dx, int dy)
{
    // Moves the offsets in the shared data, so every font sharing it moves too.
    for (auto& layer : mFontData->mLayers)
    {
        layer->mOffsetX += dx;
        layer->mOffsetY += dy;
    }
}

void ImageFont::EnablePurgeBits()
{
    mPurgeLayerBits = true;
    for (auto& layer : mFontData->mLayers)
    {
        MemoryImage* image = layer->mImage ? layer->mImage->Get() : nullptr;
        if (image == nullptr)
            continue;
        // Images that already have texture data drop their bits now; the others are flagged to
        // drop them after loading.
        if (image->mTextureData != nullptr)
            image->PurgeBits();
        else
            image->mPurgeAfterLoad = true;
    }
}

void ImageFont::DisablePurgeBits()
{
    mPurgeLayerBits = false;
    for (auto& layer : mFontData->mLayers)
    {
        MemoryImage* image = layer->mImage ? layer->mImage->Get() : nullptr;
        if (image != nullptr)
            image->SetPurgeBits(false);
    }
}

// Appends the data's layer images without clearing images; pre-scaled and alternate images are not
// included.
void ImageFont::CollectLayerImages(std::vector<MemoryImage*>& images)
{
    for (auto& layer : mFontData->mLayers)
    {
        if (layer->mImage && layer->mImage->Get() != nullptr)
            images.push_back(layer->mImage->Get());
    }
}

}
