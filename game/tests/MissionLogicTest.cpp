// The mission mode on a real board and the data set's level files: shots
// against the ball allowance, winning and failing per mode, restarts, the
// player's attempts, the hints for new players, and the saved form.
#include "play/MissionLogic.h"
#include "FileTestFolder.h"
#include "GameBench.h"
#include "StringTableScope.h"
#include "common/ResourceIds.h"
#include "core/OakException.h"
#include "effects/LevelUpParticle.h"
#include "files/PathUtil.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "levels/LevelInfo.h"
#include "levels/LevelInstance.h"
#include "levels/LevelParser.h"
#include "levels/MissionInfo.h"
#include "objects/Paddle.h"
#include "play/Board.h"
#include "play/InterfaceMgr.h"
#include "play/MissionSetup.h"
#include "play/PlayerProfileLink.h"
#include "play/TutorialDialog.h"
#include "progress/BulwarkProfile.h"
#include "scenery/BackgroundMgr.h"
#include "streams/DataSync.h"
#include "tests/support/FixedFont.h"
#include "tests/support/SkinTestApp.h"
#include "tests/support/WorkingFolder.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Lark;

namespace
{

// Globals because gCurrentPlayerLink takes the plain function TestLink and the profile hook lambda
// captures nothing; MissionBench sets and clears both.
BulwarkProfile* gTestProfile = nullptr;
std::unique_ptr<PlayerProfileLink> gTestLink;

PlayerProfileLink* TestLink()
{
    return gTestLink.get();
}

// An active 1024x768 application on the skin test platform, the size the board is laid out at.
class MissionApp : public LarkAppBase
{
public:
    MissionApp() : LarkAppBase([](LarkAppBase* app) { return new SkinTestPlatform(app); })
    {
        mWidth = 1024;
        mHeight = 768;
        mActive = true;
    }
};

// A mission of the data set's level files (or of missing ones) with its
// targets set as given; the ball balance of mode 1 leaves balls 7 with
// gold 3 and silver 4.
RefPtr<MissionInfo> MakeMission(const std::vector<std::string>& files, int gold = 3, int silver = 4,
                                int balls = 7)
{
    RefPtr<MissionInfo> mission(new MissionInfo());
    mission->SetId("test_mission");
    for (const std::string& file : files)
    {
        RefPtr<LevelInfo> level(new LevelInfo());
        level->SetPath(file);
        mission->AddLevel(level.Get());
    }
    // Targets are set directly instead of computed, since these levels carry no par; a file
    // missing from the data set still gets its level entry.
    mission->SetTarget(MissionInfo::kGoldTarget, gold);
    mission->SetTarget(MissionInfo::kSilverTarget, silver);
    mission->SetTarget(MissionInfo::kBallsTarget, balls);
    return mission;
}

// A board with the control on an application with a test platform, in the
// data set's folder, with a player whose hints are all seen unless a test
// clears them.
struct MissionBench
{
    SoundIdScope mSoundIds;
    // Runs in the data set's folder, so round files resolve under it, for example as
    // "levels/twin_falls.bin".
    WorkingFolder mFolder{GLIMMER_DATA_SET_DIR};
    MissionApp mApp;
    // Made before the dialog skin: the board's own buttons need the game's
    // pictures, which a test does not load.
    Board* mBoard = new Board(nullptr);
    // The player the bench installs through the profile hook and the player link.
    RefPtr<BulwarkProfile> mProfile = new BulwarkProfile();
    // Kept so the destructor can detach the logic a test started.
    RefPtr<MissionLogic> mLogic;

    MissionBench()
    {
        WidgetManager* manager = mApp.mWidgetManager;
        manager->mAppHasFocus = true;
        // The board is sized to the application, added and focused before any dialog opens over
        // it.
        mBoard->Resize(0, 0, 1024, 768);
        manager->AddWidget(mBoard);
        manager->SetFocus(mBoard);
        InstallDefaultDialogSkin();
        // Every hint is marked seen so no hint dialog holds a shot back unless a test clears its
        // flag.
        mProfile->SetAllHintFlags();
        gTestProfile = mProfile.Get();
        gTestLink.reset(MakeBulwarkPlayerLink(mProfile.Get()));
        gCurrentPlayerLink = TestLink;
        // Hooks go back to their defaults before the profile hook is set, so nothing an earlier
        // test installed survives.
        MissionLogic::sHooks = MissionLogic::Hooks();
        MissionLogic::sHooks.mProfile = [] { return gTestProfile; };
        InstallHintDialogHooks();
    }
    // Tears down in order: dialogs, then the logic, then the board, then every global the
    // constructor or a test set.
    ~MissionBench()
    {
        // Dialogs are killed from the top; the loop stops if one refuses, rather than spinning.
        while (!mApp.mDialogList.empty())
            if (!mApp.KillDialogObject(mApp.mDialogList.back()))
                break;
        // Detached while the board still holds it, before the board is removed and deleted.
        if (mLogic)
            mLogic->Detach();
        mApp.mWidgetManager->RemoveWidget(mBoard);
        // The board drops its logic before it is deleted; the RefPtr is released after that.
        mBoard->SetLogic(nullptr);
        delete mBoard;
        mLogic = nullptr;
        MissionLogic::sHooks = MissionLogic::Hooks();
        GameLogic::sHooks = GameLogic::AppHooks();
        gCurrentPlayerLink = nullptr;
        gTestLink.reset();
        gTestProfile = nullptr;
        ClearGlobalDialogSkin();
    }

    // Starts the mission and skips its start animation.
    MissionLogic* Start(MissionInfo* mission, int mode, bool finish = true)
    {
        mLogic = new MissionLogic(mBoard, mode, mission);
        mBoard->StartGame(mLogic.Get());
        // The start animation is skipped only when asked and only if one is running; the
        // mission-16 test passes false to drive it with Update.
        if (finish && mLogic->GetTransition() != nullptr)
            mLogic->FinishTransitions();
        return mLogic.Get();
    }
    Dialog* Top(int id) { return mApp.GetDialog(id); }
    // Asserts dialog 42 is open and presses its first button through the logic, as a player
    // closing it would.
    void CloseHint()
    {
        ASSERT_NE(Top(42), nullptr);
        mLogic->DialogButtonDepress(42, Dialog::kFirstButtonId);
    }
};

// Three level files present in the data set, used where each round must load.
const std::vector<std::string> kThreeLevels = {"first_light.bin", "twin_falls.bin", "stone_garden.bin"};

}

