#include "effects/TransitionScreen.h"

#include "effects/TransitionHost.h"
#include "common/ResourceIds.h"

#include "app/LarkAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "math/Interpolation.h"
#include "widgets/Dialog.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <limits>
#include <utility>

namespace Lark
{

TransitionScreen::TransitionScreen(TransitionHost* app, Callback nextScreen, bool soundFlag, int32_t total,
                                   int32_t fadeInEnd, int32_t midpoint, int32_t inSound, int32_t outSound)
    : mApp(app),
      mNextScreen(std::move(nextScreen)),
      mFadeInEnd(fadeInEnd),
      mMidpoint(midpoint),
      mSoundFlag(soundFlag),
      mInSound(inSound),
      mOutSound(outSound),
      mTotal(total)
{
    // Above every screen and dialog, and over the overlays they defer.
    mPriority = 1000;
    mOverlayLevel = 100;
    mHasTransparency = true;
}

TransitionScreen::~TransitionScreen() = default;

void TransitionScreen::AdoptHost(std::unique_ptr<TransitionHost> host)
{
    mOwnedHost = std::move(host);
    mApp = mOwnedHost.get();
}

void TransitionScreen::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    // A transition removed before its midpoint never builds its screen, but
    // the dialogs that waited for it still close.
    CloseQueuedDialogs();
}

void TransitionScreen::CloseQueuedDialogs()
{
    std::vector<Dialog*> dialogs;
    dialogs.swap(mDialogsToClose);
    for (Dialog* dialog : dialogs)
    {
        // A queued dialog the player or the game closed meanwhile is gone:
        // it is neither read nor mistaken for a newer dialog of its id.
        const std::list<Dialog*>& open = gLarkApp->mDialogList;
        if (std::find(open.begin(), open.end(), dialog) != open.end())
            gLarkApp->KillDialogObject(dialog);
    }
}

void TransitionScreen::QueueDialogClose(Dialog* dialog)
{
    if (dialog == nullptr)
        return;
    if (mUpdateCount < mMidpoint)
        mDialogsToClose.push_back(dialog);
    else
        gLarkApp->KillDialogObject(dialog);
}

float TransitionScreen::GetCoverage() const
{
    const int32_t t = mUpdateCount;
    if (t <= mFadeInEnd)
        return InterpolateFloat(t, 0.0f, 1.0f, mFadeInEnd);
    if (t > mMidpoint)
        return InterpolateFloat(t - mMidpoint, 1.0f, 0.0f, mTotal - mMidpoint);
    return 1.0f;
}

void TransitionScreen::Update()
{
    Widget::Update();
    MarkDirty();
    const int32_t t = mUpdateCount;
    if (t == 1 && mSoundFlag && mInSound != -1)
        gLarkApp->PlaySample(mInSound);
    if (t == mMidpoint)
        RunMidpoint();
    if (t == mMidpoint + 1)
    {
        gLarkApp->ClearUpdateBacklog(false);
        if (mSoundFlag && mOutSound != -1)
            gLarkApp->PlaySample(mOutSound);
    }
    // Only while still the application's running transition: one that a
    // newer switch replaced during its callback is already on its way out,
    // and removing "the" transition now would remove the newer one.
    if (t >= mTotal && mManager != nullptr)
        mApp->RemoveTransition();
}

void TransitionScreen::RunMidpoint()
{
    CloseQueuedDialogs();
    if (!mNextScreen || mManager == nullptr)
        return;
    // The fully covered picture stays on screen while the next screen is
    // built, and the time the building took is not replayed afterwards.
    gLarkApp->DrawFrame(false);
    // Called once: a callback that starts another switch cannot run this
    // one's again.
    Callback callback = std::move(mNextScreen);
    mNextScreen = nullptr;
    callback();
    gLarkApp->DrawFrame(false);
    gLarkApp->ClearUpdateBacklog(false);
    mApp->UpdateScreenTransitionFlags();
}

void TransitionScreen::BorderCrossing(double cx, double cy, double angle, int32_t width, int32_t height, double& x,
                                      double& y)
{
    const double dx = std::cos(angle);
    const double dy = -std::sin(angle);
    double best = std::numeric_limits<double>::infinity();
    auto consider = [&best](double s) {
        if (s >= 0.0 && s < best)
            best = s;
    };
    // Directions nearly along a line never meet it within the window.
    const double kTiny = 1e-12;
    if (std::fabs(dx) > kTiny)
    {
        consider((0.0 - cx) / dx);
        consider((double(width) - cx) / dx);
    }
    if (std::fabs(dy) > kTiny)
    {
        consider((0.0 - cy) / dy);
        consider((double(height) - cy) / dy);
    }
    if (!std::isfinite(best))
        best = 0.0;
    x = cx + best * dx;
    y = cy + best * dy;
}

void TransitionScreen::DrawPaddle(Graphics* g, int32_t x, int32_t y, double angle)
{
    Image* paddle = IMAGE_SW_BIGPADDLE;
    if (paddle == nullptr)
        return;
    g->DrawImageRotated(paddle, x - paddle->GetWidth() / 2, y - paddle->GetHeight() / 2, angle);
}

}
