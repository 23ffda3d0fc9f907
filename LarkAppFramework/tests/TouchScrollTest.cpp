/*
 * Tests TouchScrollHelper, which pages a 400-pixel-wide strip by drags, commands and animation,
 * and TouchScrollWidget, which scrolls a ListWidget by touch with taps, holds, flicks and glides.
 * Pager sets up a helper on a chosen page; Drag begins touch 0 at x 200 and moves it, and Settle
 * calls Update until mMotion is zero or 1000 updates pass. TouchList builds a 50-line list whose
 * scroller reads gFakeNow through FakeClock, so hold timing is advanced by hand. The recorders
 * capture which pages are drawn at which x translation and which list lines are clicked.
 */
#include "widgets/TouchScrollHelper.h"
#include "widgets/TouchScrollWidget.h"

#include "graphics/Graphics.h"
#include "tests/support/FixedFont.h"
#include "widgets/ListListener.h"
#include "widgets/ListWidget.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Lark;

namespace
{

// Five pages 400 pixels wide, touch on.
struct Pager
{
    TouchScrollHelper mPager;

    explicit Pager(int32_t page, bool wrap = false, int32_t pages = 5)
    {
        mPager.Resize(0, 0, 400, 300);
        mPager.mTouchEnabled = true;
        mPager.SetPageCount(pages);
        mPager.SetCurrentPage(page);
        mPager.mWrap = wrap;
    }
    void Drag(int32_t dx)
    {
        // The touch is begun and moved but not ended, so mOffset shows the live drag.
        mPager.TouchBegan(0, 200, 10);
        mPager.TouchMoved(0, 200 + dx, 10);
    }
    // Updates until the row rests; the number of updates.
    int Settle()
    {
        int updates = 0;
        while (mPager.mMotion != 0 && updates < 1000)
        {
            mPager.Update();
            ++updates;
        }
        return updates;
    }
};

class PageRecorder : public Widget
{
public:
    void DrawTouchScrollPage(Graphics* g, int32_t, int32_t page) override
    {
        mPages.emplace_back(page, g->mTransX);
    }
    std::vector<std::pair<int32_t, float>> mPages;
};

uint32_t gFakeNow = 0;
uint32_t FakeClock()
{
    return gFakeNow;
}

class ClickRecorder : public ListListener
{
public:
    void ListClicked(int, int line, int) override { mLines.push_back(line); }
    std::vector<int> mLines;
};

// A list of 50 lines, 14 pixels each, 140 pixels high (10 lines shown),
// under a touch scroller on the fake clock.
struct TouchList
{
    FixedFont mFont;
    ClickRecorder mClicks;
    // Declared after mFont and mClicks, which it points to, so those are constructed first.
    ListWidget mList{0, &mFont, &mClicks};
    TouchScrollWidget* mScroller;

    TouchList()
    {
        // Resets the fake clock so each TouchList starts from the same time.
        gFakeNow = 1000;
        for (int i = 0; i < 50; ++i)
            mList.AddLine("line", false);
        mList.Resize(0, 0, 200, 140);
        mList.EnableTouchScroll();
        // EnableTouchScroll creates the scroller; the cast lets the test swap its clock for the
        // fake one.
        mScroller = static_cast<TouchScrollWidget*>(mList.mTouchScroller);
        mScroller->mClock = FakeClock;
    }
    // The tests pass 0, 1 and 2 for a touch's begin, move and end, always at x 20.
    void Touch(int type, int32_t y) { mScroller->TouchEvent(type, 0, 20, y); }
};

}

TEST(TouchScrollHelper, DragsSnapOrSpringBack)
{
    struct Case
    {
        int32_t page;
        bool wrap;
        int32_t pages;
        int32_t dx;
        int32_t offset; // after the move
        int32_t settled;
    };
    // A drag of 40 pixels past the page snaps to the neighbour and 39 springs back. The live
    // offset never exceeds a page, and past the first or last page without wrap it stops at 100,
    // though a lone page pulls 400 one way. With wrap, page 0 dragged right settles on page 4.
    const Case cases[] = {
        {0, false, 5, 300, 100, 0},    // pulled past the first page
        {2, false, 5, -40, -40, 3},
        {2, false, 5, -39, -39, 2},
        {2, false, 5, 40, 40, 1},
        {2, false, 5, -900, -400, 3},  // never more than a page
        {4, false, 5, -300, -100, 4},  // pulled past the last page
        {0, true, 5, 50, 50, 4},       // wraps round to the last page
        {4, true, 5, -50, -50, 0},
        {0, false, 1, 500, 400, 0},    // a single page pulls a page right
        {0, false, 1, -500, -100, 0},
    };
    for (const Case& c : cases)
    {
        Pager p(c.page, c.wrap, c.pages);
        p.Drag(c.dx);
        EXPECT_EQ(c.offset, p.mPager.mOffset) << c.page << " " << c.dx;
        p.mPager.TouchEnded(0, 0, 0);
        p.Settle();
        EXPECT_EQ(c.settled, p.mPager.mCurrentPage) << c.page << " " << c.dx;
        EXPECT_EQ(0, p.mPager.mOffset);
    }
}

