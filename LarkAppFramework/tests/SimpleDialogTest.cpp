/*
 * Tests SimpleDialog on a SkinTestApp, whose skin sets the button labels and metrics: which
 * buttons each mode makes, where a third button goes, the slide, zoom and fade animations, screen
 * dimming and the modal loop. Dialogs handed to the app with AddDialog are freed through
 * app.mSafeDeleted and ProcessDeferredDeletions, never by the test itself. Dialogs on the stack
 * are never added, or are taken out again before they go out of scope. Each test builds its
 * SkinTestApp first, because the dialogs read the global skin when they are made.
 */
#include "widgets/SimpleDialog.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lark;

// Modes 1 and 2 take the skin's Yes/No and Ok/Cancel pairs. Mode 3 makes one button labelled with
// the footer text ("Go on"). Mode 0 makes no buttons.
TEST(SimpleDialog, ButtonModesTakeTheSkinsButtons)
{
    SkinTestApp app;
    struct Case
    {
        int mode;
        const char* first;
        const char* second;
    };
    const Case cases[] = {{1, "Yes", "No"}, {2, "Ok", "Cancel"}, {3, "Go on", nullptr}, {0, nullptr, nullptr}};
    for (const Case& c : cases)
    {
        SimpleDialog d(4, false, "H", "L", "Go on", c.mode);
        ASSERT_EQ(d.mYesButton != nullptr, c.first != nullptr);
        ASSERT_EQ(d.mNoButton != nullptr, c.second != nullptr);
        // The skin's button height, insets and spacing hold in every mode, even in mode 0, which
        // has no buttons.
        EXPECT_EQ(d.mButtonHeight, 24);
        EXPECT_EQ(d.mContentInsets.mTop, 10);
        EXPECT_EQ(d.mContentInsets.mBottom, 24);
        EXPECT_EQ(d.mSpacing, 20);
        if (c.first == nullptr)
            continue;
        EXPECT_TRUE(d.mYesButton->mLabel.EqualsCString(c.first));
        EXPECT_EQ(d.mYesButton->mNormalRect, Rect(0, 0, 33, 24));
        if (c.second != nullptr)
        {
            EXPECT_TRUE(d.mNoButton->mLabel.EqualsCString(c.second));
        }
        // The second call is there to show that only the first AddThirdButton counts. In mode 3,
        // with a single button, neither call adds anything.
        d.AddThirdButton("Third", false);
        d.AddThirdButton("Again", false);
        if (c.second == nullptr)
        {
            EXPECT_EQ(d.mThirdButton, nullptr) << "one button: no third";
            continue;
        }
        ASSERT_NE(d.mThirdButton, nullptr);
        EXPECT_TRUE(d.mThirdButton->mLabel.EqualsCString("Third")) << "a second call changes nothing";
        // 1002 follows the Yes and No ids, 1000 and 1001.
        EXPECT_EQ(d.mThirdButton->mId, 1002);
    }
}

TEST(SimpleDialog, ThirdButtonSitsAboveTheRowOrSwapsWithIt)
{
    SkinTestApp app;
    for (bool swap : {false, true})
    {
        SimpleDialog d(4, false, "H", "L", "", 2);
        d.AddThirdButton("Third", swap);
        d.Resize(100, 100, 300, 200);
        // Bottom row: the dialog bottom (100 + 200 = 300), less the bottom inset 24 and the button
        // height 24, gives 252. The other row sits a 10 gap plus one button height above it: 252 -
        // 34 = 218.
        const int rowY = 100 + 200 - 24 - 24;
        EXPECT_EQ(d.mThirdButton->mX, d.mYesButton->mX);
        // The third button spans the whole Yes/No row, from Yes's left edge to No's right edge.
        EXPECT_EQ(d.mThirdButton->mWidth, d.mNoButton->mX + d.mNoButton->mWidth - d.mYesButton->mX);
        EXPECT_EQ(d.mThirdButton->mY, swap ? rowY : rowY - 10 - 24) << swap;
        EXPECT_EQ(d.mYesButton->mY, swap ? rowY - 10 - 24 : rowY) << swap;
        SimpleDialog plain(4, false, "H", "L", "", 2);
        // The extra row adds one button height (24) plus 16 to the preferred height.
        EXPECT_EQ(d.GetPreferredHeight(300), plain.GetPreferredHeight(300) + 24 + 16);
    }
}

