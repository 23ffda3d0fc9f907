/*
 * Turns vertical drags over a target into scrolling, and flicks into a decaying glide, while taps
 * and long presses reach the target. TouchEvent follows one touch index through Began, Moved and
 * Ended. mMode stays 0 until the touch drags (-1), or is held past GetHoldDelay or released within
 * it (1, passed on by PassTouch). Moves scroll through ScrollBy, which prefers the listener to the
 * list, and fill mHistory, from which Ended takes the release velocity that Update spends.
 */
#include "widgets/TouchScrollWidget.h"

#include "files/SystemUtil.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "widgets/ListWidget.h"
#include "widgets/TouchInfo.h"
#include "widgets/TouchScrollListener.h"
#include "widgets/WidgetManager.h"

#include <cmath>
#include <cstdlib>

namespace Lark
{

namespace
{
enum { TOUCH_BEGAN = 0, TOUCH_MOVED = 1, TOUCH_ENDED = 2, TOUCH_CANCELLED = 3 };
// Guards against a pass through the manager coming back to a scroller.
bool gPassingTouch = false;
// Each update multiplies the glide speed by 0.95: 20 becomes 19, then 18.05; it stops below
// kGlideStop.
const float kGlideDecay = 0.95f;
const float kGlideStop = 0.1f;
// A touch landing on a faster glide only stops it; mode -1 keeps it from being passed on as a tap.
const float kStillGliding = 0.5f;
}

TouchScrollWidget::TouchScrollWidget(Widget* target)
    : mTarget(target), mList(dynamic_cast<ListWidget*>(target)), mClock(GetTicksMs)
{
}

bool TouchScrollWidget::ScrollBy(float pixels)
{
    if (mListener != nullptr)
        return mListener->TouchScrollBy(pixels);
    if (mList == nullptr)
        return false;
    // Movement is judged by the scroll position, so a list already at its end answers false and
    // ends a glide.
    const double before = mList->mScrollPosition;
    mList->ScrollBy(pixels);
    return mList->mScrollPosition != before;
}

void TouchScrollWidget::TouchEvent(int32_t type, int32_t index, int32_t x, int32_t y)
{
    if (type == TOUCH_BEGAN)
    {
        // A second touch is ignored while one is tracked.
        if (mTouchIndex < 0)
            Began(index, x, y);
        return;
    }
    if (index != mTouchIndex)
        return;
    if (type == TOUCH_MOVED)
        Moved(y);
    else if (type == TOUCH_ENDED || type == TOUCH_CANCELLED)
        Ended(type);
}

void TouchScrollWidget::Began(int32_t index, int32_t x, int32_t y)
{
    mLastDelta = 0;
    mHistory.clear();
    mStartX = x;
    mStartY = y;
    mLastY = y;
    mStartTime = Now();
    mTouchIndex = index;
    mMode = 0;
    mDragging = false;
    if (std::fabs(mVelocity) > kStillGliding)
        mMode = -1;
    mVelocity = 0.0f;
}

void TouchScrollWidget::Moved(int32_t y)
{
    if (!mDragging)
    {
        // Under the threshold the touch stays a tap candidate; updating mLastY keeps the first
        // scroll from jumping by the threshold.
        if (std::abs(y - mStartY) < kDragThreshold)
        {
            mLastY = y;
            return;
        }
        mDragging = true;
    }
    if (mMode == 0)
        mMode = -1;
    // A finger moving up gives positive pixels, scrolling the content up.
    const int32_t movement = mLastY - y;
    if (movement == 0)
        return;
    mLastDelta = movement;
    mHistory.push_back(movement);
    mLastY = y;
    ScrollBy(static_cast<float>(movement));
    MarkDirty();
}

void TouchScrollWidget::Ended(int32_t type)
{
    // A tap released within the hold delay is passed on as a began first, so the target sees both
    // the start and the end.
    if (mMode == 0 && Now() - mStartTime <= GetHoldDelay())
    {
        mMode = 1;
        PassTouch(TOUCH_BEGAN);
    }
    if (mMode == 1)
        PassTouch(type);
    // Only a real release glides; a cancel leaves the velocity that Began zeroed.
    if (type == TOUCH_ENDED)
        mVelocity = ComputeReleaseVelocity();
    mTouchIndex = -1;
    mDragging = false;
}

float TouchScrollWidget::ComputeReleaseVelocity() const
{
    int32_t count = 0;
    int32_t sum = 0;
    for (int32_t movement : mHistory)
    {
        // A movement against the running sum restarts it; zeros count, so pauses slow the result:
        // -5, 8, 6, 0 gives 14 / 3, about 4.67.
        if (movement != 0 && sum != 0 && (movement > 0) != (sum > 0))
        {
            count = 1;
            sum = movement;
            continue;
        }
        ++count;
        sum += movement;
    }
    return count == 0 ? 0.0f : static_cast<float>(sum) / count;
}

void TouchScrollWidget::PassTouch(int32_t type)
{
    if (mManager == nullptr)
    {
        if (mTarget != nullptr)
            mTarget->TouchEvent(type, mTouchIndex, mStartX, mLastY);
        return;
    }
    // With a manager, the last mouse position is used and written into the touch's info.
    const int32_t x = mManager->mLastMouseX;
    const int32_t y = mManager->mLastMouseY;
    if (TouchInfo* info = mManager->GetTouchInfo(mTouchIndex))
    {
        info->mLastX = x;
        info->mLastY = y;
    }
    if (mPassThroughManager)
    {
        if (gPassingTouch)
            return;
        // The flag and the cleared mAcceptsMouse last only for the manager's dispatch and are
        // restored after it.
        gPassingTouch = true;
        const bool accepts = mAcceptsMouse;
        mAcceptsMouse = false;
        mManager->TouchEvent(type, mTouchIndex, x, y);
        mAcceptsMouse = accepts;
        gPassingTouch = false;
        return;
    }
    if (mTarget != nullptr)
    {
        Point at = mTarget->GetAbsPos();
        // The target gets the position relative to its own absolute corner.
        mTarget->TouchEvent(type, mTouchIndex, x - at.mX, y - at.mY);
    }
}

void TouchScrollWidget::Update()
{
    Widget::Update();
    if (mTouchIndex >= 0 && mMode == 0 && Now() - mStartTime > GetHoldDelay())
    {
        mMode = 1;
        PassTouch(TOUCH_BEGAN);
    }
    if (mDragging)
    {
        // An update without movement records 0, so resting before release lowers the velocity;
        // only the last kHistoryLength entries are kept.
        if (mLastDelta == 0)
            mHistory.push_back(0);
        else
            mLastDelta = 0;
        while (mHistory.size() > kHistoryLength)
            mHistory.pop_front();
    }
    if (mTouchIndex < 0 && mVelocity != 0.0f)
    {
        mVelocity *= kGlideDecay;
        // A glide stops when it falls below kGlideStop or when the content no longer moves.
        if (std::fabs(mVelocity) < kGlideStop || !ScrollBy(mVelocity))
            mVelocity = 0.0f;
        MarkDirty();
    }
}

void TouchScrollWidget::Draw(Graphics* g)
{
    if (!mIndicator || mList == nullptr || (!mDragging && mVelocity == 0.0f))
        return;
    const int32_t n = mList->GetLineCount();
    const int32_t v = static_cast<int32_t>(mList->mPageSize);
    if (n == 0)
        return;
    // The bar's share of the height is the visible share of the lines: height 400 with 10 of 40
    // lines gives 100.
    const int32_t length = mHeight * v / n;
    if (length <= 0 || n - v <= 0)
        return;
    // Its top follows the scroll position over the scrollable range: position 15 of 30 with 300
    // free pixels gives 150.
    const int32_t y = static_cast<int32_t>((mHeight - length) * mList->mScrollPosition / (n - v));
    g->SetColor(Color(0, 0, 0, 80));
    g->FillRect(mWidth - 10, y, 8, length);
}

void TouchScrollWidget::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    if (clickCode == 1)
        TouchEvent(TOUCH_BEGAN, 0, x, y);
}

void TouchScrollWidget::MouseUpCount(int32_t x, int32_t y, int32_t clickCode)
{
    if (clickCode == 1)
        TouchEvent(TOUCH_ENDED, 0, x, y);
}

void TouchScrollWidget::MouseDrag(int32_t x, int32_t y)
{
    if (mManager == nullptr || mManager->IsLeftButtonDown())
        TouchEvent(TOUCH_MOVED, 0, x, y);
}

}
