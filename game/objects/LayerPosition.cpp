/*
 * Stores, restores and streams one object's base position and rotation for a layer entry. When the
 * object has a mover, positions go through the mover's anchor. The path is then re-evaluated from
 * the new anchor and applied to the object. The two flags decide which parts ApplyTo, ApplyBlend
 * and FillUnset touch.
 */
#include "objects/LayerPosition.h"
#include "Mover.h"
#include "PhysObj.h"
#include "PhysSync.h"
#include "streams/DataSync.h"

namespace Lark
{

namespace
{

constexpr float kPi = 3.1415927f;

}

void GetBasePosition(const PhysObj* obj, float& x, float& y)
{
    Vec2 p = obj->GetMover() != nullptr ? obj->GetMover()->GetOrigin() : obj->GetPosition();
    x = p.x;
    y = p.y;
}

void SetBasePosition(PhysObj* obj, float x, float y)
{
    Vec2 p(x, y);
    if (Mover* mover = obj->GetMover())
    {
        mover->SetOrigin(p);
        // The path is evaluated before ApplyMover, so the object is placed from the moved anchor
        // and not from the old path.
        mover->EvaluatePath();
        obj->ApplyMover();
        return;
    }
    obj->SetPosition(&p);
}

void LayerPosition::Capture(const PhysObj* obj)
{
    GetBasePosition(obj, mX, mY);
    mAngle = obj->GetRotation();
}

void LayerPosition::ApplyTo(PhysObj* obj) const
{
    if (mHasPosition)
        SetBasePosition(obj, mX, mY);
    if (mHasRotation)
        obj->SetRotation(mAngle);
}

void LayerPosition::ApplyBlend(PhysObj* obj, const LayerPosition& start, float x) const
{
    if (mHasPosition)
        SetBasePosition(obj, mX * x + start.mX * (1.0f - x), mY * x + start.mY * (1.0f - x));
    if (!mHasRotation)
        return;
    float to = mAngle;
    float from = start.mAngle;
    // This brings the two angles within pi of each other by adding one 2 pi step, so the blend
    // turns the short way. For example, with to 3.0 and from -3.0 the gap is 6.0, so from becomes
    // about 3.283, and x = 0.5 gives about 3.14 rather than 0.
    if (to - from > kPi)
        from += 2.0f * kPi;
    else if (from - to > kPi)
        to += 2.0f * kPi;
    obj->SetRotation(to * x + from * (1.0f - x));
}

void LayerPosition::FillUnset(const PhysObj* obj)
{
    if (!mHasPosition)
        GetBasePosition(obj, mX, mY);
    if (!mHasRotation)
        mAngle = obj->GetRotation();
}

void LayerPosition::Sync(DataSync& sync)
{
    sync.SyncBool(mHasPosition);
    sync.SyncBool(mHasRotation);
    // The flag bits are padded so the floats that follow start on a byte boundary.
    sync.AlignToByte();
    if (mHasPosition)
    {
        SyncFiniteFloat(sync, mX, "layer position x");
        SyncFiniteFloat(sync, mY, "layer position y");
    }
    if (mHasRotation)
        SyncFiniteFloat(sync, mAngle, "layer angle");
}

void LayerPosition::SyncLegacy(DataSync& sync)
{
    // A third flag is set whenever the angle is zero. A stream that sets it carries no angle even
    // with the rotation flag set, and the angle reads as 0.
    bool angleIsZero = mAngle == 0.0f;
    sync.SyncBool(mHasPosition);
    sync.SyncBool(mHasRotation);
    sync.SyncBool(angleIsZero);
    sync.AlignToByte();
    // The angle is cleared so that a read that skips it never keeps the previous value.
    if (sync.IsReading())
        mAngle = 0.0f;
    if (mHasPosition)
    {
        SyncFiniteFloat(sync, mX, "layer position x");
        SyncFiniteFloat(sync, mY, "layer position y");
    }
    if (angleIsZero)
        mAngle = 0.0f;
    else if (mHasRotation)
        SyncFiniteFloat(sync, mAngle, "layer angle");
}

}
