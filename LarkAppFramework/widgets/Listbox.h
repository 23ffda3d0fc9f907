#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/ListListener.h"
#include "widgets/Widget.h"

#include "graphics/Rect.h"

#include <cstdint>

namespace Lark
{

class DialogSkin;
class Font;
class Image;
class ListWidget;
class ScrollbarWidget;
class SimpleOverlayDraw;

// A ListWidget with its vertical scroll bar (shown only while there is
// something to scroll) and an optional nine-part frame, laid out inside
// signed insets: a positive left inset moves the left edge right, a
// positive right inset the right edge right, and so on. The list's events
// go straight to the listener given at construction.
class Listbox : public Widget, public ListListener
{
public:
    Image* mFrameImage = nullptr; // not owned; null: no frame
    bool mFrameOnTop = true;      // drawn after the list and the scroll bar
    ListWidget* mList = nullptr;  // child
    BoxMargins mListInsets;
    int32_t mScrollbarWidth = 0;
    ScrollbarWidget* mScrollbar = nullptr; // child
    BoxMargins mScrollbarInsets;           // the left value is not used

    // skin may be null: then a plain list in the small system font.
    Listbox(int32_t id, ListListener* listener, DialogSkin* skin);
    ~Listbox() override;

    void EnsureLineVisible(int32_t index);
    void EnsureSelectionVisible();
    // The list keeps the pointer.
    void SetFont(Font* font);
    Rect GetListRect();
    Rect GetScrollbarRect();

    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void MouseWheel(int32_t steps) override;

private:
    void Layout();
    void DrawFrame(Graphics* g);

    SimpleOverlayDraw* mOverlayDraw = nullptr; // child
    Font* mOwnFont = nullptr;                  // the small font of a list made without a skin
};

}
