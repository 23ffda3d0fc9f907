#pragma once

#include "app/LarkAppBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

class Font;
class Graphics;
class HTTPDemoBridge;

// Glimmerfall's application: its names, its settings key and its 1024 x 768
// logical screen, drawn through OpenGL unless the player switched 3D off.
//
// Start-up: the settings hook reads "properties/default.xml" (the game's
// wording of the framework's messages) and the string table
// "properties/strings.xml"; the end of Init reads the resource manifest,
// loads the group "Init" at once, binds its resource ids (common/ResourceIds.h)
// and shows the loading screen; the loading thread loads "LoadingThread"
// behind it; once the main loop sees the thread done the game binds that
// group's ids and shows the title screen. The art is read at design size.
// Any failure on the way shows its message and ends the run with status 1.
//
// The menus and the game itself join later; until then one top-level widget
// shows the current screen and asks for a frame after every update.
class MyApp : public LarkAppBase
{
public:
    enum class Screen
    {
        kNone,    // before Init's end
        kLoading, // the group "Init" is in; the loading thread runs
        kTitle    // everything is loaded
    };

    // The title music's song id and file, and its fade-in per update.
    static constexpr int32_t kTitleSong = 0;
    static constexpr const char* kTitleMusicFile = "music/theme.ogg";
    static constexpr double kTitleMusicFadeStep = 0.01;

    MyApp();
    ~MyApp() override;

    Screen GetScreen() const { return mScreen; }

protected:
    void InitSettingsHook() override;
    void InitHook() override;
    // On the loading thread.
    void LoadingThreadProc() override;
    // On the main thread, once the update gate has seen the loader done.
    void RebuildUIResources() override;

private:
    class ScreenWidget;

    // Binds the resource ids of one group that the manager has loaded;
    // false (with the manager's error text set) when one is missing.
    bool BindGroup(const char* group);
    void ShowLoadingScreen();
    void ShowTitleScreen();
    // The title music fading in; silent without sound (the null managers
    // take the calls).
    void StartTitleSound();

    // The current screen, if any.
    void DrawCurrentScreen(Graphics& g);
    void DrawLoadingScreen(Graphics& g);
    void DrawTitleScreen(Graphics& g);
    void DrawTitleScene(Graphics& g);
    // Text centred on x with its baseline at y; nothing without a font.
    void DrawCentred(Graphics& g, Font* font, const LarkString& text, int x, int y);
    // The string table's text "Group_Id"; the id itself when it is missing,
    // so a gap in the table shows instead of vanishing.
    static LarkString GetText(const std::string& id);

    Screen mScreen = Screen::kNone;
    std::unique_ptr<ScreenWidget> mScreenWidget; // in the widget manager from construction to destruction
    // HTTP transfers record into and replay from this application's demo.
    std::unique_ptr<HTTPDemoBridge> mHTTPDemoBridge;
};

}
