/*
 * A slider keeps its value in mValue, within 0..1, derives the thumb position from it and the
 * usable length, and turns mouse input back into values. A press on the thumb starts a drag and
 * records the grab offset; MouseDrag converts pointer positions to values and notifies on each
 * change. A press on the track sets the value silently, and MouseUp notifies after every release.
 * The optional label font is an owned copy, freed when replaced or when the slider is destroyed.
 */
#include "widgets/Slider.h"

#include "widgets/SliderListener.h"
#include "widgets/WidgetImageDraw.h"
#include "widgets/WidgetManager.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "text/LarkString.h"
#include "text/StringFormat.h"

#include <cmath>

namespace Lark
{

namespace
{
const int32_t kCursorArrow = 0;
const int32_t kCursorDrag = 2;
}

Slider::Slider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage)
{
}

Slider::~Slider()
{
    delete mLabelFont;
}

int32_t Slider::ThumbWidth() const
{
    return mThumbImage != nullptr ? mThumbImage->GetWidth() : 0;
}

int32_t Slider::ThumbHeight() const
{
    return mThumbImage != nullptr ? mThumbImage->GetHeight() : 0;
}

void Slider::SetAppCursor(int32_t cursor)
{
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(cursor);
}

void Slider::Notify(double value)
{
    if (mListener != nullptr)
        mListener->SliderVal(mId, value);
}

void Slider::SetValue(double value, bool notify)
{
    // Out-of-range values are clamped, so 1.7 becomes 1.0 and -0.2 becomes 0.0. The slider is
    // marked dirty even when the value does not change.
    mValue = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    MarkDirtyFull();
    if (notify)
        Notify(mValue);
}

bool Slider::AlwaysTrue()
{
    return true;
}

void Slider::SetLabelFont(Font* font, int32_t extraWidth)
{
    // The previous copy is freed before duplicating. A null font leaves only extraWidth as room.
    // If "100" is 24 wide and extraWidth is 6, the room is 30.
    delete mLabelFont;
    mLabelFont = font != nullptr ? font->Duplicate() : nullptr;
    mLabelWidth = extraWidth + (mLabelFont != nullptr ? mLabelFont->StringWidth("100") : 0);
}

int32_t Slider::GetUsableWidth()
{
    if (!mHorizontal)
        return mWidth;
    // Only the axis of travel loses the label room, and the result is never below 1, so the track
    // division in MouseDown cannot divide by zero. A width of 200 with room 30 leaves 170.
    return mWidth - mLabelWidth > 0 ? mWidth - mLabelWidth : 1;
}

int32_t Slider::GetUsableHeight()
{
    if (mHorizontal)
        return mHeight;
    return mHeight - mLabelWidth > 0 ? mHeight - mLabelWidth : 1;
}

int32_t Slider::GetThumbX()
{
    // The value scales the usable length less the thumb, so at 1.0 the thumb's far edge meets the
    // end of the usable track. Usable 170, thumb 20 and value 0.5 give x 75.
    if (mHorizontal)
        return int32_t((GetUsableWidth() - ThumbWidth()) * mValue);
    return (mWidth - ThumbWidth()) / 2;
}

int32_t Slider::GetThumbY()
{
    if (mHorizontal)
        return (mHeight - ThumbHeight()) / 2;
    // Vertical travel uses the full height, not GetUsableHeight.
    return int32_t((mHeight - ThumbHeight()) * mValue);
}

void Slider::Draw(Graphics* g)
{
    if (mTrackImage != nullptr)
    {
        int32_t tw = mTrackImage->GetWidth();
        int32_t th = mTrackImage->GetHeight();
        if (mHorizontal)
            WidgetImageDraw::DrawImageBoxWhole(g, Rect(0, (mHeight - th) / 2, GetUsableWidth(), th), mTrackImage);
        else
            WidgetImageDraw::DrawImageBoxWhole(g, Rect((mWidth - tw) / 2, 0, tw, GetUsableHeight()), mTrackImage);
    }
    if (mThumbImage != nullptr)
        WidgetImageDraw::DrawImage(g, mThumbImage, GetThumbX(), GetThumbY());
    if (mLabelFont == nullptr || mLabelWidth <= 0)
        return;
    // The label is the value as a percentage rounded up, so 0.421 shows 43. It is right-aligned at
    // the widget's right edge and centred vertically through the font ascent.
    LarkString label = FormatLarkString("%d", int(std::ceil(mValue * 100.0)));
    g->SetFont(mLabelFont);
    g->SetColor(mLabelColor);
    g->DrawString(label, mWidth - mLabelFont->StringWidth(label),
                  mLabelFont->GetAscent() + (mHeight - mLabelFont->GetHeight()) / 2);
}

void Slider::MouseLeave()
{
    // While dragging, the drag cursor stays even when the pointer leaves.
    if (!mDragging)
        SetAppCursor(kCursorArrow);
}

void Slider::MouseMove(int32_t x, int32_t y)
{
    // This hover test uses the thumb's extent along the axis only, without mThumbMargin.
    bool onThumb = mHorizontal ? x >= GetThumbX() && x < GetThumbX() + ThumbWidth()
                               : y >= GetThumbY() && y < GetThumbY() + ThumbHeight();
    SetAppCursor(onThumb ? kCursorDrag : kCursorArrow);
}

void Slider::MouseDown(int32_t x, int32_t y, int32_t)
{
    if (mHorizontal)
    {
        int32_t tx = GetThumbX();
        // A press within mThumbMargin of the thumb starts a drag. The stored offset keeps the
        // grabbed point under the pointer. Otherwise the value jumps to the press point: x 85 over
        // usable 170 gives 0.5, reported only at MouseUp.
        if (x >= tx - mThumbMargin && x < tx + ThumbWidth() + mThumbMargin)
        {
            SetAppCursor(kCursorDrag);
            mDragging = true;
            mDragOffsetX = x - tx;
            return;
        }
        SetValue(double(x) / GetUsableWidth(), false);
        return;
    }
    int32_t ty = GetThumbY();
    if (y >= ty - mThumbMargin && y < ty + ThumbHeight() + mThumbMargin)
    {
        SetAppCursor(kCursorDrag);
        mDragging = true;
        mDragOffsetY = y - ty;
        return;
    }
    // A zero height sends a vertical track press to 0 instead of dividing by zero.
    SetValue(mHeight > 0 ? double(y) / mHeight : 0.0, false);
}

void Slider::MouseUp(int32_t, int32_t)
{
    mDragging = false;
    SetAppCursor(kCursorArrow);
    // The listener hears the final value after every release, including a track press that never
    // dragged.
    Notify(mValue);
}

// No room to travel (a track no longer than the thumb) keeps the value.
void Slider::MouseDrag(int32_t x, int32_t y)
{
    if (!mDragging)
        return;
    int32_t travel = mHorizontal ? GetUsableWidth() - ThumbWidth() : mHeight - ThumbHeight();
    if (travel <= 0)
        return;
    // The pointer less the grab offset, over the travel, gives the value: travel 150, x 100 and
    // offset 25 give 0.5. An unchanged value returns without notifying.
    double v = mHorizontal ? double(x - mDragOffsetX) / travel : double(y - mDragOffsetY) / travel;
    v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    if (v == mValue)
        return;
    mValue = v;
    Notify(v);
    MarkDirtyFull();
}

}
