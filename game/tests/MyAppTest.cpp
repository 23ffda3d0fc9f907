// Glimmerfall's start-up on the build's data set, in a real window (Xvfb):
// the loading screen, the loading thread, the menu and the quit as main runs
// them; and the real program on damaged copies of the data set, each of
// which must end with its message and status 1, writing no settings.
#include "MyApp.h"

#include "common/DisplayMode.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "effects/ParticleEmitters.h"
#include "scenery/BackgroundMgr.h"
#include "progress/MyProfileMgr.h"
#include "dialogs/OptionsDialog.h"
#include "shell/MainMenu.h"

#include "graphics/NativeDisplay.h"
#include "imagecodecs/ImageLoader.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/WidgetManager.h"

#include "platform/PlatformSDL.h"
#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "resources/ResourceManager.h"
#include "widgets/Dialog.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/XScreenGrab.h"
#include "support/GameResourceManifest.h"
#include "support/GameWindowTest.h"

#include "parse/Localizer.h"
#include "registry/Registry.h"
#include "text/StringFormat.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace Lark;
namespace fs = std::filesystem;

namespace
{
// Updates the menu stays before the test quits; a run that never gets
// there quits after kGiveUpUpdates, so a broken start-up fails instead of
// hanging.
constexpr int kMenuUpdates = 30;
constexpr int kGiveUpUpdates = 3000;
const char* const kSettingsKey = "SOFTWARE\\Morvi\\Glimmerfall";

// The game as main runs it, quitting through a real SDL quit event once the
// menu has been up for a while, and noting what the run went through.
class StartupApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        if (mLoadingScreen != nullptr && !IsInitGroupLoaded())
            ++mBlackUpdates;
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mMainMenu != nullptr)
        {
            if (mMenuUpdates++ == 0)
            {
                mEmittersAtMenu = gFlashGordonLiteEmitter != nullptr && gExplosionEmitter != nullptr;
                mLevelsAtMenu = mLevelsLoaded;
            }
        }
        if (mMenuUpdates == kMenuUpdates || mUpdates == kGiveUpUpdates)
            PushQuit();
    }

    int mUpdates = 0;
    int mMenuUpdates = 0;
    int mBlackUpdates = 0;
    bool mEmittersAtMenu = false;
    bool mLevelsAtMenu = false;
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
        mWorkingFolder.reset(new WorkingFolder(fs::current_path().string()));
        LarkAppBase::SetDefaultPlatformFactory([](LarkAppBase* app) { return new PlatformSDL(app); });
        GameTest::ClearResourceGlobals();
        gBackgroundContrast = 0.25f;
    }

    void TearDown() override
    {
        LarkAppBase::SetDefaultPlatformFactory(nullptr);
        GameTest::ClearResourceGlobals();
        PlatformSDL::SetCommandLineArgs(0, nullptr);
        mWorkingFolder.reset();
        gBackgroundContrast = 0.25f;
        gDisplayMode = 1;
        // The game's wording of the framework's defaults goes with it.
        Dialog::SetButtonCaptions("Yes", "No", "Ok", "Cancel");
        SetDigitGroupSeparator(',');
        SDLWindowTest::TearDown();
    }

    static void UseDataFolder(const std::string& folder)
    {
        const std::string changeDir = "-changedir=" + folder;
        const char* argv[] = {"Glimmerfall", changeDir.c_str()};
        PlatformSDL::SetCommandLineArgs(2, argv);
    }

    std::string RegistryPath() const { return mHome->Path() + "/Morvi Games/Glimmerfall/registry.bin"; }

    std::unique_ptr<WorkingFolder> mWorkingFolder;
};

// The settings value of the file, through the registry layer alone.
bool ReadStoredInteger(const std::string& file, const std::string& name, int& value)
{
    RegistryRelease();
    RegistryLoad(file);
    int type = 0;
    int length = 4;
    uint8_t bytes[4] = {};
    const bool found = RegistryReadValue(kSettingsKey, name, &type, bytes, &length) && length == 4;
    RegistryRelease();
    value = int(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return found;
}

void StoreInteger(const std::string& file, const std::string& name, int value)
{
    RegistryRelease();
    RegistryLoad(file);
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    RegistryWriteValue(kSettingsKey, name, 4, bytes, 4);
    RegistrySave();
    RegistryRelease();
}
}

