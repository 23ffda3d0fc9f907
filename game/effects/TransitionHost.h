#pragma once

#include <functional>

namespace Lark
{

// What a screen transition needs of the game application beyond the
// application base (reached through gLarkApp): the application owns the
// running transition and its screens' flags. Tests implement it with a
// stand-in; the game application is adapted by AppTransitionHost.
class TransitionHost
{
public:
    virtual ~TransitionHost() = default;
    // Takes the running transition out of the widget tree and hands it to
    // the deferred deletion; the transition calls it when it has run its
    // course.
    virtual void RemoveTransition() = 0;
    // Sets the screens' flags for whether a transition runs (they stand
    // still and take no mouse input while one does).
    virtual void UpdateScreenTransitionFlags() = 0;
    // Called by the orb and paddle looks each time they draw; nothing by
    // default.
    virtual void OnTransitionDraw() {}
};

// Any application class with public RemoveTransition,
// UpdateScreenTransitionFlags and OnTransitionDraw, seen as a
// TransitionHost (the game application sits above the effects folder, so
// the transitions never name its class).
template <class App>
class AppTransitionHost final : public TransitionHost
{
public:
    explicit AppTransitionHost(App* app) : mApp(app) {}
    void RemoveTransition() override { mApp->RemoveTransition(); }
    void UpdateScreenTransitionFlags() override { mApp->UpdateScreenTransitionFlags(); }
    void OnTransitionDraw() override { mApp->OnTransitionDraw(); }

private:
    App* mApp; // not owned
};

// A member function of the application without arguments as a callback;
// empty for null.
template <class App>
std::function<void()> BindAppCallback(App* app, void (App::*callback)())
{
    if (callback == nullptr)
        return {};
    return [app, callback] { (app->*callback)(); };
}

}
