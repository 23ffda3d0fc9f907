// The application's start-up and shutdown wiring: the hooks it installs in
// the lower layers, the pack file it closes, where demos go, the exit
// status it hands to main, and what the draw step adds to a frame.
#include "app/LarkAppBase.h"

#include "app/MainThreadJobQueue.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "resources/ResourceManagerException.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/FixedFont.h"
#include "tests/support/RepeatUntil.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/TraceApp.h"
#include "widgets/WidgetManager.h"

#include "core/AppFileHooks.h"
#include "core/OakException.h"
#include "streams/Buffer.h"
#include "files/FileUtil.h"
#include "files/LarkFileTable.h"
#include "files/PakBuilder.h"
#include "files/PakFile.h"
#include "files/PakInterface.h"
#include "parse/ParseErrorBox.h"
#include "files/PathUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace Lark;

namespace
{
// Copies the bytes as text; a buffer without a data pointer gives an empty string instead of
// building from null.
std::string BufferText(const Buffer& buffer)
{
    const uint8_t* data = buffer.GetDataPtr();
    return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), buffer.GetDataLen());
}

// Waits (without running the loop) until a job waits for the main thread.
bool WaitForPendingJob(LarkAppBase& app)
{
    // The step callable does nothing, so the main loop is not run and a job posted by a worker
    // stays pending for the check to see.
    return RepeatUntil([] {}, [&app] { return app.GetMainThreadJobs().GetPendingCount() != 0; });
}

// An application that notes on which thread its boxes are shown.
class BoxThreadApp : public TraceApp
{
public:
    int MsgBox(const LarkString& text, const LarkString& title, int buttonSet) override
    {
        // Records the calling thread before delegating, so a test can check the box ran on the
        // main thread rather than on the worker that asked.
        mBoxThread = std::this_thread::get_id();
        return TraceApp::MsgBox(text, title, buttonSet);
    }
    // A default id refers to no thread, so it never equals the main thread's id unless a box was
    // shown.
    std::thread::id mBoxThread;
};
}

TEST(LarkAppBaseStartup, ParseErrorOnAWorkerIsAskedOnTheMainLoop)
{
    BoxThreadApp app;
    app.Init();
    app.GetTestPlatform().mBoxAnswers = {kParseErrorBoxRetry};
    std::atomic<bool> answered{false};
    int answer = 0;
    std::thread worker(
        [&]()
        {
            // Blocks the worker until the main loop shows the box and hands back the answer.
            answer = AskParseErrorBox("Unknown element (levels.xml:3)", "levels.xml error");
            answered = true;
        });
    // Runs the main loop on this thread until the answer arrives. The join comes after because
    // joining first would wait for a box that no loop shows.
    const bool finished = StepUntil(app, [&] { return answered.load(); });
    worker.join();
    ASSERT_TRUE(finished) << "the main loop never showed the box";
    EXPECT_EQ(answer, kParseErrorBoxRetry);
    ASSERT_EQ(app.GetTestPlatform().mBoxes.size(), 1u);
    EXPECT_TRUE(app.GetTestPlatform().mBoxes[0].mText.EqualsCString("Unknown element (levels.xml:3)"));
    EXPECT_EQ(app.GetTestPlatform().mBoxes[0].mButtons, kParseErrorBoxButtons);
    EXPECT_EQ(app.mBoxThread, std::this_thread::get_id());
}

TEST(LarkAppBaseStartup, ShutdownShowsTheBoxTheLoaderWaitsFor)
{
    // The player quits while the loader waits for a retry box: the shutdown
    // joins the loader, so it must show the box rather than wait forever.
    struct LoaderApp : TraceApp
    {
        void LoadingThreadProc() override { mAnswer = AskParseErrorBox("Bad level", "levels.xml error"); }
        std::atomic<int> mAnswer{-1};
    } app;
    app.Init();
    app.GetTestPlatform().mBoxAnswers = {kParseErrorBoxRetry};
    app.StartLoadingThread();
    // Waits until the loader's box is queued, so Shutdown meets a pending job rather than a loader
    // that has not yet asked.
    ASSERT_TRUE(WaitForPendingJob(app));
    app.Shutdown();
    EXPECT_EQ(app.mAnswer.load(), kParseErrorBoxRetry);
    ASSERT_EQ(app.GetTestPlatform().mBoxes.size(), 1u);
    EXPECT_TRUE(app.GetTestPlatform().mBoxes[0].mText.EqualsCString("Bad level"));
}

