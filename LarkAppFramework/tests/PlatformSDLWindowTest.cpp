// The SDL platform with a real window: these run under Xvfb (label gl).
#include "platform/PlatformSDL.h"

#include "app/LarkAppBase.h"
#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/XScreenGrab.h"

#include "registry/Registry.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

using namespace Lark;

namespace
{
// An application of the game's shape: 1024 x 768, its own company and
// product, quitting through a real SDL quit event after a number of updates.
class WindowTestApp : public SDLWindowTestApp
{
public:
    WindowTestApp() : SDLWindowTestApp("WindowTest", "Glimmer Window Test") {}

    void UpdateFrames() override
    {
        LarkAppBase::UpdateFrames();
        ++mUpdates;
        if (mUpdates == mQuitAtUpdate)
            PushQuit();
    }

    int mUpdates = 0;
    int mQuitAtUpdate = -1;
};

class PlatformSDLWindow : public SDLWindowTest
{
protected:
    std::string SettingsFile() const { return mHome->Path("Glimmer Test Team/WindowTest/registry.bin"); }
};

void PushAltReturn()
{
    PushKey(true, SDLK_RETURN, KMOD_LALT);
}

bool IsFullScreen(SDL_Window* window)
{
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}
}

TEST_F(PlatformSDLWindow, OpensTheWindowRunsUpdatesAndQuits)
{
    {
        WindowTestApp app;
        app.mRegistryKey = "Glimmer Test Team\\WindowTest";
        app.mQuitAtUpdate = 50;
        app.Init();
        app.mMusicVolume = 0.4;
        SDL_Window* window = app.Platform().GetWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(SDL_GetWindowTitle(window), "Glimmer Window Test");
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        EXPECT_EQ(width, 1024);
        EXPECT_EQ(height, 768);
        EXPECT_FALSE(IsFullScreen(window));

        // Updates are paced by the clock: 50 updates of 10 ms cannot end
        // sooner than about half a second.
        auto start = std::chrono::steady_clock::now();
        app.Start();
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_TRUE(app.mShuttingDown);
        EXPECT_TRUE(app.mQuitRequested);
        EXPECT_GE(app.mUpdates, 50);
        EXPECT_GE(elapsed.count(), 450);
        EXPECT_EQ(app.GetExitStatus(), 0);
    }
    // The settings file is written when the application is gone, with the
    // settings under the company's and product's key and the run marked
    // as ended cleanly.
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    RegistryLoad(SettingsFile());
    const char* key = "SOFTWARE\\Glimmer Test Team\\WindowTest";
    for (const auto& stored : {std::make_pair("MusicVolume", 40u), std::make_pair("InProgress", 0u)})
    {
        uint32_t value = 99;
        int length = 4;
        EXPECT_TRUE(RegistryReadValue(key, stored.first, nullptr, &value, &length)) << stored.first;
        EXPECT_EQ(value, stored.second) << stored.first;
    }
    RegistryRelease();
}

TEST_F(PlatformSDLWindow, AltReturnTogglesDesktopFullScreen)
{
    WindowTestApp app;
    app.Init();
    SDL_Window* window = app.Platform().GetWindow();
    ASSERT_NE(window, nullptr);

    PushAltReturn();
    app.Platform().PumpEvents();
    app.ProcessEventQueue(false);
    EXPECT_FALSE(app.mWindowed);
    EXPECT_EQ(app.Platform().GetWindow(), window);
    EXPECT_TRUE(IsFullScreen(window));

    PushAltReturn();
    app.Platform().PumpEvents();
    app.ProcessEventQueue(false);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_FALSE(IsFullScreen(window));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);

    // Quitting from full screen leaves it first, then ends the loop; the
    // settings still say full screen.
    PushAltReturn();
    app.Platform().PumpEvents();
    app.ProcessEventQueue(false);
    ASSERT_TRUE(IsFullScreen(window));
    PushQuit();
    app.Start();
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_FALSE(IsFullScreen(window));
    EXPECT_FALSE(app.mWindowed);
}

std::string Text(const Rect& rect)
{
    return "(" + std::to_string(rect.mX) + ", " + std::to_string(rect.mY) + ", " +
           std::to_string(rect.mWidth) + " x " + std::to_string(rect.mHeight) + ")";
}

// Where the X server has the window's content: its place and size.
std::string ShownWindowRect(SDL_Window* window)
{
    Rect shown;
    EXPECT_TRUE(ShownWindowPlace(window, shown.mX, shown.mY) &&
                ShownWindowSize(window, shown.mWidth, shown.mHeight));
    return Text(shown);
}