TEST_F(MyAppStartup, LoadingScreenThenTheMenuThenAQuitWithStatusZeroAndTheSettingsKept)
{
    UseDataFolder(GLIMMER_DATA_SET_DIR);
    {
        StartupApp app;
        app.Init();

        EXPECT_EQ(app.mTitle, "Glimmer Fall ");
        EXPECT_EQ(app.mWidth, 1024);
        EXPECT_EQ(app.mHeight, 768);
        EXPECT_EQ(app.GetString("FATAL_ERROR"), GetLocString(210));
        EXPECT_EQ(Dialog::GetButtonCaption(Dialog::kCaptionYes), GetLocString(2));
        EXPECT_EQ(Dialog::GetButtonCaption(Dialog::kCaptionCancel), GetLocString(1));
        EXPECT_EQ(FormatGroupedInt(1234).CharAt(1), GetLocString(6).CharAt(0));
        EXPECT_TRUE(GetStringTable().IsDefined("nofb"));
        EXPECT_FALSE(GetStringTable().IsDefined("ads"));
        EXPECT_EQ(GetProfileFolder(), "users/");
        // Only the loading screen's own group is in; "Init" waits for the
        // loading thread, which the loading screen starts.
        ASSERT_NE(app.mLoadingScreen, nullptr);
        EXPECT_TRUE(app.mResourceManager->IsGroupLoaded("LoadingScreen"));
        EXPECT_NE(IMAGE_LOADING_MORVI_MORVI, nullptr);
        EXPECT_EQ(IMAGE_MM_BACKGROUND, nullptr);
        EXPECT_FALSE(app.mLoadingThreadStarted);
        EXPECT_FALSE(app.IsInitGroupLoaded());
        EXPECT_EQ(app.mChallengeScores->mEntries.size(), 5u);

        app.Start();
        app.Shutdown();

        EXPECT_EQ(app.GetExitStatus(), 0);
        EXPECT_LT(app.mUpdates, kGiveUpUpdates) << "the menu never came";
        EXPECT_GT(app.mBlackUpdates, 0) << "black until Init is bound";
        EXPECT_EQ(app.mMenuUpdates, kMenuUpdates);
        EXPECT_TRUE(app.IsInitGroupLoaded());
        EXPECT_FALSE(app.HasLoadFailed());
        EXPECT_EQ(app.mLoadingTotal.load(), app.mResourceManager->GetNumResources("Init") +
                                                app.mResourceManager->GetNumResources("LoadingThread"));
        EXPECT_EQ(app.mLoadingDone.load(), app.mLoadingTotal.load());
        EXPECT_TRUE(app.mEmittersAtMenu) << "the particles are read after both groups";
        EXPECT_TRUE(app.mLevelsAtMenu);
        EXPECT_EQ(gFlashGordonLiteEmitter, nullptr) << "unloaded at shutdown";
    }
    int value = 0;
    ASSERT_TRUE(ReadStoredInteger(RegistryPath(), "HighRes", value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(ReadStoredInteger(RegistryPath(), "AutoSaveNum", value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(ReadStoredInteger(RegistryPath(), "BackgroundContrast", value));
    EXPECT_EQ(value, 25000);

    // The next run reads what is stored, clamped.
    StoreInteger(RegistryPath(), "BackgroundContrast", 250000);
    StoreInteger(RegistryPath(), "AutoSaveNum", 4);
    GameTest::ClearResourceGlobals();
    {
        StartupApp app;
        app.Init();
        EXPECT_FLOAT_EQ(gBackgroundContrast, 1.0f);
        EXPECT_EQ(app.mAutoSaveNum, 4);
        EXPECT_TRUE(app.mHighResSettingStored);
        app.Start();
        app.Shutdown();
        EXPECT_EQ(app.GetExitStatus(), 0);
    }
    ASSERT_TRUE(ReadStoredInteger(RegistryPath(), "BackgroundContrast", value));
    EXPECT_EQ(value, 100000);
}

namespace
{
// One run of the real program on a data folder, with its own user data
// folder; answers the exit status and fills what it printed.
constexpr int kRunLimitMs = 120000;

int RunGame(const std::string& data, const std::string& home, std::string& printed)
{
    const std::string log = home + "/stderr.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0)
            env.push_back(*e);
    env.push_back("XDG_DATA_HOME=" + home);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = GLIMMER_GAME_EXE;
    std::string changeDir = "-changedir=" + data;
    char* argv[] = {exe.data(), changeDir.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    // A run that hangs is stopped rather than holding the test forever.
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; (done = waitpid(pid, &status, WNOHANG)) == 0 && waited < kRunLimitMs; waited += 20)
        usleep(20000);
    if (done == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        printed = "the run did not end";
        return -1;
    }
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    printed = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReplaceInFile(const fs::path& file, const std::string& from, const std::string& to)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    const size_t at = content.find(from);
    ASSERT_NE(at, std::string::npos) << file << " lacks " << from;
    content.replace(at, from.size(), to);
    std::ofstream(file, std::ios::trunc) << content;
}
}

TEST_F(MyAppStartup, EveryFailureEndsWithItsMessageAndStatusOneWritingNoSettings)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path& data)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"params missing", [](const fs::path& d) { fs::remove(d / "properties/params.xml"); }, "params.xml"},
        {"malformed boolean",
         [](const fs::path& d)
         { ReplaceInFile(d / "properties/params.xml", "<Boolean id=\"Cheat\">false", "<Boolean id=\"Cheat\">maybe"); },
         "Invalid Boolean Value: 'maybe'"},
        {"story cancelled", [](const fs::path& d) { std::ofstream(d / "properties/story.xml") << "<Chapter/>"; },
         "Expecting story section."},
        {"levels cancelled", [](const fs::path& d) { std::ofstream(d / "levels/levels.xml") << "<Levels><Mission"; },
         "Levels.xml error"},
        {"a failing group", [](const fs::path& d) { fs::remove(d / "images/paddle.png"); }, "paddle"},
        {"no FlashGordonLite",
         [](const fs::path& d)
         { ReplaceInFile(d / "images/particle/Particles.xml", "id=\"FlashGordonLite\"", "id=\"FlashGordonLight\""); },
         "FlashGordonLite"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const fs::path root = fs::path(mHome->Path()) / ("case" + std::to_string(index++));
        const fs::path data = root / "data";
        const fs::path home = root / "home";
        fs::create_directories(home);
        fs::copy(GLIMMER_DATA_SET_DIR, data, fs::copy_options::recursive);
        c.damage(data);
        std::string printed;
        EXPECT_EQ(RunGame(data.string(), home.string(), printed), 1) << c.name << "\n" << printed;
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.name << "\n" << printed;
        int value = 0;
        EXPECT_FALSE(ReadStoredInteger((home / "Morvi Games/Glimmerfall/registry.bin").string(), "HighRes", value))
            << c.name << ": no settings written";
        fs::remove_all(root);
    }
}

namespace
{

// An X server of its own with one screen of width x height, on a display
// number it picks itself and reports through -displayfd once it accepts
// connections (the event the constructor waits for).
class OwnXServer
{
public:
    OwnXServer(int width, int height)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0",
                                         std::to_string(width) + "x" + std::to_string(height) + "x24",
                                         "+extension", "GLX", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool spawned = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (spawned && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!spawned)
            mPid = 0;
        else if (!number.empty())
            mDisplay = ":" + number;
    }
    ~OwnXServer()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGTERM);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
    }
    const std::string& Display() const { return mDisplay; }

