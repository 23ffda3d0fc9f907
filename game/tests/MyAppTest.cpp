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

#include "platform/PlatformSDL.h"
#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "resources/ResourceManager.h"
#include "widgets/Dialog.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"
#include "support/GameResourceManifest.h"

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
