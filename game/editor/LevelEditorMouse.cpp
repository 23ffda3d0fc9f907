// The level editor's mouse: picking, control points, grid snapping,
// dragging with the axis lock, the selection rectangle, and carrying new
// objects.
#include "editor/LevelEditor.h"

#include "Line.h"
#include "Mover.h"
#include "Peg.h"
#include "Ball.h"
#include "PhysDraw.h"
#include "PhysObj.h"
#include "Poly.h"
#include "levels/LevelInstance.h"
#include "objects/BlockRect.h"
#include "objects/GameObj.h"
#include "objects/ObjLayerGroup.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"

#include "platform/KeyCodes.h"
#include "widgets/PropEditGroup.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Lark
{

namespace
{
// Ray casting over the polygon's edges (world coordinates).
bool PointInPoly(const Poly* poly, const Vec2& p)
{
    bool inside = false;
    for (const RefPtr<Line>& edge : poly->GetEdges())
    {
        const Vec2 a = edge->GetStart();
        const Vec2 b = edge->GetEnd();
        // Only an edge that straddles the horizontal line through p counts. The strict > on both
        // ends keeps horizontal edges out, so the division below never divides by zero.
        if ((a.y > p.y) != (b.y > p.y))
        {
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            // Each crossing to the right of p flips the result, so an odd count means inside.
            if (p.x < x)
                inside = !inside;
        }
    }
    return inside;
}

bool InsideRadius(const Vec2& centre, float radius, const Vec2& p)
{
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    // Compares squared distances, so no square root is needed. A point on the circle counts as
    // inside.
    return dx * dx + dy * dy <= radius * radius;
}
}

// Walks the list from its end. It skips hidden objects unless gShowHiddenObjects is set, and skips
// objects the class filter rejects. Because the test is strict <, an equal distance keeps the
// object found first, which is the later one in the list. Nothing at kPickLimit or beyond is
// picked.
PhysObj* LevelEditor::PickObject(const Vec2& p) const
{
    if (mObjects == nullptr)
        return nullptr;
    float best = float(kPickLimit);
    PhysObj* found = nullptr;
    for (auto it = mObjects->rbegin(); it != mObjects->rend(); ++it)
    {
        PhysObj* obj = it->Get();
        if (!(gShowHiddenObjects || obj->IsVisible()) || !PassesSelectClass(obj))
            continue;
        const float d = DistanceToObject(obj, p);
        if (d < best)
        {
            best = d;
            found = obj;
        }
    }
    return found;
}

bool LevelEditor::PassesSelectClass(PhysObj* obj) const
{
    if (mSelectClassCode < 0)
        return true;
    // Inverting flips the filter: with Block chosen and inverted, every class except Block passes.
    // With no filter (code below 0), the invert flag is ignored.
    return (obj->GetClassType() == mSelectClassCode) != mInvertSelectClass;
}

// Bounds are truncated to integers. A hit on a ball, peg, inside a polygon or inside a box scores
// 0. A line scores its true distance within 10 units, so a nearby line loses to any solid hit.
float LevelEditor::DistanceToObject(PhysObj* obj, const Vec2& p) const
{
    const float far = float(kPickLimit);
    const int minX = int(obj->mMinX);
    const int minY = int(obj->mMinY);
    const int width = int(obj->mMaxX - obj->mMinX);
    const int height = int(obj->mMaxY - obj->mMinY);
    switch (obj->GetShapeKind())
    {
    case kShapeLine:
    {
        const Line* line = static_cast<const Line*>(obj);
        const float a = std::fabs(line->SignedDistance(p));
        return a < 10.0f && line->InRange(p) ? a : far;
    }
    case kShapeBall:
        return InsideRadius(obj->GetCenter(), static_cast<Ball*>(obj)->GetRadius(), p) ? 0.0f : far;
    case kShapePeg:
        return InsideRadius(obj->GetCenter(), static_cast<Peg*>(obj)->GetRadius(), p) ? 0.0f : far;
    case kShapePoly:
    {
        const Poly* poly = static_cast<const Poly*>(obj);
        if (PointInPoly(poly, p))
            return 0.0f;
        const int px = int(p.x);
        const int py = int(p.y);
        // Outside a polygon but within 5 units of its bounds, the real distance is used. Further
        // out, it counts as far.
        if (minX - 5 <= px && px < minX + width + 5 && minY - 5 <= py && py < minY + height + 5)
            return poly->DistanceToPoint(p);
        return far;
    }
    default:
    {
        const int px = int(p.x);
        const int py = int(p.y);
        // The box includes its left and top edges but not its right and bottom ones.
        return minY <= py && minX <= px && px < minX + width && py < minY + height ? 0.0f : far;
    }
    }
}

// mAnchor values 1 to 8 pick one of eight points: the corners and side midpoints of the peg's
// square, or, for a four-edged polygon, the edge starts at even slots with midpoints between them.
// Other shapes and other anchor values give the centre.
Vec2 LevelEditor::GetControlPoint(PhysObj* obj) const
{
    const Vec2 centre = obj->GetCenter();
    if (mAnchor < 1 || mAnchor > 8)
        return centre;
    Vec2 points[8];
    if (obj->GetShapeKind() == kShapePeg)
    {
        const float r = static_cast<Peg*>(obj)->GetRadius();
        const float cx = centre.x;
        const float cy = centre.y;
        const Vec2 ring[8] = {{cx - r, cy - r}, {cx - r, cy}, {cx - r, cy + r}, {cx, cy + r},
                              {cx + r, cy + r}, {cx + r, cy}, {cx + r, cy - r}, {cx, cy - r}};
        std::copy(ring, ring + 8, points);
    }
    else if (obj->GetShapeKind() == kShapePoly && static_cast<Poly*>(obj)->GetEdges().size() == 4)
    {
        const auto& edges = static_cast<Poly*>(obj)->GetEdges();
        for (int i = 0; i < 4; ++i)
            points[i * 2] = edges[size_t(i)]->GetStart();
        for (int i = 0; i < 4; ++i)
        {
            const Vec2& a = points[i * 2];
            // The modulo wraps around, so slot 7 is the midpoint of corner slots 6 and 0.
            const Vec2& b = points[(i * 2 + 2) % 8];
            points[i * 2 + 1] = Vec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        }
    }
    else
    {
        return centre;
    }
    return points[mAnchor - 1];
}

void LevelEditor::SnapToGrid(int& x, int& y) const
{
    if (!mGridOn)
        return;
    // Snaps to the nearest grid line counted from the origin; a cell of zero or less leaves the
    // value unchanged. With origin 0 and cell 20: 29 gives 20, 31 gives 40, 30 gives 40 (halfway
    // rounds up), and -7 gives r = 13 and then 0.
    auto snap = [](int v, int origin, int cell)
    {
        if (cell <= 0)
            return v;
        const int d = v - origin;
        int r = d >= 0 ? d % cell : cell - ((-d) % cell);
        // When -d is a multiple of the cell, the expression above gives cell instead of 0.
        if (r == cell)
            r = 0;
        return r < cell / 2 ? v - r : v - r + cell;
    };
    x = snap(x, mGridX, mGridWidth);
    y = snap(y, mGridY, mGridHeight);
}

void LevelEditor::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    if (mManager != nullptr)
        mManager->SetFocus(this);
    if (clickCode < 0)
    {
        ClearSelection(true);
        return;
    }
    // Every click takes a snapshot before anything changes, even one that then selects nothing,
    // and that also marks the level as changed.
    TakeUndoSnapshot();
    mAxisRef = DesignTo800(x, y);
    mAxisLock = 0;
    // While an object is being carried, the click only drops it; no picking happens.
    if (DropPlaced())
        return;
    const IntPoint level = ScreenToLevel(x, y);
    const Vec2 l(float(level.x), float(level.y));
    PhysObj* obj = PickObject(l);
    const bool shift = IsKeyHeld(kKeyShift);
    const bool ctrl = IsKeyHeld(kKeyControl);
    if (obj != nullptr && IsSelected(obj))
    {
        if (ctrl)
        {
            // Ctrl-click on a selected object removes it and blocks dragging until MouseUpCount
            // with click code 1.
            RemoveFromSelection(obj);
            mDragSuppressed = true;
            return;
        }
        SetPrimary(obj);
    }
    else if (obj != nullptr)
    {
        if (!ctrl && !shift)
            ClearSelection(true);
        SetPrimary(obj);
        AddToSelection(obj);
    }
    if (obj != nullptr)
    {
        const Vec2 c = GetControlPoint(mPrimary.Get());
        // Keeps the offset from the click to the primary's control point, so dragging holds the
        // grab point. With the grid on, the offset is 0 and the control point lands on the snapped
        // pointer.
        mX0 = mGridOn ? 0 : int(c.x - l.x);
        mY0 = mGridOn ? 0 : int(c.y - l.y);
    }
    else
    {
        if (!ctrl && !shift)
            ClearSelection(true);
        // A click on empty space starts a selection rectangle. mX0..mY1 then hold its corners in
        // level coordinates.
        mRectActive = true;
        mX0 = mX1 = level.x;
        mY0 = mY1 = level.y;
    }
    mPlacing = false;
    // MouseDrag moves nothing while mDragDelay is above zero.
    mDragDelay = kDragDelayUpdates;
}

