// The data set's mission played to its end in a real window (Xvfb), by real
// SDL mouse events only: the game starts as main starts it, a click on the
// title screen plays the player's current mission, and a scripted player
// aims at the orbs left and clicks, closing every hint and notice with its
// button. The rounds must slide in stacked under the two titles, every
// later round must come in through the vertical transition, the rounds
// must share one count of balls, and the profile file the quit writes must
// hold the result that earns the mission's medal. The whole start-up and
// loading run first (several seconds under the sanitizers).
#include "MyApp.h"

#include "ParticleSystem.h"
#include "PhysObj.h"
#include "Vec2.h"
#include "effects/BeginMissionTransition.h"
#include "effects/ParticleMgr.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "objects/WaterBall.h"
#include "platform/PlatformSDL.h"
#include "play/Board.h"
#include "play/InterfaceMgr.h"
#include "play/LevelTransition.h"
#include "play/MissionLogic.h"
#include "progress/BulwarkProfile.h"
#include "progress/MyProfileMgr.h"
#include "play/TutorialLogic.h"
#include "shell/MainMenu.h"
#include "streams/DataSync.h"
#include "support/GameResourceManifest.h"
#include "tests/support/SDLTestEvents.h"
#include "support/GameWindowTest.h"
#include "tests/support/SDLWindowTest.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;
namespace fs = std::filesystem;

namespace
{

// A run that does not get through the mission quits after this many
// updates, so that a lost event fails the test instead of hanging it.
constexpr int kGiveUpUpdates = 90000;
// The control scheme that aims at the mouse point.
constexpr int kPointScheme = 6;
// Updates between two inputs of the scripted player.
constexpr int kInputPause = 12;
// Updates the player waits for the paddle to turn before it launches.
constexpr int kTurnWait = 150;
// The ball allowance the scripted player's mission starts from.
constexpr int kScriptBalls = 160;
// Updates of a shot before the player turns the paddle to free its ball.
constexpr int kNudgeAfter = 700;

// The game as main runs it, with a player that plays the mission.
class MissionPlayApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        ++mUpdates;
        if (mUpdates == kGiveUpUpdates)
            PushQuit();
        if (mQuitPushed)
            return;
        if (mMainMenu != nullptr && !mMenuClicked)
            ClickMenu();
        else if (mBoard != nullptr)
            Play();
    }

    int mUpdates = 0;
    bool mMenuClicked = false;
    bool mQuitPushed = false;
    bool mSawStartSlide = false;
    int mMostTitles = 0;
    int mSlideHold = -1;
    std::vector<int> mVerticalRounds;  // rounds entered through a vertical transition
    std::vector<int> mRoundStartShots; // shots used when each round began
    std::vector<int> mRoundEndShots;   // shots used when each round was won
    int mShotsUsed = -1;
    int mMedal = -1;
    int mGold = -1;
    int mSilver = -1;
    std::string mMissionId;
    bool mMissionOver = false;
    int mClicksOnDialogs = 0;
    int mRestarts = 0;
    int mLastRound = 0;
    int mLaunches = 0;
    bool mMeterFollowed = true;
    // Ends the process with SIGKILL in the first update that finds the
    // mission's result in the player's profile, as a crash or a power cut
    // would end it: no quit, no shutdown, no save of its own.
    bool mKillAtLevelEnd = false;
    std::string mKillNotes; // the test's file of the shots and medal shown

