#pragma once

#include "widgets/ListListener.h"
#include "widgets/Widget.h"

#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

class DialogSkin;
class Font;
class Listbox;
class ListWidget;

// A list that opens as the manager's pop-up widget, optionally under a
// title bar, and closes when a line is chosen, on Escape, when it loses
// the focus or when the player clicks outside it. However it closes, the
// listener is told ListClosed once per opening.
class PopupList : public Widget, public ListListener
{
public:
    ListWidget* mList = nullptr;  // the list box's list
    Listbox* mListbox = nullptr;  // child
    int32_t mId;
    ListListener* mListener;      // not owned; may be null
    Widget* mFocusToRestore = nullptr; // not owned
    bool mOpen = false;
    LarkString mTitle;
    int32_t mTitleHeight = 20;

    // skin may be null: a plain white list.
    PopupList(int32_t id, ListListener* listener, DialogSkin* skin);
    ~PopupList() override;

    // Opens at (x, y) in manager coordinates, kept 4 pixels inside the
    // manager and, when exclusion is given, moved off that rectangle.
    void Open(WidgetManager* manager, int32_t x, int32_t y, int32_t width, int32_t maxHeight,
              const Rect* exclusion);
    void Close();

    void Clear();
    void AddLine(const LarkString& text, bool sorted);
    void SetLine(int32_t index, const LarkString& text);
    void SetLineValue(int32_t index, int32_t value);
    int32_t GetLineValue(int32_t index);
    LarkString GetLine(int32_t index);
    void SetLineCount(int32_t count);
    void SetSelect(int32_t index);
    void SetFont(Font* font);
    void SetTitle(const LarkString& title);

    void RemovedFromManager(WidgetManager* manager) override;
    void Draw(Graphics* g) override;
    void LostFocus() override;
    void KeyDown(int32_t key) override;
    void MouseWheel(int32_t steps) override;
    void ListClicked(int id, int line, int clickCount) override;
    void ListDrawItem(Graphics* g, int id, int line, int y, const LarkString& text, int x, int textY) override;
};

}