void LevelEditor::MouseDrag(int32_t x, int32_t y)
{
    IntPoint p = DesignTo800(x, y);
    // No move happens until the pointer leaves the axis reference point.
    if (mDragSuppressed || p == mAxisRef)
        return;
    if (mRectActive)
    {
        const IntPoint corner = P800ToLevel(p);
        mX1 = corner.x;
        mY1 = corner.y;
        return;
    }
    if (mDragDelay > 0)
        return;
    ApplyAxisLock(p);
    MoveSelectionTo(p);
}

// Without Shift, the reference follows the pointer and the lock clears. With Shift, the first
// change decides the lock: a change in x locks horizontal (1, y pinned), otherwise a change in y
// locks vertical (2, x pinned). x is checked first, so a diagonal first step locks horizontal. The
// lock holds until Shift is released.
void LevelEditor::ApplyAxisLock(IntPoint& p)
{
    if (!IsKeyHeld(kKeyShift))
    {
        mAxisRef = p;
        mAxisLock = 0;
        return;
    }
    if (mAxisLock == 1)
        p.y = mAxisRef.y;
    else if (mAxisLock == 2)
        p.x = mAxisRef.x;
    else if (p.x != mAxisRef.x)
    {
        mAxisLock = 1;
        p.y = mAxisRef.y;
    }
    else if (p.y != mAxisRef.y)
    {
        mAxisLock = 2;
        p.x = mAxisRef.x;
    }
}

