/*
 * Holds a skin's images and fonts and builds dialog widgets from them. Each slot pairs a pointer
 * with an ownership flag: AssignSlot frees the old value only when owned and different from the
 * new one, and DeleteOwnedSlots frees owned values when the skin is destroyed. The factory methods
 * give new widgets the skin's text font, click sound and images. CreateButton cuts the button
 * image into state rectangles by its row count and throws when no image is set. A global skin
 * lives in gDialogSkin, set to the default skin or cleared by the two free functions.
 */
#include "widgets/DialogSkin.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkinDef.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/MultilineEditWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleLabel.h"
#include "widgets/Slider.h"

#include "core/OakException.h"

namespace Lark
{

RefPtr<DialogSkin> gDialogSkin;

namespace
{
template<class T>
void AssignSlot(T*& slot, bool& ownedFlag, T* value, bool owned)
{
    // Assigning the same pointer keeps it alive and only changes the ownership flag.
    if (ownedFlag && slot != value)
        delete slot;
    slot = value;
    ownedFlag = owned;
}

template<class T>
void FreeSlot(T*& slot, bool& ownedFlag)
{
    // Resets slot and flag, so a second call does nothing.
    if (ownedFlag)
        delete slot;
    slot = nullptr;
    ownedFlag = false;
}
}

DialogSkin::DialogSkin() = default;

DialogSkin::~DialogSkin()
{
    DeleteOwnedSlots();
}

void DialogSkin::DeleteOwnedSlots()
{
    FreeSlot(mHeaderFont, mOwnsHeaderFont);
    FreeSlot(mTextFont, mOwnsTextFont);
    FreeSlot(mLinesFont, mOwnsLinesFont);
    FreeSlot(mListboxBackground, mOwnsListboxBackground);
    FreeSlot(mRadioImage, mOwnsRadioImage);
    FreeSlot(mCheckboxImage, mOwnsCheckboxImage);
    FreeSlot(mSliderThumb, mOwnsSliderThumb);
    FreeSlot(mSliderTrack, mOwnsSliderTrack);
    FreeSlot(mButtonImage, mOwnsButtonImage);
    FreeSlot(mDialogBackground, mOwnsDialogBackground);
}

void DialogSkin::SetDialogBackground(Image* image, bool owned) { AssignSlot(mDialogBackground, mOwnsDialogBackground, image, owned); }
void DialogSkin::SetButtonImage(Image* image, bool owned) { AssignSlot(mButtonImage, mOwnsButtonImage, image, owned); }
void DialogSkin::SetSliderTrack(Image* image, bool owned) { AssignSlot(mSliderTrack, mOwnsSliderTrack, image, owned); }
void DialogSkin::SetSliderThumb(Image* image, bool owned) { AssignSlot(mSliderThumb, mOwnsSliderThumb, image, owned); }
void DialogSkin::SetCheckboxImage(Image* image, bool owned) { AssignSlot(mCheckboxImage, mOwnsCheckboxImage, image, owned); }
void DialogSkin::SetRadioImage(Image* image, bool owned) { AssignSlot(mRadioImage, mOwnsRadioImage, image, owned); }
void DialogSkin::SetListboxBackground(Image* image, bool owned)
{
    AssignSlot(mListboxBackground, mOwnsListboxBackground, image, owned);
}
void DialogSkin::SetLinesFont(Font* font, bool owned) { AssignSlot(mLinesFont, mOwnsLinesFont, font, owned); }
void DialogSkin::SetTextFont(Font* font, bool owned) { AssignSlot(mTextFont, mOwnsTextFont, font, owned); }
void DialogSkin::SetHeaderFont(Font* font, bool owned) { AssignSlot(mHeaderFont, mOwnsHeaderFont, font, owned); }

int32_t DialogSkin::ButtonCellHeight(Image* buttonImage)
{
    if (buttonImage == nullptr)
        throw OakException("The dialog skin has no button image");
    const int32_t rows = buttonImage->mRows;
    // Rows 0, 1 and 3 divide into thirds; other counts of two or more divide by the count.
    // Example: height 90 gives 30 for 1 row and 45 for 2 rows.
    if (rows < 2 || rows == 3)
        return buttonImage->mHeight / 3;
    return buttonImage->mHeight / rows;
}

DialogButton* DialogSkin::CreateButton(int32_t id, ButtonListener* listener, const LarkString& label, Font* font)
{
    Image* image = mButtonImage;
    if (image == nullptr)
        throw OakException("The dialog skin has no button image");
    DialogButton* button = CreateDialogButton(image, id, listener);
    button->SetFont(font != nullptr ? font : mTextFont);
    button->mLabel = label;
    const int32_t w = image->mWidth;
    const int32_t h = image->mHeight;
    // One or three rows give normal, over and down thirds from top to bottom; e.g. height 90 makes
    // 30-pixel cells and a 30-pixel-high button. Other row counts leave the rectangles and size as
    // constructed.
    if (image->mRows == 1 || image->mRows == 3)
    {
        const int32_t third = h / 3;
        button->mNormalRect = Rect(0, 0, w, third);
        button->mOverRect = Rect(0, third, w, third);
        button->mDownRect = Rect(0, 2 * third, w, third);
        button->Resize(button->mX, button->mY, w, third);
    }
    else if (image->mRows == 2)
    {
        // Two rows: normal and over share the top half, and down takes the bottom.
        const int32_t half = h / 2;
        button->mNormalRect = Rect(0, 0, w, half);
        button->mOverRect = Rect(0, 0, w, half);
        button->mDownRect = Rect(0, half, w, half);
        button->Resize(button->mX, button->mY, w, half);
    }
    button->mSoundId = mClickSoundId;
    return button;
}

DialogButton* DialogSkin::CreateButtonWithImage(int32_t id, ButtonListener* listener, Image* buttonImage,
                                                const LarkString& label, Font* font)
{
    // Swaps the image in for one call and restores it on both success and exception, so the skin's
    // own button image is unchanged afterwards.
    Image* saved = mButtonImage;
    mButtonImage = buttonImage;
    DialogButton* button = nullptr;
    try
    {
        button = CreateButton(id, listener, label, font);
    }
    catch (...)
    {
        mButtonImage = saved;
        throw;
    }
    mButtonImage = saved;
    return button;
}

SimpleCheckbox* DialogSkin::CreateCheckbox(const LarkString& label, int32_t id, CheckboxListener* listener)
{
    SimpleCheckbox* box = new SimpleCheckbox(label, id, listener, mCheckboxImage, mTextFont);
    box->mSoundId = mClickSoundId;
    return box;
}

SimpleCheckbox* DialogSkin::CreateRadioButton(const LarkString& label, int32_t id, CheckboxListener* listener)
{
    // Radio buttons fall back to the checkbox image when no radio image is set.
    Image* image = mRadioImage != nullptr ? mRadioImage : mCheckboxImage;
    SimpleCheckbox* box = new SimpleCheckbox(label, id, listener, image, mTextFont);
    box->mSoundId = mClickSoundId;
    box->mRadio = true;
    return box;
}

EditWidget* DialogSkin::CreateEditWidget(int32_t id, EditListener* listener)
{
    EditWidget* edit = new EditWidget(id, listener);
    edit->SetFont(mTextFont, nullptr);
    // The edit is the text font's height plus 4 tall, or 4 with no font.
    const int32_t fontHeight = mTextFont != nullptr ? mTextFont->GetHeight() : 0;
    edit->Resize(edit->mX, edit->mY, edit->mWidth, fontHeight + 4);
    return edit;
}

MultilineEditWidget* DialogSkin::CreateMultilineEdit() { return new MultilineEditWidget(mTextFont); }

Slider* DialogSkin::CreateSlider(int32_t id, SliderListener* listener)
{
    Slider* slider = new Slider(mSliderTrack, mSliderThumb, id, listener);
    // The slider takes the thumb's height when a thumb image exists.
    if (mSliderThumb != nullptr)
        slider->Resize(slider->mX, slider->mY, slider->mWidth, mSliderThumb->mHeight);
    return slider;
}

SimpleLabel* DialogSkin::CreateLabel(const LarkString& text, Font* font)
{
    return new SimpleLabel(font != nullptr ? font : mTextFont, text);
}

ListWidget* DialogSkin::CreateListWidget(int32_t id, ListListener* listener)
{
    return new ListWidget(id, mTextFont, listener);
}

ScrollbarWidget* DialogSkin::CreateScrollbar(int32_t id, ScrollListener* listener)
{
    ScrollbarWidget* bar = new ScrollbarWidget(id, listener);
    // Scrollbars get a width of 16, keeping their height.
    bar->Resize(bar->mX, bar->mY, 16, bar->mHeight);
    return bar;
}

DialogButton* DialogSkin::CreateDialogButton(Image* buttonImage, int32_t id, ButtonListener* listener)
{
    // CreateButton constructs its buttons through this method.
    return new DialogButton(buttonImage, id, listener);
}

// The base skin leaves dialogs as they are.
void DialogSkin::InitDialog(SimpleDialog*) {}

void DialogSkin::FitDialog(SimpleDialog*) {}

void InstallDefaultDialogSkin()
{
    // Replaces whatever skin gDialogSkin held.
    gDialogSkin = new DialogSkinDef();
}

void ClearGlobalDialogSkin()
{
    gDialogSkin = nullptr;
}

}
