// The options dialog on a board without the game application: which
// controls each mode value shows, the button rows, the leave-game
// confirmation in its order, the interplay of the display boxes, the
// tutorial's lock, and Space and Escape closing at most once a second.
#include "dialogs/OptionsDialog.h"

#include "common/LocStrings.h"
#include "common/ResourceIds.h"
#include "graphics/MemoryImage.h"
#include "parse/Localizer.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/TutorialDialog.h"
#include "play/TutorialLogic.h"
#include "progress/BulwarkProfile.h"
#include "common/TuningTables.h"
#include "scenery/BackgroundMgr.h"
#include "support/BoardDialogBench.h"
#include "support/LayoutChecks.h"
#include "tests/support/SkinTestApp.h"
#include "widgets/DialogButton.h"
#include "widgets/DialogListener.h"
#include "widgets/SimpleCheckbox.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

class MenuLogic : public GameLogic
{
public:
    explicit MenuLogic(Board* board) : GameLogic(board) {}
    bool IsReplayPlayback() const override { return mPlayback; }
    bool CanShowReplay() override { return mCanShowReplay; }
    bool CanRestart() override { return mCanRestart; }
    bool HasStarted() override { return mHasStarted; }
    bool IsInProgress() override { return mInProgress; }
    bool HandleMenuButton(int buttonId) override
    {
        mMenuButtons.push_back(buttonId);
        return mHandlesMenu;
    }
    void RestartGame() override { ++mRestarts; }
    bool mPlayback = false;
    bool mCanShowReplay = true;
    bool mCanRestart = true;
    bool mHasStarted = false;
    bool mInProgress = true;
    bool mHandlesMenu = false;
    std::vector<int> mMenuButtons; // the ids the mode was asked about
    int mRestarts = 0;
};

class ButtonLog : public DialogListener
{
public:
    void DialogButtonDepress(int dialogId, int buttonId) override { mPresses.push_back({dialogId, buttonId}); }
    std::vector<std::pair<int, int>> mPresses;
};

struct OptionsBench : GameTest::BoardDialogBench
{
    RefPtr<MenuLogic> mLogic;
    RefPtr<BulwarkProfile> mProfile = new BulwarkProfile();
    OptionsDialog::Context mContext;

    explicit OptionsBench(bool withBoard = true)
    {
        mLogic = new MenuLogic(&mBoard);
        mBoard.SetLogic(mLogic.Get());
        mContext.mBoard = withBoard ? &mBoard : nullptr;
        mContext.mProfile = mProfile.Get();
    }
    ~OptionsBench()
    {
        mApp.KillDialog(OptionsDialog::kConfirmDialogId);
        mApp.ProcessDeferredDeletions();
        mBoard.SetLogic(nullptr);
    }
};

std::set<int> ShownOf(const OptionsDialog& dialog)
{
    std::set<int> shown;
    for (int id : {0, 6, 8, 9, 12, 13, 15, 17, 18, 19, 20, 21})
        if (dialog.IsControlShown(id))
            shown.insert(id);
    return shown;
}

}

