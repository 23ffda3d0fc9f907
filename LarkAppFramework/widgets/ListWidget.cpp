/*
 * Shows text lines in rows of one item height, scrolled by a fractional line position, with a
 * hover hilite and a selection reported to a ListListener. Lists linked through mPreviousList and
 * mNextList form a chain. Inserting, removing, sorting, colouring, selecting and hovering are
 * applied to every list in the chain at the same index, which keeps their parallel line, colour,
 * value and background vectors aligned. Scrolling goes through the attached scrollbar when there
 * is one and otherwise sets the position directly; an optional child TouchScrollWidget is shown
 * only while there are more lines than fit on the page.
 */
#include "widgets/ListWidget.h"

#include "widgets/ListListener.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/TouchScrollWidget.h"
#include "widgets/WidgetManager.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace Lark
{

namespace
{
const int kKeyUp = 38;
const int kKeyDown = 40;

// Six RGB rows, matching the count passed to SetColorsRGB in the constructor.
const int kListColors[][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}, {255, 255, 255}};

// Does nothing when there is no manager or application to ask.
void SetAppCursor(WidgetManager* manager, int32_t cursor)
{
    if (manager != nullptr && manager->mApp != nullptr)
        manager->mApp->SetCursor(cursor);
}

}

// The item height is fixed from the construction font, or -1 with no font, in which case
// GetItemHeight uses the current font. SetFont does not change it: built with a 16-high font and
// then given a 20-high one, rows stay 16 high and the text offset becomes -2.
ListWidget::ListWidget(int32_t id, Font* font, ListListener* listener)
    : mId(id), mFont(font), mComparator([](const LarkString& a, const LarkString& b) { return a.Compare(b); }),
      mListener(listener), mItemHeight(font != nullptr ? font->GetHeight() : -1)
{
    SetColorsRGB(kListColors, 6);
}

// The touch scroller is the only child deleted here: it is removed, then deleted through the
// manager's application, the global one, or directly.
ListWidget::~ListWidget()
{
    if (mTouchScroller == nullptr)
        return;
    RemoveWidget(mTouchScroller);
    LarkAppBase* app = mManager != nullptr && mManager->mApp != nullptr ? mManager->mApp : gLarkApp;
    if (app != nullptr)
        app->SafeDeleteWidget(mTouchScroller);
    else
        delete mTouchScroller;
}

// From the first list of the chain to its last; a chain linked into a ring
// is walked once.
std::vector<ListWidget*> ListWidget::Chain()
{
    ListWidget* first = this;
    // The backward walk stops if it comes round to this list. In a ring A→B→C→A started from B it
    // stops at C, so the chain reads C, A, B.
    while (first->mPreviousList != nullptr && first->mPreviousList != this)
        first = first->mPreviousList;
    std::vector<ListWidget*> lists;
    for (ListWidget* list = first; list != nullptr; list = list->mNextList)
    {
        // Stops at the first list already collected, so a ring ends after one lap.
        if (std::find(lists.begin(), lists.end(), list) != lists.end())
            break;
        lists.push_back(list);
    }
    return lists;
}

int32_t ListWidget::GetItemHeight()
{
    if (mItemHeight != -1)
        return mItemHeight;
    return mFont != nullptr ? mFont->GetHeight() : 0;
}

void ListWidget::SetFont(Font* font)
{
    mFont = font;
}

// Pads with '0' up to mSortKeyWidth, so with width 3 "7" becomes "007" and sorts before "012". The
// next list's key at the same index is then appended, or prepended with mLinkedKeyFirst, so other
// columns break ties.
LarkString ListWidget::GetSortKey(int32_t index)
{
    if (!IsLine(index))
        return LarkString();
    LarkString key = mLines[size_t(index)];
    if (uint32_t(key.Length()) < mSortKeyWidth)
        key = LarkString::LarkStringRepeat(int(mSortKeyWidth) - key.Length(), '0') + key;
    if (mNextList != nullptr)
    {
        LarkString linked = mNextList->GetSortKey(index);
        key = mLinkedKeyFirst ? linked + key : key + linked;
    }
    return key;
}

