/*
 * Tests for ListWidget: sorting by key width with each line's value, background and colour kept
 * together, ignoring out-of-range line indexes, moving hilite and selection when lines go, page
 * size, hit-testing, and scrolling, keyboard, mouse and drawing. RecordingListListener logs
 * listener callbacks as strings so tests compare event order. ListFixture places a list and its
 * ScrollbarWidget in a TestWidgetManager, so input goes through the manager to the list or the
 * bar, and the bar drives the list's scroll position. FixedFont records each text draw so tests
 * can check which lines were drawn, where and in what colour.
 */
#include "widgets/ListWidget.h"

#include "graphics/MemoryImage.h"
#include "tests/support/FixedFont.h"
#include "tests/support/KeyScript.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/ListListener.h"
#include "widgets/ScrollbarWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
class RecordingListListener : public ListListener
{
public:
    std::vector<std::string> mEvents;
    // When set, a click selects the clicked line, as an application would, so the selection event
    // follows the click event.
    ListWidget* mSelectOnClick = nullptr;

    void ListClicked(int id, int line, int count) override
    {
        mEvents.push_back("click " + std::to_string(id) + " " + std::to_string(line) + " " + std::to_string(count));
        if (mSelectOnClick != nullptr)
            mSelectOnClick->SetSelect(line);
    }
    void ListHiliteChanged(int, int oldLine, int newLine) override
    {
        mEvents.push_back("hilite " + std::to_string(oldLine) + ">" + std::to_string(newLine));
    }
    void ListSelectionChanged(int) override { mEvents.push_back("selection"); }
};

std::vector<std::string> Lines(ListWidget& list)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list.GetLineCount(); ++i)
        lines.push_back(list.GetStringAt(i).ToStdString());
    return lines;
}

// A list of item height 20 at (100, 100, 200, 208) (ten lines fit) with its
// scroll bar beside it, in a manager.
struct ListFixture
{
    FixedFont mFont;
    RecordingListListener mListener;
    // Members are built in declaration order, so the font and listener exist before the list takes
    // their addresses, and the list before the bar that points at it.
    ListWidget mList{4, &mFont, &mListener};
    ScrollbarWidget mBar{0, &mList};
    TestWidgetManager mManager;

    explicit ListFixture(int lines)
    {
        mList.mItemHeight = 20;
        mList.mScrollbar = &mBar;
        mManager.AddWidget(&mList);
        mManager.AddWidget(&mBar);
        // With an inset of 4 on each side, the page is (208 - 8) / 20 = 10 lines.
        mList.Resize(100, 100, 200, 208);
        mBar.PlaceWithArrows(300, 100, 16, 208);
        for (int i = 0; i < lines; ++i)
            mList.AddLine("line " + std::to_string(i), false);
        // Cleared so a test sees only the events its own actions cause.
        mListener.mEvents.clear();
    }
};

TEST(ListWidget, SortTable)
{
    struct Case
    {
        std::vector<std::string> lines;
        uint32_t keyWidth;
        bool ascending;
        std::vector<std::string> expect;
    };
    // With key width 2, 7 sorts before 10; with width 0 the text order puts 10 first. Descending
    // reverses the order, and an empty list sorts without error.
    const Case cases[] = {
        {{"7", "10", "9"}, 2, true, {"7", "9", "10"}},
        {{"7", "10", "9"}, 0, true, {"10", "7", "9"}},
        {{"7", "10", "9"}, 2, false, {"10", "9", "7"}},
        {{"b", "a", "b", "a"}, 0, true, {"a", "a", "b", "b"}},
        {{}, 0, true, {}},
    };
    for (const Case& c : cases)
    {
        FixedFont font;
        ListWidget list(1, &font, nullptr);
        list.mPerLineBackgrounds = true;
        for (size_t i = 0; i < c.lines.size(); ++i)
        {
            int32_t at = list.AddLine(c.lines[i], false);
            list.SetLineValue(at, int32_t(i));
            // Each line gets a distinct value, background and colour tied to its start index, so
            // the checks below prove the three move with their text.
            list.mLineBackgrounds[size_t(at)] = 0xFF000000u + uint32_t(i);
            list.SetLineColor(at, Color(int32_t(i), 0, 0));
        }
        list.mSortKeyWidth = c.keyWidth;
        list.Sort(c.ascending);
        EXPECT_EQ(Lines(list), c.expect);
        // Each line keeps its value, background and colour.
        for (int32_t i = 0; i < list.GetLineCount(); ++i)
        {
            int32_t value = list.GetLineValue(i);
            EXPECT_EQ(c.lines[size_t(value)], list.GetStringAt(i).ToStdString());
            EXPECT_EQ(list.mLineBackgrounds[size_t(i)], 0xFF000000u + uint32_t(value));
            EXPECT_EQ(list.mLineColors[size_t(i)].mRed, value);
        }
    }
}

