/*
 * Supplies the game's skin. The constructor binds the shared pictures, fonts and click sound. Each
 * Create method builds a control, either from the base skin or directly, then sets its colours,
 * insets and pictures. InitDialog runs for each dialog: it attaches a MyDialogSkinInst that takes
 * over frame drawing, sets insets, gaps and header colours, and ends in FitDialog. FitDialog
 * shrinks the header font in tenths while the header is too wide, then widens the dialog if the
 * header is still wider than it.
 */
#include "dialogs/MyDialogSkin.h"

#include "dialogs/MyDialogSkinInst.h"
#include "common/ResourceIds.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/fonts/ImageFont.h"
#include "widgets/ComboBox.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/MultilineEditWidget.h"
#include "widgets/ScrollbuttonWidget.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/SimpleDialog.h"
#include "widgets/SimpleLabel.h"
#include "widgets/SimpleScrollbar.h"

namespace Lark
{

namespace
{
constexpr uint32_t kHeaderColor = 0x29BBF7;
constexpr uint32_t kHeaderOutline = 0xFF0B2B52;
constexpr int32_t kScrollArrowHeight = 24;

Color Rgb(uint32_t rgb)
{
    return Color::ColorFromIntAlpha(rgb, 255);
}

// The edit fields' colours: text, selection, cursor and background.
void SetEditColors(Widget* widget)
{
    widget->SetColor(0, Color::White);
    widget->SetColor(1, Rgb(0x808080));
    widget->SetColor(2, Color::White);
    widget->SetColor(3, Color::White);
    widget->SetColor(4, Color::Black);
}

// The header's width with the dialog's side insets.
int32_t HeaderWidth(SimpleDialog* dialog, Font* font)
{
    // FitDialog measures again after each rescale, so the width follows the font's current scale.
    return font->StringWidth(dialog->mHeader) + dialog->mContentInsets.mLeft + dialog->mContentInsets.mRight;
}

void SetArrowLooks(ScrollbuttonWidget* arrow, Image* cells)
{
    // A missing arrow or picture leaves that arrow's own looks in place.
    if (arrow == nullptr || cells == nullptr)
        return;
    arrow->mNormalImage = cells;
    arrow->mOverImage = cells;
    arrow->mDownImage = cells;
    arrow->mNormalRect = cells->GetCellRect(0);
    arrow->mOverRect = cells->GetCellRect(1);
    arrow->mDownRect = cells->GetCellRect(2);
}
}

MyDialogSkin::MyDialogSkin()
{
    SetDialogBackground(IMAGE_UI_DIALOG_BACK, false);
    SetButtonImage(IMAGE_UI_DIALOG_BUTTON, false);
    SetSliderTrack(IMAGE_UI_SLIDER_BAR, false);
    SetSliderThumb(IMAGE_UI_SLIDER, false);
    SetCheckboxImage(IMAGE_UI_CHECKBOX, false);
    SetRadioImage(IMAGE_UI_RADIOBUTTON, false);
    SetListboxBackground(IMAGE_UI_DIALOG_INNERWINDOW, false);
    SetLinesFont(FONT_ACME_NORMAL_SHADOW, false);
    SetTextFont(FONT_ACME_NORMAL_SHADOW, false);
    SetHeaderFont(FONT_DIALOG_TITLE, false);
    mClickSoundId = SOUND_BUTTON_CLICK;
    mInputExtraHeight = 60;
}

MyDialogSkin::~MyDialogSkin() = default;

DialogButton* MyDialogSkin::CreateButton(int32_t id, ButtonListener* listener, const LarkString& label, Font* font)
{
    // The base button gets a 2-pixel downward shift when pressed, text raised by 4 pixels, and in
    // and out fade speeds of 0.2.
    DialogButton* button = DialogSkin::CreateButton(id, listener, label, font);
    button->SetColor(0, Color::White);
    button->SetColor(1, Color::White);
    button->SetColor(6, Rgb(0xBDD1C9));
    button->SetColor(7, Rgb(0x888888));
    button->mPressedOffsetX = 0;
    button->mPressedOffsetY = 2;
    button->mTextOffsetY = -4;
    button->mFadeInSpeed = 0.2;
    button->mFadeOutSpeed = 0.2;
    return button;
}

SimpleCheckbox* MyDialogSkin::CreateCheckbox(const LarkString& label, int32_t id, CheckboxListener* listener)
{
    SimpleCheckbox* box = DialogSkin::CreateCheckbox(label, id, listener);
    box->mLabelYOffset = -2;
    return box;
}

ComboBox* MyDialogSkin::CreateComboBox(int32_t id, ListListener* listener)
{
    ComboBox* combo = new ComboBox(id, listener, this);
    // The arrow has id 0 and the combo box as its listener, so arrow clicks go to the combo box.
    combo->SetArrowButton(CreateButtonWithImage(0, combo, IMAGE_UI_PULLDOWN_ARROW, LarkString(), nullptr));
    combo->mBackgroundImage = IMAGE_UI_DIALOG_INNERWINDOW;
    combo->mTextInsets = BoxMargins(2, 3, 4, 4);
    combo->SetColor(2, Color::White);
    return combo;
}

EditWidget* MyDialogSkin::CreateEditWidget(int32_t id, EditListener* listener)
{
    EditWidget* edit = new EditWidget(id, listener);
    SetEditColors(edit);
    edit->mBackgroundImage = IMAGE_UI_DIALOG_INNERWINDOW;
    edit->mTextInsets = BoxMargins(8, 0, 8, 0);
    // The skin's large-text flag stays off in this game: the normal font.
    Font* font = FONT_ACME_NORMAL;
    edit->SetFont(font, nullptr);
    // The height is one line plus 10 pixels, so a 20-pixel font gives 30; without a font the
    // current height stays.
    const int32_t height = font != nullptr ? font->GetHeight() + 10 : edit->mHeight;
    edit->Resize(edit->mX, edit->mY, edit->mWidth, height);
    return edit;
}

MultilineEditWidget* MyDialogSkin::CreateMultilineEdit()
{
    MultilineEditWidget* edit = new MultilineEditWidget(FONT_MEDIUM);
    SetEditColors(edit);
    edit->mBackgroundImage = IMAGE_UI_DIALOG_INNERWINDOW;
    edit->mTextInsets = BoxMargins(8, 8, 8, 8);
    edit->mScrollbarMargins = BoxMargins(2, 6, 0, -6);
    edit->mScrollbarGap = -14;
    edit->SetScrollbar(CreateScrollbar(0, nullptr));
    return edit;
}

SimpleLabel* MyDialogSkin::CreateLabel(const LarkString& text, Font* font)
{
    return new SimpleLabel(font != nullptr ? font : mTextFont, text);
}

Listbox* MyDialogSkin::CreateListbox(int32_t id, ListListener* listener)
{
    Listbox* box = new Listbox(id, listener, this);
    box->mFrameImage = IMAGE_UI_DIALOG_INNERWINDOW;
    // The frame is the list's background, drawn beneath it.
    box->mFrameOnTop = false;
    box->mScrollbarWidth -= 14;
    box->mListInsets = BoxMargins(4, 0, -4, 0);
    box->mScrollbarInsets = BoxMargins(2, 6, 0, -6);
    return box;
}

ListWidget* MyDialogSkin::CreateListWidget(int32_t id, ListListener* listener)
{
    ListWidget* list = new ListWidget(id, FONT_ACME_NORMAL, listener);
    const uint32_t colours[9] = {0x06162A, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x0B2D2C,
                                 0xFFFFFF, 0xFFFFFF, 0x124D4C, 0x0B2D2C};
    for (int i = 0; i < 9; ++i)
        list->SetColor(i, Rgb(colours[i]));
    list->mDrawOutline = false;
    list->mFillBackground = false;
    return list;
}

ScrollbarWidget* MyDialogSkin::CreateScrollbar(int32_t id, ScrollListener* listener)
{
    SimpleScrollbar* bar = new SimpleScrollbar(id, listener);
    Image* thumb = IMAGE_UI_SCROLLBAR_THUMB;
    Image* track = IMAGE_UI_SCROLLBAR_BAR;
    bar->mThumbImage = thumb;
    bar->mThumbPressedImage = IMAGE_UI_SCROLLBAR_THUMB_DOWN;
    bar->mThumbHoverImage = IMAGE_UI_SCROLLBAR_THUMB_OVER;
    bar->mTrackImage = track;
    // A 20-wide thumb on a 10-wide track gives insets of 5 and 5, centring the track under the
    // thumb; an odd difference, such as 21 on 10, puts the extra pixel on the right (5 and 6).
    const int32_t thumbWidth = thumb != nullptr ? thumb->GetWidth() : 16;
    const int32_t trackWidth = track != nullptr ? track->GetWidth() : thumbWidth;
    const int32_t left = (thumbWidth - trackWidth) / 2;
    bar->mTrackInsets = BoxMargins(left, 0, thumbWidth - trackWidth - left, 0);
    if (thumb != nullptr)
    {
        // Top row 23 source pixels, bottom row from source pixel 34; the
        // thumb has no side columns.
        bar->mThumbMargins = BoxMargins(0, 23, thumbWidth, 34);
        bar->mMinThumbLength = thumb->GetHeight() - 11;
    }
    Image* up = IMAGE_UI_SCROLLBAR_UPARROW;
    Image* down = IMAGE_UI_SCROLLBAR_DOWNARROW;
    const int32_t arrowWidth = up != nullptr ? up->GetCellRect(0).mWidth : thumbWidth;
    bar->mFirstButtonRect = Rect(left, 2, arrowWidth, kScrollArrowHeight);
    bar->mSecondButtonRect = Rect(left, -kScrollArrowHeight - 2, arrowWidth, kScrollArrowHeight);
    // The track leaves 26 pixels at each end, room for a 24-high arrow 2 pixels in from that end.
    bar->mTrackMargins = BoxMargins(0, kScrollArrowHeight + 2, 0, kScrollArrowHeight + 2);
    SetArrowLooks(bar->mArrows[0], up);
    SetArrowLooks(bar->mArrows[1], down);
    // Only the width is set here, to the thumb's width; the height is kept as it is.
    bar->Resize(bar->mX, bar->mY, thumbWidth, bar->mHeight);
    return bar;
}

void MyDialogSkin::InitDialog(SimpleDialog* dialog)
{
    dialog->mSkinInst = new MyDialogSkinInst(dialog);
    // The instance draws the frame; animations draw live when accelerated.
    dialog->mDrawBackground = false;
    dialog->mCacheAnimations = false;
    dialog->mContentInsets = BoxMargins(24, 10, 24, 16);
    // The frame's light stripe runs along its top; a header's ascent
    // clears it, the lines of an untitled dialog start below it.
    dialog->mUntitledTopGap = kUntitledTopGap;
    if (dialog->mId != kOptionsDialogId)
        dialog->mMinButtonWidth = kFooterButtonMinWidth;
    dialog->SetColor(0, Rgb(kHeaderColor));
    dialog->SetColor(1, Color::White);
    if (dialog->mHeaderFont != nullptr)
        dialog->mHeaderFont->SetLayerColorInt("outline", kHeaderOutline);
    // FitDialog runs last, so the header is measured with the insets and header font set above.
    FitDialog(dialog);
}

void MyDialogSkin::FitDialog(SimpleDialog* dialog)
{
    Font* font = dialog->mHeaderFont;
    if (font == nullptr)
        return;
    auto* imageFont = dynamic_cast<ImageFont*>(font);
    // Steps scale from the font's scale at entry, so an already scaled header shrinks relative to
    // it; a font that is not an ImageFont counts as 1.
    const float startScale = imageFont != nullptr ? imageFont->mScale : 1.0f;
    int32_t width = HeaderWidth(dialog, font);
    // Width 1200 sets 0.9 and measures again; while still too wide it goes to 0.8 and so on. Step
    // 5 sets 0.5 and stops without measuring, so the width keeps step 4's value.
    for (int step = 1; width > kMaxHeaderWidth; ++step)
    {
        font->SetScale(startScale * (1.0f - 0.1f * float(step)));
        // Half size is as small as a header gets.
        if (step == 5)
            break;
        width = HeaderWidth(dialog, font);
    }
    // The dialog only ever grows here; it is never narrowed.
    if (dialog->mWidth < width)
        dialog->Resize(dialog->mX, dialog->mY, width, dialog->mHeight);
}

}
