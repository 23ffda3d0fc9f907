/*
 * A button whose face is a text label in a font, with label and font-layer colours per state.
 * SetLabel either measures the text, word-wrapped when it holds a newline, or fits the button to
 * the drawn ink; either way the button takes the text's size. Draw chooses a state from pressed,
 * hovered, disabled and the hover fade. It applies that state's colours and paints the text,
 * aligned, shifted when pressed and optionally underlined.
 */
#include "widgets/SimpleLabelButton.h"

#include "graphics/CalcBoundsImageEx.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{
const Color kUnset(0, 0, 0, 0);
const int32_t kMeasureWidth = 10000;

bool HasNewline(const LarkString& text)
{
    for (int i = 0; i < text.Length(); ++i)
        if (text.CharAt(i) == '\n')
            return true;
    return false;
}
}

SimpleLabelButton::SimpleLabelButton(Font* font, const LarkString& label, int32_t id, ButtonListener* listener,
                                     bool fitToInk)
    : ButtonWidget(id, listener)
{
    // Every state but index 0 starts with zero alpha, so StateColor falls back to the normal
    // colours until one is set.
    for (int i = 1; i < 4; ++i)
        mLabelColors[i] = mLayerColors[i] = mLayerMultipliers[i] = kUnset;
    SetFont(font);
    SetLabel(label, fitToInk);
    mHandCursor = true;
}

SimpleLabelButton::~SimpleLabelButton() = default;

void SimpleLabelButton::SetLabel(const LarkString& label, bool fitToInk)
{
    mLabelText = label;
    mLabel = label;
    // A newline turns multi-line on, but a later label without one leaves it on.
    if (HasNewline(label))
        mMultiLine = true;
    if (fitToInk)
        FitToInk();
    else
        Measure();
}

void SimpleLabelButton::FitToInk()
{
    if (mFont == nullptr)
        return;
    // The text is drawn into a CalcBoundsImageEx context only to collect the extent of what was
    // drawn.
    CalcBoundsImageEx bounds(nullptr, false);
    Graphics* g = bounds.GetContext();
    g->SetFont(mFont);
    g->DrawString(mLabelText, 0, mFont->GetAscent());
    // With no ink, such as an empty label, the size is left unchanged.
    if (!bounds.mHasBounds)
        return;
    const int32_t left = int32_t(std::floor(bounds.mMinX));
    const int32_t top = int32_t(std::floor(bounds.mMinY));
    const int32_t right = int32_t(std::ceil(bounds.mMaxX));
    const int32_t bottom = int32_t(std::ceil(bounds.mMaxY));
    // These offsets move the ink's top-left to the origin. E.g. ink from (-1.5, 3.2) to (40.2,
    // 18.7) gives an offset of (2, -3) and a size of 43 by 16.
    mTextX = -left;
    mTextY = -top;
    mTextWidth = right - left;
    mTextHeight = bottom - top;
    // Draw centres only when an alignment is 0, and the button already matches the ink.
    mHorizontalAlign = -1;
    mVerticalAlign = -1;
    Resize(mX, mY, mTextWidth, mTextHeight);
}

void SimpleLabelButton::Measure()
{
    if (mFont == nullptr)
        return;
    if (mMultiLine)
    {
        Graphics g;
        g.SetFont(mFont);
        int widest = 0;
        // Wrapping at 10000 pixels means, in practice, only newlines break lines; widest gives the
        // text width.
        mTextHeight = Graphics::GetWordWrappedHeight(&g, kMeasureWidth, mLabelText, mLineSpacing, &widest);
        mTextWidth = widest;
    }
    else
    {
        mTextWidth = mFont->StringWidth(mLabelText);
        mTextHeight = mFont->GetHeight();
    }
    Resize(mX, mY, mTextWidth, mTextHeight);
}

Color SimpleLabelButton::StateColor(const Color* colors, int32_t state) const
{
    // Whether a state is set is read from the label colours for all three sets.
    return mLabelColors[state].mAlpha != 0 ? colors[state] : colors[STATE_NORMAL];
}