// Neighbours are compared in passes: equal keys keep their order. Values and
// backgrounds move with their lines.
void ListWidget::Sort(bool ascending)
{
    const int32_t n = GetLineCount();
    std::vector<LarkString> keys;
    std::vector<int32_t> order;
    for (int32_t i = 0; i < n; ++i)
    {
        keys.push_back(GetSortKey(i));
        order.push_back(i);
    }
    // Bubble passes swap only strictly out-of-order neighbours. Ascending keys "b", "a", "b"
    // become "a", "b", "b" with order 1, 0, 2.
    for (int32_t j = 1; j < n; ++j)
    {
        for (int32_t k = 0; k < n - j; ++k)
        {
            int c = keys[size_t(k)].Compare(keys[size_t(k) + 1]);
            if (ascending ? c > 0 : c < 0)
            {
                std::swap(keys[size_t(k)], keys[size_t(k) + 1]);
                std::swap(order[size_t(k)], order[size_t(k) + 1]);
            }
        }
    }
    for (ListWidget* list : Chain())
    {
        if (list->mLines.size() != size_t(n))
            continue; // a chain out of step is left alone
        // Each slot i takes the old element order[i]. A vector whose size differs from the line
        // count, such as an unused background vector, is left as it is.
        auto permute = [&order](auto& v) {
            if (v.size() != order.size())
                return;
            auto copy = v;
            for (size_t i = 0; i < order.size(); ++i)
                v[i] = copy[size_t(order[i])];
        };
        permute(list->mLines);
        permute(list->mLineColors);
        permute(list->mLineValues);
        permute(list->mLineBackgrounds);
        list->MarkDirty();
    }
}

LarkString ListWidget::GetStringAt(int32_t index)
{
    return IsLine(index) ? mLines[size_t(index)] : LarkString();
}

// Sorted insertion goes before the first line that compares greater, so equal lines follow
// existing ones. Adding "b" to "a", "c" gives index 1; with no greater line the text is appended.
int32_t ListWidget::AddLine(const LarkString& text, bool sorted)
{
    int32_t index = GetLineCount();
    if (sorted)
    {
        for (int32_t i = 0; i < GetLineCount(); ++i)
        {
            if (mComparator(text, mLines[size_t(i)]) < 0)
            {
                index = i;
                break;
            }
        }
    }
    return InsertLine(text, index);
}

int32_t ListWidget::InsertLine(const LarkString& text, int32_t index)
{
    // Clamped to 0 .. count; the clamped index is what is returned.
    index = std::max(0, std::min(index, GetLineCount()));
    const Color color = GetColor(COLOR_TEXT);
    const bool backgrounds = mPerLineBackgrounds;
    for (ListWidget* list : Chain())
    {
        int32_t at = std::min(index, list->GetLineCount());
        // Linked lists get a "-" placeholder, and all get this list's text colour and value 0, so
        // every vector grows by one row.
        list->mLines.insert(list->mLines.begin() + at, list == this ? text : LarkString("-"));
        list->mLineColors.insert(list->mLineColors.begin() + at, color);
        list->mLineValues.insert(list->mLineValues.begin() + at, 0);
        // Backgrounds grow only when this list uses them and the position is within the other
        // list's background vector.
        if (backgrounds && size_t(at) <= list->mLineBackgrounds.size())
            list->mLineBackgrounds.insert(list->mLineBackgrounds.begin() + at, 0u);
        list->MarkDirty();
    }
    UpdateScrollRange();
    return index;
}

void ListWidget::SetLine(int32_t index, const LarkString& text)
{
    if (!IsLine(index))
        return;
    // Changes this list only; linked lists keep their text at this index.
    mLines[size_t(index)] = text;
    MarkDirty();
}

int32_t ListWidget::GetLineCount()
{
    return int32_t(mLines.size());
}

int32_t ListWidget::GetLineIdx(const LarkString& text)
{
    // Uses mComparator, not plain equality; returns the first match, or -1 for none.
    for (size_t i = 0; i < mLines.size(); ++i)
        if (mComparator(mLines[i], text) == 0)
            return int32_t(i);
    return -1;
}

void ListWidget::SetColorByText(const LarkString& text, const Color& color)
{
    SetLineColor(GetLineIdx(text), color);
}

