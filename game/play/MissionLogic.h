#pragma once
#include "core/RefPtr.h"
#include "play/GameLogic.h"
#include "play/MissionState.h"

#include <functional>
#include <vector>

namespace Lark
{

class BulwarkProfile;
class InterfaceMgr;
class LevelInstance;
class LevelParser;
class MissionInfo;

// The game mode of a mission: the rounds (levels) of a MissionInfo played
// one after the other on one play field with one shared allowance of
// balls. The mission's tall background scrolls up one screen per round and
// a vertical LevelTransition hands one round over to the next; the score is
// the sum of the rounds' scores and the medal follows the shots used
// against the gold and silver targets.
//
// One class serves three mode numbers: 1 an adventure mission (hints, ball
// balancing, the player's progress and attempts, the spawn hold before the
// first shot), 5 a challenge, 6 a mission played as one run (rounds loaded
// when reached, no start transition, the run record).
//
// Split over MissionLogic.cpp (play and rounds), MissionLogicSync.cpp (the
// saved form), MissionLogicHints.cpp (hints and novice statistics) and
// MissionLogicTools.cpp (previews and developer keys). Held through
// counting pointers; main thread only.
class MissionLogic : public GameLogic, public MissionState
{
public:
    // Dialog ids the mode opens or answers.
    static constexpr int kMenuQuitDialog = 4;
    static constexpr int kQuitConfirmDialog = 5;
    static constexpr int kOutOfBallsDialog = 33;
    static constexpr int kPowerupDialog = 34;
    static constexpr int kHintDialog = 42;
    // Updates after the last round is won before the mission counts as over.
    static constexpr int kEndCountdown = 50;
    // Hits closer together than this many level updates count once.
    static constexpr int kHitSpacing = 100;
    // Load error of a saved game whose mission fields are out of range.
    static constexpr int kDamagedSaveError = 323;

    // What the mode reaches of the application and the player. Empty hooks
    // do nothing and answer 0, false or null; the application installs
    // them (MissionSetup), tests install their own.
    struct Hooks
    {
        // The active player's game profile; null: no progress is kept.
        std::function<BulwarkProfile*()> mProfile;
        // The level list; null: none (no default background, no reload).
        std::function<LevelParser*()> mLevels;
        std::function<void()> mQuitToMainMenu;
        std::function<void()> mShowMap;
        std::function<void(int rank)> mShowStory;
        std::function<void(int track, bool restart)> mPlayMusicTrack;
        std::function<void(int updates, int track, bool restart)> mScheduleMusic;
        std::function<double()> mMusicVolume;
        // The next power-up dialog opens without its slide-in.
        std::function<void()> mPowerupDialogNoSlide;
        // A screen transition of the application runs.
        std::function<bool()> mScreenTransitionRunning;
        // The application's challenge number (1..20), and setting it.
        std::function<int()> mChallengeNumber;
        std::function<void(int)> mSetChallengeNumber;
        // The end-of-level dialog of a mission that is over; empty: the
        // game goes on as if it had been closed at once. The desktop game
        // leaves it empty on purpose: the award's buttons and the board's
        // next button lead on from a mission that is over.
        std::function<void(MissionLogic*)> mShowEndDialog;
        // The end dialog of a challenge run that was completed or lost.
        std::function<void(MissionLogic*, bool completed)> mShowChallengeEndDialog;
        // A challenge level's points join the run's total, which is
        // recorded provisionally.
        std::function<void(int points)> mAddChallengeScore;
        std::function<void()> mKillAllDialogs;
        std::function<void()> mReloadLevels;
    };
    static Hooks sHooks;

    // mission may be null (a saved game reads it).
    MissionLogic(Board* board, int mode, MissionInfo* mission);
    ~MissionLogic() override;

    // ---- MissionState
    MissionInfo* GetMission() const override { return mMission.Get(); }
    int GetCurrentRound() const override { return mCurrentRound; }
    int GetShotsUsed() const override { return mShotsUsed; }
    int GetMissionScore() const override;
    int GetRoundCount() const override;
    LevelInstance* GetRoundLevel(int i) const override;

    // ---- Own operations
    void SetCurrentRound(int round);
    void RenderRoundPreviews(int width);
    void BuildRoundLevels();
    void DropRoundBlockImages();
    void ReloadMission();
    void RestartMission();
    // The ball allowance of the mission (0 without one).
    int GetBallAllowance() const;
    BulwarkProfile* GetBulwarkProfile() const;

    // ---- GameLogic contract
    void PrepareHintDialog(Dialog* dialog) override;
    void OnTransitionDone() override;
    void LoadRecord() override;
    bool CanPlayCue(int cue) override;
    bool GoToNextLevel() override;
    void ResetState(bool full) override;
    bool KeyChar(int ch) override;
    void ReloadGraphics(bool full) override;
    void Restart(bool full) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    bool IsLevelOver() override;
    int ShowResultText(bool second, int duration) override;
    void InputAction(int action, bool pressed) override;
    bool HandleMenuButton(int buttonId) override;
    void DrawInterface(Graphics* g) override;
    void FinishTransitions() override;
    int GetShotsTaken() override { return mShotsTaken; }
    int GetMedalRank() override;
    int GetShotLimit() override { return GetBallAllowance(); }
    PowerupBits GetActivePowerups() override;
    bool HasStarted() override;
    void AfterLoad() override;
    bool PrepareNextShot() override;
    bool IsPerfect() const override;
    void MouseDown(int button) override;
    void MouseDelta(int dx, int dy) override;
    bool IsInProgress() override;
    bool AcceptsInput() override { return !mMissionOver && GameLogic::AcceptsInput(); }
    bool AllowsPowerupHint() const override;
    void OnBallRefunded() override;
    void OnLevelComplete() override;
    void OnLevelEnd() override;
    void NoteHitEvent(bool hard) override;
    void PlayMusic() override;
    void Detach() override;
    void RestartGame() override { RestartMission(); }
    void OnQuitGame() override { RecordAbandonedAttempt(); }
    void BeginPlay() override;
    bool OnShotStart() override;
    void Sync(DataSync& sync) override;
    void AfterSync(DataSync& sync) override;
    void DrawPreview(Graphics* g, int count, int first) override;
    bool HasAnimatedPreview() override;
    void UpdatePreview() override;
    void Update() override;
    int GetMissionRoundCount() const override { return GetRoundCount(); }
    const MissionInfo* GetCurrentMission() const override { return mMission.Get(); }
    bool IsChallenge() const override { return mMode == kModeChallenge; }
    void RefreshScore() override;
    bool UpdateLevelRecord(const std::string& path, int shots, int score, bool oneShot) override;

