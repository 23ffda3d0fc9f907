// The help dialog on a small table: pages found by their "Page" names, the
// block layout rules, paging with wrap, the single replay page, the
// continuous redraw of animated pictures; and the audio set-up dialog.
#include "dialogs/HelpDialog.h"
#include "FileTestFolder.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "dialogs/AudioConfigDialog.h"
#include "parse/Localizer.h"
#include "tests/support/FixedFont.h"
#include "tests/support/SkinTestApp.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleCheckbox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Lark;

namespace
{

// A table of 1300 entries with id names; entries given here replace the
// default "n<i>" name and "s<i>" text.
struct HelpTable
{
    // One table entry: id becomes the String element's id, text its body, and attributes is pasted
    // raw into the opening tag, so it must already be attribute text such as font="5".
    struct Entry
    {
        std::string id;
        std::string text;
        std::string attributes;
    };
    FileTestFolder mDir;
    // The loop covers every index so that given entries land at their exact positions; the tests
    // address entries by these indices, e.g. LayoutPage(1091) starts at the 1092nd String.
    explicit HelpTable(const std::map<int, Entry>& entries)
    {
        std::string xml = "<Group id=\"H\">\n";
        for (int i = 0; i < 1300; ++i)
        {
            auto it = entries.find(i);
            if (it == entries.end())
            {
                xml += "<String id=\"n" + std::to_string(i) + "\">s" + std::to_string(i) + "</String>\n";
                continue;
            }
            const Entry& e = it->second;
            // attributes follows a space even when empty, so entry 1095 becomes <String id="z"
            // >Last block</String>.
            xml += "<String id=\"" + e.id + "\" " + e.attributes + ">" + e.text + "</String>\n";
        }
        xml += "</Group>\n";
        LoadStringTable(mDir.Write("strings.xml", xml));
    }
    // Clears the global string table and loc defines so the next test does not see this table's
    // strings.
    ~HelpTable()
    {
        GetStringTable().Clear();
        ClearLocDefines();
    }
};

// Three entries open pages here (PageFirst, pagereplay and PageNext), so the first page stops
// before 1096; the attribute strings cover absolute, relative (+) and below-bottom (+b) positions,
// indents, an image and a font and colour remap.
std::map<int, HelpTable::Entry> TwoPages()
{
    return {
        {1091, {"PageFirst", "Title", "font=\"5\" color=\"-3\" y=\"4\""}},
        {1092, {"a", "Indented", "x=\"+20\" y=\"+b8\" spacing=\"3\" li=\"1,2\" ri=\"5\""}},
        {1093, {"b", "Mouse", "image=\"Mouse1\" imgx=\"+4\" imgy=\"12\""}},
        {1094, {"c", "Absolute", "x=\"200\" y=\"+7\" width=\"100\""}},
        {1095, {"z", "Last block", ""}},
        {1096, {"pagereplay", "Replays", "type=\"Replay\""}},
        {1097, {"d", "Still", ""}},
        {1098, {"PageNext", "Not part of it", ""}},
    };
}

}

TEST(HelpDialog, BlockLayoutRules)
{
    HelpTable table(TwoPages());
    // Every block's height is fixed at 30 by the callback, so the +b8 of the second block resolves
    // to 4 + 30 + 8 = 42.
    auto blocks = HelpDialog::LayoutPage(1091, 640, [](const HelpDialog::Block&) { return 30; });
    ASSERT_EQ(blocks.size(), 5u) << "the next Page entry ends the page";
    struct Expect
    {
        int x, y, width, font, color, lineSpacing;
    } expected[] = {
        {10, 4, 640 - 10 - 10, 2, 0, 28},          // font 5 is font 2, colour -3 white
        {30, 4 + 30 + 8, 640 - 30 - 10, 0, 0, 20}, // +20 from the previous x, +b8 below its bottom
        {10, 0, 620, 0, 0, 17},
        {200, 7, 100, 0, 0, 17}, // +7 from the previous y
    };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(blocks[i].mX, expected[i].x);
        EXPECT_EQ(blocks[i].mY, expected[i].y);
        EXPECT_EQ(blocks[i].mWidth, expected[i].width);
        EXPECT_EQ(blocks[i].mFont, expected[i].font);
        EXPECT_EQ(blocks[i].mColor, expected[i].color);
        EXPECT_EQ(blocks[i].mLineSpacing, expected[i].lineSpacing);
    }
    EXPECT_EQ(blocks[1].mLeftIndents, (std::vector<int>{1, 2}));
    EXPECT_EQ(blocks[1].mRightIndents, (std::vector<int>{5}));
    EXPECT_EQ(blocks[2].mImage, "Mouse1");
    // imgx="+4" is taken from the block's own x of 10, giving 14, while imgy="12" stays absolute.
    EXPECT_EQ(blocks[2].mImageX, 14);
    EXPECT_EQ(blocks[2].mImageY, 12);
    EXPECT_EQ(HelpDialog::LayoutPage(1096, 640, nullptr).size(), 2u) << "up to the next Page entry";
    // An upper-case B is read like b: the result 145 is the last argument, 140, plus 5.
    EXPECT_EQ(HelpDialog::ReadPosition("+B5", 0, 100, 140), 145);
}

