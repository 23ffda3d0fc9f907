/*
 * Builds the name-entry dialog from the simple dialog's Ok/Cancel frame plus one edit field, and
 * returns the field's cleaned text through the interface. The constructor caps the field at the
 * current static maximum. The Resize override lays the field out above the footer buttons, and
 * AddedToManager gives it focus. Return in the field and PressOk both go through ButtonDepress
 * with the first button's id, so the listener treats them as Ok.
 */
#include "profiles/ProfileNameDialog.h"

#include "profiles/ProfileMgr.h"

#include "text/StringUtil.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

namespace
{
int32_t gMaxNameLength = 12;
}

void ProfileNameDialog::SetMaxNameLength(int32_t length)
{
    gMaxNameLength = length;
}

int32_t ProfileNameDialog::GetMaxNameLength()
{
    return gMaxNameLength;
}

LarkString ProfileNameDialog::CleanName(const LarkString& text)
{
    LarkString cleaned;
    // Starting with a space as the previous character drops every leading space. For example, "
    // Ann  Lee " becomes "Ann Lee ", and the trim then gives "Ann Lee".
    uint32_t previous = ' ';
    for (int i = 0; i < text.Length(); ++i)
    {
        uint32_t c = text.CharAt(i);
        if (!(c == ' ' && previous == ' '))
            cleaned.AppendChar(c);
        previous = c;
    }
    // The trim still removes a single trailing space and any other white space at the ends.
    return TrimLarkString(cleaned);
}

ProfileNameDialog::ProfileNameDialog(bool rename, ProfileMgr* manager)
    : SimpleDialog(0, true, LarkString(), LarkString(), LarkString(), BUTTONS_OK_CANCEL), mManager(manager)
{
    mLines = ProfileMgr::GetTextOf(manager, 8);
    mHeader = ProfileMgr::GetTextOf(manager, rename ? 9 : 10);
    mEdit = mSkin->CreateEditWidget(0, this);
    // The limit is read once here, so a later SetMaxNameLength only affects dialogs built after
    // it.
    mEdit->mMaxChars = gMaxNameLength;
    mEdit->mReplacementChar = '?';
    // The qualified call skips this class's Resize override and only sets the 400x170 starting
    // size before the skin fits the dialog.
    Widget::Resize(mX, mY, 400, 170);
    mSkin->FitDialog(this);
    AddWidget(mEdit);
}

ProfileNameDialog::~ProfileNameDialog()
{
    RemoveAllWidgets(true, false);
    mEdit = nullptr;
}

void ProfileNameDialog::AddedToManager(WidgetManager* manager)
{
    SimpleDialog::AddedToManager(manager);
    // Focus is set only after the base has joined the manager, since the manager is not known
    // before that.
    manager->SetFocus(mEdit);
}

// The field spans the two buttons and ends 16 pixels above them; the
// buttons sit in the manager's coordinates, the field in the dialog's.
void ProfileNameDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleDialog::Resize(x, y, width, height);
    DialogButton* left = GetLeftButton();
    DialogButton* right = GetRightButton();
    // Resize can run before the field or the footer buttons exist, and then there is nothing to
    // lay out.
    if (mEdit == nullptr || left == nullptr || right == nullptr)
        return;
    int32_t h = mEdit->mHeight;
    // The left button is in manager coordinates, so the dialog's origin is subtracted. For
    // example, a left button at x 120 in a dialog at x 100 gives field x 20.
    int32_t ex = left->mX - mX;
    int32_t ew = right->mX + right->mWidth - left->mX;
    int32_t ey = left->mY - 16 - h - mY;
    mEdit->Resize(ex, ey, ew, h);
}

int32_t ProfileNameDialog::GetPreferredHeight(int32_t width)
{
    // The extra 40 pixels make room for the field above the buttons.
    return SimpleDialog::GetPreferredHeight(width) + 40;
}

void ProfileNameDialog::ButtonDepress(int32_t id)
{
    // Goes straight to Dialog's handler, skipping SimpleDialog's version.
    Dialog::ButtonDepress(id);
}

void ProfileNameDialog::PressOk()
{
    ButtonDepress(kFirstButtonId);
}

LarkString ProfileNameDialog::GetName()
{
    return CleanName(GetEditText());
}

LarkString ProfileNameDialog::GetEditText()
{
    return mEdit != nullptr ? mEdit->mText : LarkString();
}

void ProfileNameDialog::SetEditText(const LarkString& text, bool selectAll)
{
    if (mEdit != nullptr)
        mEdit->SetText(text, false, selectAll);
}

Widget* ProfileNameDialog::GetEditWidget()
{
    return mEdit;
}

void ProfileNameDialog::EditWidgetText(int, const LarkString&)
{
    // Return in the field counts as pressing Ok.
    ButtonDepress(kFirstButtonId);
}

}
