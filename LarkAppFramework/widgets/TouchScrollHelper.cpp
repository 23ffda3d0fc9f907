/*
 * Keeps a horizontal pager's motion in a few shared fields. Input sets mOffset, the pixel shift of
 * the row, and mTargetPage, the neighbour being revealed. mMotion then says whether Update carries
 * the offset on to a full page (1), back to zero (-1), or leaves it alone (0). Drags run
 * TouchBegan, TouchMoved, TouchEnded, and page commands go through ScrollPages; both end in
 * FinishScroll, which commits GetSettledPage and clears the rest. DrawPages reads the same fields
 * to draw a still, sliding or cross-fading row, asking the owner for each visible page.
 */
#include "widgets/TouchScrollHelper.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdlib>

namespace Lark
{

namespace
{
const int32_t kOverPull = 100;  // pixels a row may be pulled past either end
// A release that leaves the row displaced by fewer than this many pixels snaps back instead of
// turning the page.
const int32_t kTurnDistance = 40;
// Floor on the page step, so the stepping loops in StepPages and DrawPageStrip always advance even
// when the page width is 0 or negative.
const int32_t kMinStep = 10;
}

int32_t TouchScrollHelper::Wrapped(int32_t page) const
{
    // The second modulo lifts negative remainders into range: with 5 pages, -1 gives ((-1 % 5) +
    // 5) % 5 = 4. Callers check for at least one page first, as modulo by zero is undefined.
    return ((page % mPageCount) + mPageCount) % mPageCount;
}

void TouchScrollHelper::SetPageCount(int32_t count)
{
    mPageCount = std::max(count, 0);
    // With no pages the current page becomes 0; otherwise it is clamped, so 3 pages and page 4
    // give page 2.
    mCurrentPage = std::clamp(mCurrentPage, 0, std::max(mPageCount - 1, 0));
}

void TouchScrollHelper::SetCurrentPage(int32_t page)
{
    if (page < 0 || page >= mPageCount)
        return;
    // Settles any slide or drag first so its offset and target don't carry over onto the new page.
    FinishScroll();
    mCurrentPage = page;
    MarkDirty();
}

int32_t TouchScrollHelper::GetSettledPage()
{
    // During a drag the motion is 0 with a target set, so this answers the revealed neighbour; a
    // target past a non-wrapping end is clamped to a real page.
    if (mMotion == -1 || mTargetPage == kNoTarget || mPageCount < 1)
        return mCurrentPage;
    return std::clamp(mTargetPage, 0, mPageCount - 1);
}

void TouchScrollHelper::FinishScroll()
{
    // The page the motion was heading to is committed before the fields are cleared, so finishing
    // mid-animation jumps to where it would have landed.
    mCurrentPage = GetSettledPage();
    mOffset = 0;
    mTouching = false;
    mMotion = 0;
    mTargetPage = kNoTarget;
    mWrappingDraw = false;
}

int32_t TouchScrollHelper::GetPageWidth()
{
    return mPageWidth < 1 ? mWidth : mPageWidth;
}

void TouchScrollHelper::ScrollPages(int32_t delta)
{
    if (mPageCount < 1)
        return;
    FinishScroll();
    int32_t page = mCurrentPage + delta;
    // Without command wrapping, steps past either end are ignored; with it, page 4 plus 1 of 5
    // pages wraps to 0.
    if (!mWrapForCommands && (page < 0 || page >= mPageCount))
        return;
    page = Wrapped(page);
    if (!mAnimateCommands)
    {
        mCurrentPage = page;
    }
    else
    {
        // A one-pixel start in the direction of travel makes DrawPages show motion and lets Update
        // push the offset out by mSpeed until it reaches a page width; forward moves the row left.
        mOffset = delta > 0 ? -1 : 1;
        mTargetPage = page;
        mMotion = 1;
        mTouching = false;
        mStyle = mCommandStyle;
        mSpeed = mCommandSpeed;
        // Lets the strip show wrapped neighbours during a wrapping command even when drags don't
        // wrap.
        mWrappingDraw = mWrapForCommands;
    }
    MarkDirty();
}

void TouchScrollHelper::TouchBegan(int32_t touchId, int32_t x, int32_t)
{
    if (!mTouchEnabled || mPageCount < 1)
        return;
    // When the manager's ReleaseTouchIfShared answers true, the pager leaves the touch alone.
    if (mManager != nullptr && mManager->ReleaseTouchIfShared(touchId, this))
        return;
    // A touch at rest or during a cross-fade starts from an unshifted row; during a slide it
    // catches the row where it is.
    if (mMotion == 0 || mStyle == 1)
    {
        mOffset = 0;
        mTargetPage = kNoTarget;
    }
    // Keeps the row under the finger: with offset -120 and x 300 the reference is 420, so a move
    // to x 310 gives offset -110.
    mTouchReferenceX = x - mOffset;
    mTouching = true;
    mMotion = 0;
    mStyle = 0;
    mSpeed = 40;
}

// Moves whole pages while d lies a half page past a limit; true when the
// current page changed.
bool TouchScrollHelper::StepPages(int32_t& d, int32_t lower, int32_t upper)
{
    const int32_t step = std::max(GetPageWidth(), kMinStep);
    const int32_t last = mPageCount - 1;
    // The page position under the drag; it falls below 0 or above the last page only when the row
    // is pulled past an end.
    const float fraction = static_cast<float>(mCurrentPage) - static_cast<float>(d) / step;
    int32_t margin = step / 2;
    if (!mWrap && ((fraction < 0 && d > 0) || fraction > last))
        margin = 0;
    int32_t page = mCurrentPage;
    int32_t moved = d;
    // Example: step 300, page 1, d -500, lower -300 and margin 150: -500 lies below -450, so the
    // page becomes 2 and d becomes -200.
    while (moved < lower - margin)
    {
        ++page;
        moved += step;
    }
    while (moved > upper + margin)
    {
        --page;
        moved -= step;
    }
    if (page == mCurrentPage || (!mWrap && (page < 0 || page > last)))
        return false;
    // Shifts the reference by the pixels skipped, 300 in that example, so later moves measure from
    // the new page.
    mTouchReferenceX -= moved - d;
    mCurrentPage = mWrap ? Wrapped(page) : page;
    d = moved;
    return true;
}

void TouchScrollHelper::TouchMoved(int32_t, int32_t x, int32_t)
{
    if (!mTouchEnabled || !mTouching || mPageCount < 1)
        return;
    int32_t d = x - mTouchReferenceX;
    const int32_t w = GetPageWidth();
    int32_t lower = -w;
    int32_t upper = w;
    // At a non-wrapping end, only a kOverPull stretch is allowed toward the side with no page.
    if (!mWrap && mCurrentPage == mPageCount - 1)
        lower = -kOverPull;
    else if (!mWrap && mCurrentPage == 0)
        upper = kOverPull;
    bool stepped = mMultiPageDrag && (d < lower || d > upper) && StepPages(d, lower, upper);
    if (!stepped)
        d = std::clamp(d, std::min(lower, upper), std::max(lower, upper));
    mOffset = d;
    // A row shifted right reveals the previous page, otherwise the next; without wrapping this can
    // be -1 or the page count, which GetSettledPage clamps.
    mTargetPage = mOffset > 0 ? mCurrentPage - 1 : mCurrentPage + 1;
    if (mWrap)
        mTargetPage = Wrapped(mTargetPage);
    MarkDirty();
}

void TouchScrollHelper::TouchEnded(int32_t, int32_t, int32_t)
{
    if (!mTouchEnabled)
        return;
    mTouching = false;
    mWrappingDraw = false;
    // A tap that never moved the row starts no motion.
    if (mOffset == 0)
        return;
    mStyle = 0;
    const bool short_ = std::abs(mOffset) < kTurnDistance;
    const bool pastFirst = !mWrap && mOffset > 0 && mCurrentPage == 0;
    const bool pastLast = !mWrap && mOffset < 0 && mCurrentPage == mPageCount - 1;
    // Example: offset -60 on page 2 of 5 gives motion 1, so Update carries the row a full page
    // left and FinishScroll commits page 3; offset -30 would return.
    mMotion = short_ || pastFirst || pastLast ? -1 : 1;
}

void TouchScrollHelper::TouchCancelled(int32_t touchId, int32_t x, int32_t y)
{
    TouchEnded(touchId, x, y);
}

void TouchScrollHelper::Update()
{
    Widget::Update();
    if (mMotion == 0)
        return;
    const int32_t w = GetPageWidth();
    if (mMotion == -1)
    {
        // Returning runs toward zero and finishes once it crosses: offset 30 at speed 40 becomes
        // -10 and the current page stays.
        if (mOffset > 0)
        {
            mOffset -= mSpeed;
            if (mOffset < 0)
                FinishScroll();
        }
        else
        {
            mOffset += mSpeed;
            if (mOffset > 0)
                FinishScroll();
        }
    }
    else if (mOffset > 0)
    {
        // Moving on runs outward in the offset's sign until a full page is reached; FinishScroll
        // then commits the target.
        mOffset += mSpeed;
        if (mOffset >= w)
            FinishScroll();
    }
    else
    {
        mOffset -= mSpeed;
        if (mOffset <= -w)
            FinishScroll();
    }
    MarkDirty();
}

void TouchScrollHelper::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    Widget::MouseDown(x, y, clickCode);
    // Only click code 1, a single left click by Widget::SplitButtonCode, starts touch 0.
    if (clickCode == 1)
        TouchBegan(0, x, y);
}

