/*
 * Checks how the widget manager routes input and drawing. Tests cover mouse presses, drags and
 * releases across widgets, modal states and mouse pass-through, focus, keys, wheel, touches and
 * double taps, window-to-logical coordinate mapping, drawing with deferred overlays, and pop-up
 * dismissal through an application message. Most tests use the WidgetTree test support, whose log
 * records "name:Event(args)" with coordinates local to the widget; EntriesOf keeps one widget's
 * entries. Presses are always followed by releases, so no test leaves a holder behind.
 */
#include "widgets/WidgetManager.h"

#include "app/AppMessage.h"
#include "graphics/MemoryImage.h"
#include "tests/support/TraceApp.h"
#include "tests/support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Lark;

namespace
{
// The press lands on top, the later-added widget, in local coordinates (60-50, 70-50) = (10,20). A
// press sends Enter and Move before Down because the pointer was not over the widget yet.
TEST(WidgetManager, PressGoesToTheTopMostWidgetThatTakesTheMouse)
{
    WidgetTree tree;
    LogWidget* bottom = tree.Add("bottom", Rect(0, 0, 100, 100));
    LogWidget* top = tree.Add("top", Rect(50, 50, 100, 100));
    tree.mLog.clear();
    tree.mManager.MouseDown(60, 70, 1);
    EXPECT_EQ(EntriesOf(tree.mLog, "top"), (EventLog{"top:Enter", "top:Move(10,20)", "top:Down(10,20,1)"}));
    EXPECT_TRUE(EntriesOf(tree.mLog, "bottom").empty());
    // Ends the first press so the second starts without a holder.
    tree.mManager.MouseUp(60, 70, 1);
    top->mAcceptsMouse = false;
    // Hover is worked out again here, so the next press skips top and goes to bottom.
    tree.mManager.RefreshMouseOver();
    tree.mLog.clear();
    tree.mManager.MouseDown(60, 70, 1);
    EXPECT_EQ(tree.mManager.mDownWidget, bottom);
    tree.mManager.MouseUp(60, 70, 1);
}

// While the press lasts, every move goes to a as a Drag, even over b; leaving a's rectangle only
// sends Leave. Only after the release does b get Enter and Move, at local 260 - 200 = 60.
TEST(WidgetManager, PressDragOutAndReleaseKeepTheMouseWithThePressedWidget)
{
    WidgetTree tree;
    tree.Add("a", Rect(0, 0, 100, 100));
    tree.Add("b", Rect(200, 0, 100, 100));
    tree.mManager.MouseMove(10, 10);
    tree.mLog.clear();
    tree.mManager.MouseDown(10, 10, 1);
    tree.mManager.MouseMove(50, 10);
    tree.mManager.MouseMove(250, 10);
    tree.mManager.MouseMove(260, 10);
    tree.mManager.MouseUp(260, 10, 1);
    EXPECT_EQ(tree.mLog, (EventLog{"a:Down(10,10,1)", "a:Drag(50,10)", "a:Drag(250,10)", "a:Leave",
                                   "a:Drag(260,10)", "a:Up(260,10,1)", "b:Enter", "b:Move(60,10)"}));
    EXPECT_EQ(tree.mManager.mDownWidget, nullptr);
}

// The right button (-1) is pressed while the left one holds a, so releasing the left keeps a as
// holder. The last release reaches a at local (250,10) even though the pointer is over b.
TEST(WidgetManager, ASecondButtonGoesToTheSameHolder)
{
    WidgetTree tree;
    LogWidget* a = tree.Add("a", Rect(0, 0, 100, 100));
    tree.Add("b", Rect(200, 0, 100, 100));
    tree.mManager.MouseDown(10, 10, 1);
    tree.mManager.MouseMove(250, 10);
    tree.mManager.MouseDown(250, 10, -1);
    tree.mManager.MouseUp(250, 10, 1);
    EXPECT_EQ(tree.mManager.mDownWidget, a) << "the right button still holds it";
    EXPECT_TRUE(tree.mManager.IsRightButtonDown());
    EXPECT_FALSE(tree.mManager.IsLeftButtonDown());
    tree.mManager.MouseUp(250, 10, -1);
    EXPECT_EQ(tree.mManager.mDownWidget, nullptr);
    EXPECT_EQ(EntriesOf(tree.mLog, "a").back(), "a:Up(250,10,-1)");
}

// A press outside every widget holds the mouse for no one: moves are then drags with no hover. The
// release works out hover again and a is entered.
TEST(WidgetManager, APressOnEmptySpaceHoldsTheMouseForNoWidget)
{
    WidgetTree tree;
    tree.Add("a", Rect(0, 0, 100, 100));
    tree.mManager.MouseDown(500, 500, 1);
    tree.mLog.clear();
    tree.mManager.MouseMove(50, 50);
    EXPECT_TRUE(tree.mLog.empty()) << "a drag: no hover, no move";
    tree.mManager.MouseUp(50, 50, 1);
    EXPECT_EQ(tree.mLog, (EventLog{"a:Enter", "a:Move(50,50)"}));
}

// Each case takes away a widget that has focus and holds buttons 1 and 3 pressed at local (10,20).
// Removed or disabled, a gets Leave, an Up for each held button at the press point, then
// LostFocus, and manager no longer points to it. Hidden, a keeps the press and the focus.
TEST(WidgetManager, RemovedOrDisabledHolderGetsItsReleasesFirst)
{
    struct Case
    {
        const char* name;
        std::function<void(WidgetManager&, Widget*)> takeAway;
    };
    const Case cases[] = {
        {"removed", [](WidgetManager& m, Widget* w) { m.RemoveWidget(w); }},
        {"disabled", [](WidgetManager&, Widget* w) { w->SetDisabled(true); }},
        {"hidden", [](WidgetManager&, Widget* w) { w->SetVisible(false); }},
    };
    for (const Case& c : cases)
    {
        WidgetTree tree;
        LogWidget* a = tree.Add("a", Rect(10, 10, 100, 100));
        tree.mManager.SetFocus(a);
        tree.mManager.MouseDown(20, 30, 1);
        // A second button is held as well, so the releases of both buttons are expected.
        tree.mManager.MouseDown(20, 30, 3);
        tree.mLog.clear();
        c.takeAway(tree.mManager, a);
        tree.mManager.MouseUp(20, 30, 1);
        tree.mManager.MouseUp(20, 30, 3);
        tree.mManager.MouseMove(25, 35);
        EventLog got = EntriesOf(tree.mLog, "a");
        if (std::string(c.name) == "hidden")
        {
            // Still the holder: a hidden widget keeps the press, only the hover goes.
            EXPECT_EQ(got, (EventLog{"a:Leave", "a:Up(10,20,1)", "a:Up(10,20,3)"})) << c.name;
            continue;
        }
        EventLog expected{"a:Leave", "a:Up(10,20,1)", "a:Up(10,20,3)", "a:LostFocus"};
        EXPECT_EQ(got, expected) << c.name;
        EXPECT_EQ(tree.mManager.mDownWidget, nullptr) << c.name;
        EXPECT_EQ(tree.mManager.mFocusWidget, nullptr) << c.name;
    }
}

// After PushModalState, AddWidget and SetModalStateDefault, below loses hover and focus. Presses
// and keys under the dialog then reach nobody. Removing the dialog and popping its state gives
// below its focus back with GotFocus.
TEST(WidgetManager, ModalWidgetBlocksInputBelowAndFocusComesBack)
{
    WidgetTree tree;
    LogWidget* below = tree.Add("below", Rect(0, 0, 500, 500));
    tree.mManager.SetFocus(below);
    tree.mManager.MouseMove(10, 10);
    LogWidget* dialog = tree.Make("dialog", Rect(100, 100, 100, 100));
    tree.mLog.clear();
    tree.mManager.PushModalState(dialog);
    tree.mManager.AddWidget(dialog);
    tree.mManager.SetModalStateDefault(dialog);
    EXPECT_EQ(tree.mLog, (EventLog{"below:Leave", "below:LostFocus"}));
    tree.mLog.clear();
    tree.mManager.MouseDown(10, 10, 1);
    tree.mManager.MouseUp(10, 10, 1);
    EXPECT_TRUE(tree.mLog.empty()) << "a press below the modal widget finds nothing";
    tree.mManager.KeyDown('A');
    EXPECT_TRUE(tree.mLog.empty());
    tree.mManager.RemoveWidget(dialog);
    tree.mManager.PopModalState(dialog);
    EXPECT_EQ(tree.mManager.mFocusWidget, below);
    EXPECT_EQ(tree.mManager.mModalWidget, nullptr);
    EXPECT_EQ(tree.mLog, (EventLog{"below:GotFocus"}));
    tree.mManager.MouseDown(10, 10, 1);
    EXPECT_EQ(tree.mManager.mDownWidget, below);
    tree.mManager.MouseUp(10, 10, 1);
}

// A hint over a screen that asks the player to use part of it: that part
// keeps the hover and the presses, the rest below stays blocked, the keys
// stay with the hint, and a modal state over it lets nothing through.
TEST(WidgetManager, AModalWidgetLetsTheMouseThroughToTheWidgetItNames)
{
    // LetMouseThrough(through) lets hover and presses reach through and its children under the
    // hint. inner's local point is (220 - 200 - 10, 20 - 10) = (10,10). Keys stay with the focused
    // hint, KeyDown(65) being 'A'.
    WidgetTree tree;
    LogWidget* other = tree.Add("other", Rect(0, 0, 100, 100));
    LogWidget* through = tree.Add("through", Rect(200, 0, 100, 100));
    LogWidget* inner = tree.Make("inner", Rect(10, 10, 50, 50));
    through->AddWidget(inner);
    LogWidget* hint = tree.Make("hint", Rect(400, 400, 100, 100));
    WidgetManager& m = tree.mManager;
    m.PushModalState(hint);
    m.AddWidget(hint);
    m.SetModalStateDefault(hint);
    m.SetFocus(hint);
    m.LetMouseThrough(through);
    tree.mLog.clear();
    m.MouseMove(220, 20);
    m.MouseDown(220, 20, 1);
    m.MouseUp(220, 20, 1);
    EXPECT_EQ(tree.mLog,
              (EventLog{"inner:Enter", "inner:Move(10,10)", "inner:Down(10,10,1)", "inner:Up(10,10,1)"}));
    tree.mLog.clear();
    m.MouseMove(10, 10);
    m.MouseDown(10, 10, 1);
    m.MouseUp(10, 10, 1);
    m.KeyDown('A');
    // other, under the modal hint, gets nothing, while inner is left.
    EXPECT_EQ(tree.mLog, (EventLog{"inner:Leave", "hint:KeyDown(65)"})) << "the rest below stays blocked";
    (void)other;

    LogWidget* question = tree.Make("question", Rect(400, 0, 100, 100));
    m.PushModalState(question);
    m.AddWidget(question);
    m.SetModalStateDefault(question);
    m.MouseMove(220, 20);
    // The pass-through belongs to the hint's state, so a newer modal state blocks it until that
    // state is popped.
    EXPECT_EQ(m.mOverWidget, nullptr) << "a modal state over the hint lets nothing through";
    m.RemoveWidget(question);
    m.PopModalState(question);
    EXPECT_EQ(m.mOverWidget, inner) << "the hint's own lets the mouse through again";

    m.RemoveWidget(through);
    // Removing the pass-through widget clears the manager's pointer to it.
    EXPECT_EQ(m.mMouseThroughWidget, nullptr);
    m.RemoveWidget(hint);
    m.PopModalState(hint);
}

// Popping a state that is not the latest does nothing. Popping the latest then also unwinds the
// older state, whose widget was already removed, leaving no modal widget and no flags removed
// below.
TEST(WidgetManager, ModalStatesUnwindPastModalWidgetsThatWent)
{
    WidgetTree tree;
    LogWidget* first = tree.Add("first", Rect(0, 0, 100, 100));
    LogWidget* second = tree.Add("second", Rect(200, 0, 100, 100));
    WidgetManager& m = tree.mManager;
    m.PushModalState(first);
    m.SetModalStateDefault(first);
    m.PushModalState(second);
    m.SetModalStateDefault(second);
    m.RemoveWidget(first); // the older one goes first
    m.PopModalState(first);
    EXPECT_EQ(m.mSavedModalStates.size(), 2u) << "not the latest: nothing happens";
    m.RemoveWidget(second);
    m.PopModalState(second);
    EXPECT_TRUE(m.mSavedModalStates.empty());
    EXPECT_EQ(m.mModalWidget, nullptr);
    EXPECT_EQ(m.mBelowModalFlagsRemove, 0);
}

// The wheel goes to the focused b even though the pointer is over a.
TEST(WidgetManager, WheelGoesToTheFocusWidget)
{
    WidgetTree tree;
    tree.Add("a", Rect(0, 0, 100, 100));
    LogWidget* b = tree.Add("b", Rect(200, 0, 100, 100));
    tree.mManager.SetFocus(b);
    tree.mManager.MouseMove(10, 10);
    tree.mLog.clear();
    tree.mManager.MouseWheel(-2);
    EXPECT_EQ(tree.mLog, (EventLog{"b:Wheel(-2)"}));
}

// -1, -300, 255 and 100000 are all rejected by both KeyDown and KeyUp, which return false and log
// nothing, while 254 is stored in mKeyDown.
TEST(WidgetManager, KeyCodesOutsideTheTableAreIgnored)
{
    WidgetTree tree;
    LogWidget* a = tree.Add("a");
    tree.mManager.SetFocus(a);
    tree.mLog.clear();
    for (int32_t key : {-1, -300, 255, 100000})
    {
        EXPECT_FALSE(tree.mManager.KeyDown(key)) << key;
        EXPECT_FALSE(tree.mManager.KeyUp(key)) << key;
    }
    EXPECT_TRUE(tree.mLog.empty());
    tree.mManager.KeyDown(254);
    EXPECT_TRUE(tree.mManager.mKeyDown[254]);
    // While key 17 is held, a typed Tab (9) reaches no widget. After key 17 is released, it
    // reaches the focused widget.
    tree.mManager.KeyDown(17);
    tree.mLog.clear();
    tree.mManager.KeyChar(9);
    EXPECT_TRUE(tree.mLog.empty()) << "Tab typed with Control held reaches no widget";
    tree.mManager.KeyUp(17);
    tree.mManager.KeyChar(9);
    EXPECT_EQ(tree.mLog, (EventLog{"a:KeyChar(9)"}));
}

// Losing the application focus releases held keys and sends LostFocus, but mFocusWidget is kept,
// so GotAppFocus can send GotFocus to the same widget.
TEST(WidgetManager, LosingTheAppFocusReleasesHeldKeys)
{
    WidgetTree tree;
    LogWidget* a = tree.Add("a");
    tree.mManager.SetFocus(a);
    tree.mManager.KeyDown('Q');
    tree.mLog.clear();
    tree.mManager.LostAppFocus();
    EXPECT_FALSE(tree.mManager.mKeyDown[int('Q')]);
    EXPECT_EQ(tree.mLog, (EventLog{"a:LostFocus"}));
    EXPECT_EQ(tree.mManager.mFocusWidget, a) << "stays the focus widget for later";
    tree.mManager.GotAppFocus();
    EXPECT_EQ(tree.mLog.back(), "a:GotFocus");
}

// Each step is a began (type 0) and an ended (type 2) event on touch 2; the touch is active only
// between them. A tap counts as double when it comes under 300 ms and under 30 pixels after a tap
// that was not itself counted as double. 5299 - 5000 = 299 counts, 6300 - 6000 = 300 does not, and
// (55 - 25) = 30 pixels away does not.
TEST(WidgetManager, TouchesFindTheirTargetAndDoubleTapsNeedTimeAndPlace)
{
    WidgetTree tree;
    tree.Add("a", Rect(0, 0, 200, 200));
    WidgetManager& m = tree.mManager;
    struct Step
    {
        uint32_t now;
        int32_t x, y;
        bool doubleTap;
    };
    // Each is a full tap (began and ended at the point) on touch index 2.
    const Step steps[] = {
        {5000, 10, 10, false},
        {5299, 20, 20, true},   // within 299 ms and 30 pixels
        {5400, 20, 20, false},  // a third quick tap is not one
        {5500, 25, 25, true},
        {6000, 25, 25, false},
        {6300, 25, 25, false},  // 300 ms: too late
        {6400, 55, 25, false},  // 30 pixels away: too far
    };
    for (const Step& s : steps)
    {
        // The offset puts the first tap 100 ms before 0x7FFFFFFF and the second 199 ms after it,
        // so the interval is measured across that point.
        tree.mManager.mNow = s.now + (0x7FFFFFFFu - 5100); // the second tap is past the point where the clock turns negative as an int
        m.TouchEvent(0, 2, s.x, s.y);
        EXPECT_EQ(m.IsDoubleTap(2), s.doubleTap) << s.now;
        EXPECT_TRUE(m.IsTouchActive(2));
        m.TouchEvent(2, 2, s.x, s.y);
        EXPECT_FALSE(m.IsTouchActive(2));
    }
    // Entries are logged as Touch<type>(index, local x, local y).
    EXPECT_EQ(tree.mLog.front(), "a:Touch0(2,10,10)");
    EXPECT_EQ(tree.mLog[1], "a:Touch2(2,10,10)");
    tree.mLog.clear();
    // Indices -1, 10 and 99 are ignored and have no touch info.
    for (int index : {-1, 10, 99})
        m.TouchEvent(0, index, 5, 5);
    EXPECT_TRUE(tree.mLog.empty());
    EXPECT_EQ(m.GetTouchInfo(10), nullptr);
    EXPECT_EQ(m.GetTouchInfo(-1), nullptr);
    EXPECT_FALSE(m.IsTouchActive(-1));
}

// Window positions are scaled from the window rectangle to the logical rectangle. At twice the
// size, 1000 maps to 500. In the pillarboxed case the scale is 1536 / 1024 = 1.5, so (428 - 128) /
// 1.5 = 200 and 150 / 1.5 = 100. A point left of the picture maps to (0,0), and an empty or
// negative window rectangle leaves the point as it was.
TEST(WidgetManager, WindowPositionsMapToLogicalOnes)
{
    struct Case
    {
        const char* name;
        Rect window;
        int32_t x, y;
        int32_t logicalX, logicalY;
    };
    const Case cases[] = {
        {"twice the size", Rect(0, 0, 2048, 1536), 1000, 600, 500, 300},
        {"twice, last pixel", Rect(0, 0, 2048, 1536), 2047, 1535, 1023, 767},
        {"pillarboxed", Rect(128, 0, 1536, 1152), 128 + 300, 150, 200, 100},
        {"left of the picture", Rect(128, 0, 1536, 1152), 127, 0, 0, 0},
        {"empty window rectangle: unchanged", Rect(0, 0, 0, 0), 37, 41, 37, 41},
        {"negative size: unchanged", Rect(0, 0, -5, 10), 37, 41, 37, 41},
    };
    for (const Case& c : cases)
    {
        TestWidgetManager m;
        m.SetMouseRects(Rect(0, 0, 1024, 768), c.window);
        int32_t x = c.x;
        int32_t y = c.y;
        m.MouseToLogical(x, y);
        EXPECT_EQ(Point(x, y), Point(c.logicalX, c.logicalY)) << c.name;
    }
    TestWidgetManager m;
    m.SetMouseRects(Rect(0, 0, 1024, 768), Rect(0, 0, 2048, 1536));
    int32_t x = 500;
    int32_t y = 300;
    // The reverse mapping doubles (500,300) to (1000,600).
    m.LogicalToMouse(x, y);
    EXPECT_EQ(Point(x, y), Point(1000, 600));
    // With an empty logical rectangle, the point stays at (1000,600) from the call above.
    m.SetMouseRects(Rect(0, 0, 0, 0), Rect(0, 0, 2048, 1536));
    m.LogicalToMouse(x, y);
    EXPECT_EQ(Point(x, y), Point(1000, 600)) << "an empty logical rectangle maps nothing";
}

// Defers an overlay of its priority each time it is drawn.
class OverlayWidget : public LogWidget
{
public:
    OverlayWidget(const std::string& name, EventLog* log, int32_t overlayPriority)
        : LogWidget(name, log), mOverlayPriority(overlayPriority)
    {
    }
    // The overlay is deferred after the widget's own drawing, so it is logged after that widget's
    // Draw.
    void Draw(Graphics* g) override
    {
        LogWidget::Draw(g);
        DeferOverlay(mOverlayPriority);
    }
    int32_t mOverlayPriority;
};

// The overlay of priority 0 is drawn before dialog, whose overlay level is 1, while priority 5
// waits until every widget is drawn. A second DrawScreen with nothing dirty returns false and
// draws no overlays. Marking only apart redraws only apart.
TEST(WidgetManager, DrawScreenDrawsOnlyDirtyTopLevelWidgetsThenOverlays)
{
    WidgetTree tree;
    MemoryImage screen(nullptr);
    screen.Create(1024, 768);
    tree.mManager.mScreenImage = &screen;
    OverlayWidget low("low", &tree.mLog, 0);
    low.Resize(0, 0, 50, 50);
    OverlayWidget high("high", &tree.mLog, 5);
    high.Resize(500, 0, 50, 50);
    LogWidget* dialog = tree.Make("dialog", Rect(600, 600, 50, 50));
    dialog->mOverlayLevel = 1;
    tree.mManager.AddWidget(&low);
    tree.mManager.AddWidget(&high);
    tree.mManager.AddWidget(dialog);
    LogWidget* apart = tree.Add("apart", Rect(900, 0, 50, 50));
    EXPECT_TRUE(tree.mManager.DrawScreen());
    // The low overlay goes under the dialog (overlay level 1), the high one over everything.
    EXPECT_EQ(tree.mLog, (EventLog{"low:Draw", "high:Draw", "low:Overlay(0)", "dialog:Draw", "apart:Draw",
                                   "high:Overlay(5)"}));
    tree.mLog.clear();
    EXPECT_FALSE(tree.mManager.DrawScreen()) << "nothing dirty";
    EXPECT_TRUE(tree.mLog.empty()) << "not even overlays";
    apart->MarkDirty();
    EXPECT_TRUE(tree.mManager.IsAnyChildDirty());
    EXPECT_TRUE(tree.mManager.DrawScreen());
    EXPECT_EQ(tree.mLog, (EventLog{"apart:Draw"}));
    // low and high live on the stack, so they leave the tree before the tree is destroyed.
    tree.mManager.RemoveWidget(&low);
    tree.mManager.RemoveWidget(&high);
}

// An application that answers the pop-up question with a set result.
class PopupApp : public TraceApp
{
public:
    int32_t mAnswer = 0;
    int mAsked = 0;
    // Answers the pop-up question by writing mAnswer into the message result and counts the calls
    // before passing the message on.
    void HandleAppMessage(int type, AppMessage* message) override
    {
        if (type == WidgetManager::kMessagePressOutsidePopup)
        {
            ++mAsked;
            message->result = mAnswer;
        }
        TraceApp::HandleAppMessage(type, message);
    }
};

// Each row pairs the application's answer with whether the pop-up stays in the manager and whether
// the press outside still reaches under.
TEST(WidgetManager, PressOutsideThePopupAsksTheApplication)
{
    struct Case
    {
        int32_t answer;
        bool popupKept;
        bool pressGoesOn;
    };
    const Case cases[] = {
        {1, true, false}, {2, false, false}, {0, false, true}, {7, false, true}, {3, true, true}};
    for (const Case& c : cases)
    {
        EventLog log;
        LogWidget under("under", &log);
        under.Resize(0, 0, 500, 500);
        LogWidget popup("popup", &log);
        popup.Resize(300, 300, 100, 100);
        {
            PopupApp app;
            app.mAnswer = c.answer;
            WidgetManager& m = *app.mWidgetManager;
            m.SetMouseRects(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
            m.AddWidget(&under);
            // The pop-up is added to the manager and made removable by a press outside it.
            m.SetPopupWidget(&popup, WidgetManager::kPopupAdd | WidgetManager::kPopupRemoveOutside);
            // A press inside the pop-up does not ask the application.
            m.MouseDown(350, 350, 1); // inside: no question
            m.MouseUp(350, 350, 1);
            EXPECT_EQ(app.mAsked, 0);
            log.clear();
            m.MouseDown(10, 10, 1);
            EXPECT_EQ(app.mAsked, 1) << c.answer;
            EXPECT_EQ(m.mPopupWidget == &popup, c.popupKept) << c.answer;
            EXPECT_EQ(m.HasWidget(&popup), c.popupKept) << c.answer;
            EXPECT_EQ(m.mDownWidget == &under, c.pressGoesOn) << c.answer;
            m.MouseUp(10, 10, 1);
            // Detaches the stack widgets before the application and manager go away.
            m.RemoveAllWidgets(false, false);
        }
    }
}
}

namespace
{
// Removing a touched widget sends it a type 3 event for touch 4 at its last position; the later
// end of that touch reaches no widget.
TEST(WidgetManager, RemovingATouchedWidgetCancelsItsTouch)
{
    WidgetTree tree;
    LogWidget* a = tree.Add("a", Rect(10, 10, 100, 100));
    tree.mManager.TouchEvent(0, 4, 20, 20);
    tree.mLog.clear();
    tree.mManager.RemoveWidget(a);
    EXPECT_EQ(tree.mLog, (EventLog{"a:Touch3(4,20,20)"}));
    tree.mManager.TouchEvent(2, 4, 20, 20);
    EXPECT_EQ(tree.mLog.size(), 1u) << "the end goes to nobody";
}

// When nothing is hit directly, the search picks a widget within its touch radius of the point.
// (115,105) is 5 pixels right of near's right edge at 110, and the local point (15,5) is not
// clamped to the rectangle. (200,105) is 90 pixels from each, beyond both radii.
TEST(WidgetManager, NearestTouchSearchFindsAWidgetWithinItsRadius)
{
    WidgetTree tree;
    tree.mManager.mNearestTouchSearch = true;
    LogWidget* near = tree.Add("near", Rect(100, 100, 10, 10));
    LogWidget* far = tree.Add("far", Rect(300, 100, 10, 10));
    near->SetTouchArea(20, 0);
    far->SetTouchArea(20, 0);
    int32_t lx = 0;
    int32_t ly = 0;
    EXPECT_EQ(tree.mManager.GetWidgetAt(115, 105, &lx, &ly), near) << "5 pixels right of it";
    EXPECT_EQ(Point(lx, ly), Point(15, 5));
    EXPECT_EQ(tree.mManager.GetWidgetAt(305, 125, nullptr, nullptr), far);
    EXPECT_EQ(tree.mManager.GetWidgetAt(200, 105, nullptr, nullptr), nullptr) << "beyond both radii";
    // A squared radius of 0 takes far out of the search.
    far->mTouchRadiusSquared = 0;
    EXPECT_EQ(tree.mManager.GetWidgetAt(305, 125, nullptr, nullptr), nullptr) << "out of the search";
}

// MouseToLogical halves (200,100) to (100,50) and then adds the shift (10,-5), giving (110,45).
// LogicalToMouse doubles (110,45) to (220,90) and then removes the shift, giving (210,95).
TEST(WidgetManager, InputTransformAppliesAfterTheRectangles)
{
    TestWidgetManager m;
    m.SetMouseRects(Rect(0, 0, 1024, 768), Rect(0, 0, 2048, 1536));
    Matrix3 shift;
    shift.LoadIdentity();
    shift.m02 = 10;
    shift.m12 = -5;
    m.SetInputTransform(shift, true);
    int32_t x = 200;
    int32_t y = 100;
    m.MouseToLogical(x, y);
    EXPECT_EQ(Point(x, y), Point(110, 45));
    m.LogicalToMouse(x, y);
    EXPECT_EQ(Point(x, y), Point(210, 95)) << "the rectangles, then the inverse transform";
}

// Setting focus to a widget outside the tree leaves no focus widget, and the widget that had focus
// gets LostFocus.
TEST(WidgetManager, FocusGoesOnlyToWidgetsOfThisTree)
{
    WidgetTree tree;
    LogWidget* a = tree.Add("a");
    LogWidget* loose = tree.Make("loose");
    tree.mManager.SetFocus(a);
    tree.mLog.clear();
    tree.mManager.SetFocus(loose);
    EXPECT_EQ(tree.mManager.mFocusWidget, nullptr);
    EXPECT_EQ(tree.mLog, (EventLog{"a:LostFocus"}));
}
}
