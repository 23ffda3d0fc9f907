/*
 * Manages the editor's column of lines: InsertLine and RemoveLines keep mLines, the scroller's
 * children and the line ids in step, and Layout stacks the lines at one fixed height and sizes the
 * optional scroll bar in pixels. Scrolling goes through the bar when there is one, otherwise
 * straight to the scroller. Lines removed while a key may still run on them are deleted later, by
 * the application or in the next Update. Drags map editor coordinates onto a line, move the
 * selection's current end and, outside the editor, are repeated from Update.
 */
#include "widgets/MultilineEditWidget.h"

#include "widgets/MultilineEditLine.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/WidgetImageDraw.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetScroller.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"

#include <algorithm>

namespace Lark
{

namespace
{
const int32_t kCursorArrow = 0;
const int32_t kCursorText = 3;
// With the update counter modulo 10, a drag held outside the editor is replayed on every tenth
// update.
const int32_t kAutoScrollPeriod = 10; // updates between drags while the mouse is outside
}

MultilineEditWidget::MultilineEditWidget(Font* font) : mFont(font != nullptr ? font->Duplicate() : nullptr)
{
    mScroller = new WidgetScroller();
    mScroller->mAcceptsMouse = false;
    AddWidget(mScroller);
}

// The scroller deletes the lines; lines removed earlier may still wait here.
MultilineEditWidget::~MultilineEditWidget()
{
    RemoveAllWidgets(true, false);
    mScroller = nullptr;
    mScrollbar = nullptr;
    // Parked lines are no longer children of the scroller, so they are deleted here on their own.
    DeleteRemovedLines();
    delete mFont;
}

void MultilineEditWidget::DeleteRemovedLines()
{
    for (MultilineEditLine* line : mRemovedLines)
        delete line;
    mRemovedLines.clear();
}

int32_t MultilineEditWidget::IndexOf(MultilineEditLine* line) const
{
    auto it = std::find(mLines.begin(), mLines.end(), line);
    // A line that is not in mLines gives -1.
    return it == mLines.end() ? -1 : int32_t(it - mLines.begin());
}

MultilineEditLine* MultilineEditWidget::LineAt(int32_t index) const
{
    return index >= 0 && size_t(index) < mLines.size() ? mLines[size_t(index)] : nullptr;
}

void MultilineEditWidget::SetScrollbar(ScrollbarWidget* bar)
{
    mScrollbar = bar;
    if (bar == nullptr)
        return;
    bar->mListener = this;
    // Id 0 is what the bar reports with; ScrollPosition ignores the id anyway.
    bar->mId = 0;
    bar->SetAutoHide(true);
    AddWidget(bar);
}

LarkString MultilineEditWidget::GetText()
{
    LarkString text;
    // Each line keeps its own '\n', so plain concatenation gives back the text with its paragraph
    // breaks.
    for (MultilineEditLine* line : mLines)
        text.Append(line->mText);
    return text;
}

void MultilineEditWidget::SetText(const LarkString& text)
{
    // Read before RemoveLines, which clears mFocusedLine.
    bool hadFocus = mFocusedLine != nullptr && mFocusedLine->mFocused;
    RemoveLines(0, int32_t(mLines.size()));
    MultilineEditLine* line = InsertLine(0);
    SetLineText(line, text);
    line->mCursor = 0;
    ClearSelection();
    // The whole text goes into one line first; Reflow then breaks it into lines that fit the wrap
    // width.
    Reflow(0);
    SetCursorAtTextPosition(text.Length(), hadFocus);
    MarkDirty();
}

void MultilineEditWidget::SelectAll()
{
    if (mLines.empty())
        return;
    mCurrent = TextPos{0, 0};
    // The cursor end sits at the start and the anchor at the end of the last line, so the view
    // scrolls to the top.
    mAnchor = TextPos{int32_t(mLines.size()) - 1, mLines.back()->mText.Length()};
    FocusLine(0);
    EnsureCursorVisible();
    MarkDirty();
}

void MultilineEditWidget::ClearSelection()
{
    mAnchor = TextPos();
    mCurrent = TextPos();
}

void MultilineEditWidget::NotePress(MultilineEditLine* line)
{
    mPress = TextPos{IndexOf(line), line->mCursor};
}

void MultilineEditWidget::ApplyLineColors(MultilineEditLine* line)
{
    // The lines get colours 0 and 1 fully transparent (alpha 0), while the editor itself fills
    // with its colour 0 and outlines with its colour 1; colours 2 to 4 are copied.
    line->SetColor(0, Color(0, 0, 0, 0));
    line->SetColor(1, Color(0, 0, 0, 0));
    for (int i = 2; i <= 4; ++i)
        line->SetColor(i, GetColor(i));
}

MultilineEditLine* MultilineEditWidget::NewLine()
{
    // Id 0 is temporary; Layout renumbers every line by its index.
    auto* line = new MultilineEditLine(0, this);
    line->mTextInsets = mTextInsets;
    line->SetFont(mFont, nullptr);
    ApplyLineColors(line);
    return line;
}

void MultilineEditWidget::SetLineText(MultilineEditLine* line, const LarkString& text)
{
    line->mText = text;
    line->MarkDirty();
}

MultilineEditLine* MultilineEditWidget::InsertLine(int32_t index)
{
    // An index past the end appends: 7 with 3 lines becomes 3.
    index = std::max(0, std::min(index, int32_t(mLines.size())));
    MultilineEditLine* line = NewLine();
    mLines.insert(mLines.begin() + index, line);
    mScroller->AddWidget(line);
    Layout();
    return line;
}

// A removed line may be the one whose key is being processed: its deletion
// waits for the application's next safe point (or the editor's next update).
void MultilineEditWidget::RemoveLines(int32_t first, int32_t count)
{
    first = std::max(0, first);
    int32_t end = std::min(int32_t(mLines.size()), first + std::max(0, count));
    if (first >= end)
        return;
    LarkAppBase* app = mManager != nullptr ? mManager->mApp : nullptr;
    for (int32_t i = first; i < end; ++i)
    {
        MultilineEditLine* line = mLines[size_t(i)];
        mScroller->RemoveWidget(line);
        if (mFocusedLine == line)
            mFocusedLine = nullptr;
        if (app != nullptr)
            app->SafeDeleteWidget(line);
        else
            mRemovedLines.push_back(line);
    }
    // Erased only after the loop, since the loop indexes mLines; Layout then renumbers and
    // restacks the rest.
    mLines.erase(mLines.begin() + first, mLines.begin() + end);
    Layout();
}

void MultilineEditWidget::RemoveLine(int32_t index)
{
    if (LineAt(index) != nullptr)
        RemoveLines(index, 1);
}

bool MultilineEditWidget::FocusLine(int32_t index)
{
    MultilineEditLine* line = LineAt(index);
    if (line == nullptr)
        return false;
    mFocusedLine = line;
    if (mManager != nullptr)
        mManager->SetFocus(line);
    return true;
}

void MultilineEditWidget::Layout()
{
    if (mFont != nullptr)
        mLineHeight = mFont->GetHeight() + 5;
    mScroller->Resize(0, mTextInsets.mTop, mWidth, mHeight - mTextInsets.mTop - mTextInsets.mBottom);
    // A 13-pixel font gives lines of 18; a 100-pixel scroller then holds 5 whole lines and the
    // page is 90 pixels.
    mLinesPerPage = std::max(1, mLineHeight > 0 ? mScroller->mHeight / mLineHeight : 1);
    for (size_t i = 0; i < mLines.size(); ++i)
    {
        mLines[i]->mId = int32_t(i);
        mLines[i]->Resize(0, int32_t(i) * mLineHeight, mWidth, mLineHeight);
    }
    if (mScrollbar == nullptr)
        return;
    mScrollbar->SetPageLength(mLineHeight * mLinesPerPage);
    // The maximum is the full column height in pixels, matching the scroller's vertical offset.
    mScrollbar->SetMaximum(double(mLines.size()) * mLineHeight);
    mScrollbar->mLineStep = mLineHeight;
}

void MultilineEditWidget::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    PlaceScrollbar();
    // Placing the bar can change its visibility, which CheckScrollbar turns into a new wrap width.
    CheckScrollbar();
}