// On an X server without a window manager, which honours no full-screen
// request: full screen covers the screen with the window itself, in either
// renderer, and leaving puts the window back where it stood, also after
// the other renderer made its own window meanwhile; a window made in full
// screen leaves it centred on the screen.
TEST_F(PlatformSDLWindow, FullScreenCoversTheScreenAndLeavingPutsTheWindowBackInEitherRenderer)
{
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    const std::string whole = Text(Rect(screen.x, screen.y, screen.w, screen.h));
    for (bool is3D : {false, true})
    {
        SCOPED_TRACE(is3D ? "3D" : "software");
        WindowTestApp app;
        app.mDefault3D = is3D;
        app.Init();
        ASSERT_EQ(app.Is3DAccelerated(), is3D);
        const std::string stood = ShownWindowRect(app.Platform().GetWindow());

        PushAltReturn();
        app.Platform().PumpEvents();
        app.ProcessEventQueue(false);
        ASSERT_FALSE(app.mWindowed);
        EXPECT_EQ(ShownWindowRect(app.Platform().GetWindow()), whole);

        // The other renderer, in full screen.
        app.Set3DAcceleration(!is3D, true);
        ASSERT_EQ(app.Is3DAccelerated(), !is3D);
        EXPECT_EQ(ShownWindowRect(app.Platform().GetWindow()), whole);

        PushAltReturn();
        app.Platform().PumpEvents();
        app.ProcessEventQueue(false);
        ASSERT_TRUE(app.mWindowed);
        EXPECT_EQ(ShownWindowRect(app.Platform().GetWindow()), stood);

        // Back to the first renderer in a window: it stays where it stood.
        app.Set3DAcceleration(is3D, true);
        EXPECT_EQ(ShownWindowRect(app.Platform().GetWindow()), stood);
    }
    for (bool is3D : {false, true})
    {
        SCOPED_TRACE(is3D ? "made in full screen, 3D" : "made in full screen, software");
        WindowTestApp app;
        app.mDefault3D = is3D;
        app.mWindowed = false;
        app.Init();
        ASSERT_FALSE(app.mWindowed);
        EXPECT_EQ(ShownWindowRect(app.Platform().GetWindow()), whole);
        PushAltReturn();
        app.Platform().PumpEvents();
        app.ProcessEventQueue(false);
        ASSERT_TRUE(app.mWindowed);
        EXPECT_EQ(ShownWindowRect(app.Platform().GetWindow()),
                  Text(Rect(screen.x + (screen.w - 1024) / 2, screen.y + (screen.h - 768) / 2, 1024, 768)));
    }
}

TEST_F(PlatformSDLWindow, ResizingAnAcceleratedWindowSetsTheViewportAndKeepsTheDisplaysPresentRect)
{
    WindowTestApp app;
    app.mDefault3D = true;
    app.mResizable = true;
    app.Init();
    NativeDisplay* display = app.mDisplay;
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->Is3DDeviceReady()) << display->mErrorText;
    SDL_Window* window = app.Platform().GetWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(display->mPresentRect, Rect(0, 0, 1024, 768));

    // The player drags the window's edge: the desktop resizes the window and
    // says so.
    SDL_SetWindowSize(window, 1100, 800);
    for (uint8_t kind : {uint8_t(SDL_WINDOWEVENT_RESIZED), uint8_t(SDL_WINDOWEVENT_SIZE_CHANGED)})
        PushWindowEvent(kind, 1100, 800, SDL_GetWindowID(window));
    app.Platform().PumpEvents();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1100);
    EXPECT_EQ(viewport[3], 800);
    // Not the plain window's fitted rectangle (17, 0, 1066, 800): the
    // display keeps its own until it is made again.
    EXPECT_EQ(display->mPresentRect, Rect(0, 0, 1024, 768));

    // Once the clock has moved on the display is made again at the new size.
    SDL_Delay(5);
    app.Platform().ProcessPendingResize();
    EXPECT_EQ(app.mWindowedWidth, 1100);
    EXPECT_EQ(app.mWindowedHeight, 800);
    ASSERT_EQ(app.mDisplay, display);
    EXPECT_TRUE(display->Is3DDeviceReady());
    EXPECT_EQ(display->mPresentRect, Rect(0, 0, 1100, 800));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1100);
    EXPECT_EQ(viewport[3], 800);
}

TEST_F(PlatformSDLWindow, CursorsAndVisibility)
{
    WindowTestApp app;
    app.Init();
    PlatformSDL& platform = app.Platform();
    for (int index = 0; index <= 11; ++index)
        EXPECT_NE(platform.GetCursorHandle(index), nullptr) << index;
    EXPECT_EQ(platform.GetCursorHandle(12), nullptr);

    platform.SetCursor(13);
    EXPECT_EQ(SDL_GetCursor(), platform.GetCursorHandle(0));
    platform.SetCursor(12);
    EXPECT_EQ(SDL_GetCursor(), platform.GetCursorHandle(PlatformSDL::kBlankCursor));
    platform.SetCursor(-1);
    EXPECT_EQ(SDL_GetCursor(), platform.GetCursorHandle(PlatformSDL::kBlankCursor));
    EXPECT_TRUE(platform.IsPointerShown());

    platform.SetCursorVisible(false);
    platform.SetCursor(1);
    EXPECT_EQ(SDL_GetCursor(), platform.GetCursorHandle(1));
    EXPECT_FALSE(platform.IsPointerShown());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    platform.SetCursorVisible(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(PlatformSDLWindow, ScreenSizes)
{
    WindowTestApp app;
    app.Init();
    PlatformSDL& platform = app.Platform();
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &bounds), 0);
    Rect area = platform.GetScreenWorkArea();
    EXPECT_EQ(area, Rect(bounds.x, bounds.y, bounds.w, bounds.h));

    int insetWidth = 0;
    int insetHeight = 0;
    platform.GetFrameInsets(insetWidth, insetHeight);
    int width = 0;
    int height = 0;
    platform.GetScreenSize(true, width, height);
    EXPECT_EQ(width, bounds.w - insetWidth);
    EXPECT_EQ(height, bounds.h - insetHeight);

    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    platform.GetScreenSize(false, width, height);
    EXPECT_GE(width, mode.w);
    EXPECT_GE(height, mode.h);
}
