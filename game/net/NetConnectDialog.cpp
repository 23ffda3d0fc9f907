/*
 * Shows this machine's local and public network addresses beside a field for the opponent's
 * address, and wraps the session's RUDP connection as the address source the dialog reads. Each
 * Update checks the source again through ShowAddresses. ShowAddresses fills mLocalText once and
 * mPublicText when a STUN query ends, then sets mStunShown, which stays set until a refresh or a
 * new server choice clears it. Draw and Resize place the text and buttons relative to the combo
 * box. The combo box replaces the base dialog's hidden edit field as the place where the address
 * is typed. The profile manager, when present, supplies the combo list and the STUN server name.
 */
#include "net/NetConnectDialog.h"

#include "app/LarkAppBase.h"
#include "common/GameHelpers.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "net/NetAddressSource.h"
#include "net/NetProfile.h"
#include "net/NetProfileMgr.h"
#include "net/NetStunDialog.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/PopupList.h"
#include "widgets/WidgetManager.h"

#include "NetConnectionRUDP.h"

#include <algorithm>
#include <string>

namespace Lark
{

// ---- The session's connection as an address source

bool NetConnectionAddressSource::HasConnection()
{
    // The getter is asked on every query, so the connection may come and go while the dialog is
    // open; without one, each method below falls back to an empty address, 0 or NetStatus_None.
    return mGetter(mUser) != nullptr;
}

NetAddr NetConnectionAddressSource::GetLocalAddr()
{
    NetConnectionRUDP* rudp = mGetter(mUser);
    return rudp != nullptr ? rudp->GetLocalAddr() : NetAddr();
}

int NetConnectionAddressSource::GetLocalPort()
{
    NetConnectionRUDP* rudp = mGetter(mUser);
    return rudp != nullptr ? rudp->GetLocalPort() : 0;
}

bool NetConnectionAddressSource::IsStunRunning()
{
    NetConnectionRUDP* rudp = mGetter(mUser);
    int elapsed = 0;
    // Only the call's result counts; the time written into elapsed is not used.
    return rudp != nullptr && rudp->GetStunElapsed(&elapsed);
}

NetAddr NetConnectionAddressSource::GetStunAddr()
{
    NetConnectionRUDP* rudp = mGetter(mUser);
    return rudp != nullptr ? rudp->GetStunAddr() : NetAddr();
}

int NetConnectionAddressSource::GetStunStatus()
{
    NetConnectionRUDP* rudp = mGetter(mUser);
    return rudp != nullptr ? rudp->GetStunStatus() : NetStatus_None;
}

void NetConnectionAddressSource::StartStun(const std::string& server, bool force)
{
    if (NetConnectionRUDP* rudp = mGetter(mUser))
        rudp->StartStun(server, force);
}

// ---- The dialog

namespace
{

DialogButton* MakeButton(DialogSkin* skin, int id, ButtonListener* listener, const LarkString& label)
{
    DialogButton* button = skin->CreateButton(id, listener, label, nullptr);
    return button;
}

int LabelWidth(Font* font, const LarkString& label)
{
    // Without a font each character counts as 8 pixels, so a 10-character label measures 80.
    return font != nullptr ? font->StringWidth(label) : label.Length() * 8;
}

// Why a query that ended gave no public address.
constexpr int kNotFoundText = 53;
constexpr int kServerUnknownText = 1274;
constexpr int kNoAnswerText = 1275;
constexpr int kUnusableAnswerText = 1276;
constexpr int kUnreachableText = 1277;

// This machine's line when it knows no local address: the port it listens on.
LarkString LocalPortText(int port)
{
    // For port 35110 this gives " (Local Port: 35110)"; the leading space is part of the text.
    return LarkString(" (Local Port: " + std::to_string(port) + ")");
}

int StunFailureText(int status)
{
    // Reached only after a finished query left no address with an IP, which is why
    // NetStatus_Success still maps to the unusable-answer text; NetStatus_TimedOut, for example,
    // gives kNoAnswerText.
    switch (status)
    {
    case NetStatus_None: return kNotFoundText;
    case NetStatus_InvalidAddress: return kServerUnknownText;
    case NetStatus_TimedOut: return kNoAnswerText;
    case NetStatus_Success:
    case NetStatus_Failed:
    case NetStatus_TryNextServer: return kUnusableAnswerText;
    default: return kUnreachableText; // a system error on the way
    }
}

}

NetConnectDialog::NetConnectDialog(LarkAppBase* app, std::unique_ptr<NetAddressSource> source,
                                   NetProfileMgr* profiles)
    : SimpleInputDialog(kDialogId, true, GetLocString(48), GetLocString(49), LarkString(), BUTTONS_OK_CANCEL),
      mApp(app), mSource(std::move(source)), mNetProfiles(profiles)
{
    // The base dialog's edit stays hidden: the address is typed into the combo box's own field,
    // created below, which also gets the keys and the default focus.
    mYesButton->mLabel = GetLocString(50);
    if (FONT_LABEL != nullptr)
        mEdit->SetFont(FONT_LABEL, nullptr);
    mEdit->SetVisible(false);

    mStunButton = MakeButton(mSkin.Get(), kStunButton, this, GetLocString(47));
    // The width is the label's width plus 50, so the button fits its text whatever the font.
    mStunButton->Resize(0, 0, LabelWidth(FONT_LABEL, GetLocString(47)) + 50, mStunButton->mHeight);
    mStunButton->SetVisible(false);
    mProfilesButton = MakeButton(mSkin.Get(), kProfilesButton, this, GetLocString(46));
    mProfilesButton->SetVisible(false);
    mCopyPublicButton = MakeButton(mSkin.Get(), kCopyPublicButton, this, GetLocString(51));
    mCopyLocalButton = MakeButton(mSkin.Get(), kCopyLocalButton, this, GetLocString(51));
    // Both copy buttons carry the same label and so get the same width, which lets Resize stack
    // them in one right-aligned column.
    const int copyWidth = LabelWidth(FONT_LABEL, GetLocString(51)) + 50;
    mCopyPublicButton->Resize(0, 0, copyWidth, mCopyPublicButton->mHeight);
    mCopyLocalButton->Resize(0, 0, copyWidth, mCopyLocalButton->mHeight);
    for (DialogButton* button : {mStunButton, mProfilesButton, mCopyPublicButton, mCopyLocalButton})
        AddWidget(button);

    mProfileCombo = mSkin->CreateComboBox(kComboId, this);
    mProfileCombo->AddEditField(mSkin.Get(), this);
    if (FONT_LABEL != nullptr)
        mProfileCombo->SetFont(FONT_LABEL);
    mProfileCombo->mListMaxHeight = 350;
    // Picking a list line does not rewrite the field by itself; OnListClicked sets the profile's
    // name explicitly.
    mProfileCombo->mEditFollowsSelection = false;
    AddWidget(mProfileCombo);
    mKeyWidget = mProfileCombo->mEdit;
    mDefaultFocusWidget = mProfileCombo->mEdit;

    // Must come after the combo exists: it fills the list and puts the current profile's name into
    // the field.
    TakeCurrentProfile();
    mShowOnlyWhenTopmost = true;
    // The extra 200 pixels leave room below the message for the field, the two address lines and
    // their buttons.
    Resize(0, 0, kWidth, GetPreferredHeight(kWidth) + 200);
}

NetConnectDialog::~NetConnectDialog()
{
    RemoveAllWidgets(true, false);
    mEdit = nullptr;
}

void NetConnectDialog::AddedToManager(WidgetManager* manager)
{
    // The base handling runs first, then the combo field takes the focus.
    SimpleInputDialog::AddedToManager(manager);
    // The address is typed into the combo box's field.
    manager->SetFocus(mProfileCombo->mEdit);
}

LarkString NetConnectDialog::GetText()
{
    // Until the combo box exists, the base dialog's text is returned.
    return mProfileCombo != nullptr ? mProfileCombo->GetEditText() : SimpleInputDialog::GetText();
}

LarkString NetConnectDialog::AddressText(const NetAddr& address)
{
    return LarkString(address.GetAddressString(address.GetPort() != kDefaultPort));
}

bool NetConnectDialog::IsStunButtonShown() const
{
    return mStunButton->mVisible;
}

bool NetConnectDialog::IsCopyPublicShown() const
{
    return mCopyPublicButton->mVisible;
}

bool NetConnectDialog::IsCopyLocalEnabled() const
{
    return !mCopyLocalButton->mDisabled;
}

std::string NetConnectDialog::StunServer() const
{
    // Used only by the periodic refresh in Update; ChooseStunServer passes its own server.
    return mNetProfiles != nullptr ? mNetProfiles->mStunServer : std::string(NetProfileMgr::kDefaultStunServer);
}

void NetConnectDialog::ButtonDepress(int id)
{
    // Ids not handled here, such as OK and Cancel, go to the base dialog; the copy buttons do
    // nothing without an app.
    switch (id)
    {
    case kCopyPublicButton:
        if (mApp != nullptr)
            mApp->CopyToClipboard(mPublicText);
        return;
    case kCopyLocalButton:
        if (mApp != nullptr)
            mApp->CopyToClipboard(mLocalText);
        return;
    case kProfilesButton:
        if (mNetProfiles != nullptr)
            mNetProfiles->ShowUserDialog(this);
        return;
    case kStunButton:
        OpenStunDialog();
        return;
    default:
        SimpleInputDialog::ButtonDepress(id);
    }
}

void NetConnectDialog::OpenStunDialog()
{
    if (mApp == nullptr)
        return;
    // The new dialog is at least as wide as this one, centered on it horizontally and sharing its
    // top; its replies come back through DialogButtonDepress because this dialog is set as its
    // listener.
    auto* stun = new NetStunDialog(mNetProfiles);
    const int width = std::max(stun->mWidth, mWidth);
    stun->Resize(mX + (mWidth - width) / 2, mY, width, stun->GetPreferredHeight(width));
    stun->mDialogListener = this;
    mApp->AddDialog(kStunDialogId, stun);
}

void NetConnectDialog::Update()
{
    SimpleInputDialog::Update();
    // With kStunRefreshUpdates at 1000 this runs on updates 1000, 2000 and so on, but only once an
    // address was found; the query starts without force, and clearing mStunShown lets
    // ShowAddresses read its result.
    if (mUpdateCount % kStunRefreshUpdates == 0 && mPublicFound)
    {
        // A found address is asked for again now and then (it may change).
        mStunShown = false;
        mSource->StartStun(StunServer(), false);
    }
    ShowAddresses();
}

void NetConnectDialog::ShowAddresses()
{
    // Once a result has been shown nothing is read again until mStunShown is cleared; without a
    // connection both lines keep their last text.
    if (mStunShown || !mSource->HasConnection())
        return;
    // The local line is worked out once, on the first check that has a connection, and is not
    // refreshed afterwards.
    if (mLocalText.IsEmpty())
    {
        // Without a local address (never a loopback one: a friend could
        // not type it) the line names the port this machine listens on,
        // and there is no address to copy.
        const NetAddr local = mSource->GetLocalAddr();
        mLocalText = local.HasIP() ? AddressText(local) : LocalPortText(mSource->GetLocalPort());
        mCopyLocalButton->SetDisabled(!local.HasIP());
        MarkDirty();
    }
    if (mSource->IsStunRunning())
    {
        // During a refresh the address found earlier stays on screen; only a first search shows
        // the waiting text.
        if (!mPublicFound)
            mPublicText = GetLocString(52);
        return;
    }
    const NetAddr found = mSource->GetStunAddr();
    // A refresh that finds no address keeps the old one, since the failure text is set only while
    // mPublicFound is false.
    if (found.HasIP())
    {
        mPublicFound = true;
        mPublicText = AddressText(found);
    }
    else if (!mPublicFound)
    {
        mPublicText = GetLocString(StunFailureText(mSource->GetStunStatus()));
    }
    mStunShown = true;
    // Resize puts the STUN button on the copy-public row, so one or the other is shown: copy when
    // an address was found, the server choice otherwise.
    mStunButton->SetVisible(!mPublicFound);
    mCopyPublicButton->SetVisible(mPublicFound);
    MarkDirty();
}

void NetConnectDialog::Draw(Graphics* g)
{
    SimpleInputDialog::Draw(g);
    // Falls back to the base dialog's line font; with neither, only the base dialog is drawn.
    Font* font = FONT_LABEL != nullptr ? FONT_LABEL : mLinesFont;
    if (font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Color(255, 255, 255));
    const int fieldX = mProfileCombo->mX;
    // Each line's baseline sits the font's ascent plus 10 below the top of its copy button, so the
    // text lines up with the button.
    const int publicY = mCopyPublicButton->mY + font->GetAscent() + 10;
    const int localY = mCopyLocalButton->mY + font->GetAscent() + 10;
    g->DrawString(GetLocString(54), fieldX, publicY);
    g->DrawString(GetLocString(55), fieldX, localY);
    const int rightEdge = mCopyPublicButton->mX - 50;
    // Without a public address the line says why, before the button that
    // chooses another address server.
    const int publicRight = mStunButton->mVisible ? mStunButton->mX - 50 : rightEdge;
    const int publicLeft = fieldX + font->StringWidth(GetLocString(54)) + 10;
    // The public line is drawn once an address is found, otherwise only after update 100. It is
    // right-aligned to publicRight but never starts left of its label's end: with publicLeft 200,
    // publicRight 500 and a 400-pixel text, it starts at 200.
    if (mPublicFound || mUpdateCount > 100)
        g->DrawString(mPublicText, std::max(publicLeft, publicRight - font->StringWidth(mPublicText)), publicY);
    // The local line is right-aligned to 50 pixels left of the copy buttons, with no left limit.
    g->DrawString(mLocalText, rightEdge - font->StringWidth(mLocalText), localY);
    if (!mSelectedProfile)
        return;
    // The remembered profile's label after the typed address.
    const LarkString label = LarkString("(") + mSelectedProfile->mLabel + LarkString(")");
    if (mSelectedProfile->mLabel.IsEmpty())
        return;
    // The label is right-aligned 45 pixels inside the field's right edge, but starts at least 15
    // pixels past the typed text, so a long address pushes it right instead of being drawn over.
    const int fieldRight = mProfileCombo->mX + mProfileCombo->mWidth - 45;
    const int typedEnd = mProfileCombo->mX + font->StringWidth(GetText()) + 10;
    const int x = std::max(fieldRight - font->StringWidth(label), typedEnd + 5);
    g->SetColor(Color(180, 180, 180));
    g->DrawString(label, x, mProfileCombo->mY + mProfileCombo->mHeight - 12);
}

void NetConnectDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleInputDialog::Resize(x, y, width, height);
    if (mProfileCombo == nullptr)
        return;
    // The field under the text, the copy buttons under it, right-aligned.
    // Measured, not the drawn text's bottom: the first layout comes before
    // the first draw.
    const int fieldY = GetTextBottom(width) + 26;
    // The right edge is read from the hidden edit before anything moves; every button below aligns
    // to it.
    int fieldRight = mEdit->mX + mEdit->mWidth;
    mEdit->Resize(mEdit->mX, fieldY, mEdit->mWidth, mEdit->mHeight);
    // The copy-public row starts 50 pixels below the field and the copy-local row 10 pixels below
    // that; the STUN button takes the copy-public row at the same right edge.
    mCopyPublicButton->Resize(fieldRight - mCopyPublicButton->mWidth, fieldY + mEdit->mHeight + 50,
                              mCopyPublicButton->mWidth, mCopyPublicButton->mHeight);
    mCopyLocalButton->Resize(mCopyPublicButton->mX, mCopyPublicButton->mY + mCopyPublicButton->mHeight + 10,
                             mCopyLocalButton->mWidth, mCopyLocalButton->mHeight);
    mStunButton->Resize(fieldRight - mStunButton->mWidth, mCopyPublicButton->mY, mStunButton->mWidth,
                        mStunButton->mHeight);
    // The profiles button is hidden in the constructor, so normally this is skipped and the combo
    // spans the edit's full width; when the button is shown, the combo ends 10 pixels before it.
    if (mProfilesButton->mVisible)
    {
        mProfilesButton->Resize(fieldRight - 5 - mProfilesButton->mWidth, fieldY, mProfilesButton->mWidth,
                                mProfilesButton->mHeight);
        fieldRight = mProfilesButton->mX - 10;
    }
    mProfileCombo->Resize(mEdit->mX, fieldY, fieldRight - mEdit->mX, mEdit->mHeight);
}

