/*
 * Tests WidgetSlider, which moves Widget positions over a number of updates after an optional
 * delay. RunToEnd calls Update until it reports nothing left and records the position after each
 * call, so the path's length counts the updates a move takes. The cases cover timing, the
 * truncated in-between steps, moves that finish at once or need nothing, moves that start from a
 * given point, and one pending move per widget.
 */
#include "common/WidgetSlider.h"

#include "widgets/Widget.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Lark;

namespace
{
// Only the position is compared; the size is checked on its own.
std::pair<int, int> PositionOf(const Widget& w)
{
    return {w.mX, w.mY};
}

// Runs the slider until it has nothing left (at most limit updates) and
// returns the widget's position after each update.
std::vector<std::pair<int, int>> RunToEnd(WidgetSlider& slider, const Widget& w, int limit = 100)
{
    std::vector<std::pair<int, int>> path;
    // The limit keeps a slider that never empties from looping forever, and the update that
    // returns false is still recorded.
    while (static_cast<int>(path.size()) < limit)
    {
        const bool more = slider.Update();
        path.push_back(PositionOf(w));
        if (!more)
            break;
    }
    return path;
}
}

// A move with delay d and frames f first moves the widget at update d + 1
// and arrives at update d + f (at update d when f is 0).
TEST(WidgetSlider, DelayAndFramesSetWhenTheWidgetMovesAndArrives)
{
    struct Case
    {
        int delay;
        int frames;
        int firstMove; // update number, from 1
        int arrival;
    };
    // For delay 3 and frames 4 there are three still updates, the first move at update 4, and
    // arrival at 3 + 4 = 7. That is also the path's length, since Update returns false then.
    const Case cases[] = {{0, 4, 1, 4}, {3, 4, 4, 7}, {5, 1, 6, 6}, {10, 0, 10, 10}, {0, 1, 1, 1}};
    for (const Case& c : cases)
    {
        Widget w;
        w.Resize(0, 0, 10, 10);
        WidgetSlider slider;
        ASSERT_NE(slider.AddMove(&w, 100.0f, 40.0f, c.frames, c.delay, false), nullptr);
        const auto path = RunToEnd(slider, w);
        ASSERT_EQ(static_cast<int>(path.size()), c.arrival) << c.delay << "/" << c.frames;
        for (int u = 1; u < c.firstMove; ++u)
            EXPECT_EQ(path[size_t(u - 1)], std::make_pair(0, 0)) << "still during the delay, update " << u;
        EXPECT_NE(path[size_t(c.firstMove - 1)], std::make_pair(0, 0)) << c.delay << "/" << c.frames;
        EXPECT_EQ(path.back(), std::make_pair(100, 40));
        EXPECT_EQ(w.mWidth, 10) << "moving keeps the size";
    }
}

TEST(WidgetSlider, StepsLieOnTheLineAndAreCutTowardZero)
{
    Widget w;
    w.Resize(-10, 0, 5, 5);
    WidgetSlider slider;
    slider.AddMove(&w, 0.0f, 10.0f, 3, 0, false);
    const auto path = RunToEnd(slider, w);
    // t = 1/3: x = -6.67 -> -6, y = 3.33 -> 3; t = 2/3: -3.33 -> -3, 6.67 -> 6.
    const std::vector<std::pair<int, int>> expected = {{-6, 3}, {-3, 6}, {0, 10}};
    EXPECT_EQ(path, expected);
}

TEST(WidgetSlider, NothingToDoQueuesNothing)
{
    Widget w;
    w.Resize(20, 30, 5, 5);
    WidgetSlider slider;
    EXPECT_FALSE(slider.Update()) << "empty";
    // A target equal to the current place queues no move, whatever the frames and delay.
    EXPECT_EQ(slider.AddMove(&w, 20.0f, 30.0f, 8, 2, false), nullptr) << "already there";
    EXPECT_TRUE(slider.IsEmpty());
    // Zero frames and zero delay place the widget at once and return nullptr.
    EXPECT_EQ(slider.AddMove(&w, 50.0f, 60.0f, 0, 0, false), nullptr) << "placed at once";
    EXPECT_EQ(PositionOf(w), std::make_pair(50, 60));
    EXPECT_TRUE(slider.IsEmpty());
    EXPECT_FALSE(slider.Update());
}

TEST(WidgetSlider, MovingFromAPointSlidesBackToWhereTheWidgetStood)
{
    Widget w;
    w.Resize(200, 100, 5, 5);
    WidgetSlider slider;
    // The widget jumps to x -50 and slides back to 200 in two updates; the middle step is (-50 +
    // 200) / 2 = 75.
    ASSERT_NE(slider.AddMoveFromX(&w, -50.0f, 2, 0), nullptr);
    EXPECT_EQ(PositionOf(w), std::make_pair(-50, 100)) << "jumps to the start at once";
    const auto path = RunToEnd(slider, w);
    const std::vector<std::pair<int, int>> expected = {{75, 100}, {200, 100}};
    EXPECT_EQ(path, expected);

    // With no frames and no delay, the move from (0, 0) ends at once at the widget's own place,
    // (200, 100).
    EXPECT_EQ(slider.AddMoveFrom(&w, 0.0f, 0.0f, 0, 0), nullptr);
    EXPECT_EQ(PositionOf(w), std::make_pair(200, 100)) << "no time: back at once";
}

TEST(WidgetSlider, ANewMoveReplacesTheWidgetsPendingMove)
{
    Widget a;
    Widget b;
    WidgetSlider slider;
    slider.AddMoveX(&a, 100.0f, 10, 0, false);
    slider.AddMoveY(&b, 50.0f, 2, 0, false);
    // This move for a replaces its ten-frame X move, while b's own move runs alongside.
    slider.AddMoveY(&a, 30.0f, 3, 0, false);
    const auto path = RunToEnd(slider, a);
    EXPECT_EQ(path.size(), 3u) << "the ten-frame move is gone";
    EXPECT_EQ(PositionOf(a), std::make_pair(0, 30));
    EXPECT_EQ(PositionOf(b), std::make_pair(0, 50));

    slider.AddMoveX(&a, 500.0f, 5, 0, false);
    // RemoveMoves drops a's queued move before it takes a step.
    slider.RemoveMoves(&a);
    EXPECT_FALSE(slider.Update());
    EXPECT_EQ(PositionOf(a), std::make_pair(0, 30));
}
