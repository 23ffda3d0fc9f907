/*
 * Tests ButtonWidget, and Checkbox and DialogButton alongside it, through a TestWidgetManager that
 * feeds mouse, touch and update events. RecordingListener turns listener calls into text such as
 * "press 7 1" so that sequences can be compared. The tests cover when a press becomes a click,
 * repeat timings while held, the hover fade, touch handling with its margin, buttons without a
 * listener, the pressed-look rules, and drawing either a bevel or the state's image. A tooltip
 * that draws in the overlay pass is tested as well.
 */
#include "widgets/ButtonWidget.h"

#include "graphics/MemoryImage.h"
#include "tests/support/PixelCompare.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/ButtonListener.h"
#include "widgets/Checkbox.h"
#include "widgets/CheckboxListener.h"
#include "widgets/DialogButton.h"
#include "widgets/ToolTipBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
class RecordingListener : public ButtonListener, public CheckboxListener
{
public:
    std::vector<std::string> mEvents;
    // Held-down ticks are counted apart from mEvents, so the event indices the tests read stay
    // fixed.
    int mTicks = 0;

    void ButtonPressCount(int id, int code) override
    {
        mEvents.push_back("press " + std::to_string(id) + " " + std::to_string(code));
    }
    void ButtonDepress(int id) override { mEvents.push_back("click " + std::to_string(id)); }
    void ButtonDownTick(int) override { ++mTicks; }
    void ButtonMouseEnter(int) override { mEvents.push_back("enter"); }
    void ButtonMouseLeave(int) override { mEvents.push_back("leave"); }
    void CheckboxChecked(int id, bool checked) override
    {
        mEvents.push_back("checked " + std::to_string(id) + " " + (checked ? "1" : "0"));
    }
    // Counts events by prefix; "press" and "click" match only their own entries.
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& e : mEvents)
            n += e.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }
};

// A button at (100, 100, 80, 30) in a manager; the listener declared first
// outlives both.
struct ButtonFixture
{
    RecordingListener mListener;
    // Declared after mListener, so the listener exists before the button receives its address.
    ButtonWidget mButton{7, &mListener};
    TestWidgetManager mManager;

    ButtonFixture()
    {
        mButton.Resize(100, 100, 80, 30);
        mManager.AddWidget(&mButton);
    }
};

TEST(ButtonWidget, ClickNeedsTheReleaseOverTheButton)
{
    struct Move
    {
        int32_t x, y;
    };
    struct Case
    {
        const char* name;
        std::vector<Move> drag; // moves between press and release
        bool appActive;
        int32_t code;
        bool leftOnly;
        int presses;
        int clicks;
    };
    // The code is the mouse button: 1 left, -1 right, 2 a double click. A double click counts as a
    // single press and click.
    const Case cases[] = {
        {"press and release", {}, true, 1, false, 1, 1},
        {"drag off, release off", {{300, 300}}, true, 1, false, 1, 0},
        {"drag off and back", {{300, 300}, {120, 110}}, true, 1, false, 1, 1},
        {"release while the application is inactive", {}, false, 1, false, 1, 0},
        {"right button", {}, true, -1, false, 1, 1},
        {"right button, left only", {}, true, -1, true, 0, 0},
        {"double click", {}, true, 2, false, 1, 1},
    };
    for (const Case& c : cases)
    {
        ButtonFixture f;
        f.mButton.mLeftButtonOnly = c.leftOnly;
        // Hovering first makes "enter" events[0], which is why the press is looked for at index 1.
        f.mManager.MouseMove(110, 110);
        f.mManager.MouseDown(110, 110, c.code);
        for (const Move& m : c.drag)
            f.mManager.MouseMove(m.x, m.y);
        // Losing application focus between press and release cancels the click but not the press.
        if (!c.appActive)
            f.mManager.LostAppFocus();
        // Release where the drag ended, or at the press point if there was no drag.
        f.mManager.MouseUp(c.drag.empty() ? 110 : c.drag.back().x, c.drag.empty() ? 110 : c.drag.back().y, c.code);
        EXPECT_EQ(f.mListener.Count("press"), c.presses) << c.name;
        EXPECT_EQ(f.mListener.Count("click"), c.clicks) << c.name;
        if (c.presses > 0)
        {
            EXPECT_EQ(f.mListener.mEvents[1], "press 7 " + std::to_string(c.code)) << c.name;
        }
        EXPECT_FALSE(f.mButton.mPressed) << c.name;
        if (c.leftOnly)
        {
            EXPECT_FALSE(f.mButton.IsButtonDown()) << c.name;
        }
    }
}

