/*
 * Tests the SDL platform layer of the application framework. ClockedPlatformSDL replaces the
 * clock, the mouse-in-window check and sleeping, so a test moves time itself, and SDLTestApp
 * builds an application on it that records command-line parameters. The PlatformSDLEvents fixture
 * creates that application with SDL's dummy drivers and pumps once. Each test then pushes SDL
 * events, pumps again, and compares what reached the application's queue, as Posted records, with
 * an expected list. The remaining tests call the platform's static helpers directly, or start an
 * application under an environment that EnvironmentScope sets for the test.
 */
#include "platform/PlatformSDL.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"
#include "platform/SDLKeyMap.h"
#include "widgets/WidgetManager.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/TestFolder.h"

#include "files/FileUtil.h"
#include "text/LarkString.h"
#include "files/PathUtil.h"
#include "registry/Registry.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Lark;

namespace
{
// The SDL platform with a clock the test moves and a pointer that is always
// over the window, so that pushed SDL events behave as a player's.
class ClockedPlatformSDL : public PlatformSDL
{
public:
    using PlatformSDL::PlatformSDL;

    // Starts well above zero and changes only when a test adds to it or SleepMs runs, so
    // double-click and timer intervals are exact to the millisecond.
    uint32_t mNow = 100000;
    bool mMouseInside = true;

    uint32_t GetClockMs() override { return mNow; }
    // The argument is ignored; only mMouseInside decides, and MotionOnlyOverTheWindow turns it
    // off.
    bool IsMouseInWindow(bool) override { return mMouseInside; }
    // The clock moves instead of the test waiting.
    void SleepMs(uint32_t milliseconds) override
    {
        // Each requested wait is kept in order, so a test can check which waits happened, as the
        // full-screen settle test does.
        mSleeps.push_back(milliseconds);
        mNow += milliseconds;
    }

    std::vector<uint32_t> mSleeps;
};

class SDLTestApp : public LarkAppBase
{
public:
    // The platform comes from this factory; Platform() casts mPlatform back to ClockedPlatformSDL,
    // which holds only because every SDLTestApp is built this way.
    SDLTestApp() : LarkAppBase([](LarkAppBase* app) { return new ClockedPlatformSDL(app); }) {}

    ClockedPlatformSDL& Platform() { return *static_cast<ClockedPlatformSDL*>(mPlatform); }
    // Tests stay in their own working folder.
    bool ChangeDirHook(const std::string&) override { return true; }
    // Stores name and value joined by '|', so a flag with no value, such as -record, appears as
    // "-record|".
    void HandleCmdLineParam(const std::string& name, const std::string& value) override
    {
        mParams.push_back(name + "|" + value);
    }

    std::vector<std::string> mParams;
};

// The four fields of a queued event that the tests compare; operator== and operator<< let
// EXPECT_EQ compare vectors of them and print the differing events.
struct Posted
{
    int32_t mKind;
    int32_t mKey;
    int32_t mX;
    int32_t mY;

