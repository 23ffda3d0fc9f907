// Glimmerfall's start-up on the build's data set, in a real window (Xvfb):
// the loading screen, the loading thread, the title screen and the quit,
// as main runs them.
#include "MyApp.h"

#include "common/ResourceIds.h"

#include "graphics/Font.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "platform/PlatformSDL.h"
#include "resources/ResourceManager.h"
#include "sound/DefSoundManager.h"
#include "sound/MusicInterface.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"
#include "support/GameResourceManifest.h"

#include "parse/Localizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace Lark;

namespace
{
// Updates the title screen stays before the test quits; a run that never
// gets there quits after kGiveUpUpdates (about half a minute), so a broken
// start-up fails instead of hanging.
constexpr int kTitleUpdates = 30;
constexpr int kGiveUpUpdates = 3000;

// The game as main runs it, quitting through a real SDL quit event once
// the title screen has been up for a while, and counting what it drew.
class StartupApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (GetScreen() == Screen::kTitle)
            ++mTitleUpdates;
        if (GetScreen() == Screen::kTitle && mMusicInterface->IsPlaying(kTitleSong))
            ++mTitleMusicUpdates;
        if (mTitleUpdates == kTitleUpdates || mUpdates == kGiveUpUpdates)
            PushQuit();
    }

    bool DrawFrame(bool force) override
    {
        const Screen screen = GetScreen();
        const bool shown = MyApp::DrawFrame(force);
        if (shown && screen == Screen::kLoading)
            ++mLoadingFrames;
        if (shown && screen == Screen::kTitle)
            ++mTitleFrames;
        return shown;
    }

    int mUpdates = 0;
    int mTitleUpdates = 0;
    int mLoadingFrames = 0;
    int mTitleFrames = 0;
    int mTitleMusicUpdates = 0;
};

class MyAppStartup : public SDLWindowTest
{
protected:
    void SetUp() override
    {
        SDLWindowTest::SetUp();
        if (IsSkipped())
            return;
        // The application works from its data folder; the test goes back.
        mWorkingFolder.reset(new WorkingFolder(std::filesystem::current_path().string()));
        LarkAppBase::SetDefaultPlatformFactory([](LarkAppBase* app) { return new PlatformSDL(app); });
        // The ids are bound by each run alone.
        GameTest::ClearResourceGlobals();
    }

    void TearDown() override
    {
        LarkAppBase::SetDefaultPlatformFactory(nullptr);
        // The application that bound them is gone.
        GameTest::ClearResourceGlobals();
        PlatformSDL::SetCommandLineArgs(0, nullptr);
        mWorkingFolder.reset();
        SDLWindowTest::TearDown();
    }

    // The command line of a game started on that data folder.
    static void UseDataFolder(const std::string& folder)
    {
        const std::string changeDir = "-changedir=" + folder;
        const char* argv[] = {"Glimmerfall", changeDir.c_str()};
        PlatformSDL::SetCommandLineArgs(2, argv);
    }

    std::unique_ptr<WorkingFolder> mWorkingFolder;
};

// The object a record of the manager holds now, to compare with what the
// game fetched.
Image* ManagerImage(ResourceManager& manager, const std::string& id)
{
    return manager.GetImage(id).GetImage();
}
}

