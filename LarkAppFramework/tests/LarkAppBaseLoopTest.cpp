#include "app/LarkAppBase.h"

#include "core/OakException.h"
#include "resources/ResourceManagerException.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TraceApp.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>

using namespace Lark;

namespace
{
// A widget that wants drawing after every update (so that a frame follows
// each one) and keeps the fraction of the last smooth update.
class FrameWidget : public Widget
{
public:
    FrameWidget() { mFlagsAdd = FlagMarkDirty; }
    void UpdateF(float fraction) override { mLastFraction = fraction; }
    float mLastFraction = 0;
};

// An application whose updates can stall the simulated clock, and which
// counts the updates between two presented frames.
class LoopApp : public TraceApp
{
public:
    int32_t mStallAtUpdate = -1;
    uint32_t mStallMs = 0;
    bool mClearBacklogAtStall = false;
    bool mHoldLoader = false;
    std::promise<void> mReleaseLoader;
    std::vector<int> mUpdatesBetweenDraws;
    int mSinceDraw = 0;
    FrameWidget mFrameWidget;

    LoopApp() { mWidgetManager->AddWidget(&mFrameWidget); }
    ~LoopApp() override { mWidgetManager->RemoveWidget(&mFrameWidget); }

    void UpdateFrames() override
    {
        LarkAppBase::UpdateFrames();
        ++mSinceDraw;
        if (mUpdateCount == mStallAtUpdate)
        {
            GetTestPlatform().Advance(mStallMs);
            if (mClearBacklogAtStall)
                ClearUpdateBacklog(true);
        }
    }

    bool DrawFrame(bool force) override
    {
        bool drawn = LarkAppBase::DrawFrame(force);
        if (drawn)
        {
            mUpdatesBetweenDraws.push_back(mSinceDraw);
            mSinceDraw = 0;
        }
        return drawn;
    }

    void LoadingThreadProc() override
    {
        if (mHoldLoader)
            mReleaseLoader.get_future().wait();
    }

    int MaxUpdatesBetweenDraws() const
    {
        return mUpdatesBetweenDraws.empty()
                   ? 0
                   : *std::max_element(mUpdatesBetweenDraws.begin(), mUpdatesBetweenDraws.end());
    }

    // Starts the loader and, unless it is held, waits until it is done, so
    // the loop sees a finished loader from its first update on.
    void StartLoader()
    {
        StartLoadingThread();
        if (!mHoldLoader)
            GetTestPlatform().JoinAllThreads();
    }

    // Runs the main loop until the simulated clock has passed runMs after
    // now; a held loader is released then, so that shutdown can join it.
    void RunFor(uint32_t runMs)
    {
        TestPlatform& platform = GetTestPlatform();
        uint32_t end = platform.mNow + runMs;
        platform.mOnPump = [this, &platform, end]() {
            if (platform.mNow <= end || mQuitRequested)
                return;
            if (mHoldLoader)
                mReleaseLoader.set_value();
            QueueAppEvent(EVENT_QUIT, 0, 0, 0, nullptr);
        };
        Start();
    }
};
}