    // ---- State, for the display, the tools and tests
    int GetShotsTakenCount() const { return mShotsTaken; }
    bool IsExtraShotPending() const { return mExtraShotPending; }
    bool IsMissionOver() const { return mMissionOver; }
    int GetEndCountdown() const { return mEndCountdown; }
    int GetRoundStartScore() const { return mRoundStartScore; }
    int GetRoundStartShots() const { return mRoundStartShots; }
    int GetProfileLevel() const { return mProfileLevel; }
    bool GetPerfectFlag() const { return mPerfectFlag; }
    bool IsSpawnHoldActive() const { return mSpawnHoldActive; }
    bool IsSpawnIntroStarted() const { return mSpawnIntroStarted; }
    bool IsRoundScoreAdded() const { return mRoundScoreAdded; }
    int GetMouseMoves() const { return mMouseMoves; }
    int GetVerticalMoves() const { return mVerticalMoves; }
    int GetHitEvents() const { return mHitEvents; }
    int GetHardHits() const { return mHardHits; }
    bool CountsNovice() const { return mCountNovice; }
    int GetRecordShots() const { return mRecordShots; }
    int GetRecordScore() const { return mRecordScore; }
    InterfaceMgr* GetInterface() const;
    // Developer and test set-up.
    void SetShots(int used, int taken)
    {
        mShotsUsed = used;
        mShotsTaken = taken;
    }
    void SetProfileLevel(int level) { mProfileLevel = level; }
    void SetMissionScore(int score) { mMissionScore = score; }
    void SetNoviceCounts(int moves, int vertical, int hits, int hard);
    void SetKeepBackground(bool keep) { mKeepBackground = keep; }

    // Hints, each true when it opened one (MissionLogicHints.cpp).
    bool CheckLevelStartHint();
    bool CheckMovingObjectsHint();
    bool CheckControlHints();
    bool CheckLastBallHint();

private:
    // Rounds (MissionLogic.cpp).
    bool EnterRound(bool animate, bool noTransitionCall);
    LevelInstance* MakeRoundLevel();
    void BeginSpawnHold();
    void EndSpawnHold();
    void OnMissionComplete();
    void OnMissionFailed();
    void ShowOutOfBallsNotice(bool evenAttempts);
    void RecordAbandonedAttempt();
    void UpdateEndCountdown();
    void ApplyDefaultBackground();
    void LoadMissionBackground();
    // "levels/backgrounds/" + name, when it exists and parses.
    bool LoadBackgroundFile(const std::string& name);
    // False when no round could be made and none was in hand: the board
    // then shows the error in place of this game, which must stop there.
    bool PickChallengeMission(bool force);
    void RecordRunProgress(int rounds);
    // The results of a level that has ended, into the profile.
    void RecordLevelEnd();
    bool IsLastRound() const;
    void ShowLoadErrorOnBoard(const LarkString& message);

    // A hint through ShowHintOnce that really opened (a player is known and
    // the dialog stands).
    bool OpenHint(int flag, int textId);
    bool HintDialogOpen() const;

    // Developer keys (MissionLogicTools.cpp).
    bool DeveloperKey(int ch);
    void StepShotsKey(bool up);
    void ChangeRoundKey(int delta);
    void ChangeMissionKey(int delta);

    RefPtr<MissionInfo> mMission;
    std::vector<RefPtr<LevelInstance>> mRounds;
    int mCurrentRound = 0;
    int mShotsUsed = 0;
    int mShotsTaken = 0;
    int mMissionScore = 0;
    bool mRoundScoreAdded = false;
    int mRoundStartScore = 0;
    int mRoundStartShots = 0;
    bool mExtraShotPending = false;
    int mChallengeRoundScore = 0;
    int mProfileLevel = 0;
    bool mPerfectFlag = false;
    bool mKeepBackground = false;
    bool mSpawnHoldActive = false;
    bool mSpawnIntroStarted = false;
    bool mOfferPowerupsAtStart = false;
    bool mCountNovice = false;
    int mMouseMoves = 0;
    int mVerticalMoves = 0;
    int mHitEvents = 0;
    int mHardHits = 0;
    int mLastHitUpdate = -1000;
    int mEndCountdown = 0;
    bool mMissionOver = false;
    bool mEndDialogShown = false;
    // The won mission's result is in the profile: a ball given back after
    // that (points still scored as the last balls fly) updates it.
    bool mMissionResultStored = false;
    bool mAttemptRecorded = false; // this play's abandoned attempt is counted
    // The player's record of this mission as loaded (LoadRecord): best
    // shots (-1 none) and best score.
    int mRecordShots = -1;
    int mRecordScore = 0;
};

// Set by the { and } developer keys when they changed the mission; the
// Shift-Ctrl-B key reloads it and clears the flag.
extern bool gMissionChangedByKey;

}
