/*
 * Tests PopupList placement and closing, and ComboBox opening, selection and edit-field behaviour,
 * inside a SkinTestApp's WidgetManager. ListLog turns listener calls into strings, so each test
 * compares the exact sequence and order of "closed" and "click" events. Some tests call widget
 * methods directly and others go through the manager's mouse and key input. Every widget added to
 * the manager is removed before the test ends.
 */
#include "widgets/ComboBox.h"

#include "tests/support/SkinTestApp.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/PopupList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
class ListLog : public ListListener
{
public:
    std::vector<std::string> mEvents;
    void ListClicked(int id, int line, int count) override
    {
        mEvents.push_back("click " + std::to_string(id) + " " + std::to_string(line) + " " + std::to_string(count));
    }
    void ListClosed(int id) override { mEvents.push_back("closed " + std::to_string(id)); }
};

void AddLines(PopupList& popup, int count)
{
    for (int i = 0; i < count; ++i)
        popup.AddLine(LarkString(("line " + std::to_string(i)).c_str()), false);
}
}

TEST(PopupList, PlacementTable)
{
    SkinTestApp app;
    WidgetManager& manager = *app.mWidgetManager;
    struct Case
    {
        const char* what;
        int lines;
        bool title;
        int x, y, width, maxHeight;
        bool exclude;
        Rect exclusion;
        Rect expected;
    };
    // With 16-pixel lines a popup is lines * 16 + 8 tall, so 3 lines make 56 and 10 make 168,
    // capped at maxHeight. A title adds 20. When shifted, the popup ends at y 764 or x 1020 and
    // starts no lower than 4. With an exclusion, the popup moves above the field (700 - 168 = 532)
    // or below it at its bottom edge, 20.
    const Case cases[] = {
        {"3 lines of 16 px", 3, false, 100, 100, 150, 200, false, Rect(), Rect(100, 100, 150, 56)},
        {"30 lines capped", 30, false, 100, 100, 150, 200, false, Rect(), Rect(100, 100, 150, 200)},
        {"title adds 20", 3, true, 100, 100, 150, 200, false, Rect(), Rect(100, 100, 150, 76)},
        {"near the bottom: up to 4 above it", 3, false, 100, 740, 150, 200, false, Rect(), Rect(100, 708, 150, 56)},
        {"near the right edge", 3, false, 950, 100, 150, 200, false, Rect(), Rect(870, 100, 150, 56)},
        {"off the top-left: at least 4", 3, false, -20, -9, 150, 200, false, Rect(), Rect(4, 4, 150, 56)},
        {"would cover the field: above it", 10, false, 100, 740, 150, 200, true, Rect(100, 700, 150, 20),
         Rect(100, 532, 150, 168)},
        {"covers a field at the top: below it", 10, false, 100, 2, 150, 200, true, Rect(100, 0, 150, 20),
         Rect(100, 20, 150, 168)},
    };
    for (const Case& c : cases)
    {
        ListLog log;
        PopupList popup(3, &log, gDialogSkin.Get());
        // Fixes the line height so the expected sizes do not depend on the skin's font.
        popup.mList->mItemHeight = 16;
        AddLines(popup, c.lines);
        if (c.title)
            popup.SetTitle("Pick");
        popup.Open(&manager, c.x, c.y, c.width, c.maxHeight, c.exclude ? &c.exclusion : nullptr);
        EXPECT_EQ(popup.GetRect(), c.expected) << c.what;
        EXPECT_EQ(popup.mListbox->mY, c.title ? 20 : 0) << c.what;
        EXPECT_EQ(manager.mPopupWidget, &popup);
        EXPECT_EQ(manager.mFocusWidget, &popup);
        popup.Close();
        // Closing reports once, with the popup's own id 3.
        EXPECT_EQ(log.mEvents, std::vector<std::string>{"closed 3"}) << c.what;
        EXPECT_EQ(popup.mParent, nullptr);
    }
}