TEST(LarkAppBaseLoop, ClockScriptedRuns)
{
    struct Case
    {
        const char* name;
        double speed;
        bool loaderDone;
        int32_t stallAtUpdate;
        uint32_t stallMs;
        bool clearBacklog;
        uint32_t runMs;
        int32_t updates;
        int maxBetweenDraws;
    };
    const Case cases[] = {
        // 100 updates a second, a draw after each.
        {"normal", 1.0, true, -1, 0, false, 1000, 100, 1},
        // 50, the stall, 200 ms owed of which the stalled update used 10
        // (19 more), then 50; at most 9 between two draws.
        {"stall", 1.0, true, 50, 5000, false, 6000, 119, 9},
        // The backlog is dropped: nothing is caught up.
        {"stall, backlog cleared", 1.0, true, 50, 5000, true, 6000, 100, 1},
        // 150 a second; rounding of 10 / 1.5 puts every third update a
        // millisecond late, so the 150th lands just past the end.
        {"speed 1.5", 1.5, true, -1, 0, false, 1000, 149, 1},
        // 200 ms owed at 6.67 ms an update; at most 14 between two draws.
        {"speed 1.5, stall", 1.5, true, 75, 5000, false, 6000, 178, 14},
        // No cap while the loader has not been seen done: 20, the stall plus
        // the 250 ms the loop yields after it, 19 owed in one run with the 4
        // since the last frame (frames are 50 ms apart), then 55.
        {"loader running, stall", 1.0, false, 20, 5000, false, 6000, 94, 24},
    };
    for (const Case& c : cases)
    {
        LoopApp app;
        app.mSpeed = c.speed;
        app.mStallAtUpdate = c.stallAtUpdate;
        app.mStallMs = c.stallMs;
        app.mClearBacklogAtStall = c.clearBacklog;
        app.mHoldLoader = !c.loaderDone;
        app.Init();
        app.StartLoader();
        app.RunFor(c.runMs);
        EXPECT_EQ(app.mUpdateCount, c.updates) << c.name;
        EXPECT_EQ(app.MaxUpdatesBetweenDraws(), c.maxBetweenDraws) << c.name;
        // Three loop passes an update (update, draw, sleep): the loop sleeps
        // until the next update is due instead of spinning.
        EXPECT_LE(app.GetTestPlatform().mPumpCount, 3 * app.mUpdateCount + 10) << c.name;
        // A draw follows only after an update.
        for (size_t i = 1; i < app.mUpdatesBetweenDraws.size(); ++i)
            EXPECT_GE(app.mUpdatesBetweenDraws[i], 1) << c.name << " draw " << i;
    }
}

TEST(LarkAppBaseLoop, DrawsFollowEachUpdateAtNormalSpeed)
{
    LoopApp app;
    app.Init();
    app.StartLoader();
    app.RunFor(1000);
    // The first frame is drawn before any update; every later one after
    // exactly one.
    ASSERT_EQ(app.mUpdatesBetweenDraws.size(), 101u);
    EXPECT_EQ(app.mUpdatesBetweenDraws[0], 0);
    EXPECT_EQ(std::count(app.mUpdatesBetweenDraws.begin(), app.mUpdatesBetweenDraws.end(), 1), 100);
    EXPECT_EQ(app.GetTestPlatform().mRedrawCount, 101);
    EXPECT_EQ(app.mWidgetManager->mUpdateCount, 100);
}

TEST(LarkAppBaseLoop, FramesAreSpacedWhileTheLoaderWorks)
{
    LoopApp app;
    app.mHoldLoader = true;
    app.Init();
    app.StartLoader();
    app.RunFor(1000);
    EXPECT_EQ(app.mUpdateCount, 100);
    // At least 50 ms between frames: about 20 in a second, not 100.
    int draws = app.GetTestPlatform().mRedrawCount;
    EXPECT_GE(draws, 19);
    EXPECT_LE(draws, 21);
}

TEST(LarkAppBaseLoop, ClearedBacklogDropsCatchUpForOneSecond)
{
    struct Case
    {
        const char* name;
        bool clear;
        int32_t updates;
    };
    // A 45 ms stall inside the second after ClearUpdateBacklog(true) is not
    // caught up; without it, it is (4 more updates in 1045 ms).
    const Case cases[] = {{"not cleared", false, 104}, {"cleared", true, 100}};
    for (const Case& c : cases)
    {
        struct StallApp : LoopApp
        {
            bool mClear = false;
            void UpdateFrames() override
            {
                LoopApp::UpdateFrames();
                if (mUpdateCount == 10 && mClear)
                    ClearUpdateBacklog(true);
                if (mUpdateCount == 50)
                    GetTestPlatform().Advance(45);
            }
        };
        StallApp app;
        app.mClear = c.clear;
        app.Init();
        app.StartLoader();
        app.RunFor(1045);
        EXPECT_EQ(app.mUpdateCount, c.updates) << c.name;
    }
}

