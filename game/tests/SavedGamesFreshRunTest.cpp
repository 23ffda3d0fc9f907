// Saved games load in a fresh run of the game (real window under Xvfb, the
// build's data set). One process plays a shot of a mission, a relax game
// and a duel and saves each game under replays/, and tries to save the
// tutorial, which keeps no replay. A second process, which has played no
// game, opens the main menu's replay browser by a click, types each name,
// clicks Load and watches the game play on. The saving runs in a child
// process (a death test) so that nothing the first games set up is left in
// the process that loads. Two start-ups and four games through screen
// transitions take minutes under the sanitizers.
#include "MyApp.h"

#include "dialogs/IconButton.h"
#include "dialogs/PowerupDialog.h"
#include "dialogs/ReplayDialog.h"
#include "dialogs/ReplayFileDialog.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/DuelLogic.h"
#include "play/GameFactories.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "play/RelaxLogic.h"
#include "play/ReplayMgr.h"
#include "play/TutorialLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "shell/MainMenu.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

constexpr int kPause = 12;
// A step that has not come about after this many updates fails the run.
constexpr int kStepLimit = 3000;

// The games saved and loaded, in order: the saved file's name and the mode
// number a loaded game must have (-1: the game cannot be saved).
struct SavedKind
{
    const char* mName;
    int mMode;
};
const SavedKind kKinds[] = {
    {"saved mission", GameLogic::kModeMission},
    {"saved relax", GameLogic::kModeRelax},
    {"saved duel", GameLogic::kModeDuel},
    {"saved tutorial", -1},
};
constexpr int kKindCount = 4;

class ScriptApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mDone || (mMainMenu == nullptr && mBoard == nullptr))
            return;
        // A player made while the menu slides in, so that none is asked for.
        if (GetCurrentProfile() == nullptr)
            mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ann"), false));
        if (mUpdates - mStepStart > kStepLimit)
        {
            std::fprintf(stderr, "fresh run: step %d of game %d waited too long\n", mStep, mKind);
            Finish();
            return;
        }
        if (mUpdates - mLastInput < kPause || mTransition != nullptr)
            return;
        Run();
    }

    int mUpdates = 0;
    int mKind = 0;
    bool mDone = false;

protected:
    virtual void Run() = 0;

    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    Board* TheBoard() { return static_cast<Board*>(mBoard); }
    GameLogic* Logic() { return TheBoard() != nullptr ? TheBoard()->GetLogic() : nullptr; }
    MainMenu* Menu() { return static_cast<MainMenu*>(mMainMenu); }

    void ClickWidget(Widget* w)
    {
        GameTest::ClickWidgetCentre(Window(), mWidgetManager, w);
        mLastInput = mUpdates;
    }
    void Next(int step)
    {
        mStep = step;
        mStepStart = mUpdates;
        mLastInput = mUpdates;
    }
    void Finish()
    {
        mDone = true;
        PushQuit();
    }

    int mStep = 0;
    int mStepStart = 0;
    int mLastInput = -1000;
};

// Plays one shot of each game and saves it; notes what the tutorial's save
// answered.
class SaveApp : public ScriptApp
{
public:
    std::string mNotes; // the test's file for the tutorial's answer

private:
    enum
    {
        kMenu,
        kShoot,
        kShotRuns,
        kBack
    };

