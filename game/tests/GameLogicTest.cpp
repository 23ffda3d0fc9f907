// The game mode base on a real board and level: applying replay events,
// the replay speed, the sync check, the command stream of inputs and the
// pausing dialogs.
#include "FileTestFolder.h"
#include "GameLogicBench.h"
#include "debug/Trace.h"
#include "files/PathUtil.h"
#include "core/OakException.h"
#include "net/DataMsg.h"
#include "net/DuelMessages.h"
#include "objects/MyBall.h"
#include "objects/Paddle.h"
#include "play/ReplaySyncCheck.h"
#include "streams/DataReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

using namespace Lark;

namespace
{

// Non-finite arguments that each tested event type must refuse.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Launches a shot: the level is in play with its balls in flight.
void Launch(GameLogicBench& bench)
{
    // StartShot readies the level, the first press launches, and three level updates put the balls
    // in flight.
    bench.mLevel->StartShot();
    bench.mLogic->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
    for (int i = 0; i < 3; ++i)
        bench.mLevel->Update();
}

bool Apply(GameLogicBench& bench, const ReplayEvent& event)
{
    // The flag is flipped rather than cleared. If an apply left it untouched, consecutive calls
    // would show alternating results instead of the steady expected one.
    gEventTookEffect = !gEventTookEffect;
    bench.mLogic->ApplyReplayEvent(event);
    return gEventTookEffect;
}

}

