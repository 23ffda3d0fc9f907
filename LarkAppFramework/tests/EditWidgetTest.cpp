/*
 * Tests an EditWidget by driving it the way the application does and reading its public state
 * afterwards. Keys arrive as SendKeys scripts, mouse clicks and drags go through the widget
 * manager, and blinking advances through UpdateFrame. Checks cover the text, the cursor, mHilite,
 * mFirstShown and what the recording listener saw. Each table case builds a fresh EditFixture, so
 * no text, undo history or clipboard carries over from one case to the next. In the tables an
 * mHilite of -1 stands for no selection, and any other value is the selection's fixed end opposite
 * the cursor.
 */
#include "widgets/EditWidget.h"

#include "graphics/MemoryImage.h"
#include "tests/support/FixedFont.h"
#include "tests/support/KeyScript.h"
#include "tests/support/TraceApp.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/EditListener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// Records what the field reports and answers its two questions from fields a test can set.
// Characters listed in mRefuseChars are refused one at a time, and mAllowTextChange vetoes whole
// edits.
class RecordingEditListener : public EditListener
{
public:
    std::vector<std::string> mReturns;
    int mChanges = 0;
    // The 16-bit code is cut to a char before the search, so only its low byte is compared with
    // this list.
    std::string mRefuseChars; // characters AllowInsertChar refuses
    bool mAllowTextChange = true;

    // Called with the field's current text when Return is pressed, as the "Return" step below
    // shows by collecting "ab".
    void EditWidgetText(int, const LarkString& text) override { mReturns.push_back(text.ToStdString()); }
    // Counts reports rather than real edits: a processed key that leaves the text alone still adds
    // one.
    void EditTextChanged(int, int, uint16_t, const LarkString&) override { ++mChanges; }
    bool AllowInsertChar(int, uint16_t c) override { return mRefuseChars.find(char(c)) == std::string::npos; }
    bool AllowTextChange(int, const LarkString&) override { return mAllowTextChange; }
};

// A focused 200 x 20 field in the manager of an application on the test
// platform, whose clipboard the test reads and sets. Characters are 10
// pixels wide ('i' 4, blank 5), so the field shows 19 of them.
struct EditFixture
{
    // Declaration order matters. The application comes first so its widget manager exists for the
    // constructor, and mListener comes before mEdit, which keeps its address.
    TraceApp mApp;
    RecordingEditListener mListener;
    FixedFont mFont;
    EditWidget mEdit{5, &mListener};

    // Font and bounds are set before the field joins the manager, and the application gets focus
    // before the field is focused. Every case therefore starts with a sized, focused field.
    EditFixture()
    {
        mEdit.SetFont(&mFont, nullptr);
        mEdit.Resize(10, 10, 200, 20);
        Manager().GotAppFocus();
        Manager().AddWidget(&mEdit);
        Manager().SetFocus(&mEdit);
    }
    // The manager lives in mApp, which is destroyed after mEdit. Removing the field first keeps
    // the manager from holding a destroyed widget.
    ~EditFixture() { Manager().RemoveWidget(&mEdit); }

    WidgetManager& Manager() { return *mApp.mWidgetManager; }
    LarkString& Clipboard() { return mApp.GetTestPlatform().mClipboard; }
    // Writes the text and selection straight into the field, so the starting state causes no
    // listener report and leaves nothing to undo.
    void Start(const char* text, int32_t cursor, int32_t hilite)
    {
        mEdit.mText = text;
        mEdit.mCursor = cursor;
        mEdit.mHilite = hilite;
    }
    std::string Text() const { return mEdit.mText.ToStdString(); }
};

