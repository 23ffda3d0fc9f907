#pragma once
#include "common/PowerupBits.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "text/LarkString.h"
#include "widgets/DialogListener.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class BackgroundMgr;
class Board;
class DataSync;
class Dialog;
class Font;
class GameDisplay;
class GamePad;
class GameTransition;
class Graphics;
class Image;
class LarkAppBase;
class LevelInfo;
class LevelInstance;
class MemoryImage;
class MissionInfo;
class MyApp;
class ParticleSystem;
class PlayerProfileLink;
class ReplayControl;
class Widget;
struct ReplayEvent;
struct SoundPlayParams;

// Set while the game saves or restores a snapshot of a running game: some
// objects write extra state into snapshots only, and the save version keeps
// the physics data version the snapshot carries.
extern bool gInGameSnapshot;
// The screen row above which a ball that left the screen is drawn with a
// marker at the top (30 after a game's reset, 0 in the tutorial).
extern int gOffscreenMarkerLine;
// Set while the board reads or writes the body of a saved-game file: the
// mode then writes nothing of its own and reads only a fresh level (the
// replays rebuild the game).
extern bool gGameFileBody;
// Lowered by the board before it hands a typed key to the game; raised by a
// key that performed a game action (Control-Z, the level's "u", the
// developer keys): the dialog the board set aside for the key is then
// deleted instead of shown again.
extern bool gDiscardKeptDialog;

// The base of every game mode (mission, relax, duel, tutorial). Exactly one
// mode is installed on the board at a time; the board, the level, the
// dialogs, the replays, the in-game display and the network duel call into
// it through the virtual operations below, whose order and meaning are the
// contract between them. Every player input becomes a ReplayEvent applied
// through ApplyReplayEvent, so recording, playback and the duel see one
// command stream. A bare GameLogic (mode 0) is the empty game behind a load
// error. Held through counting pointers; main thread only.
class GameLogic : public RefCount, public DialogListener
{
public:
    // Game mode numbers, also the class type of a mode in saved games.
    enum Mode
    {
        kModeBare = 0,
        kModeMission = 1,
        kModeRelax = 2,
        kModeDuel = 3,
        kModeTutorial = 4,
        kModeChallenge = 5,
        kModeMissionRun = 6
    };

    // The stand-ins the objects' code reads before a player is known.
    static constexpr int kDefaultControlScheme = 6;
    static constexpr int kDefaultMouseSpeed = 2;

