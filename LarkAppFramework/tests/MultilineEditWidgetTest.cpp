/*
 * Drives MultilineEditWidget through a TraceApp's widget manager with key scripts, mouse events
 * and frame updates, then reads the editor's line list, cursor, selection and scroller directly. A
 * wrapped paragraph appears as several lines, and a '\n' stays at the end of the line it closes.
 * The fixture maps a (line, character) cursor back to a place in the whole text, so expectations
 * can be written against a plain string. The random test keeps a std::string model in step with
 * every edit and checks the line invariants after each key.
 */
#include "widgets/MultilineEditWidget.h"

#include "graphics/MemoryImage.h"
#include "tests/support/FixedFont.h"
#include "tests/support/KeyScript.h"
#include "tests/support/TraceApp.h"
#include "tests/support/WidgetTestSupport.h"
#include "widgets/MultilineEditLine.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/WidgetScroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// The script that types text: one word per character, Return for '\n'.
std::string Typing(const std::string& text)
{
    // Each key word is followed by a space separator, so "a b\n" becomes "a Space b Return ".
    std::string script;
    for (char c : text)
    {
        script += c == ' ' ? "Space" : c == '\n' ? "Return" : std::string(1, c);
        script += ' ';
    }
    return script;
}

// An editor at (100, 100), 110 x 95, in a manager of an application on the
// test platform. Characters are 10 pixels wide (blank 5, 'i' 4), the wrap
// width is 100, lines are 19 high and five fit.
struct EditorFixture
{
    TraceApp mApp;
    FixedFont mFont;
    // Declared after mFont and mApp, so it is built after them and destroyed before them while the
    // font it points at still exists.
    MultilineEditWidget mEditor{&mFont};

    explicit EditorFixture(int32_t width = 110, int32_t height = 95)
    {
        Manager().GotAppFocus();
        // Sized before it is added and given focus, so the wrap width is set before any text
        // arrives.
        mEditor.Resize(100, 100, width, height);
        Manager().AddWidget(&mEditor);
        Manager().SetFocus(&mEditor);
    }
    ~EditorFixture()
    {
        Manager().RemoveWidget(&mEditor);
        // Deferred deletions are flushed while mApp still exists, freeing any lines the editor
        // handed over.
        mApp.ProcessDeferredDeletions();
    }

    WidgetManager& Manager() { return *mApp.mWidgetManager; }
    LarkString& Clipboard() { return mApp.GetTestPlatform().mClipboard; }
    void Keys(const std::string& script) { SendKeys(Manager(), script); }
    void Type(const std::string& text) { Keys(Typing(text)); }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (MultilineEditLine* line : mEditor.mLines)
            lines.push_back(line->mText.ToStdString());
        return lines;
    }
    std::string Text() { return mEditor.GetText().ToStdString(); }
    // The cursor as (line, character) of the focused line.
    std::pair<int32_t, int32_t> Cursor()
    {
        MultilineEditLine* line = mEditor.mFocusedLine;
        // Returns (-1, 0) when no line has focus.
        return line == nullptr ? std::make_pair(-1, 0) : std::make_pair(mEditor.IndexOf(line), line->mCursor);
    }
    // The cursor's place in the whole text. A cursor after a line's final
    // '\n' stands before it (the next key moves it there).
    int32_t TextCursor()
    {
        auto cursor = Cursor();
        int32_t position = cursor.second;
        if (cursor.first >= 0)
        {
            const LarkString& text = mEditor.mLines[size_t(cursor.first)]->mText;
            if (position > 0 && position == text.Length() && text.CharAt(position - 1) == '\n')
                --position;
        }
        for (int32_t i = 0; i < cursor.first; ++i)
            position += mEditor.mLines[size_t(i)]->mText.Length();
        return position;
    }
    // Sets the cursor field directly, bypassing key handling; character is not range-checked.
    void PlaceCursor(int32_t line, int32_t character)
    {
        mEditor.FocusLine(line);
        mEditor.mLines[size_t(line)]->mCursor = character;
    }
    void Flush() { mApp.ProcessDeferredDeletions(); }
};

using Lines = std::vector<std::string>;

