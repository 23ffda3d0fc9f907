#pragma once

#include "parse/PropSync.h"
#include "widgets/ListListener.h"
#include "widgets/Widget.h"

#include <vector>

namespace Lark
{

class PopupList;
class PropEdit;
class PropEditCheckbox;
class PropEditButton;
class PropEditGroup;
class PropEditInterface;
class PropEditListener;

// One cell of a property panel: binds one key to the selected objects, shows
// the editor the row asks for, keeps the values for undo and offers choices.
// The primary source's value is shown; edits go to every source.
class PropEditBag : public Widget, public ListListener
{
public:
    PropSync* mPrimarySource = nullptr;  // not owned
    std::vector<PropSync*> mSources;     // the selection; not owned
    PropEdit* mEdit;                     // the three editors, owned children
    PropEditCheckbox* mCheckbox;
    PropEditButton* mButton;
    Widget* mOwnerWidget;                // not owned
    PropEditGroup* mGroup;               // not owned; may be null
    PropEditListener* mListener;         // the owner widget's view; may be null
    int32_t mKind = 0;
    PropEditInterface* mActiveEditor = nullptr;
    LarkString mName;
    PropChoiceList mChoices;
    LarkString mLabel;
    LarkString mButtonValue;
    std::vector<LarkString> mSavedValues; // primary first, then each source
    PopupList* mChoicePopup;             // owned
    bool mChoicesFromSource = false;

    PropEditBag(Widget* ownerWidget, PropEditGroup* group);
    ~PropEditBag() override;

    void SetEditKind(int32_t kind);
    void SetProperty(const LarkString& name, const LarkString& label);
    // A null list, or fromSource, asks the primary source for its choices.
    void SetChoices(const PropChoiceList* choices, bool fromSource);
    void RebuildChoiceList();
    void SetSource(PropSync* source);
    void SetPrimarySource(PropSync* source);
    void SetSourceList(const std::vector<PropSync*>& sources);
    void SetSingleSource(PropSync* source);
    void RefreshValue();
    void Apply();
    void SaveValues();
    void Undo();
    void ShowChoices();
    bool HasEditableValue();
    void SetTabNext(Widget* widget);
    void SetTabPrev(Widget* widget);
    Widget* GetActiveWidget();

    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GotFocus() override;
    void ListClicked(int id, int index, int clickCount) override;
    void ListClosed(int id) override;

private:
    static LarkString ReadValue(PropSync* source, const LarkString& name);
};

}
