// The game application without a window: its settings keys, the art and
// window choice, the edition settings, screen switches behind transitions
// (driven update by update) and the music tracks.
#include "MyApp.h"

#include "common/DisplayMode.h"
#include "common/LocStrings.h"
#include "levels/LevelParser.h"
#include "scenery/BackgroundMgr.h"
#include "shell/SkuMgr.h"
#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "net/NetMgr.h"
#include "effects/TransitionScreen.h"
#include "play/Board.h"

#include "imagecodecs/ImageLoader.h"
#include "sound/MusicInterface.h"
#include "tests/support/DataFolderScope.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"
#include "net/NetVOIP.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include "files/FileUtil.h"
#include "parse/Localizer.h"
#include "registry/Registry.h"
#include "support/GameResourceManifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Lark;

namespace
{
// A desktop of a chosen size and density.
class DesktopPlatform : public TestPlatform
{
public:
    explicit DesktopPlatform(LarkAppBase* app) : TestPlatform(app) {}
    bool IsHighDPIDisplay() override { return mHighDpi; }
    // Windowed sizes come from the base platform's screen fields and full-screen sizes from
    // mFullWidth and mFullHeight, so a case can give the two modes different desktops.
    void GetScreenSize(bool windowed, int& width, int& height) override
    {
        width = windowed ? mScreenWidth : mFullWidth;
        height = windowed ? mScreenHeight : mFullHeight;
    }
    // When mOnBox is set it answers every box with the text and title alone, and the button set
    // and flag are ignored; otherwise the base platform answers.
    int MsgBox(const LarkString& text, const LarkString& title, int buttons, int flag) override
    {
        if (mOnBox)
            return mOnBox(text, title);
        return TestPlatform::MsgBox(text, title, buttons, flag);
    }
    bool mHighDpi = false;
    // Full-screen desktop sizes default to 10000 on each side until a case sets them; the
    // resolution cases set them equal to the windowed sizes.
    int mFullWidth = 10000;
    int mFullHeight = 10000;
    // Answers a box in place of the script when set.
    std::function<int(const LarkString& text, const LarkString& title)> mOnBox;
};

// Every call that changes the music, in order, and the state it answers.
class RecordingMusic : public MusicInterface
{
public:
    // Logs "play song start", with " once" added when noLoop is set, and marks the song as the one
    // playing.
    void PlayMusic(int32_t song, int32_t start, bool noLoop) override
    {
        Log("play", song, start, noLoop);
        mPlaying = song;
    }
    // The stop is logged with value 0, and mPlaying is cleared only when the stopped song is the
    // one playing, so stopping another song leaves the state alone.
    void StopMusic(int32_t song) override
    {
        Log("stop", song, 0, false);
        if (mPlaying == song)
            mPlaying = 0;
    }
    // A fade-in both starts the song and ends any fade-out, so IsFadingOut answers false for every
    // song afterwards; the expected logs show an offset of -1, as in "fadein 1 -1".
    void FadeIn(int32_t song, int32_t offset, double, bool noLoop) override
    {
        Log("fadein", song, offset, noLoop);
        mPlaying = song;
        mFadingOut = 0;
    }
    // The log value is 1 when the fade is to stop the song. A fading song still counts as playing
    // through IsPlaying until a fade-in clears mFadingOut or a test zeroes it.
    void FadeOut(int32_t song, bool stop, double) override
    {
        Log("fadeout", song, stop ? 1 : 0, false);
        mFadingOut = song;
    }
    // Song 0 is silence and never counts as playing or fading.
    bool IsPlaying(int32_t song) override { return song != 0 && (song == mPlaying || song == mFadingOut); }
    bool IsFadingOut(int32_t song) override { return song != 0 && song == mFadingOut; }
    // A set mSongEnded is reported once and then reset, so each time a test sets it one song ends.
    bool CheckSongEnded() override { return std::exchange(mSongEnded, false); }