void LevelEditor::MoveSelectionTo(const IntPoint& p800)
{
    // Nothing moves while mSpawnCounter is positive.
    if (mSpawnCounter > 0 || !mPrimary)
        return;
    const IntPoint s = ScreenToSnappedLevel(p800);
    const Vec2 c = GetControlPoint(mPrimary.Get());
    // The offset plus the snapped pointer minus the control point, truncated toward zero: mX0 =
    // -5, s.x = 200 and c.x = 190.5 give 4.5, then 4. Every selected object moves by the same
    // amount, so their layout is kept.
    const Vec2 d(float(int(float(mX0) + (float(s.x) - c.x))), float(int(float(mY0) + (float(s.y) - c.y))));
    // The list is copied: moving a group may touch the selection's objects.
    std::vector<RefPtr<PhysObj>> selection = mSelection;
    for (RefPtr<PhysObj>& obj : selection)
        MoveObjectBy(obj.Get(), d);
    RefreshPanel();
}

void LevelEditor::MoveObjectBy(PhysObj* obj, const Vec2& d)
{
    obj->MoveBy(&d);
    obj->AnchorMover();
    if (ObjLayerGroup* layers = GameObj::GetObjLayerGroup(obj))
    {
        // With mTranslateLayers (toggled by 'L'), every layer position shifts by d. Otherwise only
        // the current layer's position takes the new place.
        if (mTranslateLayers)
            layers->OffsetAll(d.x, d.y);
        else
            layers->StoreCurrentPosition();
    }
}

