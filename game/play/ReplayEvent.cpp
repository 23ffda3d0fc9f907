/*
 * Builds replay events through small factory functions and defines the state that event kinds
 * share. Each factory goes through Make, which sets the type and the first argument; only Init
 * also sets the second, and no factory sets the update number.
 */
#include "play/ReplayEvent.h"

namespace Lark
{

// Start values: nothing applied yet, no sync checks pending, no sync error answered.
bool gEventTookEffect = false;
std::vector<float> gSyncCheckValues;
int gSyncCheckIndex = 0;
bool gSyncErrorShown = false;

namespace
{

ReplayEvent Make(int type, float a)
{
    ReplayEvent event;
    event.mType = type;
    event.mA = a;
    return event;
}

}

ReplayEvent ReplayEvent::InitRotatePaddle(float delta)
{
    return Make(kRotatePaddle, delta);
}

ReplayEvent ReplayEvent::InitActionPress(int action)
{
    return Make(kActionPress, static_cast<float>(action));
}

ReplayEvent ReplayEvent::InitActionRelease(int action)
{
    return Make(kActionRelease, static_cast<float>(action));
}

ReplayEvent ReplayEvent::InitSpeed(int steps)
{
    return Make(kSetSpeed, static_cast<float>(steps));
}

ReplayEvent ReplayEvent::InitCue(int cue)
{
    return Make(kCue, static_cast<float>(cue));
}

ReplayEvent ReplayEvent::InitTargetAngle(float angle)
{
    return Make(kTargetAngle, angle);
}

ReplayEvent ReplayEvent::InitNone()
{
    return Make(kNone, 0.0f);
}

ReplayEvent ReplayEvent::Init(int type, float a, float b)
{
    ReplayEvent event = Make(type, a);
    event.mB = b;
    return event;
}

}
