/*
 * Holds the state and default behaviour shared by every collidable shape: globals for step length,
 * gravity and stream versions, a factory from shape kind to object, stream and property syncing,
 * and mover handling. When a mover is attached it drives the object's position. Update advances
 * it, and ApplyMover copies its point, and for turning kinds its rotation, onto the object through
 * the virtual SetPosition and SetRotation. Editing the position by property instead shifts the
 * mover's path through AnchorMover, so the two stay in step. BeginStep and EndStep bracket a step
 * to record how far the object moved and turned.
 */
#include "PhysObj.h"
#include "Ball.h"
#include "Line.h"
#include "Mover.h"
#include "Peg.h"
#include "PhysObjData.h"
#include "PhysSync.h"
#include "Poly.h"
#include "math/Interpolation.h"
#include "streams/DataSync.h"

#include <cmath>

namespace Lark
{

float gTimeStep = 1.0f;
float gGravity = 0.08f;
int gPhysLibVersion = 3;
int gPhysObjVersion = 3;
PhysObjFactoryFn gPhysObjFactory = CreatePhysLibObject;
PhysObjDataFactoryFn gPhysObjDataFactory = nullptr;

namespace
{

constexpr float kPi = 3.1415927f;

}

// Returns a new object for the four library shape kinds, and null for any other value.
PhysObj* CreatePhysLibObject(int classType)
{
    switch (classType)
    {
    case kShapeLine:
        return new Line();
    case kShapeBall:
        return new Ball();
    case kShapePeg:
        return new Peg();
    case kShapePoly:
        return new Poly();
    default:
        return nullptr;
    }
}

// The class type starts equal to the shape kind, and the object version is the global one at
// construction time.
PhysObj::PhysObj(int shapeKind)
    : mShapeKind(shapeKind)
    , mClassType(shapeKind)
    , mObjVersion(gPhysObjVersion)
{
}

PhysObj::~PhysObj() = default;

void PhysObj::Sync(DataSync& sync)
{
    // These fields are skipped when their flags are absent, so on reading they must start at zero.
    if (sync.IsReading())
    {
        mUserInt = 0;
        mEditorInt = 0;
    }
    // Factors and box are in the stream only for objects whose flags ask for them. Nothing in the
    // stream records these flags, so writer and reader must agree on them.
    if (mSyncFactors)
    {
        sync.SyncFloat(mBouncy);
        sync.SyncFloat(mRolly);
    }
    if (mSyncBounds)
    {
        sync.SyncFloat(mMinX);
        sync.SyncFloat(mMaxX);
        sync.SyncFloat(mMinY);
        sync.SyncFloat(mMaxY);
    }
    // On writing, the presence flags come from the values; on reading, the stream overwrites them.
    // All seven bools come before the stream is aligned to a byte.
    bool hasUserInt = mUserInt != 0;
    bool hasData = mData.Get() != nullptr;
    bool hasUserId = !mUserId.empty();
    bool hasMover = mMover.Get() != nullptr;
    bool hasEditorInt = mEditorInt != 0;
    sync.SyncBool(mCollidable);
    sync.SyncBool(mVisible);
    sync.SyncBool(hasUserInt);
    sync.SyncBool(hasData);
    sync.SyncBool(hasUserId);
    sync.SyncBool(hasMover);
    sync.SyncBool(hasEditorInt);
    sync.AlignToByte();
    if (hasUserInt)
        sync.SyncLong(mUserInt);
    if (hasEditorInt)
        sync.SyncLong(mEditorInt);
    // The data flag is always in the stream, but the data itself is synced only when mSyncData is
    // set; in that case an absent flag clears mData.
    if (mSyncData)
    {
        if (hasData)
            SyncPhysObjDataRef(sync, mData);
        else
            mData = nullptr;
    }
    if (hasUserId)
        sync.SyncString(mUserId);
    else
        mUserId.clear();
    // An existing mover stays attached when the stream has none.
    if (hasMover)
        SyncMover(sync, hasMover);
}

void PhysObj::SyncMover(DataSync& sync, bool hasMover)
{
    // Attached directly: reading must not move the object to the path.
    if (hasMover && !mMover)
        mMover = new Mover();
    mMover->Sync(sync);
}

bool PhysObj::SyncProp(const LarkString& name, LarkString& text, bool toText)
{
    return SyncProperty(name, text, toText);
}

bool PhysObj::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    std::string name = key.ToStdString();
    // Any name starting with Mover_, in any letter case, goes to the mover.
    if (name.size() >= 6 && LarkString(name.substr(0, 6).c_str()).CompareNoCaseCString("Mover_") == 0)
        return SyncMoverProperty(key, text, toText);
    if (name == "PhysObj_UserId")
        SyncStreamString(&mUserId, text, toText);
    else if (name == "PhysObj_UserInt")
        PropSync::SyncInt(&mUserInt, text, toText);
    else if (name == "PhysObj_EditorInt")
        PropSync::SyncInt(&mEditorInt, text, toText);
    else if (name == "PhysObj_Bouncy")
        PropSync::SyncFloat(&mBouncy, text, toText);
    else if (name == "PhysObj_Rolly")
        PropSync::SyncFloat(&mRolly, text, toText);
    else if (name == "PhysObj_Visible")
        PropSync::SyncBool(&mVisible, text, toText);
    else if (name == "PhysObj_Collidable")
        PropSync::SyncBool(&mCollidable, text, toText);
    else if (name == "PhysObj_VisColl")
    {
        // Reads as true only when the object is both visible and collidable; writing it sets both.
        bool both = mVisible && mCollidable;
        PropSync::SyncBool(&both, text, toText);
        if (!toText)
            mVisible = mCollidable = both;
    }
    else if (name == "Dim_X" || name == "Dim_Y")
    {
        Vec2 pos = GetPosition();
        float* value = name == "Dim_X" ? &pos.x : &pos.y;
        PropSync::SyncFloatRange(value, text, toText, -kMaxEditedCoordinate, kMaxEditedCoordinate);
        if (!toText)
        {
            // AnchorMover shifts the mover's path to the new position, so the next update does not
            // pull the object back.
            SetPosition(&pos);
            AnchorMover();
        }
    }
    else if (name == "Dim_Rotation")
    {
        float degrees = GetRotation() * 180.0f / kPi;
        PropSync::SyncFloat(&degrees, text, toText);
        // The largest degrees overflow on their way to radians, which no
        // stream would take back.
        const float radians = degrees * kPi / 180.0f;
        if (!toText && std::isfinite(radians))
            SetRotation(radians);
    }
    else
        return false;
    return true;
}