// SlideInFromTop parks the dialog at -height and moves it down by mSlideStep on each Update,
// clamping at its place. Example {50, 100, 7}: the distance is 150, so it takes ceil(150 / 7) = 22
// updates, and the last one moves only 3.
TEST(SimpleDialog, SlideInStopsExactlyAtItsPlace)
{
    SkinTestApp app;
    struct Case
    {
        int y, height, step;
    };
    const Case cases[] = {{50, 100, 20}, {50, 100, 7}, {0, 33, 40}, {300, 90, 1}};
    for (const Case& c : cases)
    {
        SimpleDialog d(4, false, "H", "L", "", 0);
        d.Resize(10, c.y, 200, c.height);
        d.SlideInFromTop();
        EXPECT_EQ(d.mY, -c.height);
        d.mSlideStep = c.step;
        int updates = 0;
        int last = d.mY;
        // The 2000-update cap ends the loop if the slide never stops.
        while (d.IsSliding() && updates < 2000)
        {
            d.Update();
            EXPECT_GE(d.mY, last);
            EXPECT_LE(d.mY, c.y);
            last = d.mY;
            ++updates;
        }
        EXPECT_EQ(d.mY, c.y) << c.step;
        EXPECT_EQ(updates, int(std::ceil(double(c.y + c.height) / c.step))) << c.step;
        // Sliding in never queues the dialog for deletion.
        EXPECT_TRUE(app.mSafeDeleted.empty());
    }
}

// SetSlideSteps turns the distance to the target into a per-update step. It rounds up (101 / 10
// gives 11) and never goes below 1 (0 or 5 over 10 gives 1).
TEST(SimpleDialog, SlideStepsTable)
{
    SkinTestApp app;
    struct Case
    {
        int distance, updates, step;
    };
    const Case cases[] = {{0, 10, 1}, {100, 10, 10}, {101, 10, 11}, {5, 10, 1}, {300, 1, 300}};
    for (const Case& c : cases)
    {
        SimpleDialog d(4, false, "H", "L", "", 0);
        d.Resize(0, 400, 100, 100);
        // Marks the slide as vertical, so the distance is measured on Y: 400 - (400 - distance).
        d.mSlideVertical = true;
        d.mSlideTarget = 400 - c.distance;
        d.SetSlideSteps(c.updates);
        EXPECT_EQ(d.mSlideStep, c.step) << c.distance << "/" << c.updates;
    }
}

// SlideOutToSide drops the dialog from the app's table at once and stops mouse input to it and its
// buttons. Once it has reached x = 1024 and left its parent, it is queued exactly once for
// deferred deletion.
TEST(SimpleDialog, SlideOutRemovesAndDeletesOnce)
{
    SkinTestApp app;
    auto* d = new SimpleDialog(77, false, "H", "L", "", 2);
    d->Resize(100, 50, 200, 120);
    app.AddDialog(77, d);
    d->SlideOutToSide(1);
    EXPECT_EQ(app.GetDialog(77), nullptr) << "the application forgets it at once";
    EXPECT_FALSE(d->mMouseChildren);
    EXPECT_FALSE(d->mYesButton->mAcceptsMouse);
    // The loop ends as soon as the slide has taken the dialog out of its parent.
    for (int i = 0; i < 200 && d->mParent != nullptr; ++i)
        d->Update();
    EXPECT_EQ(d->mX, 1024);
    ASSERT_EQ(app.mSafeDeleted.size(), 1u);
    EXPECT_EQ(app.mSafeDeleted[0], d);
    app.ProcessDeferredDeletions();
}

// The zoom and the slide are both set to 15 updates, so both end on the same Update. The dialog
// must still be queued only once.
TEST(SimpleDialog, SlideAndZoomEndingTogetherDeleteOnce)
{
    SkinTestApp app;
    auto* d = new SimpleDialog(77, false, "H", "L", "", 0);
    d->Resize(0, 0, 200, 100);
    app.AddDialog(77, d);
    d->ZoomOut();
    d->SlideOutToTop();
    d->SetSlideSteps(15);
    for (int i = 0; i < 30; ++i)
        d->Update();
    EXPECT_EQ(app.mSafeDeleted.size(), 1u);
    app.ProcessDeferredDeletions();
}