Color SimpleLabelButton::BlendTowards(const Color& c, const Color& target, double f)
{
    if (f >= 1)
        return target;
    if (f <= 0)
        return c;
    // Each channel is mixed linearly: f 0.25 from 0 towards 200 gives 50.
    auto mix = [f](int32_t a, int32_t b) { return std::clamp(int32_t(b * f + a * (1 - f)), 0, 255); };
    return Color(mix(c.mRed, target.mRed), mix(c.mGreen, target.mGreen), mix(c.mBlue, target.mBlue),
                 mix(c.mAlpha, target.mAlpha));
}

void SimpleLabelButton::ApplyLayerColors(int32_t state)
{
    // The colours are set on the button's font before drawing; an unnamed layer is left as it was.
    if (!mFirstLayerName.empty())
        mFont->SetLayerColor(mFirstLayerName, StateColor(mLayerColors, state));
    if (!mSecondLayerName.empty())
        mFont->SetLayerColorMult(mSecondLayerName, StateColor(mLayerMultipliers, state));
}

void SimpleLabelButton::Draw(Graphics* g)
{
    DrawStateImages(g);
    if (mFont == nullptr)
        return;
    int32_t state = STATE_NORMAL;
    int32_t dx = 0;
    int32_t dy = 0;
    Color color = StateColor(mLabelColors, STATE_NORMAL);
    // Pressed counts only while hovered, and disabled takes precedence over hover.
    if (mPressed && mHovered && !mDisabled)
    {
        state = STATE_PRESSED;
        dx = mPressedX;
        dy = mPressedY;
        color = StateColor(mLabelColors, state);
    }
    else if (mDisabled)
    {
        state = STATE_DISABLED;
        color = StateColor(mLabelColors, state);
    }
    else if (mOverAlpha > 0)
    {
        // A hover fade blends towards the over colour but keeps the normal state, so the layer
        // colours stay normal while fading.
        color = BlendTowards(color, mLabelColors[STATE_OVER], mOverAlpha);
    }
    else if (mHovered || mPressed)
    {
        state = STATE_OVER;
        color = StateColor(mLabelColors, state);
    }
    ApplyLayerColors(state);
    g->SetFont(mFont);
    g->SetColor(color);
    if (mMultiLine)
    {
        // Only vertical centring is done here; horizontal alignment is passed to WriteWordWrapped.
        const int32_t y = mTextY + dy + (mVerticalAlign == 0 ? (mHeight - mTextHeight) / 2 : 0);
        WriteWordWrapped(g, Rect(mTextX + dx, y, mWidth, mHeight), mLabelText, mLineSpacing, mHorizontalAlign);
        return;
    }
    // Align 0 centres: width 100 and text 60 give 20 plus the offsets.
    const int32_t x = mTextX + dx + (mHorizontalAlign == 0 ? (mWidth - mTextWidth) / 2 : 0);
    const int32_t y =
        mTextY + dy + mFont->GetAscent() + (mVerticalAlign == 0 ? (mHeight - mFont->GetHeight()) / 2 : 0);
    g->DrawString(mLabelText, x, y);
    if (mUnderlineThickness > 0)
        g->FillRect(x, y + mUnderlineOffset, mTextWidth, mUnderlineThickness);
}

void SimpleLabelButton::DrawButtonImage(Graphics* g, Image* image, const Rect& src, int32_t x, int32_t y)
{
    // With an image box, the image is stretched as a box over the whole button instead of drawn at
    // its place.
    if (!mImageBox)
    {
        ButtonWidget::DrawButtonImage(g, image, src, x, y);
        return;
    }
    const Rect dest(0, 0, mWidth, mHeight);
    if (src.mWidth != 0 && mNormalImage != nullptr)
        g->DrawImageBox(src, dest, mNormalImage);
    else if (image != nullptr)
        g->DrawImageBoxWhole(dest, image);
}

void SimpleLabelButton::MouseEnter()
{
    ButtonWidget::MouseEnter();
    // Redraws so that the hover colour appears and clears at once.
    MarkDirty();
}

void SimpleLabelButton::MouseLeave()
{
    ButtonWidget::MouseLeave();
    MarkDirty();
}

}
