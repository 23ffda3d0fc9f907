#pragma once
#include "common/PowerupBits.h"
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <memory>
#include <string>
#include <vector>

namespace Lark
{

class Board;
class DataSync;
class LevelInstance;
class MemoryImage;
class MissionInfo;
class MyApp;
class ParticleSystem;
class ReplayDetails;
class ReplayMgr;
struct ReplayGameFacts;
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
    virtual bool IsReplayPlayback() const;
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
    virtual bool OnShotStart();
    // False: the game goes on without a new shot.
    virtual bool OnShotEnd();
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

    // ---- Replays and saved games. Stand-in of the mode base's replay
    // slots until the mode base lands; the names and meanings are those of
    // the mode contract.
    ReplayMgr* GetReplayMgr() const { return mReplayMgr.get(); }
    // The mode number written for the mode in saved games.
    int GetMode() const { return mMode; }
    // The mode's record: the save version, then (outside a saved game's
    // body) the level's play state; modes append their own fields.
    virtual void Sync(DataSync& sync);
    // End-of-shot data appended to a replay's snapshot; empty here.
    virtual void AfterSync(DataSync& sync) { (void)sync; }
    // After a saved game was read into this mode.
    virtual void AfterLoad() {}
    virtual bool IsLevelOver() const;
    virtual int GetMedalRank() const { return 2; }
    // The header facts of this mode (the mission and duel modes add theirs).
    virtual void FillReplayFacts(ReplayGameFacts& facts) const;
    ReplayDetails* GetReplayDetails() const { return mReplayDetails.Get(); }
    void SetReplayDetails(ReplayDetails* details);
    // Updates per frame asked by a played-back replay; below 2 is none.
    void SetReplaySpeed(int steps) { mReplaySpeed = steps < 2 ? 0 : steps; }
    int GetReplaySpeedValue() const { return mReplaySpeed; }

protected:
    int mMode = 0;
    int mReplaySpeed = 0;
    std::unique_ptr<ReplayMgr> mReplayMgr;
    RefPtr<ReplayDetails> mReplayDetails;
    MyApp* mApp = nullptr;   // not owned
    Board* mBoard;           // not owned
    RefPtr<LevelInstance> mLevel;
    bool mFinished = false;
};

}
