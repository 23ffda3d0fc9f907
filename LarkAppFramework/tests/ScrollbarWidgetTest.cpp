/*
 * Tests ScrollbarWidget through a fixture that puts a vertical bar with arrows into a
 * TestWidgetManager and records every position the bar reports to its listener. Table tests pin
 * the track and thumb geometry and the rounding of value changes. The other tests drive frames
 * with UpdateFrame and mouse events to check repeat timing, paging, dragging, gliding and
 * auto-hide. The fixture clears the recorded positions after setup, so each test sees only the
 * reports its own steps cause.
 */
#include "widgets/ScrollbarWidget.h"

#include "tests/support/WidgetTestSupport.h"
#include "widgets/ScrollListener.h"
#include "widgets/ScrollbuttonWidget.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lark;

namespace
{
// Keeps each reported position in order and ignores the bar's id.
class RecordingScrollListener : public ScrollListener
{
public:
    std::vector<double> mPositions;
    void ScrollPosition(int, double position) override { mPositions.push_back(position); }
};

// A vertical bar at (100, 50), 16 x 200, with arrows, in a manager.
struct BarFixture
{
    RecordingScrollListener mListener;
    // mListener is declared first, so it is constructed before the bar that is given its address.
    ScrollbarWidget mBar{3, &mListener};
    TestWidgetManager mManager;

    // Setup calls report positions too, so the record is cleared last.
    BarFixture(double maximum, double page, int32_t height = 200)
    {
        mManager.AddWidget(&mBar);
        mBar.PlaceWithArrows(100, 50, 16, height);
        mBar.SetMaximum(maximum);
        mBar.SetPageLength(page);
        mListener.mPositions.clear();
    }
    // Held-button repeats and glides advance only per frame, so tests count frames through this.
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            mManager.UpdateFrame();
    }
};

TEST(ScrollbarWidget, GeometryTable)
{
    struct Case
    {
        double maximum;
        double page;
        double position;
        int32_t track;
        int32_t thumb;
        int32_t offset;
        bool enabled;
    };
    // The two 16-pixel arrows leave a 168 track. The thumb is 168 x 10 / 100 = 16.8, about 17.
    // Travel is 168 - 17 = 151 over positions 0 to 90 (maximum minus page). A page larger than the
    // maximum gives no thumb and disables everything.
    const Case cases[] = {
        {100, 10, 45, 168, 17, 92, true},  // 16 + trunc(151 x 45 / 90 + 0.5)
        {100, 10, 0, 168, 17, 16, true},
        {100, 10, 90, 168, 17, 167, true},
        {1000, 1, 0, 168, 8, 16, true},    // the minimum thumb
        {10, 20, 0, 168, 0, 16, false},    // nothing to scroll
    };
    for (const Case& c : cases)
    {
        BarFixture f(c.maximum, c.page);
        f.mBar.SetValue(c.position);
        EXPECT_EQ(f.mBar.GetTrackLength(), c.track) << c.maximum << "/" << c.page;
        EXPECT_EQ(f.mBar.GetThumbLength(), c.thumb) << c.maximum << "/" << c.page;
        EXPECT_EQ(f.mBar.GetThumbOffset(), c.offset) << c.maximum << "/" << c.page;
        // The bar and both arrows are disabled exactly when nothing can be scrolled.
        EXPECT_EQ(!f.mBar.mDisabled, c.enabled);
        EXPECT_EQ(!f.mBar.mArrows[0]->mDisabled, c.enabled);
        EXPECT_EQ(!f.mBar.mArrows[1]->mDisabled, c.enabled);
    }
}

TEST(ScrollbarWidget, PositionsAreLimitedAndReported)
{
    BarFixture f(100, 10);
    // The top position is maximum minus page, so 95 is limited to 90.
    f.mBar.SetValue(95);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 90);
    f.mBar.SetValue(90);
    f.mBar.SetValue(-4);
    // Setting 90 again is reported again, and -4 is limited to 0.
    EXPECT_EQ(f.mListener.mPositions, (std::vector<double>{90, 90, 0})) << "the same position is told again";
    // 89 counts as the end but 88.9 does not.
    f.mBar.SetValue(89);
    EXPECT_TRUE(f.mBar.IsAtEnd());
    f.mBar.SetValue(88.9);
    EXPECT_FALSE(f.mBar.IsAtEnd());
    f.mListener.mPositions.clear();
    f.mBar.SetMaximum(100); // the position stands: no word
    f.mBar.SetMaximum(50);  // limited to 40
    EXPECT_EQ(f.mListener.mPositions, (std::vector<double>{40}));
}

TEST(ScrollbarWidget, ChangeValueTable)
{
    struct Case
    {
        double from;
        double delta;
        bool wholeLines;
        double expect;
    };
    // With whole lines, 2.3 + 1 gives 3, 2.0 + 0.5 gives 3 and 2.5 - 0.2 gives 2. Without whole
    // lines, 2.0 + 0.5 stays 2.5. Both limits still hold: 89.5 + 5 gives 90 and 0.5 - 3 gives 0.
    const Case cases[] = {{2.3, 1, true, 3},   {2.0, 0.5, true, 3}, {2.0, -1, true, 1}, {2.5, -0.2, true, 2},
                          {2.0, 0.5, false, 2.5}, {89.5, 5, true, 90}, {0.5, -3, true, 0}};
    for (const Case& c : cases)
    {
        BarFixture f(100, 10);
        f.mBar.SetValue(c.from);
        f.mBar.ChangeValue(c.delta, c.wholeLines);
        EXPECT_DOUBLE_EQ(f.mBar.mPosition, c.expect) << c.from << " + " << c.delta;
    }
}

