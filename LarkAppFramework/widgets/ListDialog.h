#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/ListListener.h"
#include "widgets/SimpleDialog.h"

#include <cstdint>

namespace Lark
{

class Listbox;
class ListWidget;
class ScrollbarWidget;

// A SimpleDialog with a list box below its header: the player picks a line
// and confirms with button 1000, a double click or Return.
class ListDialog : public SimpleDialog, public ListListener
{
public:
    Listbox* mListbox = nullptr; // child
    ListWidget* mList = nullptr;
    ScrollbarWidget* mScrollbar = nullptr;
    int32_t mListBottom = 0; // above 0: the list ends at this y
    int32_t mSpaceBelowList = 100;
    int32_t mListTop = 0;    // 1 or more: the list starts at this y
    BoxMargins mListInsets;  // edge offsets of the list box around the list area
    BoxMargins mListMargins; // further offsets of the list area, for subclasses

    ListDialog(int32_t id, bool modal, const LarkString& header, const LarkString& lines,
               const LarkString& footer, int32_t buttonMode);
    ~ListDialog() override;

    // Empty when nothing valid is selected.
    LarkString GetSelectedText();
    int32_t GetSelectedIndex();
    bool SelectLine(int32_t index);
    // Case-insensitive; the first matching line.
    bool SelectLineText(const LarkString& text);
    void ScrollToSelection();
    void SetScrollPosition(double value);
    void Relayout();
    Rect GetListArea();

    void DrawOverlay(Graphics* g) override;
    void KeyDown(int32_t key) override;
    void MouseWheel(int32_t steps) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void ListClicked(int id, int line, int clickCount) override;
};

}
