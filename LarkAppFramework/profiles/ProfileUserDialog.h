#pragma once

#include "profiles/ProfileUserDialogInterface.h"
#include "widgets/ListDialog.h"

#include <cstdint>

namespace Lark
{

class DialogButton;
class ProfileMgr;

// The skinned player list (the manager's dialog 0): one line per player,
// sorted ignoring case, with Rename (button 0), Delete (1) and Create New
// Player (2) above the dialog's Ok (1000) and Cancel (1001). Every action
// goes back to the manager; the dialog holds no profiles.
class ProfileUserDialog : public ListDialog, public ProfileUserDialogInterface
{
public:
    enum
    {
        BUTTON_RENAME = 0,
        BUTTON_DELETE = 1,
        BUTTON_NEW = 2
    };

    DialogButton* mNewButton = nullptr;    // children of the dialog
    DialogButton* mDeleteButton = nullptr;
    DialogButton* mRenameButton = nullptr;
    ProfileMgr* mManager;                  // not null; not owned

    explicit ProfileUserDialog(ProfileMgr* manager);
    ~ProfileUserDialog() override;

    void Update() override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Ctrl+R (recover the list) and Ctrl+P / Ctrl+Shift+P (add or remove the
    // test players) while the application's debug keys are on.
    void KeyDown(int32_t key) override;
    int32_t GetPreferredHeight(int32_t width) override;
    void ButtonDepress(int32_t id) override;

    // Adds the line in sorted place, selects it and scrolls to it.
    void AddAndSelectLine(const LarkString& text);

    // ProfileUserDialogInterface
    Dialog* GetDialog() override { return this; }
    void FillList(const std::vector<RefPtr<Profile>>& profiles) override;
    void ReplaceSelectedLine(const LarkString& text) override;
    LarkString RemoveSelectedLine() override;
    LarkString GetSelectedName() override;
    bool SelectLineText(const LarkString& text) override { return ListDialog::SelectLineText(text); }
    bool SelectLine(int32_t index) override { return ListDialog::SelectLine(index); }
    void Relayout() override { ListDialog::Relayout(); }
    Widget* GetListWidget() override;

protected:
    // Closes this list and has the manager show it again (after a
    // developer action changed the players).
    void Reopen();
};

}
