#pragma once

#include "app/LarkAppBase.h"
#include "math/TransformMatrix.h"
#include "core/RefPtr.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

class BulwarkProfile;
class Dialog;
class GamePad;
class HTTPDemoBridge;
class HighScoreList;
class LeaderboardMgr;
class LevelInfo;
class LevelParser;
class MissionInfo;
class MyProfileMgr;
class NetMgr;
class PlayerFileNotices;
class SimpleOptionsDialog;
class StoryParser;
class TransitionScreen;
class TrophyMgr;
class Widget;

// Glimmerfall's application. It names the game (company "Morvi Games",
// product "Glimmerfall", settings under "Morvi\Glimmerfall"), lays it out on
// a 1024 x 768 logical screen, and fills the base's hooks:
//
// - Init: the pack file, "properties/params.xml", the string table with the
//   definitions that hang on it (story, trophies), the settings, the art
//   resolution, the music tracks, the resource manifest and the group
//   "LoadingScreen", the profiles and the challenge list, then the loading
//   screen.
// - The loading thread loads and binds "Init" and "LoadingThread" and reads
//   the particle definitions; the main thread installs the dialog skin once
//   it has ended, and the loading screen hands over to OnLoadingDone, which
//   reads "levels.xml" and shows the main menu.
// - Screens change through a transition whose midpoint builds the new screen
//   (MyAppScreens.cpp); the display and art choice is in MyAppDisplay.cpp.
//
// Failures end the run with status 1 and write no settings.
class MyApp : public LarkAppBase
{
public:
    // A screen switch's midpoint: a member without arguments.
    using ScreenCallback = void (MyApp::*)();

    // The four music tracks (song ids of the music interface).
    enum MusicTrack
    {
        kTrackNone = 0,
        kTrackMenu = 1,
        kTrackGame = 2,
        kTrackBoss = 3,
        kTrackWinning = 4
    };
    static constexpr double kMusicFadeStep = 0.01;
    // The default entries of the challenge list: scores and levels.
    static constexpr int kChallengeListLimit = 5;

    MyApp();
    // With a platform of the caller's choosing (tests).
    explicit MyApp(const PlatformFactory& makePlatform);
    ~MyApp() override;

    // ---- Base hooks ----
    bool UpdateWhenMinimized() override;
    void UpdateFrames() override;
    void RebuildUIResources() override;
    void InitHook() override;
    void ShutdownHook() override;
    void LoadingThreadProc() override;
    void SuspendHook() override;
    void PreShutdownSave() override;
    void WriteToRegistry() override;
    void ReadFromRegistry() override;
    Dialog* NewDialog(int id, bool modal, const LarkString& title, const LarkString& header,
                      const LarkString& footer, int buttonMode) override;
    void PreWindowHook() override;
    void HandleAppMessage(int type, AppMessage* message) override;
    void Mute(bool automatic) override;
    int32_t GetWindowWidth() override;
    int32_t GetWindowHeight() override;
    void GetCurrentWindowSize(int32_t& width, int32_t& height) override;
    void WindowResized() override;
    void PushScreenTransform(Graphics* g) override;
    void PopScreenTransform(Graphics* g) override;
    void ModalClose() override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void RequestExit(bool exit) override;
    bool DebugKeyDown(int key) override;
    bool ControllerInput(int key, int character, bool down) override;
    void PreInitHook() override;
    void InitSettingsHook() override;

    // ---- Start-up and loading (MyAppStartup.cpp) ----
    void LoadStringsAndDefinitions();
    void InstallDialogSkin();
    // Reads "levels.xml" once; a broken file offers retry or cancel (cancel
    // ends the run with status 1).
    void LoadLevels();
    void LoadChallengeScores();
    // The loading screen's hand-over once everything is loaded.
    void OnLoadingDone();
    void RecordChallengeScore(bool mark);
    // Set by the loading thread once "Init" is bound (release), read by the
    // loading screen on the main thread (acquire): the ids of "Init" may be
    // drawn from then on.
    bool IsInitGroupLoaded() const { return mInitGroupLoaded.load(std::memory_order_acquire); }
    // Called on the loading thread once a group is bound, before the next
    // one starts. A program that photographs the loading screen holds the
    // thread here until it has its picture; the game itself does nothing.
    virtual void GroupLoadedOnThread(const std::string& group) { (void)group; }
    // Set by the loading thread when a group failed; the thread has then
    // also handed its error to the main thread.
    bool HasLoadFailed() const { return mLoadFailed.load(std::memory_order_acquire); }

