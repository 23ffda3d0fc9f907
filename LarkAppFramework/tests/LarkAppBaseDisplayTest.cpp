/*
 * Exercises how the application makes and remakes its display on a TestPlatform. The platform's
 * MakeDisplay answers come from a scripted list of result codes, and its calls are recorded in a
 * trace. DisplayApp fixes the logical size at 1024 x 768, sets the reported screen size and counts
 * trace entries. The tests judge each behaviour by those counts together with the application's
 * mode flags. The cases cover fallbacks between window, full screen and software drawing, fatal
 * failures that exit with status 1, the published scale factors and mouse mapping, window sizing
 * against the screen, mode and 3D switches, lost-display remakes and user resizes.
 */
#include "app/LarkAppBase.h"

#include "app/ScreenMetrics.h"
#include "graphics/NativeDisplay.h"
#include "platform/Platform.h"
#include "tests/support/TestPlatform.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// An application on a TestPlatform, at the game's 1024 x 768.
class DisplayApp : public LarkAppBase
{
public:
    // As in the dialog tests, the factory makes mPlatform a TestPlatform, which Platform() relies
    // on when it casts.
    DisplayApp() : LarkAppBase([](LarkAppBase* app) { return new TestPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
    }

    TestPlatform& Platform() { return *static_cast<TestPlatform*>(mPlatform); }

    // The size of the screen the platform reports, pixels.
    void SetScreenSize(int width, int height)
    {
        Platform().mScreenWidth = width;
        Platform().mScreenHeight = height;
    }

    // Counts exact matches in the platform trace, so "MakeDisplay(true)" counts only the calls
    // made with that argument.
    int CountEntries(const std::string& entry)
    {
        std::vector<std::string> entries = Platform().GetTrace()->Entries();
        return int(std::count(entries.begin(), entries.end(), entry));
    }

    bool HasEntry(const std::string& entry) { return CountEntries(entry) > 0; }
};

// One MakeWindow scenario: the starting mode flags, the scripted results, and the makes and flags
// expected once the window stands.
struct WindowCase
{
    const char* mName;
    bool mWindowed;
    bool m3D;
    bool mFullScreenFailedBefore;
    std::vector<int> mResults; // what the platform's MakeDisplay answers, in turn
    int mMakes;                // MakeDisplay calls expected
    bool mWindowedAfter;
    bool mWindowedFailed;
    bool mFullScreenFailed;
    bool m3DAfter;
};
}

TEST(LarkAppBaseDisplay, MakeWindowFallsBackAsTheResultCodeSays)
{
    // clang-format off
    const WindowCase cases[] = {
        {"made at once", true, false, false, {0}, 1, true, false, false, false},
        {"colour depth in a window goes full screen", true, false, false, {6, 0}, 2, false, true, false, false},
        {"exclusive mode refused goes windowed", false, false, false, {4, 0}, 2, true, false, true, false},
        {"mode change refused goes windowed", false, false, false, {5, 0}, 2, true, false, true, false},
        {"3D device failure draws in software", true, true, false, {7, 0}, 2, true, false, false, false},
        {"any failure with 3D on draws in software", true, true, false, {3, 0}, 2, true, false, false, false},
        {"colour depth, then full screen refused", true, false, false, {6, 4, 0}, 3, true, true, true, false},
        {"full screen refused in 3D, then the 3D device", false, true, false, {5, 7, 0}, 3, true, false, true, false},
    };
    // clang-format on
    for (const WindowCase& c : cases)
    {
        DisplayApp app;
        app.mWindowed = c.mWindowed;
        app.mDefault3D = c.m3D;
        app.mFullScreenFailed = c.mFullScreenFailedBefore;
        // MakeDisplay takes these results one per call, in order.
        app.Platform().mDisplayResults.assign(c.mResults.begin(), c.mResults.end());
        // From the case names, 6 is the colour-depth result that moves a window to full screen, 4
        // and 5 refuse full screen and move back to a window, and 7, or any failure with 3D on,
        // drops to software drawing; each fallback adds one MakeDisplay(true).
        app.MakeWindow();
        EXPECT_EQ(app.CountEntries("MakeDisplay(true)"), c.mMakes) << c.mName;
        EXPECT_EQ(app.mWindowed, c.mWindowedAfter) << c.mName;
        EXPECT_EQ(app.mWindowedAtCreation, c.mWindowedAfter) << c.mName;
        EXPECT_EQ(app.mWindowedFailed, c.mWindowedFailed) << c.mName;
        EXPECT_EQ(app.mFullScreenFailed, c.mFullScreenFailed) << c.mName;
        EXPECT_EQ(app.Is3DAccelerated(), c.m3DAfter) << c.mName;
        // Expected to be set just when 3D was asked for and the window ended without it.
        EXPECT_EQ(app.mDisplay3DChanged, c.m3D && !c.m3DAfter) << c.mName;
        // However many makes a case needs, the window is reported created once.
        EXPECT_EQ(app.CountEntries("WindowCreated"), 1) << c.mName;
        // A fallback to another screen mode reports it once the window stands.
        EXPECT_EQ(app.CountEntries("ScreenModeSwitched"), c.mWindowedFailed || c.mFullScreenFailed ? 1 : 0)
            << c.mName;
        // None of these fallbacks shows a box.
        EXPECT_TRUE(app.Platform().mBoxes.empty()) << c.mName;
    }
}

