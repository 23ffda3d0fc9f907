/*
 * Keeps a scroll position in 0 .. maximum - page length and turns arrow clicks, track presses,
 * thumb drags and held buttons into changes of it, telling the listener after each one. Every
 * change passes through LimitValue and then SetValue, which either jumps at once or, through
 * TrySmoothTarget, leaves a target that Update moves toward one smooth step per update. Update
 * also repeats paging while the track is held, and the arrow buttons call back through ButtonPress
 * and ButtonDownTick. The thumb's size and place are worked out from the range at each draw and
 * hit test, so SetMaximum and SetPageLength are all a caller needs to call to change them.
 */
#include "widgets/ScrollbarWidget.h"

#include "widgets/ScrollListener.h"
#include "widgets/ScrollbuttonWidget.h"
#include "widgets/WidgetManager.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"

#include <cmath>
#include <cstdlib>

namespace Lark
{

namespace
{
// The first repeat comes after 25 updates; an arrow then steps on every update, because its
// counter stays at or above this value.
const int32_t kRepeatStart = 25; // updates a held arrow or track waits before repeating
// A page repeat sets its counter back to 20, so the next page comes 5 updates after the last one.
const int32_t kPageRepeatReset = 20; // then a page every fifth update
const Color kTrack(232, 232, 232);
const Color kTrackHeld(48, 48, 48);
}

ScrollbarWidget::ScrollbarWidget(int32_t id, ScrollListener* listener) : mId(id), mListener(listener)
{
    // A bar with no range yet can't scroll; ClampToRange enables it once the maximum exceeds the
    // page length.
    mDisabled = true;
    for (int i = 0; i < 2; ++i)
    {
        // Id 0 is the start arrow and id 1 the end arrow; the bar is their listener, so
        // ButtonPress and ButtonDownTick can tell the direction from the id.
        mArrows[i] = new ScrollbuttonWidget(i, this, 0);
        mArrows[i]->mDisabled = true;
        AddWidget(mArrows[i]);
    }
}

ScrollbarWidget::~ScrollbarWidget()
{
    RemoveAllWidgets(true, false);
}

void ScrollbarWidget::Notify()
{
    if (mListener != nullptr)
        mListener->ScrollPosition(mId, mPosition);
}

void ScrollbarWidget::PlaySound(int32_t soundId)
{
    if (soundId == -1)
        return;
    // Uses the manager's app when it has one, and the global app otherwise.
    LarkAppBase* app = mManager != nullptr && mManager->mApp != nullptr ? mManager->mApp : gLarkApp;
    if (app != nullptr)
        app->PlaySample(soundId);
}

void ScrollbarWidget::SetAllDisabled(bool disabled)
{
    SetDisabled(disabled);
    for (ScrollbuttonWidget* arrow : mArrows)
        arrow->SetDisabled(disabled);
}

void ScrollbarWidget::SetAllVisible(bool visible)
{
    SetVisible(visible);
    for (ScrollbuttonWidget* arrow : mArrows)
        arrow->SetVisible(visible);
}

void ScrollbarWidget::SetAutoHide(bool on)
{
    mAutoHide = on;
    if (on)
        SetAllVisible(false);
}

void ScrollbarWidget::SetMaximum(double maximum)
{
    mMaximum = maximum;
    ClampToRange();
    MarkDirty();
}

void ScrollbarWidget::SetPageLength(double length)
{
    mPageLength = length;
    ClampToRange();
    MarkDirty();
}

// The upper bound first, so that a page longer than the content gives 0.
double ScrollbarWidget::LimitValue(double position) const
{
    // Example: maximum 40, page 10 and position 35 give 30. With maximum 5 and page 10 the bound
    // is -5, and the next test raises that to 0.
    if (position > mMaximum - mPageLength)
        position = mMaximum - mPageLength;
    if (position < 0)
        position = 0;
    return position;
}

bool ScrollbarWidget::TrySmoothTarget(double position)
{
    // No gliding when the step is 0 or less, or while the thumb is being dragged, so the thumb
    // keeps up with the pointer.
    if (mSmoothStep <= 0 || mDragging)
        return false;
    double distance = std::fabs(position - mPosition);
    // Only changes of at least one step and at most mSmoothMaxJump glide. With step 0.25 and the
    // default jump of 1, a one-line arrow click glides and a page jump doesn't.
    if (distance < mSmoothStep || distance > mSmoothMaxJump)
        return false;
    mSmoothTarget = position;
    return true;
}

void ScrollbarWidget::SetValue(double position)
{
    position = LimitValue(position);
    if (TrySmoothTarget(position))
        return;
    mPosition = position;
    // A jump drops any glide still under way, so Update doesn't pull the position back toward an
    // old target.
    mSmoothTarget = -1.0;
    Notify();
    MarkDirty();
}

void ScrollbarWidget::SetValueImmediate(double position)
{
    double saved = mSmoothStep;
    // A negative step makes TrySmoothTarget refuse, so this SetValue always jumps. The step is put
    // back afterwards.
    mSmoothStep = -1.0;
    SetValue(position);
    mSmoothStep = saved;
}

// Whole lines round in the direction of the delta and never stand still.
void ScrollbarWidget::ChangeValue(double delta, bool wholeLines)
{
    // Example from position 2.3: delta 0.5 gives 2.8, floored to 2, which doesn't pass 2.3, so the
    // result is 3. From 2.0, delta -0.5 gives 1.5, ceiled to 2, which doesn't go below 2.0, so the
    // result is 1.
    double position = mPosition + delta;
    if (wholeLines && delta > 0)
    {
        position = std::floor(position);
        if (position <= mPosition)
            position += 1.0;
    }
    else if (wholeLines && delta < 0)
    {
        position = std::ceil(position);
        if (position >= mPosition)
            position -= 1.0;
    }
    SetValue(LimitValue(position));
}

void ScrollbarWidget::ChangeValueImmediate(double delta, bool wholeLines)
{
    // Puts the smooth step back when the scope ends, after ChangeValue returns.
    struct Restore
    {
        double& mStep;
        double mSaved;
        ~Restore() { mStep = mSaved; }
    } restore{mSmoothStep, mSmoothStep};
    mSmoothStep = -1.0;
    ChangeValue(delta, wholeLines);
}

void ScrollbarWidget::SetOrientation(bool horizontal)
{
    mHorizontal = horizontal;
    for (ScrollbuttonWidget* arrow : mArrows)
        arrow->mHorizontal = horizontal;
}

bool ScrollbarWidget::IsArrowHeld()
{
    return mArrows[0]->mPressed || mArrows[1]->mPressed;
}

void ScrollbarWidget::PlaceWithArrows(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Resize(x, y, width, height);
    if (mHorizontal)
    {
        // A horizontal bar's arrows are squares of its height at the left and right ends; a
        // vertical bar's are squares of its width at the top and bottom.
        mArrows[0]->Resize(0, 0, height, height);
        mArrows[1]->Resize(width - height, 0, height, height);
    }
    else
    {
        mArrows[0]->Resize(0, 0, width, width);
        mArrows[1]->Resize(0, height - width, width, width);
    }
}

bool ScrollbarWidget::IsAtEnd()
{
    // Counts as at the end when it is within one unit of the last position.
    return mMaximum - mPageLength - mPosition <= 1;
}

void ScrollbarWidget::ScrollToEnd()
{
    SetValue(mMaximum - mPageLength);
}

int32_t ScrollbarWidget::GetTrackLength()
{
    // The track excludes both arrows. Both are taken to have the first arrow's width.
    return (mHorizontal ? mWidth : mHeight) - 2 * mArrows[0]->mWidth;
}

int32_t ScrollbarWidget::GetThumbLength()
{
    // A zero length means there is no thumb; Draw then fills the whole track.
    if (mPageLength >= mMaximum)
        return 0;
    // The track's share of the page, rounded. Example: track 100, page 10 and maximum 40 give 25.
    // Lengths under mMinThumbLength are raised to it.
    int32_t length = int32_t(GetTrackLength() * mPageLength / mMaximum + 0.5);
    return length < mMinThumbLength ? mMinThumbLength : length;
}

int32_t ScrollbarWidget::GetThumbOffset()
{
    if (mPageLength >= mMaximum)
        return mArrows[0]->mWidth;
    double travel = GetTrackLength() - GetThumbLength();
    // Example: track 100 and thumb 25 leave 75 pixels of travel. Position 15 of the 30 possible
    // gives 37.5, rounded to 38, plus the start arrow's width.
    return int32_t(travel * mPosition / (mMaximum - mPageLength) + 0.5) + mArrows[0]->mWidth;
}

void ScrollbarWidget::ClampToRange()
{
    double old = mPosition;
    mPosition = LimitValue(mPosition);
    // Enabled, and when auto-hiding visible, only while there is something to scroll. The listener
    // hears only of a position that the clamp moved.
    bool scrolls = mMaximum > mPageLength;
    SetAllDisabled(!scrolls);
    if (mAutoHide)
        SetAllVisible(scrolls);
    if (mPosition != old)
        Notify();
}

// A track not longer than its thumb leaves nowhere to drag: the position stays.
void ScrollbarWidget::MoveThumbTo(int32_t offset)
{
    double travel = double(GetTrackLength()) - double(GetThumbLength());
    if (travel <= 0)
        return;
    // The inverse of GetThumbOffset. Example: travel 75, arrow 16, range 30: offset 53 gives 30 *
    // 37 / 75 = 14.8.
    SetValue((mMaximum - mPageLength) * (double(offset) - mArrows[0]->mWidth) / travel);
}

int32_t ScrollbarWidget::CompareWithThumb(int32_t x, int32_t y)
{
    int32_t c = mHorizontal ? x : y;
    int32_t offset = GetThumbOffset();
    if (c < offset)
        return -1;
    if (c >= offset + GetThumbLength())
        return 1;
    return 0;
}

void ScrollbarWidget::ButtonPress(int id)
{
    // Restarts the repeat delay for this hold. The first step happens here, and ButtonDownTick
    // repeats it.
    mArrowCounter = 0;
    ChangeValue(id == 0 ? -mLineStep : mLineStep, mWholeLinesForArrows);
}

void ScrollbarWidget::ButtonDepress(int) {}

void ScrollbarWidget::ButtonDownTick(int id)
{
    if (++mArrowCounter >= kRepeatStart)
        SetValue(mPosition + (id == 0 ? -mLineStep : mLineStep));
}

void ScrollbarWidget::PaintThumb(Graphics* g, int32_t x, int32_t y, int32_t width, int32_t height)
{
    g->SetColor(Color(212, 212, 212));
    g->FillRect(x, y, width, height);
    g->SetColor(Color(255, 255, 255));
    g->FillRect(x + 1, y + 1, width - 2, 1);
    g->FillRect(x + 1, y + 1, 1, height - 2);
    g->SetColor(Color(0, 0, 0));
    g->FillRect(x, y + height - 1, width, 1);
    g->FillRect(x + width - 1, y, 1, height);
    g->SetColor(Color(132, 132, 132));
    g->FillRect(x + 1, y + height - 2, width - 2, 1);
    g->FillRect(x + width - 2, y + 1, 1, height - 2);
}

void ScrollbarWidget::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    // The base handler dispatches to MouseDownButton, which does this bar's work.
    Widget::MouseDown(x, y, clickCode);
}