TEST(ButtonWidget, HeldButtonRepeatsOnItsTimings)
{
    struct Case
    {
        int32_t firstDelay;
        int32_t delay;
        std::vector<int> repeatsAtUpdate; // the updates (1-based) that repeat
    };
    // A first delay of 20 with a delay of 5 repeats at updates 20, 25 and 30. A first delay of 0
    // falls back to the repeat delay. A repeat delay of 0 gives only the first repeat, and both 0
    // give none.
    const Case cases[] = {
        {20, 5, {20, 25, 30}},
        {0, 5, {5, 10, 15, 20, 25, 30}},
        {10, 0, {10}},
        {0, 0, {}},
    };
    for (const Case& c : cases)
    {
        ButtonFixture f;
        f.mButton.mFirstRepeatDelay = c.firstDelay;
        f.mButton.mRepeatDelay = c.delay;
        f.mManager.MouseMove(110, 110);
        f.mManager.MouseDown(110, 110, -1);
        std::vector<int> repeats;
        for (int update = 1; update <= 30; ++update)
        {
            size_t before = f.mListener.mEvents.size();
            f.mManager.UpdateFrame();
            if (f.mListener.mEvents.size() > before)
            {
                EXPECT_EQ(f.mListener.mEvents.back(), "press 7 -1") << "repeats keep the button";
                repeats.push_back(update);
            }
        }
        EXPECT_EQ(repeats, c.repeatsAtUpdate) << c.firstDelay << "/" << c.delay;
        EXPECT_EQ(f.mButton.mRepeatCount, int32_t(c.repeatsAtUpdate.size()));
        // A tick comes on every one of the 30 updates while the button is held over it.
        EXPECT_EQ(f.mListener.mTicks, 30);
        // Dragged off: no ticks and no repeats.
        f.mManager.MouseMove(500, 500);
        size_t before = f.mListener.mEvents.size();
        for (int update = 0; update < 20; ++update)
            f.mManager.UpdateFrame();
        EXPECT_EQ(f.mListener.mTicks, 30);
        EXPECT_EQ(f.mListener.mEvents.size(), before) << "nothing after the leave";
    }
}

TEST(ButtonWidget, HoverLookFadesInAndOut)
{
    ButtonFixture f;
    f.mButton.mFadeInSpeed = 0.25;
    f.mButton.mFadeOutSpeed = 0.5;
    f.mManager.MouseMove(110, 110);
    std::vector<double> alphas;
    for (int i = 0; i < 5; ++i)
    {
        f.mManager.UpdateFrame();
        alphas.push_back(f.mButton.mOverAlpha);
    }
    // Steps of 0.25 reach 1.0 on the fourth update and stay there.
    EXPECT_EQ(alphas, (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.0})) << "full on the fourth update";
    f.mManager.MouseMove(500, 500);
    alphas.clear();
    for (int i = 0; i < 3; ++i)
    {
        f.mManager.UpdateFrame();
        alphas.push_back(f.mButton.mOverAlpha);
    }
    // Steps of 0.5 go 1.0, 0.5, 0.0 and stop at zero.
    EXPECT_EQ(alphas, (std::vector<double>{0.5, 0.0, 0.0}));
    // Without fade speeds the look changes at once.
    f.mButton.mFadeOutSpeed = 0;
    f.mButton.mOverAlpha = 0.6;
    // With no fade-out speed, leaving drops the alpha to 0 at once.
    f.mButton.MouseLeave();
    EXPECT_EQ(f.mButton.mOverAlpha, 0.0);
    // A fade-out starts from full.
    f.mButton.mFadeOutSpeed = 0.1;
    f.mButton.MouseLeave();
    // With a fade-out speed, leaving sets the alpha to 1.0 so the fade starts from full.
    EXPECT_EQ(f.mButton.mOverAlpha, 1.0);
}

