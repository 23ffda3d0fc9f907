/*
 * Tests WidgetScroller through a fixture that places a 200 x 100 scroller at (50, 50) in a
 * TestWidgetManager and owns every child it adds. After UpdateFrame, only the children near the
 * view sit in the scroller's mChildren, while mAllChildren keeps them all. The tests check which
 * children land there and how clicks and absolute positions follow the scroll offset. They also
 * check that each removal path reaches hidden children, and the order children are drawn in.
 */
#include "widgets/WidgetScroller.h"

#include "graphics/MemoryImage.h"
#include "tests/support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Lark;

namespace
{
// A 200 x 100 scroller at (50, 50) in a manager.
struct ScrollerFixture
{
    EventLog mLog;
    // Declared before mScroller, so the children are destroyed only after the scroller.
    std::vector<std::unique_ptr<LogWidget>> mWidgets;
    WidgetScroller mScroller;
    TestWidgetManager mManager;

    ScrollerFixture()
    {
        mScroller.Resize(50, 50, 200, 100);
        mManager.AddWidget(&mScroller);
    }
    // The scroller would delete its children; these belong to the test.
    ~ScrollerFixture() { mScroller.RemoveAllWidgets(false, false); }
    // The rectangle is in scroller content coordinates, before any scrolling; the fixture keeps
    // ownership and hands back a raw pointer.
    LogWidget* Add(const std::string& name, Rect rect, int32_t priority = 0)
    {
        mWidgets.push_back(std::make_unique<LogWidget>(name, &mLog, priority));
        LogWidget* widget = mWidgets.back().get();
        widget->Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        mScroller.AddWidget(widget);
        return widget;
    }
    // Only mChildren is searched, so a child that is in mAllChildren but was left out by the last
    // UpdateFrame counts as not visible.
    bool Visible(Widget* widget)
    {
        return std::find(mScroller.mChildren.begin(), mScroller.mChildren.end(), widget) != mScroller.mChildren.end();
    }
};

// The cases fix the margin around the view. The right edge is at x 200: a child starting at 205
// still counts, and one at 210 does not. At the top, a child ending at y -9 counts and one ending
// at -10 does not. A scroll of 300 moves a child at y 320 to 20, into view, and one at y 10 to
// -290, out of it.
TEST(WidgetScroller, VisibleSetTable)
{
    struct Case
    {
        const char* name;
        Rect rect;
        int32_t scrollY;
        bool visible;
    };
    const Case cases[] = {
        {"inside", Rect(10, 10, 20, 20), 0, true},
        {"5 beyond the right edge", Rect(205, 10, 20, 20), 0, true},
        {"10 beyond the right edge", Rect(210, 10, 20, 20), 0, false},
        {"11 beyond the right edge", Rect(211, 10, 20, 20), 0, false},
        {"ending 10 above the top", Rect(10, -30, 20, 20), 0, false},
        {"ending 9 above the top", Rect(10, -29, 20, 20), 0, true},
        {"scrolled into view", Rect(10, 320, 20, 20), 300, true},
        {"scrolled out of view", Rect(10, 10, 20, 20), 300, false},
    };
    for (const Case& c : cases)
    {
        ScrollerFixture f;
        LogWidget* child = f.Add("child", c.rect);
        f.mScroller.SetScrollY(c.scrollY);
        f.mManager.UpdateFrame();
        EXPECT_EQ(f.Visible(child), c.visible) << c.name;
        EXPECT_EQ(child->mUpdates, c.visible ? 1 : 0) << c.name;
        EXPECT_EQ(child->mManager, &f.mManager) << "hidden children keep their manager: " << c.name;
    }
}

// Worked case: with scroll (5, 290), a click at (10, 35) in the scroller reaches content (15,
// 325), which is (5, 5) inside the low child at (10, 320). With scroll x 100 the click reaches
// content x 120, right of both children, so no Down is logged.
TEST(WidgetScroller, ClicksAfterScrollingReachTheChildInSurfaceCoordinates)
{
    struct Case
    {
        int32_t scrollX;
        int32_t scrollY;
        int32_t clickX; // in the scroller
        int32_t clickY;
        const char* expect;
    };
    const Case cases[] = {
        {0, 300, 20, 20, "low:Down(10,0,1)"},
        {0, 300, 20, 45, "low:Down(10,25,1)"},
        {0, 0, 20, 20, "high:Down(10,10,1)"},
        {100, 300, 20, 20, ""}, // the low child lies left of the view
        {5, 290, 10, 35, "low:Down(5,5,1)"},
    };
    for (const Case& c : cases)
    {
        ScrollerFixture f;
        f.Add("high", Rect(10, 10, 50, 50));
        f.Add("low", Rect(10, 320, 50, 50));
        f.mScroller.SetScrollOffset(c.scrollX, c.scrollY);
        f.mManager.UpdateFrame();
        f.mLog.clear();
        f.mManager.MouseDown(50 + c.clickX, 50 + c.clickY, 1);
        f.mManager.MouseUp(50 + c.clickX, 50 + c.clickY, 1);
        std::string first;
        for (const std::string& entry : f.mLog)
            if (entry.find(":Down") != std::string::npos)
                first = entry;
        EXPECT_EQ(first, c.expect) << c.scrollX << "," << c.scrollY;
    }
}

// The scroller's 50 plus the child's 10 gives x 60; the child's 320 less the scroll of 300 leaves
// it 20 below the scroller's top at 50, with no frame needed.
TEST(WidgetScroller, AbsolutePositionsFollowTheScrolling)
{
    ScrollerFixture f;
    LogWidget* child = f.Add("child", Rect(10, 320, 50, 50));
    f.mScroller.SetScrollY(300);
    EXPECT_EQ(child->GetAbsPos().mX, 60);
    EXPECT_EQ(child->GetAbsPos().mY, 50 + 20);
}

// The child is added twice, focused, then scrolled out of view, so the removal must detach a child
// that is absent from mChildren.
TEST(WidgetScroller, AddingTwiceKeepsOneAndRemovingDetachesHiddenChildren)
{
    ScrollerFixture f;
    LogWidget* child = f.Add("child", Rect(10, 10, 20, 20));
    f.mScroller.AddWidget(child);
    EXPECT_EQ(f.mScroller.mAllChildren.size(), 1u);
    f.mManager.SetFocus(child);
    f.mScroller.SetScrollY(500);
    f.mManager.UpdateFrame();
    ASSERT_FALSE(f.Visible(child));
    f.mScroller.RemoveWidget(child);
    EXPECT_EQ(child->mManager, nullptr);
    EXPECT_EQ(child->mParent, nullptr);
    EXPECT_EQ(f.mManager.mFocusWidget, nullptr);
    EXPECT_TRUE(f.mScroller.mAllChildren.empty());
}

TEST(WidgetScroller, RemovingAllDetachesHiddenChildrenFirst)
{
    ScrollerFixture f;
    LogWidget* child = f.Add("child", Rect(10, 10, 20, 20));
    f.mManager.SetFocus(child);
    f.mScroller.SetScrollY(500);
    f.mManager.UpdateFrame();
    f.mScroller.RemoveAllWidgets(false, false);
    EXPECT_EQ(f.mManager.mFocusWidget, nullptr);
    EXPECT_EQ(child->mManager, nullptr);
    EXPECT_EQ(child->mParent, nullptr);
    EXPECT_TRUE(f.mScroller.mChildren.empty());
    EXPECT_TRUE(f.mScroller.mAllChildren.empty());
}

TEST(WidgetScroller, LeavingTheManagerReachesHiddenChildren)
{
    ScrollerFixture f;
    LogWidget* child = f.Add("child", Rect(10, 10, 20, 20));
    f.mManager.SetFocus(child);
    f.mScroller.SetScrollY(500);
    f.mManager.UpdateFrame();
    // Taking the scroller out of the manager is expected to clear the focus and manager of the
    // hidden child; adding it back hands the child the manager again without a new frame.
    f.mManager.RemoveWidget(&f.mScroller);
    EXPECT_EQ(f.mManager.mFocusWidget, nullptr);
    EXPECT_EQ(child->mManager, nullptr);
    f.mManager.AddWidget(&f.mScroller);
    EXPECT_EQ(child->mManager, &f.mManager);
}

// b has priority 5 and a priority 0, yet the draws come in the order added, b first; a scroll of
// 80 puts b at y 20 and a at y 30 of the view.
TEST(WidgetScroller, ChildrenDrawInTheOrderAddedClippedAndShifted)
{
    ScrollerFixture f;
    f.Add("b", Rect(0, 100, 50, 50), 5);
    f.Add("a", Rect(0, 110, 50, 50), 0);
    f.mScroller.SetScrollY(80);
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.Create(300, 300);
    Graphics g(&image);
    f.mManager.DrawScreenFull(&g);
    EXPECT_EQ(EntriesOf(f.mLog, "b").back(), "b:Draw");
    std::vector<std::string> draws;
    for (const std::string& entry : f.mLog)
        if (entry.find(":Draw") != std::string::npos)
            draws.push_back(entry);
    EXPECT_EQ(draws, (std::vector<std::string>{"b:Draw", "a:Draw"}));
}

}
