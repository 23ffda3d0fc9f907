#pragma once

#include <cstdint>

namespace Lark
{

// What the loading screen needs of the game application beyond the
// application base (reached through gLarkApp). Tests implement it with a
// stand-in; the game application is adapted by AppLoadingScreenHost.
class LoadingScreenHost
{
public:
    virtual ~LoadingScreenHost() = default;
    // Music track 1 to 4, from its start or from where it stopped.
    virtual void PlayMusicTrack(int32_t track, bool restart) = 0;
    // Everything is loaded: the application removes the loading screen and
    // shows the main menu.
    virtual void OnLoadingDone() = 0;
    // The loading thread has bound the resource group "Init": its pictures
    // and fonts may be drawn from now on.
    virtual bool IsInitGroupLoaded() const = 0;
    // The loading thread failed; it has handed its error to the main thread.
    virtual bool HasLoadFailed() const = 0;
};

// Any application class with those four members, public, seen as a
// LoadingScreenHost (the game application sits above the shell folder, so
// the loading screen never names its class).
template <class App>
class AppLoadingScreenHost final : public LoadingScreenHost
{
public:
    explicit AppLoadingScreenHost(App* app) : mApp(app) {}
    void PlayMusicTrack(int32_t track, bool restart) override { mApp->PlayMusicTrack(track, restart); }
    void OnLoadingDone() override { mApp->OnLoadingDone(); }
    bool IsInitGroupLoaded() const override { return mApp->IsInitGroupLoaded(); }
    bool HasLoadFailed() const override { return mApp->HasLoadFailed(); }

private:
    App* mApp; // not owned
};

}