private:
    pid_t mPid = 0;
    std::string mDisplay; // empty when the server did not start
};

// What a start-up chose, taken once a few frames are drawn (on the loading
// screen, or on the menu when loading ended sooner); then the run quits.
struct DisplayChoice
{
    bool mIs3D = false;
    int mRealWidth = 0, mRealHeight = 0;
    int mWindowWidth = 0, mWindowHeight = 0;
    int mScreenWidth = 0, mScreenHeight = 0; // the image every frame is drawn into
    bool mFullScreen = false;
    std::string mPrefix;
    int mArt = -1;
};

class DisplayChoiceApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kTakenAt)
        {
            SDL_Window* window = static_cast<PlatformSDL*>(mPlatform)->GetWindow();
            mChoice.mIs3D = Is3DAccelerated();
            mChoice.mRealWidth = GetRealWidth();
            mChoice.mRealHeight = GetRealHeight();
            SDL_GetWindowSize(window, &mChoice.mWindowWidth, &mChoice.mWindowHeight);
            mChoice.mFullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
            if (mWidgetManager->mScreenImage != nullptr)
            {
                mChoice.mScreenWidth = mWidgetManager->mScreenImage->mWidth;
                mChoice.mScreenHeight = mWidgetManager->mScreenImage->mHeight;
            }
            mChoice.mPrefix = GetImageFolderPrefix();
            mChoice.mArt = GetDisplayMode();
            PushQuit();
        }
    }
    static constexpr int kTakenAt = 5;
    int mUpdates = 0;
    DisplayChoice mChoice;
};

}