    // Builds entries such as "fadeout 2 1" or "play 3 0 once", which the music cases compare as
    // whole strings.
    void Log(const char* what, int song, int value, bool flag)
    {
        mCalls.push_back(std::string(what) + " " + std::to_string(song) + " " + std::to_string(value) +
                         (flag ? " once" : ""));
    }
    std::vector<std::string> mCalls;
    int mPlaying = 0;
    int mFadingOut = 0;
    bool mSongEnded = false;
};

class ShellApp : public MyApp
{
public:
    // The music interface MyApp made is deleted and replaced by the recorder; mMusic and
    // mMusicInterface then point to the same object, so tests read the calls through mMusic.
    ShellApp() : MyApp([](LarkAppBase* app) { return new DesktopPlatform(app); })
    {
        delete mMusicInterface;
        mMusic = new RecordingMusic();
        mMusicInterface = mMusic;
    }
    // The cast holds because the constructor's factory always makes a DesktopPlatform.
    DesktopPlatform& Desktop() { return *static_cast<DesktopPlatform*>(mPlatform); }
    // Every message type is recorded before MyApp handles it, so a test can check the last message
    // sent.
    void HandleAppMessage(int type, AppMessage* message) override
    {
        mMessages.push_back(type);
        MyApp::HandleAppMessage(type, message);
    }
    // One update of the widgets, as the loop runs it.
    void Step() { mWidgetManager->UpdateFrame(); }

    RecordingMusic* mMusic;
    std::vector<int> mMessages;
    int mMidpoints = 0;
    void CountMidpoint() { ++mMidpoints; }
};

// StartTransition takes the callback as a MyApp member pointer; this one only counts its calls, so
// a test sees how often the next screen would have been built.
const MyApp::ScreenCallback kCount = static_cast<MyApp::ScreenCallback>(&ShellApp::CountMidpoint);

// The board's dialogs as asked for (the game's skin needs its pictures).
struct DialogApp : ShellApp
{
    // Each request is recorded as its id and header, and no dialog is built; the board tests
    // compare these pairs.
    Dialog* DoDialog(int id, bool, const LarkString&, const LarkString& header, const LarkString&, int) override
    {
        mAsked.emplace_back(id, header.ToStdString());
        return nullptr;
    }
    std::vector<std::pair<int, std::string>> mAsked;
};
using Asked = std::vector<std::pair<int, std::string>>;

// SetUp and several cases delete this key so every read starts with no stored settings.
const std::string kSettingsKey = "SOFTWARE\\Morvi\\Glimmerfall";

class MyAppShell : public testing::Test
{
protected:
    // The globals reset here (display mode, image folder prefix, background contrast) are changed
    // by the app's code; SetUp and TearDown both reset them, so no test sees another's values.
    void SetUp() override
    {
        // A registry in a file nobody reads: the settings live in memory.
        RegistryRelease();
        RegistryLoad(testing::TempDir() + "MyAppShellRegistry-never-saved.bin");
        // The key is deleted after the load, so nothing read from that file survives into the
        // test.
        RegistryDeleteKey(kSettingsKey);
        gDisplayMode = 1;
        SetImageFolderPrefix("");
        gBackgroundContrast = 0.25f;
    }
    void TearDown() override
    {
        RegistryRelease();
        gDisplayMode = 1;
        SetImageFolderPrefix("");
        gBackgroundContrast = 0.25f;
    }
};
}

TEST_F(MyAppShell, IdentityTitleAndEdition)
{
    ShellApp app;
    EXPECT_EQ(app.mCompanyName, "Morvi");
    EXPECT_EQ(app.mCompanyFullName, "Morvi Games");
    EXPECT_EQ(app.mProductName, "Glimmerfall");
    EXPECT_EQ(app.mRegistryKey, "Morvi\\Glimmerfall");
    EXPECT_EQ(app.mTitle, "Glimmer Fall ");
    EXPECT_EQ(app.mWidth, 1024);
    EXPECT_EQ(app.mHeight, 768);
    EXPECT_TRUE(app.mDefault3D);
    // The window starts smaller than the 1024 x 768 design size.
    EXPECT_EQ(app.GetWindowWidth(), 800);
    EXPECT_EQ(app.GetWindowHeight(), 600);

    ASSERT_NE(SkuMgr::sInstance, nullptr);
    SkuMgr* first = SkuMgr::sInstance;
    EXPECT_EQ(first->mEdition, 1);
    EXPECT_FALSE(first->mAdsShown || first->mSocialLogin || first->mHandheld);
    // Creating the edition settings again with another edition keeps the first object and its
    // edition.
    SkuMgr::Create(3);
    EXPECT_EQ(SkuMgr::sInstance, first) << "a second creation keeps the first object";
    EXPECT_EQ(first->mEdition, 1);

    // The defines are cleared before and after, so the check sees only those AddStringDefines adds
    // and none carry over.
    ClearLocDefines();
    first->AddStringDefines();
    EXPECT_TRUE(GetStringTable().IsDefined("nofb"));
    EXPECT_FALSE(GetStringTable().IsDefined("ads"));
    ClearLocDefines();
}

