// The editing half of MultilineEditWidget: keys and characters asked about
// by the lines, moving between lines, the selection across lines, and the
// joining and breaking of lines after each key.
#include "widgets/MultilineEditWidget.h"

#include "widgets/EditWidget.h"
#include "widgets/MultilineEditLine.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetScroller.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Lark
{

namespace
{
// Virtual key codes for the keys this editor handles itself; every other key is left to the line.
const int kKeyBackspace = 8;
const int kKeyTab = 9;
const int kKeyReturn = 13;
const int kKeyShift = 16;
const int kKeyControl = 17;
const int kKeyPageUp = 33;
const int kKeyPageDown = 34;
const int kKeyEnd = 35;
const int kKeyHome = 36;
const int kKeyLeft = 37;
const int kKeyUp = 38;
const int kKeyRight = 39;
const int kKeyDown = 40;
const int kKeyDelete = 46;
// Control characters that arrive as typed characters for Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X and
// Ctrl+Z.
const uint16_t kCharSelectAll = 1;
const uint16_t kCharCopy = 3;
const uint16_t kCharPaste = 22;
const uint16_t kCharCut = 24;
const uint16_t kCharUndo = 26;

bool EndsWithNewline(const LarkString& text)
{
    return !text.IsEmpty() && text.CharAt(text.Length() - 1) == '\n';
}

bool IsBreakChar(uint32_t c)
{
    return c == ' ' || c == '-';
}

// The range 33 to 40 covers exactly Page Up, Page Down, End, Home and the four arrows.
bool IsNavigationKey(int key)
{
    return key >= kKeyPageUp && key <= kKeyDown;
}
}

// Reads the manager's key-down table, so it is false when the widget has no manager.
bool MultilineEditWidget::IsShiftDown()
{
    return mManager != nullptr && mManager->mKeyDown[kKeyShift];
}

bool MultilineEditWidget::IsControlDown()
{
    return mManager != nullptr && mManager->mKeyDown[kKeyControl];
}

int32_t MultilineEditWidget::FocusedIndex() const
{
    return mFocusedLine != nullptr ? IndexOf(mFocusedLine) : -1;
}

// Makes the focused line's cursor the moving end of the selection, or the fallback line's cursor
// when no line is focused; the anchor is set only if the selection has none yet, so the first
// shifted move starts the selection where the cursor was.
void MultilineEditWidget::TakeCurrentFromFocus(int32_t fallbackLine)
{
    int32_t index = FocusedIndex();
    if (index < 0)
        index = fallbackLine;
    MultilineEditLine* line = LineAt(index);
    if (line == nullptr)
        return;
    mCurrent = TextPos{index, line->mCursor};
    if (!mAnchor.IsSet())
        mAnchor = mCurrent;
}

// A cursor may not stand after a line's closing '\n': "ab\n" with cursor 3 gets cursor 2.
void MultilineEditWidget::FixCursorAtNewline(MultilineEditLine* line)
{
    if (line != nullptr && EndsWithNewline(line->mText) && line->mCursor >= line->mText.Length())
        line->mCursor = line->mText.Length() - 1;
}

void MultilineEditWidget::EditWidgetText(int, const LarkString&) {}

// Returns true to let the line's own edit widget handle the key and false to swallow it.
bool MultilineEditWidget::AllowKey(int lineIndex, int key)
{
    MultilineEditLine* line = LineAt(lineIndex);
    if (line == nullptr)
        return false;
    FixCursorAtNewline(line);
    // Only vertical moves keep the remembered column, so a run of Up or Down presses stays near
    // the same x.
    if (key != kKeyPageUp && key != kKeyPageDown && key != kKeyUp && key != kKeyDown)
        mPreferredX = -1;
    // The line edits its own part of a selection with the key.
    if (HasSelection() && (key == kKeyBackspace || key == kKeyReturn || key == kKeyDelete))
        UpdateLineSelection(line);
    if (IsNavigationKey(key))
    {
        // With Shift the selection end is recorded before the move; without it any selection is
        // dropped.
        bool shift = IsShiftDown();
        if (shift)
        {
            TakeCurrentFromFocus(lineIndex);
        }
        else
        {
            if (key == kKeyLeft || key == kKeyRight)
                line->mHilite = -1;
            ClearSelection();
        }
        // NavigateKey returns true when the move stays inside this line and is left to the line;
        // otherwise it has already moved the focus, and with Shift the selection end is taken
        // again from the newly focused line.
        if (NavigateKey(lineIndex, key))
            return true;
        if (shift)
            TakeCurrentFromFocus(lineIndex);
        EnsureCursorVisible();
        MarkDirty();
        return false;
    }
    if (key == kKeyTab)
    {
        // Tab goes to the base widget instead of the line.
        Widget::KeyDown(kKeyTab);
        return false;
    }
    // Delete at the very end reaches here only on a line with no closing '\n', since
    // FixCursorAtNewline keeps the cursor before one; the next line's text is pulled up and the
    // line's own Delete then removes what was that line's first character.
    if (key == kKeyDelete && line->mCursor >= line->mText.Length())
    {
        MultilineEditLine* next = LineAt(lineIndex + 1);
        if (next != nullptr && !next->mText.IsEmpty())
        {
            SetLineText(line, line->mText + next->mText);
            RemoveLine(lineIndex + 1);
        }
    }
    return true;
}

// Returns true when the line should move its own cursor, and false when the key was handled here,
// including when there is no line to move to.
bool MultilineEditWidget::NavigateKey(int32_t i, int32_t key)
{
    MultilineEditLine* line = LineAt(i);
    if (line == nullptr)
        return false;
    const int32_t last = int32_t(mLines.size()) - 1;
    switch (key)
    {
    case kKeyLeft:
        if (line->mCursor > 0)
            return true;
        if (MultilineEditLine* previous = LineAt(i - 1))
        {
            // Lands before the previous line's '\n', the last place a cursor may stand.
            previous->mCursor = previous->mText.Length() - (EndsWithNewline(previous->mText) ? 1 : 0);
            FocusLine(i - 1);
        }
        return false;
    case kKeyRight:
        if (line->mCursor < line->mText.Length() - (EndsWithNewline(line->mText) ? 1 : 0))
            return true;
        if (MultilineEditLine* next = LineAt(i + 1))
        {
            next->mCursor = 0;
            FocusLine(i + 1);
        }
        return false;
    case kKeyHome:
    case kKeyEnd:
        // Ctrl+Home and Ctrl+End jump to the start of the first line or the end of the last;
        // either way true is returned, so the line still gets the key.
        if (IsControlDown() && !mLines.empty())
        {
            MultilineEditLine* target = key == kKeyHome ? mLines.front() : mLines.back();
            target->mCursor = key == kKeyHome ? 0 : target->mText.Length();
            FocusLine(key == kKeyHome ? 0 : last);
        }
        return true;
    default: break;
    }
    // Up and Down step one line; Page Up and Page Down step mLinesPerPage lines and also scroll by
    // that many line heights.
    int32_t d = key == kKeyUp ? -1 : key == kKeyDown ? 1 : key == kKeyPageUp ? -mLinesPerPage : mLinesPerPage;
    if (std::abs(d) >= 2)
        ScrollBy(d * mLineHeight);
    int32_t target = i + d;
    if (i > 0 && target < 0)
        target = 0;
    else if (i < last && target > last)
        target = last;
    MultilineEditLine* targetLine = LineAt(target);
    if (targetLine != nullptr)
    {
        // The column is measured once, from the cursor on the line where the vertical run began.
        if (mPreferredX == -1)
            mPreferredX = mFont->SubstringWidth(line->mText, 0, line->mCursor, false);
        FocusLine(target);
        SetCursorFromX(targetLine, mPreferredX);
        return false;
    }
    // At the top or bottom edge with Shift, the selection stretches to the start or end of the
    // focused line.
    if (IsShiftDown() && mFocusedLine != nullptr)
    {
        bool toStart = key == kKeyUp || key == kKeyPageUp;
        mFocusedLine->mCursor = toStart ? 0 : mFocusedLine->mText.Length();
    }
    return false;
}

// The first character whose middle lies at or right of x.
void MultilineEditWidget::SetCursorFromX(MultilineEditLine* line, int32_t x)
{
    const LarkString& text = line->mText;
    // A closing '\n' is not counted, so the cursor never lands after it; an x past the text gives
    // count.
    const int32_t count = text.Length() - (EndsWithNewline(text) ? 1 : 0);
    int32_t width = 0;
    uint32_t previous = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t c = text.CharAt(i);
        int32_t w = mFont->CharWidthKern(c, previous);
        // Doubling both sides compares the middle of character i, width + w/2, with x without
        // losing the half: with 10-pixel characters, x 14 gives cursor 1 and x 16 gives cursor 2.
        if (2 * width + w >= 2 * x)
        {
            line->mCursor = i;
            return;
        }
        width += w;
        previous = c;
    }
    line->mCursor = count;
}