TEST(LarkAppBaseDisplay, ScaleFailureDropsThePreferredSizeOnce)
{
    DisplayApp app;
    app.mPreferredWidth = 1600;
    app.mPreferredHeight = 1200;
    app.mWindowedWidth = 1600;
    app.mWindowedHeight = 1200;
    // 8 is the scale failure of the fatal cases below; the first one is answered by dropping the
    // preferred size and making again.
    app.Platform().mDisplayResults = {8, 0};
    app.MakeWindow();
    EXPECT_EQ(app.CountEntries("MakeDisplay(true)"), 2);
    // The preferred size is cleared and the window size falls back to the 1024 x 768 mode, while
    // mUsePreferredSize stays on.
    EXPECT_EQ(app.mPreferredWidth, 0);
    EXPECT_EQ(app.mPreferredHeight, 0);
    EXPECT_EQ(app.mWindowedWidth, 1024);
    EXPECT_EQ(app.mWindowedHeight, 768);
    EXPECT_TRUE(app.mUsePreferredSize);
}

namespace
{
// A MakeWindow scenario that has to end the process; mMessage is matched as a regular expression,
// hence the escaped dots.
struct FatalCase
{
    const char* mName;
    bool mWindowed;
    bool m3D;
    bool mFullScreenFailedBefore;
    std::vector<int> mResults;
    const char* mMessage; // a pattern of the box written to stderr
};

[[noreturn]] void RunFatalCase(const FatalCase& c)
{
    DisplayApp app;
    app.mWindowed = c.mWindowed;
    app.mDefault3D = c.m3D;
    app.mFullScreenFailed = c.mFullScreenFailedBefore;
    app.mPreferredWidth = 1600;
    app.mPreferredHeight = 1200;
    app.Platform().mEchoBoxes = true;
    // The platform's error text, which the surface-failure case expects to see after the result
    // name.
    app.Platform().mDisplayError = "no surface today";
    app.Platform().mDisplayResults.assign(c.mResults.begin(), c.mResults.end());
    app.MakeWindow();
    // Exits with 0 if MakeWindow returns, so a non-fatal path fails the ExitedWithCode(1) check.
    std::exit(0); // not reached when the failure is fatal
}
}

TEST(LarkAppBaseDisplay, FailuresWithoutAFallbackExitWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // clang-format off
    const FatalCase cases[] = {
        {"colour depth after full screen failed", true, false, true, {6},
         "FATAL ERROR: Please set your desktop color depth to 16 bit\\."},
        {"colour depth again after both fallbacks", true, false, false, {6, 4, 6},
         "FATAL ERROR: Please set your desktop color depth to 16 bit\\."},
        {"software display without a surface", true, false, false, {3},
         "FATAL ERROR: Failed to initialize DirectDraw: RESULT_SURFACE_FAIL no surface today"},
        {"second scale failure", true, false, false, {8, 8},
         "Failed to initialize DirectDraw: RESULT_DISPLAY_SCALE_FAIL"},
        {"3D device failure with 3D already off", true, false, false, {7}, "DirectDraw: RESULT_UNKNOWN"},
        {"3D device failure, then software fails too", true, true, false, {7, 1}, "DirectDraw: RESULT_FAIL"},
        {"full screen refused twice", false, false, false, {4, 6}, "color depth"},
    };
    // clang-format on
    for (const FatalCase& c : cases)
        EXPECT_EXIT(RunFatalCase(c), testing::ExitedWithCode(1), c.mMessage) << c.mName;
}

