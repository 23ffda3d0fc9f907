#include "objects/StickyBall.h"

#include "PhysSync.h"
#include "core/OakException.h"
#include "objects/MyBall.h"
#include "streams/DataSync.h"

#include <cmath>

namespace Lark
{

namespace
{

// How far (in edge lengths from its middle) a held ball's place may lie.
constexpr float kAlongReach = 8.0f;

}

StickyBall::StickyBall() = default;
StickyBall::~StickyBall() = default;
StickyBall::StickyBall(const StickyBall& other) = default;
StickyBall& StickyBall::operator=(const StickyBall& other) = default;

void StickyBall::Sync(DataSync& sync)
{
    bool hasPull = mPullStart != 0;
    bool hasSwing = mSwingDistance != 0.0f;
    sync.SyncBool(hasPull);
    sync.SyncBool(hasSwing);
    sync.AlignToByte();
    // Refuses an id that names an object of another class.
    sync.SyncRefCount(mBall);
    if (sync.IsReading() && !mBall)
        ThrowOakException("Paddle: a held-ball record without a ball");
    uint32_t segment = static_cast<uint32_t>(mSegment) & 0xFF;
    sync.SyncByte(segment);
    mSegment = static_cast<int32_t>(segment);
    SyncFiniteFloat(sync, mAlong, "held ball place");
    // Within its edge, with room for the spread of many held balls (six
    // fill the edge, each one more reaches 0.1 further past its ends).
    if (sync.IsReading() && std::fabs(mAlong - 0.5f) > kAlongReach)
        ThrowOakException("Paddle: a held ball's place %g is off its edge", static_cast<double>(mAlong));
    if (hasPull)
    {
        uint32_t start = static_cast<uint32_t>(mPullStart) & 0xFFFF;
        sync.SyncShort(start);
        mPullStart = static_cast<int32_t>(start);
        SyncFiniteFloat(sync, mPullTangent, "held ball pull");
        SyncFiniteFloat(sync, mPullNormal, "held ball pull");
    }
    else if (sync.IsReading())
    {
        mPullStart = 0;
    }
    if (hasSwing)
    {
        SyncFiniteFloat(sync, mSwingDistance, "held ball swing");
        SyncFiniteFloat(sync, mSwingAngle, "held ball swing");
    }
    else if (sync.IsReading())
    {
        mSwingDistance = 0.0f;
    }
}

}
