/*
 * Declares the yes/no editor of a property cell, which is both the bag's editor and its own click
 * listener.
 */
#pragma once

#include "widgets/Checkbox.h"
#include "widgets/CheckboxListener.h"
#include "widgets/PropEditInterface.h"

namespace Lark
{

class PropEditBag;

// The yes/no editor: "y" or "n", applied on every click.
class PropEditCheckbox : public Checkbox, public PropEditInterface, public CheckboxListener
{
public:
    PropEditBag* mBag;

    explicit PropEditCheckbox(PropEditBag* bag);

    LarkString GetValueText() override;
    void SetValueText(const LarkString& text) override;
    void CheckboxChecked(int id, bool checked) override;
    void Draw(Graphics* g) override;
};

}
