/*
 * Runs the choice between a local and a network duel in a yes/no dialog whose two buttons are
 * turned into the two modes. The network path runs through ContinueNetworkDuel in stages. It may
 * first open the rename dialog (at most once per dialog) or the network notice. The rename dialog
 * reports back through ProfilesChanged and the notice through OnDialogButton, and both call
 * ContinueNetworkDuel again, so each stage resumes the sequence. The sequence ends when this
 * dialog closes and the network duel starts.
 */
#include "net/DuelModeSelectDialog.h"

#include "MyApp.h"
#include "common/LocStrings.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "widgets/DialogButton.h"

namespace Lark
{

DuelModeSelectDialog::DuelModeSelectDialog(MyApp* app, BulwarkProfile* profile)
    : SimpleDialog(kDialogId, true, GetLocString(33), GetLocString(34), LarkString(), BUTTONS_YES_NO), mApp(app),
      mProfile(profile != nullptr ? profile : (app != nullptr ? app->GetCurrentProfile() : nullptr))
{
    // The yes and no buttons take the ids that ButtonDepress switches on.
    mYesButton->mId = kLocalButton;
    mYesButton->mLabel = GetLocString(35);
    mNoButton->mId = kNetworkButton;
    mNoButton->mLabel = GetLocString(36);
    mPassAllButtons = true;
    AddThirdButton(GetLocString(1), false);
    mShowOnlyWhenTopmost = true;
    mDialogListener = nullptr;
}

DuelModeSelectDialog::~DuelModeSelectDialog() = default;

void DuelModeSelectDialog::ButtonDepress(int id)
{
    switch (id)
    {
    case kLocalButton:
        StartLocalDuel();
        CloseDialog(kDialogId);
        break;
    case kNetworkButton:
        // This dialog is not closed here; ContinueNetworkDuel closes it only once the duel
        // actually starts.
        ContinueNetworkDuel();
        break;
    case kBackButton:
        CloseDialog(kDialogId);
        break;
    default:
        break;
    }
}

void DuelModeSelectDialog::DialogButtonDepress(int dialogId, int buttonId)
{
    OnDialogButton(dialogId, buttonId);
}

void DuelModeSelectDialog::OnDialogButton(int dialogId, int buttonId)
{
    (void)buttonId;
    // Any dialog reporting here is closed, but only the notice sets the seen flag and resumes. Any
    // of its buttons counts, since buttonId is ignored.
    CloseDialog(dialogId);
    if (dialogId != kNoticeDialogId)
        return;
    if (mProfile)
        mProfile->SetFlag(kNoticeSeenFlag, true);
    ContinueNetworkDuel();
}

void DuelModeSelectDialog::ProfilesChanged(Profile*, bool)
{
    ContinueNetworkDuel();
}

void DuelModeSelectDialog::ContinueNetworkDuel()
{
    // A profile whose name equals text 173 (ignoring case) is asked to rename only once per
    // dialog. If the player keeps the name, the next pass moves on to the notice.
    if (!mAskedForName && mProfile && mProfile->GetPrintableName().CompareNoCase(GetLocString(173)) == 0)
    {
        mAskedForName = true;
        AskForName();
        return;
    }
    if (mProfile && !mProfile->TestFlag(kNoticeSeenFlag))
    {
        ShowNetworkNotice();
        return;
    }
    // This dialog closes before the duel starts.
    CloseDialog(kDialogId);
    StartNetworkDuel();
}

void DuelModeSelectDialog::StartLocalDuel()
{
    if (mApp != nullptr)
        mApp->StartDuel(nullptr);
}

void DuelModeSelectDialog::StartNetworkDuel()
{
    if (mApp != nullptr)
        mApp->StartNetDuel();
}

void DuelModeSelectDialog::AskForName()
{
    if (mApp == nullptr || mApp->mProfileMgr == nullptr || !mProfile)
        return;
    // The raised flag makes the name dialog ask for a name to play under.
    const bool was = MyProfileMgr::IsDuelRename();
    // The previous value is put back as soon as ShowRenameDialog returns, so only the opening of
    // the rename dialog sees the flag raised.
    MyProfileMgr::SetDuelRename(true);
    mApp->mProfileMgr->ShowRenameDialog(mProfile->mName, this);
    MyProfileMgr::SetDuelRename(was);
}

void DuelModeSelectDialog::ShowNetworkNotice()
{
    if (mApp == nullptr)
        return;
    Dialog* notice = mApp->DoDialog(kNoticeDialogId, true, GetLocString(37), GetLocString(38), GetLocString(0),
                                    BUTTONS_FOOTER);
    // With this as listener, the notice's button press comes back through DialogButtonDepress to
    // OnDialogButton.
    if (notice != nullptr)
        notice->mDialogListener = this;
}

void DuelModeSelectDialog::CloseDialog(int id)
{
    if (mApp != nullptr)
        mApp->CloseDialogById(id);
}

}
