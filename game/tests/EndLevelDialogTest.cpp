// The end dialog of a challenge run on a game application without a
// window: the closing sound by outcome and level, the texts and where the
// score table starts, the height by rows and name width (and the network's
// 80 pixels), and the buttons.
#include "dialogs/EndLevelDialog.h"

#include "GameBench.h"
#include "MyApp.h"
#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "common/ToolTipHelper.h"
#include "parse/Localizer.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "profiles/HighScoreList.h"
#include "profiles/PlayerFiles.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "tests/support/DataFolderScope.h"
#include "tests/support/FixedFont.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPlatform.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogSkin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Lark;

namespace
{

// Game logic fixed in challenge mode whose replay start only counts its calls, so a test can see
// that the replay button reached the logic exactly once without playing anything back.
class ChallengeMode : public GameLogic
{
public:
    // The mode is set after the base constructor runs, so whatever the base chose is overwritten
    // and the dialog always reads this logic as a challenge run.
    explicit ChallengeMode(Board* board) : GameLogic(board) { mMode = kModeChallenge; }
    void StartReplayPlayback() override { ++mReplays; }
    int mReplays = 0;
};

// The dialog as the network manager sees it while a connection is open.
class ConnectedEndDialog : public EndLevelDialog
{
public:
    using EndLevelDialog::EndLevelDialog;
    // Public so a test can switch the connection off between refreshes; it starts true, so the
    // first refresh sees an open connection.
    bool mConnected = true;

protected:
    // Overriding the connection query lets RefreshNetState run without any network, and the test
    // reads the 80-pixel difference from this flag alone.
    bool IsNetConnected() const override { return mConnected; }
};

// Each test gets a windowless MyApp over a TestPlatform, a board carrying a ChallengeMode logic,
// an empty challenge score list that records player ids, a current profile named "Tester", and
// fixed fonts and a blank button picture bound into the globals the dialog reads.
class EndLevelDialogTest : public testing::Test
{
protected:
    // mFolder is declared before mScope and mApp, so the data folder exists before the scope
    // points at it and before the application is built; declaration order, not the initializer
    // list, decides this. The lambda gives the application a TestPlatform in place of a real
    // window.
    EndLevelDialogTest() : mScope(mFolder.Path("data")), mApp([](LarkAppBase* app) { return new TestPlatform(app); })
    {
    }

    void SetUp() override
    {
        SetProfileFolder("users/");
        // The string table is loaded before the dialog is built, because the header, the body and
        // the button labels are all compared against GetLocString values.
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        // The old skin is cleared and the default one is installed before gDialogSkin is used on
        // the next lines, so each test sets its button picture on a fresh skin.
        ClearGlobalDialogSkin();
        mBoard = new Board(&mApp);
        SimpleDialog::InstallDefaultSkin();
        // The skin's buttons: three 24-pixel rows.
        mButtonPicture.Create(120, 72);
        // The same blank picture serves as the skin's button image and as the big dialog button
        // global, so button heights come from this picture's rows.
        gDialogSkin->SetButtonImage(&mButtonPicture, false);
        IMAGE_UI_DIALOG_BUTTON_BIG = &mButtonPicture;
        // Separate title and row fonts let the hue test read only the table rows' draw calls from
        // mRowFont.
        FONT_ACME_NORMAL_SHADOW = &mTitleFont;
        FONT_MEDIUM = &mRowFont;
        mApp.mChallengeScores = new HighScoreList();
        // With players recorded, entries carry player ids. The own-row logic compares these ids
        // with the current profile's id, as the already-listed test shows.
        mApp.mChallengeScores->mRecordPlayers = true;
        mPlayer = static_cast<BulwarkProfile*>(mApp.mProfileMgr->AddProfile("Tester", true));
        mApp.mProfileMgr->SetCurrentProfile(mPlayer);
        // The logic is built after the board and attached to it; TearDown detaches it again before
        // the board is deleted.
        mMode = new ChallengeMode(mBoard);
        mBoard->SetLogic(mMode);
    }
    void TearDown() override
    {
        // The logic is detached before the board goes, and the font and picture globals are reset
        // to null. Otherwise they would still point at fixture members that are destroyed with the
        // fixture.
        mBoard->SetLogic(nullptr);
        delete mBoard;
        FONT_ACME_NORMAL_SHADOW = nullptr;
        FONT_MEDIUM = nullptr;
        IMAGE_UI_DIALOG_BUTTON_BIG = nullptr;
        SimpleDialog::ClearGlobalSkin();
        GetStringTable().Clear();
        SetProfileFolder("");
    }