TEST(PopupList, EveryWayOfClosingTellsOnce)
{
    SkinTestApp app;
    WidgetManager& manager = *app.mWidgetManager;
    Widget other;
    other.mAcceptsFocus = true;
    manager.AddWidget(&other);
    enum How
    {
        Escape,
        Chosen,
        FocusLost,
        Outside
    };
    // Each way of closing must leave the popup shut, clear the manager's popup and report "closed"
    // exactly once. When a line is chosen, "closed" comes before the click, and the click carries
    // the popup's id 3 rather than the 0 passed in.
    for (How how : {Escape, Chosen, FocusLost, Outside})
    {
        ListLog log;
        PopupList popup(3, &log, gDialogSkin.Get());
        AddLines(popup, 4);
        popup.Open(&manager, 10, 10, 100, 200, nullptr);
        switch (how)
        {
        case Escape: popup.KeyDown(27); break;
        case Chosen: popup.mList->mListener->ListClicked(0, 2, 1); break;
        case FocusLost: manager.SetFocus(&other); break;
        case Outside: manager.ClickOutsidePopup(900, 700); break;
        }
        std::vector<std::string> expected{"closed 3"};
        if (how == Chosen)
            expected.push_back("click 3 2 1");
        EXPECT_EQ(log.mEvents, expected) << how;
        EXPECT_FALSE(popup.mOpen);
        EXPECT_EQ(manager.mPopupWidget, nullptr);
        // Escape on an already closed popup adds no event.
        popup.KeyDown(27);
        EXPECT_EQ(log.mEvents.size(), expected.size()) << "closing again tells nobody";
    }
    manager.RemoveWidget(&other);
}

TEST(ComboBox, OpensBelowAndClosesWithoutReopening)
{
    SkinTestApp app;
    WidgetManager& manager = *app.mWidgetManager;
    ListLog log;
    std::unique_ptr<ComboBox> combo(gDialogSkin->CreateComboBox(9, &log));
    EXPECT_EQ(combo->mHeight, 18) << "the list font's height + 4";
    for (const char* text : {"Red", "Green", "Blue"})
        combo->AddLine(text, false);
    combo->Resize(200, 300, 120, combo->mHeight);
    manager.AddWidget(combo.get());

    combo->MouseDown(5, 5, 1);
    PopupList& popup = *combo->mPopup;
    ASSERT_TRUE(popup.mOpen);
    // The list opens just below the field, at 300 + 18 = 318, with the field's x and width.
    EXPECT_EQ(popup.mX, 200);
    EXPECT_EQ(popup.mY, 318);
    EXPECT_EQ(popup.mWidth, 120);

    // The press that closes the list (outside it, on the field) must not
    // reopen it in the same update.
    manager.ClickOutsidePopup(205, 305);
    combo->MouseDown(5, 5, 1);
    EXPECT_FALSE(popup.mOpen);
    EXPECT_EQ(log.mEvents, std::vector<std::string>{"closed 9"});

    // Only after Update does the next press on the field open the list again.
    combo->Update();
    combo->MouseDown(5, 5, 1);
    EXPECT_TRUE(popup.mOpen) << "a later click opens it again";
    popup.ListClicked(0, 1, 1);
    EXPECT_EQ(combo->mSelectedIndex, 1);
    EXPECT_TRUE(combo->GetSelectedText().EqualsCString("Green"));
    EXPECT_EQ(log.mEvents, (std::vector<std::string>{"closed 9", "closed 9", "click 9 1 1"}));
    manager.RemoveWidget(combo.get());
}

