#pragma once

#include "widgets/Widget.h"

#include <cstdint>
#include <list>

namespace Lark
{

class Graphics;

// A widget whose children live on a surface larger than itself: they keep
// their positions on that surface, and the widget shows the part of it that
// starts at its scroll offset, clipped to its own rectangle. Only children
// within 10 pixels of the visible part are kept in the ordinary child list
// (the visible set), so only they are updated, drawn and found under the
// mouse; the set is rebuilt lazily at the next update or draw. Children are
// drawn in the order they were added. The scroller deletes its children when
// it is destroyed.
class WidgetScroller : public Widget
{
public:
    WidgetList mAllChildren; // every child, in the order added
    bool mVisibleSetDirty = false;
    int32_t mScrollX = 0; // pixels of the surface left of and above the view
    int32_t mScrollY = 0;

    WidgetScroller();
    ~WidgetScroller() override;

    Widget* FindWidgetAt(int32_t x, int32_t y, int32_t flags, bool& found, int32_t& localX,
                         int32_t& localY) override;
    void AddWidget(Widget* widget) override;
    void RemoveWidget(Widget* widget) override;
    void RemoveAllWidgets(bool deleteWidgets, bool recursive) override;
    void UpdateAll(ModalFlags& flags) override;
    void DrawAll(ModalFlags& flags, Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    // Where the children's surface origin lies on the screen.
    Point GetChildOrigin() override;

    void SetScrollOffset(int32_t x, int32_t y);
    void SetScrollX(int32_t x) { SetScrollOffset(x, mScrollY); }
    void SetScrollY(int32_t y) { SetScrollOffset(mScrollX, y); }
    bool HasChild(Widget* widget) const;

private:
    void RebuildVisibleSet();
    // Every child back in the child list, so that walks over the whole
    // subtree (joining or leaving a manager) reach the hidden ones too.
    void ShowAllChildren();
};

}
