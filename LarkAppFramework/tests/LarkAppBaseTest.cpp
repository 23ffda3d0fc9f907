/*
 * Tests for LarkAppBase, which registers itself as gLarkApp, owns the platform object made by a
 * factory it is given, and runs the construct, Init, Start, Shutdown and destroy sequence.
 * TraceApp and TestPlatform log each hook and platform call as a string into a shared CallTrace,
 * so most tests check behaviour by comparing the logged order. TestPlatform switches such as
 * mOnPump, mFatalStop, mDisplayResults and mFailThreads steer the application into error,
 * threading and shutdown paths. Tests that expect the process to end run as threadsafe death
 * tests. Several tests check that gLarkApp is null again once the application is destroyed, so no
 * test may leave an application alive.
 */
#include "app/LarkAppBase.h"

#include "graphics/GraphicsHost.h"
#include "graphics/MemoryImage.h"
#include "platform/Platform.h"
#include "raster/SoftwareTriangleTable.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TraceApp.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include "threads/MutexLock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <future>
#include <thread>

using namespace Lark;

namespace
{
using Trace = std::vector<std::string>;

// Start runs the loop until the first pump posts a quit.
void QuitOnFirstPump(TraceApp& app)
{
    // The quit is posted from inside the pump, so it reaches the blocking loop after Start is
    // already running; the lambda holds app by reference, so app must outlive the platform's use
    // of mOnPump.
    app.GetTestPlatform().mOnPump = [&app]() { app.QueueAppEvent(LarkAppBase::EVENT_QUIT, 0, 0, 0, nullptr); };
}
}

TEST(LarkAppBase, ConstructionSetsTheDefaults)
{
    // ASSERT rather than EXPECT, so an application left over from an earlier test stops this one
    // instead of being checked in place of the new one.
    ASSERT_EQ(gLarkApp, nullptr);
    {
        TraceApp app;
        EXPECT_EQ(gLarkApp, &app);
        EXPECT_EQ(gGraphicsHost != nullptr, true);
        EXPECT_TRUE(IsSoftwareTriangleTableReady());
        EXPECT_EQ(app.mWidth, 640);
        EXPECT_EQ(app.mHeight, 480);
        EXPECT_EQ(app.mUpdatePeriod, 10);
        EXPECT_EQ(app.mRefreshRate, 100);
        EXPECT_DOUBLE_EQ(app.mSpeed, 1.0);
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
        EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.85);
        EXPECT_TRUE(app.mTitle.EqualsCString("LarkApp"));
        EXPECT_EQ(app.mProductName, "Product");
        EXPECT_EQ(app.mDemoBaseName, "larkapp");
        EXPECT_EQ(app.mDemoFileName, "larkapp.dmo");
        EXPECT_EQ(app.mAspectRatio.mNumerator, 4);
        EXPECT_EQ(app.mAspectRatio.mDenominator, 3);
        EXPECT_EQ(app.mPreferredX, -1);
        EXPECT_EQ(app.mColorDepth, 32);
        EXPECT_EQ(app.mProductVersion, "1.0-test");
        EXPECT_EQ(app.mKeyMap[65], 65);
        EXPECT_EQ(app.mKeyMapReverse[65], 255);
        EXPECT_TRUE(app.mWindowed);
        EXPECT_TRUE(app.mBlockingMainLoop);
        EXPECT_TRUE(app.mStartLoadingThreadAtStart);
        EXPECT_EQ(app.mSoundManager, nullptr);
        EXPECT_EQ(app.mMusicInterface, nullptr);
        EXPECT_NE(app.mWidgetManager, nullptr);
        // Stays 0 until Init, which asks the platform for the current thread id first, as the
        // lifecycle trace shows.
        EXPECT_EQ(app.mMainThreadId, 0u);
        EXPECT_TRUE(app.GetString("DIALOG_BUTTON_OK").EqualsCString("OK"));
        EXPECT_TRUE(app.GetString("NEW_VERSION_BODY")
                        .EqualsCString("There is an update available for this product.  Would you like to visit "
                                       "the web site to download it?"));
    }
    // Destruction clears both globals that construction set.
    EXPECT_EQ(gLarkApp, nullptr);
    EXPECT_EQ(gGraphicsHost, nullptr);
}

