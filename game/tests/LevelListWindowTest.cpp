// The real program in a window (Xvfb) on the build's data set with a level
// list of its own: one mission of three plain levels, a mission that names
// no level, and no boss level. The game starts into the main menu without a
// word about the list (a message box at start-up ends this headless run
// with status 1); the mission without levels says so on its board when it
// is started and the board's OK leads back to the menu; the other mission
// and a challenge round, chosen with the menu's button, play; the boss
// round of the challenge says so. With GLIMMER_SCREENSHOT_DIR set it keeps
// LevelList_no_levels.png of the board that says so.
#include "MyApp.h"

#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "play/Board.h"
#include "play/MissionLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "shell/MainMenu.h"

#include "platform/PlatformSDL.h"
#include "support/GameWindowTest.h"
#include "support/MenuScriptApp.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/SDLTestEvents.h"
#include "tests/support/WindowTestScene.h"
#include "tests/support/XScreenGrab.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

constexpr int kGiveUpUpdates = 6000;

class ListApp : public GameTest::MenuScriptApp<ListApp, kGiveUpUpdates>
{
};

// The data set seen through links, its level list replaced.
class LevelListWindow : public GameTest::GameWindowTest
{
protected:
    // Runs the base set-up first and builds nothing once the base reports the test skipped.
    // Otherwise it makes a folder named after the process id, which keeps runs in parallel
    // processes apart. That folder becomes the game's data folder through the -changedir argument.
    void SetUp() override
    {
        GameWindowTest::SetUp();
        if (IsSkipped())
            return;
        mData = fs::temp_directory_path() / ("LevelListWindow_" + std::to_string(getpid()));
        // A folder left by an earlier run with the same process id is cleared first, because
        // create_symlink throws when the link's name already exists.
        fs::remove_all(mData);
        fs::create_directories(mData / "levels");
        const fs::path set(GLIMMER_DATA_SET_DIR);
        // Links keep every other part of the data set as the build has it. The levels entry is
        // skipped so that levels can be a real folder here, and only levels.xml inside it is
        // replaced.
        for (const fs::directory_entry& entry : fs::directory_iterator(set))
            if (entry.path().filename() != "levels")
                fs::create_symlink(entry.path(), mData / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(set / "levels"))
            if (entry.path().filename() != "levels.xml")
                fs::create_symlink(entry.path(), mData / "levels" / entry.path().filename());
        // The temporary stream is flushed and closed at the end of this statement, so the list is
        // complete on disk before the app starts and reads it.
        std::ofstream(mData / "levels" / "levels.xml")
            << "<MiscVals DefBackgroundPath=\"\" NumDefBackgrounds=\"13\" NumDefBackgroundsOffset=\"0\"/>\n"
               "<Par path=\"first_light\" par=\"3\"/>\n<Par path=\"twin_falls\" par=\"3\"/>\n"
               "<Par path=\"stone_garden\" par=\"3\"/>\n"
               "<Adventure>\n"
               "  <Mission id=\"mission01\" background=\"background1.xml\">\n"
               "    <Level path=\"first_light\"/><Level path=\"twin_falls\"/><Level path=\"stone_garden\"/>\n"
               "  </Mission>\n"
               "  <Mission id=\"empty\" background=\"background1.xml\"></Mission>\n"
               "</Adventure>\n";
        // Kept in a member so that the pointer placed in argv still points at live text after
        // SetUp returns.
        mChangeDir = "-changedir=" + mData.string();
        const char* argv[] = {"Glimmerfall", mChangeDir.c_str()};
        PlatformSDL::SetCommandLineArgs(2, argv);
        // Set through mEnvironment so that TearDown puts the variable back as it was.
        mEnvironment.Set("GLIMMER_HEADLESS", "1");
    }

    void TearDown() override
    {
        // The environment is restored first and the base teardown follows. The folder goes last,
        // with an error_code, so a failed removal cannot throw out of teardown.
        mEnvironment.Restore();
        GameWindowTest::TearDown();
        std::error_code ignored;
        fs::remove_all(mData, ignored);
    }

    fs::path mData;
    std::string mChangeDir;
    EnvironmentScope mEnvironment;
};

// What the script saw.
struct Seen
{
    // If the script never reaches a step, its field keeps these sentinel values. Neither the -1
    // counts nor the text "not started" in mChallengeError equals what the final checks expect, so
    // a skipped step fails its check.
    int mMissions = -1;
    std::string mEmptyMission = "not started";
    // False until the script has seen the outcome, so a run that quits early fails these two
    // checks.
    bool mBackAtMenu = false;
    bool mMissionPlays = false;
    int mChallengeRounds = -1;
    std::string mChallengeError = "not started";
    std::string mBossRound = "not started";
};

// The text of the board's level error, or "" when none stands.
std::string LevelError(ListApp& app)
{
    Dialog* dialog = app.GetDialog(Board::kLoadErrorDialog);
    return dialog != nullptr ? dialog->mLines.ToStdString() : std::string();
}

}