void ListWidget::SetLineColor(int32_t index, const Color& color)
{
    if (!IsLine(index))
        return;
    for (ListWidget* list : Chain())
    {
        if (size_t(index) < list->mLineColors.size())
            list->mLineColors[size_t(index)] = color;
        list->MarkDirty();
    }
}

int32_t ListWidget::FollowRemoval(int32_t index, int32_t removed)
{
    if (index == removed)
        return -1;
    return index > removed ? index - 1 : index;
}

// Hilite and selection keep pointing at the same lines.
void ListWidget::RemoveLine(int32_t index)
{
    // Removes the same index from every list in the chain; the scroll range is updated even when
    // nothing was removed.
    if (index != -1 && IsLine(index))
    {
        for (ListWidget* list : Chain())
        {
            auto erase = [index](auto& v) {
                if (size_t(index) < v.size())
                    v.erase(v.begin() + index);
            };
            erase(list->mLines);
            erase(list->mLineColors);
            erase(list->mLineValues);
            erase(list->mLineBackgrounds);
            list->mHilite = FollowRemoval(list->mHilite, index);
            list->mSelection = FollowRemoval(list->mSelection, index);
            list->MarkDirty();
        }
    }
    UpdateScrollRange();
}

void ListWidget::RemoveAll()
{
    for (ListWidget* list : Chain())
    {
        list->mLines.clear();
        list->mLineColors.clear();
        list->mLineValues.clear();
        list->mLineBackgrounds.clear();
        list->mHilite = -1;
        list->mSelection = -1;
        list->MarkDirty();
    }
    UpdateScrollRange();
}

void ListWidget::SetLineCount(int32_t count)
{
    // Resizes this list only; a negative count gives zero lines, and new lines are empty with
    // value 0.
    size_t n = size_t(std::max(0, count));
    mLines.resize(n);
    mLineColors.resize(n, Color(0, 0, 0, 255));
    mLineValues.resize(n, 0);
    if (mPerLineBackgrounds)
        mLineBackgrounds.resize(n, 0u);
    // Hilite or selection past the new end is cleared.
    if (mHilite >= count)
        mHilite = -1;
    if (mSelection >= count)
        mSelection = -1;
}

void ListWidget::SetLineValue(int32_t index, int32_t value)
{
    if (IsLine(index) && size_t(index) < mLineValues.size())
        mLineValues[size_t(index)] = value;
}

int32_t ListWidget::GetLineValue(int32_t index)
{
    return IsLine(index) && size_t(index) < mLineValues.size() ? mLineValues[size_t(index)] : 0;
}

int32_t ListWidget::GetOptimalWidth()
{
    int32_t widest = 0;
    if (mFont != nullptr)
        for (const LarkString& line : mLines)
            widest = std::max(widest, mFont->StringWidth(line));
    // Widest line plus a fixed 16; with no lines or no font the result is 16.
    return 16 + widest;
}

int32_t ListWidget::GetOptimalHeight()
{
    // Example: insets of 2 and 2, item height 16 and 10 lines give 164.
    return mTextInsets.mTop + mTextInsets.mBottom + GetItemHeight() * GetLineCount();
}

void ListWidget::SetHilite(int32_t index, bool notify)
{
    int32_t old = mHilite;
    mHilite = index;
    // Only this list changes, and the listener hears only a real change with notify set.
    if (old != index && notify && mListener != nullptr)
        mListener->ListHiliteChanged(mId, old, index);
}

void ListWidget::SetSelect(int32_t index)
{
    // The index is not range-checked; the listener is told even when the selection is unchanged.
    for (ListWidget* list : Chain())
    {
        list->mSelection = index;
        list->MarkDirty();
    }
    if (mListener != nullptr)
        mListener->ListSelectionChanged(mId);
}

void ListWidget::RefreshHilite()
{
    // Replays the last pointer position so the hilite follows lines that moved under a still
    // pointer.
    if (mManager != nullptr && mHovered)
        MouseMove(mLastMouseX, mLastMouseY);
}

void ListWidget::ScrollPosition(int id, double position)
{
    // Each list forwards the position before storing its own; the test against the chain's first
    // list keeps a ring from forwarding round forever.
    if (mNextList != nullptr && mNextList != Chain().front())
        mNextList->ScrollPosition(id, position);
    mScrollPosition = position;
    MarkDirty();
}