TEST(ButtonWidget, TouchesPressAndClick)
{
    ButtonFixture f;
    // The first argument is the touch phase and the second the touch id; in these sequences 0
    // starts a touch, 1 moves it and 2 ends it.
    f.mManager.TouchEvent(0, 0, 110, 110);
    EXPECT_TRUE(f.mButton.mPressed);
    f.mManager.TouchEvent(0, 1, 120, 110); // a second touch is detached
    EXPECT_EQ(f.mManager.GetTouchInfo(1)->mTarget, nullptr);
    f.mManager.TouchEvent(2, 1, 120, 110);
    EXPECT_EQ(f.mListener.Count("click"), 0);
    f.mManager.TouchEvent(2, 0, 110, 110);
    // The touch itself brings enter, press, click and leave; the detached second touch adds
    // nothing.
    EXPECT_EQ(f.mListener.mEvents, (std::vector<std::string>{"enter", "press 7 1", "click 7", "leave"}));

    struct Case
    {
        int32_t x; // local x of the move, right of the 80-wide button
        bool over;
    };
    // For touches the button counts as hovered up to 29 pixels past its right edge (local x 109)
    // and 30 before its left edge (local x -30); one pixel further is off.
    for (const Case& c : {Case{80 + 24, true}, Case{80 + 29, true}, Case{80 + 30, false}, Case{80 + 35, false},
                          Case{-30, true}, Case{-31, false}})
    {
        ButtonFixture g;
        g.mManager.TouchEvent(0, 3, 110, 110);
        g.mManager.TouchEvent(1, 3, 100 + c.x, 110);
        EXPECT_EQ(g.mButton.mHovered, c.over) << c.x;
        g.mManager.TouchEvent(2, 3, 100 + c.x, 110);
        EXPECT_EQ(g.mListener.Count("click"), c.over ? 1 : 0) << c.x;
    }
}

TEST(ButtonWidget, WithoutAListenerNothingHappens)
{
    ButtonWidget button(3, nullptr);
    button.mRepeatDelay = 1;
    TestWidgetManager manager;
    button.Resize(0, 0, 50, 50);
    manager.AddWidget(&button);
    manager.MouseMove(10, 10);
    manager.MouseDown(10, 10, 1);
    manager.UpdateFrame();
    manager.UpdateFrame();
    manager.MouseUp(10, 10, 1);
    // Repeats are still counted without a listener: a repeat delay of 1 gives one repeat on each
    // of the two updates.
    EXPECT_EQ(button.mRepeatCount, 2);
    manager.TouchEvent(0, 0, 10, 10);
    manager.TouchEvent(1, 0, 11, 10);
    manager.TouchEvent(2, 0, 11, 10);
    manager.TouchEvent(0, 0, 10, 10);
    manager.TouchEvent(3, 0, 10, 10);
    manager.MouseMove(200, 200);
    EXPECT_FALSE(button.mPressed);
    // Detach the button before the manager, declared after it, is destroyed.
    manager.RemoveWidget(&button);
}