void ScrollbarWidget::MouseDownButton(int32_t x, int32_t y, int32_t, int32_t)
{
    if (!mDisabled)
    {
        // A press on the track before or after the thumb pages once now and starts the hold, which
        // Update repeats. A press on the thumb starts a drag from the thumb's current offset.
        int32_t side = CompareWithThumb(x, y);
        if (side != 0)
        {
            ChangeValue(side > 0 ? mPageLength : -mPageLength, mWholeLinesForPaging);
            mPagingDirection = side > 0 ? 2 : 1;
            mPagingCounter = 0;
            PlaySound(mPagingSound);
        }
        else
        {
            mDragging = true;
            mDragStartThumbOffset = GetThumbOffset();
            mDragStartX = x;
            mDragStartY = y;
            PlaySound(mThumbSound);
        }
    }
    // Update's paging check uses the last pointer position, so paging stops once the thumb reaches
    // the pointer.
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseUp(int32_t x, int32_t y)
{
    Widget::MouseUp(x, y);
}

void ScrollbarWidget::MouseUpButton(int32_t, int32_t, int32_t, int32_t)
{
    mPagingDirection = 0;
    mDragging = false;
    MarkDirty();
}

void ScrollbarWidget::MouseDrag(int32_t x, int32_t y)
{
    if (mDragging)
    {
        // The thumb follows the pointer's movement since the press, along the bar's own axis.
        if (mHorizontal)
            MoveThumbTo(mDragStartThumbOffset + x - mDragStartX);
        else
            MoveThumbTo(mDragStartThumbOffset + y - mDragStartY);
    }
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    // Gliding: each update moves one step toward the target and lands exactly on it when the step
    // would pass it.
    if (mSmoothTarget >= 0)
    {
        // The smooth step was turned off during a glide, so it finishes in one jump.
        if (mSmoothStep <= 0)
        {
            double target = mSmoothTarget;
            mSmoothTarget = -1.0;
            SetValue(target);
        }
        else
        {
            double next = mPosition < mSmoothTarget ? mPosition + mSmoothStep : mPosition - mSmoothStep;
            bool reached = mPosition < mSmoothTarget ? next >= mSmoothTarget : next <= mSmoothTarget;
            if (reached)
            {
                next = mSmoothTarget;
                mSmoothTarget = -1.0;
            }
            // The bounds may have shrunk since the target was set. If the clamp leaves nothing to
            // move, the glide ends quietly.
            next = LimitValue(next);
            if (next == mPosition)
            {
                mSmoothTarget = -1.0;
            }
            else
            {
                mPosition = next;
                Notify();
                MarkDirty();
            }
        }
    }
    if (mPagingDirection == 0)
        return;
    int32_t wanted = mPagingDirection == 1 ? -1 : 1;
    // Paging ends when the thumb no longer lies between the press and the pointer, because it has
    // reached the pointer or the pointer has moved.
    if (CompareWithThumb(mLastMouseX, mLastMouseY) != wanted)
    {
        mPagingDirection = 0;
        MarkDirty();
        return;
    }
    if (++mPagingCounter >= kRepeatStart)
    {
        // SetValue clamps the step, so the last page stops at a bound.
        SetValue(mPagingDirection == 1 ? mPosition - mPageLength : mPosition + mPageLength);
        mPagingCounter = kPageRepeatReset;
    }
}

void ScrollbarWidget::Draw(Graphics* g)
{
    const int32_t length = GetThumbLength();
    const int32_t offset = GetThumbOffset();
    const int32_t end = offset + length;
    if (mHorizontal)
    {
        // Highlights the track on the side being paged while the track is held.
        g->SetColor(mPagingDirection == 1 ? kTrackHeld : kTrack);
        g->FillRect(0, 0, offset, mHeight);
        if (length > 0)
            PaintThumb(g, offset, 0, length, mHeight);
        g->SetColor(mPagingDirection == 2 ? kTrackHeld : kTrack);
        g->FillRect(end, 0, mWidth - end, mHeight);
        return;
    }
    g->SetColor(mPagingDirection == 1 ? kTrackHeld : kTrack);
    g->FillRect(0, 0, mWidth, offset);
    if (length > 0)
        PaintThumb(g, 0, offset, mWidth, length);
    g->SetColor(mPagingDirection == 2 ? kTrackHeld : kTrack);
    g->FillRect(0, end, mWidth, mHeight - end);
}

}
