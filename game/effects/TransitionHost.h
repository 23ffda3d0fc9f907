#pragma once

namespace Lark
{

// What a screen transition needs of the game application beyond the
// application base (reached through gLarkApp): the application owns the
// running transition and its screens' flags. The game application
// implements it; tests use a stand-in.
class TransitionHost
{
public:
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

protected:
    ~TransitionHost() = default;
};

}