TEST(ButtonWidget, PressedLookFollowsPressAndHover)
{
    struct Case
    {
        bool pressed, hovered, disabled, invert, force;
        bool down;
    };
    // Traced from the cases: down needs pressed, hovered and not disabled, and invert flips that.
    // Force restores down for a pressed, hovered, inverted button but does not press a released
    // one.
    const Case cases[] = {
        {true, true, false, false, false, true},  {true, false, false, false, false, false},
        {true, true, true, false, false, false},  {true, true, false, true, false, false},
        {false, false, false, true, false, true}, {true, true, false, true, true, true},
        {false, false, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        ButtonWidget b(1, nullptr);
        b.mPressed = c.pressed;
        b.mHovered = c.hovered;
        b.mDisabled = c.disabled;
        b.mInvertPressedLook = c.invert;
        b.mForcePressedLook = c.force;
        EXPECT_EQ(b.IsButtonDown(), c.down) << c.pressed << c.hovered << c.disabled << c.invert << c.force;
    }
}

TEST(ButtonWidget, DrawsABevelWithoutImages)
{
    MemoryImage image(nullptr);
    image.Create(10, 6);
    for (bool pressed : {false, true})
    {
        image.Clear();
        ButtonWidget b(1, nullptr);
        b.Resize(0, 0, 10, 6);
        b.mPressed = pressed;
        b.mHovered = pressed;
        Graphics g(&image);
        b.Draw(&g);
        const uint32_t* px = image.GetBits();
        const uint32_t white = 0xFFFFFFFF;
        const uint32_t black = 0xFF000000;
        // The bevel is light top-left and dark bottom-right when up, swapped when pressed. The
        // grey inner shadow sits on row 4 when up and row 1 when pressed.
        EXPECT_EQ(px[0], pressed ? black : white) << pressed;             // top-left edge
        EXPECT_EQ(px[5 * 10 + 9], pressed ? white : black) << pressed;    // bottom-right edge
        EXPECT_EQ(px[2 * 10 + 4], 0xFFD4D4D4u) << pressed;                // face
        EXPECT_EQ(px[pressed ? 1 * 10 + 4 : 4 * 10 + 4], 0xFF848484u) << pressed; // inner shadow line
    }
}

TEST(Checkbox, TogglesOnAnyButtonAndTellsTheNewState)
{
    RecordingListener listener;
    Checkbox box(nullptr, nullptr, 4, &listener);
    Checkbox silent(nullptr, nullptr, 5, nullptr);
    TestWidgetManager manager;
    box.Resize(0, 0, 20, 20);
    silent.Resize(100, 0, 20, 20);
    manager.AddWidget(&box);
    manager.AddWidget(&silent);
    // Each of the three codes toggles both boxes, so the listened box goes checked, unchecked,
    // checked.
    for (int32_t code : {1, -1, 3})
    {
        manager.MouseDown(5, 5, code);
        manager.MouseUp(5, 5, code);
        manager.MouseDown(105, 5, code);
        manager.MouseUp(105, 5, code);
    }
    EXPECT_EQ(listener.mEvents, (std::vector<std::string>{"checked 4 1", "checked 4 0", "checked 4 1"}));
    EXPECT_TRUE(box.IsChecked());
    EXPECT_TRUE(silent.IsChecked()) << "toggles silently without a listener";
    // SetChecked's second argument decides whether the listener hears it: only the second call
    // adds an event, making four.
    box.SetChecked(false, false);
    box.SetChecked(true, true);
    EXPECT_EQ(listener.mEvents.back(), "checked 4 1");
    EXPECT_EQ(listener.mEvents.size(), 4u);
    manager.RemoveAllWidgets(false, false);
}

TEST(DialogButton, HasTheHandCursorAndLightCaptions)
{
    DialogButton button(nullptr, 1000, nullptr);
    EXPECT_TRUE(button.mHandCursor);
    EXPECT_EQ(button.GetColor(0), Color(255, 255, 255));
    EXPECT_EQ(button.GetColor(5), Color(212, 212, 212));
    ButtonWidget plain(1, nullptr);
    EXPECT_EQ(plain.GetColor(0), Color(0, 0, 0));
    EXPECT_TRUE(plain.mHasTransparency);
}
}

namespace
{
// A 4x4 image of one colour, so any pixel shows which image was drawn.
std::unique_ptr<MemoryImage> SolidImage(uint32_t colour)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> pixels(16, colour);
    image->CopyBits(pixels.data(), 4, 4, true);
    return image;
}

