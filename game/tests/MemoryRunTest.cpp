// The long play run that watches the game's memory, run by hand
// (scripts/memory-run.sh), never by ctest: the real game in a real window
// (Xvfb), driven by SDL mouse and key events, plays missions from the map
// and relax games, going back to the main menu between two games, for the
// minutes asked. Only the player's set-up is written directly, as the play
// tests write it: a player far enough on for the map and relax, every hint
// seen, and balls enough for a scripted aim. Every 30 s, and at each first sight of a screen, it
// writes the resident size (VmRSS) and glibc's heap figures (mallinfo2)
// into a CSV; at the end it prints the size after five minutes, at the end,
// and the growth, and fails when the growth passes 10%.
//
// Settings (environment): GLIMMER_MEMORY_MINUTES (default 30),
// GLIMMER_MEMORY_CSV (default memory-run.csv in the working folder),
// GLIMMER_MEMORY_3D (1 draws through OpenGL, the default; 0 draws with our
// own software renderer), GLIMMER_MEMORY_TRACE (set: a line at each change
// of the top dialog or of the play state).
#include "MyApp.h"

#include "PhysObj.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PowerupDialog.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/GameLogic.h"
#include "play/MissionLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "registry/Registry.h"
#include "shell/MainMenu.h"
#include "shell/MapScreen.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLTestEvents.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

using Clock = std::chrono::steady_clock;

// Updates the main menu stands before the player presses a button.
constexpr int kMenuWait = 40;
// Updates between two inputs of the scripted player.
constexpr int kPause = 12;
// Updates the player waits for the paddle to turn before it launches.
constexpr int kTurnWait = 150;
// Updates of a shot before the player turns the paddle to free its ball.
constexpr int kNudgeAfter = 700;
// A game still running after this many updates (100 per second of game
// time) is left for the menu, so that one stubborn level cannot fill the run.
constexpr int kGameLimit = 40000;
// The ball allowance of the missions the scripted player plays.
constexpr int kScriptBalls = 120;
// Attempts at a mission before the player goes back to the menu.
constexpr int kMissionAttempts = 2;
// Relax games end after this many levels.
constexpr int kRelaxLevels = 3;
// Updates the way back to the menu may take before the run calls it directly.
constexpr int kHomeLimit = 3000;
// The control scheme that aims at the mouse point.
constexpr int kPointScheme = 6;
// The missions played in turn: the first stages' missions, so that the run
// meets many levels, backgrounds and thumbnails.
constexpr int kMissionCycle = 12;
// Seconds between two samples.
constexpr int kSampleSeconds = 30;
// The sample the growth is measured from.
constexpr int kBaselineSeconds = 300;

double EnvNumber(const char* name, double fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0 ? std::atof(value) : fallback;
}

// The process's resident size in KiB, from /proc.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

struct Sample
{
    double mSeconds = 0.0;
    long mRss = 0;       // KiB resident
    long mHeapUsed = 0;  // KiB handed out by malloc (arena and mmap)
    long mHeapFree = 0;  // KiB free inside the arenas, held by glibc
    long mMmapped = 0;   // KiB in blocks malloc took with mmap
    int mGames = 0;
    std::string mEvent;
};

Sample TakeSample(double seconds, int games, const std::string& event)
{
    const struct mallinfo2 info = mallinfo2();
    Sample s;
    s.mSeconds = seconds;
    s.mRss = ResidentKiB();
    s.mHeapUsed = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
    s.mHeapFree = static_cast<long>(info.fordblks / 1024);
    s.mMmapped = static_cast<long>(info.hblkhd / 1024);
    s.mGames = games;
    s.mEvent = event;
    return s;
}

class MemoryRunApp : public MyApp
{
public:
    enum Phase
    {
        kMenu,
        kMap,
        kPlay,
        kHome,
    };