    bool operator==(const Posted& other) const
    {
        return mKind == other.mKind && mKey == other.mKey && mX == other.mX && mY == other.mY;
    }
};

std::ostream& operator<<(std::ostream& out, const Posted& event)
{
    return out << "(" << event.mKind << ", " << event.mKey << ", " << event.mX << ", " << event.mY << ")";
}

// SDL without a screen, unless the test run chose a driver itself.
void UseHeadlessVideo()
{
    // The last argument 0 leaves a driver the run has already set, so the tests can still be
    // pointed at a real screen.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

class PlatformSDLEvents : public testing::Test
{
protected:
    // The variables are set before the application is made, so its SDL start-up sees them; the
    // flush drops events an earlier test left in SDL's queue.
    void SetUp() override
    {
        UseHeadlessVideo();
        mApp.reset(new SDLTestApp());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The first pump starts the timer; nothing is queued yet.
        Pump();
    }

    // Destroying the application here means the next SetUp starts from a fresh one.
    void TearDown() override { mApp.reset(); }

    ClockedPlatformSDL& Platform() { return mApp->Platform(); }

    // Pumps once and takes what reached the application's queue; timer ticks
    // only when asked for.
    std::vector<Posted> Pump(bool withTicks = false)
    {
        Platform().PumpEvents();
        std::vector<Posted> events;
        for (const LarkAppBase::QueuedEvent& event : mApp->mEventQueue)
        {
            if (withTicks || event.mKind != LarkAppBase::EVENT_TICK)
                events.push_back({event.mKind, event.mKey, event.mX, event.mY});
        }
        mApp->mEventQueue.clear();
        return events;
    }

    std::unique_ptr<SDLTestApp> mApp;
};
}

// Each SDL key code against the virtual key it must give. The pairs with 0 are keys without one,
// and left and right modifiers share a code except the two GUI keys.
TEST(SDLKeyMap, TableOfVirtualKeys)
{
    struct Case
    {
        SDL_Keycode mKey;
        int32_t mVirtualKey;
    };
    const Case cases[] = {
        {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},           {SDLK_RETURN, 13},      {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},        {SDLK_0, 48},            {SDLK_9, 57},           {SDLK_a, 65},
        {SDLK_m, 77},            {SDLK_z, 90},            {SDLK_QUOTE, 222},      {SDLK_COMMA, 188},
        {SDLK_MINUS, 189},       {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},      {SDLK_SEMICOLON, 186},
        {SDLK_LESS, 226},        {SDLK_EQUALS, 187},      {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},
        {SDLK_RIGHTBRACKET, 221}, {SDLK_BACKQUOTE, 223},  {SDLK_DELETE, 46},      {SDLK_CAPSLOCK, 20},
        {SDLK_F1, 112},          {SDLK_F4, 115},          {SDLK_F12, 123},        {SDLK_F13, 124},
        {SDLK_F15, 126},         {SDLK_PRINTSCREEN, 42},  {SDLK_SCROLLLOCK, 145}, {SDLK_PAUSE, 19},
        {SDLK_INSERT, 45},       {SDLK_HOME, 36},         {SDLK_PAGEUP, 33},      {SDLK_END, 35},
        {SDLK_PAGEDOWN, 34},     {SDLK_RIGHT, 39},        {SDLK_LEFT, 37},        {SDLK_DOWN, 40},
        {SDLK_UP, 38},           {SDLK_KP_DIVIDE, 111},   {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_MINUS, 109},
        {SDLK_KP_PLUS, 107},     {SDLK_KP_1, 97},         {SDLK_KP_9, 105},       {SDLK_KP_0, 96},
        {SDLK_KP_PERIOD, 110},   {SDLK_HELP, 47},         {SDLK_MENU, 93},        {SDLK_CANCEL, 3},
        {SDLK_CLEAR, 12},        {SDLK_LCTRL, 17},        {SDLK_RCTRL, 17},       {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16},       {SDLK_LALT, 18},         {SDLK_RALT, 18},        {SDLK_LGUI, 91},
        {SDLK_RGUI, 92},         {SDLK_NUMLOCKCLEAR, 0},  {SDLK_KP_ENTER, 0},     {SDLK_KP_EQUALS, 0},
        {SDLK_F16, 0},           {SDLK_AUDIOPLAY, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSDLKey(c.mKey), c.mVirtualKey) << SDL_GetKeyName(c.mKey);
}

// mCtrlDown is reset before each case because a Control key event can set it and it would carry
// into the next case; each pump must give exactly the listed events, in order.
TEST_F(PlatformSDLEvents, KeyEventsBecomeVirtualKeysOfTheirKind)
{
    struct Case
    {
        const char* mName;
        bool mDown;
        SDL_Keycode mKey;
        uint16_t mModifiers;
        std::vector<Posted> mExpected;
    };
    const Case cases[] = {
        {"plain down", true, SDLK_c, KMOD_NONE, {{12, 67, 0, 0}}},
        {"plain up", false, SDLK_c, KMOD_NONE, {{14, 67, 0, 0}}},
        {"Control+C types 3", true, SDLK_c, KMOD_LCTRL, {{12, 67, 0, 0}, {16, 3, 0, 0}}},
        {"Command+C types 3", true, SDLK_c, KMOD_LGUI, {{12, 67, 0, 0}, {16, 3, 0, 0}}},
        {"Control+A types 1", true, SDLK_a, KMOD_RCTRL, {{12, 65, 0, 0}, {16, 1, 0, 0}}},
        {"Control+Z types 26", true, SDLK_z, KMOD_LCTRL, {{12, 90, 0, 0}, {16, 26, 0, 0}}},
        {"Control+digit types nothing", true, SDLK_5, KMOD_LCTRL, {{12, 53, 0, 0}}},
        {"Control up types nothing", false, SDLK_c, KMOD_LCTRL, {{14, 67, 0, 0}}},
        {"Alt+C", true, SDLK_c, KMOD_LALT, {{13, 67, 0, 0}}},
        {"AltGr+C", true, SDLK_c, KMOD_RALT | KMOD_LCTRL, {{13, 67, 0, 0}}},
        {"Alt up", false, SDLK_c, KMOD_RALT, {{15, 67, 0, 0}}},
        {"Alt+Return", true, SDLK_RETURN, KMOD_LALT, {{13, 13, 0, 0}}},
        {"Alt+F4 quits", true, SDLK_F4, KMOD_LALT, {{13, 115, 0, 0}, {17, 0, 0, 0}}},
        {"Alt+F4 up", false, SDLK_F4, KMOD_LALT, {{15, 115, 0, 0}}},
        {"unknown key", true, SDLK_NUMLOCKCLEAR, KMOD_NONE, {{12, 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        mApp->mCtrlDown = false;
        PushKey(c.mDown, c.mKey, c.mModifiers);
        EXPECT_EQ(Pump(), c.mExpected) << c.mName;
    }
}

// Each UTF-16 unit of the text becomes one posted character, all of the same kind. Empty text
// posts nothing, a code point above 0xFFFF posts two units, and a lone 0xFF byte posts 255.
TEST_F(PlatformSDLEvents, TextInputBecomesUTF16Characters)
{
    struct Case
    {
        const char* mText;
        std::vector<int32_t> mCharacters;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {97}},
        {"\xC3\xA9", {233}},                          // small e with acute accent
        {"ab\xE2\x82\xAC", {97, 98, 0x20AC}},         // euro sign
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},       // beyond 16 bits: two units
        {"\xFF", {255}},                              // one byte goes as it is
    };
    for (const Case& c : cases)
    {
        PushText(c.mText);
        std::vector<Posted> expected;
        for (int32_t character : c.mCharacters)
            expected.push_back({16, character, 0, 0});
        EXPECT_EQ(Pump(), expected) << c.mText;
    }
}

// Four wheel events give three posts. -2 notches give -240, the horizontal-only event posts
// nothing, a flipped +1 gives -120, and a normal +1 gives 120.
TEST_F(PlatformSDLEvents, WheelStepsOf120)
{
    PushWheel(0, -2, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(3, 0, SDL_MOUSEWHEEL_NORMAL);
    PushWheel(0, 1, SDL_MOUSEWHEEL_FLIPPED);
    PushWheel(0, 1, SDL_MOUSEWHEEL_NORMAL);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{18, -240, 0, 0}, {18, -120, 0, 0}, {18, 120, 0, 0}}));
}

TEST_F(PlatformSDLEvents, DoubleClicksFollowTheClock)
{
    // Two left presses 299 ms apart give a double click; a third soon after
    // starts afresh.
    PushButton(true, SDL_BUTTON_LEFT, 5, 6);
    PushButton(false, SDL_BUTTON_LEFT, 5, 6);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{3, 0, 5, 6}, {8, 0, 5, 6}}));
    // The second press comes 299 ms after the first, one under the 300 ms that the next block
    // shows is too slow.
    Platform().mNow += 299;
    PushButton(true, SDL_BUTTON_LEFT, 5, 6);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{6, 0, 5, 6}}));
    Platform().mNow += 100;
    PushButton(true, SDL_BUTTON_LEFT, 5, 6);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{3, 0, 5, 6}}));

    // 300 ms is too slow.
    Platform().mNow += 300;
    PushButton(true, SDL_BUTTON_LEFT, 5, 6);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{3, 0, 5, 6}}));

    // Moving between the presses prevents the double click.
    Platform().mNow += 1000;
    // A right press, a move to (2, 3), then a press there 50 ms later. The move is posted between
    // the two presses, and the second press counts as a single press.
    PushButton(true, SDL_BUTTON_RIGHT, 1, 1);
    PushMotion(2, 3);
    Platform().mNow += 50;
    PushButton(true, SDL_BUTTON_RIGHT, 2, 3);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{4, 0, 1, 1}, {11, 0, 2, 3}, {4, 0, 2, 3}}));

    // The right button has its own double click; the middle button none.
    Platform().mNow += 50;
    // This right press, 50 ms after the last one at the same place with no move between, is the
    // double click; the middle button's second press, also 50 ms later, is not.
    PushButton(true, SDL_BUTTON_RIGHT, 2, 3);
    PushButton(true, SDL_BUTTON_MIDDLE, 7, 7);
    PushButton(false, SDL_BUTTON_MIDDLE, 7, 7);
    Platform().mNow += 50;
    PushButton(true, SDL_BUTTON_MIDDLE, 7, 7);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{7, 0, 2, 3}, {5, 0, 7, 7}, {10, 0, 7, 7}, {5, 0, 7, 7}}));

    // Buttons beyond the third post nothing.
    PushButton(true, SDL_BUTTON_X1, 7, 7);
    PushButton(false, SDL_BUTTON_X1, 7, 7);
    EXPECT_EQ(Pump(), std::vector<Posted>());
}

