#pragma once

#include "widgets/ListListener.h"

#include <cstdint>

namespace Lark
{

// What a property bag needs of its editors: the value moves in and out as
// text. No virtual destructor: the bag owns its editors as widgets.
class PropEditInterface : public ListListener
{
public:
    virtual LarkString GetValueText() = 0;
    virtual void SetValueText(const LarkString& text) = 0;
    virtual void SetEditKind(int32_t kind) { (void)kind; }
    virtual void SetDisplayText(const LarkString& name, const LarkString& label)
    {
        (void)name;
        (void)label;
    }
    // Whether the panel draws the row's label above the editor.
    virtual bool HasEditableValue() { return true; }

    // Editor kinds of a property row.
    enum
    {
        KIND_TEXT = 0,
        KIND_CHECKBOX = 1,
        KIND_BUTTON = 2,
        KIND_CHOICE = 0x10000
    };
};

}
