/*
 * Tests the base Widget: its colour list, the split and join of mouse button codes, Layout
 * placement against a sibling or the parent, and the squared touch distance. It also covers hover
 * on re-enabling, tab focus moves and drawing numbers from a digit strip. The event tests run in a
 * WidgetTree whose LogWidgets append entries such as "w:Enter" to a shared log.
 */
#include "widgets/Widget.h"

#include "graphics/MemoryImage.h"
#include "tests/support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lark;

namespace
{
// Growing the list to index 5 pads indices 0 to 4 with transparent black. Reading past the end or
// below zero gives opaque black, or the caller's fallback through GetColorOr. HasColor is false
// for a padded, transparent entry and for a negative index.
TEST(Widget, SetColorGrowsTheListWithTransparentBlack)
{
    Widget w;
    w.SetColor(5, Color(1, 2, 3, 4));
    ASSERT_EQ(w.mColors.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.mColors[size_t(i)], Color(0, 0, 0, 0)) << i;
    EXPECT_EQ(w.GetColor(5), Color(1, 2, 3, 4));
    EXPECT_EQ(w.GetColor(6), Color(0, 0, 0, 255)) << "outside: opaque black";
    EXPECT_EQ(w.GetColor(-1), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorOr(-1, Color(9, 9, 9)), Color(9, 9, 9));
    EXPECT_FALSE(w.HasColor(0)) << "transparent";
    EXPECT_TRUE(w.HasColor(5));
    EXPECT_FALSE(w.HasColor(-3));
    w.SetColor(-2, Color(7, 7, 7));
    EXPECT_EQ(w.mColors.size(), 6u) << "a negative index changes nothing";
    const int rgb[][3] = {{10, 20, 30}};
    // SetColorsRGB replaces the list, shrinking it from six entries to one, and makes each colour
    // opaque.
    w.SetColorsRGB(rgb, 1);
    ASSERT_EQ(w.mColors.size(), 1u);
    EXPECT_EQ(w.mColors[0], Color(10, 20, 30, 255));
}

// Positive codes are left clicks with the code as the count, negative ones right clicks, and 3 a
// middle single click; joining must give back the code that was split.
TEST(Widget, ButtonCodesSplitAndJoin)
{
    struct Case
    {
        int32_t code;
        int32_t button;
        int32_t count;
    };
    const Case cases[] = {{1, Widget::BUTTON_LEFT, 1},  {2, Widget::BUTTON_LEFT, 2},
                          {-1, Widget::BUTTON_RIGHT, 1}, {-2, Widget::BUTTON_RIGHT, 2},
                          {3, Widget::BUTTON_MIDDLE, 1}};
    for (const Case& c : cases)
    {
        // Both outputs start outside every valid value, so a split that leaves one unwritten
        // fails.
        int32_t button = -5;
        int32_t count = -5;
        Widget::SplitButtonCode(c.code, button, count);
        EXPECT_EQ(button, c.button) << c.code;
        EXPECT_EQ(count, c.count) << c.code;
        EXPECT_EQ(Widget::JoinButtonCode(c.count, c.button), c.code) << c.code;
    }
}

// Worked cases: below R with offsets (3, 4) gives x 100 + 3 and y at R's bottom, 300 + 4. Right
// edges aligned gives x 400 - 40 and y 300 - 30. Reaching the right edge from x 150 with extra
// width -10 gives width 400 - 150 - 10 = 240. Fixed width comes before centring: width 100, then x
// = 100 + (300 - 100) / 2.
TEST(Widget, LayoutAppliesItsBitsInOrder)
{
    struct Case
    {
        const char* name;
        int32_t flags;
        int32_t offsetX, offsetY, extraWidth, extraHeight;
        Rect result;
    };
    // The widget starts at (5, 6, 40, 30); the reference sibling is at
    // (100, 200, 300, 100) in a parent of 1000 x 800.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0, Rect(5, 6, 40, 30)},
        {"width of R", 0x1, 0, 0, 10, 0, Rect(5, 6, 310, 30)},
        {"below R", 0x200 | 0x1000, 3, 4, 0, 0, Rect(103, 304, 40, 30)},
        {"above R", 0x100, 0, -2, 0, 0, Rect(5, 168, 40, 30)},
        {"right of R", 0x400 | 0x4000, 1, 0, 0, 0, Rect(401, 200, 40, 30)},
        {"left of R", 0x800, 0, 0, 0, 0, Rect(60, 6, 40, 30)},
        {"right edges aligned", 0x2000 | 0x8000, 0, 0, 0, 0, Rect(360, 270, 40, 30)},
        {"fixed width, then centred", 0x40 | 0x100000, 0, 0, 100, 0, Rect(200, 6, 100, 30)},
        {"fixed height, then centred down", 0x80 | 0x200000, 0, 0, 0, 20, Rect(5, 240, 40, 20)},
        {"reach the right edge", 0x10 | 0x10000, 150, 0, -10, 0, Rect(150, 6, 240, 30)},
        {"reach the bottom edge", 0x20 | 0x80000, 0, 210, 0, 5, Rect(5, 210, 40, 95)},
    };
    for (const Case& c : cases)
    {
        Widget parent;
        parent.Resize(0, 0, 1000, 800);
        Widget reference;
        reference.Resize(100, 200, 300, 100);
        Widget w;
        parent.AddWidget(&reference);
        parent.AddWidget(&w);
        w.Resize(5, 6, 40, 30);
        w.Layout(c.flags, &reference, c.offsetX, c.offsetY, c.extraWidth, c.extraHeight);
        EXPECT_EQ(w.GetRect(), c.result) << c.name;
        // The parent as reference is (0, 0, its size).
        w.Layout(0x100000 | 0x200000, &parent, 0, 0, 0, 0);
        EXPECT_EQ(w.GetRect(), Rect((1000 - w.mWidth) / 2, (800 - w.mHeight) / 2, w.mWidth, w.mHeight)) << c.name;
        // Detaches the stack widgets without deleting them before they go out of scope.
        parent.RemoveAllWidgets(false, false);
    }
}