TEST(HelpDialog, PagesPagingAndTheReplayPage)
{
    SkinTestApp app;
    HelpTable table(TwoPages());
    HelpDialog dialog;
    EXPECT_EQ(dialog.mWidth, 768);
    EXPECT_EQ(dialog.GetPageCount(), 3) << "three Page entries, fewer than seven";
    EXPECT_EQ(dialog.mReplayPage, 1);
    EXPECT_EQ(dialog.mKeyboardPage, 0);
    // Next from page 0 steps to 1, then 2, then wraps back to 0.
    const int expected[] = {1, 2, 0};
    for (int page : expected)
    {
        dialog.ButtonDepress(HelpDialog::kNextId);
        EXPECT_EQ(dialog.GetCurrentPage(), page);
    }
    dialog.ButtonDepress(HelpDialog::kPreviousId);
    EXPECT_EQ(dialog.GetCurrentPage(), 2) << "back from the first page wraps to the last";
    // The yes button is 212 wide and centred in the 768-wide dialog, so its x is the dialog's x
    // plus (768 - 212) / 2 = 278; it sits 20 below the previous button.
    EXPECT_EQ(dialog.mYesButton->mWidth, 212);
    EXPECT_EQ(dialog.mYesButton->mX, dialog.mX + (768 - 212) / 2);
    EXPECT_EQ(dialog.mPrevious->mY + dialog.mPrevious->mHeight + 20, dialog.mYesButton->mY - dialog.mY);

    // The replay page is page 1; shown alone, the dialog becomes 500 high and hides the paging
    // buttons and header.
    dialog.ShowReplayHelp();
    EXPECT_TRUE(dialog.mSinglePage);
    EXPECT_EQ(dialog.GetCurrentPage(), 1);
    EXPECT_EQ(dialog.mHeight, 500);
    EXPECT_EQ(dialog.mPageArea.mY, 30);
    EXPECT_FALSE(dialog.mPrevious->mVisible);
    EXPECT_FALSE(dialog.mNext->mVisible);
    EXPECT_TRUE(dialog.mHeader.IsEmpty());
}

TEST(HelpDialog, AnimatedPictureRedrawsOnlyWhileShown)
{
    SkinTestApp app;
    HelpTable table(TwoPages());
    FixedFont font;
    // FONT_MEDIUM is global: the fixed font is swapped in and restored only after the inner scope
    // has destroyed the dialog.
    Font* old = FONT_MEDIUM;
    FONT_MEDIUM = &font;
    {
        HelpDialog dialog;
        MemoryImage canvas;
        canvas.Create(768, 665);
        Graphics g(&canvas);
        dialog.Draw(&g);
        EXPECT_TRUE(dialog.mAnimating) << "page 0 shows a mouse1 picture";
        // mDirty is cleared by hand so that Update alone shows whether the animated picture asks
        // for a redraw.
        dialog.mDirty = false;
        dialog.Update();
        EXPECT_TRUE(dialog.mDirty);
        // Page 1 holds only the replay blocks, with no picture, so animation stops once it is
        // drawn.
        dialog.ShowPage(1);
        dialog.Draw(&g);
        EXPECT_FALSE(dialog.mAnimating);
        dialog.mDirty = false;
        dialog.Update();
        EXPECT_FALSE(dialog.mDirty);
    }
    FONT_MEDIUM = old;
}

TEST(AudioConfigDialog, TwoWayChoiceAndClicks)
{
    SkinTestApp app;
    HelpTable table({});
    EXPECT_FALSE(AudioConfigDialog::IsSupported());
    AudioConfigDialog dialog;
    EXPECT_EQ(dialog.mWidth, 700);
    ASSERT_NE(dialog.mTestDefault, nullptr);
    EXPECT_EQ(dialog.mTestDefault->mLabel.ToUTF8(), "Test Default");
    EXPECT_EQ(dialog.mTestAlternate->mLabel.ToUTF8(), "Test Alternate");
    EXPECT_EQ(dialog.mTestAlternate->mX, dialog.mTestDefault->mX + dialog.mTestDefault->mWidth + 10);
    EXPECT_EQ(dialog.mFirstChoice->mY, dialog.mTestDefault->mY + dialog.mTestDefault->mHeight + 30);
    EXPECT_EQ(dialog.mTestDefault->mSoundId, -1);

    // Each checkbox's state is set first, as a click would, and then the handler is told; the two
    // boxes act as a pair in which one stays checked.
    dialog.mFirstChoice->mChecked = true;
    dialog.CheckboxChecked(AudioConfigDialog::kFirstChoiceId, true);
    dialog.mSecondChoice->mChecked = true;
    dialog.CheckboxChecked(AudioConfigDialog::kSecondChoiceId, true);
    EXPECT_FALSE(dialog.mFirstChoice->mChecked) << "checking one unchecks the other";
    dialog.mSecondChoice->mChecked = false;
    dialog.CheckboxChecked(AudioConfigDialog::kSecondChoiceId, false);
    EXPECT_TRUE(dialog.mSecondChoice->mChecked) << "unchecking the checked box checks it again";
    EXPECT_FALSE(dialog.mFirstChoice->mChecked);

    // Recorded samples are cleared so only these presses count; of ids 0, 1, 1000 and 5, one makes
    // no sound.
    app.mSamples.clear();
    const int presses[] = {0, 1, 1000, 5};
    for (int id : presses)
        dialog.ButtonPress(id);
    EXPECT_EQ(app.mSamples.size(), 3u) << "a click for the test buttons and the close button only";
}