    // What the game mode reaches of the application, the dialogs of later
    // screens, the trophies and the music. Empty hooks do nothing and
    // answer false or null; the application and those screens install them.
    struct AppHooks
    {
        std::function<void()> mQuitToMainMenu;
        // A fresh start of the board's game (true: a new one).
        std::function<void(bool)> mStartBoard;
        std::function<void(int track)> mPlayMusicTrack;
        std::function<bool()> mMusicChangePending;
        // The track plays (the board's restart dialog hands track 4 back).
        std::function<bool(int track)> mIsMusicPlaying;
        // The hint dialog (id 42) for a text, remembering a profile flag;
        // with the check box of flags 21..24; filled by the game
        // (PrepareHintDialog) before it is laid out and first drawn. Not
        // yet shown.
        std::function<Dialog*(GameLogic*, int textId, int flag, bool checkbox)> mMakeHintDialog;
        // Shows a hint dialog made above (registers it with the
        // application); empty: it is added as dialog 42, which is what the
        // desktop game wants, so it stays empty there.
        std::function<void(Dialog*)> mShowHintDialog;
        // The two-button hint dialog of the quit question (text, first
        // button's text); registered by the caller as dialog 5.
        std::function<Dialog*(GameLogic*, int textId, int buttonTextId)> mMakeQuitConfirm;
        // The replay controls (dialog 35) and the power-up choice (34).
        std::function<Dialog*(Board*)> mMakeReplayDialog;
        std::function<Dialog*(Board*)> mMakePowerupDialog;
        // The player's progress in this mode offers a power-up choice.
        std::function<bool(GameLogic*)> mPowerupChoiceAvailable;
        // Reads and clears the application's flag that the next power-up
        // choice opens plainly, without its zoom.
        std::function<bool()> mTakePlainPowerupChoice;
        // The mission that introduces a power-up bit ("" when none).
        std::function<std::string(PowerupBits bit)> mPowerupMissionId;
        // Opens the help dialog on its replay page.
        std::function<void(GameLogic*)> mShowReplayHelp;
        // The trophy check after a game, and whether it found new ones.
        std::function<void(GameLogic*, int mode, bool debug)> mCheckTrophies;
        std::function<bool()> mHasNewTrophies;
        // The banner of result text 16 (false) or 17 (true) rendered from
        // the string table's text ("local" 1); the mode owns it.
        std::function<MemoryImage*(bool second)> mRenderResultBanner;
        // The result sound of a result text (-1: none).
        std::function<int(bool second)> mResultSound;
        // The application update in which the last modal dialog closed.
        std::function<int()> mLastModalCloseUpdate;
        // The application's game pad (not owned); null: none.
        GamePad* mGamePad = nullptr;
        // The mission is the player's current one.
        std::function<bool(GameLogic*, const std::string& missionId)> mIsCurrentMission;
        // The level's no-hint flag.
        std::function<bool(LevelInstance*)> mLevelSuppressesHints;
        // The text id of the top dialog when it is a hint dialog, else -1.
        std::function<int()> mTopHintText;
        // The level's definition asks for the boss music.
        std::function<bool(LevelInstance*)> mLevelWantsBossMusic;
    };
    static AppHooks sHooks;

    // board may be null (a game without a play field, as in tests).
    explicit GameLogic(Board* board);
    ~GameLogic() override;