// While Control is down a left press and release are posted as the right button's, and a left
// press 120 ms later is the right double click. The release of Control is posted in the same pump
// as the next left press, which is again the left button's.
TEST_F(PlatformSDLEvents, ControlClickIsTheRightButton)
{
    PushKey(true, SDLK_LCTRL, KMOD_LCTRL);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{12, 17, 0, 0}}));
    ASSERT_TRUE(mApp->mCtrlDown);

    PushButton(true, SDL_BUTTON_LEFT, 10, 20);
    PushButton(false, SDL_BUTTON_LEFT, 10, 20);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{4, 0, 10, 20}, {9, 0, 10, 20}}));
    Platform().mNow += 120;
    PushButton(true, SDL_BUTTON_LEFT, 10, 20);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{7, 0, 10, 20}}));

    PushKey(false, SDLK_LCTRL, KMOD_NONE);
    Platform().mNow += 1000;
    PushButton(true, SDL_BUTTON_LEFT, 10, 20);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{14, 17, 0, 0}, {3, 0, 10, 20}}));
}

TEST_F(PlatformSDLEvents, MotionOnlyOverTheWindow)
{
    PushMotion(40, 50);
    EXPECT_EQ(Pump(), (std::vector<Posted>{{11, 0, 40, 50}}));
    // With the pointer outside the window, motion posts nothing.
    Platform().mMouseInside = false;
    PushMotion(41, 50);
    EXPECT_EQ(Pump(), std::vector<Posted>());
}

// SetUp's pump started the timer at 100000: 99 ms later nothing, at 100 ms a tick, a second pump
// at the same time none. A further 250 ms give a single tick, not two, and 99 ms after that none.
// Missed ticks are not made up, and the interval counts from the last tick.
TEST_F(PlatformSDLEvents, TimerTicksAtMostEvery100Ms)
{
    Platform().mNow += 99;
    EXPECT_EQ(Pump(true), std::vector<Posted>());
    Platform().mNow += 1;
    EXPECT_EQ(Pump(true), (std::vector<Posted>{{2, 100, 0, 0}}));
    EXPECT_EQ(Pump(true), std::vector<Posted>());
    Platform().mNow += 250;
    EXPECT_EQ(Pump(true), (std::vector<Posted>{{2, 100, 0, 0}}));
    Platform().mNow += 99;
    EXPECT_EQ(Pump(true), std::vector<Posted>());
}

// Six window events give four posts and the quit a fifth, in the order pushed.
TEST_F(PlatformSDLEvents, WindowEventsAndQuit)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    PushQuit();
    EXPECT_EQ(Pump(), (std::vector<Posted>{{21, 0, 0, 0}, {21, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {17, 0, 0, 0}}));
}

TEST_F(PlatformSDLEvents, WindowMovesAreRememberedOnlyInAWindow)
{
    mApp->MakeWindow();
    SDL_Window* window = Platform().GetWindow();
    ASSERT_NE(window, nullptr);
    // The position is read back from SDL rather than taken as 40, 30, because the window system
    // may place the window elsewhere.
    SDL_SetWindowPosition(window, 40, 30);
    int x = -1;
    int y = -1;
    SDL_GetWindowPosition(window, &x, &y);
    // The event's own position is replaced by where SDL says the window is.
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 41, 31);
    EXPECT_EQ(Pump(), std::vector<Posted>());
    EXPECT_EQ(mApp->mPreferredX, x);
    EXPECT_EQ(mApp->mPreferredY, y);

    // In full screen the window's place is not the player's choice.
    mApp->mPreferredX = 7;
    mApp->mPreferredY = 8;
    // In full screen the same event changes neither preferred coordinate.
    mApp->mWindowed = false;
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 0, 0);
    Pump();
    EXPECT_EQ(mApp->mPreferredX, 7);
    EXPECT_EQ(mApp->mPreferredY, 8);
}

