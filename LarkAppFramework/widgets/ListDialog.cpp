/*
 * Hosts one skin-made list box inside a SimpleDialog, in the space between the header and the area
 * kept below the list. The constructor takes the list, the scrollbar and the inset adjustments
 * from the skin. Resize lays out the dialog and then fits the box to GetListArea, and Relayout
 * repeats that with the current bounds. Keys, wheel steps and clicks go to the list, while Return
 * or a double click presses the first button.
 */
#include "widgets/ListDialog.h"

#include "graphics/Font.h"
#include "widgets/DialogSkin.h"
#include "widgets/ListWidget.h"
#include "widgets/Listbox.h"
#include "widgets/ScrollbarWidget.h"

#include <cctype>

namespace Lark
{

namespace
{
const int32_t kReturn = 13;

// True only when all four edges are zero, which the constructor reads as the skin giving no list
// insets.
bool AllZero(const BoxMargins& m)
{
    return m.mLeft == 0 && m.mTop == 0 && m.mRight == 0 && m.mBottom == 0;
}

// Folds only ASCII letters to lower case, so "Map" matches "mAP"; characters from 128 up must
// match exactly, and strings of different lengths never match.
bool EqualsNoCase(const LarkString& a, const LarkString& b)
{
    if (a.Length() != b.Length())
        return false;
    for (int i = 0; i < a.Length(); ++i)
    {
        uint32_t x = a.CharAt(i);
        uint32_t y = b.CharAt(i);
        if (x < 128)
            x = uint32_t(std::tolower(int(x)));
        if (y < 128)
            y = uint32_t(std::tolower(int(y)));
        if (x != y)
            return false;
    }
    return true;
}
}

ListDialog::ListDialog(int32_t id, bool modal, const LarkString& header, const LarkString& lines,
                       const LarkString& footer, int32_t buttonMode)
    : SimpleDialog(id, modal, header, lines, footer, buttonMode)
{
    mListbox = mSkin->CreateListbox(0, this);
    mList = mListbox->mList;
    mScrollbar = mListbox->mScrollbar;
    const BoxMargins& in = mSkin->mListInsets;
    // The skin's insets are kept for GetListArea and subtracted from the box's list and scrollbar
    // insets. The scrollbar's left edge moves by the skin's right inset, and its right edge is
    // left alone.
    if (!AllZero(in))
    {
        mListInsets = in;
        BoxMargins& list = mListbox->mListInsets;
        list = BoxMargins(list.mLeft - in.mLeft, list.mTop - in.mTop, list.mRight - in.mRight,
                          list.mBottom - in.mBottom);
        BoxMargins& bar = mListbox->mScrollbarInsets;
        bar = BoxMargins(bar.mLeft - in.mRight, bar.mTop - in.mTop, bar.mRight, bar.mBottom - in.mBottom);
    }
    // A skin that supplies a list-box background turns off the list's own outline.
    if (mSkin->mListboxBackground != nullptr)
        mList->mDrawOutline = false;
    AddWidget(mListbox);
}

ListDialog::~ListDialog()
{
    RemoveAllWidgets(true, false);
    mListbox = nullptr;
}

Rect ListDialog::GetListArea()
{
    // Example: top inset 10, a header font 20 high and spacing 5 give y0 = 35. A 400-high dialog
    // with 100 kept below and no margins or insets then gives a list 265 high starting at y 35.
    const int32_t hh = mHeaderFont != nullptr ? mHeaderFont->GetHeight() : 0;
    const int32_t y0 = mContentInsets.mTop + hh + mSpacing;
    const BoxMargins& in = mListInsets;
    const BoxMargins& m = mListMargins;
    Rect r;
    r.mX = mContentInsets.mLeft + m.mLeft + in.mLeft;
    r.mY = mListTop >= 1 ? mListTop : y0 + m.mTop + in.mTop;
    // Moved in by the left inset but widened by the right one: a 300-wide dialog with content
    // insets of 10 and list insets of 5 gives x 15 and width 280.
    r.mWidth = mWidth + m.mRight - mContentInsets.mLeft - mContentInsets.mRight - m.mLeft - in.mLeft + in.mRight;
    r.mHeight = mHeight + m.mBottom - y0 - mSpaceBelowList - m.mTop - in.mTop + in.mBottom;
    // A fixed bottom replaces the computed height, measured from whichever top was chosen.
    if (mListBottom > 0)
        r.mHeight = mListBottom - r.mY;
    return r;
}

void ListDialog::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SimpleDialog::Resize(x, y, width, height);
    if (mListbox != nullptr)
        mListbox->ResizeRect(GetListArea());
}

void ListDialog::DrawOverlay(Graphics*) {}

void ListDialog::KeyDown(int32_t key)
{
    // Return confirms with the first button; every other key goes to the list.
    if (key == kReturn)
        ButtonDepress(kFirstButtonId);
    else
        mList->KeyDown(key);
}

void ListDialog::MouseWheel(int32_t steps) { mList->MouseWheel(steps); }

void ListDialog::ListClicked(int id, int line, int clickCount)
{
    // Clicks from other lists are ignored; a click selects its line, and a double click also
    // confirms.
    if (id != mList->mId)
        return;
    mList->SetSelect(line);
    if (clickCount == 2)
        ButtonDepress(kFirstButtonId);
}

LarkString ListDialog::GetSelectedText()
{
    const int32_t s = mList->mSelection;
    // A selection of -1 or past the end gives an empty string instead of an out-of-range read.
    if (s < 0 || s >= mList->GetLineCount())
        return LarkString();
    return mList->GetStringAt(s);
}

int32_t ListDialog::GetSelectedIndex() { return mList->mSelection; }

bool ListDialog::SelectLine(int32_t index)
{
    if (index < 0 || index >= mList->GetLineCount())
        return false;
    mList->SetSelect(index);
    ScrollToSelection();
    return true;
}

bool ListDialog::SelectLineText(const LarkString& text)
{
    for (int32_t i = 0; i < mList->GetLineCount(); ++i)
        if (EqualsNoCase(mList->GetStringAt(i), text))
            return SelectLine(i);
    return false;
}

void ListDialog::ScrollToSelection()
{
    if (mList->mSelection >= 0)
        mScrollbar->SetValue(mList->mSelection - mList->mPageSize / 2);
}

void ListDialog::SetScrollPosition(double value) { mScrollbar->SetValue(value); }

void ListDialog::Relayout() { Resize(mX, mY, mWidth, mHeight); }

}
