#pragma once
#include "widgets/EditListener.h"
#include "widgets/ListListener.h"
#include "widgets/SimpleDialog.h"

#include <string>
#include <vector>

namespace Lark
{

class ComboBox;
class NetProfileMgr;

// The choice of the STUN server that finds this machine's public address
// (dialog 29): a combo box of the known servers over an edit field that
// starts with the network profiles' current server. Return in the field
// presses OK, Escape Cancel; its opener reads GetServerText.
class NetStunDialog : public SimpleDialog, public EditListener, public ListListener
{
public:
    static constexpr int kDialogId = 29;
    static constexpr int kComboId = 2;
    // Setting that replaces the built-in list: server texts separated by
    // commas.
    static constexpr const char* kServersSetting = "StunServers";

    explicit NetStunDialog(NetProfileMgr* profiles);
    ~NetStunDialog() override;

    // The servers offered, in order: the setting's, else the built-in
    // eleven.
    static std::vector<std::string> GetStunServers();
    static const std::vector<std::string>& GetBuiltInServers();

    std::string GetServerText();
    ComboBox* GetCombo() const { return mCombo; }

    int32_t GetPreferredHeight(int32_t width) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void EditWidgetText(int id, const LarkString& text) override;
    bool AllowKey(int id, int key) override;

private:
    // Where the server choice comes from; read only while the dialog is
    // built.
    [[maybe_unused]] NetProfileMgr* mNetProfiles;
    ComboBox* mCombo = nullptr; // child
};

}
