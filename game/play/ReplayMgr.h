#pragma once
#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "play/ReplayControl.h"
#include "play/ReplayEvent.h"
#include "streams/DataSync.h"

#include <vector>

namespace Lark
{

class GameLogic;
class Replay;
class ReplayDetails;

// The replays of one game mode: records every shot as a Replay, keeps the
// game's list, plays a replay back after a short pre-roll, steps between
// replays, takes rewind snapshots while a replay plays and rewinds to them,
// and reads and writes its list as the last part of a saved game. It also
// holds the header of the game's replays. Owned by the game mode (installed
// as every mode's ReplayControl); main thread only.
class ReplayMgr : public ReplayControl
{
public:
    // Updates of pre-roll before a played-back shot launches.
    static constexpr int kPreRoll = 30;
    static constexpr int kShortPreRoll = 9;
    // Rewind snapshots are taken every this many updates of a shot, and a
    // rewind goes back to one taken more than kRewindGap updates ago.
    static constexpr int kSnapshotInterval = 200;
    static constexpr int kRewindGap = 100;
    static constexpr size_t kMaxSnapshots = 19;
    // Most replays a saved list may hold when read.
    static constexpr uint32_t kMaxReplays = 10000;

    // One rewind point: the game state and the replay's cursor at an update.
    class RewindState : public RefCount
    {
    public:
        int mCursor = 0;
        int mUpdate = 0;
        DataSync mState;
    };

    explicit ReplayMgr(GameLogic* game);
    ~ReplayMgr() override;
    ReplayMgr(const ReplayMgr&) = delete;
    ReplayMgr& operator=(const ReplayMgr&) = delete;

    // Idle, no current replay, the list emptied; the rewind snapshots and
    // the saved live game stay.
    void Reset();
    // A shot launches in live play: a new current replay records it.
    void BeginRecording();
    // While recording: stamps the event with the game's update number and
    // appends it to the current replay.
    void AddEvent(const ReplayEvent& event) override;
    bool InsertSyncEvent(const ReplayEvent& event, int update) override;
    // The shot ended: the current replay joins the list.
    void StopRecording() override;
    // Plays the current replay (else the last of the list) from its start
    // after the pre-roll; the live game is kept to come back to. False when
    // there is nothing to play or its snapshot does not restore.
    bool StartPlayback() override;
    // Back to the live game.
    void StopPlayback() override;
    // In playback: the next (delta 1) or previous (-1) replay, wrapping.
    void StepReplay(int delta);
    // Limited to the list; nothing with an empty list.
    void SelectReplay(int index);
    // In playback: back to the newest rewind snapshot more than 100 updates
    // old, else to the shot's start with the launch on the next update.
    void Rewind() override;
    // The same at a given update number.
    void RewindFrom(int now);
    // Back to the start of the last recorded shot; false when it does not
    // restore.
    bool RestoreLastShotStart();
    // First thing of each game update; false while the update is held by
    // the pre-roll.
    bool Update();

    // ---- The mode's side (ReplayControl).
    Mode GetMode() const override { return mMode; }
    void StartRecording() override { BeginRecording(); }
    bool PlaybackStep() override { return Update(); }
    void Clear() override { Reset(); }
    void RestoreLastReplayStart() override { RestoreLastShotStart(); }
    void Step(int delta) override { StepReplay(delta); }
    int GetReplayCount() const override { return GetCount(); }
    // The header: made from the running game, dropped, present.
    void CreateDetails() override;
    void ClearDetails() override;
    bool HasDetails() const override;
    ReplayDetails* GetDetails() const { return mDetails.Get(); }
    void SetDetails(ReplayDetails* details);

    // Any mode but playback also ends a hold.
    void SetMode(Mode mode);
    bool IsPlayingBack() const { return mMode == kPlaying; }
    bool IsRecording() const { return mMode == kRecording; }
    int GetHoldCount() const { return mHoldCount; }
    void SetHoldCount(int count) override { mHoldCount = count; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    int GetCount() const { return static_cast<int>(mReplays.size()); }
    // Null outside the list.
    Replay* GetReplay(int index) const;
    Replay* GetCurrentReplay() const { return mCurrent.Get(); }
    // The level's update number while a replay plays past its pre-roll,
    // else 0.
    int GetPlaybackUpdate() const;
    // Whether the pre-roll is the short one (the board's fast replay
    // start).
    void SetShortPreRoll(bool on) { mShortPreRoll = on; }

    // The list's stream form, the last part of a saved game. Saving writes
    // nothing and answers false for an empty list, or for current only
    // without a current replay. Loading throws OakException on damage and
    // then leaves the manager idle with an empty list; with a non-empty list
    // it starts playing the stored current replay.
    bool SaveList(DataSync& sync, bool currentOnly);
    void LoadList(DataSync& sync);

    // Rewind snapshots, oldest first.
    const std::vector<RefPtr<RewindState>>& GetSnapshots() const { return mSnapshots; }
    // Takes one when the update number is a non-zero multiple of 200 and a
    // shot is in play.
    void TakeSnapshot();
    // Appends a snapshot, then prunes.
    void AddSnapshot(RefPtr<RewindState> state);
    // Keeps at most 19: drops the one closest to its predecessor, never the
    // first or the last three.
    void PruneSnapshots();
    void ClearSnapshots() { mSnapshots.clear(); }

private:
    int FindInList(const Replay* replay) const;
    void ReadList(DataSync& sync, int& index, std::vector<RefPtr<Replay>>& list) const;

    DataSync mLiveState;
    GameLogic* mGame;   // not owned; the owner
    RefPtr<Replay> mCurrent;
    int mCurrentIndex = 0;
    std::vector<RefPtr<Replay>> mReplays;
    std::vector<RefPtr<RewindState>> mSnapshots;
    int mHoldCount = 0;
    Mode mMode = kIdle;
    RefPtr<ReplayDetails> mDetails;
    bool mShortPreRoll = false;
};

// Makes every game mode created afterwards keep its replays in a ReplayMgr
// (the default once this file is linked in).
void InstallReplayMgr();

}
