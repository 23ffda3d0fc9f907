/*
 * Builds the player-list dialog on ListDialog: a list sorted ignoring case, Ok/Cancel footer
 * buttons with the application's captions, and Rename, Delete and New buttons laid out above them.
 * Button presses and developer keys go to the profile manager. The manager does the work and calls
 * back through the interface methods to fill, edit and select lines. AddAndSelectLine and
 * RemoveSelectedLine relayout and scroll so the selection stays in view.
 */
#include "profiles/ProfileUserDialog.h"

#include "profiles/Profile.h"
#include "profiles/ProfileMgr.h"

#include "app/LarkAppBase.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/ListWidget.h"

#include <algorithm>

namespace Lark
{

namespace
{
const int32_t kKeyP = 80;
const int32_t kKeyR = 82;
// The message box's button set and answer for OK and Cancel.
const int kOkCancel = 1;
const int kAnswerOk = 1;
}

ProfileUserDialog::ProfileUserDialog(ProfileMgr* manager)
    : ListDialog(0, true, LarkString(), LarkString(), LarkString(), BUTTONS_OK_CANCEL), mManager(manager)
{
    mHeader = ProfileMgr::GetTextOf(manager, 11);
    // Leaves room under the list for the two button rows that Resize places above the footer.
    mSpaceBelowList = 140;
    // With this comparator, AddLine with true puts a line in its case-insensitive sorted place.
    mList->mComparator = [](const LarkString& a, const LarkString& b) { return a.CompareNoCase(b); };
    mList->mReplacementChar = '?';
    // A default size is set only when nothing has sized the dialog yet.
    if (mWidth == 0 && mHeight == 0)
        Widget::Resize(mX, mY, 350, 350);
    mRenameButton = mSkin->CreateButton(BUTTON_RENAME, this, ProfileMgr::GetTextOf(manager, 3), nullptr);
    mDeleteButton = mSkin->CreateButton(BUTTON_DELETE, this, ProfileMgr::GetTextOf(manager, 2), nullptr);
    mNewButton = mSkin->CreateButton(BUTTON_NEW, this, ProfileMgr::GetTextOf(manager, 12), nullptr);
    // The shared captions, as the application words them.
    if (mYesButton != nullptr)
        mYesButton->mLabel = GetButtonCaption(kCaptionOk);
    if (mNoButton != nullptr)
        mNoButton->mLabel = GetButtonCaption(kCaptionCancel);
    AddWidget(mRenameButton);
    AddWidget(mDeleteButton);
    AddWidget(mNewButton);
}

ProfileUserDialog::~ProfileUserDialog()
{
    mNewButton = mDeleteButton = mRenameButton = nullptr;
}

void ProfileUserDialog::Update()
{
    SimpleDialog::Update();
}

// Rename above the left button, Delete beside it above the right one,
// Create New Player across both one row higher. The footer buttons sit in
// the manager's coordinates, the three in the dialog's.
void ProfileUserDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    ListDialog::Resize(x, y, width, height);
    DialogButton* left = GetLeftButton();
    DialogButton* right = GetRightButton();
    if (left == nullptr || right == nullptr || mRenameButton == nullptr)
        return;
    const int32_t h = left->mHeight;
    // Each row sits ten pixels above the one below it. For example, a left button at y 300 with
    // height 30 in a dialog at y 50 puts Rename at 210 and New at 170.
    const int32_t renameY = left->mY - (h + 10) - mY;
    mRenameButton->Resize(left->mX - mX, renameY, left->mWidth, h);
    // Delete takes the left button's width so both buttons in the row match.
    mDeleteButton->Resize(right->mX - mX, renameY, left->mWidth, h);
    mNewButton->Resize(left->mX - mX, renameY - (h + 10), right->mX + right->mWidth - left->mX, h);
}

void ProfileUserDialog::KeyDown(int32_t key)
{
    ListDialog::KeyDown(key);
    LarkAppBase* app = gLarkApp;
    // All three must hold: an application, debug keys enabled, and Ctrl held.
    if (app == nullptr || !app->mDebugKeys || !app->mCtrlDown)
        return;
    if (key == kKeyR)
    {
        // Anything but the OK answer leaves the players untouched.
        if (app->MsgBox("Recover profiles?", "Recover profiles?", kOkCancel) != kAnswerOk)
            return;
        mManager->RecoverProfiles();
        Reopen();
    }
    else if (key == kKeyP)
    {
        // Shift flips the flag: Ctrl+P passes true and Ctrl+Shift+P passes false.
        mManager->CreateDebugProfiles(!app->mShiftDown);
        Reopen();
    }
}

void ProfileUserDialog::Reopen()
{
    // The local copy lets the reopen go on without reading members after the close is requested.
    ProfileMgr* manager = mManager;
    manager->CloseDialog(ProfileMgr::DIALOG_USERS); // deletes this dialog later, at a safe point
    manager->ShowUserDialog(nullptr);
}

int32_t ProfileUserDialog::GetPreferredHeight(int32_t)
{
    // Reports the current height, so a relayout keeps whatever size the dialog already has.
    return mHeight;
}

void ProfileUserDialog::ButtonDepress(int32_t id)
{
    switch (id)
    {
    case BUTTON_NEW: mManager->ShowNameDialog(false, LarkString(), nullptr); break;
    case BUTTON_DELETE: mManager->ShowDeleteDialog(GetSelectedName()); break;
    case BUTTON_RENAME: mManager->ShowRenameDialog(GetSelectedName(), nullptr); break;
    // Ok, Cancel and any other id go to Dialog's handler.
    default: Dialog::ButtonDepress(id); break;
    }
}

void ProfileUserDialog::AddAndSelectLine(const LarkString& text)
{
    // The returned index is the line's sorted place. Relayout runs before the selection so the
    // scroll works from the new layout.
    int32_t index = mList->AddLine(text, true);
    Relayout();
    mList->SetSelect(index);
    ScrollToSelection();
}

void ProfileUserDialog::FillList(const std::vector<RefPtr<Profile>>& profiles)
{
    std::vector<LarkString> names;
    for (const RefPtr<Profile>& profile : profiles)
        names.push_back(profile->mName);
    // The stable sort keeps names that are equal ignoring case in profile order. The lines are
    // then added unsorted because they are already in order.
    std::stable_sort(names.begin(), names.end(),
                     [](const LarkString& a, const LarkString& b) { return a.CompareNoCase(b) < 0; });
    mList->RemoveAll();
    for (const LarkString& name : names)
        mList->AddLine(name, false);
}

void ProfileUserDialog::ReplaceSelectedLine(const LarkString& text)
{
    int32_t index = mList->mSelection;
    // Without a valid selection the list is left unchanged.
    if (index < 0 || index >= mList->GetLineCount())
        return;
    mList->RemoveLine(index);
    AddAndSelectLine(text);
}

LarkString ProfileUserDialog::RemoveSelectedLine()
{
    int32_t index = mList->mSelection;
    if (index < 0 || index >= mList->GetLineCount())
        return LarkString();
    mList->RemoveLine(index);
    int32_t count = mList->GetLineCount();
    if (count == 0)
    {
        mList->SetSelect(-1);
        return LarkString();
    }
    if (index >= count)
        index = count - 1;
    mList->SetSelect(index);
    Relayout();
    ScrollToSelection();
    return mList->GetStringAt(index);
}

LarkString ProfileUserDialog::GetSelectedName()
{
    return GetSelectedText();
}

Widget* ProfileUserDialog::GetListWidget()
{
    return mList;
}

}