TEST(ListWidget, LineIndexesOutsideTheListAreIgnored)
{
    FixedFont font;
    ListWidget list(1, &font, nullptr);
    for (const char* text : {"a", "b", "c"})
        list.AddLine(text, false);
    // An insert index past the end appends and a negative one inserts at the start; the setters
    // and RemoveLine ignore indexes outside the list, and the getters give 0 or empty.
    EXPECT_EQ(list.InsertLine("end", 99), 3);
    EXPECT_EQ(list.InsertLine("start", -5), 0);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"start", "a", "b", "c", "end"}));
    list.SetLine(7, "x");
    list.SetLine(-1, "x");
    list.SetLineColor(9, Color(1, 2, 3));
    list.SetLineValue(5, 3);
    list.RemoveLine(12);
    list.RemoveLine(-1);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"start", "a", "b", "c", "end"}));
    EXPECT_EQ(list.GetLineValue(5), 0);
    EXPECT_TRUE(list.GetStringAt(5).IsEmpty());
    EXPECT_EQ(list.GetSortKey(-2).Length(), 0);
    // A sorted add goes before the first line it sorts before: "bb" comes before "start".
    EXPECT_EQ(list.AddLine("bb", true), 0) << "sorted: before the first line it sorts before";
}

TEST(ListWidget, HiliteAndSelectionFollowRemovedLines)
{
    struct Case
    {
        int32_t removed;
        int32_t hilite;
        int32_t selection;
    };
    // Hilite on line 2, selection on line 4 of six.
    const Case cases[] = {{0, 1, 3}, {2, -1, 3}, {3, 2, 3}, {4, 2, -1}, {5, 2, 4}};
    for (const Case& c : cases)
    {
        FixedFont font;
        ListWidget list(1, &font, nullptr);
        for (int i = 0; i < 6; ++i)
            list.AddLine(std::to_string(i), false);
        list.mHilite = 2;
        list.SetSelect(4);
        list.RemoveLine(c.removed);
        EXPECT_EQ(list.mHilite, c.hilite) << c.removed;
        EXPECT_EQ(list.mSelection, c.selection) << c.removed;
    }
}

TEST(ListWidget, PageSizeTable)
{
    struct Case
    {
        int32_t height;
        bool fractional;
        double page;
    };
    // The page is (height - 8) / 20 lines: 100 gives 4.6. Below one line it is raised to 1.0
    // unless fractional short pages are on: 20 gives 0.6 or 1.0, 28 gives 1.0, 29 gives 1.05.
    const Case cases[] = {{100, false, 4.6}, {20, false, 1.0}, {20, true, 0.6}, {28, false, 1.0}, {29, false, 1.05}};
    for (const Case& c : cases)
    {
        FixedFont font;
        ListWidget list(1, &font, nullptr);
        list.mItemHeight = 20;
        list.mFractionalShortPage = c.fractional;
        list.Resize(0, 0, 100, c.height);
        EXPECT_NEAR(list.mPageSize, c.page, 1e-6) << c.height;
    }
}