    // ---- The contract, in slot order.
    // Called on a hint dialog before it is shown.
    virtual void PrepareHintDialog(Dialog* dialog);
    // The running transition's new level becomes the level.
    virtual void OnTransitionDone();
    virtual LarkString GetFastForwardText();
    // Loads the player's record of what is played.
    virtual void LoadRecord();
    virtual bool CountsBallStatistics() const { return true; }
    virtual bool IsLocalControl() const { return !IsReplayPlayback(); }
    // Whether idle cue 1 or 2 may sound now.
    virtual bool CanPlayCue(int cue);
    virtual bool CanRestart() { return true; }
    virtual bool CanResumeByClick() { return true; }
    // A board message; 31 starts the first shot of a waiting level.
    virtual void OnGameEvent(int event);
    // False: the level asks again next update before ending the shot.
    virtual bool FinishShot() { return true; }
    virtual bool CanShowReplay();
    virtual bool GoToNextLevel() { return false; }
    virtual void ResetState(bool full);
    // A typed character; true when it was used.
    virtual bool KeyChar(int ch);
    virtual void ReloadGraphics(bool full);
    virtual void Restart(bool full);
    void DialogButtonDepress(int dialogId, int buttonId) override;
    virtual bool IsLevelOver();
    // A registered dialog gets the board as its listener and owner and the
    // keyboard focus.
    virtual void AddWidget(Widget* widget);
    // Result text 16 (second false) or 17 at the screen centre for duration
    // updates (80 when below 1); answers duration + 20.
    virtual int ShowResultText(bool second, int duration);
    // Action 1 or 2 pressed or released by the player.
    virtual void InputAction(int action, bool pressed);
    // The menu request of a dialog's button (0 main menu, 18 map, 21
    // restart); true when the mode handles it itself.
    virtual bool HandleMenuButton(int buttonId)
    {
        (void)buttonId;
        return false;
    }
    virtual void ShowPowerupDialog(bool zoom);
    virtual void DrawLevel(Graphics* g);
    virtual void DrawInterface(Graphics* g);
    virtual void DrawPausedText(Graphics* g, int y);
    virtual void DrawOverlay(Graphics* g);
    virtual void FinishTransitions();
    virtual void OnRestartDialogClosed();
    virtual int GetShotsTaken();
    // -1 for keyboard and game-pad schemes, else the aiming cursor's alpha
    // (0..255); above 255 asks for the system cursor.
    virtual int GetPaddleControlValue();
    // Updates between the last ball leaving play and the end of the shot.
    virtual int GetShotEndDelay() const { return 1; }
    // Steps per frame a playback asks for; 0 none.
    virtual int GetReplaySpeed();
    virtual int GetMedalRank() { return 2; }
    virtual int GetShotLimit() { return 10; }
    virtual int GetUpdatesPerFrame();
    // The power-ups of the next shot.
    virtual PowerupBits GetActivePowerups();
    virtual PlayerProfileLink* GetActiveProfile() const;
    virtual PlayerProfileLink* GetLocalProfile() const { return GetActiveProfile(); }
    virtual bool HasStarted() { return mStarted; }
    virtual void AfterLoad();
    // False: no further shot may begin.
    virtual bool PrepareNextShot() { return true; }
    // The level is held in its spawn intro.
    virtual bool GetLevelFlag() const;
    // Whether the second result text is due.
    virtual bool IsPerfect() const { return false; }
    // The in-game display lays itself out again.
    virtual void GetInterfaceObject();
    // Buttons 1 and 2 left, -1 and -2 right.
    virtual void MouseDown(int button);
    virtual void MouseDelta(int dx, int dy);
    virtual void MouseMove(int x, int y);
    virtual void MouseUp(int button);
    virtual void MouseWheel(int amount);
    virtual bool IsInProgress();
    virtual bool ShowsPausedText();
    virtual bool AcceptsInput() { return true; }
    virtual bool IsPausingDialog(int dialogId);
    virtual bool IsBallInPlay();
    virtual bool SuppressesPause() { return false; }
    virtual bool AllowsPowerupHint() const { return true; }
    virtual void OnBallRefunded() {}
    virtual void OnLevelComplete() {}
    // Once, when the level is over.
    virtual void OnLevelEnd() { mLevelEnded = true; }
    // Every ball contact with the paddle; hard when the ball gained speed.
    virtual void NoteHitEvent(bool hard) { (void)hard; }
    // A power-up of the paddle or a ball was used.
    virtual void CountPowerupUse(int bit);
    // Records the event while a replay records, then applies it.
    virtual void ApplyReplayEvent(const ReplayEvent& event);
    // False: the game goes on without a new shot (the replay moves on).
    virtual bool OnShotEnd();
    virtual void PlayMusic();
    virtual void Detach();
    virtual void RestartLevel();
    virtual void StartReplayPlayback();
    virtual void StopReplayPlayback();
    virtual void RestartGame() { Restart(true); }
    virtual void OnQuitGame() {}
    virtual void SetLevelName(const std::string& name) { (void)name; }
    virtual void UseLastLevelName() {}
    virtual void BeginPlay();
    // The launch of a shot; false cancels it.
    virtual bool OnShotStart();
    virtual void FlushTextImages();
    virtual void Sync(DataSync& sync);
    virtual void AfterSync(DataSync& sync) { (void)sync; }
    // Rounds first..second of what is played, for thumbnails.
    virtual void DrawPreview(Graphics* g, int first, int second);
    virtual bool HasAnimatedPreview();
    virtual void UpdatePreview();
    // Phases 0 began, 1 moved, 2 ended, 3 cancelled; true when used.
    virtual bool HandleTouch(int phase, int touchId, int x, int y);
    // One game step (GameLogicUpdate.cpp).
    virtual void Update();
    virtual void UpdatePaused();

