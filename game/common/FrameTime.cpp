/*
 * Steps a float frame counter by the global time step and streams it as a float.
 */
#include "common/FrameTime.h"

#include "PhysObj.h"
#include "streams/DataSync.h"

namespace Lark
{

bool FrameTime::CountDown()
{
    // E.g. 0.5 with a step of 1: x is -0.5, the value is held at 0 and the call returns true.
    const float x = mValue - gTimeStep;
    mValue = x > 0.0f ? x : 0.0f;
    return x <= 0.0f;
}

float FrameTime::Advance()
{
    mValue += gTimeStep;
    return mValue;
}

float FrameTime::PostAdvance()
{
    const float before = mValue;
    mValue += gTimeStep;
    return before;
}

float FrameTime::Retreat()
{
    mValue -= gTimeStep;
    return mValue;
}

float FrameTime::PostRetreat()
{
    const float before = mValue;
    mValue -= gTimeStep;
    return before;
}

void FrameTime::Sync(DataSync& sync)
{
    sync.SyncFloat(mValue);
}

}
