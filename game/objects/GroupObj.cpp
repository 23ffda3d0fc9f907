/*
 * A group object does not collide itself. It carries member objects at stored offsets from its
 * position and moves and turns them when it is moved, turned or driven by its mover. Key frames,
 * one for each position of the layer group, store the members' offsets and a base rotation, and
 * ApplyKeyFrame blends the current frame toward a target. Membership is checked for cycles and
 * nesting depth both when editing and after reading. A member group is placed in one step, and the
 * last-placer map makes sure an object reached through several groups is placed only once.
 */
#include "objects/GroupObj.h"
#include "Mover.h"
#include "PhysSync.h"
#include "core/OakException.h"
#include "graphics/Color.h"
#include "graphics/DrawCoord.h"
#include "graphics/Graphics.h"
#include "objects/GameObj.h"
#include "objects/ObjLayerGroup.h"
#include "streams/DataSync.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Lark
{

// When this is off, SetPosition moves the group alone and takes new offsets. ApplyMover then falls
// back to the plain PhysObj behaviour, and member groups are placed like plain objects.
bool gGroupMembersFollow = true;
bool gShowGroupMarkers = false;

// The fewest bits each record takes in a stream, so that a damaged count is
// refused before anything is allocated.
template<>
struct SyncElementMinBits<GroupObj::Offset> { static constexpr int64_t value = 96; };
template<>
struct SyncElementMinBits<GroupObj::Member> { static constexpr int64_t value = 128; };
template<>
struct SyncElementMinBits<GroupObj::KeyFrame> { static constexpr int64_t value = 64; };

namespace
{

// Play-field units to the 1024 x 768 design space.
constexpr float kScaleToScreen = 1.28f;
// Bounds are a fixed 10 x 10 box around the position, since a group has no shape of its own.
constexpr float kBoundsHalf = 5.0f;

}

void GroupObj::Offset::Sync(DataSync& sync)
{
    SyncFiniteFloat(sync, mX, "group offset x");
    SyncFiniteFloat(sync, mY, "group offset y");
    SyncFiniteFloat(sync, mRotation, "group offset rotation");
}

void GroupObj::Member::Sync(DataSync& sync)
{
    mOffset.Sync(sync);
    SyncPhysObjRef(sync, mObject);
}

void GroupObj::KeyFrame::Sync(DataSync& sync)
{
    SyncFiniteFloat(sync, mRotation, "key frame rotation");
    sync.SyncVector(mOffsets);
}

// The game data is written by this class's own Sync, so the generic data sync is switched off here
// to avoid writing it twice.
GroupObj::GroupObj() : PhysObj(kShapeGroup), mGameObj(new GameObj(this))
{
    mClassType = kClassType;
    SetData(mGameObj);
    mSyncData = false;
    SetCollidable(false);
    UpdateBounds();
}

GroupObj::~GroupObj() = default;

void GroupObj::UpdateBounds()
{
    mMinX = mPosition.x - kBoundsHalf;
    mMaxX = mPosition.x + kBoundsHalf;
    mMinY = mPosition.y - kBoundsHalf;
    mMaxY = mPosition.y + kBoundsHalf;
}

// For a member with a mover, the offset refers to its path origin, so the member keeps its own
// motion around the place the group gives it.
Vec2 GroupObj::MemberOrigin(const PhysObj* obj)
{
    return obj->GetMover() != nullptr ? obj->GetMover()->GetOrigin() : obj->GetPosition();
}

// A depth-first walk through nested member groups starting at obj. It is true when obj is this
// group or holds it at any depth, which means adding obj would close a cycle. The seen set ends
// the walk on shared or cyclic graphs.
bool GroupObj::IsReachableFrom(const PhysObj* obj) const
{
    std::vector<const PhysObj*> pending{obj};
    std::set<const PhysObj*> seen;
    while (!pending.empty())
    {
        const PhysObj* next = pending.back();
        pending.pop_back();
        if (next == this)
            return true;
        if (next == nullptr || !seen.insert(next).second)
            continue;
        if (const GroupObj* group = dynamic_cast<const GroupObj*>(next))
            for (const Member& m : group->mMembers)
                pending.push_back(m.mObject.Get());
    }
    return false;
}

// This refuses null, a cycle or a duplicate. The new member's offset stays at its default until
// RecomputeOffsets runs. Any addition that FindMemberFault rejects, such as nesting too deep, is
// taken back.
void GroupObj::AddMember(PhysObj* obj)
{
    if (obj == nullptr || IsReachableFrom(obj))
        return;
    for (const Member& m : mMembers)
        if (m.mObject.Get() == obj)
            return;
    Member member;
    member.mObject = obj;
    mMembers.push_back(member);
    // The editor makes no group that its level file could not be read with.
    if (FindMemberFault() != nullptr)
        mMembers.pop_back();
}

// Adding a member can push a group that holds this one past the nesting limit. Each such outer
// group in objects is checked, and the new member, always the last entry, is removed if any of
// them fails.
bool GroupObj::AddMemberWithin(PhysObj* obj, const std::vector<RefPtr<PhysObj>>& objects)
{
    const size_t before = mMembers.size();
    AddMember(obj);
    if (mMembers.size() == before)
        return false;
    for (const RefPtr<PhysObj>& other : objects)
    {
        const GroupObj* outer = dynamic_cast<const GroupObj*>(other.Get());
        if (outer == nullptr || outer == this || !IsReachableFrom(outer))
            continue;
        if (outer->FindMemberFault() != nullptr)
        {
            mMembers.pop_back();
            return false;
        }
    }
    return true;
}

// Key frames are cleared too. RecomputeOffsets rebuilds them from the new layout by way of
// ResizeKeyFrames.
void GroupObj::SetMembers(const std::vector<RefPtr<PhysObj>>& objects)
{
    mMembers.clear();
    mKeyFrames.clear();
    for (const RefPtr<PhysObj>& obj : objects)
        AddMember(obj.Get());
    RecomputeOffsets();
}

// Key frames keep their old offset counts. ApplyKeyFrame skips a frame whose count no longer
// matches the members.
void GroupObj::RemoveMembersIn(const std::vector<RefPtr<PhysObj>>& objects)
{
    auto listed = [&objects](const Member& m) {
        for (const RefPtr<PhysObj>& obj : objects)
            if (obj.Get() == m.mObject.Get())
                return true;
        return false;
    };
    mMembers.erase(std::remove_if(mMembers.begin(), mMembers.end(), listed), mMembers.end());
}

void GroupObj::AppendMembersTo(std::vector<RefPtr<PhysObj>>& list) const
{
    for (const Member& m : mMembers)
        list.push_back(m.mObject);
}

// The current layout becomes the rest layout. Example: a group at (100, 50) with a member origin
// at (120, 40) stores the offset (20, -10). The base rotation is set to the current rotation so
// that the turn difference starts at 0, and the current key frame is then overwritten.
void GroupObj::RecomputeOffsets()
{
    ResizeKeyFrames();
    mBaseRotation = mRotation;
    for (Member& m : mMembers)
    {
        Vec2 origin = MemberOrigin(m.mObject.Get());
        m.mOffset.mX = origin.x - mPosition.x;
        m.mOffset.mY = origin.y - mPosition.y;
        m.mOffset.mRotation = m.mObject->GetRotation();
    }
    StoreCurrentKeyFrame();
}

// Key frames follow the layer group's position count. New frames copy the present offsets, and
// shrinking drops frames from the end.
void GroupObj::ResizeKeyFrames()
{
    ObjLayerGroup* layers = mGameObj->GetLayerGroup();
    if (layers == nullptr)
        return;
    size_t wanted = static_cast<size_t>(layers->GetPositionCount());
    if (mKeyFrames.size() == wanted)
        return;
    size_t old = mKeyFrames.size();
    mKeyFrames.resize(wanted);
    for (size_t i = old; i < wanted; ++i)
        StoreKeyFrame(mKeyFrames[i]);
}

void GroupObj::StoreKeyFrame(KeyFrame& frame) const
{
    frame.mRotation = mBaseRotation;
    frame.mOffsets.resize(mMembers.size());
    for (size_t i = 0; i < mMembers.size(); ++i)
        frame.mOffsets[i] = mMembers[i].mOffset;
}

void GroupObj::StoreCurrentKeyFrame()
{
    ObjLayerGroup* layers = mGameObj->GetLayerGroup();
    if (layers == nullptr)
        return;
    int index = layers->GetCurrent();
    if (index >= 0 && index < static_cast<int>(mKeyFrames.size()))
        StoreKeyFrame(mKeyFrames[index]);
}

void GroupObj::StoreTargetKeyFrame()
{
    StoreKeyFrame(mTarget);
}

// x is the blend from the current key frame toward mTarget. At x of 0 or below, the current frame
// is copied as it stands. Example: x = 0.25 with a current offset X of 20 and a target of 40 gives
// 25. Rotations blend linearly as plain numbers.
void GroupObj::ApplyKeyFrame(float x)
{
    ObjLayerGroup* layers = mGameObj->GetLayerGroup();
    if (layers == nullptr)
        return;
    int index = layers->GetCurrent();
    if (index < 0 || index >= static_cast<int>(mKeyFrames.size()))
        return;
    const KeyFrame& current = mKeyFrames[index];
    if (current.mOffsets.size() != mMembers.size())
        return;
    if (x <= 0.0f)
    {
        mBaseRotation = current.mRotation;
        for (size_t i = 0; i < mMembers.size(); ++i)
            mMembers[i].mOffset = current.mOffsets[i];
        return;
    }
    if (mTarget.mOffsets.size() != mMembers.size())
        return;
    float keep = 1.0f - x;
    mBaseRotation = current.mRotation * keep + mTarget.mRotation * x;
    for (size_t i = 0; i < mMembers.size(); ++i)
    {
        const Offset& a = current.mOffsets[i];
        const Offset& b = mTarget.mOffsets[i];
        Offset& o = mMembers[i].mOffset;
        o.mX = a.mX * keep + b.mX * x;
        o.mY = a.mY * keep + b.mY * x;
        o.mRotation = a.mRotation * keep + b.mRotation * x;
    }
}

// A member with a mover has its path origin moved, then its path is re-evaluated and applied, so
// it lands at its path point around the new origin.
void GroupObj::SetMemberOrigin(Member& member, const Vec2& origin)
{
    PhysObj* obj = member.mObject.Get();
    if (Mover* mover = obj->GetMover())
    {
        mover->SetOrigin(origin);
        mover->EvaluatePath();
        obj->ApplyMover();
        return;
    }
    obj->SetPosition(&origin);
}

// A mover's own rotation takes precedence: the group's rotation is applied only to members whose
// mover does not turn them.
void GroupObj::PlaceMember(Member& member, const Vec2& origin, bool turn, float rotation,
                           const LastPlacers* placers)
{
    PhysObj* obj = member.mObject.Get();
    Mover* mover = obj->GetMover();
    GroupObj* group = gGroupMembersFollow ? dynamic_cast<GroupObj*>(obj) : nullptr;
    if (group == nullptr)
    {
        SetMemberOrigin(member, origin);
        if (turn && (mover == nullptr || !mover->HasRotation()))
            obj->SetRotation(rotation);
        return;
    }
    // A member group takes its place and rotation in one step: setting them
    // one after the other would place its members twice, and so on down a
    // chain of groups, doubling the work at each level.
    Vec2 position = origin;
    // A member group that has a mover is placed at its evaluated path point, and a turning mover
    // replaces the rotation that was passed in.
    if (mover != nullptr)
    {
        mover->SetOrigin(origin);
        mover->EvaluatePath();
        position = mover->GetPosition();
        if (mover->HasRotation())
        {
            turn = true;
            rotation = mover->GetRotation();
        }
    }
    group->MoveTo(position, turn, rotation, placers);
}

void GroupObj::FindLastPlacers(LastPlacers& placers) const
{
    // Placing walks the members in order, each member group's members
    // right after the group itself. Walking that order backwards, the
    // first record met for an object is the one that places it last; an
    // object met again is skipped with everything below it, which was met
    // below its later place already. Each object is visited once.
    for (auto m = mMembers.rbegin(); m != mMembers.rend(); ++m)
    {
        const PhysObj* obj = m->mObject.Get();
        if (!placers.emplace(obj, &*m).second)
            continue;
        if (const GroupObj* inner = dynamic_cast<const GroupObj*>(obj))
            inner->FindLastPlacers(placers);
    }
}

// The last-placer map is built only at the top of a placing call and only when a member is a
// group. Nested calls receive it through placers.
void GroupObj::PlaceMembers(bool turn, const LastPlacers* placers)
{
    // Only member groups can reach an object twice (a member listed twice
    // in this group alone is placed twice, the later record last, at no
    // cost below it).
    LastPlacers own;
    if (placers == nullptr && gGroupMembersFollow)
    {
        auto isGroup = [](const Member& m) { return dynamic_cast<const GroupObj*>(m.mObject.Get()) != nullptr; };
        if (std::any_of(mMembers.begin(), mMembers.end(), isGroup))
        {
            FindLastPlacers(own);
            placers = &own;
        }
    }
    // An object missing from the map, or a call with no map, is placed. Otherwise only the record
    // that places the object last does so.
    auto placesLast = [placers](const Member& m) {
        if (placers == nullptr)
            return true;
        auto last = placers->find(m.mObject.Get());
        return last == placers->end() || last->second == &m;
    };
    if (!turn)
    {
        for (Member& m : mMembers)
            if (placesLast(m))
                PlaceMember(m, Vec2(mPosition.x + m.mOffset.mX, mPosition.y + m.mOffset.mY), false, 0.0f, placers);
        return;
    }
    // Offsets are turned by the difference from the base rotation. Example: delta = π/2 gives c =
    // 0 and s = 1, and the offset (10, 0) becomes (0, -10) from the group's position. Each
    // member's rotation is its stored rotation plus delta.
    float delta = mRotation - mBaseRotation;
    float c = std::cos(delta);
    float s = std::sin(delta);
    for (Member& m : mMembers)
    {
        if (!placesLast(m))
            continue;
        float dx = m.mOffset.mX;
        float dy = m.mOffset.mY;
        PlaceMember(m, Vec2(mPosition.x + c * dx + s * dy, mPosition.y - s * dx + c * dy), true,
                    m.mOffset.mRotation + delta, placers);
    }
}

// A move without turning still rotates the offsets while the group stands turned from its base, so
// its members stay turned with it.
void GroupObj::MoveTo(const Vec2& position, bool turn, float radians, const LastPlacers* placers)
{
    mPosition = position;
    if (turn)
        mRotation = radians;
    PlaceMembers(turn || mRotation != mBaseRotation, placers);
    UpdateBounds();
}

// With following off, the members stay where they are and their offsets are taken again relative
// to the new position.
void GroupObj::SetPosition(const Vec2* position)
{
    if (gGroupMembersFollow)
    {
        MoveTo(*position, false, 0.0f, nullptr);
        return;
    }
    mPosition = *position;
    RecomputeOffsets();
    UpdateBounds();
}

// Bounds do not depend on rotation, so they are not refreshed here.
void GroupObj::SetRotation(float radians)
{
    mRotation = radians;
    PlaceMembers(true, nullptr);
}

void GroupObj::ApplyMover()
{
    Mover* mover = GetMover();
    if (mover == nullptr || !gGroupMembersFollow)
    {
        PhysObj::ApplyMover();
        return;
    }
    MoveTo(mover->GetPosition(), mover->HasRotation(), mover->GetRotation(), nullptr);
}

// The physics step runs first, then the layer group's step and the fade.
void GroupObj::Update()
{
    PhysObj::Update();
    mGameObj->Update();
}

void GroupObj::Draw(Graphics* g)
{
    if (!gShowGroupMarkers)
        return;
    // The marker is a 10 x 10 red square centred on the scaled position, with a black outline one
    // pixel smaller.
    int x = DrawCoord(mPosition.x * kScaleToScreen) - 5;
    int y = DrawCoord(mPosition.y * kScaleToScreen) - 5;
    g->SetColor(Color(255, 0, 0));
    g->FillRect(x, y, 10, 10);
    g->SetColor(Color(0, 0, 0));
    g->DrawRect(x, y, 9, 9);
}

// The lines go to the members' current positions, not to their mover origins.
void GroupObj::DrawMemberLines(Graphics* g) const
{
    int gx = DrawCoord(mPosition.x * kScaleToScreen);
    int gy = DrawCoord(mPosition.y * kScaleToScreen);
    for (const Member& m : mMembers)
    {
        Vec2 p = m.mObject->GetPosition();
        g->DrawLine(gx, gy, DrawCoord(p.x * kScaleToScreen), DrawCoord(p.y * kScaleToScreen));
    }
}

// Both handlers are called on purpose, with no short-circuit, so a key known to both reaches both.
bool GroupObj::SyncProperty(const LarkString& key, LarkString& text, bool toText)
{
    bool handled = PhysObj::SyncProperty(key, text, toText);
    bool handledByData = mGameObj->SyncProperty(key, text, toText);
    return handled || handledByData;
}

const char* GroupObj::FindMemberFault() const
{
    GroupHeights heights;
    int height = 0;
    return CheckGroupBelow(this, 1, heights, height);
}

// A height of 0 marks a group still being walked, so meeting it again means a cycle. A group
// holding only plain objects has height 1, and each level of nested groups adds one. Example: this
// group (level 1) holds G2, which holds G3 with plain members. G3 has height 1 and G2 height 2,
// and 1 + 2 must not exceed kMaxNesting.
const char* GroupObj::CheckGroupBelow(const GroupObj* group, int level, GroupHeights& heights, int& height) const
{
    // A group reached again by another way is not walked again: its height
    // tells how deep the groups go below it. The walk goes no deeper than
    // kMaxNesting.
    heights[group] = 0;
    int own = 1;
    for (const Member& m : group->mMembers)
    {
        const PhysObj* obj = m.mObject.Get();
        if (obj == nullptr)
            return "a member is missing";
        if (obj == this)
            return "the group lists itself among its members";
        const GroupObj* inner = dynamic_cast<const GroupObj*>(obj);
        if (inner == nullptr)
            continue;
        int below = 0;
        auto known = heights.find(inner);
        if (known == heights.end())
        {
            // The depth is checked before going down, so the recursion never goes past
            // kMaxNesting.
            if (level >= kMaxNesting)
                return "groups are nested too deep";
            if (const char* fault = CheckGroupBelow(inner, level + 1, heights, below))
                return fault;
        }
        else if (known->second == 0)
            return "groups hold each other";
        else
            below = known->second;
        // A group already walked along another path is checked again at this path's level, since
        // it may sit deeper here.
        if (level + below > kMaxNesting)
            return "groups are nested too deep";
        own = std::max(own, below + 1);
    }
    heights[group] = own;
    height = own;
    return nullptr;
}

void GroupObj::CheckMembersAfterRead()
{
    const char* fault = FindMemberFault();
    if (fault == nullptr)
        return;
    // Dropped before the error so that no cycle of references is left.
    mMembers.clear();
    ThrowOakException("GroupObj: %s", fault);
}

// On reading, members are checked once the whole list is in. On a read failure the list is cleared
// before the error is passed on.
void GroupObj::SyncMembers(DataSync& sync)
{
    if (!sync.IsReading())
    {
        sync.SyncVector(mMembers);
        return;
    }
    try
    {
        sync.SyncVector(mMembers);
    }
    catch (...)
    {
        // A member read so far may refer back to this group.
        mMembers.clear();
        throw;
    }
    CheckMembersAfterRead();
}

// From version 100 on, the PhysObj part does not write factors or bounds, since a group's bounds
// come from its position. On reading, rotations and key frames are reset first, because a cleared
// flag means the value is absent.
void GroupObj::Sync(DataSync& sync)
{
    if (sync.GetVersion() > 99)
    {
        mSyncFactors = false;
        mSyncBounds = false;
    }
    PhysObj::Sync(sync);
    mGameObj->Sync(sync);
    if (sync.IsReading())
    {
        mRotation = 0.0f;
        mBaseRotation = 0.0f;
        mKeyFrames.clear();
    }
    ObjLayerGroup* layers = mGameObj->GetLayerGroup();
    bool hasRotation = mRotation != 0.0f;
    bool hasBaseRotation = mBaseRotation != 0.0f;
    bool hasKeyFrames = !mKeyFrames.empty();
    // The target frame is written only while the layer group is moving, which is the only time
    // ApplyKeyFrame blends toward it.
    bool hasTarget = layers != nullptr && layers->IsMoving();
    sync.SyncBool(hasRotation);
    sync.SyncBool(hasBaseRotation);
    sync.SyncBool(hasKeyFrames);
    sync.SyncBool(hasTarget);
    sync.AlignToByte();
    if (hasRotation)
        SyncFiniteFloat(sync, mRotation, "group rotation");
    if (hasBaseRotation)
        SyncFiniteFloat(sync, mBaseRotation, "group base rotation");
    SyncFiniteFloat(sync, mPosition.x, "group x");
    SyncFiniteFloat(sync, mPosition.y, "group y");
    SyncMembers(sync);
    if (hasKeyFrames)
        sync.SyncVector(mKeyFrames);
    if (hasTarget)
        mTarget.Sync(sync);
    // Bounds are not written in the stream, so they are built again from the position that was
    // read.
    if (sync.IsReading())
        UpdateBounds();
}

}
