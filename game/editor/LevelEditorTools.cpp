// The level editor's construction tools: border walls, a circle of blocks,
// rotating and spacing the selection, numbered select-groups, GroupObjs,
// the spawn order of blocks and the drawing order of a boss level's orbs.
#include "editor/LevelEditor.h"

#include "Mover.h"
#include "PhysObj.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/GroupObj.h"
#include "objects/ObjLayerGroup.h"
#include "objects/WaterBall.h"

#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Lark
{

namespace
{
constexpr float kPi = 3.1415927f;
// A quarter turn in radians, which stands a border block upright.
constexpr float kQuarterTurn = 1.5707964f;
constexpr int kCircleMoverType = 9; // orbit while turning
// The middle of the 800 x 600 level that the border limits assume. Every circle block starts here
// before its mover places it.
constexpr float kCircleCentreX = 400.0f;
constexpr float kCircleCentreY = 300.0f;

// Border blocks start this far inside the corners, by material: vines are
// thinner than the solid blocks.
int BorderInset(int material)
{
    // Material 4 (Vine) gives 2 and material 5 (ThickVine) gives 4. Every other material gives 6.
    return material == 4 ? 2 : material == 5 ? 4 : 6;
}

// Fixed limits (not the border settings): what the border tool builds in
// an 800 x 600 level.
bool IsBorderBlock(const PhysObj* obj)
{
    // Bounds are truncated to whole numbers. A box 20 wide or less counts as a side wall when it
    // lies left of 29 or starts right of 770. For example, x 780 and w 10 is a right-wall block.
    // Any wider box counts only if it is 20 high or less and reaches y 571.
    const int x = int(obj->mMinX);
    const int y = int(obj->mMinY);
    const int w = int(obj->mMaxX - obj->mMinX);
    const int h = int(obj->mMaxY - obj->mMinY);
    if (w <= 20)
        return x > 770 || x + w <= 29;
    return h <= 20 && y + h >= 571;
}
}

// Each wall's span is split into mCount blocks, and the leftover pixels go one each to the first
// blocks. For example, a span of 100 split into 3 gives blocks of 34, 33 and 33. The undo snapshot
// is taken before anything is added, so one undo removes the whole border.
void LevelEditor::AddBorder()
{
    if (!mLevel)
        return;
    TakeUndoSnapshot();
    ClearSelection(true);
    const int e = BorderInset(mBorderMaterial);
    struct Wall
    {
        int mCount;
        Vec2 mStart;
        float mEnd;     // along the direction
        bool mVertical; // else horizontal
    };
    // The bottom wall reaches e past both side x values. The side walls run down from the top and
    // stop e short of the bottom y, so the walls meet at the corners.
    const Wall walls[] = {
        {mBorderBottomCount, Vec2(float(mBorderLeftX - e), float(mBorderBottomY)), float(mBorderRightX + e), false},
        {mBorderLeftCount, Vec2(float(mBorderLeftX), float(mBorderTopY)), float(mBorderBottomY - e), true},
        {mBorderRightCount, Vec2(float(mBorderRightX), float(mBorderTopY)), float(mBorderBottomY - e), true},
    };
    for (const Wall& wall : walls)
    {
        // A wall with a count of zero or less is left out.
        if (wall.mCount <= 0)
            continue;
        const Vec2 d = wall.mVertical ? Vec2(0.0f, 1.0f) : Vec2(1.0f, 0.0f);
        const int span = int(wall.mEnd - (wall.mVertical ? wall.mStart.y : wall.mStart.x));
        const int length = span / wall.mCount;
        // A span shorter than the count, or a reversed span, gives length 0 and is skipped instead
        // of making empty blocks.
        if (length <= 0)
            continue;
        int remainder = span % wall.mCount;
        Vec2 s = wall.mStart;
        for (int i = 0; i < wall.mCount; ++i)
        {
            const int l = remainder > 0 ? length + 1 : length;
            RefPtr<BlockRect> block(new BlockRect());
            block->SetMaterialType(mBorderMaterial, false, true);
            block->SetRadius(l, true);
            // Side blocks are stood upright so that their length runs down the wall.
            block->SetRotation(wall.mVertical ? kQuarterTurn : 0.0f);
            // The block's position is its centre, half its length past the current start.
            const Vec2 p(s.x + d.x * float(l) * 0.5f, s.y + d.y * float(l) * 0.5f);
            block->SetPosition(&p);
            // This is checked once the block is placed: a side block whose top is at or above y 10
            // is made SetInfiniteUp.
            if (wall.mVertical && block->mMinY <= 10.0f)
                block->SetInfiniteUp(true);
            mLevel->AddObject(block.Get());
            if (remainder > 0)
                --remainder;
            // The next block starts where this one ends, so there are no gaps or overlaps.
            s = Vec2(s.x + d.x * float(l), s.y + d.y * float(l));
        }
    }
}

void LevelEditor::RemoveBorder()
{
    if (!mLevel)
        return;
    TakeUndoSnapshot();
    // This loops over a copy of the list, so queued removals cannot alter what is being walked.
    // Selected blocks are always kept.
    std::vector<RefPtr<PhysObj>> objects = mLevel->GetObjects();
    for (RefPtr<PhysObj>& obj : objects)
        if (obj->GetClassType() == BlockRect::kClassType && !IsSelected(obj.Get()) && IsBorderBlock(obj.Get()))
            mLevel->QueueRemoveObject(obj.Get());
}

// Angles are in degrees and are divided by 360. In the full-ring case (start 0, end 360) there are
// n gaps, so the last block does not land on the first; for example, 5 blocks give a step of 0.2.
// Otherwise the two end angles are both used, with n-1 gaps. For example, start 0, end 90 and 4
// blocks give a phase of 0.25 and a step of 0.25/3.
void LevelEditor::MakeBlockCircle()
{
    const int n = mCircleCount;
    // Fewer than 2 blocks would make n-1 zero in the step division.
    if (n < 2 || !mLevel)
        return;
    TakeUndoSnapshot();
    ClearSelection(true);
    const float start = float(mCircleStartAngle) / 360.0f;
    const float end = float(mCircleEndAngle) / 360.0f;
    float phase = 0.0f;
    float step = 0.0f;
    if (mCircleStartAngle != 0)
    {
        phase = start + 0.25f;
        step = (end + 0.25f - phase) / float(n - 1);
    }
    else if (mCircleEndAngle == 360)
    {
        step = 1.0f / float(n);
    }
    else
    {
        phase = 0.25f;
        step = (end + 0.25f - 0.25f) / float(n - 1);
    }
    for (int i = 0; i < n; ++i)
    {
        RefPtr<BlockRect> block(new BlockRect());
        block->SetRadius(mCircleBlockSize, true);
        const Vec2 centre(kCircleCentreX, kCircleCentreY);
        block->SetPosition(&centre);
        RefPtr<Mover> mover(new Mover());
        mover->SetType(kCircleMoverType);
        mover->SetRadius(float(mCircleRadius));
        mover->SetPhase(phase + float(i) * step);
        block->SetMover(mover.Get());
        // Turned as the path turns it.
        block->ApplyMover();
        // The block keeps the pose the mover gave it, but without the mover it stays still.
        if (!mCircleMoves)
            block->SetMover(nullptr);
        mLevel->AddObject(block.Get());
        // The new blocks become the selection, so the panel and the next tool act on them.
        AddToSelection(block.Get());
    }
    if (mManager != nullptr)
        mManager->SetFocus(this);
}

// Returns the union of the selected objects' boxes. When nothing is selected it returns false and
// leaves the outputs unchanged.
bool LevelEditor::GetBounds(float& minX, float& minY, float& maxX, float& maxY) const
{
    if (mSelection.empty())
        return false;
    minX = minY = 1e30f;
    maxX = maxY = -1e30f;
    for (const RefPtr<PhysObj>& obj : mSelection)
    {
        minX = std::min(minX, obj->mMinX);
        minY = std::min(minY, obj->mMinY);
        maxX = std::max(maxX, obj->mMaxX);
        maxY = std::max(maxY, obj->mMaxY);
    }
    return true;
}

// Each object's position is turned about the centre of the selection's bounds, and the same angle
// is added to its own rotation. For example, at 90 degrees an offset of (10, 0) from the centre
// becomes (0, -10).
void LevelEditor::RotateSelection()
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    if (!GetBounds(minX, minY, maxX, maxY))
        return;
    TakeUndoSnapshot();
    const Vec2 c(minX + (maxX - minX) * 0.5f, minY + (maxY - minY) * 0.5f);
    const float a = mRotationAmount * kPi / 180.0f;
    const float cosA = std::cos(a);
    const float sinA = std::sin(a);
    // This loops over a copy, so any selection change made while objects move cannot disturb the
    // loop.
    std::vector<RefPtr<PhysObj>> selection = mSelection;
    for (RefPtr<PhysObj>& obj : selection)
    {
        const Vec2 p = obj->GetPosition();
        const Vec2 d(p.x - c.x, p.y - c.y);
        const Vec2 turned(c.x + cosA * d.x + sinA * d.y, c.y - sinA * d.x + cosA * d.y);
        obj->SetPosition(&turned);
        obj->SetRotation(obj->GetRotation() + a);
        // The layer group records the turned position as its current one.
        if (ObjLayerGroup* layers = GameObj::GetObjLayerGroup(obj.Get()))
            layers->StoreCurrentPosition();
    }
    RefreshPanel();
    if (mManager != nullptr)
        mManager->SetFocus(this);
}

