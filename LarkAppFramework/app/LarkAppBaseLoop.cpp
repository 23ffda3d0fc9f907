// The main loop and its frame timing: fixed logical updates of
// mUpdatePeriod ms, drawing paced separately, catch-up after stalls, vsync
// pacing, and the yield to the loading thread.
#include "app/LarkAppBase.h"

#include "app/MainThreadJobQueue.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsHost.h"
#include "graphics/NativeDisplay.h"
#include "platform/Platform.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include "core/OakException.h"
#include "debug/StartupTiming.h"
#include "debug/Trace.h"
#include "threads/MutexLock.h"
#include "files/SystemUtil.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Lark
{

namespace
{
// The fractional carry of vsync pacing counts in whole updates; 1000/600 as
// a float leaves it a hair below a whole update every third frame, which
// would put that update one frame late.
const double kCarryTolerance = 1e-5;

// Keeps the global update-depth count raised for the life of a scope.
class UpdateDepthScope
{
public:
    UpdateDepthScope() { ChangeUpdateDepth(false); }
    ~UpdateDepthScope() { ChangeUpdateDepth(true); }
    UpdateDepthScope(const UpdateDepthScope&) = delete;
    UpdateDepthScope& operator=(const UpdateDepthScope&) = delete;
};

// Loop steps in a row that threw bad-data errors; a step that runs an
// update clears it. One application runs its loop at a time.
int32_t gFailedSteps = 0;
// After this many, the same bad data met again and again would ask the
// player for ever: the run ends instead.
constexpr int32_t kMaxFailedSteps = 3;

// One step of the loop: the events, or one frame. True when it ran an
// update.
bool RunLoopStep(LarkAppBase& app, bool* updated)
{
    // What other threads need of the main thread (a retry box for the
    // loading thread) runs between steps, where nothing is half done.
    app.GetMainThreadJobs().RunPending();
    if (app.mLoopState == 3)
        app.mLoopState = 0;
    ++app.mUpdateDepth;
    if (app.mLoopState == 1 || app.mLoopState == 2)
    {
        int32_t before = app.mUpdateCount;
        app.ProcessFrame();
        const bool ran = app.mUpdateCount != before;
        if (updated != nullptr && ran)
            *updated = true;
        --app.mUpdateDepth;
        return ran;
    }
    app.mPlatform->PumpEvents();
    app.ProcessDemoInput();
    if (!app.ProcessEventQueue(true))
        app.mLoopState = 1;
    --app.mUpdateDepth;
    return false;
}

// An error that a loop step let out: bad data (not fatal) is shown and the
// game goes on, unless kMaxFailedSteps steps in a row failed; a fatal one
// is shown and the run ends with status 1 through Shutdown.
void ReportStepError(LarkAppBase& app, const LarkString& text, bool fatal)
{
    TraceLine(("Error in the main loop: " + text.ToUTF8()).c_str());
    if (!fatal && ++gFailedSteps < kMaxFailedSteps)
    {
        app.MsgBox(text, "Error", Platform::MSGBOX_OK);
        return;
    }
    gFailedSteps = 0;
    app.SetExitStatus(1);
    app.PopupError(text, false);
    try
    {
        app.Shutdown();
    }
    catch (...)
    {
        // The shutdown itself failed: nothing is left to save safely.
        app.DoExit(1);
    }
}
}

void LarkAppBase::MainLoop()
{
    gFailedSteps = 0;
    while (!mShuttingDown)
    {
        if (mExitLoopStep)
            mExitLoopStep = false;
        UpdateApp();
    }
}

bool LarkAppBase::UpdateApp()
{
    bool updated = false;
    do
    {
        if (!UpdateAppStep(&updated))
            return false;
    } while (!updated);
    return true;
}

bool LarkAppBase::UpdateAppStep(bool* updated)
{
    if (updated != nullptr)
        *updated = false;
    if (mExitLoopStep)
        return false;
    // No exception may end the loop: bad data that no loader caught is
    // reported and the game goes on; any other error ends the run cleanly,
    // with status 1, through the normal shutdown that saves the player's data.
    const int32_t depth = mUpdateDepth;
    LarkString error;
    bool fatal = true;
    try
    {
        if (RunLoopStep(*this, updated))
            gFailedSteps = 0;
        return true;
    }
    catch (const OakException& e)
    {
        error = e.mMessage;
        fatal = false;
    }
    catch (...)
    {
        error = CaughtExceptionText();
    }
    // The step was cut short: its nesting is undone and its frame ends, so
    // that the next step pumps events again.
    mUpdateDepth = depth;
    mLoopState = 3;
    ReportStepError(*this, error, fatal);
    return true;
}

bool LarkAppBase::ProcessFrame()
{
    assert(mUpdatePeriod > 0 && mSpeed > 0 && "update period and speed must be positive");
    mPlatform->ProcessPendingResize();
    if (mShutdownFromThread.exchange(false))
    {
        LarkString error;
        {
            MutexLock lock(mCritSect);
            std::swap(error, mThreadErrorText);
        }
        // The error ended the run: the process exits as a failure once the
        // shutdown is complete.
        if (!error.IsEmpty())
        {
            SetExitStatus(1);
            PopupError(error, false);
        }
        Shutdown();
    }

    double frameMs = mUpdatePeriod;
    float fraction = 1.0f;
    bool vsyncPaced = false;
    // A refresh rate that is not positive cannot pace anything; the clock
    // paces instead.
    if (mVsyncUpdates && mRefreshRate > 0)
    {
        frameMs = 1000.0 / mRefreshRate;
        fraction = float(1000.0 / (double(mUpdatePeriod) * mRefreshRate));
        vsyncPaced = !mPlayback && !mDrawSkipped && !mVsyncBroken &&
                     (!mWindowedAtCreation || (mWaitForVSync && !mSoftVSync));
    }

    if (mPlayback && RunPlaybackCatchUp(fraction))
        return true;
    if (mDemoHold)
    {
        mLoopState = 3;
        ProcessDeferredDeletions();
        return true;
    }
    return RunTimingStep(frameMs, fraction, vsyncPaced);
}

bool LarkAppBase::RunPlaybackCatchUp(float fraction)
{
    bool catchingUp = mUpdateCount < mDemoTargetUpdate || mDemoFastForward;
    if (catchingUp && !mMutedForDemo && !mDemoStepDraw)
    {
        mMutedForDemo = true;
        Mute(true);
    }
    if (catchingUp && !mFastDrawTimeSet)
    {
        mLastFastDrawTime = GetTicksMs();
        mFastDrawTimeSet = true;
    }
    // Unpaced: updates run back to back, with a progress draw about once a
    // second.
    while (mUpdateCount < mDemoTargetUpdate || mDemoFastForward)
    {
        mLastTimerTick = GetClockMs();
        mTimeAccum = 0;
        bool ran = DoUpdateFrames();
        if (ran)
            RunFractionalUpdates(fraction);
        uint32_t t = GetTicksMs();
        if (t - mLastFastDrawTime > 999 || mDemoStepDraw)
        {
            mDemoStepDraw = false;
            mLastFastDrawTime = t;
            DrawFrame(false);
            mLoopState = 3;
            return true;
        }
        if (!ran)
        {
            mLoopState = 3;
            return true;
        }
    }
    if (mMutedForDemo)
    {
        mMutedForDemo = false;
        if (mSoundManager != nullptr)
            mSoundManager->StopAllSounds();
        Unmute(true);
    }
    return false;
}

void LarkAppBase::RunFractionalUpdates(float fraction)
{
    mFracAccum += double(fraction) - 1.0;
    ProcessDeferredDeletions();
    while (mFracAccum >= 1.0 - kCarryTolerance)
    {
        ProcessDemoInput();
        ++mUpdatesThisFrame;
        if (!DoUpdateFrames())
            break;
        ProcessDeferredDeletions();
        mFracAccum -= 1.0;
    }
    DoUpdateFramesF(fraction);
    ProcessDeferredDeletions();
}

bool LarkAppBase::RunTimingStep(double frameMs, float fraction, bool vsyncPaced)
{
    uint32_t now = GetClockMs();
    if (!vsyncPaced)
        UpdateFrameTimer();
    double updateMs = frameMs / mSpeed; // real time of one update

    if (mLoopState == 1)
    {
        int32_t n = ++mUpdatesThisFrame;
        bool mayRun = n < int32_t(std::ceil(10.0 * mSpeed)) || !mLoadingThreadCompleted;
        bool due = vsyncPaced ? (!mUpdatedSinceDraw || mTimeAccum >= double(int32_t(0.75 * updateMs)))
                              : mTimeAccum >= updateMs;
        if (mayRun && due)
        {
            if (!mPlayback && mSpeed == 1.0)
                CheckLag(now);
            if (DoUpdateFrames())
            {
                mLoopState = 2;
                mUpdatedSinceDraw = true;
                return YieldToLoadingThread(now, 0);
            }
            // The update was refused (paused, or playback waiting for its
            // input): end the frame so that events are pumped again. While
            // paused no time is owed, so the loop sleeps instead of spinning.
            if (mPaused)
                mTimeAccum = 0;
        }
    }
    else if (mLoopState == 2)
    {
        mLoopState = 3;
        RunFractionalUpdates(fraction);
        double leftover = mTimeAccum - updateMs;
        if (vsyncPaced)
            leftover = std::max(0.0, leftover - double(0.2f));
        mTimeAccum = mCatchUpSuppressMs > 0 ? 0.0 : leftover;
        return YieldToLoadingThread(now, 0);
    }

    // Draw decision.
    mLoopState = 3;
    mUpdatesThisFrame = 0;
    int32_t slept = 0;
    if (mUpdatedSinceDraw)
    {
        DrawFrame(false);
    }
    else
    {
        // Until the next update is due, rounded up to whole milliseconds so
        // the loop never spins on the remainder.
        double wait = std::ceil(updateMs - mTimeAccum);
        if (wait > 0)
        {
            if (!mBlockingMainLoop)
                return false;
            slept = int32_t(std::min(wait, 250.0));
            mPlatform->SleepMs(uint32_t(slept));
        }
    }
    return YieldToLoadingThread(now, slept);
}

void LarkAppBase::CheckLag(uint32_t now)
{
    ++mLagCheckCounter;
    if (mLagCheckCounter < uint32_t((mUpdatePeriod + 999) / mUpdatePeriod))
        return;
    // A second's worth of updates in 800 ms or less, three times running:
    // the display's refresh does not pace them.
    if (now - mLastLagCheck <= 800)
    {
        if (mLagCount++ >= 2)
            mVsyncBroken = true;
    }
    else
    {
        mLagCount = 0;
    }
    mLastLagCheck = now;
    mLagCheckCounter = 0;
}

bool LarkAppBase::YieldToLoadingThread(uint32_t now, int32_t slept)
{
    if (mYieldToLoadingThread)
    {
        // Twice the main thread's own working time this step, at most
        // 250 ms; signed so that a step shorter than its sleep yields nothing.
        int64_t worked = int64_t(uint32_t(GetClockMs() - now)) - slept;
        int64_t t = 2 * worked - slept;
        int64_t wait = t < 251 ? t : 250;
        if (wait >= 0)
        {
            if (!mBlockingMainLoop)
                return false;
            mPlatform->SleepMs(uint32_t(wait));
        }
    }
    ProcessDeferredDeletions();
    return true;
}

void LarkAppBase::UpdateFrameTimer()
{
    uint32_t t = GetClockMs();
    if (mLastTimerTick != 0)
    {
        uint32_t elapsed = t - mLastTimerTick;
        mTimeAccum = std::min(mTimeAccum + elapsed, kMaxTimeOwedMs);
        if (mCatchUpSuppressMs > 0)
            mCatchUpSuppressMs = int32_t(std::max<int64_t>(0, int64_t(mCatchUpSuppressMs) - elapsed));
    }
    mLastTimerTick = t;
}

void LarkAppBase::ClearUpdateBacklog(bool suppressCatchUp)
{
    mLastTimerTick = GetClockMs();
    mTimeAccum = 0;
    if (suppressCatchUp)
        mCatchUpSuppressMs = 1000;
}

bool LarkAppBase::DoUpdateFrames()
{
    if (mPaused)
        return false;
    bool done = mLoadingThreadDone.load(std::memory_order_acquire);
    if (done && !mLoadingThreadCompleted && (!mPlayback || mDemoLoadingCompleted))
    {
        mPlatform->SetThreadPriority(nullptr, 2);
        mLoadingThreadCompleted = true;
        // Recorded before anything below can read a file or a setting, so
        // playback meets the commands in the same order.
        if (mRecording)
            DemoRecordCommand(DEMO_LOADING_DONE);
        mYieldToLoadingThread = false;
        StartupMark("main loop sees loading finished");
        ComputeMemoryUsage();
        RebuildUIResources();
        StartupMark("interface resources rebuilt");
    }
    // Playback replays the commands of an update before it runs.
    if (mPlayback && (mLoadingThreadCompleted != mDemoLoadingCompleted || DemoReadCommandHeader()))
        return false;
    UpdateFrames();
    return true;
}

void LarkAppBase::UpdateFrames()
{
    ++mUpdateCount;
    if (!mMinimized || UpdateWhenMinimized())
        mWidgetManager->UpdateFrame();
    if (mMusicInterface != nullptr)
        mMusicInterface->Update();
    ReleaseQueuedImages();
}

void LarkAppBase::DoUpdateFramesF(float fraction)
{
    if (mVsyncUpdates && (!mMinimized || UpdateWhenMinimized()))
        mWidgetManager->UpdateFrameF(fraction);
}

bool LarkAppBase::DrawFrame(bool force)
{
    if (mInDraw)
        return false;
    UpdateDepthScope depth;
    if (mDisplayLost)
    {
        RedrawScreen(0);
        mDrawSkipped = true;
        mUpdatedSinceDraw = false;
        return false;
    }
    uint32_t t = GetClockMs();
    if (t - mLastSecondTick > 1000)
    {
        mLastSecondTick = t;
        mPlatform->SecondTick(t);
    }
    bool drawCursor = mCustomCursors || mPlayback;
    bool redrawAll = mFullRedraw || drawCursor;
    if (force || (redrawAll && mWidgetManager->IsAnyChildDirty()))
        mWidgetManager->MarkAllDirty();

    mInDraw = true;
    gDrawUpdateCount = mUpdateCount.load();
    bool dirty = mWidgetManager->DrawScreen();
    mInDraw = false;

    if (!force)
    {
        bool idle = !dirty && t - mLastDrawTime <= 999 && !mForceDraw;
        bool tooSoon = int32_t(t - mNextDrawTime) < 0;
        if (idle || tooSoon)
        {
            mDrawSkipped = true;
            mUpdatedSinceDraw = false;
            return false;
        }
    }
    if (!dirty && redrawAll)
    {
        mWidgetManager->MarkAllDirty();
        mWidgetManager->DrawScreen();
    }
    mDrawSkipped = false;
    DrawOverlaysOnScreen();
    if (drawCursor)
        mForceDraw = false;

    // Soft vsync waits out the display's frame interval itself (0: none).
    const uint32_t frameIntervalMs =
        mDisplay != nullptr && mDisplay->mFrameIntervalMs > 0 ? uint32_t(mDisplay->mFrameIntervalMs) : 0;
    if (mWaitForVSync && mWindowedAtCreation && mSoftVSync)
    {
        uint32_t sinceLast = GetClockMs() - mLastDrawTime;
        if (frameIntervalMs > sinceLast)
            mPlatform->SleepMs(frameIntervalMs - sinceLast);
    }

    mLastDrawTime = GetClockMs();
    RedrawScreen(0);
    if (StartupTimingOn())
    {
        static bool sFirstFramePresented = false; // one application a run
        if (!sFirstFramePresented)
            StartupMark("first frame presented");
        sFirstFramePresented = true;
    }
    UpdateFrameTimer();
    UpdateNextDrawTime(t);
    mUpdatedSinceDraw = false;
    return true;
}

void LarkAppBase::DrawOverlaysOnScreen()
{
    // Playback shows the time left even with the developer overlay off.
    if (!mShowFPS && !mPlayback)
    {
        DrawDebugOverlay(nullptr); // only notes that the overlay is off
        return;
    }
    // Over the widget tree, on the image it was drawn into.
    Image* screen = mWidgetManager->mScreenImage;
    if (screen == nullptr && mDisplay != nullptr)
        screen = mDisplay->GetScreenImage();
    if (screen == nullptr)
    {
        DrawDebugOverlay(nullptr); // the texts and the frame count go on
        return;
    }
    Graphics g(screen);
    DrawDebugOverlay(&g);
}

void LarkAppBase::UpdateNextDrawTime(uint32_t before)
{
    uint32_t h = GetClockMs();
    if (!mLoadingThreadStarted || mLoadingThreadDone.load(std::memory_order_acquire))
    {
        mNextDrawTime = h;
        return;
    }
    // While the loader works, frames are at least 50 ms apart.
    uint32_t spent = std::max<uint32_t>(h - before, 15);
    uint32_t next = mNextDrawTime + spent + 35;
    mNextDrawTime = int32_t(next - h) > 0 ? next : h;
}

void LarkAppBase::ProcessDeferredDeletions()
{
    UpdateDepthScope depth;
    for (auto it = mDeferredDeletions.begin(); it != mDeferredDeletions.end();)
    {
        if (it->second >= mUpdateDepth)
        {
            Widget* widget = it->first;
            it = mDeferredDeletions.erase(it);
            delete widget;
        }
        else
        {
            ++it;
        }
    }
}

void LarkAppBase::SafeDeleteWidget(Widget* widget)
{
    mDeferredDeletions.emplace_back(widget, mUpdateDepth);
}

}
