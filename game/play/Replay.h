#pragma once
#include "core/RefCount.h"
#include "play/ReplayEvent.h"
#include "streams/DataSync.h"

#include <string>
#include <vector>

namespace Lark
{

class GameLogic;

// One recorded shot: the game state at the launch (a snapshot stream) and
// the inputs of the shot stamped with their update numbers. Restoring the
// snapshot and applying the events again at the same updates plays the shot
// back exactly. Shared by counted references (the replay manager's list and
// its current replay).
class Replay : public RefCount
{
public:
    // Most events one replay may hold when read: a shot of ten minutes with
    // an input every update is about 60,000; this leaves room and bounds
    // what a damaged count can make us allocate.
    static constexpr uint32_t kMaxEvents = 1000000;

    // game may be null (a replay just read; the manager sets it).
    explicit Replay(GameLogic* game = nullptr);
    ~Replay() override;
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    GameLogic* GetGame() const { return mGame; }
    void SetGame(GameLogic* game) { mGame = game; }
    // The level file the shot was played on; empty for a replay read from a
    // stream (streams do not store it).
    const std::string& GetLevelPath() const { return mLevelPath; }
    void SetLevelPath(const std::string& path) { mLevelPath = path; }
    const std::vector<ReplayEvent>& GetEvents() const { return mEvents; }
    // The game state at the shot's start: a writer after recording or
    // reading (SyncSync leaves its bytes in a writer).
    DataSync& GetSnapshot() { return mSnapshot; }
    bool HasSnapshot() const;

    // Appends at the end; the recorder has stamped the update number.
    void AddEvent(const ReplayEvent& event);
    // Stamps the event with update and inserts it in update order: after
    // every event of an earlier update and, for a sync check (type 4), after
    // the sync checks of its update but before its other events.
    void InsertEventSorted(ReplayEvent event, int update);

    // Empties the events, copies the level's file path and writes the game
    // state at the launch into the snapshot.
    void BeginRecording();
    // Lets the game mode append its end-of-shot data to the snapshot.
    void FinishRecording();
    // Restores the start state and prepares the level for playback;
    // launches the shot when asked. False when the snapshot does not
    // restore (the mode has reported it).
    bool StartPlayback(bool launch);
    bool RestoreStart();
    // One playback update: applies every event up to the game's update
    // number.
    void ApplyDueEvents();
    int GetCursor() const { return mCursor; }
    // Limited to 0 .. the number of events.
    void SetCursor(int cursor);

    // The event list (int32 count, "TCEV" above 50, each event) and the
    // snapshot as a nested stream. The level path and the cursor are not
    // stored. Throws OakException on damaged input; counts are checked
    // against what remains before anything is allocated.
    void Sync(DataSync& sync);

private:
    void SyncEvents(DataSync& sync);

    std::vector<ReplayEvent> mEvents;
    GameLogic* mGame;   // not owned
    std::string mLevelPath;
    int mCursor = 0;
    DataSync mSnapshot;
};

}
