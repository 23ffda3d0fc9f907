/*
 * Renders a string-table text into a new MemoryImage using a private copy of the outline font. The
 * image size is the text's measured size times kBannerScale plus two pixels, the text is drawn
 * under that scale, and the second banner then gets an HSL shift. ResultBannerSound picks the
 * sound that goes with each banner.
 */
#include "play/ResultBanner.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageHSL.h"
#include "graphics/MemoryImage.h"

#include <cmath>
#include <memory>

namespace Lark
{

namespace
{
constexpr float kBannerScale = 1.5f;
constexpr uint32_t kLetterColor = 0xFF7777;
constexpr uint32_t kOutlineColor = 0x400000;
}

MemoryImage* RenderResultBanner(bool second)
{
    if (FONT_HUGE_OUTLINE == nullptr)
        return nullptr;
    const LarkString& text = GetLocString(second ? 17 : 16);
    if (text.IsEmpty())
        return nullptr;
    // A copy, so that the shared font keeps its own colours and scale.
    std::unique_ptr<Font> font(FONT_HUGE_OUTLINE->Duplicate());
    font->SetScale(1.0f);
    font->SetLayerColorInt("outline", kOutlineColor);
    // For example, a text width of 100 gives ceil(150) + 2 = 152 pixels, leaving a margin around
    // the text drawn at (1, 1 + ascent).
    const int width = static_cast<int>(std::ceil(font->StringWidth(text) * kBannerScale)) + 2;
    const int height = static_cast<int>(std::ceil(font->GetHeight() * kBannerScale)) + 2;
    auto* image = new MemoryImage();
    image->Create(width, height);
    {
        // The Graphics is scoped so that it is finished with the image before the colour shift and
        // the return.
        Graphics g(image);
        g.PushScale(kBannerScale, kBannerScale, 0.0f, 0.0f);
        g.SetFont(font.get());
        g.SetColor(Color::ColorFromIntAlpha(kLetterColor, 255));
        g.DrawString(text, 1, 1 + font->GetAscent());
        g.PopTransform();
    }
    if (second)
        ShiftImageHSLInPlace(image, 42, 0, 10);
    return image;
}

int ResultBannerSound(bool second)
{
    return second ? SOUND_HOLEINONE : SOUND_FANFARE3;
}

}
