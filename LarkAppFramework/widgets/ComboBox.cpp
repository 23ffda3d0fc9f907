/*
 * Lays out and draws a drop-down field and relays its pop-up list's events. The owned PopupList
 * holds the lines; the combo box keeps mSelectedIndex in step with it, opens and closes it from a
 * click on the field or a press of the arrow button (whose listener it becomes), and passes list
 * clicks, closes and item drawing on to its own listener under its own id. An optional edit child
 * shows the text instead of the drawn line, and Resize lays out the arrow button and the edit
 * inside the field. mCloseCount stops the click that closed the list from reopening it in the same
 * update.
 */
#include "widgets/ComboBox.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogSkin.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/PopupList.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

// The skin is handed on so the pop-up list is made with the same skin.
ComboBox* DialogSkin::CreateComboBox(int32_t id, ListListener* listener) { return new ComboBox(id, listener, this); }

namespace
{
const int kComboColors[3][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}};
}

ComboBox::ComboBox(int32_t id, ListListener* listener, DialogSkin* skin) : mListener(listener), mId(id)
{
    SetColorsRGB(kComboColors, 3);
    mHandCursor = true;
    // The pop-up list gets this combo box, so its clicks and closes come back to ListClicked and
    // ListClosed.
    mPopup = new PopupList(0, this, skin);
    Font* font = mPopup->mList->mFont;
    // Only the height is set: the list font's line height plus 4, or 4 without a font.
    Resize(mX, mY, mWidth, (font != nullptr ? font->GetHeight() : 0) + 4);
}

ComboBox::~ComboBox()
{
    delete mPopup;
    mPopup = nullptr;
    // The children are detached first; the edit and the arrow button are then deleted here, as the
    // combo box owns them.
    RemoveAllWidgets(false, false);
    delete mEdit;
    delete mArrowButton;
}

void ComboBox::AddEditField(DialogSkin* skin, EditListener* editListener)
{
    if (mEdit != nullptr || skin == nullptr)
        return;
    // The edit gets id 0.
    mEdit = skin->CreateEditWidget(0, editListener != nullptr ? editListener : this);
    AddWidget(mEdit);
    // A combo box that already has a width re-lays out so the edit fits at once.
    if (mWidth > 0)
        Resize(mX, mY, mWidth, mHeight);
}

void ComboBox::SetArrowButton(ButtonWidget* button)
{
    mArrowButton = button;
    // The combo box takes over the button's listener and id, so its presses reach ButtonPress; it
    // also takes the button's sound when it has none of its own.
    button->mListener = this;
    button->mId = 0;
    if (mClickSound == -1)
        mClickSound = button->mSoundId;
    button->SetVisible(mArrowVisible);
    AddWidget(button);
}

void ComboBox::SetArrowVisible(bool visible)
{
    if (visible == mArrowVisible)
        return;
    mArrowVisible = visible;
    if (mArrowButton != nullptr)
        mArrowButton->SetVisible(visible);
}

int32_t ComboBox::FieldWidth() const
{
    if (mArrowButton != nullptr && mArrowButton->mVisible)
        return mWidth - (mArrowButton->mWidth + mArrowGap);
    return mWidth;
}

void ComboBox::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    // The arrow button sits at the right edge, centred vertically; the edit fills the field
    // between the top and bottom text insets.
    if (mArrowButton != nullptr)
        mArrowButton->Move(width - mArrowButton->mWidth, (height - mArrowButton->mHeight) / 2);
    if (mEdit != nullptr)
        mEdit->Resize(0, mTextInsets.mTop, FieldWidth(), height - mTextInsets.mTop - mTextInsets.mBottom);
}