private:
    SDL_Window* Window() { return static_cast<PlatformSDL*>(mPlatform)->GetWindow(); }

    void Click(int x, int y)
    {
        GameTest::ClickAt(Window(), x, y);
        mLastInput = mUpdates;
    }

    void MovePointer(int x, int y)
    {
        GameTest::MovePointerTo(Window(), x, y);
        mLastInput = mUpdates;
    }

    void ClickMenu()
    {
        // The scripted player aims worse than a person: its mission (still
        // the data set's first, its medal targets as they are) gets balls
        // enough to finish. This comes before the player exists, because
        // the menu's statistics of a new player apply the missions' ball
        // balance, which keeps the allowance it first sees.
        if (mMenuUpdates == 0)
            if (MissionInfo* first = mLevelParser->GetMission(0))
                first->SetTarget(MissionInfo::kBallsTarget, kScriptBalls);
        // A new player, made while the menu slides in so that it never asks
        // for a name (the name dialog is not part of this run), who
        // prefers aiming at the mouse point, has seen the opening story and
        // the first tutorial and stands at the first mission (current level
        // 0, not unset as a taken rank-up leaves it, which opens the map),
        // so Adventure plays the first mission.
        if (GetCurrentProfile() == nullptr)
            mProfileMgr->SetCurrentProfile(mProfileMgr->AddProfile(LarkString("Ann"), false));
        if (BulwarkProfile* player = GetCurrentProfile())
        {
            player->SetControlScheme(kPointScheme);
            player->SetRankUpPending(false);
            player->SetFlag(0, true);
            player->SetCurrentLevel(0);
        }
        // The menu's buttons take presses once they have slid in.
        if (mTransition != nullptr || ++mMenuUpdates < 40)
            return;
        // The Adventure button.
        Widget* adventure = static_cast<MainMenu*>(mMainMenu)->GetButton(0);
        Click(adventure->mX + adventure->mWidth / 2, adventure->mY + adventure->mHeight / 2);
        mMenuClicked = true;
    }

    MissionLogic* Logic()
    {
        Board* board = static_cast<Board*>(mBoard);
        return dynamic_cast<MissionLogic*>(board->GetLogic());
    }

    void Watch(MissionLogic* logic)
    {
        Board* board = static_cast<Board*>(mBoard);
        GameTransition* transition = logic->GetTransition();
        if (auto* start = dynamic_cast<BeginMissionTransition*>(transition))
        {
            mSawStartSlide = true;
            if (mSlideHold < 0)
                mSlideHold = start->GetHold();
        }
        else if (auto* round = dynamic_cast<LevelTransition*>(transition))
        {
            const int r = logic->GetCurrentRound();
            if (round->IsVertical() && round->GetDistance() == 1.0f && logic->GetCurrentRound() > 0 &&
                (mVerticalRounds.empty() || mVerticalRounds.back() != r))
                mVerticalRounds.push_back(r);
        }
        if (ParticleSystem* particles = board->GetParticles())
            mMostTitles = std::max(mMostTitles, particles->CountById(kParticleIdIntroText));
        const int round = logic->GetCurrentRound();
        if (round < mLastRound)
        {
            // Out of balls: the mission starts again; what counts is the
            // attempt that wins.
            ++mRestarts;
            mVerticalRounds.clear();
            mRoundStartShots.clear();
            mRoundEndShots.clear();
        }
        mLastRound = round;
        while (static_cast<int>(mRoundStartShots.size()) <= round)
        {
            if (!mRoundStartShots.empty())
                mRoundEndShots.push_back(logic->GetRoundStartShots());
            mRoundStartShots.push_back(logic->GetRoundStartShots());
        }
        if (InterfaceMgr* display = logic->GetInterface())
            if (display->GetShotsShown() > logic->GetShotsUsed() + 1)
                mMeterFollowed = false;
        if (logic->IsMissionOver() && !mMissionOver)
        {
            mMissionOver = true;
            mShotsUsed = logic->GetShotsUsed();
            mMedal = logic->GetMedalRank();
            const MissionInfo* mission = logic->GetMission();
            mGold = mission->GetTarget(MissionInfo::kGoldTarget);
            mSilver = mission->GetTarget(MissionInfo::kSilverTarget);
            mMissionId = mission->GetId();
            mQuitPushed = true;
            PushQuit();
        }
    }

    // Closes the top hint or notice with its first button.
    bool CloseDialog()
    {
        for (int id : {MissionLogic::kHintDialog, MissionLogic::kOutOfBallsDialog})
        {
            Dialog* dialog = GetDialog(id);
            if (dialog == nullptr || dialog->mYesButton == nullptr)
                continue;
            if (mUpdates - mLastInput < kInputPause * 4)
                return true;
            // Dialog buttons stand in screen coordinates.
            Widget* button = dialog->mYesButton;
            Click(button->mX + button->mWidth / 2, button->mY + button->mHeight / 2);
            ++mClicksOnDialogs;
            return true;
        }
        return false;
    }

    void Play()
    {
        MissionLogic* logic = Logic();
        if (logic == nullptr)
            return;
        if (mKillAtLevelEnd && logic->GetMission() != nullptr && GetCurrentProfile() != nullptr &&
            GetCurrentProfile()->FindMissionRecord(logic->GetMission()->GetId(), false) != nullptr)
        {
            // What the game showed, for the run after the crash to compare.
            std::ofstream(mKillNotes) << logic->GetShotsUsed() << ' ' << logic->GetMedalRank() << '\n';
            std::fprintf(stderr, "killed after the mission's last level ended, update %d\n", mUpdates);
            std::raise(SIGKILL);
        }
        Watch(logic);
        if (std::getenv("MISSION_PLAY_TRACE") != nullptr && mUpdates % 2000 == 0)
            std::fprintf(stderr, "u%d round %d used %d/%d orbs %d ended %d over %d countdown %d celebration %d dialogs %d\n",
                         mUpdates, logic->GetCurrentRound(), logic->GetShotsUsed(), logic->GetShotLimit(),
                         logic->GetLevel() ? GameTest::CountOrbs(logic->GetLevel()) : -1, logic->IsFinished(),
                         logic->IsMissionOver(), logic->GetEndCountdown(), logic->GetCelebrationFrame(),
                         static_cast<int>(mDialogList.size()));
        if (mQuitPushed || CloseDialog() || logic->GetTransition() != nullptr)
            return;
        LevelInstance* level = logic->GetLevel();
        Paddle* paddle = level != nullptr ? level->GetPaddle() : nullptr;
        if (paddle != nullptr && level->GetPlayState() == LevelInstance::kShotInPlay)
        {
            // A ball that keeps to the field a long time is helped on by
            // turning the paddle round.
            if (mUpdates - mLastInput > kNudgeAfter)
            {
                const float a = 0.9f * static_cast<float>(++mNudges);
                MovePointer(512 + static_cast<int>(300.0f * std::cos(a)),
                            384 + static_cast<int>(300.0f * std::sin(a)));
            }
            mAiming = false;
            return;
        }
        if (paddle == nullptr || level->GetPlayState() != LevelInstance::kWaitingForShot ||
            !paddle->HasBallsReady())
        {
            mAiming = false;
            return;
        }
        if (mUpdates - mLastInput < kInputPause)
            return;
        if (!mAiming)
        {
            if (!mAim.Pick(level, mAimX, mAimY))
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
        Click(mAimX, mAimY);
        ++mLaunches;
        mAiming = false;
    }

    int mMenuUpdates = 0;
    GameTest::OrbAim mAim;
    int mNudges = 0;
    int mLastInput = -1000;
    bool mAiming = false;
    int mAimStart = 0;
    int mAimX = 0;
    int mAimY = 0;
};

