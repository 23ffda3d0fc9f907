#pragma once
#include <cstdint>
#include <vector>

namespace Lark
{

class DataSync;
class GameLogic;

// One input of a shot (or the level's idle cue, or a sync-check pair),
// stamped with the update at which it takes effect. Live play, replays and
// the network duel apply the same records, so a shot replayed from its start
// state plays out alike. A plain value of four 32-bit fields; a default
// event is all zero.
struct ReplayEvent
{
    enum Type : int32_t
    {
        kRotatePaddle = 0,   // a: turn of the paddle's target angle, radians
        kActionPress = 1,    // a: action number
        kActionRelease = 2,  // a: action number
        kSetSpeed = 3,       // a: game steps per frame now in effect
        kSyncCheck = 4,      // a, b: the two checked values
        kCue = 5,            // a: cue number 1 or 2
        kTargetAngle = 6,    // a: new target angle, radians
        kNone = 7,
        kBallPosition = 100, // 100 + ball index (0..2); a, b: position
        kBallVelocity = 103, // 103 + ball index (0..2); a, b: velocity
        kPaddleState = 106   // a: paddle angle, b: target angle, radians
    };
    // Balls whose state an event can carry (indices 0..2).
    static constexpr int kBallStateCount = 3;

    float mA = 0.0f;
    float mB = 0.0f;
    int32_t mUpdate = 0;
    int32_t mType = 0;

    // Each sets the type and its arguments; the update number stays 0 until
    // the recorder or the duel stamps it.
    static ReplayEvent InitRotatePaddle(float delta);
    static ReplayEvent InitActionPress(int action);
    static ReplayEvent InitActionRelease(int action);
    static ReplayEvent InitSpeed(int steps);
    static ReplayEvent InitCue(int cue);
    static ReplayEvent InitTargetAngle(float angle);
    static ReplayEvent InitNone();
    // Any kind with both arguments (ball states, paddle state, sync check).
    static ReplayEvent Init(int type, float a, float b);

    // Applies the event to the mode's level; kinds this game does not know
    // do nothing.
    void Apply(GameLogic* logic) const;

    // Writes or reads the event's stream form: the type as one unsigned
    // byte, the update number as int32, then 0, 1 or 2 floats by the type
    // and the stream's version (sync.GetVersion()). An ActionPress of
    // version 13 or lower and an ActionRelease before version 16 carry
    // action 1. Reading throws OakException when the stream ends inside the
    // event, and then leaves the event unchanged.
    void Sync(DataSync& sync);
    // Bytes of the stream form for this type and version: 5, 9 or 13.
    static int StreamSize(int type, int version);
};

using ReplayEventType = ReplayEvent::Type;

// Inserts event into a list kept in update order, stamped with update:
// after every event of a greater update number; a sync-check event also
// after the other-kind events of its own update, so it goes after the
// sync checks of that update but before its inputs; any other event after
// everything of its update.
void InsertEventSorted(std::vector<ReplayEvent>& events, ReplayEvent event, int update);

// State the event kinds share; main thread only.
// Set by every apply; the network duel reads it right after applying a
// received event and records the event only when it is true.
extern bool gEventTookEffect;
// The expected sync-check values of the current playback update, and the
// read position in them.
extern std::vector<float> gSyncCheckValues;
extern int gSyncCheckIndex;
// Set once the player answered a sync error of this playback; cleared when
// a replay starts to play back.
extern bool gSyncErrorShown;

}
