// The networked duel mode: two modes over an in-process pipe play whole
// turns and must end every turn with the same level; one watcher fed by
// hand shows when events, shot ends and pauses take effect.
#include "NetDuelBench.h"

#include "common/LocStrings.h"
#include "objects/Paddle.h"
#include "play/TutorialDialog.h"
#include "streams/DataReader.h"
#include "support/BoardDialogBench.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Lark;
using namespace NetDuelTest;

namespace
{

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

}

TEST(NetDuelLogic, TwoMachinesEndEveryTurnWithEqualLevels)
{
    // Immediate delivery, and a pipe slower than the shooter's stream.
    for (int delay : {0, 7})
    {
        SCOPED_TRACE("delay " + std::to_string(delay));
        DuelPair pair(delay);
        pair.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_EQ(NetDuelLogic::HashLevelState(pair.mDuelA->GetLevel()),
                  NetDuelLogic::HashLevelState(pair.mDuelB->GetLevel()))
            << "the first level";
        const float angles[] = {0.3f, 2.0f, -1.1f, 2.9f, 1.2f, -2.4f};
        int turns = 0;
        for (float angle : angles)
        {
            if (pair.mDuelA->IsDuelOver())
                break;
            const int shooter = pair.mDuelA->GetCurrentPlayer();
            ASSERT_EQ(shooter, pair.mDuelB->GetCurrentPlayer()) << "turn " << turns;
            pair.mA.mPipe->mSentTypes.clear();
            pair.mB.mPipe->mSentTypes.clear();
            PipeConnection& sender = *(pair.mDuelA->IsLocalTurn() ? pair.mA.mPipe : pair.mB.mPipe);
            ASSERT_TRUE(pair.PlayTurn(angle)) << "turn " << turns << " did not end";
            ++turns;
            EXPECT_EQ(pair.mFirstMismatch, -1) << "the watcher's level parted from the shooter's in turn " << turns;
            // The level the turn was played on (each player has a copy).
            EXPECT_EQ(NetDuelLogic::HashLevelState(pair.mDuelA->GetPlayerLevel(shooter)),
                      NetDuelLogic::HashLevelState(pair.mDuelB->GetPlayerLevel(shooter)))
                << "levels differ after turn " << turns;
            EXPECT_EQ(pair.mDuelA->GetCurrentPlayer(), pair.mDuelB->GetCurrentPlayer());
            EXPECT_EQ(pair.mDuelA->GetStoredScore(shooter), pair.mDuelB->GetStoredScore(shooter));
            // The shooter's stream: game state, inputs, updates, the shot's
            // end, then the closing update and the turn end.
            const std::vector<int>& types = sender.mSentTypes;
            ASSERT_FALSE(types.empty());
            EXPECT_TRUE(Contains(types, kDuelMsgGameState));
            EXPECT_TRUE(Contains(types, kDuelMsgReplayEvent));
            const auto params = std::find(types.begin(), types.end(), kDuelMsgTurnParams);
            ASSERT_NE(params, types.end());
            const auto end = std::find(params, types.end(), kDuelMsgTurnEnd);
            ASSERT_NE(end, types.end());
            EXPECT_EQ(*(end - 1), kDuelMsgUpdate) << "the closing update comes before the turn end";
        }
        EXPECT_GE(turns, 3);
        // The shots were played: balls flew and hit something.
        const int scored = pair.mDuelA->GetPlayerLevel(0)->GetScore() + pair.mDuelA->GetPlayerLevel(1)->GetScore();
        EXPECT_GT(scored, 0);
    }
}

TEST(NetDuelLogic, NewLevelNamesOnlyLevelFilesOfThisGame)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {"levels/duel.bin", true},     {"levels/other level.bin", true}, {"", false},
        {"levels/../x.bin", false},    {"levels/sub/x.bin", false},      {"levels/..", false},
        {"/etc/passwd", false},        {"levels\\x.bin", false},         {"levels/a\\b.bin", false},
        {"saves/x.bin", false},        {"levels/", false},               {"../levels/x.bin", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetDuelLogic::IsAcceptableLevelPath(c.path, nullptr), c.accepted) << c.path;
}

