#pragma once

#include "widgets/ModalFlags.h"

#include "graphics/Point.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <list>

namespace Lark
{

class AppMessage;
class ButtonWidget;
class Graphics;
class Widget;
class WidgetManager;

// The root class of the widget tree: every Widget is one, and so is the
// WidgetManager at the top. A container keeps an ordered list of children
// that it does not own (back to front: the first is drawn first, the last
// is hit-tested first), knows its parent and its manager, and runs the
// update, draw and hit-test walks with their flag modifiers and the modal
// split. Coordinates are logical pixels relative to the parent.
//
// Main thread only. Children are never deleted here, except by
// RemoveAllWidgets with its delete flag.
class WidgetContainer
{
public:
    using WidgetList = std::list<Widget*>;

    WidgetList mChildren;              // back to front; not owned
    WidgetManager* mManager = nullptr; // null while not in a managed tree
    WidgetContainer* mParent = nullptr;
    // Set when a removal or reorder moved mUpdateCursor on, so that the
    // running update walk does not step over a child.
    bool mUpdateCursorMoved = false;
    WidgetList::iterator mUpdateCursor;
    uint32_t mLastUpdateCount = 0; // the manager's count at the last Update
    int32_t mUpdateCount = 0;      // Update calls; the manager's is the frame counter
    bool mDirty = false;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Does not cover its whole rectangle: drawing it redraws what lies beneath.
    bool mHasTransparency = false;
    bool mClip = true;
    int32_t mFlagsAdd = 0;    // flag bits switched on for this subtree
    int32_t mFlagsRemove = 0; // flag bits switched off for this subtree
    // Deferred overlays of a priority below this are drawn before this container.
    int32_t mOverlayLevel = 0;
    // Children of higher priority always lie above those of lower priority.
    int32_t mPriority = 0;
    bool mDrawChildren = true;
    bool mMouseChildren = true;
    bool mNearestTouchSearch = false;

    WidgetContainer();
    virtual ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    // Hit test at (x, y) in the parent's coordinates; returns the top-most
    // widget that takes the mouse there, with the point in its coordinates.
    virtual Widget* FindWidgetAt(int32_t x, int32_t y, int32_t flags, bool& found, int32_t& localX,
                                 int32_t& localY);
    // The nearest child with a touch area within its radius; bestDistanceSq
    // (optional) is shared with the caller.
    virtual Widget* FindNearestTouchWidget(int32_t x, int32_t y, int32_t flags, bool& found, int32_t& localX,
                                           int32_t& localY, int32_t* bestDistanceSq = nullptr);
    virtual Rect GetRect();
    // Where this container paints, in the parent's coordinates: its
    // rectangle, or more for one that draws past its edges (a hint's
    // arrows). Its drawing is clipped to this area, and the redraws of what
    // lies beneath or above it cover the whole of it; hit tests keep to the
    // rectangle.
    virtual Rect GetDrawRect();
    // The painted areas overlap (touching edges do not).
    virtual bool Intersects(WidgetContainer* other);
    virtual void AddWidget(Widget* widget);
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget);
    virtual void DropWidgetReferences(Widget* widget);
    virtual void RemoveAllWidgets(bool deleteWidgets, bool recursive);
    // The first direct child that is a ButtonWidget with this id.
    virtual ButtonWidget* FindButton(int32_t id);
    // Checks the check box checkedId among the direct check boxes firstId to
    // lastId (in list order) and unchecks the others; listeners are not told.
    virtual void SetRadioGroup(int32_t firstId, int32_t lastId, int32_t checkedId);
    virtual void SetFocus(Widget* widget);
    // Whichever of a and b a depth-first walk meets first: true for a.
    virtual bool IsBelow(Widget* a, Widget* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* child);
    virtual void BringToBack(Widget* child);
    virtual void PutBehind(Widget* child, Widget* other);
    virtual void PutInFront(Widget* child, Widget* other);
    virtual Point GetAbsPos();
    // Where the children's coordinate origin lies on the screen: this
    // container's absolute position, less any scrolling of its children.
    virtual Point GetChildOrigin();
    virtual Rect GetAbsRect();
    virtual void MarkDirty();
    // Also redraws what lies beneath (the widget's old area).
    virtual void MarkDirtyFull();
    virtual void MarkDirtyFullChild(Widget* child);
    virtual void MarkDirtyChild(Widget* child);
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    // Types: 0 began, 1 moved, 2 ended, 3 cancelled; others do nothing.
    virtual void TouchEvent(int32_t type, int32_t touchId, int32_t x, int32_t y);
    virtual void TouchBegan(int32_t touchId, int32_t x, int32_t y);
    virtual void TouchMoved(int32_t touchId, int32_t x, int32_t y);
    virtual void TouchEnded(int32_t touchId, int32_t x, int32_t y);
    virtual void TouchCancelled(int32_t touchId, int32_t x, int32_t y);
    virtual void Update();
    virtual void UpdateAll(ModalFlags& flags);
    virtual void UpdateF(float fraction);
    virtual void UpdateFAll(ModalFlags& flags, float fraction);
    virtual void Draw(Graphics* g);
    // g arrives translated to this container's origin.
    virtual void DrawAll(ModalFlags& flags, Graphics* g);
    virtual void SystemChangeAll();
    virtual void SystemChange();
    virtual void RefreshAll();
    virtual void HandleMessage(int id, AppMessage* message);

protected:
    // Inserts by priority, searching from start (see the .cpp).
    void InsertByPriority(Widget* widget, WidgetList::iterator start);
    // Unlinks a child, moving the update cursor on when it was on it.
    void Unlink(WidgetList::iterator position);
    WidgetList::iterator FindChild(Widget* widget);
    // The flags a child gets in a hit test: the child's modifiers, and the
    // manager's below-modal modifiers when the child lies below the modal widget.
    int32_t ChildHitFlags(Widget* child, int32_t flags, bool belowModal) const;

private:
    void Reorder(Widget* child, Widget* other, int how);
    void MarkDirtyBelow(Widget* child, WidgetList::iterator position);
    // The depth-first part of IsBelow; true once a or b was met.
    bool FindFirstOf(Widget* a, Widget* b, bool& isA);
};

}