void TouchScrollHelper::MouseUpCount(int32_t x, int32_t y, int32_t clickCode)
{
    Widget::MouseUpCount(x, y, clickCode);
    if (clickCode == 1)
        TouchEnded(0, x, y);
}

void TouchScrollHelper::MouseDrag(int32_t x, int32_t y)
{
    Widget::MouseDrag(x, y);
    if (mManager == nullptr || mManager->IsLeftButtonDown())
        TouchMoved(0, x, y);
}

void TouchScrollHelper::DrawPages(Graphics* g, Widget* owner)
{
    if (mPageCount < 1)
        return;
    g->PushState();
    // A window width below 1 clips to the whole pager; otherwise the window is offset from the
    // pager's corner.
    if (mWindowWidth < 1)
        g->ClipRect(mX, mY, mWidth, mHeight);
    else
        g->ClipRect(mX + mWindowX, mY + mWindowY, mWindowWidth, mWindowHeight);
    g->Translate(mX, mY);
    if (mOffset == 0)
        DrawPageStrip(g, owner, mCurrentPage, mLeadOffset);
    else if (mStyle == 1 && !mTouching)
        DrawCrossFade(g, owner);
    else
        DrawSlidPages(g, owner);
    g->PopState();
}

void TouchScrollHelper::DrawSlidPages(Graphics* g, Widget* owner)
{
    DrawPageStrip(g, owner, mCurrentPage, mOffset + mLeadOffset);
}

