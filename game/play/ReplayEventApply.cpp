// Applying a replay event to a game mode's level. Events come from live
// input, from replay files and from the other machine of a network duel:
// the last two are untrusted, so every value is checked before it is used.
#include "play/ReplayEvent.h"
#include "common/ResourceIds.h"
#include "common/SoundPlayParams.h"
#include "levels/LevelInstance.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "play/GameLogic.h"
#include "play/ReplaySyncCheck.h"

#include <cmath>

namespace Lark
{

namespace
{

// Cues sound a little after the update that asked for them.
constexpr int kCueDelay = 10;
// Integer arguments (actions, cues, speeds) beyond this are refused before
// they are converted: no such value is ever recorded, and converting a
// float outside the int range is undefined.
constexpr float kIntArgumentLimit = 1000000.0f;

bool IsIntArgument(float value)
{
    return std::isfinite(value) && std::fabs(value) < kIntArgumentLimit;
}

bool IsFinitePair(float a, float b)
{
    return std::isfinite(a) && std::isfinite(b);
}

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

bool ApplyBallState(GameLogic* logic, int type, float a, float b)
{
    bool position = type < ReplayEvent::kBallVelocity;
    int index = type - (position ? ReplayEvent::kBallPosition : ReplayEvent::kBallVelocity);
    MyBall* ball = GetLevelBall(logic, index);
    if (ball == nullptr || !IsFinitePair(a, b))
        return false;
    return position ? ball->SetPositionIfChanged(a, b) : ball->SetVelocityIfChanged(a, b);
}

// The kinds that act on the level; answers whether the event took effect.
bool ApplyToLevel(const ReplayEvent& event, GameLogic* logic, LevelInstance* level)
{
    Paddle* paddle = level->GetPaddle();
    switch (event.mType)
    {
    case ReplayEvent::kRotatePaddle:
    case ReplayEvent::kTargetAngle:
        if (paddle == nullptr || !std::isfinite(event.mA))
            return false;
        if (event.mType == ReplayEvent::kRotatePaddle)
            paddle->RotateBy(event.mA);
        else
            paddle->SetTargetAngle(event.mA);
        return true;
    case ReplayEvent::kActionPress:
    {
        if (!IsIntArgument(event.mA))
            return false;
        bool inPlay = level->GetPlayState() == LevelInstance::kShotInPlay;
        level->ApplyActionInput(static_cast<int>(event.mA));
        return inPlay;
    }
    case ReplayEvent::kActionRelease:
        if (!IsIntArgument(event.mA))
            return false;
        level->ApplyActionRelease(static_cast<int>(event.mA));
        return true;
    case ReplayEvent::kPaddleState:
        if (paddle == nullptr || !IsFinitePair(event.mA, event.mB))
            return false;
        return paddle->SetAngleAndTarget(event.mA, event.mB);
    default:
        return ApplyBallState(logic, event.mType, event.mA, event.mB);
    }
}

}

MyBall* GetLevelBall(GameLogic* logic, int index)
{
    LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
    if (level == nullptr || index < 0)
        return nullptr;
    std::vector<RefPtr<PhysObj>>& balls = level->GetBalls();
    if (static_cast<size_t>(index) >= balls.size())
        return nullptr;
    return static_cast<MyBall*>(balls[index].Get());
}

void ReplayEvent::Apply(GameLogic* logic) const
{
    gEventTookEffect = true;
    if (logic == nullptr)
    {
        gEventTookEffect = false;
        return;
    }
    switch (mType)
    {
    case kSetSpeed:
        if (!IsIntArgument(mA))
            gEventTookEffect = false;
        else
            logic->SetReplaySpeed(static_cast<int>(mA));
        return;
    case kSyncCheck:
        // Compared only: a NaN recorded here shows as a mismatch.
        gSyncCheckValues.push_back(mA);
        gSyncCheckValues.push_back(mB);
        return;
    case kCue:
        if (IsIntArgument(mA))
            PlayCue(logic, static_cast<int>(mA));
        else
            gEventTookEffect = false;
        return;
    case kRotatePaddle:
    case kActionPress:
    case kActionRelease:
    case kTargetAngle:
    case kPaddleState:
    case kBallPosition:
    case kBallPosition + 1:
    case kBallPosition + 2:
    case kBallVelocity:
    case kBallVelocity + 1:
    case kBallVelocity + 2:
        break;
    default:
        return;
    }
    LevelInstance* level = logic->GetLevel();
    gEventTookEffect = level != nullptr && ApplyToLevel(*this, logic, level);
}

}