TEST(MissionLogic, StartBuildsEveryRoundAndTheFirstShotTakesOneBall)
{
    // Every mode builds all rounds at the start and takes the first shot at once: 1 used and 1
    // taken against the allowance of 7 from MakeMission.
    for (int mode : {GameLogic::kModeMission, GameLogic::kModeChallenge, GameLogic::kModeMissionRun})
    {
        SCOPED_TRACE(mode);
        MissionBench bench;
        MissionLogic* logic = bench.Start(MakeMission(kThreeLevels).Get(), mode);
        ASSERT_EQ(logic->GetRoundCount(), 3);
        EXPECT_EQ(logic->GetLevel(), logic->GetRoundLevel(0));
        // Mode 6 reads only the first round's file at the start.
        for (int i = 1; i < 3; ++i)
        {
            ASSERT_NE(logic->GetRoundLevel(i), nullptr);
            // Run mode leaves rounds 1 and 2 as unread placeholders with empty paths; the other
            // modes read every file at the start.
            EXPECT_EQ(logic->GetRoundLevel(i)->GetFilePath().empty(), mode == GameLogic::kModeMissionRun)
                << i;
        }
        EXPECT_EQ(logic->GetShotsUsed(), 1);
        EXPECT_EQ(logic->GetShotsTakenCount(), 1);
        EXPECT_EQ(logic->GetShotLimit(), 7);
    }
}

// Completing round 0 in run mode replaces the unread round 1 instance with a newly read one for
// its file, while round 2 stays unread.
TEST(MissionLogic, RunModeReadsEachRoundWhenItIsEntered)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission(kThreeLevels).Get(), GameLogic::kModeMissionRun);
    LevelInstance* unread = logic->GetRoundLevel(1);
    logic->OnLevelComplete();
    EXPECT_EQ(logic->GetCurrentRound(), 1);
    LevelInstance* entered = logic->GetRoundLevel(1);
    ASSERT_NE(entered, nullptr);
    EXPECT_NE(entered, unread);
    EXPECT_EQ(entered->GetFilePath(), "levels/twin_falls.bin");
    EXPECT_TRUE(logic->GetRoundLevel(2)->GetFilePath().empty());
}

// The shot before each launch, by the balls used and an extra shot owed.
TEST(MissionLogic, PrepareNextShotAgainstTheAllowance)
{
    struct Case
    {
        int mode;
        int used;
        bool lastBallWin; // the round before was won with the last ball
        bool expected;
        int usedAfter;
        bool failed;
    };
    // The mode, the balls already used, whether the extra shot path is taken, the expected result,
    // the balls used after and whether the mission ends.
    const Case cases[] = {
        {GameLogic::kModeMission, 3, false, true, 4, false},
        {GameLogic::kModeMission, 6, false, true, 7, false}, // the last ball
        {GameLogic::kModeMission, 7, false, false, 7, true}, // out of balls
        {GameLogic::kModeMission, 7, true, true, 7, false},  // the extra shot
        {GameLogic::kModeChallenge, 7, false, false, 7, true},
        {GameLogic::kModeChallenge, 7, true, true, 7, false},
        {GameLogic::kModeMissionRun, 7, false, false, 7, true},
        {GameLogic::kModeMissionRun, 7, true, true, 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " used " << c.used << " extra " << c.lastBallWin);
        MissionBench bench;
        MissionLogic* logic = bench.Start(MakeMission(kThreeLevels).Get(), c.mode);
        // Shots used and shots taken are set together; they differ only after a refund or an extra
        // shot.
        logic->SetShots(c.used, c.used);
        // The extra shot is granted through OnLevelComplete and spent while the transitions
        // finish, so PrepareNextShot is not called on that path.
        if (c.lastBallWin)
        {
            logic->OnLevelComplete();
            ASSERT_TRUE(logic->IsExtraShotPending());
            logic->FinishTransitions();
        }
        else
        {
            EXPECT_EQ(logic->PrepareNextShot(), c.expected);
        }
        EXPECT_EQ(logic->GetShotsUsed(), c.usedAfter);
        EXPECT_EQ(logic->IsFinished(), c.failed);
        // Either way nothing stays owed after the shot is prepared or refused.
        EXPECT_FALSE(logic->IsExtraShotPending());
    }
}

TEST(MissionLogic, ARoundWonWithTheLastBallAllowsExactlyOneMoreShotAfterItsHint)
{
    MissionBench bench;
    // Hint 26 is cleared so its dialog opens and the extra shot has to wait for it.
    bench.mProfile->ClearFlag(26);
    MissionLogic* logic =
        bench.Start(MakeMission({"first_light.bin", "twin_falls.bin"}).Get(), GameLogic::kModeChallenge);
    logic->SetShots(7, 7);
    logic->OnLevelComplete();
    EXPECT_TRUE(logic->IsExtraShotPending());
    logic->FinishTransitions();
    // Hint 26 comes first and holds the shot back.
    TutorialDialog* hint = dynamic_cast<TutorialDialog*>(bench.Top(42));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->mTextId, 1053);
    EXPECT_EQ(logic->GetShotsUsed(), 7);
    // Marked seen before the close, so closing it goes straight on to the shot.
    bench.mProfile->SetFlag(26, true);
    bench.CloseHint();
    // The shot is granted: the count ends at the allowance (the meter shows
    // no ball taken beyond it), and no further shot follows.
    EXPECT_EQ(logic->GetShotsUsed(), 7);
    EXPECT_EQ(logic->GetShotsTakenCount(), 8);
    EXPECT_LE(logic->GetInterface()->GetShotsShown(), 7);
    EXPECT_FALSE(logic->IsExtraShotPending());
    EXPECT_FALSE(logic->PrepareNextShot());
    EXPECT_TRUE(logic->IsFinished());
}