TEST(MultilineEditWidget, TypingWrapsAndTheCursorFollows)
{
    struct Case
    {
        const char* typed;
        Lines lines;
        int32_t cursorLine;
        int32_t cursorChar;
    };
    // Widths follow the fixture's font. "hello " is 55 pixels and "world" would bring it to 105,
    // over 100, so the break falls after the blank. With no blank, "abcdefghij" fills exactly 100.
    // "three four " is 50 + 5 + 40 + 5 = 100, so "seven" goes to a third line.
    const Case cases[] = {
        {"hello world foo", {"hello ", "world foo"}, 1, 9},
        {"abcdefghijklmn", {"abcdefghij", "klmn"}, 1, 4},
        {"one two three four seven", {"one two ", "three four ", "seven"}, 2, 5},
        {"ab\ncd", {"ab\n", "cd"}, 1, 2},
        {"ab\n\n", {"ab\n", "\n", ""}, 2, 0},
        {"", {""}, 0, 0},
    };
    for (const Case& c : cases)
    {
        EditorFixture f;
        f.Type(c.typed);
        EXPECT_EQ(f.Lines(), c.lines) << c.typed;
        EXPECT_EQ(f.Cursor(), std::make_pair(c.cursorLine, c.cursorChar)) << c.typed;
        EXPECT_EQ(f.Text(), c.typed);
    }
}

TEST(MultilineEditWidget, EditsAcrossLinesTable)
{
    struct Case
    {
        const char* name;
        const char* text;
        int32_t line; // where the cursor starts
        int32_t character;
        const char* keys;
        Lines lines;
        // Example: in the first case the cursor starts at 8 + 3 = 11 and Return inserts one
        // character, giving 12.
        int32_t textCursor; // afterwards, in the whole text
    };
    // In the backspace-at-start case, removing the blank after "two" makes "twothree", which no
    // longer fits after "one " (30 + 5 + 80 = 115), so it moves to its own line. The three-line
    // selection from (0, 2) to (2, 2) removes "e two three four se".
    const Case cases[] = {
        {"return in a wrapped line ends the paragraph and rewraps the rest", "one two three four seven", 1, 3,
         "Return", {"one two ", "thr\n", "ee four ", "seven"}, 12},
        {"backspace after a paragraph end joins the paragraphs", "ab\ncd", 1, 0, "BS", {"abcd"}, 2},
        {"backspace at a wrapped line's start deletes the previous line's last character",
         "one two three four seven", 1, 0, "BS", {"one ", "twothree ", "four seven"}, 7},
        {"delete at a wrapped line's end deletes the next line's first character", "one two three four seven", 0, 8,
         "Del", {"one two ", "hree four ", "seven"}, 8},
        {"delete before a paragraph end joins the next paragraph", "ab\ncd", 0, 2, "Del", {"abcd"}, 2},
        {"typing over a selection across three lines", "one two three four seven", 0, 2, "S-Down S-Down X",
         {"onXven"}, 3},
        {"backspace on a selection across lines", "one two three four seven", 0, 2, "S-Down S-Down BS", {"onven"}, 2},
        {"return on a selection across lines", "one two three four seven", 0, 2, "S-Down S-Down Return",
         {"on\n", "ven"}, 3},
        {"deleting shortens a line and pulls the next one up", "aaaa bbbb cccc", 0, 0, "Del Del Del Del",
         {" bbbb cccc"}, 0},
        {"left at a line's start goes to the previous line", "ab\ncd", 1, 0, "Left x", {"abx\n", "cd"}, 3},
        {"right at a line's end goes to the next line", "ab\ncd", 0, 2, "Right x", {"ab\n", "xcd"}, 4},
        {"up keeps the horizontal place", "one two three four seven", 2, 3, "Up Up x", {"onex two ", "three four ",
         "seven"}, 4},
        {"control+end goes to the end of the text", "ab\ncd", 0, 0, "C-End x", {"ab\n", "cdx"}, 6},
    };
    for (const Case& c : cases)
    {
        EditorFixture f;
        f.mEditor.SetText(c.text);
        f.PlaceCursor(c.line, c.character);
        f.Keys(c.keys);
        EXPECT_EQ(f.Lines(), c.lines) << c.name;
        EXPECT_EQ(f.TextCursor(), c.textCursor) << c.name;
    }
}

