#include "play/ReplayEvent.h"
#include "common/ResourceIds.h"
#include "common/SoundPlayParams.h"
#include "levels/LevelInstance.h"
#include "objects/Paddle.h"
#include "play/GameLogic.h"
#include "streams/DataSync.h"

namespace Lark
{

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

ReplayEvent ReplayEvent::InitCue(int cue)
{
    return Make(kCue, static_cast<float>(cue));
}

ReplayEvent ReplayEvent::InitTargetAngle(float angle)
{
    return Make(kTargetAngle, angle);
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

std::vector<float> gSyncCheckValues;
int gSyncCheckIndex = 0;
bool gSyncErrorShown = false;

void ReplayEvent::Sync(DataSync& sync)
{
    uint8_t type = static_cast<uint8_t>(mType);
    sync.SyncByte(type);
    mType = type;
    sync.SyncLong(mUpdate);
    int version = sync.GetVersion();
    switch (mType)
    {
    case kRotatePaddle:
    case kSetSpeed:
    case kCue:
    case kTargetAngle:
        sync.SyncFloat(mA);
        break;
    case kActionPress:
        sync.SyncFloat(mA);
        if (version <= 13)
            mA = 1.0f;
        break;
    case kActionRelease:
        if (version >= 16)
            sync.SyncFloat(mA);
        else if (sync.IsReading())
            mA = 1.0f;
        break;
    case kSyncCheck:
        sync.SyncFloat(mA);
        sync.SyncFloat(mB);
        break;
    default:
        if (mType >= 100 && mType <= 106)
        {
            sync.SyncFloat(mA);
            sync.SyncFloat(mB);
        }
        break;
    }
}

}