TEST(TouchScrollHelper, PageCommands)
{
    struct Case
    {
        int32_t page;
        bool wrapForCommands;
        int32_t delta;
        int32_t expected;
    };
    // Commands move by delta pages; with mWrapForCommands they wrap round the count (4 + 1 gives
    // 0, 0 - 2 gives 3), without it they clamp to 0..4.
    const Case cases[] = {
        {4, true, 1, 0}, {4, false, 1, 4}, {0, true, -2, 3}, {0, false, -1, 0}, {1, false, 2, 3},
    };
    for (const Case& c : cases)
    {
        Pager p(c.page);
        p.mPager.mWrapForCommands = c.wrapForCommands;
        p.mPager.ScrollPages(c.delta);
        EXPECT_EQ(c.expected, p.mPager.mCurrentPage) << c.page << " " << c.delta;
    }

    // An out-of-range page request leaves the current page as it was.
    Pager p(2);
    p.mPager.SetCurrentPage(7);
    EXPECT_EQ(2, p.mPager.mCurrentPage);
}

TEST(TouchScrollHelper, AnimatedCommandSlidesOnePageAt40PixelsAnUpdate)
{
    Pager p(0);
    p.mPager.mAnimateCommands = true;
    // The page does not change until the slide ends: after the first update at -41, Settle takes
    // nine more to finish.
    p.mPager.ScrollPages(1);
    EXPECT_EQ(0, p.mPager.mCurrentPage);
    p.mPager.Update();
    EXPECT_EQ(-41, p.mPager.mOffset);
    EXPECT_EQ(9, p.Settle());
    EXPECT_EQ(1, p.mPager.mCurrentPage);
}

TEST(TouchScrollHelper, CrossFadeDrawsTheTargetOverTheCurrentPage)
{
    Pager p(0);
    PageRecorder owner;
    Graphics g(nullptr);
    p.mPager.mAnimateCommands = true;
    // Style 1 fades instead of sliding; five updates in, the current page 0 and the target 2 are
    // both drawn, the target last.
    p.mPager.mCommandStyle = 1;
    p.mPager.ScrollPages(2);
    for (int i = 0; i < 5; ++i)
        p.mPager.Update();
    p.mPager.DrawPages(&g, &owner);
    ASSERT_EQ(2u, owner.mPages.size());
    EXPECT_EQ(0, owner.mPages[0].first);
    EXPECT_EQ(2, owner.mPages[1].first);

    // A touch during the fade cancels it.
    p.mPager.TouchBegan(0, 100, 10);
    EXPECT_EQ(0, p.mPager.mOffset);
    EXPECT_EQ(0, p.mPager.mStyle);
    p.mPager.TouchEnded(0, 100, 10);
    EXPECT_EQ(0, p.mPager.mMotion);
}

TEST(TouchScrollHelper, StripDrawsEveryVisiblePage)
{
    // Dragged 100 left from page 2, page 2 is drawn at x -100 and page 3 at -100 + 400 = 300; only
    // those two are drawn.
    Pager p(2);
    PageRecorder owner;
    Graphics g(nullptr);
    p.Drag(-100);
    p.mPager.DrawPages(&g, &owner);
    ASSERT_EQ(2u, owner.mPages.size());
    EXPECT_EQ(std::make_pair(2, -100.0f), owner.mPages[0]);
    EXPECT_EQ(std::make_pair(3, 300.0f), owner.mPages[1]);
}

TEST(TouchScrollHelper, NoPagesMakesEverythingANoOp)
{
    // With zero pages, even with wrap on, commands, drags, updates and drawing leave page and
    // offset at 0 and draw nothing.
    Pager p(0, true, 0);
    PageRecorder owner;
    Graphics g(nullptr);
    p.mPager.ScrollPages(1);
    p.Drag(100);
    p.mPager.TouchEnded(0, 0, 0);
    p.mPager.Update();
    p.mPager.DrawPages(&g, &owner);
    EXPECT_EQ(0, p.mPager.mCurrentPage);
    EXPECT_EQ(0, p.mPager.mOffset);
    EXPECT_TRUE(owner.mPages.empty());
}

