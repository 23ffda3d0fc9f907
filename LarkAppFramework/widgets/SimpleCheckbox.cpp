/*
 * Shows a check box or radio box with a label to its right and sizes itself to fit them. The box
 * comes from the top (checked) or bottom (unchecked) half of an image, or is drawn in a built-in
 * look. The font is copied and owned, and the width follows the label through UpdateWidth.
 */
#include "widgets/SimpleCheckbox.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/DialogSkin.h"

#include <algorithm>

namespace Lark
{

SimpleCheckbox::SimpleCheckbox(const LarkString& label, int32_t id, CheckboxListener* listener, Image* image,
                               Font* font)
    : Checkbox(image, nullptr, id, listener), mLabel(label)
{
    if (image != nullptr)
    {
        // The image holds both states stacked, so the box is half the image's height.
        mBoxWidth = image->mWidth;
        mBoxHeight = image->mHeight / 2;
        mCheckedRect = Rect(0, 0, image->mWidth, image->mHeight / 2);
        mUncheckedRect = Rect(0, image->mHeight / 2, image->mWidth, image->mHeight / 2);
    }
    if (font == nullptr && gDialogSkin)
        font = gDialogSkin->mTextFont;
    if (font != nullptr)
        mFont = font->Duplicate();
    // The height fits the taller of the box and the font, and the width is box + gap + label.
    const int32_t fontHeight = mFont != nullptr ? mFont->GetHeight() : 0;
    UpdateWidth();
    Resize(mX, mY, mWidth, std::max(mBoxHeight, fontHeight));
}

SimpleCheckbox::~SimpleCheckbox()
{
    delete mFont;
}

void SimpleCheckbox::SetFont(Font* font)
{
    delete mFont;
    // The widget keeps its own copy, freeing the one before; null leaves it without a label font.
    // The width isn't recomputed until UpdateWidth is called.
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

void SimpleCheckbox::UpdateWidth()
{
    const int32_t labelWidth = mFont != nullptr ? mFont->StringWidth(mLabel) : 0;
    Resize(mX, mY, mBoxWidth + mGap + labelWidth, mHeight);
}

void SimpleCheckbox::Draw(Graphics* g)
{
    if (mUncheckedImage != nullptr)
        g->DrawImageSrc(mUncheckedImage, mImageX, mImageY, mChecked ? mCheckedRect : mUncheckedRect);
    else
        DrawBuiltInBox(g);
    if (mFont == nullptr)
        return;
    // Unchecked labels take mUncheckedLabelColor only when mDimUncheckedLabel is nonzero.
    const bool dim = !mChecked && mDimUncheckedLabel != 0;
    g->SetColor(dim ? mUncheckedLabelColor : mLabelColor);
    g->SetFont(mFont);
    // The label is centred vertically on the widget's height and moved by mLabelYOffset.
    const int32_t y = (mHeight - mFont->GetHeight()) / 2 + mFont->GetAscent() + mLabelYOffset;
    g->DrawString(mLabel, mBoxWidth + mGap, y);
}

void SimpleCheckbox::DrawBuiltInBox(Graphics* g)
{
    const int32_t w = mBoxWidth;
    const int32_t h = mBoxHeight;
    // The box is centred vertically in the widget; the translation is undone at the end.
    const int32_t dy = (mHeight - h) / 2;
    g->Translate(0, dy);
    g->SetColor(mOutlineColor);
    g->FillRect(0, 0, w, h);
    g->SetColor(mBackgroundColor);
    g->FillRect(1, 1, w - 2, h - 2);
    if (mChecked)
    {
        g->SetColor(mCheckColor);
        if (mRadio)
        {
            // A 17-pixel box gets a 9 by 9 square, inset 4 pixels on each side; a check box gets a
            // cross between the inner corners.
            g->FillRect(4, 4, w - 8, h - 8);
        }
        else
        {
            g->DrawLine(1, 1, w - 2, h - 2);
            g->DrawLine(w - 1, 1, 1, h - 2);
        }
    }
    g->Translate(0, -dy);
}

}