// The game started again after a crash: once the title screen has slid in
// it notes the current player as read from the disk and clicks Adventure;
// it quits when the map shows, or when a story or the tutorial starts
// instead.
class RestartApp : public MyApp
{
public:
    void UpdateFrames() override
    {
        MyApp::UpdateFrames();
        if (++mUpdates == kGiveUpUpdates / 10)
            PushQuit();
        if (mDone)
            return;
        mSawStory = mSawStory || mStoryScreen != nullptr;
        if (mBoard != nullptr)
            mSawTutorial = mSawTutorial ||
                           dynamic_cast<TutorialLogic*>(static_cast<Board*>(mBoard)->GetLogic()) != nullptr;
        mSawMap = mSawMap || mMapScreen != nullptr;
        if (mSawStory || mSawTutorial || mSawMap)
        {
            mDone = true;
            PushQuit();
            return;
        }
        auto* menu = static_cast<MainMenu*>(mMainMenu);
        if (mClicked || menu == nullptr || mTransition != nullptr || menu->GetSlideCounter() != 0 ||
            ++mMenuUpdates < 40)
            return;
        if (BulwarkProfile* player = GetCurrentProfile())
            mPlayer = player;
        Widget* adventure = menu->GetButton(0);
        GameTest::ClickAt(static_cast<PlatformSDL*>(mPlatform)->GetWindow(), adventure->mX + adventure->mWidth / 2,
                          adventure->mY + adventure->mHeight / 2);
        mClicked = true;
    }