    void Run() override
    {
        switch (mStep)
        {
        case kMenu:
            if (Menu() == nullptr || GetDialogCount() != 0)
                return;
            StartKind();
            Next(kShoot);
            break;
        case kShoot:
            if (kKinds[mKind].mMode < 0)
            {
                if (dynamic_cast<TutorialLogic*>(Logic()) == nullptr)
                    return;
                const bool saved = TheBoard()->SaveGame(kKinds[mKind].mName, false);
                std::ofstream(mNotes) << (saved ? "saved" : "refused") << '\n';
                KillAllDialogs();
                Finish();
                return;
            }
            if (AnswerDialogs() || !ReadyToShoot())
                return;
            GameTest::ClickAt(Window(), 512, 150);
            mLastInput = mUpdates;
            PushKey(true, SDLK_TAB, 0);
            Next(kShotRuns);
            break;
        case kShotRuns:
        {
            AnswerDialogs();
            GameLogic* logic = Logic();
            if (std::getenv("FRESH_RUN_TRACE") != nullptr && (mUpdates - mStepStart) % 300 < kPause)
                std::fprintf(stderr, "kind %d: state %d, replays %d, dialogs %d (top %d), transition %d\n", mKind,
                             logic->GetLevel() != nullptr ? logic->GetLevel()->GetPlayState() : -9,
                             logic->GetReplayMgr()->GetReplayCount(), GetDialogCount(),
                             mDialogList.empty() ? -1 : mDialogList.back()->mId, logic->GetTransition() != nullptr);
            if (logic->GetReplayMgr()->GetReplayCount() < 1)
            {
                if (ReadyToShoot())
                    GameTest::ClickAt(Window(), 512, 150);
                // A ball that keeps to the field is helped on by turning the
                // paddle round.
                else if ((mUpdates - mStepStart) % 100 < kPause && mUpdates - mStepStart > 300)
                {
                    const float a = 0.9f * static_cast<float>(mUpdates / 100);
                    GameTest::MovePointerTo(Window(), 512 + static_cast<int>(300.0f * std::cos(a)),
                                            384 + static_cast<int>(300.0f * std::sin(a)));
                }
                return;
            }
            PushKey(false, SDLK_TAB, 0);
            if (!TheBoard()->SaveGame(kKinds[mKind].mName, false))
                std::fprintf(stderr, "fresh run: %s was not saved\n", kKinds[mKind].mName);
            KillAllDialogs();
            QuitToMainMenu();
            ++mKind;
            Next(kBack);
            break;
        }
        case kBack:
            if (mBoard != nullptr || Menu() == nullptr)
                return;
            Next(kMenu);
            break;
        }
    }

    void StartKind()
    {
        MissionInfo* mission = mLevelParser->GetMission(0);
        switch (kKinds[mKind].mMode)
        {
        case GameLogic::kModeMission: StartMission(0); break;
        case GameLogic::kModeRelax: StartRelaxDirect(mission->GetLevel(0)->GetFilePath()); break;
        case GameLogic::kModeDuel:
            PrepareDuelProfiles();
            StartDuel(mission->GetLevel(1));
            break;
        default: StartTutorial(0, true); break;
        }
    }

    // Hints, the power-up choice and the duel's turn dialog are answered
    // with their first button; true when one was.
    bool AnswerDialogs()
    {
        for (int id : {42, 33, PowerupDialog::kDialogId, DuelLogic::kNextShotDialog})
            if (Dialog* dialog = GetDialog(id))
            {
                if (auto* choice = dynamic_cast<PowerupDialog*>(dialog))
                    choice->ButtonDepress(choice->mOkButton != nullptr ? choice->mOkButton->mId : 1000);
                else
                    dialog->ButtonDepress(1000);
                mLastInput = mUpdates;
                return true;
            }
        return false;
    }

    bool ReadyToShoot()
    {
        GameLogic* logic = Logic();
        LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
        return level != nullptr && GetDialogCount() == 0 && logic->GetTransition() == nullptr &&
               level->GetPlayState() == LevelInstance::kWaitingForShot && level->GetPaddle() != nullptr &&
               level->GetPaddle()->HasBallsReady();
    }
};

// What one game loaded from the browser showed.
struct Loaded
{
    bool mPlayedBack = false;
    std::string mModeClass;
    int mMode = -1;
    int mUpdatesPlayed = 0; // the level's updates while the test watched
    bool mLoadError = false;
};

// From the main menu, loads each saved game through the browser by clicks
// and watches it play.
class LoadApp : public ScriptApp
{
public:
    Loaded mLoaded[kKindCount];

private:
    enum
    {
        kMenu,
        kBrowser,
        kTyped,
        kPlaying,
        kWatch,
        kBack
    };

    ReplayFileDialog* Browser() { return dynamic_cast<ReplayFileDialog*>(GetDialog(ReplayFileDialog::kDialogId)); }