double ListWidget::LinesFromPixels(float pixels)
{
    int32_t h = GetItemHeight();
    // With no item height, pixels are taken as lines; otherwise 48 px at height 16 is 3 lines.
    return h > 0 ? double(pixels) / h : double(pixels);
}

void ListWidget::SetScrollTarget(float position)
{
    double lines = LinesFromPixels(position);
    if (mScrollbar != nullptr)
    {
        mScrollbar->SetValue(lines);
        return;
    }
    // Without a scrollbar the target is clamped to 0 .. count - page: 20 lines with a 7.5-line
    // page allow at most 12.5, and fewer lines than a page clamp to 0.
    float limited = float(std::min(lines, double(GetLineCount()) - mPageSize));
    limited = std::max(limited, 0.0f);
    if (double(limited) != mScrollPosition)
        ScrollPosition(0, double(limited));
}

void ListWidget::ScrollBy(float amount)
{
    // Converts to lines, adds the current position, and converts back to pixels: position 2 plus
    // 32 px at height 16 targets 64 px.
    double lines = LinesFromPixels(amount) + mScrollPosition;
    int32_t h = GetItemHeight();
    SetScrollTarget(float(h > 0 ? lines * h : lines));
}

void ListWidget::SetScrollStep(float step)
{
    if (mScrollbar != nullptr)
        mScrollbar->mLineStep = LinesFromPixels(step);
}

void ListWidget::UpdateScrollRange()
{
    if (mScrollbar != nullptr)
        mScrollbar->SetMaximum(GetLineCount());
    UpdateTouchScroller();
}

void ListWidget::EnableTouchScroll()
{
    if (mTouchScroller != nullptr)
        return;
    mTouchScroller = new TouchScrollWidget(this);
    AddWidget(mTouchScroller);
    mTouchScroller->Resize(0, 0, mWidth, mHeight);
    UpdateTouchScroller();
}

void ListWidget::UpdateTouchScroller()
{
    if (mTouchScroller == nullptr)
        return;
    // Example: 8 lines with a page of 7.5 shows the scroller; 7 lines hide it.
    bool show = GetLineCount() > mPageSize;
    if (show != mTouchScroller->mVisible)
        mTouchScroller->SetVisible(show);
}

int32_t ListWidget::GetLineAt(int32_t, int32_t y)
{
    int32_t h = GetItemHeight();
    if (h <= 0)
        return -1;
    double line = double(y - mTextInsets.mTop) / h + mScrollPosition;
    int32_t index = int32_t(line); // toward zero: a little above the top is line 0
    return index < 0 || index >= GetLineCount() ? -1 : index;
}

void ListWidget::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    int32_t h = GetItemHeight();
    int32_t v = mTextInsets.mTop + mTextInsets.mBottom;
    // The page is a fraction of rows: height 100 with insets 4 and rows of 16 gives 6.0. A field
    // no taller than one row plus insets gets 1.0 unless mFractionalShortPage allows the smaller
    // fraction.
    if (h > 0 && (height > v + h || mFractionalShortPage))
        mPageSize = double(float(height - v) / float(h));
    else
        mPageSize = 1.0;
    if (mScrollbar != nullptr)
        mScrollbar->SetPageLength(mPageSize);
    if (mTouchScroller != nullptr)
    {
        mTouchScroller->Resize(0, 0, width, height);
        UpdateTouchScroller();
    }
}

void ListWidget::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    // The listener learns that the list has closed after the base class has detached it.
    if (mListener != nullptr)
        mListener->ListClosed(mId);
}

void ListWidget::TouchBegan(int32_t touchId, int32_t x, int32_t y)
{
    // A touch the manager releases as shared is not treated as a click.
    if (mManager != nullptr && mManager->ReleaseTouchIfShared(touchId, this))
        return;
    int32_t line = GetLineAt(x, y);
    if (line != -1 && mListener != nullptr)
        mListener->ListClicked(mId, line, mManager != nullptr && mManager->IsDoubleTap(touchId) ? 2 : 1);
}

