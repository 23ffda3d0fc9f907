/*
 * A panel of fixed cells shows one category of property rows at a time, with the category name at
 * the left and a label above each cell. Rows are added to the most recently added category;
 * choice, width and flag setters change its last row. SelectCategory copies each row's key, kind,
 * sources, choices and button value into the cell of the same index and hides the unused cells.
 * Rows without their own source use the group's default source and list, which SetPropSync and
 * SetPropSyncList pass down to the cells.
 */
#include "widgets/PropEditGroup.h"

#include "app/LarkAppBase.h"
#include "core/RefPtr.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageUtil.h"
#include "widgets/PopupList.h"
#include "widgets/PropEdit.h"
#include "widgets/PropEditBag.h"
#include "widgets/PropEditInterface.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <cstdio>

namespace Lark
{

namespace
{
// Each cell is 22 pixels high with 5 pixels between cells, and cells start 75 pixels from the
// left, leaving room for the category name.
const int32_t kBagHeight = 22;
const int32_t kBagGap = 5;
const int32_t kNameColumn = 75;
const char* const kVariableKey = "Dummy";
}

PropEditGroup::PropEditGroup(Widget* ownerWidget, int32_t bagCount)
    : mBagCount(std::max(bagCount, 0)), mOwnerWidget(ownerWidget), mCategoryPopup(new PopupList(0, this, nullptr))
{
    mHeight = 40;
    mCategoryPopup->SetTitle("Select Category");
    for (int32_t i = 0; i < mBagCount; ++i)
    {
        PropEditBag* bag = new PropEditBag(ownerWidget, this);
        mBags.push_back(bag);
        AddWidget(bag);
    }
    // Tab order runs through the cells left to right; the first and last have no neighbour outside
    // the group.
    for (int32_t j = 0; j < mBagCount; ++j)
    {
        mBags[j]->SetTabPrev(j > 0 ? mBags[j - 1] : nullptr);
        mBags[j]->SetTabNext(j + 1 < mBagCount ? mBags[j + 1] : nullptr);
    }
}

PropEditGroup::~PropEditGroup()
{
    for (PropEditBag* bag : mBags)
    {
        RemoveWidget(bag);
        delete bag;
    }
    delete mCategoryPopup;
}

bool PropEditGroup::IsValidCategory(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(mCategories.size());
}

std::vector<PropertyRow>* PropEditGroup::CurrentRows()
{
    return IsValidCategory(mCurrentCategory) ? &mCategories[mCurrentCategory] : nullptr;
}

// Removing the categories does not change the cells; they keep showing the old rows until a
// category is selected again.
void PropEditGroup::Clear()
{
    mCategories.clear();
    mCategoryNames.clear();
    mCategoryPopup->Clear();
    mCurrentCategory = 0;
    mDefaultSource = nullptr;
    mDefaultSources.clear();
}

void PropEditGroup::AddCategory(const LarkString& name)
{
    // The new category becomes current, so the rows added after it go into it.
    mCurrentCategory = static_cast<int32_t>(mCategories.size());
    mCategoryNames.push_back(name);
    mCategories.emplace_back();
    mCategoryPopup->AddLine(name, false);
}

bool PropEditGroup::AddProperty(const LarkString& label, const LarkString& name, PropSync* source, int32_t kind,
                                RefCount* owner)
{
    std::vector<PropertyRow>* rows = CurrentRows();
    // A row added before any category exists is dropped and false is returned.
    if (rows == nullptr)
        return false;
    PropertyRow row;
    row.mKind = kind;
    row.mSource = source;
    row.mOwner = owner;
    row.mName = name;
    row.mLabel = label;
    // Each row starts with the group's default width; zero or less means Layout shares out the
    // free width.
    row.mWidth = mDefaultRowWidth;
    rows->push_back(row);
    return true;
}

bool PropEditGroup::AddCheckboxProperty(const LarkString& label, const LarkString& name, PropSync* source)
{
    return AddProperty(label, name, source, PropEditInterface::KIND_CHECKBOX, nullptr);
}

bool PropEditGroup::AddButtonProperty(const LarkString& label, const LarkString& name,
                                      const LarkString& buttonValue, PropSync* source)
{
    if (!AddProperty(label, name, source, PropEditInterface::KIND_BUTTON, nullptr))
        return false;
    // GetLastRow is the row just added, since AddProperty succeeded on the current category.
    GetLastRow()->mButtonValue = buttonValue;
    return true;
}

bool PropEditGroup::AddButtonProperty(const LarkString& label, const LarkString& name, PropSync* source)
{
    return AddButtonProperty(label, name, label, source);
}

bool PropEditGroup::AddButtonProperty(const LarkString& label, const LarkString& name, int32_t buttonValue,
                                      PropSync* source)
{
    char buffer[32];
    // The number is stored as its decimal text, the form the sources read; 7 becomes "7".
    std::snprintf(buffer, sizeof buffer, "%d", buttonValue);
    return AddButtonProperty(label, name, LarkString(buffer), source);
}

void PropEditGroup::AddVariableRow(const LarkString& label, PropSync* sync, RefCount* binding, int32_t kind)
{
    // The local reference deletes the binding at once when no row took it.
    RefPtr<RefCount> hold(binding);
    // The fixed key means every variable row looks up the same name in its own binding.
    AddProperty(label, kVariableKey, sync, kind, binding);
}

void PropEditGroup::AddBoolPropertyRow(const LarkString& label, bool* variable)
{
    PropSyncBool* binding = new PropSyncBool(variable);
    AddVariableRow(label, binding, binding, PropEditInterface::KIND_CHECKBOX);
}

void PropEditGroup::AddFloatPropertyRow(const LarkString& label, float* variable, float minimum, float maximum)
{
    PropSyncFloat* binding = new PropSyncFloat(variable, minimum, maximum);
    AddVariableRow(label, binding, binding, PropEditInterface::KIND_TEXT);
}

void PropEditGroup::AddHexPropertyRow(const LarkString& label, int32_t* variable)
{
    // Minimum and maximum are both 0 for this binding, and the final true selects hexadecimal.
    PropSyncInt* binding = new PropSyncInt(variable, 0, 0, true);
    AddVariableRow(label, binding, binding, PropEditInterface::KIND_TEXT);
}

void PropEditGroup::AddIntPropertyRow(const LarkString& label, int32_t* variable, int32_t minimum, int32_t maximum)
{
    PropSyncInt* binding = new PropSyncInt(variable, minimum, maximum, false);
    AddVariableRow(label, binding, binding, PropEditInterface::KIND_TEXT);
}

void PropEditGroup::AddLarkStringPropertyRow(const LarkString& label, LarkString* variable, bool choiceField)
{
    PropSyncLarkString* binding = new PropSyncLarkString(variable);
    AddVariableRow(label, binding, binding, choiceField ? PropEditInterface::KIND_CHOICE : PropEditInterface::KIND_TEXT);
}

void PropEditGroup::AddStringPropertyRow(const LarkString& label, std::string* variable, bool choiceField)
{
    PropSyncString* binding = new PropSyncString(variable);
    AddVariableRow(label, binding, binding, choiceField ? PropEditInterface::KIND_CHOICE : PropEditInterface::KIND_TEXT);
}

PropertyRow* PropEditGroup::GetRow(int32_t index)
{
    std::vector<PropertyRow>* rows = CurrentRows();
    if (rows == nullptr || index < 0 || index >= static_cast<int32_t>(rows->size()))
        return nullptr;
    return &(*rows)[index];
}

PropertyRow* PropEditGroup::GetLastRow()
{
    std::vector<PropertyRow>* rows = CurrentRows();
    return rows == nullptr || rows->empty() ? nullptr : &rows->back();
}

void PropEditGroup::SetLastRowWidth(int32_t width)
{
    if (PropertyRow* row = GetLastRow())
        row->mWidth = width;
}

void PropEditGroup::SetLastRowChoiceField()
{
    if (PropertyRow* row = GetLastRow())
        row->mKind = PropEditInterface::KIND_CHOICE;
}

void PropEditGroup::SetLastRowFlags(int32_t flags)
{
    if (PropertyRow* row = GetLastRow())
        row->mFlags = flags;
}

void PropEditGroup::AddChoice(const LarkString& value, const LarkString& label)
{
    if (PropertyRow* row = GetLastRow())
        AddPropChoice(&row->mChoices, value, label);
}

void PropEditGroup::AddChoiceInt(int32_t number, const LarkString& label)
{
    if (PropertyRow* row = GetLastRow())
        AddPropChoiceInt(&row->mChoices, number, label);
}

void PropEditGroup::AddChoiceText(const LarkString& value, const LarkString& description)
{
    if (PropertyRow* row = GetLastRow())
        AddPropChoiceText(&row->mChoices, value, description);
}

int32_t PropEditGroup::GetCategoryFlags()
{
    int32_t flags = 0;
    if (std::vector<PropertyRow>* rows = CurrentRows())
        for (const PropertyRow& row : *rows)
            flags |= row.mFlags;
    return flags;
}

bool PropEditGroup::RefreshIfFlagged()
{
    // Bit 1 set in any row of the current category asks for all cells to be read again.
    if ((GetCategoryFlags() & 1) == 0)
        return false;
    RefreshAll();
    return true;
}

void PropEditGroup::ShowRow(PropEditBag* bag, PropertyRow& row)
{
    bag->SetVisible(true);
    // The name and label are set before the kind, because SetEditKind passes them to the editor it
    // shows.
    bag->SetProperty(row.mName, row.mLabel);
    bag->SetEditKind(row.mKind);
    if (row.mSource != nullptr)
    {
        // A row with its own source edits only that object; SetSingleSource drops the selection
        // list.
        bag->SetSingleSource(row.mSource);
    }
    else
    {
        // The list goes in before the primary, since SetPrimarySource with a null source clears
        // the list.
        bag->SetSourceList(mDefaultSources);
        bag->SetPrimarySource(mDefaultSource);
    }
    // Choices come after the sources: a row with no fixed choices asks the new primary source for
    // them.
    bag->SetChoices(&row.mChoices, row.mChoices.empty());
    bag->mButtonValue = row.mButtonValue;
}

void PropEditGroup::SelectCategory(int32_t index)
{
    if (!IsValidCategory(index))
        return;
    // The index is stored before Layout, which reads the widths of the current category's rows.
    mCurrentCategory = index;
    Layout();
    std::vector<PropertyRow>& rows = mCategories[index];
    for (int32_t i = 0; i < mBagCount; ++i)
    {
        if (i < static_cast<int32_t>(rows.size()))
        {
            ShowRow(mBags[i], rows[i]);
        }
        else
        {
            // The empty name also clears the hidden cell's choices.
            mBags[i]->SetProperty(LarkString(), LarkString());
            mBags[i]->SetVisible(false);
        }
    }
    // All cells are read, the hidden ones included, which show empty values.
    RefreshAll();
    MarkDirty();
}

void PropEditGroup::SelectCategoryByName(const LarkString& name)
{
    for (size_t i = 0; i < mCategoryNames.size(); ++i)
    {
        if (mCategoryNames[i].CompareNoCase(name) == 0)
        {
            SelectCategory(static_cast<int32_t>(i));
            return;
        }
    }
}

void PropEditGroup::ScrollCategory(int32_t delta, bool wrap)
{
    const int32_t count = static_cast<int32_t>(mCategories.size());
    if (count == 0)
        return;
    int32_t index = mCurrentCategory + delta;
    if (wrap)
        index = ((index % count) + count) % count;
    else
        index = std::clamp(index, 0, count - 1);
    SelectCategory(index);
}

LarkString PropEditGroup::GetCurrentCategoryName()
{
    return IsValidCategory(mCurrentCategory) ? mCategoryNames[mCurrentCategory] : LarkString();
}

void PropEditGroup::SetPropSync(PropSync* source)
{
    mDefaultSource = source;
    if (source == nullptr)
        mDefaultSources.clear();
    for (int32_t i = 0; i < mBagCount; ++i)
    {
        PropertyRow* row = GetRow(i);
        // Cells whose row has its own source keep it; cells beyond the category's rows have no row
        // and take the default too.
        if (row != nullptr && row->mSource != nullptr)
            continue;
        mBags[i]->SetPrimarySource(source);
        mBags[i]->RefreshValue();
    }
}

void PropEditGroup::SetPropSyncList(const std::vector<PropSync*>& sources)
{
    mDefaultSources = sources;
    for (int32_t i = 0; i < mBagCount; ++i)
    {
        PropertyRow* row = GetRow(i);
        // The list is given only to cells without a source of their own, and no values are read
        // again here.
        if (row == nullptr || row->mSource == nullptr)
            mBags[i]->SetSourceList(sources);
    }
}

void PropEditGroup::RefreshAll()
{
    for (PropEditBag* bag : mBags)
        bag->RefreshValue();
}

// A stable sort ignoring case. Categories whose names differ only in case
// are all kept, in their old order, so that no rows are lost.
void PropEditGroup::SortCategories()
{
    std::vector<size_t> order(mCategories.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return mCategoryNames[a].CompareNoCase(mCategoryNames[b]) < 0;
    });
    std::vector<std::vector<PropertyRow>> categories;
    std::vector<LarkString> names;
    for (size_t index : order)
    {
        // Rows are moved out and names copied in the sorted order, so the two vectors stay paired
        // by index.
        categories.push_back(std::move(mCategories[index]));
        names.push_back(mCategoryNames[index]);
    }
    mCategories = std::move(categories);
    mCategoryNames = std::move(names);
    RebuildCategoryList();
}