TEST(ScrollbarWidget, SmallChangesGlide)
{
    BarFixture f(100, 10);
    f.mBar.mSmoothStep = 0.25;
    // A small change does not move the position at once. Each frame then advances it by
    // mSmoothStep, 0.25, and the last step is cut short at 0.6.
    f.mBar.SetValue(0.6);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 0);
    std::vector<double> seen;
    for (int i = 0; i < 4; ++i)
    {
        f.Updates(1);
        seen.push_back(f.mBar.mPosition);
    }
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.6, 0.6}));
    f.mBar.SetValue(5.0); // beyond the smooth maximum jump
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 5.0);
    // SetValue(5.5) starts a glide from 5.0, and SetValueImmediate ends it at the target.
    f.mBar.SetValue(5.5);
    f.mBar.SetValueImmediate(5.5);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 5.5);
}

TEST(ScrollbarWidget, HeldArrowRepeatsAfterTwentyFourUpdates)
{
    BarFixture f(100, 10);
    // 8 pixels above the bar's bottom lies in the lower arrow. The press steps 1 at once, nothing
    // happens for 24 frames, and then every frame steps 1 until release.
    f.mManager.MouseMove(108, 50 + 200 - 8); // the end arrow
    f.mManager.MouseDown(108, 50 + 200 - 8, 1);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 1);
    f.Updates(24);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 1);
    f.Updates(1);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 2);
    f.Updates(3);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 5);
    f.mManager.MouseUp(108, 50 + 200 - 8, 1);
    f.Updates(5);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 5);
}

TEST(ScrollbarWidget, HeldTrackPagesUntilTheThumbReachesTheMouse)
{
    BarFixture f(100, 10);
    // y 200 lies below the thumb, which spans about 66 to 83. The press pages by the page length,
    // 10, and the repeat starts after 24 frames. After that, 5 more frames gave one more page.
    const int32_t y = 50 + 150; // on the track, below the thumb
    f.mManager.MouseMove(108, y);
    f.mManager.MouseDown(108, y, 1);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 10);
    EXPECT_EQ(f.mBar.mPagingDirection, 2);
    f.Updates(24);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 10);
    f.Updates(1);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 20);
    f.Updates(5);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 30);
    // The thumb (offset 16 + 151 x p / 90) reaches y 150 near p 70.
    f.Updates(100);
    // Paging stops by itself once the thumb covers the mouse; 150 is the mouse's y within the bar.
    EXPECT_EQ(f.mBar.mPagingDirection, 0);
    EXPECT_EQ(f.mBar.CompareWithThumb(8, 150), 0);
    f.mManager.MouseUp(108, y, 1);
}

TEST(ScrollbarWidget, ThumbFollowsADrag)
{
    BarFixture f(100, 10);
    const int32_t grab = 50 + 16 + 5; // inside the thumb at position 0
    f.mManager.MouseMove(108, grab);
    f.mManager.MouseDown(108, grab, 1);
    EXPECT_TRUE(f.mBar.mDragging);
    // The position follows the drag across the 151-pixel travel: 151 / 2 = 75 pixels gives 90 x 75
    // / 151.
    f.mManager.MouseMove(108, grab + 151 / 2);
    EXPECT_NEAR(f.mBar.mPosition, 90.0 * 75 / 151, 1e-9);
    // Dragging past the track's end is limited to 90.
    f.mManager.MouseMove(108, grab + 400);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 90);
    f.mManager.MouseUp(108, grab + 400, 1);
    EXPECT_FALSE(f.mBar.mDragging);
}

TEST(ScrollbarWidget, NoTravelKeepsThePosition)
{
    // 16 + 8 + 16 pixels: the track is exactly as long as the thumb.
    BarFixture f(100, 10, 40);
    f.mBar.SetValue(30);
    f.mListener.mPositions.clear();
    f.mBar.mDragging = true;
    // With no travel, moving the thumb keeps the position and reports nothing.
    f.mBar.MoveThumbTo(20);
    EXPECT_DOUBLE_EQ(f.mBar.mPosition, 30);
    EXPECT_TRUE(f.mListener.mPositions.empty());
}

TEST(ScrollbarWidget, AutoHideShowsTheBarOnlyWithSomethingToScroll)
{
    BarFixture f(100, 10);
    // Auto-hide hides the bar and its arrows at once, even with a range to scroll. The next
    // SetMaximum shows them when the maximum exceeds the page, and SetMaximum(5) hides them again.
    f.mBar.SetAutoHide(true);
    EXPECT_FALSE(f.mBar.mVisible);
    EXPECT_FALSE(f.mBar.mArrows[1]->mVisible);
    f.mBar.SetMaximum(100);
    EXPECT_TRUE(f.mBar.mVisible);
    f.mBar.SetMaximum(5);
    EXPECT_FALSE(f.mBar.mVisible);
}

}