TEST(ButtonWidget, DrawsTheLookOfItsState)
{
    const uint32_t red = 0xFFC00000, green = 0xFF00C000, blue = 0xFF0000C0, grey = 0xFF808080;
    auto normal = SolidImage(red);
    auto over = SolidImage(green);
    auto down = SolidImage(blue);
    auto disabled = SolidImage(grey);
    struct Case
    {
        const char* name;
        bool pressed, hovered, disabledState;
        bool withOver, withDown, withDisabled;
        double overAlpha;
        bool invert;
        uint32_t expected;
    };
    // Traced from the cases: a pressed button falls back from the down look to the hover look,
    // then to the normal one. Pressed but dragged off shows the hover look. Disabled without its
    // image shows the normal one. A full over alpha shows the hover look, and invert shows the
    // down look while up.
    const Case cases[] = {
        {"normal", false, false, false, true, true, true, 0, false, red},
        {"hovered", false, true, false, true, true, true, 0, false, green},
        {"pressed", true, true, false, true, true, true, 0, false, blue},
        {"pressed, no down look: the hover look", true, true, false, true, false, true, 0, false, green},
        {"pressed, no down or hover look", true, true, false, false, false, true, 0, false, red},
        {"pressed but dragged off", true, false, false, true, true, true, 0, false, green},
        {"disabled", false, false, true, true, true, true, 0, false, grey},
        {"disabled without a disabled look", false, false, true, true, true, false, 0, false, red},
        {"faded in", false, false, false, true, true, true, 1.0, false, green},
        {"inverted while up", false, false, false, true, true, true, 0, true, blue},
    };
    for (const Case& c : cases)
    {
        ButtonWidget b(1, nullptr);
        b.Resize(0, 0, 4, 4);
        b.mNormalImage = normal.get();
        b.mOverImage = c.withOver ? over.get() : nullptr;
        b.mDownImage = c.withDown ? down.get() : nullptr;
        b.mDisabledImage = c.withDisabled ? disabled.get() : nullptr;
        b.mPressed = c.pressed;
        b.mHovered = c.hovered;
        b.mDisabled = c.disabledState;
        b.mOverAlpha = c.overAlpha;
        b.mInvertPressedLook = c.invert;
        MemoryImage dest(nullptr);
        dest.Create(4, 4);
        Graphics g(&dest);
        b.Draw(&g);
        // The centre pixel is sampled, allowing a distance of 1 for rounding in the drawing.
        EXPECT_LE(ColourDistance(dest.GetBits()[2 * 4 + 2], c.expected), 1) << c.name;
    }
}

// Always asks to be shown; records the priority of each DrawTip call and counts its updates.
class ShownTip : public ToolTipBase
{
public:
    explicit ShownTip(Widget* owner) : ToolTipBase(owner) {}
    bool ShouldShow() override { return true; }
    void DrawTip(Graphics*, int32_t priority) override { mDrawn.push_back(priority); }
    void Update() override { ++mUpdates; }
    std::vector<int32_t> mDrawn;
    int mUpdates = 0;
};

TEST(ButtonWidget, ToolTipIsDrawnInTheOverlayPass)
{
    ButtonWidget button(1, nullptr);
    ShownTip* tip = new ShownTip(&button);
    button.mToolTip = tip;
    button.Resize(10, 10, 40, 20);
    TestWidgetManager manager;
    MemoryImage screen(nullptr);
    screen.Create(1024, 768);
    manager.mScreenImage = &screen;
    manager.AddWidget(&button);
    manager.UpdateFrame();
    EXPECT_EQ(tip->mUpdates, 1);
    EXPECT_TRUE(manager.DrawScreen());
    // Drawn exactly once during DrawScreen, at overlay priority 2, after registering for the
    // overlay.
    EXPECT_EQ(tip->mDrawn, (std::vector<int32_t>{2}));
    EXPECT_TRUE(tip->mRegistered);
    // A call at another priority draws nothing.
    tip->DrawOverlay(nullptr, 3); // another priority: not its own
    EXPECT_EQ(tip->mDrawn.size(), 1u);
    manager.RemoveWidget(&button);
}
}
