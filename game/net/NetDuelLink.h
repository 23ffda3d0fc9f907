#pragma once

namespace Lark
{

class GameLogic;
class LevelInstance;
struct DuelTurnParams;
struct ReplayEvent;

// What the session manager needs of the networked duel mode to apply the
// other machine's messages. The networked duel mode implements it; while
// the board runs any other mode the duel messages that need it are ignored
// (a new level is held). Main thread only.
class NetDuelLink
{
public:
    virtual ~NetDuelLink() = default;

    // The mode itself (new levels are built for it) and its current level,
    // null when none is loaded.
    virtual GameLogic* GetNetLogic() = 0;
    virtual LevelInstance* GetNetLevel() = 0;
    // A turn's game state was read into the current level: the duel empties
    // its queue of remote events, resets its turn values and its update
    // number.
    virtual void OnRemoteGameState() = 0;
    virtual void SetRemoteTurnParams(const DuelTurnParams& params) = 0;
    virtual void SetRemoteUpdate(int update) = 0;
    // Appends to the queue of remote events, in arrival order.
    virtual void AddRemoteEvent(const ReplayEvent& event) = 0;
    // A whole new level from the other machine; the duel takes a reference.
    virtual void SetRemoteLevel(LevelInstance* level, bool withTransition) = 0;
    virtual void SetRemotePaused(bool paused) = 0;
    // The player index (0 or 1) who starts, shared by both machines.
    virtual int GetSharedStartingPlayer() const = 0;
    virtual void SetSharedStartingPlayer(int player) = 0;
    // Ready flags or statuses changed.
    virtual void RefreshNetDisplay() = 0;
    // The rematch's restart: a watcher first follows the turn it heard of
    // to its end (the shot's end, the level's and the duel's included), so
    // that it leaves the old duel where the other machine did; then a turn
    // in progress ends here (the shooter tells the other machine), nothing
    // of it is followed any more, and the duel starts afresh with starter
    // (0 or 1; -1 keeps the one the old duel named); the deciding machine
    // then reloads the level and sends it with the rematch mark, the other
    // takes that level.
    virtual void PrepareRematch(int starter) { (void)starter; }
};

}
