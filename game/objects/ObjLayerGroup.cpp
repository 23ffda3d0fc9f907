/*
 * Keeps one object's captured positions, one entry per layer, plus the index of the current entry.
 * Edits set mChanged, and RecomputeFlags later compares every entry with the first to decide
 * whether the layers differ in place or in angle; all entries then carry the same two flags.
 * GoToPosition either applies the new entry at once or records a start pose and a move length.
 * Update then blends from that start to the entry each update until the timer passes the length,
 * and applies the entry exactly. Sync reads or writes presence bits, then the optional index and
 * move state, then the list; reading ends in AfterRead.
 */
#include "objects/ObjLayerGroup.h"
#include "PhysObj.h"
#include "PhysSync.h"
#include "core/OakException.h"
#include "objects/GroupObj.h"
#include "streams/DataSync.h"
#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

namespace
{

// Lists longer than this carry a tag before their entries, both when writing and when reading.
constexpr int kUntaggedMax = 50;
constexpr const char* kVectorTag = "TCEV";

}

ObjLayerGroup::ObjLayerGroup(PhysObj* obj) : mObject(obj)
{
    // The list starts with one entry, so mCurrent 0 always names a real entry here; with a null
    // object that entry stays default-built.
    mPositions.resize(1);
    if (mObject != nullptr)
        mPositions[0].Capture(mObject);
}

ObjLayerGroup::~ObjLayerGroup() = default;

bool ObjLayerGroup::IsGroup() const
{
    // Group objects also have key frames, which ApplyCurrent, GoToPosition and Update drive only
    // when this holds.
    return mObject != nullptr && mObject->GetClassType() == GroupObj::kClassType;
}

void ObjLayerGroup::SetObject(PhysObj* obj)
{
    mObject = obj;
    // The new object takes the current entry at once, recomputing flags first if entries were
    // edited.
    ApplyCurrent();
}

void ObjLayerGroup::StoreCurrentPosition()
{
    if (mObject == nullptr || mPositions.empty())
        return;
    // mChanged makes the next ApplyCurrent, Update or write recompute the shared flags before
    // entries are used.
    mChanged = true;
    mPositions[mCurrent].Capture(mObject);
}

void ObjLayerGroup::SetPositionCount(int n)
{
    // Each added entry copies the object's present pose, so adding layers leaves the object where
    // it stands; going from 1 to 3 entries captures the same pose twice.
    while (GetPositionCount() < n)
    {
        mPositions.emplace_back();
        if (mObject != nullptr)
            mPositions.back().Capture(mObject);
    }
    RecomputeFlags();
}

void ObjLayerGroup::ResizePositions(int n)
{
    if (n >= GetPositionCount())
    {
        SetPositionCount(n);
        return;
    }
    // A negative n empties the list.
    mPositions.resize(n < 0 ? 0 : static_cast<size_t>(n));
    // The caller selects the entry it wants; until then current stays inside.
    ClampCurrent();
    RecomputeFlags();
}

void ObjLayerGroup::ReorderPositions(const std::vector<int>& indices)
{
    // Every index is checked before anything changes, so one bad index leaves the list as it was.
    // Duplicates pass: {1, 1} yields two copies of entry 1 and drops the rest.
    for (int index : indices)
        if (index < 1 || index > GetPositionCount())
            return;
    std::vector<LayerPosition> reordered;
    reordered.reserve(indices.size());
    for (int index : indices)
        reordered.push_back(mPositions[index - 1]);
    mPositions.swap(reordered);
    mChanged = true;
    ClampCurrent();
}

void ObjLayerGroup::SelectPosition(int n)
{
    // Values below 1 map to entry 0, others are taken as 0-based and capped; with 3 entries, 5
    // gives 2 and -1 gives 0. ClampCurrent then covers an empty list, where the cap is -1.
    mCurrent = n < 1 ? 0 : std::min(n, GetPositionCount() - 1);
    ClampCurrent();
}

void ObjLayerGroup::ClampCurrent()
{
    // An empty list keeps 0; nothing reads an entry then.
    int last = GetPositionCount() - 1;
    // The order matters on an empty list: last is -1, so this first sets -1 and the next check
    // lifts it to 0.
    if (mCurrent > last)
        mCurrent = last;
    if (mCurrent < 0)
        mCurrent = 0;
}

void ObjLayerGroup::GoToPosition(int n, int updates)
{
    // Asking for the current entry does nothing, not even a re-apply.
    if (n < 0 || n == mCurrent || n >= GetPositionCount())
        return;
    mCurrent = n;
    if (mObject == nullptr)
        return;
    if (mObject->GetShapeKind() == kShapeBall || updates < 1)
    {
        ApplyCurrent();
        return;
    }
    // The start is marked as having both position and rotation, whatever flags the entries carry.
    mStart.Capture(mObject);
    mStart.mHasPosition = true;
    mStart.mHasRotation = true;
    mMoveTime = updates;
    // The timer starts at 1, so with 20 updates Update blends at 1/20 first and 20/20 last; at
    // timer 21 it applies the entry exactly and ends the move.
    mTimer.Assign(1.0f);
    if (IsGroup())
        static_cast<GroupObj*>(mObject)->StoreTargetKeyFrame();
}