// Characters are handled like keys: true passes the character on to the line.
bool MultilineEditWidget::AllowChar(int lineIndex, uint16_t character)
{
    MultilineEditLine* line = LineAt(lineIndex);
    if (line == nullptr)
        return false;
    FixCursorAtNewline(line);
    mPreferredX = -1;
    // The line's share of a multi-line selection is set first, so it edits only that share.
    if (HasSelection())
        UpdateLineSelection(line);
    switch (character)
    {
    case kCharSelectAll: SelectAll(); return false;
    case kCharUndo: return false; // the editor keeps no undo
    case kCharCopy:
    // Copy and cut put the whole multi-line selection on the clipboard and then still pass the
    // character to the line.
    case kCharCut: CopySelection(); return true;
    default: return true;
    }
}

// With no selection the clipboard keeps what it had.
void MultilineEditWidget::CopySelection()
{
    if (!HasSelection())
        return;
    // first and last follow TextPos's ordering, whichever end the selection was dragged from.
    TextPos first = std::min(mAnchor, mCurrent);
    TextPos last = std::max(mAnchor, mCurrent);
    LarkString text;
    for (int32_t i = first.mLine; i <= last.mLine; ++i)
    {
        MultilineEditLine* line = LineAt(i);
        if (line == nullptr)
            continue;
        // UpdateLineSelection also moves the line's cursor to the moving end of its share; a line
        // with no share has mHilite -1 and adds nothing.
        UpdateLineSelection(line);
        int32_t a = std::min(line->mCursor, line->mHilite);
        int32_t b = std::max(line->mCursor, line->mHilite);
        if (a >= 0)
            text.Append(line->mText.Substr(a, b - a));
    }
    // The manager's application is used when there is one, else the global one.
    LarkAppBase* app = mManager != nullptr && mManager->mApp != nullptr ? mManager->mApp : gLarkApp;
    if (app != nullptr)
        app->CopyToClipboard(text);
}