    int mUpdates = 0;
    int mMenuUpdates = 0;
    bool mClicked = false;
    bool mDone = false;
    bool mSawStory = false;
    bool mSawTutorial = false;
    bool mSawMap = false;
    RefPtr<BulwarkProfile> mPlayer; // the current player when Adventure was clicked
};

class MissionPlay : public GameTest::GameWindowTest
{
protected:
    // The game profile of the one player file the run wrote.
    bool ReadPlayerFile(BulwarkProfile& profile)
    {
        const fs::path folder = fs::path(mHome->Path()) / "Morvi Games" / "Glimmerfall" / "users";
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("user", 0) != 0 || name == "users.dat" || entry.path().extension() != ".dat")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            // int32 data version, then the data (a trailer may follow).
            if (bytes.size() < 4)
                return false;
            Buffer buffer;
            buffer.SetDataBytes(bytes.data() + 4, bytes.size() - 4);
            DataSync sync;
            sync.SetReaderBuffer(buffer);
            sync.SetVersion(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24);
            profile.SyncData(sync);
            return true;
        }
        return false;
    }

};

}

TEST_F(MissionPlay, TheDataSetMissionPlayedByMouseEndsWithItsMedalInThePlayerFile)
{
    MissionPlayApp app;
    app.Init();
    // The loop runs several updates per drawn frame so that the mission's
    // shots pass quickly; each update is still the game's 10 ms step.
    app.mSpeed = 8.0;
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);

    ASSERT_TRUE(app.mMenuClicked) << "the title screen never came";
    ASSERT_TRUE(app.mMissionOver) << "not won after " << app.mUpdates << " updates and " << app.mLaunches
                                  << " launches";
    // The rounds slid in stacked under the two titles; a mission start
    // waits 20 updates before it slides.
    EXPECT_TRUE(app.mSawStartSlide);
    EXPECT_EQ(app.mSlideHold, BeginMissionTransition::kHold);
    EXPECT_EQ(app.mMostTitles, 2);
    // Rounds 1 and 2 came in through the vertical hand-over.
    EXPECT_EQ(app.mVerticalRounds, (std::vector<int>{1, 2}));
    // One count of balls over the rounds: each round begins where the one
    // before ended, and the meter never ran ahead of it.
    ASSERT_EQ(app.mRoundStartShots.size(), 3u);
    EXPECT_EQ(app.mRoundStartShots[0], 0);
    EXPECT_GT(app.mRoundStartShots[1], 0);
    EXPECT_GE(app.mRoundStartShots[2], app.mRoundStartShots[1]);
    EXPECT_GE(app.mShotsUsed, app.mRoundStartShots[2]);
    EXPECT_TRUE(app.mMeterFollowed);

    // The medal the game showed follows the targets.
    const int expected = app.mShotsUsed <= app.mGold ? 0 : app.mShotsUsed <= app.mSilver ? 1 : 2;
    EXPECT_EQ(app.mMedal, expected);

    // The player file written at the quit keeps the result.
    RefPtr<BulwarkProfile> stored(new BulwarkProfile());
    ASSERT_TRUE(ReadPlayerFile(*stored));
    ProfileRecord* record = stored->FindMissionRecord(app.mMissionId, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mBestShots, app.mShotsUsed);
    const int medal = record->mBestShots <= app.mGold ? 0 : record->mBestShots <= app.mSilver ? 1 : 2;
    EXPECT_EQ(medal, app.mMedal);
    EXPECT_EQ(stored->GetLevelsReached(), 1) << "the mission won moves the player on";
    std::printf(
        "mission %s won with %d shots (gold %d, silver %d): medal %d; %d launches, %d dialogs closed, "
        "%d restarts\n",
        app.mMissionId.c_str(), app.mShotsUsed, app.mGold, app.mSilver, app.mMedal, app.mLaunches,
        app.mClicksOnDialogs, app.mRestarts);
}