    // ---- Screens and music (MyAppScreens.cpp) ----
    void StartTransition(ScreenCallback callback, int kind, bool sound);
    void RemoveTransition();
    void UpdateScreenTransitionFlags();
    void RemoveAllScreens();
    void ShowLoadingScreen();
    void ShowMainMenu();
    void QuitToMainMenu();
    void ShowMapScreen(bool direct, bool skipChecks);
    void StartAdventure();
    void StartMission(int missionIndex);
    bool StartTutorial(int tutorial, bool force);
    void StartBoard(bool fresh);
    void StartDuel(LevelInfo* level);
    void StartRelax(LevelInfo* level);
    void StartRelaxDirect(const std::string& levelFile);
    void StartMissionRun(MissionInfo* mission);
    void LoadSavedGame(const std::string& path);
    void ShowLevelScreen(const std::string& name, int mode);
    void ShowStoryScreen(int story, int argument);
    void ShowCreditsScreen(bool shortForm);
    void ShowTrophyScreen();
    void StartNetDuel();
    // Developer tool: every level file of "levels/" (see IsBatchLevelFile)
    // is loaded into a relax game on a board of its own and handed to the
    // level editor's batch hook; the boards are gone afterwards.
    void ProcessAllLevelFiles();
    // One level of that pass; false when the level did not load (its error
    // is logged, no dialog stays behind).
    bool BatchLoadLevel(const std::string& path);
    // A file name the pass takes: extension ".bin" in any case, not
    // beginning with '_'.
    static bool IsBatchLevelFile(const std::string& name);
    // The help dialog (id 13), centred at y 80; on its keyboard page when asked.
    void ShowHelpDialog(bool keyboardPage);
    // The options dialog (id 32) for the board's mode (-1 without a board),
    // centred at y 128.
    void ShowOptionsDialog();
    // The replay file browser (id 37) for saving (true) or browsing, at
    // y 80.
    void ShowReplayFileDialog(bool save);
    // The help's replay page alone, for the first replay a player watches.
    void ShowReplayHelpDialog();
    // The audio set-up dialog (id 2); reachable only while it is supported.
    void ShowAudioConfigDialog();
    // Loads and binds a resource group for a screen on the main thread; a
    // failure shows the resource error and ends the program.
    bool LoadScreenResources(const std::string& group);
    void DeleteScreenResources(const std::string& group);

    BulwarkProfile* GetCurrentProfile();
    int GetMaxProfileProgress(int mode, bool onlyWhenConnected);
    void SetDuelProfile(int index, BulwarkProfile* profile);
    void PrepareDuelProfiles();

    void PlayMusicTrack(int track, bool restart);
    void ScheduleMusic(int updates, int track, bool restart);
    void MusicTick();
    void ResumeScheduledMusic(bool restart);

    void KillAllDialogs();
    // Closes every dialog of the game and of its duel session, and leaves
    // the notices about the player's own files standing: they tell of
    // something outside the game, which closing one would lose unread.
    void KillGameDialogs();
    // Whether the dialog of that id is one of the game's (KillGameDialogs
    // closes it), not a notice of the player's files.
    static bool IsGameDialog(int id);
    void SetDialogsVisible(bool show);
    void RestoreFocus();
    void CloseDialogById(int id);
    void SetScreensDrawn(bool drawn);

    // Hooks other parts call that have nothing to do here.
    void FileWritten(const std::string& path) { (void)path; }
    void OnMainMenuButtonsBuilt() {}
    void MenuKeyHook() {}
    void OnTransitionDraw() {}
    void OnAttemptAbandoned() {}
    bool AttemptHook() { return false; }

    // ---- Display and art resolution (MyAppDisplay.cpp) ----
    void GetDesktopSize(int& width, int& height);
    bool IsScreenAtLeastDesignSize();
    bool IsLargeDisplay();
    bool CanUseHighRes();
    bool ChooseResolution(int ignored, bool wantHighRes, bool checkNative, bool dryRun);
    void UpdateScreenScale();
    bool IsArtHighRes() const;
    // The high-resolution art fits a window on this desktop.
    bool CanUseHighResWindowed();
    // The desktop is wider than 4:3, so full screen can keep proportions.
    bool IsWideScreenAvailable();
    void OnOptionsDialogClosed(int button);
    void ApplyOptions();

    // ---- State other parts read ----
    LevelParser* mLevelParser = nullptr;   // owned
    NetMgr* mNetMgr = nullptr;             // owned
    MyProfileMgr* mProfileMgr = nullptr;   // one counted reference held
    StoryParser* mStoryParser = nullptr;   // owned
    TrophyMgr* mTrophyMgr = nullptr;       // owned
    LeaderboardMgr* mLeaderboardMgr = nullptr; // owned
    RefPtr<GamePad> mGamePad;

