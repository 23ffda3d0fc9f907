// The replay file browser on a temporary folder without a board: entering
// folders, the name field's characters, keys and look-up, the details of a
// readable header, rename and delete with their questions and their
// failures, the remembered place, and the new listing when the
// application gets the focus back.
#include "dialogs/ReplayFileDialog.h"

#include "FileTestFolder.h"
#include "app/AppMessage.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "parse/Localizer.h"
#include "play/ReplayDetails.h"
#include "play/SaveGameFiles.h"
#include "streams/DataSync.h"
#include "streams/DataWriter.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogButton.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/SimpleInputDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

struct BrowserBench
{
    SkinTestApp mApp;
    FileTestFolder mDir;
    // The members are built in the order they are declared, so mDir exists before its path is used
    // here; mBase ends in a slash, so file names are simply appended to it.
    std::string mBase = mDir / "replays/";
    // Only the dialog opened last is kept here; the destructor closes dialogs through
    // mApp.mDialogList, not through this pointer.
    ReplayFileDialog* mDialog = nullptr; // registered with the application

    // withFiles false: a new player, who has no "replays/" folder yet.
    explicit BrowserBench(bool withFiles = true)
    {
        // The real string table is loaded so that GetLocString in the tests returns the texts the
        // dialog draws; the destructor clears it again.
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        // The remembered folder and name are statics shared by every ReplayFileDialog, so an
        // earlier test's Load would otherwise make a new dialog open inside "sub/" with a line
        // already picked.
        ReplayFileDialog::sRememberedFolder.clear();
        ReplayFileDialog::sRememberedName.clear();
        if (!withFiles)
            return;
        // Each of these files holds bytes that are no replay header; "sub/inner.replay" also makes
        // the "sub/" folder, and "readme.txt" does not end in ".replay" and is not listed.
        for (const char* name : {"b.replay", "Apple.replay", "c.replay", "sub/inner.replay", "readme.txt"})
            mDir.Write("replays/" + std::string(name), "not a replay");
        // This comes after the writes into "replays/", because the std::ofstream in WriteHeader
        // makes no folder.
        WriteHeader("good.replay");
    }
    ~BrowserBench()
    {
        ::chmod(mBase.c_str(), 0755);
        // Dialogs are closed from the top down, since the message and question dialogs sit above
        // the browser; the deferred deletions then run while mApp still exists.
        while (!mApp.mDialogList.empty())
            mApp.KillDialogObject(mApp.mDialogList.back());
        mApp.ProcessDeferredDeletions();
        GetStringTable().Clear();
    }
    // Writes a real header for a game: ReplayDetails syncs into a DataSync writer in memory, and
    // the writer's bytes become the file. Only mPlayerName "Ann" is checked by the tests.
    void WriteHeader(const std::string& name)
    {
        RefPtr<ReplayDetails> details(new ReplayDetails());
        details->mMode = 2;
        details->mPlayerName = LarkString("Ann");
        details->mPowerups = 1 | 4;
        DataSync sync;
        sync.SetWriterMemory(256);
        details->Sync(sync);
        const DataWriter* writer = sync.GetWriter();
        std::ofstream out(mBase + name, std::ios::binary);
        // GetLength is the count of bytes written, so the file holds the header and nothing more.
        out.write(reinterpret_cast<const char*>(writer->GetData()), std::streamsize(writer->GetLength()));
    }
    ReplayFileDialog& Open(bool save = false)
    {
        // There is no board, so the dialog runs without a game. The save flag picks save mode,
        // which is 500 wide with the Save buttons, or browse mode, which is 700 wide with the
        // details.
        mDialog = new ReplayFileDialog(nullptr, save, mBase);
        mApp.AddDialog(ReplayFileDialog::kDialogId, mDialog);
        return *mDialog;
    }
    // The tests expect that one Update after the field's text is set lets the selection and the
    // details follow the field.
    void Type(const std::string& text)
    {
        mDialog->SetNameText(LarkString(text));
        mDialog->Update();
    }
};

}