TEST(LarkAppBaseStartup, WithoutTheApplicationAWorkerParseGivesUp)
{
    {
        // The app is destroyed before the worker asks, so there is no main loop for the box, and
        // the worker must get kParseErrorBoxCancel instead of waiting.
        TraceApp app;
        app.Init();
    }
    int answer = -1;
    std::thread worker([&answer]() { answer = AskParseErrorBox("Bad level", "levels.xml error"); });
    worker.join();
    EXPECT_EQ(answer, kParseErrorBoxCancel);
}

TEST(LarkAppBaseStartup, WholeFileReadsAndWritesGoThroughTheDemo)
{
    TestFolder folder;
    const std::string demo = folder.Path("files.dmo");
    const std::string pathFile = folder.Write("path_gold.dat", std::string("recorded points"));
    const std::string written = folder.Path("saved.dat");
    {
        TraceApp app;
        // Recording is set before any file access, so the read and write below go into the demo.
        app.mRecording = true;
        app.mDemoFileName = demo;
        Buffer read;
        ASSERT_TRUE(AppReadBufferFromFile(pathFile, read));
        EXPECT_EQ(BufferText(read), "recorded points");
        ASSERT_TRUE(AppWriteBytesToFile(written, "abc", 3));
        EXPECT_FALSE(AppWriteBytesToFile(written, "abc", -1)) << "a negative length writes nothing";
        EXPECT_GT(app.mDemoCommandCount, 0) << "the recording saw the file accesses";
    }
    // The demo file exists once the recording app is destroyed.
    ASSERT_TRUE(FileExists(demo));
    // The playback gets the recorded contents although the file has gone,
    // and writes nothing.
    RemoveFile(pathFile);
    RemoveFile(written);
    {
        TraceApp app;
        app.mPlayback = true;
        app.mDemoFileName = demo;
        std::string error;
        // The demo must be read before the first access, since playback answers come from it.
        ASSERT_TRUE(app.ReadDemoFile(error)) << error;
        Buffer read;
        ASSERT_TRUE(AppReadBufferFromFile(pathFile, read));
        EXPECT_EQ(BufferText(read), "recorded points");
        // The write answers true as in the recording, yet no file appears.
        EXPECT_TRUE(AppWriteBytesToFile(written, "abc", 3));
        EXPECT_FALSE(FileExists(written));
    }
    // Without an application the file layer answers directly.
    Buffer read;
    EXPECT_FALSE(AppReadBufferFromFile(pathFile, read));
}

TEST(LarkAppBaseStartup, ThePackFileIsClosedAtShutdown)
{
    TestFolder folder;
    const std::string pack = folder.Path("main.pak");
    PakBuilder builder;
    std::string error;
    ASSERT_TRUE(builder.AddFile("properties/default.xml", {'<', 'P', '/', '>'}, 1700000000u, error)) << error;
    ASSERT_TRUE(builder.Write(pack, error)) << error;
    {
        TraceApp app;
        // Opening the pack installs gLarkFileTable and gPakInterface; destroying the app must
        // clear both.
        ASSERT_TRUE(OpenPakFile(pack, 0));
        EXPECT_NE(gLarkFileTable, nullptr);
        EXPECT_NE(gPakInterface, nullptr);
    }
    EXPECT_EQ(gLarkFileTable, nullptr);
    EXPECT_EQ(gPakInterface, nullptr);
}

namespace
{
// An application whose start-up lets an exception out of one step.
struct ThrowingApp : TraceApp
{
    enum Step
    {
        kPreInit,
        kInitHook,
        kLoader
    };
    // Keeps a fatal stop from ending the test process, so GetExitStatus and the shown box can be
    // checked.
    explicit ThrowingApp(Step step) : mStep(step) { mExitOnFatalStop = false; }
    void PreInitHook() override
    {
        // Each hook throws only when its step is chosen, so a case fails at exactly one point of
        // the start-up.
        if (mStep == kPreInit)
            throw OakException("Damaged data pack pak/test.pak: Missing MVPK Magic.");
    }
    void InitHook() override
    {
        if (mStep == kInitHook)
            throw ResourceManagerException(LarkString("Failed to load image IMAGE_LOGO"));
    }
    void LoadingThreadProc() override
    {
        if (mStep == kLoader)
            throw OakException("DataReader: attempt to read past end.");
    }
    Step mStep;
};
}