void ListWidget::TouchMoved(int32_t, int32_t x, int32_t y)
{
    if (!mSelectOnDrag)
        return;
    int32_t line = GetLineAt(x, y);
    // Reports only a change of line, as a single click; the listener decides whether to select it.
    if (line != -1 && line != mSelection && mListener != nullptr)
        mListener->ListClicked(mId, line, 1);
}

void ListWidget::OrderChanged()
{
    Widget::OrderChanged();
    if (mParent == nullptr)
        return;
    // Keeps the linked list and the scrollbar in front of this list when they share its parent.
    if (mNextList != nullptr && mNextList->mParent == mParent)
        mParent->PutInFront(mNextList, this);
    if (mScrollbar != nullptr && mScrollbar->mParent == mParent)
        mParent->PutInFront(mScrollbar, this);
}

void ListWidget::KeyDown(int32_t key)
{
    // Moves only with arrow keys enabled and a selection present, and stops at either end.
    if (!mArrowKeys || (key != kKeyUp && key != kKeyDown) || GetLineCount() < 1 || mSelection < 0)
        return;
    int32_t next = key == kKeyUp ? mSelection - 1 : mSelection + 1;
    if (!IsLine(next))
        return;
    SetSelect(next);
    if (float(mScrollPosition) > float(next))
        SetScrollTarget(float(next * GetItemHeight()));
    else if (next + 1 > mScrollPosition + mPageSize)
        SetScrollTarget(float((next + 1 - mPageSize) * GetItemHeight()));
    // The hilite is cleared without telling the listener.
    mHilite = -1;
}

void ListWidget::SetCursorIndex(int32_t cursor)
{
    SetAppCursor(mManager, cursor);
}

void ListWidget::MouseLeave()
{
    for (ListWidget* list : Chain())
    {
        int32_t old = list->mHilite;
        list->mHilite = -1;
        if (old != -1 && list->mListener != nullptr)
            list->mListener->ListHiliteChanged(list->mId, old, -1);
        list->MarkDirty();
    }
    SetCursorIndex(0);
}

void ListWidget::MouseMove(int32_t x, int32_t y)
{
    // The position is stored even when hover is off, for RefreshHilite.
    mLastMouseX = x;
    mLastMouseY = y;
    if (!mHiliteOnHover)
        return;
    int32_t line = GetLineAt(x, y);
    if (line == mHilite)
        return;
    // Every list in the chain gets this list's line index as its hilite.
    for (ListWidget* list : Chain())
    {
        int32_t old = list->mHilite;
        list->mHilite = line;
        if (old != line && list->mListener != nullptr)
            list->mListener->ListHiliteChanged(list->mId, old, line);
        list->MarkDirty();
    }
    // Cursor index 1 while over a line with mHandOverLines set, otherwise 0.
    SetCursorIndex(mHilite != -1 && mHandOverLines ? 1 : 0);
}

void ListWidget::MouseDownButton(int32_t x, int32_t y, int32_t, int32_t count)
{
    // With hover on, the hilite from the last MouseMove is used instead of a new hit test; the
    // button number is ignored.
    int32_t line = mHiliteOnHover ? mHilite : GetLineAt(x, y);
    if (line != -1 && mListener != nullptr)
        mListener->ListClicked(mId, line, count);
}

void ListWidget::MouseDrag(int32_t x, int32_t y)
{
    if (!mSelectOnDrag)
        return;
    int32_t line;
    if (mHiliteOnHover)
    {
        MouseMove(x, y);
        line = mHilite;
    }
    else
    {
        line = GetLineAt(x, y);
    }
    if (line != mSelection && mListener != nullptr)
        mListener->ListClicked(mId, line, 1);
}

void ListWidget::MouseWheel(int32_t steps)
{
    if (mScrollbar == nullptr || steps == 0)
        return;
    // A positive step scrolls toward the top. Without mWheelStep it moves five scrollbar line
    // steps.
    double step = mWheelStep >= 0 ? mWheelStep : 5 * mScrollbar->mLineStep;
    mScrollbar->SetValue(steps > 0 ? mScrollbar->mPosition - step : mScrollbar->mPosition + step);
}