// Edits a copy, so text longer than 0xFFFF bytes leaves the value unchanged rather than exceeding
// what the stream can hold.
void PhysObj::SyncStreamString(std::string* value, LarkString& text, bool toText)
{
    constexpr size_t kMaxStreamString = 0xFFFF;
    std::string copy = *value;
    PropSync::SyncString(&copy, text, toText);
    if (!toText && copy.size() <= kMaxStreamString)
        *value = copy;
}

bool PhysObj::SyncMoverProperty(const LarkString& key, LarkString& text, bool toText)
{
    // Reading Mover_Type as "0" detaches the mover, and the call then returns false. Any other
    // type text attaches a new mover through SetMover, at the object's current position.
    if (!toText && key.ToStdString() == "Mover_Type")
    {
        if (text.ToStdString() == "0")
            mMover = nullptr;
        else if (!mMover)
            SetMover(new Mover());
    }
    if (!mMover)
        return false;
    if (!mMover->SyncProperty(key, text, toText))
        return false;
    // Read values take effect at once, and the object jumps to the mover's new point.
    if (!toText)
        ApplyMover();
    return true;
}

void PhysObj::Update()
{
    if (!mMover)
        return;
    mMover->Advance();
    ApplyMover();
}

// Between the two calls, mStepPosition and mStepRotation hold the starting values. After EndStep
// they hold the change: (10,5) to (13,5) gives (3,0), and the turn is wrapped by WrapAngle.
void PhysObj::BeginStep()
{
    mStepRotation = GetRotation();
    mStepPosition = GetPosition();
}

void PhysObj::EndStep()
{
    mStepPosition = GetPosition() - mStepPosition;
    mStepRotation = WrapAngle(GetRotation() - mStepRotation);
}

void PhysObj::ApplyMover()
{
    if (!mMover)
        return;
    Vec2 pos = mMover->GetPosition();
    SetPosition(&pos);
    if (mMover->HasRotation())
        SetRotation(mMover->GetRotation());
}

void PhysObj::MoveBy(const Vec2* offset)
{
    Vec2 pos = GetPosition() + *offset;
    SetPosition(&pos);
}

bool PhysObj::SweepCircle(const Vec2*, const Vec2*, float, float*, Vec2*, Vec2*)
{
    return false;
}

bool PhysObj::GetTimeOfImpact(PhysObj*, const Vec2* pos, const Vec2* vel, float radius, float* toi, Vec2* point, Vec2* normal)
{
    return SweepCircle(pos, vel, radius, toi, point, normal);
}

// Adds the turning part to the linear velocity: with angular velocity 1 and a point one unit right
// of the rotation centre, the result is v minus (0,1). The first and last arguments are unused.
Vec2 PhysObj::GetVelocityAt(PhysObj*, const Vec2* point, const Vec2*) const
{
    Vec2 v = GetVelocity();
    float w = GetAngularVelocity();
    if (w == 0.0f)
        return v;
    Vec2 c = GetRotationCenter();
    return Vec2(v.x + (point->y - c.y) * w, v.y - (point->x - c.x) * w);
}

// Null detaches the mover. Otherwise the path is centred on the current position, and the object
// moves to the path's point for the mover's time, which may differ from where it stood.
void PhysObj::SetMover(Mover* mover)
{
    mMover = mover;
    if (!mMover)
        return;
    mMover->SetOrigin(GetPosition());
    mMover->EvaluatePath();
    Vec2 pos = mMover->GetPosition();
    SetPosition(&pos);
}

void PhysObj::AnchorMover()
{
    if (mMover)
        mMover->MoveTo(GetPosition());
}

// By default every collision is accepted, and HandleCollision below handles none.
bool PhysObj::AcceptCollision(PhysObj*, const Vec2*, const Vec2*, const Vec2*)
{
    return true;
}

bool PhysObj::HandleCollision(PhysObj*, const Vec2*, const Vec2*)
{
    return false;
}

void PhysObj::SetData(PhysObjData* data)
{
    mData = data;
}

}