// Bad data let out of a start-up step as an exception stops the run with
// its message and status 1 instead of ending the process uncaught; before
// the program's texts are read, the fatal title comes from the data set's
// defaults file.
TEST(LarkAppBaseStartup, AnExceptionOutOfStartUpStopsItWithItsMessage)
{
    TestFolder folder;
    folder.Write("data/properties/default.xml",
                 "<Properties><String id=\"FATAL_ERROR\">Test has to stop</String></Properties>");
    const std::string oldDir = GetCurrentDir();
    struct Case
    {
        ThrowingApp::Step step;
        const char* text;
        const char* title; // the loader's error comes once the texts are read
    };
    const Case cases[] = {
        {ThrowingApp::kPreInit, "Damaged data pack pak/test.pak: Missing MVPK Magic.", "Test has to stop"},
        {ThrowingApp::kInitHook, "Failed to load image IMAGE_LOGO", "Test has to stop"},
        {ThrowingApp::kLoader, "DataReader: attempt to read past end.", "FATAL ERROR"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ThrowingApp app(c.step);
        // -changedir moves the working folder to where the defaults file lies. ChangeDirectory
        // after each case restores it for the next case and other tests.
        app.GetTestPlatform().mCommandLine = "prog -changedir=" + folder.Path("data");
        app.Init();
        app.Start();
        app.Shutdown();
        ChangeDirectory(oldDir);
        EXPECT_EQ(app.GetExitStatus(), 1);
        ASSERT_EQ(app.GetTestPlatform().mBoxes.size(), 1u);
        EXPECT_EQ(app.GetTestPlatform().mBoxes[0].mText.ToStdString(), c.text);
        EXPECT_EQ(app.GetTestPlatform().mBoxes[0].mTitle.ToStdString(), c.title);
    }
}

TEST(LarkAppBaseStartup, RelativeDemoFilesGoToTheUserDataFolder)
{
    TestFolder folder;
    const std::string data = folder.Path("data/");
    struct Case
    {
        std::string line;
        std::string expected;
    };
    // A bare -record uses larkapp.dmo, and a relative -demofile name goes into the user data
    // folder. An absolute path is kept as given.
    const Case cases[] = {
        {"prog -record", data + "larkapp.dmo"},
        {"prog -record -demofile=mine.dmo", data + "mine.dmo"},
        {"prog -record -demofile=" + folder.Path("elsewhere/run.dmo"), folder.Path("elsewhere/run.dmo")},
    };
    // Makes data the user data folder for the whole loop.
    DataFolderScope scope(data);
    for (const Case& c : cases)
    {
        {
            TraceApp app;
            app.GetTestPlatform().mCommandLine = c.line;
            app.Init();
            EXPECT_EQ(app.mDemoFileName, c.expected) << c.line;
        }
        // Checked after the app is gone, when its demo file has been written.
        EXPECT_TRUE(FileExists(c.expected)) << c.line;
        EXPECT_FALSE(FileExists("larkapp.dmo")) << "nothing lands in the working folder";
    }
}

TEST(LarkAppBaseStartup, ExitStatusOfARun)
{
    // A normal quit.
    {
        TraceApp app;
        app.Init();
        // Every pump queues a quit, so Start's loop has one to act on and ends with status 0.
        app.GetTestPlatform().mOnPump = [&app]() { app.QueueAppEvent(LarkAppBase::EVENT_QUIT, 0, 0, 0, nullptr); };
        app.Start();
        app.Shutdown();
        EXPECT_EQ(app.GetExitStatus(), 0);
    }
    // A fatal resource error on the loading thread shuts the application
    // down through the main loop, which shows it; the run has failed.
    {
        struct FailingLoaderApp : TraceApp
        {
            // The second argument true makes the error fatal, which shuts down through the main
            // loop with status 1.
            void LoadingThreadProc() override { ShowResourceError("Failed to load image IMAGE_ORB", true); }
        } app;
        app.Init();
        app.Start();
        app.Shutdown();
        EXPECT_EQ(app.GetExitStatus(), 1);
        ASSERT_EQ(app.GetTestPlatform().mBoxes.size(), 1u);
        EXPECT_TRUE(app.GetTestPlatform().mBoxes[0].mText.EqualsCString("Failed to load image IMAGE_ORB"));
    }
    // A fatal stop that a host keeps from ending the process.
    {
        TraceApp app;
        app.mExitOnFatalStop = false;
        app.FatalStop();
        EXPECT_TRUE(app.mShuttingDown);
        EXPECT_EQ(app.GetExitStatus(), 1);
        app.SetExitStatus(0);
        EXPECT_EQ(app.GetExitStatus(), 1) << "a failure is never taken back";
    }
}

TEST(LarkAppBaseStartup, TheLoaderSeesTheShutdown)
{
    static_assert(std::is_same<decltype(LarkAppBase::mShuttingDown), std::atomic<bool>>::value,
                  "the loading thread reads the flag while the main thread sets it");
    struct WaitingLoaderApp : TraceApp
    {
        void LoadingThreadProc() override
        {
            mStarted = true;
            // Spins on the atomic flag; Shutdown's join returns only once this loop sees the flag
            // set.
            while (!mShuttingDown)
                std::this_thread::yield();
            mSawShutdown = true;
        }
        std::atomic<bool> mStarted{false};
        std::atomic<bool> mSawShutdown{false};
    } app;
    app.Init();
    app.StartLoadingThread();
    // Waits for the loader to be running, so the shutdown is seen from inside the loop, not before
    // it starts.
    while (!app.mStarted)
        std::this_thread::yield();
    app.Shutdown(); // joins the loader, which stops on its own
    EXPECT_TRUE(app.mSawShutdown);
}

TEST(LarkAppBaseStartup, SoftVsyncWaitsOutTheDisplaysFrameInterval)
{
    struct Case
    {
        int32_t intervalMs;
        uint32_t sinceLastMs;
        uint32_t expectedSleep; // 0: none
    };
    // The sleep is the interval minus the time since the last frame: a 16 ms interval with 5 ms
    // gone sleeps 11. 16 or 40 ms gone, or a 0 interval, sleeps nothing.
    const Case cases[] = {{16, 5, 11}, {16, 16, 0}, {16, 40, 0}, {0, 0, 0}};
    for (const Case& c : cases)
    {
        TraceApp app;
        app.Init();
        ASSERT_NE(app.mDisplay, nullptr);
        TestPlatform& platform = app.GetTestPlatform();
        app.mDisplay->mFrameIntervalMs = c.intervalMs;
        app.mWaitForVSync = true;
        app.mSoftVSync = true;
        app.mWindowedAtCreation = true;
        // The first frame sets the time the second frame measures from.
        app.DrawFrame(true);
        platform.Advance(c.sinceLastMs);
        // Drops any sleep from the first frame, so only the second frame's wait is compared.
        platform.mSleeps.clear();
        ASSERT_TRUE(app.DrawFrame(true));
        const std::vector<uint32_t> expected =
            c.expectedSleep == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.expectedSleep};
        EXPECT_EQ(platform.mSleeps, expected) << c.intervalMs << " ms interval, " << c.sinceLastMs << " ms since";
    }
}