TEST(EditWidget, ProcessKeyTable)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t cursor;
        int32_t hilite;
        const char* keys;
        const char* expectText;
        int32_t expectCursor;
        int32_t expectHilite;
    };
    // Worked cases: over "hello" with the cursor at 1 and hilite at 4, typing X replaces "ell" and
    // gives "hXo" with the cursor at 2. With the cursor at 4 and hilite at 1, Del removes "bcd"
    // whichever end the cursor sits on. A second ^Z restores "xyz", acting as redo. Two backspaces
    // form a single undo step.
    const Case cases[] = {
        {"typing", "", 0, -1, "a b c", "abc", 3, -1},
        {"typing in the middle", "ad", 1, -1, "b c", "abcd", 3, -1},
        {"typing over a selection", "hello", 1, 4, "X", "hXo", 2, -1},
        {"backspace at 0 deletes nothing", "abc", 0, -1, "BS", "abc", 0, -1},
        {"backspace", "abc", 2, -1, "BS", "ac", 1, -1},
        {"delete", "abc", 1, -1, "Del", "ac", 1, -1},
        {"delete at the end", "abc", 3, -1, "Del", "abc", 3, -1},
        {"delete a selection", "abcdef", 4, 1, "Del", "aef", 1, -1},
        {"shift+right three times selects", "abcdefgh", 2, -1, "S-Right S-Right S-Right", "abcdefgh", 5, 2},
        {"left without shift ends the selection at its start", "abcdefgh", 5, 2, "Left", "abcdefgh", 2, -1},
        {"right without shift ends the selection at its end", "abcdefgh", 2, 5, "Right", "abcdefgh", 5, -1},
        {"shift+left selects back", "abcdef", 3, -1, "S-Left S-Left", "abcdef", 1, 3},
        {"control+left from the end", "abc def", 7, -1, "C-Left", "abc def", 4, -1},
        {"control+right from 0", "abc def", 0, -1, "C-Right", "abc def", 4, -1},
        {"home and end", "abc", 1, -1, "End", "abc", 3, -1},
        {"home", "abc", 2, -1, "Home", "abc", 0, -1},
        {"select all", "abc", 1, -1, "^A", "abc", 0, 3},
        {"undo of typing", "", 0, -1, "x y z ^Z", "", 0, -1},
        {"redo by a second undo", "", 0, -1, "x y z ^Z ^Z", "xyz", 3, -1},
        {"backspaces are one undo step", "abcd", 4, -1, "BS BS ^Z", "abcd", 4, -1},
        {"control characters change nothing", "ab", 1, -1, "Up Down PgUp", "ab", 1, -1},
    };
    // A new fixture per case keeps undo history and selection from leaking between rows.
    for (const Case& c : cases)
    {
        EditFixture f;
        f.Start(c.text, c.cursor, c.hilite);
        SendKeys(f.Manager(), c.keys);
        EXPECT_EQ(f.Text(), c.expectText) << c.name;
        EXPECT_EQ(f.mEdit.mCursor, c.expectCursor) << c.name;
        EXPECT_EQ(f.mEdit.mHilite, c.expectHilite) << c.name;
    }
}

// The first two key codes must not be reported, but the third is, even though "ab" is unchanged.
// mChanges counts keys the field handled, not text that changed.
TEST(EditWidget, EveryProcessedKeyIsReportedOnceButShiftAndControlAlone)
{
    EditFixture f;
    f.Start("ab", 1, -1);
    f.mEdit.ProcessKey(17, 0);
    f.mEdit.ProcessKey(16, 0);
    EXPECT_EQ(f.mListener.mChanges, 0);
    f.mEdit.ProcessKey(38, 0); // Up changes nothing
    EXPECT_EQ(f.mListener.mChanges, 1);
    // Return hands the whole text to the listener exactly once.
    SendKeys(f.Manager(), "Return");
    EXPECT_EQ(f.mListener.mReturns, (std::vector<std::string>{"ab"}));
}

TEST(EditWidget, ClipboardGoesThroughTheApplication)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t cursor;
        int32_t hilite;
        uint16_t password;
        const char* clipboardBefore;
        const char* keys;
        const char* expectText;
        const char* expectClipboard;
        int32_t maxChars;
    };
    // maxChars -1 leaves the length open. With a limit of 5, pasting "123456789" keeps "12345" and
    // leaves the cursor at 5. A password field copies one mask character per selected character,
    // so 0..3 gives "***". Cutting 5..11 of "hello world" puts " world" on the clipboard. The
    // following undo restores the text but leaves the clipboard as it was.
    const Case cases[] = {
        {"copy", "hello world", 0, 5, 0, "old", "^C", "hello world", "hello", -1},
        {"copy without a selection leaves the clipboard", "hello", 2, -1, 0, "old", "^C", "hello", "old", -1},
        {"cut", "hello world", 5, 11, 0, "", "^X", "hello", " world", -1},
        {"paste at the cursor", "ad", 1, -1, 0, "bc", "^V", "abcd", "bc", -1},
        {"paste over a selection", "a--d", 1, 3, 0, "bc", "^V", "abcd", "bc", -1},
        {"paste stops at a line break", "", 0, -1, 0, "one\r\ntwo", "^V", "one", "one\r\ntwo", -1},
        {"an empty clipboard pastes nothing", "keep", 1, 3, 0, "", "^V", "keep", "", -1},
        {"password fields copy mask characters", "secret", 0, 3, '*', "", "^C", "secret", "***", -1},
        {"maximum length cuts a paste", "", 0, -1, 0, "123456789", "^V", "12345", "123456789", 5},
        {"undo after a cut", "hello world", 5, 11, 0, "", "^X ^Z", "hello world", " world", -1},
    };
    for (const Case& c : cases)
    {
        EditFixture f;
        f.Start(c.text, c.cursor, c.hilite);
        f.mEdit.mPasswordChar = c.password;
        f.mEdit.mMaxChars = c.maxChars;
        f.Clipboard() = c.clipboardBefore;
        SendKeys(f.Manager(), c.keys);
        EXPECT_EQ(f.Text(), c.expectText) << c.name;
        EXPECT_EQ(f.Clipboard().ToStdString(), c.expectClipboard) << c.name;
        // Only the length-limited row sets maxChars above zero, so only there is the cursor
        // expected to land at the limit.
        if (c.maxChars > 0)
        {
            EXPECT_EQ(f.mEdit.mCursor, c.maxChars) << c.name;
        }
    }
}