void MultilineEditWidget::UpdateLineSelection(MultilineEditLine* line)
{
    const int32_t index = IndexOf(line);
    if (!HasSelection() || index < std::min(mAnchor.mLine, mCurrent.mLine) ||
        index > std::max(mAnchor.mLine, mCurrent.mLine))
    {
        line->mHilite = -1;
        return;
    }
    const int32_t length = line->mText.Length();
    const bool anchorFirst = mAnchor < mCurrent;
    int32_t hilite;
    int32_t cursor;
    if (index == mAnchor.mLine)
    {
        hilite = mAnchor.mChar;
        cursor = mCurrent.mLine == index ? mCurrent.mChar : (anchorFirst ? length : 0);
    }
    else if (index == mCurrent.mLine)
    {
        hilite = anchorFirst ? 0 : length;
        cursor = mCurrent.mChar;
    }
    else
    {
        hilite = 0;
        cursor = length;
    }
    line->mHilite = std::max(0, std::min(hilite, length));
    line->mCursor = std::max(0, std::min(cursor, length));
}

void MultilineEditWidget::EditTextChanged(int lineIndex, int key, uint16_t character, const LarkString& before)
{
    ProcessEdit(lineIndex, key, character, before);
    EnsureCursorVisible();
    MarkDirty();
}