void MultilineEditWidget::PlaceScrollbar()
{
    int32_t right = mWidth;
    if (mScrollbar != nullptr)
    {
        int32_t b = mScrollbar->mWidth;
        mScrollbar->PlaceWithArrows(mWidth + mScrollbarMargins.mLeft - b, mScrollbarMargins.mTop, b,
                                    mHeight + mScrollbarMargins.mBottom - mScrollbarMargins.mTop);
        if (mScrollbar->mVisible)
            right = mScrollbar->mX - mScrollbarGap;
    }
    mWrapWidth = right - mTextInsets.mLeft - mTextInsets.mRight - 2;
    Layout();
}

void MultilineEditWidget::CheckScrollbar()
{
    if (mScrollbar == nullptr || mScrollbar->mVisible == mScrollbarShown)
        return;
    mScrollbarShown = mScrollbar->mVisible;
    PlaceScrollbar();
    // Acts only when the bar's visibility changed since last seen, so rewrapping is not repeated
    // on every update.
    Rewrap();
}

void MultilineEditWidget::EnsureCursorVisible()
{
    if (mFocusedLine == nullptr)
        return;
    int32_t top = mFocusedLine->mY - mScroller->mScrollY;
    if (top + mLineHeight > mScroller->mHeight)
        ScrollBy(top + mLineHeight - mScroller->mHeight);
    else if (top < 0)
        ScrollBy(top);
}