TEST(LarkAppBase, StartDirectoryIsTheFolderOfTheProgram)
{
    auto trace = std::make_shared<CallTrace>();
    // The factory gets the half-built application and returns the platform it will own; the
    // constructor already asks it for the app folder, so the folder must be set before returning.
    LarkAppBase app([trace](LarkAppBase* a) {
        TestPlatform* platform = new TestPlatform(a, trace);
        platform->SetAppFolder("/opt/glimmerfall/bin/glimmerfall");
        return platform;
    });
    // The last path component is dropped: "/opt/glimmerfall/bin/glimmerfall" gives
    // "/opt/glimmerfall/bin".
    EXPECT_EQ(app.mStartDir, "/opt/glimmerfall/bin");
}

TEST(LarkAppBase, LifecycleRunsHooksAndPlatformCallsInOrder)
{
    auto trace = std::make_shared<CallTrace>();
    {
        TraceApp app(trace);
        app.Init();
        EXPECT_TRUE(app.mInitialized);
        ASSERT_NE(app.mSoundManager, nullptr);
        ASSERT_NE(app.mMusicInterface, nullptr);
        QuitOnFirstPump(app);
        app.Start();
        EXPECT_TRUE(app.mQuitRequested);
        EXPECT_FALSE(app.mRunning);
        app.Shutdown();
    }
    // Settings are written twice: once in the quit event's Shutdown and again after the main loop.
    // The later Shutdown calls, from the test and from the destructor, log only GetCurrentThreadId
    // before returning, because shutdown has already run.
    const Trace expected = {
        // constructor
        "Platform", "GetAppFolder", "GetProductVersion",
        // Init
        "GetCurrentThreadId", "Init", "GetCommandLine", "ChangeDirHook", "PreInitHook", "CheckFatalStop",
        "InitSettingsHook", "AfterSettingsHook", "ReadFromRegistry", "FitWindowToScreen", "PreWindowHook",
        "MakeDisplay(true)", "WindowCreated", "CreateSoundManager", "CreateMusicInterface", "InitHook",
        // Start
        "SetThreadPriority(3)", "CreateThread", "SetActivityState(1)",
        // the quit event's Shutdown
        "GetCurrentThreadId", "DeferShutdown", "WaitThread", "ShutdownStarting", "PreShutdownSave", "ShutdownHook",
        "WriteToRegistry", "AfterShutdownSave",
        // FinishMainLoop
        "AfterMainLoop", "WriteToRegistry",
        // main's Shutdown, then the destructor's
        "GetCurrentThreadId", "GetCurrentThreadId", "AppDestroying", "DeleteDisplay", "~Platform"};
    EXPECT_EQ(trace->EntriesWithoutLoop(), expected);
    EXPECT_EQ(gLarkApp, nullptr);
}

// A second Shutdown only checks the thread and returns; no hook or save runs again.
TEST(LarkAppBase, ShutdownTwiceRunsOnce)
{
    TraceApp app;
    app.Init();
    app.Shutdown();
    app.mTrace->Clear();
    app.Shutdown();
    EXPECT_EQ(app.mTrace->Entries(), Trace{"GetCurrentThreadId"});
}

TEST(LarkAppBase, DeferredShutdownRunsWhenCalledAgain)
{
    TraceApp app;
    // With a one-time deferral, the first Shutdown returns without setting mShuttingDown, and only
    // the next call goes through and also asks the loop to exit.
    app.GetTestPlatform().mDeferShutdownOnce = true;
    app.Shutdown();
    EXPECT_FALSE(app.mShuttingDown);
    app.Shutdown();
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_TRUE(app.mExitLoopStep);
}

