/*
 * Checks the answers the base Platform gives on its own: no display can be made, the screen is
 * 10000 by 10000 in both modes, every factory gives null and every text query gives an empty
 * string. It also checks that GetMouseDisplayPosition takes its value from the overridable
 * GetMousePosition, and that an application built on this platform exits with status 1 during
 * Init. Last, CheckDisplayState reports settling only in full screen, with a display present whose
 * window-flag test answers false.
 */
#include "platform/Platform.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"

#include "text/LarkString.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Lark;

TEST(Platform, NeutralDefaults)
{
    // Built with no application: none of the answers checked below needs one.
    Platform platform(nullptr);
    EXPECT_EQ(platform.MakeDisplay(true), RESULT_DD_CREATE_FAIL);
    // The size does not depend on the mode, so both values of the flag must give the same answer.
    for (bool windowed : {true, false})
    {
        int width = 0;
        int height = 0;
        platform.GetScreenSize(windowed, width, height);
        EXPECT_EQ(width, 10000);
        EXPECT_EQ(height, 10000);
    }
    EXPECT_TRUE(platform.Redraw(0));
    EXPECT_TRUE(platform.IsMouseInWindow(true));
    EXPECT_FALSE(platform.CheckFatalStop());
    EXPECT_FALSE(platform.DeferShutdown());
    EXPECT_FALSE(platform.SetCustomCursor(nullptr));
    EXPECT_FALSE(platform.CheckDisplayState());
    EXPECT_EQ(platform.MsgBox("text", "title", Platform::MSGBOX_OK, 1), 0);
    EXPECT_EQ(platform.CreateSoundManager(), nullptr);
    EXPECT_EQ(platform.CreateMusicInterface(), nullptr);
    EXPECT_EQ(platform.CreateImage(), nullptr);
    EXPECT_EQ(platform.CreateSysFont("Tahoma", 8, false, false, false), nullptr);
    EXPECT_EQ(platform.CreateThread(nullptr, nullptr), nullptr);
    EXPECT_EQ(platform.GetCurrentThreadId(), 0u);
    EXPECT_TRUE(platform.GetClipboard().IsEmpty());
    EXPECT_EQ(platform.GetAppFolder(), "");
    EXPECT_EQ(platform.GetProductVersion("/any"), "");
    EXPECT_EQ(platform.GetCommandLine(), "");
    EXPECT_EQ(platform.GetMemoryInUse(), 0);
    EXPECT_TRUE(platform.ReservedD());
    EXPECT_TRUE(platform.ReservedE());
    EXPECT_FALSE(platform.ReservedF());
    EXPECT_FALSE(platform.HasSocialLogin());
    EXPECT_EQ(platform.GetMousePosition(), Point(0, 0));
}

TEST(Platform, MouseDisplayPositionFollowsMousePosition)
{
    struct MovedPlatform : Platform
    {
        MovedPlatform() : Platform(nullptr) {}
        // A point with a negative coordinate shows that the value is passed on unchanged, not
        // clamped or offset.
        Point GetMousePosition() override { return Point(12, -4); }
    };
    MovedPlatform platform;
    EXPECT_EQ(platform.GetMouseDisplayPosition(), Point(12, -4));
}

TEST(Platform, ApplicationOnANeutralPlatformStopsAtMakeDisplay)
{
    // The threadsafe style re-runs the test binary for the death test, so the child that calls
    // exit does not inherit the parent's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The default platform answers every call until it is asked for a
    // display, which it cannot make: a fatal error, status 1.
    EXPECT_EXIT(
        {
            LarkAppBase app([](LarkAppBase* a) { return new Platform(a); });
            app.Init();
        },
        testing::ExitedWithCode(1), "");
}

TEST(Platform, DisplayStateWaitsOnlyForAFullScreenWindow)
{
    // A display whose window-flag test answers what the case says.
    struct FlaggedDisplay : NativeDisplay
    {
        bool mFlags = false;
        bool CheckWindowFlags() override { return mFlags; }
    };
    struct Case
    {
        bool mWindowed;
        bool mHasDisplay;
        bool mWindowFlags;
        bool mSettling;
    };
    // Only the fourth case settles: full screen, a display present, and a window-flag test that
    // answers false.
    const Case cases[] = {
        {true, true, false, false},  // windowed: never
        {true, true, true, false},
        {false, false, false, false}, // no display yet
        {false, true, false, true},  // full screen: the negated flag test
        {false, true, true, false},
    };
    // The factory gives the app a plain Platform, whose CheckDisplayState reads the app's
    // mWindowed and mDisplay as set in the loop.
    LarkAppBase app([](LarkAppBase* a) { return new Platform(a); });
    FlaggedDisplay display;
    for (const Case& c : cases)
    {
        app.mWindowed = c.mWindowed;
        app.mDisplay = c.mHasDisplay ? &display : nullptr;
        display.mFlags = c.mWindowFlags;
        // On failure the three inputs are streamed as 0/1 digits to name the case.
        EXPECT_EQ(app.mPlatform->CheckDisplayState(), c.mSettling)
            << c.mWindowed << c.mHasDisplay << c.mWindowFlags;
    }
    // The display is a stack object, so the pointer is cleared before the display and the app go
    // out of scope, leaving the app with no address of it.
    app.mDisplay = nullptr; // the test's own
}
