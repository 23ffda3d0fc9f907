#pragma once
#include <cstdint>
#include <vector>

namespace Lark
{

class DataSync;
class GameLogic;

// One input of a shot (or the level's idle cue), stamped with the update at
// which it takes effect. Live play, replays and the network duel apply the
// same records, so a shot replayed from its start state plays out alike.
struct ReplayEvent
{
    enum Type
    {
        kRotatePaddle = 0,  // a: turn of the paddle's target angle, radians
        kActionPress = 1,   // a: action number
        kActionRelease = 2, // a: action number
        kSetSpeed = 3,      // a: game steps per frame
        kSyncCheck = 4,     // a, b: the two checked values
        kCue = 5,           // a: cue number 1 or 2
        kTargetAngle = 6,   // a: new target angle, radians
        kNone = 7
    };

    float mA = 0.0f;
    float mB = 0.0f;
    int32_t mUpdate = 0;
    int32_t mType = kNone;

    static ReplayEvent InitRotatePaddle(float delta);
    static ReplayEvent InitActionPress(int action);
    static ReplayEvent InitActionRelease(int action);
    static ReplayEvent InitCue(int cue);
    static ReplayEvent InitTargetAngle(float angle);

    // Applies the event to the mode's level; kinds this game does not know
    // do nothing.
    void Apply(GameLogic* logic) const;

    // Stand-in until the event's own stream form lands with the event
    // kinds: type (1 byte), update (int32), then the floats of the kind at
    // the stream's version.
    void Sync(DataSync& sync);
};

// Stand-ins until the sync check lands: the expected values of the
// current playback update and whether a sync error was answered.
extern std::vector<float> gSyncCheckValues;
extern int gSyncCheckIndex;
extern bool gSyncErrorShown;

}
