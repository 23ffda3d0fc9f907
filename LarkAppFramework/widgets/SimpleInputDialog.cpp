/*
 * Adds one edit field, made by the skin, to the skinned dialog and can remember the last confirmed
 * text in the application's settings. Resize places the field above the Yes button, and
 * AddedToManager gives it focus. Text reported by the field counts as a press of the first button.
 * On that press, ButtonDepress writes the text under the name set by LoadRememberedText before the
 * base handles it. RunSimpleInputDialog shows one modally, waits, copies the text out on the first
 * button, kills the dialog and restores the earlier focus.
 */
#include "widgets/SimpleInputDialog.h"

#include "app/LarkAppBase.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogListener.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include "text/TextForms.h"

#include <algorithm>

namespace Lark
{

namespace
{
const char kValuePrefix[] = "SimpleInputDialog_";

// A character above 255 cannot fit in one byte, and this alone decides whether a setting is stored
// as UTF-8.
bool HasCharAbove255(const LarkString& text)
{
    for (int i = 0; i < text.Length(); ++i)
        if (text.CharAt(i) > 255)
            return true;
    return false;
}

// Ignores every event: RunSimpleInputDialog reads the result itself.
class QuietListener : public DialogListener
{
};
}

SimpleInputDialog::SimpleInputDialog(int32_t id, bool modal, const LarkString& header, const LarkString& lines,
                                     const LarkString& footer, int32_t buttonMode)
    : SimpleDialog(id, modal, header, lines, footer, buttonMode)
{
    mEdit = mSkin->CreateEditWidget(0, this);
    AddWidget(mEdit);
}

SimpleInputDialog::~SimpleInputDialog()
{
    // Removes every child, the field among them, and then nulls mEdit so it no longer names the
    // removed field.
    RemoveAllWidgets(true, false);
    mEdit = nullptr;
}

std::string SimpleInputDialog::ToSettingText(const LarkString& text)
{
    return HasCharAbove255(text) ? text.ToUTF8() : text.ToStdString();
}

LarkString SimpleInputDialog::FromSettingText(const std::string& stored)
{
    // Only a value that is whole UTF-8 and needs it (a character above 255)
    // was written as UTF-8; anything else is 8-bit text.
    LarkString decoded = UTF8ToLarkString(stored.c_str());
    // E.g. stored bytes that decode only to characters up to 255 are read back as 8-bit text. This
    // matches ToSettingText, which never writes such text as UTF-8.
    if (HasCharAbove255(decoded) && decoded.ToUTF8() == stored)
        return decoded;
    return LarkString(stored);
}

void SimpleInputDialog::AddedToManager(WidgetManager* manager)
{
    SimpleDialog::AddedToManager(manager);
    // Focus is set after the base has added the dialog to the manager.
    manager->SetFocus(mEdit);
}

void SimpleInputDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleDialog::Resize(x, y, width, height);
    const int32_t left = mBackgroundInsets.mLeft + mContentInsets.mLeft;
    const int32_t right = mContentInsets.mRight + mBackgroundInsets.mRight;
    // Positions are relative to the dialog. The field sits 24 pixels above the Yes button; e.g.
    // button at 150 and field height 20 give a field y of 106. Without a Yes button the dialog's
    // bottom edge is used instead.
    const int32_t buttonY = mYesButton != nullptr ? mYesButton->mY - mY : height;
    mEdit->Resize(left, buttonY - mEdit->mHeight - 24, width - left - right, mEdit->mHeight);
}

int32_t SimpleInputDialog::GetPreferredHeight(int32_t width)
{
    return SimpleDialog::GetPreferredHeight(width) + mSkin->mInputExtraHeight;
}

void SimpleInputDialog::ButtonDepress(int id)
{
    // The text is written only for the first button, only once LoadRememberedText has set a name,
    // and before the base handler runs.
    if (id == kFirstButtonId && !mValueName.empty() && gLarkApp != nullptr)
        gLarkApp->RegistryWriteString(mValueName, ToSettingText(GetText()));
    SimpleDialog::ButtonDepress(id);
}

LarkString SimpleInputDialog::GetText() { return mEdit->mText; }

void SimpleInputDialog::Accept() { ButtonDepress(kFirstButtonId); }

void SimpleInputDialog::EditWidgetText(int, const LarkString&) { Accept(); }

void SimpleInputDialog::SetEditText(const LarkString& text)
{
    mEdit->SetText(text, true, true);
    mEdit->SelectAll();
}

void SimpleInputDialog::LoadRememberedText(const std::string& id)
{
    // E.g. id "name" gives the value "SimpleInputDialog_name".
    mValueName = kValuePrefix + id;
    std::string stored;
    // A missing value leaves the field as it was.
    if (gLarkApp != nullptr && gLarkApp->RegistryReadString(mValueName, stored))
        SetEditText(FromSettingText(stored));
}

bool RunSimpleInputDialog(LarkString& text, const LarkString& header, const LarkString& lines,
                          int32_t linesJustify, const std::string& rememberId, int32_t minWidth)
{
    if (gLarkApp == nullptr)
        return false;
    WidgetManager* manager = gLarkApp->mWidgetManager;
    // Saved here so focus can be restored after the dialog is gone.
    Widget* focus = manager != nullptr ? manager->mFocusWidget : nullptr;
    QuietListener quiet;
    auto* dialog = new SimpleInputDialog(0, true, header, lines, LarkString(), Dialog::BUTTONS_OK_CANCEL);
    // The listener lives on this stack, which is valid only because the dialog is killed before
    // this function returns.
    dialog->mDialogListener = &quiet;
    dialog->mLinesJustify = linesJustify;
    // The width is at least minWidth, and the dialog is centred across the window, 50 pixels from
    // the top.
    const int32_t width = std::max(dialog->mWidth, minWidth);
    const int32_t height = dialog->GetPreferredHeight(width);
    dialog->Resize((gLarkApp->mWidth - width) / 2, 50, width, height);
    if (!rememberId.empty())
        dialog->LoadRememberedText(rememberId);
    // Set after the remembered text, so a given text wins over it.
    if (!text.IsEmpty())
        dialog->SetEditText(text);
    gLarkApp->AddDialogObject(dialog);
    const int32_t result = dialog->WaitForResult(false);
    // The text is read before KillDialogObject hands the dialog back to the application.
    if (result == Dialog::kFirstButtonId)
        text = dialog->GetText();
    gLarkApp->KillDialogObject(dialog);
    if (manager != nullptr && focus != nullptr)
        manager->SetFocus(focus);
    return result == Dialog::kFirstButtonId;
}

}
