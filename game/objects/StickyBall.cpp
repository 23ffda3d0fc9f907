#include "objects/StickyBall.h"

#include "PhysSync.h"
#include "core/OakException.h"
#include "objects/MyBall.h"
#include "streams/DataSync.h"

namespace Lark
{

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