TEST(LarkAppBaseLoop, VsyncPacingCarriesFractionalUpdates)
{
    LoopApp app;
    app.Init();
    app.StartLoader();
    app.mVsyncUpdates = true;
    app.mRefreshRate = 60;
    app.mWindowedAtCreation = false; // full screen: the display's refresh paces
    app.GetTestPlatform().mRedrawCostMs = 16; // presenting waits for the vertical blank
    app.RunFor(1000);
    EXPECT_FALSE(app.mVsyncBroken);
    // 1000 / 600 updates a frame: once the start-up backlog is worked off,
    // whole updates run 1, 2, 2, 1, 2, 2, ... (five in every three frames).
    const std::vector<int>& perFrame = app.mUpdatesBetweenDraws;
    ASSERT_GE(perFrame.size(), 50u);
    size_t steady = 10;
    for (size_t i = steady; i + 3 < perFrame.size(); ++i)
    {
        EXPECT_TRUE(perFrame[i] == 1 || perFrame[i] == 2) << "frame " << i;
        EXPECT_EQ(perFrame[i] + perFrame[i + 1] + perFrame[i + 2], 5) << "frames " << i << "-" << i + 2;
        if (perFrame[i] == 1)
        {
            EXPECT_EQ(perFrame[i + 1], 2) << "frame " << i + 1;
            EXPECT_EQ(perFrame[i + 2], 2) << "frame " << i + 2;
        }
    }
    EXPECT_FLOAT_EQ(app.mFrameWidget.mLastFraction, float(1000.0 / 600.0));
}

TEST(LarkAppBaseLoop, VsyncThatDoesNotWaitIsFoundBroken)
{
    LoopApp app;
    app.Init();
    app.StartLoader();
    app.mVsyncUpdates = true;
    app.mRefreshRate = 60;
    app.mWindowedAtCreation = false;
    app.GetTestPlatform().mRedrawCostMs = 0; // presents return at once
    app.RunFor(1000);
    // Four lag checks (a second's worth of frame-paced updates each, plus
    // their fractional ones) run in no time before the fault is seen; then
    // the clock paces, about 100 updates in the second.
    EXPECT_TRUE(app.mVsyncBroken);
    EXPECT_GE(app.mUpdateCount, 400);
    EXPECT_LE(app.mUpdateCount, 800);
    EXPECT_GE(app.GetTestPlatform().TotalSleptMs(), 900u);
}

TEST(LarkAppBaseLoop, PausedLoopSleepsAndAClickResumes)
{
    LoopApp app;
    app.Init();
    app.StartLoader();
    app.SetPaused(true);
    TestPlatform& platform = app.GetTestPlatform();
    uint32_t start = platform.mNow;
    platform.mOnPump = [&]() {
        uint32_t elapsed = platform.mNow - start;
        if (elapsed == 500 && app.mPaused)
            app.QueueAppEvent(LarkAppBase::EVENT_LBUTTON_DOWN, 0, 5, 5, nullptr);
        if (elapsed > 1000 && !app.mQuitRequested)
            app.QueueAppEvent(LarkAppBase::EVENT_QUIT, 0, 0, 0, nullptr);
    };
    app.Start();
    EXPECT_FALSE(app.mPaused);
    // Nothing during the paused half second; the time paused is not caught up.
    EXPECT_EQ(app.mUpdateCount, 50);
    EXPECT_LE(platform.mPumpCount, 2 * 100 + 10);
}

TEST(LarkAppBaseLoop, ExitLoopStepEndsTheStep)
{
    LoopApp app;
    app.mExitLoopStep = true;
    bool updated = true;
    EXPECT_FALSE(app.UpdateAppStep(&updated));
    EXPECT_FALSE(updated);
    EXPECT_FALSE(app.UpdateApp());
}

