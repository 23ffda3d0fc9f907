/*
 * Tests Dialog: the Yes and No buttons it makes for each button mode, their layout along the
 * bottom, its preferred height, button events, dragging, screen dimming and key routing. Most
 * tests put the dialog in a TestWidgetManager through DialogFixture. There the buttons are
 * separate top-level widgets that follow the dialog's order, visibility, colour and removal. The
 * WaitApp tests run the application's real loop and use the test platform's pump hook to queue
 * input or kill the dialog while WaitForResult waits. Buttons use ids from 1000, and the listener
 * hears them together with the dialog's own id.
 */
#include "widgets/Dialog.h"

#include "graphics/Font.h"
#include "graphics/MemoryImage.h"
#include "tests/support/TraceApp.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// Turns listener calls into strings such as "press 9 1001" so that a whole sequence can be
// compared at once.
class RecordingDialogListener : public DialogListener
{
public:
    std::vector<std::string> mEvents;
    void DialogButtonPress(int dialogId, int buttonId) override
    {
        mEvents.push_back("press " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
    void DialogButtonDepress(int dialogId, int buttonId) override
    {
        mEvents.push_back("click " + std::to_string(dialogId) + " " + std::to_string(buttonId));
    }
};

// A dialog shown in a manager without an application; the manager goes
// first and lets go of the dialog and its buttons.
struct DialogFixture
{
    // Members are destroyed in reverse order, so the listener outlives the dialog that points to
    // it.
    RecordingDialogListener mListener;
    std::unique_ptr<Dialog> mDialog;
    TestWidgetManager mManager;

    // Id 9 is what the recorded events show as the dialog id.
    explicit DialogFixture(int32_t mode, Image* buttonImage = nullptr, const LarkString& footer = "")
        : mDialog(std::make_unique<Dialog>(nullptr, buttonImage, 9, false, "Header", "Some lines", footer, mode))
    {
        mDialog->mDialogListener = &mListener;
        mDialog->Resize(300, 200, 400, 200);
        mManager.AddWidget(mDialog.get());
    }
};

TEST(Dialog, ButtonModesMakeTheirButtons)
{
    struct Case
    {
        int32_t mode;
        const char* first;
        const char* second; // null: no second button
    };
    // In footer mode the footer text Continue becomes the single button's label; BUTTONS_NONE
    // leaves the dialog as the manager's only child.
    const Case cases[] = {{Dialog::BUTTONS_YES_NO, "Yes", "No"},
                          {Dialog::BUTTONS_OK_CANCEL, "Ok", "Cancel"},
                          {Dialog::BUTTONS_FOOTER, "Continue", nullptr},
                          {Dialog::BUTTONS_NONE, nullptr, nullptr}};
    for (const Case& c : cases)
    {
        DialogFixture f(c.mode, nullptr, "Continue");
        Dialog& d = *f.mDialog;
        ASSERT_EQ(d.mYesButton != nullptr, c.first != nullptr) << c.mode;
        ASSERT_EQ(d.mNoButton != nullptr, c.second != nullptr) << c.mode;
        if (c.first == nullptr)
        {
            EXPECT_EQ(f.mManager.mChildren.size(), 1u);
            continue;
        }
        EXPECT_TRUE(d.mYesButton->mLabel.EqualsCString(c.first)) << c.mode;
        // In every mode here the first button has id 1000 and the second 1001.
        EXPECT_EQ(d.mYesButton->mId, 1000);
        EXPECT_TRUE(f.mManager.HasWidget(d.mYesButton)) << "the buttons are top-level widgets";
        EXPECT_EQ(d.GetLeftButton(), d.mYesButton);
        // With one button, GetLeftButton and GetRightButton both return it.
        if (c.second == nullptr)
        {
            EXPECT_EQ(d.GetRightButton(), d.mYesButton);
            continue;
        }
        EXPECT_TRUE(d.mNoButton->mLabel.EqualsCString(c.second)) << c.mode;
        EXPECT_EQ(d.mNoButton->mId, 1001);
        EXPECT_LT(d.mYesButton->mX, d.mNoButton->mX) << "the first on the left";
    }
}

TEST(Dialog, ButtonsAreLaidOutAlongTheBottom)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t minButtonWidth;
        int32_t sideInset;
        Rect first;
        Rect second;
    };
    // The dialog is (300, 200, 400, 200); default insets 24, buttons 24 high.
    const Case cases[] = {
        {"two buttons", Dialog::BUTTONS_YES_NO, 0, 0, Rect(324, 352, 172, 24), Rect(504, 352, 172, 24)},
        {"two buttons, side inset", Dialog::BUTTONS_YES_NO, 0, 10, Rect(334, 352, 162, 24), Rect(504, 352, 162, 24)},
        {"one button spans", Dialog::BUTTONS_FOOTER, 0, 0, Rect(324, 352, 352, 24), Rect()},
        {"one centred button", Dialog::BUTTONS_FOOTER, 120, 0, Rect(440, 352, 120, 24), Rect()},
    };
    // Two buttons sit at y = 200 + 200 - 24 - 24 = 352 and share the 352 pixels between the insets
    // with an 8-pixel gap: (352 - 8) / 2 = 172, so the second starts at 324 + 172 + 8 = 504. A
    // side inset of 10 comes off the outer edges only: (352 - 20 - 8) / 2 = 162. A minimum width
    // of 120 puts one button at 300 + (400 - 120) / 2 = 440.
    for (const Case& c : cases)
    {
        DialogFixture f(c.mode, nullptr, "Go");
        Dialog& d = *f.mDialog;
        d.mMinButtonWidth = c.minButtonWidth;
        d.mButtonSideInset = c.sideInset;
        // Resizing to another height and back lays the buttons out again with the new width and
        // inset; the final size is the one the expected rectangles use.
        d.Resize(300, 200, 400, 201);
        d.Resize(300, 200, 400, 200);
        EXPECT_EQ(d.mYesButton->GetRect(), c.first) << c.name;
        if (d.mNoButton != nullptr)
        {
            EXPECT_EQ(d.mNoButton->GetRect(), c.second) << c.name;
        }
    }
}