    // ---- What the level and the objects ask beside the contract.
    // The active profile's control scheme (0..10) and aiming-radius, or
    // mouse-speed, setting (0..4).
    virtual int GetControlScheme() const;
    virtual int GetMouseSpeed() const;
    // The widget manager's last mouse position, design space.
    virtual void GetMousePosition(int& x, int& y) const;
    virtual bool HasTransition() const { return static_cast<bool>(mTransition); }
    // The application's top dialog has this id.
    virtual bool IsTopDialog(int dialogId) const;
    virtual int GetModeValue() const { return mMode; }
    // Opens the do-over question for the level (dialog id 10); false when
    // it cannot be shown.
    virtual bool OpenDoOverDialog();
    // The in-game display redraws the score after it was set from outside.
    virtual void RefreshScore() {}
    // The other machine of a duel reported a score other than this one's.
    virtual void OnScoreDesync(int localScore, int remoteScore) { (void)localScore; (void)remoteScore; }
    // The celebration frame of the background (0 when none runs).
    virtual int GetCelebrationFrame() const;
    virtual bool IsNetworkDuel() const { return false; }
    // Mission modes: the rounds of the mission, the mission played and
    // whether it is a challenge.
    virtual int GetMissionRoundCount() const { return 0; }
    virtual const MissionInfo* GetCurrentMission() const { return nullptr; }
    virtual bool IsChallenge() const { return false; }
    // Developer keys act only with the developer switch, never while a
    // replay plays back or in a duel.
    virtual bool AllowsDeveloperKeys() const;
    // The active profile as the level reads and counts it.
    virtual std::vector<int> GetProfilePowerupList() const;
    // The active player's option flag (the hat option): 1 when set.
    virtual int GetProfileOption() const;
    // The active player's statistics (the level never counts a replay).
    virtual void CountRefundedShot();
    virtual void CountPoppedOrb();
    virtual void SetSelectedPowerups(PowerupBits bits) { (void)bits; }
    // Keeps the fewer shots and the higher score of the level's record and
    // counts a one-shot clear; true when the record changed.
    virtual bool UpdateLevelRecord(const std::string& path, int shots, int score, bool oneShot);
    virtual void SaveProfile() {}

    // ---- Non-virtual operations.
    Board* GetBoard() const { return mBoard; }
    MyApp* GetApp() const { return mApp; }
    LevelInstance* GetLevel() const { return mLevel.Get(); }
    void SetLevel(LevelInstance* level);
    BackgroundMgr* GetBackground() const { return mBackground.get(); }
    ReplayControl* GetReplayMgr() const { return mReplayMgr.get(); }
    GameDisplay* GetDisplay() const { return mDisplay.get(); }
    // The mode takes the display.
    void SetDisplay(GameDisplay* display);
    GameTransition* GetTransition() const { return mTransition.Get(); }
    int GetMode() const { return mMode; }
    bool IsLevelEnded() const { return mLevelEnded; }
    bool IsFinished() const { return mLevelEnded; }
    bool IsWheelAim() const { return mWheelAim; }
    int GetPowerupUses(int button) const;
    int GetReplaySpeedHold() const { return mReplaySpeedHold; }
    // The replay speed as stored (GetReplaySpeed answers it only while it
    // counts).
    int GetStoredReplaySpeed() const { return mReplaySpeed; }