TEST(LarkAppBaseDisplay, ScaleFactorsAndMouseMappingFollowTheRealSize)
{
    DisplayApp app;
    // A first make at the logical size gives a real size of 1024 x 768 and all four scale factors
    // equal to 1.
    ASSERT_EQ(app.MakeDisplay(true), RESULT_OK);
    EXPECT_EQ(gRealScreenWidth, 1024);
    EXPECT_EQ(gRealScreenHeight, 768);
    for (float scale : {gScaleX, gScaleY, gInvScaleX, gInvScaleY})
        EXPECT_FLOAT_EQ(scale, 1.0f);

    app.mRenderWidth = 2048;
    app.mRenderHeight = 1152;
    // The image is presented at 1280 x 960, 100 pixels in from the left.
    app.mDisplay->mPresentRect = Rect(100, 0, 1280, 960);
    ASSERT_EQ(app.MakeDisplay(false), RESULT_OK);
    EXPECT_EQ(gRealScreenWidth, 2048);
    // 2048 / 1024 = 2 and 1152 / 768 = 1.5; the inverse factors are 0.5 and 2/3.
    EXPECT_FLOAT_EQ(gScaleX, 2.0f);
    EXPECT_FLOAT_EQ(gScaleY, 1.5f);
    EXPECT_FLOAT_EQ(gInvScaleX, 0.5f);
    EXPECT_NEAR(gInvScaleY, 2.0f / 3.0f, 1e-6f);
    int32_t x = 740;
    int32_t y = 480;
    // 740 is 640 pixels into the 1280-wide present rect, half way across, so 512 of 1024; 480 is
    // half of 960, so 384 of 768.
    app.mWidgetManager->MouseToLogical(x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);

    // A failed make leaves the published metrics' scale alone.
    app.Platform().mDisplayResults = {1};
    app.mRenderWidth = 0;
    // The make answers 1, a failure, and gScaleX keeps the 2.0 from the last good make even though
    // mRenderWidth changed.
    EXPECT_EQ(app.MakeDisplay(false), 1);
    EXPECT_FLOAT_EQ(gScaleX, 2.0f);
    app.mRenderHeight = 0;
    // With both render sizes at zero, the make succeeds again.
    ASSERT_EQ(app.MakeDisplay(false), RESULT_OK);
}

TEST(LarkAppBaseDisplay, AdjustWindowScaleGrowsTheWindowToTheScreen)
{
    struct Case
    {
        const char* mName;
        int mScreenW, mScreenH;
        float mFactor;
        bool mResizable;
        int32_t mWindowW, mWindowH; // 0: the real size
        int32_t mExpectW, mExpectH;
    };
    // 0.6 of a 1440 height is 864, with 1152 wide at the 4:3 of 1024 x 768; on the portrait
    // screen, 0.8 of the 1080 width is 864, with 648 high. The size only grows: 0.6 of 1080 and
    // 0.5 of 720 both fall below 768, so those windows keep 1024 x 768.
    const Case cases[] = {
        {"wide screen, window below the factor", 2560, 1440, 0.6f, true, 1024, 768, 1152, 864},
        {"window already at least the factor", 1920, 1080, 0.6f, true, 1024, 768, 1024, 768},
        {"real size when no window size", 2560, 1440, 0.6f, true, 0, 0, 1152, 864},
        {"portrait screen scales by width", 1080, 1920, 0.8f, true, 640, 480, 864, 648},
        {"not resizable", 2560, 1440, 0.6f, false, 1024, 768, 1024, 768},
        {"no factor", 2560, 1440, 0.0f, true, 1024, 768, 1024, 768},
        {"never shrinks", 1280, 720, 0.5f, true, 1024, 768, 1024, 768},
    };
    for (const Case& c : cases)
    {
        DisplayApp app;
        app.SetScreenSize(c.mScreenW, c.mScreenH);
        app.mWindowScaleFactor = c.mFactor;
        app.mResizable = c.mResizable;
        app.mWindowedWidth = c.mWindowW;
        app.mWindowedHeight = c.mWindowH;
        app.AdjustWindowScale();
        // A windowed size of zero means the real size, so the check reads that instead.
        int32_t w = app.mWindowedWidth > 0 ? app.mWindowedWidth : app.GetRealWidth();
        int32_t h = app.mWindowedHeight > 0 ? app.mWindowedHeight : app.GetRealHeight();
        EXPECT_EQ(w, c.mExpectW) << c.mName;
        EXPECT_EQ(h, c.mExpectH) << c.mName;
    }
}