TEST(Dialog, PreferredHeightAddsTextAndButtons)
{
    Dialog bare(nullptr, nullptr, 1, false, "", "", "", Dialog::BUTTONS_NONE);
    // With nothing to show, only the top and bottom insets of 24 remain.
    EXPECT_EQ(bare.GetPreferredHeight(400), 48);
    Dialog headed(nullptr, nullptr, 1, false, "Header", "", "", Dialog::BUTTONS_FOOTER);
    headed.EnsureFonts();
    int32_t header = headed.mHeaderFont->GetHeight() - headed.mHeaderFont->GetAscentPadding();
    // A header adds its font height less the ascent padding; a footer button adds 24 for the
    // button plus 16.
    EXPECT_EQ(headed.GetPreferredHeight(400), 48 + header + 24 + 16);
    Dialog footed(nullptr, nullptr, 1, false, "Header", "", "Footer", Dialog::BUTTONS_NONE);
    footed.EnsureFonts();
    // Without buttons, the footer text adds 8 plus one line spacing of the header font.
    EXPECT_EQ(footed.GetPreferredHeight(400), 48 + header + 8 + footed.mHeaderFont->GetLineSpacing());
    // The text ends at the top inset plus the header; the footer is not counted.
    EXPECT_EQ(footed.GetTextBottom(400), 24 + header);
}

TEST(Dialog, ButtonsReportUnderTheDialogsIdAndSetTheResult)
{
    DialogFixture f(Dialog::BUTTONS_YES_NO);
    Dialog& d = *f.mDialog;
    Rect no = d.mNoButton->GetRect();
    f.mManager.MouseMove(no.mX + 5, no.mY + 5);
    f.mManager.MouseDown(no.mX + 5, no.mY + 5, 1);
    f.mManager.MouseUp(no.mX + 5, no.mY + 5, 1);
    // Press and click both arrive under dialog id 9 with the No button's id, and the click sets
    // mResult.
    EXPECT_EQ(f.mListener.mEvents, (std::vector<std::string>{"press 9 1001", "click 9 1001"}));
    EXPECT_EQ(d.mResult, 1001);
    f.mListener.mEvents.clear();
    d.ButtonDepress(1005);
    EXPECT_TRUE(f.mListener.mEvents.empty()) << "ids outside 1000-1002 are ignored";
    // mPassAllButtons lets other ids through, and they become mResult.
    d.mPassAllButtons = true;
    d.ButtonDepress(1005);
    EXPECT_EQ(d.mResult, 1005);
    d.mDialogListener = nullptr;
    d.ButtonPress(1000);
    d.ButtonDepress(1000);
    EXPECT_EQ(d.mResult, 1000) << "without a listener the result is still kept";
}

