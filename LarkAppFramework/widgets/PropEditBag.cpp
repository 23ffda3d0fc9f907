/*
 * Each cell owns a text field, a checkbox and a button laid over the same rectangle, and shows
 * only the one its kind selects, reaching it through mActiveEditor. Values flow through PropSync:
 * RefreshValue reads the primary source into the active editor, and Apply writes the editor's text
 * to the primary and to every other source in mSources, then tells the listener. SaveValues
 * snapshots those values so Undo can write them back. The choice list and its popup are kept in
 * the same order by RebuildChoiceList, and choices taken from a source come from mPrimarySource,
 * so sources should be set first.
 */
#include "widgets/PropEditBag.h"

#include "widgets/PopupList.h"
#include "widgets/PropEdit.h"
#include "widgets/PropEditButton.h"
#include "widgets/PropEditCheckbox.h"
#include "widgets/PropEditListener.h"
#include "widgets/WidgetManager.h"

namespace Lark
{

// mListener is null when the owner widget is not a PropEditListener, and Apply then changes values
// without notifying anyone.
PropEditBag::PropEditBag(Widget* ownerWidget, PropEditGroup* group)
    : mOwnerWidget(ownerWidget),
      mGroup(group),
      mListener(dynamic_cast<PropEditListener*>(ownerWidget)),
      mChoicePopup(new PopupList(0, this, nullptr))
{
    mEdit = new PropEdit(this, ownerWidget);
    mCheckbox = new PropEditCheckbox(this);
    mButton = new PropEditButton(this);
    AddWidget(mEdit);
    AddWidget(mCheckbox);
    AddWidget(mButton);
    // Runs after the three editors exist so that exactly one of them is visible and mActiveEditor
    // is never null afterwards.
    SetEditKind(PropEditInterface::KIND_TEXT);
}

PropEditBag::~PropEditBag()
{
    // Children are removed from the widget tree before deletion so the tree keeps no dangling
    // pointers.
    RemoveWidget(mEdit);
    RemoveWidget(mCheckbox);
    RemoveWidget(mButton);
    delete mEdit;
    delete mCheckbox;
    delete mButton;
    delete mChoicePopup;
}

Widget* PropEditBag::GetActiveWidget()
{
    if (mActiveEditor == mCheckbox)
        return mCheckbox;
    if (mActiveEditor == mButton)
        return mButton;
    // The text field is the fallback, which also covers the choice kind.
    return mEdit;
}

void PropEditBag::SetEditKind(int32_t kind)
{
    mKind = kind;
    // A choice row is edited in the text field, so it maps to slot 0; any other kind is used
    // directly as the slot, so a kind of 1 picks the checkbox and 2 the button.
    int32_t index = kind == PropEditInterface::KIND_CHOICE ? 0 : kind;
    // An unknown kind shows the text field.
    if (index < 0 || index > 2)
        index = 0;
    // The same three objects are seen through two base classes: one array to call the editor
    // interface, one to change visibility.
    PropEditInterface* editors[3] = {mEdit, mCheckbox, mButton};
    Widget* widgets[3] = {mEdit, mCheckbox, mButton};
    mActiveEditor = editors[index];
    for (int i = 0; i < 3; ++i)
        widgets[i]->SetVisible(i == index);
    mActiveEditor->SetEditKind(kind);
    // The newly shown editor gets the current name and label, so a caller should call SetProperty
    // before SetEditKind.
    mActiveEditor->SetDisplayText(mName, mLabel);
}

void PropEditBag::SetProperty(const LarkString& name, const LarkString& label)
{
    mName = name;
    mLabel = label;
    mActiveEditor->SetDisplayText(name, label);
    mChoicePopup->SetTitle(label);
    // An empty name is how a cell is emptied, so its stale choices and popup lines go too.
    if (name.IsEmpty())
    {
        mChoices.clear();
        RebuildChoiceList();
    }
}

void PropEditBag::SetChoices(const PropChoiceList* choices, bool fromSource)
{
    mChoicesFromSource = fromSource;
    if (fromSource || choices == nullptr)
    {
        mChoices.clear();
        if (mPrimarySource != nullptr)
            mPrimarySource->GetPropChoices(mName, &mChoices);
    }
    else
    {
        // The caller's list is copied, so it need not outlive the cell.
        mChoices = *choices;
    }
    RebuildChoiceList();
}

void PropEditBag::RebuildChoiceList()
{
    mChoicePopup->Clear();
    for (const auto& choice : mChoices)
        mChoicePopup->AddLine(choice.second, false);
}

void PropEditBag::SetSource(PropSync* source)
{
    // Setting the same source again does nothing, which keeps its choices from being fetched
    // twice.
    if (source == mPrimarySource)
        return;
    mPrimarySource = source;
    // Only choices that came from a source are refetched; a fixed list from the row stays.
    if (source == nullptr || mName.IsEmpty() || !mChoicesFromSource)
        return;
    mChoices.clear();
    if (source->GetPropChoices(mName, &mChoices))
        RebuildChoiceList();
}

void PropEditBag::SetPrimarySource(PropSync* source)
{
    SetSource(source);
    if (source == nullptr)
        mSources.clear();
    mSavedValues.clear();
}

void PropEditBag::SetSourceList(const std::vector<PropSync*>& sources)
{
    mSources = sources;
    mSavedValues.clear();
}

void PropEditBag::SetSingleSource(PropSync* source)
{
    SetSource(source);
    mSources.clear();
    mSavedValues.clear();
}

LarkString PropEditBag::ReadValue(PropSync* source, const LarkString& name)
{
    LarkString text;
    // SyncProp with true reads the value into text; a false result means the key is unknown, and
    // the value is then shown as empty, as it is for a null source.
    if (source != nullptr && !source->SyncProp(name, text, true))
        text.Clear();
    return text;
}

void PropEditBag::RefreshValue()
{
    if (mPrimarySource == nullptr || mName.IsEmpty())
    {
        mActiveEditor->SetValueText(LarkString());
        return;
    }
    mActiveEditor->SetValueText(ReadValue(mPrimarySource, mName));
}

void PropEditBag::Apply()
{
    if (mPrimarySource == nullptr || mName.IsEmpty())
        return;
    LarkString value = mActiveEditor->GetValueText();
    // Each source gets its own copy of the value, because SyncProp takes the text by reference and
    // may change it.
    LarkString text = value;
    bool known = mPrimarySource->SyncProp(mName, text, false);
    for (PropSync* source : mSources)
    {
        if (source == mPrimarySource || source == nullptr)
            continue;
        text = value;
        // The call comes before the || so every source is written even after one has accepted; the
        // listener hears of the change when at least one source knew the key.
        known = source->SyncProp(mName, text, false) || known;
    }
    if (known && mListener != nullptr)
        mListener->PropertyChanged();
}

void PropEditBag::SaveValues()
{
    if (mPrimarySource == nullptr || mName.IsEmpty())
        return;
    // Slot 0 holds the primary's value and slot i + 1 the value of mSources[i], even when that
    // source is the primary itself.
    mSavedValues.resize(mSources.size() + 1);
    mSavedValues[0] = ReadValue(mPrimarySource, mName);
    for (size_t i = 0; i < mSources.size(); ++i)
        mSavedValues[i + 1] = ReadValue(mSources[i], mName);
}

void PropEditBag::Undo()
{
    // The size check drops an undo whose snapshot no longer matches the current list, for example
    // after SetSourceList cleared it.
    if (mPrimarySource == nullptr || mName.IsEmpty() || mSavedValues.size() != mSources.size() + 1)
        return;
    LarkString text = mSavedValues[0];
    mPrimarySource->SyncProp(mName, text, false);
    for (size_t i = 0; i < mSources.size(); ++i)
    {
        if (mSources[i] == mPrimarySource || mSources[i] == nullptr)
            continue;
        text = mSavedValues[i + 1];
        mSources[i]->SyncProp(mName, text, false);
    }
    // The editor shows the restored primary value afterwards.
    RefreshValue();
}

void PropEditBag::ShowChoices()
{
    if (mChoices.empty() || mManager == nullptr)
        return;
    Point at = GetAbsPos();
    // The cell's own rectangle is passed as the exclusion so the popup is placed without covering
    // the cell it belongs to.
    Rect exclusion(at.mX, at.mY, mWidth, mHeight);
    mChoicePopup->Open(mManager, at.mX, at.mY, 150, 200, &exclusion);
}

bool PropEditBag::HasEditableValue()
{
    // A cell with no active editor counts as editable.
    return mActiveEditor == nullptr || mActiveEditor->HasEditableValue();
}

void PropEditBag::SetTabNext(Widget* widget)
{
    mEdit->mTabNext = widget;
    mCheckbox->mTabNext = widget;
    mButton->mTabNext = widget;
}

void PropEditBag::SetTabPrev(Widget* widget)
{
    mEdit->mTabPrevious = widget;
    mCheckbox->mTabPrevious = widget;
    mButton->mTabPrevious = widget;
}

void PropEditBag::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    // All three editors fill the whole cell at its origin; only the visible one is seen.
    mEdit->Resize(0, 0, width, height);
    mCheckbox->Resize(0, 0, width, height);
    mButton->Resize(0, 0, width, height);
}

void PropEditBag::GotFocus()
{
    Widget::GotFocus();
    Widget* active = GetActiveWidget();
    // Focus given to the cell is passed on to whichever editor is showing.
    if (active->mVisible && mManager != nullptr)
        mManager->SetFocus(active);
}

void PropEditBag::ListClicked(int, int index, int)
{
    // Popup line numbers match mChoices because RebuildChoiceList adds the lines in the same
    // order; out-of-range indexes are ignored.
    if (index < 0 || index >= static_cast<int>(mChoices.size()))
        return;
    // The choice's value, not its shown text, goes into the editor, and it is applied at once.
    mActiveEditor->SetValueText(mChoices[index].first);
    Apply();
}

void PropEditBag::ListClosed(int id)
{
    mActiveEditor->ListClosed(id);
}

}