// A player's progress outlives a crash: the game plays the data set's
// mission to its end and is killed (SIGKILL) in the first update after the
// last level ended. Started again on the same data folder, the game finds
// the player with the mission's record and medal, the level records, the
// lesson and story seen, and Adventure goes to the map: neither the story
// nor the tutorial comes again. The mission runs in a child process
// (a death test), which takes most of the time (a minute or more under the
// sanitizers).
TEST_F(MissionPlay, ProgressStoredAtALevelsEndOutlivesAKill)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this body from its start in a fresh
    // process, with a data folder of its own: it takes the parent's.
    const char* kShared = "GLIMMER_KILL_TEST_HOME";
    const char* shared = std::getenv(kShared);
    const std::string home = shared != nullptr ? shared : mHome->Path();
    if (shared != nullptr)
        fs::remove_all(mHome->Path()); // the child is killed before its tear-down
    setenv(kShared, home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    EXPECT_EXIT(
        {
            MissionPlayApp app;
            app.mKillAtLevelEnd = true;
            app.mKillNotes = home + "/shown.txt";
            app.Init();
            app.mSpeed = 8.0;
            app.Start();
            std::fprintf(stderr, "the mission did not end in %d updates\n", app.mUpdates);
            std::exit(1);
        },
        testing::KilledBySignal(SIGKILL), "killed after the mission's last level ended");
    unsetenv(kShared);

    RestartApp app;
    app.Init();
    app.Start();
    app.Shutdown();
    EXPECT_EQ(app.GetExitStatus(), 0);
    ASSERT_TRUE(app.mClicked) << "the title screen never came";
    ASSERT_TRUE(app.mPlayer) << "no player after the crash";
    BulwarkProfile& player = *app.mPlayer;
    EXPECT_EQ(player.mName.ToStdString(), "Ann");
    const MissionInfo* mission = app.mLevelParser->GetMission(0);
    ASSERT_NE(mission, nullptr);
    const ProfileRecord* record = player.FindMissionRecord(mission->GetId(), false);
    ASSERT_NE(record, nullptr) << "the mission's record";
    int shownShots = -1;
    int shownMedal = -1;
    std::ifstream(home + "/shown.txt") >> shownShots >> shownMedal;
    EXPECT_EQ(record->mBestShots, shownShots);
    EXPECT_EQ(mission->GetMedalForShots(record->mBestShots), shownMedal) << "the medal shown is the one kept";
    EXPECT_EQ(player.GetLevelsReached(), 1);
    for (int i = 0; i < mission->GetLevelCount(); ++i)
        EXPECT_NE(player.FindLevelRecord(mission->GetLevel(i)->GetFilePath(), false), nullptr) << "level " << i;
    EXPECT_TRUE(player.TestFlag(0)) << "the first lesson";
    EXPECT_FALSE(app.mSawStory);
    EXPECT_FALSE(app.mSawTutorial);
    EXPECT_TRUE(app.mSawMap);
}
