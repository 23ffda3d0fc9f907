#pragma once

// The fixture of the tests that start the whole game in a real window: the
// game runs on the SDL platform from a working folder of its own, over the
// data set's folder, with no resource left from an earlier test. Fixtures
// that need more set-up call these first (and tear down their own before).

#include "PhysObj.h"
#include "levels/LevelInstance.h"
#include "platform/PlatformSDL.h"
#include "GameResourceManifest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace GameTest
{

// The real pointer moves (the X server reports the motion), and the motion
// is posted as the desktop posts it; window pixels.
inline void MovePointerTo(SDL_Window* window, int x, int y)
{
    SDL_WarpMouseInWindow(window, x, y);
    Lark::PushMotion(x, y);
}

// A real left click at (x, y) of the window.
inline void ClickAt(SDL_Window* window, int x, int y)
{
    MovePointerTo(window, x, y);
    Lark::PushButton(true, SDL_BUTTON_LEFT, x, y);
    Lark::PushButton(false, SDL_BUTTON_LEFT, x, y);
}

// Closes every open dialog of the application: a first play's hints and
// power-up choice would cover the level and take the clicks.
template <class App>
inline void CloseAllDialogs(App& app)
{
    std::vector<int> ids;
    for (const auto* dialog : app.mDialogList)
        ids.push_back(dialog->mId);
    for (int id : ids)
        app.KillDialog(id);
}

// A line typed into the focused edit box, then Return, as a player
// answers a dialog that asks for a name.
inline void TypeLine(const char* text)
{
    Lark::PushText(text);
    Lark::PushKey(true, SDLK_RETURN, 0);
    Lark::PushKey(false, SDLK_RETURN, 0);
}

// What a scripted player aims at straight above or below the paddle.
enum class StraightShot
{
    kTake,   // shoot straight up or down
    kRefuse, // report the point out of reach
};

// The launch direction (x right, y up) that sends a ball from the paddle
// onto (tx, ty) of the play field along the flatter of the two arcs, the
// balls falling with gGravity from the speed the ceiling gives them; false
// when the point is out of reach.
inline bool BallisticAim(Lark::LevelInstance* level, float tx, float ty, float& ux, float& uy,
                         StraightShot straight)
{
    const float g = Lark::gGravity;
    float cap = level->GetBallCeiling();
    if (cap > 100.0f)
        cap = 20.0f;
    ux = tx - 400.0f;
    uy = 300.0f - ty;
    const float length = std::sqrt(ux * ux + uy * uy);
    if (length <= 0.0f || g <= 0.0f)
        return false;
    ux /= length;
    uy /= length;
    for (int pass = 0; pass < 4; ++pass)
    {
        // The held ball sits on the paddle's face, 17 units out.
        const float bx = 400.0f + 17.0f * ux;
        const float by = 300.0f - 17.0f * uy;
        const float v2 = (by - cap) * 2.0f * g;
        const float dx = tx - bx;
        const float h = by - ty;
        const float disc = v2 * v2 - g * (g * dx * dx + 2.0f * h * v2);
        if (v2 <= 0.0f || disc < 0.0f)
            return false;
        if (std::fabs(dx) < 0.5f)
        {
            if (straight == StraightShot::kRefuse)
                return false;
            ux = 0.0f;
            uy = h >= 0.0f ? 1.0f : -1.0f;
            continue;
        }
        const float angle = std::atan((v2 - std::sqrt(disc)) / (g * std::fabs(dx)));
        ux = (dx < 0.0f ? -1.0f : 1.0f) * std::cos(angle);
        uy = std::sin(angle);
    }
    return true;
}

class GameWindowTest : public Lark::SDLWindowTest
{
protected:
    void SetUp() override
    {
        SDLWindowTest::SetUp();
        if (IsSkipped())
            return;
        mWorkingFolder.reset(new WorkingFolder(std::filesystem::current_path().string()));
        Lark::LarkAppBase::SetDefaultPlatformFactory([](Lark::LarkAppBase* app) { return new Lark::PlatformSDL(app); });
        ClearResourceGlobals();
        // The platform copies the arguments, so locals serve.
        const std::string changeDir = std::string("-changedir=") + GLIMMER_DATA_SET_DIR;
        const char* argv[] = {"Glimmerfall", changeDir.c_str()};
        Lark::PlatformSDL::SetCommandLineArgs(2, argv);
    }

    void TearDown() override
    {
        Lark::LarkAppBase::SetDefaultPlatformFactory(nullptr);
        ClearResourceGlobals();
        Lark::PlatformSDL::SetCommandLineArgs(0, nullptr);
        mWorkingFolder.reset();
        SDLWindowTest::TearDown();
    }

    std::unique_ptr<WorkingFolder> mWorkingFolder;
};

}
