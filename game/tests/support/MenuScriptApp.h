#pragma once

// The game as main runs it, driven by a test's script: once the main menu
// first stands, every update runs the script with the number of updates
// since; after GiveUpUpdates updates the game quits, so that a test whose
// script never ends fails instead of hanging.

#include "MyApp.h"
#include "platform/PlatformSDL.h"
#include "tests/support/SDLTestEvents.h"

#include <SDL.h>

#include <functional>

namespace GameTest
{

template <class Self, int GiveUpUpdates>
class MenuScriptApp : public Lark::MyApp
{
public:
    // Stays empty in the application on purpose: a test-only slot that each
    // test fills with its own body (what to do at each update from the menu on).
    std::function<void(Self& app, int menuUpdate)> mScript;
    int mUpdates = 0;
    int mMenuUpdates = -1;

    void UpdateFrames() override
    {
        Lark::MyApp::UpdateFrames();
        if (mMenuUpdates < 0 && mMainMenu != nullptr)
            mMenuUpdates = 0;
        if (mMenuUpdates >= 0 && mScript)
            mScript(static_cast<Self&>(*this), mMenuUpdates++);
        if (++mUpdates == GiveUpUpdates)
            Lark::PushQuit();
    }

    SDL_Window* Window() { return static_cast<Lark::PlatformSDL*>(mPlatform)->GetWindow(); }
};

}