// The first and last selected objects stay where they are. The ones in between are placed, in
// selection order, at equal steps on the line joining them, truncated to whole numbers. For
// example, with four objects from (0,0) to (30,9), k is 3 and the middle two go to (10,3) and
// (20,6).
void LevelEditor::SpaceEvenly()
{
    // With fewer than three objects there is nothing between the ends to move.
    if (mSelection.size() < 3)
        return;
    TakeUndoSnapshot();
    const Vec2 first = mSelection.front()->GetPosition();
    const Vec2 last = mSelection.back()->GetPosition();
    const int k = int(mSelection.size()) - 1;
    std::vector<RefPtr<PhysObj>> selection = mSelection;
    for (int i = 1; i < k; ++i)
    {
        const float x = first.x + (last.x - first.x) * float(i) / float(k);
        const float y = first.y + (last.y - first.y) * float(i) / float(k);
        PlaceObjectAt(selection[size_t(i)].Get(), Vec2(float(int(x)), float(int(y))));
    }
    RefreshPanel();
}

void LevelEditor::AssignNewEditorInt(const std::vector<RefPtr<PhysObj>>& objects)
{
    if (objects.empty())
        return;
    std::set<int> used;
    if (mLevel)
        for (const RefPtr<PhysObj>& obj : mLevel->GetObjects())
            if (obj->GetEditorInt() != 0)
                used.insert(obj->GetEditorInt());
    // The first number from 1 up that no object uses; negative numbers
    // (typed in the panel) are passed over, not taken as a gap.
    int candidate = 1;
    // The set is sorted, so the first value that is not the candidate marks a gap. For example,
    // {-2, 1, 2, 4} passes over -2, moves through 1 and 2, and stops at 3.
    for (int value : used)
    {
        if (value < candidate)
            continue;
        if (value != candidate)
            break;
        ++candidate;
    }
    for (const RefPtr<PhysObj>& obj : objects)
        obj->SetEditorInt(candidate);
    RefreshPanel();
}