TEST(NetDuelLogic, RefusedLevelOrFloodOfEventsEndsTheSession)
{
    {
        DuelPair pair;
        pair.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        RefPtr<LevelInstance> level(new LevelInstance(pair.mDuelB.Get()));
        level->SetFilePath("../../home/x.bin");
        pair.mDuelB->SetRemoteLevel(level.Get(), false);
        EXPECT_FALSE(pair.mB.IsConnected());
        EXPECT_EQ(pair.mDuelB->GetLevel()->GetFilePath(), pair.mLevel) << "the old level stays";
    }
    {
        DuelPair pair;
        pair.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ReplayEvent event = ReplayEvent::InitTargetAngle(1.0f);
        for (size_t i = 0; i < NetDuelLogic::kMaxRemoteEvents; ++i)
            pair.mDuelB->AddRemoteEvent(event);
        EXPECT_TRUE(pair.mB.IsConnected()) << "100000 events are kept";
        pair.mDuelB->AddRemoteEvent(event);
        EXPECT_FALSE(pair.mB.IsConnected());
    }
}

// The watcher applies a queued event in the turn update it is stamped
// with, never earlier, however early it came; far behind the shooter it
// fast-forwards with text 75 at replay speed 4 or more.
TEST(NetDuelLogic, WatcherAppliesEventsAtTheirUpdateAndCatchesUp)
{
    struct Case
    {
        int stamp;
        int remote;
        bool catchingUp;
    };
    const Case cases[] = {{1, 100, false}, {57, 100, false}, {57, 301, false}, {57, 302, true}, {299, 400, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("event at " + std::to_string(c.stamp) + ", shooter at " + std::to_string(c.remote));
        DuelPair pair;
        pair.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        pair.OpenTurnOnA();
        NetDuelLogic& watcher = *pair.mDuelB;
        ASSERT_FALSE(watcher.IsLocalTurn());
        ASSERT_EQ(watcher.GetNetUpdate(), 0) << "the turn starts with the first update number";
        const float angle = 1.25f;
        watcher.AddRemoteEvent([&] {
            ReplayEvent event = ReplayEvent::Init(ReplayEvent::kPaddleState, angle, angle);
            event.mUpdate = c.stamp;
            return event;
        }());
        watcher.SetRemoteUpdate(c.remote);
        ASSERT_EQ(watcher.GetNetUpdate(), 1) << "the first update number starts the same shot here";
        Paddle* paddle = watcher.GetLevel()->GetPaddle();
        int appliedIn = -1;
        bool sawCatchUp = false;
        while (watcher.GetNetUpdate() < c.remote)
        {
            const int update = watcher.GetNetUpdate();
            watcher.Update();
            if (appliedIn < 0 && paddle->GetTargetAngle() == angle)
                appliedIn = update;
            if (watcher.IsCatchingUp())
            {
                sawCatchUp = true;
                EXPECT_EQ(watcher.GetFastForwardText().ToStdString(), GetLocString(75).ToStdString());
                EXPECT_GE(watcher.GetReplaySpeed(), NetDuelLogic::kCatchUpSpeed);
            }
        }
        EXPECT_EQ(appliedIn, c.stamp);
        EXPECT_EQ(sawCatchUp, c.catchingUp);
        // Caught up with the turn still open: it waits for the shooter.
        watcher.Update();
        EXPECT_EQ(watcher.GetNetUpdate(), c.remote);
        EXPECT_FALSE(watcher.IsCatchingUp());
        EXPECT_EQ(watcher.GetReplaySpeed(), 0);
    }
}

// The shooter's end update ends the shot (or the level) on the watcher in
// exactly that turn update.
TEST(NetDuelLogic, WatcherEndsTheShotAtTheShootersEndUpdate)
{
    struct Case
    {
        int endUpdate;
        bool levelEnded;
    };
    for (const Case& c : {Case{25, false}, Case{140, false}, Case{60, true}})
    {
        SCOPED_TRACE("end " + std::to_string(c.endUpdate) + (c.levelEnded ? ", level ended" : ""));
        DuelPair pair;
        pair.Start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        pair.OpenTurnOnA();
        NetDuelLogic& watcher = *pair.mDuelB;
        watcher.SetRemoteUpdate(c.endUpdate);
        // As the shooter's end of the shot arrives: it also closes the turn.
        pair.mA.SendTurnParams(c.endUpdate, watcher.GetLevel()->GetScore(), c.levelEnded, false);
        pair.Pump();
        ASSERT_EQ(watcher.GetEndUpdateIn(), c.endUpdate);
        LevelInstance* played = watcher.GetLevel();
        int endedIn = -1;
        for (int i = 0; i < c.endUpdate + 5 && endedIn < 0; ++i)
        {
            const int update = watcher.GetNetUpdate();
            watcher.Update();
            const bool ended = c.levelEnded ? played->IsLevelEndReported() : watcher.GetNetUpdate() == 0;
            if (ended)
                endedIn = update;
        }
        EXPECT_EQ(endedIn, c.endUpdate);
        if (c.levelEnded)
        {
            EXPECT_TRUE(played->IsLevelEndReported());
            EXPECT_EQ(played->GetPlayState(), LevelInstance::kShotOver);
        }
        else
        {
            EXPECT_EQ(watcher.GetCurrentPlayer(), 1) << "the turn passed to the other player";
        }
    }
}

// A pause of the shooter's board holds the watcher only once it has caught
// up; a resume comes with the next update number.
TEST(NetDuelLogic, WatcherFollowsPausesOnceCaughtUp)
{
    DuelPair pair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    pair.OpenTurnOnA();
    NetDuelLogic& watcher = *pair.mDuelB;
    watcher.SetRemoteUpdate(30);
    watcher.SetRemotePaused(true);
    ASSERT_TRUE(watcher.IsPausedByNet());
    struct Row
    {
        int netUpdate;
        bool suppressed; // the board's pause is held off
    };
    std::vector<Row> rows;
    for (int i = 0; i < 32; ++i)
    {
        rows.push_back({watcher.GetNetUpdate(), watcher.SuppressesPause()});
        watcher.Update();
    }
    for (const Row& row : rows)
        EXPECT_EQ(row.suppressed, row.netUpdate < 30) << "update " << row.netUpdate;
    EXPECT_EQ(watcher.GetNetUpdate(), 30);
    watcher.SetRemoteUpdate(40);
    EXPECT_FALSE(watcher.IsPausedByNet()) << "the next update number resumes";
    // The shooter's own pause after its turn began is not taken from the
    // other machine.
    NetDuelLogic& shooter = *pair.mDuelA;
    shooter.SetRemotePaused(true);
    EXPECT_TRUE(shooter.IsPausedByNet());
}

// The shooter's stream: an update message every 10th turn update, ball
// positions in each, velocities and the paddle 20 updates apart.
TEST(NetDuelLogic, ShooterSendsBallStatesEveryTenthUpdate)
{
    DuelPair pair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    pair.mA.mPipe->mSent.clear();
    ASSERT_TRUE(pair.PlayTurn(0.7f));
    std::vector<DuelUpdate> updates;
    for (const ByteList& bytes : pair.mA.mPipe->mSent)
    {
        if (bytes.empty() || bytes[0] != kDuelMsgUpdate)
            continue;
        DataReader in;
        in.OpenMemory(bytes.data() + 1, int(bytes.size()) - 1, false);
        DuelUpdate update;
        update.Read(in);
        updates.push_back(update);
    }
    ASSERT_GE(updates.size(), 4u);
    int lastFull = -1;
    for (size_t i = 0; i + 1 < updates.size(); ++i)
    {
        EXPECT_EQ(updates[i].mUpdate, 10 * int(i + 1));
        EXPECT_TRUE(updates[i].mHasStates);
        if (updates[i].mVelocities)
        {
            EXPECT_TRUE(updates[i].mPaddle);
            if (lastFull >= 0)
            {
                EXPECT_EQ(updates[i].mUpdate - lastFull, 20);
            }
            lastFull = updates[i].mUpdate;
        }
    }
    EXPECT_GE(lastFull, 20);
    EXPECT_FALSE(updates.back().mHasStates) << "the turn closes with a bare update number";
    EXPECT_GT(updates.back().mUpdate, updates[updates.size() - 2].mUpdate);
}

// Restart asks the opponent for a rematch instead of reloading the level on
// one machine; every other menu button asks first whether to leave the
// duel, which ends it for both.
TEST(NetDuelLogic, MenuButtonsAskForARematchOrWhetherToLeave)
{
    DuelPair pair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    InstallHintDialogHooks(); // the pair puts the game's hooks back
    MyApp& app = pair.mBench.mApp;
    app.KillAllDialogs();
    Dialog* options = app.DoDialog(32, false, LarkString("options"), LarkString(), LarkString(), Dialog::BUTTONS_NONE);

    // Restart: the question (the duel runs, so it is not called over), its
    // No changes nothing.
    ASSERT_TRUE(pair.mDuelA->HandleMenuButton(21));
    Dialog* question = app.GetDialog(NetDuelLogic::kDuelOverDialog);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->mDialogListener, pair.mDuelA.Get());
    EXPECT_EQ(question->mHeader.ToStdString(), GetLocString(83).ToStdString());
    EXPECT_EQ(question->mLines.ToStdString(), GetLocString(77).ToStdString());
    EXPECT_EQ(question->mYesButton->mLabel.ToStdString(), GetLocString(83).ToStdString());
    EXPECT_FALSE(options->mVisible) << "the other dialogs are hidden";
    pair.mA.mPipe->mSentTypes.clear();
    pair.mDuelA->DialogButtonDepress(NetDuelLogic::kDuelOverDialog, 1001);
    EXPECT_EQ(app.GetDialog(NetDuelLogic::kDuelOverDialog), nullptr);
    EXPECT_TRUE(options->mVisible);
    EXPECT_FALSE(Contains(pair.mA.mPipe->mSentTypes, kDuelMsgRematch));

    // Its Rematch: this machine waits, the other is asked.
    ASSERT_TRUE(pair.mDuelA->HandleMenuButton(21));
    pair.mDuelA->DialogButtonDepress(NetDuelLogic::kDuelOverDialog, 1000);
    EXPECT_NE(app.GetDialog(NetMgr::kDialogRematchWait), nullptr);
    EXPECT_TRUE(Contains(pair.mA.mPipe->mSentTypes, kDuelMsgRematch));
    for (int i = 0; i < 3 && app.GetDialog(NetMgr::kDialogRematchAsked) == nullptr; ++i)
        pair.Pump();
    ASSERT_NE(app.GetDialog(NetMgr::kDialogRematchAsked), nullptr);
    EXPECT_EQ(app.GetDialog(NetMgr::kDialogRematchAsked)->mHeader.ToStdString(), GetLocString(83).ToStdString());
    app.KillAllDialogs();

    // Main menu (0), map (18): leaving is asked first, in the duel's words.
    for (int button : {0, 18})
    {
        SCOPED_TRACE(button);
        options = app.DoDialog(32, false, LarkString("options"), LarkString(), LarkString(), Dialog::BUTTONS_NONE);
        ASSERT_TRUE(pair.mDuelB->HandleMenuButton(button)) << "always handled";
        auto* leave = dynamic_cast<TutorialDialog*>(app.GetDialog(RelaxLogic::kQuitConfirmDialog));
        ASSERT_NE(leave, nullptr);
        EXPECT_EQ(leave->mHeaderTextId, 1272);
        EXPECT_EQ(leave->mTextId, 1273);
        EXPECT_EQ(leave->mDialogListener, pair.mDuelB.Get());
        EXPECT_FALSE(options->mVisible);
        // Cancel: the duel goes on.
        pair.mDuelB->DialogButtonDepress(RelaxLogic::kQuitConfirmDialog, 1001);
        EXPECT_EQ(app.GetDialog(RelaxLogic::kQuitConfirmDialog), nullptr);
        EXPECT_TRUE(options->mVisible);
        EXPECT_TRUE(pair.mB.IsConnected());
        app.KillAllDialogs();
    }
}