TEST(LarkAppBaseDisplay, FitWindowToScreenKeepsThePreferredSizeInsideTheScreen)
{
    struct Case
    {
        const char* mName;
        int mScreenW, mScreenH;
        int32_t mPreferredW, mPreferredH;
        bool mKeepAspect;
        bool mSetLogical;
        int32_t mExpectW, mExpectH; // the preferred and windowed size after
    };
    // With the aspect kept, 1000 high gives 1333 wide (4:3, rounded down), 1200 high is cut to the
    // 1080 screen and becomes 1440 wide, and 1400 wide is cut to the 1280 screen and becomes 960
    // high; without the aspect, each side is clamped to the screen on its own.
    const Case cases[] = {
        {"fits", 1920, 1080, 1280, 960, false, false, 1280, 960},
        {"width follows the height, keeping the aspect", 1920, 1080, 2400, 1000, true, false, 1333, 1000},
        {"taller than the screen, keeping the aspect", 1920, 1080, 1400, 1200, true, false, 1440, 1080},
        {"wider than the screen, keeping the aspect", 1280, 1080, 1400, 1050, true, false, 1280, 960},
        {"too big without the aspect", 1920, 1080, 2000, 1200, false, false, 1920, 1080},
        {"logical size follows", 1920, 1080, 1280, 800, false, true, 1280, 800},
    };
    for (const Case& c : cases)
    {
        DisplayApp app;
        app.SetScreenSize(c.mScreenW, c.mScreenH);
        app.mPreferredWidth = c.mPreferredW;
        app.mPreferredHeight = c.mPreferredH;
        app.mKeepAspect = c.mKeepAspect;
        app.mSetLogicalFromWindow = c.mSetLogical;
        app.FitWindowToScreen();
        EXPECT_EQ(app.mPreferredWidth, c.mExpectW) << c.mName;
        EXPECT_EQ(app.mPreferredHeight, c.mExpectH) << c.mName;
        EXPECT_EQ(app.mWindowedWidth, c.mExpectW) << c.mName;
        EXPECT_EQ(app.mWindowedHeight, c.mExpectH) << c.mName;
        // The logical width changes only when mSetLogicalFromWindow is set.
        EXPECT_EQ(app.mWidth, c.mSetLogical ? c.mExpectW : 1024) << c.mName;
    }
}

TEST(LarkAppBaseDisplay, PreferredSizeBelowTheModeIsDiscardedAndTheWindowScaled)
{
    DisplayApp app;
    app.SetScreenSize(2560, 1440);
    app.mResizable = true;
    app.mWindowScaleFactor = 0.6f;
    app.mPreferredWidth = 800;
    app.mPreferredHeight = 600;
    // 800 x 600 is below the 1024 x 768 mode, so it is dropped and the window is scaled as
    // AdjustWindowScale does: 0.6 of 1440 is 864 high, which gives 1152 wide.
    app.FitWindowToScreen();
    EXPECT_EQ(app.mPreferredWidth, 0);
    EXPECT_EQ(app.mPreferredHeight, 0);
    EXPECT_EQ(app.mWindowedWidth, 1152);
    EXPECT_EQ(app.mWindowedHeight, 864);
}