// Absolute placement: the mover moves with the object, and the layer group stores only the current
// position, whatever mTranslateLayers is.
void LevelEditor::PlaceObjectAt(PhysObj* obj, const Vec2& p)
{
    obj->SetPosition(&p);
    if (Mover* mover = obj->GetMover())
        mover->MoveTo(p);
    if (ObjLayerGroup* layers = GameObj::GetObjLayerGroup(obj))
        layers->StoreCurrentPosition();
}

void LevelEditor::MouseUpCount(int32_t x, int32_t y, int32_t clickCode)
{
    (void)x;
    (void)y;
    // Only click code 1 acts here, so the Ctrl-click drag block lasts until such a release.
    if (clickCode != 1)
        return;
    mDragSuppressed = false;
    if (!mRectActive)
        return;
    mRectActive = false;
    // The selection is cleared before the size check, so a tiny drag without Shift still empties
    // the selection.
    if (!IsKeyHeld(kKeyShift))
        ClearSelection(true);
    const int rx = std::min(mX0, mX1);
    const int ry = std::min(mY0, mY1);
    const int rw = std::abs(mX0 - mX1);
    const int rh = std::abs(mY0 - mY1);
    // A rectangle of 4 units or less in both directions counts as a click and adds nothing.
    if ((rw <= 4 && rh <= 4) || mObjects == nullptr)
        return;
    std::vector<RefPtr<PhysObj>> objects = *mObjects;
    for (RefPtr<PhysObj>& obj : objects)
        if ((gShowHiddenObjects || obj->IsVisible()) && PassesSelectClass(obj.Get()) &&
            IntersectsRect(obj.Get(), rx, ry, rw, rh))
            AddToSelection(obj.Get());
}

bool LevelEditor::IntersectsRect(PhysObj* obj, int x, int y, int w, int h) const
{
    const int minX = int(obj->mMinX);
    const int minY = int(obj->mMinY);
    const int width = int(obj->mMaxX - obj->mMinX);
    const int height = int(obj->mMaxY - obj->mMinY);
    // The bounding box is checked first. Lines and polygons then need an actual crossing, so a
    // rectangle lying wholly inside a polygon does not select it. Other shapes pass on their
    // bounds alone.
    if (minX >= x + w || y >= minY + height || minY >= y + h || x >= minX + width)
        return false;
    if (obj->GetShapeKind() == kShapeLine)
        return LineIntersectsRect(static_cast<Line*>(obj), x, y, w, h);
    if (obj->GetShapeKind() == kShapePoly)
    {
        for (const RefPtr<Line>& edge : static_cast<Poly*>(obj)->GetEdges())
            if (LineIntersectsRect(edge.Get(), x, y, w, h))
                return true;
        return false;
    }
    return true;
}

bool LevelEditor::LineIntersectsRect(const Line* line, int x, int y, int w, int h)
{
    for (const Vec2& end : {line->GetStart(), line->GetEnd()})
    {
        const int px = int(end.x);
        const int py = int(end.y);
        if (x <= px && px < x + w && y <= py && py < y + h)
            return true;
    }
    // Axis 0 tests the vertical sides x = a over y in lo..hi; axis 1 tests the horizontal sides y
    // = a over x.
    return LineCrossesAt(line, float(x), float(y), float(y + h), 0) ||
           LineCrossesAt(line, float(x + w), float(y), float(y + h), 0) ||
           LineCrossesAt(line, float(y), float(x), float(x + w), 1) ||
           LineCrossesAt(line, float(y + h), float(x), float(x + w), 1);
}