TEST(ReplayFileDialog, FoldersAreEnteredByTheirLinesAndShownGreen)
{
    BrowserBench bench;
    ReplayFileDialog& dialog = bench.Open();
    // Folders come first, each with its trailing slash. Replays are shown without ".replay", and
    // readme.txt is left out.
    EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{"sub/", "Apple", "b", "c", "good"}));
    // A folder's line is drawn green, with green 255 and red 0.
    EXPECT_EQ(dialog.mList->mLineColors[0].mGreen, 255);
    EXPECT_EQ(dialog.mList->mLineColors[0].mRed, 0);
    dialog.ListClicked(dialog.mList->mId, 0, 1);
    EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{"../", "inner"}));
    dialog.ListClicked(dialog.mList->mId, 0, 1);
    EXPECT_EQ(dialog.GetFolder().GetSubFolder(), "");
    EXPECT_EQ(dialog.mWidth, 700) << "browsing shows the details beside the list";
    EXPECT_FALSE(dialog.GetButton(ReplayFileDialog::kSaveGameButton)->mVisible);
    EXPECT_FALSE(dialog.GetButton(ReplayFileDialog::kSaveShotButton)->mVisible) << "no game running";
    EXPECT_TRUE(dialog.GetButton(ReplayFileDialog::kOpenFolderButton)->mVisible);
}

TEST(ReplayFileDialog, TheNameFieldTakesNameCharactersAndFindsItsLine)
{
    // Letters, digits, space, apostrophe, comma, period and underscore may appear in a name.
    for (uint16_t c : {uint16_t('a'), uint16_t('Z'), uint16_t('7'), uint16_t(' '), uint16_t('\''), uint16_t(','),
                       uint16_t('.'), uint16_t('_')})
        EXPECT_TRUE(ReplayFileDialog::IsNameCharacter(c)) << c;
    // Path separators, the colon, the asterisk, control characters and characters above 127 (255,
    // 0x263A) are refused, so a typed name cannot leave the folder.
    for (uint16_t c : {uint16_t('/'), uint16_t('\\'), uint16_t(':'), uint16_t('*'), uint16_t(0), uint16_t(9),
                       uint16_t(255), uint16_t(0x263A)})
        EXPECT_FALSE(ReplayFileDialog::IsNameCharacter(c)) << c;

    BrowserBench bench;
    ReplayFileDialog& dialog = bench.Open();
    // The rename question uses the same 50-character limit as this field.
    EXPECT_EQ(dialog.GetNameField()->mMaxChars, 50);
    bench.Type("apple");
    EXPECT_EQ(dialog.GetSelectedName(), "Apple") << "without regard to case";
    bench.Type("good");
    ASSERT_EQ(dialog.GetSelectedName(), "good");
    // "good.replay" is the one file whose header WriteHeader made readable.
    ASSERT_NE(dialog.GetDetails(), nullptr) << "a readable header";
    EXPECT_EQ(dialog.GetDetails()->mPlayerName.ToStdString(), "Ann");
    bench.Type("b");
    EXPECT_EQ(dialog.GetDetails(), nullptr) << "not a replay: no details";
    // "bx" matches no line, so nothing is selected; the first press of key 40 then starts from the
    // top.
    bench.Type("bx");
    EXPECT_EQ(dialog.GetSelectedName(), "");
    // Up and Down move the list's selection into the field.
    EXPECT_FALSE(dialog.AllowKey(ReplayFileDialog::kNameField, 40));
    EXPECT_EQ(dialog.GetSelectedName(), "sub/");
    // The second press moves down one line, and the field's text follows the selection.
    EXPECT_FALSE(dialog.AllowKey(ReplayFileDialog::kNameField, 40));
    EXPECT_EQ(dialog.GetNameText().ToStdString(), "Apple");
    // Key 38 moves back up one line.
    EXPECT_FALSE(dialog.AllowKey(ReplayFileDialog::kNameField, 38));
    EXPECT_EQ(dialog.GetNameText().ToStdString(), "sub/");
    // Key 37 is not taken by the dialog, and the field gets it.
    EXPECT_TRUE(dialog.AllowKey(ReplayFileDialog::kNameField, 37));
}

