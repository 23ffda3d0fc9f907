/*
 * Runs screen transitions as a black full-window fade timed by the widget's update count. Coverage
 * rises until mFadeInEnd, the app's callback builds the next screen at mMidpoint, and coverage
 * falls until mTotal, when the app removes the transition. Dialogs queued before the midpoint are
 * killed at the midpoint or when the widget leaves its manager. The loading screen drives the
 * app's loading thread and draws its progress, and the story parser only walks the file's
 * elements.
 */
#include "standins/ShellStandIns.h"

#include "common/ResourceIds.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"
#include "resources/ResourceManager.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include "math/Interpolation.h"
#include "parse/ParserElement.h"

#include <algorithm>

namespace Lark
{

TransitionScreen::TransitionScreen(MyApp* app, MyApp::ScreenCallback callback, bool sound, int total,
                                   int fadeInEnd, int midpoint, int32_t inSound)
    : mApp(app), mCallback(callback), mFadeInEnd(fadeInEnd), mMidpoint(midpoint), mSound(sound),
      mInSound(inSound), mTotal(total)
{
    mHasTransparency = true;
    mPriority = 1000;
}

TransitionScreen::~TransitionScreen() = default;

void TransitionScreen::Update()
{
    Widget::Update();
    MarkDirty();
    const int t = mUpdateCount;
    // The in-sound plays once, when the count reads 1; an in-sound of -1 means there is none.
    if (t == 1 && mSound && mInSound != -1)
        mApp->PlaySample(mInSound);
    if (t == mMidpoint)
    {
        // Queued dialogs close before the callback swaps the screen, and the update backlog is
        // cleared after the callback and again one update later.
        CloseQueuedDialogs();
        if (mCallback != nullptr)
        {
            (mApp->*mCallback)();
            mApp->ClearUpdateBacklog(false);
            mApp->UpdateScreenTransitionFlags();
        }
    }
    if (t == mMidpoint + 1)
        mApp->ClearUpdateBacklog(false);
    if (t >= mTotal)
        mApp->RemoveTransition();
}

void TransitionScreen::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    CloseQueuedDialogs();
}

void TransitionScreen::CloseQueuedDialogs()
{
    std::vector<Dialog*> dialogs;
    // Swapping into a local first empties the member, so a kill that queues another dialog does
    // not change the list being walked.
    dialogs.swap(mDialogsToClose);
    for (Dialog* dialog : dialogs)
        mApp->KillDialogObject(dialog);
}

void TransitionScreen::QueueDialogClose(Dialog* dialog)
{
    if (dialog == nullptr)
        return;
    // Before the midpoint the dialog stays up under the cover until the screen changes; from the
    // midpoint on it is killed at once.
    if (mUpdateCount < mMidpoint)
        mDialogsToClose.push_back(dialog);
    else
        mApp->KillDialogObject(dialog);
}

float TransitionScreen::GetCoverage() const
{
    const int t = mUpdateCount;
    // For the Orb's 50, 19, 31, coverage climbs over updates 0 to 19, holds at 1 for 20 to 31, and
    // falls over 32 to 50 across 19 steps.
    if (t <= mFadeInEnd)
        return InterpolateFloat(t, 0.0f, 1.0f, mFadeInEnd);
    if (t > mMidpoint)
        return InterpolateFloat(t - mMidpoint, 1.0f, 0.0f, mTotal - mMidpoint);
    return 1.0f;
}

void TransitionScreen::Draw(Graphics* g)
{
    const float c = GetCoverage();
    if (c <= 0)
        return;
    // Alpha is the coverage scaled to 0..255: a coverage of 0.5 gives 127.
    g->SetColor(Color(0, 0, 0, int(c * 255)));
    g->FillRect(0, 0, mWidth, mHeight);
}

TransitionScreen_Orb::TransitionScreen_Orb(MyApp* app, MyApp::ScreenCallback callback, bool sound)
    : TransitionScreen(app, callback, sound, 50, 19, 31, SOUND_SCREENWIPE_ORB_IN)
{
}

TransitionScreen_Paddle::TransitionScreen_Paddle(MyApp* app, MyApp::ScreenCallback callback, bool sound)
    : TransitionScreen(app, callback, sound, 50, 19, 31, SOUND_SCREENWIPE_PADDLE_IN)
{
}

// It is longer and slower than the other two variants, and it has no in-sound.
TransitionScreen_Paddle2::TransitionScreen_Paddle2(MyApp* app, MyApp::ScreenCallback callback, bool sound)
    : TransitionScreen(app, callback, sound, 75, 31, 43, -1)
{
}

LoadingScreen::LoadingScreen(MyApp* app) : mApp(app)
{
    // This screen starts the loading thread, not Start.
    mApp->mStartLoadingThreadAtStart = false;
    mApp->mYieldToLoadingThread = false;
}

LoadingScreen::~LoadingScreen()
{
    mApp->mResourceManager->DeleteResources("LoadingScreen");
}

void LoadingScreen::Update()
{
    Widget::Update();
    // The thread starts on the first update, not at construction.
    if (!mApp->mLoadingThreadStarted)
    {
        mApp->StartLoadingThread();
        mApp->mYieldToLoadingThread = false;
    }
    if (!mApp->mLoadingThreadCompleted)
    {
        if (mApp->IsInitGroupLoaded())
        {
            ++mProgressCounter;
            // From the 41st counted update on, the app is told to yield to the loading thread.
            mApp->mYieldToLoadingThread = mProgressCounter > 40;
            MarkDirty();
        }
        return;
    }
    // The load failed: its error ends the run; nothing to hand over.
    if (mApp->HasLoadFailed())
        return;
    // One last frame is drawn before OnLoadingDone hands over.
    mApp->DrawFrame(false);
    mApp->OnLoadingDone();
}

void LoadingScreen::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    // The screen stays plain black until the init group is loaded and the counter starts, or when
    // there is no background image.
    if (mProgressCounter == 0 || IMAGE_MM_BACKGROUND == nullptr)
        return;
    g->DrawImage(IMAGE_MM_BACKGROUND, 200, 0);
    if (IMAGE_MM_BACKGROUND_LEFT != nullptr)
        g->DrawImage(IMAGE_MM_BACKGROUND_LEFT, 200 - IMAGE_MM_BACKGROUND_LEFT->GetWidth(), 0);
    if (mProgressCounter <= 19)
    {
        // Counters 1 to 19 fade the black cover out: counter 10 gives alpha 255 - 127 = 128.
        g->SetColor(Color(0, 0, 0, 255 - mProgressCounter * 255 / 20));
        g->FillRect(0, 0, mWidth, mHeight);
        return;
    }
    Image* bar = IMAGE_LOADING_LOADINGBAR;
    Image* fill = IMAGE_LOADING_LOADINGBAR_FILL;
    const int t = mProgressCounter - 20;
    const int x0 = (1024 - bar->GetWidth()) / 2;
    // The bar slides in from x 1024 to its centred x0 over 20 updates, then stays there.
    const int x = t < 20 ? InterpolateInt(t, 1024, x0, 20) : x0;
    g->DrawImage(bar, x, 710);
    // The fill is inset 16 pixels into the bar, and its width is the progress times 275: a
    // progress of 0.5 gives 137.
    const int fillWidth = int(mApp->GetLoadingThreadProgress() * 275);
    g->DrawImageBoxWhole(Rect(x + 16, 727, fillWidth, fill->GetHeight()), fill);
}

// Reads elements until NextElement returns false, keeping none of them.
void StoryParser::HandleDocument()
{
    // The file must be well formed; its content is the real parser's.
    while (NextElement(true))
    {
    }
}

}