TEST_F(MyAppShell, TheEditionSettingsGoWithTheApplication)
{
    {
        ShellApp app;
        EXPECT_NE(SkuMgr::sInstance, nullptr);
    }
    // Destroying the application also clears the shared edition settings pointer.
    EXPECT_EQ(SkuMgr::sInstance, nullptr);
}

TEST_F(MyAppShell, BackgroundContrastAndTheOtherKeysAreReadClampedAndWrittenScaled)
{
    struct Case
    {
        bool stored;
        int value;
        float read;
    };
    // The stored integer is read as a fraction of 100000 and clamped to 0..1: 12345 gives 0.12345,
    // 250000 gives 2.5 clamped to 1.0, -5 gives 0; with no key the preset 0.25 stays.
    const Case cases[] = {{true, 250000, 1.0f}, {true, -5, 0.0f}, {false, 0, 0.25f}, {true, 12345, 0.12345f}};
    for (const Case& c : cases)
    {
        RegistryDeleteKey(kSettingsKey);
        gBackgroundContrast = 0.25f;
        ShellApp app;
        if (c.stored)
            app.RegistryWriteInteger("BackgroundContrast", c.value);
        app.ReadFromRegistry();
        EXPECT_NEAR(gBackgroundContrast, c.read, 1e-6) << c.value;
        // With no HighRes key stored, the flag stays false, and AutoSaveNum stays 0 when it is
        // absent.
        EXPECT_FALSE(app.mHighResSettingStored);
        EXPECT_EQ(app.mAutoSaveNum, 0);
    }

    RegistryDeleteKey(kSettingsKey);
    {
        ShellApp app;
        gBackgroundContrast = 0.5f;
        app.mAutoSaveNum = 7;
        // The write scales the contrast back by 100000 (0.5 gives 50000) and stores HighRes as
        // true alongside AutoSaveNum.
        app.WriteToRegistry();
        int value = 0;
        bool highRes = false;
        EXPECT_TRUE(app.RegistryReadInteger("BackgroundContrast", value));
        EXPECT_EQ(value, 50000);
        EXPECT_TRUE(app.RegistryReadInteger("AutoSaveNum", value));
        EXPECT_EQ(value, 7);
        EXPECT_TRUE(app.RegistryReadBoolean("HighRes", highRes));
        EXPECT_TRUE(highRes);
    }

    // A new application reads back what the first one wrote, which shows the settings survive from
    // one app object to the next.
    ShellApp next;
    next.ReadFromRegistry();
    EXPECT_EQ(next.mAutoSaveNum, 7);
    EXPECT_TRUE(next.mHighResSettingStored);
    EXPECT_NEAR(gBackgroundContrast, 0.5f, 1e-6);
}

TEST_F(MyAppShell, AFailedRunWritesNoSettings)
{
    ShellApp app;
    app.mAutoSaveNum = 3;
    // With an exit status of 1 the write stores nothing, not even keys such as MusicVolume that
    // this test never set.
    app.SetExitStatus(1);
    app.WriteToRegistry();
    int value = 0;
    EXPECT_FALSE(app.RegistryReadInteger("AutoSaveNum", value));
    EXPECT_FALSE(app.RegistryReadInteger("MusicVolume", value));
}

