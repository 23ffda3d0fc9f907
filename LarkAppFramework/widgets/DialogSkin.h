#pragma once

#include "widgets/BoxMargins.h"

#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "text/LarkString.h"

#include <cstdint>

namespace Lark
{

class ButtonListener;
class CheckboxListener;
class ComboBox;
class DialogButton;
class EditListener;
class EditWidget;
class Font;
class Image;
class ListListener;
class Listbox;
class ListWidget;
class MultilineEditWidget;
class ScrollListener;
class ScrollbarWidget;
class SimpleCheckbox;
class SimpleDialog;
class SimpleLabel;
class Slider;
class SliderListener;

// How every skinned dialog and control looks: the images, fonts and click
// sound they use, and the factory that makes their parts. One skin is
// current at a time (gDialogSkin); each SimpleDialog holds a counted
// reference to the skin it was made with. A game dresses its controls by
// overriding the Create operations.
//
// Every slot has an owned flag; assigning a slot deletes an owned previous
// content, and the destructor deletes the owned slots. Every widget the
// factory makes is new and belongs to the caller.
class DialogSkin : public RefCount
{
public:
    Image* mDialogBackground = nullptr;
    bool mOwnsDialogBackground = false;
    Image* mButtonImage = nullptr; // strip of normal, over and down looks
    bool mOwnsButtonImage = false;
    Image* mSliderTrack = nullptr;
    bool mOwnsSliderTrack = false;
    Image* mSliderThumb = nullptr;
    bool mOwnsSliderThumb = false;
    Image* mCheckboxImage = nullptr; // checked half on top, unchecked below
    bool mOwnsCheckboxImage = false;
    Image* mRadioImage = nullptr; // null: the check box image
    bool mOwnsRadioImage = false;
    Image* mListboxBackground = nullptr;
    bool mOwnsListboxBackground = false;
    // Edge offsets a ListDialog applies to its list box; all zero: not set.
    BoxMargins mListInsets;
    Font* mLinesFont = nullptr;
    bool mOwnsLinesFont = false;
    Font* mTextFont = nullptr;
    bool mOwnsTextFont = false;
    Font* mHeaderFont = nullptr;
    bool mOwnsHeaderFont = false;
    int32_t mClickSoundId = -1;
    // Pixels an input dialog adds to its preferred height for its edit field.
    int32_t mInputExtraHeight = 40;
    int32_t mVariant = 0; // for subclasses

    DialogSkin();
    ~DialogSkin() override;

    virtual DialogButton* CreateButton(int32_t id, ButtonListener* listener, const LarkString& label, Font* font);
    virtual SimpleCheckbox* CreateCheckbox(const LarkString& label, int32_t id, CheckboxListener* listener);
    virtual SimpleCheckbox* CreateRadioButton(const LarkString& label, int32_t id, CheckboxListener* listener);
    virtual ComboBox* CreateComboBox(int32_t id, ListListener* listener);
    virtual EditWidget* CreateEditWidget(int32_t id, EditListener* listener);
    virtual MultilineEditWidget* CreateMultilineEdit();
    virtual Slider* CreateSlider(int32_t id, SliderListener* listener);
    virtual SimpleLabel* CreateLabel(const LarkString& text, Font* font);
    virtual Listbox* CreateListbox(int32_t id, ListListener* listener);
    virtual ListWidget* CreateListWidget(int32_t id, ListListener* listener);
    virtual ScrollbarWidget* CreateScrollbar(int32_t id, ScrollListener* listener);
    virtual DialogButton* CreateDialogButton(Image* buttonImage, int32_t id, ButtonListener* listener);
    virtual void InitDialog(SimpleDialog* dialog);
    virtual void FitDialog(SimpleDialog* dialog);

    // CreateButton with buttonImage in place of the skin's button image for
    // the call.
    DialogButton* CreateButtonWithImage(int32_t id, ButtonListener* listener, Image* buttonImage,
                                        const LarkString& label, Font* font);

    // Slot setters: an owned previous content is deleted first.
    void SetDialogBackground(Image* image, bool owned);
    void SetButtonImage(Image* image, bool owned);
    void SetSliderTrack(Image* image, bool owned);
    void SetSliderThumb(Image* image, bool owned);
    void SetCheckboxImage(Image* image, bool owned);
    void SetRadioImage(Image* image, bool owned);
    void SetListboxBackground(Image* image, bool owned);
    void SetLinesFont(Font* font, bool owned);
    void SetTextFont(Font* font, bool owned);
    void SetHeaderFont(Font* font, bool owned);

    // The height of one look of a button image: height / 3 for 1 or 3
    // rows, else height / rows. Throws OakException for a null image.
    static int32_t ButtonCellHeight(Image* buttonImage);

protected:
    void DeleteOwnedSlots();
};

// The current skin; null until one is installed.
extern RefPtr<DialogSkin> gDialogSkin;

// Makes a DialogSkinDef the current skin.
void InstallDefaultDialogSkin();
void ClearGlobalDialogSkin();

}