// Zoom and fade both drive mZoomValue over 15 updates: (i + 1) / 15 going in, 1 - (i + 1) / 15
// going out. While they run, the dialog is drawn from a cached picture with its buttons hidden.
// The centre stays at half of the 200x100 size, (100, 50), in dialog coordinates.
TEST(SimpleDialog, ZoomAndFadeRunFifteenUpdates)
{
    SkinTestApp app;
    struct Case
    {
        bool fade;
        bool appear;
    };
    const Case cases[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    for (const Case& c : cases)
    {
        auto* d = new SimpleDialog(5, false, "H", "L", "", 3);
        d->Resize(100, 100, 200, 100);
        app.AddDialog(5, d);
        if (c.appear)
            c.fade ? d->FadeIn() : d->ZoomIn();
        else
            c.fade ? d->FadeOut() : d->ZoomOut();
        ASSERT_NE(d->mCachedImage, nullptr);
        EXPECT_FALSE(d->mYesButton->mVisible) << "the buttons are in the picture";
        std::vector<float> values;
        for (int i = 0; i < 14; ++i)
        {
            d->Update();
            values.push_back(d->mZoomValue);
        }
        for (int i = 0; i < 14; ++i)
        {
            const float expected = c.appear ? (i + 1) / 15.0f : 1.0f - (i + 1) / 15.0f;
            EXPECT_NEAR(values[i], expected, 1e-5) << i;
        }
        EXPECT_EQ(d->mZoomCenterX, 100.0f);
        EXPECT_EQ(d->mZoomCenterY, 50.0f);
        EXPECT_TRUE(app.mSafeDeleted.empty());
        // The 15th update ends the effect. Going in, the cache is freed and the children show
        // again. Going out, the dialog is removed and queued for deletion.
        d->Update();
        if (c.appear)
        {
            EXPECT_EQ(d->mZoomMode, 0);
            EXPECT_EQ(d->mCachedImage, nullptr);
            EXPECT_TRUE(d->mYesButton->mVisible);
            EXPECT_TRUE(d->mDrawChildren);
            // An effect that brings the dialog in leaves it in the app, so it is killed here to be
            // freed.
            app.KillDialog(5);
        }
        else
        {
            ASSERT_EQ(app.mSafeDeleted.size(), 1u);
            EXPECT_EQ(app.mSafeDeleted[0], d);
            EXPECT_EQ(d->mParent, nullptr);
        }
        app.ProcessDeferredDeletions();
        // Cleared so that the next case starts from an empty queue.
        app.mSafeDeleted.clear();
    }
}

// The origin (100, 100) equals the dialog's top-left corner, which is (0, 0) in dialog
// coordinates. After one update the centre has moved 1/15 of the way towards the middle (100, 50).
TEST(SimpleDialog, ZoomFromAnOriginGrowsTowardsTheMiddle)
{
    SkinTestApp app;
    SimpleDialog d(5, false, "H", "L", "", 0);
    d.Resize(100, 100, 200, 100);
    d.mZoomOriginX = 100;
    d.mZoomOriginY = 100;
    d.ZoomIn();
    d.Update();
    const float v = 1.0f / 15.0f;
    EXPECT_NEAR(d.mZoomCenterX, 100 * v, 1e-4);
    EXPECT_NEAR(d.mZoomCenterY, 50 * v, 1e-4);
    d.StopEffects();
}

// 0.003 * 255 is about 0.77, less than one alpha step, so nothing is drawn. At 1.0 the white
// outline corner and the black inside both appear.
TEST(SimpleDialog, FadeBelowOneAlphaDrawsNothing)
{
    SkinTestApp app;
    SimpleDialog d(5, false, "H", "L", "", 0);
    d.Resize(0, 0, 100, 100);
    d.FadeIn();
    MemoryImage target;
    target.Create(100, 100);
    struct Case
    {
        float value;
        bool drawn;
    };
    for (const Case& c : {Case{0.003f, false}, Case{1.0f, true}})
    {
        Graphics clear(&target);
        clear.ClearRect(0, 0, 100, 100);
        d.mZoomValue = c.value;
        Graphics g(&target);
        d.Draw(&g);
        // The outline's white corner, through the colourised blend (which
        // may round a channel down by a step or two).
        const uint32_t corner = target.GetBits()[0];
        EXPECT_EQ(corner != 0, c.drawn) << c.value;
        if (c.drawn)
        {
            EXPECT_GE(corner & 0xFF, 0xF0u);
        }
        EXPECT_EQ(target.GetBits()[50 * 100 + 50], c.drawn ? 0xFF000000u : 0u) << "the black inside";
    }
    d.StopEffects();
}

// A non-zero mDimColor covers the whole 1024x768 window, far beyond the dialog's 500..600 square.
// Both checked corners lie outside the dialog. With a dim colour of 0, the green background stays.
TEST(SimpleDialog, DimmingFillsTheWholeWindow)
{
    SkinTestApp app;
    for (uint32_t dim : {0xFF000000u, 0u})
    {
        SimpleDialog d(5, false, "H", "L", "", 0);
        d.Resize(500, 500, 100, 100);
        d.mDimColor = dim;
        app.mWidgetManager->AddWidget(&d);
        MemoryImage screen;
        screen.Create(1024, 768);
        Graphics g(&screen);
        g.SetColor(Color(0, 255, 0));
        g.FillRect(0, 0, 1024, 768);
        // Translated to the dialog's position, as the widget manager does when it draws.
        Graphics local(g);
        local.Translate(500, 500);
        ModalFlags flags;
        flags.mAboveModalFlags = flags.mBelowModalFlags = FlagDraw | FlagClip;
        d.DrawAll(flags, &local);
        EXPECT_EQ(screen.GetBits()[10 * 1024 + 10], dim != 0 ? 0xFF000000u : 0xFF00FF00u);
        EXPECT_EQ(screen.GetBits()[767 * 1024 + 1023], dim != 0 ? 0xFF000000u : 0xFF00FF00u);
        app.mWidgetManager->RemoveWidget(&d);
    }
}

// mOnStep runs inside the modal loop. Pressing 1000 ends the loop, and RunModal returns that id
// and removes the dialog. Mode 3 with an empty footer shows the skin's "Ok". The 300-wide dialog
// is centred at (1024 - 300) / 2 = 362, with y 50.
TEST(SimpleDialog, RunModalWithFooterModeShowsOneOk)
{
    SkinTestApp app;
    SimpleDialog* seen = nullptr;
    app.mOnStep = [&]() {
        if (seen != nullptr)
            return;
        seen = static_cast<SimpleDialog*>(app.GetDialog(0));
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->mYesButton->mLabel.EqualsCString("Ok"));
        EXPECT_EQ(seen->mNoButton, nullptr);
        EXPECT_EQ(seen->mWidth, 300);
        EXPECT_EQ(seen->mX, (1024 - 300) / 2);
        EXPECT_EQ(seen->mY, 50);
        seen->ButtonDepress(1000);
    };
    EXPECT_EQ(SimpleDialog::RunModal("Header", "Lines", 3, ""), 1000);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(app.GetDialog(0), nullptr);
}