TEST(ListWidget, LineAtTruncatesTowardZero)
{
    FixedFont font;
    ListWidget list(1, &font, nullptr);
    list.mItemHeight = 20;
    for (int i = 0; i < 5; ++i)
        list.AddLine("x", false);
    struct Case
    {
        double scroll;
        int32_t y;
        int32_t line;
    };
    const Case cases[] = {{0, 4, 0}, {0, 3, 0}, {0, -15, 0}, {0, -16, -1}, {0, 23, 0}, {0, 24, 1},
                          {0, 104, -1}, {1.5, 4, 1}, {1.5, 14, 2}, {3.9, 24, 4}};
    for (const Case& c : cases)
    {
        list.mScrollPosition = c.scroll;
        EXPECT_EQ(list.GetLineAt(0, c.y), c.line) << c.scroll << " " << c.y;
    }
}

TEST(ListWidget, FiftyLinesScrollWithTheirBar)
{
    ListFixture f(50);
    // The bar spans all 50 lines with a ten-line page, so the furthest scroll is 50 - 10 = 40.
    EXPECT_DOUBLE_EQ(f.mBar.mMaximum, 50);
    EXPECT_DOUBLE_EQ(f.mBar.mPageLength, 10);
    f.mManager.SetFocus(&f.mList);
    f.mManager.MouseWheel(-1);
    EXPECT_DOUBLE_EQ(f.mList.mScrollPosition, 5) << "the wheel: five line steps";
    f.mManager.MouseWheel(1);
    EXPECT_DOUBLE_EQ(f.mList.mScrollPosition, 0);
    // The end arrow, then the track below the thumb.
    f.mManager.MouseMove(308, 100 + 208 - 8);
    f.mManager.MouseDown(308, 100 + 208 - 8, 1);
    f.mManager.MouseUp(308, 100 + 208 - 8, 1);
    EXPECT_DOUBLE_EQ(f.mList.mScrollPosition, 1);
    f.mManager.MouseMove(308, 280);
    f.mManager.MouseDown(308, 280, 1);
    f.mManager.MouseUp(308, 280, 1);
    // A click on the track below the thumb moves a page: 1 + 10 = 11.
    EXPECT_DOUBLE_EQ(f.mList.mScrollPosition, 11);
    // The thumb dragged to the bottom.
    int32_t thumbY = 100 + f.mBar.GetThumbOffset() + 2;
    f.mManager.MouseMove(308, thumbY);
    f.mManager.MouseDown(308, thumbY, 1);
    f.mManager.MouseMove(308, thumbY + 500);
    f.mManager.MouseUp(308, thumbY + 500, 1);
    EXPECT_DOUBLE_EQ(f.mList.mScrollPosition, 40);
    EXPECT_TRUE(f.mBar.IsAtEnd());
}

TEST(ListWidget, WheelStepTable)
{
    struct Case
    {
        double wheelStep;
        double lineStep;
        int32_t steps;
        double expect;
    };
    // One wheel event moves by the wheel step whatever its size, down for negative counts: 20 + 3
    // = 23 for both -1 and -4. A negative wheel step means five line steps: 20 + 5 = 25, or 20 - 5
    // * 2 = 10. A count of 0 leaves it.
    const Case cases[] = {{3, 1, -1, 23}, {3, 1, -4, 23}, {3, 1, 2, 17}, {-1, 1, -1, 25}, {-1, 2, 1, 10}, {3, 1, 0, 20}};
    for (const Case& c : cases)
    {
        ListFixture f(50);
        f.mBar.SetValue(20);
        f.mList.mWheelStep = c.wheelStep;
        f.mBar.mLineStep = c.lineStep;
        f.mList.MouseWheel(c.steps);
        EXPECT_DOUBLE_EQ(f.mList.mScrollPosition, c.expect) << c.wheelStep << " " << c.steps;
    }
}

