#pragma once
#include "net/NetDuelLink.h"
#include "play/DuelLogic.h"
#include "play/ReplayEvent.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace Lark
{

class LevelParser;
class NetMgr;

// The duel played between two machines. The player whose turn it is (the
// shooter) plays the shot on its own machine and streams it: each input as
// message 12, the turn's update number with the ball states every 10th
// update (message 4), the shot's end (message 2) and the turn's close
// (messages 4 and 3). The other machine (the watcher) replays the stream
// update for update, so that both levels stay the same: each remote event
// is applied in the turn update it is stamped with, a watcher more than 300
// updates behind fast-forwards, and the shot ends at the shooter's end
// update. The board makes one instead of a DuelLogic while the session
// manager is connected; it keeps the duel's mode number, so a saved network
// duel comes back as a local duel. Main thread only.
//
// Everything the other machine sends is untrusted: a new level must name a
// level of the local level list or a bare file under "levels/", and the
// queue of remote events is bounded; either fault ends the session.
class NetDuelLogic : public DuelLogic, public NetDuelLink
{
public:
    // A watcher this many turn updates behind the shooter fast-forwards.
    static constexpr int kCatchUpLag = 300;
    static constexpr int kCatchUpSpeed = 4;
    static constexpr int kStateInterval = 10;
    // Updates a board paused by closing the chat entry stays paused.
    static constexpr int kChatPauseUpdates = 50;
    static constexpr size_t kMaxRemoteEvents = 100000;
    // At most this many turn updates are followed at once when a rematch
    // restarts the duel (a shot far longer than any shot).
    static constexpr int kMaxFollowSteps = 200000;
    static constexpr int kDuelOverDialog = 25;
    // The developer's keys as the board hands them over (Ctrl+letter).
    static constexpr int kCtrlA = 1;
    static constexpr int kCtrlE = 5;
    static constexpr int kCtrlL = 12;
    static constexpr int kCtrlP = 16;
    static constexpr int kCtrlR = 18;
    static constexpr int kCtrlZ = 26;

    // netMgr may be null (the application's manager is taken then).
    NetDuelLogic(Board* board, NetMgr* netMgr);
    ~NetDuelLogic() override;

    // Whether a level file name from the other machine may be loaded here:
    // a level of the local list, or a bare file name under "levels/".
    static bool IsAcceptableLevelPath(const std::string& path, LevelParser* levels);
    // A 64-bit digest of the level's play state, which both machines must
    // agree on after every shot. The direction an orb's idle face looks to
    // is left out: it follows a look animation that is no part of the
    // level's state, so the two machines may show it differently.
    static uint64_t HashLevelState(LevelInstance* level);

    // ---- Session manager's calls
    bool IsLocalTurn() const;
    bool IsWaitingToShoot() const;
    void PauseIfWaiting();
    void PauseAfterChat();

    // ---- NetDuelLink
    GameLogic* GetNetLogic() override { return this; }
    LevelInstance* GetNetLevel() override { return mLevel.Get(); }
    void OnRemoteGameState() override;
    void SetRemoteTurnParams(const DuelTurnParams& params) override;
    void SetRemoteUpdate(int update) override;
    void AddRemoteEvent(const ReplayEvent& event) override;
    void SetRemoteLevel(LevelInstance* level, bool withTransition) override;
    void SetRemotePaused(bool paused) override;
    int GetSharedStartingPlayer() const override { return gNextDuelStarter; }
    void SetSharedStartingPlayer(int player) override { gNextDuelStarter = player == 1 ? 1 : 0; }
    void RefreshNetDisplay() override;
    void PrepareRematch(int starter) override;

    // ---- GameLogic contract
    LarkString GetFastForwardText() override;
    bool IsLocalControl() const override;
    bool CanRestart() override { return IsLocalTurn(); }
    bool CanResumeByClick() override;
    bool FinishShot() override;
    bool CanShowReplay() override;
    bool KeyChar(int ch) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void AddWidget(Widget* widget) override;
    // Restart (button 21) asks the opponent for a rematch (dialog 25);
    // every other menu button asks first whether to leave the duel.
    bool HandleMenuButton(int buttonId) override;
    void ShowPowerupDialog(bool zoom) override;
    void DrawPausedText(Graphics* g, int y) override;
    int GetShotEndDelay() const override { return 10; }
    int GetReplaySpeed() override;
    int GetUpdatesPerFrame() override;
    PlayerProfileLink* GetLocalProfile() const override;
    bool PrepareNextShot() override;
    bool ShowsPausedText() override;
    bool AcceptsInput() override;
    bool SuppressesPause() override;
    void OnLevelEnd() override;
    void ApplyReplayEvent(const ReplayEvent& event) override;
    void StartReplayPlayback() override;
    void StopReplayPlayback() override;
    void BeginPlay() override;
    void Update() override;
    void UpdatePaused() override;
    bool IsNetworkDuel() const override { return true; }
    void Restart(bool full) override;
    bool LoadLevel(const std::string& path) override;
    bool SwitchToLevel(const std::string& path) override;
    void ContinueAfterTurnDialog() override;
    void ShowNextShotDialog(bool animate) override;
    void EndDuel() override;

    // ---- State, for the dialogs and tests
    int GetNetUpdate() const { return mNetUpdate; }
    int GetRemoteUpdate() const { return mRemoteUpdate; }
    bool IsCatchingUp() const { return mCatchingUp; }
    bool IsPausedByNet() const { return mPausedByNet; }
    int GetPauseCountdown() const { return mPauseCountdown; }
    int GetEndUpdateIn() const { return mEndUpdateIn; }
    size_t GetRemoteEventCount() const { return mRemoteEvents.size(); }
    NetMgr* GetNetMgr() const { return mNetMgr; }

protected:
    // One network step before the game step; false skips the game step.
    bool NetworkStep();
    bool WatcherStep();
    void ApplyDueRemoteEvents();
    // The watcher steps through the rest of the turn it heard of: every turn
    // update the shooter has reported and the shot's end.
    void FollowHeardTurn();
    bool IsBehindShooter() const;
    // Connected, with a duel begun: a new level begins a new duel on both
    // machines.
    bool SharesDuel() const;
    // Whether this machine may begin a new duel of its own (a developer's
    // restart or level): only while the other machine cannot change the old
    // one, at this machine's turn or once the duel is over, and not while a
    // yes waits for its restart.
    bool MayBeginOwnNewDuel() const;
    // A new duel of this machine's own (a developer's restart or level):
    // with the other machine through the session's one step for it
    // (NetMgr::BeginOwnNewDuel), here alone when no duel is shared; setUp
    // sets it up, starter (0 or 1; -1 keeps the shared one) begins it.
    // False when it may not begin one now.
    bool BeginOwnNewDuel(int starter, const std::function<void()>& setUp);
    // Restart, with the new duel's starter (0 or 1; -1 keeps the shared one).
    void RestartWithStarter(bool full, int starter);
    // A developer's restart key ('1', '2', 'r', Ctrl+R): a new duel of this
    // machine's own when it may begin one, else refused.
    void BeginNewDuelByKey(int ch);
    void RefuseKey(int ch, const char* why);
    // Begins a turn's counting (both machines).
    void StartTurn();
    void CloseTurn();
    void ReportPaused(bool paused);
    void SetBoardPaused(bool paused);
    bool IsBoardPaused() const;
    bool IsTurnOpen() const;
    bool HasOpenConnection() const;
    bool IsWaitingForRematch() const;
    // Ends the session because of what the other machine sent.
    void RefuseRemote(const std::string& why);

    int mPauseCountdown = 0;
    bool mShotFlagIn = false;
    int mCounterIn = 0;
    int mEndUpdateIn = 0;
    bool mLevelEndedOnTurn = false;
    int mRemoteUpdate = 0;
    bool mCatchingUp = false;
    NetMgr* mNetMgr = nullptr; // the application's; not owned
    bool mPausedByNet = false;
    std::deque<ReplayEvent> mRemoteEvents;
    int mNetUpdate = 0;
    // Set while the shooter runs the game part of its step: inputs then
    // belong to the turn update the step began with.
    bool mInLocalStep = false;
};

// Starts a networked duel on the board (the session manager is connected).
void StartNetDuelGame(Board* board, LevelInfo* level);

}