PropEditGroup* PropEditGroup::Clone()
{
    // The copy gets the settings and categories but none of the sources, and its cells stay empty
    // until a category is selected.
    PropEditGroup* copy = new PropEditGroup(mOwnerWidget, mBagCount);
    copy->mBottomMargin = mBottomMargin;
    copy->mFrame = mFrame;
    copy->mDefaultRowWidth = mDefaultRowWidth;
    copy->mCategoryListHeight = mCategoryListHeight;
    copy->mCategories = mCategories;
    copy->mCategoryNames = mCategoryNames;
    copy->RebuildCategoryList();
    return copy;
}

void PropEditGroup::RebuildCategoryList()
{
    mCategoryPopup->Clear();
    for (const LarkString& name : mCategoryNames)
        mCategoryPopup->AddLine(name, false);
}

void PropEditGroup::CycleDock(bool force)
{
    if (mManager == nullptr)
        return;
    // Each call moves the group one step: hidden to docked at the bottom, bottom to top, top to
    // hidden; force always docks it at the bottom.
    const int32_t areaWidth = mManager->mWidth;
    const int32_t areaHeight = mManager->mHeight;
    const int32_t width = mWidth != 0 ? mWidth : areaWidth;
    // A size of zero means the panel takes the whole manager area in that direction.
    const int32_t height = mHeight != 0 ? mHeight : areaHeight;
    if (!mVisible || force)
    {
        SetVisible(true);
        Resize(0, areaHeight - height, width, height);
    }
    else if (mY + mHeight >= areaHeight - 1)
    {
        Resize(0, 0, width, height);
    }
    else
    {
        SetVisible(false);
    }
}