TEST_F(MyAppShell, ChooseResolutionPicksArtAndWindowForTheDesktop)
{
    struct Case
    {
        const char* name;
        int desktopW, desktopH;
        bool highDpi;
        bool wantHighRes, checkNative;
        const char* prefix;
        int displayMode;
        int windowW, windowH;
        bool smallWindow;
    };
    // Case fields: desktop size, high DPI, whether high art is wanted and native size checked,
    // then the expected image prefix, display mode, windowed size and small-window flag. The
    // high-DPI windows keep 4:3, as in 840 x 630 and 630 x 472 (472.5 cut down).
    const Case cases[] = {
        {"1280x800 windowed, 3D off", 1280, 800, false, false, false, "res_800/", 0, 800, 600, false},
        {"2560x1440 3D full screen", 2560, 1440, false, true, true, "", 1, 1024, 768, false},
        {"high DPI below the design size", 1000, 700, true, true, false, "", 1, 840, 630, true},
        {"high DPI, narrow desktop", 700, 700, true, true, false, "", 1, 630, 472, true},
        {"small desktop, art wanted", 800, 600, false, true, false, "", 0, 800, 600, false},
    };
    for (const Case& c : cases)
    {
        gDisplayMode = 1;
        SetImageFolderPrefix("");
        ShellApp app;
        app.Desktop().mScreenWidth = c.desktopW;
        app.Desktop().mScreenHeight = c.desktopH;
        app.Desktop().mFullWidth = c.desktopW;
        app.Desktop().mFullHeight = c.desktopH;
        app.Desktop().mHighDpi = c.highDpi;
        // The last argument false makes this a real choice rather than a dry run, so the globals
        // and window fields change.
        const bool changed = app.ChooseResolution(32, c.wantHighRes, c.checkNative, false);
        // ChooseResolution is expected to answer true exactly when it switches to a non-empty
        // image folder prefix.
        EXPECT_EQ(changed, std::string(c.prefix) != "") << c.name;
        EXPECT_EQ(GetImageFolderPrefix(), c.prefix) << c.name;
        EXPECT_EQ(GetDisplayMode(), c.displayMode) << c.name;
        EXPECT_EQ(app.mWindowedWidth, c.windowW) << c.name;
        EXPECT_EQ(app.mWindowedHeight, c.windowH) << c.name;
        EXPECT_EQ(app.mSmallWindow, c.smallWindow) << c.name;
        // The drawing surface: the design size without high art wanted (the
        // software screen), else always 1024 x 768 scaled by the display.
        EXPECT_EQ(app.GetRealWidth(), c.wantHighRes ? 1024 : c.windowW) << c.name;
        EXPECT_EQ(app.GetRealHeight(), c.wantHighRes ? 768 : c.windowH) << c.name;
        int w = 0, h = 0;
        app.GetCurrentWindowSize(w, h);
        // A small or high-DPI window reports 512 x 384, half the 1024 x 768 design size.
        if (c.smallWindow || c.highDpi)
        {
            EXPECT_EQ(w, 512) << c.name;
            EXPECT_EQ(h, 384) << c.name;
        }
    }
}

TEST_F(MyAppShell, ADryRunOnlyTellsWhetherTheArtWouldChange)
{
    ShellApp app;
    app.Desktop().mScreenWidth = 1280;
    app.Desktop().mScreenHeight = 800;
    app.mWindowedWidth = 1100;
    app.mWindowedHeight = 700;
    // A dry run without high art reports that the art would change, but the prefix, display mode
    // and windowed size set before stay as they were.
    EXPECT_TRUE(app.ChooseResolution(32, false, false, true));
    EXPECT_EQ(GetImageFolderPrefix(), "");
    EXPECT_EQ(GetDisplayMode(), 1);
    EXPECT_EQ(app.mWindowedWidth, 1100);
    EXPECT_EQ(app.mWindowedHeight, 700);
    // With the empty prefix already in use, wanting the full art changes nothing, so the dry run
    // answers false.
    EXPECT_FALSE(app.ChooseResolution(32, true, false, true)) << "the full art is already in use";
}

TEST_F(MyAppShell, NoTransformWhileTheRealSizeIsTheLogicalOne)
{
    ShellApp app;
    // With no resolution chosen, the real and logical sizes are equal and no scaling is set.
    app.UpdateScreenScale();
    EXPECT_FALSE(app.mScreenScaled);
}

TEST_F(MyAppShell, TheMidpointBuildsTheNextScreenOnceAndTheTransitionGoes)
{
    struct Case
    {
        int kind;
        int midpoint;
        int total;
    };
    // Kinds 1, 2 and 0 reach their midpoint at step 31 and end at 50, while kinds -1 and 3 reach
    // it at 43 and end at 75. For kind 1: steps 1 to 30 leave the count at 0, step 31 runs the
    // callback, and step 50 removes the transition.
    const Case cases[] = {{1, 31, 50}, {2, 31, 50}, {-1, 43, 75}, {3, 43, 75}, {0, 31, 50}};
    for (const Case& c : cases)
    {
        ShellApp app;
        app.StartTransition(kCount, c.kind, false);
        ASSERT_NE(app.mTransition, nullptr);
        EXPECT_EQ(app.mTransition->GetMidpoint(), c.midpoint) << c.kind;
        for (int t = 1; t < c.midpoint; ++t)
            app.Step();
        EXPECT_EQ(app.mMidpoints, 0) << c.kind;
        app.Step();
        EXPECT_EQ(app.mMidpoints, 1) << c.kind;
        for (int t = c.midpoint + 1; t < c.total; ++t)
            app.Step();
        EXPECT_NE(app.mTransition, nullptr) << c.kind;
        app.Step();
        EXPECT_EQ(app.mTransition, nullptr) << c.kind << ": gone at its total";
        EXPECT_EQ(app.mMidpoints, 1) << c.kind;
    }
}