TEST(MultilineEditWidget, SelectionAndClipboardTable)
{
    struct Case
    {
        const char* name;
        int32_t line;
        int32_t character;
        const char* keys;
        const char* clipboard; // after the keys
    };
    // Lines "one two ", "three four ", "seven". The end of a wrapped line and
    // the start of the next are one place: one Right or Left is spent there.
    const Case cases[] = {
        {"shift+down selects to the same place on the next line", 0, 2, "S-Down ^C", "e two th"},
        {"shift+down on the last line selects to its end", 2, 1, "S-Down ^C", "even"},
        {"shift+up on the first line selects to its start", 0, 5, "S-Up ^C", "one t"},
        {"shift+right across a line end", 0, 7, "S-Right S-Right S-Right ^C", " t"},
        {"shift+left back across lines", 1, 1, "S-Left S-Left S-Left ^C", " t"},
        {"select all", 1, 1, "^A ^C", "one two three four seven"},
        {"copy without a selection leaves the clipboard", 1, 1, "^C", "kept"},
        {"a plain arrow ends the selection", 0, 2, "S-Down Left ^C", "kept"},
        {"cut across lines", 0, 2, "S-Down ^X", "e two th"},
    };
    for (const Case& c : cases)
    {
        EditorFixture f;
        f.mEditor.SetText("one two three four seven");
        f.PlaceCursor(c.line, c.character);
        // The clipboard is preset, so a case that copies nothing shows "kept" unchanged.
        f.Clipboard() = "kept";
        f.Keys(c.keys);
        EXPECT_EQ(f.Clipboard().ToStdString(), c.clipboard) << c.name;
    }
    EditorFixture f;
    f.mEditor.SetText("one two three four seven");
    f.PlaceCursor(0, 2);
    f.Keys("S-Down ^X");
    EXPECT_EQ(f.Text(), "onree four seven");
    f.Keys("^Z");
    EXPECT_EQ(f.Text(), "onree four seven") << "the editor keeps no undo";
}

TEST(MultilineEditWidget, MouseSelectsAcrossLinesAndScrollsWhenDraggedOut)
{
    EditorFixture f;
    f.mEditor.SetText("aa\nbb\ncc\ndd\nee\nff\ngg\nhh");
    // Deferred deletions are flushed after SetText, before the mouse is used.
    f.Flush();
    f.PlaceCursor(0, 0);
    f.mEditor.EnsureCursorVisible();
    f.Manager().UpdateFrame();
    ASSERT_EQ(f.mEditor.mScroller->mScrollY, 0);
    ASSERT_EQ(f.mEditor.mLines.size(), 8u);
    // Press on line 0 after "a", drag to line 2 after "c".
    f.Manager().MouseMove(100 + 4 + 12, 100 + 5);
    f.Manager().MouseDown(100 + 4 + 12, 100 + 5, 1);
    f.Manager().MouseMove(100 + 4 + 12, 100 + 2 * 19 + 5);
    f.Manager().MouseUp(100 + 4 + 12, 100 + 2 * 19 + 5, 1);
    EXPECT_EQ(f.mEditor.mAnchor.mLine, 0);
    EXPECT_EQ(f.mEditor.mAnchor.mChar, 1);
    EXPECT_EQ(f.mEditor.mCurrent.mLine, 2);
    EXPECT_EQ(f.mEditor.mCurrent.mChar, 1);
    f.Keys("^C");
    EXPECT_EQ(f.Clipboard().ToStdString(), "a\nbb\nc");
    // A drag just below the editor scrolls a line further every tenth
    // update, to the end.
    f.Manager().MouseDown(100 + 4 + 12, 100 + 5, 1);
    f.Manager().MouseMove(100 + 4 + 12, 100 + 96);
    EXPECT_TRUE(f.mEditor.mAutoScroll);
    EXPECT_EQ(f.mEditor.mCurrent.mLine, 5);
    EXPECT_EQ(f.mEditor.mScroller->mScrollY, 19);
    for (int i = 0; i < 10; ++i)
        f.Manager().UpdateFrame();
    // Ten updates add one more line of scroll, 19 → 38.
    EXPECT_EQ(f.mEditor.mScroller->mScrollY, 38);
    for (int i = 0; i < 30; ++i)
        f.Manager().UpdateFrame();
    // Eight lines × 19 = 152, minus the 95 visible, caps the scroll at 57, with the current
    // position on the last line, 7.
    EXPECT_EQ(f.mEditor.mScroller->mScrollY, 57);
    EXPECT_EQ(f.mEditor.mCurrent.mLine, 7);
    f.Manager().MouseUp(100 + 4 + 12, 100 + 96, 1);
    EXPECT_FALSE(f.mEditor.mAutoScroll);
}

