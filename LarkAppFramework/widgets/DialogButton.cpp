/*
 * Draws a dialog button from a component image. Draw picks the frame box, DrawFrame paints the
 * whole image as a box or, when mNormalRect has a width, one of its state rectangles, and
 * DrawCaption writes the label and optional icon over it. Both run inside one pushed graphics
 * state, so the pressed offset set in DrawFrame also shifts the caption and is undone afterwards.
 * Without a component image the ButtonWidget drawing is used.
 */
#include "widgets/DialogButton.h"

#include "widgets/ToolTipBase.h"
#include "widgets/WidgetImageDraw.h"
#include "widgets/WidgetSysFont.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Lark
{

namespace
{
const char* const kButtonFace = "Arial Unicode MS";
const int kButtonPointSize = 12;

const int kDialogButtonColors[][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                                      {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
}

DialogButton::DialogButton(Image* componentImage, int32_t id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage)
{
    // Shows the hand cursor and loads six default colours.
    mHandCursor = true;
    SetColorsRGB(kDialogButtonColors, 6);
}

DialogButton::~DialogButton() = default;

void DialogButton::DrawFrame(Graphics* g, const Rect& box)
{
    bool down = IsButtonDown();
    if (mNormalRect.mWidth != 0)
    {
        // Sprite mode: the state rectangles of the component image.
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0)
        {
            // The disabled rectangle is used only when it has a non-empty size.
            WidgetImageDraw::DrawImageBox(g, mDisabledRect, box, mComponentImage);
        }
        else if (down)
        {
            WidgetImageDraw::DrawImageBox(g, mDownRect, box, mComponentImage);
        }
        else if (mOverAlpha > 0)
        {
            // A partial hover alpha draws the normal frame, then the over frame tinted with that
            // alpha on top.
            if (mOverAlpha < 1)
                WidgetImageDraw::DrawImageBox(g, mNormalRect, box, mComponentImage);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, int32_t(mOverAlpha * 255)));
            WidgetImageDraw::DrawImageBox(g, mOverRect, box, mComponentImage);
            g->SetColorizeImages(false);
        }
        else
        {
            WidgetImageDraw::DrawImageBox(g, mHovered || mPressed ? mOverRect : mNormalRect, box, mComponentImage);
        }
        // In sprite mode the offset comes after the frame, so only the caption shifts; in box mode
        // below it comes first and moves the frame too.
        if (down)
            g->Translate(mPressedOffsetX, mPressedOffsetY);
        return;
    }
    if (down)
        g->Translate(mPressedOffsetX, mPressedOffsetY);
    WidgetImageDraw::DrawImageBoxWhole(g, box, mComponentImage);
}

void DialogButton::DrawCaption(Graphics* g)
{
    if (mFont == nullptr)
        return;
    g->SetFont(mFont);
    // The down colour applies only when set, and the disabled colour only when at least eight
    // colours exist.
    if (HasColor(COLOR_LABEL_DOWN) && IsButtonDown())
        g->SetColor(GetColor(COLOR_LABEL_DOWN));
    else if (mHovered)
        g->SetColor(GetColor(COLOR_LABEL_HILITE));
    else if (mDisabled && mColors.size() >= 8)
        g->SetColor(GetColor(COLOR_LABEL_DISABLED));
    else
        g->SetColor(GetColor(COLOR_LABEL));
    int32_t textWidth = mFont->StringWidth(mLabel);
    // Justify 1 puts the text flush right, any other non-zero value starts it at mTextOffsetX, and
    // 0 centres it plus the offset; e.g. width 100 and text 40 centre at x 30.
    int32_t x = mLabelJustify == 1   ? mWidth - textWidth
                : mLabelJustify != 0 ? mTextOffsetX
                                     : (mWidth - textWidth) / 2 + mTextOffsetX;
    int32_t ascent = mFont->GetAscent();
    // Example: height 24, ascent 12, padding 0: (24+12-2-0-1)/2 = 16 as the baseline.
    int32_t y = (mHeight + ascent - ascent / 6 - mFont->GetAscentPadding() - 1) / 2 + mTextOffsetY;
    if (mIcon != nullptr)
    {
        int32_t iconWidth = mIcon->GetWidth();
        // Moves the caption right by half the icon width less spacing, so icon and text are
        // centred together; the icon sits to the left with its bottom at y plus mIconOffsetY.
        x += (iconWidth - mIconSpacing) / 2;
        // The colourize flag is saved and restored around the icon.
        bool colorize = g->GetColorizeImages();
        g->SetColorizeImages(mIconColorize);
        WidgetImageDraw::DrawImage(g, mIcon, x + mIconSpacing - iconWidth, y + mIconOffsetY - mIcon->GetHeight());
        g->SetColorizeImages(colorize);
    }
    g->DrawString(mLabel, x, y);
}

void DialogButton::Draw(Graphics* g)
{
    if (mHideButton)
        return;
    if (mComponentImage == nullptr)
    {
        ButtonWidget::Draw(g);
        return;
    }
    if (mFont == nullptr && !mLabel.IsEmpty())
        mFont = CreateWidgetSysFont(kButtonFace, kButtonPointSize);
    Rect box = mComponentRect.mWidth != 0 ? mComponentRect : Rect(0, 0, mWidth, mHeight);
    g->PushState();
    DrawFrame(g, box);
    DrawCaption(g);
    g->PopState();
    if (mToolTip)
        mToolTip->RequestOverlay();
}

}