void ListWidget::DrawLine(Graphics* g, Graphics* text, Graphics* bar, int32_t i, int32_t h, int32_t textOffset)
{
    const size_t at = size_t(i);
    int32_t y = int32_t((i - mScrollPosition) * h) + mTextInsets.mTop;
    if (mPerLineBackgrounds && at < mLineBackgrounds.size())
    {
        g->SetColor(Color::ColorFromInt(mLineBackgrounds[at]));
        g->FillRect(0, y, mWidth, h);
    }
    const bool hilited = i == mHilite;
    const bool selected = i == mSelection;
    // Selected and hilited lines use the combined bar when it is set, then the hilite bar, then
    // the selection bar. A hilited line without COLOR_HILITE_BAR gets no bar.
    const int barColor = hilited && selected && HasColor(COLOR_SELECT_HILITE_BAR) ? COLOR_SELECT_HILITE_BAR
                         : hilited && HasColor(COLOR_HILITE_BAR)                ? COLOR_HILITE_BAR
                         : selected                                              ? COLOR_SELECT
                                                                                 : -1;
    if (barColor != -1)
    {
        bar->SetColor(GetColor(barColor));
        bar->FillRect(0, y, mWidth, h);
    }
    const LarkString& line = mLines[at];
    // Empty owner-drawn lines go to the listener unmeasured, with x 0 and textY equal to the row
    // top.
    if (mOwnerDraw && line.IsEmpty())
    {
        if (mListener != nullptr)
            mListener->ListDrawItem(text, mId, i, y, line, 0, y);
        return;
    }
    const Color lineColor = at < mLineColors.size() ? mLineColors[at] : GetColor(COLOR_TEXT);
    if (selected && hilited)
        text->SetColor(GetColor(HasColor(COLOR_SELECT_HILITE_TEXT) ? COLOR_SELECT_HILITE_TEXT : COLOR_HILITE));
    else if (selected)
        text->SetColor(HasColor(COLOR_SELECT_TEXT) ? GetColor(COLOR_SELECT_TEXT) : lineColor);
    else if (hilited)
        text->SetColor(GetColor(COLOR_HILITE));
    else
        text->SetColor(lineColor);
    int32_t width = mFont->StringWidth(line);
    // mJustify 0 is left, 1 is centred and anything else is right: an 80-wide text in 200 centres
    // at x 60.
    int32_t x = mJustify == 0 ? mTextInsets.mLeft : mJustify == 1 ? (mWidth - width) / 2
                                                                   : mWidth - width - mTextInsets.mRight;
    int32_t textY = y + mFont->GetAscent() + textOffset;
    if (mOwnerDraw)
    {
        if (mListener != nullptr)
            mListener->ListDrawItem(text, mId, i, y, line, x, textY);
        return;
    }
    if (mReplacementChar != 0)
        text->DrawString(mFont->GetWithMissingCharsReplaced(line, mReplacementChar), x, textY);
    else
        text->DrawString(line, x, textY);
}

void ListWidget::Draw(Graphics* g)
{
    if (mFillBackground)
    {
        g->SetColor(GetColor(COLOR_BKG));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    if (mFont != nullptr)
    {
        // Separate copies of g get their own clips, text within the text insets and bars within
        // the bar insets; backgrounds and the outline use g directly.
        Graphics text(*g);
        text.ClipRect(mTextInsets.mLeft, mTextInsets.mTop, mWidth - mTextInsets.mLeft - mTextInsets.mRight,
                      mHeight - mTextInsets.mTop - mTextInsets.mBottom);
        text.SetFont(mFont);
        Graphics bar(*g);
        bar.ClipRect(mBarInsets.mLeft, mBarInsets.mTop, mWidth - mBarInsets.mLeft - mBarInsets.mRight,
                     mHeight - mBarInsets.mTop - mBarInsets.mBottom);
        const int32_t first = std::max(0, int32_t(mScrollPosition));
        const int32_t last = std::min(GetLineCount() - 1, first + int32_t(mPageSize) + 1);
        const int32_t h = GetItemHeight();
        // A fixed item height centres the font in it: rows of 24 with a 16-high font give an
        // offset of 4.
        const int32_t textOffset = mItemHeight != -1 ? (h - mFont->GetHeight()) / 2 : 0;
        for (int32_t i = first; i <= last; ++i)
            DrawLine(g, &text, &bar, i, h, textOffset);
    }
    if (mDrawOutline)
    {
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

}