// With one level there is no next round for an extra shot, so a win with the last ball ends the
// mission: the end countdown starts at kEndCountdown, the level's 1200 points become the mission
// score and the round stays 0.
TEST(MissionLogic, AOneLevelMissionNeverGrantsAnExtraShot)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission);
    logic->SetShots(7, 7);
    logic->GetLevel()->AddScore(1200);
    logic->OnLevelComplete();
    EXPECT_FALSE(logic->IsExtraShotPending());
    EXPECT_TRUE(logic->IsFinished());
    EXPECT_EQ(logic->GetEndCountdown(), MissionLogic::kEndCountdown);
    EXPECT_EQ(logic->GetMissionScore(), 1200);
    EXPECT_EQ(logic->GetCurrentRound(), 0);
}

// Gold 3 and silver 4: up to 3 shots gives rank 0, 4 gives rank 1, and 5 or more gives rank 2.
TEST(MissionLogic, MedalsFollowTheTargets)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission);
    const int cases[][2] = {{0, 0}, {3, 0}, {4, 1}, {5, 2}, {7, 2}};
    for (const auto& c : cases)
    {
        logic->SetShots(c[0], c[0]);
        EXPECT_EQ(logic->GetMedalRank(), c[1]) << c[0];
    }
}

// A refund lowers shots used by one but stops at 0, and it never lowers the shots taken.
TEST(MissionLogic, ARefundNeverGoesBelowZero)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission);
    const int cases[][2] = {{3, 2}, {1, 0}, {0, 0}};
    for (const auto& c : cases)
    {
        logic->SetShots(c[0], c[0]);
        logic->OnBallRefunded();
        EXPECT_EQ(logic->GetShotsUsed(), c[1]) << c[0];
        EXPECT_EQ(logic->GetShotsTakenCount(), c[0]) << "a refund leaves the shots taken";
    }
}

// The allowance is 7: quitting after 3 shots counts an attempt and after 2 it does not, and the
// Detach that follows the quit adds no second count.
TEST(MissionLogic, QuittingCountsAnAttemptFromHalfTheAllowanceOn)
{
    for (int shots : {2, 3})
    {
        MissionBench bench;
        RefPtr<MissionInfo> mission = MakeMission({"first_light.bin"});
        MissionLogic* logic = bench.Start(mission.Get(), GameLogic::kModeMission);
        ASSERT_EQ(logic->GetShotLimit(), 7);
        logic->SetShots(shots, shots);
        logic->OnQuitGame();
        logic->Detach();
        ProfileRecord* record = bench.mProfile->FindMissionRecord(mission->GetId(), false);
        EXPECT_EQ(record != nullptr ? record->mAttempts : 0, shots >= 3 ? 1 : 0)
            << shots << ": the quit and the detach count once";
    }
}

TEST(MissionLogic, RestartOfRoundThreeBringsBackItsStartScoreAndShots)
{
    MissionBench bench;
    // Four rounds at 20 balls, so the shots spent in the first three rounds never run the
    // allowance out.
    MissionLogic* logic = bench.Start(
        MakeMission({"first_light.bin", "twin_falls.bin", "stone_garden.bin", "first_light.bin"}, 3, 4, 20)
            .Get(),
        GameLogic::kModeChallenge);
    // Each of the first three rounds spends 2 more shots and scores 1000, so round 3 starts at a
    // mission score of 3000.
    for (int round = 0; round < 3; ++round)
    {
        logic->SetShots(logic->GetShotsUsed() + 2, logic->GetShotsTakenCount() + 2);
        logic->GetLevel()->AddScore(1000);
        logic->OnLevelComplete();
        logic->FinishTransitions();
    }
    ASSERT_EQ(logic->GetCurrentRound(), 3);
    const int startScore = logic->GetRoundStartScore();
    const int startShots = logic->GetRoundStartShots();
    EXPECT_EQ(startScore, 3000);
    LevelInstance* before = logic->GetRoundLevel(3);
    logic->SetShots(startShots + 4, startShots + 4);
    logic->GetLevel()->AddScore(777);
    // The restart brings back round 3's start score and start shots, takes the round's first shot
    // again and reads the round's level afresh.
    logic->Restart(false);
    EXPECT_EQ(logic->GetCurrentRound(), 3);
    EXPECT_EQ(logic->GetMissionScore(), startScore);
    EXPECT_EQ(logic->GetShotsUsed(), startShots + 1) << "the round's first shot has begun again";
    EXPECT_NE(logic->GetRoundLevel(3), before) << "the round's level is read again";
    EXPECT_EQ(logic->GetLevel(), logic->GetRoundLevel(3));
}

TEST(MissionLogic, OutOfBallsNoticeByModeAndAttempts)
{
    struct Case
    {
        int mode;
        int attemptsBefore;
        int reached;
        bool notice;
        int button;
        bool extra;
    };
    // The mode, earlier counted attempts, levels reached, whether the notice opens, its button
    // text and whether its extra text is shown.
    const Case cases[] = {
        {GameLogic::kModeMission, 1, 1, true, 100, true}, // the second attempt: even
        {GameLogic::kModeMission, 0, 1, true, 100, false},
        {GameLogic::kModeMission, 1, 0, true, 100, false}, // no level reached yet
        {GameLogic::kModeMissionRun, 1, 1, true, 4, false},
        {GameLogic::kModeChallenge, 1, 1, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.attemptsBefore << " " << c.reached);
        MissionBench bench;
        RefPtr<MissionInfo> mission = MakeMission({"first_light.bin"});
        bench.mProfile->SetLevelsReached(c.reached);
        // Earlier attempts are counted in the profile before the mission starts.
        for (int i = 0; i < c.attemptsBefore; ++i)
            bench.mProfile->CountMissionAttempt(mission.Get(), true);
        MissionLogic* logic = bench.Start(mission.Get(), c.mode);
        logic->SetShots(7, 7);
        EXPECT_FALSE(logic->PrepareNextShot());
        TutorialDialog* notice = dynamic_cast<TutorialDialog*>(bench.Top(MissionLogic::kOutOfBallsDialog));
        ASSERT_EQ(notice != nullptr, c.notice);
        if (notice == nullptr)
            continue;
        // The notice's texts depend on the case: the button text on the mode, the extra text on a
        // second attempt after at least one level reached; challenge mode opens no notice at all.
        EXPECT_EQ(notice->mTextId, 98);
        EXPECT_EQ(notice->mButtonTextId, c.button);
        EXPECT_EQ(notice->mExtraTextId, c.extra ? 99 : -1);
        if (c.mode != GameLogic::kModeMission)
            continue;
        // Its button starts the mission again, its first shot ready.
        bench.mBoard->DialogButtonDepress(MissionLogic::kOutOfBallsDialog, Dialog::kFirstButtonId);
        EXPECT_EQ(bench.Top(MissionLogic::kOutOfBallsDialog), nullptr);
        EXPECT_FALSE(logic->IsFinished());
        EXPECT_EQ(logic->GetCurrentRound(), 0);
        EXPECT_EQ(logic->GetShotsUsed(), 1);
    }
}