void TouchScrollHelper::DrawPageStrip(Graphics* g, Widget* owner, int32_t page, int32_t x)
{
    if (mPageCount < 1 || owner == nullptr)
        return;
    const int32_t step = std::max(GetPageWidth(), kMinStep);
    // Walks back to the page whose left edge lies at or left of 0: x 150 with step 300 on page 2
    // starts at x -150 on page 1.
    while (x > 0)
    {
        x -= step;
        --page;
    }
    for (; x < mWidth; x += step, ++page)
    {
        int32_t shown = page;
        // Without wrapping, pages past the ends are skipped, leaving the over-pulled gap empty.
        if (mWrap || mWrappingDraw)
            shown = Wrapped(page);
        else if (page < 0 || page >= mPageCount)
            continue;
        g->Translate(x, 0);
        owner->DrawTouchScrollPage(g, mScrollerId, shown);
        g->Translate(-x, 0);
    }
}

void TouchScrollHelper::DrawCrossFade(Graphics* g, Widget* owner)
{
    DrawPageStrip(g, owner, mCurrentPage, mLeadOffset);
    if (mWidth <= 0 || mTargetPage == kNoTarget)
        return;
    // The target layer's opacity grows with the offset: width 400 and offset 100 give 100 * 255 /
    // 400 = 63.
    const int32_t alpha = std::clamp(std::abs(mOffset) * 255 / mWidth, 0, 255);
    const bool colorize = g->GetColorizeImages();
    g->SetColor(Color(255, 255, 255, alpha));
    // The target strip is tinted by the translucent white; the caller's colorize flag is restored
    // after.
    g->SetColorizeImages(true);
    DrawPageStrip(g, owner, mTargetPage, mLeadOffset);
    g->SetColorizeImages(colorize);
}

}