void ObjLayerGroup::ApplyCurrent()
{
    if (mChanged)
        RecomputeFlags();
    if (mObject == nullptr || mPositions.empty())
        return;
    // Key frame 0 matches the end of a move, where Update passes 1 - x with x reaching 1.
    if (IsGroup())
        static_cast<GroupObj*>(mObject)->ApplyKeyFrame(0.0f);
    mPositions[mCurrent].ApplyTo(mObject);
}

void ObjLayerGroup::FinishTransition()
{
    // Without a running move the object is not re-applied.
    if (mMoveTime <= 0)
        return;
    ApplyCurrent();
    mMoveTime = 0;
}

void ObjLayerGroup::RecomputeFlags()
{
    mChanged = false;
    bool moves = false;
    bool turns = false;
    // With fewer than two entries both flags stay false, as nothing can differ.
    if (mPositions.size() >= 2)
    {
        const LayerPosition& first = mPositions[0];
        for (const LayerPosition& p : mPositions)
        {
            moves = moves || p.mX != first.mX || p.mY != first.mY;
            turns = turns || p.mAngle != first.mAngle;
        }
    }
    for (LayerPosition& p : mPositions)
    {
        p.mHasPosition = moves;
        p.mHasRotation = turns;
    }
}

void ObjLayerGroup::GetCurrentPosition(float& x, float& y) const
{
    x = 0.0f;
    y = 0.0f;
    if (mPositions.empty())
        return;
    x = mPositions[mCurrent].mX;
    y = mPositions[mCurrent].mY;
}

float ObjLayerGroup::GetCurrentAngle() const
{
    return mPositions.empty() ? 0.0f : mPositions[mCurrent].mAngle;
}

void ObjLayerGroup::SetEntryPosition(float x, float y)
{
    if (mPositions.empty())
        return;
    mPositions[mCurrent].mX = x;
    mPositions[mCurrent].mY = y;
    mChanged = true;
}

void ObjLayerGroup::SetEntryAngle(float angle)
{
    if (mPositions.empty())
        return;
    mPositions[mCurrent].mAngle = angle;
    mChanged = true;
}

// Shifting every entry by the same amount keeps their differences, so the flags stay valid and
// mChanged is not set.
void ObjLayerGroup::OffsetAll(float dx, float dy)
{
    for (LayerPosition& p : mPositions)
    {
        p.mX += dx;
        p.mY += dy;
    }
}

void ObjLayerGroup::Update()
{
    if (mObject == nullptr || mMoveTime <= 0)
        return;
    // An empty list has no entry to reach, so the move just ends.
    if (mPositions.empty())
    {
        mMoveTime = 0;
        return;
    }
    float moveTime = static_cast<float>(mMoveTime);
    if (mTimer.Get() > moveTime)
    {
        ApplyCurrent();
        mMoveTime = 0;
        return;
    }
    if (mChanged)
        RecomputeFlags();
    // x grows from 1/moveTime to 1 over the move.
    float x = mTimer.Get() / moveTime;
    if (IsGroup())
        static_cast<GroupObj*>(mObject)->ApplyKeyFrame(1.0f - x);
    mPositions[mCurrent].ApplyBlend(mObject, mStart, x);
    mTimer.Advance();
}

bool ObjLayerGroup::SyncProp(const LarkString& name, LarkString& text, bool toText)
{
    std::string key = name.ToStdString();
    if (key == "Dim_X" || key == "Dim_Y" || key == "Dim_Rotation")
    {
        // The object has taken the new value already; its own handler runs too.
        if (!toText)
            StoreCurrentPosition();
        // false lets the object's own handler treat the same property as well.
        return false;
    }
    if (key == "LayerObj_Num")
    {
        int count = GetPositionCount();
        PropSync::SyncInt(&count, text, toText);
        // Only a smaller non-negative count is taken; a larger or negative one is ignored, though
        // the property still counts as handled.
        if (!toText && count >= 0 && count < GetPositionCount())
        {
            mPositions.resize(static_cast<size_t>(count));
            ClampCurrent();
            RecomputeFlags();
        }
        return true;
    }
    if (key == "LayerObj_Cycle")
    {
        PropSync::SyncBool(&mCycle, text, toText);
        return true;
    }
    return false;
}

