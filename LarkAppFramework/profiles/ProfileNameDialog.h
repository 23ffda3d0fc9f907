#pragma once

#include "profiles/ProfileNameDialogInterface.h"
#include "widgets/EditListener.h"
#include "widgets/SimpleDialog.h"

#include <cstdint>

namespace Lark
{

class EditWidget;
class ProfileMgr;

// The skinned dialog in which the player types a name: a new player's
// (the manager's dialog 1) or a new name for an existing one (dialog 2).
// Buttons 1000 (Ok, also Return in the field) and 1001 (Cancel) go to the
// dialog listener, which the manager makes itself. The field takes at most
// GetMaxNameLength() characters.
class ProfileNameDialog : public SimpleDialog, public EditListener, public ProfileNameDialogInterface
{
public:
    EditWidget* mEdit = nullptr; // child of the dialog
    ProfileMgr* mManager;        // whose texts it shows; may be null (the shared table); not owned

    ProfileNameDialog(bool rename, ProfileMgr* manager);
    ~ProfileNameDialog() override;

    // The longest name any name dialog made afterwards takes (12 unless set;
    // the game sets 30).
    static void SetMaxNameLength(int32_t length);
    static int32_t GetMaxNameLength();
    // Runs of spaces become one space (a leading space counts as following
    // one), then white space is trimmed from both ends.
    static LarkString CleanName(const LarkString& text);

    void AddedToManager(WidgetManager* manager) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    int32_t GetPreferredHeight(int32_t width) override;
    void ButtonDepress(int32_t id) override;
    virtual void PressOk();

    // ProfileNameDialogInterface
    Dialog* GetDialog() override { return this; }
    LarkString GetName() override;
    LarkString GetEditText() override;
    void SetEditText(const LarkString& text, bool selectAll) override;
    Widget* GetEditWidget() override;

    // EditListener: Return accepts.
    void EditWidgetText(int id, const LarkString& text) override;
};

}
