#pragma once

namespace Lark
{

// The level preview's two-state machine of the power-up selection dialog:
// off (the fade falls to 0, the controls are drawn) and on (the fade rises
// to 20, the controls are hidden once it is there). In challenge mode,
// leaving a preview starts a window of 500 updates in which the next
// preview hides the dialog at once. Plain state, stepped once per update.
class PowerupPreview
{
public:
    static constexpr int kFadeSteps = 20;
    static constexpr int kQuickWindow = 500;

    // What the owner must do after a call.
    enum Result
    {
        kNothing = 0,
        kApplyControls = 1 // show or hide the controls by IsOn
    };

    // Turns the preview on or off; challenge: the dialog shows thumbnails.
    Result Set(bool on, bool challenge);
    // One update: the timer runs down and the fade moves one step.
    // dirty is set when the dialog must be drawn again.
    Result Step(bool challenge, bool& dirty);

    bool IsOn() const { return mOn; }
    int GetFade() const { return mFade; }
    int GetTimer() const { return mTimer; }
    // 1 at fade 0, 0 at fade 20.
    float GetOpacity() const;

private:
    int mFade = 0;
    int mTimer = 0;
    bool mOn = false;
};

}