TEST(Dialog, ButtonsFollowTheDialog)
{
    DialogFixture f(Dialog::BUTTONS_OK_CANCEL);
    Dialog& d = *f.mDialog;
    EventLog log;
    LogWidget other("other", &log);
    f.mManager.AddWidget(&other);
    // other goes to the back and the dialog to the front, and its two buttons must stay directly
    // after it.
    f.mManager.BringToBack(&other);
    f.mManager.BringToFront(&d);
    std::vector<Widget*> order(f.mManager.mChildren.begin(), f.mManager.mChildren.end());
    EXPECT_EQ(order, (std::vector<Widget*>{&other, &d, d.mYesButton, d.mNoButton}));
    d.SetVisible(false);
    EXPECT_FALSE(d.mYesButton->mVisible);
    EXPECT_FALSE(d.mNoButton->mVisible);
    // The dialog's button text colour is passed on as each button's colour 0.
    d.SetColor(Dialog::COLOR_BUTTON_TEXT, Color(1, 2, 3));
    EXPECT_EQ(d.mNoButton->GetColor(0), Color(1, 2, 3));
    f.mManager.RemoveWidget(&d);
    EXPECT_EQ(f.mManager.mChildren.size(), 1u) << "the buttons leave with it";
    // other is a local destroyed before the fixture's manager, so it is removed first.
    f.mManager.RemoveWidget(&other);
}