// True only for two or more objects that all share one nonzero number.
bool LevelEditor::ShareEditorInt(const std::vector<RefPtr<PhysObj>>& objects)
{
    if (objects.size() < 2 || objects.front()->GetEditorInt() == 0)
        return false;
    const int number = objects.front()->GetEditorInt();
    return std::all_of(objects.begin(), objects.end(),
                       [number](const RefPtr<PhysObj>& obj) { return obj->GetEditorInt() == number; });
}

void LevelEditor::NewSelectGroup()
{
    AssignNewEditorInt(mSelection);
}

// The number is taken before the selection is cleared. Every object in the level with that number
// is then selected, including the primary.
void LevelEditor::SelectGroupOfPrimary()
{
    if (!mPrimary || mPrimary->GetEditorInt() == 0 || !mLevel)
        return;
    const int number = mPrimary->GetEditorInt();
    ClearSelection(true);
    std::vector<RefPtr<PhysObj>> objects = mLevel->GetObjects();
    for (RefPtr<PhysObj>& obj : objects)
        if (obj->GetEditorInt() == number)
            AddToSelection(obj.Get());
}

// The group sits at the middle of the selection's bounds, truncated to whole numbers. Its members
// are set from mSelection before the selection is cleared.
void LevelEditor::MakeGroupObj()
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    if (!GetBounds(minX, minY, maxX, maxY) || !mLevel)
        return;
    const Vec2 c(float(int(minX + (maxX - minX) * 0.5f)), float(int(minY + (maxY - minY) * 0.5f)));
    RefPtr<GroupObj> group(new GroupObj());
    group->SetPosition(&c);
    group->SetMembers(mSelection);
    ClearSelection(true);
    mLevel->AddObject(group.Get());
    AddToSelection(group.Get());
    RefreshPanel();
}