TEST(ReplayFileDialog, RenameAsksRefusesATakenNameAndRenamesOnDisk)
{
    BrowserBench bench;
    ReplayFileDialog& dialog = bench.Open();
    bench.Type("b");
    // The rename question opens under its own id, filled in with the selected name.
    dialog.ButtonDepress(ReplayFileDialog::kRenameButton);
    auto* input = dynamic_cast<SimpleInputDialog*>(bench.mApp.GetDialog(ReplayFileDialog::kRenameDialogId));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetText().ToStdString(), "b");
    EXPECT_EQ(input->mEdit->mMaxChars, 50);
    input->SetEditText(LarkString("c"));
    // Button 1000 confirms. "c.replay" exists, so the rename is refused: a message opens above the
    // question, which stays open, and "b.replay" is untouched.
    dialog.DialogButtonDepress(ReplayFileDialog::kRenameDialogId, 1000);
    EXPECT_NE(bench.mApp.GetDialog(ReplayFileDialog::kMessageDialogId), nullptr) << "the name is taken";
    EXPECT_NE(bench.mApp.GetDialog(ReplayFileDialog::kRenameDialogId), nullptr) << "the question stays";
    EXPECT_TRUE(fs::exists(bench.mBase + "b.replay"));
    // The message is closed so that a later check of kMessageDialogId can only find a new message.
    bench.mApp.KillDialog(ReplayFileDialog::kMessageDialogId);

    input->SetEditText(LarkString("beta"));
    // Return in the question's field does what button 1000 does; when it succeeds the question
    // closes and the list, the selection and the field all take the new name.
    dialog.EditWidgetText(ReplayFileDialog::kRenameField, LarkString("beta")); // Return in the field
    EXPECT_EQ(bench.mApp.GetDialog(ReplayFileDialog::kRenameDialogId), nullptr);
    EXPECT_FALSE(fs::exists(bench.mBase + "b.replay"));
    EXPECT_TRUE(fs::exists(bench.mBase + "beta.replay"));
    EXPECT_EQ(dialog.GetSelectedName(), "beta");
    EXPECT_EQ(dialog.GetNameText().ToStdString(), "beta");

    // A name that leaves the folder is refused, and said so.
    dialog.ButtonDepress(ReplayFileDialog::kRenameButton);
    input = dynamic_cast<SimpleInputDialog*>(bench.mApp.GetDialog(ReplayFileDialog::kRenameDialogId));
    ASSERT_NE(input, nullptr);
    // "../beta" would put the file in mDir, one folder above the replays.
    input->SetEditText(LarkString("../beta"));
    dialog.DialogButtonDepress(ReplayFileDialog::kRenameDialogId, 1000);
    EXPECT_NE(bench.mApp.GetDialog(ReplayFileDialog::kMessageDialogId), nullptr);
    EXPECT_TRUE(fs::exists(bench.mBase + "beta.replay"));
    EXPECT_FALSE(fs::exists(bench.mDir / "beta.replay"));
}

TEST(ReplayFileDialog, DeleteAsksAndAFailureLeavesTheLineShowingTheDisk)
{
    BrowserBench bench;
    ReplayFileDialog& dialog = bench.Open();
    bench.Type("c");
    dialog.ButtonDepress(ReplayFileDialog::kDeleteButton);
    ASSERT_NE(bench.mApp.GetDialog(ReplayFileDialog::kDeleteDialogId), nullptr);
    // Button 1001 cancels the question, and the file stays.
    dialog.DialogButtonDepress(ReplayFileDialog::kDeleteDialogId, 1001);
    EXPECT_TRUE(fs::exists(bench.mBase + "c.replay")) << "cancelled";
    dialog.ButtonDepress(ReplayFileDialog::kDeleteButton);
    // After a confirmed delete the line disappears from the listing.
    dialog.DialogButtonDepress(ReplayFileDialog::kDeleteDialogId, 1000);
    EXPECT_FALSE(fs::exists(bench.mBase + "c.replay"));
    EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{"sub/", "Apple", "b", "good"}));

    // Another program took the files away meanwhile: both fail, say so,
    // and the list shows what is on disk.
    bench.Type("b");
    // The file is removed behind the dialog while its line stays selected, so the dialog's own
    // delete fails.
    fs::remove(bench.mBase + "b.replay");
    dialog.ButtonDepress(ReplayFileDialog::kDeleteButton);
    dialog.DialogButtonDepress(ReplayFileDialog::kDeleteDialogId, 1000);
    EXPECT_NE(bench.mApp.GetDialog(ReplayFileDialog::kMessageDialogId), nullptr);
    // After the failure the listing is read from disk again, so "b" is gone even though the delete
    // itself failed.
    EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{"sub/", "Apple", "good"}));
    bench.mApp.KillDialog(ReplayFileDialog::kMessageDialogId);

    bench.Type("Apple");
    dialog.ButtonDepress(ReplayFileDialog::kRenameButton);
    auto* input = dynamic_cast<SimpleInputDialog*>(bench.mApp.GetDialog(ReplayFileDialog::kRenameDialogId));
    ASSERT_NE(input, nullptr);
    // The file vanishes while the rename question is open, so the rename has nothing to move.
    fs::remove(bench.mBase + "Apple.replay");
    input->SetEditText(LarkString("pear"));
    dialog.DialogButtonDepress(ReplayFileDialog::kRenameDialogId, 1000);
    EXPECT_NE(bench.mApp.GetDialog(ReplayFileDialog::kMessageDialogId), nullptr) << "the rename failed";
    // The failed rename also lists the folder again, and it creates no "pear.replay".
    EXPECT_EQ(dialog.GetLines(), (std::vector<std::string>{"sub/", "good"}));
    EXPECT_FALSE(fs::exists(bench.mBase + "pear.replay"));
}

