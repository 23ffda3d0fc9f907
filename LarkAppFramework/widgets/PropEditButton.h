#pragma once

#include "widgets/ButtonListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/PropEditInterface.h"

namespace Lark
{

class PropEditBag;

// A button that hands the row's button value to the objects when clicked.
class PropEditButton : public ButtonWidget, public PropEditInterface, public ButtonListener
{
public:
    PropEditBag* mBag;

    explicit PropEditButton(PropEditBag* bag);

    LarkString GetValueText() override;
    void SetValueText(const LarkString& text) override;
    void SetDisplayText(const LarkString& name, const LarkString& label) override;
    bool HasEditableValue() override;
    void ButtonDepress(int id) override;
    void Draw(Graphics* g) override;
};

}
