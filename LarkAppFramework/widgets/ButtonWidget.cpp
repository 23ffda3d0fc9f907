/*
 * Turns mouse presses, touches and per-update ticks into ButtonListener calls and draws the button
 * for its current state. mPressed and mHovered drive everything: the press handlers arm a repeat
 * countdown that Update runs down only while the button is held over, and hover changes set
 * mOverAlpha, which UpdateFade moves towards 1 or 0 each update. Draw picks a label colour and
 * position, then either the state images (DrawStateImages) or a filled, bevelled box, and asks for
 * an overlay pass in which DrawOverlayPriority draws the tool tip.
 */
#include "widgets/ButtonWidget.h"

#include "widgets/ButtonListener.h"
#include "widgets/ToolTipBase.h"
#include "widgets/WidgetImageDraw.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetSysFont.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>

namespace Lark
{

namespace
{
const char* const kButtonFace = "Arial Unicode MS";
const int kButtonPointSize = 10;

// One RGB triple for each of the colour indexes 0 to 5; GetLabelColor checks the size of mColors
// before it uses the optional indexes 6 and 7.
const int kButtonColors[][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
}

ButtonWidget::ButtonWidget(int32_t id, ButtonListener* listener) : mId(id), mListener(listener)
{
    mHasTransparency = true;
    SetColorsRGB(kButtonColors, 6);
}

ButtonWidget::~ButtonWidget()
{
    // mFont is the copy made by SetFont or the font Draw creates on demand.
    delete mFont;
}

bool ButtonWidget::IgnoresButton(int32_t button) const
{
    return mLeftButtonOnly && button != BUTTON_LEFT;
}

void ButtonWidget::PlayClickSound()
{
    // A negative mSoundId means the button is silent.
    if (mSoundId >= 0 && gLarkApp != nullptr)
        gLarkApp->PlaySample(mSoundId);
}

void ButtonWidget::RestartRepeat()
{
    // A countdown of 0 never fires, so with both delays 0 there is no repeat; with
    // mFirstRepeatDelay 50 and mRepeatDelay 10 the first repeat comes 50 updates after the press
    // and then every 10.
    mRepeatCountdown = mFirstRepeatDelay != 0 ? mFirstRepeatDelay : mRepeatDelay;
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& src, int32_t x, int32_t y)
{
    x += mImageOffset.mX;
    y += mImageOffset.mY;
    // A source rectangle with a width always cuts from mNormalImage, the shared sprite, whatever
    // image is passed; without mNormalImage nothing is drawn.
    if (src.mWidth != 0)
    {
        if (mNormalImage != nullptr)
            g->DrawImageSrc(mNormalImage, x, y, src);
        return;
    }
    WidgetImageDraw::DrawImage(g, image, x, y);
}

void ButtonWidget::SetFont(Font* font)
{
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool ButtonWidget::IsButtonDown()
{
    // The pressed look needs the button held, the pointer over it and the button enabled;
    // mInvertPressedLook turns that round, and mForcePressedLook then keeps the pressed look on.
    bool down = mPressed && mHovered && !mDisabled;
    if (!mInvertPressedLook)
        return down;
    return mForcePressedLook || !down;
}

void ButtonWidget::MouseDownButton(int32_t, int32_t, int32_t button, int32_t count)
{
    if (IgnoresButton(button))
        return;
    PlayClickSound();
    // mLastButton is kept so that repeats in Update report the same button as the press.
    mLastButton = button;
    mRepeatCount = 0;
    if (mListener != nullptr)
        mListener->ButtonPressCount(mId, JoinButtonCode(count, button));
    RestartRepeat();
    MarkDirty();
}

void ButtonWidget::SetIsDown(bool down)
{
    // With mLeftButtonOnly a press of another button cannot show the pressed look; clearing the
    // flag is always accepted.
    if (mLeftButtonOnly && down && mManager != nullptr && !mManager->IsLeftButtonDown())
        return;
    mPressed = down;
}

// A release after the mouse was dragged off the button is no click.
void ButtonWidget::MouseUpButton(int32_t, int32_t, int32_t button, int32_t)
{
    if (IgnoresButton(button))
        return;
    // The click also needs the application to have focus.
    if (mHovered && mManager != nullptr && mManager->mAppHasFocus && mListener != nullptr)
        mListener->ButtonDepress(mId);
    MarkDirty();
}

void ButtonWidget::Update()
{
    Widget::Update();
    // Only while held over the button: dragging off it stops the ticks and pauses the countdown,
    // which resumes when the pointer comes back.
    if (mPressed && mHovered)
    {
        if (mListener != nullptr)
            mListener->ButtonDownTick(mId);
        if (mRepeatCountdown > 0 && --mRepeatCountdown == 0)
        {
            ++mRepeatCount;
            if (mListener != nullptr)
                mListener->ButtonPressCount(mId, JoinButtonCode(1, mLastButton));
            // Repeats always report a count of 1; with mRepeatDelay 0 the countdown stays 0 and
            // this was the last repeat.
            mRepeatCountdown = mRepeatDelay;
        }
    }
    UpdateFade();
    if (mToolTip)
        mToolTip->Update();
}

// While pressed but not hovered the opacity stays.
void ButtonWidget::UpdateFade()
{
    if (mHovered)
    {
        if (mFadeInSpeed > 0 && mOverAlpha < 1)
        {
            // With mFadeInSpeed 0.25 an alpha of 0 reaches 1 in four updates; with speed 0 it
            // stays as MouseEnter left it.
            mOverAlpha = std::min(1.0, mOverAlpha + mFadeInSpeed);
            MarkDirty();
        }
        return;
    }
    if (!mPressed && mOverAlpha > 0)
    {
        mOverAlpha = mFadeOutSpeed > 0 ? std::max(0.0, mOverAlpha - mFadeOutSpeed) : 0.0;
        MarkDirty();
    }
}

void ButtonWidget::MarkDirtyForHover()
{
    // Hovering changes the look only with a pressed button, a hover image or a highlight colour
    // that differs from the label colour; otherwise no redraw is needed.
    if (mPressed || HasOverLook() || GetColor(COLOR_LABEL) != GetColor(COLOR_LABEL_HILITE))
        MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    // With an instant fade-in a leftover alpha is cleared, so DrawStateImages takes its plain
    // hover branch instead of the fading one.
    if (mFadeInSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    MarkDirtyForHover();
    if (mListener != nullptr)
        mListener->ButtonMouseEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    if (mFadeOutSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    else if (mFadeOutSpeed > 0 && mOverAlpha == 0)
        mOverAlpha = 1; // the fade-out starts from full
    MarkDirtyForHover();
    if (mListener != nullptr)
        mListener->ButtonMouseLeave(mId);
}

void ButtonWidget::MouseMove(int32_t x, int32_t y)
{
    if (mListener != nullptr)
        mListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::TouchBegan(int32_t touchId, int32_t, int32_t)
{
    // Only one touch at a time presses the button.
    if (mPressed)
    {
        // A second touch on a pressed button is detached from it.
        if (mManager != nullptr)
            mManager->ReleaseTouch(touchId);
        return;
    }
    mPressed = true;
    mHovered = true;
    PlayClickSound();
    mLastButton = BUTTON_LEFT;
    if (mListener != nullptr)
    {
        mListener->ButtonMouseEnter(mId);
        // The touch counts as entering and pressing; the count 1 is passed as it is, not through
        // JoinButtonCode.
        mListener->ButtonPressCount(mId, 1);
    }
    mRepeatCount = 0;
    RestartRepeat();
    MarkDirty();
}

void ButtonWidget::TouchMoved(int32_t, int32_t x, int32_t y)
{
    if (!mPressed)
        return;
    // The hit area grows by mTouchMargin on each side, or by the inset where a negative inset
    // reaches further: with a margin of 30 and mInsets.mLeft of -40, x down to -40 is still over.
    int32_t left = std::max(mTouchMargin, -mInsets.mLeft);
    int32_t top = std::max(mTouchMargin, -mInsets.mTop);
    int32_t right = std::max(mTouchMargin, -mInsets.mRight);
    int32_t bottom = std::max(mTouchMargin, -mInsets.mBottom);
    bool over = x >= -left && x < mWidth + right && y >= -top && y < mHeight + bottom;
    if (over == mHovered)
        return;
    mHovered = over;
    MarkDirty();
}

void ButtonWidget::TouchEnded(int32_t, int32_t, int32_t)
{
    if (!mPressed)
        return;
    // A touch lifted while strayed off the button is no click, but the leave is still reported.
    if (mHovered && mListener != nullptr)
        mListener->ButtonDepress(mId);
    mPressed = false;
    mHovered = false;
    MarkDirty();
    if (mListener != nullptr)
        mListener->ButtonMouseLeave(mId);
}

void ButtonWidget::TouchCancelled(int32_t, int32_t, int32_t)
{
    if (!mPressed)
        return;
    mPressed = false;
    mHovered = false;
    MarkDirty();
    if (mListener != nullptr)
        mListener->ButtonMouseLeave(mId);
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Only a button with a disabled image or rectangle looks different, so only then is it
    // redrawn.
    if (HasDisabledLook())
        MarkDirty();
}

void ButtonWidget::DrawOverlayPriority(Graphics* g, int32_t priority)
{
    Widget::DrawOverlayPriority(g, priority);
    if (mToolTip)
        mToolTip->DrawOverlay(g, priority);
}

int32_t ButtonWidget::GetLabelWidth()
{
    return mFont != nullptr ? mFont->StringWidth(mLabel) : 0;
}

const Color& ButtonWidget::GetLabelColor()
{
    // A hovered disabled button still gets the highlight colour.
    if (!mHovered)
        return mDisabled && mColors.size() >= 8 ? GetColor(COLOR_LABEL_DISABLED) : GetColor(COLOR_LABEL);
    if (mPressed)
        return mColors.size() >= 7 ? GetColor(COLOR_LABEL_DOWN) : GetColor(COLOR_LABEL_HILITE);
    return GetColor(COLOR_LABEL_HILITE);
}

void ButtonWidget::DrawStateImages(Graphics* g)
{
    if (IsButtonDown())
    {
        int32_t dx = mPressedOffsetX;
        int32_t dy = mPressedOffsetY;
        if (HasDownLook())
        {
            // The down image gets the pressed offset only with mOffsetDownImage; hover and normal
            // images standing in for it are always shifted, by 1,1 unless changed.
            if (!mOffsetDownImage)
                dx = dy = 0;
            DrawButtonImage(g, mDownImage, mDownRect, dx, dy);
        }
        else if (HasOverLook())
        {
            DrawButtonImage(g, mOverImage, mOverRect, dx, dy);
        }
        else if (HasNormalLook())
        {
            DrawButtonImage(g, mNormalImage, mNormalRect, dx, dy);
        }
        return;
    }
    if (mDisabled && HasDisabledLook())
    {
        DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
        return;
    }
    if (mOverAlpha > 0 && HasOverLook())
    {
        // During a fade the normal image lies underneath: with mCrossFade and alpha 0.4 it is
        // drawn at alpha 153 and the hover image at 102; without mCrossFade it is drawn opaque.
        if (mOverAlpha < 1 && HasNormalLook())
        {
            if (mCrossFade)
            {
                g->SetColorizeImages(true);
                g->SetColor(Color(255, 255, 255, int32_t((1 - mOverAlpha) * 255)));
            }
            DrawButtonImage(g, mNormalImage, mNormalRect, 0, 0);
        }
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, int32_t(mOverAlpha * 255)));
        DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
        g->SetColorizeImages(false);
        return;
    }
    if ((mHovered || mPressed) && HasOverLook())
        DrawButtonImage(g, mOverImage, mOverRect, 0, 0);
    else if (HasNormalLook())
        DrawButtonImage(g, mNormalImage, mNormalRect, 0, 0);
}

void ButtonWidget::DrawBevel(Graphics* g, bool down)
{
    const int32_t w = mWidth;
    const int32_t h = mHeight;
    // Raised: light top and left edges, dark bottom and right; pressed swaps them. The top and
    // left lines stop one pixel short so the dark edge owns the corners.
    const int lightTopLeft = down ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE;
    const int darkBottomRight = down ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE;
    g->SetColor(GetColor(lightTopLeft));
    g->FillRect(0, 0, w - 1, 1);
    g->FillRect(0, 0, 1, h - 1);
    g->SetColor(GetColor(darkBottomRight));
    g->FillRect(0, h - 1, w, 1);
    g->FillRect(w - 1, 0, 1, h);
    g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
    // The medium line sits inside the dark edge: along top and left when pressed, along bottom and
    // right when raised.
    if (down)
    {
        g->FillRect(1, 1, w - 3, 1);
        g->FillRect(1, 1, 1, h - 3);
    }
    else
    {
        g->FillRect(1, h - 2, w - 2, 1);
        g->FillRect(w - 2, 1, 1, h - 2);
    }
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mHideButton)
        return;
    // A font is created only when there is a label to draw.
    if (mFont == nullptr && !mLabel.IsEmpty())
        mFont = CreateWidgetSysFont(kButtonFace, kButtonPointSize);
    int32_t labelX = 0;
    int32_t labelY = 0;
    if (mFont != nullptr)
    {
        int32_t textWidth = mFont->StringWidth(mLabel);
        labelX = mLabelJustify == 0 ? (mWidth - textWidth) / 2 : mLabelJustify == 1 ? mWidth - textWidth : 0;
        int32_t ascent = mFont->GetAscent();
        // The baseline centres the ascent less a sixth of it: height 30 and ascent 12 give (30 +
        // 12 - 2 - 1) / 2 = 19.
        labelY = (mHeight + ascent - ascent / 6 - 1) / 2;
    }
    g->SetFont(mFont);
    bool down = IsButtonDown();
    // Sprite rectangles alone are not enough: they need mNormalImage, so this branch also takes
    // sprite buttons.
    if (mNormalImage != nullptr || mDownImage != nullptr)
    {
        DrawStateImages(g);
    }
    else
    {
        if (!mLabelOnly)
        {
            g->SetColor(GetColor(COLOR_BKG));
            g->FillRect(0, 0, mWidth, mHeight);
            DrawBevel(g, down);
        }
    }
    g->SetColor(GetLabelColor());
    // The label moves by one pixel whenever the pressed look shows, also with mInvertPressedLook.
    if (down)
    {
        ++labelX;
        ++labelY;
    }
    if (mFont != nullptr && !mLabel.IsEmpty())
        g->DrawString(mLabel, labelX, labelY);
    if (mToolTip)
        mToolTip->RequestOverlay();
}

}