TEST(ReplayFileDialog, ReopensWhereItWasAndListsAgainOnTheFocus)
{
    BrowserBench bench;
    {
        ReplayFileDialog& dialog = bench.Open();
        dialog.ListClicked(dialog.mList->mId, 0, 1); // into "sub/"
        bench.Type("inner");
        // The dialog was made with a null board, so Load only stores the folder and the name in
        // the statics and closes the dialog.
        dialog.Load(); // no board: it only remembers and closes
        EXPECT_EQ(bench.mApp.GetDialog(ReplayFileDialog::kDialogId), nullptr);
        // The closed dialog is deleted before a second browser is registered under the same id.
        bench.mApp.ProcessDeferredDeletions();
    }
    EXPECT_EQ(ReplayFileDialog::sRememberedFolder, "sub/");
    EXPECT_EQ(ReplayFileDialog::sRememberedName, "inner");
    // A new dialog starts in the remembered folder, with the remembered name selected and in the
    // field.
    ReplayFileDialog& again = bench.Open();
    EXPECT_EQ(again.GetLines(), (std::vector<std::string>{"../", "inner"}));
    EXPECT_EQ(again.GetSelectedName(), "inner");
    EXPECT_EQ(again.GetNameText().ToStdString(), "inner");

    // This file is written after the listing was made, so it is not shown until the listing is
    // refreshed.
    bench.mDir.Write("replays/sub/later.replay", "x");
    AppMessage focus;
    // Message 5 with an AppMessage makes the open dialog list its folder again; the test expects
    // the new file to appear and the selection to stay.
    again.HandleMessage(5, &focus);
    EXPECT_EQ(again.GetLines(), (std::vector<std::string>{"../", "inner", "later"}));
    EXPECT_EQ(again.GetSelectedName(), "inner") << "the selection is kept";
}

TEST(ReplayFileDialog, SaveModeHidesLoadAndTheDetails)
{
    BrowserBench bench;
    ReplayFileDialog& dialog = bench.Open(true);
    // Save mode is 500 wide, because it has no details panel beside the list.
    EXPECT_EQ(dialog.mWidth, 500);
    EXPECT_FALSE(dialog.GetButton(ReplayFileDialog::kLoadButton)->mVisible);
    EXPECT_FALSE(dialog.GetButton(ReplayFileDialog::kOpenFolderButton)->mVisible);
    EXPECT_TRUE(dialog.GetButton(ReplayFileDialog::kSaveGameButton)->mVisible);
    EXPECT_TRUE(dialog.GetButton(ReplayFileDialog::kSaveShotButton)->mVisible);
    bench.Type("fresh");
    dialog.ButtonDepress(ReplayFileDialog::kSaveGameButton);
    // With no board there is no game to write, so Save Game creates no file and the browser stays
    // open.
    EXPECT_FALSE(fs::exists(bench.mBase + "fresh.replay")) << "no game to save";
    EXPECT_NE(bench.mApp.GetDialog(ReplayFileDialog::kDialogId), nullptr);
}

// The details panel's lines as drawn, one after another (measuring the
// wrapped height draws them too).
std::string DrawnDetails(ReplayFileDialog& dialog, FixedFont& font)
{
    // The font's record is cleared so that only this call's drawing is collected.
    font.mCalls.clear();
    MemoryImage picture;
    picture.Create(400, 400);
    Graphics g(&picture);
    // The details panel is drawn as a single item of kDetailsList; the other arguments are zero or
    // empty.
    dialog.ListDrawItem(&g, ReplayFileDialog::kDetailsList, 0, 0, LarkString(), 0, 0);
    std::string drawn;
    // Each drawn text is joined to the previous ones with a space, so an empty result means
    // nothing was drawn.
    for (const FixedFont::Call& call : font.mCalls)
        drawn += (drawn.empty() ? "" : " ") + call.mText;
    return drawn;
}

