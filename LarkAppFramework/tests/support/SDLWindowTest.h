#pragma once

// What every test program that opens real SDL windows (ctest label gl,
// under Xvfb) shares: the fixture that prepares the process for a window,
// and an application of the game's shape on the SDL platform.

#include "app/LarkAppBase.h"
#include "platform/PlatformSDL.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/TestFolder.h"

#include "files/PathUtil.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Lark
{

// Skips the test without an X display. Otherwise: no message box may wait
// for a click, sound goes to SDL's dummy driver (unless one is chosen),
// SDL runs on the X display and on nothing else, even where the headless
// tests' driver is set, and the user data folder is the test's own fresh
// folder, so two runs at once never share a settings file. TearDown puts
// the data folder and SDL's driver back.
// A fixture deriving from it returns from its own SetUp when IsSkipped().
class SDLWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        setenv("GLIMMER_HEADLESS", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        mHome.reset(new TestFolder());
        mEnvironment.Set("XDG_DATA_HOME", mHome->Path().c_str());
        // Where X refuses a connection, SDL would start its offscreen driver
        // instead, and the windows would show nowhere.
        mEnvironment.Set("SDL_VIDEODRIVER", "x11");
        // An X server whose last client has just left (the test before)
        // resets, and drops a connection made meanwhile; the next one is
        // taken once the server is ready. SDL's connection, held until
        // TearDown, keeps the server from resetting while the test runs.
        for (int attempt = 0; attempt < kConnectAttempts && !mHoldsVideo; ++attempt)
            mHoldsVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ASSERT_TRUE(mHoldsVideo) << "SDL cannot open the X display: " << SDL_GetError();
    }

    void TearDown() override
    {
        if (mHome == nullptr)
            return;
        if (mHoldsVideo)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        mHoldsVideo = false;
        mEnvironment.Restore();
        SetBaseFolder("");
        mHome.reset();
    }

    std::unique_ptr<TestFolder> mHome; // the user data folder while the test runs

private:
    static constexpr int kConnectAttempts = 5;
    EnvironmentScope mEnvironment;
    bool mHoldsVideo = false; // SDL's video, with its X connection, started here
};

// An application on the SDL platform at the game's 1024 x 768, under the
// test team's company name with its own product name and window title; it
// keeps the working folder.
class SDLWindowTestApp : public LarkAppBase
{
public:
    SDLWindowTestApp(const char* product, const char* title)
        : LarkAppBase([](LarkAppBase* app) { return new PlatformSDL(app); })
    {
        mCompanyName = "Glimmer Test Team";
        mProductName = product;
        mTitle = title;
        mWidth = 1024;
        mHeight = 768;
    }

    PlatformSDL& Platform() { return *static_cast<PlatformSDL*>(mPlatform); }
    bool ChangeDirHook(const std::string&) override { return true; }
};

}
