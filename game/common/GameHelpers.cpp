/*
 * Gathers game-wide helpers: folder paths, cached and built images, a scaled-font cache,
 * rank-title and string-table lookups, scaling between 800 x 600 and 1024 x 768, bit tests over
 * small id sets and a circle hit test. Each use of gLarkApp checks it for null first and then
 * gives a neutral result (0, false, null or the input image). The scaled-font cache is a
 * function-local static map that owns its copies until ClearGameGlobalMaps empties it, so pointers
 * from GetScaledFont stay valid only until then.
 */
#include "common/GameHelpers.h"

#include "ParticleRandom.h"
#include "app/LarkAppBase.h"
#include "common/LocStrings.h"
#include "objects/GameObj.h"
#include "graphics/CalcBoundsImage.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageUtil.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/SharedImageRef.h"
#include "imagecodecs/ImageLoadParams.h"
#include "imagecodecs/ImageLoader.h"
#include "math/MersenneTwister.h"
#include "text/LarkString.h"
#include "widgets/Dialog.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace Lark
{

bool gDebugBuild = true;
std::string gResourceBasePath;
Image* gThumbnailBackground = nullptr;
Rect gThumbnailBackgroundRect;

std::string ImagePath(const std::string& name)
{
    return GetImageFolderPrefix() + "images/" + name;
}

bool IsPlainDataName(const std::string& name)
{
    // Only a leading '/' is refused, while ".." is refused anywhere, so a name like "a..b" is
    // refused as well.
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos;
}

Image* LoadCachedImage(std::map<std::string, SharedImageRef>& cache, const std::string& key, const std::string& path)
{
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second.GetImage();
    if (gLarkApp == nullptr)
        return nullptr;
    ImageLoadParams request(path, true);
    SharedImageRef image = gLarkApp->GetSharedImage(request);
    if (image.GetImage() == nullptr)
        return nullptr;
    // Stored only after a successful load, so a failed path is tried again on the next call.
    cache[key] = image;
    return image.GetImage();
}

namespace
{

constexpr float kTo1024 = 1.28f;
constexpr float kTo800 = 0.78125f;

// Scaled copies by (font, point size); owned here.
std::map<std::pair<Font*, int>, std::unique_ptr<Font>>& ScaledFonts()
{
    static std::map<std::pair<Font*, int>, std::unique_ptr<Font>> sFonts;
    return sFonts;
}

int PointSizeOf(Font* font)
{
    // Only image fonts with font data report a size; others give 0, which GetScaledFont treats as
    // unknown.
    ImageFont* imageFont = dynamic_cast<ImageFont*>(font);
    if (imageFont == nullptr || imageFont->mFontData == nullptr)
        return 0;
    return imageFont->mFontData->mDefaultPointSize;
}

}

bool IsDebugMode()
{
    return gDebugBuild && gLarkApp != nullptr && gLarkApp->mDebugKeys;
}

bool IsGamePadScheme(int scheme)
{
    // Schemes 0, 1, 2 and 10.
    constexpr uint32_t kGamePadSchemes = 0x407;
    // The range check keeps the shift inside the 32-bit mask.
    return scheme >= 0 && scheme <= 10 && (kGamePadSchemes >> scheme & 1) != 0;
}

int GetScreenWidth()
{
    return gLarkApp != nullptr ? gLarkApp->GetRealWidth() : 0;
}

int GetScreenHeight()
{
    return gLarkApp != nullptr ? gLarkApp->GetRealHeight() : 0;
}

bool IsPausingDialogId(int dialogId)
{
    // Bit n stands for dialog 8 + n.
    constexpr uint32_t kPausingDialogs = 0x21CE2125;
    // The bounds 8 to 37 keep the shift between 0 and 29.
    return dialogId >= 8 && dialogId <= 37 && (kPausingDialogs >> (dialogId - 8) & 1) != 0;
}

namespace
{

// Rank groups beyond the table's titles take the fallback pair.
constexpr int kRankTitleFirst = 752;
constexpr int kRankTitleFallback = 736;
constexpr int kLastRankTitleOffset = 273;
constexpr int kRankTitleText = 734;
constexpr int kRankTitleWithNumber = 735;

bool HasRankTitle(int group)
{
    // Twice the group taken unsigned, so negative groups fall back too.
    return static_cast<uint64_t>(static_cast<uint32_t>(group)) * 2 <= kLastRankTitleOffset;
}

}

int GetLevelsInRank(int rank)
{
    if (rank < 0)
        return 0;
    return rank == 12 ? 5 : 11;
}

int GetRankTitleFirstId(int group)
{
    return HasRankTitle(group) ? kRankTitleFirst + 2 * group : kRankTitleFallback;
}

int GetRankTitleSecondId(int group)
{
    return HasRankTitle(group) ? kRankTitleFirst + 1 + 2 * group : kRankTitleFallback + 1;
}

LarkString GetRankTitleFirst(int group)
{
    return GetLocString(GetRankTitleFirstId(group));
}

LarkString GetRankTitleSecond(int group)
{
    return GetLocString(GetRankTitleSecondId(group));
}

LarkString GetRankTitle(int level)
{
    // E.g. level 7 gives group 2 and sub-rank 2.
    const int group = level / 3;
    const LarkString number(std::to_string(level % 3 + 1));
    return GetLocStringFormatted(kRankTitleWithNumber, GetRankTitleFirst(group), GetRankTitleSecond(group), number);
}

LarkString GetRankTitleText(int group)
{
    return GetLocStringFormatted(kRankTitleText, GetRankTitleFirst(group), GetRankTitleSecond(group));
}

int CountBits(int n)
{
    int count = 0;
    for (; n > 0; n >>= 1)
        count += n & 1;
    return count;
}

std::string GetBackgroundPath(const std::string& name)
{
    return "levels/backgrounds/" + name;
}

std::string LevelPath(const std::string& name)
{
    return "levels/" + name;
}

std::string GetFontsPath(const std::string& name)
{
    return gResourceBasePath + "fonts/" + name;
}

std::string GetLocalizedText(int id, const char* attribute)
{
    return GetLocAttrString(id, attribute != nullptr ? attribute : "");
}

int GetLocalizedInt(int id, const char* attribute, int defaultValue)
{
    return GetLocAttrInt(id, attribute != nullptr ? attribute : "", defaultValue);
}

ObjLayerGroup* GetPhysObjLayerGroup(const PhysObj* object)
{
    return GameObj::GetObjLayerGroup(object);
}

bool CircleHitAhead(const Vec2& centre, float radius, const Vec2& point, const Vec2& velocity)
{
    // Solves |d + t v| = radius for t with a = v.v, b = 2 v.d and c = d.d - radius^2. A hit is any
    // root t >= 0, and a point inside the circle (c < 0) always has one.
    const float a = Dot(velocity, velocity);
    if (a == 0.0f)
        return false;
    const Vec2 d = point - centre;
    const float b = 2.0f * Dot(velocity, d);
    const float c = Dot(d, d) - radius * radius;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return false;
    const float root = std::sqrt(discriminant);
    // E.g. point (0, 0), centre (10, 0), radius 2, velocity (1, 0): b is -20, c is 96 and the
    // discriminant 16, giving roots 8 and 12, so true.
    return (-b - root) / (2.0f * a) >= 0.0f || (root - b) / (2.0f * a) >= 0.0f;
}

float Scale800To1024X(float value)
{
    return value * kTo1024;
}

float Scale800To1024Y(float value)
{
    return value * kTo1024;
}

float Scale1024To800X(float value)
{
    return value * kTo800;
}

float Scale1024To800Y(float value)
{
    return value * kTo800;
}

Vec2 Scale800To1024Point(const Vec2& p)
{
    return Vec2(p.x * kTo1024, p.y * kTo1024);
}

Vec2 Scale1024To800Point(const Vec2& p)
{
    return Vec2(p.x * kTo800, p.y * kTo800);
}

float RandomFloat(float min, float max)
{
    const float r = static_cast<float>(GetParticleRandom().NextInt());
    return min + (max - min) * r / 2147483648.0f;
}

bool IsTopDialog(int dialogId)
{
    if (gLarkApp == nullptr || gLarkApp->mDialogList.empty())
        return false;
    return gLarkApp->mDialogList.back()->mId == dialogId;
}

Font* GetScaledFont(Font* font, int size)
{
    if (font == nullptr)
        return nullptr;
    const int ownSize = PointSizeOf(font);
    // Size 0 is replaced before the key is built, so (font, 0) and (font, its own size) share one
    // entry.
    if (size == 0)
        size = ownSize;
    auto key = std::make_pair(font, size);
    auto& cache = ScaledFonts();
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second.get();
    Font* copy = font->Duplicate();
    ImageFont* imageCopy = dynamic_cast<ImageFont*>(copy);
    // A font without a known point size keeps its scale.
    if (imageCopy != nullptr && ownSize > 0)
        copy->SetScale(static_cast<float>(size) / static_cast<float>(ownSize) * imageCopy->mScale);
    cache[key].reset(copy);
    if (imageCopy != nullptr)
        imageCopy->Prepare();
    return copy;
}

void ClearGameGlobalMaps()
{
    // Deleting the copies leaves every pointer GetScaledFont returned dangling.
    ScaledFonts().clear();
}

MemoryImage* MakeTextImage(const LarkString& text, Font* font, uint32_t color)
{
    if (font == nullptr)
        return nullptr;
    // Measures first by drawing the text into a bounds-collecting image; the inner block ends that
    // Graphics before the bounds are read.
    CalcBoundsImage bounds(false);
    {
        Graphics measure(&bounds);
        CalcBoundsImage::PrepareGraphics(&measure);
        measure.SetFont(font);
        measure.DrawString(text, 0, 0);
    }
    const Rect box = bounds.GetBoundsRect();
    MemoryImage* image = new MemoryImage();
    image->Create(box.mWidth + 2, box.mHeight + 2);
    Graphics g(image);
    g.SetFont(font);
    g.SetColor(Color::ColorFromInt(color));
    // Drawing at 1 - box.mX moves the text's left bound to column 1; e.g. box x -2 and width 30
    // give a 32-wide image with the text at x 3, covering columns 1 to 30.
    g.DrawString(text, 1 - box.mX, 1 - box.mY);
    return image;
}

MemoryImage* RescaleImageToScreen(MemoryImage* image)
{
    if (image == nullptr || gLarkApp == nullptr)
        return image;
    const int realWidth = gLarkApp->GetRealWidth();
    const int realHeight = gLarkApp->GetRealHeight();
    if ((realWidth == 1024 && realHeight == 768) || realWidth <= 0 || realHeight <= 0)
        return image;
    // E.g. a 1280 x 960 window and a 512-wide image: 1280 x 512 / 1024 = 640 pixels, with integer
    // division truncating.
    const int width = realWidth * image->GetWidth() / 1024;
    const int height = realHeight * image->GetHeight() / 768;
    MemoryImage* copy = ResizeImage(image, width, height, 1);
    if (copy == nullptr)
        return image;
    // The logical size stays the original, so layout in design units is unchanged while the pixels
    // match the window.
    copy->SetLogicalSize(image->GetWidth(), image->GetHeight());
    // The original is deleted only after a successful resize; on failure the caller keeps it.
    delete image;
    return copy;
}

}
