/*
 * Builds the two network profile dialogs on the framework's profile dialogs. When renaming, the
 * name dialog edits the target's label, and its GetName returns the address. The user dialog keeps
 * mShown, the profiles in display order, so that GetItem maps a list line to its profile. FillList
 * rebuilds mShown and the list widget together, and the checkboxes, rename and delete keep the two
 * in step. When embedded, the user dialog fills another dialog's list, always most recent first
 * and capped at kEmbeddedLines.
 */
#include "net/NetProfileDialogs.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "net/NetProfile.h"
#include "net/NetProfileMgr.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/SimpleCheckbox.h"

#include <algorithm>

namespace Lark
{

NetProfileNameDialog::NetProfileNameDialog(bool rename, NetProfileMgr* manager)
    : ProfileNameDialog(rename, manager)
{
    if (rename)
        mTarget = static_cast<NetProfile*>(manager->mTargetProfile.Get());
    if (FONT_LABEL != nullptr)
    {
        SetLinesFont(FONT_LABEL);
        mEdit->SetFont(FONT_LABEL, nullptr);
    }
    Widget::Resize(mX, mY, kWidth, GetPreferredHeight(kWidth) + 50);
    // A label typed here must also fit within kMaxLabelPixels when drawn in the large font.
    if (FONT_ACME_LARGE != nullptr)
        mEdit->AddWidthCheckFont(FONT_ACME_LARGE, kMaxLabelPixels);
    if (mTarget)
        mEdit->SetText(mTarget->mLabel, false, true);
}

NetProfileNameDialog::~NetProfileNameDialog() = default;

void NetProfileNameDialog::ButtonDepress(int32_t id)
{
    if (id == kFirstButtonId && mTarget)
    {
        // Reads the base's text rather than this class's GetName, which would return the address.
        // An empty text leaves the label and its typed flag as they were.
        LarkString label = ProfileNameDialog::GetName();
        if (!label.IsEmpty())
        {
            mTarget->mLabel = label;
            mTarget->mLabelTyped = true;
        }
    }
    ProfileNameDialog::ButtonDepress(id);
}

LarkString NetProfileNameDialog::GetName()
{
    return mTarget ? mTarget->mName : ProfileNameDialog::GetName();
}

void NetProfileNameDialog::Draw(Graphics* g)
{
    ProfileNameDialog::Draw(g);
    if (!mTarget || FONT_LABEL == nullptr)
        return;
    g->SetFont(FONT_LABEL);
    g->SetColor(GetColor(1));
    g->DrawString(mTarget->mName, mEdit->mX, mEdit->mY - 5 - FONT_LABEL->GetDescent());
}

NetProfileUserDialog::NetProfileUserDialog(NetProfileMgr* manager, ListWidget* embeddedList)
    : ProfileUserDialog(manager), mNetManager(manager), mTargetList(embeddedList != nullptr ? embeddedList : mList),
      mEmbedded(embeddedList != nullptr)
{
    Widget::Resize(mX, mY, 700, 500);
    if (FONT_LABEL != nullptr)
        mList->SetFont(FONT_LABEL);
    mTargetList->mOwnerDraw = true;
    mTargetList->mListener = this;
    mSpaceBelowList = 190;
    mNewButton->SetVisible(false);
    mRecentBox = mSkin->CreateCheckbox(GetLocString(194), 0, this);
    mLabelBox = mSkin->CreateCheckbox(GetLocString(195), 1, this);
    mRecentBox->SetChecked(manager->mSortByRecent, false);
    mLabelBox->SetChecked(!manager->mSortByRecent, false);
    AddWidget(mRecentBox);
    AddWidget(mLabelBox);
    if (mEmbedded)
        FillList(manager->mProfiles);
}

NetProfileUserDialog::~NetProfileUserDialog()
{
    // The embedding dialog's list can outlive this object, so the listener is cleared only if it
    // still points here.
    if (mEmbedded && mTargetList->mListener == this)
        mTargetList->mListener = nullptr;
}

void NetProfileUserDialog::FillList(const std::vector<RefPtr<Profile>>& profiles)
{
    // The selected profile is looked up through the old mShown and held by reference. After the
    // rebuild it can then be selected again even if its line has moved.
    NetProfile* selected = GetItem(mTargetList->mSelection);
    RefPtr<NetProfile> keep = selected;
    std::vector<NetProfile*> order;
    for (const RefPtr<Profile>& p : profiles)
    {
        auto* net = static_cast<NetProfile*>(p.Get());
        NetProfile::StripDefaultPort(net->mName);
        order.push_back(net);
    }
    // An embedded list always sorts most recent first, whatever the manager's sort flag says.
    NetProfileMgr::SortProfiles(order, mEmbedded || mNetManager->mSortByRecent);
    if (mEmbedded && order.size() > size_t(kEmbeddedLines))
        order.resize(size_t(kEmbeddedLines));
    mShown.assign(order.begin(), order.end());
    mTargetList->RemoveAll();
    for (NetProfile* net : order)
        mTargetList->AddLine(net->mName, false);
    Relayout();
    // When nothing matches, for example because the kept profile was cut by the 10-line cap, no
    // line stays selected.
    mTargetList->SetSelect(-1);
    for (size_t i = 0; i < mShown.size(); ++i)
        if (mShown[i] == keep)
            mTargetList->SetSelect(int32_t(i));
}

// A rename changes only the label, which orders the list when sorting by label.
void NetProfileUserDialog::ReplaceSelectedLine(const LarkString&)
{
    if (!mNetManager->mSortByRecent)
        FillList(mNetManager->mProfiles);
}

LarkString NetProfileUserDialog::RemoveSelectedLine()
{
    int32_t index = mTargetList->mSelection;
    // mShown is trimmed before the base removes the line, which keeps line indices and mShown
    // aligned.
    if (index >= 0 && size_t(index) < mShown.size())
        mShown.erase(mShown.begin() + index);
    return ProfileUserDialog::RemoveSelectedLine();
}

void NetProfileUserDialog::CheckboxChecked(int id, bool)
{
    // The two boxes act as a radio pair: the box just clicked is checked and the other is cleared.
    mRecentBox->SetChecked(id == 0, false);
    mLabelBox->SetChecked(id == 1, false);
    bool recent = mRecentBox->mChecked;
    if (recent == mNetManager->mSortByRecent)
        return;
    mNetManager->mSortByRecent = recent;
    // SyncExtraData writes the sort flag into the list file, so the list must be saved again.
    mNetManager->mListDirty = true;
    FillList(mNetManager->mProfiles);
}

void NetProfileUserDialog::ListDrawItem(Graphics* g, int, int line, int, const LarkString& text, int x, int textY)
{
    Font* font = mTargetList->mFont;
    int right = mTargetList->mWidth - mTargetList->mTextInsets.mRight;
    auto drawRight = [&](const LarkString& s) {
        g->DrawString(s, right - (font != nullptr ? font->StringWidth(s) : 0), textY);
    };
    NetProfile* net = GetItem(line);
    if (net == nullptr)
    {
        drawRight(text);
        return;
    }
    // The full dialog draws the label on the left and the address on the right; the embedded list
    // draws the address on the left and the label on the right.
    g->DrawString(mEmbedded ? text : net->mLabel, x, textY);
    drawRight(mEmbedded ? net->mLabel : text);
}

void NetProfileUserDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    ListDialog::Resize(x, y, width, height);
    DialogButton* left = GetLeftButton();
    DialogButton* right = GetRightButton();
    if (left == nullptr || right == nullptr || mRenameButton == nullptr || mRecentBox == nullptr)
        return;
    // Rename and delete sit one button height above the bottom buttons and take the left button's
    // size. The checkboxes go 45 pixels higher, each centred over its button.
    const int32_t by = left->mY - left->mHeight - mY;
    mRenameButton->Resize(left->mX - mX, by, left->mWidth, left->mHeight);
    mDeleteButton->Resize(right->mX - mX, by, left->mWidth, left->mHeight);
    auto place = [by](SimpleCheckbox* box, DialogButton* over) {
        box->Resize(over->mX + (over->mWidth - box->mWidth) / 2, by - 45, box->mWidth, box->mHeight);
    };
    place(mRecentBox, mRenameButton);
    place(mLabelBox, mDeleteButton);
}

NetProfile* NetProfileUserDialog::GetItem(int32_t line)
{
    return line >= 0 && size_t(line) < mShown.size() ? mShown[size_t(line)].Get() : nullptr;
}

}