    MemoryRunApp(double minutes, const std::string& csv) : mMinutes(minutes), mCsv(csv)
    {
        mCsv << "seconds,rss_kib,heap_used_kib,heap_free_kib,mmap_kib,games,event\n";
        mStart = Clock::now();
    }

    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        Sampling();
        if (std::getenv("GLIMMER_MEMORY_TRACE") != nullptr)
        {
            const int top = mDialogList.empty() ? -1 : mDialogList.back()->mId;
            GameLogic* logic = Logic();
            const int state = logic != nullptr && logic->GetLevel() != nullptr ? logic->GetLevel()->GetPlayState() : -1;
            if (top != mTraceTop || state != mTraceState)
                std::printf("trace u%d phase %d top dialog %d state %d\n", mUpdates, mPhase, top, state);
            mTraceTop = top;
            mTraceState = state;
        }
        if (mFinished)
            return;
        if (Elapsed() > mMinutes * 60.0 + 180.0)
        {
            // The last game would not come home: the run ends where it stands.
            std::fprintf(stderr, "memory run: stopped in phase %d\n", mPhase);
            Finish();
            return;
        }
        // Made while the first menu slides in, so that none is asked for.
        if (mMainMenu != nullptr && GetCurrentProfile() == nullptr)
            Player();
        if (mUpdates - mLastInput < kPause || mTransition != nullptr)
            return;
        switch (mPhase)
        {
        case kMenu: OnMenu(); break;
        case kMap: OnMap(); break;
        case kPlay: OnBoard(); break;
        case kHome: GoHome(); break;
        }
    }

    std::vector<Sample> mSamples;
    int mGames = 0;
    int mMissionWins = 0;
    int mMissionLosses = 0;
    int mRelaxLevels = 0;
    int mGamesCut = 0;      // games left at the time limit
    int mDirectReturns = 0; // ways home that needed the direct call
    int mLaunches = 0;