    void Run() override
    {
        // The first replay's help and the hints are not what this run is about.
        for (int id : {13, 42})
            if (Dialog* dialog = GetDialog(id))
                dialog->ButtonDepress(1000);
        Loaded& loaded = mLoaded[mKind];
        switch (mStep)
        {
        case kMenu:
            if (mKind == kKindCount - 1)
            {
                Finish();
                return;
            }
            if (Menu() == nullptr || Menu()->GetSlideCounter() != 0 || GetDialogCount() != 0)
                return;
            ClickWidget(Menu()->GetButton(5)); // the replays
            Next(kBrowser);
            break;
        case kBrowser:
            if (Browser() == nullptr)
                return;
            PushText(kKinds[mKind].mName);
            mLastInput = mUpdates;
            Next(kTyped);
            break;
        case kTyped:
            ClickWidget(Browser()->GetButton(ReplayFileDialog::kLoadButton));
            Next(kPlaying);
            break;
        case kPlaying:
        {
            if (GetDialog(15) != nullptr)
            {
                loaded.mLoadError = true;
                Leave();
                return;
            }
            GameLogic* logic = Logic();
            if (logic == nullptr || !logic->IsReplayPlayback() || logic->GetLevel() == nullptr)
                return;
            loaded.mPlayedBack = true;
            loaded.mModeClass = typeid(*logic).name();
            loaded.mMode = logic->GetMode();
            mWatchStart = logic->GetLevel()->GetUpdateCount();
            Next(kWatch);
            break;
        }
        case kWatch:
        {
            GameLogic* logic = Logic();
            if (mUpdates - mStepStart < 100 && logic->IsReplayPlayback())
                return;
            loaded.mUpdatesPlayed = logic->GetLevel()->GetUpdateCount() - mWatchStart;
            Leave();
            break;
        }
        case kBack:
            if (mBoard != nullptr || Menu() == nullptr)
                return;
            ++mKind;
            Next(kMenu);
            break;
        }
    }

    void Leave()
    {
        if (auto* panel = dynamic_cast<ReplayDialog*>(GetDialog(ReplayDialog::kDialogId)))
            ClickWidget(panel->GetButton(ReplayDialog::kCloseButton));
        else
        {
            KillAllDialogs();
            QuitToMainMenu();
        }
        Next(kBack);
    }

    int mWatchStart = 0;
};

class SavedGamesFreshRun : public GameTest::GameWindowTest
{
};

}

TEST_F(SavedGamesFreshRun, EachSavedGameLoadsFromTheMenusBrowserAndPlaysOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The saving child runs this body from its start with a data folder of
    // its own: it takes the parent's.
    const char* kShared = "GLIMMER_FRESH_RUN_HOME";
    const char* shared = std::getenv(kShared);
    const std::string home = shared != nullptr ? shared : mHome->Path();
    setenv(kShared, home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string notes = home + "/tutorial.txt";
    EXPECT_EXIT(
        {
            SaveApp app;
            app.mNotes = notes;
            app.Init();
            app.mSpeed = 4.0;
            app.Start();
            app.Shutdown();
            std::exit(app.mKind == kKindCount - 1 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    unsetenv(kShared);
    if (shared != nullptr)
        return;

    const fs::path replays = fs::path(home) / "Morvi Games" / "Glimmerfall" / "replays";
    for (const SavedKind& kind : kKinds)
        EXPECT_EQ(fs::exists(replays / (std::string(kind.mName) + ".replay")), kind.mMode >= 0) << kind.mName;
    std::string tutorialSave;
    std::ifstream(notes) >> tutorialSave;
    EXPECT_EQ(tutorialSave, "refused") << "a tutorial keeps no replay to save";

    // This process has started no game: the modes the files name must be
    // known from the start-up alone.
    for (int mode : {GameLogic::kModeMission, GameLogic::kModeChallenge, GameLogic::kModeMissionRun})
        RegisterGameLogicType(mode, nullptr);
    LoadApp app;
    app.Init();
    app.Start();
    app.Shutdown();
    EXPECT_TRUE(app.mDone);
    const char* classes[] = {typeid(MissionLogic).name(), typeid(RelaxLogic).name(), typeid(DuelLogic).name()};
    for (int i = 0; i < kKindCount - 1; ++i)
    {
        SCOPED_TRACE(kKinds[i].mName);
        const Loaded& loaded = app.mLoaded[i];
        EXPECT_FALSE(loaded.mLoadError) << "\"This game could not be loaded\"";
        EXPECT_TRUE(loaded.mPlayedBack);
        EXPECT_EQ(loaded.mModeClass, classes[i]);
        EXPECT_EQ(loaded.mMode, kKinds[i].mMode);
        EXPECT_GT(loaded.mUpdatesPlayed, 20) << "the game plays on";
    }
}