TEST(TouchScrollWidget, TapHoldAndDrag)
{
    struct Case
    {
        const char* what;
        int32_t moveTo;     // y of a move, -1 for none
        uint32_t heldMs;
        bool updateWhileHeld;
        int clicksWhileHeld; // of the line under the touch
        int clicksAfter;
        bool scrolled;
    };
    // A touch released within 150 ms clicks on release, and an 8-pixel wobble still counts as a
    // tap. Released at 300 ms with no update it clicks nothing; an update at 250 ms clicks once
    // while held. A 20-pixel drag scrolls and clicks nothing.
    const Case cases[] = {
        {"tap", -1, 150, false, 0, 1, false},
        {"small wobble", 38, 150, false, 0, 1, false},
        {"release after the hold delay", -1, 300, false, 0, 0, false},
        {"hold", -1, 250, true, 1, 1, false},
        {"drag", 10, 100, false, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        TouchList t;
        // The line under y 30 before any scroll, used to check the clicks.
        const int line = t.mList.GetLineAt(20, 30);
        t.Touch(0, 30);
        if (c.moveTo >= 0)
            t.Touch(1, c.moveTo);
        gFakeNow += c.heldMs;
        if (c.updateWhileHeld)
            t.mScroller->Update();
        EXPECT_EQ(std::vector<int>(c.clicksWhileHeld, line), t.mClicks.mLines) << c.what;
        t.Touch(2, c.moveTo >= 0 ? c.moveTo : 30);
        // A touch passed on at its end lands where it was released.
        const int releasedOn = c.clicksWhileHeld > 0 ? line : t.mList.GetLineAt(20, c.moveTo >= 0 ? c.moveTo : 30);
        EXPECT_EQ(std::vector<int>(c.clicksAfter, releasedOn), t.mClicks.mLines) << c.what;
        EXPECT_EQ(c.scrolled, t.mList.mScrollPosition > 0) << c.what;
    }
}

TEST(TouchScrollWidget, FlickGlidesAndATouchStopsIt)
{
    TouchList t;
    // Four 20-pixel upward moves, each followed by an update, give a release velocity of 20; each
    // glide update then takes 1 off it and scrolls further.
    t.Touch(0, 130);
    int32_t y = 130;
    for (int i = 0; i < 4; ++i)
    {
        y -= 20;
        t.Touch(1, y);
        t.mScroller->Update();
    }
    t.Touch(2, y);
    EXPECT_FLOAT_EQ(20.0f, t.mScroller->mVelocity);
    const double released = t.mList.mScrollPosition;
    t.mScroller->Update();
    EXPECT_FLOAT_EQ(19.0f, t.mScroller->mVelocity);
    EXPECT_GT(t.mList.mScrollPosition, released);

    // A touch on the gliding list stops it and selects nothing.
    t.Touch(0, 50);
    EXPECT_EQ(0.0f, t.mScroller->mVelocity);
    t.Touch(2, 50);
    EXPECT_TRUE(t.mClicks.mLines.empty());
}

TEST(TouchScrollWidget, GlideStopsAtTheEndOfTheList)
{
    TouchList t;
    // A glide from 30 must stop within 1000 updates with the list on its last full page, the line
    // count minus the page size.
    t.mScroller->mVelocity = 30.0f;
    int updates = 0;
    while (t.mScroller->mVelocity != 0.0f && updates < 1000)
    {
        t.mScroller->Update();
        ++updates;
    }
    EXPECT_LT(updates, 1000);
    EXPECT_NEAR(t.mList.GetLineCount() - t.mList.mPageSize, t.mList.mScrollPosition, 1e-4);
}

TEST(TouchScrollWidget, ReleaseVelocityCountsOnlyAfterTheLastReversal)
{
    struct Case
    {
        std::vector<int32_t> history;
        float velocity;
    };
    // Only steps after the last change of direction count, averaged: {5, 5, -3, -3} gives -3,
    // zeros count without reversing so {6, 0, 0} gives 2, and {-4, 8, 0, 4} keeps 8, 0 and 4 for
    // 4. An empty history gives 0.
    const Case cases[] = {
        {{}, 0.0f},
        {{5, 5, 5}, 5.0f},
        {{5, 5, -3, -3}, -3.0f},
        {{6, 0, 0}, 2.0f},
        {{-4, 8, 0, 4}, 4.0f},
    };
    for (const Case& c : cases)
    {
        TouchList t;
        t.mScroller->mHistory.assign(c.history.begin(), c.history.end());
        EXPECT_FLOAT_EQ(c.velocity, t.mScroller->ComputeReleaseVelocity());
    }
}

TEST(TouchScrollHelper, MouseActsAsTouchZeroOnlyWhenEnabled)
{
    Pager p(1);
    // The left button acts as touch 0: a 100-pixel drag left from page 1 settles on page 2.
    p.mPager.MouseDown(300, 10, 1);
    p.mPager.MouseDrag(200, 10);
    p.mPager.MouseUpCount(200, 10, 1);
    p.Settle();
    EXPECT_EQ(2, p.mPager.mCurrentPage);

    p.mPager.mTouchEnabled = false;
    p.mPager.MouseDown(300, 10, 1);
    p.mPager.MouseDrag(100, 10);
    EXPECT_EQ(0, p.mPager.mOffset);
    // A right click begins no touch.
    p.mPager.mTouchEnabled = true;
    // Button -1, a right click, starts no touch even when touch is enabled.
    p.mPager.MouseDown(300, 10, -1);
    EXPECT_FALSE(p.mPager.mTouching);
}