bool LevelEditor::LineCrossesAt(const Line* line, float a, float lo, float hi, int axis)
{
    const Vec2 p1 = line->GetStart();
    const Vec2 p2 = line->GetEnd();
    const Vec2 d(p2.x - p1.x, p2.y - p1.y);
    const float g = axis == 1 ? d.y : d.x;
    // A line parallel to the side never counts as crossing it.
    if (g == 0.0f)
        return false;
    // Solves the line for the side's coordinate: the line (0,0)-(10,10) with a = 5 on axis 0 gives
    // t = 0.5 and q = (5,5). InRange then keeps q to the segment.
    const float t = (a - (axis == 1 ? p1.y : p1.x)) / g;
    const Vec2 q(p1.x + t * d.x, p1.y + t * d.y);
    const float other = axis == 1 ? q.x : q.y;
    return line->InRange(q) && lo <= other && other <= hi;
}

RefPtr<PhysObj> LevelEditor::MakeNewObject(int classIndex) const
{
    // Index 0 makes a WaterBall, 1 makes a BlockRect of radius 100, and any other index makes a
    // Paddle of radius 200.
    if (classIndex == 0)
        return RefPtr<PhysObj>(new WaterBall());
    if (classIndex == 1)
    {
        RefPtr<BlockRect> block(new BlockRect());
        block->SetRadius(100, true);
        return RefPtr<PhysObj>(block.Get());
    }
    RefPtr<Paddle> paddle(new Paddle());
    paddle->SetRadius(200, true);
    return RefPtr<PhysObj>(paddle.Get());
}

void LevelEditor::StartPlacing()
{
    ClearSelection(true);
    if (mStampBuffer != 0)
    {
        PasteBuffer(true, mStampBuffer);
    }
    else if (mLevel)
    {
        // The double modulo keeps a negative counter in 0..2: -1 becomes ((-1 % 3) + 3) % 3 = 2.
        RefPtr<PhysObj> obj = MakeNewObject(((mClassCounter % 3) + 3) % 3);
        mLevel->AddObject(obj.Get());
        AddToSelection(obj.Get());
    }
    if (!mPrimary)
        return;
    // A zero offset makes the control point follow the pointer exactly.
    mX0 = 0;
    mY0 = 0;
    mPlacing = true;
    MoveSelectionTo(MouseP800());
}

bool LevelEditor::DropPlaced()
{
    if (!mPrimary || !mPlacing)
        return false;
    // A carried stamp just stops being carried, and the pasted objects stay.
    if (mStampBuffer != 0)
    {
        mPlacing = false;
        return true;
    }
    // A new object stays in the level, and another of the same class is picked up at once, so each
    // click lays down one more. Returning true stops MouseDown from picking.
    ClearSelection(false);
    StartPlacing();
    return true;
}

void LevelEditor::MouseMove(int32_t x, int32_t y)
{
    if (mPlacing)
        MoveSelectionTo(DesignTo800(x, y));
}

void LevelEditor::MouseWheel(int32_t steps)
{
    // The carried objects are deleted. Without a stamp, the class counter moves by the steps, so
    // the wheel cycles through WaterBall, Block and Paddle.
    if (mPrimary && mPlacing)
    {
        DeleteSelection();
        if (mStampBuffer == 0)
            mClassCounter += steps;
    }
    // The stamp is cleared in every case, so after the wheel a new object is carried even when the
    // wheel is turned while nothing is being carried.
    mStampBuffer = 0;
    StartPlacing();
}

void LevelEditor::FollowMouse()
{
    // The selection follows the pointer while an object is being carried or the left button is
    // held.
    if (mPlacing || (mManager != nullptr && mManager->IsLeftButtonDown()))
        MoveSelectionTo(MouseP800());
}

}
