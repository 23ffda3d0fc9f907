#pragma once

#include <cstdint>

namespace Lark
{

// Implemented by the widget that owns a property panel.
class PropEditListener
{
public:
    // A value was applied and at least one object knew its key.
    virtual void PropertyChanged() {}
    // True sends the character or key to the owner instead of the field.
    virtual bool WantsChar(uint16_t character)
    {
        (void)character;
        return false;
    }
    virtual bool WantsKey(int32_t key)
    {
        (void)key;
        return false;
    }
};

}
