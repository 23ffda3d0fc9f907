/*
 * Drives Listbox and ListDialog under a SkinTestApp and checks their layout and behaviour. It
 * covers when the scroll bar appears and how much width it takes from the lines, and how
 * EnsureLineVisible moves the scroll position. It also covers how a double click or the return key
 * confirms a ListDialog through its DialogListener, case-blind text selection, and how skin list
 * insets grow the list box around unchanged lines. Most tests fill the list through Fill before
 * calling Resize, so the layout is computed with the lines in place.
 */
#include "widgets/Listbox.h"

#include "graphics/MemoryImage.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogListener.h"
#include "widgets/ListDialog.h"
#include "widgets/ListWidget.h"
#include "widgets/ScrollbarWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{
void Fill(ListWidget* list, int count)
{
    list->RemoveAll();
    for (int i = 0; i < count; ++i)
        list->AddLine(LarkString(("line " + std::to_string(i)).c_str()), false);
}

// Records each button id the dialog reports, in order, so a test can check that exactly one
// confirmation came.
class Results : public DialogListener
{
public:
    std::vector<int> mButtons;
    void DialogButtonDepress(int, int button) override { mButtons.push_back(button); }
};
}

TEST(Listbox, ScrollBarShowsOnlyWhenLinesOverflow)
{
    SkinTestApp app;
    Listbox box(1, nullptr, gDialogSkin.Get());
    box.mList->mItemHeight = 20;
    // Each case gives a line count, whether the bar should show, and the width left to the lines.
    // Ten lines exceed what fits and show the bar, nine do not, and a showing bar takes 16 pixels
    // off the 200.
    struct Case
    {
        int lines;
        bool bar;
        int listWidth;
    };
    // 200 high with 4 + 4 text insets: 9.6 lines fit.
    const Case cases[] = {{30, true, 200 - 16}, {5, false, 200}, {10, true, 184}, {9, false, 200}};
    for (const Case& c : cases)
    {
        Fill(box.mList, c.lines);
        box.Resize(10, 10, 200, 200);
        EXPECT_EQ(box.mScrollbar->mVisible, c.bar) << c.lines;
        EXPECT_EQ(box.mList->mWidth, c.listWidth) << c.lines;
        // The bar keeps its place at the right edge and its full height even while hidden.
        EXPECT_EQ(box.mScrollbar->mX, 200 - 16) << c.lines;
        EXPECT_EQ(box.mScrollbar->mHeight, 200);
    }
}

TEST(Listbox, EnsureLineVisibleScrollsOnlyWhenNeeded)
{
    SkinTestApp app;
    Listbox box(1, nullptr, gDialogSkin.Get());
    box.mList->mItemHeight = 20;
    Fill(box.mList, 50);
    box.Resize(0, 0, 200, 208); // exactly 10 lines
    ASSERT_DOUBLE_EQ(box.mList->mPageSize, 10.0);
    struct Case
    {
        double start;
        int line;
        double after;
    };
    const Case cases[] = {{0, 3, 0}, {0, 8, 0}, {0, 9, 4}, {20, 5, 0}, {20, 10, 5}, {0, -1, 0}, {0, 49, 40}};
    for (const Case& c : cases)
    {
        // SetValue puts each case's start in place, since EnsureLineVisible may have moved the bar
        // in the previous case.
        box.mScrollbar->SetValue(c.start);
        box.EnsureLineVisible(c.line);
        EXPECT_DOUBLE_EQ(box.mScrollbar->mPosition, c.after) << c.start << " " << c.line;
    }
}

TEST(ListDialog, DoubleClickOrReturnConfirms)
{
    SkinTestApp app;
    for (bool doubleClick : {true, false})
    {
        Results results;
        ListDialog d(6, false, "Pick", "", "", Dialog::BUTTONS_OK_CANCEL);
        d.mDialogListener = &results;
        Fill(d.mList, 5);
        d.Resize(100, 100, 300, 300);
        // The last argument is 1 here and 2 for the double click below; with 1 the listener must
        // hear nothing yet.
        d.ListClicked(d.mList->mId, 2, 1);
        EXPECT_TRUE(results.mButtons.empty());
        if (doubleClick)
            d.ListClicked(d.mList->mId, 3, 2);
        else
            d.KeyDown(13);
        // Either way the listener hears one button, 1000, which also becomes mResult. The
        // selection is then the double-clicked line, or the one the single click left.
        EXPECT_EQ(results.mButtons, std::vector<int>{1000});
        EXPECT_EQ(d.mResult, 1000);
        EXPECT_EQ(d.GetSelectedIndex(), doubleClick ? 3 : 2);
        EXPECT_TRUE(d.GetSelectedText().EqualsCString(doubleClick ? "line 3" : "line 2"));
    }
}

TEST(ListDialog, SelectLineTextIgnoresCase)
{
    SkinTestApp app;
    ListDialog d(6, false, "Pick", "", "", Dialog::BUTTONS_OK_CANCEL);
    Fill(d.mList, 5);
    EXPECT_TRUE(d.SelectLineText("LINE 4"));
    EXPECT_EQ(d.GetSelectedIndex(), 4);
    EXPECT_FALSE(d.SelectLineText("line 9"));
    EXPECT_FALSE(d.SelectLine(5));
    EXPECT_FALSE(d.SelectLine(-1));
    EXPECT_EQ(d.GetSelectedIndex(), 4);
}

TEST(ListDialog, SkinInsetsMoveTheListBoxNotTheLines)
{
    SkinTestApp app;
    MemoryImage frame;
    frame.Create(12, 12);
    // The insets and background are set on the shared skin only around the construction and reset
    // at once, so the dialog must take them when it is built. The reset also keeps them from
    // reaching later tests.
    gDialogSkin->mListInsets = BoxMargins(-4, -4, 4, 4);
    gDialogSkin->mListboxBackground = &frame;
    ListDialog d(6, false, "Pick", "", "", Dialog::BUTTONS_OK_CANCEL);
    gDialogSkin->mListboxBackground = nullptr;
    gDialogSkin->mListInsets = BoxMargins();
    Fill(d.mList, 50);
    d.Resize(0, 0, 400, 400);

    // The list area without insets: x 24, y 10 + 18 + 20, 352 wide,
    // 400 - 48 - 100 high.
    const Rect area(24, 48, 352, 252);
    // The negative insets grow the box 4 pixels past each side of the area, while the lines sit 4
    // pixels inside it and keep the area's height.
    EXPECT_EQ(d.mListbox->GetRect(), Rect(area.mX - 4, area.mY - 4, area.mWidth + 8, area.mHeight + 8));
    EXPECT_EQ(d.mListbox->mFrameImage, &frame);
    // Once the box has a frame image, the test expects the list to draw no outline of its own.
    EXPECT_FALSE(d.mList->mDrawOutline);
    EXPECT_EQ(d.mList->mX, 4);
    EXPECT_EQ(d.mList->mY, 4);
    EXPECT_EQ(d.mList->mHeight, area.mHeight);
    EXPECT_EQ(d.mList->mWidth, area.mWidth - 16) << "the scroll bar is showing";
    EXPECT_EQ(d.mScrollbar->mX + d.mScrollbar->mWidth, d.mListbox->mWidth) << "along the box's right edge";
    EXPECT_EQ(d.mScrollbar->mY, 4) << "beside the lines, top to bottom";
    EXPECT_EQ(d.mScrollbar->mHeight, area.mHeight);
}