// True when the key or character replaces a selection: Backspace, Return, Delete, paste, cut, or a
// printable character with a visible glyph that the line would insert.
bool MultilineEditWidget::IsSelectionEdit(int32_t lineIndex, int32_t key, uint16_t character)
{
    if (!HasSelection())
        return false;
    if (key == kKeyBackspace || key == kKeyReturn || key == kKeyDelete)
        return true;
    if (LineAt(lineIndex) != nullptr && (character == kCharPaste || character == kCharCut))
        return true;
    return character >= 32 && mFont->CharWidth(character) > 0 && AllowInsertChar(lineIndex, character);
}

void MultilineEditWidget::DeleteSelection(int32_t keep)
{
    if (!HasSelection())
        return;
    TextPos first = std::min(mAnchor, mCurrent);
    TextPos last = std::max(mAnchor, mCurrent);
    if (first.mLine == last.mLine)
        return;
    for (int32_t index : {first.mLine, last.mLine})
    {
        MultilineEditLine* line = LineAt(index);
        if (index == keep || line == nullptr)
            continue;
        UpdateLineSelection(line);
        line->DeleteSelection();
        line->MarkDirty();
    }
    if (last.mLine - first.mLine > 1)
        RemoveLines(first.mLine + 1, last.mLine - first.mLine - 1);
}

// Runs after a line has edited its text, before being its earlier text, and repairs the line
// structure: splitting on Return, joining on Backspace, pulling text up when the line shrank, then
// rewrapping from the changed line.
void MultilineEditWidget::ProcessEdit(int32_t i, int32_t key, uint16_t character, const LarkString& before)
{
    MultilineEditLine* p = LineAt(i);
    if (p == nullptr)
        return;
    if (IsNavigationKey(key) && IsShiftDown())
        TakeCurrentFromFocus(i);
    bool selectionEdit = false;
    if (IsSelectionEdit(i, key, character))
    {
        selectionEdit = true;
        if (key == kKeyReturn)
        {
            // After the swap mCurrent is the earlier end, so p becomes the selection's first line
            // and the new break goes where the selection began.
            if (mAnchor < mCurrent)
                std::swap(mAnchor, mCurrent);
            if (MultilineEditLine* current = LineAt(mCurrent.mLine))
                p = current;
            // Return edits nothing itself: p's part goes below.
            UpdateLineSelection(p);
        }
        DeleteSelection(IndexOf(p));
        ClearSelection();
        // Removing middle lines shifts indices, so i is looked up again.
        i = IndexOf(p);
    }
    if (key == kKeyReturn)
    {
        if (p->mHilite >= 0 && p->mHilite != p->mCursor)
            p->DeleteSelection();
        p->mHilite = -1;
        // Splits at the cursor: "hello" with cursor 2 keeps "he\n" and puts "llo" on a new line
        // below, where the cursor starts.
        int32_t cursor = std::max(0, std::min(p->mCursor, p->mText.Length()));
        LarkString tail = p->mText.Substr(cursor);
        LarkString head = p->mText.Substr(0, cursor);
        head.AppendChar(uint32_t('\n'));
        SetLineText(p, head);
        MultilineEditLine* added = InsertLine(i + 1);
        SetLineText(added, tail);
        added->mCursor = 0;
        FocusLine(i + 1);
        p = added;
        i = i + 1;
    }
    else if (key == kKeyBackspace && i > 0 && !selectionEdit && p->mCursor == 0 && p->mText == before)
    {
        // Nothing was left to delete on this line: the previous one loses its
        // last character (its '\n', or the last of a wrapped line).
        MultilineEditLine* previous = LineAt(i - 1);
        // Example: previous "ab\n" and p "cd" give "abcd" with the cursor at 2, between the two
        // parts.
        LarkString text = previous->mText;
        if (!text.IsEmpty())
            text.Erase(text.Length() - 1, 1);
        previous->mCursor = text.Length();
        text.Append(p->mText);
        SetLineText(previous, text);
        FocusLine(i - 1);
        RemoveLine(i);
        Reflow(i - 1);
        return;
    }
    MultilineEditLine* previous = LineAt(i - 1);
    // CanJoin allows this only after a wrapped line; the cursor keeps its place in the joined
    // text, so previous "ab " with p's cursor at 1 gives cursor 4.
    if (i > 0 && CanJoin(p, previous, mWrapWidth))
    {
        previous->mCursor = previous->mText.Length() + p->mCursor;
        SetLineText(previous, previous->mText + p->mText);
        RemoveLine(i);
        FocusLine(i - 1);
        Reflow(i - 1);
        return;
    }
    // When the line lost its closing '\n' or got narrower, the next line's text is pulled up and
    // Reflow below cuts the result again: deleting the '\n' of "ab\n" above "cd" gives "abcd".
    if (!EndsWithNewline(p->mText) &&
        (EndsWithNewline(before) || mFont->StringWidth(before) > mFont->StringWidth(p->mText)))
    {
        if (MultilineEditLine* next = LineAt(i + 1))
        {
            SetLineText(p, p->mText + next->mText);
            RemoveLine(i + 1);
        }
    }
    Reflow(i);
}