TEST_F(LevelListWindow, AListLackingAModeStartsAndOnlyThatModeSaysSo)
{
    if (IsSkipped())
        GTEST_SKIP() << "no display";
    // The script is called once per update. step records which stage the run has reached, and wait
    // counts updates within a stage; it is reset to 0 whenever a stage that uses it begins.
    Seen seen;
    enum Step
    {
        kStart,
        kEmptyMission,
        kBackToMenu,
        kMission,
        kChallengeButton,
        kChallenge,
        kBossRound,
        kDone
    };
    Step step = kStart;
    int wait = 0;
    ListApp app;
    // The menu counts as settled only when it exists, no transition is running and its slide has
    // finished. Clicks and mission starts wait for this.
    auto menuStands = [](ListApp& a) {
        auto* menu = static_cast<MainMenu*>(a.mMainMenu);
        return menu != nullptr && a.mTransition == nullptr && menu->GetSlideCounter() == 0;
    };
    // Yields the board's logic only while no transition runs. dynamic_cast gives null if the logic
    // is not a MissionLogic, so callers keep waiting.
    auto boardLogic = [](ListApp& a) -> MissionLogic* {
        auto* board = static_cast<Board*>(a.mBoard);
        return a.mTransition == nullptr && board != nullptr ? dynamic_cast<MissionLogic*>(board->GetLogic())
                                                            : nullptr;
    };
    app.mScript = [&](ListApp& a, int update) {
        switch (step)
        {
        case kStart:
            // At least five updates pass before anything is done, and then only once the menu
            // stands.
            if (update < 5 || !menuStands(a))
                return;
            {
                // Two missions are expected: mission01 and empty from the written list.
                seen.mMissions = a.mLevelParser->GetMissionCount();
                // Creates a profile, makes it current and sets its progress before any mission is
                // started.
                Profile* tester = a.mProfileMgr->AddProfile("Tester", true);
                a.mProfileMgr->SetCurrentProfile(tester);
                BulwarkProfile* player = a.GetCurrentProfile();
                player->SetLevelsReached(137);
                player->TakePendingRankUp();
                player->SetFlag(0, true);
                // What the map's Play starts for the player's mission.
                a.StartMission(1);
                step = kEmptyMission;
            }
            return;
        case kEmptyMission:
        {
            Dialog* error = a.GetDialog(Board::kLoadErrorDialog);
            // Short-circuiting means wait only counts updates in which the dialog exists and no
            // transition runs. The screenshot is taken 30 such updates later.
            if (error == nullptr || a.mTransition != nullptr || ++wait < 30)
                return;
            seen.mEmptyMission = LevelError(a);
            // Draws a frame and waits for the X server, so the grabbed pixels are the frame just
            // drawn.
            a.DrawFrame(true);
            WaitForXServer(a.Window());
            KeepScreenshot(GrabShownWindow(a.Window(), 0, 0, 1024, 768), 1024, 768, "LevelList_no_levels.png");
            // Without an OK button there is no way back to the menu, so the run ends here. The
            // later fields keep their sentinels and their checks fail.
            if (error->mYesButton == nullptr)
            {
                step = kDone;
                PushQuit();
                return;
            }
            // Clicks through a window event at the button's centre rather than calling the button
            // directly.
            GameTest::ClickWidgetCentre(a.Window(), a.mWidgetManager, error->mYesButton);
            wait = 0;
            step = kBackToMenu;
            return;
        }
        case kBackToMenu:
            if (!menuStands(a))
                return;
            // The menu is back, and the board's error dialog must be gone with it.
            seen.mBackAtMenu = a.GetDialog(Board::kLoadErrorDialog) == nullptr;
            a.StartMission(0);
            step = kMission;
            return;
        case kMission:
        {
            MissionLogic* logic = boardLogic(a);
            if (logic == nullptr || ++wait < 30)
                return;
            // The mission counts as playing when a level is loaded, the level holds objects and no
            // load error is shown.
            seen.mMissionPlays = logic->GetLevel() != nullptr && !logic->GetLevel()->GetObjects().empty() &&
                                 LevelError(a).empty();
            a.KillAllDialogs();
            a.QuitToMainMenu();
            wait = 0;
            step = kChallengeButton;
            return;
        }
        case kChallengeButton:
            if (!menuStands(a))
                return;
            // Clicks the main-menu button that starts the challenge; the next step waits for its
            // board.
            GameTest::ClickWidgetCentre(a.Window(), a.mWidgetManager,
                                        static_cast<MainMenu*>(a.mMainMenu)->GetButton(2));
            step = kChallenge;
            return;
        case kChallenge:
        {
            MissionLogic* logic = boardLogic(a);
            if (logic == nullptr || ++wait < 30)
                return;
            // Three rounds are expected, drawn from the three plain levels, and no error.
            seen.mChallengeRounds = logic->GetRoundCount();
            seen.mChallengeError = LevelError(a);
            a.KillAllDialogs();
            // Round 20, the boss round, is the next one.
            a.mChallengeNumber = 19;
            a.StartBoard(false);
            wait = 0;
            step = kBossRound;
            return;
        }
        case kBossRound:
            // Waits for no transition and a shown error dialog, then ten more updates.
            if (a.mTransition != nullptr || a.GetDialog(Board::kLoadErrorDialog) == nullptr || ++wait < 10)
                return;
            seen.mBossRound = LevelError(a);
            step = kDone;
            // Ends the app's loop, so Start below returns and the results can be checked.
            PushQuit();
            return;
        case kDone:
            return;
        }
    };
    app.Init();
    app.Start();
    app.Shutdown();
    // Clears resource globals after shutdown so that later tests in the process start without
    // them.
    GameTest::ClearResourceGlobals();
    EXPECT_EQ(app.GetExitStatus(), 0) << "no box ended the start-up";

    EXPECT_EQ(seen.mMissions, 2);
    EXPECT_EQ(seen.mEmptyMission, LevelParser::kNoLevelsText);
    EXPECT_TRUE(seen.mBackAtMenu) << "the board's OK leads back to the menu";
    EXPECT_TRUE(seen.mMissionPlays) << "the mission with levels plays";
    EXPECT_EQ(seen.mChallengeRounds, 3) << "a plain round is drawn from the three plain levels";
    EXPECT_EQ(seen.mChallengeError, "");
    EXPECT_EQ(seen.mBossRound, LevelParser::kNoLevelsText) << "no boss level for the boss round";
}
