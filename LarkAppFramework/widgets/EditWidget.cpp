/*
 * A text field that edits mText through key and mouse input and draws it clipped to its insets.
 * Keys and characters enter through KeyDown and KeyChar, pass the listener's Allow checks and meet
 * in ProcessKey, which dispatches to the Do helpers. ProcessKey then enforces length and pixel
 * limits, clamps the cursor, scrolls with FocusCursor, and lets the listener veto the change or
 * has it recorded as one undo step. mCursor and mHilite are character indices, with mHilite -1
 * meaning no selection, and mFirstShown is the first character drawn. Drawing and hit tests use
 * GetDisplayString, so password and replacement characters decide widths.
 */
#include "widgets/EditWidget.h"

#include "widgets/EditListener.h"
#include "widgets/WidgetImageDraw.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetSysFont.h"

#include "app/LarkAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cstdlib>

namespace Lark
{

namespace
{
const char* const kDefaultFace = "Arial Unicode MS";
const int kDefaultPointSize = 10;
const int32_t kCursorArrow = 0;
const int32_t kCursorText = 3;

// Default RGB triples for the five colour slots.
const int kEditColors[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
}

EditWidget::EditWidget(int32_t id, EditListener* listener) : mId(id), mListener(listener)
{
    SetColorsRGB(kEditColors, 5);
}

EditWidget::~EditWidget()
{
    // The main font is deleted only when this widget made or duplicated it; width-check fonts are
    // always duplicates and are always deleted.
    if (mOwnsFont)
        delete mFont;
    ClearWidthCheckFonts();
}

LarkAppBase* EditWidget::GetApp()
{
    // Prefers the application of the widget's manager and falls back to the global one; the result
    // can still be null, and every caller checks for that.
    if (mManager != nullptr && mManager->mApp != nullptr)
        return mManager->mApp;
    return gLarkApp;
}

bool EditWidget::IsKeyDown(int key)
{
    // A key code out of range, or a widget with no manager, counts as not pressed.
    return mManager != nullptr && key >= 0 && key < WidgetManager::kKeyCount && mManager->mKeyDown[key];
}

Font* EditWidget::GetFont()
{
    if (mFont == nullptr)
    {
        // The default font is made on first use and owned by the widget.
        mFont = CreateWidgetSysFont(kDefaultFace, kDefaultPointSize);
        mOwnsFont = true;
    }
    return mFont;
}

void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    if (mOwnsFont)
        delete mFont;
    // The font is duplicated and owned only when mCopyFonts is set; otherwise the caller keeps
    // ownership and must keep it alive. Setting a font drops all width-check fonts, and a given
    // widthCheckFont is added with limit -1, which makes it use mMaxPixels.
    mOwnsFont = mCopyFonts && font != nullptr;
    mFont = mOwnsFont ? font->Duplicate() : font;
    ClearWidthCheckFonts();
    if (widthCheckFont != nullptr)
        mWidthCheckFonts.emplace_back(widthCheckFont->Duplicate(), -1);
}

void EditWidget::AddWidthCheckFont(Font* font, int32_t maxWidth)
{
    if (font != nullptr)
        mWidthCheckFonts.emplace_back(font->Duplicate(), maxWidth);
}

void EditWidget::ClearWidthCheckFonts()
{
    for (auto& entry : mWidthCheckFonts)
        delete entry.first;
    mWidthCheckFonts.clear();
}

void EditWidget::SetText(const LarkString& text, bool keepStart, bool selectAll)
{
    mText = text;
    // The cursor goes to the end; with selectAll the anchor is 0, so the whole text is selected.
    mCursor = mText.Length();
    mHilite = selectAll ? 0 : -1;
    if (keepStart)
        mFirstShown = 0;
    else
        FocusCursor(true);
    MarkDirty();
}

void EditWidget::SelectAll()
{
    mCursor = 0;
    mHilite = mText.Length();
    MarkDirty();
}

// A password field shows its character once per character of the text.
const LarkString& EditWidget::GetDisplayString()
{
    const int32_t length = mText.Length();
    if (mPasswordChar != 0)
    {
        // The masked copy is rebuilt only when the length changed or the cached mask character
        // differs from the current one.
        if (mShownText.Length() != length || (length > 0 && mShownText.CharAt(0) != mPasswordChar))
            mShownText = LarkString::LarkStringRepeat(length, uint32_t(mPasswordChar));
        return mShownText;
    }
    // With a replacement character set, text the font cannot fully draw is shown as a copy with
    // the missing glyphs replaced; mText itself stays unchanged.
    if (mReplacementChar != 0 && mFont != nullptr && !mFont->HasGlyphsFor(mText))
    {
        mShownText = mText;
        mFont->ReplaceMissingChars(mShownText, mReplacementChar);
        return mShownText;
    }
    return mText;
}

bool EditWidget::IsPartOfWord(uint16_t c)
{
    // Digits, ASCII letters, underscore and codes 192 to 255 are word characters for word moves
    // and double-click selection.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 192 && c <= 255);
}

int32_t EditWidget::PrefixWidth(const LarkString& text, int32_t count)
{
    // Pixel width of the first count characters; a count of zero or less gives 0.
    return count > 0 ? GetFont()->SubstringWidth(text, 0, count, false) : 0;
}

void EditWidget::ApplyWidthLimits()
{
    // With no width-check fonts, mMaxPixels applies to the main font, and zero or less means no
    // limit. Characters are always removed from the end, one at a time, until the width fits.
    if (mWidthCheckFonts.empty())
    {
        if (mMaxPixels <= 0)
            return;
        Font* font = GetFont();
        while (!mText.IsEmpty() && font->StringWidth(mText) > mMaxPixels)
            mText.Erase(mText.Length() - 1, 1);
        return;
    }
    for (auto& entry : mWidthCheckFonts)
    {
        // An entry's own positive limit wins; the -1 from SetFont falls back to mMaxPixels.
        int32_t limit = entry.second > 0 ? entry.second : mMaxPixels;
        if (limit <= 0)
            continue;
        while (!mText.IsEmpty() && entry.first->StringWidth(mText) > limit)
            mText.Erase(mText.Length() - 1, 1);
    }
}

// The first shown character follows the cursor; it stops at the last
// character, so a character wider than the field cannot keep it moving.
void EditWidget::FocusCursor(bool bigJump)
{
    if (mMultiLine)
        return;
    const int32_t step = bigJump ? 10 : 1;
    // Scrolling left to reach the cursor moves by step and never below 0; bigJump moves 10
    // characters at a time.
    while (mCursor < mFirstShown)
    {
        mFirstShown = std::max(0, mFirstShown - step);
        MarkDirty();
    }
    // A field no wider than its insets has no text area, so only the left scroll is done.
    if (mWidth <= mTextInsets.mLeft + mTextInsets.mRight)
        return;
    const LarkString& shown = GetDisplayString();
    const int32_t area = mWidth - mTextInsets.mLeft - mTextInsets.mRight;
    const int32_t last = std::max(0, shown.Length() - 1);
    // Scrolls right while the cursor is a full area width or more past the first shown character.
    // Example: area 100, 12-pixel characters, cursor 10: 120 - 0 >= 100, so with step 1
    // mFirstShown becomes 1 (108, still too wide), then 2 (96), and the loop stops.
    while (PrefixWidth(shown, mCursor) - PrefixWidth(shown, mFirstShown) >= area)
    {
        int32_t next = std::min(mFirstShown + step, last);
        if (next <= mFirstShown)
            break;
        mFirstShown = next;
        MarkDirty();
    }
}

int32_t EditWidget::GetCharAt(int32_t x, int32_t)
{
    const LarkString& shown = GetDisplayString();
    const int32_t length = shown.Length();
    // A field scrolled past its end maps every point to 0.
    if (mFirstShown >= length)
        return 0;
    Font* font = GetFont();
    int32_t result = 0;
    int32_t before = 0; // width of the shown characters from mFirstShown up to i
    uint32_t previous = 0;
    for (int32_t i = mFirstShown; i < length; ++i)
    {
        uint32_t c = shown.CharAt(i);
        int32_t through = before + font->CharWidthKern(c, previous);
        // The index moves past a character once x is right of that character's midpoint. Example:
        // two characters 10 pixels wide and left inset 0: the midpoints are 5 and 15, so x = 8
        // gives 1 and x = 16 gives 2.
        if ((before + through) / 2 + mTextInsets.mLeft < x)
            result = i + 1;
        before = through;
        previous = c;
    }
    return result;
}

void EditWidget::SelectWord()
{
    const LarkString& shown = GetDisplayString();
    const int32_t length = shown.Length();
    // A cursor at or past the end uses the last character; a cursor at 0, or empty text, selects
    // nothing.
    int32_t i = mCursor >= length ? length - 1 : mCursor;
    if (i <= 0)
        return;
    mHilite = i;
    // mHilite walks back to the start of the word and i walks forward to its last character, so
    // the cursor ends just after the word.
    while (mHilite > 0 && IsPartOfWord(uint16_t(shown.CharAt(mHilite - 1))))
        --mHilite;
    while (i < length - 1 && IsPartOfWord(uint16_t(shown.CharAt(i + 1))))
        ++i;
    mCursor = std::min(i + 1, length);
}

void EditWidget::DeleteSelection()
{
    int32_t length = mText.Length();
    // Both ends are clamped into 0 to length before erasing; the cursor lands at the start and the
    // selection is cleared.
    int32_t start = std::max(0, std::min(std::min(mCursor, mHilite), length));
    int32_t end = std::max(0, std::min(std::max(mCursor, mHilite), length));
    mText.Erase(start, end - start);
    mCursor = start;
    mHilite = -1;
}

bool EditWidget::CanInsert(uint16_t c)
{
    // A character is insertable when the font gives it a width, or when undrawable characters are
    // allowed and a replacement character will show them; the listener then has the final say.
    bool drawable = GetFont()->CharWidth(c) > 0 || (mInsertUndrawable && mReplacementChar != 0);
    return drawable && (mListener == nullptr || mListener->AllowInsertChar(mId, c));
}

void EditWidget::DoCopyOrCut(uint16_t character, bool& dropSelection, bool& saveUndo)
{
    if (!HasSelection())
        return;
    if (!mMultiLine)
    {
        // The replacement character is switched off during the copy so the clipboard gets the real
        // characters; a password mask still applies, so a password field copies mask characters. A
        // multi-line field copies nothing here.
        uint16_t replacement = mReplacementChar;
        mReplacementChar = 0;
        const LarkString& shown = GetDisplayString();
        int32_t start = std::max(0, std::min(mCursor, mHilite));
        int32_t end = std::min(std::max(mCursor, mHilite), shown.Length());
        LarkString part = shown.Substr(start, std::max(0, end - start));
        mReplacementChar = replacement;
        if (LarkAppBase* app = GetApp())
            app->CopyToClipboard(part);
    }
    // Copy keeps the selection; cut deletes it and records an undo step.
    if (character == CHAR_COPY)
    {
        dropSelection = false;
        return;
    }
    DeleteSelection();
    saveUndo = true;
}

// A line break ends a single-line paste; in multi-line mode CR, LF and CR LF
// each become one '\n'.
void EditWidget::DoPaste(bool& saveUndo)
{
    LarkAppBase* app = GetApp();
    LarkString clip = app != nullptr ? app->GetClipboard() : LarkString();
    if (clip.IsEmpty())
        return;
    LarkString insert;
    const int32_t length = clip.Length();
    for (int32_t i = 0; i < length; ++i)
    {
        uint32_t c = clip.CharAt(i);
        if (c == '\r' || c == '\n')
        {
            if (!mMultiLine)
                break;
            if (c == '\r' && i + 1 < length && clip.CharAt(i + 1) == '\n')
                ++i;
            insert.AppendChar(uint32_t('\n'));
            continue;
        }
        // Other characters pass the same CanInsert test as typing; rejected ones are dropped.
        if (CanInsert(uint16_t(c)))
            insert.AppendChar(c);
    }
    if (insert.IsEmpty())
        return;
    // Pasted text replaces any selection, goes in at the clamped cursor, and the cursor ends after
    // it.
    if (HasSelection())
        DeleteSelection();
    mCursor = std::max(0, std::min(mCursor, mText.Length()));
    LarkString text = mText.Substr(0, mCursor);
    text.Append(insert);
    text.Append(mText.Substr(mCursor));
    mText = text;
    mCursor += insert.Length();
    mHilite = -1;
    saveUndo = true;
}

void EditWidget::DoUndo(bool& dropSelection)
{
    mLastEditPos = -1;
    // Undo swaps the current and saved states, so a second undo restores what the first undid;
    // mLastEditPos = -1 makes the next edit save a new undo step.
    std::swap(mText, mUndoText);
    std::swap(mCursor, mUndoCursor);
    std::swap(mHilite, mUndoHilite);
    dropSelection = false;
}

void EditWidget::MoveWordLeft()
{
    // Skips non-word characters, then the word, stopping at the word's first character.
    while (mCursor > 0 && !IsPartOfWord(uint16_t(mText.CharAt(mCursor - 1))))
        --mCursor;
    while (mCursor > 0 && IsPartOfWord(uint16_t(mText.CharAt(mCursor - 1))))
        --mCursor;
}

void EditWidget::MoveWordRight()
{
    const int32_t length = mText.Length();
    // Both loops test the character after the cursor, so they stop at length - 1.
    while (mCursor < length - 1 && IsPartOfWord(uint16_t(mText.CharAt(mCursor + 1))))
        ++mCursor;
    while (mCursor < length - 1 && !IsPartOfWord(uint16_t(mText.CharAt(mCursor + 1))))
        ++mCursor;
}

void EditWidget::DoDelete(bool backspace, bool& saveUndo)
{
    if (mText.IsEmpty())
        return;
    if (HasSelection())
    {
        DeleteSelection();
        saveUndo = true;
        return;
    }
    mCursor = std::max(0, std::min(mCursor, mText.Length()));
    if (!backspace)
    {
        if (mCursor < mText.Length())
            mText.Erase(mCursor, 1);
        // Repeated forward deletes at one position share a single undo step.
        saveUndo = mCursor != mLastEditPos;
        mLastEditPos = mCursor;
        return;
    }
    int32_t old = mCursor;
    if (mCursor > 0)
        mText.Erase(mCursor - 1, 1);
    mCursor = old - 1; // clamped at the end of the key
    mHilite = -1;
    saveUndo = mCursor != mLastEditPos;
    // Setting mLastEditPos to old - 2 means the next backspace, whose cursor lands there, saves no
    // undo, so a run of backspaces undoes as one step. At position 0 the cursor becomes -1 until
    // ProcessKey clamps it.
    mLastEditPos = old - 2;
}

void EditWidget::DoTypedChar(uint16_t c, bool& dropSelection, bool& saveUndo)
{
    // Control characters and characters that cannot be inserted change nothing and keep the
    // selection.
    if (c < 32 || !CanInsert(c))
    {
        dropSelection = false;
        return;
    }
    if (HasSelection())
    {
        DeleteSelection();
        saveUndo = true;
    }
    else
    {
        mCursor = std::max(0, std::min(mCursor, mText.Length()));
        // Typing at the position just after the previous typed character (mLastEditPos + 1)
        // continues the current undo step; typing elsewhere starts a new one.
        saveUndo = mCursor != mLastEditPos + 1;
        mLastEditPos = mCursor;
    }
    LarkString one;
    one.AssignChar(uint32_t(c));
    LarkString text = mText.Substr(0, mCursor);
    text.Append(one);
    text.Append(mText.Substr(mCursor));
    mText = text;
    mHilite = -1;
    ++mCursor;
    FocusCursor(false);
}

void EditWidget::DoKey(int32_t key, uint16_t character, bool shift, bool control, bool& dropSelection,
                       bool& saveUndo)
{
    switch (key)
    {
    case KEY_END: mCursor = mText.Length(); break;
    case KEY_HOME: mCursor = 0; break;
    case KEY_LEFT:
        // Without shift or control, left collapses an existing selection to its left end instead
        // of moving.
        if (control)
            MoveWordLeft();
        else if (!shift && mHilite != -1)
            mCursor = std::min(mCursor, mHilite);
        else
            --mCursor;
        break;
    case KEY_RIGHT:
        // With control, the word move is followed by the same collapse or one-step move as a plain
        // right arrow.
        if (control)
            MoveWordRight();
        if (!shift && mHilite != -1)
            mCursor = std::max(mCursor, mHilite);
        else
            ++mCursor;
        break;
    case KEY_DELETE: DoDelete(false, saveUndo); break;
    case KEY_BACKSPACE: DoDelete(true, saveUndo); break;
    case KEY_RETURN:
        if (mListener != nullptr)
            mListener->EditWidgetText(mId, mText);
        if (mMultiLine)
            dropSelection = false;
        break;
    default: DoTypedChar(character, dropSelection, saveUndo); break;
    }
}

void EditWidget::ProcessKey(int32_t key, uint16_t character)
{
    if (key == KEY_SHIFT || key == KEY_CONTROL)
        return;
    const bool shift = IsKeyDown(KEY_SHIFT);
    const bool control = IsKeyDown(KEY_CONTROL);
    // Command plus a letter becomes a control character, upper-cased first, so 'c' and 'C' both
    // give 67 - 64 = 3, which the switch below then compares with the CHAR_ codes.
    if (IsKeyDown(KEY_COMMAND))
    {
        if (character >= 'a' && character <= 'z')
            character = uint16_t(character - ('a' - 'A'));
        if (character >= 'A' && character <= 'Z')
            character = uint16_t(character - 64);
    }
    // Shift starts a selection anchored at the cursor if none exists yet.
    if (shift && mHilite == -1)
        mHilite = mCursor;
    // The state before the key serves the listener veto, the undo record and EditTextChanged.
    const LarkString before = mText;
    const int32_t cursorBefore = mCursor;
    const int32_t hiliteBefore = mHilite;
    bool dropSelection = !shift;
    bool saveUndo = false;
    switch (character)
    {
    case CHAR_SELECT_ALL:
        mCursor = 0;
        mHilite = mText.Length();
        MarkDirty();
        dropSelection = false;
        break;
    case CHAR_COPY:
    case CHAR_CUT: DoCopyOrCut(character, dropSelection, saveUndo); break;
    case CHAR_PASTE: DoPaste(saveUndo); break;
    case CHAR_UNDO: DoUndo(dropSelection); break;
    default: DoKey(key, character, shift, control, dropSelection, saveUndo); break;
    }

    // After every key, mMaxChars truncates first, then the pixel limits apply, then cursor and
    // anchor are clamped to the new length.
    if (mMaxChars != -1 && mText.Length() > mMaxChars)
        mText = mText.Substr(0, std::max(0, mMaxChars));
    ApplyWidthLimits();
    const int32_t length = mText.Length();
    mCursor = std::max(0, std::min(mCursor, length));
    mHilite = std::min(mHilite, length);
    if (mCursor != cursorBefore)
    {
        mBlinkCounter = 0;
        mCursorVisible = true;
    }
    FocusCursor(true);
    // A selection is dropped unless the action kept it, and an empty one (anchor equal to cursor)
    // is always dropped.
    if (dropSelection || mHilite == mCursor)
        mHilite = -1;
    // A refused change restores text, cursor and selection and saves no undo; the listener is
    // still told through EditTextChanged.
    if (mListener != nullptr && !mListener->AllowTextChange(mId, mText))
    {
        mText = before;
        mCursor = cursorBefore;
        mHilite = hiliteBefore;
    }
    else if (saveUndo)
    {
        mUndoText = before;
        mUndoCursor = cursorBefore;
        mUndoHilite = hiliteBefore;
    }
    MarkDirty();
    if (mListener != nullptr)
        mListener->EditTextChanged(mId, key, character, before);
}

void EditWidget::KeyDown(int32_t key)
{
    if (mListener != nullptr && !mListener->AllowKey(mId, key))
        return;
    // Key codes 'A' to 'Y' skip ProcessKey and only reach Widget::KeyDown; other keys go to
    // ProcessKey with no character.
    bool letter = key >= 'A' && key <= 'Y';
    if (!letter && (mListener == nullptr || mListener->AllowKeyProcessing(mId, key)))
        ProcessKey(key, 0);
    Widget::KeyDown(key);
}

void EditWidget::KeyChar(uint16_t character)
{
    // Characters go to ProcessKey with key 0 once AllowChar passes; the base class gets them
    // either way.
    if (mListener == nullptr || mListener->AllowChar(mId, character))
        ProcessKey(0, character);
    Widget::KeyChar(character);
}

void EditWidget::MarkDirty()
{
    // An opaque background repaints only this widget; any transparency also needs what lies behind
    // it, so the full area is marked.
    if (GetColor(COLOR_BKG).mAlpha == 255)
        WidgetContainer::MarkDirty();
    else
        MarkDirtyFull();
}

void EditWidget::TouchBegan(int32_t, int32_t, int32_t) {}

void EditWidget::TouchMoved(int32_t, int32_t, int32_t) {}

void EditWidget::TouchEnded(int32_t, int32_t, int32_t) {}

void EditWidget::Update()
{
    Widget::Update();
    if (!mFocused)
        return;
    // The caret toggles once every mBlinkPeriod + 1 focused updates, because the counter is tested
    // before it is raised.
    if (mBlinkCounter++ >= mBlinkPeriod)
    {
        MarkDirty();
        mBlinkCounter = 0;
        mCursorVisible = !mCursorVisible;
    }
}

void EditWidget::Resize(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::Resize(x, y, width, height);
    FocusCursor(false);
}

bool EditWidget::WantsFocus()
{
    return true;
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    // Text input starts on focus only with mTextInputOnFocus; a mouse press requests it
    // regardless.
    if (mTextInputOnFocus)
    {
        if (LarkAppBase* app = GetApp())
            app->SetTextInputActive(true, this);
        mTextInputRequested = true;
    }
    mCursorVisible = true;
    mBlinkCounter = 0;
    MarkDirty();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    if (LarkAppBase* app = GetApp())
        app->SetTextInputActive(false, this);
    mCursorVisible = false;
    MarkDirty();
}

void EditWidget::MouseEnter()
{
    Widget::MouseEnter();
    if (LarkAppBase* app = GetApp())
        app->SetCursor(kCursorText);
}

void EditWidget::MouseLeave()
{
    Widget::MouseLeave();
    if (LarkAppBase* app = GetApp())
        app->SetCursor(kCursorArrow);
}

void EditWidget::MouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    Widget::MouseDown(x, y, clickCode);
}