// In multi-line mode both "\r\n" and a lone "\r" become "\n" rather than ending the paste.
TEST(EditWidget, MultiLineModePastesLineBreaksAsNewlines)
{
    EditFixture f;
    f.mEdit.mMultiLine = true;
    f.Clipboard() = "one\r\ntwo\rthree";
    SendKeys(f.Manager(), "^V");
    EXPECT_EQ(f.Text(), "one\ntwo\nthree");
}

// 'x' is refused on its own while "a" and "b" go in. Once AllowTextChange answers false, both
// typing and backspace are vetoed and the cursor stays at 2.
TEST(EditWidget, RefusalsLeaveTheText)
{
    EditFixture f;
    f.mListener.mRefuseChars = "x";
    SendKeys(f.Manager(), "a x b");
    EXPECT_EQ(f.Text(), "ab");
    f.mListener.mAllowTextChange = false;
    SendKeys(f.Manager(), "c BS");
    EXPECT_EQ(f.Text(), "ab");
    EXPECT_EQ(f.mEdit.mCursor, 2);
}

// Uses no fixture, no listener and no SetFont, so the first key must make the field build a
// default font for itself.
TEST(EditWidget, KeysAndPasteWorkBeforeAnyFontOrDraw)
{
    TraceApp app;
    app.mWidgetManager->GotAppFocus();
    EditWidget edit(1, nullptr);
    // The test platform makes no system font: the metrics-only default
    // measures every character as 0, so it is taken as undrawable.
    edit.mInsertUndrawable = true;
    edit.mReplacementChar = '?';
    edit.Resize(0, 0, 100, 20);
    app.mWidgetManager->AddWidget(&edit);
    app.mWidgetManager->SetFocus(&edit);
    app.GetTestPlatform().mClipboard = "pasted";
    SendKeys(*app.mWidgetManager, "a ^V");
    EXPECT_EQ(edit.mText.ToStdString(), "apasted");
    EXPECT_NE(edit.mFont, nullptr) << "the default font was made for the keys";
    app.mWidgetManager->RemoveWidget(&edit);
}

TEST(EditWidget, LongTextScrollsToKeepTheCursorInView)
{
    EditFixture f;
    SendKeys(f.Manager(), "a b c d e f g h i j k l m n o p q r s t u v w x y z");
    // 26 characters, 'i' 4 wide: the cursor's 256 pixels need scrolling.
    EXPECT_GT(f.mEdit.mFirstShown, 0);
    // Width of the text from the first shown character to the end (length -1). The visible tail
    // must be narrower than the field.
    int32_t shownWidth = f.mFont.SubstringWidth(f.mEdit.mText, f.mEdit.mFirstShown, -1, false);
    EXPECT_LT(shownWidth, 192);
    // Moving the cursor to 0 scrolls back so that the text shows from its start.
    SendKeys(f.Manager(), "Home");
    EXPECT_EQ(f.mEdit.mFirstShown, 0);
}

// A font whose every character is wider than the field.
class WideFont : public FixedFont
{
public:
    // 500 pixels is wider than the 200-pixel field, so no single character fits.
    int CharWidth(uint32_t) override { return 500; }
    int CharWidthKern(uint32_t c, uint32_t) override { return CharWidth(c); }
    // Returns a WideFont so that the copy the field keeps measures 500 as well.
    Font* Duplicate() override { return new WideFont(*this); }
};

// After "abc" scrolling stops with only the last character, at index 2, first shown. It stops
// there even though that character still overflows.
TEST(EditWidget, ACharacterWiderThanTheFieldEndsTheScrolling)
{
    EditFixture f;
    WideFont wide;
    f.mEdit.SetFont(&wide, nullptr);
    SendKeys(f.Manager(), "a b c");
    EXPECT_EQ(f.Text(), "abc");
    EXPECT_EQ(f.mEdit.mFirstShown, 2);
}