TEST(GameLogicApply, BallStatesTakeEffectOnlyForBallsOfTheLevel)
{
    GameLogicBench bench;
    Launch(bench);
    // A launch leaves one or two balls.
    const int balls = static_cast<int>(bench.mLevel->GetBalls().size());
    ASSERT_GE(balls, 1);
    ASSERT_LE(balls, 2);
    MyBall* ball = GetLevelBall(bench.mLogic.Get(), 0);
    ASSERT_NE(ball, nullptr);
    Vec2 at = ball->GetPosition();
    Vec2 speed = ball->GetVelocity();

    // Ball index = the ball count: nothing changes.
    for (int base : {ReplayEvent::kBallPosition, ReplayEvent::kBallVelocity})
    {
        // Ball event types are a base plus the ball index, so base + balls names the ball one past
        // the last. Such an event takes no effect, and the real ball keeps its state.
        EXPECT_FALSE(Apply(bench, ReplayEvent::Init(base + balls, 10.0f, 20.0f))) << base;
        EXPECT_EQ(GetLevelBall(bench.mLogic.Get(), balls), nullptr);
    }
    EXPECT_EQ(ball->GetPosition().x, at.x);
    EXPECT_EQ(ball->GetVelocity().x, speed.x);

    struct Case
    {
        int type;
        float a, b;
        bool tookEffect;
    };
    // Setting a ball to where it already is, or to a non-finite value, takes no effect. The same
    // new value applied twice counts only the first time.
    const Case cases[] = {
        {ReplayEvent::kBallPosition, at.x, at.y, false},       // where it is
        {ReplayEvent::kBallPosition, 123.0f, 45.0f, true},
        {ReplayEvent::kBallPosition, 123.0f, 45.0f, false},
        {ReplayEvent::kBallPosition, kNaN, 45.0f, false},      // refused
        {ReplayEvent::kBallVelocity, speed.x, speed.y, false},
        {ReplayEvent::kBallVelocity, 1.5f, -2.0f, true},
        {ReplayEvent::kBallVelocity, 1.5f, kInf, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(bench, ReplayEvent::Init(c.type, c.a, c.b)), c.tookEffect) << c.type << " " << c.a;
    EXPECT_EQ(ball->GetPosition().x, 123.0f);
    EXPECT_EQ(ball->GetPosition().y, 45.0f);
    EXPECT_EQ(ball->GetVelocity().x, 1.5f);
    EXPECT_EQ(ball->GetVelocity().y, -2.0f);
}

TEST(GameLogicApply, PaddleStateTakesEffectOnlyWhenItChanges)
{
    GameLogicBench bench;
    Paddle* paddle = bench.mPaddle;
    // Rotation 0.25 and target 0.5. The kPaddleState event carries the same pair, so a matching
    // event changes nothing.
    paddle->SetAngleAndTarget(0.25f, 0.5f);
    EXPECT_FALSE(Apply(bench, ReplayEvent::Init(ReplayEvent::kPaddleState, 0.25f, 0.5f)));
    EXPECT_TRUE(Apply(bench, ReplayEvent::Init(ReplayEvent::kPaddleState, 0.25f, 0.75f)));
    EXPECT_EQ(paddle->GetTargetAngle(), 0.75f);
    // NaN in the rotation refuses the whole event, so the rotation stays 0.25.
    EXPECT_FALSE(Apply(bench, ReplayEvent::Init(ReplayEvent::kPaddleState, kNaN, 1.0f)));
    EXPECT_EQ(paddle->GetRotation(), 0.25f);

    // Without a level nothing takes effect.
    RefPtr<LevelInstance> level = bench.mLevel;
    bench.mLogic->SetLevel(nullptr);
    EXPECT_FALSE(Apply(bench, ReplayEvent::Init(ReplayEvent::kPaddleState, 1.0f, 1.0f)));
    bench.mLogic->SetLevel(level.Get());
}

TEST(GameLogicApply, NonFiniteAndHugeArgumentsAreRefused)
{
    GameLogicBench bench;
    Paddle* paddle = bench.mPaddle;
    paddle->SetAngleAndTarget(0.0f, 0.0f);
    // NaN, infinities and finite but huge values such as 3.0e9 and 1.0e20 are each refused for the
    // event kinds listed.
    const ReplayEvent refused[] = {
        ReplayEvent::InitRotatePaddle(kNaN),   ReplayEvent::InitRotatePaddle(-kInf),
        ReplayEvent::InitTargetAngle(kNaN),    ReplayEvent::Init(ReplayEvent::kActionPress, kNaN, 0.0f),
        ReplayEvent::Init(ReplayEvent::kActionPress, 3.0e9f, 0.0f),
        ReplayEvent::Init(ReplayEvent::kActionRelease, -kInf, 0.0f),
        ReplayEvent::Init(ReplayEvent::kCue, 1.0e20f, 0.0f), ReplayEvent::Init(ReplayEvent::kSetSpeed, kNaN, 0.0f),
    };
    for (const ReplayEvent& event : refused)
        EXPECT_FALSE(Apply(bench, event)) << event.mType << " " << event.mA;
    // Refused events leave no trace: the target stays, the shot does not launch and no sound is
    // queued.
    EXPECT_EQ(paddle->GetTargetAngle(), 0.0f);
    EXPECT_EQ(bench.mLevel->GetPlayState(), LevelInstance::kWaitingForShot) << "no launch";
    EXPECT_EQ(bench.mBoard->GetSoundMgr()->GetQueueSize(), 0);

    // A finite turn and a finite target do take effect.
    EXPECT_TRUE(Apply(bench, ReplayEvent::InitTargetAngle(0.3f)));
    EXPECT_EQ(paddle->GetTargetAngle(), 0.3f);
}

TEST(GameLogicApply, PressTookEffectOnlyWhileInPlay)
{
    GameLogicBench bench;
    // After StartShot the first press is the launch and reports no effect; once the shot is in
    // play, presses and releases do take effect.
    bench.mLevel->StartShot();
    EXPECT_FALSE(Apply(bench, ReplayEvent::InitActionPress(1))) << "the launch itself";
    EXPECT_EQ(bench.mLevel->GetPlayState(), LevelInstance::kShotInPlay);
    EXPECT_TRUE(Apply(bench, ReplayEvent::InitActionPress(1)));
    EXPECT_TRUE(Apply(bench, ReplayEvent::InitActionRelease(1)));
}

TEST(GameLogicApply, CuesPlayOneAndTwoOnly)
{
    struct Case
    {
        float cue;
        int queued;
    };
    // Cues 1, 2 and 2.9 each queue one sound, while 3, 0 and -1 queue none.
    const Case cases[] = {{1.0f, 1}, {2.0f, 1}, {2.9f, 1}, {3.0f, 0}, {0.0f, 0}, {-1.0f, 0}};
    for (const Case& c : cases)
    {
        GameLogicBench bench;
        bench.mLogic->ApplyReplayEvent(ReplayEvent::Init(ReplayEvent::kCue, c.cue, 0.0f));
        EXPECT_EQ(bench.mBoard->GetSoundMgr()->GetQueueSize(), c.queued) << c.cue;
    }
}

TEST(GameLogicApply, SetSpeedStoresABoundedReplaySpeed)
{
    struct Case
    {
        float steps;
        int stored;
    };
    // Values up to 1 store 0, fractions are cut (10.9 becomes 10), and anything above 100 stores
    // 100.
    const Case cases[] = {{1.0f, 0}, {0.0f, 0}, {-7.0f, 0}, {2.0f, 2}, {10.9f, 10}, {100.0f, 100}, {101.0f, 100},
                          {900000.0f, 100}};
    GameLogicBench bench;
    for (const Case& c : cases)
    {
        // Zeroing first keeps each case from reading the previous case's stored speed.
        bench.mLogic->ApplyReplayEvent(ReplayEvent::InitSpeed(0));
        bench.mLogic->ApplyReplayEvent(ReplayEvent::Init(ReplayEvent::kSetSpeed, c.steps, 0.0f));
        EXPECT_EQ(bench.mLogic->GetStoredReplaySpeed(), c.stored) << c.steps;
    }
    // It counts only in playback and while no rewind holds it.
    bench.mLogic->SetReplaySpeed(8);
    EXPECT_EQ(bench.mLogic->GetReplaySpeed(), 0);
    bench.Replays()->mMode = ReplayControl::kPlaying;
    EXPECT_EQ(bench.mLogic->GetReplaySpeed(), 8);
    bench.mBoard->SetSlowMotion(true);
    EXPECT_EQ(bench.mLogic->GetReplaySpeed(), 0);
    bench.mBoard->SetSlowMotion(false);
    bench.mLogic->RewindReplay();
    EXPECT_EQ(bench.mLogic->GetReplaySpeedHold(), 100);
    EXPECT_EQ(bench.mLogic->GetReplaySpeed(), 0);
    // After ResetReplaySpeed the effective speed is still 0.
    bench.mLogic->ResetReplaySpeed();
    EXPECT_EQ(bench.mLogic->GetReplaySpeed(), 0);
}

TEST(GameLogicReplay, RecordingStampsEveryInputAndPlaybackTakesNone)
{
    GameLogicBench bench;
    FakeReplayControl* replays = bench.Replays();
    bench.mLevel->StartShot();
    // In idle mode the press is applied but nothing is recorded.
    bench.mLogic->InputAction(1, true);
    EXPECT_TRUE(replays->mRecorded.empty()) << "idle: nothing recorded";
    replays->mMode = ReplayControl::kRecording;
    // Four level updates make the update stamp positive, so a missing stamp cannot pass as a
    // match.
    for (int i = 0; i < 4; ++i)
        bench.mLevel->Update();
    bench.mLogic->MouseWheel(1);
    bench.mLogic->InputAction(1, false);
    ASSERT_EQ(replays->mRecorded.size(), 2u);
    EXPECT_EQ(replays->mRecorded[0].mType, ReplayEvent::kRotatePaddle);
    // Each recorded event carries the level's updates in play at the moment it was input.
    EXPECT_EQ(replays->mRecorded[0].mUpdate, bench.mLevel->GetUpdatesInPlay());
    EXPECT_GT(replays->mRecorded[0].mUpdate, 0);
    EXPECT_EQ(replays->mRecorded[1].mType, ReplayEvent::kActionRelease);

    // In playback the player's actions are not applied.
    replays->mMode = ReplayControl::kPlaying;
    const size_t before = bench.mLogic->mEvents.size();
    bench.mLogic->InputAction(1, true);
    bench.mLogic->MouseDown(1);
    EXPECT_EQ(bench.mLogic->mEvents.size(), before);
}

// The board's steps per frame through the real mode: one SetSpeed event per
// change in live play, none in playback.
TEST(GameLogicReplay, OneSpeedEventPerChangeInLivePlay)
{
    GameLogicBench bench;
    // Key 9, held, raises the board's steps per frame (to 10 on a waiting level). The three
    // changes (on, off, on) give three events, and the first run gives none because the speed has
    // not changed yet.
    const int kTab = 9;
    auto run = [&](bool tab, int updates) {
        bench.SetKey(kTab, tab);
        for (int i = 0; i < updates; ++i)
            bench.mBoard->Update();
    };
    run(false, 3);
    run(true, 5); // waiting level: 10 steps
    run(false, 5);
    run(true, 2);
    EXPECT_EQ(bench.CountEvents(ReplayEvent::kSetSpeed), 3);
    bench.mLogic->mEvents.clear();
    // In playback the same three changes emit none.
    bench.Replays()->mMode = ReplayControl::kPlaying;
    run(false, 3);
    run(true, 3);
    run(false, 3);
    EXPECT_EQ(bench.CountEvents(ReplayEvent::kSetSpeed), 0);
}

TEST(GameLogicSyncCheck, PlaybackComparesTheRecordedPairs)
{
    struct Case
    {
        const char* name;
        std::vector<float> expected;
        float a, b;
        int boxes;
        int indexAfter;
    };
    // Each check consumes the next pair from gSyncCheckValues, advancing the index by 2, and shows
    // a one-button box on a mismatch. With fewer than two values left nothing is compared and the
    // index stays 0. NaN never equals itself, so a NaN pair always mismatches.
    const Case cases[] = {
        {"equal", {1.0f, 2.0f}, 1.0f, 2.0f, 0, 2},
        {"second differs", {1.0f, 2.0f}, 1.0f, 2.5f, 1, 2},
        {"first differs", {1.0f, 2.0f}, 0.0f, 2.0f, 1, 2},
        {"NaN is unequal", {kNaN, 2.0f}, kNaN, 2.0f, 1, 2},
        {"one value left", {1.0f}, 7.0f, 7.0f, 0, 0},
        {"none left", {}, 7.0f, 7.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        GameLogicBench bench;
        bench.Replays()->mMode = ReplayControl::kPlaying;
        gSyncCheckValues = c.expected;
        bench.mLogic->CheckSync("ball x", c.a, c.b);
        const auto& boxes = bench.mApp.Platform()->mBoxes;
        EXPECT_EQ(static_cast<int>(boxes.size()), c.boxes) << c.name;
        EXPECT_EQ(gSyncCheckIndex, c.indexAfter) << c.name;
        if (!boxes.empty())
        {
            // The title reports the level's update, 0 here since nothing ran.
            EXPECT_EQ(boxes[0].mTitle, LarkString("Sync Error (0 update)")) << c.name;
            EXPECT_EQ(boxes[0].mButtons, 1);
        }
    }
}

TEST(GameLogicSyncCheck, OkEndsTheBoxesOfAPlaybackCancelKeepsShowingThem)
{
    // Later mismatches go to the trace files of the user folder (a trace
    // file an earlier test left open is closed first).
    CloseTraceFile();
    // A temporary folder replaces the user folder; the old one is restored after the cases.
    FileTestFolder folder;
    const std::string oldFolder = GetAppDataDir();
    SetBaseFolder(folder.Path());
    struct Case
    {
        int answer;
        size_t boxes;   // for three mismatches
        bool shown;
    };
    // Ok sets gSyncErrorShown and stops the boxes for the rest of the playback, so three
    // mismatches give one box. Cancel keeps showing them, giving three boxes, and leaves the flag
    // clear.
    for (const Case& c : {Case{Platform::ANSWER_OK, 1, true}, Case{Platform::ANSWER_CANCEL, 3, false}})
    {
        GameLogicBench bench;
        bench.Replays()->mMode = ReplayControl::kPlaying;
        // One queued answer for each box the platform may show.
        for (int i = 0; i < 3; ++i)
            bench.mApp.Platform()->mBoxAnswers.push_back(c.answer);
        // Six expected values make three pairs of 1.0, and each mismatches the 2.0, 2.0 passed in.
        gSyncCheckValues = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        for (int i = 0; i < 3; ++i)
            bench.mLogic->CheckSync("x", 2.0f, 2.0f);
        EXPECT_EQ(bench.mApp.Platform()->mBoxes.size(), c.boxes) << c.answer;
        EXPECT_EQ(gSyncErrorShown, c.shown) << c.answer;
        // A new playback shows the next one again.
        gSyncErrorShown = false;
        gSyncCheckValues = {1.0f, 1.0f};
        gSyncCheckIndex = 0;
        bench.mLogic->CheckSync("x", 2.0f, 2.0f);
        EXPECT_EQ(bench.mApp.Platform()->mBoxes.size(), c.boxes + 1) << c.answer;
    }
    // The trace file is closed so its text is complete before it is read back.
    CloseTraceFile();
    SetBaseFolder(oldFolder);
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        std::ifstream trace(entry.path());
        text.append((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
    }
    // Counts every occurrence of the title across all trace files in the folder.
    size_t count = 0;
    for (size_t at = text.find("Sync Error"); at != std::string::npos; at = text.find("Sync Error", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << text;   // after "Ok", the other two
}

TEST(GameLogicSyncCheck, RecordingInsertsAtTheUpdateThatAppliesIt)
{
    GameLogicBench bench;
    bench.mLevel->StartShot();
    bench.mLogic->ApplyReplayEvent(ReplayEvent::InitActionPress(1));
    for (int i = 0; i < 5; ++i)
        bench.mLevel->Update();
    // In idle mode a check records nothing.
    bench.Replays()->mMode = ReplayControl::kIdle;
    bench.mLogic->CheckSync("idle", 1.0f, 2.0f);
    EXPECT_TRUE(bench.Replays()->mSyncEvents.empty());
    bench.Replays()->mMode = ReplayControl::kRecording;
    // While recording, the check is not compared. Its pair goes to the manager stamped with the
    // current updates in play, and no box shows.
    bench.mLogic->CheckSync("score", 3.0f, 4.0f);
    ASSERT_EQ(bench.Replays()->mSyncEvents.size(), 1u);
    const ReplayEvent& e = bench.Replays()->mSyncEvents[0];
    EXPECT_EQ(e.mType, ReplayEvent::kSyncCheck);
    EXPECT_EQ(e.mA, 3.0f);
    EXPECT_EQ(e.mB, 4.0f);
    EXPECT_EQ(e.mUpdate, bench.mLevel->GetUpdatesInPlay());
    EXPECT_TRUE(bench.mApp.Platform()->mBoxes.empty());
}

TEST(GameLogic, PausingDialogs)
{
    GameLogicBench bench;
    // Dialog ids that pause the game, followed by neighbours and outliers that do not.
    for (int id : {8, 10, 13, 16, 21, 25, 26, 27, 30, 31, 32, 37})
        EXPECT_TRUE(bench.mLogic->IsPausingDialog(id)) << id;
    for (int id : {-1, 0, 7, 9, 11, 15, 34, 35, 36, 38, 42, 100})
        EXPECT_FALSE(bench.mLogic->IsPausingDialog(id)) << id;
}

TEST(GameLogic, RightClickWithoutSecondActionIsIgnored)
{
    GameLogicBench bench;
    bench.mLevel->StartShot();
    // With no second action a right click (-1) neither records nor launches. Button 1 presses with
    // its number as the argument, and releasing button 2 gives a release event.
    bench.mLogic->MouseDown(-1);
    EXPECT_TRUE(bench.mLogic->mEvents.empty());
    EXPECT_EQ(bench.mLevel->GetPlayState(), LevelInstance::kWaitingForShot);
    bench.mLogic->MouseDown(1);
    ASSERT_EQ(bench.mLogic->mEvents.size(), 1u);
    EXPECT_EQ(bench.mLogic->mEvents[0].mType, ReplayEvent::kActionPress);
    EXPECT_EQ(bench.mLogic->mEvents[0].mA, 1.0f);
    bench.mLogic->MouseUp(2);
    ASSERT_EQ(bench.mLogic->mEvents.size(), 2u);
    EXPECT_EQ(bench.mLogic->mEvents[1].mType, ReplayEvent::kActionRelease);
}

// Each shot is its own replay: recorded from the launch to the end of the
// flight, never while a replay plays back.
TEST(GameLogicReplay, ShotsRecordAndPlaybackMovesOn)
{
    GameLogicBench bench;
    FakeReplayControl* replays = bench.Replays();
    EXPECT_FALSE(bench.mLogic->HasStarted());
    // The first shot start marks the game as started and begins recording; the shot's end stops
    // recording and returns true.
    EXPECT_TRUE(bench.mLogic->OnShotStart());
    EXPECT_TRUE(bench.mLogic->HasStarted());
    EXPECT_EQ(replays->mMode, ReplayControl::kRecording);
    EXPECT_TRUE(bench.mLogic->OnShotEnd());
    EXPECT_EQ(replays->mCalls, (std::vector<std::string>{"StartRecording", "StopRecording"}));

    // Playing back: the launch of the replay records nothing, its end hands
    // over to the manager and drops the replay speed.
    replays->mMode = ReplayControl::kPlaying;
    replays->mCalls.clear();
    // A replay speed of 6, to show that the end of a playback drops it.
    bench.mLogic->SetReplaySpeed(6);
    // During playback, shot start and end make no calls on the manager; the end returns false and
    // the stored speed becomes 0.
    EXPECT_TRUE(bench.mLogic->OnShotStart());
    EXPECT_FALSE(bench.mLogic->OnShotEnd());
    EXPECT_TRUE(replays->mCalls.empty());
    EXPECT_EQ(bench.mLogic->GetStoredReplaySpeed(), 0);
    replays->mMode = ReplayControl::kIdle;
    // Back in idle, a shot end returns true again.
    EXPECT_TRUE(bench.mLogic->OnShotEnd());
}

TEST(GameLogicReplay, TheStepWaitsForThePreRoll)
{
    GameLogicBench bench;
    // PlaybackStep returns false twice before true, so the first two updates leave the level where
    // it was.
    bench.Replays()->mPreRoll = 2;
    const int before = bench.mLevel->GetUpdateCount();
    bench.mLogic->Update();
    bench.mLogic->Update();
    EXPECT_EQ(bench.mLevel->GetUpdateCount(), before);
    bench.mLogic->Update();
    EXPECT_EQ(bench.mLevel->GetUpdateCount(), before + 1);
}

TEST(GameLogicReplay, StartAndStopPlayback)
{
    GameLogicBench bench;
    FakeReplayControl* replays = bench.Replays();
    // CanShowReplay needs a stored replay and no running transition.
    EXPECT_FALSE(bench.mLogic->CanShowReplay()) << "no replay stored";
    replays->mCount = 1;
    EXPECT_TRUE(bench.mLogic->CanShowReplay());
    bench.mLogic->SetTransition(new CountedTransition(5));
    EXPECT_FALSE(bench.mLogic->CanShowReplay()) << "a transition runs";
    // FinishTransitions ends the transition at once, without running its remaining updates.
    bench.mLogic->FinishTransitions();
    EXPECT_FALSE(bench.mLogic->HasTransition());

    // A refused start leaves the logic out of playback.
    replays->mRefusePlayback = true;
    bench.mLogic->StartReplayPlayback();
    EXPECT_FALSE(bench.mLogic->IsReplayPlayback());
    replays->mRefusePlayback = false;
    bench.mLogic->StartReplayPlayback();
    EXPECT_TRUE(bench.mLogic->IsReplayPlayback());
    // Playback takes local control away from the player.
    EXPECT_FALSE(bench.mLogic->IsLocalControl());
    // Slow motion set before stopping is cleared by the stop.
    bench.mBoard->SetSlowMotion(true);
    bench.mLogic->StopReplayPlayback();
    EXPECT_FALSE(bench.mLogic->IsReplayPlayback());
    EXPECT_FALSE(bench.mBoard->GetSlowMotion());
    EXPECT_EQ(replays->mCalls.back(), "StopPlayback");

    // Detach ends with Clear on the replay manager.
    bench.mLogic->Detach();
    EXPECT_EQ(replays->mCalls.back(), "Clear");
}

TEST(GameLogic, BeginPlayResetsTheGame)
{
    GameLogicBench bench;
    // Starts a shot, ends the level and turns by wheel, so every flag that BeginPlay resets is set
    // beforehand.
    bench.mLogic->OnShotStart();
    bench.mLogic->OnLevelEnd();
    bench.mLogic->MouseWheel(1);
    EXPECT_TRUE(bench.mLogic->IsLevelEnded());
    EXPECT_FALSE(bench.mLogic->IsInProgress());
    // Zeroed so that the expected 30 can only come from BeginPlay.
    gOffscreenMarkerLine = 0;
    // Keeps the old level alive while BeginPlay replaces it with a new empty one, so it can be
    // reattached for the bench's teardown.
    RefPtr<LevelInstance> old = bench.mLevel;
    bench.mLogic->BeginPlay();
    EXPECT_FALSE(bench.mLogic->HasStarted());
    EXPECT_FALSE(bench.mLogic->IsLevelEnded());
    EXPECT_FALSE(bench.mLogic->IsWheelAim());
    EXPECT_EQ(gOffscreenMarkerLine, 30);
    EXPECT_NE(bench.mLogic->GetLevel(), old.Get());
    EXPECT_TRUE(bench.mLogic->GetLevel()->GetObjects().empty());
    bench.mLogic->SetLevel(old.Get());
}

TEST(GameLogic, SnapshotRestoresTheLevel)
{
    GameLogicBench bench;
    Launch(bench);
    // The snapshot is taken right after the launch and holds the score and the update count at
    // that point.
    DataSync saved;
    bench.mLogic->SaveSnapshot(saved);
    const int score = bench.mLevel->GetScore();
    const int updates = bench.mLevel->GetUpdatesInPlay();
    // Twenty updates and 500 points move the level on, so a restore that did nothing would fail
    // both checks.
    for (int i = 0; i < 20; ++i)
        bench.mLevel->Update();
    bench.mLevel->AddScore(500);
    EXPECT_TRUE(bench.mLogic->RestoreSnapshot(saved));
    EXPECT_EQ(bench.mLevel->GetScore(), score);
    EXPECT_EQ(bench.mLevel->GetUpdatesInPlay(), updates);

    // An empty DataSync is rejected and the restore reports false.
    DataSync empty;
    EXPECT_FALSE(bench.mLogic->RestoreSnapshot(empty));
}

// A snapshot's objects are built with the physics versions it carries (a
// rewind of a game that a replay of older rules started, or whatever a
// damaged file or a peer sends); when its read ends, also by an error, the
// versions in effect before come back, so that the balls made afterwards
// behave as the game's own.
TEST(GameLogic, ASnapshotsPhysicsVersionsHoldOnlyWhileItIsRead)
{
    GameLogicBench bench;
    Launch(bench);
    // Version 2 is in force only while saving, so both the snapshot and the peer message carry it;
    // the game's version is put back before any read.
    const int current = gPhysObjVersion;
    gPhysObjVersion = 2;
    DataSync saved;
    bench.mLogic->SaveSnapshot(saved);
    DataMsg levelState(kDuelMsgNewLevel);
    WriteDuelLevelState(levelState, *bench.mLevel);
    gPhysObjVersion = current;

    ASSERT_TRUE(bench.mLogic->RestoreSnapshot(saved));
    ASSERT_NE(bench.mLevel->GetPaddle(), nullptr);
    EXPECT_EQ(bench.mLevel->GetPaddle()->GetObjVersion(), 2) << "built as the snapshot says";
    EXPECT_EQ(gPhysObjVersion, current);
    EXPECT_EQ(RefPtr<MyBall>(new MyBall())->GetObjVersion(), current);

    // A peer's level state, whole and cut short.
    for (int length : {levelState.GetLength(), levelState.GetLength() / 2})
    {
        // The whole message reads through, while half of it throws OakException partway; in both
        // cases the global versions are back to their values from before the read.
        SCOPED_TRACE(length);
        DataReader in;
        in.OpenMemory(levelState.GetData(), length, false);
        // Skips the message's first byte before the level state.
        in.Skip(1);
        RefPtr<LevelInstance> level(new LevelInstance(bench.mLogic.Get()));
        if (length == levelState.GetLength())
        {
            ReadDuelLevelState(in, *level);
        }
        else
        {
            EXPECT_THROW(ReadDuelLevelState(in, *level), OakException);
        }
        EXPECT_EQ(gPhysObjVersion, current);
        EXPECT_EQ(gPhysLibVersion, 3);
        level->Clear();
    }
}

// First-time power-up hints: at most one per level, never once button 1 was
// used, and only after enough shots.
TEST(GameLogicHints, APowerupHintShowsOncePerLevel)
{
    // Static so that the captureless lambda given to gCurrentPlayerLink can return its address.
    static FakePlayer player;
    gCurrentPlayerLink = [] { return static_cast<PlayerProfileLink*>(&player); };
    struct Shown
    {
        int text, flag;
    };
    std::vector<Shown> shown;
    // The player dismisses each hint at once: its flag is set unless it has
    // a check box (left unticked here).
    GameLogic::sHooks.mMakeHintDialog = [&](GameLogic*, int text, int flag, bool checkbox) -> Dialog* {
        shown.push_back({text, flag});
        if (!checkbox)
            player.SetFlag(flag, true);
        return nullptr;
    };
    struct Case
    {
        const char* name;
        PowerupBits powerups;
        int shots;
        bool usedButton1;
        std::vector<int> texts;
    };
    // Laser and grow paddle hints show at 5 shots but not at 4, and the guide hint shows at 2 but
    // not at 3. Once button 1 has been used, or with no powerup active, nothing shows.
    const Case cases[] = {
        {"laser after 5 shots", kPowerupLaserBall, 5, false, {1044}},
        {"laser after 4 shots", kPowerupLaserBall, 4, false, {}},
        {"laser once button 1 was used", kPowerupLaserBall, 6, true, {}},
        {"grow paddle", kPowerupGrowPaddle, 5, false, {1045}},
        {"guide at 2 shots", kPowerupGuide, 2, false, {1043}},
        {"guide at 3 shots", kPowerupGuide, 3, false, {}},
        {"nothing active", 0, 9, false, {}},
    };
    for (const Case& c : cases)
    {
        // Each case starts with a fresh player whose only powerups are the case's, so flags set by
        // an earlier hint do not carry over.
        player = FakePlayer();
        player.mPowerups = c.powerups;
        player.mLevelsReached = 3;
        shown.clear();
        // The bench is made after the player is set up, and its level activates the same powerups.
        GameLogicBench bench;
        bench.mLevel->SetActivePowerups(c.powerups);
        bench.mLogic->mShots = c.shots;
        if (c.usedButton1)
            bench.mLogic->CountPowerupUse(static_cast<int>(c.powerups));
        // Two checks in one level, and at most one hint may appear.
        bench.mLogic->CheckPowerupHints();
        bench.mLogic->CheckPowerupHints();
        std::vector<int> texts;
        for (const Shown& s : shown)
            texts.push_back(s.text);
        EXPECT_EQ(texts, c.texts) << c.name;
    }
    // A flag the player already has keeps its hint away.
    player = FakePlayer();
    player.mPowerups = kPowerupLaserBall;
    player.mFlags.insert(21);
    shown.clear();
    {
        GameLogicBench bench;
        bench.mLogic->mShots = 8;
        bench.mLogic->CheckPowerupHints();
    }
    EXPECT_TRUE(shown.empty());
    // Both hooks refer to this test's locals and lambdas, so they are cleared before it returns.
    GameLogic::sHooks.mMakeHintDialog = nullptr;
    gCurrentPlayerLink = nullptr;
}

TEST(GameLogicHints, PowerupUsesCountByButton)
{
    GameLogicBench bench;
    const PowerupBits active = kPowerupLaserBall | kPowerupTractorBeam;
    bench.mLevel->SetActivePowerups(active);
    // Precedence gives the laser's button among the active pair; with buttons 1 and 2, 3 - first
    // is the tractor beam's button.
    const int first = GetPowerupPrecedence(kPowerupLaserBall, active, DefaultPowerupOrder());
    bench.mLogic->CountPowerupUse(static_cast<int>(kPowerupLaserBall));
    bench.mLogic->CountPowerupUse(static_cast<int>(kPowerupLaserBall));
    bench.mLogic->CountPowerupUse(static_cast<int>(kPowerupTractorBeam));
    EXPECT_EQ(bench.mLogic->GetPowerupUses(first), 2);
    EXPECT_EQ(bench.mLogic->GetPowerupUses(3 - first), 1);
    // Playback counts nothing.
    bench.Replays()->mMode = ReplayControl::kPlaying;
    bench.mLogic->CountPowerupUse(static_cast<int>(kPowerupLaserBall));
    EXPECT_EQ(bench.mLogic->GetPowerupUses(first), 2);
}
