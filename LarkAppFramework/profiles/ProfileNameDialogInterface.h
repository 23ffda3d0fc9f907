#pragma once

#include "text/LarkString.h"

namespace Lark
{

class Dialog;
class Widget;

// What the profile manager asks of the name dialog that its
// CreateNameDialog slot makes (a new player's name, dialog 1, or a rename,
// dialog 2). The dialog reports buttons 1000 (accept) and 1001 (cancel) to
// its dialog listener, which the manager makes itself.
class ProfileNameDialogInterface
{
public:
    virtual ~ProfileNameDialogInterface() = default;

    // The dialog itself, which the application shows and owns.
    virtual Dialog* GetDialog() = 0;
    // The name as typed, cleaned: runs of spaces made one, the ends trimmed.
    virtual LarkString GetName() = 0;
    // The raw text of the edit field.
    virtual LarkString GetEditText() = 0;
    virtual void SetEditText(const LarkString& text, bool selectAll) = 0;
    // The widget that takes the keyboard (the edit field); may be null.
    virtual Widget* GetEditWidget() = 0;
};

}