void MultilineEditWidget::ScrollBy(int32_t pixels)
{
    if (pixels == 0)
        return;
    if (mScrollbar != nullptr)
    {
        // Through the bar, so its position stays the one source of the offset.
        mScrollbar->ChangeValue(pixels, false);
        return;
    }
    int32_t bottom = mLines.empty() ? 0 : mLines.back()->mY + mLines.back()->mHeight;
    int32_t most = std::max(0, bottom - mScroller->mHeight);
    // Without a bar the offset is clamped between 0 and the column's bottom less the visible
    // height.
    mScroller->SetScrollY(std::max(0, std::min(mScroller->mScrollY + pixels, most)));
}

void MultilineEditWidget::ScrollPosition(int, double position)
{
    mScroller->SetScrollY(int32_t(position));
}

int32_t MultilineEditWidget::LineAtY(int32_t y)
{
    if (mLines.empty() || mLineHeight <= 0)
        return -1;
    int32_t v = y + mScroller->mScrollY - mScroller->mY;
    int32_t index = v < 0 ? 0 : v / mLineHeight;
    return std::min(index, int32_t(mLines.size()) - 1);
}

void MultilineEditWidget::StopAutoScroll()
{
    mAutoScroll = false;
}

void MultilineEditWidget::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    if (mLines.empty())
        InsertLine(0);
}

void MultilineEditWidget::Update()
{
    Widget::Update();
    // Parked lines are deleted here, once no key handling is running on them.
    DeleteRemovedLines();
    CheckScrollbar();
    if (mAutoScroll && mUpdateCount % kAutoScrollPeriod == 0)
        MouseDrag(mAutoScrollX, mAutoScrollY);
    if (mColorsChanged)
    {
        mColorsChanged = false;
        // Colour changes reach the lines here, once per update rather than on every SetColor call.
        for (MultilineEditLine* line : mLines)
            ApplyLineColors(line);
    }
}

void MultilineEditWidget::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    mColorsChanged = true;
}

void MultilineEditWidget::GotFocus()
{
    Widget::GotFocus();
    // The editor hands its focus to the first line.
    FocusLine(0);
}

void MultilineEditWidget::MouseEnter()
{
    Widget::MouseEnter();
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(kCursorText);
}

void MultilineEditWidget::MouseLeave()
{
    Widget::MouseLeave();
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(kCursorArrow);
}

// A press on the editor outside its lines.
void MultilineEditWidget::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    Widget::MouseDown(x, y, clickCode);
    // The last line takes the focus; mPress is unset so a following drag anchors at its first
    // dragged position.
    FocusLine(int32_t(mLines.size()) - 1);
    ClearSelection();
    mPress = TextPos();
    MarkDirty();
}

// (x, y) in the editor's coordinates; a drag outside it scrolls.
void MultilineEditWidget::MouseDrag(int32_t x, int32_t y)
{
    int32_t index = LineAtY(y);
    MultilineEditLine* line = LineAt(index);
    if (line == nullptr)
        return;
    // Inverse of the line's own conversion: editor coordinates back to the line's, undoing the
    // scroller's place and scroll.
    int32_t lx = x - mScroller->mX - line->mX + mScroller->mScrollX;
    int32_t ly = y - mScroller->mY - line->mY + mScroller->mScrollY;
    line->mCursor = line->GetCharAt(lx, ly);
    FixCursorAtNewline(line);
    if (mFocusedLine != line)
        FocusLine(index);
    mCurrent = TextPos{index, line->mCursor};
    if (!mAnchor.IsSet())
        mAnchor = mPress.IsSet() ? mPress : mCurrent;
    EnsureCursorVisible();
    // A point above or below the editor starts auto-scroll, which Update keeps replaying from this
    // point.
    mAutoScroll = y < 0 || y > mHeight;
    if (mAutoScroll)
    {
        mAutoScrollX = x;
        mAutoScrollY = y;
    }
    // A mouse move drops the column kept for up and down keys.
    mPreferredX = -1;
    MarkDirty();
}

void MultilineEditWidget::MouseWheel(int32_t steps)
{
    // Zero or negative steps scroll down one line and positive steps up one line, whatever their
    // size.
    ScrollBy(steps < 1 ? mLineHeight : -mLineHeight);
}

void MultilineEditWidget::Draw(Graphics* g)
{
    if (mBackgroundImage != nullptr)
    {
        WidgetImageDraw::DrawImageBoxWhole(g, Rect(0, 0, mWidth, mHeight), mBackgroundImage);
    }
    else if (HasColor(0))
    {
        g->SetColor(GetColor(0));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(GetColor(1));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
    bool focused = mFocusedLine != nullptr && mFocusedLine->mFocused;
    bool empty = mLines.empty() || (mLines.size() == 1 && mLines[0]->mText.IsEmpty());
    // The placeholder shows only while it has text, no line has the focus, the text is empty (no
    // lines or one empty line) and a font is set.
    if (mPlaceholder.IsEmpty() || focused || !empty || mFont == nullptr)
        return;
    g->SetFont(mFont);
    g->SetColor(GetColor(2));
    WriteWordWrapped(g, Rect(mTextInsets.mLeft, mTextInsets.mTop, mWidth - mTextInsets.mLeft - mTextInsets.mRight, 0),
                     mPlaceholder, -1, -1);
}

}