void ComboBox::Draw(Graphics* g)
{
    const int32_t w = FieldWidth();
    if (mBackgroundImage != nullptr)
    {
        // The background image covers only the field, and is left out when the edit draws a
        // background of its own.
        if (mEdit == nullptr || mEdit->mBackgroundImage == nullptr)
            g->DrawImageBoxWhole(Rect(0, 0, w, mHeight), mBackgroundImage);
    }
    else
    {
        g->SetColor(GetColor(0));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    // Without an edit the selected line is drawn from the list.
    if (mEdit == nullptr)
        DrawSelectedLine(g, w);
    if (mBackgroundImage == nullptr)
    {
        g->SetColor(GetColor(1));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
    if (mArrowButton == nullptr && mArrowVisible)
        DrawArrow(g);
}

void ComboBox::DrawSelectedLine(Graphics* g, int32_t w)
{
    ListWidget* list = mPopup->mList;
    Font* font = list->mFont;
    // An out-of-range index, as after Clear on an empty list, draws no text.
    if (font == nullptr || mSelectedIndex < 0 || mSelectedIndex >= list->GetLineCount())
        return;
    mDisplayText = list->GetStringAt(mSelectedIndex);
    if (list->mReplacementChar != 0)
        mDisplayText = font->GetWithMissingCharsReplaced(mDisplayText, list->mReplacementChar);
    const int32_t left = mTextInsets.mLeft;
    const int32_t right = mTextInsets.mRight;
    // A copy of g takes the clip, so g itself is left unclipped for the border and the arrow.
    Graphics clipped(*g);
    clipped.ClipRect(left, 0, w - right - left, mHeight);
    clipped.SetFont(font);
    clipped.SetColor(GetColor(2));
    // Centred between the insets but never left of the left inset: w 100, insets 4 and 4, text 40
    // wide give x = 30.
    const int32_t x = std::max(left, (w - right + left - font->StringWidth(mDisplayText)) / 2);
    clipped.DrawString(mDisplayText, x, font->GetAscent() + (mHeight - font->GetHeight()) / 2);
}

void ComboBox::DrawArrow(Graphics* g)
{
    g->SetColor(GetColor(1));
    const int32_t x = mWidth - 12;
    const int32_t y = mHeight / 2 - 2;
    // Rows 7, 5, 3 and 1 pixels wide, each starting one pixel further right and lower: a downward
    // triangle.
    for (int row = 0; row < 4; ++row)
        g->FillRect(x + row, y + row, 7 - 2 * row, 1);
}

void ComboBox::Toggle()
{
    if (mManager == nullptr)
        return;
    if (mPopup->mOpen)
    {
        mPopup->Close();
        return;
    }
    const Rect abs = GetAbsRect();
    // The field, widened by mListOffset above and below, is passed as the exclusion; the list
    // itself opens mListOffset below the field, as wide as the field.
    const Rect exclusion(abs.mX, abs.mY - mListOffset, mWidth, mHeight + 2 * mListOffset);
    mPopup->Open(mManager, abs.mX, abs.mY + mHeight + mListOffset, mWidth, mListMaxHeight, &exclusion);
}

void ComboBox::MouseDown(int32_t, int32_t, int32_t)
{
    // If the list closed earlier in this same update, this press is the one that closed it and
    // must not reopen it.
    if (mUpdateCount == mCloseCount)
        return;
    if (mClickSound >= 0 && gLarkApp != nullptr)
        gLarkApp->PlaySample(mClickSound);
    Toggle();
}

void ComboBox::ButtonPress(int)
{
    if (mUpdateCount == mCloseCount)
        return;
    Toggle();
}

void ComboBox::ListClicked(int, int line, int clickCount)
{
    MarkDirty();
    mSelectedIndex = line;
    mPopup->SetSelect(line);
    if (mEdit != nullptr && mEditFollowsSelection)
    {
        mEdit->SetText(mPopup->GetLine(line), true, true);
        if (mManager != nullptr)
            mManager->SetFocus(mEdit);
    }
    if (mListener != nullptr)
        mListener->ListClicked(mId, line, clickCount);
}

void ComboBox::ListClosed(int)
{
    // Recorded for the guard in MouseDown and ButtonPress.
    mCloseCount = mUpdateCount;
    if (mListener != nullptr)
        mListener->ListClosed(mId);
}

void ComboBox::ListDrawItem(Graphics* g, int, int line, int y, const LarkString& text, int x, int textY)
{
    if (mListener != nullptr)
        mListener->ListDrawItem(g, mId, line, y, text, x, textY);
}

void ComboBox::AddLine(const LarkString& text, bool sorted) { mPopup->AddLine(text, sorted); }

void ComboBox::Clear()
{
    mPopup->Clear();
    // The selection goes back to 0, not -1.
    mSelectedIndex = 0;
}

void ComboBox::SetSelection(int32_t index)
{
    if (index < 0 || index >= mPopup->mList->GetLineCount())
        return;
    mSelectedIndex = index;
    mPopup->SetSelect(index);
    MarkDirty();
}

LarkString ComboBox::GetSelectedText() { return mPopup->GetLine(mSelectedIndex); }

LarkString ComboBox::GetEditText() { return mEdit != nullptr ? mEdit->mText : LarkString(); }

void ComboBox::SetText(const LarkString& text)
{
    if (mEdit != nullptr)
        mEdit->SetText(text, true, true);
    // A matching line is selected in the list; with no match and an edit the list selection is
    // cleared, and mSelectedIndex is left as it was either way.
    const int32_t line = mPopup->mList->GetLineIdx(text);
    if (line >= 0)
        mPopup->SetSelect(line);
    else if (mEdit != nullptr)
        mPopup->SetSelect(-1);
}

void ComboBox::SelectEditText()
{
    if (mEdit != nullptr)
        mPopup->SetSelect(mPopup->mList->GetLineIdx(mEdit->mText));
}

void ComboBox::SetFont(Font* font)
{
    mPopup->SetFont(font);
    if (mEdit != nullptr)
        mEdit->SetFont(font, nullptr);
}

// DrawSelectedLine uses this character; 0 turns the replacement off.
void ComboBox::SetMissingCharReplacement(uint16_t character) { mPopup->mList->mReplacementChar = character; }

}