TEST(LarkAppBaseLoop, TimeOwedIsCappedAt200Ms)
{
    LoopApp app;
    app.UpdateFrameTimer();
    app.GetTestPlatform().Advance(5000);
    app.UpdateFrameTimer();
    EXPECT_DOUBLE_EQ(app.mTimeAccum, 200.0);
    app.ClearUpdateBacklog(true);
    EXPECT_DOUBLE_EQ(app.mTimeAccum, 0.0);
    EXPECT_EQ(app.mCatchUpSuppressMs, 1000);
    app.GetTestPlatform().Advance(300);
    app.UpdateFrameTimer();
    EXPECT_EQ(app.mCatchUpSuppressMs, 700);
}

TEST(LarkAppBaseLoop, PlaybackCatchUpRunsUnpacedAndMutes)
{
    struct PlaybackApp : LoopApp
    {
        int mMutes = 0;
        void Mute(bool automatic) override
        {
            ++mMutes;
            LoopApp::Mute(automatic);
        }
    };
    PlaybackApp app;
    app.Init();
    app.StartLoader();
    app.mPlayback = true;
    app.mDemoLoadingCompleted = true;
    app.mDemoTargetUpdate = 3000;
    app.RunFor(100);
    // 3000 updates without the clock moving, muted meanwhile, then 10 paced
    // ones.
    EXPECT_EQ(app.mUpdateCount, 3010);
    EXPECT_EQ(app.mMutes, 1);
    EXPECT_FALSE(app.IsMuted());
}

TEST(LarkAppBaseLoop, AnErrorOutOfAScreensUpdateIsReportedAndBadDataLetsTheGameGoOn)
{
    // A screen whose update throws from its tenth update on, once or in
    // every update after.
    struct ThrowingScreen : Widget
    {
        // Set by each case of the table below to the error it throws; not a hook.
        std::function<void()> mThrow;
        bool mEveryUpdate = false;
        int mUpdates = 0;
        void Update() override
        {
            ++mUpdates;
            if (mUpdates == 10 || (mEveryUpdate && mUpdates > 10))
                mThrow();
        }
    };
    struct Case
    {
        const char* name;
        std::function<void()> error;
        bool everyUpdate;
        std::vector<std::string> titles;
        const char* text;
        int status;
        bool runsOn;
    };
    const Case cases[] = {
        {"bad data once", [] { ThrowOakException("level broke"); }, false, {"Error"}, "level broke", 0, true},
        // The same bad data in every update: two boxes, then the run ends.
        {"bad data again and again", [] { ThrowOakException("level broke"); }, true,
         {"Error", "Error", "FATAL ERROR"}, "level broke", 1, false},
        {"missing resource", [] { throw ResourceManagerException("level broke"); }, false, {"FATAL ERROR"}, "level broke", 1,
         false},
        {"a program error", [] { throw std::logic_error("level broke"); }, false, {"FATAL ERROR"}, "level broke", 1,
         false},
        {"out of memory", [] { throw std::bad_alloc(); }, false, {"FATAL ERROR"}, "std::bad_alloc", 1, false},
    };
    for (const Case& c : cases)
    {
        LoopApp app;
        ThrowingScreen screen;
        screen.mThrow = c.error;
        screen.mEveryUpdate = c.everyUpdate;
        app.mWidgetManager->AddWidget(&screen);
        app.Init();
        app.StartLoader();
        app.RunFor(1000);
        app.mWidgetManager->RemoveWidget(&screen);

        std::vector<std::string> titles;
        for (const TestPlatform::ShownBox& box : app.GetTestPlatform().mBoxes)
        {
            titles.push_back(box.mTitle.ToStdString());
            EXPECT_EQ(box.mText.ToStdString(), c.text) << c.name;
        }
        EXPECT_EQ(titles, c.titles) << c.name;
        EXPECT_EQ(app.GetExitStatus(), c.status) << c.name;
        if (c.runsOn)
            EXPECT_GE(screen.mUpdates, 95) << c.name << ": the game went on";
        else
            EXPECT_LE(screen.mUpdates, 12) << c.name << ": the run ended";
        // Ended or not, the run went through the shutdown that saves.
        const std::vector<std::string> calls = app.mTrace->EntriesWithoutLoop();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "PreShutdownSave"), 1) << c.name;
    }
}