    // The screens; null when absent. Each in the widget manager while set.
    Widget* mBoard = nullptr;
    Widget* mCreditsScreen = nullptr;
    Widget* mFameScreen = nullptr;
    Widget* mLevelScreen = nullptr;
    Widget* mLoadingScreen = nullptr;
    Widget* mMainMenu = nullptr;
    Widget* mMapScreen = nullptr;
    Widget* mStoryScreen = nullptr;
    std::array<Widget**, 8> mScreenSlots;
    TransitionScreen* mTransition = nullptr; // in the widget manager while set

    // What the next screen needs, kept from a switch to its midpoint.
    bool mPendingFlag = false;
    int mPendingLevelMode = 2;
    int mPendingStoryIndex = 0;
    int mPendingStoryArg = 0;
    std::string mPendingName;
    LevelInfo* mPendingLevel = nullptr;     // not owned
    MissionInfo* mPendingMission = nullptr; // not owned
    int mPendingTutorial = -1;
    RefPtr<MissionInfo> mHeldMission;

    // Music: the track asked for (0 none), updates until a scheduled track
    // starts (0 none), and whether it then starts from its beginning.
    int mCurrentTrack = kTrackNone;
    int mMusicDelay = 0;
    bool mMusicDelayRestart = false;

    RefPtr<BulwarkProfile> mDuelProfiles[2];
    RefPtr<BulwarkProfile> mGuestProfiles[2];

    RefPtr<HighScoreList> mChallengeScores;
    // What went wrong with the player's own files, told on screen.
    std::unique_ptr<PlayerFileNotices> mPlayerFileNotices;
    int mChallengeNumber = 0;
    int mChallengeScore = 0;

    // Display state.
    bool mCanUseHighRes = true;
    bool mSmallWindow = false;
    bool mHighDpiDisplay = false;
    bool mHighResSettingStored = false;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    int mDesktopSizeUpdate = -1;   // the update count the desktop size was taken at; -1 never
    int mDesignScreenWidth = 0;
    int mDesignScreenHeight = 0;
    bool mDesignScreenSizeTaken = false;
    bool mScreenScaled = false;
    TransformMatrix mScreenTransform;
    bool mFullScreenWanted = false; // the opposite of the windowed flag, as the settings left it

    // Settings.
    int mAutoSaveNum = 0;
    bool mNetDuelEnabled = false;
    bool mDebugSwitch = false; // the "Cheat" parameter
    bool mLevelsLoaded = false;
    int mLastModalCloseUpdate = 0;
    bool mNoTransitionOnce = false;
    // While set, a game starts its level without the power-up choice (as
    // if the choice was closed at once); the developer tools set it around
    // a start and put the old value back.
    bool mSkipPowerupChoice = false;
    bool mPowerupDialogNoSlideOnce = false;

    // Loading: written by the loading thread, read by the main thread. The
    // count the base's progress reads is mLoadingDone.
    std::atomic<bool> mInitGroupLoaded{false};
    std::atomic<bool> mLoadFailed{false};

private:
    void Construct();
    void InstallGameHooks();
    void RemoveGameHooks();
    // The joins between the subsystems (MyAppHooks.cpp).
    void InstallSubsystemHooks();
    void RemoveSubsystemHooks();
    // One group on the loading thread; false on a failure or a shutdown
    // (stopped tells which).
    bool LoadGroupOnThread(const std::string& group, bool& stopped);
    void ApplyOptionsFrom(SimpleOptionsDialog* dialog);
    void ReadGameSettings();
    void WriteGameSettings();
    // Makes a screen widget current in its slot (see MyAppScreens.cpp).
    void PlaceScreen(Widget** slot, Widget* screen);
    void ResetPendingScreen();
    // Midpoint callbacks.
    void ShowMapScreenNow();
    void StartMissionNow();
    void StartTutorialNow();
    void StartChallengeNow();
    void StartDuelNow();
    void StartRelaxNow();
    void StartMissionRunNow();
    void LoadSavedGameNow();
    void ShowLevelScreenNow();
    void ShowStoryScreenNow();
    void ShowCreditsScreenNow();
    void ShowTrophyScreenNow();
    // A new board in its slot, before its game starts.
    Widget* MakeBoard();

    std::unique_ptr<HTTPDemoBridge> mHTTPDemoBridge;
};

// Raised by the developer reload key for one update: widgets that show
// texts rebuild them while it is set. Defined beside the tool-tips.
extern bool gPropertiesReloaded;

}
