#pragma once
#include "play/ReplayEvent.h"

namespace Lark
{

class GameLogic;

// What a game mode asks of its replay manager: the recording of each shot,
// the playback of the recorded shots, stepping and rewinding. The replay
// manager implements it; a game mode without one (NullReplayControl) never
// records and never plays back. Owned by its game mode; main thread only.
class ReplayControl
{
public:
    enum Mode
    {
        kIdle = 0,
        kRecording = 1,
        kPlaying = 2
    };

    virtual ~ReplayControl() = default;

    virtual Mode GetMode() const = 0;
    // Recording: appends a live input, stamped with its update number, to
    // the replay being recorded.
    virtual void AddEvent(const ReplayEvent& event) = 0;
    // Recording: inserts a sync-check event into the replay being recorded
    // in update order (InsertEventSorted); false without a current replay.
    virtual bool InsertSyncEvent(const ReplayEvent& event, int update) = 0;
    // A shot was launched: a new replay of it is recorded.
    virtual void StartRecording() = 0;
    // The shot is over: the recording stops and the replay joins the list.
    virtual void StopRecording() = 0;
    // Once per game step: applies the playback's events due at this update
    // and advances the replay; false while its pre-roll is still counting
    // (the step ends there).
    virtual bool PlaybackStep() = 0;
    // Saves the live game and plays the current replay; false when it
    // cannot.
    virtual bool StartPlayback() = 0;
    // Ends the playback and restores the live game.
    virtual void StopPlayback() = 0;
    // Drops every replay and becomes idle.
    virtual void Clear() = 0;
    // Back to the start state of the last replay.
    virtual void RestoreLastReplayStart() = 0;
    // Playback: moves to another replay by delta, or rewinds the current one.
    virtual void Step(int delta) = 0;
    virtual void Rewind() = 0;
    // Playback: holds the shot's launch for count updates (a pre-roll).
    virtual void SetHoldCount(int count) = 0;
    // Replays stored.
    virtual int GetReplayCount() const = 0;
    // The header of this game's replays (ReplayDetails): made from the
    // running game, dropped, present.
    virtual void CreateDetails() = 0;
    virtual void ClearDetails() = 0;
    virtual bool HasDetails() const = 0;
};

// A replay manager that never records: every query idle, every operation
// empty.
class NullReplayControl : public ReplayControl
{
public:
    Mode GetMode() const override { return kIdle; }
    void AddEvent(const ReplayEvent&) override {}
    bool InsertSyncEvent(const ReplayEvent&, int) override { return false; }
    void StartRecording() override {}
    void StopRecording() override {}
    bool PlaybackStep() override { return true; }
    bool StartPlayback() override { return false; }
    void StopPlayback() override {}
    void Clear() override {}
    void RestoreLastReplayStart() override {}
    void Step(int) override {}
    void Rewind() override {}
    void SetHoldCount(int) override {}
    int GetReplayCount() const override { return 0; }
    void CreateDetails() override {}
    void ClearDetails() override {}
    bool HasDetails() const override { return false; }
};

// Makes the replay manager of a new game mode; the replay code installs it.
// Null (the start value) gives every mode a NullReplayControl.
using ReplayControlFactory = ReplayControl* (*)(GameLogic* logic);
extern ReplayControlFactory gReplayControlFactory;

}
