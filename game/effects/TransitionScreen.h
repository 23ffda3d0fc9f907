#pragma once

#include "effects/TransitionHost.h"

#include "widgets/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Lark
{

class Dialog;
class Graphics;
class WidgetManager;

// A full-window widget that covers the screen with an animation while the
// game switches screens. At its midpoint, with the window fully covered, it
// closes the dialogs queued for the switch and calls the next-screen
// callback, which builds the new screen beneath it; then it uncovers the new
// screen and has the application remove it.
//
// Its own update count is its clock t (updates of 10 ms). It sits above
// every screen and dialog (priority 1000) and lets what lies beneath show
// through. The base draws nothing; the looks are TransitionScreen_Orb,
// TransitionScreen_Paddle and TransitionScreen_Paddle2.
class TransitionScreen : public Widget
{
public:
    // The next screen's builder; an empty one builds nothing.
    using Callback = std::function<void()>;

    ~TransitionScreen() override;

    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;

    // Before the midpoint the dialog waits in the list and closes at the
    // midpoint (or when the transition is removed); from the midpoint on it
    // closes at once. Nothing for null.
    void QueueDialogClose(Dialog* dialog);
    // How much of the window is covered, 0..1: rising up to the fade-in
    // end, 1 up to the midpoint, falling to 0 at the total.
    float GetCoverage() const;

    int32_t GetTotal() const { return mTotal; }
    int32_t GetFadeInEnd() const { return mFadeInEnd; }
    int32_t GetMidpoint() const { return mMidpoint; }
    int32_t GetInSound() const { return mInSound; }
    int32_t GetOutSound() const { return mOutSound; }

    // Where the ray from (cx, cy) in direction (cos angle, -sin angle)
    // first meets one of the lines x = 0, x = width, y = 0, y = height
    // (the smallest parameter not below 0).
    static void BorderCrossing(double cx, double cy, double angle, int32_t width, int32_t height, double& x,
                               double& y);

protected:
    // Sound ids of -1 play nothing.
    TransitionScreen(TransitionHost* app, Callback nextScreen, bool soundFlag, int32_t total, int32_t fadeInEnd,
                     int32_t midpoint, int32_t inSound, int32_t outSound);

    // For the looks' constructors that take the application itself.
    void AdoptHost(std::unique_ptr<TransitionHost> host);

    TransitionHost* mApp; // the game application, or mOwnedHost's adapter of it
    Callback mNextScreen;
    std::vector<Dialog*> mDialogsToClose; // not owned: the application's dialogs
    int32_t mFadeInEnd;
    int32_t mMidpoint;
    bool mSoundFlag;
    int32_t mInSound;
    int32_t mOutSound;
    int32_t mTotal;

    // The paddle picture centred on (x, y), turned by angle radians.
    static void DrawPaddle(Graphics* g, int32_t x, int32_t y, double angle);

private:
    std::unique_ptr<TransitionHost> mOwnedHost;

    void CloseQueuedDialogs();
    void RunMidpoint();
};

}
