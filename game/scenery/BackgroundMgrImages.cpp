/*
 * Loads the scenery's element pictures and prepares them for drawing, tunes their palettes for the
 * contrast setting, renders the visible elements into a full-screen cache picture and reads
 * per-element visibility masks. LoadElementImages pulls raw files through the mFileImages cache,
 * applies palette swaps and HSL filters, and stores each result in mProcessedImages under a
 * case-folded key, so elements that ask for the same result share one picture. ApplyContrast
 * filters the palettes of those shared dark pictures, always starting again from the copies kept
 * in mPaletteList. RenderCache either draws the cache at once or marks it pending;
 * UpdateCacheRender draws a pending cache only after mPendingRender has reached 20.
 * LoadOptimizeCache keeps the masks only when both match the element count.
 */
#include "scenery/BackgroundMgr.h"

#include "app/LarkAppBase.h"
#include "common/ImageMgr.h"
#include "common/TuningTables.h"
#include "core/OakException.h"
#include "files/PathUtil.h"
#include "graphics/Graphics.h"
#include "graphics/ImageReloadRequest.h"
#include "graphics/ImgFilterBrightnessContrast.h"
#include "graphics/ImgFilterHSL.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeImage.h"
#include "imagecodecs/DecodedImageTransfer.h"
#include "imagecodecs/ImageLoadParams.h"
#include "levels/LevelInfo.h"
#include "parse/StringScanner.h"
#include "common/GameHelpers.h"
#include "streams/DataSync.h"
#include "text/StringUtil.h"

#include <cstring>
#include <memory>