// The desktop's size decides the window and the art. Drawn in software
// ("Is3D" 0) the game opens an 800 x 600 window with the 800 x 600 art,
// drawing into a screen of that size, on every desktop up to 1920 x 1080;
// a larger desktop is a large display while the start-up runs and gets the
// full art at 1024 x 768. With 3D on the picture is 1024 x 768 with the full
// art (the window enlarged on a large desktop, the accelerated display
// scaling). Each desktop is an X server of its own with a screen of that
// size. (About 5 seconds a desktop under the sanitizers: each is a start-up
// of its own.)
TEST_F(MyAppStartup, TheDesktopSizeChoosesTheWindowAndTheArt)
{
    UseDataFolder(GLIMMER_DATA_SET_DIR);
    struct Case
    {
        int desktopW, desktopH;
        bool is3D, fullScreen;
        int realW, realH;
        int windowW, windowH;
        const char* prefix;
    };
    const Case cases[] = {
        {1024, 768, false, false, 800, 600, 800, 600, "res_800/"},
        {1280, 1024, false, false, 800, 600, 800, 600, "res_800/"},
        {1920, 1080, false, false, 800, 600, 800, 600, "res_800/"},
        {2560, 1600, false, false, 1024, 768, 1024, 768, ""},
        {1280, 1024, false, true, 800, 600, 1280, 1024, "res_800/"},
        {1024, 768, true, false, 1024, 768, 1024, 768, ""},
        {1280, 1024, true, false, 1024, 768, 1024, 768, ""},
        {1920, 1080, true, false, 1024, 768, 1024, 768, ""},
        {2560, 1600, true, false, 1024, 768, 1280, 960, ""},
    };
    // The fixture's video goes: every run below starts SDL on its own server.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const char* mainDisplay = std::getenv("DISPLAY");
    const std::string savedDisplay = mainDisplay != nullptr ? mainDisplay : "";
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = std::to_string(c.desktopW) + "x" + std::to_string(c.desktopH) +
                                 (c.is3D ? " 3D" : " software") + (c.fullScreen ? " full screen" : "");
        OwnXServer server(c.desktopW, c.desktopH);
        ASSERT_FALSE(server.Display().empty()) << name << ": Xvfb did not start";
        setenv("DISPLAY", server.Display().c_str(), 1);
        const fs::path home = fs::path(mHome->Path()) / ("desktop" + std::to_string(index++));
        fs::create_directories(home / "Morvi Games/Glimmerfall");
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        SetBaseFolder("");
        const std::string registry = (home / "Morvi Games/Glimmerfall/registry.bin").string();
        StoreInteger(registry, "Is3D", c.is3D ? 1 : 0);
        StoreInteger(registry, "ScreenMode", c.fullScreen ? 1 : 0);
        GameTest::ClearResourceGlobals();
        gDisplayMode = 1;
        SetImageFolderPrefix("");
        DisplayChoice choice;
        {
            DisplayChoiceApp app;
            app.Init();
            app.Start();
            app.Shutdown();
            EXPECT_EQ(app.GetExitStatus(), 0) << name;
            choice = app.mChoice;
        }
        EXPECT_EQ(choice.mIs3D, c.is3D) << name;
        EXPECT_EQ(choice.mRealWidth, c.realW) << name;
        EXPECT_EQ(choice.mRealHeight, c.realH) << name;
        EXPECT_EQ(choice.mWindowWidth, c.windowW) << name;
        EXPECT_EQ(choice.mWindowHeight, c.windowH) << name;
        EXPECT_EQ(choice.mFullScreen, c.fullScreen) << name;
        EXPECT_EQ(choice.mPrefix, c.prefix) << name;
        EXPECT_EQ(choice.mArt, std::string(c.prefix).empty() ? 1 : 0) << name;
        // Software drawing fills a screen of the real size; the accelerated
        // one draws the logical picture and scales it.
        EXPECT_EQ(choice.mScreenWidth, c.is3D ? 1024 : c.realW) << name;
        EXPECT_EQ(choice.mScreenHeight, c.is3D ? 768 : c.realH) << name;
        int stored = -1;
        EXPECT_TRUE(ReadStoredInteger(registry, "HighRes", stored)) << name;
        EXPECT_EQ(stored, choice.mArt) << name;
    }
    setenv("DISPLAY", savedDisplay.c_str(), 1);
    setenv("XDG_DATA_HOME", mHome->Path().c_str(), 1);
    SetBaseFolder("");
    gDisplayMode = 1;
    SetImageFolderPrefix("");
}