TEST_F(MyAppShell, ASecondSwitchDropsTheFirstBeforeItsMidpointButClosesItsDialogs)
{
    ShellApp app;
    auto* dialog = new Dialog(nullptr, nullptr, 7, false, "Queued", "", "", Dialog::BUTTONS_NONE);
    // The dialog is registered under id 7 before the transition starts, so the transition holds
    // its close until the midpoint.
    app.AddDialog(7, dialog);
    app.StartTransition(kCount, 1, false);
    for (int t = 0; t < 10; ++t)
        app.Step();
    app.CloseDialogById(7);
    EXPECT_NE(app.GetDialog(7), nullptr) << "waits for the midpoint";
    // The second transition starts before the first reaches its midpoint at 31: the first callback
    // is dropped, but the dialog it held is closed at once.
    app.StartTransition(kCount, 2, false);
    EXPECT_EQ(app.GetDialog(7), nullptr) << "closed with the transition that held it";
    // Sixty steps pass kind 2's total of 50, so the count shows that only the second callback ran.
    for (int t = 0; t < 60; ++t)
        app.Step();
    EXPECT_EQ(app.mMidpoints, 1) << "only the second callback ran";
}

TEST_F(MyAppShell, NoTransitionOnceRunsTheCallbackAtOnceOnlyOnce)
{
    ShellApp app;
    app.mNoTransitionOnce = true;
    // The flag makes this call run the callback at once and clears itself, so the identical second
    // call builds a real transition.
    app.StartTransition(kCount, 1, true);
    EXPECT_EQ(app.mMidpoints, 1);
    EXPECT_EQ(app.mTransition, nullptr);
    EXPECT_FALSE(app.mNoTransitionOnce);
    app.StartTransition(kCount, 1, true);
    EXPECT_NE(app.mTransition, nullptr);
    EXPECT_EQ(app.mMidpoints, 1);
}

TEST_F(MyAppShell, ScreensStandStillWhileATransitionRuns)
{
    ShellApp app;
    app.ShowMainMenu();
    ASSERT_NE(app.mMainMenu, nullptr);
    EXPECT_EQ(app.mMainMenu->mFlagsRemove, 0);
    // A running transition sets a remove-flag mask on the menu, and RemoveTransition clears it
    // again.
    app.StartTransition(kCount, 2, false);
    EXPECT_EQ(app.mMainMenu->mFlagsRemove, 0x11);
    app.RemoveTransition();
    EXPECT_EQ(app.mMainMenu->mFlagsRemove, 0);
}

TEST_F(MyAppShell, MusicTracksFadeCutAndResumeAsAsked)
{
    struct Case
    {
        const char* name;
        int playing;  // track playing before
        bool fading;  // it is fading out
        int track;
        bool restart;
        std::vector<std::string> calls;
    };
    // Same track: nothing happens. The same track while fading: it fades back in. With restart:
    // the old track stops and the new one plays from 0. Without restart: a stopping fade-out and
    // then a fade-in. From silence only a play is logged, and to silence only a fade-out.
    const Case cases[] = {
        {"same track keeps playing", 1, false, 1, false, {}},
        {"a fading track fades back in", 1, true, 1, false, {"fadein 1 -1"}},
        {"boss with restart cuts", 1, false, 3, true, {"stop 1 0", "play 3 0"}},
        {"winning with restart cuts", 2, false, 4, true, {"stop 2 0", "play 4 0"}},
        {"boss without restart cross-fades", 1, false, 3, false, {"fadeout 1 1", "fadein 3 -1"}},
        {"game after menu cross-fades", 1, false, 2, false, {"fadeout 1 1", "fadein 2 -1"}},
        {"from silence, restarted", 0, false, 2, true, {"play 2 0"}},
        {"to silence", 2, false, 0, false, {"fadeout 2 1"}},
    };
    for (const Case& c : cases)
    {
        ShellApp app;
        app.mCurrentTrack = c.playing;
        // A fading case leaves nothing playing except through the fade-out, so IsPlaying is true
        // only via mFadingOut.
        app.mMusic->mPlaying = c.fading ? 0 : c.playing;
        app.mMusic->mFadingOut = c.fading ? c.playing : 0;
        app.PlayMusicTrack(c.track, c.restart);
        EXPECT_EQ(app.mMusic->mCalls, c.calls) << c.name;
        // Whatever calls were made, the asked track becomes the current one.
        EXPECT_EQ(app.mCurrentTrack, c.track) << c.name;
    }
}

