/*
 * Base bodies for Font. The metric getters read the stored fields, and width falls back from
 * CharWidthKern to CharWidth to StringWidth, which is 0 here. SubstringWidth sums kerned widths
 * over a clamped range, and the layer, scale, spacing and texture hooks do nothing. A subclass
 * that only overrides StringWidth still gets character and substring widths through this chain.
 */
#include "graphics/Font.h"

#include "text/LarkString.h"

#include <algorithm>

namespace Lark
{

int Font::GetAscent()
{
    return mAscent;
}

int Font::GetAscentPadding()
{
    return mAscentPadding;
}

int Font::GetDescent()
{
    return mHeight - mAscent;
}

int Font::GetHeight()
{
    return mHeight;
}

int Font::GetLineSpacingOffset()
{
    return mLineSpacingOffset;
}

int Font::GetLineSpacing()
{
    return mHeight + mLineSpacingOffset;
}

int Font::GetSpacing()
{
    return 0;
}

int Font::StringWidth(const LarkString&)
{
    return 0;
}

int Font::SubstringWidth(const LarkString& text, int start, int length, bool kernWithPrevious)
{
    const int textLength = text.Length();
    // 64-bit so that a large start plus a large length cannot overflow.
    int64_t end = length < 0 ? textLength : int64_t(start) + length;
    end = std::min<int64_t>(end, textLength);
    // A negative start begins at index 0; it is not above 0, so there is no previous character to
    // kern against.
    int i = std::max(start, 0);
    // Only a start inside the text has a previous character; one beyond the
    // end reads nothing at all.
    uint32_t previous = (start > 0 && start <= textLength && kernWithPrevious) ? text.CharAt(start - 1) : 0;
    int width = 0;
    for (; i < end; ++i)
    {
        uint32_t c = text.CharAt(i);
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return width;
}

int Font::CharWidth(uint32_t c)
{
    // Measured as a one-character string, so a font that only implements StringWidth still answers
    // CharWidth.
    LarkString one;
    one.AssignChar(c);
    return StringWidth(one);
}

int Font::CharWidthKern(uint32_t c, uint32_t)
{
    return CharWidth(c);
}

void Font::DrawString(Graphics*, int, int, const LarkString&, const Color&, const Rect&) {}

void Font::SetLayerColor(const std::string&, const Color&) {}

void Font::SetLayerColorInt(const std::string&, uint32_t) {}

void Font::SetLayerColorMult(const std::string&, const Color&) {}

void Font::SetSharedTextureGroup(int) {}

void Font::SetScale(float) {}

void Font::SetSpacing(int) {}

void Font::PrepareForDrawing(bool) {}

void Font::ReleaseBuffers() {}

bool Font::HasGlyphsFor(const LarkString&)
{
    return true;
}

void Font::ReplaceMissingChars(LarkString&, uint32_t) {}

LarkString Font::GetWithMissingCharsReplaced(const LarkString& text, uint32_t replacement)
{
    // The caller's text is left untouched; only the copy is edited.
    LarkString copy(text);
    ReplaceMissingChars(copy, replacement);
    return copy;
}

bool Font::IsSameFont(Font*)
{
    return false;
}

void Font::SetSubPixelPlacement(float x, float y)
{
    mSubPixelPlacement = true;
    // Example: x = 3.75 gives 0.75, and x = -1.25 gives -0.25.
    mSubPixelX = x - static_cast<float>(static_cast<int>(x));
    mSubPixelY = y - static_cast<float>(static_cast<int>(y));
}

}