TEST(ComboBox, OpensAboveNearTheScreenBottom)
{
    SkinTestApp app;
    std::unique_ptr<ComboBox> combo(gDialogSkin->CreateComboBox(9, nullptr));
    for (int i = 0; i < 8; ++i)
        combo->AddLine("item", false);
    combo->mPopup->mList->mItemHeight = 16;
    combo->Resize(200, 740, 120, 18);
    app.mWidgetManager->AddWidget(combo.get());
    combo->Toggle();
    // Eight 16-pixel lines plus 8 give 136, too tall to fit below y 740, so the list ends at the
    // field's top: 740 - 136 = 604.
    const int h = 8 * 16 + 8;
    EXPECT_EQ(combo->mPopup->GetRect(), Rect(200, 740 - h, 120, h));
    combo->Toggle();
    EXPECT_FALSE(combo->mPopup->mOpen);
    app.mWidgetManager->RemoveWidget(combo.get());
}

TEST(ComboBox, SelectionAndEditField)
{
    SkinTestApp app;
    std::unique_ptr<ComboBox> combo(gDialogSkin->CreateComboBox(9, nullptr));
    for (const char* text : {"Red", "Green", "Blue"})
        combo->AddLine(text, false);
    // With three lines, index 3 is out of range and the selection stays 0.
    combo->SetSelection(3);
    EXPECT_EQ(combo->mSelectedIndex, 0) << "one past the end is ignored";
    combo->SetSelection(2);
    EXPECT_TRUE(combo->GetSelectedText().EqualsCString("Blue"));

    combo->Resize(10, 10, 120, 18);
    combo->AddEditField(gDialogSkin.Get(), nullptr);
    ASSERT_NE(combo->mEdit, nullptr);
    EXPECT_EQ(combo->mEdit->mWidth, 120);
    app.mWidgetManager->AddWidget(combo.get());
    // Choosing a line copies its text into the edit field and moves focus there. SetText with text
    // that matches no line clears the list selection to -1.
    combo->ListClicked(0, 1, 1);
    EXPECT_TRUE(combo->GetEditText().EqualsCString("Green"));
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, combo->mEdit);
    combo->SetText("Nothing");
    EXPECT_EQ(combo->mPopup->mList->mSelection, -1);
    combo->SetText("Red");
    EXPECT_EQ(combo->mPopup->mList->mSelection, 0);
    app.mWidgetManager->RemoveWidget(combo.get());
}

TEST(ComboBox, ThroughTheManagersInput)
{
    SkinTestApp app;
    WidgetManager& manager = *app.mWidgetManager;
    ListLog log;
    std::unique_ptr<ComboBox> combo(gDialogSkin->CreateComboBox(9, &log));
    for (const char* text : {"Red", "Green", "Blue"})
        combo->AddLine(text, false);
    combo->mPopup->mList->mItemHeight = 16;
    combo->Resize(200, 300, 120, 18);
    manager.AddWidget(combo.get());
    // Moves the mouse before pressing so the manager sees the press at that spot, as real input
    // would.
    auto click = [&manager](int x, int y) {
        manager.MouseMove(x, y);
        manager.MouseDown(x, y, 1);
        manager.MouseUp(x, y, 1);
    };

    click(210, 305);
    ASSERT_TRUE(combo->mPopup->mOpen);
    click(210, 305); // on the field while open: closes, does not reopen
    EXPECT_FALSE(combo->mPopup->mOpen);
    combo->Update();
    click(210, 305);
    ASSERT_TRUE(combo->mPopup->mOpen);
    manager.KeyDown(27);
    EXPECT_FALSE(combo->mPopup->mOpen);
    combo->Update();
    click(210, 305);
    // The popup starts at 318. Adding the 4-pixel inset and one 16-pixel line, then 8 more, lands
    // in the middle of the second line, at y 346.
    click(210, 318 + 4 + 16 + 8); // the second line (4 px text inset)
    EXPECT_FALSE(combo->mPopup->mOpen);
    EXPECT_EQ(combo->mSelectedIndex, 1);
    // One close each from the click on the open field, from Escape and from choosing a line, then
    // the choice itself.
    EXPECT_EQ(log.mEvents, (std::vector<std::string>{"closed 9", "closed 9", "closed 9", "click 9 1 1"}));
    manager.RemoveWidget(combo.get());
}