namespace Lark
{

namespace
{

// An optimize file must begin with this tag and this version; ReadOptimizeCache rejects any other
// tag or version as if the file were absent.
const char* const kOptimizeTag = "eopt";
constexpr int kOptimizeVersion = 1;

// The texture group of the scenery's pictures and the 32-bit texture bit.
constexpr int kSceneryTextureGroup = 2;
constexpr uint32_t kTexture32Bit = 8;

// A picture of the image folder; through the application when there is one.
MemoryImage* LoadPicture(const std::string& path)
{
    ImageLoadParams request(path, true);
    // With an application the load goes through it; without one the file is decoded here and
    // wrapped in a new MemoryImage, and a failed decode gives null.
    if (gLarkApp != nullptr)
        return gLarkApp->GetImageFromFile(request, true, true);
    DecodedImage decoded;
    if (!ImageLib::LoadDecodedImage(request, decoded))
        return nullptr;
    // The new image goes back to the caller; LoadImageFile passes it straight to the file cache.
    MemoryImage* image = new MemoryImage();
    image->SetFromDecodedImage(decoded, nullptr);
    image->mFilePath = path;
    return image;
}

void MarkForDrawing(MemoryImage* image)
{
    // Every processed scenery picture goes through here before it is stored: into the scenery
    // texture group, with the 32-bit texture bit added and purging turned off.
    image->mRecordMode = 1;
    image->SetSharedTextureGroup(kSceneryTextureGroup);
    image->mTextureFlags |= kTexture32Bit;
    image->SetPurgeBits(false);
}

// LoadElementImages treats a 1x1 file as a palette to lay over the base picture, and rejects a
// final dark picture of this size.
bool IsOnePixel(const MemoryImage* image)
{
    return image != nullptr && image->GetWidth() == 1 && image->GetHeight() == 1;
}

// A name of the data resolved against the scenery's image folder and kept
// inside it.
std::string ResolveImageName(const std::string& folder, const std::string& name)
{
    // An absent attribute gives an empty name, which stays empty so that callers can test it as
    // "not given".
    if (name.empty())
        return name;
    std::string confined;
    // A name that starts with a separator or holds a colon throws at once. Otherwise the folder
    // part after "background/" is joined with the name and confined under "background". For
    // example, folder "background/city/" and name "sky.png" pass "city/sky.png". A failed
    // confinement throws as well.
    const bool absolute = IsPathSeparator(name[0]) || name.find(':') != std::string::npos;
    if (absolute || !ConfinePath("background", folder.substr(std::string("background/").size()) + name, confined))
        ThrowOakException("Image path leaves its folder: %s", name.c_str());
    return confined;
}

}

// The prefix test ignores case. "levels/backgrounds/city.xml" becomes
// "levels/backgrounds/optimize/city.opt". A name without the prefix keeps its whole path, so
// "other/city.xml" becomes "levels/backgrounds/optimize/other/city.opt".
std::string GetBackgroundOptimizePath(const std::string& backgroundFile)
{
    const std::string prefix = "levels/backgrounds/";
    std::string name = backgroundFile;
    if (StartsWithNoCase(name, prefix, static_cast<int>(prefix.size())))
        name = name.substr(prefix.size());
    return prefix + "optimize/" + RemovePathExtension(name) + ".opt";
}

// Piecewise-linear lookup in which x from 0 to 1 spans the table's points evenly. With {0, 10, 20}
// and x = 0.75, position is 1.5 and i is 1, giving 10 + 10 * 0.5 = 15. An x of 1 or more returns
// the last value; an empty table gives 0.
float LookupFloatCurve(float x, const std::vector<float>& values)
{
    const int n = static_cast<int>(values.size());
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return values[0];
    const float position = x * static_cast<float>(n - 1);
    const int i = static_cast<int>(position);
    if (i < 0)
        return values[0];
    if (i < n - 1)
        return values[i] + (values[i + 1] - values[i]) * (position - static_cast<float>(i));
    return values[n - 1];
}

// A cached file picture is reused and prepared for drawing again. Otherwise the file at
// ImagePath(path) is loaded and added to the cache under path. A missing file throws rather than
// returning null, so callers may dereference the result.
WrappedImageRef BackgroundMgr::LoadImageFile(const std::string& path, ImageMgr& cache)
{
    WrappedImageRef found = cache.FindImage(path);
    if (found && found->Get() != nullptr)
    {
        found->Get()->PrepareForDrawing(false);
        return found;
    }
    MemoryImage* image = LoadPicture(ImagePath(path));
    if (image == nullptr)
        ThrowOakException("Image not found: %s", path.c_str());
    return cache.AddImage(path, image);
}

// A paletted image is duplicated with its color indices shared. When the source owned those
// indices, the owning flag moves to the copy, so the two never both carry it. Any other image is
// copied whole.
MemoryImage* BackgroundMgr::CopyImage(MemoryImage* image)
{
    if (image->mPalette && image->mColorIndices)
    {
        MemoryImage* copy = MemoryImage::DuplicateSharingIndices(image);
        if (copy != nullptr && image->mOwnsIndices)
        {
            copy->mOwnsIndices = true;
            image->mOwnsIndices = false;
        }
        return copy;
    }
    return new MemoryImage(*image);
}

MemoryImage* BackgroundMgr::CombinePalette(MemoryImage* base, MemoryImage* palette)
{
    if (!base->mColorIndices || !base->mPalette)
        ThrowOakException("Base image not paletted: %s", base->mFileName.c_str());
    if (!palette->mPalette)
        ThrowOakException("Palette image not paletted: %s", palette->mFileName.c_str());
    MemoryImage* copy = CopyImage(base);
    // All 256 palette entries of the palette picture overwrite those of the copy; the base image
    // passed in is not written to.
    std::memcpy(copy->mPalette.get(), palette->mPalette.get(), 256 * sizeof(uint32_t));
    copy->BitsChanged();
    return copy;
}

// The string is read as "hue,saturation,lightness,tint,percent", with missing fields read as 0. An
// empty string returns the image itself with isCopy false. Any other string yields a new copy with
// isCopy true, even "0,0,0,0,0", which is returned unfiltered.
MemoryImage* BackgroundMgr::ApplyHSL(MemoryImage* image, const std::string& hsl, bool& isCopy)
{
    isCopy = false;
    if (hsl.empty())
        return image;
    StringScanner scanner(hsl, ',');
    const int hue = scanner.ReadIntThenSeparator(0);
    const int saturation = scanner.ReadIntThenSeparator(0);
    const int lightness = scanner.ReadIntThenSeparator(0);
    const int tint = scanner.ReadIntThenSeparator(0);
    const int percent = scanner.ReadIntThenSeparator(0);
    MemoryImage* copy = CopyImage(image);
    isCopy = true;
    if (hue == 0 && saturation == 0 && lightness == 0 && tint == 0 && percent == 0)
        return copy;
    ImgFilterHSL filter(hue, saturation, lightness);
    if (percent > 0)
    {
        // Percent is capped at 100 and scaled to an alpha of 0 to 255, so 50 gives 127. Tint is
        // read as 0xRRGGBB.
        const int alpha = std::min(percent, 100) * 255 / 100;
        filter.mTint = Color((tint >> 16) & 0xFF, (tint >> 8) & 0xFF, tint & 0xFF, alpha);
    }
    filter.ApplyToImage(copy);
    return copy;
}

// Builds the element's light and dark pictures, or takes them from mProcessedImages. Keys join
// base, path and filter in lower case, and the dark key is prefixed with "dark:". Without darkpath
// or darkhsl the dark picture is the light one. The source file, which is base if given and path
// otherwise, is loaded only when at least one picture is still missing.
void BackgroundMgr::LoadElementImages(BackgroundElement& element)
{
    const ParserElement& a = element.mAttributes;
    if (!a.HasAttribute("path"))
        return;
    // DefPath, when set, becomes a subfolder of "background/" with a separator appended, and all
    // three names resolve under it.
    std::string folder = "background/";
    std::string defPath = a.GetAttribute("DefPath");
    if (!defPath.empty())
        folder += AppendPathSeparator(defPath);
    // Files are opened by their names as written; the cache keys ignore case.
    const std::string base = ResolveImageName(folder, a.GetAttribute("base"));
    const std::string path = ResolveImageName(folder, a.GetAttribute("path"));
    const std::string darkPath = ResolveImageName(folder, a.GetAttribute("darkpath"));
    const std::string hsl = StringToLower(a.GetAttribute("hsl"));
    const std::string darkHsl = StringToLower(a.GetAttribute("darkhsl"));
    const bool hasDark = !darkPath.empty() || !darkHsl.empty();
    const std::string lightKey = StringToLower(base + path + hsl);
    const std::string darkKey = StringToLower("dark:" + base + darkPath + darkHsl);

    WrappedImageRef light = mProcessedImages->FindImage(lightKey);
    WrappedImageRef dark = hasDark ? mProcessedImages->FindImage(darkKey) : light;
    WrappedImageRef source;
    if (!light || !dark)
        source = LoadImageFile(base.empty() ? path : base, *mFileImages);
    if (!light)
    {
        WrappedImageRef made = source;
        // With a base, the path file is the variant. A one-pixel variant acts as a palette over a
        // copy of the base; a larger one is used as it is.
        if (!base.empty())
        {
            made = LoadImageFile(path, *mFileImages);
            if (IsOnePixel(made->Get()))
                AssignWrappedImage(made, CombinePalette(source->Get(), made->Get()), true);
        }
        bool isCopy = false;
        MemoryImage* filtered = ApplyHSL(made->Get(), hsl, isCopy);
        // Only a filtered copy replaces the wrapped picture; an empty hsl leaves the loaded one in
        // place.
        if (isCopy)
            AssignWrappedImage(made, filtered, true);
        MarkForDrawing(made->Get());
        mProcessedImages->SetImageRef(lightKey, made);
        light = made;
        if (!hasDark)
            dark = light;
    }
    // Built like the light picture but from darkpath and darkhsl. With only darkhsl, the source
    // picture itself is filtered.
    if (!dark)
    {
        WrappedImageRef made = source;
        if (!darkPath.empty())
        {
            made = LoadImageFile(darkPath, *mFileImages);
            if (IsOnePixel(made->Get()))
                AssignWrappedImage(made, CombinePalette(source->Get(), made->Get()), true);
        }
        bool isCopy = false;
        MemoryImage* filtered = ApplyHSL(made->Get(), darkHsl, isCopy);
        if (isCopy)
            AssignWrappedImage(made, filtered, true);
        MarkForDrawing(made->Get());
        mProcessedImages->SetImageRef(darkKey, made);
        dark = made;
    }
    // A dark picture still at 1x1 means a palette file was used with nothing to lay it over, for
    // example a palette given as path with no base.
    if (IsOnePixel(dark->Get()))
        ThrowOakException("Image is 1x1 (probably just a palette)");
    element.mLightImage = light;
    element.mDarkImage = dark;
}

// Each distinct paletted dark picture is listed once with its palette as it stands now. Elements
// sharing a processed picture share one entry, and ApplyContrast always filters from these saved
// colors, so repeated adjustments never compound.
void BackgroundMgr::CollectPaletteImages()
{
    mPaletteList.clear();
    for (const RefPtr<BackgroundElement>& element : mElements)
    {
        MemoryImage* image = element->GetDarkImage();
        if (image == nullptr || !image->mPalette)
            continue;
        bool listed = false;
        for (const RefPtr<AdjustPaletteInfo>& info : mPaletteList)
            listed = listed || info->mImage == image;
        if (listed)
            continue;
        RefPtr<AdjustPaletteInfo> info = new AdjustPaletteInfo();
        info->mImage = image;
        std::memcpy(info->mSavedPalette, image->mPalette.get(), sizeof(info->mSavedPalette));
        mPaletteList.push_back(info);
    }
}

void BackgroundMgr::ApplyContrast()
{
    const float setting = gThumbnailMode == 4 ? 0.25f : gBackgroundContrast;
    // The curve tables are built on first need.
    if (gContrastCurveA.empty() || gContrastCurveB.empty())
        BuildTuningTables();
    const float brightness = LookupFloatCurve(setting, gContrastCurveA);
    const float contrast = LookupFloatCurve(setting, gContrastCurveB);
    // When the curves give the same pair as last applied, nothing changes and the cache is kept.
    if (brightness == mAppliedBrightness && contrast == mAppliedContrast)
        return;
    mAppliedBrightness = brightness;
    mAppliedContrast = contrast;
    // The list is collected once, on the first real adjustment, so the pictures must already be
    // loaded by then.
    if (mPaletteList.empty())
        CollectPaletteImages();
    // The old cache is always dropped, but a new one is rendered only when one existed.
    // RenderCache(false) may only mark it pending in 3D.
    const bool hadCache = mCacheImage.Get() != nullptr;
    mCacheImage = nullptr;
    mPendingRender = 0;
    ImgFilterBrightnessContrast filter;
    filter.mBrightness = brightness;
    filter.mContrast = contrast;
    for (const RefPtr<AdjustPaletteInfo>& info : mPaletteList)
    {
        if (!info->mImage->mPalette)
            continue;
        // Restoring the saved palette first makes each filter act on the original colors. With
        // both values zero the restored palette is only marked changed.
        std::memcpy(info->mImage->mPalette.get(), info->mSavedPalette, sizeof(info->mSavedPalette));
        if (brightness != 0.0f || contrast != 0.0f)
            filter.ApplyToImage(info->mImage);
        else
            info->mImage->BitsChanged();
    }
    // The thumbnail background color passes through the same filter, keeping only its 24 RGB bits.
    mThumbBGAdjusted = static_cast<int>(filter.FilterColor(static_cast<uint32_t>(mThumbBGRaw)) & 0xFFFFFF);
    if (hadCache)
        RenderCache(false);
}

// The mask is used only when its length matches the element count; otherwise every element is
// drawn.
void BackgroundMgr::DrawVisibleElements(Graphics* g)
{
    const bool useMask = IsMaskValid(false);
    for (int i = 0; i < GetElementCount(); ++i)
    {
        if (!useMask || mNormalMask[i])
            mElements[i]->Draw(g);
    }
}

bool BackgroundMgr::IsMaskValid(bool levelUp) const
{
    const std::vector<bool>& mask = levelUp ? mLevelUpMask : mNormalMask;
    return static_cast<int>(mask.size()) == GetElementCount();
}

int BackgroundMgr::GetCacheRenderDelay() const
{
    return gLarkApp != nullptr && gLarkApp->Is3DAccelerated() ? 10 : 0;
}

void BackgroundMgr::DropCachedImage()
{
    mCacheImage = nullptr;
    mPendingRender = 0;
}

// Needs the cache picture that RenderCache created, and draws into it at the application's image
// scale with linear blending on.
void BackgroundMgr::DrawElementsToCache(bool deferred)
{
    MemoryImage* image = GetCacheImage();
    std::unique_ptr<Graphics> g(image->GetGraphics());
    g->ApplyImageScale();
    g->SetLinearBlend(true);
    // The deferred render stretches the elements the quick way when the
    // display draws in software, the smooth way in 3D.
    if (deferred)
        g->SetFastStretch(gLarkApp == nullptr || !gLarkApp->Is3DAccelerated());
    DrawVisibleElements(g.get());
    FinishCacheImage();
    if (gLarkApp != nullptr)
        gLarkApp->ClearUpdateBacklog(false);
}

// Does nothing in relax mode. The cache takes the real screen size, falling back to 1024 x 768
// when the size is unknown or not positive, and always has a logical size of 1024 x 768. In 3D
// without force, only the empty picture is made and the drawing is left pending.
void BackgroundMgr::RenderCache(bool force)
{
    if (mRelax)
        return;
    mPendingRender = 0;
    Image* made = gLarkApp != nullptr ? gLarkApp->CreateImage() : new MemoryImage();
    MemoryImage* image = dynamic_cast<MemoryImage*>(made);
    if (image == nullptr)
    {
        delete made;
        image = new MemoryImage();
    }
    AssignWrappedImage(mCacheImage, image, true);
    const int width = gLarkApp != nullptr ? gLarkApp->GetRealWidth() : 1024;
    const int height = gLarkApp != nullptr ? gLarkApp->GetRealHeight() : 768;
    image->Create(width > 0 ? width : 1024, height > 0 ? height : 768);
    image->SetLogicalSize(1024, 768);
    image->SetAlphaFlags(false, false);
    image->mTextureFlags = kTexture32Bit;
    image->mRecordMode = 1;
    if (!force && gLarkApp != nullptr && gLarkApp->Is3DAccelerated())
    {
        mPendingRender = 1;
        return;
    }
    DrawElementsToCache(false);
}

void BackgroundMgr::UpdateCacheRender()
{
    // Without a cache picture there is nothing to finish, so any pending mark is cleared.
    if (!mCacheImage)
    {
        mPendingRender = 0;
        return;
    }
    const bool fastForward = sHooks.mIsFastForwarding && sHooks.mIsFastForwarding();
    // A pending render waits until mPendingRender reaches 20, and it also waits during
    // fast-forward.
    if (mPendingRender < 20 || fastForward)
        return;
    mPendingRender = 0;
    DrawElementsToCache(true);
}

void BackgroundMgr::FinishCacheImage()
{
    // In software the finished picture moves into the display's format at
    // once, so that every later frame blits it without a conversion; in 3D
    // it stays as drawn and becomes a texture on first use.
    auto* native = dynamic_cast<NativeImage*>(GetCacheImage());
    if (native == nullptr || native->DisplayIs3D())
        return;
    native->EnsureSurface();
}

// The file layout is: tag, version, then the normal and level-up bool vectors. Both masks are
// assigned only after both vectors have been read, so a failed or thrown read leaves the current
// masks as they were.
bool BackgroundMgr::ReadOptimizeCache()
{
    DataSync sync;
    if (!ReadFileToDataSync(GetBackgroundOptimizePath(GetFileName()), sync))
        return false;
    try
    {
        if (!sync.SyncTag(kOptimizeTag))
            return false;
        int version = 0;
        sync.SyncLong(version);
        if (version != kOptimizeVersion)
            return false;
        std::vector<bool> normal;
        std::vector<bool> levelUp;
        sync.SyncBoolVector(normal);
        sync.SyncBoolVector(levelUp);
        mNormalMask = normal;
        mLevelUpMask = levelUp;
        return true;
    }
    catch (const OakException&)
    {
        return false;
    }
}

void BackgroundMgr::LoadOptimizeCache()
{
    // Both masks are kept only if the file read succeeded and each matches the element count;
    // otherwise both are cleared, and drawing falls back to all elements.
    if (ReadOptimizeCache() && IsMaskValid(false) && IsMaskValid(true))
        return;
    mNormalMask.clear();
    mLevelUpMask.clear();
}

// Each entry of the dark palette with its top bit set becomes the given color made fully opaque,
// and every other entry becomes 0. For example, entry 0x80123456 with color 0x00FF00 gives
// 0xFF00FF00. The caller owns the new[] array. The result is null when the dark picture is missing
// or has no palette.
uint32_t* BackgroundMgr::MakeSilhouettePalette(const BackgroundElement& element, uint32_t color) const
{
    MemoryImage* dark = element.GetDarkImage();
    if (dark == nullptr || !dark->mPalette)
        return nullptr;
    uint32_t* palette = new uint32_t[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = (dark->mPalette[i] & 0x80000000u) != 0 ? (0xFF000000u | (color & 0xFFFFFF)) : 0;
    return palette;
}

}
