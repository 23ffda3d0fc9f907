#include "dialogs/MyProfileUserDialog.h"

#include "widgets/DialogButton.h"
#include "widgets/ListWidget.h"

#include <algorithm>

namespace Lark
{

MyProfileUserDialog::MyProfileUserDialog(ProfileMgr* manager) : ProfileUserDialog(manager)
{
    Widget::Resize(mX, mY, std::max(mWidth, 500), 500);
    mList->mJustify = 1;
    mListMargins.Add(10, -15, -10, -10);
    mSpaceBelowList = 190;
}

MyProfileUserDialog::~MyProfileUserDialog() = default;

// Rename directly above the left footer button, Delete above the right one
// at the left one's size, Create New Player one row higher across both.
void MyProfileUserDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    ListDialog::Resize(x, y, width, height);
    DialogButton* a = GetLeftButton();
    DialogButton* b = GetRightButton();
    if (a == nullptr || b == nullptr || mRenameButton == nullptr)
        return;
    const int32_t ax = a->mX - mX;
    const int32_t ay = a->mY - mY;
    mRenameButton->Resize(ax, ay - a->mHeight, a->mWidth, a->mHeight);
    mDeleteButton->Resize(b->mX - mX, ay - a->mHeight, a->mWidth, a->mHeight);
    mNewButton->Resize(ax, ay - 2 * a->mHeight, b->mX + b->mWidth - a->mX, a->mHeight);
}

}
