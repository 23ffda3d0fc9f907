#pragma once

#include "widgets/EditWidget.h"

#include <cstdint>

namespace Lark
{

class MultilineEditWidget;

// One shown line of a MultilineEditWidget: an edit field in multi-line mode
// whose listener is the editor. Its id is its index in the editor; it
// borrows the editor's font and shows the editor's selection.
class MultilineEditLine : public EditWidget
{
public:
    MultilineEditWidget* mOwner; // not owned

    MultilineEditLine(int32_t id, MultilineEditWidget* owner);
    ~MultilineEditLine() override;

    void Draw(Graphics* g) override;
    void GotFocus() override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseDrag(int32_t x, int32_t y) override;
    void MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseWheel(int32_t steps) override;
};

}