TEST(MultilineEditWidget, PlaceholderShowsOnlyWhileEmptyAndUnfocused)
{
    EditorFixture f;
    f.mEditor.mPlaceholder = "Say something";
    f.Manager().SetFocus(nullptr);
    MemoryImage image(static_cast<GraphicsHost*>(nullptr));
    image.Create(110, 95);
    // The cast assumes the editor's font is a FixedFont. Its recorded calls are cleared before
    // each draw, so Texts() holds only that draw's strings.
    auto* font = static_cast<FixedFont*>(f.mEditor.mFont); // the editor's copy draws
    auto draw = [&]() {
        font->mCalls.clear();
        Graphics g(&image);
        f.mEditor.Draw(&g);
    };
    draw();
    EXPECT_NE(font->Texts().find("Say"), std::string::npos);
    f.mEditor.FocusLine(0);
    draw();
    EXPECT_EQ(font->Texts(), "") << "focused";
    f.Type("x");
    f.Manager().SetFocus(nullptr);
    draw();
    EXPECT_EQ(font->Texts(), "") << "not empty";
}

TEST(MultilineEditWidget, WheelOnAShortTextStaysAtTheTop)
{
    EditorFixture f;
    f.Type("ab");
    f.Manager().MouseWheel(-1);
    EXPECT_EQ(f.mEditor.mScroller->mScrollY, 0);
    f.mEditor.SetText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    // Nine lines give 171 pixels, so the maximum scroll is 171 - 95 = 76, and SetText leaves it
    // there with the cursor at the end.
    EXPECT_EQ(f.mEditor.mScroller->mScrollY, 9 * 19 - 95) << "the cursor at the end is kept in view";
    f.PlaceCursor(0, 0);
    f.mEditor.EnsureCursorVisible();
    ASSERT_EQ(f.mEditor.mScroller->mScrollY, 0);
    f.Manager().MouseWheel(-1);
    // One wheel step of -1 scrolls one 19-pixel line. The five -10 steps below are clamped at the
    // same 76 maximum.
    EXPECT_EQ(f.mEditor.mScroller->mScrollY, 19);
    f.Manager().MouseWheel(-10);
    f.Manager().MouseWheel(-10);
    f.Manager().MouseWheel(-10);
    f.Manager().MouseWheel(-10);
    f.Manager().MouseWheel(-10);
    EXPECT_EQ(f.mEditor.mScroller->mScrollY, 9 * 19 - 95);
}

TEST(MultilineEditWidget, AScrollBarAppearsAndTheTextWrapsBesideIt)
{
    EditorFixture f(126, 95);
    auto* bar = new ScrollbarWidget(9, nullptr);
    bar->Resize(0, 0, 16, 95);
    f.mEditor.SetScrollbar(bar);
    f.mEditor.Resize(100, 100, 126, 95);
    // Before any scrolling the wrap width is the width less 10: 116.
    EXPECT_EQ(f.mEditor.mWrapWidth, 126 - 10);
    f.Type("aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa");
    f.Manager().UpdateFrame();
    EXPECT_TRUE(bar->mVisible);
    // Once the bar is shown, its 16 pixels come off the wrap width: 116 - 16 = 100.
    EXPECT_EQ(f.mEditor.mWrapWidth, 100);
    for (MultilineEditLine* line : f.mEditor.mLines)
        EXPECT_LE(f.mFont.StringWidth(line->mText), 105) << line->mText;
    EXPECT_EQ(f.Cursor().first, int32_t(f.mEditor.mLines.size()) - 1);
    // Six ten-letter words and five blanks make 65 characters.
    EXPECT_EQ(f.Text().size(), 65u);
    // The cursor's line is in view: the bar has scrolled to the end.
    EXPECT_DOUBLE_EQ(bar->mPosition, bar->mMaximum - bar->mPageLength);
}

