#pragma once

#include "widgets/EditListener.h"
#include "widgets/EditWidget.h"
#include "widgets/PropEditInterface.h"

namespace Lark
{

class PropEditBag;
class PropEditListener;

// The text field of a property bag; also the choice field, and it takes
// arithmetic on the current value ("+5", "(i*32)") when Return is pressed.
class PropEdit : public EditWidget, public PropEditInterface, public EditListener
{
public:
    PropEditBag* mBag;
    int32_t mKind = 0;
    Widget* mOwnerWidget;              // not owned; may be null
    PropEditListener* mPropListener;   // the owner widget's view; may be null
    bool mReturningFromList = false;
    int32_t mChoiceIndex = -1;         // into the bag's choices; -1 when typed

    PropEdit(PropEditBag* bag, Widget* ownerWidget);

    LarkString GetValueText() override;
    void SetValueText(const LarkString& text) override;
    void SetEditKind(int32_t kind) override;
    void ListClosed(int id) override;

    bool WantsFocus() override;
    void GotFocus() override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void KeyUp(int32_t key) override;
    void MouseEnter() override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseUpCount(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseWheel(int32_t steps) override;
    void Draw(Graphics* g) override;
    void ProcessKey(int32_t key, uint16_t character) override;

    // Evaluates the field's expression for every bound object.
    void ApplyArithmetic();

private:
    bool IsChoiceField() const { return mKind == KIND_CHOICE; }
};

// The green double outline of a focused property editor.
void DrawPropEditFocus(Graphics* g, int32_t width, int32_t height);

}