TEST_F(PlatformSDLEvents, ABoxInFullScreenLeavesItFirst)
{
    mApp->mWindowed = false;
    mApp->MakeWindow();
    ASSERT_NE(Platform().GetWindow(), nullptr);
    ASSERT_FALSE(mApp->mWindowedAtCreation);
    // Set by hand because this fixture never runs Init, and MsgBox compares the calling thread
    // against it.
    mApp->mMainThreadId = Platform().GetCurrentThreadId(); // as Init records it

    // A worker's box changes nothing of the screen.
    int answer = 0;
    // The worker's box answers Cancel at once, and the window stays in full screen.
    std::thread worker([this, &answer] { answer = mApp->MsgBox("text", "title", Platform::MSGBOX_OKCANCEL); });
    worker.join();
    EXPECT_EQ(answer, Platform::ANSWER_CANCEL);
    EXPECT_FALSE(mApp->mWindowed);

    // The main thread's box comes up over a window, and input reaches the
    // game again once it is answered.
    EXPECT_EQ(mApp->MsgBox("text", "title", Platform::MSGBOX_OKCANCEL), Platform::ANSWER_CANCEL);
    EXPECT_TRUE(mApp->mWindowed);
    EXPECT_TRUE(mApp->mWindowedAtCreation);
    EXPECT_EQ(SDL_GetWindowFlags(Platform().GetWindow()) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_FALSE(mApp->mPopupActive);
}

TEST_F(PlatformSDLEvents, TheFirstFullScreenDisplayWaitsASecondForTheSwitch)
{
    // Windowed: no wait, now or later.
    mApp->MakeWindow();
    ASSERT_NE(Platform().GetWindow(), nullptr);
    EXPECT_EQ(Platform().mSleeps, std::vector<uint32_t>());
    mApp->mWindowed = false;
    mApp->MakeWindow();
    EXPECT_EQ(Platform().mSleeps, std::vector<uint32_t>()) << "not the first display";

    // A process that starts in full screen waits once, on its first display.
    mApp.reset();
    mApp.reset(new SDLTestApp());
    mApp->mWindowed = false;
    mApp->MakeWindow();
    ASSERT_NE(Platform().GetWindow(), nullptr);
    EXPECT_EQ(Platform().mSleeps, std::vector<uint32_t>{PlatformSDL::kFullScreenSettleMs});
    mApp->MakeWindow();
    EXPECT_EQ(Platform().mSleeps.size(), 1u);
}

TEST_F(PlatformSDLEvents, ShutdownStopsThePump)
{
    // While shutting down, pumping posts nothing, yet the key is not lost: the next pump, with no
    // new push, delivers it.
    mApp->mShuttingDown = true;
    PushKey(true, SDLK_a, KMOD_NONE);
    EXPECT_EQ(Pump(), std::vector<Posted>());
    mApp->mShuttingDown = false;
    EXPECT_EQ(Pump(), (std::vector<Posted>{{12, 65, 0, 0}}));
}

// Shutdown in full screen first leaves it, so mShuttingDown stays false and the window becomes
// windowed. After 100 ms the timer pump finishes the shutdown and sets mWindowed back to false, so
// full screen is what is remembered. DeferShutdown then returns false.
TEST_F(PlatformSDLEvents, FullScreenShutdownLeavesFullScreenFirst)
{
    mApp->mWindowed = false;
    mApp->Shutdown();
    EXPECT_FALSE(mApp->mShuttingDown);
    EXPECT_TRUE(mApp->mWindowed);

    // The next timer tick completes it, remembering full screen.
    Platform().mNow += 100;
    Pump();
    EXPECT_TRUE(mApp->mShuttingDown);
    EXPECT_FALSE(mApp->mWindowed);
    // Once only.
    EXPECT_FALSE(Platform().DeferShutdown());
}

TEST_F(PlatformSDLEvents, UserResizingReachesTheApplicationOnceTheClockMoves)
{
    mApp->mResizable = true;
    mApp->MakeWindow();
    SDL_Window* window = Platform().GetWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(mApp->mDisplay, Platform().GetDisplay());
    EXPECT_TRUE(mApp->mDisplay->mInitialized);
    EXPECT_EQ(mApp->mDisplay->GetPresentRect(), Rect(0, 0, mApp->GetRealWidth(), mApp->GetRealHeight()));
    EXPECT_EQ(mApp->mRefreshRate, mApp->mDisplay->mRefreshRate);
    // What the desktop does when the player drags the window's edge.
    auto userResize = [window](int width, int height) {
        SDL_SetWindowSize(window, width, height);
        PushWindowEvent(SDL_WINDOWEVENT_RESIZED, width, height);
    };

    // A resize is held until the clock moves. At the same millisecond ProcessPendingResize leaves
    // mWindowedWidth at 0; one millisecond later it takes 1100 x 800, and the preferred width
    // follows.
    userResize(1100, 800);
    Pump();
    Platform().ProcessPendingResize();
    EXPECT_EQ(mApp->mWindowedWidth, 0);
    Platform().mNow += 1;
    Platform().ProcessPendingResize();
    EXPECT_EQ(mApp->mWindowedWidth, 1100);
    EXPECT_EQ(mApp->mWindowedHeight, 800);
    EXPECT_EQ(mApp->mPreferredWidth, 1100);

    // Smaller than the application's size: the window is put back to it.
    userResize(300, 200);
    Pump();
    Platform().mNow += 1;
    Platform().ProcessPendingResize();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, mApp->GetRealWidth());
    EXPECT_EQ(height, mApp->GetRealHeight());

    // A window of fixed size ignores resize events.
    mApp->mResizable = false;
    userResize(900, 900);
    Pump();
    Platform().mNow += 1;
    Platform().ProcessPendingResize();
    // The fixed-size window keeps the application's size from the previous step, not 900.
    EXPECT_EQ(mApp->mWindowedWidth, mApp->GetRealWidth());
}