TEST(ListWidget, ArrowKeysMoveTheSelectionAndKeepItVisible)
{
    ListFixture f(50);
    f.mList.mArrowKeys = true;
    f.mManager.SetFocus(&f.mList);
    // Up and Down move the selection one line, stop at the first and last lines, and scroll just
    // enough to keep it on the page.
    SendKeys(f.mManager, "Down");
    EXPECT_EQ(f.mList.mSelection, -1) << "no selection: nothing moves";
    f.mList.SetSelect(8);
    SendKeys(f.mManager, "Down Down");
    EXPECT_EQ(f.mList.mSelection, 10);
    EXPECT_DOUBLE_EQ(f.mList.mScrollPosition, 1) << "line 10 is the last visible";
    f.mList.SetSelect(49);
    SendKeys(f.mManager, "Down");
    EXPECT_EQ(f.mList.mSelection, 49);
    f.mBar.SetValue(30);
    f.mList.SetSelect(30);
    SendKeys(f.mManager, "Up");
    EXPECT_EQ(f.mList.mSelection, 29);
    EXPECT_DOUBLE_EQ(f.mList.mScrollPosition, 29);
    f.mList.SetSelect(0);
    SendKeys(f.mManager, "Up");
    EXPECT_EQ(f.mList.mSelection, 0);
}

TEST(ListWidget, MouseHilitesAndReportsClicks)
{
    ListFixture f(5);
    f.mManager.MouseMove(150, 100 + 4 + 45); // line 2
    EXPECT_EQ(f.mList.mHilite, 2);
    f.mListener.mSelectOnClick = &f.mList;
    f.mManager.MouseDown(150, 100 + 4 + 45, 2);
    f.mManager.MouseUp(150, 100 + 4 + 45, 2);
    EXPECT_EQ(f.mList.mSelection, 2);
    f.mManager.MouseMove(600, 600);
    EXPECT_EQ(f.mList.mHilite, -1);
    EXPECT_EQ(f.mListener.mEvents,
              (std::vector<std::string>{"hilite -1>2", "click 4 2 2", "selection", "hilite 2>-1"}));
}

TEST(ListWidget, RemoveAllKeepsTheScrollPositionWithoutABar)
{
    FixedFont font;
    ListWidget list(1, &font, nullptr);
    list.mItemHeight = 20;
    list.Resize(0, 0, 100, 108);
    for (int i = 0; i < 20; ++i)
        list.AddLine("x", false);
    list.SetScrollTarget(6 * 20.0f);
    EXPECT_DOUBLE_EQ(list.mScrollPosition, 6);
    list.RemoveAll();
    // RemoveAll leaves the position as it was; only the next scroll target is clamped to the new
    // limit.
    EXPECT_DOUBLE_EQ(list.mScrollPosition, 6);
    list.SetScrollTarget(1000.0f);
    EXPECT_DOUBLE_EQ(list.mScrollPosition, 0) << "with no lines the limit is 0";
}

TEST(ListWidget, DrawsTheVisibleLinesInTheirColours)
{
    ListFixture f(20);
    f.mBar.SetValue(3);
    f.mList.SetSelect(4);
    f.mList.mHilite = 5;
    // Made with an explicit null host, so the image is not tied to any application.
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.Create(200, 208);
    Graphics g(&image);
    f.mList.Draw(&g);
    // Lines 3 to 14 (from the top line to one past the page), the
    // selected one in white.
    ASSERT_EQ(f.mFont.mCalls.size(), 12u);
    EXPECT_EQ(f.mFont.mCalls[0].mText, "line 3");
    EXPECT_EQ(f.mFont.mCalls[0].mY, 4 + 10 + 3) << "inset, ascent, centred in the item height";
    EXPECT_EQ(f.mFont.mCalls[1].mColor, Color(255, 255, 255));
    EXPECT_EQ(f.mFont.mCalls[2].mColor, Color(0, 192, 0));
    EXPECT_EQ(f.mFont.mCalls[3].mColor, Color(0, 0, 0));
    EXPECT_EQ(image.GetBits()[size_t(4 + 25) * 200 + 100] & 0xFFFFFFu, 0x000080u) << "the selection bar";
}

}