TEST(LarkAppBase, DestroyWithoutInitWritesNoSettings)
{
    auto trace = std::make_shared<CallTrace>();
    {
        TraceApp app(trace);
        app.Shutdown();
        EXPECT_FALSE(app.mSettingsRead);
    }
    // No GetCurrentThreadId and no WriteToRegistry appear: without Init no thread id is checked,
    // and settings that were never read are not written back.
    const Trace expected = {"Platform", "GetAppFolder", "GetProductVersion", "DeferShutdown", "ShutdownStarting",
                            "PreShutdownSave", "ShutdownHook", "AfterShutdownSave", "AppDestroying",
                            "DeleteDisplay", "~Platform"};
    EXPECT_EQ(trace->Entries(), expected);
    EXPECT_EQ(gLarkApp, nullptr);
}

TEST(LarkAppBase, ShutdownFromWorkerThreadCompletesOnMainThread)
{
    TraceApp app;
    app.mStartLoadingThreadAtStart = false;
    app.Init();
    // Starts true so the test also fails if the pump never runs the worker.
    bool shuttingDownAfterWorker = true;
    app.GetTestPlatform().mOnPump = [&app, &shuttingDownAfterWorker]() {
        // Once a shutdown is pending or under way the pump does nothing, so only one worker is
        // started.
        if (app.mShutdownFromThread || app.mShuttingDown)
            return;
        {
            // The error text is shared with the worker thread, so it is written under mCritSect.
            Lark::MutexLock lock(app.mCritSect);
            app.mThreadErrorText = "Failed to load resource group";
        }
        std::thread worker([&app]() { app.Shutdown(); });
        worker.join();
        // The worker's Shutdown only flags the request; the main thread is not yet shutting down,
        // and it finishes the shutdown from the loop by showing the thread's error text in a FATAL
        // ERROR box.
        shuttingDownAfterWorker = app.mShuttingDown;
    };
    app.Start();
    EXPECT_FALSE(shuttingDownAfterWorker);
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_FALSE(app.mShutdownFromThread);
    const auto& boxes = app.GetTestPlatform().mBoxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].mText.EqualsCString("Failed to load resource group"));
    EXPECT_TRUE(boxes[0].mTitle.EqualsCString("FATAL ERROR"));
    EXPECT_EQ(boxes[0].mButtons, 16);
}

TEST(LarkAppBase, FatalStopExitsWithStatusOne)
{
    // Threadsafe style re-runs the test binary for the death test, which gtest recommends once
    // threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TraceApp app;
            app.GetTestPlatform().mFatalStop = true;
            app.Init();
        },
        testing::ExitedWithCode(1), "");
}

TEST(LarkAppBase, FatalStopWithoutExitStopsTheApplication)
{
    // A host that keeps the process alive gets a stopped application, not
    // one that runs on past the error.
    TraceApp app;
    // Without exiting, a fatal stop in Init leaves the application marked as shutting down and not
    // initialized, and Start then does not run the loop.
    app.mExitOnFatalStop = false;
    app.GetTestPlatform().mFatalStop = true;
    app.Init();
    EXPECT_TRUE(app.mShuttingDown);
    EXPECT_FALSE(app.mInitialized);
    app.Start();
    EXPECT_FALSE(app.mRunning);
}

// Both a fatal stop and a failed display end the process with status 1, also in screen-saver mode,
// where message boxes are suppressed.
TEST(LarkAppBase, FatalErrorsExitWithStatusOneInEveryMode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool screenSaver : {false, true})
    {
        EXPECT_EXIT(
            {
                TraceApp app;
                app.mScreenSaverMode = screenSaver;
                app.GetTestPlatform().mFatalStop = true;
                app.Init();
            },
            testing::ExitedWithCode(1), "")
            << "screen saver " << screenSaver;
        EXPECT_EXIT(
            {
                TraceApp app;
                app.mScreenSaverMode = screenSaver;
                app.GetTestPlatform().mDisplayResults.push_back(RESULT_FAIL);
                app.Init();
            },
            testing::ExitedWithCode(1), "")
            << "screen saver " << screenSaver;
    }
}