TEST_F(MyAppShell, AScheduledGameTrackBecomesTheMenuTrackWithoutABoard)
{
    ShellApp app;
    app.PlayMusicTrack(1, false);
    // Track 2 is scheduled three ticks ahead; the first two ticks log nothing.
    app.ScheduleMusic(3, 2, false);
    EXPECT_EQ(app.mMusicDelay, 3);
    app.mMusic->mCalls.clear();
    app.mMusic->mFadingOut = 0; // the fade has ended
    app.mMusic->mPlaying = 0;
    app.MusicTick();
    app.MusicTick();
    EXPECT_TRUE(app.mMusic->mCalls.empty());
    // With no board, the third tick plays track 1 instead of the scheduled track 2, and it becomes
    // current.
    app.MusicTick();
    EXPECT_EQ(app.mMusic->mCalls, std::vector<std::string>{"play 1 -1"});
    EXPECT_EQ(app.mCurrentTrack, 1);

    // An ended song makes the next tick send an app message, which the override records last.
    app.mMusic->mSongEnded = true;
    app.MusicTick();
    ASSERT_FALSE(app.mMessages.empty());
    EXPECT_EQ(app.mMessages.back(), 25);
}

// A mission the list does not hold (a list without an adventure, a
// player's mission past its end) takes the player to the board, which says
// that there are no levels; its OK leads back to the menu.
TEST_F(MyAppShell, StartMissionOutsideTheListSaysSoOnTheBoard)
{
    ResourceTest::TempFolder folder;
    WorkingFolder working(folder.Path());
    DialogApp app;
    // Marking the levels as loaded skips reading a list, and the one-shot flag builds the board at
    // once; mission 500 lies past the empty list.
    app.mLevelsLoaded = true;
    app.mNoTransitionOnce = true;
    app.StartMission(500);
    ASSERT_NE(app.mBoard, nullptr);
    EXPECT_EQ(app.mAsked, (Asked{{Board::kLoadErrorDialog, LevelParser::kNoLevelsText}}));
}

TEST_F(MyAppShell, LevelScreenWithoutNameOrBoardKeepsTheDefaults)
{
    ShellApp app;
    // With an empty name the pending name stays empty and the mode stays 2, ignoring the 3 passed;
    // with a name both are stored.
    app.ShowLevelScreen("", 3);
    EXPECT_EQ(app.mPendingName, "");
    EXPECT_EQ(app.mPendingLevelMode, 2);
    app.ShowLevelScreen("boss", 3);
    EXPECT_EQ(app.mPendingName, "boss");
    EXPECT_EQ(app.mPendingLevelMode, 3);
}

TEST_F(MyAppShell, ProgressFloorForFreePlayModes)
{
    ShellApp app;
    // With the second argument false, mode 1 has a progress floor of 0 and modes 2 and 3 have a
    // floor of 9.
    EXPECT_EQ(app.GetMaxProfileProgress(1, false), 0);
    EXPECT_EQ(app.GetMaxProfileProgress(2, false), 9);
    EXPECT_EQ(app.GetMaxProfileProgress(3, false), 9);
    EXPECT_EQ(app.GetMaxProfileProgress(2, true), 0) << "the floor needs a connection";
}

TEST_F(MyAppShell, AFirstRunShowsFiveDefaultChallengeEntriesAndWritesNothing)
{
    // The player files go to the test's own folder.
    TestFolder folder;
    DataFolderScope scope(folder.Path("data"));
    ShellApp app;
    // The profile folder is set after the data folder scope and reset at the end, so later tests
    // see no prefix.
    SetProfileFolder("users/");
    app.LoadChallengeScores();
    ASSERT_TRUE(app.mChallengeScores);
    EXPECT_EQ(app.mChallengeScores->mFileName, "users/ChallengeScores.dat");
    ASSERT_EQ(app.mChallengeScores->mEntries.size(), 5u);
    const int scores[] = {450000, 400000, 300000, 200000, 100000};
    const int levels[] = {5, 5, 4, 3, 2};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(app.mChallengeScores->mEntries[i].mScore, scores[i]);
        EXPECT_EQ(app.mChallengeScores->mEntries[i].mLevel, levels[i]);
    }
    // The defaults are not marked dirty, and the check that follows finds no file, so a first run
    // writes nothing.
    EXPECT_FALSE(app.mChallengeScores->mDirty);
    EXPECT_FALSE(FileExists(folder.Path("data/users/ChallengeScores.dat")));
    SetProfileFolder("");
}