TEST(LarkAppBaseDisplay, ScreenModeSwitchesKeepTheFailedModeAndThe3DSetting)
{
    DisplayApp app;
    app.mDefault3D = true;
    app.MakeWindow();
    ASSERT_TRUE(app.Is3DAccelerated());

    app.SwitchScreenMode(false);
    EXPECT_FALSE(app.mWindowed);
    EXPECT_TRUE(app.Is3DAccelerated()) << "a mode switch keeps accelerated drawing";
    // One make for the window and one for the switch to full screen.
    EXPECT_EQ(app.CountEntries("MakeDisplay(true)"), 2);

    // Full screen refused: back to a window, and full screen is not tried again.
    app.Platform().mDisplayResults = {5};
    // ResetScreenMode re-applies full screen; the scripted 5 refuses it, and one more make in a
    // window follows, four in all.
    app.ResetScreenMode();
    EXPECT_TRUE(app.mWindowed);
    EXPECT_TRUE(app.mFullScreenFailed);
    // With full screen marked failed, asking for it again stays windowed and makes nothing.
    app.SwitchScreenMode(false);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_EQ(app.CountEntries("MakeDisplay(true)"), 4);

    // The same mode only switches 3D, on the display in place.
    app.SwitchScreenModeEx(true, false, false);
    EXPECT_FALSE(app.Is3DAccelerated());
    EXPECT_TRUE(app.mDisplay3DChanged);
    EXPECT_EQ(app.CountEntries("MakeDisplay(true)"), 4);
    // The in-place remake shows as MakeDisplay(false), while the mode makes stay at four.
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 1);
}

TEST(LarkAppBaseDisplay, SwitchesAfterInitReportTheActivityState)
{
    DisplayApp app;
    app.MakeWindow();
    // The switches below run as after initialization; the trace is cleared so only their calls are
    // compared.
    app.mInitialized = true;
    app.Platform().GetTrace()->Clear();
    app.SwitchScreenMode(false);
    std::vector<std::string> expected = {"MakeDisplay(true)", "WindowCreated", "SetActivityState(1)",
                                         "ScreenModeChanged", "ScreenModeSwitched"};
    EXPECT_EQ(app.Platform().GetTrace()->Entries(), expected);

    // With a URL open pending, the switch reports state 4 instead of 1 and leaves out
    // ScreenModeChanged.
    app.mUrlOpenPending = true;
    app.Platform().GetTrace()->Clear();
    app.SwitchScreenMode(true);
    expected = {"MakeDisplay(true)", "WindowCreated", "SetActivityState(4)", "ScreenModeSwitched"};
    EXPECT_EQ(app.Platform().GetTrace()->Entries(), expected);
}

TEST(LarkAppBaseDisplay, Set3DAccelerationRemakesAndFallsBackToSoftware)
{
    DisplayApp app;
    app.MakeWindow();
    ASSERT_FALSE(app.Is3DAccelerated());

    // Turning 3D on remakes the display in place once.
    app.Set3DAcceleration(true, true);
    EXPECT_TRUE(app.Is3DAccelerated());
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 1);

    app.Set3DAcceleration(true, true); // no change, no make
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 1);

    app.Set3DAcceleration(false, false);
    app.Platform().mDisplayResults = {7};
    // The scripted 7 fails the 3D device, so drawing stays in software; with the earlier on and
    // off, that makes three in-place remakes.
    app.Set3DAcceleration(true, true);
    EXPECT_FALSE(app.Is3DAccelerated()) << "the 3D device failed: software drawing";
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 3);

    // A platform that prefers it re-applies the whole screen mode.
    app.Platform().mPrefersScreenModeReset = true;
    // With mPrefersScreenModeReset set, the change goes through a full mode make,
    // MakeDisplay(true), instead of an in-place one.
    app.Set3DAcceleration(true, true);
    EXPECT_TRUE(app.Is3DAccelerated());
    EXPECT_EQ(app.CountEntries("MakeDisplay(true)"), 2);
}

