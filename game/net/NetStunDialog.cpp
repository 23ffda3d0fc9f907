/*
 * Lets the player pick or type the STUN server text. The combo box lists the servers from the
 * setting, or else the built-in list, and its edit field starts at the manager's current server.
 * GetServerText returns the field's text trimmed of spaces, for the opener to store. Return in the
 * field and Escape both go through ButtonDepress, as OK and Cancel respectively.
 */
#include "net/NetStunDialog.h"

#include "app/LarkAppBase.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "net/NetProfileMgr.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/SimpleInputDialog.h"

namespace Lark
{

namespace
{
constexpr int kKeyEscape = 27;
}

NetStunDialog::NetStunDialog(NetProfileMgr* profiles)
    : SimpleDialog(kDialogId, true, GetLocString(64), GetLocString(65), LarkString(), BUTTONS_OK_CANCEL),
      mNetProfiles(profiles)
{
    mCombo = mSkin->CreateComboBox(kComboId, this);
    mCombo->AddEditField(mSkin.Get(), this);
    if (FONT_LABEL != nullptr)
        mCombo->SetFont(FONT_LABEL);
    for (const std::string& server : GetStunServers())
        mCombo->AddLine(LarkString(server), false);
    const std::string current =
        profiles != nullptr ? profiles->mStunServer : std::string(NetProfileMgr::kDefaultStunServer);
    mCombo->SetText(LarkString(current));
    AddWidget(mCombo);
    // Key handling and first focus are both given to the combo's edit field.
    mKeyWidget = mCombo->mEdit;
    mDefaultFocusWidget = mCombo->mEdit;
}

NetStunDialog::~NetStunDialog()
{
    RemoveAllWidgets(true, false);
}

const std::vector<std::string>& NetStunDialog::GetBuiltInServers()
{
    static const std::vector<std::string> servers = {
        "stun.l.google.com:19302", "stun.cloudflare.com",     "stun.nextcloud.com",
        "stun.sipgate.net",        "stun.voipgate.com",       "stun.ekiga.net",
        "stun.stunprotocol.org",   "stun.antisip.com",        "stun.voip.blackberry.com",
        "stun.freeswitch.org",     "stun.services.mozilla.com",
    };
    return servers;
}

std::vector<std::string> NetStunDialog::GetStunServers()
{
    std::string stored;
    if (gLarkApp == nullptr || !gLarkApp->RegistryReadString(kServersSetting, stored) || stored.empty())
        return GetBuiltInServers();
    std::vector<std::string> servers;
    size_t start = 0;
    // The loop also handles the final piece: for example, "a, b,,c " yields a, b and c, and the
    // empty entry is dropped.
    while (start <= stored.size())
    {
        const size_t comma = stored.find(',', start);
        const size_t end = comma == std::string::npos ? stored.size() : comma;
        std::string entry = stored.substr(start, end - start);
        // Only spaces are trimmed. A piece made only of spaces ends up empty, because
        // find_first_not_of returns npos and the erase clears the whole piece.
        entry.erase(0, entry.find_first_not_of(' '));
        entry.erase(entry.find_last_not_of(' ') + 1);
        if (!entry.empty())
            servers.push_back(entry);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // A setting holding only commas or spaces falls back to the built-in list.
    return servers.empty() ? GetBuiltInServers() : servers;
}

std::string NetStunDialog::GetServerText()
{
    const LarkString text = mCombo->GetEditText();
    std::string server = SimpleInputDialog::ToSettingText(text);
    server.erase(0, server.find_first_not_of(' '));
    server.erase(server.find_last_not_of(' ') + 1);
    return server;
}

int32_t NetStunDialog::GetPreferredHeight(int32_t width)
{
    // The extra 80 pixels leave room for the combo box above the buttons.
    return SimpleDialog::GetPreferredHeight(width) + 80;
}

void NetStunDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleDialog::Resize(x, y, width, height);
    if (mCombo == nullptr || mYesButton == nullptr || mNoButton == nullptr)
        return;
    const int left = mYesButton->mX - mX;
    const int right = mNoButton->mX - mX + mNoButton->mWidth;
    // An edit field that has no height yet is given 24 pixels.
    const int comboHeight = mCombo->mEdit != nullptr && mCombo->mEdit->mHeight > 0 ? mCombo->mEdit->mHeight : 24;
    // The combo box spans from OK's left edge to Cancel's right edge, 40 pixels above the buttons.
    mCombo->Resize(left, mYesButton->mY - mY - 40 - comboHeight, right - left, comboHeight);
}

void NetStunDialog::EditWidgetText(int, const LarkString&)
{
    ButtonDepress(kFirstButtonId);
}

bool NetStunDialog::AllowKey(int, int key)
{
    if (key != kKeyEscape)
        return true;
    ButtonDepress(kSecondButtonId);
    // Returning false keeps Escape from reaching the edit field once Cancel has been pressed.
    return false;
}

}