void ObjLayerGroup::Sync(DataSync& sync)
{
    // Versions up to 99 use the older layout, with two extra discarded fields and narrower timers.
    if (sync.GetVersion() <= 99)
    {
        SyncLegacy(sync);
        return;
    }
    if (sync.IsWriting() && mChanged)
        RecomputeFlags();
    if (sync.IsReading())
    {
        // Reading resets these so the presence bits decide; fields that are absent stay 0.
        mCurrent = 0;
        mMoveTime = 0;
    }
    bool hasCurrent = mCurrent != 0;
    bool moving = mMoveTime > 0;
    sync.SyncBool(hasCurrent);
    sync.SyncBool(moving);
    sync.SyncBool(mCycle);
    sync.AlignToByte();
    if (hasCurrent)
    {
        // The index is stored as a single byte.
        uint8_t current = static_cast<uint8_t>(mCurrent);
        sync.SyncByte(current);
        mCurrent = current;
    }
    if (moving)
    {
        mStart.Sync(sync);
        float timer = mTimer.Get();
        SyncFiniteFloat(sync, timer, "layer transition timer");
        mTimer.Assign(timer);
        uint16_t moveTime = static_cast<uint16_t>(mMoveTime);
        sync.SyncShort(moveTime);
        mMoveTime = moveTime;
    }
    SyncPositionList(sync, false);
    // Version 100 recomputes the flags after reading; later versions keep the stored flags and
    // clear mChanged.
    if (sync.IsReading())
        AfterRead(sync.GetVersion() == 100);
}

void ObjLayerGroup::SyncLegacy(DataSync& sync)
{
    if (sync.IsReading())
    {
        mCurrent = 0;
        mMoveTime = 0;
    }
    bool hasCurrent = mCurrent != 0;
    bool moving = mMoveTime > 0;
    bool oldAngle = false;
    bool oldOffset = false;
    sync.SyncBool(hasCurrent);
    sync.SyncBool(moving);
    sync.SyncBool(mCycle);
    sync.SyncBool(oldAngle);
    sync.SyncBool(oldOffset);
    sync.AlignToByte();
    if (hasCurrent)
    {
        uint8_t current = static_cast<uint8_t>(mCurrent);
        sync.SyncByte(current);
        mCurrent = current;
    }
    if (moving)
    {
        mStart.SyncLegacy(sync);
        // Up to version 20 the timer and length are bytes; versions 21 and 22 store the timer as a
        // 16-bit integer and 23 on as a float, with a 16-bit length from 21.
        int version = sync.GetVersion();
        if (version > 20)
        {
            if (version < 23)
            {
                uint16_t timer = static_cast<uint16_t>(mTimer.Get());
                sync.SyncShort(timer);
                mTimer.Assign(timer);
            }
            else
            {
                float timer = mTimer.Get();
                SyncFiniteFloat(sync, timer, "layer transition timer");
                mTimer.Assign(timer);
            }
            uint16_t moveTime = static_cast<uint16_t>(mMoveTime);
            sync.SyncShort(moveTime);
            mMoveTime = moveTime;
        }
        else
        {
            uint8_t timer = static_cast<uint8_t>(mTimer.Get());
            uint8_t moveTime = static_cast<uint8_t>(mMoveTime);
            sync.SyncByte(timer);
            sync.SyncByte(moveTime);
            mTimer.Assign(timer);
            mMoveTime = moveTime;
        }
    }
    // Old angle and offset values are read and discarded.
    float dropped = 0.0f;
    if (oldAngle)
        sync.SyncFloat(dropped);
    if (oldOffset)
    {
        sync.SyncFloat(dropped);
        sync.SyncFloat(dropped);
    }
    SyncPositionList(sync, true);
    if (sync.IsReading())
        AfterRead(true);
}

void ObjLayerGroup::SyncPositionList(DataSync& sync, bool legacy)
{
    int32_t count = GetPositionCount();
    sync.SyncLong(count);
    if (sync.IsReading())
    {
        // A negative count is rejected before assign, whose size conversion would otherwise make
        // it enormous.
        if (count < 0)
            ThrowOakException("ObjLayerGroup: invalid position count %d", count);
        if (count > kUntaggedMax && !sync.SyncTag(kVectorTag))
            ThrowOakException("DataSync: Invalid stl vector");
        // Each position takes at least one byte of flags.
        if (count > sync.GetReader()->GetBytesLeft())
            ThrowOakException("DataReader: attempt to read past end.");
        // The list is replaced by default entries, which the loop below then fills one by one.
        mPositions.assign(static_cast<size_t>(count), LayerPosition());
    }
    else if (count > kUntaggedMax)
        sync.SyncTag(kVectorTag);
    for (LayerPosition& p : mPositions)
    {
        if (legacy)
            p.SyncLegacy(sync);
        else
            p.Sync(sync);
    }
}

void ObjLayerGroup::AfterRead(bool recompute)
{
    // A stored index may lie past the stored list, so it is clamped first.
    ClampCurrent();
    if (mPositions.empty())
        mMoveTime = 0;
    if (mObject != nullptr)
        for (LayerPosition& p : mPositions)
            p.FillUnset(mObject);
    if (recompute)
        RecomputeFlags();
    else
        mChanged = false;
}

}
