#include "common/GameHelpers.h"

#include "ParticleRandom.h"
#include "app/LarkAppBase.h"
#include "graphics/CalcBoundsImage.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageUtil.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/FontData.h"
#include "graphics/fonts/ImageFont.h"
#include "math/MersenneTwister.h"
#include "text/LarkString.h"
#include "widgets/Dialog.h"

#include <map>
#include <memory>
#include <utility>

namespace Lark
{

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
    ImageFont* imageFont = dynamic_cast<ImageFont*>(font);
    if (imageFont == nullptr || imageFont->mFontData == nullptr)
        return 0;
    return imageFont->mFontData->mDefaultPointSize;
}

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
    ScaledFonts().clear();
}

MemoryImage* MakeTextImage(const LarkString& text, Font* font, uint32_t color)
{
    if (font == nullptr)
        return nullptr;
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
    const int width = realWidth * image->GetWidth() / 1024;
    const int height = realHeight * image->GetHeight() / 768;
    MemoryImage* copy = ResizeImage(image, width, height, 1);
    if (copy == nullptr)
        return image;
    copy->SetLogicalSize(image->GetWidth(), image->GetHeight());
    delete image;
    return copy;
}

}
