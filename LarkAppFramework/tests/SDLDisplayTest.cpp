// The SDL display's rules without a window.
#include "platform/SDLDisplay.h"

#include "app/LarkAppBase.h"
#include "graphics/x3d/X3DInterface.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

using namespace Lark;

namespace
{

// One row of the present-rectangle table: the display size, whether desktop full screen and
// stretching are on, and the rectangle ComputePresentRect must return for a 1024 x 768 picture.
struct PresentCase
{
    const char* mName;
    int32_t mDisplayWidth;
    int32_t mDisplayHeight;
    bool mDesktopFullScreen;
    bool mStretch;
    Rect mExpected;
};

// Pillar-boxing keeps 4:3 by scaling to the display height. For 1920 x 1080 the picture is 1024 x
// 1080 / 768 = 1440 wide, centred at (1920 - 1440) / 2 = 240. For 1680 x 1050 it is 1400 wide at
// 140. Windowed, stretched and narrower-than-4:3 rows expect the whole display.
TEST(SDLDisplay, PresentRectTable)
{
    // The real (logical) size is 1024 x 768 throughout.
    const PresentCase cases[] = {
        {"wide desktop, no stretching: pillar-boxed", 1920, 1080, true, false, Rect(240, 0, 1440, 1080)},
        {"wide desktop, stretched", 1920, 1080, true, true, Rect(0, 0, 1920, 1080)},
        {"a desktop narrower than 4:3 is filled whole", 1280, 1024, true, false, Rect(0, 0, 1280, 1024)},
        {"exactly 4:3", 1600, 1200, true, false, Rect(0, 0, 1600, 1200)},
        {"16:10", 1680, 1050, true, false, Rect(140, 0, 1400, 1050)},
        {"windowed: the whole window", 1920, 1080, false, false, Rect(0, 0, 1920, 1080)},
        {"windowed at the real size", 1024, 768, false, false, Rect(0, 0, 1024, 768)},
    };
    // Each row's name is streamed into its failure, so a failing row identifies itself.
    for (const PresentCase& c : cases)
        EXPECT_EQ(SDLDisplay::ComputePresentRect(c.mDisplayWidth, c.mDisplayHeight, 1024, 768, c.mDesktopFullScreen,
                                                 c.mStretch),
                  c.mExpected)
            << c.mName;
}

struct KeepCase
{
    const char* mName;
    Point mPosition;
    int32_t mWidth;
    int32_t mHeight;
    Point mExpected;
};

TEST(SDLDisplay, WindowIsKeptInsideTheWorkArea)
{
    const Rect area(0, 30, 1920, 1050); // below a panel 30 pixels high
    // The expected points keep a 4-pixel margin. Left is 0 + 4. Top is 30 + 4 = 34. The furthest
    // right is 1920 - 4 - 1024 = 892. The furthest down is 30 + 1050 - 4 - 768 = 308. A window
    // larger than the area is pinned at the left and top margins, (4, 34).
    const KeepCase cases[] = {
        {"well inside stays", Point(100, 100), 1024, 768, Point(100, 100)},
        {"at the very left edge: 4 pixels in", Point(0, 100), 1024, 768, Point(4, 100)},
        {"under the panel", Point(100, 0), 1024, 768, Point(100, 34)},
        {"past the right edge", Point(1500, 100), 1024, 768, Point(892, 100)},
        {"past the bottom edge", Point(100, 900), 1024, 768, Point(100, 1076 - 768)},
        {"too large: left and top win", Point(50, 50), 2000, 1200, Point(4, 34)},
    };
    for (const KeepCase& c : cases)
        EXPECT_EQ(SDLDisplay::KeepInside(c.mPosition, c.mWidth, c.mHeight, area), c.mExpected) << c.mName;
}

TEST(SDLDisplay, WithoutAWindow)
{
    // The application gets a TestPlatform, and the display is constructed but never initialised,
    // so each check sees the display before it has a window.
    LarkAppBase app([](LarkAppBase* a) { return new TestPlatform(a); });
    SDLDisplay display(&app);
    EXPECT_TRUE(display.Is3DAllowed());
    EXPECT_TRUE(display.Is3DSupported());
    EXPECT_TRUE(display.Is3DRecommended());
    EXPECT_NE(display.m3DInterface, nullptr);
    EXPECT_EQ(display.m3DInterface->mName, "GL");
    EXPECT_EQ(display.GetScreenImage(), nullptr);
    EXPECT_FALSE(display.IsReady());
    // With no window, the reported size is 100 x 100.
    int32_t width = 0, height = 0;
    display.GetWindowSize(width, height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 100);
    EXPECT_FALSE(display.HasWindowSizeChanged());
    EXPECT_TRUE(display.CheckWindowFlags()); // windowed
    // 3D off without a software screen: nothing is shown, and Present says so.
    EXPECT_FALSE(display.Present());
    // The interface asks the display about the application's window.
    app.mMinimized = true;
    EXPECT_TRUE(display.IsMinimized());
    // The flag is cleared first, so the check below shows that RequestFullRedraw set it.
    app.mFullRedraw = false;
    display.RequestFullRedraw();
    EXPECT_TRUE(app.mFullRedraw);
    // A failed device shows nothing.
    display.m3DInterface->mErrorCode = 8;
    EXPECT_FALSE(display.m3DInterface->Present());
}

}