// With shape 0 the distance is taken to the box narrowed by the 10-pixel insets, x from 110 to
// 139. For example, (100, 95) is 10 left and 5 above it, giving 100 + 25 = 125, while x 140 is
// already 1 outside. With shape 1, (128, 124) lies 3 right of and 4 below (125, 120), giving 25.
TEST(Widget, TouchDistanceByShape)
{
    Widget w;
    w.Resize(100, 100, 50, 40);
    w.mInsets = BoxMargins(10, 0, 10, 0);
    struct Case
    {
        int32_t shape;
        int32_t x, y;
        int32_t distance;
    };
    const Case cases[] = {
        {0, 120, 120, 0},  {0, 110, 100, 0},   {0, 109, 100, 1}, {0, 140, 100, 1},
        {0, 100, 95, 125}, {1, 125, 120, 0},   {1, 128, 124, 25}, {7, 0, 0, 0},
        {0, 2000000000, 100, 0x7FFFFFFF}, {1, -2000000000, 100, 0x7FFFFFFF}, // far: held at the int range
    };
    for (const Case& c : cases)
    {
        w.mTouchShape = c.shape;
        EXPECT_EQ(w.GetTouchDistanceSq(c.x, c.y), c.distance) << c.shape << " " << c.x << "," << c.y;
    }
}

// The mouse rests on the widget while it is disabled, so no hover is set; enabling alone is
// expected to make it the over widget and log exactly an Enter and a Move.
TEST(Widget, EnablingUnderARestingMouseGivesTheHoverAtOnce)
{
    WidgetTree tree;
    LogWidget* w = tree.Add("w", Rect(0, 0, 100, 100));
    w->SetDisabled(true);
    tree.mManager.MouseMove(50, 50);
    EXPECT_EQ(tree.mManager.mOverWidget, nullptr);
    tree.mLog.clear();
    w->SetDisabled(false);
    EXPECT_EQ(tree.mManager.mOverWidget, w);
    EXPECT_TRUE(w->mHovered);
    EXPECT_EQ(tree.mLog, (EventLog{"w:Enter", "w:Move(50,50)"}));
}

TEST(Widget, TabMovesTheFocusToItsNeighbours)
{
    WidgetTree tree;
    LogWidget* a = tree.Add("a");
    LogWidget* b = tree.Add("b");
    LogWidget* c = tree.Add("c");
    b->mTabNext = c;
    b->mTabPrevious = a;
    tree.mManager.SetFocus(b);
    tree.mManager.KeyDown(9);
    EXPECT_EQ(tree.mManager.mFocusWidget, c);
    tree.mManager.KeyUp(9);
    tree.mManager.SetFocus(b);
    tree.mManager.KeyDown(16);
    tree.mManager.KeyDown(9);
    EXPECT_EQ(tree.mManager.mFocusWidget, a) << "Shift+Tab";
    tree.mManager.SetFocus(c); // c has no neighbours
    tree.mManager.KeyDown(9);
    EXPECT_EQ(tree.mManager.mFocusWidget, c);
}

TEST(Widget, NumbersFromAStripDrawOneCellPerDigit)
{
    // Ten 2 x 1 cells whose red channel is the digit x 20.
    MemoryImage strip(nullptr);
    strip.Create(20, 1);
    uint32_t* bits = strip.GetBits();
    for (int x = 0; x < 20; ++x)
        bits[x] = 0xFF000000u | uint32_t((x / 2) * 20) << 16;
    strip.BitsChanged();
    struct Case
    {
        int32_t number;
        std::vector<int> digits;
    };
    const Case cases[] = {{0, {0}}, {7, {7}}, {105, {1, 0, 5}}};
    for (const Case& c : cases)
    {
        MemoryImage dest(nullptr);
        dest.Create(20, 1);
        Graphics g(&dest);
        Widget w;
        EXPECT_EQ(w.GetNumDigits(c.number), int32_t(c.digits.size()));
        w.WriteNumberFromStrip(&g, c.number, 0, 0, &strip, 1); // cells 3 wide with the gap
        const uint32_t* out = dest.GetBits();
        for (size_t i = 0; i < c.digits.size(); ++i)
        {
            int x = int(i) * 3;
            // Digit i starts at x = 3i; its red may be off by 1 from rounding, its second pixel
            // must match the first, and the third, the gap, stays untouched.
            EXPECT_NEAR(int((out[x] >> 16) & 0xFF), c.digits[i] * 20, 1) << c.number << " digit " << i;
            EXPECT_EQ(out[x], out[x + 1]) << c.number << " digit " << i;
            EXPECT_EQ(out[x + 2], 0u) << c.number << " gap " << i;
        }
        EXPECT_EQ(out[c.digits.size() * 3], 0u) << "nothing after the last digit";
    }
}
}