// Browsing a folder without any saved game, the details panel says there
// is none yet instead of staying blank; with games in the folder and none
// picked (a folder's line is none) it stays blank.
TEST(ReplayFileDialog, AFolderWithoutGamesSaysThereAreNoneYet)
{
    // The FixedFont records each text drawn with it; it replaces the global FONT_SMALL for this
    // test, and the old font is put back at the end.
    FixedFont font;
    Font* const oldFont = FONT_SMALL;
    FONT_SMALL = &font;
    struct Case
    {
        const char* name;
        bool files;
        const char* enter; // a folder line entered first
        const char* pick;  // a line picked then
        bool notice;
    };
    // The notice appears only when the folder shown holds no replay. If games are present and
    // nothing is picked, or only a folder's line is picked, the panel draws nothing.
    const Case cases[] = {{"a new player without a replays folder", false, nullptr, nullptr, true},
                          {"games in the folder, none picked", true, nullptr, nullptr, false},
                          {"games in the folder, a folder's line picked", true, nullptr, "sub/", false},
                          {"a sub-folder holding no replay", true, "empty/", nullptr, true},
                          {"a sub-folder holding no replay, the line up picked", true, "empty/", "../", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case gets a fresh bench and folder; with files false, the "replays/" folder is
        // never made.
        BrowserBench bench(c.files);
        if (c.files)
            bench.mDir.Write("replays/empty/notes.txt", "not a replay");
        ReplayFileDialog& dialog = bench.Open();
        if (c.enter != nullptr)
            dialog.EnterFolder(c.enter);
        if (c.pick != nullptr)
        {
            bench.Type(c.pick);
            ASSERT_EQ(dialog.GetSelectedName(), c.pick);
        }
        const std::string drawn = DrawnDetails(dialog, font);
        if (c.notice)
            EXPECT_NE(drawn.find(GetLocString(ReplayFileDialog::kNoGamesText).ToStdString()), std::string::npos) << drawn;
        else
            EXPECT_EQ(drawn, "");
    }
    FONT_SMALL = oldFont;
}

// A picked file that gives no header says why: one that cannot be read (an
// empty file, a named pipe in its place, one far too large) says so, one whose bytes are no saved game of
// this version says that.
TEST(ReplayFileDialog, APickedFileWithoutAHeaderSaysWhy)
{
    FixedFont font;
    Font* const oldFont = FONT_SMALL;
    FONT_SMALL = &font;
    BrowserBench bench;
    bench.mDir.Write("replays/empty.replay", "");
    // The named pipe sits where a replay file would be.
    ASSERT_EQ(::mkfifo((bench.mBase + "pipe.replay").c_str(), 0600), 0);
    bench.mDir.Write("replays/huge.replay", "x");
    // The file is grown to one byte more than kMaxSaveFileBytes.
    fs::resize_file(bench.mBase + "huge.replay", kMaxSaveFileBytes + 1);
    ReplayFileDialog& dialog = bench.Open();
    struct Case
    {
        const char* mName;
        int mText;
    };
    // The first three cases cannot be read; "b" can be read, but its bytes are "not a replay", so
    // it counts as damaged.
    for (const Case& c : {Case{"empty", kSaveFileCannotReadText}, Case{"pipe", kSaveFileCannotReadText},
                          Case{"huge", kSaveFileCannotReadText}, Case{"b", kSaveFileDamagedText}})
    {
        SCOPED_TRACE(c.mName);
        bench.Type(c.mName);
        ASSERT_EQ(dialog.GetSelectedName(), c.mName);
        EXPECT_EQ(dialog.GetDetails(), nullptr);
        const std::string drawn = DrawnDetails(dialog, font);
        const std::string words = GetLocString(c.mText).ToStdString();
        // Only the text up to the first space at or after index 10 must appear unbroken; if there
        // is no such space, find returns npos and the whole text is compared.
        EXPECT_NE(drawn.find(words.substr(0, words.find(' ', 10))), std::string::npos) << drawn;
    }
    FONT_SMALL = oldFont;
}