TEST(LarkAppBase, FailedDisplayIsFatalWithTheResultName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TraceApp app;
            app.GetTestPlatform().mEchoBoxes = true;
            app.GetTestPlatform().mDisplayResults.push_back(RESULT_SURFACE_FAIL);
            app.Init();
        },
        testing::ExitedWithCode(1), "FATAL ERROR: Failed to initialize DirectDraw: RESULT_SURFACE_FAIL");
}

TEST(LarkAppBase, ScreenSaverModeSuppressesMessageBoxes)
{
    TraceApp app;
    app.mScreenSaverMode = true;
    // In screen-saver mode no box is shown; even a yes/no question answers ANSWER_OK, and the text
    // is logged as SuppressedMessage.
    EXPECT_EQ(app.MsgBox("Question?", "Title", Platform::MSGBOX_YESNO), Platform::ANSWER_OK);
    app.PopupError("Broken", false);
    EXPECT_TRUE(app.GetTestPlatform().mBoxes.empty());
    Trace entries = app.mTrace->Entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "SuppressedMessage(Question?)"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "SuppressedMessage(Broken)"), entries.end());
}

TEST(LarkAppBase, UnreadableDemoFileExitsWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Playback reads the demo file named by mDemoFileName; a failure to read it ends the process
    // with status 1.
    EXPECT_EXIT(
        {
            TraceApp app;
            app.mPlayback = true;
            app.Init();
        },
        testing::ExitedWithCode(1), "");
}

namespace
{
class FailingSoundManager : public SoundManager
{
public:
    // A manager that exists but reports it did not start.
    bool Initialized() override { return false; }
};

// A platform with no sound back end, or one that does not start.
class SoundlessPlatform : public TestPlatform
{
public:
    // mFailing picks between returning a manager that fails to start and returning no manager at
    // all.
    SoundlessPlatform(LarkAppBase* app, bool failing) : TestPlatform(app), mFailing(failing) {}
    SoundManager* CreateSoundManager() override
    {
        Log("CreateSoundManager");
        return mFailing ? new FailingSoundManager() : nullptr;
    }
    MusicInterface* CreateMusicInterface() override
    {
        Log("CreateMusicInterface");
        return nullptr;
    }
    bool mFailing;
};
}

// Each case must end with a null sound manager and music interface that report themselves
// initialized, hold no sound instances and accept PlaySample; with mNoSound the platform is never
// asked to create a manager.
TEST(LarkAppBase, SoundFallsBackToTheNullManagers)
{
    struct Case
    {
        const char* name;
        bool noSound;
        bool platformFails; // else the platform has no back end at all
        bool asksPlatform;
    };
    const Case cases[] = {
        {"sound off", true, false, false},
        {"no back end", false, false, true},
        {"back end fails to start", false, true, true},
    };
    for (const Case& c : cases)
    {
        std::shared_ptr<CallTrace> trace;
        // The factory hands the platform's trace out to the test, since the platform is owned by
        // the application.
        LarkAppBase app([&c, &trace](LarkAppBase* a) {
            SoundlessPlatform* platform = new SoundlessPlatform(a, c.platformFails);
            trace = platform->GetTrace();
            return platform;
        });
        app.mNoSound = c.noSound;
        app.Init();
        ASSERT_NE(app.mSoundManager, nullptr) << c.name;
        ASSERT_NE(app.mMusicInterface, nullptr) << c.name;
        EXPECT_TRUE(app.mSoundManager->Initialized()) << c.name;
        EXPECT_EQ(app.mSoundManager->GetSoundInstance(0), nullptr) << c.name;
        app.PlaySample(3); // safe, and silent
        Trace entries = trace->Entries();
        bool asked = std::find(entries.begin(), entries.end(), "CreateSoundManager") != entries.end();
        EXPECT_EQ(asked, c.asksPlatform) << c.name;
    }
}

