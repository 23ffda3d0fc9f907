/*
 * Draws the scroll bar from images and maps between the scroll value and the thumb position
 * between the track margins. Draw fills the inset track, then paints the thumb at GetThumbOffset;
 * MoveThumbTo is the inverse mapping from a thumb offset back to a value. Each mouse override
 * calls the base first, then tracks hover and drag changes, and repaints only when a hover or
 * pressed image makes the look differ.
 */
#include "widgets/SimpleScrollbar.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ScrollbuttonWidget.h"

#include <algorithm>

namespace Lark
{

SimpleScrollbar::SimpleScrollbar(int32_t id, ScrollListener* listener) : ScrollbarWidget(id, listener) {}

SimpleScrollbar::~SimpleScrollbar() = default;

void SimpleScrollbar::Draw(Graphics* g)
{
    if (mTrackImage != nullptr)
    {
        const BoxMargins& in = mTrackInsets;
        g->DrawImageBoxWhole(
            Rect(in.mLeft, in.mTop, mWidth - in.mLeft - in.mRight, mHeight - in.mTop - in.mBottom), mTrackImage);
    }
    // A thumb length below 1 means there is nothing to draw.
    if (GetThumbLength() >= 1)
        PaintThumb(g, 0, GetThumbOffset(), mWidth, GetThumbLength());
}

void SimpleScrollbar::PaintThumb(Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (mThumbImage == nullptr)
    {
        ScrollbarWidget::PaintThumb(g, x, y, width, height);
        return;
    }
    Image* image = mThumbImage;
    if (mDragging && mThumbPressedImage != nullptr)
        image = mThumbPressedImage;
    else if (mThumbHover && mThumbHoverImage != nullptr)
        image = mThumbHoverImage;
    // Across the bar, the thumb uses mThumbX and the image's own width rather than the passed x
    // and width; only y and height follow the track.
    const Rect dest(mThumbX, y, image->mWidth, height);
    const BoxMargins& m = mThumbMargins;
    if (m.mLeft == 0 && m.mTop == 0 && m.mRight == 0 && m.mBottom == 0)
        g->DrawImageBoxWhole(dest, image);
    else
        g->DrawImageBoxMargins(dest, image, m.mLeft, m.mRight, m.mTop, m.mBottom);
}

// The track length is the bar's length less both track margins, never below 10. A height of 200
// with margins of 12 and 12 gives 176.
int32_t SimpleScrollbar::GetTrackLength()
{
    const int32_t length = mHorizontal ? mWidth - mTrackMargins.mLeft - mTrackMargins.mRight
                                       : mHeight - mTrackMargins.mTop - mTrackMargins.mBottom;
    return std::max(10, length);
}

int32_t SimpleScrollbar::GetThumbOffset()
{
    // When the page covers the whole range, the thumb rests at the start. Otherwise it moves in
    // proportion, rounded: with track 176, thumb 40 (travel 136), position 50, maximum 200 and
    // page 100, the offset is 68, plus the start margin of 12, giving 80.
    if (mPageLength >= mMaximum)
        return StartMargin();
    const double travel = GetTrackLength() - GetThumbLength();
    return StartMargin() + int32_t(travel * mPosition / (mMaximum - mPageLength) + 0.5);
}

void SimpleScrollbar::MoveThumbTo(int32_t offset)
{
    // No travel means no mapping, which also avoids dividing by zero. With the numbers above,
    // offset 80 maps back to 100 * 68 / 136 = 50.
    const int32_t travel = GetTrackLength() - GetThumbLength();
    if (travel <= 0)
        return;
    SetValue((mMaximum - mPageLength) * (offset - StartMargin()) / travel);
}

void SimpleScrollbar::PlaceWithArrows(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Resize(x, y, width, height);
    if (mArrows[0] != nullptr)
        mArrows[0]->ResizeRect(mFirstButtonRect);
    // The second arrow's stored y is measured from the bar's bottom edge, so the bar height is
    // added to it.
    if (mArrows[1] != nullptr)
        mArrows[1]->Resize(mSecondButtonRect.mX, mSecondButtonRect.mY + height, mSecondButtonRect.mWidth,
                           mSecondButtonRect.mHeight);
}

// Hover is decided on the first MouseMove rather than on entry.
void SimpleScrollbar::MouseEnter() {}

void SimpleScrollbar::MouseLeave()
{
    ScrollbarWidget::MouseLeave();
    mThumbHover = false;
    if (mThumbHoverImage != nullptr)
        MarkDirty();
}

void SimpleScrollbar::MouseMove(int32_t x, int32_t y)
{
    ScrollbarWidget::MouseMove(x, y);
    if (mThumbHoverImage == nullptr)
        return;
    // A comparison result of 0 means the point is on the thumb; the bar repaints only when that
    // answer changes.
    const bool hover = CompareWithThumb(x, y) == 0;
    if (hover != mThumbHover)
    {
        mThumbHover = hover;
        MarkDirty();
    }
}

void SimpleScrollbar::MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    ScrollbarWidget::MouseDownButton(x, y, button, count);
    if (mThumbPressedImage != nullptr && mDragging)
        MarkDirty();
}

void SimpleScrollbar::MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    // Read before the base call, which may end the drag; the pressed look repaints only when the
    // drag state actually changed.
    const bool wasDragging = mDragging;
    ScrollbarWidget::MouseUpButton(x, y, button, count);
    if (mThumbPressedImage != nullptr && wasDragging != mDragging)
        MarkDirty();
}

}
