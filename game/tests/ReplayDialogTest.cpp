// The replay panel on a board without an application: the playback time's
// text, the strip's layout, the toggles acting on the press, and which
// clicks away from the strip end the viewing.
#include "dialogs/ReplayDialog.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/MemoryImage.h"
#include "common/ResourceIds.h"
#include "dialogs/IconButton.h"
#include "parse/Localizer.h"
#include "play/Board.h"
#include "play/BoardHooks.h"
#include "play/GameLogic.h"
#include "tests/support/FixedFont.h"
#include "tests/support/SkinTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Sizes the picture to 120 by 90, points the global slot at it and returns what the slot held
// before, so the destructor can put it back.
Image* SetButtonPicture(Image*& slot, MemoryImage& picture)
{
    picture.Create(120, 90);
    Image* old = slot;
    slot = &picture;
    return old;
}

// Counts playback starts and stops instead of performing them, so tests can see which panel
// actions reach the game logic.
class PanelLogic : public GameLogic
{
public:
    explicit PanelLogic(Board* board) : GameLogic(board) {}
    void StartReplayPlayback() override { ++mStarts; }
    void StopReplayPlayback() override { ++mStops; }
    int mStarts = 0;
    int mStops = 0;
};

struct PanelBench
{
    SkinTestApp mApp;
    // The board's own buttons take the game's big button picture.
    MemoryImage mButtonPicture;
    // Members are built in order, so the slot already points at the test picture when the board
    // below is constructed.
    Image* mOldButtonPicture = SetButtonPicture(IMAGE_UI_DIALOG_BUTTON_BIG, mButtonPicture);
    Board mBoard{nullptr};
    RefPtr<PanelLogic> mLogic;
    FixedFont mFont;
    // Captured before the constructor swaps in the fixed font, so the destructor can restore it.
    Font* mOldFont = FONT_ACME_NORMAL;
    std::vector<bool> mBrowserOpened; // true: for saving
    int mQuits = 0;

    // Loads the strings and installs a fixed-width font so that text widths can be predicted. It
    // then attaches the counting logic and routes the file dialog and quit hooks to the bench's
    // own records.
    PanelBench()
    {
        LoadStringTable(std::string(GLIMMER_SOURCE_DATA_DIR) + "/properties/strings.xml");
        FONT_ACME_NORMAL = &mFont;
        mLogic = new PanelLogic(&mBoard);
        mBoard.SetLogic(mLogic.Get());
        gBoardShellHooks.mShowReplayFileDialog = [this](bool save) { mBrowserOpened.push_back(save); };
        GameLogic::sHooks.mQuitToMainMenu = [this] { ++mQuits; };
    }
    // Every global change is undone in turn, so a later bench, whether in the same test or
    // another, starts from the state that came before.
    ~PanelBench()
    {
        gBoardShellHooks.mShowReplayFileDialog = nullptr;
        GameLogic::sHooks.mQuitToMainMenu = nullptr;
        mBoard.SetLogic(nullptr);
        FONT_ACME_NORMAL = mOldFont;
        GetStringTable().Clear();
        IMAGE_UI_DIALOG_BUTTON_BIG = mOldButtonPicture;
    }
};

}