// Mutes are counted by kind: the application stays muted until each Mute has a matching Unmute of
// the same kind, extra unmutes leave both counts at 0, and the music volume returns to its
// default.
TEST(LarkAppBase, MutingIsCounted)
{
    TraceApp app;
    app.Init();
    app.Mute(false);
    app.Mute(true);
    EXPECT_TRUE(app.IsMuted());
    EXPECT_EQ(app.mAutoMuteCount, 1);
    app.Unmute(false);
    EXPECT_TRUE(app.IsMuted());
    app.Unmute(true);
    EXPECT_FALSE(app.IsMuted());
    app.Unmute(true); // more unmutes than mutes change nothing
    EXPECT_EQ(app.mMuteCount, 0);
    EXPECT_EQ(app.mAutoMuteCount, 0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.85);
}

TEST(LarkAppBase, LoadingThreadRunsAndIsJoined)
{
    struct LoaderApp : TraceApp
    {
        void LoadingThreadProc() override
        {
            mLoadingTotal = 4;
            mLoadingDone = 3;
            mRanOn = std::this_thread::get_id();
        }
        std::thread::id mRanOn;
    };
    // With failThreads the platform cannot start a thread, so the loading procedure runs on the
    // calling thread; JoinAllThreads makes the test wait for it otherwise.
    for (bool failThreads : {false, true})
    {
        LoaderApp app;
        app.GetTestPlatform().mFailThreads = failThreads;
        EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.0);
        app.StartLoadingThread();
        app.GetTestPlatform().JoinAllThreads();
        EXPECT_TRUE(app.mLoadingThreadDone);
        // A platform without threads gets the loading done on the caller.
        EXPECT_EQ(app.mRanOn == std::this_thread::get_id(), failThreads);
        // Progress is done over total: 3 / 4 = 0.75; 5 / 4 is clamped to 1.0; a total of 0 gives
        // 0.0 rather than dividing by zero.
        EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.75);
        app.mLoadingDone = 5;
        EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
        app.mLoadingTotal = 0;
        EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.0);
        // Once the frame update sees the thread finished, it marks loading completed, stops
        // yielding, and progress reads 1.0 whatever the counts.
        EXPECT_TRUE(app.DoUpdateFrames());
        EXPECT_TRUE(app.mLoadingThreadCompleted);
        EXPECT_FALSE(app.mYieldToLoadingThread);
        EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
    }
}

TEST(LarkAppBase, PropertyTablesStoreByIdWithDefaults)
{
    TraceApp app;
    EXPECT_TRUE(app.GetString("MISSING").IsEmpty());
    EXPECT_TRUE(app.GetStringWithDefault("MISSING", "fallback").EqualsCString("fallback"));
    // Missing ids give empty text, false, 0 or 0.0, or the default passed in.
    EXPECT_EQ(app.GetNarrowStringOrEmpty("MISSING"), "");
    EXPECT_FALSE(app.GetBoolean("b"));
    EXPECT_EQ(app.GetInteger("i"), 0);
    EXPECT_DOUBLE_EQ(app.GetDouble("d"), 0.0);
    EXPECT_TRUE(app.GetBooleanWithDefault("b", true));
    EXPECT_EQ(app.GetIntegerWithDefault("i", -7), -7);
    EXPECT_DOUBLE_EQ(app.GetDoubleWithDefault("d", 2.5), 2.5);

    app.SetBoolean("b", true);
    app.SetInteger("i", 42);
    app.SetInteger("i", 43); // the last value wins
    app.SetDouble("d", 0.25);
    EXPECT_TRUE(app.GetBoolean("b"));
    EXPECT_EQ(app.GetIntegerWithDefault("i", -7), 43);
    EXPECT_DOUBLE_EQ(app.GetDoubleWithDefault("d", 2.5), 0.25);
    EXPECT_EQ(app.GetInteger("I"), 0) << "ids compare as byte strings";

    // A text set later replaces the constructor's built-in one.
    app.SetString("DIALOG_BUTTON_OK", "Okay");
    EXPECT_TRUE(app.GetStringWithDefault("DIALOG_BUTTON_OK", "OK").EqualsCString("Okay"));

    // A 16-bit text narrows rather than falling back to the default.
    LarkString wide = LarkString::LarkStringFromWideCString(U"caf\u00e9 \u263a");
    ASSERT_TRUE(wide.IsWide());
    app.SetString("WIDE", wide);
    // U+00E9 fits in one byte and is kept as 0xE9; U+263A does not, and becomes "?".
    EXPECT_EQ(app.GetNarrowString("WIDE", "default"), "caf\xe9 ?");
}