TEST_F(MyAppStartup, LoadingScreenThenTitleScreenThenAQuitWithStatusZero)
{
    UseDataFolder(GLIMMER_DATA_SET_DIR);
    StartupApp app;
    app.Init();

    // End of Init: the framework's wording, the string table, and the
    // loading screen's own group, bound to its ids.
    EXPECT_EQ(app.GetString("FATAL_ERROR"), "Glimmerfall has to stop");
    EXPECT_EQ(gLocalizer.GetString(gLocalizer.GetIndexById("Credits_Title")), "Glimmerfall");
    ASSERT_EQ(app.GetScreen(), MyApp::Screen::kLoading);
    ResourceManager& manager = *app.mResourceManager;
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
    ASSERT_NE(IMAGE_MM_BACKGROUND, nullptr);
    EXPECT_EQ(IMAGE_MM_BACKGROUND, ManagerImage(manager, "IMAGE_MM_BACKGROUND"));
    EXPECT_EQ(IMAGE_MM_BACKGROUND->GetWidth(), 1024) << "design-size art";
    ASSERT_NE(IMAGE_LOADING_LOADINGBAR_FILL, nullptr);
    ASSERT_NE(FONT_HUGE, nullptr);
    EXPECT_EQ(FONT_HUGE, manager.GetFontNoLoad("FONT_HUGE"));
    EXPECT_GT(FONT_HUGE->StringWidth("Glimmerfall"), 0);
    // The title screen's ids wait for the loading thread.
    EXPECT_EQ(IMAGE_BALL, nullptr);
    EXPECT_EQ(FONT_ACME_MEDIUM, nullptr);

    app.Start();
    app.Shutdown();

    EXPECT_EQ(app.GetExitStatus(), 0);
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "the title screen never came";
    EXPECT_TRUE(app.mLoadingThreadCompleted);
    EXPECT_EQ(app.GetScreen(), MyApp::Screen::kTitle);
    EXPECT_TRUE(manager.IsGroupLoaded("LoadingThread"));
    EXPECT_EQ(app.mLoadingTotal.load(), manager.GetNumResources("LoadingThread"));
    EXPECT_EQ(app.mLoadingDone.load(), app.mLoadingTotal.load());
    EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 1.0);
    ASSERT_NE(IMAGE_BALL, nullptr);
    EXPECT_EQ(IMAGE_BALL, ManagerImage(manager, "IMAGE_BALL"));
    ASSERT_NE(IMAGE_PADDLE, nullptr);
    EXPECT_EQ(IMAGE_PADDLE, ManagerImage(manager, "IMAGE_PADDLE"));
    ASSERT_NE(IMAGE_BLOCK_STEEL, nullptr);
    EXPECT_EQ(IMAGE_BLOCK_STEEL->GetCellRect(1), Rect(0, 20, 90, 20)) << "the strip's grid comes from the manifest";
    ASSERT_NE(FONT_ACME_MEDIUM, nullptr);
    EXPECT_EQ(FONT_ACME_MEDIUM, manager.GetFontNoLoad("FONT_ACME_MEDIUM"));
    EXPECT_GT(app.mTitleFrames, 0);

    // With an audio device (the dummy one headless) the data set's sounds
    // have ids of their own and the title music plays.
    if (dynamic_cast<DefSoundManager*>(app.mSoundManager) != nullptr)
    {
        const std::set<int32_t> ids = {SOUND_BUTTON_CLICK, SOUND_POP, SOUND_WOODBREAK};
        EXPECT_EQ(ids.size(), 3u);
        EXPECT_GE(*ids.begin(), 0);
        EXPECT_EQ(app.mTitleMusicUpdates, kTitleUpdates);
    }
}

TEST_F(MyAppStartup, ALoadingThreadErrorEndsTheRunWithStatusOne)
{
    // The build's data set without the paddle, which the loading thread
    // loads.
    namespace fs = std::filesystem;
    const fs::path data = fs::path(mHome->Path()) / "data";
    fs::copy(GLIMMER_DATA_SET_DIR, data, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(data / "images" / "paddle.png"));
    UseDataFolder(data.string());

    StartupApp app;
    app.Init();
    ASSERT_EQ(app.GetScreen(), MyApp::Screen::kLoading);
    testing::internal::CaptureStderr();
    app.Start();
    app.Shutdown();
    const std::string printed = testing::internal::GetCapturedStderr();

    EXPECT_EQ(app.GetExitStatus(), 1);
    EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "the error never ended the run";
    EXPECT_EQ(app.GetScreen(), MyApp::Screen::kLoading) << "no title screen without its pictures";
    EXPECT_FALSE(app.mResourceManager->IsGroupLoaded("LoadingThread"));
    EXPECT_EQ(IMAGE_PADDLE, nullptr);
    EXPECT_EQ(IMAGE_BALL, nullptr);
    // The error reached the player's box (answered at once, headless),
    // naming what is missing.
    EXPECT_NE(printed.find("Glimmerfall has to stop"), std::string::npos) << printed;
    EXPECT_NE(printed.find("paddle"), std::string::npos) << printed;
}
