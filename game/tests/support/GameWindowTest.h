#pragma once

// The fixture of the tests that start the whole game in a real window: the
// game runs on the SDL platform from a working folder of its own, over the
// data set's folder, with no resource left from an earlier test. Fixtures
// that need more set-up call these first (and tear down their own before).

#include "PhysObj.h"
#include "levels/LevelInstance.h"
#include "files/PathUtil.h"
#include "objects/WaterBall.h"
#include "platform/PlatformSDL.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "registry/Registry.h"
#include "GameResourceManifest.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>

#include <algorithm>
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

// The game's "Is3D" setting written into the registry file of the user data
// folder home before the game starts: off, it draws in software (800 x 600
// with the 800 x 600 art).
inline void WriteIs3DSetting(const std::string& home, bool is3D)
{
    std::filesystem::create_directories(home + "/Morvi Games/Glimmerfall");
    Lark::SetBaseFolder("");
    Lark::RegistryRelease();
    Lark::RegistryLoad(home + "/Morvi Games/Glimmerfall/registry.bin");
    const uint8_t value[4] = {uint8_t(is3D ? 1 : 0), 0, 0, 0};
    Lark::RegistryWriteValue("SOFTWARE\\Morvi\\Glimmerfall", "Is3D", 4, value, 4);
    Lark::RegistrySave();
    Lark::RegistryRelease();
}

// The game's current player (made under name when there is none) at a
// level of the adventure (reached and current), with every hint seen and
// no rank-up pending, every dialog closed; null without a player.
template <class App>
inline Lark::BulwarkProfile* PlayerAtLevel(App& app, const char* name, int level)
{
    if (app.GetCurrentProfile() == nullptr)
        if (Lark::Profile* made = app.mProfileMgr->AddProfile(Lark::LarkString(name), false))
            app.mProfileMgr->SetCurrentProfile(made);
    Lark::BulwarkProfile* player = app.GetCurrentProfile();
    if (player == nullptr)
        return nullptr;
    app.KillAllDialogs();
    player->SetAllHintFlags();
    player->SetRankUpPending(false);
    player->SetLevelsReached(level);
    player->SetCurrentLevel(level);
    return player;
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

// A real left click at the centre of a widget, wherever it stands (a
// dialog's buttons too): its place on the screen, turned into window pixels.
inline void ClickWidgetCentre(SDL_Window* window, Lark::WidgetManager* manager, Lark::Widget* widget)
{
    const Lark::Point at = widget->GetAbsPos();
    int x = at.mX + widget->mWidth / 2;
    int y = at.mY + widget->mHeight / 2;
    manager->LogicalToMouse(x, y);
    ClickAt(window, x, y);
}

// The orbs a shot may still pop: visible and collidable.
inline int CountOrbs(Lark::LevelInstance* level)
{
    int n = 0;
    for (const Lark::RefPtr<Lark::PhysObj>& obj : level->GetObjects())
        n += obj->GetClassType() == Lark::WaterBall::kClassType && obj->IsVisible() && obj->IsCollidable() ? 1 : 0;
    return n;
}

// A scripted player's aim at the orbs of a level, for the point-at-mouse
// controls of a window whose play field fills it (1024 x 768 unless told
// otherwise): it keeps to one orb while its shots hit,
// spreads its aim around it as they miss, and moves on to the next orb
// after seven misses.
class OrbAim
{
public:
    // The window point to rest the pointer on before the next launch; false
    // when no orb stands. Each call counts as one launch at the point.
    bool Pick(Lark::LevelInstance* level, int& x, int& y, int windowWidth = 1024, int windowHeight = 768)
    {
        const int orbs = CountOrbs(level);
        if (orbs == 0)
            return false;
        if (level != mLevel || orbs < mOrbsAtLaunch)
            mMisses = 0;
        else
            ++mMisses;
        mLevel = level;
        mOrbsAtLaunch = orbs;
        int index = (mMisses / 7) % orbs;
        for (const Lark::RefPtr<Lark::PhysObj>& obj : level->GetObjects())
        {
            if (obj->GetClassType() != Lark::WaterBall::kClassType || !obj->IsVisible() || !obj->IsCollidable())
                continue;
            if (index-- > 0)
                continue;
            const Lark::Vec2 p = obj->GetPosition();
            float ux = 0.0f;
            float uy = 0.0f;
            if (!BallisticAim(level, p.x, p.y, ux, uy, StraightShot::kTake))
            {
                ux = p.x - 400.0f;
                uy = 300.0f - p.y;
                const float length = std::max(std::sqrt(ux * ux + uy * uy), 1.0f);
                ux /= length;
                uy /= length;
            }
            static const int kSpread[7] = {0, 1, -1, 2, -2, 3, -3};
            const float a = 0.05f * static_cast<float>(kSpread[mMisses % 7]);
            const float rx = ux * std::cos(a) - uy * std::sin(a);
            const float ry = ux * std::sin(a) + uy * std::cos(a);
            // Far from the paddle, so that one pixel turns it little.
            const float reach = 330.0f * static_cast<float>(windowWidth) / 1024.0f;
            x = windowWidth / 2 + static_cast<int>(std::lround(reach * rx));
            y = windowHeight / 2 - static_cast<int>(std::lround(reach * ry));
            return true;
        }
        return false;
    }

private:
    Lark::LevelInstance* mLevel = nullptr; // compared only
    int mOrbsAtLaunch = 0;
    int mMisses = 0;
};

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