namespace
{
// The game's manifest over the framework's small data set, in a folder the
// test works in; the application's manager reads it.
struct LoadingFixture
{
    // Members are built in declaration order: the temp folder, then the working folder copied into
    // it, then the app. This way the app is created inside the copied data set, and the manifest
    // is parsed from there.
    explicit LoadingFixture(const std::set<std::string>& leftOut = {})
        : mWorking(GameTest::GameResourceSet::CopyDataSet(mFolder))
    {
        // Resource globals are cleared before and after, so bindings from another test cannot mask
        // a missing id.
        GameTest::ClearResourceGlobals();
        mFolder.Write("properties/resources.xml", GameTest::MakeGameManifest(leftOut));
        EXPECT_TRUE(mApp.mResourceManager->ParseResourcesFile("properties/resources.xml"));
        mApp.mSoundManager = new ResourceTest::RecordingSoundManager();
        // The test's thread is the main one; the loader runs on its own.
        mApp.mMainThreadId = mApp.mPlatform->GetCurrentThreadId();
    }
    ~LoadingFixture() { GameTest::ClearResourceGlobals(); }

    // The loader runs on its own thread and is joined before returning, so every check afterwards
    // sees its finished state.
    void RunLoader()
    {
        std::thread loader([this] { mApp.LoadingThreadProc(); });
        loader.join();
    }

    ResourceTest::TempFolder mFolder;
    WorkingFolder mWorking;
    ShellApp mApp;
};
}

TEST_F(MyAppShell, TheLoadingThreadStopsAtTheNextResourceOnShutdown)
{
    LoadingFixture fixture;
    MyApp& app = fixture.mApp;
    app.mShuttingDown = true;
    fixture.RunLoader();
    // Even when shut down before its first resource, the loader has already counted the Init and
    // LoadingThread groups as its total.
    EXPECT_EQ(app.mLoadingTotal.load(),
              app.mResourceManager->GetNumResources("Init") + app.mResourceManager->GetNumResources("LoadingThread"));
    EXPECT_EQ(app.mLoadingDone.load(), 0);
    EXPECT_FALSE(app.IsInitGroupLoaded());
    EXPECT_FALSE(app.HasLoadFailed());
    EXPECT_EQ(app.GetExitStatus(), 0) << "a shutdown is no failure";
    // The flag is reset so the fixture's application is not left shutting down.
    app.mShuttingDown = false;
}

TEST_F(MyAppShell, AFailingGroupOnTheLoadingThreadIsHandedToTheMainThreadWithStatusOne)
{
    // "Init" loads and binds; one id of "LoadingThread" is missing.
    LoadingFixture fixture({"IMAGE_PADDLE"});
    MyApp& app = fixture.mApp;
    fixture.RunLoader();
    EXPECT_TRUE(app.IsInitGroupLoaded());
    // The Init group bound its images even though a later group failed.
    EXPECT_NE(IMAGE_MM_BACKGROUND, nullptr);
    EXPECT_TRUE(app.HasLoadFailed());
    EXPECT_EQ(app.GetExitStatus(), 1);
    EXPECT_TRUE(app.mShutdownFromThread.load()) << "the main loop shows the error and ends the run";
    EXPECT_NE(app.mThreadErrorText.ToStdString().find("IMAGE_PADDLE"), std::string::npos)
        << app.mThreadErrorText.ToStdString();
    // Every record was loaded, so the done count reaches the total; only binding the left-out id
    // failed.
    EXPECT_EQ(app.mLoadingDone.load(), app.mLoadingTotal.load()) << "every record loaded; the binding failed";
}

TEST_F(MyAppShell, ABrokenLevelListOffersRetryAndReadsItAgain)
{
    struct Case
    {
        const char* name;
        const char* list;
        const char* error;
    };
    const Case cases[] = {{"malformed", "<Levels><Mission", "Unexpected element: Levels"}};
    for (const Case& c : cases)
    {
        ResourceTest::TempFolder folder;
        WorkingFolder working(folder.Path());
        std::filesystem::create_directories(folder.Path("levels"));
        const std::string list = folder.Path("levels/levels.xml");
        std::ofstream(list) << c.list;
        ShellApp app;
        std::vector<std::string> titles;
        app.Desktop().mOnBox = [&](const LarkString& text, const LarkString& title)
        {
            titles.push_back(title.ToStdString());
            // The box text starts with the parser's message, and the title names the list.
            EXPECT_EQ(text.ToStdString().find(c.error), 0u) << c.name << ": " << text.ToStdString();
            // The player mends the file and asks for another try.
            std::filesystem::copy_file(std::string(GLIMMER_DATA_SET_DIR) + "/levels/levels.xml", list,
                                       std::filesystem::copy_options::overwrite_existing);
            return 4;
        };
        // After the box's answer, the mended list is read again in the same call, so the levels
        // end up loaded.
        app.LoadLevels();
        EXPECT_TRUE(app.mLevelsLoaded) << c.name;
        EXPECT_EQ(titles, std::vector<std::string>{"Levels.xml error"}) << c.name;
        EXPECT_GT(app.mLevelParser->GetMissionCount(), 0) << c.name;
        // A second load finds the levels already loaded and shows no box.
        app.LoadLevels();
        EXPECT_EQ(titles.size(), 1u) << c.name << ": read once";
    }
}