// A challenge run that runs out of balls ends in its end dialog, as lost;
// no out-of-balls notice comes first.
TEST(MissionLogic, ALostChallengeRunAsksForItsEndDialog)
{
    MissionBench bench;
    std::vector<bool> shown;
    // Records each call's completed flag; one call with false is expected.
    MissionLogic::sHooks.mShowChallengeEndDialog = [&shown](MissionLogic*, bool completed) {
        shown.push_back(completed);
    };
    MissionLogic* logic = bench.Start(MakeMission(kThreeLevels).Get(), GameLogic::kModeChallenge);
    logic->SetShots(7, 7);
    EXPECT_FALSE(logic->PrepareNextShot());
    EXPECT_EQ(shown, std::vector<bool>{false});
    EXPECT_EQ(bench.Top(MissionLogic::kOutOfBallsDialog), nullptr);
}

TEST(MissionLogic, AMissingRoundFileShowsTheLoadErrorWithTheFileAndItsError)
{
    MissionBench bench;
    bench.Start(MakeMission({"first_light.bin", "no_such_level.bin"}).Get(), GameLogic::kModeMission);
    Dialog* error = bench.Top(Board::kLoadErrorDialog);
    ASSERT_NE(error, nullptr);
    // A separate instance loads the same missing file, to get the error text the dialog must carry
    // after the path and two spaces.
    LevelInstance probe(nullptr);
    ASSERT_FALSE(probe.Load("levels/no_such_level.bin"));
    EXPECT_EQ(error->mLines.ToStdString(), "levels/no_such_level.bin  " + probe.GetErrorText().ToStdString());
    // The mission is replaced by a bare game after the error.
    EXPECT_EQ(bench.mBoard->GetLogic()->GetMode(), GameLogic::kModeBare) << "a bare game stands behind it";
}

TEST(MissionLogic, AChallengeRoundThatCannotBeMadeShowsTheLoadErrorInsteadOfEndingTheGame)
{
    MissionBench bench;
    // A list without a single level: no round can be drawn from it.
    LevelParser levels;
    // Clears the random pools so no level drawn in another test can serve a round; cleared again
    // at the end for the tests after.
    LevelParser::ClearRandomPools();
    MissionLogic::sHooks.mLevels = [&levels] { return &levels; };
    // A challenge with no mission draws its rounds from the hooked, empty list.
    MissionLogic* logic = bench.Start(nullptr, GameLogic::kModeChallenge);
    EXPECT_NO_THROW(logic->Restart(true));
    Dialog* error = bench.Top(Board::kLoadErrorDialog);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->mLines.ToStdString(), "no levels available");
    EXPECT_EQ(bench.mBoard->GetLogic()->GetMode(), GameLogic::kModeBare) << "a bare game stands behind it";
    LevelParser::ClearRandomPools();
}

// The last round's end goes into the player's progress by mode.
TEST(MissionLogic, TheLastRoundsResultGoesIntoTheProfileByMode)
{
    struct Case
    {
        int mode;
        int recordShots; // the mission record's best shots (rounds in mode 6)
        int reached;     // levels reached afterwards
    };
    // Mission mode records 3 best shots and raises levels reached to 1; run mode records 1 and
    // leaves levels reached at 0; challenge keeps no mission record.
    const Case cases[] = {
        {GameLogic::kModeMission, 3, 1},
        {GameLogic::kModeMissionRun, 1, 0},
        {GameLogic::kModeChallenge, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        MissionBench bench;
        RefPtr<MissionInfo> mission = MakeMission({"first_light.bin"});
        MissionLogic* logic = bench.Start(mission.Get(), c.mode);
        logic->SetShots(3, 3);
        logic->GetLevel()->AddScore(2500);
        logic->OnLevelEnd();
        EXPECT_TRUE(logic->IsFinished());
        ProfileRecord* record = bench.mProfile->FindMissionRecord(mission->GetId(), false);
        EXPECT_EQ(record != nullptr ? record->mBestShots : -1, c.recordShots);
        if (record != nullptr && c.recordShots >= 0)
        {
            EXPECT_EQ(record->mBestScore, 2500);
        }
        EXPECT_EQ(bench.mProfile->GetLevelsReached(), c.reached);
    }
}

// Points scored as the last balls fly out can still fill the bonus meter
// after the last orb went: the ball given back lowers the stored record
// too, so that it agrees with the award's count (which counts it).
TEST(MissionLogic, ABallGivenBackAfterTheLastRoundsEndLowersTheStoredShots)
{
    MissionBench bench;
    RefPtr<MissionInfo> mission = MakeMission({"first_light.bin"});
    MissionLogic* logic = bench.Start(mission.Get(), GameLogic::kModeMission);
    logic->SetShots(3, 3);
    LevelInstance* level = logic->GetLevel();
    // The first 100 points must not yet fill the bonus meter, so the test checks that the meter
    // needs more than 100.
    ASSERT_GT(level->GetBonusBallPoints(), 100);
    level->AddScore(100);
    logic->OnLevelEnd();
    ProfileRecord* record = bench.mProfile->FindMissionRecord(mission->GetId(), false);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->mBestShots, 3);
    const int perfect = record->mPerfectCount;
    // The rest of the bonus points arrive after the level's end: a ball comes back and shots used
    // go from 3 to 2, the stored best shots drop to 2 with them, and the perfect count is left
    // alone.
    level->AddScore(level->GetBonusBallPoints());
    EXPECT_EQ(logic->GetShotsUsed(), 2);
    EXPECT_EQ(record->mBestShots, 2);
    EXPECT_EQ(record->mPerfectCount, perfect);
}