TEST(MultilineEditWidget, RandomEditsNeitherLoseNorRepeatCharacters)
{
    // A fixed seed keeps every round reproducible.
    std::mt19937 random(20260);
    const char* words[] = {"a", "bb", "ccc", "dddddddd", "eeeeeeeeeeeeee", " ", " ", "-", "\n", "i"};
    const char* moves[] = {"Left", "Right", "Up", "Down", "Home", "End", "C-Home", "C-End", "PgUp", "PgDn"};
    for (int round = 0; round < 20; ++round)
    {
        EditorFixture f;
        std::string model;
        for (int step = 0; step < 120; ++step)
        {
            int32_t at = f.TextCursor();
            // Kinds 0 to 3 type a word, 4 is Backspace, 5 is Delete, 6 pastes, and 7 to 9 move the
            // cursor. The model is edited at the same text position the editor's cursor stands at.
            int kind = int(random() % 10);
            std::string script;
            if (kind < 4)
            {
                std::string word = words[random() % 10];
                model.insert(size_t(at), word);
                script = Typing(word);
            }
            else if (kind == 4)
            {
                // Backspace at the start, and Delete at the end, leave the model untouched,
                // matching an editor that has nothing to remove.
                if (at > 0)
                    model.erase(size_t(at) - 1, 1);
                script = "BS";
            }
            else if (kind == 5)
            {
                if (size_t(at) < model.size())
                    model.erase(size_t(at), 1);
                script = "Del";
            }
            else if (kind == 6)
            {
                std::string word = random() % 2 ? "xy\nz" : "pasted words-here";
                f.Clipboard() = word;
                model.insert(size_t(at), word);
                script = "^V";
            }
            else
            {
                script = moves[random() % 10];
            }
            f.Keys(script);
            ASSERT_EQ(f.Text(), model) << "round " << round << " step " << step << ": " << script;
            if (kind < 4 || kind == 6)
            {
                // Typing and pasting must never leave the cursor before where it started.
                ASSERT_GE(f.TextCursor(), at) << "round " << round << " step " << step;
            }
            // Only the last line may lack a paragraph end's successor, and
            // '\n' only ends lines.
            for (size_t i = 0; i < f.mEditor.mLines.size(); ++i)
            {
                const LarkString& text = f.mEditor.mLines[i]->mText;
                int32_t newline = text.FindChar('\n');
                ASSERT_TRUE(newline == -1 || newline == text.Length() - 1) << "round " << round << " step " << step;
                if (i + 1 == f.mEditor.mLines.size())
                {
                    ASSERT_EQ(newline, -1) << "the last line ends no paragraph";
                }
            }
            // Lines the editor removed are freed each step rather than piling up until the fixture
            // ends.
            f.Flush();
        }
    }
}

TEST(MultilineEditWidget, RemovedLinesAreDeletedWithoutAnApplication)
{
    FixedFont font;
    auto editor = std::make_unique<MultilineEditWidget>(&font);
    {
        // A bare TestWidgetManager with no application, scoped so it is destroyed before the
        // editor.
        TestWidgetManager manager;
        manager.GotAppFocus();
        editor->Resize(0, 0, 110, 95);
        manager.AddWidget(editor.get());
        editor->SetText("one two three four five six seven");
        EXPECT_GT(editor->mLines.size(), 2u);
        editor->SetText("x");
        // The second SetText drops the extra lines, and the frame update deletes them.
        manager.UpdateFrame(); // the editor deletes what it removed
        EXPECT_EQ(editor->mLines.size(), 1u);
        manager.RemoveWidget(editor.get());
    }
    editor.reset(); // the leak checker sees any line left behind
}

}
