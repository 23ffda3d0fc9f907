#include "play/ReplayEvent.h"
#include "common/ResourceIds.h"
#include "common/SoundPlayParams.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/GameLogic.h"

namespace Lark
{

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

// Cues sound a little after the update that asked for them.
constexpr int kCueDelay = 10;

void PlayCue(GameLogic* logic, int cue)
{
    if (cue != 1 && cue != 2)
        return;
    SoundPlayParams request;
    request.mSoundId = cue == 1 ? SOUND_CRASH1 : SOUND_CRASH2;
    request.mDelay = kCueDelay;
    request.mPlaysWhilePaused = true;
    logic->PlaySoundRequest(request);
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

void ReplayEvent::Apply(GameLogic* logic) const
{
    LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
    if (level == nullptr)
        return;
    Paddle* paddle = level->GetPaddle();
    switch (mType)
    {
    case kRotatePaddle:
        if (paddle != nullptr)
            paddle->RotateBy(mA);
        break;
    case kActionPress:
        level->ApplyActionInput(static_cast<int>(mA));
        break;
    case kActionRelease:
        level->ApplyActionRelease(static_cast<int>(mA));
        break;
    case kCue:
        PlayCue(logic, static_cast<int>(mA));
        break;
    case kTargetAngle:
        if (paddle != nullptr)
            paddle->SetTargetAngle(mA);
        break;
    default:
        break;
    }
}

}