// Developer keys act only with the developer switch, and keep their values
// in range.
TEST(MissionLogic, DeveloperKeysKeepTheirLimits)
{
    MissionBench bench;
    MissionLogic* logic =
        bench.Start(MakeMission({"first_light.bin"}, 3, 4, 1).Get(), GameLogic::kModeChallenge);
    // Without mDebugKeys the key is not handled and the allowance stays at 1.
    EXPECT_FALSE(logic->KeyChar('a')) << "no developer switch";
    EXPECT_EQ(logic->GetShotLimit(), 1);
    bench.mApp.mDebugKeys = true;
    // 'A' lowers the allowance but never below 1, and 'a' raises it by one.
    EXPECT_TRUE(logic->KeyChar('A'));
    EXPECT_EQ(logic->GetShotLimit(), 1) << "A at an allowance of 1 leaves 1";
    EXPECT_TRUE(logic->KeyChar('a'));
    EXPECT_EQ(logic->GetShotLimit(), 2);
    logic->SetShots(2, 2);
    // 'b' adds a used ball but never beyond the allowance, and 'B' takes one back from both shots
    // used and shots taken.
    EXPECT_TRUE(logic->KeyChar('b'));
    EXPECT_EQ(logic->GetShotsUsed(), 2) << "b at the allowance leaves it";
    EXPECT_TRUE(logic->KeyChar('B'));
    EXPECT_EQ(logic->GetShotsUsed(), 1);
    EXPECT_EQ(logic->GetShotsTakenCount(), 1);
    // The challenge number is routed through hooks so the test can see and set it; '}' leaves 20
    // unchanged, '{' lowers it to 19 and switches the background to challenge 19's file.
    int challenge = 20;
    MissionLogic::sHooks.mChallengeNumber = [&challenge] { return challenge; };
    MissionLogic::sHooks.mSetChallengeNumber = [&challenge](int n) { challenge = n; };
    logic->KeyChar('}');
    EXPECT_EQ(challenge, 20);
    logic->KeyChar('{');
    EXPECT_EQ(challenge, 19);
    EXPECT_EQ(logic->GetMission()->GetBackground(), "challenge/background_challenge19.xml");
    bench.mApp.mDebugKeys = false;
}

// ---- Hints

TEST(MissionHints, LevelStartHintByMissionIndex)
{
    struct Case
    {
        int profileLevel;
        int text; // -1: none
    };
    // Profile levels 0 to 5 show texts 1035 to 1040 in turn, level 10 shows 1027, and every other
    // level shown shows no start hint.
    const Case cases[] = {{0, 1035}, {1, 1036}, {2, 1037}, {3, 1038}, {4, 1039},  {5, 1040},
                          {6, -1},   {7, -1},   {8, -1},   {9, -1},   {10, 1027}, {11, -1},
                          {12, -1},  {13, -1},  {14, -1},  {15, -1}};
    // The targets' hint as the player reads it.
    StringTableScope table({{1036, {"Gold in %s1, silver in %s2, %s3 balls.", ""}}}, 1100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.profileLevel);
        MissionBench bench;
        bench.mProfile->ClearHintFlags();
        bench.mProfile->SetLevelsReached(c.profileLevel);
        bench.mProfile->SetCurrentLevel(c.profileLevel);
        // Built apart from Start so its profile level, taken from the profile's current level, is
        // checked before the game starts.
        MissionLogic* logic =
            new MissionLogic(bench.mBoard, GameLogic::kModeMission, MakeMission({"first_light.bin"}).Get());
        bench.mLogic = logic;
        ASSERT_EQ(logic->GetProfileLevel(), c.profileLevel);
        bench.mBoard->StartGame(logic);
        logic->FinishTransitions();
        TutorialDialog* hint = dynamic_cast<TutorialDialog*>(bench.Top(42));
        EXPECT_EQ(hint != nullptr ? hint->mTextId : -1, c.text);
        if (c.text == 1036)
        {
            // Filled before it was laid out: the numbers stand in the body.
            const MissionInfo* mission = logic->GetMission();
            EXPECT_EQ(hint->GetBody().ToStdString(), "Gold in " + std::to_string(mission->GetTarget(0)) +
                                                         ", silver in " + std::to_string(mission->GetTarget(1)) + ", " +
                                                         std::to_string(mission->GetTarget(2)) + " balls.");
            EXPECT_EQ(logic->GetShotsTakenCount(), 0) << "the shot waits for the hint";
            // Flag 14 is marked seen before the close, so closing this hint releases the shot that
            // waited for it.
            bench.mProfile->SetFlag(14, true);
            bench.CloseHint();
            EXPECT_EQ(logic->GetShotsTakenCount(), 1);
        }
    }
}

// The award's hooks for one test, with a font for the mission's record
// that the award writes.
struct AwardScope
{
    FixedFont mRecordFont;
    Font* mSavedFont = FONT_ACME_TINY_OUTLINE;
    AwardScope()
    {
        InstallLevelUpHooks();
        FONT_ACME_TINY_OUTLINE = &mRecordFont;
    }
    ~AwardScope()
    {
        RemoveLevelUpHooks();
        FONT_ACME_TINY_OUTLINE = mSavedFont;
    }
};