// A '\n' takes no room: it is never drawn.
int32_t MultilineEditWidget::FindBreak(MultilineEditLine* line, int32_t maxWidth)
{
    // Returns where the line must be cut, or 0 when it fits: right after a '\n' that is not the
    // last character, else after the last space or hyphen before the width is passed, else at the
    // character that passed it. With 10-pixel characters and maxWidth 25, "a bcd" is cut at 2 into
    // "a " and "bcd".
    const LarkString& text = line->mText;
    const int32_t length = text.Length();
    uint32_t previous = 0;
    int32_t width = 0;
    int32_t chance = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t c = text.CharAt(i);
        if (c == '\n')
        {
            if (i != length - 1)
                return i + 1;
            continue;
        }
        width += mFont->CharWidthKern(c, previous);
        // If the first character alone passes maxWidth, i is 0 and the line is left uncut.
        if (width > maxWidth)
            return chance > 0 ? chance : i;
        if (IsBreakChar(c))
            chance = i + 1;
        previous = c;
    }
    return 0;
}

// A cursor right after a '\n' that ends the cut line belongs to the next line.
void MultilineEditWidget::Reflow(int32_t start)
{
    // Cuts each line from start downward until one fits; lines below that one are left as they
    // are.
    bool following = true;
    for (int32_t i = std::max(0, start); i < int32_t(mLines.size()); ++i)
    {
        MultilineEditLine* line = mLines[size_t(i)];
        int32_t b = FindBreak(line, mWrapWidth);
        if (b == 0)
            break;
        // Copied before SetLineText replaces the line's text.
        const LarkString text = line->mText;
        LarkString head = text.Substr(0, b);
        LarkString tail = text.Substr(b);
        SetLineText(line, head);
        // A tail that ends a paragraph, or comes off the last line, gets a new line of its own; a
        // wrapped tail goes in front of the following line, which the next pass then checks.
        bool newParagraph = EndsWithNewline(text) || EndsWithNewline(head) || i == int32_t(mLines.size()) - 1;
        MultilineEditLine* next = newParagraph ? InsertLine(i + 1) : mLines[size_t(i) + 1];
        SetLineText(next, tail + next->mText);
        if (!following)
            continue;
        // The cursor follows the moved text while it is in the tail, so cursor 7 with a cut at 5
        // becomes cursor 2 on the next line; once a cut line keeps the cursor, later cuts leave
        // cursors alone.
        bool pastBreak = line->mCursor > b || (line->mCursor == b && EndsWithNewline(head));
        if (pastBreak)
        {
            next->mCursor = std::min(line->mCursor - b, next->mText.Length());
            line->mCursor = 0;
            FocusLine(i + 1);
        }
        else
        {
            following = false;
        }
    }
    EnsureLineAfterLastBreak();
}