TEST(Dialog, WithoutAButtonImageOnlyItsOwnCaptionsTurnBlack)
{
    MemoryImage buttonImage(nullptr);
    buttonImage.Create(30, 20);
    // Without a button image, the dialog's button text colour and its buttons' colour are black.
    Dialog plain(nullptr, nullptr, 1, false, "", "", "", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(plain.GetColor(Dialog::COLOR_BUTTON_TEXT), Color(0, 0, 0));
    EXPECT_EQ(plain.mYesButton->GetColor(0), Color(0, 0, 0));
    // A 30 by 20 image sets the button height to 20. Both text colours stay white, so the black
    // above belonged to that dialog only.
    Dialog skinned(nullptr, &buttonImage, 2, false, "", "", "", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(skinned.GetColor(Dialog::COLOR_BUTTON_TEXT), Color(255, 255, 255)) << "later dialogs keep the defaults";
    EXPECT_EQ(skinned.GetColor(Dialog::COLOR_BUTTON_TEXT_HILITE), Color(255, 255, 255));
    EXPECT_EQ(skinned.mButtonHeight, 20);
}

TEST(Dialog, DraggingStopsEightPixelsOutsideTheScreen)
{
    struct Case
    {
        const char* name;
        int32_t toX, toY; // where the mouse is moved, from the grab point (310, 210)
        Point place;
    };
    // The dialog is 400 x 200 at (300, 200) on a 1024 x 768 screen.
    const Case cases[] = {
        {"inside", 410, 260, Point(400, 250)},
        {"against the left edge", -500, 210, Point(-8, 200)},
        {"against the right edge", 2000, 210, Point(1024 - 400 + 8, 200)},
        {"against the top", 310, -300, Point(300, -8)},
        {"against the bottom", 310, 5000, Point(300, 768 - 200 + 8)},
    };
    // The grab point (310, 210) is (10, 10) inside the dialog. The dialog may pass each screen
    // edge by at most 8 pixels: x runs from -8 to 1024 - 400 + 8 = 632 and y from -8 to 768 - 200
    // + 8 = 576. A move to (410, 260) places it at (400, 250).
    for (const Case& c : cases)
    {
        DialogFixture f(Dialog::BUTTONS_NONE);
        Dialog& d = *f.mDialog;
        f.mManager.MouseDown(310, 210, 1);
        EXPECT_TRUE(d.mDragging);
        f.mManager.MouseMove(c.toX, c.toY);
        EXPECT_EQ(Point(d.mX, d.mY), c.place) << c.name;
        // The grab offset is kept at least 8 pixels in from the left and top and 9 from the right
        // and bottom.
        EXPECT_GE(d.mGrabX, 8) << c.name;
        EXPECT_LE(d.mGrabX, 400 - 9) << c.name;
        EXPECT_GE(d.mGrabY, 8) << c.name;
        EXPECT_LE(d.mGrabY, 200 - 9) << c.name;
        f.mManager.MouseUp(c.toX, c.toY, 1);
        EXPECT_FALSE(d.mDragging);
    }
    // Back from the left edge: the grab point moved with the pointer, so
    // the dialog follows the pointer at once.
    DialogFixture f(Dialog::BUTTONS_NONE);
    f.mManager.MouseDown(310, 210, 1);
    f.mManager.MouseMove(-100, 210);
    // At -100, with the dialog stopped at -8, the pointer is 92 pixels left of it; the offset is
    // clamped to 8, so a move to 200 places the dialog at 192 at once.
    EXPECT_EQ(f.mDialog->mGrabX, 8);
    f.mManager.MouseMove(200, 210);
    EXPECT_EQ(f.mDialog->mX, 200 - 8);
    f.mManager.MouseUp(200, 210, 1);
}

TEST(Dialog, DimAlphaDarkensTheWholeScreen)
{
    MemoryImage screen(nullptr);
    screen.Create(1024, 768);
    uint32_t* bits = screen.GetBits();
    // An all-white screen, so any dimming shows as a drop below 255.
    for (int i = 0; i < 1024 * 768; ++i)
        bits[i] = 0xFFFFFFFF;
    screen.BitsChanged();
    for (int32_t alpha : {0, 128})
    {
        DialogFixture f(Dialog::BUTTONS_NONE);
        f.mManager.mScreenImage = &screen;
        f.mDialog->mDimAlpha = alpha;
        f.mManager.DrawScreen();
        // The bottom-right pixel, far from the dialog.
        uint32_t corner = screen.GetBits()[767 * 1024 + 1023];
        if (alpha == 0)
        {
            EXPECT_EQ(corner, 0xFFFFFFFFu);
            continue;
        }
        // Alpha 128 roughly halves each channel, to 127 give or take one for rounding, at both far
        // corners.
        EXPECT_NEAR(int((corner >> 16) & 0xFF), 127, 1) << "far from the dialog";
        EXPECT_NEAR(int(screen.GetBits()[0] & 0xFF), 127, 1);
        // The default frame: the face inside is grey.
        EXPECT_EQ(screen.GetBits()[(200 + 50) * 1024 + 300 + 50] & 0xFFFFFF, 0x505050u);
    }
}

TEST(Dialog, KeysGoOnlyToItsKeyWidget)
{
    DialogFixture f(Dialog::BUTTONS_NONE);
    EventLog log;
    LogWidget other("other", &log);
    // other would tab to itself, yet focus stays on the dialog after Tab.
    other.mTabNext = &other;
    f.mManager.SetFocus(f.mDialog.get());
    f.mManager.KeyDown(9);
    f.mManager.KeyChar('x');
    EXPECT_EQ(f.mManager.mFocusWidget, f.mDialog.get()) << "Tab does not leave a dialog by itself";
    f.mDialog->mKeyWidget = &other;
    f.mManager.KeyDown('A');
    f.mManager.KeyChar('a');
    // Only the events sent after mKeyWidget was set reach other: KeyDown carries 65 for 'A' and
    // KeyChar carries 97 for 'a'; the earlier Tab and 'x' never arrive.
    EXPECT_EQ(log, (EventLog{"other:KeyDown(65)", "other:KeyChar(97)"}));
}

// The application's dialogs by id, waited on through the real loop.
class WaitApp : public TraceApp
{
public:
    // The ids the application's ButtonDepress receives, in order.
    std::vector<int> mDepressed;
    void ButtonDepress(int id) override { mDepressed.push_back(id); }
};

TEST(Dialog, WaitForResultReturnsTheClickedButton)
{
    WaitApp app;
    app.Init();
    Dialog* dialog = app.DoDialog(5, true, "Question", "Go on?", "", Dialog::BUTTONS_YES_NO);
    // Sized to its preferred height so the Yes button has its final place before its rectangle is
    // read.
    dialog->Resize(312, 200, 400, dialog->GetPreferredHeight(400));
    Rect yes = dialog->mYesButton->GetRect();
    int32_t x = yes.mX + 10;
    int32_t y = yes.mY + 5;
    // Queued events use mouse coordinates, so the logical point inside Yes is converted first.
    app.mWidgetManager->LogicalToMouse(x, y);
    int pumps = 0;
    // Runs on each pump of the loop inside WaitForResult. Pump 2 gives focus, moves over Yes and
    // presses; pump 5 releases; pump 5000 ends the wait if the click missed.
    app.GetTestPlatform().mOnPump = [&]() {
        ++pumps;
        if (pumps == 2)
        {
            app.QueueAppEvent(LarkAppBase::EVENT_FOCUS, 1, 0, 0, nullptr);
            app.QueueAppEvent(LarkAppBase::EVENT_MOUSE_MOVE, 0, x, y, nullptr);
            app.QueueAppEvent(LarkAppBase::EVENT_LBUTTON_DOWN, 0, x, y, nullptr);
        }
        if (pumps == 5)
            app.QueueAppEvent(LarkAppBase::EVENT_LBUTTON_UP, 0, x, y, nullptr);
        if (pumps == 5000)
            app.KillDialog(5); // never reached unless the click went astray
    };
    EXPECT_EQ(dialog->WaitForResult(true), 1000);
    EXPECT_LT(pumps, 5000);
    EXPECT_EQ(app.GetDialog(5), nullptr) << "killed after the answer";
    // The application hears dialog 5's Yes as 2005.
    EXPECT_EQ(app.mDepressed, (std::vector<int>{5 + 2000}));
    // The hook captures pumps and the coordinates by reference, and those locals are destroyed
    // before app, so it is cleared first.
    app.GetTestPlatform().mOnPump = nullptr;
}

TEST(Dialog, WaitForResultNeverReadsADialogTheLoopDeleted)
{
    WaitApp app;
    app.Init();
    Dialog* dialog = app.DoDialog(6, false, "Going", "", "", Dialog::BUTTONS_OK_CANCEL);
    int pumps = 0;
    app.GetTestPlatform().mOnPump = [&]() {
        if (++pumps == 3)
            app.KillDialog(6); // removed now, deleted at the loop's next safe point
    };
    // The kill at pump 3 ends the wait with kNoResult rather than a read of the deleted dialog's
    // result.
    EXPECT_EQ(dialog->WaitForResult(true), Dialog::kNoResult);
    EXPECT_EQ(app.GetDialog(6), nullptr);
    app.GetTestPlatform().mOnPump = nullptr;
}
}

namespace
{
TEST(Dialog, ShownOnlyWhileTopmostFollowsTheLatestDialog)
{
    WaitApp app;
    app.Init();
    Dialog* first = app.DoDialog(1, false, "First", "", "", Dialog::BUTTONS_OK_CANCEL);
    // Hidden whenever another dialog is above it.
    first->mShowOnlyWhenTopmost = true;
    app.DoDialog(2, false, "Second", "", "", Dialog::BUTTONS_NONE);
    // The topmost check is applied on UpdateFrame, so visibility is read after it.
    app.mWidgetManager->UpdateFrame();
    EXPECT_FALSE(first->mVisible);
    EXPECT_FALSE(first->mYesButton->mVisible) << "its buttons hide with it";
    app.KillDialog(2);
    app.mWidgetManager->UpdateFrame();
    EXPECT_TRUE(first->mVisible);
    EXPECT_TRUE(first->mNoButton->mVisible);
}
}
