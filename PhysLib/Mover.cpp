/*
 * Computes a mover's place and turn from its time in the cycle. EvaluatePath turns time, period
 * and phase into a fraction of a cycle u and an angle a = 2πu. It then sets the position, and for
 * the turning kinds the rotation, from the origin and radii. Advance steps the time and
 * re-evaluates, and MoveTo, the property code and the stream code re-evaluate after changing
 * settings, so the position follows the latest settings. Sync writes optional values only when
 * they are non-zero, behind presence flags.
 */
#include "Mover.h"
#include "PhysDraw.h"
#include "PhysObj.h"
#include "PhysSync.h"
#include "core/OakException.h"
#include "math/Interpolation.h"
#include "streams/DataSync.h"

#include <cmath>

namespace Lark
{

namespace
{

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

Vec2 Lerp(const Vec2& a, const Vec2& b, float t)
{
    return Vec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

}

Mover::Mover() = default;
Mover::~Mover() = default;

void Mover::SetRotOffsets(float first, float second)
{
    mRotOffset = first;
    mRotOffset2 = second;
}

void Mover::EvaluatePath()
{
    mHasRotation = false;
    int k = mType;
    float t = mTime;
    // A negative kind runs its path backwards by mirroring the time within the period.
    if (k < 0)
    {
        k = -k;
        t = static_cast<float>(mPeriod) - t;
    }
    // Example: period 300, time 75 and phase 0 give u 0.25 and a = π/2, so kind 1 sits at origin.x
    // + r.
    float u = t / static_cast<float>(mPeriod) + mPhase;
    float a = (u + u) * kPi;
    float r = mRadius;
    float r2 = mRadius2 != 0.0f ? mRadius2 : mRadius;
    mPosition = mOrigin;
    // sin(a - π/2) + 1 equals 1 - cos a, which runs from 0 at the cycle start to 2 at its middle
    // and back. Kind 5 uses the result as an arc angle and kind 10 as the rotation.
    float swing = InterpolateFloatF(std::sin(a - kHalfPi) + 1.0f, mRotOffset, mRotOffset2, 2.0f);
    switch (k)
    {
    case 1:
        mPosition.x = mOrigin.x + r * std::sin(a);
        break;
    case 2:
        mPosition.y = mOrigin.y + r * std::sin(a);
        break;
    case 3:
        mPosition = Vec2(mOrigin.x + r * std::sin(a), mOrigin.y + r2 * std::cos(a));
        break;
    case 4:
        mPosition = Rectangle(u, r, r2);
        break;
    case 5:
        mPosition = Vec2(mOrigin.x + r * std::cos(swing), mOrigin.y - r2 * std::sin(swing));
        break;
    case 8:
        mHasRotation = true;
        mRotation = u * kTwoPi + mRotOffset;
        break;
    case 9:
        mHasRotation = true;
        if (mRadius2 == 0.0f)
        {
            mPosition = Vec2(mOrigin.x + r * std::sin(a), mOrigin.y + r * std::cos(a));
            mRotation = u * kTwoPi + mRotOffset;
        }
        else
        {
            mPosition = Vec2(mOrigin.x + r * std::sin(a), mOrigin.y + mRadius2 * std::cos(a));
            // For a true ellipse the turn follows the path: atan2 gives the tangent angle of the
            // derivative (r cos a, -r2 sin a), and that angle is subtracted from the offset.
            mRotation = mRotOffset - std::atan2(-(mRadius2 * std::sin(a)), r * std::cos(a));
        }
        break;
    case 10:
        mHasRotation = true;
        mRotation = swing;
        break;
    // Kinds 6 and 7, and any other unlisted value, leave the mover at its origin; mRotation keeps
    // its last value, but HasRotation reports false.
    default:
        break;
    }
    // Finite settings from a stream may still be large enough for the path
    // to overflow; such a mover stays at its origin, unturned, rather than
    // at a place no stream can hold.
    if (!std::isfinite(mPosition.x) || !std::isfinite(mPosition.y))
        mPosition = mOrigin;
    if (!std::isfinite(mRotation))
        mRotation = 0.0f;
}

// Walks the corners in the order lt, rt, rb, lb, one quarter of the cycle per side, using the
// fractional part of u. For example, f 0.3 lies 20% of the way from rt to rb, and a negative u
// such as -0.25 wraps to f 0.75.
Vec2 Mover::Rectangle(float u, float r, float r2) const
{
    float f;
    if (u >= 0.0f)
        f = u - std::trunc(u);
    else
        f = 1.0f - (-u - std::trunc(-u));
    Vec2 lt(mOrigin.x - r, mOrigin.y - r2);
    Vec2 rt(mOrigin.x + r, mOrigin.y - r2);
    Vec2 rb(mOrigin.x + r, mOrigin.y + r2);
    Vec2 lb(mOrigin.x - r, mOrigin.y + r2);
    if (f < 0.25f)
        return Lerp(lt, rt, 4.0f * f);
    if (f < 0.5f)
        return Lerp(rt, rb, 4.0f * (f - 0.25f));
    if (f < 0.75f)
        return Lerp(rb, lb, 4.0f * (f - 0.5f));
    return Lerp(lb, lt, 4.0f * (f - 0.75f));
}

void Mover::Advance()
{
    if (mPaused)
        return;
    mTime += gTimeStep;
    // Time wraps straight to 0 and any overshoot is dropped: with period 300 and step 1, time
    // 299.5 becomes 300.5 and then restarts at 0.
    if (mTime >= static_cast<float>(mPeriod))
        mTime = 0.0f;
    EvaluatePath();
}

void Mover::MoveTo(const Vec2& position)
{
    // Moving the origin by the gap between the target and the current point keeps the phase, so
    // the re-evaluated point lands on position.
    mOrigin = mOrigin + (position - mPosition);
    EvaluatePath();
}

void Mover::Sync(DataSync& sync)
{
    // Optional values start at zero on reading, so a cleared presence flag leaves them zero; on
    // writing, the flags are taken from the values.
    if (sync.IsReading())
        mRadius2 = mPhase = mRotation = mRotOffset = mRotOffset2 = 0.0f;
    bool hasRadius2 = mRadius2 != 0.0f;
    bool hasPhase = mPhase != 0.0f;
    bool hasRotation = mRotation != 0.0f;
    bool hasRotOffset = mRotOffset != 0.0f;
    bool hasRotOffset2 = mRotOffset2 != 0.0f;
    sync.SyncBool(mPaused);
    sync.SyncBool(hasRadius2);
    sync.SyncBool(hasPhase);
    sync.SyncBool(hasRotation);
    sync.SyncBool(hasRotOffset);
    sync.SyncBool(hasRotOffset2);
    sync.AlignToByte();
    int8_t type = static_cast<int8_t>(mType);
    sync.SyncByte(type);
    mType = type;
    // Streams of library version 1 or lower hold the time as a whole number, so any fraction is
    // dropped on writing.
    if (gPhysLibVersion <= 1)
    {
        int time = static_cast<int>(mTime);
        sync.SyncLong(time);
        mTime = static_cast<float>(time);
    }
    else
        SyncBoundedFloat(sync, mTime, kMaxSyncedUpdates, "mover time");
    uint16_t period = static_cast<uint16_t>(mPeriod);
    sync.SyncShort(period);
    // A period of 0 would divide the cycle by zero.
    if (sync.IsReading() && period == 0)
        ThrowOakException("PhysLib: mover period 0 is not allowed");
    mPeriod = period;
    SyncFiniteFloat(sync, mOrigin.x, "mover origin");
    SyncFiniteFloat(sync, mOrigin.y, "mover origin");
    SyncFiniteFloat(sync, mRadius, "mover radius");
    if (hasRadius2)
        SyncFiniteFloat(sync, mRadius2, "mover radius 2");
    if (hasPhase)
        SyncFiniteFloat(sync, mPhase, "mover phase");
    if (hasRotation)
        SyncFiniteFloat(sync, mRotation, "mover rotation");
    if (hasRotOffset)
        SyncFiniteFloat(sync, mRotOffset, "mover rotation offset");
    if (hasRotOffset2)
        SyncFiniteFloat(sync, mRotOffset2, "mover rotation offset 2");
    // Reading leaves the position and rotation matching the stream's settings.
    if (sync.IsReading())
        EvaluatePath();
}

bool Mover::SyncProp(const LarkString& name, LarkString& text, bool toText)
{
    return SyncProperty(name, text, toText);
}

// Edits one setting by name. Mover_Time edits mPeriod, the steps per cycle, not the current time.
// Unknown names return false, and any value read from text re-evaluates the path.
bool Mover::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    std::string name = key.ToStdString();
    // Type and period are limited to what the stream holds (one signed byte,
    // two unsigned bytes).
    if (name == "Mover_Type")
        PropSync::SyncIntRange(&mType, text, toText, -128, 127);
    else if (name == "Mover_Time")
        PropSync::SyncIntRange(&mPeriod, text, toText, 1, 65535);
    else if (name == "Mover_Radius")
        PropSync::SyncFloatRange(&mRadius, text, toText, -kMaxEditedCoordinate, kMaxEditedCoordinate);
    else if (name == "Mover_Radius2")
        PropSync::SyncFloatRange(&mRadius2, text, toText, -kMaxEditedCoordinate, kMaxEditedCoordinate);
    else if (name == "Mover_Phase")
        PropSync::SyncFloat(&mPhase, text, toText);
    else if (name == "Mover_RotOffset")
        PropSync::SyncAngle(&mRotOffset, text, toText);
    else if (name == "Mover_RotOffset2")
        PropSync::SyncAngle(&mRotOffset2, text, toText);
    else
        return false;
    if (!toText)
        EvaluatePath();
    return true;
}

void Mover::DrawPath(Graphics* g)
{
    const float kept = mTime;
    mTime = 0.0f;
    EvaluatePath();
    Vec2 from = mPosition;
    for (int i = 1; i <= 12; ++i)
    {
        // Integer division spaces the points. Period 300 gives times 25, 50 and so on up to 300,
        // and at 300 u repeats the start point and closes the loop. A period not divisible by 12
        // gives uneven steps.
        mTime = float(mPeriod * i / 12);
        EvaluatePath();
        PhysDrawLine(g, from.x, from.y, mPosition.x, mPosition.y);
        from = mPosition;
    }
    // Restoring the time and re-evaluating puts the position back where it was before drawing.
    mTime = kept;
    EvaluatePath();
}

}