namespace
{

// Once the menu stands, the options dialog is opened from it and its 3D box
// clicked, then OK, all by SDL events where the window shows them; once the
// screen has been switched the run quits. The choice is taken at the menu
// and after the switch.
class OptionsSwitchApp : public DisplayChoiceApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mUpdates - mLastInput < kPause || mTransition != nullptr)
            return;
        auto* menu = static_cast<MainMenu*>(mMainMenu);
        auto* options = dynamic_cast<OptionsDialog*>(GetDialog(OptionsDialog::kDialogId));
        switch (mPhase)
        {
        case 0:
            // A first run asks for the player's name.
            if (GetCurrentProfile() == nullptr && GetDialog(1) != nullptr)
            {
                GameTest::TypeLine("Ivy");
                mLastInput = mUpdates;
                return;
            }
            if (menu == nullptr || menu->GetSlideCounter() != 0 || GetCurrentProfile() == nullptr ||
                GetDialogCount() != 0)
                return;
            mAtMenu = Take();
            Click(menu->GetButton(6));
            break;
        case 1:
            if (options == nullptr)
                return;
            Click(options->m3DBox);
            break;
        case 2:
            Click(options->mYesButton);
            break;
        case 3:
            if (options != nullptr)
                return;
            mSwitched = Take();
            PushQuit();
            break;
        default:
            return;
        }
        ++mPhase;
    }

    DisplayChoice mAtMenu, mSwitched;
    int mPhase = 0;

private:
    static constexpr int kPause = 20;
    DisplayChoice Take()
    {
        DisplayChoice c;
        SDL_Window* window = static_cast<PlatformSDL*>(mPlatform)->GetWindow();
        c.mIs3D = Is3DAccelerated();
        c.mRealWidth = GetRealWidth();
        c.mRealHeight = GetRealHeight();
        SDL_GetWindowSize(window, &c.mWindowWidth, &c.mWindowHeight);
        c.mScreenWidth = mWidgetManager->mScreenImage->mWidth;
        c.mScreenHeight = mWidgetManager->mScreenImage->mHeight;
        c.mPrefix = GetImageFolderPrefix();
        c.mArt = GetDisplayMode();
        return c;
    }
    // A widget's centre in the window, whose pixels are the real size's.
    void Click(Widget* widget)
    {
        const Point at = widget->GetAbsPos();
        const int x = (at.mX + widget->mWidth / 2) * GetRealWidth() / mWidth;
        const int y = (at.mY + widget->mHeight / 2) * GetRealHeight() / mHeight;
        GameTest::ClickAt(static_cast<PlatformSDL*>(mPlatform)->GetWindow(), x, y);
        mLastInput = mUpdates;
    }
    int mLastInput = 0;
};

}

// The options dialog's 3D box switches between the two display modes at
// once, and the next start comes up in the mode chosen: software at
// 800 x 600 with the 800 x 600 art, 3D at 1024 x 768 with the full art.
// (Over a minute under the sanitizers: two start-ups to the menu, each with
// the loading thread, and two switches behind a transition.)
TEST_F(MyAppStartup, SwitchingThreeDInTheOptionsGivesTheOtherModeNowAndAtTheNextStart)
{
    UseDataFolder(GLIMMER_DATA_SET_DIR);
    struct Mode
    {
        bool is3D;
        int size;
        const char* prefix;
    };
    const Mode software{false, 800, "res_800/"}, accelerated{true, 1024, ""};
    auto expectMode = [](const DisplayChoice& c, const Mode& m, const char* when)
    {
        EXPECT_EQ(c.mIs3D, m.is3D) << when;
        EXPECT_EQ(c.mRealWidth, m.size) << when;
        EXPECT_EQ(c.mWindowWidth, m.size) << when;
        EXPECT_EQ(c.mWindowHeight, m.size * 3 / 4) << when;
        EXPECT_EQ(c.mScreenWidth, m.is3D ? 1024 : m.size) << when;
        EXPECT_EQ(c.mPrefix, m.prefix) << when;
    };
    const Mode order[] = {accelerated, software, accelerated};
    for (int run = 0; run < 2; ++run)
    {
        GameTest::ClearResourceGlobals();
        {
            // The settings reach their file as the application goes.
            OptionsSwitchApp app;
            app.Init();
            app.Start();
            app.Shutdown();
            EXPECT_EQ(app.GetExitStatus(), 0);
            ASSERT_EQ(app.mPhase, 4) << "run " << run << " never switched";
            expectMode(app.mAtMenu, order[run], run == 0 ? "first start" : "second start");
            expectMode(app.mSwitched, order[run + 1], run == 0 ? "switched off" : "switched on");
        }
        int stored = -1;
        EXPECT_TRUE(ReadStoredInteger(RegistryPath(), "Is3D", stored));
        EXPECT_EQ(stored, order[run + 1].is3D ? 1 : 0);
    }
    gDisplayMode = 1;
    SetImageFolderPrefix("");
}
