/*
 * Tests the skinned controls that gDialogSkin creates: checkbox and radio drawing from an image or
 * by hand, label sizing, label button colours and blending, scrollbar thumb geometry and help
 * dialog column widths. At reads one pixel, PixelNear compares within the blend's rounding, and
 * DrawInto renders a widget into an image of its own size.
 */
#include "widgets/SimpleCheckbox.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleHelpDialog.h"
#include "widgets/SimpleLabel.h"
#include "widgets/SimpleLabelButton.h"
#include "widgets/SimpleScrollbar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Lark;

namespace
{
// Pixels are stored row by row, with the image width as the stride.
uint32_t At(MemoryImage& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

// Opaque drawing may come out a step darker per channel (255 as 254).
::testing::AssertionResult PixelNear(uint32_t actual, uint32_t expected)
{
    // Each of the four bytes may differ by up to 2.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 2)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

void DrawInto(Widget& widget, MemoryImage& target)
{
    // The target matches the widget's size, so widget and pixel coordinates coincide.
    target.Create(widget.mWidth, widget.mHeight);
    Graphics g(&target);
    widget.Draw(&g);
}
}

// A 20x40 image holds two 20x20 states: the top (red) one is drawn when checked, the bottom (blue)
// one when unchecked. The skin's image is reset right after creation, and the box still draws from
// it, so image must outlive box.
TEST(SimpleCheckbox, ImageHalvesAreTheTwoStates)
{
    SkinTestApp app;
    MemoryImage image;
    image.Create(20, 40);
    {
        Graphics g(&image);
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, 20, 20);
        g.SetColor(Color(0, 0, 255));
        g.FillRect(0, 20, 20, 20);
    }
    gDialogSkin->mCheckboxImage = &image;
    std::unique_ptr<SimpleCheckbox> box(gDialogSkin->CreateCheckbox("Sound", 1, nullptr));
    gDialogSkin->mCheckboxImage = nullptr;
    EXPECT_EQ(box->mBoxWidth, 20);
    EXPECT_EQ(box->mBoxHeight, 20);
    // 50 is the width of "Sound" in the text font.
    EXPECT_EQ(box->mWidth, 20 + 5 + 50) << "box, gap and the label in the text font";
    EXPECT_EQ(box->mHeight, 20);
    MemoryImage target;
    for (bool checked : {true, false})
    {
        box->SetChecked(checked, false);
        DrawInto(*box, target);
        EXPECT_TRUE(PixelNear(At(target, 10, 10), checked ? 0xFFFF0000u : 0xFF0000FFu)) << checked;
    }
}

// Without an image, the skin draws a 17x17 box with a white outline and a grey inside. A checked
// checkbox shows a yellow cross. A checked radio shows a filled square from 4 to 12.
TEST(SimpleCheckbox, DrawnBoxWithCrossOrSquare)
{
    SkinTestApp app;
    struct Case
    {
        bool radio;
        bool checked;
        int x, y;
        const char* what;
        uint32_t pixel;
    };
    const uint32_t outline = 0xFFFFFFFF, inside = 0xFF505050, check = 0xFFFFFF00;
    const Case cases[] = {
        {false, false, 0, 0, "outline corner", outline},
        {false, false, 16, 8, "outline right", outline},
        {false, false, 8, 8, "inside", inside},
        {false, true, 8, 8, "cross centre", check},
        {false, true, 3, 3, "cross arm", check},
        {false, true, 3, 8, "beside the cross", inside},
        {true, true, 8, 8, "square centre", check},
        {true, true, 4, 4, "square corner", check},
        {true, true, 12, 12, "square's last pixel", check},
        {true, true, 13, 13, "outside the square", inside},
        {true, false, 8, 8, "unchecked radio", inside},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<SimpleCheckbox> box(c.radio ? gDialogSkin->CreateRadioButton("", 1, nullptr)
                                                    : gDialogSkin->CreateCheckbox("", 1, nullptr));
        box->Resize(0, 0, 17, 17);
        box->SetChecked(c.checked, false);
        MemoryImage target;
        DrawInto(*box, target);
        EXPECT_TRUE(PixelNear(At(target, c.x, c.y), c.pixel)) << c.what;
    }
}

TEST(SimpleLabel, TakesTheSizeOfItsText)
{
    SkinTestApp app;
    std::unique_ptr<SimpleLabel> label(gDialogSkin->CreateLabel("Music", nullptr));
    // The label takes the width and height of its text: 44 for "Music" in the text font. With the
    // header font, "Hi" gives 14 by 18.
    EXPECT_EQ(label->mWidth, 44) << "'i' is 4 wide in the test font";
    EXPECT_EQ(label->mHeight, 14);
    EXPECT_FALSE(label->mAcceptsMouse);
    label->SetText("Hi", gDialogSkin->mHeaderFont);
    EXPECT_EQ(label->mWidth, 14);
    EXPECT_EQ(label->mHeight, 18);
}

// A newline turns multi-line on, and setting a single-line label later leaves it on. StateColor
// falls back to entry 0 for every state until that state gets a colour of its own. BlendTowards
// clamps f to 0..1: -1 gives the start and 1.5 the end.
TEST(SimpleLabelButton, MultiLineStaysOnAndColoursFallBack)
{
    SkinTestApp app;
    SimpleLabelButton button(gDialogSkin->mTextFont, "one\ntwo", 3, nullptr, false);
    EXPECT_TRUE(button.mMultiLine);
    button.SetLabel("one", false);
    EXPECT_TRUE(button.mMultiLine) << "never turned off";

    SimpleLabelButton single(gDialogSkin->mTextFont, "abc", 3, nullptr, false);
    EXPECT_FALSE(single.mMultiLine);
    EXPECT_EQ(single.mWidth, 30);
    EXPECT_EQ(single.mHeight, 14);
    single.mLabelColors[0] = Color(10, 20, 30);
    for (int state = 0; state < 4; ++state)
        EXPECT_EQ(single.StateColor(single.mLabelColors, state), Color(10, 20, 30)) << state;
    single.mLabelColors[2] = Color(1, 2, 3);
    EXPECT_EQ(single.StateColor(single.mLabelColors, 2), Color(1, 2, 3));

    struct Blend
    {
        double f;
        Color expected;
    };
    for (const Blend& b : {Blend{0.0, Color(0, 0, 0)}, Blend{-1.0, Color(0, 0, 0)}, Blend{1.5, Color(200, 100, 50)},
                           Blend{0.5, Color(100, 50, 25)}})
        EXPECT_EQ(SimpleLabelButton::BlendTowards(Color(0, 0, 0), Color(200, 100, 50), b.f), b.expected) << b.f;
}

// Track length is the height less both margins: 220 - 12 - 8 = 200. With the page covering the
// range, the thumb rests at the top margin. At the maximum value it reaches 12 + 200 - thumb. A
// 15-high bar still gets a 10-long track.
TEST(SimpleScrollbar, ThumbTravelsBetweenTheTrackMargins)
{
    SimpleScrollbar bar(1, nullptr);
    bar.mTrackMargins = BoxMargins(0, 12, 0, 8);
    bar.Resize(0, 0, 16, 220);
    bar.SetMaximum(10);
    bar.SetPageLength(10);
    EXPECT_EQ(bar.GetTrackLength(), 200);
    EXPECT_EQ(bar.GetThumbOffset(), 12) << "the page covers the range";
    bar.SetMaximum(110);
    bar.SetValue(100);
    const int thumb = bar.GetThumbLength();
    EXPECT_EQ(bar.GetThumbOffset(), 12 + (200 - thumb));
    bar.MoveThumbTo(12);
    EXPECT_DOUBLE_EQ(bar.mPosition, 0.0);
    bar.Resize(0, 0, 16, 15);
    EXPECT_EQ(bar.GetTrackLength(), 10) << "at least 10";
}

// SetColumn clamps 7 to the last column, 2. The column then gets 60 for "abcdef" plus 10, and the
// unused columns stay 0. The dialog width is 24 + 24 + 70, and the dialog is centred in 1024.
TEST(SimpleHelpDialog, ColumnsWithoutTextHaveNoWidth)
{
    SkinTestApp app;
    SimpleHelpDialog d(1, "Help");
    d.SetColumn(7);
    EXPECT_EQ(d.mColumn, 2);
    d.AddLine("abc");
    d.AddLine("abcdef");
    d.Fit(true);
    EXPECT_EQ(d.mColumnWidths[0], 0);
    EXPECT_EQ(d.mColumnWidths[1], 0);
    EXPECT_EQ(d.mColumnWidths[2], 60 + 10);
    EXPECT_EQ(d.mWidth, 24 + 24 + 70);
    EXPECT_EQ(d.mX, (1024 - d.mWidth) / 2);
    EXPECT_TRUE(d.mYesButton->mLabel.EqualsCString("Ok"));
}
