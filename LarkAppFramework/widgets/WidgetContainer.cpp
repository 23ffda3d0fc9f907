/*
 * Keeps the widget tree's child lists and runs the walks over them. Hit tests go front to back
 * (reverse list order) and descend into children with the point made relative to each child, while
 * update and draw walks go back to front. Each walk applies the container's flag modifiers, and
 * the update, draw and hit-test walks switch between below-modal and above-modal flags at the
 * manager's modal widget. Dirty marking climbs to the top container, which alone works out which
 * overlapping siblings must be redrawn. Child order stays sorted by mPriority through
 * InsertByPriority, and removals go through Unlink so that a running update walk keeps its place.
 */
#include "widgets/WidgetContainer.h"

#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

#include "graphics/Graphics.h"

#include <algorithm>
#include <vector>

namespace Lark
{

namespace
{
// How Reorder picks the point from which InsertByPriority searches: the list end, the list start,
// the position of the other child, or just after it.
enum ReorderKind
{
    REORDER_FRONT,
    REORDER_BACK,
    REORDER_BEHIND,
    REORDER_IN_FRONT
};

// Starting best squared distance for a nearest-touch search with no bound from the caller; a
// candidate must come in below it.
const int32_t kNoTouchDistance = 100000000;
}

// The update cursor starts at the list end, which no child's position can equal, so Unlink does
// not move it before a walk has set it.
WidgetContainer::WidgetContainer() : mUpdateCursor(mChildren.end()) {}

WidgetContainer::~WidgetContainer() = default;

WidgetContainer::WidgetList::iterator WidgetContainer::FindChild(Widget* widget)
{
    // Linear search by pointer; returns mChildren.end() when the widget is not a direct child.
    return std::find(mChildren.begin(), mChildren.end(), widget);
}

int32_t WidgetContainer::ChildHitFlags(Widget* child, int32_t flags, bool belowModal) const
{
    int32_t childFlags = ApplyFlagModifiers(flags, child->mFlagsAdd, child->mFlagsRemove);
    if (belowModal && mManager != nullptr)
        childFlags = ApplyFlagModifiers(childFlags, mManager->mBelowModalFlagsAdd, mManager->mBelowModalFlagsRemove);
    return childFlags;
}

Widget* WidgetContainer::FindWidgetAt(int32_t x, int32_t y, int32_t flags, bool& found, int32_t& localX,
                                      int32_t& localY)
{
    // found starts false and is set only by a hit; with mMouseChildren off, none of this
    // container's children is hit-tested.
    found = false;
    if (!mMouseChildren)
        return nullptr;
    // The container's own modifiers apply to everything beneath it, before each child adds its own
    // in ChildHitFlags.
    flags = ApplyFlagModifiers(flags, mFlagsAdd, mFlagsRemove);
    Widget* modal = mManager != nullptr ? mManager->mModalWidget : nullptr;
    bool belowModal = false;
    // Reverse order visits the top-most child first, so the first hit wins; a child needs the
    // mouse flag, visibility and the point inside its insets.
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
    {
        Widget* child = *it;
        int32_t childFlags = ChildHitFlags(child, flags, belowModal);
        if ((childFlags & FlagMouse) != 0 && child->mVisible && child->ContainsInset(x, y))
        {
            // The point moves into the child's coordinates before the recursive search: (120, 50)
            // over a child at (100, 40) becomes (20, 10).
            int32_t cx = x - child->mX;
            int32_t cy = y - child->mY;
            bool childFound = false;
            // A hit among the child's own children beats the child itself, and that search fills
            // localX and localY.
            Widget* inner = child->FindWidgetAt(cx, cy, childFlags, childFound, localX, localY);
            if (inner != nullptr)
            {
                found = true;
                return inner;
            }
            if (child->mAcceptsMouse)
            {
                found = true;
                // found turns true for a child that takes the mouse even when IsPointVisible
                // rejects the point; the search then goes on to the children lower down.
                if (child->IsPointVisible(cx, cy))
                {
                    localX = cx;
                    localY = cy;
                    return child;
                }
            }
        }
        // The flag is set after the modal widget itself was tested, so only children before it in
        // the list get the below-modal modifiers.
        if (child == modal)
            belowModal = true;
    }
    // With no direct hit, a widget whose touch area lies near the point may still be picked.
    if (mNearestTouchSearch)
        return FindNearestTouchWidget(x, y, flags, found, localX, localY);
    found = false;
    return nullptr;
}

Widget* WidgetContainer::FindNearestTouchWidget(int32_t x, int32_t y, int32_t flags, bool& found, int32_t& localX,
                                                int32_t& localY, int32_t* bestDistanceSq)
{
    // best is either the caller's running best or the large starting value, so a nested search
    // only takes candidates closer than everything found so far.
    int32_t best = bestDistanceSq != nullptr ? *bestDistanceSq : kNoTouchDistance;
    Widget* candidate = nullptr;
    int32_t candidateX = 0;
    int32_t candidateY = 0;
    flags = ApplyFlagModifiers(flags, mFlagsAdd, mFlagsRemove);
    Widget* modal = mManager != nullptr ? mManager->mModalWidget : nullptr;
    bool belowModal = false;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
    {
        Widget* child = *it;
        int32_t childFlags = ChildHitFlags(child, flags, belowModal);
        // Only children with a positive touch radius take part; GetTouchDistanceSq works in this
        // container's coordinates, as the point does.
        if ((childFlags & FlagMouse) != 0 && child->mVisible && child->mTouchRadiusSquared > 0)
        {
            int32_t d = child->GetTouchDistanceSq(x, y);
            // Both bounds must hold: closer than the best so far and inside the child's own
            // radius. Radius squared 400 and distance squared 225 pass when best is above 225.
            if (d < best && d < child->mTouchRadiusSquared)
            {
                int32_t cx = x - child->mX;
                int32_t cy = y - child->mY;
                bool innerFound = false;
                int32_t ix = 0;
                int32_t iy = 0;
                // The nested search reads and lowers best through the pointer; when it finds a
                // candidate, that descendant is preferred to the child itself.
                Widget* inner = child->FindNearestTouchWidget(cx, cy, childFlags, innerFound, ix, iy, &best);
                if (inner != nullptr)
                {
                    candidate = inner;
                    candidateX = ix;
                    candidateY = iy;
                }
                else if (child->mAcceptsMouse)
                {
                    candidate = child;
                    best = d;
                    candidateX = cx;
                    candidateY = cy;
                }
            }
        }
        if (child == modal)
            belowModal = true;
    }
    // The caller's bound is written back only when a candidate was found, so a failed nested
    // search leaves it as it was.
    found = candidate != nullptr;
    if (candidate != nullptr)
    {
        localX = candidateX;
        localY = candidateY;
        if (bestDistanceSq != nullptr)
            *bestDistanceSq = best;
    }
    return candidate;
}

Rect WidgetContainer::GetRect()
{
    return Rect(mX, mY, mWidth, mHeight);
}

Rect WidgetContainer::GetDrawRect()
{
    return GetRect();
}

bool WidgetContainer::Intersects(WidgetContainer* other)
{
    const Rect a = GetDrawRect();
    const Rect b = other->GetDrawRect();
    return b.mX < a.mX + a.mWidth && b.mY < a.mY + a.mHeight && a.mX < b.mX + b.mWidth &&
           a.mY < b.mY + b.mHeight;
}

// From start, forward past lower priorities: an equal priority takes the
// widget just before it. Otherwise back over higher priorities, so the
// widget lands after the last child of a priority at most its own.
void WidgetContainer::InsertByPriority(Widget* widget, WidgetList::iterator start)
{
    // Example with priorities [0, 0, 1, 2]: inserting priority 1 from the end walks back past the
    // 2 and lands between 1 and 2; from the start it stops at the existing 1 and goes before it.
    const int32_t p = widget->mPriority;
    auto it = start;
    while (it != mChildren.end() && (*it)->mPriority < p)
        ++it;
    if (it != mChildren.end() && (*it)->mPriority == p)
    {
        mChildren.insert(it, widget);
        return;
    }
    while (it != mChildren.begin() && (*std::prev(it))->mPriority > p)
        --it;
    mChildren.insert(it, widget);
}

void WidgetContainer::Unlink(WidgetList::iterator position)
{
    // Moving the cursor to the next child before the erase keeps it valid, and the walk sees
    // mUpdateCursorMoved and does not step, so the child after the removed one is not skipped.
    if (position == mUpdateCursor)
    {
        mUpdateCursor = std::next(position);
        mUpdateCursorMoved = true;
    }
    mChildren.erase(position);
}

void WidgetContainer::AddWidget(Widget* widget)
{
    // Null and duplicate adds are ignored; a new child goes after the last child whose priority is
    // at most its own.
    if (widget == nullptr || FindChild(widget) != mChildren.end())
        return;
    InsertByPriority(widget, mChildren.end());
    // The child takes the parent's manager, possibly null; only in a managed tree does it hear
    // AddedToManager, repaint fully and make the manager recheck the hover, since it may now lie
    // under the mouse.
    widget->mManager = mManager;
    widget->mParent = this;
    if (mManager != nullptr)
    {
        widget->AddedToManager(mManager);
        widget->MarkDirtyFull();
        mManager->RefreshMouseOver();
    }
    MarkDirty();
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto it = FindChild(widget);
    if (it == mChildren.end())
        return;
    // The manager's references to the subtree are cleared while the child is still in the list.
    widget->DetachFromManager();
    widget->mParent = nullptr;
    // Detaching may have run code that changed the list; find it again.
    it = FindChild(widget);
    if (it != mChildren.end())
        Unlink(it);
}

bool WidgetContainer::HasWidget(Widget* widget)
{
    return FindChild(widget) != mChildren.end();
}

void WidgetContainer::DropWidgetReferences(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive)
{
    while (!mChildren.empty())
    {
        // The current front child is removed first, its own list is emptied when recursive, and
        // deletion comes last, after the child is out of this list.
        Widget* child = mChildren.front();
        RemoveWidget(child);
        // A child that refuses to leave would loop forever.
        if (!mChildren.empty() && mChildren.front() == child)
            mChildren.pop_front();
        if (recursive)
            child->RemoveAllWidgets(deleteWidgets, true);
        if (deleteWidgets)
            delete child;
    }
}

ButtonWidget* WidgetContainer::FindButton(int32_t id)
{
    for (Widget* child : mChildren)
    {
        // dynamic_cast skips children of other types; only direct children are searched.
        auto* button = dynamic_cast<ButtonWidget*>(child);
        if (button != nullptr && button->mId == id)
            return button;
    }
    return nullptr;
}

void WidgetContainer::SetRadioGroup(int32_t firstId, int32_t lastId, int32_t checkedId)
{
    bool inGroup = false;
    for (Widget* child : mChildren)
    {
        auto* box = dynamic_cast<Checkbox*>(child);
        if (box == nullptr)
            continue;
        // Check boxes before the one with firstId are skipped; from it on each is checked only if
        // its id equals checkedId, and MarkDirty runs only on a real change. With ids 5, 6, 7 in
        // list order, firstId 5, lastId 7 and checkedId 6, boxes 5 and 7 end unchecked and 6
        // checked. A missing firstId changes nothing; a missing lastId runs to the list end.
        if (!inGroup && box->mId != firstId)
            continue;
        inGroup = true;
        bool checked = box->mId == checkedId;
        if (box->mChecked != checked)
        {
            box->mChecked = checked;
            box->MarkDirty();
        }
        if (box->mId == lastId)
            return;
    }
}

// A plain container keeps no focus; WidgetManager::SetFocus does the work.
void WidgetContainer::SetFocus(Widget*) {}

// Pre-order and depth first: a child is compared before its own children, and earlier list
// entries, drawn first, come before later ones.
bool WidgetContainer::FindFirstOf(Widget* a, Widget* b, bool& isA)
{
    for (Widget* child : mChildren)
    {
        if (child == a || child == b)
        {
            isA = child == a;
            return true;
        }
        if (child->FindFirstOf(a, b, isA))
            return true;
    }
    return false;
}

bool WidgetContainer::IsBelow(Widget* a, Widget* b)
{
    bool isA = false;
    // False when neither widget is found and when b is met first.
    return FindFirstOf(a, b, isA) && isA;
}

void WidgetContainer::MarkAllDirty()
{
    // Children are flagged directly rather than through MarkDirty, which at the top would run the
    // overlap search once per child.
    MarkDirty();
    for (Widget* child : mChildren)
    {
        child->mDirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::Reorder(Widget* child, Widget* other, int how)
{
    auto it = FindChild(child);
    if (it == mChildren.end())
        return;
    // The child is unlinked first, so the slot search and the lookup of other see the list without
    // it; if other is not a child, the child goes to the front of its priority.
    Unlink(it);
    WidgetList::iterator start = mChildren.end();
    if (how == REORDER_BACK)
    {
        start = mChildren.begin();
    }
    else if (how == REORDER_BEHIND || how == REORDER_IN_FRONT)
    {
        auto at = FindChild(other);
        if (at != mChildren.end())
            start = how == REORDER_BEHIND ? at : std::next(at);
    }
    InsertByPriority(child, start);
    // OrderChanged runs even when the child ends where it was.
    child->OrderChanged();
}

void WidgetContainer::BringToFront(Widget* child)
{
    Reorder(child, nullptr, REORDER_FRONT);
}

void WidgetContainer::BringToBack(Widget* child)
{
    Reorder(child, nullptr, REORDER_BACK);
}

void WidgetContainer::PutBehind(Widget* child, Widget* other)
{
    Reorder(child, other, REORDER_BEHIND);
}

void WidgetContainer::PutInFront(Widget* child, Widget* other)
{
    Reorder(child, other, REORDER_IN_FRONT);
}

Point WidgetContainer::GetAbsPos()
{
    if (mParent == nullptr)
        return Point(mX, mY);
    // The parent's child origin rather than its position, so a parent that scrolls its children
    // shifts them; the recursion ends at a container with no parent.
    Point parent = mParent->GetChildOrigin();
    return Point(mX + parent.mX, mY + parent.mY);
}

Point WidgetContainer::GetChildOrigin()
{
    return GetAbsPos();
}

Rect WidgetContainer::GetAbsRect()
{
    Point p = GetAbsPos();
    return Rect(p.mX, p.mY, mWidth, mHeight);
}

void WidgetContainer::MarkDirty()
{
    // A container with a parent hands the request up, where the parent sets this container's flag
    // and, at the top, finds overlapping siblings; only a container with no parent sets its own
    // flag here.
    if (mParent != nullptr)
        mParent->MarkDirtyChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::MarkDirtyFull()
{
    if (mParent != nullptr)
        mParent->MarkDirtyFullChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

// Only the top of the tree looks at overlaps among its children; lower
// containers pass the request up.
void WidgetContainer::MarkDirtyChild(Widget* child)
{
    // An already dirty child stops the recursion, which keeps overlapping siblings from marking
    // each other without end.
    if (child->mDirty)
        return;
    MarkDirty();
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    // A child with transparency shows what lies beneath it, so it takes the full path that also
    // redraws lower siblings.
    if (child->mHasTransparency)
    {
        MarkDirtyFullChild(child);
        return;
    }
    auto it = FindChild(child);
    if (it == mChildren.end())
        return;
    // For an opaque child only siblings later in the list, drawn over it, need redrawing.
    for (++it; it != mChildren.end(); ++it)
    {
        Widget* sibling = *it;
        if (sibling->mVisible && sibling->Intersects(child))
            MarkDirtyChild(sibling);
    }
}

// Below the child, down to the first opaque sibling that covers the part of
// it that is on this container: nothing beneath that one shows through.
void WidgetContainer::MarkDirtyBelow(Widget* child, WidgetList::iterator position)
{
    // The child's painted area clipped to this container, in this container's coordinates; a
    // sibling covers it when both its top-left and bottom-right pixels lie in the sibling's
    // rectangle.
    Rect cut = Rect::Intersection(child->GetDrawRect(), Rect(0, 0, mWidth, mHeight));
    while (position != mChildren.begin())
    {
        --position;
        Widget* sibling = *position;
        if (!sibling->mVisible)
            continue;
        if (!sibling->mHasTransparency && sibling->Contains(cut.mX, cut.mY) &&
            sibling->Contains(cut.mX + cut.mWidth - 1, cut.mY + cut.mHeight - 1))
        {
            // That covering sibling is redrawn over the area, and nothing below it is touched.
            sibling->MarkDirty();
            return;
        }
        if (sibling->Intersects(child))
            MarkDirtyChild(sibling);
    }
}

void WidgetContainer::MarkDirtyFullChild(Widget* child)
{
    // Climbs first, so every container on the way up is dirty before the top does the overlap
    // work.
    MarkDirtyFull();
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    auto it = FindChild(child);
    if (it == mChildren.end())
        return;
    MarkDirtyBelow(child, it);
    // The walk starts at the child itself, which is already dirty and returns at once, then marks
    // the siblings above that overlap it.
    for (; it != mChildren.end(); ++it)
    {
        Widget* sibling = *it;
        if (sibling->mVisible && sibling->Intersects(child))
            MarkDirtyChild(sibling);
    }
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    // Hands the manager to the whole subtree depth first; children added while this container had
    // no manager get it here.
    for (Widget* child : mChildren)
    {
        child->mManager = manager;
        child->AddedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    // For each child the manager first drops its hover, press, touch, focus and modal references,
    // then the child's own subtree is handled, and only then is its manager cleared.
    for (Widget* child : mChildren)
    {
        manager->DropWidgetReferences(child);
        child->RemovedFromManager(manager);
        child->mManager = nullptr;
    }
    // A pop-up that leaves the tree stops being the pop-up.
    if (manager->mPopupWidget == this)
        manager->mPopupWidget = nullptr;
}

void WidgetContainer::TouchEvent(int32_t type, int32_t touchId, int32_t x, int32_t y)
{
    switch (type)
    {
    case 0: TouchBegan(touchId, x, y); break;
    case 1: TouchMoved(touchId, x, y); break;
    case 2: TouchEnded(touchId, x, y); break;
    case 3: TouchCancelled(touchId, x, y); break;
    default: break;
    }
}

void WidgetContainer::TouchBegan(int32_t, int32_t, int32_t) {}

void WidgetContainer::TouchMoved(int32_t, int32_t, int32_t) {}

void WidgetContainer::TouchEnded(int32_t, int32_t, int32_t) {}

void WidgetContainer::TouchCancelled(int32_t touchId, int32_t x, int32_t y)
{
    // A cancelled touch is handled as an ended one unless a subclass overrides it.
    TouchEnded(touchId, x, y);
}

void WidgetContainer::Update()
{
    ++mUpdateCount;
}

// Children may remove themselves or others, or be reordered, while the walk
// runs: Unlink moves the cursor on and says so, and the walk then does not
// step. A widget met twice is updated once per manager update.
void WidgetContainer::UpdateAll(ModalFlags& flags)
{
    ModalFlagsScope scope(flags, mFlagsAdd, mFlagsRemove);
    // Read after the scope takes this container's modifiers, so its own mFlagsAdd and mFlagsRemove
    // decide whether it is marked dirty and updated.
    int32_t inForce = flags.GetFlags();
    if ((inForce & FlagMarkDirty) != 0)
        MarkDirty();
    // An unmanaged subtree neither updates nor walks its children.
    if (mManager == nullptr)
        return;
    uint32_t managerCount = uint32_t(mManager->mUpdateCount);
    // Comparing with the manager's frame count runs Update at most once per frame even when a
    // reorder brings a child past the cursor twice: manager count 57 with mLastUpdateCount 57
    // skips it.
    if ((inForce & FlagUpdate) != 0 && managerCount != mLastUpdateCount)
    {
        mLastUpdateCount = managerCount;
        Update();
    }
    // The cursor is a member so that Unlink, called from inside a child's update, can move it.
    mUpdateCursor = mChildren.begin();
    for (;;)
    {
        if (mUpdateCursor == mChildren.end())
        {
            mUpdateCursorMoved = true;
            break;
        }
        mUpdateCursorMoved = false;
        Widget* child = *mUpdateCursor;
        // From the modal widget on, the rest of the walk uses above-modal flags.
        if (mManager != nullptr && child == mManager->mModalWidget)
            flags.mAboveModal = true;
        child->UpdateAll(flags);
        if (!mUpdateCursorMoved)
            ++mUpdateCursor;
    }
}

void WidgetContainer::UpdateF(float) {}

void WidgetContainer::UpdateFAll(ModalFlags& flags, float fraction)
{
    ModalFlagsScope scope(flags, mFlagsAdd, mFlagsRemove);
    if (mManager == nullptr)
        return;
    // Unlike UpdateAll there is no once-per-frame check and no dirty marking; the cursor rules are
    // the same.
    if ((flags.GetFlags() & FlagUpdate) != 0)
        UpdateF(fraction);
    mUpdateCursor = mChildren.begin();
    for (;;)
    {
        if (mUpdateCursor == mChildren.end())
        {
            mUpdateCursorMoved = true;
            break;
        }
        mUpdateCursorMoved = false;
        Widget* child = *mUpdateCursor;
        if (mManager != nullptr && child == mManager->mModalWidget)
            flags.mAboveModal = true;
        child->UpdateFAll(flags, fraction);
        if (!mUpdateCursorMoved)
            ++mUpdateCursor;
    }
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawAll(ModalFlags& flags, Graphics* g)
{
    // Deferred overlays of priority below this container's level are drawn first, so they end up
    // beneath it.
    if (mManager != nullptr && mOverlayLevel > mManager->mLowestOverlayPriority)
        mManager->FlushDeferredOverlays(mOverlayLevel);
    ModalFlagsScope scope(flags, mFlagsAdd, mFlagsRemove);
    int32_t inForce = flags.GetFlags();
    // g is already at this container's origin, so the draw area is clipped in local coordinates: a
    // draw rect at x 95 for a container at x 100 clips from x -5.
    if (mClip && (inForce & FlagClip) != 0)
    {
        const Rect area = GetDrawRect();
        g->ClipRect(area.mX - mX, area.mY - mY, area.mWidth, area.mHeight);
    }
    // A leaf draws straight onto g.
    if (mChildren.empty())
    {
        if ((inForce & FlagDraw) != 0)
            Draw(g);
        return;
    }
    if ((inForce & FlagDraw) != 0)
    {
        // State changes Draw makes on g are undone before the children draw.
        g->PushState();
        Draw(g);
        g->PopState();
    }
    if (!mDrawChildren)
        return;
    Widget* modal = mManager != nullptr ? mManager->mModalWidget : nullptr;
    for (Widget* child : mChildren)
    {
        if (!child->mVisible)
            continue;
        if (child == modal)
            flags.mAboveModal = true;
        // Each child gets its own copy of g moved to its position, so one child's translation
        // never carries into the next, and its dirty flag is cleared once it is drawn.
        Graphics copy(*g);
        copy.Translate(child->mX, child->mY);
        child->DrawAll(flags, &copy);
        child->mDirty = false;
    }
}

void WidgetContainer::SystemChangeAll()
{
    SystemChange();
    for (Widget* child : mChildren)
        child->SystemChangeAll();
}

void WidgetContainer::SystemChange() {}

void WidgetContainer::RefreshAll()
{
    for (Widget* child : mChildren)
        child->RefreshAll();
}

void WidgetContainer::HandleMessage(int id, AppMessage* message)
{
    // Children added or removed by a handler do not disturb the walk.
    std::vector<Widget*> children(mChildren.begin(), mChildren.end());
    for (Widget* child : children)
        child->HandleMessage(id, message);
}

}
