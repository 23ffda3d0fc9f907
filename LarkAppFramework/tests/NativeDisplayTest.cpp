/*
 * Unit tests for the base display class. They check the names given to result codes, the answers a
 * display without 3D gives, and the pixel format and channel tables built by SetDefaultPixelFormat
 * and InitFormatTables. They also check how a refresh rate settles into a frame time, when calls
 * reach a 3D interface, and whether the present rectangle covers the display. Each test builds its
 * own NativeDisplay and sets its public fields directly before calling, so no state passes between
 * tests.
 */
#include "graphics/NativeDisplay.h"

#include "graphics/DisplayResult.h"
#include "graphics/MemoryImage.h"
#include "graphics/x3d/X3DInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// One row of the name table: a result code and the text both lookups must give for it.
struct NameCase
{
    int32_t mCode;
    const char* mName;
};

TEST(DisplayResult, NamesOfTheCodes)
{
    // Codes 0 to 8 are the named range, and 9 and -1 sit just outside it at each end, so both
    // lookups must fall back to RESULT_UNKNOWN for them.
    const NameCase cases[] = {
        {0, "RESULT_OK"},
        {1, "RESULT_FAIL"},
        {2, "RESULT_DD_CREATE_FAIL"},
        {3, "RESULT_SURFACE_FAIL"},
        {4, "RESULT_EXCLUSIVE_FAIL"},
        {5, "RESULT_DISPCHANGE_FAIL"},
        {6, "RESULT_INVALID_COLORDEPTH"},
        {7, "RESULT_UNKNOWN"}, // the failed 3D interface has no name of its own
        {8, "RESULT_DISPLAY_SCALE_FAIL"},
        {9, "RESULT_UNKNOWN"},
        {-1, "RESULT_UNKNOWN"},
    };
    for (const NameCase& c : cases)
    {
        // The free function's result is compared as C text with EXPECT_STREQ, and the code after
        // << labels any failing row.
        EXPECT_STREQ(DisplayResultName(c.mCode), c.mName) << c.mCode;
        EXPECT_EQ(NativeDisplay::ResultToString(c.mCode), c.mName) << c.mCode;
    }
}

TEST(NativeDisplay, TheBaseAnswersForADisplayWithout3D)
{
    NativeDisplay display;
    display.Allow3D(); // only a display that can draw accelerated allows it
    // Allow3D was called just above, yet every 3D query still answers false on the base class.
    EXPECT_FALSE(display.Is3DAllowed());
    EXPECT_FALSE(display.Is3DSupported());
    EXPECT_FALSE(display.Is3DRecommended());
    EXPECT_FALSE(display.mIs3D);
    EXPECT_FALSE(display.Is3DDeviceReady());
    EXPECT_FALSE(display.CheckWindowFlags());
    // A fresh display holds no screen image, no interface, no pixel format, no channel tables and
    // an empty present rectangle.
    EXPECT_EQ(display.GetScreenImage(), nullptr);
    EXPECT_EQ(display.m3DInterface, nullptr);
    EXPECT_EQ(display.mBitsPerPixel, 0);
    EXPECT_EQ(display.mRedMask | display.mGreenMask | display.mBlueMask, 0u);
    EXPECT_FALSE(display.mRedTable || display.mGreenTable || display.mBlueTable);
    EXPECT_EQ(display.GetPresentRect(), Rect());
    EXPECT_TRUE(display.mErrorText.empty());
    // With no interface set, Flush3D and Set3DParam must simply return.
    display.Flush3D();
    display.Set3DParam(800, 600);
}

TEST(NativeDisplay, DefaultFormatAndItsTables)
{
    NativeDisplay display;
    display.SetDefaultPixelFormat();
    // The masks follow from bits and shifts: 0xFF shifted left by 16, 8 and 0 gives 0x00FF0000,
    // 0x0000FF00 and 0x000000FF.
    EXPECT_EQ(display.mBitsPerPixel, 32);
    EXPECT_EQ(display.mRedMask, 0x00FF0000u);
    EXPECT_EQ(display.mGreenMask, 0x0000FF00u);
    EXPECT_EQ(display.mBlueMask, 0x000000FFu);
    EXPECT_EQ(std::vector<int32_t>({display.mRedBits, display.mGreenBits, display.mBlueBits}),
              std::vector<int32_t>({8, 8, 8}));
    EXPECT_EQ(std::vector<int32_t>({display.mRedShift, display.mGreenShift, display.mBlueShift}),
              std::vector<int32_t>({16, 8, 0}));
    // Each table is the identity up to the channel maximum (0 gives 0, 200 gives 200) and clamps
    // above it, up to index 510, which is 255 + 255.
    for (const std::unique_ptr<int32_t[]>* table : {&display.mRedTable, &display.mGreenTable, &display.mBlueTable})
    {
        ASSERT_TRUE(*table);
        EXPECT_EQ((*table)[0], 0);
        EXPECT_EQ((*table)[200], 200);
        for (int i = 255; i <= 510; ++i) // 511 entries
            ASSERT_EQ((*table)[i], 255) << i;
    }
}