// A rematch agreed while a turn runs: the shooter, whose yes answers the
// watcher's question, stands still with its shot in flight until the
// watcher's restart reaches it; the watcher restarts at once and sends the
// level with the rematch mark; the shooter then ends its turn and starts
// the same new duel, and what it sent of the old turn meanwhile does not
// reach the watcher's new duel.
TEST(NetDuelLogic, AnAgreedRematchEndsTheTurnInProgress)
{
    DuelPair pair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    MyApp& app = pair.mBench.mApp;
    NetDuelLogic& shooter = pair.Shooter();
    NetDuelLogic& watcher = pair.Watcher();
    PairNetMgr& shooterNet = &shooter == pair.mDuelA.Get() ? pair.mA : pair.mB;
    PairNetMgr& watcherNet = &shooter == pair.mDuelA.Get() ? pair.mB : pair.mA;
    shooter.DialogButtonDepress(DuelLogic::kNextShotDialog, 1000);
    for (int i = 0; i < 30; ++i)
        pair.StepBoth(shooter, watcher);
    ASSERT_GT(shooter.GetNetUpdate(), 20);
    ASSERT_GT(watcher.GetNetUpdate(), 0) << "the watcher follows the turn";

    watcherNet.AskRematch();
    pair.Pump();
    ASSERT_EQ(shooterNet.GetRematchState(), NetMgr::kRematchAsked);
    shooterNet.AnswerRematch(true);
    EXPECT_TRUE(shooterNet.IsWaitingForRematch());
    // Both machines share this application's dialogs: the watcher's
    // notice, which the answer closed here, stands on its own screen.
    app.DoDialog(NetMgr::kDialogRematchWait, true, LarkString("w"), LarkString(), LarkString(),
                 Dialog::BUTTONS_FOOTER);
    const int shooterUpdate = shooter.GetNetUpdate();
    shooterNet.mPipe->mSentTypes.clear();
    for (int i = 0; i < 30; ++i)
        shooter.Update();
    EXPECT_EQ(shooter.GetNetUpdate(), shooterUpdate) << "the shooter stands still while it waits";
    EXPECT_EQ(shooterNet.mPipe->mSentTypes, std::vector<int>{});

    // The watcher hears the yes and restarts; the shooter hears the
    // restart and follows.
    // Each machine's new duel begins at once (its first turn's ready
    // report), but the other machine hears of it only after the restart:
    // the mark, then the confirmation.
    auto isFresh = [](NetDuelLogic& duel) {
        return duel.GetNetUpdate() == 0 && duel.GetCurrentPlayer() == gNextDuelStarter &&
               duel.GetPlayerLevel(0)->GetScore() == 0 && duel.GetPlayerLevel(1)->GetScore() == 0;
    };
    watcherNet.mPipe->mSentTypes.clear();
    pair.Pump();
    ASSERT_FALSE(watcherNet.mPipe->mSentTypes.empty());
    EXPECT_EQ(watcherNet.mPipe->mSentTypes.front(), kDuelMsgNewLevel);
    EXPECT_TRUE(watcherNet.IsDroppingOldDuel());
    EXPECT_TRUE(isFresh(watcher)) << "the duel starts afresh";
    EXPECT_FALSE(watcherNet.IsPlayerReady(shooterNet.GetLocalIndex()))
        << "each player says ready for the new duel";
    pair.Pump();
    EXPECT_FALSE(shooterNet.IsWaitingForRematch());
    EXPECT_TRUE(isFresh(shooter));
    const std::vector<int>& sent = shooterNet.mPipe->mSentTypes;
    const auto confirmed = std::find(sent.begin(), sent.end(), kDuelMsgRematch);
    EXPECT_TRUE(std::find(sent.begin(), confirmed, kDuelMsgTurnEnd) != confirmed)
        << "the old turn closes first";
    EXPECT_TRUE(std::find(sent.begin(), confirmed, kDuelMsgPlayerStatus) == confirmed)
        << "the new duel speaks after the confirmation";
    pair.Pump();
    EXPECT_FALSE(watcherNet.IsDroppingOldDuel());
    EXPECT_FALSE(watcherNet.IsTurnOpen()) << "the old turn's end does not reach the new duel";
    EXPECT_TRUE(pair.mA.AreBothPlayersReady() && pair.mB.AreBothPlayersReady());
    // The new duel's first turn plays to equal levels.
    const int first = pair.mDuelA->GetCurrentPlayer();
    ASSERT_TRUE(pair.PlayTurn(1.1f));
    EXPECT_EQ(pair.mFirstMismatch, -1);
    EXPECT_EQ(NetDuelLogic::HashLevelState(pair.mDuelA->GetPlayerLevel(first)),
              NetDuelLogic::HashLevelState(pair.mDuelB->GetPlayerLevel(first)));
}

// The shooter's pause reaches the watcher's board as a pause without the
// board's resume button: that button ends a pause of this machine's own,
// and the shooter's is not the watcher's to end.
TEST(NetDuelLogic, TheShootersPauseShowsNoResumeButtonToTheWatcher)
{
    GameTest::BoardDialogBench bench;
    // Without a session every turn is the opponent's.
    RefPtr<NetDuelLogic> duel(new NetDuelLogic(&bench.mBoard, nullptr));
    bench.mBoard.SetLogic(duel.Get());
    ASSERT_FALSE(duel->IsLocalTurn());
    ButtonWidget* resume = bench.mBoard.FindButton(Board::kPauseButton);
    ASSERT_NE(resume, nullptr);
    duel->SetRemotePaused(true);
    EXPECT_TRUE(bench.mBoard.IsPausedByBoard());
    EXPECT_FALSE(resume->mVisible);
    duel->SetRemotePaused(false);
    EXPECT_FALSE(bench.mBoard.IsPausedByBoard());
    bench.mBoard.SetLogic(nullptr);
}