TEST(LarkAppBaseDisplay, LostDisplayIsRemadeWithTheFocusOrOncePerSecond)
{
    DisplayApp app;
    app.MakeWindow();
    // From here every present fails, which marks the display lost.
    app.Platform().mRedrawResult = false;

    app.mHasFocus = true;
    // With the focus, each failed present remakes in place, and the screen image pointer is
    // cleared.
    app.RedrawScreen(0);
    app.RedrawScreen(0);
    EXPECT_TRUE(app.mDisplayLost);
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 2) << "with the focus, at every failed present";
    EXPECT_EQ(app.mWidgetManager->mScreenImage, nullptr);

    app.mHasFocus = false;
    // 500 ms after the last remake is too soon; after 501 more, 1001 ms have passed and the remake
    // runs.
    app.Platform().Advance(500);
    app.RedrawScreen(0);
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 2) << "without the focus, not within a second";
    app.Platform().Advance(501);
    app.RedrawScreen(0);
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 3);

    // After 2000 each of these three redraws would be due, yet none of them remakes.
    app.Platform().Advance(2000);
    app.Platform().mSystemBusy = true;
    app.RedrawScreen(0);
    app.Platform().mSystemBusy = false;
    app.mMinimized = true;
    app.RedrawScreen(0);
    app.mMinimized = false;
    app.mWindowedAtCreation = false;
    app.RedrawScreen(0);
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 3) << "busy, minimized, or made full screen";

    app.Platform().mRedrawResult = true;
    app.RedrawScreen(0);
    EXPECT_FALSE(app.mDisplayLost);
    // A good present clears the lost flag and resets the time of the last remake to 0.
    EXPECT_EQ(app.mLastDisplayRemake, 0u);
}

TEST(LarkAppBaseDisplay, LostDisplayRemakeHandlesColourDepthAnd3D)
{
    DisplayApp app;
    app.mDefault3D = true;
    app.MakeWindow();
    app.mHasFocus = true;
    app.Platform().mRedrawResult = false;

    // A remake answering 7 drops 3D, as MakeWindow does.
    app.Platform().mDisplayResults = {7};
    app.RedrawScreen(0);
    EXPECT_FALSE(app.Is3DAccelerated());

    // A remake answering 6 in a window goes full screen and marks the window mode as failed.
    app.Platform().mDisplayResults = {6};
    app.RedrawScreen(0);
    EXPECT_FALSE(app.mWindowed);
    EXPECT_TRUE(app.mWindowedFailed);
}

TEST(LarkAppBaseDisplay, UserResizeRemakesTheDisplayAndStoresTheSize)
{
    DisplayApp app;
    app.MakeWindow();
    // The window is not resizable yet, so the new size is ignored.
    app.ApplyWindowSize(1280, 960, false);
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 0) << "only a resizable window";

    app.mResizable = true;
    app.ApplyWindowSize(1280, 960, false);
    EXPECT_EQ(app.mWindowedWidth, 1280);
    EXPECT_EQ(app.mPreferredWidth, 1280);
    EXPECT_EQ(app.mPreferredHeight, 960);
    EXPECT_EQ(app.mWidth, 1024) << "the logical size stays";
    // The same size again makes nothing.
    app.ApplyWindowSize(1280, 960, false);
    EXPECT_EQ(app.CountEntries("MakeDisplay(false)"), 1) << "the same size again does nothing";

    // 300 x 200 is raised to the 1024 x 768 size of the current mode.
    app.ApplyWindowSize(300, 200, false);
    EXPECT_EQ(app.mWindowedWidth, 1024) << "never below the current mode's size";
    EXPECT_EQ(app.mWindowedHeight, 768);

    // A failed make drops the window size and re-applies the mode.
    app.Platform().mDisplayResults = {1};
    // The scripted 1 fails the in-place make: the window size is cleared, the preferred size is
    // set back to the mode's 1024, and the mode is re-applied with MakeDisplay(true).
    app.ApplyWindowSize(1600, 1200, false);
    EXPECT_EQ(app.mWindowedWidth, 0);
    EXPECT_EQ(app.mPreferredWidth, 1024);
    EXPECT_EQ(app.CountEntries("MakeDisplay(true)"), 2);
}

TEST(LarkAppBaseDisplay, MaximizingGoesFullScreenWhenAllowed)
{
    for (bool allowed : {true, false})
    {
        DisplayApp app;
        app.MakeWindow();
        app.mAllowMaximizeFullScreen = allowed;
        // Maximizing leaves the window only when mAllowMaximizeFullScreen is set.
        app.WindowMaximized();
        EXPECT_EQ(app.mWindowed, !allowed);
    }
}