TEST_F(PlatformSDLEvents, PlainWindowFitsTheLogicalScreenToEachSizeChange)
{
    mApp->mResizable = true;
    mApp->MakeWindow();
    ASSERT_NE(Platform().GetWindow(), nullptr);
    ASSERT_FALSE(mApp->mDisplay->mIs3D);
    // Wider than 4:3: pillar-boxed; taller: letter-boxed.
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1100, 800);
    Pump();
    EXPECT_EQ(mApp->mDisplay->mPresentRect, Rect(17, 0, 1066, 800));
    EXPECT_EQ(mApp->mWidgetManager->mWindowRect, Rect(17, 0, 1066, 800));
    EXPECT_EQ(mApp->mWidgetManager->mLogicalRect, Rect(0, 0, mApp->mWidth, mApp->mHeight));
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 1000);
    Pump();
    EXPECT_EQ(mApp->mDisplay->mPresentRect, Rect(0, 116, 1024, 768));
}

TEST(PlatformSDL, CursorBitmapsHaveTheirFiguresAtTheHotSpot)
{
    struct Case
    {
        int mIndex;
        int mHotX;
        int mWidth;  // of the figure's opaque pixels, with a pixel of slack
        int mHeight;
    };
    const Case cases[] = {{0, 10, 12, 21}, {1, 10, 17, 22}, {2, 15, 18, 22}, {3, 10, 8, 16},
                          {4, 10, 20, 20}, {5, 10, 21, 21}, {6, 10, 15, 15}, {7, 10, 9, 21},
                          {8, 10, 15, 15}, {9, 10, 21, 9},  {10, 10, 13, 22}};
    // For cursors 0 to 10, the 32 x 32 bitmap, 4 bytes a row with the leftmost pixel in the top
    // bit, must hold a figure within two pixels of the listed size. Its hot spot y is 10, and the
    // hot spot lies inside the figure's bounds.
    for (const Case& c : cases)
    {
        uint8_t data[128];
        uint8_t mask[128];
        int hotX = -1;
        int hotY = -1;
        ASSERT_TRUE(PlatformSDL::BuildCursorBitmap(c.mIndex, data, mask, hotX, hotY));
        EXPECT_EQ(hotX, c.mHotX);
        EXPECT_EQ(hotY, 10);
        int left = 32, top = 32, right = -1, bottom = -1;
        for (int y = 0; y < 32; ++y)
        {
            for (int x = 0; x < 32; ++x)
            {
                // x & 7 is the bit within byte x / 8: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
                uint8_t bit = uint8_t(0x80 >> (x & 7));
                // Inverted pixels have data without mask; both count.
                if (((data[y * 4 + x / 8] | mask[y * 4 + x / 8]) & bit) == 0)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        int width = right - left + 1;
        int height = bottom - top + 1;
        EXPECT_LE(std::abs(width - c.mWidth), 2) << c.mIndex;
        EXPECT_LE(std::abs(height - c.mHeight), 2) << c.mIndex;
        EXPECT_TRUE(hotX >= left && hotX <= right && hotY >= top && hotY <= bottom) << c.mIndex;
    }
    // The arrow's tip is the hot spot, in black.
    uint8_t data[128];
    uint8_t mask[128];
    int hotX = 0;
    int hotY = 0;
    ASSERT_TRUE(PlatformSDL::BuildCursorBitmap(0, data, mask, hotX, hotY));
    // Row 10, byte 1, bit 0x20 is pixel (10, 10), which is cursor 0's hot spot.
    EXPECT_TRUE(data[10 * 4 + 1] & 0x20);
    EXPECT_TRUE(mask[10 * 4 + 1] & 0x20);

    ASSERT_TRUE(PlatformSDL::BuildCursorBitmap(11, data, mask, hotX, hotY));
    // Cursor 11 is blank: its 128 data and 128 mask bytes are all zero, 256 in all. Index 12 is
    // past the last cursor and fails.
    EXPECT_EQ(std::count(data, data + 128, 0) + std::count(mask, mask + 128, 0), 256);
    EXPECT_FALSE(PlatformSDL::BuildCursorBitmap(12, data, mask, hotX, hotY));
}

TEST_F(PlatformSDLEvents, MessageBoxesAnswerAtOnceWhenHeadless)
{
    ASSERT_TRUE(PlatformSDL::IsHeadless());
    struct Case
    {
        int mButtons;
        int mAnswer;
    };
    // Each pair is a button set and the answer MsgBox must return at once when headless; nothing
    // is shown, and no input is waited for.
    const Case cases[] = {{0, 2}, {16, 2}, {1, 2}, {2, 5}, {3, 2}, {4, 7}, {36, 7}, {5, 2}, {9, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(Platform().MsgBox("text", "title", c.mButtons, 1), c.mAnswer) << c.mButtons;

    // Off the main thread nothing is shown and the answer is Cancel.
    int answer = 0;
    std::thread worker([&] { answer = Platform().MsgBox("text", "title", 36, 1); });
    worker.join();
    EXPECT_EQ(answer, 2);
}

TEST(PlatformSDL, ScreenlessDriverStopsTheGameUnlessAskedFor)
{
    struct Case
    {
        const char* mDriver;
        const char* mVideoDriverVariable;
        const char* mHeadlessVariable;
        bool mStops;
    };
    // A screenless driver stops the game only when nothing asked for it: offscreen or dummy, with
    // SDL_VIDEODRIVER unset or empty and GLIMMER_HEADLESS unset, empty or "0". Any non-empty
    // SDL_VIDEODRIVER, even naming another driver, or a GLIMMER_HEADLESS such as "1" or "yes"
    // counts as asking. Real drivers, and no driver at all, never stop it.
    const Case cases[] = {
        {"offscreen", nullptr, nullptr, true},
        {"dummy", nullptr, nullptr, true},
        {"offscreen", "", nullptr, true},
        {"offscreen", nullptr, "", true},
        {"offscreen", nullptr, "0", true},
        {"offscreen", "offscreen", nullptr, false},
        {"dummy", "dummy", nullptr, false},
        {"offscreen", "x11", nullptr, false},
        {"offscreen", nullptr, "1", false},
        {"dummy", nullptr, "yes", false},
        {"x11", nullptr, nullptr, false},
        {"wayland", nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformSDL::IsUnaskedScreenlessDriver(c.mDriver, c.mVideoDriverVariable, c.mHeadlessVariable),
                  c.mStops)
            << (c.mDriver ? c.mDriver : "(none)") << " SDL_VIDEODRIVER="
            << (c.mVideoDriverVariable ? c.mVideoDriverVariable : "(unset)")
            << " GLIMMER_HEADLESS=" << (c.mHeadlessVariable ? c.mHeadlessVariable : "(unset)");
}

TEST(PlatformSDL, StartUpWithoutADisplayStopsWithStatusOne)
{
    TestFolder home;
    EnvironmentScope environment;
    environment.Set("XDG_DATA_HOME", home.Path().c_str());
    environment.Set("SDL_AUDIODRIVER", "dummy");
    // Nothing asked for a screenless run and there is no desktop: SDL falls
    // back to its offscreen driver by itself.
    environment.Set("SDL_VIDEODRIVER", nullptr);
    environment.Set("GLIMMER_HEADLESS", nullptr);
    environment.Set("DISPLAY", nullptr);
    environment.Set("WAYLAND_DISPLAY", nullptr);

    SDLTestApp app;
    // If SDL still chose a driver other than offscreen or dummy, the case under test cannot arise,
    // so the test is skipped rather than failed.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
        GTEST_SKIP() << "SDL found a screen without a desktop (" << (driver ? driver : "no video") << ")";
    // The process stays, so the test sees what a fatal stop leaves.
    app.mExitOnFatalStop = false;
    // Stderr is captured only around Init, so the search below sees just its output.
    testing::internal::CaptureStderr();
    app.Init();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("No display found: run Glimmerfall on a desktop, or under xvfb-run"), std::string::npos)
        << printed;
    EXPECT_EQ(app.GetExitStatus(), 1);
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_EQ(app.Platform().GetWindow(), nullptr) << "no invisible window is made";
}

// Asking for offscreen through SDL_VIDEODRIVER lets Init go on: status 0, not shutting down, and a
// window made.
TEST(PlatformSDL, StartUpOnAScreenlessDriverThatWasAskedForGoesOn)
{
    TestFolder home;
    EnvironmentScope environment;
    environment.Set("XDG_DATA_HOME", home.Path().c_str());
    environment.Set("SDL_AUDIODRIVER", "dummy");
    environment.Set("SDL_VIDEODRIVER", "offscreen");
    environment.Set("GLIMMER_HEADLESS", nullptr);

    SDLTestApp app;
    app.mExitOnFatalStop = false;
    app.Init();
    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_FALSE(app.mShuttingDown);
    EXPECT_NE(app.Platform().GetWindow(), nullptr);
}

TEST(PlatformSDL, MessageBoxButtonsAndAnswers)
{
    // Lists each button set's labels with a trailing * on its default button.
    auto labels = [](int buttons) {
        std::string text;
        for (const PlatformSDL::MsgBoxButton& button : PlatformSDL::MsgBoxButtonsFor(buttons))
            text += std::string(button.mLabel) + (button.mDefault ? "*" : "") + " ";
        return text;
    };
    EXPECT_EQ(labels(36), "Yes No* ");
    EXPECT_EQ(labels(5), "Retry Cancel* ");
    EXPECT_EQ(labels(1), "Ok Cancel* ");
    EXPECT_EQ(labels(2), "Abort Retry Ignore* ");
    EXPECT_EQ(labels(3), "Yes No Cancel* ");
    EXPECT_EQ(labels(0), "OK* ");

    struct Case
    {
        int mButtons;
        int mPressed;
        int mAnswer;
    };
    const Case cases[] = {
        {36, 6, 6}, {36, 7, 7}, {36, -1, 2}, {5, 4, 4}, {5, 2, 2}, {2, 3, 3},
        {0, 1, 2},  {0, -1, 2}, {1, 1, 1},   {1, 5, 2}, {3, 6, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformSDL::MsgBoxResult(c.mButtons, c.mPressed), c.mAnswer) << c.mButtons << " " << c.mPressed;
}

// Text within 8 bits comes back unchanged; the character 0x3A9 does not fit and comes back as '?'.
TEST_F(PlatformSDLEvents, ClipboardKeepsEightBitText)
{
    LarkString text("caf\xE9 au lait");
    Platform().SetClipboard(text);
    EXPECT_EQ(Platform().GetClipboard(), text);

    LarkString wide("x");
    wide.AppendChar(uint32_t(0x3A9));
    wide.AppendChar(uint32_t('y'));
    Platform().SetClipboard(wide);
    EXPECT_EQ(Platform().GetClipboard(), "x?y");
}

TEST(PlatformSDL, ClipboardTextIsNarrowedAndCut)
{
    struct Case
    {
        std::string mUtf8;
        std::string mNarrow;
    };
    // UTF-8 is narrowed to one byte per character. An accented e fits, the euro sign becomes '?',
    // an emoji's surrogate pair a single '?', and a broken byte one '?'. 2000 characters are cut
    // to kClipboardMaxChars, and null gives empty text.
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
        {"a\xE2\x82\xAC", "a?"},
        {"\xF0\x9F\x98\x80!", "?!"},     // a surrogate pair is one '?'
        {"\xFF" "a", "?a"},              // a broken byte is one unknown character
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformSDL::NarrowClipboardText(c.mUtf8.c_str()), c.mNarrow) << c.mUtf8;
    EXPECT_EQ(PlatformSDL::NarrowClipboardText(std::string(2000, 'x').c_str()).Length(),
              PlatformSDL::kClipboardMaxChars);
    EXPECT_TRUE(PlatformSDL::NarrowClipboardText(nullptr).IsEmpty());
}

TEST(PlatformSDL, LinksForTheOpener)
{
    struct Case
    {
        const char* mLink;
        const char* mUrl;
    };
    // A link starting with '-' gives an empty result. Spaces, non-ASCII bytes, double quotes,
    // angle brackets, '|' and backticks are percent-encoded in URLs, while '$' and parentheses
    // stay. Plain paths, even with spaces or a leading "./-", pass unchanged.
    const Case cases[] = {
        {"", ""},
        {"-option", ""},
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"mailto:?subject=caf\xC3\xA9&body=x", "mailto:?subject=caf%C3%A9&body=x"},
        {"https://example.com/\"q\"<>|", "https://example.com/%22q%22%3C%3E%7C"},
        {"https://example.com/$(id)`x`", "https://example.com/$(id)%60x%60"},
        {"/home/player/my file.txt", "/home/player/my file.txt"},
        {"./-odd", "./-odd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformSDL::EscapeLinkForOpener(c.mLink), c.mUrl) << c.mLink;
}

TEST(PlatformSDL, LogicalScreenFitsTheWindow)
{
    struct Case
    {
        int mWindowWidth;
        int mWindowHeight;
        Rect mPresent;
    };
    // The 1024 x 768 screen is scaled to fit and centred. 1920 x 1080 is height-limited: 1080 * 4
    // / 3 = 1440 wide at (1920 - 1440) / 2 = 240. 2048 x 1536 is an exact double, and a zero width
    // gives an empty Rect.
    const Case cases[] = {
        {1024, 768, Rect(0, 0, 1024, 768)},
        {1920, 1080, Rect(240, 0, 1440, 1080)},
        {1024, 1000, Rect(0, 116, 1024, 768)},
        {2048, 1536, Rect(0, 0, 2048, 1536)},
        {0, 768, Rect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformSDL::FitPresentRect(c.mWindowWidth, c.mWindowHeight, 1024, 768), c.mPresent)
            << c.mWindowWidth << " x " << c.mWindowHeight;
}

TEST(PlatformSDL, ScreenRules)
{
    std::vector<PlatformSDL::ScreenRects> screens = {
        {Rect(0, 0, 1920, 1080), Rect(0, 27, 1920, 1053)},
        {Rect(1920, 0, 1280, 1024), Rect(1920, 0, 1280, 984)},
    };
    // ChooseWorkArea takes the usable rect of the given screen index when it exists, else of the
    // screen holding the point, else of the first. Index 7 with point (2000, 100) falls back to
    // the point and picks the second screen. No screens give an empty Rect.
    EXPECT_EQ(PlatformSDL::ChooseWorkArea(screens, 1, 5, 5), screens[1].mUsable);
    EXPECT_EQ(PlatformSDL::ChooseWorkArea(screens, -1, -1, -1), screens[0].mUsable);
    EXPECT_EQ(PlatformSDL::ChooseWorkArea(screens, -1, 2000, 100), screens[1].mUsable);
    EXPECT_EQ(PlatformSDL::ChooseWorkArea(screens, -1, 5000, 100), screens[0].mUsable);
    EXPECT_EQ(PlatformSDL::ChooseWorkArea(screens, 7, 2000, 100), screens[1].mUsable);
    EXPECT_EQ(PlatformSDL::ChooseWorkArea({}, -1, 0, 0), Rect());

    int width = 0;
    int height = 0;
    // LargestModeSize takes the largest width and largest height separately, here 1920 from one
    // mode and 1200 from the other. No modes give 10000 x 10000, and a mode with zero height gives
    // width 10000 as well.
    PlatformSDL::LargestModeSize({{1920, 1080}, {1280, 1200}}, width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1200);
    PlatformSDL::LargestModeSize({}, width, height);
    EXPECT_EQ(width, 10000);
    EXPECT_EQ(height, 10000);
    PlatformSDL::LargestModeSize({{800, 0}}, width, height);
    EXPECT_EQ(width, 10000);

    // Without borders both insets are 0; with borders 30, 2, 4, 3 they come to 5 and 34; a
    // negative first value gives 100 and 100.
    PlatformSDL::FrameInsetsFromBorders(false, 30, 2, 2, 2, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    PlatformSDL::FrameInsetsFromBorders(true, 30, 2, 4, 3, width, height);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 34);
    PlatformSDL::FrameInsetsFromBorders(true, -40, 0, 0, 0, width, height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 100);
}

TEST(PlatformSDL, CommandLineJoinsTheArguments)
{
    struct Case
    {
        std::vector<std::string> mArgs;
        std::string mLine;
    };
    // Arguments are joined by single spaces. One holding a space, or an empty one, is put in
    // double quotes, and double quotes inside an argument are dropped.
    const Case cases[] = {
        {{}, ""},
        {{"/usr/games/glimmerfall"}, "/usr/games/glimmerfall"},
        {{"./Glimmerfall", "-record", "-playnum=2"}, "./Glimmerfall -record -playnum=2"},
        {{"/opt/My Games/g", "-demofile=/tmp/a b.dmo", ""}, "\"/opt/My Games/g\" \"-demofile=/tmp/a b.dmo\" \"\""},
        {{"g", "-changedir=say \"hi\"\tthere"}, "g \"-changedir=say hi\tthere\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformSDL::JoinCommandLine(c.mArgs), c.mLine);
}

TEST(PlatformSDL, CommandLineReachesTheParser)
{
    UseHeadlessVideo();
    // Only the three parameters reach the handler, not the program name. A flag without '=' comes
    // with an empty value, and a value with a space stays whole.
    const char* argv[] = {"/opt/My Games/glimmerfall", "-record", "-demofile=/tmp/my demo.dmo", "-changedir=/x"};
    PlatformSDL::SetCommandLineArgs(4, argv);
    {
        SDLTestApp app;
        app.ParseCommandLine();
        EXPECT_EQ(app.mParams,
                  (std::vector<std::string>{"-record|", "-demofile|/tmp/my demo.dmo", "-changedir|/x"}));
    }
    // The stored arguments are cleared so applications made by later tests see none.
    PlatformSDL::SetCommandLineArgs(0, nullptr);
}

TEST(PlatformSDL, ResourceFolderBesideTheProgramOrInTheBuildTree)
{
    namespace fs = std::filesystem;
    TestFolder folder;
    const fs::path root = folder.Path();
    // Each data folder created lies nearer the program and wins over the earlier one. First
    // root/data two levels up, then root/build/data one level up, found from the path with a
    // trailing slash, then data inside the program's own folder. An empty path finds nothing.
    fs::create_directories(root / "build" / "game");
    std::string program = (root / "build" / "game").string();
    EXPECT_EQ(PlatformSDL::FindResourceFolder(program), "");
    fs::create_directories(root / "data");
    EXPECT_EQ(PlatformSDL::FindResourceFolder(program), (root / "data").string());
    fs::create_directories(root / "build" / "data");
    EXPECT_EQ(PlatformSDL::FindResourceFolder(program + "/"), (root / "build" / "data").string());
    fs::create_directories(root / "build" / "game" / "data");
    EXPECT_EQ(PlatformSDL::FindResourceFolder(program), (root / "build" / "game" / "data").string());
    EXPECT_EQ(PlatformSDL::FindResourceFolder(""), "");
}

TEST(PlatformSDL, ProductVersionIsTheProjectVersionOfTheBuild)
{
    // The version the build files give the project, read from them here.
    std::ifstream in(std::string(GLIMMER_TEST_DATA_DIR) + "/../../CMakeLists.txt");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    const std::string buildFile = text.str();
    // The version is taken from the project line of the CMake file, and both the application's
    // mProductVersion and the platform's GetProductVersion must equal it.
    ASSERT_TRUE(std::regex_search(buildFile, match, std::regex(R"(project\(Glimmerfall VERSION ([0-9.]+))")));

    UseHeadlessVideo();
    SDLTestApp app;
    EXPECT_EQ(app.mProductVersion, match[1].str()); // what demo files carry
    EXPECT_EQ(app.mPlatform->GetProductVersion("/any/folder"), match[1].str());
}

TEST(PlatformSDL, ThreadsRunAndAreJoined)
{
    UseHeadlessVideo();
    SDLTestApp app;
    std::atomic<int> runs{0};
    auto proc = [](void* argument) { ++*static_cast<std::atomic<int>*>(argument); };
    // The thread runs its procedure once before WaitThread returns. Waiting on null is tolerated,
    // and creating with a null procedure returns null.
    Platform::ThreadHandle thread = app.mPlatform->CreateThread(proc, &runs);
    ASSERT_NE(thread, nullptr);
    app.mPlatform->WaitThread(thread);
    EXPECT_EQ(runs.load(), 1);
    app.mPlatform->WaitThread(nullptr);
    EXPECT_EQ(app.mPlatform->CreateThread(nullptr, &runs), nullptr);
    EXPECT_NE(app.mPlatform->GetCurrentThreadId(), 0u);

    // A thread that cannot start (a stack larger than the address space)
    // answers null and never runs; its record is freed, which LeakSanitizer
    // checks at exit.
    SDL_SetHint(SDL_HINT_THREAD_STACK_SIZE, "4611686018427387904");
    testing::internal::CaptureStderr();
    Platform::ThreadHandle failed = app.mPlatform->CreateThread(proc, &runs);
    std::string printed = testing::internal::GetCapturedStderr();
    // The hint is cleared at once so later thread starts in this process use the default stack
    // size.
    SDL_SetHint(SDL_HINT_THREAD_STACK_SIZE, nullptr);
    if (failed != nullptr)
    {
        app.mPlatform->WaitThread(failed);
        GTEST_SKIP() << "this system started a thread with an impossible stack";
    }
    EXPECT_NE(printed.find("a thread could not be started"), std::string::npos) << printed;
    EXPECT_EQ(runs.load(), 1);
}

TEST(PlatformSDL, UserDataFolderAndSettingsFile)
{
    namespace fs = std::filesystem;
    UseHeadlessVideo();
    TestFolder temp;
    const fs::path home = temp.Path();
    EnvironmentScope environment;
    // XDG_DATA_HOME points at the test folder, so the data folder is company, product and
    // subfolder beneath it, with a trailing slash.
    environment.Set("XDG_DATA_HOME", home.c_str());

    std::string folder = (home / "Test Team" / "Prod" / "saves").string() + "/";
    {
        SDLTestApp app;
        app.mCompanyName = "Test Team";
        app.mProductName = "Prod";
        app.mDataSubFolder1 = "saves";
        app.mPlatform->Init();
        EXPECT_EQ(GetAppDataDir(), folder);
        EXPECT_TRUE(app.mHasFocus);
        EXPECT_TRUE(app.mActive);
        uint32_t value = 42;
        ASSERT_TRUE(RegistryWriteValue("SOFTWARE\\Test Team\\Prod", "Answer", 4, &value, 4));
    }
    // Once the first application is gone the settings file exists, and the second application,
    // with the same names, reads the value back.
    EXPECT_TRUE(FileExists(folder + "registry.bin"));
    {
        SDLTestApp app;
        app.mCompanyName = "Test Team";
        app.mProductName = "Prod";
        app.mDataSubFolder1 = "saves";
        app.mPlatform->Init();
        uint32_t value = 0;
        int length = 4;
        EXPECT_TRUE(RegistryReadValue("SOFTWARE\\Test Team\\Prod", "Answer", nullptr, &value, &length));
        EXPECT_EQ(value, 42u);
    }

    // Restoring the environment and the base folder keeps later tests from using this test's
    // folder.
    environment.Restore();
    SetBaseFolder("");
}
