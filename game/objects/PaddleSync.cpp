/*
 * Reads or writes a paddle's state through one DataSync stream, so one routine serves both
 * directions. Sync picks the layout by stream version: 99 and earlier go to SyncLegacy, later ones
 * to SyncCurrent. SyncCurrent writes one flag per optional block, pads to a byte, then syncs only
 * the flagged blocks; on reading, an unflagged block's field is zeroed. After either kind of read
 * the radii are clamped and the shape is rebuilt from the new values.
 */
#include "objects/Paddle.h"
#include "PhysSync.h"
#include "core/OakException.h"
#include "objects/GameObj.h"
#include "play/GameLogic.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cstdint>

namespace Lark
{

namespace
{

// Streams of this version and later carry the beam's re-arm flag, its
// off-screen flag and its length.
constexpr int kBeamFlagsSince = 107;
constexpr int kLegacyExtrasSince = 4;
constexpr int kLegacyGameObjSince = 15;
constexpr int kLegacyTargetSince = 16;
// The game slows time to 0.05 at the most.
constexpr float kMinSlowMotionScale = 0.01f;

// Writing keeps only the low 16 bits, so 70000 is stored as 4464, and a read value always lands in
// 0..65535.
void SyncU16(DataSync& sync, int& value)
{
    uint16_t v = static_cast<uint16_t>(value);
    sync.SyncShort(v);
    value = v;
}

// Same as SyncU16 with 8 bits: 300 is stored as 44, and a read value is 0..255.
void SyncU8(DataSync& sync, int& value)
{
    uint8_t v = static_cast<uint8_t>(value);
    sync.SyncByte(v);
    value = v;
}

// Screen pixels of the beam's corners: a corner off the left or top of the
// screen is negative, so the two bytes hold a signed value.
void SyncS16(DataSync& sync, int& value)
{
    int16_t v = static_cast<int16_t>(value);
    sync.SyncShort(v);
    value = v;
}

// The timer is copied out to a float and put back with Assign, because DataSync works on a plain
// float.
void SyncTimer(DataSync& sync, VersionedFrameTime& timer, const char* what)
{
    float value = timer.Get();
    SyncFiniteFloat(sync, value, what);
    timer.Assign(value);
}

}

void Paddle::Sync(DataSync& sync)
{
    if (sync.GetVersion() <= 99)
        SyncLegacy(sync);
    else
        SyncCurrent(sync);
}

void Paddle::SyncCurrent(DataSync& sync)
{
    mSyncFactors = false;
    mSyncBounds = false;
    Poly::Sync(sync);
    mGameObj->Sync(sync);

    // On writing, these flags record which optional blocks follow; on reading, SyncBool replaces
    // them with the stream's flags. Both directions must sync the flags, and later the blocks, in
    // exactly this order.
    bool hasSlowMotion = mSlowMotion != 0;
    bool hasSizeChange = mGrowAnim.Get() != 0.0f;
    bool hasGrowPowerup = mGrowPowerupTime.Get() != 0.0f;
    bool hasBeam = mBeamTimer != 0;
    bool hasFlyIn = mFlyInTimer != 0;
    bool hasSlowMotionHold = mSlowMotionHold != 0;
    bool hasFadeIn = mNewBallFade != 0;
    sync.SyncBool(mRotationEnabled);
    sync.SyncBool(mBulletTime);
    sync.SyncBool(mBeamFired);
    sync.SyncBool(mGuide);
    sync.SyncBool(mTractorBeam);
    sync.SyncBool(mGrowPaddle);
    sync.SyncBool(mMultiBall);
    sync.SyncBool(mSticky);
    sync.SyncBool(hasSlowMotion);
    sync.SyncBool(hasSizeChange);
    sync.SyncBool(hasGrowPowerup);
    sync.SyncBool(hasBeam);
    sync.SyncBool(hasFlyIn);
    sync.SyncBool(hasSlowMotionHold);
    sync.SyncBool(hasFadeIn);
    sync.SyncBool(mBoost);
    bool hasBeamDuration = false;
    // Older streams lack these three flags, so hasBeamDuration stays false for them and no beam
    // duration is read.
    if (sync.GetVersion() >= kBeamFlagsSince)
    {
        sync.SyncBool(mBeamRearm);
        // Level files and saved games hold a placeholder where snapshots
        // hold the off-screen flag, so that either reads the other.
        bool offscreen = gInGameSnapshot ? mBeamOffscreen : false;
        sync.SyncBool(offscreen);
        if (gInGameSnapshot && sync.IsReading())
            mBeamOffscreen = offscreen;
        hasBeamDuration = gInGameSnapshot;
        sync.SyncBool(hasBeamDuration);
    }
    // The flags are bit-packed, so the multi-byte fields that follow must start on a byte
    // boundary.
    sync.AlignToByte();

    // The blocks follow a fixed order that is not the order of the flags above, and readers depend
    // on it.
    if (hasSlowMotion)
        SyncU16(sync, mSlowMotion);
    else if (sync.IsReading())
        mSlowMotion = 0;
    if (hasGrowPowerup)
        SyncTimer(sync, mGrowPowerupTime, "paddle grow time");
    else if (sync.IsReading())
        mGrowPowerupTime.Assign(0.0f);
    if (hasSlowMotionHold)
    {
        SyncU16(sync, mSlowMotionHold);
        SyncFiniteFloat(sync, mSlowMotionScale, "paddle slow-motion scale");
        // The scale becomes the time step, which the game divides by.
        if (sync.IsReading() && !(mSlowMotionScale >= kMinSlowMotionScale && mSlowMotionScale <= 1.0f))
            ThrowOakException("Paddle: slow-motion scale %g is out of range",
                              static_cast<double>(mSlowMotionScale));
    }
    else if (sync.IsReading())
        mSlowMotionHold = 0;
    if (hasFadeIn)
        SyncU8(sync, mNewBallFade);
    else if (sync.IsReading())
        mNewBallFade = 0;
    if (hasFlyIn)
    {
        SyncU16(sync, mFlyInTimer);
        SyncFiniteFloat(sync, mFlyInOrigin.x, "paddle fly-in x");
        SyncFiniteFloat(sync, mFlyInOrigin.y, "paddle fly-in y");
    }
    else if (sync.IsReading())
        mFlyInTimer = 0;
    if (hasSizeChange)
    {
        SyncU16(sync, mGrowFrom);
        SyncU16(sync, mGrowTo);
        SyncU16(sync, mGrowDuration);
        SyncTimer(sync, mGrowAnim, "paddle size-change time");
    }
    else if (sync.IsReading())
        mGrowAnim.Assign(0.0f);
    if (hasBeam)
    {
        SyncU16(sync, mBeamTimer);
        for (auto& corner : mBeamQuad)
        {
            SyncS16(sync, corner[0]);
            SyncS16(sync, corner[1]);
        }
    }
    else if (sync.IsReading())
        mBeamTimer = 0;
    // When the stream holds no duration but a snapshot is being read, the beam gets 50; in other
    // cases the field keeps its value.
    if (hasBeamDuration)
        SyncU8(sync, mBeamDuration);
    else if (gInGameSnapshot && sync.IsReading())
        mBeamDuration = 50;

    SyncFiniteFloat(sync, mTargetAngle, "paddle target angle");
    SyncU16(sync, mBaseRadius);
    SyncFiniteFloat(sync, mAngularSpeed, "paddle angular speed");
    SyncU16(sync, mRadius);
    SyncHeldBalls(sync);
    // Only a read needs this pass, since only a read can bring in values from outside.
    if (sync.IsReading())
        AfterRead();
}

// Radii from a stream are clamped into kMinRadius..kMaxRadius. The guide path, score text and
// cached images are cleared because they were built for the state before the read.
void Paddle::AfterRead()
{
    mRadius = std::clamp(mRadius, kMinRadius, kMaxRadius);
    mBaseRadius = std::clamp(mBaseRadius, kMinRadius, kMaxRadius);
    mGuidePath.clear();
    mGuideFade = 0;
    mGuideFirstLeg = 0;
    mScoreText.Release();
    mScoreTextAge = 0;
    DropCachedImages();
    RebuildShape();
}

void Paddle::SyncLegacy(DataSync& sync)
{
    mSyncFactors = true;
    mSyncBounds = true;
    // The old radius is kept so that images and shape are rebuilt only when the read radius
    // differs.
    int oldRadius = mRadius;
    Poly::Sync(sync);
    SyncU16(sync, mRadius);
    int mark = 0;
    SyncU8(sync, mark);
    if (sync.IsReading())
    {
        mRadius = std::clamp(mRadius, kMinRadius, kMaxRadius);
        // Legacy streams hold one radius, which sets both the current and the base radius.
        mBaseRadius = mRadius;
        // A mark of 1 shifts the paddle up by 6 units; every other mark leaves it in place.
        if (mark == 1)
        {
            Vec2 offset(0.0f, -6.0f);
            MoveBy(&offset);
        }
        if (mRadius != oldRadius)
        {
            DropCachedImages();
            RebuildShape();
        }
    }
    int version = sync.GetVersion();
    if (version < kLegacyExtrasSince)
        return;
    // Legacy streams carry up to three optional floats. Each is read into a throwaway only so the
    // stream position stays in step.
    bool present[3] = {false, false, false};
    for (bool& bit : present)
        sync.SyncBool(bit);
    sync.AlignToByte();
    for (bool bit : present)
    {
        float dropped = 0.0f;
        if (bit)
            sync.SyncFloat(dropped);
    }
    // Streams before version 15 have no game object or target angle, so the target is set to the
    // current rotation and no turn starts.
    if (version >= kLegacyGameObjSince)
    {
        mGameObj->Sync(sync);
        if (version >= kLegacyTargetSince)
            SyncFiniteFloat(sync, mTargetAngle, "paddle target angle");
        else if (sync.IsReading())
            mTargetAngle = GetRotation();
    }
    else if (sync.IsReading())
        mTargetAngle = GetRotation();
    if (sync.IsReading())
        SetUserInt(0);
}

}