void NetConnectDialog::KeyChar(uint16_t character)
{
    // In debug mode an 's' or 'S' opens the STUN server choice instead of being passed to the base
    // dialog.
    if ((character == 's' || character == 'S') && IsDebugMode())
    {
        OpenStunDialog();
        return;
    }
    SimpleInputDialog::KeyChar(character);
}

void NetConnectDialog::EditWidgetText(int id, const LarkString& text)
{
    // Return in the field connects, as the input dialog does.
    SimpleInputDialog::EditWidgetText(id, text);
}

void NetConnectDialog::EditTextChanged(int, int, uint16_t, const LarkString&)
{
    OnAddressTextChanged();
}

void NetConnectDialog::OnAddressTextChanged()
{
    // Without a profile manager, typed text never selects a profile.
    if (mNetProfiles == nullptr)
        return;
    auto* found = dynamic_cast<NetProfile*>(mNetProfiles->FindProfile(GetText(), true));
    // Only a change of match refills the list and redraws; a result that is not a NetProfile
    // counts as no match and clears the selection.
    if (found == mSelectedProfile.Get())
        return;
    mSelectedProfile = found;
    FillCombo();
    MarkDirty();
}

void NetConnectDialog::OnListClicked(int listId, int line)
{
    if (listId != kComboId || mNetProfiles == nullptr)
        return;
    // The clicked line is used as an index into the manager's profile list, the same order in
    // which FillCombo added the names.
    NetProfile* profile = mNetProfiles->GetNetProfile(size_t(line));
    if (profile == nullptr)
        return;
    // The choice also becomes the manager's current profile, so TakeCurrentProfile picks it up
    // again later.
    mNetProfiles->SetCurrentProfile(profile);
    mSelectedProfile = profile;
    mProfileCombo->SetText(profile->mName);
    MarkDirty();
}