void EditWidget::MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    Widget::MouseDownButton(x, y, button, count);
    if (LarkAppBase* app = GetApp())
        app->SetTextInputActive(true, this);
    mTextInputRequested = true;
    mHilite = -1;
    mCursor = GetCharAt(x, y);
    // A double click selects the word under the press and starts a word drag, which MouseUpButton
    // finishes.
    if (count > 1)
    {
        mWordDrag = true;
        SelectWord();
    }
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::MouseUp(int32_t x, int32_t y)
{
    Widget::MouseUp(x, y);
}

void EditWidget::MouseUpCount(int32_t x, int32_t y, int32_t clickCode)
{
    Widget::MouseUpCount(x, y, clickCode);
}

void EditWidget::MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count)
{
    Widget::MouseUpButton(x, y, button, count);
    if (mHilite == mCursor)
        mHilite = -1;
    // After a double click, the word under the release point is selected instead.
    if (mWordDrag)
    {
        mHilite = -1;
        mCursor = GetCharAt(x, y);
        mWordDrag = false;
        SelectWord();
    }
    MarkDirty();
}

void EditWidget::MouseDrag(int32_t x, int32_t y)
{
    Widget::MouseDrag(x, y);
    // The first drag step anchors the selection at the cursor; the cursor then follows the
    // pointer.
    if (mHilite == -1)
        mHilite = mCursor;
    mCursor = GetCharAt(x, y);
    MarkDirty();
    FocusCursor(false);
}