void LevelEditor::UpdateGroups()
{
    if (!mLevel)
        return;
    for (RefPtr<PhysObj>& obj : mSelection)
    {
        if (obj->GetClassType() != GroupObj::kClassType)
            continue;
        GroupObj* group = static_cast<GroupObj*>(obj.Get());
        std::vector<RefPtr<PhysObj>> members;
        group->AppendMembersTo(members);
        std::vector<RefPtr<PhysObj>> gone;
        for (RefPtr<PhysObj>& member : members)
            if (mLevel->FindObjectNode(member.Get()) >= mLevel->GetObjects().size())
                gone.push_back(member);
        group->RemoveMembersIn(gone);
        group->RecomputeOffsets();
    }
}

void LevelEditor::AddChildrenToGroup()
{
    // Works only when the primary object is a GroupObj.
    if (!mPrimary || mPrimary->GetClassType() != GroupObj::kClassType)
        return;
    GroupObj* group = static_cast<GroupObj*>(mPrimary.Get());
    // Checked against the whole level: a group that holds this one must
    // stay readable too.
    for (RefPtr<PhysObj>& obj : mSelection)
        if (obj.Get() != group)
            group->AddMemberWithin(obj.Get(), mLevel ? mLevel->GetObjects() : mSelection);
    group->RecomputeOffsets();
}

// A counter above 0 means spawn mode is on, and a second call turns it off. Turning it on restarts
// numbering at 1 and sets every spawn-ordered block in the level to 1.
void LevelEditor::ToggleSpawnMode()
{
    if (mSpawnCounter > 0)
    {
        mSpawnCounter = 0;
        return;
    }
    mSpawnCounter = 1;
    if (!mLevel)
        return;
    for (RefPtr<PhysObj>& obj : mLevel->GetObjects())
        if (obj->GetClassType() == BlockRect::kClassType && static_cast<BlockRect*>(obj.Get())->HasSpawnOrder())
            static_cast<BlockRect*>(obj.Get())->SetSpawnOrder(1);
}

// Each call gives the selected spawn-ordered blocks the current number and then advances it: the
// first call gives 1, the next 2. The counter advances even when no selected block took a number.
void LevelEditor::AssignSpawnOrder()
{
    if (mSpawnCounter < 1)
        return;
    for (RefPtr<PhysObj>& obj : mSelection)
        if (obj->GetClassType() == BlockRect::kClassType && static_cast<BlockRect*>(obj.Get())->HasSpawnOrder())
            static_cast<BlockRect*>(obj.Get())->SetSpawnOrder(mSpawnCounter);
    ++mSpawnCounter;
    RefreshPanel();
}

// Works only in a level that has at least one boss orb, and only after the user answers yes. The
// orbs are moved to the end of the object list in sorted order, and the level is marked changed.
void LevelEditor::FixOrbHatOrder()
{
    if (!mLevel)
        return;
    std::vector<RefPtr<PhysObj>> orbs;
    bool boss = false;
    for (RefPtr<PhysObj>& obj : mLevel->GetObjects())
        if (obj->GetClassType() == WaterBall::kClassType)
        {
            orbs.push_back(obj);
            boss = boss || static_cast<WaterBall*>(obj.Get())->IsBoss();
        }
    if (!boss)
        return;
    if (MessageBox("Fix orb hat order?", "Fix Orb Hats?", kYesNoFlags) != kAnswerYes)
        return;
    // Top to bottom, left to right; orbs at one place keep their list order,
    // so that the saved drawing order is the same on every run.
    std::stable_sort(orbs.begin(), orbs.end(), [](const RefPtr<PhysObj>& a, const RefPtr<PhysObj>& b) {
        const Vec2 pa = a->GetPosition();
        const Vec2 pb = b->GetPosition();
        // Smaller y comes first, and x breaks ties.
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    // Each orb in turn is moved to the end, so the orbs end up last in the list in sorted order.
    // For example, orbs at y 50 and y 20 end up as 20 then 50.
    for (RefPtr<PhysObj>& orb : orbs)
        mLevel->MoveObjectToEnd(orb.Get(), true);
    mChanged = true;
}

}