    // The replay manager plays a replay (virtual for the tests' scripted
    // modes).
    virtual bool IsReplayPlayback() const;
    bool UsesGamePadScheme() const;
    ParticleSystem* GetParticleMgr() const;
    // The level's update number.
    int GetUpdateCount() const;
    int GetBoardUpdatesPerFrame() const;
    // Installs a transition; without one OnTransitionDone runs at once.
    void SetTransition(GameTransition* transition);
    void ResetReplaySpeed();
    // Steps per frame of a playback: below 2 none (0), at most 100.
    void SetReplaySpeed(int steps);
    void CreateReplayDetails();
    // The replay sync check: compares two values of a replayed update with
    // those recorded (ReplaySyncCheck).
    void CheckSync(const char* label, float a, float b);
    void StepReplay(int delta);
    void RewindReplay();
    void RestoreLastReplayStart();
    void ShowReplayDialog();
    void ShowQuitConfirm(int value, int textId, int buttonTextId);
    // Writes the mode into sync (a fresh writer) with the snapshot flag.
    void SaveSnapshot(DataSync& sync);
    // Reads back what SaveSnapshot wrote; false when it holds nothing or
    // fails (the board then shows the load error).
    bool RestoreSnapshot(DataSync& data);
    void PlaySoundRequest(const SoundPlayParams& params);
    void PlaySound(int soundId, int repeatGap = -1);
    void PlaySoundDelayed(int soundId, int delay, int repeatGap = -1);
    // The objects' sounds pass a pitch shift in semitones.
    void PlaySoundEx(int soundId, float pitch, int repeatGap = -1);
    // The current tick becomes the last play time of the sound.
    void StampSoundTime(int soundId);
    // A message box through the board; the pressed button (1 the first).
    int ShowError(const LarkString& text, const LarkString& title, int flags);
    // Moves the mouse to the paddle's angle; true when it did.
    bool SyncCursorToPaddle(bool force);
    // A new 200 x 150 picture of the game, owned by the caller; null when
    // the mode cannot draw one.
    MemoryImage* MakeThumbnailImage();
    // The banner of result text 16 or 17: a ready-made picture, or the
    // text rendered once and cached. Not owned by the caller; may be null.
    Image* GetResultTextImage(bool second);
    void RenderLevelPreview(LevelInfo* info, int width, LevelInstance* level);
    void CheckPowerupHints();
    bool ShowHintOnce(int flag, int textId);
    bool CheckPowerupHint(PowerupBits bit, int flag, int textId);
    bool IsFirstMissionPlay(PowerupBits bit);
    void ShowHint(int textId, int flag);
    void CheckTrophies();
    bool HasNewTrophies();
    bool SecondActionAvailable();

    // Aiming, once per game step (GameLogicAim.cpp).
    void AimByMouse();
    void AimByGamePad();
    void AimByKeyboard();

    // The board's state the step reads; a mode without a board has control
    // and no settle count.
    bool BoardHasControl() const;
    void ResetBoardMouseSettle();
    int GetBoardMouseSettle() const;
    bool IsModalDialogOpen() const;
    // The application update in which the last modal dialog closed.
    int GetLastModalCloseUpdate() const;
    bool IsKeyDown(int keyCode) const;

protected:
    // The application: the board's, else the running one (tests run
    // boards without a game application); may be null.
    LarkAppBase* GetAppBase() const;
    // An aiming event: applied, or during a transition only the target set.
    void ApplyAim(const ReplayEvent& event);
    bool BoardIsSlowMotion() const;
    // The board computes its steps per frame afresh.
    void RecomputeBoardSteps();
    // After a playback: the board's automatic pause and slow motion end and
    // it takes the focus when no dialog is open.
    void ReleaseBoardReplayState();
    // The hint dialog pauses: the level's no-hint flag with a shot taken,
    // or the top dialog is the hint of text 1052.
    bool IsHintDialogPausing() const;
    // A hint before a shot was closed: the shot starts, unless the game's
    // level has ended meanwhile (a won or lost game takes no more shots).
    void StartShotAfterHint();

    MyApp* mApp = nullptr;                        // not owned
    std::unique_ptr<BackgroundMgr> mBackground;   // owned
    Board* mBoard = nullptr;                      // not owned
    int mPowerupUses[2] = {0, 0};
    bool mDebugTrophyCheck = false;
    bool mLevelEnded = false;
    int mReplaySpeed = 0;
    int mReplaySpeedHold = 0;
    int mMode = kModeBare;
    bool mStarted = false;
    bool mWheelAim = false;
    std::unique_ptr<GameDisplay> mDisplay;        // owned, may be absent
    RefPtr<LevelInstance> mLevel;
    RefPtr<GameTransition> mTransition;
    PlayerProfileLink* mProfile = nullptr;        // not owned; null: defaults
    std::unique_ptr<ReplayControl> mReplayMgr;    // owned
    MemoryImage* mResultTextImages[2] = {nullptr, nullptr}; // owned
    int mFastForwardTextY = 38;
    int mTouchId = -1;
    int mQuitConfirmValue = 0;
    std::unique_ptr<Font> mPausedFont; // the outlined copy the paused text uses
};

}