// The second mission's first win: its award shows two hints in turn, and
// each answer reaches the award, never the mission. Closing them starts no
// shot on the won level and opens no out-of-balls notice, also when the
// last ball won it; nor does any hint the mission is told of afterwards.
TEST(MissionHints, TheAwardsTwoHintsAnswerTheAwardNotTheMission)
{
    // A win with ball 3 of 7 and a win with the last ball must behave the same once the award's
    // hints close.
    for (int used : {3, 7})
    {
        SCOPED_TRACE(testing::Message() << "won with ball " << used << " of 7");
        MissionBench bench;
        AwardScope award;
        // Clearing the award's hint flag makes the award show its hints; after both close, the
        // flag is set again.
        bench.mProfile->ClearFlag(LevelUpParticle::kHintFlag);
        bench.mProfile->SetLevelsReached(1);
        bench.mProfile->SetCurrentLevel(1);
        MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission);
        ASSERT_EQ(logic->GetProfileLevel(), 1);
        logic->SetShots(used, used);
        logic->OnLevelEnd();
        logic->OnLevelComplete();
        const int taken = logic->GetShotsTakenCount();
        auto hint = [&bench] { return dynamic_cast<TutorialDialog*>(bench.Top(TutorialDialog::kDialogId)); };
        // The award runs on background updates, so the test updates up to 1000 times for its first
        // hint to appear.
        for (int i = 0; i < 1000 && hint() == nullptr; ++i)
            logic->GetBackground()->Update();
        ASSERT_NE(hint(), nullptr) << "the award's first hint";
        EXPECT_EQ(hint()->mTextId, 1029);
        hint()->ButtonDepress(Dialog::kFirstButtonId);
        ASSERT_NE(hint(), nullptr) << "the award's second hint";
        // The second hint's text is one of 1030 to 1034.
        EXPECT_GE(hint()->mTextId, 1030);
        EXPECT_LE(hint()->mTextId, 1034);
        hint()->ButtonDepress(Dialog::kFirstButtonId);
        EXPECT_EQ(hint(), nullptr);
        EXPECT_TRUE(bench.mProfile->TestFlag(LevelUpParticle::kHintFlag));
        // A late answer for the same dialog id, sent to the mission, must neither open the
        // out-of-balls notice nor start a shot.
        logic->DialogButtonDepress(TutorialDialog::kDialogId, Dialog::kFirstButtonId);
        EXPECT_EQ(bench.Top(MissionLogic::kOutOfBallsDialog), nullptr);
        EXPECT_EQ(logic->GetShotsTakenCount(), taken) << "a shot started on the won level";
    }
}

TEST(MissionHints, MissionSixteenStartsTheSpawnIntroThenOpensHintTwelve)
{
    MissionBench bench;
    bench.mProfile->ClearHintFlags();
    bench.mProfile->SetLevelsReached(16);
    bench.mProfile->SetCurrentLevel(16);
    // The start animation is not skipped, so its end is what asks for the first shot.
    MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission, false);
    // The start slides in; its end asks for the first shot.
    for (int i = 0; i < 2000 && logic->GetTransition() != nullptr; ++i)
        logic->Update();
    ASSERT_EQ(logic->GetTransition(), nullptr);
    // At mission 16 that request starts the spawn intro instead of opening a hint or taking the
    // shot.
    EXPECT_EQ(bench.Top(42), nullptr);
    EXPECT_TRUE(logic->IsSpawnIntroStarted());
    EXPECT_TRUE(logic->GetLevel()->IsSpawnSequenceRunning());
    EXPECT_EQ(logic->GetShotsTakenCount(), 0);
    // The intro ends; the level asks for its shot again.
    logic->GetLevel()->CancelSpawnSequence();
    logic->GetLevel()->StartShot();
    TutorialDialog* hint = dynamic_cast<TutorialDialog*>(bench.Top(42));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->mTextId, 1028);
}

// Control scheme 2 with flag 18 cleared; the hint opens with text 1041.
TEST(MissionHints, MostlySidewaysMouseMovesOpenTheControlHint)
{
    struct Case
    {
        int moves;
        int vertical;
        bool opens;
    };
    // The cases show 49 moves are too few, 37 vertical of 50 still opens while 38 does not, and 10
    // vertical of 80 opens.
    const Case cases[] = {{50, 37, true}, {50, 38, false}, {49, 0, false}, {80, 10, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertical << " of " << c.moves);
        MissionBench bench;
        bench.mProfile->SetControlScheme(2);
        bench.mProfile->ClearFlag(18);
        MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission);
        // A couple of shots are taken first so the check runs mid-mission.
        logic->SetShots(2, 2);
        logic->SetNoviceCounts(c.moves, c.vertical, 0, 0);
        EXPECT_EQ(logic->CheckControlHints(), c.opens);
        TutorialDialog* hint = dynamic_cast<TutorialDialog*>(bench.Top(42));
        EXPECT_EQ(hint != nullptr && hint->mTextId == 1041, c.opens);
    }
}

TEST(MissionHints, HardHitsOpenTheGentleHitHint)
{
    struct Case
    {
        int hits;
        int hard;
        bool opens;
    };
    // Five hard of 15 hits opens while 5 of 16 does not; 4 of 4 does not open and 6 of 6 does.
    const Case cases[] = {{15, 5, true}, {16, 5, false}, {4, 4, false}, {6, 6, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hard << " of " << c.hits);
        MissionBench bench;
        bench.mProfile->ClearFlag(19);
        MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission);
        logic->SetShots(3, 3);
        logic->SetNoviceCounts(0, 0, c.hits, c.hard);
        EXPECT_EQ(logic->CheckControlHints(), c.opens);
    }
}

TEST(MissionHints, HitsWithinAHundredUpdatesCountOnce)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission);
    LevelInstance* level = logic->GetLevel();
    // Updates for up to 300 frames until the paddle has balls ready, then fires, so a shot is in
    // play when the hits arrive.
    for (int i = 0; i < 300 && !level->GetPaddle()->HasBallsReady(); ++i)
        level->Update();
    level->ApplyActionInput(1);
    ASSERT_EQ(level->GetPlayState(), LevelInstance::kShotInPlay);
    // The first hit after a shot's preparation always counts.
    logic->NoteHitEvent(true);
    // A second hit at once is not counted, neither as a hit nor as a hard hit.
    logic->NoteHitEvent(true);
    EXPECT_EQ(logic->GetHitEvents(), 1);
    EXPECT_EQ(logic->GetHardHits(), 1);
    for (int i = 0; i < 99; ++i)
        level->Update();
    // Hits are spaced by updates: after 99 a hit is still ignored, and at the 100th it counts,
    // while a soft hit leaves the hard count at 1.
    logic->NoteHitEvent(false);
    EXPECT_EQ(logic->GetHitEvents(), 1) << "99 updates later";
    level->Update();
    logic->NoteHitEvent(false);
    EXPECT_EQ(logic->GetHitEvents(), 2) << "100 updates later";
    EXPECT_EQ(logic->GetHardHits(), 1);
}

// ---- The saved form