void NetConnectDialog::OnProfileDialogClosed(bool confirmed)
{
    // A cancelled profile dialog leaves the list and the field as they were.
    if (confirmed)
        TakeCurrentProfile();
}

void NetConnectDialog::ListClicked(int id, int line, int)
{
    OnListClicked(id, line);
}

void NetConnectDialog::UserDialogClosed(bool accepted)
{
    OnProfileDialogClosed(accepted);
}

void NetConnectDialog::DialogButtonDepress(int dialogId, int buttonId)
{
    OnDialogButton(dialogId, buttonId);
}

void NetConnectDialog::OnDialogButton(int dialogId, int buttonId)
{
    if (dialogId != kStunDialogId)
        return;
    // The server text is read before dialog 29 is killed below; any of its buttons closes it, but
    // only the first applies the text.
    if (buttonId == kFirstButtonId && mApp != nullptr)
    {
        auto* stun = dynamic_cast<NetStunDialog*>(mApp->GetDialog(kStunDialogId));
        ChooseStunServer(stun != nullptr ? stun->GetServerText() : std::string());
    }
    if (mApp != nullptr)
        mApp->KillDialog(kStunDialogId);
}

void NetConnectDialog::ChooseStunServer(const std::string& server)
{
    if (server.empty())
        return;
    // Clearing both flags makes the next ShowAddresses treat the query as a first search: it shows
    // the waiting text, then the address or the failure reason.
    mPublicFound = false;
    mStunShown = false;
    if (mNetProfiles != nullptr)
        mNetProfiles->SetStunServer(server);
    mSource->StartStun(server, true);
    // While the new query runs, the copy button takes the row and shows the waiting text;
    // ShowAddresses sets both buttons again once the query ends.
    if (mStunButton->mVisible)
    {
        mStunButton->SetVisible(false);
        mCopyPublicButton->SetVisible(true);
    }
}

void NetConnectDialog::FillCombo()
{
    // Cleared first, so without a profile manager the list stays empty.
    mProfileCombo->Clear();
    if (mNetProfiles == nullptr)
        return;
    // Profiles are read by index until the first null, so the list holds every profile before the
    // first gap.
    for (size_t i = 0;; ++i)
    {
        NetProfile* profile = mNetProfiles->GetNetProfile(i);
        if (profile == nullptr)
            break;
        mProfileCombo->AddLine(profile->mName, false);
    }
}

void NetConnectDialog::TakeCurrentProfile()
{
    FillCombo();
    // The selection follows the manager's current profile, null included; when there is none, the
    // field keeps its text.
    NetProfile* current = mNetProfiles != nullptr ? mNetProfiles->GetCurrentNetProfile() : nullptr;
    mSelectedProfile = current;
    if (current != nullptr)
        mProfileCombo->SetText(current->mName);
}

}
