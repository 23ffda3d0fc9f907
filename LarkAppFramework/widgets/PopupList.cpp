/*
 * Shows a list box as the manager's pop-up widget, with an optional title bar drawn above it. The
 * constructor makes the Listbox, from the skin or with fixed colours, as its child; Open sizes and
 * places the pop-up and gives it the focus. Escape, losing the focus, a clicked line and the
 * destructor all go through Close, which hands the pop-up to the manager as a click outside it;
 * RemovedFromManager then does the closing work, with mOpen making sure ListClosed is sent once
 * per Open.
 */
#include "widgets/PopupList.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/DialogSkin.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/WidgetManager.h"

#include <algorithm>

namespace Lark
{

namespace
{
const int32_t kEscape = 27;
const int32_t kScreenBorder = 4;

// True only for an intersection of positive area; rectangles that merely share an edge do not
// overlap.
bool Overlaps(const Rect& a, const Rect& b)
{
    const int32_t w = std::min(a.mX + a.mWidth, b.mX + b.mWidth) - std::max(a.mX, b.mX);
    const int32_t h = std::min(a.mY + a.mHeight, b.mY + b.mHeight) - std::max(a.mY, b.mY);
    return w > 0 && h > 0;
}
}

PopupList::PopupList(int32_t id, ListListener* listener, DialogSkin* skin) : mId(id), mListener(listener)
{
    mListbox = skin != nullptr ? skin->CreateListbox(0, this) : new Listbox(0, this, nullptr);
    mList = mListbox->mList;
    if (skin == nullptr)
    {
        const Color navy(0, 0, 128);
        mList->SetColor(0, Color::White);
        mList->SetColor(1, Color::Black);
        mList->SetColor(2, Color::Black);
        mList->SetColor(3, Color::White);
        mList->SetColor(4, navy);
        mList->SetColor(7, navy);
        mList->SetColor(5, Color::White);
    }
    AddWidget(mListbox);
}

PopupList::~PopupList()
{
    // Closes and detaches from its parent before deleting the Listbox it created.
    Close();
    if (mParent != nullptr)
        mParent->RemoveWidget(this);
    RemoveAllWidgets(false, false);
    delete mListbox;
}

void PopupList::Open(WidgetManager* manager, int32_t x, int32_t y, int32_t width, int32_t maxHeight,
                     const Rect* exclusion)
{
    // Opening again while open closes the first opening.
    if (manager->mPopupWidget == this)
        Close();
    mOpen = true;
    const int32_t t = mTitle.IsEmpty() ? 0 : mTitleHeight;
    // The height fits every line plus 8 pixels, capped at maxHeight: a 20-pixel title and 5 lines
    // of 16 give 108.
    const int32_t h = std::min(maxHeight, t + mList->GetLineCount() * mList->GetItemHeight() + 8);
    mListbox->Resize(0, t, width, h - t);
    if (y + h > manager->mHeight - kScreenBorder)
        y = manager->mHeight - h - kScreenBorder;
    if (x + width > manager->mWidth - kScreenBorder)
        x = manager->mWidth - width - kScreenBorder;
    // The left and top clamps come last, so on a manager too small for the pop-up it stays at the
    // top-left border.
    x = std::max(x, kScreenBorder);
    y = std::max(y, kScreenBorder);
    if (exclusion != nullptr && Overlaps(Rect(x, y, width, h), *exclusion))
    {
        const Rect& e = *exclusion;
        const int32_t overlapW = std::min(x + width, e.mX + e.mWidth) - std::max(x, e.mX);
        const int32_t overlapH = std::min(y + h, e.mY + e.mHeight) - std::max(y, e.mY);
        // Moves along the axis with the smaller overlap: above the rectangle, or below it if above
        // would put y at 3 or less, when the vertical overlap is smaller; otherwise left, or right
        // by the same rule.
        if (overlapH < overlapW)
        {
            y = e.mY - h;
            if (y <= 3)
                y = e.mY + e.mHeight;
        }
        else
        {
            x = e.mX - width;
            if (x <= 3)
                x = e.mX + e.mWidth;
        }
    }
    Resize(x, y, width, h);
    mListbox->EnsureLineVisible(mList->mSelection);
    manager->SetPopupWidget(this, WidgetManager::kPopupAdd | WidgetManager::kPopupRemoveOutside);
    manager->SetFocus(this);
}

void PopupList::Close()
{
    if (mManager != nullptr && mManager->mPopupWidget == this)
        mManager->ClickOutsidePopup(0, 0);
}

void PopupList::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    // The manager's pop-up pointer is cleared only if it still points here.
    if (manager->mPopupWidget == this)
        manager->mPopupWidget = nullptr;
    // mOpen guards the rest, so focus restore and ListClosed happen once per opening.
    if (!mOpen)
        return;
    mOpen = false;
    if (mFocusToRestore != nullptr)
        manager->SetFocus(mFocusToRestore);
    if (mListener != nullptr)
        mListener->ListClosed(mId);
}

void PopupList::Draw(Graphics* g)
{
    if (mTitle.IsEmpty())
        return;
    g->SetColor(Color(0x40, 0x40, 0xA0));
    g->FillRect(0, 0, mWidth, mTitleHeight);
    g->SetColor(Color::Black);
    g->DrawRect(0, 0, mWidth - 1, mTitleHeight - 1);
    Font* font = mList->mFont;
    if (font == nullptr)
        return;
    g->SetFont(font);
    g->SetColor(Color::White);
    // Centred across the title bar, with the baseline at (mTitleHeight + ascent) / 2.
    g->DrawString(mTitle, (mWidth - font->StringWidth(mTitle)) / 2, (mTitleHeight + font->GetAscent()) / 2);
}

void PopupList::LostFocus()
{
    Widget::LostFocus();
    Close();
}

void PopupList::KeyDown(int32_t key)
{
    if (key == kEscape)
        Close();
}

void PopupList::MouseWheel(int32_t steps) { mList->MouseWheel(steps); }

void PopupList::ListClicked(int, int line, int clickCount)
{
    // The pop-up is closed before the listener hears of the click.
    Close();
    if (mListener != nullptr)
        mListener->ListClicked(mId, line, clickCount);
}

void PopupList::ListDrawItem(Graphics* g, int, int line, int y, const LarkString& text, int x, int textY)
{
    if (mListener != nullptr)
        mListener->ListDrawItem(g, mId, line, y, text, x, textY);
}

void PopupList::Clear() { mList->RemoveAll(); }
void PopupList::AddLine(const LarkString& text, bool sorted) { mList->AddLine(text, sorted); }
void PopupList::SetLine(int32_t index, const LarkString& text)
{
    // Out-of-range indices are ignored.
    if (index >= 0 && index < mList->GetLineCount())
        mList->SetLine(index, text);
}
void PopupList::SetLineValue(int32_t index, int32_t value) { mList->SetLineValue(index, value); }
int32_t PopupList::GetLineValue(int32_t index) { return mList->GetLineValue(index); }
LarkString PopupList::GetLine(int32_t index) { return mList->GetStringAt(index); }
void PopupList::SetLineCount(int32_t count) { mList->SetLineCount(count); }
void PopupList::SetSelect(int32_t index) { mList->SetSelect(index); }
void PopupList::SetFont(Font* font) { mListbox->SetFont(font); }
void PopupList::SetTitle(const LarkString& title) { mTitle = title; }

}