private:
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - mStart).count(); }
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }
    // In window pixels: 1024 x 768 in 3D, 800 x 600 with the software renderer.
    void WindowSize(int& width, int& height) { SDL_GetWindowSize(Window(), &width, &height); }
    MainMenu* Menu() { return static_cast<MainMenu*>(mMainMenu); }
    MapScreen* Map() { return static_cast<MapScreen*>(mMapScreen); }
    Board* TheBoard() { return static_cast<Board*>(mBoard); }
    GameLogic* Logic() { return TheBoard() != nullptr ? TheBoard()->GetLogic() : nullptr; }

    void Record(const std::string& event)
    {
        Sample s = TakeSample(Elapsed(), mGames, event);
        mCsv << s.mSeconds << ',' << s.mRss << ',' << s.mHeapUsed << ',' << s.mHeapFree << ',' << s.mMmapped
             << ',' << s.mGames << ',' << s.mEvent << '\n';
        mCsv.flush();
        std::printf("%7.1f s  rss %6ld KiB  heap used %6ld  free %6ld  mmap %6ld  games %3d  %s\n", s.mSeconds,
                    s.mRss, s.mHeapUsed, s.mHeapFree, s.mMmapped, s.mGames, s.mEvent.c_str());
        std::fflush(stdout);
        mSamples.push_back(s);
    }

    void Sampling()
    {
        if (!mSawMenu && mMainMenu != nullptr)
        {
            mSawMenu = true;
            Record("first menu");
        }
        if (!mSawMap && mMapScreen != nullptr)
        {
            mSawMap = true;
            Record("first map");
        }
        if (!mSawBoard && mBoard != nullptr)
        {
            mSawBoard = true;
            Record("first game");
        }
        if (Elapsed() >= mNextSample)
        {
            Record("");
            mNextSample += kSampleSeconds;
        }
    }

    void Finish()
    {
        Record("end");
        mFinished = true;
        PushQuit();
    }

    // One line per game's start and end, beside the samples; where the
    // run gives something up, what stood on the screen.
    void Note(const std::string& what, bool state = false)
    {
        std::printf("%7.1f s  game %d: %s\n", Elapsed(), mGames, what.c_str());
        if (state)
        {
            GameLogic* logic = Logic();
            LevelInstance* level = logic != nullptr ? logic->GetLevel() : nullptr;
            std::printf("           menu %d map %d story %d board %d dialogs", mMainMenu != nullptr,
                        mMapScreen != nullptr, mStoryScreen != nullptr, mBoard != nullptr);
            for (const Dialog* dialog : mDialogList)
                std::printf(" %d", dialog->mId);
            if (level != nullptr)
                std::printf("; play state %d, orbs %d, balls ready %d, transition %d", level->GetPlayState(),
                            GameTest::CountOrbs(level), level->GetPaddle() != nullptr && level->GetPaddle()->HasBallsReady(),
                            logic->GetTransition() != nullptr);
            if (logic != nullptr)
            {
                std::printf("; shots %d of %d, finished %d, paused %d, buttons", logic->GetShotsTaken(),
                            logic->GetShotLimit(), logic->IsFinished(), TheBoard()->IsPaused());
                for (int id : {Board::kNextLevelButton, Board::kRestartButton})
                {
                    ButtonWidget* button = TheBoard()->GetGameButton(id);
                    std::printf(" %d:%d", id, button != nullptr ? (button->mVisible ? 1 : 0) : -1);
                }
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

    void Next(Phase phase)
    {
        mPhase = phase;
        mPhaseStart = mUpdates;
        mMenuSince = -1;
        mLastInput = mUpdates;
    }

    void ClickWidget(Widget* w)
    {
        GameTest::ClickWidgetCentre(Window(), mWidgetManager, w);
        mLastInput = mUpdates;
    }

    void MovePointer(int x, int y)
    {
        GameTest::MovePointerTo(Window(), x, y);
        mLastInput = mUpdates;
    }

    // Answers the top dialog as a player would: the power-up choice with
    // its OK, the options with Back (to the menu) when going home and with
    // OK otherwise, every other dialog with its first button. True when a
    // dialog stood.
    bool AnswerDialog()
    {
        if (mDialogList.empty())
            return false;
        Dialog* top = mDialogList.back();
        if (mUpdates - mLastInput < kPause * 3)
            return true;
        Widget* button = top->mYesButton;
        if (auto* choice = dynamic_cast<PowerupDialog*>(top))
            button = choice->mOkButton;
        else if (auto* options = dynamic_cast<OptionsDialog*>(top); options != nullptr && mPhase == kHome)
            button = options->GetControl(OptionsDialog::ID_BACK);
        // A dialog still coming in shows its button a moment later; one
        // that never does is left to the run's way home.
        if (button != nullptr && button->mVisible)
            ClickWidget(button);
        return true;
    }

    // The player of the run: made at the first menu, far enough on that
    // the map and relax are open, every hint seen, aiming at the mouse.
    BulwarkProfile* Player()
    {
        if (GetCurrentProfile() == nullptr)
            mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Memo"), false));
        BulwarkProfile* player = GetCurrentProfile();
        if (player == nullptr)
            return nullptr;
        player->SetAllHintFlags();
        player->SetFlag(0, true);
        player->SetRankUpPending(false);
        player->SetControlScheme(kPointScheme);
        if (player->GetLevelsReached() < kMissionCycle)
            player->SetLevelsReached(kMissionCycle);
        return player;
    }

    void OnMenu()
    {
        BulwarkProfile* player = Player();
        // The menu's buttons take presses a moment after they have slid in.
        if (Menu() == nullptr || Menu()->GetSlideCounter() != 0 || player == nullptr)
            return;
        if (mMenuSince < 0)
            mMenuSince = mUpdates;
        if (mUpdates - mMenuSince < kMenuWait)
            return;
        if (AnswerDialog())
            return;
        if (Elapsed() >= mMinutes * 60.0)
        {
            Finish();
            return;
        }
        mMission = mGames % 2 == 0;
        mGameStart = mUpdates;
        mLevelsDone = 0;
        mLevelSeen = nullptr;
        mAttempts = 0;
        mLossCounted = false;
        if (mMission)
        {
            const int count = std::min(kMissionCycle, mLevelParser->GetMissionCount());
            player->SetCurrentLevel((mGames / 2) % std::max(count, 1));
            ClickWidget(Menu()->GetButton(0));
            Note("adventure, mission " + std::to_string(player->GetCurrentLevel()));
            Next(kMap);
        }
        else
        {
            ClickWidget(Menu()->GetButton(1));
            Note("relax");
            Next(kPlay);
        }
    }

    void OnMap()
    {
        MapScreen* map = Map();
        if (mBoard != nullptr)
        {
            Next(kPlay);
            return;
        }
        if (mUpdates - mPhaseStart > kHomeLimit)
        {
            Note("the map did not start the mission", true);
            Next(kHome);
            return;
        }
        if (map == nullptr || map->GetSlideCounter() != 0 || map->GetStage() < 0)
            return;
        if (Dialog* hint = GetDialog(MapScreen::kHintDialogId))
        {
            // The reminder of a free power-up choice closes with a press on
            // Play, outside it.
            if (mUpdates - mLastInput < kPause * 3)
                return;
            if (map->GetHintText() == 730 || map->GetHintText() == 731)
                ClickWidget(map->GetPlayButton());
            else if (hint->mYesButton != nullptr)
                ClickWidget(hint->mYesButton);
            return;
        }
        if (AnswerDialog())
            return;
        ButtonWidget* play = map->GetPlayButton();
        if (play != nullptr && play->mVisible)
            ClickWidget(play);
        else if (map->GetCity() < 0)
            map->SelectLevel(-1);
    }

    void OnBoard()
    {
        GameLogic* logic = Logic();
        if (logic == nullptr)
        {
            if (mUpdates - mPhaseStart > kHomeLimit)
            {
                Note("no game started", true);
                Next(kHome);
            }
            return;
        }
        if (auto* mission = dynamic_cast<MissionLogic*>(logic); mission != nullptr && mMission)
        {
            // The scripted player aims worse than a person: its missions get
            // balls enough to reach their later rounds, often their end. Set
            // on each attempt, after the game's own balance of balls.
            if (MissionInfo* info = mission->GetMission();
                info != nullptr && info->GetTarget(MissionInfo::kBallsTarget) < kScriptBalls)
                info->SetTarget(MissionInfo::kBallsTarget, kScriptBalls);
            if (mission->IsMissionOver())
            {
                Note("mission won");
                ++mMissionWins;
                Next(kHome);
                return;
            }
            // Out of balls: a second attempt, as a player would take it,
            // then back to the menu.
            if (GetDialog(MissionLogic::kOutOfBallsDialog) != nullptr && !mLossCounted)
            {
                Note("mission lost", true);
                ++mMissionLosses;
                mLossCounted = true;
                if (++mAttempts >= kMissionAttempts)
                {
                    Next(kHome);
                    return;
                }
            }
            if (GetDialog(MissionLogic::kOutOfBallsDialog) == nullptr)
                mLossCounted = false;
        }
        LevelInstance* level = logic->GetLevel();
        if (!mMission && level != mLevelSeen)
        {
            if (mLevelSeen != nullptr)
                ++mLevelsDone, ++mRelaxLevels;
            mLevelSeen = level;
            if (mLevelsDone >= kRelaxLevels)
            {
                Note("relax levels done");
                Next(kHome);
                return;
            }
        }
        if (mUpdates - mGameStart > kGameLimit)
        {
            Note("time limit", true);
            ++mGamesCut;
            Next(kHome);
            return;
        }
        if (AnswerDialog() || logic->GetTransition() != nullptr)
            return;
        // A press on a paused board resumes it.
        if (TheBoard()->IsPausedByBoard())
        {
            int width = 0;
            int height = 0;
            WindowSize(width, height);
            GameTest::ClickAt(Window(), width / 2, height / 2);
            mLastInput = mUpdates;
            return;
        }
        // A relax level's end offers the next level (or, lost, a new try);
        // a mission goes on by itself until it is over.
        for (int id : {Board::kNextLevelButton, Board::kRestartButton})
            if (ButtonWidget* button = TheBoard()->GetGameButton(id); !mMission && button != nullptr && button->mVisible)
            {
                ClickWidget(button);
                return;
            }
        Shoot(level);
    }

    void Shoot(LevelInstance* level)
    {
        Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
        if (paddle != nullptr && level->GetPlayState() == LevelInstance::kShotInPlay)
        {
            if (mUpdates - mLastInput > kNudgeAfter)
            {
                const float a = 0.9f * static_cast<float>(++mNudges);
                int width = 0;
                int height = 0;
                WindowSize(width, height);
                const float reach = 300.0f * static_cast<float>(width) / 1024.0f;
                MovePointer(width / 2 + static_cast<int>(reach * std::cos(a)),
                            height / 2 + static_cast<int>(reach * std::sin(a)));
            }
            mAiming = false;
            return;
        }
        if (paddle == nullptr || level->GetPlayState() != LevelInstance::kWaitingForShot || !paddle->HasBallsReady())
        {
            mAiming = false;
            return;
        }
        if (!mAiming)
        {
            int width = 0;
            int height = 0;
            WindowSize(width, height);
            if (!mAim.Pick(level, mAimX, mAimY, width, height))
                return;
            MovePointer(mAimX, mAimY);
            mAiming = true;
            mAimStart = mUpdates;
            return;
        }
        const float target = paddle->AngleFromMouse(mAimX, mAimY, kPointScheme);
        const bool facing = std::fabs(paddle->GetRotation() - target) < 0.02f;
        if (!facing && mUpdates - mAimStart <= kTurnWait)
            return;
        GameTest::ClickAt(Window(), mAimX, mAimY);
        mLastInput = mUpdates;
        ++mLaunches;
        mAiming = false;
    }

    // Back to the main menu the way a player goes: Escape on the board
    // opens the options, whose Back leaves the game (a confirmation
    // answered with its first button); the map's Menu button.
    void GoHome()
    {
        if (mMainMenu != nullptr && mBoard == nullptr && mMapScreen == nullptr)
        {
            ++mGames;
            mAiming = false;
            Next(kMenu);
            return;
        }
        if (mUpdates - mPhaseStart > kHomeLimit)
        {
            Note("the way home failed: direct return", true);
            ++mDirectReturns;
            KillAllDialogs();
            QuitToMainMenu();
            mPhaseStart = mUpdates;
            return;
        }
        if (AnswerDialog())
            return;
        if (MapScreen* map = Map())
        {
            if (map->GetSlideCounter() != 0)
                return;
            for (Widget* child : map->mChildren)
                if (auto* button = dynamic_cast<ButtonWidget*>(child);
                    button != nullptr && button->mId == MapScreen::kMenuButtonId && button->mVisible)
                {
                    ClickWidget(button);
                    return;
                }
            return;
        }
        if (mBoard != nullptr)
        {
            // A won mission goes on to the map, as its player would.
            if (ButtonWidget* next = TheBoard()->GetGameButton(Board::kNextLevelButton);
                mMission && next != nullptr && next->mVisible)
            {
                ClickWidget(next);
                return;
            }
            PushKey(true, SDLK_ESCAPE, 0);
            PushKey(false, SDLK_ESCAPE, 0);
            mLastInput = mUpdates;
        }
    }

    double mMinutes;
    std::ofstream mCsv;
    Clock::time_point mStart;
    double mNextSample = 0.0;
    bool mSawMenu = false;
    bool mSawMap = false;
    bool mSawBoard = false;
    bool mFinished = false;
    int mMenuSince = -1;
    int mAttempts = 0;         // of the mission being played
    bool mLossCounted = false; // the out-of-balls notice standing was counted
    int mTraceTop = -2;
    int mTraceState = -2;
    int mUpdates = 0;
    int mLastInput = -1000;
    Phase mPhase = kMenu;
    int mPhaseStart = 0;
    bool mMission = false;
    int mGameStart = 0;
    int mLevelsDone = 0;
    LevelInstance* mLevelSeen = nullptr; // compared only
    int mNudges = 0;
    GameTest::OrbAim mAim;
    bool mAiming = false;
    int mAimStart = 0;
    int mAimX = 0;
    int mAimY = 0;
};

class MemoryRun : public GameTest::GameWindowTest
{
};

// The sample nearest after the given second.
const Sample* SampleAfter(const std::vector<Sample>& samples, double seconds)
{
    for (const Sample& s : samples)
        if (s.mSeconds >= seconds)
            return &s;
    return nullptr;
}

}

TEST_F(MemoryRun, LongPlayKeepsItsResidentSize)
{
    const double minutes = EnvNumber("GLIMMER_MEMORY_MINUTES", 30);
    const std::string csv = std::getenv("GLIMMER_MEMORY_CSV") != nullptr ? std::getenv("GLIMMER_MEMORY_CSV")
                                                                        : "memory-run.csv";
    if (EnvNumber("GLIMMER_MEMORY_3D", 1) == 0)
    {
        // The stored display choice: our own renderer instead of OpenGL.
        const std::string home = mHome->Path();
        fs::create_directories(home + "/Morvi Games/Glimmerfall");
        RegistryRelease();
        RegistryLoad(home + "/Morvi Games/Glimmerfall/registry.bin");
        const uint8_t value[4] = {0, 0, 0, 0};
        RegistryWriteValue("SOFTWARE\\Morvi\\Glimmerfall", "Is3D", 4, value, 4);
        RegistrySave();
        RegistryRelease();
    }
    MemoryRunApp app(minutes, csv);
    app.Init();
    // Several updates per drawn frame, as the play tests run, so that the
    // run meets many games; each update is still the game's 10 ms step.
    app.mSpeed = 8.0;
    app.Start();
    std::vector<Sample> samples = app.mSamples;
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);

    std::printf("games %d: missions won %d, lost %d, relax levels %d, cut at the limit %d, direct returns %d, "
                "launches %d\n",
                app.mGames, app.mMissionWins, app.mMissionLosses, app.mRelaxLevels, app.mGamesCut, app.mDirectReturns,
                app.mLaunches);
    ASSERT_FALSE(samples.empty());
    const Sample* base = SampleAfter(samples, std::min(static_cast<double>(kBaselineSeconds), minutes * 60.0 / 2));
    const Sample& end = samples.back();
    ASSERT_NE(base, nullptr);
    const double growth = 100.0 * static_cast<double>(end.mRss - base->mRss) / static_cast<double>(base->mRss);
    std::printf("resident at %.0f s: %ld KiB; at the end (%.0f s): %ld KiB; growth %.1f%%\n", base->mSeconds,
                base->mRss, end.mSeconds, end.mRss, growth);
    std::printf("heap in use at %.0f s: %ld KiB; at the end: %ld KiB\n", base->mSeconds, base->mHeapUsed,
                end.mHeapUsed);
    EXPECT_GT(app.mGames, 1) << "the run played too little to measure";
    EXPECT_LE(growth, 10.0);
}