TEST(ReplayDialog, FormatTimeShowsMinutesAndHoursWithTheSeparatorText)
{
    PanelBench bench;
    // Entry 7 is the separator. The cases count 100 updates per second: 6000 is one minute, 360000
    // one hour, 366100 is 1 hour 1 minute 1 second, and a negative count shows as zero.
    const std::string s = GetLocString(7).ToStdString();
    const struct
    {
        int updates;
        std::string text;
    } cases[] = {
        {0, "0" + s + "00"},        {5999, "0" + s + "59"},           {6000, "1" + s + "00"},
        {359999, "59" + s + "59"},  {360000, "1" + s + "00" + s + "00"}, {366100, "1" + s + "01" + s + "01"},
        {-5, "0" + s + "00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplayDialog::FormatTime(c.updates).ToStdString(), c.text) << c.updates;
}

TEST(ReplayDialog, TheStripStartsAfterTheTitleWithTheCloseButtonRightAligned)
{
    PanelBench bench;
    ReplayDialog panel(&bench.mBoard);
    const int title = bench.mFont.StringWidth(GetLocString(301));
    // The strip starts 20 pixels after the title, and each button is 32 wide. The time text
    // follows the slow-motion button after a 10-pixel gap, sized for 359900 updates (59:59). The
    // count text follows the file button, sized for 99 of 99.
    int x = title + 20;
    for (int id = 0; id < ReplayDialog::kButtonCount; ++id)
    {
        SCOPED_TRACE(id);
        IconButton* button = panel.GetButton(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->mX, x);
        // The close button sits one pixel higher than the others.
        EXPECT_EQ(button->mY, id == ReplayDialog::kCloseButton ? 4 : 5);
        EXPECT_EQ(button->mWidth, 32);
        EXPECT_EQ(button->mHeight, 30);
        EXPECT_TRUE(button->mLeftButtonOnly);
        x += 32;
        if (id == ReplayDialog::kSlowMotionButton)
        {
            EXPECT_EQ(panel.GetTimeX(), x + 10);
            x += 10 + bench.mFont.StringWidth(ReplayDialog::FormatTime(359900));
        }
        if (id == ReplayDialog::kFileButton)
        {
            EXPECT_EQ(panel.GetCountX(), x + 10);
            x += bench.mFont.StringWidth(GetLocStringFormatted(302, LarkString("99"), LarkString("99")));
        }
    }
    EXPECT_EQ(panel.mWidth, x);
    EXPECT_EQ(panel.mHeight, 34);
    EXPECT_EQ(panel.mId, 35);
}

TEST(ReplayDialog, TogglesActOnThePressAndFollowTheBoard)
{
    PanelBench bench;
    ReplayDialog panel(&bench.mBoard);
    // Pause and slow motion take effect on the press, change the board's state and toggle their
    // buttons. The later release of pause changes nothing.
    panel.ButtonPress(ReplayDialog::kPauseButton);
    EXPECT_TRUE(bench.mBoard.IsAutoPaused());
    EXPECT_TRUE(panel.GetButton(ReplayDialog::kPauseButton)->mToggled);
    panel.ButtonPress(ReplayDialog::kSlowMotionButton);
    EXPECT_TRUE(bench.mBoard.GetSlowMotion());
    EXPECT_TRUE(panel.GetButton(ReplayDialog::kSlowMotionButton)->mToggled);
    panel.ButtonDepress(ReplayDialog::kPauseButton);
    EXPECT_TRUE(bench.mBoard.IsAutoPaused()) << "the release does nothing more";

    // Play clears the pause and starts the playback again.
    panel.ButtonDepress(ReplayDialog::kPlayButton);
    EXPECT_FALSE(bench.mBoard.IsAutoPaused());
    EXPECT_FALSE(panel.GetButton(ReplayDialog::kPauseButton)->mToggled);
    EXPECT_EQ(bench.mLogic->mStarts, 1);

    // The board's own change shows on the panel.
    bench.mBoard.SetSlowMotion(false);
    // The board changed its own state, so SyncToggleButtons is called to bring the button in line
    // with it.
    panel.SyncToggleButtons();
    EXPECT_FALSE(panel.GetButton(ReplayDialog::kSlowMotionButton)->mToggled);
    // An id that matches no button must be ignored without failing.
    panel.ButtonDepress(99);
}

TEST(ReplayDialog, TheFileButtonLoadsForAGameFromAFileElseSaves)
{
    PanelBench bench;
    ReplayDialog panel(&bench.mBoard);
    // A recorded game opens the browser for saving (true); once the board is from a file, the
    // browser opens for loading (false).
    panel.ButtonDepress(ReplayDialog::kFileButton);
    bench.mBoard.SetFromFile(true);
    panel.ButtonDepress(ReplayDialog::kFileButton);
    EXPECT_EQ(bench.mBrowserOpened, (std::vector<bool>{true, false}));
}

TEST(ReplayDialog, OnlyALeftSingleClickAwayFromTheStripEndsTheViewing)
{
    // Code 1 is a single left click, -1 a right click and 2 a double click. The strip counts as 34
    // high with a 20-pixel margin around it, so y 53 is still inside.
    const struct
    {
        int x, y, code;
        bool fromFile;
        int stops;
    } cases[] = {
        {-21, 10, 1, false, 1},  // left of the margin
        {10, 500, 1, false, 1},  // far below
        {-20, 10, 1, false, 0},  // inside the 20-pixel margin
        {100, 53, 1, false, 0},  // just inside below (height 34 + 19)
        {10, 500, -1, false, 0}, // right click
        {10, 500, 2, false, 0},  // double click
        {10, 500, 1, true, 0},   // a game from a file leaves by its close button only
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " code " + std::to_string(c.code));
        // Each case gets a fresh bench and panel, so counters and the from-file flag do not carry
        // over.
        PanelBench bench;
        ReplayDialog panel(&bench.mBoard);
        bench.mBoard.SetFromFile(c.fromFile);
        panel.MouseDown(c.x, c.y, c.code);
        EXPECT_EQ(bench.mLogic->mStops, c.stops);
        // Ending the viewing stops playback but never quits to the menu.
        EXPECT_EQ(bench.mQuits, 0);
    }
    // The close button of a game from a file goes back to the menu.
    PanelBench bench;
    ReplayDialog panel(&bench.mBoard);
    bench.mBoard.SetFromFile(true);
    // For a game from a file, the close button quits to the menu instead of stopping playback.
    panel.ButtonDepress(ReplayDialog::kCloseButton);
    EXPECT_EQ(bench.mQuits, 1);
}