// Without animation caching, ZoomIn keeps no picture and draws scaled straight away. At 7/15 the
// 200x100 dialog at (200, 100) scales about its middle (300, 150) to about 93x47, roughly x
// 253..347 and y 127..173. So the middle pixel is drawn, while (205, 105) and (395, 145) lie
// outside.
TEST(SimpleDialog, UncachedZoomScalesAboutTheMiddle)
{
    SkinTestApp app;
    NativeDisplay display;
    display.mIs3D = true; // the direct path is taken only with accelerated drawing
    app.mDisplay = &display;
    SimpleDialog d(5, false, "", "", "", 0);
    d.Resize(200, 100, 200, 100);
    app.mWidgetManager->AddWidget(&d);
    d.mCacheAnimations = false;
    d.ZoomIn();
    EXPECT_EQ(d.mCachedImage, nullptr);
    for (int i = 0; i < 7; ++i)
        d.Update(); // value 7/15, a little under half

    MemoryImage screen;
    screen.Create(1024, 768);
    Graphics g(&screen);
    g.Translate(200, 100);
    ModalFlags flags;
    flags.mAboveModalFlags = flags.mBelowModalFlags = FlagDraw | FlagClip;
    d.DrawAll(flags, &g);
    auto at = [&screen](int x, int y) { return screen.GetBits()[y * 1024 + x]; };
    EXPECT_EQ(at(300, 150) >> 24, 0xFFu) << "the middle is drawn";
    EXPECT_EQ(at(205, 105), 0u) << "the unscaled corner is not";
    EXPECT_EQ(at(395, 145), 0u);
    d.StopEffects();
    app.mWidgetManager->RemoveWidget(&d);
    app.mDisplay = nullptr;
}