TEST(EditWidget, MouseTable)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t firstShown;
        int32_t x;
        int32_t code;
        int32_t expectCursor;
        int32_t expectHilite;
    };
    // Field at x 10 of the screen; the text starts at its inset, x 4.
    const Case cases[] = {
        {"left of the first middle", "abcdef", 0, 8, 1, 0, -1},
        {"just past the first middle", "abcdef", 0, 10, 1, 1, -1},
        {"middle of the text", "abcdef", 0, 31, 1, 3, -1},
        {"beyond the end", "abcdef", 0, 150, 1, 6, -1},
        {"scrolled: left of the first middle gives 0", "abcdefghij", 5, 8, 1, 0, -1},
        {"double click selects the word", "abc def", 0, 50, 2, 7, 4},
        {"double click landing on 0 selects nothing", "abc def", 0, 5, 2, 0, -1},
    };
    for (const Case& c : cases)
    {
        EditFixture f;
        f.Start(c.text, 0, -1);
        f.mEdit.mFirstShown = c.firstShown;
        // Screen x is the field's left edge 10 plus the case's x. y 15 lies inside the field's
        // rows 10 to 30.
        f.Manager().MouseDown(10 + c.x, 15, c.code);
        f.Manager().MouseUp(10 + c.x, 15, c.code);
        EXPECT_EQ(f.mEdit.mCursor, c.expectCursor) << c.name;
        EXPECT_EQ(f.mEdit.mHilite, c.expectHilite) << c.name;
        // The scrolled row must also bring mFirstShown back to 0.
        if (c.firstShown > 0)
        {
            EXPECT_EQ(f.mEdit.mFirstShown, 0) << c.name;
        }
    }
}

// Pressing at field x 20 lands past the middle of 'b' (14 to 24) and anchors at 2. Releasing at x
// 60 lands past the middle of 'f' (54 to 64) and puts the cursor at 6.
TEST(EditWidget, DraggingSelects)
{
    EditFixture f;
    f.Start("abcdefgh", 0, -1);
    f.Manager().MouseDown(10 + 20, 15, 1);
    f.Manager().MouseMove(10 + 60, 15);
    f.Manager().MouseUp(10 + 60, 15, 1);
    EXPECT_EQ(f.mEdit.mHilite, 2);
    EXPECT_EQ(f.mEdit.mCursor, 6);
}

TEST(EditWidget, CursorBlinksWhileFocused)
{
    EditFixture f;
    EXPECT_TRUE(f.mEdit.mCursorVisible);
    int flips = 0;
    bool last = f.mEdit.mCursorVisible;
    // 41 * 3 frames must produce exactly three flips, so any change to the blink timing breaks
    // this count.
    for (int i = 0; i < 41 * 3; ++i)
    {
        f.Manager().UpdateFrame();
        if (f.mEdit.mCursorVisible != last)
        {
            ++flips;
            last = f.mEdit.mCursorVisible;
        }
    }
    EXPECT_EQ(flips, 3);
    // Losing focus hides the cursor at once, without waiting for a frame.
    f.Manager().SetFocus(nullptr);
    EXPECT_FALSE(f.mEdit.mCursorVisible);
}

TEST(EditWidget, DrawsTextSelectionAndCursor)
{
    EditFixture f;
    f.Start("abc", 1, 3);
    // Draws into a 200 x 20 memory image with no graphics host behind it.
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.Create(200, 20);
    Graphics g(&image);
    f.mEdit.mCursorVisible = true;
    f.mEdit.Draw(&g);
    // FixedFont records each string drawn, so the calls made through the field's copy can be
    // counted.
    auto& font = *static_cast<FixedFont*>(f.mEdit.mFont); // the field's copy
    // The plain text, then the selected part again in the selection's colour.
    ASSERT_EQ(font.mCalls.size(), 2u);
    EXPECT_EQ(font.mCalls[0].mColor, Color(0, 0, 0));
    EXPECT_EQ(font.mCalls[1].mColor, Color(255, 255, 255));
    // The text is centred in the 20-pixel field: 10 + (20 - 14) / 2 = 13.
    EXPECT_EQ(font.mCalls[0].mY, 10 + (20 - 14) / 2);
    // Pixels are read as 32-bit values with the top byte masked off, so alpha does not take part
    // in the comparison.
    auto pixel = [&image](int x, int y) { return image.GetBits()[size_t(y) * 200 + x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(4 + 15, 10), 0x000000u) << "the selection band from x 14 to 34";
    EXPECT_EQ(pixel(4 + 5, 10), 0xFFFFFFu) << "outside the selection";
    EXPECT_EQ(pixel(0, 0), 0x000000u) << "the outline";
}

}