void EditWidget::DrawText(Graphics* g, const LarkString& shown, const Color& color)
{
    Font* font = GetFont();
    g->SetColor(color);
    // Text starts at mFirstShown and at the left inset, with the baseline placed so the font
    // height is centred in the widget.
    g->DrawString(shown.Substr(std::min(mFirstShown, shown.Length())), mTextInsets.mLeft,
                  font->GetAscent() + (mHeight - font->GetHeight()) / 2);
}

void EditWidget::Draw(Graphics* g)
{
    Font* font = GetFont();
    const LarkString shown = GetDisplayString();
    if (mBackgroundImage != nullptr)
    {
        WidgetImageDraw::DrawImageBoxWhole(g, Rect(0, 0, mWidth, mHeight), mBackgroundImage);
    }
    else if (GetColor(COLOR_BKG).mAlpha >= 1)
    {
        g->SetColor(GetColor(COLOR_BKG));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    const int32_t area = mWidth - mTextInsets.mLeft - mTextInsets.mRight;
    {
        Graphics text(*g);
        text.SetFont(font);
        text.ClipRect(mTextInsets.mLeft, 0, area, mHeight);
        DrawText(&text, shown, GetColor(COLOR_TEXT));
    }
    const bool showSelection = mFocused || mShowSelectionWithoutFocus;
    const bool selection = mHilite != -1 && mHilite != mCursor;
    // With focus, or with mShowSelectionWithoutFocus, the selection or caret is drawn by refilling
    // a clip box in the highlight colour and redrawing the text in the highlight text colour; a
    // multi-line field skips this when it has neither a selection nor a lit caret.
    if (showSelection && !(mMultiLine && !selection && !mCursorVisible))
    {
        const int32_t scrolled = PrefixWidth(shown, mFirstShown);
        const int32_t cx = PrefixWidth(shown, mCursor) - scrolled;
        int32_t a = cx;
        // The caret is the 2 pixels from cx; a selection runs from the anchor to cx, or to cx + 2
        // while the caret is hidden; a hidden caret with no selection gives a = b and an empty
        // box.
        int32_t b = cx + 2;
        if (selection)
        {
            a = PrefixWidth(shown, mHilite) - scrolled;
            b = mCursorVisible ? cx : cx + 2;
        }
        else if (!mCursorVisible)
        {
            a = cx + 2;
        }
        // Both ends are clamped to the text area, so a span past either side is cut at that edge.
        a = std::max(0, std::min(a, area));
        b = std::max(0, std::min(b, area));
        const int32_t fontHeight = font->GetHeight();
        Graphics inverted(*g);
        inverted.SetFont(font);
        inverted.ClipRect(mTextInsets.mLeft + std::min(a, b), (mHeight - fontHeight) / 2, std::abs(b - a),
                          fontHeight);
        inverted.SetColor(GetColor(COLOR_HILITE));
        inverted.FillRect(0, 0, mWidth, mHeight);
        DrawText(&inverted, shown, GetColor(COLOR_HILITE_TEXT));
    }
    // The outline is drawn only without a background image and with a visible outline colour, one
    // pixel inside the widget's bounds.
    if (mBackgroundImage == nullptr && GetColor(COLOR_OUTLINE).mAlpha >= 1)
    {
        g->SetColor(GetColor(COLOR_OUTLINE));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
}

}