TEST(LarkAppBase, ImagesRegisterWithTheApplication)
{
    MemoryImage* survivor = nullptr;
    {
        TraceApp app;
        MemoryImage* image = new MemoryImage();
        // A MemoryImage adds itself to the current application's image set when built and removes
        // itself when deleted.
        EXPECT_EQ(app.mImageSet.count(image), 1u);
        delete image;
        EXPECT_TRUE(app.mImageSet.empty());
        survivor = new MemoryImage();
        EXPECT_EQ(app.mImageSet.count(survivor), 1u);
    }
    // An image that outlives the application forgets it.
    EXPECT_EQ(survivor->mHost, nullptr);
    delete survivor;
}

TEST(LarkAppBase, DeferredDeletionsWaitForTheirDepth)
{
    struct CountedWidget : Widget
    {
        explicit CountedWidget(int* deleted) : mDeleted(deleted) {}
        ~CountedWidget() override { ++*mDeleted; }
        int* mDeleted;
    };
    TraceApp app;
    int deleted = 0;
    // A deletion queued at one update depth is only carried out when ProcessDeferredDeletions runs
    // at that depth or a shallower one: the widget queued at 1 stays at depth 2 but goes at depth
    // 0.
    app.mUpdateDepth = 1;
    app.SafeDeleteWidget(new CountedWidget(&deleted));
    app.mUpdateDepth = 2; // a nested loop does not delete what the outer one queued
    app.ProcessDeferredDeletions();
    EXPECT_EQ(deleted, 0);
    app.SafeDeleteWidget(new CountedWidget(&deleted));
    app.ProcessDeferredDeletions();
    EXPECT_EQ(deleted, 1);
    app.mUpdateDepth = 0;
    app.ProcessDeferredDeletions();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(app.mDeferredDeletions.empty());
}

TEST(LarkAppBase, DialogButtonsMapOntoApplicationButtons)
{
    struct ButtonApp : TraceApp
    {
        void ButtonPress(int id) override { Log("Press(" + std::to_string(id) + ")"); }
        void ButtonDepress(int id) override { Log("Depress(" + std::to_string(id) + ")"); }
    };
    ButtonApp app;
    app.mTrace->Clear();
    // Dialog button 1000 maps to application button 2000 plus the dialog id and 1001 to 3000 plus
    // it: dialog 7 gives 2007 and 3007. Other button ids, such as 2, call nothing.
    app.DialogButtonPress(7, 1000);
    app.DialogButtonPress(7, 1001);
    app.DialogButtonPress(7, 2);
    app.DialogButtonDepress(7, 1000);
    app.DialogButtonDepress(7, 1001);
    EXPECT_EQ(app.mTrace->Entries(), (Trace{"Press(2007)", "Press(3007)", "Depress(2007)", "Depress(3007)"}));
}

TEST(LarkAppBase, NonBlockingStartReturnsAtOnce)
{
    TraceApp app;
    app.mBlockingMainLoop = false;
    app.Init();
    // A non-blocking Start sets the running flag and the idle timer and returns without pumping;
    // FinishMainLoop must then be called to clear mRunning.
    app.Start();
    EXPECT_TRUE(app.mRunning);
    EXPECT_TRUE(app.mIdleTimerOn);
    EXPECT_EQ(app.GetTestPlatform().mPumpCount, 0);
    app.Shutdown();
    app.FinishMainLoop();
    EXPECT_FALSE(app.mRunning);
}