namespace
{

// Sets gGameFileBody for the scope, which selects the saved-game form of MissionLogic::Sync
// instead of the snapshot form.
struct SavedGameBody
{
    SavedGameBody() { gGameFileBody = true; }
    ~SavedGameBody() { gGameFileBody = false; }
};

// Writes the logic into a 256-byte memory writer and copies out exactly the bytes written.
std::vector<uint8_t> Write(MissionLogic& logic)
{
    DataSync sync;
    sync.SetWriterMemory(256);
    logic.Sync(sync);
    const DataWriter* writer = sync.GetWriter();
    const uint8_t* data = static_cast<const uint8_t*>(writer->GetData());
    return std::vector<uint8_t>(data, data + writer->GetLength());
}

// The bytes the mode base writes before the mission's own fields.
size_t BaseLength(Board* board)
{
    RefPtr<GameLogic> bare(new GameLogic(board));
    DataSync sync;
    sync.SetWriterMemory(64);
    bare->Sync(sync);
    return sync.GetWriter()->GetLength();
}

// Reads the bytes back into the given logic through a buffer-backed reader.
void Read(MissionLogic& logic, const std::vector<uint8_t>& bytes)
{
    Buffer buffer;
    buffer.SetDataBytes(bytes.data(), bytes.size());
    DataSync sync;
    sync.SetReaderBuffer(buffer);
    logic.Sync(sync);
}

}

TEST(MissionSync, TheSavedFormRoundTripsAndRefusesFieldsOutOfRange)
{
    MissionBench bench;
    RefPtr<MissionInfo> mission = MakeMission(kThreeLevels);
    MissionLogic* logic = bench.Start(mission.Get(), GameLogic::kModeChallenge);
    // Entering round 1 first shows that the current round is restored and not only the start.
    logic->OnLevelComplete();
    logic->FinishTransitions();
    // Used 5 and taken 6 differ, so the copy shows which of the two the saved form restores as
    // shots used.
    logic->SetShots(5, 6);
    logic->SetMissionScore(4321);
    logic->SetProfileLevel(12);
    SavedGameBody body;
    const std::vector<uint8_t> bytes = Write(*logic);

    RefPtr<MissionLogic> copy(new MissionLogic(bench.mBoard, GameLogic::kModeChallenge, nullptr));
    Read(*copy, bytes);
    ASSERT_NE(copy->GetMission(), nullptr);
    EXPECT_EQ(copy->GetMission()->GetId(), "test_mission");
    EXPECT_EQ(copy->GetRoundCount(), 3);
    EXPECT_EQ(copy->GetCurrentRound(), 1);
    EXPECT_EQ(copy->GetShotsUsed(), 5);
    EXPECT_EQ(copy->GetRoundStartShots(), logic->GetRoundStartShots());
    EXPECT_EQ(copy->GetProfileLevel(), 12);
    EXPECT_EQ(copy->GetMissionScore(), 4321);

    // Each field out of range: the read fails and the game read into keeps
    // what it had. The fields follow the base's bytes and the byte of
    // bits: round, round-start shots and countdown (2 bytes each), the
    // score (4), the shots used (2); the mission index ends the stream.
    struct Bad
    {
        const char* what;
        size_t offset; // from the start; a value past the end counts back
        int value;
        int bytes;
    };
    // One past the base's bytes skips the byte of bits, putting b at the round field.
    const size_t b = BaseLength(bench.mBoard) + 1;
    // Round 3 does not exist among 3 rounds, and 8 shots exceed the allowance of 7; each value is
    // written over its field's full width.
    const Bad bads[] = {{"round", b, 3, 2},
                        {"round-start shots", b + 2, 8, 2},
                        {"countdown", b + 4, 51, 2},
                        {"shots used", b + 10, 8, 2},
                        {"negative shots", b + 10, -1, 2},
                        {"mission index", bytes.size() - 4, 138, 4}};
    // The undamaged bytes read again into a copy that already holds them, so rereading alone does
    // not throw.
    EXPECT_NO_THROW(Read(*copy, bytes));
    for (const Bad& bad : bads)
    {
        SCOPED_TRACE(bad.what);
        std::vector<uint8_t> damaged = bytes;
        for (int i = 0; i < bad.bytes; ++i)
            damaged[bad.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(bad.value) >> (8 * i));
        RefPtr<MissionLogic> target(new MissionLogic(bench.mBoard, GameLogic::kModeChallenge, nullptr));
        // A known state before the read lets the test show a failed read changes nothing.
        target->SetShots(2, 2);
        EXPECT_THROW(Read(*target, damaged), OakException);
        EXPECT_EQ(target->GetShotsUsed(), 2);
        EXPECT_EQ(target->GetCurrentRound(), 0);
        EXPECT_EQ(target->GetMission(), nullptr);
    }
}

// Without SavedGameBody the snapshot form is written, which also carries the display; reading it
// back restores shots 4 and score 900.
TEST(MissionSync, TheSnapshotFormRoundTripsWithTheDisplayAndRefusesADamagedDisplay)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission(kThreeLevels).Get(), GameLogic::kModeChallenge);
    logic->SetShots(4, 4);
    logic->SetMissionScore(900);
    const std::vector<uint8_t> bytes = Write(*logic);
    logic->SetShots(6, 6);
    logic->SetMissionScore(50);
    Read(*logic, bytes);
    EXPECT_EQ(logic->GetShotsUsed(), 4);
    EXPECT_EQ(logic->GetMissionScore(), 900);
    // The snapshot's own fields end it (13 bytes after the bits' byte);
    // a shot count beyond the allowance is refused.
    std::vector<uint8_t> damaged = bytes;
    // The last two bytes hold the shot count; 60 is beyond the allowance of 7.
    damaged[damaged.size() - 2] = 60;
    damaged[damaged.size() - 1] = 0;
    EXPECT_THROW(Read(*logic, damaged), OakException);
    EXPECT_EQ(logic->GetShotsUsed(), 4);
    // The display's record ends with its shown score (4 bytes) just before
    // the mission's fields; a negative score is refused too.
    damaged = bytes;
    // Sets the 4 bytes just before the final 13 to 0xFF, making the display's shown score -1.
    for (size_t i = damaged.size() - 13 - 4; i < damaged.size() - 13; ++i)
        damaged[i] = 0xFF;
    EXPECT_THROW(Read(*logic, damaged), OakException);
    EXPECT_EQ(logic->GetShotsUsed(), 4);
}