// Keeps an empty line after a final '\n' so there is a line to type on; a cursor that stood past
// that '\n' moves to the new line, taking the focus if the old last line had it.
void MultilineEditWidget::EnsureLineAfterLastBreak()
{
    if (mLines.empty() || !EndsWithNewline(mLines.back()->mText))
        return;
    MultilineEditLine* last = mLines.back();
    MultilineEditLine* added = InsertLine(int32_t(mLines.size()));
    if (last->mCursor >= last->mText.Length())
    {
        last->mCursor = last->mText.Length() - 1;
        added->mCursor = 0;
        if (mFocusedLine == last)
            FocusLine(int32_t(mLines.size()) - 1);
    }
}

// True when line's whole text, or its first word with the separator and the next character, fits
// after previous; never after a line ending in '\n' or for an empty line, always onto an empty
// previous line. With previous 40 pixels wide, maxWidth 80 and 10-pixel characters, "ab cd" joins,
// as "ab c" reaches exactly 80.
bool MultilineEditWidget::CanJoin(MultilineEditLine* line, MultilineEditLine* previous, int32_t maxWidth)
{
    if (previous == nullptr || EndsWithNewline(previous->mText) || line->mText.IsEmpty())
        return false;
    if (previous->mText.IsEmpty())
        return true;
    const LarkString& text = line->mText;
    int32_t width = mFont->StringWidth(previous->mText);
    // Kerning starts from previous's last character, as it would in the joined text.
    uint32_t before = previous->mText.CharAt(previous->mText.Length() - 1);
    for (int32_t j = 0; j < text.Length(); ++j)
    {
        uint32_t c = text.CharAt(j);
        width += mFont->CharWidthKern(c, before);
        if (width > maxWidth)
            return false;
        if (j > 0 && IsBreakChar(before))
            return true;
        before = c;
    }
    return true;
}

// With takeFocus the line gets the keyboard focus; otherwise it only becomes the line the widget
// tracks as focused.
void MultilineEditWidget::PlaceCursorOn(int32_t index, bool takeFocus)
{
    if (takeFocus)
        FocusLine(index);
    else
        mFocusedLine = LineAt(index);
}

void MultilineEditWidget::SetCursorAtTextPosition(int32_t position, bool takeFocus)
{
    int32_t start = 0;
    for (size_t i = 0; i < mLines.size(); ++i)
    {
        MultilineEditLine* line = mLines[i];
        int32_t length = line->mText.Length();
        if (position < start + length || (i + 1 == mLines.size() && position == start + length))
        {
            line->mCursor = std::max(0, std::min(position - start, length));
            PlaceCursorOn(int32_t(i), takeFocus);
            EnsureCursorVisible();
            return;
        }
        start += length;
    }
    PlaceCursorOn(0, takeFocus);
    EnsureCursorVisible();
}

void MultilineEditWidget::Rewrap()
{
    if (mLines.empty())
        return;
    // Remembered so the cursor is restored with focus only if the line really had it.
    bool hadFocus = mFocusedLine != nullptr && mFocusedLine->mFocused;
    // The cursor is saved as a character offset over all lines, which survives the lines being
    // rebuilt.
    int32_t position = 0;
    int32_t focused = FocusedIndex();
    if (focused >= 0)
    {
        for (int32_t i = 0; i < focused; ++i)
            position += mLines[size_t(i)]->mText.Length();
        position += mFocusedLine->mCursor;
    }
    LarkString joined = GetText();
    // All lines are replaced by one holding the whole text, which Reflow cuts again at the current
    // mWrapWidth.
    RemoveLines(0, int32_t(mLines.size()));
    MultilineEditLine* line = InsertLine(0);
    SetLineText(line, joined);
    line->mCursor = 0;
    Reflow(0);
    if (focused >= 0)
        SetCursorAtTextPosition(position, hadFocus);
}

}
