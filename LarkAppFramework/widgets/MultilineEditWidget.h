#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/EditListener.h"
#include "widgets/ScrollListener.h"
#include "widgets/Widget.h"

#include "text/LarkString.h"

#include <cstdint>
#include <vector>

namespace Lark
{

class Font;
class Graphics;
class Image;
class MultilineEditLine;
class ScrollbarWidget;
class WidgetScroller;

// A multi-line text editor. The text is kept as a column of one-line edit
// fields (MultilineEditLine), one per shown line, stacked in a
// WidgetScroller and word-wrapped to the editor's width. A paragraph ends
// with a '\n' kept at the end of its last line; a line without one goes on
// in the next line. The editor is the EditListener of its lines: it decides
// which keys a line handles itself, moves the cursor between lines, keeps a
// selection that may span lines, and after every key joins and breaks the
// lines around the edited one. It may drive a ScrollbarWidget and shows a
// placeholder while it is empty and unfocused. Pixels throughout; the text
// always equals the lines' texts joined in order.
class MultilineEditWidget : public Widget, public EditListener, public ScrollListener
{
public:
    // A place in the text: line index (-1: none) and character index.
    struct TextPos
    {
        int32_t mLine = -1;
        int32_t mChar = 0;
        bool IsSet() const { return mLine != -1; }
        bool operator<(const TextPos& o) const { return mLine != o.mLine ? mLine < o.mLine : mChar < o.mChar; }
        bool operator==(const TextPos& o) const { return mLine == o.mLine && mChar == o.mChar; }
    };

    MultilineEditLine* mFocusedLine = nullptr; // the line that last got the focus
    bool mAutoScroll = false; // a selection is dragged above or below the editor
    int32_t mAutoScrollX = 0;
    int32_t mAutoScrollY = 0;
    Font* mFont;                     // owned copy, shared by the lines
    WidgetScroller* mScroller;       // child; holds the lines
    int32_t mLineHeight = 10;
    std::vector<MultilineEditLine*> mLines; // in text order; a line's id is its index
    int32_t mWrapWidth = 0;
    int32_t mLinesPerPage = 1;
    bool mColorsChanged = false;
    ScrollbarWidget* mScrollbar = nullptr; // child, deleted with the editor
    bool mScrollbarShown = false;
    TextPos mCurrent; // the selection runs from mAnchor to mCurrent
    TextPos mAnchor;
    int32_t mPreferredX = -1; // kept across vertical moves; -1 none
    Image* mBackgroundImage = nullptr; // not owned
    BoxMargins mTextInsets{4, 0, 4, 0};
    LarkString mPlaceholder;
    int32_t mScrollbarGap = 0;
    BoxMargins mScrollbarMargins;

    explicit MultilineEditWidget(Font* font);
    ~MultilineEditWidget() override;

    // EditListener, told and asked by line lineIndex.
    bool AllowChar(int lineIndex, uint16_t character) override;
    bool AllowKey(int lineIndex, int key) override;
    void EditTextChanged(int lineIndex, int key, uint16_t character, const LarkString& before) override;
    void EditWidgetText(int lineIndex, const LarkString& text) override;
    virtual void StopAutoScroll();
    // ScrollListener: the bar's position is the vertical offset in pixels.
    void ScrollPosition(int id, double position) override;

    // Takes the bar as a child (the editor deletes it), auto-hidden.
    void SetScrollbar(ScrollbarWidget* bar);
    LarkString GetText();
    // Replaces the whole text; the cursor goes to its end.
    void SetText(const LarkString& text);
    void SelectAll();
    MultilineEditLine* InsertLine(int32_t index);
    void RemoveLines(int32_t first, int32_t count);
    void RemoveLine(int32_t index);
    bool FocusLine(int32_t index);
    void Layout();
    void PlaceScrollbar();
    void CheckScrollbar();
    void Rewrap();
    // Where a line must be broken to fit maxWidth; 0 when it need not be.
    int32_t FindBreak(MultilineEditLine* line, int32_t maxWidth);
    void Reflow(int32_t start);
    // Whether line's first word fits at the end of previous.
    bool CanJoin(MultilineEditLine* line, MultilineEditLine* previous, int32_t maxWidth);
    bool NavigateKey(int32_t lineIndex, int32_t key);
    void CopySelection();
    // Maps the selection onto the line's own cursor and hilite.
    void UpdateLineSelection(MultilineEditLine* line);
    void ProcessEdit(int32_t lineIndex, int32_t key, uint16_t character, const LarkString& before);
    void DeleteSelection(int32_t keep);
    void EnsureCursorVisible();
    void ScrollBy(int32_t pixels);
    int32_t LineAtY(int32_t y);
    void FixCursorAtNewline(MultilineEditLine* line);
    void SetCursorFromX(MultilineEditLine* line, int32_t x);
    // The cursor at a character index of the whole text; the line there gets
    // the keyboard focus only with takeFocus.
    void SetCursorAtTextPosition(int32_t position, bool takeFocus = true);
    void ClearSelection();
    bool HasSelection() const { return mAnchor.IsSet() && mCurrent.IsSet(); }
    // Notes where a press on a line put the cursor: a drag selects from there.
    void NotePress(MultilineEditLine* line);
    int32_t IndexOf(MultilineEditLine* line) const;
    MultilineEditLine* LineAt(int32_t index) const;
    // Lines removed while a key may still run on them wait here when there
    // is no application to defer their deletion.
    void DeleteRemovedLines();

    void AddedToManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void SetColor(int index, const Color& color) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void GotFocus() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseDrag(int32_t x, int32_t y) override;
    void MouseWheel(int32_t steps) override;

private:
    MultilineEditLine* NewLine();
    void SetLineText(MultilineEditLine* line, const LarkString& text);
    void ApplyLineColors(MultilineEditLine* line);
    int32_t FocusedIndex() const;
    void TakeCurrentFromFocus(int32_t fallbackLine);
    void PlaceCursorOn(int32_t index, bool takeFocus);
    bool IsSelectionEdit(int32_t lineIndex, int32_t key, uint16_t character);
    bool IsShiftDown();
    bool IsControlDown();
    // A last line that ends a paragraph gets an empty line after it.
    void EnsureLineAfterLastBreak();

    TextPos mPress; // where the last press on a line put the cursor
    std::vector<MultilineEditLine*> mRemovedLines;
};

}