TEST(LarkAppBaseStartup, TheDrawStepAddsTheDeveloperOverlay)
{
    TraceApp app;
    FixedFont font; // height 14: boxes of 50 x 18
    app.SetDebugFont(&font);
    MemoryImage screen;
    screen.Create(app.GetRealWidth(), app.GetRealHeight());
    app.mWidgetManager->mScreenImage = &screen;
    const int right = app.GetRealWidth() - 10;
    const int bottom = app.GetRealHeight() - 10;
    // Reads a pixel just inside the point 10 in from the right and bottom edges, inside the area
    // where the overlay's lower box is drawn.
    auto lowerBox = [&]() { return screen.GetBits()[size_t(bottom - 1) * size_t(screen.mWidth) + size_t(right - 1)]; };

    ASSERT_TRUE(app.DrawFrame(true));
    EXPECT_EQ(lowerBox(), 0u) << "no overlay while it is off";
    EXPECT_TRUE(app.GetDebugOverlayText(0).IsEmpty());

    app.mShowFPS = true;
    ASSERT_TRUE(app.DrawFrame(true));
    EXPECT_EQ(lowerBox(), 0xFF000000u);
    // The first frame with the overlay on has no elapsed time yet, so it shows 0.
    EXPECT_EQ(app.GetDebugOverlayText(0).ToStdString(), "FPS: 0");

    // Without a screen image the frames are still counted.
    app.mWidgetManager->mScreenImage = nullptr;
    // 25 steps of 40 ms span 25 × 40 = 1000 ms of platform time, so the count after the loop
    // covers one second of frames drawn with no screen image.
    for (int frame = 0; frame < 25; ++frame)
    {
        app.GetTestPlatform().Advance(40);
        app.DrawFrame(true);
    }
    EXPECT_EQ(app.GetDebugOverlayText(0).ToStdString(), "FPS: 26");
}

TEST(SanitizerDefaults, DesktopBusBuffersAreNotReportedAsLeaks)
{
#if defined(__SANITIZE_ADDRESS__)
    const char* suppressions = __lsan_default_suppressions();
    ASSERT_NE(suppressions, nullptr);
    // The sanitizer's built-in suppression list must carry a line for the desktop bus library, so
    // that library's buffers are not reported as leaks.
    EXPECT_NE(std::string(suppressions).find("leak:libdbus-1.so\n"), std::string::npos);
#else
    GTEST_SKIP() << "only sanitizer builds carry LeakSanitizer's defaults";
#endif
}
