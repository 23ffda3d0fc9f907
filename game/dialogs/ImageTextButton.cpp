/*
 * Draws an icon centred at the top of the button, with a caption centred beneath it, and can size
 * the button to what it draws. SizeToContent sets the size to zero, runs Draw into a
 * bounds-collecting image, and takes the collected bounds as the new size. While the over fade is
 * above zero, the icon gets an additive grey pass and the caption's outline layer moves toward a
 * dim yellow.
 */
#include "dialogs/ImageTextButton.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/GameButtonLook.h"

#include "graphics/CalcBoundsImage.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Lark
{

ImageTextButton::ImageTextButton(Image* icon, Font* font, int captionId, int32_t id, ButtonListener* listener,
                                 bool sizeToContent)
    : ButtonWidget(id, listener), mIcon(icon), mCaptionId(captionId),
      mCaptionFont(font != nullptr ? font : FONT_ACME_TINY_OUTLINE)
{
    ApplyGameButtonLook(this);
    mClip = false;
    if (sizeToContent)
        SizeToContent();
}

ImageTextButton::~ImageTextButton() = default;

void ImageTextButton::SizeToContent()
{
    // A zero width centres the icon and caption on x 0, and the bounds image records only their
    // extent.
    Resize(mX, mY, 0, 0);
    CalcBoundsImage bounds(false);
    {
        Graphics measure(&bounds);
        CalcBoundsImage::PrepareGraphics(&measure);
        Draw(&measure);
    }
    Resize(mX, mY, bounds.GetBoundsWidth(), bounds.GetBoundsHeight());
}

namespace
{
Color Blend(const Color& a, const Color& b, double t)
{
    // Linear mix per channel: t 0.5 from black to 0x444400 gives 0x222200.
    auto mix = [t](int x, int y) { return int(x + (y - x) * t); };
    return Color(mix(a.mRed, b.mRed), mix(a.mGreen, b.mGreen), mix(a.mBlue, b.mBlue));
}
}

void ImageTextButton::Draw(Graphics* g)
{
    const int32_t w = mIcon != nullptr ? mIcon->mWidth : 0;
    const int32_t h = mIcon != nullptr ? mIcon->mHeight : 0;
    const int32_t iconX = (mWidth - w) / 2;
    if (mDrawIcon && mIcon != nullptr)
    {
        g->DrawImage(mIcon, iconX, 0);
        if (mOverAlpha > 0)
        {
            bool colorize = g->GetColorizeImages();
            int mode = g->GetDrawMode();
            // mOverAlpha 0.5 adds grey 50 to each channel of the icon.
            int grey = int(mOverAlpha * 100);
            g->SetDrawMode(DRAWMODE_ADDITIVE);
            g->SetColorizeImages(true);
            g->SetColor(Color(grey, grey, grey));
            g->DrawImage(mIcon, iconX, 0);
            g->SetDrawMode(mode);
            g->SetColorizeImages(colorize);
        }
    }
    if (mCaptionId < 0 || mCaptionFont == nullptr)
        return;
    const Color black(0, 0, 0);
    const Color over(0x44, 0x44, 0x00);
    Color outline = black;
    bool down = IsButtonDown();
    if (mHovered)
        outline = down ? Color(0x22, 0x22, 0x00) : over;
    // During a fade, the blended outline replaces the hover colour, except while the button is
    // hovered and held.
    if (mOverAlpha > 0 && !(mHovered && down))
        outline = Blend(black, over, mOverAlpha);
    mCaptionFont->SetLayerColor("outline", outline);
    g->SetFont(mCaptionFont);
    g->SetColor(Color(255, 255, 255));
    const LarkString& caption = GetLocString(mCaptionId);
    // 2 * (h / 2) rounds an odd icon height down: a 33-high icon starts the caption at 32 plus the
    // offset, with the baseline one ascent lower.
    const int32_t baseline = 2 * (h / 2) + mCaptionOffset + mCaptionFont->GetAscent();
    g->DrawStringWordWrapped(caption, mWidth / 2, baseline, 1000, -1, 0);
}

}
