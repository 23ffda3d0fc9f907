#pragma once
#include "core/RefPtr.h"
#include "play/DuelState.h"
#include "play/RelaxLogic.h"

#include <memory>

namespace Lark
{

class BulwarkProfile;
class LevelInstance;
class PlayerProfileLink;

// The player index who starts the next duel (0 at program start; the
// application sets it back to 0 when it prepares the duel players anew).
extern int gNextDuelStarter;

// The two-player duel on one machine (mode 3), and the base of the
// networked duel. The players take turns, one shot at a time, each on an
// own copy of the level (own score, cleared objects and shot count); the
// next-shot dialog (31) hands the play field over before every shot. The
// duel ends when the shots are even and one player has cleared the level,
// or when both have used their 10 shots: the player who cleared it wins,
// else the higher score; equal scores tie. Players are 0 and 1. Held
// through counting pointers; main thread only.
class DuelLogic : public RelaxLogic, public DuelState
{
public:
    static constexpr int kNextShotDialog = 31;
    static constexpr int kShotsPerPlayer = 10;
    // Updates after the starting player cleared the level before the other
    // player's last shot starts by itself.
    static constexpr int kPassCountdown = 30;
    static constexpr int kWinningTrack = 4;
    // The game pad's action button, which confirms the next-shot dialog.
    static constexpr uint16_t kPadAction = 4096;

    explicit DuelLogic(Board* board);
    ~DuelLogic() override;

    // ---- DuelState
    int GetStartingPlayer() const override { return mStartingPlayer; }
    int GetCurrentPlayer() const override { return mCurrentPlayer; }
    bool IsDuelOver() const override { return mDuelOver; }
    bool IsFirstTurn() const override { return mFirstTurn; }
    bool HasPlayerFinished(int player) const override;
    int GetWinner() const override { return mWinner; }
    LarkString GetPlayerName(int player) const override;
    int GetStoredScore(int player) const override;

    // ---- Own operations
    // Takes the application's duel profiles (or fresh default ones).
    void RefreshPlayers();
    // Makes the two level copies from the current level, once.
    void SplitLevels();
    // The current level becomes player i's copy.
    void SwitchToPlayer(int player);
    LevelInstance* GetPlayerLevel(int player) const;
    BulwarkProfile* GetPlayerProfile(int player) const;
    int GetStoredBonusPoints(int player) const;
    bool IsTurnConfirmed() const { return mTurnConfirmed; }
    int GetNextShotCountdown() const { return mNextShotCountdown; }

    // ---- GameLogic contract
    void ResetState(bool full) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void OnRestartDialogClosed() override;
    int GetShotEndDelay() const override { return 10; }
    int GetShotLimit() override { return kShotsPerPlayer; }
    PowerupBits GetActivePowerups() override;
    PlayerProfileLink* GetActiveProfile() const override;
    bool PrepareNextShot() override;
    void OnLevelComplete() override;
    void OnLevelEnd() override;
    void RestartLevel() override;
    void Sync(DataSync& sync) override;
    void Update() override;
    void UpdatePaused() override;

    // ---- Added slots
    // Closes the next-shot dialog and starts the confirmed shot.
    virtual void ContinueAfterTurnDialog();
    virtual void ShowNextShotDialog(bool animate);
    // Decides the duel: winner, results, celebration.
    virtual void EndDuel();

protected:
    BulwarkProfile* GetRecordProfile() const override;

    int mCurrentPlayer = 0;
    bool mTurnConfirmed = false;
    RefPtr<LevelInstance> mPlayerLevels[2];
    LarkString mPlayerNames[2];
    bool mPlayerFinished[2] = {false, false};
    int mStartingPlayer = 0;
    bool mFirstTurn = true;
    bool mDuelOver = false;
    RefPtr<BulwarkProfile> mPlayerProfiles[2];
    std::unique_ptr<PlayerProfileLink> mPlayerLinks[2];
    int mPlayerScores[2] = {0, 0};
    int mPlayerBonusPoints[2] = {0, 0};
    int mNextShotCountdown = 0;
    int mWinner = -1;
};

}
