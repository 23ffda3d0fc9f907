#pragma once

#include "widgets/BoxMargins.h"
#include "widgets/Widget.h"

#include "text/LarkString.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Lark
{

class EditListener;
class Font;
class Graphics;
class Image;
class LarkAppBase;

// The one-line text entry. It holds a text, shows the part of it that fits
// between its insets (scrolling sideways to keep the cursor in view), keeps
// a cursor and a selection, blinks the cursor while focused, and edits the
// text from keys, typed characters, the clipboard (through the application)
// and the mouse, with one step of undo. Every decision that depends on the
// owner goes through its EditListener. Character indexes run 0 .. length;
// widths are pixels; timings updates of 10 ms.
class EditWidget : public Widget
{
public:
    // Key codes and editing characters the field knows.
    enum
    {
        KEY_BACKSPACE = 8,
        KEY_TAB = 9,
        KEY_RETURN = 13,
        KEY_SHIFT = 16,
        KEY_CONTROL = 17,
        KEY_END = 35,
        KEY_HOME = 36,
        KEY_LEFT = 37,
        KEY_UP = 38,
        KEY_RIGHT = 39,
        KEY_DOWN = 40,
        KEY_DELETE = 46,
        KEY_COMMAND = 91,
        CHAR_SELECT_ALL = 1,
        CHAR_COPY = 3,
        CHAR_PASTE = 22,
        CHAR_CUT = 24,
        CHAR_UNDO = 26
    };
    // Colour indexes.
    enum
    {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4
    };

    int32_t mId;
    LarkString mText;
    LarkString mShownText; // cache of GetDisplayString
    Font* mFont = nullptr; // see mOwnsFont
    bool mCopyFonts = true; // SetFont keeps a copy (else only the pointer)
    bool mOwnsFont = false; // mFont is the field's own (a copy or its default)
    // (owned font copy, maximum width; 0 or less: mMaxPixels)
    std::vector<std::pair<Font*, int32_t>> mWidthCheckFonts;
    EditListener* mListener; // not owned; may be null
    bool mCursorVisible = false;
    bool mShowSelectionWithoutFocus = false;
    bool mWordDrag = false;
    int32_t mCursor = 0;
    int32_t mHilite = -1; // the selection's other end; -1 or mCursor: none
    int32_t mBlinkCounter = 0;
    int32_t mBlinkPeriod = 40;
    int32_t mFirstShown = 0; // the character drawn at the left inset
    int32_t mMaxChars = -1;
    int32_t mMaxPixels = -1;
    uint16_t mPasswordChar = 0;
    LarkString mUndoText;
    int32_t mUndoCursor = 0;
    int32_t mUndoHilite = 0;
    int32_t mLastEditPos = 0; // runs of typing or deleting here are one undo step
    Image* mBackgroundImage = nullptr; // not owned
    BoxMargins mTextInsets{4, 0, 4, 0};
    uint16_t mReplacementChar = 0; // shown for characters the font cannot draw
    bool mInsertUndrawable = false;
    bool mTextInputOnFocus = true;
    bool mTextInputRequested = false;
    bool mMultiLine = false;

    EditWidget(int32_t id, EditListener* listener);
    ~EditWidget() override;

    virtual void ProcessKey(int32_t key, uint16_t character);
    virtual void SelectWord();
    virtual void SetFont(Font* font, Font* widthCheckFont);
    virtual void SetText(const LarkString& text, bool keepStart, bool selectAll);
    virtual bool IsPartOfWord(uint16_t character);
    // The character index at local (x, y); y is not used.
    virtual int32_t GetCharAt(int32_t x, int32_t y);
    virtual void FocusCursor(bool bigJump);

    void SelectAll();
    void AddWidthCheckFont(Font* font, int32_t maxWidth);
    void ClearWidthCheckFonts();
    const LarkString& GetDisplayString();
    void ApplyWidthLimits();
    // The field's font; the default one is made on first need, so that keys,
    // pastes and hit tests before the first draw measure like the draw.
    Font* GetFont();

    void MarkDirty() override;
    void TouchBegan(int32_t touchId, int32_t x, int32_t y) override;
    void TouchMoved(int32_t touchId, int32_t x, int32_t y) override;
    void TouchEnded(int32_t touchId, int32_t x, int32_t y) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(uint16_t character) override;
    void KeyDown(int32_t key) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseDownButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseUp(int32_t x, int32_t y) override;
    void MouseUpCount(int32_t x, int32_t y, int32_t clickCode) override;
    void MouseUpButton(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void MouseDrag(int32_t x, int32_t y) override;

    bool HasSelection() const { return mHilite != -1 && mHilite != mCursor; }
    // Removes the selected range; the cursor goes to its start.
    void DeleteSelection();

protected:
    LarkAppBase* GetApp();
    bool IsKeyDown(int key);
    // Width of the first count characters of text in the field's font.
    int32_t PrefixWidth(const LarkString& text, int32_t count);

private:
    // The text-changing keys; each returns with the flags of the step.
    void DoCopyOrCut(uint16_t character, bool& dropSelection, bool& saveUndo);
    void DoPaste(bool& saveUndo);
    void DoUndo(bool& dropSelection);
    void DoKey(int32_t key, uint16_t character, bool shift, bool control, bool& dropSelection, bool& saveUndo);
    void DoDelete(bool backspace, bool& saveUndo);
    void DoTypedChar(uint16_t character, bool& dropSelection, bool& saveUndo);
    bool CanInsert(uint16_t character);
    void MoveWordLeft();
    void MoveWordRight();
    void DrawText(Graphics* g, const LarkString& shown, const Color& color);
};

}