// A list that parses is taken as it stands, whatever mode it holds no level
// for: no box at start-up, and the list is read once.
TEST_F(MyAppShell, AListLackingAModeIsTakenWithoutABox)
{
    // An empty list gives no missions, and the second gives two, counting the empty "none"
    // mission. Neither shows a box.
    const char* const lists[] = {
        "",
        "<Par path=\"a\" par=\"1\"/><Par path=\"b\" par=\"1\"/><Par path=\"c\" par=\"1\"/>"
        "<Adventure><Mission id=\"m\"><Level path=\"a\"/><Level path=\"b\"/>"
        "<Level path=\"c\"/></Mission><Mission id=\"none\"></Mission></Adventure>",
    };
    for (const char* list : lists)
    {
        SCOPED_TRACE(list);
        ResourceTest::TempFolder folder;
        WorkingFolder working(folder.Path());
        std::filesystem::create_directories(folder.Path("levels"));
        std::ofstream(folder.Path("levels/levels.xml")) << list;
        ShellApp app;
        int boxes = 0;
        app.Desktop().mOnBox = [&](const LarkString&, const LarkString&) {
            ++boxes;
            return 2;
        };
        app.LoadLevels();
        EXPECT_TRUE(app.mLevelsLoaded);
        EXPECT_EQ(boxes, 0);
        EXPECT_EQ(app.mLevelParser->GetMissionCount(), *list == '\0' ? 0 : 2);
    }
}

TEST_F(MyAppShell, AChallengeRoundWithoutLevelsShowsTheLevelErrorInsteadOfEndingTheGame)
{
    ResourceTest::TempFolder folder;
    WorkingFolder working(folder.Path());
    DialogApp app;
    // A list read without a level in it: the game starts with it, and the
    // challenge says so when the player chooses it.
    app.mLevelsLoaded = true;
    // Emptying the random pools leaves the challenge with no level to pick.
    LevelParser::ClearRandomPools();
    app.mNoTransitionOnce = true;
    // The board is still built; the missing levels become a load-error dialog request rather than
    // an exception.
    EXPECT_NO_THROW(app.StartBoard(true));
    ASSERT_NE(app.mBoard, nullptr);
    EXPECT_EQ(app.mAsked, (Asked{{Board::kLoadErrorDialog, LevelParser::kNoLevelsText}}));
}

TEST(MyAppBatch, TheLevelPassTakesBinFilesNotMarkedAside)
{
    const struct
    {
        const char* name;
        bool taken;
    } cases[] = {{"first_light.bin", true}, {"UPPER.BIN", true}, {"mixed.Bin", true}, {"_draft.bin", false},
                 {"levels.xml", false},     {"bin", false},       {"a.bin.bak", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(MyApp::IsBatchLevelFile(c.name), c.taken) << c.name;
}

TEST_F(MyAppShell, VoiceChatVolumeIsReadClampedAndWrittenTimesOneHundredThousand)
{
    struct Case
    {
        bool stored;
        int value;
        float read;
    };
    // The stored value is divided by 100000 and clamped: 75000 gives 0.75, 250000 gives 1.0, -5
    // gives 0. With no key, the preset 0.3 stays.
    const Case cases[] = {{true, 75000, 0.75f}, {true, 250000, 1.0f}, {true, -5, 0.0f}, {false, 0, 0.3f}};
    for (const Case& c : cases)
    {
        RegistryDeleteKey(kSettingsKey);
        NetVOIP::SetVolume(0.3f);
        ShellApp app;
        if (c.stored)
            app.RegistryWriteInteger("VoiceChatVolume", c.value);
        app.ReadFromRegistry();
        EXPECT_NEAR(NetVOIP::GetVolume(), c.read, 1e-6) << c.value;
    }
    RegistryDeleteKey(kSettingsKey);
    {
        ShellApp app;
        NetVOIP::SetVolume(0.123456f);
        app.WriteToRegistry();
        int value = 0;
        EXPECT_TRUE(app.RegistryReadInteger("VoiceChatVolume", value));
        // 0.123456 times 100000 is 12345.6, which is stored cut down to 12345.
        EXPECT_EQ(value, 12345);
    }
    // The voice volume is shared by the whole process, so it is reset before later tests run.
    NetVOIP::SetVolume(0.0f);
}