void PropEditGroup::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    Layout();
}

void PropEditGroup::Layout()
{
    if (mBagCount == 0)
        return;
    // Free width is shared out equally: a 400-pixel panel with 3 cells gives (400 - 15 - 75) / 3 =
    // 103 pixels each.
    const int32_t defaultWidth = (mWidth - kBagGap * mBagCount - kNameColumn) / mBagCount;
    // Cells sit on one line at the bottom, above the bottom margin; a 40-pixel panel with no
    // margin puts them at y = 18.
    const int32_t y = mHeight - mBottomMargin - kBagHeight;
    int32_t x = kNameColumn;
    for (int32_t i = 0; i < mBagCount; ++i)
    {
        PropertyRow* row = GetRow(i);
        // A row's own positive width wins; cells are then placed one after another, each 5 pixels
        // after the last, so wide rows push later cells right.
        const int32_t width = row != nullptr && row->mWidth > 0 ? row->mWidth : defaultWidth;
        mBags[i]->Resize(x, y, width, kBagHeight);
        x += width + kBagGap;
    }
}

void PropEditGroup::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    // A negative click code opens the category list centred on the click: it is 150 pixels wide
    // and starts 75 pixels to the left.
    if (clickCode < 0)
    {
        if (mCategories.empty() || mManager == nullptr)
            return;
        Point at = GetAbsPos();
        const int32_t px = at.mX + x - 75;
        const int32_t py = at.mY + y;
        Rect exclusion(px, py, 150, 1);
        mCategoryPopup->Open(mManager, px, py, 150, mCategoryListHeight, &exclusion);
        return;
    }
    // Any other click hands focus back to the owner widget.
    if (mManager != nullptr && mOwnerWidget != nullptr)
        mManager->SetFocus(mOwnerWidget);
}

