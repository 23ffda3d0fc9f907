#pragma once
#include "core/RefPtr.h"
#include "profiles/ProfileMgrListener.h"
#include "widgets/DialogListener.h"
#include "widgets/ListListener.h"
#include "widgets/SimpleInputDialog.h"

#include <memory>
#include <string>

namespace Lark
{

class ComboBox;
class DialogButton;
class LarkAppBase;
class NetAddr;
class NetAddressSource;
class NetProfile;
class NetProfileMgr;

// The address entry of a network duel (dialog 19): this machine's public
// address (found by STUN) and local address, each with a copy button, and
// the other machine's address, typed or picked from the remembered network
// profiles in the combo box. Buttons 1000 (connect) and 1001 go to the
// session manager; 0 and 1 copy the addresses; 4 (shown when no public
// address was found) opens the STUN server choice (dialog 29).
class NetConnectDialog : public SimpleInputDialog, public ListListener, public ProfileMgrListener, public DialogListener
{
public:
    static constexpr int kDialogId = 19;
    static constexpr int kStunDialogId = 29;
    static constexpr int kWidth = 700;
    static constexpr int kCopyPublicButton = 0;
    static constexpr int kCopyLocalButton = 1;
    static constexpr int kProfilesButton = 3;
    static constexpr int kStunButton = 4;
    static constexpr int kComboId = 2;
    static constexpr int kDefaultPort = 35110;
    // Updates between refreshes of a found public address.
    static constexpr int kStunRefreshUpdates = 1000;

    // app copies to the clipboard and shows dialog 29 (may be null in
    // tests); profiles may be null (no remembered addresses).
    NetConnectDialog(LarkAppBase* app, std::unique_ptr<NetAddressSource> source, NetProfileMgr* profiles);
    ~NetConnectDialog() override;

    virtual void OnAddressTextChanged();
    virtual void OnDialogButton(int dialogId, int buttonId);
    virtual void OnListClicked(int listId, int line);
    virtual void OnProfileDialogClosed(bool confirmed);

    LarkString GetText() override;
    void AddedToManager(WidgetManager* manager) override;
    void ButtonDepress(int id) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void KeyChar(uint16_t character) override;
    void EditWidgetText(int id, const LarkString& text) override;
    void EditTextChanged(int id, int key, uint16_t character, const LarkString& before) override;
    void ListClicked(int id, int line, int clickCount) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void UserDialogClosed(bool accepted) override;

    // The text of an address as shown: the port only when not 35110.
    static LarkString AddressText(const NetAddr& address);
    const LarkString& GetPublicText() const { return mPublicText; }
    const LarkString& GetLocalText() const { return mLocalText; }
    bool IsPublicFound() const { return mPublicFound; }
    bool IsStunButtonShown() const;
    bool IsCopyPublicShown() const;
    bool IsCopyLocalEnabled() const;
    NetProfile* GetSelectedProfile() const { return mSelectedProfile.Get(); }
    ComboBox* GetCombo() const { return mProfileCombo; }
    DialogButton* GetStunButton() const { return mStunButton; }
    void OpenStunDialog();
    // Dialog 29's OK with its text: a new server asked at once; empty
    // changes nothing.
    void ChooseStunServer(const std::string& server);

private:
    void ShowAddresses();
    void FillCombo();
    void TakeCurrentProfile();
    std::string StunServer() const;

    LarkAppBase* mApp;
    std::unique_ptr<NetAddressSource> mSource;
    bool mStunShown = false;
    DialogButton* mStunButton = nullptr;   // owned (an extra widget)
    ComboBox* mProfileCombo = nullptr;     // child
    DialogButton* mProfilesButton = nullptr;
    DialogButton* mCopyPublicButton = nullptr;
    DialogButton* mCopyLocalButton = nullptr;
    RefPtr<NetProfile> mSelectedProfile;
    LarkString mPublicText;
    bool mPublicFound = false;
    LarkString mLocalText;
    NetProfileMgr* mNetProfiles;
};

}
