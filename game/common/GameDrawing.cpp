/*
 * Sets outlined-text colours, draws text centred, right-aligned or with missing glyphs replaced,
 * and draws highlight bars and frames from the loaded line pictures. Each highlight runs inside a
 * ColorizeScope, which turns colourised drawing on and restores the Graphics' previous setting on
 * exit. The flag setters switch one texture-flag bit of a memory image, or of every layer picture
 * of an image font.
 */
#include "common/GameDrawing.h"

#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/x3d/X3DTypes.h"
#include "text/LarkString.h"

#include <cstdint>
#include <vector>

namespace Lark
{

namespace
{

// One outlined-text style: the base drawing and outline colours, plus the entries that types 3 and
// 6 use instead.
struct OutlineStyle
{
    uint32_t mMain;
    uint32_t mOutline;
    uint32_t mType3Main;
    uint32_t mType3Outline;
    uint32_t mType6Main;
};

// 0xRRGGBB; a type entry equal to the base value changes nothing.
constexpr OutlineStyle kOutlineStyles[] = {
    {0xFEFDE2, 0x2B1900, 0xFEFDE2, 0x432700, 0xFEFDE2},
    {0xEEEDED, 0x232323, 0xEBEBEB, 0x2E2E2E, 0xFAFAFA},
    {0xFEEFE9, 0x3B010F, 0xFEE7DC, 0x250009, 0xFEF6F0},
};

// Colourised drawing for the duration of one highlight.
class ColorizeScope
{
public:
    explicit ColorizeScope(Graphics* g) : mG(g), mWas(g->GetColorizeImages()) { g->SetColorizeImages(true); }
    ~ColorizeScope() { mG->SetColorizeImages(mWas); }
    ColorizeScope(const ColorizeScope&) = delete;
    ColorizeScope& operator=(const ColorizeScope&) = delete;

private:
    Graphics* mG;
    bool mWas;
};

bool CanDraw(Graphics* g)
{
    return g != nullptr && g->mDestImage != nullptr;
}

// A vertical highlight at x from y down height pixels.
void DrawVerticalHighlight(Graphics* g, int x, int y, int height, int thickness)
{
    ColorizeScope colorize(g);
    // With a thickness, the smooth bar spans x - 0.5 to x + thickness + 0.5. With 0, the thin
    // vertical strip is boxed at its own width from (x - 1, y - 1), height + 2 tall.
    if (thickness > 0)
    {
        if (IMAGE_SMOOTHLINE != nullptr)
            g->DrawImageQuad(IMAGE_SMOOTHLINE, x - 0.5f, static_cast<float>(y), x + thickness + 0.5f,
                             static_cast<float>(y + height));
    }
    else if (IMAGE_VLINE != nullptr)
    {
        g->DrawImageBoxWhole(Rect(x - 1, y - 1, IMAGE_VLINE->mWidth, height + 2), IMAGE_VLINE);
    }
}

}

void SetOutlineTextColors(Graphics* g, int style, int type, int alpha)
{
    uint32_t main = 0xFFFFFF;
    uint32_t outline = 0x000000;
    if (style >= 0 && style <= 2)
    {
        const OutlineStyle& s = kOutlineStyles[style];
        // Type 3 takes both type-3 entries and type 6 only the main one, keeping the base outline;
        // e.g. style 1 with type 6 uses mType6Main with mOutline.
        main = type == 3 ? s.mType3Main : type == 6 ? s.mType6Main : s.mMain;
        outline = type == 3 ? s.mType3Outline : s.mOutline;
    }
    g->SetColor(Color::ColorFromIntAlpha(main, alpha));
    // The outline layer always gets full alpha; the alpha argument applies only to the drawing
    // colour.
    if (g->GetFont() != nullptr)
        g->GetFont()->SetLayerColorInt("outline", 0xFF000000u | outline);
}

void DrawTextCentered(Graphics* g, const LarkString& text, int x, int y)
{
    if (g->GetFont() == nullptr)
        return;
    // Integer halving: a width of 101 at x 200 starts the text at 150.
    g->DrawString(text, x - g->StringWidth(text) / 2, y);
}

int DrawTextRightAligned(Graphics* g, const LarkString& text, int x, int y)
{
    if (g->GetFont() == nullptr)
        return x;
    const int left = x - g->StringWidth(text);
    g->DrawString(text, left, y);
    return left;
}

void DrawTextSafe(Graphics* g, const LarkString& text, int x, int y)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return;
    // The replaced copy is built only when some glyph is missing.
    if (font->HasGlyphsFor(text))
        g->DrawString(text, x, y);
    else
        g->DrawString(font->GetWithMissingCharsReplaced(text, '?'), x, y);
}

void DrawHighlight(Graphics* g, int x, int y, int width, int height)
{
    if (!CanDraw(g))
        return;
    ColorizeScope colorize(g);
    if (height != 0)
    {
        if (IMAGE_SMOOTHLINE != nullptr)
            g->DrawImageQuad(IMAGE_SMOOTHLINE, static_cast<float>(x), y - 0.5f, static_cast<float>(x + width),
                             y + height + 0.5f);
    }
    else if (IMAGE_HLINE != nullptr)
    {
        g->DrawImageBoxWhole(Rect(x - 1, y - 1, width + 2, IMAGE_HLINE->mHeight), IMAGE_HLINE);
    }
}

void DrawOutlinedRect(Graphics* g, int x, int y, int width, int height, int thickness)
{
    if (!CanDraw(g))
        return;
    const int t = thickness;
    // With thickness 0, the bottom strip is given y + height - 1 and the right strip x + width -
    // 1, the last row and column of the rectangle.
    DrawHighlight(g, x - t, y - t, width + 2 * t, t);
    DrawHighlight(g, x - t, y + height - t - 1, width + 2 * t, t);
    DrawVerticalHighlight(g, x - t, y, height, t);
    DrawVerticalHighlight(g, x + width - 1, y, height, t);
}

namespace
{

void SetImageFlag(Image* image, uint32_t bit, bool on)
{
    // Only memory images carry the flag word; a null image also casts to null, so it is skipped.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (memory == nullptr)
        return;
    if (on)
        memory->mTextureFlags |= bit;
    else
        memory->mTextureFlags &= ~bit;
}

void SetFontFlag(Font* font, uint32_t bit, bool on)
{
    auto* imageFont = dynamic_cast<ImageFont*>(font);
    if (imageFont == nullptr || imageFont->mFontData == nullptr)
        return;
    std::vector<MemoryImage*> images;
    // The pictures of every layer are collected so that each one gets the bit.
    imageFont->CollectLayerImages(images);
    for (MemoryImage* image : images)
        SetImageFlag(image, bit, on);
}

}

void SetImageFlag10000(Image* image, bool on)
{
    SetImageFlag(image, X3DTEX_SMOOTH_SCALED, on);
}

void SetImageFlag20000(Image* image, bool on)
{
    SetImageFlag(image, X3DTEX_SCREEN_ALIGN, on);
}

void SetFontFlag10000(Font* font, bool on)
{
    SetFontFlag(font, X3DTEX_SMOOTH_SCALED, on);
}

void SetFontFlag20000(Font* font, bool on)
{
    SetFontFlag(font, X3DTEX_SCREEN_ALIGN, on);
}

}
