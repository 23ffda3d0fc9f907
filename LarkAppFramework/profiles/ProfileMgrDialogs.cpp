// The profile manager's dialogs: the player list (0), the name dialogs for
// a new player (1) and a rename (2), the delete confirmation (3) and the
// messages (4), and what their buttons do.
#include "profiles/ProfileMgr.h"

#include "profiles/Profile.h"
#include "profiles/ProfileMgrListener.h"
#include "profiles/ProfileNameDialogInterface.h"
#include "profiles/ProfileUserDialogInterface.h"

#include "app/LarkAppBase.h"
#include "parse/Localizer.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleDialog.h"
#include "widgets/WidgetManager.h"

#include "debug/Trace.h"

namespace Lark
{

namespace
{
// Whether the widget is in the tree below container, by address only: a
// widget that has gone is never touched.
bool InTree(WidgetContainer* container, const Widget* widget)
{
    // Recurses into every child before the next sibling, so a widget nested at any depth is found;
    // false comes only after the whole subtree was walked.
    for (Widget* child : container->mChildren)
        if (child == widget || InTree(child, widget))
            return true;
    return false;
}
}

ProfileUserDialogInterface* ProfileMgr::CreateUserDialog()
{
    return nullptr;
}

ProfileNameDialogInterface* ProfileMgr::CreateNameDialog(bool)
{
    return nullptr;
}

Dialog* ProfileMgr::CreateDeleteDialog(Profile* profile)
{
    // Text 1, formatted with the player's name, is the body and text 0 the title; text 2 relabels
    // the accepting button. The dialog comes back not yet added: ShowDeleteDialog sets its id and
    // listener and adds it.
    LarkString text = Localizer::Format(GetText(1), profile->mName);
    Dialog* dialog = mApp->NewDialog(DIALOG_DELETE, true, GetText(0), text, LarkString(), Dialog::BUTTONS_OK_CANCEL);
    if (dialog->mYesButton != nullptr)
        dialog->mYesButton->mLabel = GetText(2);
    if (dialog->mNoButton != nullptr)
        dialog->mNoButton->mLabel = "Cancel";
    return dialog;
}

ProfileUserDialogInterface* ProfileMgr::GetUserDialog()
{
    // Null both when no dialog 0 is open and when the dialog under that id is not a player list.
    return dynamic_cast<ProfileUserDialogInterface*>(mApp->GetDialog(DIALOG_USERS));
}

ProfileNameDialogInterface* ProfileMgr::GetNameDialog(int id)
{
    return dynamic_cast<ProfileNameDialogInterface*>(mApp->GetDialog(id));
}

void ProfileMgr::SaveFocus()
{
    // Only the first dialog of a stack records the focus, so a message over the name dialog never
    // saves the name dialog's field; closing the last dialog then gives back the widget from
    // before any dialog.
    if (mApp->GetDialogCount() == 0)
        mSavedFocus = mApp->mWidgetManager->mFocusWidget;
}

void ProfileMgr::RestoreFocus()
{
    Widget* saved = mSavedFocus;
    // Cleared before use, so a second RestoreFocus without a new SaveFocus does nothing.
    mSavedFocus = nullptr;
    // The widget may have left the tree, and been deleted, meanwhile.
    if (saved != nullptr && InTree(mApp->mWidgetManager, saved))
        mApp->mWidgetManager->SetFocus(saved);
}

void ProfileMgr::FocusTopDialog()
{
    if (mApp->mDialogList.empty())
        return;
    Dialog* top = mApp->mDialogList.back();
    Widget* focus = top;
    // The name dialogs give the keyboard to their edit field and the player list to its list; a
    // message, or a dialog whose widget is null, takes the focus itself.
    if (top->mId == DIALOG_NEW_NAME || top->mId == DIALOG_RENAME)
    {
        auto* named = dynamic_cast<ProfileNameDialogInterface*>(top);
        if (named != nullptr && named->GetEditWidget() != nullptr)
            focus = named->GetEditWidget();
    }
    else if (top->mId == DIALOG_USERS)
    {
        auto* users = dynamic_cast<ProfileUserDialogInterface*>(top);
        if (users != nullptr && users->GetListWidget() != nullptr)
            focus = users->GetListWidget();
    }
    mApp->mWidgetManager->SetFocus(focus);
}

void ProfileMgr::PlaceOverPrevious()
{
    if (mApp->mDialogList.size() < 2)
        return;
    auto last = mApp->mDialogList.rbegin();
    Dialog* top = *last;
    Dialog* below = *std::next(last);
    // Centres the top dialog over the one below and drops it 40 pixels: below at x 100, width 400,
    // and top width 200 give x 100 + (400 - 200) / 2 = 200.
    top->Resize(below->mX + (below->mWidth - top->mWidth) / 2, below->mY + 40, top->mWidth, top->mHeight);
}

void ProfileMgr::ShowUserDialog(ProfileMgrListener* listener)
{
    // The listener and the focus are stored before the factory runs, so they stay set even when no
    // dialog is made.
    mUserDialogListener = listener;
    SaveFocus();
    ProfileUserDialogInterface* users = CreateUserDialog();
    if (users == nullptr)
    {
        TraceLine("ProfileMgr: no player list dialog to show");
        return;
    }
    Dialog* dialog = users->GetDialog();
    dialog->mId = DIALOG_USERS;
    dialog->mShowOnlyWhenTopmost = mTopmostOnly;
    // A dialog under half the app's height sits at y 100, a taller one at 20: with app height 600,
    // a dialog 250 high goes to 100 and one 350 high to 20.
    int32_t y = dialog->mHeight < mApp->mHeight / 2 ? 100 : 20;
    dialog->Resize((mApp->mWidth - dialog->mWidth) / 2, y, dialog->mWidth, dialog->mHeight);
    dialog->mDialogListener = this;
    if (auto* skinned = dynamic_cast<SimpleDialog*>(dialog))
        skinned->SlideInFromTop();
    mApp->AddDialog(DIALOG_USERS, dialog);
    users->FillList(mProfiles);
    users->Relayout();
    // When the current player's name is not in the list the first line is selected; with no
    // current player nothing is selected here.
    if (mCurrentProfile && !users->SelectLineText(mCurrentProfile->mName))
        users->SelectLine(0);
    mApp->mWidgetManager->SetFocus(dialog);
    // A script that drives the game with the pointer reads here that its
    // click was taken.
    TraceLine("ProfileMgr: player list shown");
}

void ProfileMgr::ShowNameDialog(bool rename, const LarkString& name, ProfileMgrListener* listener)
{
    mNameListener = listener;
    SaveFocus();
    ProfileNameDialogInterface* named = CreateNameDialog(rename);
    if (named == nullptr)
    {
        TraceLine("ProfileMgr: no name dialog to show");
        return;
    }
    int id = rename ? DIALOG_RENAME : DIALOG_NEW_NAME;
    Dialog* dialog = named->GetDialog();
    dialog->mId = id;
    // The given name goes in only while the edit field is still empty, so text the factory already
    // put there stays.
    if (!name.IsEmpty() && named->GetEditText().IsEmpty())
        named->SetEditText(name, true);
    dialog->Resize((mApp->mWidth - dialog->mWidth) / 2, mDialogTop, dialog->mWidth, dialog->mHeight);
    dialog->mDialogListener = this;
    mApp->AddDialog(id, dialog);
    if (named->GetEditWidget() != nullptr)
        mApp->mWidgetManager->SetFocus(named->GetEditWidget());
}

void ProfileMgr::ShowRenameDialog(const LarkString& name, ProfileMgrListener* listener)
{
    // Looked up without loading; when no player has that name the target becomes null and no
    // dialog opens.
    mTargetProfile = FindProfile(name, false);
    if (mTargetProfile)
        ShowNameDialog(true, name, listener);
}

void ProfileMgr::ShowDeleteDialog(const LarkString& name)
{
    mTargetProfile = FindProfile(name, false);
    if (!mTargetProfile)
        return;
    SaveFocus();
    Dialog* dialog = CreateDeleteDialog(mTargetProfile.Get());
    dialog->mId = DIALOG_DELETE;
    dialog->mDialogListener = this;
    mApp->AddDialog(DIALOG_DELETE, dialog);
    PlaceOverPrevious();
}

void ProfileMgr::ShowEnterNameMessage()
{
    // Texts 4 and 5 are the empty-name message, 6 and 7 the name-conflict one.
    ShowMessage(GetText(4), GetText(5));
}

void ProfileMgr::ShowNameConflictMessage()
{
    ShowMessage(GetText(6), GetText(7));
}

void ProfileMgr::ShowMessage(const LarkString& title, const LarkString& text)
{
    SaveFocus();
    Dialog* dialog = mApp->NewDialog(DIALOG_MESSAGE, true, title, text, Dialog::GetButtonCaption(Dialog::kCaptionOk),
                                     Dialog::BUTTONS_FOOTER);
    // Its button reaches DialogButtonDepress under id 4, whose default case just closes it.
    dialog->mDialogListener = this;
    mApp->AddDialog(DIALOG_MESSAGE, dialog);
    PlaceOverPrevious();
}

void ProfileMgr::CloseDialog(int id)
{
    // With no dialog left the focus goes back to the widget saved before the first one opened,
    // else to the dialog now on top.
    mApp->KillDialog(id);
    if (mApp->GetDialogCount() == 0)
        RestoreFocus();
    else
        FocusTopDialog();
}

void ProfileMgr::DialogButtonDepress(int dialogId, int buttonId)
{
    // Only the first button accepts; any other counts as a refusal. Dialogs with no case, the
    // messages among them, just close.
    bool accepted = buttonId == Dialog::kFirstButtonId;
    switch (dialogId)
    {
    case DIALOG_USERS: CloseUserDialog(accepted); break;
    case DIALOG_NEW_NAME: NameDialogClosed(accepted); break;
    case DIALOG_RENAME: RenameDialogClosed(accepted); break;
    case DIALOG_DELETE: DeleteDialogClosed(accepted); break;
    default: CloseDialog(dialogId); break;
    }
}

void ProfileMgr::CloseUserDialog(bool accepted)
{
    ProfileUserDialogInterface* users = GetUserDialog();
    // No dialog 0 open: nothing changes and the listener is not told.
    if (users == nullptr)
        return;
    if (accepted)
    {
        // The old player's data is written before another becomes current; an empty selection
        // leaves no current player.
        if (mCurrentProfile)
            mCurrentProfile->SaveIfDirty();
        LarkString name = users->GetSelectedName();
        mCurrentProfile = name.IsEmpty() ? nullptr : FindProfile(name, true);
    }
    CloseDialog(DIALOG_USERS);
    ProfileMgrListener* listener = mUserDialogListener;
    // Cleared before the call, so a listener that opens the list again keeps the listener it sets.
    mUserDialogListener = nullptr;
    if (listener != nullptr)
        listener->UserDialogClosed(accepted);
}

void ProfileMgr::NameDialogClosed(bool accepted)
{
    ProfileNameDialogInterface* named = GetNameDialog(DIALOG_NEW_NAME);
    if (!accepted)
    {
        // The first player must have a name.
        if (!mCurrentProfile)
        {
            // With no current player a cancel is refused: the name dialog stays open under the
            // message.
            ShowEnterNameMessage();
            return;
        }
        CloseDialog(DIALOG_NEW_NAME);
        if (mNameListener != nullptr)
            mNameListener->ProfileSelected(nullptr);
        return;
    }
    LarkString name = named != nullptr ? named->GetName() : LarkString();
    if (name.IsEmpty())
    {
        ShowEnterNameMessage();
        return;
    }
    // Null when the name is taken; the conflict message then opens over the still-open name
    // dialog.
    Profile* profile = AddProfile(name, true);
    if (profile == nullptr)
    {
        ShowNameConflictMessage();
        return;
    }
    CloseDialog(DIALOG_NEW_NAME);
    if (mNameListener != nullptr)
    {
        // A listener gets the new player and the current player stays as it was; without one the
        // new player becomes current and the player list closes.
        mNameListener->ProfileSelected(profile);
        return;
    }
    if (mCurrentProfile)
        mCurrentProfile->SaveIfDirty();
    mCurrentProfile = profile;
    if (mApp->GetDialog(DIALOG_USERS) != nullptr)
        CloseDialog(DIALOG_USERS);
}

void ProfileMgr::RenameDialogClosed(bool accepted)
{
    ProfileNameDialogInterface* named = GetNameDialog(DIALOG_RENAME);
    if (!accepted)
    {
        CloseDialog(DIALOG_RENAME);
        if (mNameListener != nullptr)
            mNameListener->ProfilesChanged(mTargetProfile.Get(), false);
        return;
    }
    LarkString name = named != nullptr ? named->GetName() : LarkString();
    if (name.IsEmpty())
    {
        ShowEnterNameMessage();
        return;
    }
    Profile* found = FindProfile(name, true);
    // A name that finds the target itself passes, so renaming a player to its own name is no
    // conflict.
    if (found != nullptr && found != mTargetProfile.Get())
    {
        ShowNameConflictMessage();
        return;
    }
    if (!mTargetProfile)
    {
        CloseDialog(DIALOG_RENAME);
        return;
    }
    mTargetProfile->mName = name;
    // The rename lives only in memory until SaveProfiles writes the dirty list.
    mListDirty = true;
    CloseDialog(DIALOG_RENAME);
    if (ProfileUserDialogInterface* users = GetUserDialog())
        users->ReplaceSelectedLine(name);
    if (mNameListener != nullptr)
        mNameListener->ProfilesChanged(mTargetProfile.Get(), true);
}

void ProfileMgr::DeleteDialogClosed(bool accepted)
{
    CloseDialog(DIALOG_DELETE);
    // A local reference keeps the profile alive through DeleteFile and RemoveProfile after the
    // members have dropped it; the dialog is closed first in both cases.
    RefPtr<Profile> target = mTargetProfile;
    if (!accepted || !target)
        return;
    mTargetProfile = nullptr;
    if (mCurrentProfile == target)
        mCurrentProfile = nullptr;
    target->DeleteFile();
    RemoveProfile(target.Get());
    mListDirty = true;
    if (ProfileUserDialogInterface* users = GetUserDialog())
    {
        // The line selected after the removal becomes the current player only when the deleted one
        // was current; otherwise the current player's line is selected again.
        LarkString next = users->RemoveSelectedLine();
        if (mCurrentProfile)
            users->SelectLineText(mCurrentProfile->mName);
        else if (!next.IsEmpty())
            mCurrentProfile = FindProfile(next, true);
    }
    if (mCurrentProfile)
        return;
    // With still no current player the list's last profile takes over; when none is left and
    // mAskName is set, a name dialog with no listener opens, so accepting it makes the new player
    // current.
    mCurrentProfile = GetLastProfile();
    if (!mCurrentProfile && mProfiles.empty() && mAskName)
        ShowNameDialog(false, LarkString(), nullptr);
}

}
