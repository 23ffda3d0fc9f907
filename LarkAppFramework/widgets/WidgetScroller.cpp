/*
 * Scrolls a set of child widgets over a surface bigger than the widget. Every child stays in
 * mAllChildren, while the base class's child list is narrowed to the children near the view, so
 * the base update, draw and hit-test walks skip the rest. Adding, removing, scrolling and resizing
 * only set mVisibleSetDirty; UpdateAll and DrawAll rebuild the list before walking it. Drawing and
 * hit tests shift coordinates by the scroll offset.
 */
#include "widgets/WidgetScroller.h"

#include "widgets/WidgetManager.h"

#include "graphics/Graphics.h"

#include <algorithm>

namespace Lark
{

namespace
{
const int32_t kVisibleMargin = 10; // children this near the view count as visible
}

WidgetScroller::WidgetScroller()
{
    mClip = false; // clips by itself, to its own rectangle
}

WidgetScroller::~WidgetScroller()
{
    // Deletes every child, hidden ones included, without recursing into them.
    RemoveAllWidgets(true, false);
}

bool WidgetScroller::HasChild(Widget* widget) const
{
    return std::find(mAllChildren.begin(), mAllChildren.end(), widget) != mAllChildren.end();
}

void WidgetScroller::AddWidget(Widget* widget)
{
    // Null and an already added child are ignored, so mAllChildren holds each child once.
    if (widget == nullptr || HasChild(widget))
        return;
    mAllChildren.push_back(widget);
    // The base call also puts it in the visible list; the next rebuild decides whether it stays.
    Widget::AddWidget(widget);
    mVisibleSetDirty = true;
}

// A child outside the visible set is not in the child list: it is detached
// here as the container would have done.
void WidgetScroller::RemoveWidget(Widget* widget)
{
    auto it = std::find(mAllChildren.begin(), mAllChildren.end(), widget);
    if (it == mAllChildren.end())
        return;
    mAllChildren.erase(it);
    Widget::RemoveWidget(widget);
    if (widget->mParent == this)
    {
        widget->DetachFromManager();
        widget->mParent = nullptr;
    }
    mVisibleSetDirty = true;
}

// Each child leaves through RemoveWidget, so that it is detached from the
// manager before it is deleted.
void WidgetScroller::RemoveAllWidgets(bool deleteWidgets, bool recursive)
{
    // Hidden children must be back in the child list before the base class walks it, or they would
    // never be removed or deleted.
    ShowAllChildren();
    Widget::RemoveAllWidgets(deleteWidgets, recursive);
    mAllChildren.clear();
    mVisibleSetDirty = true;
}

void WidgetScroller::ShowAllChildren()
{
    mChildren = mAllChildren;
    // The list was just replaced, so the update cursor is moved to its end instead of pointing
    // into old contents.
    mUpdateCursor = mChildren.end();
    mVisibleSetDirty = true;
}

void WidgetScroller::AddedToManager(WidgetManager* manager)
{
    ShowAllChildren();
    Widget::AddedToManager(manager);
}

void WidgetScroller::RemovedFromManager(WidgetManager* manager)
{
    ShowAllChildren();
    Widget::RemovedFromManager(manager);
}

// Overlap is strict on every side: a child touching the area's edge is out.
void WidgetScroller::RebuildVisibleSet()
{
    mVisibleSetDirty = false;
    // Example: scroll (0, 300) and size 200 by 100 give x from -10 to 210 and y from 290 to 410; a
    // child whose top is at 410 is left out.
    const int32_t left = mScrollX - kVisibleMargin;
    const int32_t right = mScrollX + mWidth + kVisibleMargin;
    const int32_t top = mScrollY - kVisibleMargin;
    const int32_t bottom = mScrollY + mHeight + kVisibleMargin;
    mChildren.clear();
    for (Widget* child : mAllChildren)
    {
        Rect r = child->GetRect();
        if (r.mX + r.mWidth > left && r.mX < right && r.mY + r.mHeight > top && r.mY < bottom)
            mChildren.push_back(child);
    }
    mUpdateCursor = mChildren.end();
}

void WidgetScroller::SetScrollOffset(int32_t x, int32_t y)
{
    if (x == mScrollX && y == mScrollY)
        return;
    mScrollX = x;
    mScrollY = y;
    mVisibleSetDirty = true;
    // Repaint, and refresh the hover state because the children under the mouse have moved.
    MarkDirty();
    if (mManager != nullptr)
        mManager->RefreshMouseOver();
}

void WidgetScroller::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    mVisibleSetDirty = true;
    Widget::Resize(x, y, width, height);
}

Widget* WidgetScroller::FindWidgetAt(int32_t x, int32_t y, int32_t flags, bool& found, int32_t& localX,
                                     int32_t& localY)
{
    // View coordinates become surface coordinates: a point at (5, 5) with scroll (0, 300) is
    // searched at (5, 305).
    return Widget::FindWidgetAt(x + mScrollX, y + mScrollY, flags, found, localX, localY);
}

Point WidgetScroller::GetChildOrigin()
{
    Point p = GetAbsPos();
    return Point(p.mX - mScrollX, p.mY - mScrollY);
}

void WidgetScroller::UpdateAll(ModalFlags& flags)
{
    if (mVisibleSetDirty)
        RebuildVisibleSet();
    Widget::UpdateAll(flags);
}

void WidgetScroller::DrawAll(ModalFlags& flags, Graphics* g)
{
    if (mVisibleSetDirty)
        RebuildVisibleSet();
    // Clipping comes before the translation, so it covers the widget's own rectangle; translating
    // back afterwards restores the caller's graphics.
    g->ClipRect(0, 0, mWidth, mHeight);
    g->Translate(-mScrollX, -mScrollY);
    Widget::DrawAll(flags, g);
    g->Translate(mScrollX, mScrollY);
}

}