    // Five listed rows of other players.
    void FillList(int rows)
    {
        // Scores fall by row: row i scores 100000 × (rows − i), so 3 rows give 300000, 200000 and
        // 100000. Ids run from 1000 upward, so each entry has a distinct id.
        for (int i = 0; i < rows; ++i)
        {
            HighScoreList::Entry entry;
            entry.mScore = 100000 * (rows - i);
            entry.mLevel = 5;
            entry.mPlayerId = 1000 + i;
            entry.mPlayerName = LarkString("Other");
            mApp.mChallengeScores->mEntries.push_back(entry);
        }
    }

    TestFolder mFolder;
    DataFolderScope mScope;
    MyApp mApp;
    Board* mBoard = nullptr;
    ChallengeMode* mMode = nullptr;
    BulwarkProfile* mPlayer = nullptr;
    FixedFont mTitleFont;
    FixedFont mRowFont;
    MemoryImage mButtonPicture;
};

}

// A failed run picks by level band: 1–4 lose, 5–9 pass round, 10–14 pass level, 15 and up hole in
// one. A completed run plays the fanfare at any level. Each band is checked at both its edges.
TEST(EndLevelDialogSound, TheClosingSoundFollowsTheOutcomeAndTheLevelReached)
{
    SoundIdScope ids;
    struct Case
    {
        bool completed;
        int level;
        int32_t sound;
    };
    const Case cases[] = {
        {false, 1, SOUND_LOSE},       {false, 4, SOUND_LOSE},       {false, 5, SOUND_PASSROUND},
        {false, 9, SOUND_PASSROUND},  {false, 10, SOUND_PASSLEVEL}, {false, 14, SOUND_PASSLEVEL},
        {false, 15, SOUND_HOLEINONE}, {false, 20, SOUND_HOLEINONE}, {true, 1, SOUND_FANFARE3},
        {true, 20, SOUND_FANFARE3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndLevelDialog::GetClosingSound(c.completed, c.level), c.sound) << c.completed << " " << c.level;
}

// A lost run uses id 11 and header string 111, and has no body. Its 640-wide box is centred on a
// 1024 × 768 screen: x = (1024 − 640) / 2 = 192. With no body the table starts at 100 and has no
// rows.
TEST_F(EndLevelDialogTest, ALostRunNamesItselfAndItsTableStartsAtOneHundred)
{
    EndLevelDialog dialog(mMode, false);
    EXPECT_EQ(dialog.mId, 11);
    EXPECT_EQ(dialog.mHeader, GetLocString(111));
    EXPECT_TRUE(dialog.mLines.IsEmpty());
    EXPECT_EQ(dialog.mWidth, 640);
    EXPECT_EQ(dialog.mX, 192);
    // Vertical centring uses integer division; for example, a height of 500 gives y = (768 − 500)
    // / 2 = 134.
    EXPECT_EQ(dialog.mY, (768 - dialog.mHeight) / 2);
    // A Graphics with no target image is enough here, because the test only needs the table to be
    // laid out and reads no pixels.
    Graphics g(nullptr);
    dialog.DrawChallengeTable(&g);
    EXPECT_EQ(dialog.GetTableTop(), 100);
    // No rows: the title, the rule and the headings only.
    EXPECT_EQ(dialog.GetDrawnRows(), 0);
    // Calling SimpleDialog::GetPreferredHeight directly skips the end dialog's own override, so
    // 384 is exactly what the end dialog adds above the plain text height.
    EXPECT_EQ(dialog.mHeight, dialog.SimpleDialog::GetPreferredHeight(640) + 384);
}

TEST_F(EndLevelDialogTest, ACompletedRunShowsItsBodyAndTheTableFollowsThirtyBelowIt)
{
    EndLevelDialog dialog(mMode, true);
    EXPECT_EQ(dialog.mHeader, GetLocString(112));
    EXPECT_EQ(dialog.mLines, GetLocString(113));
    MemoryImage canvas;
    canvas.Create(640, 800);
    Graphics g(&canvas);
    dialog.Draw(&g);
    // mContentBottom is only known after a full draw, so the table's place, 30 below the body, is
    // checked after Draw.
    EXPECT_GT(dialog.mContentBottom, 0);
    EXPECT_EQ(dialog.GetTableTop(), dialog.mContentBottom + 30);
}

// The extra height is the fixed 384 unless at least five listed rows are followed by an own row
// with a wide name. Then it is 25 per row plus 259: for 6 rows, 150 + 259 = 409, which is more
// than 384.
TEST_F(EndLevelDialogTest, TheHeightGrowsByRowsOnlyForALongOwnNameBelowFiveRows)
{
    struct Case
    {
        int listed;
        const char* name;
        int bestScore; // the player's own best; 0 none
        int rows;
        int extra;     // above the plain preferred height
    };
    const Case cases[] = {
        // Five rows and an own row whose name is 200 pixels: by the rows.
        {5, "ABCDEFGHIJKLMNOPQRST", 5000, 6, 25 * 6 + 259},
        // A narrower name keeps the fixed block.
        {5, "Short", 5000, 6, 384},
        // No own best: no own row.
        {5, "ABCDEFGHIJKLMNOPQRST", 0, 5, 384},
        // Fewer rows before the own row: the name is not measured.
        {3, "ABCDEFGHIJKLMNOPQRST", 5000, 4, 384},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case resets the shared list, the profile's name and its own score list, so earlier
        // cases leave nothing behind; GetOwnScoreList may return null, hence the check.
        mApp.mChallengeScores->mEntries.clear();
        FillList(c.listed);
        mPlayer->mName = LarkString(c.name);
        if (HighScoreList* own = mPlayer->GetOwnScoreList())
            own->mEntries.clear();
        // An own best is added only when bestScore is above zero, which is why the third case
        // draws no own row.
        if (c.bestScore > 0)
            mPlayer->AddChallengeScore(c.bestScore, 3, false);
        // The dialog is built after the data is set up, because its row count and height are
        // checked without drawing, so they are fixed when it is built.
        EndLevelDialog dialog(mMode, false);
        EXPECT_EQ(dialog.GetDrawnRows(), c.rows);
        EXPECT_EQ(dialog.mHeight, dialog.SimpleDialog::GetPreferredHeight(640) + c.extra);
    }
}

// The second listed row is the player's own and is marked new, so the player's best adds no extra
// row. Two draws, with different update counts, must give that new row's first text different
// colours.
TEST_F(EndLevelDialogTest, APlayerAlreadyListedGetsNoOwnRowAndNewRowsCycleTheirHue)
{
    FillList(2);
    mApp.mChallengeScores->mEntries[1].mPlayerId = mPlayer->mId;
    mApp.mChallengeScores->mEntries[1].mNew = true;
    mPlayer->AddChallengeScore(5000, 3, false);
    EndLevelDialog dialog(mMode, false);
    EXPECT_EQ(dialog.GetDrawnRows(), 2);
    std::vector<Color> colours;
    for (int update = 0; update < 2; ++update)
    {
        // The font's log is cleared before each draw, so calls 0–7 are this draw's four texts per
        // row, and call 4 is the new row's rank.
        mRowFont.mCalls.clear();
        Graphics g(nullptr);
        dialog.DrawChallengeTable(&g);
        // Rank, name, score and level for each row; the second row is new.
        ASSERT_EQ(mRowFont.mCalls.size(), 8u);
        EXPECT_EQ(mRowFont.mCalls[0].mColor, Color(255, 255, 255));
        EXPECT_EQ(mRowFont.mCalls[0].mX, 20);
        EXPECT_EQ(mRowFont.mCalls[1].mX, 40);
        colours.push_back(mRowFont.mCalls[4].mColor);
        // Only the update count moves between the two draws, so the colour change comes from it
        // alone.
        ++dialog.mUpdateCount;
    }
    EXPECT_NE(colours[0], colours[1]);
}

TEST_F(EndLevelDialogTest, AnOpenConnectionAddsEightyPixelsAfterEachRefresh)
{
    ConnectedEndDialog dialog(mMode, false);
    // The plain height is taken before any refresh. The second refresh brings the height back to
    // it, so the 80 pixels are worked out again on each refresh rather than added up.
    const int plain = dialog.SimpleDialog::GetPreferredHeight(640) + 384;
    dialog.RefreshNetState();
    EXPECT_EQ(dialog.mHeight, plain + 80);
    dialog.mConnected = false;
    dialog.RefreshNetState();
    EXPECT_EQ(dialog.mHeight, plain);
}

// Two 256-wide buttons sit with a 12-pixel gap around the centre, 20 pixels above the bottom. For
// w = 640, the menu button starts at x = 58 and the new-run button at x = 326.
TEST_F(EndLevelDialogTest, ItsButtonsStandBelowTheTableAndTheReplayLeavesItOpen)
{
    auto* dialog = new EndLevelDialog(mMode, false);
    ASSERT_NE(dialog->mMenuButton, nullptr);
    ASSERT_NE(dialog->mNewRunButton, nullptr);
    const int w = dialog->mWidth;
    const int h = dialog->mMenuButton->mHeight;
    EXPECT_EQ(dialog->mMenuButton->GetRect(), Rect(w / 2 - 262, dialog->mHeight - h - 20, 256, h));
    EXPECT_EQ(dialog->mNewRunButton->GetRect(), Rect(w / 2 + 6, dialog->mHeight - h - 20, 256, h));
    EXPECT_EQ(dialog->mMenuButton->mLabel, GetLocString(93));
    EXPECT_EQ(dialog->mNewRunButton->mLabel, GetLocString(116));
    // From here the application holds the dialog; the test ends it through KillDialog(11) rather
    // than by deleting it.
    mApp.AddDialogObject(dialog);
    // The replay button appears from the first update; the dialog stays.
    if (dialog->mReplayButton != nullptr)
    {
        // Its picture ten pixels below the label's place; its tip waits 40
        // updates and shows the picture.
        EXPECT_EQ(dialog->mReplayButton->mIcon, IMAGE_LEVELUP_BUTTON_ICON_WATCHREPLAY);
        EXPECT_EQ(dialog->mReplayButton->mIconOffsetY, 10);
        EXPECT_TRUE(dialog->mReplayButton->mIconColorize);
        auto* tip = dynamic_cast<ToolTipHelper*>(dialog->mReplayButton->mToolTip.Get());
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->mTextId, 408);
        EXPECT_EQ(tip->mDelay, 40);
        EXPECT_EQ(tip->mPicture, IMAGE_LEVELUP_BUTTON_ICON_WATCHREPLAY);
        EXPECT_FALSE(dialog->mReplayButton->mVisible);
        // One update is what turns the replay button visible.
        dialog->Update();
        EXPECT_TRUE(dialog->mReplayButton->mVisible);
    }
    // Pressing by id works whether or not the replay button exists. The logic counts one replay,
    // and the application still finds the dialog under id 11.
    dialog->ButtonDepress(EndLevelDialog::kReplayButtonId);
    EXPECT_EQ(mMode->mReplays, 1);
    EXPECT_EQ(mApp.GetDialog(11), dialog);
    mApp.KillDialog(11);
}