// Each row gives a mode value and the game state around it, and lists which probed ids must show.
// Mode -1 stands for the main menu and gets no board. The rest get a board. The "challenge" and
// "one-run mission" rows show that starting play changes the set: id 15 appears only before play,
// and id 20 only once a challenge is in play.
TEST(OptionsDialog, ControlsByModeValue)
{
    const struct
    {
        const char* what;
        int mode;
        bool started;
        bool playback;
        bool fromFile;
        bool mainMenu;
        std::set<int> shown;
    } cases[] = {
        {"main menu", -1, false, false, false, true, {6, 19}},
        {"mission", 1, false, false, false, false, {0, 8, 17, 18, 21}},
        {"relax", 2, false, false, false, false, {0, 17, 21}},
        {"duel", 3, true, false, false, false, {0, 17, 21}},
        {"challenge before play", 5, false, false, false, false, {0, 8, 15, 17}},
        {"challenge in play", 5, true, false, false, false, {0, 8, 17, 20}},
        {"one-run mission before play", 6, false, false, false, false, {0, 8, 15, 17, 21}},
        {"one-run mission in play", 6, true, false, false, false, {0, 8, 17, 21}},
        {"tutorial", 4, true, false, false, false, {0}},
        {"replay playback", 1, true, true, false, false, {0}},
        {"game from a file", 2, true, false, true, false, {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A negative mode builds the bench without a board, so the context's board stays null, as
        // it is when the dialog is opened from the main menu.
        OptionsBench bench(c.mode >= 0);
        bench.mLogic->mHasStarted = c.started;
        bench.mLogic->mPlayback = c.playback;
        bench.mBoard.SetFromFile(c.fromFile);
        bench.mContext.mMainMenuExists = c.mainMenu;
        OptionsDialog dialog(nullptr, c.mode, bench.mContext);
        EXPECT_EQ(ShownOf(dialog), c.shown);
        EXPECT_GE(dialog.mWidth, OptionsDialog::kMinWidth);
        EXPECT_TRUE(dialog.IsControlShown(5)) << "help";
        EXPECT_TRUE(dialog.IsControlShown(10)) << "controls";
        // Playback and file games report mode value 0 whatever mode they were given. For example,
        // "replay playback" passes 1 and expects 0. Both of those rows show only id 0 among the
        // probed controls.
        EXPECT_EQ(dialog.GetModeValue(), c.playback || c.fromFile ? 0 : c.mode);
    }
}

// A dialog reads these permissions when it is built, so each expectation uses a dialog constructed
// after the bench state it depends on was set.
TEST(OptionsDialog, ButtonsAreEnabledByWhatTheGameAndPlayerAllow)
{
    {
        OptionsBench bench;
        // With restart and replay both refused, relax disables 21 and 17, but a mission keeps 21
        // enabled. The mission's 21 carries localized string 146 as its label.
        bench.mLogic->mCanRestart = false;
        bench.mLogic->mCanShowReplay = false;
        OptionsDialog relax(nullptr, 2, bench.mContext);
        EXPECT_TRUE(relax.GetControl(21)->mDisabled);
        EXPECT_TRUE(relax.GetControl(17)->mDisabled);
        OptionsDialog mission(nullptr, 1, bench.mContext);
        EXPECT_FALSE(mission.GetControl(21)->mDisabled) << "a mission can always restart";
        EXPECT_TRUE(mission.GetControl(18)->mDisabled) << "the map waits for two levels";
        EXPECT_EQ(static_cast<DialogButton*>(mission.GetControl(21))->mLabel.ToStdString(),
                  GetLocString(146).ToStdString());
        // Only a dialog built after profile flag 4 is set has 18 enabled.
        bench.mProfile->SetFlag(4, true);
        OptionsDialog mapOpen(nullptr, 1, bench.mContext);
        EXPECT_FALSE(mapOpen.GetControl(18)->mDisabled);
    }
    // The main-menu dialog keeps 19 disabled until profile flag 33 is set. The leave-game cases
    // set that same flag as dontWarn.
    OptionsBench bench(false);
    bench.mContext.mMainMenuExists = true;
    OptionsDialog fresh(nullptr, -1, bench.mContext);
    EXPECT_TRUE(fresh.GetControl(19)->mDisabled) << "no hint was switched off yet";
    bench.mProfile->SetFlag(33, true);
    OptionsDialog warned(nullptr, -1, bench.mContext);
    EXPECT_FALSE(warned.GetControl(19)->mDisabled);
}

// The first block uses its own bench so that its dialog and board are destroyed before the
// main-menu bench is built.
TEST(OptionsDialog, ButtonRowsFollowTheMode)
{
    {
    OptionsBench bench;
    OptionsDialog dialog(nullptr, 1, bench.mContext);
    // The OK button (id 1000) is compared after subtracting the dialog's own position, while the
    // other controls are compared as they stand. These helpers put OK on the same footing as the
    // rest.
    auto y = [&dialog](int id) {
        Widget* w = dialog.GetControl(id);
        return id == 1000 ? w->mY - dialog.mY : w->mY;
    };
    auto x = [&dialog](int id) {
        Widget* w = dialog.GetControl(id);
        return id == 1000 ? w->mX - dialog.mX : w->mX;
    };
    // [help, replay], [map, restart], [main menu, OK], each row under the last.
    EXPECT_EQ(y(5), y(17));
    EXPECT_EQ(y(18), y(21));
    EXPECT_EQ(y(0), y(1000));
    EXPECT_LT(y(5), y(18));
    EXPECT_LT(y(18), y(0));
    EXPECT_LT(x(5), x(17));
    // Buttons in a row sit 10 apart. For example, help at x 20 with width 150 puts replay at 20 +
    // 150 + 10 = 180.
    EXPECT_EQ(x(17), x(5) + dialog.GetControl(5)->mWidth + 10);
    EXPECT_GT(y(5), y(10)) << "below the controls button";
    // The controls button stays at least 100 wide and sits above the first button row.
    EXPECT_GE(dialog.GetControl(10)->mWidth, 100);
    }

    // From the main menu: [help, credits], [switch hints on], OK alone.
    OptionsBench menu(false);
    menu.mContext.mMainMenuExists = true;
    OptionsDialog fromMenu(nullptr, -1, menu.mContext);
    Widget* help = fromMenu.GetControl(5);
    Widget* credits = fromMenu.GetControl(6);
    Widget* hints = fromMenu.GetControl(19);
    Widget* ok = fromMenu.GetControl(1000);
    EXPECT_EQ(help->mY, credits->mY);
    // Main-menu rows are stacked with no gap: each row's top equals the bottom of the row above,
    // through to OK.
    EXPECT_EQ(hints->mY, help->mY + help->mHeight);
    EXPECT_EQ(ok->mY - fromMenu.mY, hints->mY + hints->mHeight);
}

// Each row differs from the last one, "a game in progress", in one condition, and only that last
// row asks. "The mode handles it" also has dontWarn set yet does not go ahead. That shows the mode
// is consulted before the warning flag.
TEST(OptionsDialog, LeaveGameConfirmationInItsOrder)
{
    const struct
    {
        const char* what;
        bool board;
        bool handlesMenu;
        bool dontWarn;
        bool inProgress;
        bool fromFile;
        bool goesAhead;
        bool asks;
    } cases[] = {
        {"no board", false, false, false, true, false, true, false},
        {"the mode handles it", true, true, true, true, false, false, false},
        {"warning switched off", true, false, true, true, false, true, false},
        {"not in progress", true, false, false, false, false, true, false},
        {"from a file", true, false, false, true, true, true, false},
        {"a game in progress", true, false, false, true, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OptionsBench bench;
        // This overrides the board the bench constructor put into the context, so the "no board"
        // row reaches the dialog with a null board.
        bench.mContext.mBoard = c.board ? &bench.mBoard : nullptr;
        bench.mLogic->mHandlesMenu = c.handlesMenu;
        bench.mLogic->mInProgress = c.inProgress;
        bench.mBoard.SetFromFile(c.fromFile);
        bench.mProfile->SetFlag(33, c.dontWarn);
        OptionsDialog dialog(nullptr, 2, bench.mContext);
        // A true result means the held-back action may run at once. A false result means it was
        // either taken by the mode or deferred to a confirmation.
        EXPECT_EQ(dialog.ConfirmLeave(21), c.goesAhead);
        if (c.board)
        {
            // Whenever there is a board, the mode is asked exactly once, with the button's id,
            // whatever the later conditions say.
            EXPECT_EQ(bench.mLogic->mMenuButtons, std::vector<int>{21}) << "the mode is told which button";
        }
        EXPECT_EQ(bench.mApp.GetDialog(OptionsDialog::kConfirmDialogId) != nullptr, c.asks);
        EXPECT_EQ(dialog.GetPendingConfirmation(), c.asks ? 21 : -1);
        if (c.asks)
        {
            // When a confirmation for this button is already pending, asking again lets the action
            // through rather than opening a second question.
            EXPECT_TRUE(dialog.ConfirmLeave(21)) << "a confirmation already pending goes ahead";
        }
    }
}

// The dialog is heap-allocated and handed to the app under kDialogId, and is killed at the end.
// The confirmation is looked up as app dialog 5.
TEST(OptionsDialog, TheConfirmationsOkCarriesOutTheHeldBackAction)
{
    OptionsBench bench;
    ButtonLog log;
    OptionsDialog* dialog = new OptionsDialog(nullptr, 2, bench.mContext);
    dialog->mDialogListener = &log;
    bench.mApp.AddDialog(OptionsDialog::kDialogId, dialog);
    dialog->ButtonDepress(OptionsDialog::ID_RESTART);
    EXPECT_EQ(bench.mLogic->mRestarts, 0) << "held back";
    auto* question = dynamic_cast<TutorialDialog*>(bench.mApp.GetDialog(5));
    ASSERT_NE(question, nullptr);
    // The question uses text 25 with a checkbox and one substitution, the localized string 145.
    EXPECT_EQ(question->mTextId, 25);
    EXPECT_NE(question->mCheckbox, nullptr);
    ASSERT_EQ(question->GetSubstitutions().size(), 1u);
    EXPECT_EQ(question->GetSubstitutions()[0].ToStdString(), GetLocString(145).ToStdString());
    // Cancel: nothing happens and nothing is pending.
    dialog->DialogButtonDepress(5, 1001);
    EXPECT_EQ(bench.mLogic->mRestarts, 0);
    EXPECT_EQ(dialog->GetPendingConfirmation(), -1);
    // Again, and OK restarts.
    dialog->ButtonDepress(OptionsDialog::ID_RESTART);
    dialog->DialogButtonDepress(5, 1000);
    EXPECT_EQ(bench.mLogic->mRestarts, 1);
    EXPECT_EQ(dialog->GetPendingConfirmation(), -1);
    // With the warning off the action is at once.
    bench.mProfile->SetFlag(33, true);
    OptionsDialog* second = new OptionsDialog(nullptr, 2, bench.mContext);
    second->mDialogListener = &log;
    bench.mApp.AddDialog(OptionsDialog::kDialogId, second);
    second->ButtonDepress(OptionsDialog::ID_RESTART);
    EXPECT_EQ(bench.mLogic->mRestarts, 2);
    EXPECT_EQ(bench.mApp.GetDialog(5), nullptr);
    bench.mApp.KillDialog(OptionsDialog::kDialogId);
}

TEST(OptionsDialog, DisplayBoxesKeepHighResolutionArtPossible)
{
    const struct
    {
        const char* what;
        bool fullScreen; // before
        bool highRes;
        int box;
        bool checked;
        bool fullAfter;
        bool highAfter;
    } cases[] = {
        // The window cannot show the high-resolution art.
        {"unchecking full screen unchecks the art", true, true, 1, false, false, false},
        {"checking the art checks full screen", false, false, 13, true, true, true},
        {"unchecking the art after that unchecks full screen again", false, false, 13, false, false, false},
        {"checking full screen leaves the art", false, false, 1, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OptionsBench bench;
        // The window is declared unable to show the high-resolution art, which couples full screen
        // (1) and the art box (13).
        bench.mContext.mHighResWindowed = false;
        OptionsDialog dialog(nullptr, 1, bench.mContext);
        auto* full = static_cast<SimpleCheckbox*>(dialog.GetControl(1));
        auto* art = static_cast<SimpleCheckbox*>(dialog.GetControl(13));
        // Passing false as the second argument sets the starting state without triggering the
        // coupling. Only the later calls with true make the boxes react.
        full->SetChecked(c.fullScreen, false);
        art->SetChecked(c.highRes, false);
        // The "after that" row first checks the art with notification, which checks full screen
        // too as in the row before it. It then unchecks the art to show that full screen follows
        // it back down.
        if (std::string(c.what).find("after that") != std::string::npos)
            static_cast<SimpleCheckbox*>(art)->SetChecked(true, true);
        static_cast<SimpleCheckbox*>(dialog.GetControl(c.box))->SetChecked(c.checked, true);
        EXPECT_EQ(full->IsChecked(), c.fullAfter);
        EXPECT_EQ(art->IsChecked(), c.highAfter);
    }
}

// Box 12 is visible only while full screen (1) and 3D (2) are both checked. Dropping either one
// hides and unchecks it.
TEST(OptionsDialog, ProportionsBoxShowsOnlyInFullScreen3DAndSetsTheStretch)
{
    OptionsBench bench;
    bench.mContext.mWideScreen = true;
    bench.mApp.mWidescreenStretch = false;
    OptionsDialog dialog(nullptr, 1, bench.mContext);
    auto* full = static_cast<SimpleCheckbox*>(dialog.GetControl(1));
    auto* accel = static_cast<SimpleCheckbox*>(dialog.GetControl(2));
    auto* wide = static_cast<SimpleCheckbox*>(dialog.GetControl(12));
    accel->SetChecked(true, false); // this machine may not have 3D: no message here
    full->SetChecked(false, true);
    EXPECT_FALSE(wide->mVisible);
    full->SetChecked(true, true);
    EXPECT_TRUE(wide->mVisible);
    // The box comes up checked because the context offers wide screen and the app's stretch is
    // off. Unchecking it with notification turns the app's stretch on.
    EXPECT_TRUE(wide->IsChecked()) << "wide screen available and no stretch";
    wide->SetChecked(false, true);
    EXPECT_TRUE(bench.mApp.mWidescreenStretch);
    accel->SetChecked(false, true);
    EXPECT_FALSE(wide->mVisible);
    EXPECT_FALSE(wide->IsChecked());
    EXPECT_FALSE(dialog.GetControl(13)->mVisible) << "the art box is never shown";
}

// Ticking full screen with 3D on brings in the proportions row: the dialog
// grows with it, in every mode, so that its buttons stay inside the frame;
// unticking takes the row and the room away again.
TEST(OptionsDialog, TheDialogGrowsAndShrinksWithTheProportionsRow)
{
    // Every mode that has these display boxes is tried, including the main menu (-1) without a
    // board.
    for (int mode : {-1, 1, 2, 5, 6})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        OptionsBench bench(mode >= 0);
        bench.mContext.mWideScreen = true;
        bench.mContext.mMainMenuExists = mode < 0;
        OptionsDialog dialog(nullptr, mode, bench.mContext);
        auto* full = static_cast<SimpleCheckbox*>(dialog.GetControl(1));
        auto* accel = static_cast<SimpleCheckbox*>(dialog.GetControl(2));
        Widget* ok = dialog.GetControl(1000);
        accel->SetChecked(true, false);
        full->SetChecked(false, true);
        const int shortHeight = dialog.mHeight;
        const int width = dialog.mWidth;
        full->SetChecked(true, true);
        Widget* wide = dialog.GetControl(12);
        ASSERT_TRUE(wide->mVisible);
        // The dialog grows by the row's height plus 5. For example, a row 30 tall adds 35, and the
        // width stays the same.
        EXPECT_EQ(dialog.mHeight, shortHeight + wide->mHeight + 5);
        EXPECT_EQ(dialog.mWidth, width);
        for (const std::string& fault : GameTest::ControlsOutsideFrame(&dialog, {ok}))
            ADD_FAILURE() << fault;
        // OK is appended by hand next to the dialog's children, so it is also checked against them
        // for overlap.
        std::vector<Widget*> controls(dialog.mChildren.begin(), dialog.mChildren.end());
        controls.push_back(ok);
        for (const std::string& fault : GameTest::OverlappingWidgets(controls))
            ADD_FAILURE() << fault;
        full->SetChecked(false, true);
        // Unticking returns the dialog to exactly the height it had before the row appeared.
        EXPECT_EQ(dialog.mHeight, shortHeight);
    }
}

TEST(OptionsDialog, TheContrastSliderSetsTheBackgroundContrast)
{
    OptionsBench bench;
    // The contrast is a global shared with other tests, so it is saved here and restored at the
    // end.
    const float old = gBackgroundContrast;
    OptionsDialog dialog(nullptr, 5, bench.mContext);
    static_cast<Slider*>(dialog.GetControl(8))->SetValue(0.75, true);
    EXPECT_FLOAT_EQ(gBackgroundContrast, 0.75f);
    gBackgroundContrast = old;
}

TEST(OptionsDialog, DebugDigitsLandOnThePointsOfTheBrightnessCurve)
{
    OptionsBench bench;
    const float old = gBackgroundContrast;
    // The tables are built first so that the curve's point count can be read before the dialog
    // uses it.
    BuildTuningTables();
    const size_t points = gContrastCurveA.size();
    ASSERT_GE(points, 2u);
    bench.mContext.mDebugMode = true;
    OptionsDialog dialog(nullptr, 1, bench.mContext);
    // In debug mode '0' sets 0.25. A digit k from '1' up selects point k-1 of a curve spread
    // evenly from 0 to 1, so with 5 points '2' gives 1/4 and '5' gives 1.
    dialog.KeyChar('0');
    EXPECT_FLOAT_EQ(gBackgroundContrast, 0.25f);
    dialog.KeyChar('1');
    EXPECT_FLOAT_EQ(gBackgroundContrast, 0.0f);
    dialog.KeyChar(char('1' + points - 1));
    EXPECT_FLOAT_EQ(gBackgroundContrast, 1.0f);
    dialog.KeyChar('2');
    EXPECT_FLOAT_EQ(gBackgroundContrast, 1.0f / float(points - 1));
    // The contrast slider (8) is moved to match the value a digit set.
    EXPECT_FLOAT_EQ(float(static_cast<Slider*>(dialog.GetControl(8))->mValue), gBackgroundContrast);
    // Without the debug mode the digits do nothing.
    OptionsDialog plain(nullptr, 1, [&bench] { auto c = bench.mContext; c.mDebugMode = false; return c; }());
    plain.KeyChar('0');
    // The contrast still holds the value from the last debug digit.
    EXPECT_FLOAT_EQ(gBackgroundContrast, 1.0f / float(points - 1));
    gBackgroundContrast = old;
}

TEST(OptionsDialog, TheTutorialLockDisablesWhatCouldLeaveOrRedraw)
{
    OptionsBench bench;
    // The constructor clears this global, so only the first dialog built after it is set is
    // locked.
    gTutorialOptionsLock = true;
    OptionsDialog dialog(nullptr, 4, bench.mContext);
    EXPECT_FALSE(gTutorialOptionsLock) << "read once";
    for (int id : {0, 5, 1, 2, 12, 13})
        EXPECT_TRUE(dialog.GetControl(id)->mDisabled) << id;
    // The controls button (10) stays usable under the lock.
    EXPECT_FALSE(dialog.GetControl(10)->mDisabled);
    OptionsDialog next(nullptr, 4, bench.mContext);
    EXPECT_FALSE(next.GetControl(5)->mDisabled);
}

TEST(OptionsDialog, SpaceAndEscapeCloseAtMostOnceASecond)
{
    OptionsBench bench;
    // The dialog's clock is replaced by one that reads this local, so the test can step time
    // exactly.
    uint32_t now = 50000;
    OptionsDialog::sClock = [&now] { return now; };
    // The closed-by-key state is static and shared by every dialog, so it is reset before the
    // first key.
    OptionsDialog::sKeyClosed = false;
    ButtonLog log;
    OptionsDialog first(nullptr, 1, bench.mContext);
    OptionsDialog second(nullptr, 1, bench.mContext);
    first.mDialogListener = &log;
    second.mDialogListener = &log;
    first.KeyChar(' ');
    // Exactly 1000 ms later still falls within the window, so the second dialog's Space is
    // ignored. One more millisecond lets Escape through.
    now += 1000;
    second.KeyChar(' ');
    EXPECT_EQ(log.mPresses.size(), 1u) << "within 1000 ms the second does nothing";
    now += 1;
    second.KeyDown(27);
    ASSERT_EQ(log.mPresses.size(), 2u);
    // Escape is logged as dialog 32, button 1001.
    EXPECT_EQ(log.mPresses[1], std::make_pair(32, 1001));
    // Clearing the clock keeps later code from calling a lambda that captures the local now after
    // this test ends.
    OptionsDialog::sClock = nullptr;
}

TEST(OptionsDialog, VoiceMetersAreGreyAtVolumeZero)
{
    // With the second argument true, the meter is grey at any level. Otherwise it is HSL (100,
    // 200, 128) at 0 and (0, 255, 128) at 1.
    EXPECT_EQ(OptionsDialog::MeterColor(0.8f, true), 0x808080u);
    EXPECT_EQ(OptionsDialog::MeterColor(0.0f, false), LarkAppBase::HSLToRGB(100, 200, 128));
    EXPECT_EQ(OptionsDialog::MeterColor(1.0f, false), LarkAppBase::HSLToRGB(0, 255, 128));
    OptionsBench bench;
    OptionsDialog dialog(nullptr, 1, bench.mContext);
    EXPECT_FALSE(dialog.IsControlShown(9)) << "no voice chat in this build";
}