// With 5-6-5 bits each table runs to twice the channel maximum: red and blue (max 31) have 63
// entries and green (max 63) has 127. Index 30 stays 30, while index 40 on blue is past 31 and
// clamps.
TEST(NativeDisplay, SixteenBitTablesSaturate)
{
    NativeDisplay display;
    display.mRedBits = 5;
    display.mGreenBits = 6;
    display.mBlueBits = 5;
    display.InitFormatTables();
    EXPECT_EQ(display.mRedTable[30], 30);
    EXPECT_EQ(display.mRedTable[62], 31); // the last of 63 entries
    EXPECT_EQ(display.mGreenTable[62], 62);
    EXPECT_EQ(display.mGreenTable[126], 63); // the last of 127 entries
    EXPECT_EQ(display.mBlueTable[40], 31);
}

// A refresh rate set before InitFormatTables, the rate it must settle at, and the expected frame
// time in whole milliseconds.
struct RateCase
{
    int32_t mRate;
    int32_t mSettled;
    int32_t mFrameTime;
};

TEST(NativeDisplay, RefreshRateTable)
{
    // Rates of 0 and 59 settle at 60, and -5, 101 and 144 settle at 100. The frame time is 1000
    // divided by the settled rate, truncated: 1000 / 60 = 16, 1000 / 75 = 13, 1000 / 100 = 10.
    const RateCase cases[] = {{0, 60, 16}, {-5, 100, 10}, {59, 60, 16}, {60, 60, 16},
                              {75, 75, 13}, {100, 100, 10}, {101, 100, 10}, {144, 100, 10}};
    for (const RateCase& c : cases)
    {
        NativeDisplay display;
        display.mRefreshRate = c.mRate;
        display.InitFormatTables();
        EXPECT_EQ(display.mRefreshRate, c.mSettled) << c.mRate;
        EXPECT_EQ(display.mFrameTime, c.mFrameTime) << c.mRate;
    }
}

// Test double that logs each call it receives, including its own destruction, into a vector owned
// by the test, so the order and choice of calls can be checked.
class CountingInterface : public X3DInterface
{
public:
    std::vector<std::string>* mCalls;
    explicit CountingInterface(std::vector<std::string>* calls) : X3DInterface(nullptr), mCalls(calls) {}
    bool IsValid() override { return true; }
    void SetViewportSize(int width, int height) override
    {
        mCalls->push_back("viewport " + std::to_string(width) + "x" + std::to_string(height));
    }
    void RemoveImageTexture(MemoryImage*) override { mCalls->push_back("remove"); }
    // Logging here shows that the display deletes the interface it holds when the display goes out
    // of scope.
    ~CountingInterface() override { mCalls->push_back("deleted"); }
};

TEST(NativeDisplay, InterfaceIsReachedAsThe3DStateSays)
{
    std::vector<std::string> calls;
    {
        NativeDisplay display;
        // The display takes this raw pointer and, as the final log shows, deletes it itself, so
        // the test must not.
        display.m3DInterface = new CountingInterface(&calls);
        MemoryImage image(static_cast<GraphicsHost*>(nullptr));
        // 3D off: no viewport, not ready; textures are still dropped.
        EXPECT_FALSE(display.Is3DDeviceReady());
        // With mIs3D false, Set3DParam logs nothing, while RemoveImageTexture below still reaches
        // the interface.
        display.Set3DParam(800, 600);
        display.RemoveImageTexture(&image);
        // An interface plus mIs3D is what makes the device ready, and only then does Set3DParam
        // pass the viewport on.
        display.mIs3D = true;
        EXPECT_TRUE(display.Is3DDeviceReady());
        display.Set3DParam(800, 600);
    }
    // The block has ended, so the display is gone and the log must be complete. The first
    // Set3DParam added nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"remove", "viewport 800x600", "deleted"}));
}

TEST(NativeDisplay, PresentCoversDisplay)
{
    NativeDisplay display;
    display.mDisplayWidth = 1920;
    display.mDisplayHeight = 1080;
    // A 1440-wide rectangle at x 240 leaves 240 pixels bare on each side (240 + 1440 + 240 =
    // 1920), so it does not cover the display. Only the full-size rectangle does.
    display.mPresentRect = Rect(240, 0, 1440, 1080);
    EXPECT_FALSE(display.PresentCoversDisplay());
    display.mPresentRect = Rect(0, 0, 1920, 1080);
    EXPECT_TRUE(display.PresentCoversDisplay());
    EXPECT_EQ(display.GetPresentRect(), Rect(0, 0, 1920, 1080));
}

}
