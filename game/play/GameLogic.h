#pragma once
#include "common/PowerupBits.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lark
{

class Board;
class DataSync;
class Graphics;
class LevelInstance;
class MemoryImage;
class MissionInfo;
class MyApp;
class ParticleSystem;
class Widget;
struct ReplayEvent;
struct SoundPlayParams;

// Set while the game saves or restores a snapshot of a running game: some
// objects write extra state into snapshots only.
extern bool gInGameSnapshot;

// The game mode that drives a level on the board. This class holds what the
// game objects and the level call into; the modes replace the virtual
// operations.
class GameLogic : public RefCount
{
public:
    // What a game answers before a player profile is known.
    static constexpr int kDefaultControlScheme = 6;
    static constexpr int kDefaultMouseSpeed = 2;

    // board may be null (a game without a play field, as in tests).
    explicit GameLogic(Board* board);
    ~GameLogic() override;

    Board* GetBoard() const { return mBoard; }
    MyApp* GetApp() const { return mApp; }
    LevelInstance* GetLevel() const { return mLevel.Get(); }
    void SetLevel(LevelInstance* level);

    // The active profile's control scheme (0..10) and mouse-speed setting
    // (0..4).
    virtual int GetControlScheme() const { return kDefaultControlScheme; }
    virtual int GetMouseSpeed() const { return kDefaultMouseSpeed; }
    // The last mouse position of the widget manager, screen units.
    virtual void GetMousePosition(int& x, int& y) const;
    virtual bool IsReplayPlayback() const { return false; }
    virtual bool IsLocalControl() const { return !IsReplayPlayback(); }
    // The level is held in its spawn intro.
    virtual bool GetLevelFlag() const { return false; }
    // Every ball contact with the paddle; big when the ball gained speed.
    virtual void NoteHitEvent(bool big) { (void)big; }
    // A power-up of the paddle or a ball was used.
    virtual void CountPowerupUse(int bit) { (void)bit; }
    // A level transition runs.
    virtual bool HasTransition() const { return false; }
    // The application's top dialog has this id.
    virtual bool IsTopDialog(int dialogId) const;
    // The mode's number as the objects read it (4 is the tutorial).
    virtual int GetModeValue() const { return 0; }

    // ---- What the level asks and tells at the turning points of a shot.
    // The base answers are those of a plain game; the modes replace them.
    // Stamps the event with the update number, then applies it.
    virtual void ApplyReplayEvent(const ReplayEvent& event);
    // The level's count of updates while a shot is in play.
    int GetUpdateCount() const;
    // Whether cue 1 or 2 may sound now.
    virtual bool CanPlayCue(int cue) { (void)cue; return true; }
    virtual bool CountsBallStatistics() const { return true; }
    // False: the level asks again next update before ending the shot.
    virtual bool FinishShot() { return true; }
    // The power-ups of the next shot.
    virtual PowerupBits GetActivePowerups() { return 0; }
    // Updates between the last ball leaving play and the end of the shot.
    virtual int GetShotEndDelay() const { return 1; }
    // Whether the second result text is due.
    virtual bool IsPerfect() const { return false; }
    // False: no further shot may begin.
    virtual bool PrepareNextShot() { return true; }
    // Before the launch; false cancels it.
    virtual bool OnShotStart() { return true; }
    // False: the game goes on without a new shot.
    virtual bool OnShotEnd() { return true; }
    virtual void OnBallRefunded() {}
    virtual void OnLevelComplete() {}
    // Once, when the level is over.
    virtual void OnLevelEnd() { mFinished = true; }
    bool IsFinished() const { return mFinished; }
    virtual bool AllowsPowerupHint() const { return true; }
    virtual void ShowPowerupDialog(bool fromKey) { (void)fromKey; }
    // A result text at the screen centre; its duration in updates.
    virtual int ShowResultText(bool second, int kind);
    // A new 200 x 150 picture of the game, owned by the caller; null when
    // the mode cannot draw one.
    virtual MemoryImage* MakeThumbnailImage() { return nullptr; }
    // Back to the start of the last recorded shot.
    virtual void RestoreLastReplayStart() {}
    // Writes or reads a snapshot of the running game; false when a restore
    // failed.
    virtual bool SaveSnapshot(DataSync& sync);
    virtual bool RestoreSnapshot(DataSync& sync);
    // Opens the do-over question for the level (dialog id 10); false when
    // it cannot be shown.
    virtual bool OpenDoOverDialog();
    // Adds a widget to the board with the board as its listener.
    virtual void AddWidget(Widget* widget);
    // The board's particles; null without a board.
    virtual ParticleSystem* GetParticleMgr() const;
    // The in-game display redraws the score after it was set from outside.
    virtual void RefreshScore() {}
    // The other machine of a duel reported a score other than this one's.
    virtual void OnScoreDesync(int localScore, int remoteScore) { (void)localScore; (void)remoteScore; }
    // The celebration frame of the background (0 when none runs).
    virtual int GetCelebrationFrame() const { return 0; }
    virtual bool IsNetworkDuel() const { return false; }
    // Mission modes: the rounds of the mission (0 in every other mode), the
    // mission played (null in other modes) and whether it is a challenge.
    virtual int GetMissionRoundCount() const { return 0; }
    virtual const MissionInfo* GetCurrentMission() const { return nullptr; }
    virtual bool IsChallenge() const { return false; }
    // Developer keys act only with the developer switch, never while a
    // replay plays back or in a duel.
    virtual bool AllowsDeveloperKeys() const;

    // ---- The active profile as the level reads and counts it.
    virtual std::vector<int> GetProfilePowerupList() const { return {}; }
    virtual int GetProfileOption() const { return 0; }
    virtual void CountRefundedShot() {}
    virtual void CountPoppedOrb() {}
    virtual void SetSelectedPowerups(PowerupBits bits) { (void)bits; }
    // Keeps the fewer shots and the higher score of the level's record and
    // counts a one-shot clear; true when the record changed.
    virtual bool UpdateLevelRecord(const std::string& path, int shots, int score, bool oneShot);
    virtual void SaveProfile() {}

    // Sounds of the game through the board's sound player; silent while
    // paths are predicted or sounds suppressed. A negative gap becomes 4.
    void PlaySoundRequest(const SoundPlayParams& params);
    void PlaySound(int soundId, int repeatGap = -1);
    void PlaySoundDelayed(int soundId, int delay, int repeatGap = -1);
    void PlaySoundEx(int soundId, float pitch, int repeatGap = -1);

    // ---- Stand-in for the mode base's slots the board calls (replaced
    // when the full mode base lands); each answers as a mode that does
    // nothing of its own.
    int GetMode() const { return mMode; }
    virtual void FlushTextImages() {}
    virtual void UpdatePaused() {}
    // One game step.
    virtual void Update();
    virtual int GetReplaySpeed() { return 0; }
    virtual int GetUpdatesPerFrame();
    virtual bool SecondActionAvailable() { return false; }
    virtual bool AcceptsInput() { return true; }
    virtual bool SuppressesPause() { return false; }
    virtual bool IsPausingDialog(int id) { (void)id; return false; }
    virtual bool CanResumeByClick() { return true; }
    virtual void MouseDown(int button) { (void)button; }
    virtual void MouseUp(int button) { (void)button; }
    virtual void MouseWheel(int amount) { (void)amount; }
    virtual void MouseMove(int x, int y) { (void)x; (void)y; }
    virtual void MouseDelta(int dx, int dy) { (void)dx; (void)dy; }
    virtual bool HandleTouch(int phase, int id, int x, int y) { (void)phase; (void)id; (void)x; (void)y; return false; }
    virtual void InputAction(int action, bool pressed) { (void)action; (void)pressed; }
    virtual int GetPaddleControlValue() { return 255; }
    virtual void DrawLevel(Graphics* g);
    virtual void DrawOverlay(Graphics* g);
    virtual bool ShowsPausedText() { return true; }
    virtual void DrawPausedText(Graphics* g, int y) { (void)g; (void)y; }
    virtual void DrawPreview(Graphics* g) { DrawLevel(g); }
    virtual bool HasAnimatedPreview() { return false; }
    virtual void UpdatePreview() {}
    virtual void GetInterfaceObject() {}
    virtual void OnGameEvent(int event) { (void)event; }
    virtual void ReloadGraphics(bool flag) { (void)flag; }
    virtual void Detach() {}
    virtual bool CanShowReplay() { return false; }
    virtual void StartReplayPlayback() {}
    virtual void StopReplayPlayback() {}
    virtual void RewindReplay() {}
    virtual bool GoToNextLevel() { return false; }
    virtual void OnQuitGame() {}
    virtual void RestartGame() {}
    virtual void PlayMusic() {}
    virtual void OnRestartDialogClosed() {}
    virtual void DialogButtonDepress(int dialogId, int buttonId) { (void)dialogId; (void)buttonId; }
    virtual void BeginPlay() {}
    virtual bool KeyChar(uint16_t ch) { (void)ch; return false; }
    virtual void ResetState(bool full) { (void)full; }

protected:
    int mMode = 0;
    MyApp* mApp = nullptr;   // not owned
    Board* mBoard;           // not owned
    RefPtr<LevelInstance> mLevel;
    bool mFinished = false;
};

}
