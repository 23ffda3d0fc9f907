#pragma once

#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

// Told and asked by the edit fields, under the field's id. By default
// everything is allowed and nothing is done.
class EditListener
{
public:
    virtual ~EditListener() = default;

    // Return was pressed.
    virtual void EditWidgetText(int id, const LarkString& text)
    {
        (void)id;
        (void)text;
    }
    // After each processed key; before is the text before it.
    virtual void EditTextChanged(int id, int key, uint16_t character, const LarkString& before)
    {
        (void)id;
        (void)key;
        (void)character;
        (void)before;
    }
    virtual bool AllowKey(int id, int key)
    {
        (void)id;
        (void)key;
        return true;
    }
    virtual bool AllowChar(int id, uint16_t character)
    {
        (void)id;
        (void)character;
        return true;
    }
    virtual bool AllowKeyProcessing(int id, int key)
    {
        (void)id;
        (void)key;
        return true;
    }
    virtual bool AllowInsertChar(int id, uint16_t character)
    {
        (void)id;
        (void)character;
        return true;
    }
    virtual bool AllowTextChange(int id, const LarkString& newText)
    {
        (void)id;
        (void)newText;
        return true;
    }
};

}
