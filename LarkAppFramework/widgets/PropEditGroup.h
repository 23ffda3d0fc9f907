#pragma once

#include "parse/PropSync.h"
#include "widgets/ListListener.h"
#include "widgets/PropertyRow.h"
#include "widgets/Widget.h"

#include <string>
#include <vector>

namespace Lark
{

class PopupList;
class PropEditBag;

// The property panel: categories of property rows, one category shown at a
// time through a fixed number of bags standing side by side in a strip.
// A right click on the strip offers the categories.
class PropEditGroup : public Widget, public ListListener
{
public:
    std::vector<std::vector<PropertyRow>> mCategories;
    std::vector<LarkString> mCategoryNames;  // parallel to mCategories
    int32_t mCurrentCategory = 0;
    int32_t mBagCount;
    std::vector<PropEditBag*> mBags;          // owned children
    Widget* mOwnerWidget;                     // not owned
    PropSync* mDefaultSource = nullptr;       // not owned
    std::vector<PropSync*> mDefaultSources;   // not owned
    PopupList* mCategoryPopup;                // owned
    int32_t mDefaultRowWidth = 0;             // pixels, given to new rows
    bool mFrame = false;                      // outline instead of one line
    int32_t mBottomMargin = 2;                // pixels below the bags
    int32_t mCategoryListHeight = 300;        // pixels, the pop-up's limit

    PropEditGroup(Widget* ownerWidget, int32_t bagCount);
    ~PropEditGroup() override;

    void Clear();
    void AddCategory(const LarkString& name);
    bool AddProperty(const LarkString& label, const LarkString& name, PropSync* source, int32_t kind,
                     RefCount* owner);
    bool AddCheckboxProperty(const LarkString& label, const LarkString& name, PropSync* source);
    bool AddButtonProperty(const LarkString& label, const LarkString& name, const LarkString& buttonValue,
                           PropSync* source);
    bool AddButtonProperty(const LarkString& label, const LarkString& name, PropSync* source);
    bool AddButtonProperty(const LarkString& label, const LarkString& name, int32_t buttonValue, PropSync* source);

    // Rows bound to plain variables, which must outlive the rows.
    void AddBoolPropertyRow(const LarkString& label, bool* variable);
    void AddFloatPropertyRow(const LarkString& label, float* variable, float minimum, float maximum);
    void AddHexPropertyRow(const LarkString& label, int32_t* variable);
    void AddIntPropertyRow(const LarkString& label, int32_t* variable, int32_t minimum, int32_t maximum);
    void AddLarkStringPropertyRow(const LarkString& label, LarkString* variable, bool choiceField);
    void AddStringPropertyRow(const LarkString& label, std::string* variable, bool choiceField);

    // On the last row of the current category; nothing without one.
    void SetLastRowWidth(int32_t width);
    void SetLastRowChoiceField();
    void SetLastRowFlags(int32_t flags);
    void AddChoice(const LarkString& value, const LarkString& label);
    void AddChoiceInt(int32_t number, const LarkString& label);
    void AddChoiceText(const LarkString& value, const LarkString& description);

    PropertyRow* GetRow(int32_t index);
    PropertyRow* GetLastRow();
    int32_t GetCategoryFlags();
    bool RefreshIfFlagged();

    void SelectCategory(int32_t index);
    void SelectCategoryByName(const LarkString& name);
    void ScrollCategory(int32_t delta, bool wrap);
    LarkString GetCurrentCategoryName();

    void SetPropSync(PropSync* source);
    void SetPropSyncList(const std::vector<PropSync*>& sources);
    void RefreshAll() override;
    void SortCategories();
    PropEditGroup* Clone();
    void RebuildCategoryList();
    // Hidden, bottom, top, hidden... along the manager's area.
    void CycleDock(bool force);

    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void ListClicked(int id, int index, int clickCount) override;
    void ListClosed(int id) override;
    void Draw(Graphics* g) override;

private:
    bool IsValidCategory(int32_t index) const;
    std::vector<PropertyRow>* CurrentRows();
    void AddVariableRow(const LarkString& label, PropSync* sync, RefCount* binding, int32_t kind);
    void ShowRow(PropEditBag* bag, PropertyRow& row);
    void Layout();
};

// The key of the bag whose text field has the application's focus, or "".
LarkString GetFocusedPropertyName();
// The current category of that bag's group, or "".
LarkString GetFocusedCategoryName();

}
