#pragma once

#include "core/RefPtr.h"
#include "text/LarkString.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class Dialog;
class Profile;
class Widget;

// What the profile manager asks of the player list that its
// CreateUserDialog slot makes (dialog 0): one line per player name, sorted
// ignoring case, and buttons that call back into the manager.
class ProfileUserDialogInterface
{
public:
    virtual ~ProfileUserDialogInterface() = default;

    // The dialog itself, which the application shows and owns.
    virtual Dialog* GetDialog() = 0;
    // One line per profile name, then sorted ascending ignoring case.
    virtual void FillList(const std::vector<RefPtr<Profile>>& profiles) = 0;
    // With a line selected: removes it, adds text in sorted place and
    // selects it; nothing without a selection.
    virtual void ReplaceSelectedLine(const LarkString& text) = 0;
    // Removes the selected line; the line now at its place (or the one
    // before it) becomes selected and its text is returned; "" when nothing
    // valid was selected or the list became empty.
    virtual LarkString RemoveSelectedLine() = 0;
    // "" when nothing is selected.
    virtual LarkString GetSelectedName() = 0;
    // Selects the first line equal to text ignoring case; false when none.
    virtual bool SelectLineText(const LarkString& text) = 0;
    // Selects line index; false when there is no such line.
    virtual bool SelectLine(int32_t index) = 0;
    virtual void Relayout() = 0;
    // The widget that takes the keyboard (the list); may be null.
    virtual Widget* GetListWidget() = 0;
};

}