void PropEditGroup::ListClicked(int, int index, int)
{
    SelectCategory(index);
}

void PropEditGroup::ListClosed(int)
{
    if (mManager != nullptr && mOwnerWidget != nullptr)
        mManager->SetFocus(mOwnerWidget);
}

void PropEditGroup::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0, 128));
    g->FillRect(0, 0, mWidth, mHeight);
    g->SetColor(Color(255, 255, 255, 255));
    if (mFrame)
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    else
        g->FillRect(0, mY == 0 ? mHeight - 1 : 0, mWidth, 1);
    Font* font = GetDefaultSmallFont();
    if (font == nullptr || !IsValidCategory(mCurrentCategory))
        return;
    g->SetFont(font);
    const std::vector<PropertyRow>& rows = mCategories[mCurrentCategory];
    const size_t shown = std::min(rows.size(), mBags.size());
    for (size_t i = 0; i < shown; ++i)
    {
        // Labels go 4 pixels above each cell and only over cells whose editor holds a value, which
        // leaves button cells unlabelled.
        if (mBags[i]->HasEditableValue())
            g->DrawString(rows[i].mLabel, mBags[i]->mX + 5, mBags[i]->mY - 4);
    }
    // The name is centred vertically: a 40-pixel panel with ascent 10 and height 12 gives baseline
    // 20 + 10 - 6 = 24.
    const int32_t baseline = mHeight / 2 + font->GetAscent() - font->GetHeight() / 2;
    g->DrawString(mCategoryNames[mCurrentCategory], 6, baseline);
}

namespace
{
PropEdit* FocusedPropEdit()
{
    if (gLarkApp == nullptr || gLarkApp->mWidgetManager == nullptr)
        return nullptr;
    // Only the text field counts; a focused checkbox or button, or any other widget, gives null.
    return dynamic_cast<PropEdit*>(gLarkApp->mWidgetManager->mFocusWidget);
}
}

LarkString GetFocusedPropertyName()
{
    PropEdit* edit = FocusedPropEdit();
    // An empty string means no property text field has focus.
    return edit != nullptr ? edit->mBag->mName : LarkString();
}

LarkString GetFocusedCategoryName()
{
    PropEdit* edit = FocusedPropEdit();
    // A cell made without a group gives an empty category name.
    if (edit == nullptr || edit->mBag->mGroup == nullptr)
        return LarkString();
    return edit->mBag->mGroup->GetCurrentCategoryName();
}

}
