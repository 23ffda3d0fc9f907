/*
 * Stands in for a host-system font face that has no glyphs of its own and only records the
 * requested face, point size, styles, outline and shadow. The constructors store that request. The
 * metric methods return constants, except that the shadow's vertical offset is added to the
 * height. MakeReplacementFont reads the stored fields back, converts the point size with
 * PointsToPixels and builds a FreeType font that can actually draw.
 */
#include "graphics/fonts/SysFont.h"

#include "files/FileUtil.h"
#include "graphics/fonts/FontHost.h"
#include "graphics/fonts/FreeTypeFont.h"
#include "graphics/fonts/ImageFont.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Lark
{

// Delegates with gFontHost and a script value of 0, which the full constructor does not use.
SysFont::SysFont(const std::string& faceName, int pointSize, bool bold, bool italic, bool underline)
    : SysFont(gFontHost, faceName, pointSize, 0, bold, italic, underline)
{
}

SysFont::SysFont(FontHost* app, const std::string& faceName, int pointSize, int, bool bold, bool italic,
                 bool underline)
    : mApp(app), mFaceName(faceName), mPointSize(pointSize), mBold(bold), mItalic(italic), mUnderline(underline)
{
    // The base fields get the same constants that GetAscent and GetHeight return, so code reading
    // the fields agrees with the shadow-free metrics.
    mAscent = 10;
    mHeight = 20;
}

// Every field is copied one by one, and the base metric fields are reset to the same constants as
// in the main constructor.
SysFont::SysFont(const SysFont& other)
    : Font(other),
      mOutline(other.mOutline),
      mOutlineColor(other.mOutlineColor),
      mShadowOffsetX(other.mShadowOffsetX),
      mShadowOffsetY(other.mShadowOffsetY),
      mShadowColor(other.mShadowColor),
      mApp(other.mApp),
      mShadowOn(other.mShadowOn),
      mFaceName(other.mFaceName),
      mPointSize(other.mPointSize),
      mBold(other.mBold),
      mItalic(other.mItalic),
      mUnderline(other.mUnderline)
{
    mAscent = 10;
    mHeight = 20;
}

int SysFont::GetAscent()
{
    return 10;
}

int SysFont::GetDescent()
{
    // Derived from the two getters, so a shadow lengthens only the descent: shadow on with offset
    // Y of -3 gives height 23, ascent 10, descent 13.
    return GetHeight() - GetAscent();
}

int SysFont::GetHeight()
{
    // 64-bit: the offset comes from a manifest and may be any int.
    const int64_t shadow = mShadowOn ? std::min<int64_t>(std::llabs(int64_t(mShadowOffsetY)), kMaxShadow) : 0;
    // The offset is widened to 64 bits before llabs, so INT_MIN does not overflow. Offset -25
    // gives 45. INT_MIN is capped at kMaxShadow and gives 10020. With the shadow off the height
    // stays 20 whatever the offset.
    return 20 + int(shadow);
}

int SysFont::StringWidth(const LarkString&)
{
    return 0;
}

void SysFont::DrawString(Graphics*, int, int, const LarkString&, const Color&, const Rect&) {}

void SysFont::SetLayerColor(const std::string& layerName, const Color& color)
{
    // StrCompareNoCase returns 0 on a match. Any other layer name is ignored.
    if (StrCompareNoCase(layerName.c_str(), "Outline") == 0)
        mOutlineColor = color;
    else if (StrCompareNoCase(layerName.c_str(), "Shadow") == 0)
        mShadowColor = color;
}

Font* SysFont::Duplicate()
{
    // A heap copy made through the copy constructor, carrying the shadow, outline and requested
    // style.
    return new SysFont(*this);
}

int SysFont::PointsToPixels(int pointSize)
{
    // 64-bit: a point size from a manifest may be any int.
    const int64_t pixels = (int64_t(pointSize) * 96 + 36) / 72;
    // Adding 36, half of 72, rounds positive results to the nearest pixel: 12 pt gives 1188/72 =
    // 16, and 10 pt gives 996/72 = 13. Zero or negative sizes clamp to 1, and huge ones clamp to
    // 1<<20.
    return int(std::max<int64_t>(1, std::min<int64_t>(pixels, 1 << 20)));
}

Font* SysFont::MakeReplacementFont(SysFont* font)
{
    // A shadow offset beyond any screen is left to the metrics-only font.
    if (font == nullptr || std::llabs(int64_t(font->mShadowOffsetX)) > kMaxShadow ||
        std::llabs(int64_t(font->mShadowOffsetY)) > kMaxShadow)
        return nullptr;
    // Reached only when both shadow offsets are within kMaxShadow, so the style never receives an
    // unbounded offset.
    FreeTypeFontStyle style;
    style.mFamily = font->mFaceName;
    style.mPixelSize = PointsToPixels(font->mPointSize);
    style.mBold = font->mBold;
    style.mItalic = font->mItalic;
    style.mOutline = font->mOutline;
    style.mOutlineColor = font->mOutlineColor;
    style.mShadow = font->mShadowOn;
    style.mShadowX = font->mShadowOffsetX;
    style.mShadowY = font->mShadowOffsetY;
    style.mShadowColor = font->mShadowColor;
    // mUnderline is not part of the style. The result of MakeFreeTypeFont is returned unchanged.
    return MakeFreeTypeFont(style);
}

}