TEST(MissionLogic, CuesAndPowerupHintsByRoundAndMission)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission(kThreeLevels, 3, 4, 20).Get(), GameLogic::kModeMission);
    // Round 0 of an early mission allows cues 1 and 2 and the powerup hint.
    EXPECT_TRUE(logic->CanPlayCue(1));
    EXPECT_TRUE(logic->CanPlayCue(2));
    EXPECT_TRUE(logic->AllowsPowerupHint());
    for (int round = 0; round < 2; ++round)
    {
        logic->OnLevelComplete();
        logic->FinishTransitions();
    }
    ASSERT_EQ(logic->GetCurrentRound(), 2);
    EXPECT_FALSE(logic->CanPlayCue(2)) << "from round 2 on";
    // A scroll away from 0 stands for a screen other than the first round's; it is set back to 0
    // at the end.
    BackgroundMgr::SetScrollY(2.0f);
    EXPECT_FALSE(logic->AllowsPowerupHint()) << "away from the first round's screen";
    // Profile level 132 stands for a late mission, where only cue 1 plays.
    logic->SetProfileLevel(132);
    EXPECT_TRUE(logic->CanPlayCue(1));
    EXPECT_FALSE(logic->CanPlayCue(3)) << "late missions play only cue 1";
    BackgroundMgr::SetScrollY(0.0f);
}

TEST(MissionPreviews, RoundLevelsForAPreviewAreBuiltOnce)
{
    MissionBench bench;
    // A preview logic is built but never started, so BuildRoundLevels is the only thing that reads
    // its rounds.
    RefPtr<MissionLogic> preview(
        new MissionLogic(bench.mBoard, GameLogic::kModeMission, MakeMission(kThreeLevels).Get()));
    preview->BuildRoundLevels();
    ASSERT_EQ(preview->GetRoundCount(), 3);
    LevelInstance* first = preview->GetRoundLevel(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->GetObjects().empty());
    // A second build keeps the same instances and does not read the files again.
    preview->BuildRoundLevels();
    EXPECT_EQ(preview->GetRoundLevel(0), first);
    EXPECT_FALSE(preview->HasAnimatedPreview()) << "the data set's levels hold nothing that moves";
    preview->UpdatePreview();
}

TEST(MissionSync, AStreamBefore109HasNoPerfectFlag)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission({"first_light.bin"}).Get(), GameLogic::kModeMission);
    // Version 108 writes nothing, so the flag stays off; 109 writes a single byte 1, which reads
    // back as the flag set.
    for (int version : {108, 109})
    {
        // Written at the version with the flag set, read back at it.
        DataSync out;
        out.SetWriterMemory(16);
        out.SetVersion(version);
        const uint8_t set = 1;
        if (version >= 109)
            out.SyncByte(const_cast<uint8_t&>(set));
        Buffer buffer;
        const DataWriter* writer = out.GetWriter();
        buffer.SetDataBytes(writer->GetData(), writer->GetLength());
        DataSync in;
        in.SetReaderBuffer(buffer);
        in.SetVersion(version);
        logic->AfterSync(in);
        EXPECT_EQ(logic->GetPerfectFlag(), version >= 109) << version;
    }
}

// ---- Previews

namespace
{

// Puts the process's user data and cache folders back.
struct FolderScope
{
    std::string mUserData = GetAppDataDir();
    std::string mCache = GetCacheDir();
    ~FolderScope()
    {
        SetBaseFolder(mUserData);
        SetCacheDir(mCache);
        gThumbnailMode = 0;
    }
};

}

TEST(MissionPreviews, PreviewFilesGoToTheUserDataFolderOnly)
{
    FileTestFolder home;
    FolderScope folders;
    MissionBench bench;
    RefPtr<MissionInfo> mission = MakeMission({"first_light.bin"});
    MissionLogic* logic = bench.Start(mission.Get(), GameLogic::kModeChallenge);
    // Thumbnail mode 3 makes the preview render also write a file, into thumbnails_debug under the
    // cache folder.
    gThumbnailMode = 3;

    SetBaseFolder(home.Path());
    SetCacheDir(home.Path() + "/cached/");
    logic->RenderRoundPreviews(0);
    ASSERT_NE(mission->GetLevel(0)->GetThumbnail(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(home.Path() + "/cached/thumbnails_debug/first_light.png"));

    // A cache folder outside the user data folder (here: relative to the
    // level data) gets nothing.
    mission->ClearLevelThumbnails();
    SetBaseFolder(home.Path());
    // A relative cache folder lies outside the user data folder, so no file and no folder may
    // appear for it.
    SetCacheDir("cached/");
    logic->RenderRoundPreviews(0);
    EXPECT_NE(mission->GetLevel(0)->GetThumbnail(), nullptr) << "the preview is still drawn";
    EXPECT_FALSE(std::filesystem::exists("cached"));
}

TEST(MissionPreviews, StackedPreviewDrawsTheRoundsAskedFor)
{
    MissionBench bench;
    MissionLogic* logic = bench.Start(MakeMission(kThreeLevels).Get(), GameLogic::kModeChallenge);
    EXPECT_FALSE(logic->HasAnimatedPreview());
    // The drawing origin and the background come back where they were.
    MemoryImage canvas;
    canvas.Create(64, 48);
    Graphics g(&canvas);
    // At a scale of 1/16 the board's 1024x768 fills the 64x48 canvas exactly, and the 16x16 red
    // square becomes canvas pixel 0.
    g.PushScale(0.0625f, 0.0625f, 0.0f, 0.0f);
    // -1, 0 and 2 cover no first round, the first and the last.
    for (int first : {-1, 0, 2})
    {
        logic->DrawPreview(&g, 1, first);
        g.SetColor(Color(0, 0, 0));
        g.FillRect(0, 0, 1024, 768);
        g.SetColor(Color(255, 0, 0));
        g.FillRect(0, 0, 16, 16);
        // The mask drops alpha; red at pixel 0 shows the preview left the origin and scale as they
        // were, so the fill after it lands at 0, 0.
        EXPECT_EQ(canvas.GetBits()[0] & 0xFFFFFF, 0xFF0000u) << first;
    }
}
