// The rematch of a network duel in every order of its steps, on two
// machines in one process (NetDuelWalkBench.h): each player makes up to two
// moves (ask, cancel, ask again, yes, no, the game closing the dialogs, a
// ball launched, a shot to its end, the level screen, the developer's
// restart key '2' pressed through a real board, a yes that waits as long as
// it may), and between any two of them any parcel of messages may arrive
// and a watcher may play on what it heard. Every run must end with both
// machines in the same duel: the same level, turn, scores and recorded
// results, the same number of restarts, neither waiting, neither showing a
// next-shot dialog of another turn, and a question open on one only while
// the other asks it. Every way a duel restarts is also made at every moment
// of a turn, the developer's keys through a real board as the game takes
// them, and the next two shots must then be played alike on both.
#include "NetDuelWalkBench.h"

#include <gtest/gtest.h>
#include <cstring>


#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

using namespace Lark;
using namespace NetDuelWalk;

namespace
{

// Marks the dialogs that stand before a restart (as their age in updates,
// which no dialog of the walk reaches).
constexpr int kOldDialogMark = 1 << 30;

// What the walk found.
struct WalkTally
{
    int mRuns = 0;
    int mMerged = 0;
    int mFailures = 0;
    std::vector<std::string> mFirstFailures;

    void Record(const std::string& failure)
    {
        ++mFailures;
        if (mFirstFailures.size() < 5)
            mFirstFailures.push_back(failure);
    }
};

// The moves the walk tries next: those that may be made, but a move of
// machine 0 right after one of machine 1 only when it takes what that move
// sent (the other order of two independent moves is walked already).
std::vector<Move> NextMoves(Walk& walk, const std::vector<Move>& played, int perSide)
{
    std::vector<Move> next;
    for (const Move& move : walk.Moves(perSide))
    {
        const bool afterOther = !played.empty() && played.back().mMachine > move.mMachine;
        if (afterOther &&
            !(move.mStep == Step::kDeliver && walk.NextParcelFrom(move.mMachine) == walk.GetStepCount()))
            continue;
        next.push_back(move);
    }
    return next;
}

// Every order, depth first, each run played from a fresh pair of machines
// up to the step where it leaves the run before it. A run that reaches a
// state an earlier run reached (the same moves in another order of
// independent steps, most often) stops there: what follows was walked.
WalkTally WalkEveryOrder(NetMgrTest::NetBench& bench, const std::string& level, bool atLastTurn, int perSide)
{
    WalkTally tally;
    struct Branch
    {
        std::vector<Move> mMoves;
        size_t mTaken = 0;
    };
    std::vector<Branch> path;
    std::unordered_set<std::string> seen;
    for (;;)
    {
        Walk walk(bench, level, atLastTurn);
        if (!walk.IsReady())
        {
            tally.Record("the machines did not reach the turn");
            return tally;
        }
        std::vector<Move> played;
        const size_t newFrom = path.empty() ? 0 : path.size() - 1;
        bool merged = false;
        for (size_t depth = 0;; ++depth)
        {
            if (depth == path.size())
            {
                Branch branch{NextMoves(walk, played, perSide)};
                if (branch.mMoves.empty())
                    break;
                path.push_back(branch);
            }
            const Move move = path[depth].mMoves[path[depth].mTaken];
            walk.Make(move);
            played.push_back(move);
            if (depth >= newFrom && !seen.insert(walk.StateKey()).second)
            {
                merged = true;
                break;
            }
        }
        if (merged)
            ++tally.mMerged;
        else
        {
            walk.Settle();
            ++tally.mRuns;
            const std::string disagreement = walk.Disagreement();
            if (!disagreement.empty())
                tally.Record(MovesText(played) + ": " + disagreement);
        }
        while (!path.empty() && ++path.back().mTaken == path.back().mMoves.size())
            path.pop_back();
        if (path.empty())
            return tally;
    }
}

// The application, and a level of a paddle and one orb that no shot of the
// walk hits; level files load from the working folder.
struct WalkBench
{
    SoundIdScope mSoundIds;
    NetMgrTest::NetBench mBench;
    std::string mLevel = NetDuelTest::WriteDuelLevel(mBench.mRoot, "walk.bin", 0, 1);
    WorkingFolder mResources{mBench.mRoot.Path("res")};
};

// Every order from the duel's first turn (player 0 to shoot; the level
// screen is offered) and from its last (player 1's shot ends it). Each
// takes about two minutes under the sanitizers: thousands of short duels.
void ExpectEveryOrderToEndTheSame(bool atLastTurn)
{
    WalkBench bench;
    const auto start = std::chrono::steady_clock::now();
    const WalkTally tally = WalkEveryOrder(bench.mBench, bench.mLevel, atLastTurn, 2);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d runs, %d cut short at a state walked before, %d failed, %.1f s\n", tally.mRuns, tally.mMerged,
                tally.mFailures, seconds);
    EXPECT_GT(tally.mRuns, 100);
    EXPECT_EQ(tally.mFailures, 0);
    for (const std::string& failure : tally.mFirstFailures)
        ADD_FAILURE() << failure;
}

}

TEST(NetDuelRematchWalk, EveryOrderFromTheFirstTurnEndsTheSameOnBothMachines)
{
    ExpectEveryOrderToEndTheSame(false);
}

TEST(NetDuelRematchWalk, EveryOrderFromTheLastTurnEndsTheSameOnBothMachines)
{
    ExpectEveryOrderToEndTheSame(true);
}

// The orders that stopped a duel for good or lost a result, played one by
// one: each must end as every walked order must.
TEST(NetDuelRematchWalk, TheOrdersThatStoppedADuelEndTheSameOnBothMachines)
{
    const Step ask = Step::kAsk, cancel = Step::kCancel, yes = Step::kYes, no = Step::kNo,
               notNow = Step::kNotNow, deliver = Step::kDeliver, levels = Step::kLevelScreen,
               back = Step::kBack, shot = Step::kShot, timeout = Step::kTimeout, devLevel = Step::kDevLevel,
               follow = Step::kFollow;
    struct Case
    {
        const char* name;
        bool atLastTurn;
        std::vector<Move> moves;
        bool restarted; // both machines leave the old duel
    };
    const Case cases[] = {
        {"a no to a withdrawn question reaches the asker's next question", false,
         {{0, ask}, {1, deliver}, {0, cancel}, {0, ask}, {1, no}, {0, deliver}, {1, deliver}, {1, deliver}, {1, yes},
          {0, deliver}},
         true},
        {"the game closes the question (a no) after the asker asked again", false,
         {{0, ask}, {1, deliver}, {0, cancel}, {0, ask}, {1, notNow}, {0, deliver}, {1, deliver}, {1, deliver},
          {1, yes}, {0, deliver}},
         true},
        {"both ask, player 1 cancels and asks again within one round trip", false,
         {{0, ask}, {1, ask}, {0, deliver}, {1, cancel}, {1, ask}, {1, deliver}, {0, deliver}, {0, deliver}, {0, yes}},
         true},
        {"a yes given on the level screen", false,
         {{1, levels}, {0, ask}, {1, deliver}, {1, yes}, {0, deliver}, {0, deliver}, {1, deliver}, {1, back}},
         true},
        {"a watcher still following the duel's last shot accepts at once", true,
         {{1, shot}, {1, ask}, {0, deliver}, {0, deliver}, {0, yes}, {1, deliver}, {0, deliver}},
         true},
        {"a yes whose restart comes after the wait ran out", false,
         {{0, ask}, {1, deliver}, {1, yes}, {1, timeout}, {0, deliver}, {1, deliver}},
         true},
        {"a developer's level while the other machine may shoot is refused", false,
         {{0, shot}, {0, devLevel}, {1, deliver}, {1, follow}, {1, shot}, {0, deliver}},
         false},
        {"a developer's level once the duel is over, the other machine still following its end", true,
         {{1, shot}, {1, devLevel}, {0, deliver}, {0, deliver}},
         true},
    };
    WalkBench bench;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Walk walk(bench.mBench, bench.mLevel, c.atLastTurn);
        ASSERT_TRUE(walk.IsReady());
        for (const Move& move : c.moves)
        {
            ASSERT_TRUE(walk.CanMake(move)) << MovesText({move}) << " in " << MovesText(c.moves);
            walk.Make(move);
        }
        walk.Settle();
        EXPECT_EQ(walk.Disagreement(), "");
        EXPECT_EQ(walk.Restarted(0), c.restarted);
        EXPECT_EQ(walk.Restarted(1), c.restarted);
    }
}

// The game pad's Back restarts a game; in a network duel it asks the
// opponent, as the options' Restart does (at this machine's turn only), and
// begins nothing alone.
TEST(NetDuelRematchWalk, TheGamePadsRestartAsksTheOpponent)
{
    WalkBench bench;
    Walk walk(bench.mBench, bench.mLevel, false);
    ASSERT_TRUE(walk.IsReady());
    // Player 0 is to shoot: machine 1's Back does nothing, machine 0's asks.
    bool asked[2] = {false, false};
    for (int m : {1, 0})
    {
        walk.As(m, [&] {
            walk.Get(m).mDuel->Restart(false);
            asked[m] = bench.mBench.mApp.GetDialog(NetDuelLogic::kDuelOverDialog) != nullptr;
            // Its Rematch: the question goes to the opponent.
            if (asked[m])
                walk.Get(m).mDuel->DialogButtonDepress(NetDuelLogic::kDuelOverDialog, 1000);
        });
        walk.Post(m);
    }
    EXPECT_FALSE(asked[1]);
    EXPECT_TRUE(asked[0]);
    ASSERT_TRUE(walk.CanMake({1, Step::kDeliver}));
    walk.Make({1, Step::kDeliver});
    ASSERT_TRUE(walk.CanMake({1, Step::kYes}));
    walk.Make({1, Step::kYes});
    walk.Settle();
    EXPECT_EQ(walk.Disagreement(), "");
    EXPECT_TRUE(walk.Restarted(0));
    EXPECT_TRUE(walk.Restarted(1));
}

// A developer's '2' at this machine's turn restarts the duel on both
// machines with the opponent to start; at the other machine's turn it and
// '1' do nothing, not even to the next duel's starter.
TEST(NetDuelRematchWalk, ADevelopersRestartKeyActsOnBothMachinesOnlyAtItsOwnTurn)
{
    WalkBench bench;
    Walk walk(bench.mBench, bench.mLevel, false);
    ASSERT_TRUE(walk.IsReady());
    auto press = [&](int machine, char key)
    {
        walk.As(machine,
                [&]
                {
                    DeveloperKeyScope scope;
                    walk.Get(machine).mDuel->KeyChar(key);
                });
        walk.Post(machine);
    };
    for (char key : {'1', '2'})
    {
        SCOPED_TRACE(key);
        press(1, key); // player 0 is to shoot
        walk.Settle();
        EXPECT_FALSE(walk.Restarted(0));
        EXPECT_FALSE(walk.Restarted(1));
        EXPECT_EQ(walk.Get(1).mNextDuelStarter, 0);
    }
    press(0, '2');
    walk.Settle();
    EXPECT_EQ(walk.Disagreement(), "");
    EXPECT_TRUE(walk.Restarted(0));
    EXPECT_TRUE(walk.Restarted(1));
    EXPECT_EQ(walk.Get(0).mDuel->GetStartingPlayer(), 1);
    EXPECT_EQ(walk.Get(1).mDuel->GetStartingPlayer(), 1);
}

// A watcher that has heard the duel's last shot but watches a replay (the
// level's celebration offers one) when the rematch starts still plays that
// shot to its end first, and records the duel as the shooter did.
TEST(NetDuelRematchWalk, AWatcherWatchingAReplayWhenTheRematchStartsStillRecordsTheDuel)
{
    WalkBench bench;
    Walk walk(bench.mBench, bench.mLevel, true);
    ASSERT_TRUE(walk.IsReady());
    walk.Make({1, Step::kShot});
    walk.Make({0, Step::kDeliver});
    bool watching = false;
    walk.As(0, [&] {
        walk.Get(0).mDuel->StartReplayPlayback();
        watching = walk.Get(0).mDuel->IsReplayPlayback();
    });
    walk.Post(0);
    ASSERT_TRUE(watching);
    for (const Move& move : std::vector<Move>{{1, Step::kAsk}, {0, Step::kDeliver}, {0, Step::kYes}, {1, Step::kDeliver}})
    {
        ASSERT_TRUE(walk.CanMake(move)) << MovesText({move});
        walk.Make(move);
    }
    walk.Settle();
    EXPECT_EQ(walk.Disagreement(), "");
    EXPECT_TRUE(walk.Restarted(0));
    EXPECT_TRUE(walk.Restarted(1));
}

// Every way a duel restarts (the developer's keys '1', '2', 'r' and Ctrl+R,
// a developer's level, a rematch asked by either machine), made by either
// machine at every moment of a turn (the next-shot dialog standing, the
// shot confirmed, the ball in flight, the chat open, the duel over), both
// games running on afterwards: both machines end in one duel, neither
// holding a dialog of the old one, and the next two shots are played on one
// machine and followed on the other, the two agreeing after each. Every
// other developer key is pressed so in NetDuelDevKeysWalkTest.cpp.
TEST(NetDuelRematchWalk, EveryRestartAtEveryMomentOfATurnLeavesOneDuelThatPlaysOn)
{
    enum class Restart
    {
        kKeyOne,
        kKeyTwo,
        kKeyR,
        kCtrlR,
        kDevLevel,
        kRematch
    };
    enum class Moment
    {
        kNextShot,
        kConfirmed,
        kInFlight,
        kChatOpen,
        kDuelOver
    };
    const std::pair<Restart, const char*> restarts[] = {
        {Restart::kKeyOne, "key 1"}, {Restart::kKeyTwo, "key 2"},   {Restart::kKeyR, "key r"},
        {Restart::kCtrlR, "Ctrl+R"}, {Restart::kDevLevel, "level"}, {Restart::kRematch, "rematch"}};
    const std::pair<Moment, const char*> moments[] = {{Moment::kNextShot, "next-shot dialog standing"},
                                                      {Moment::kConfirmed, "shot confirmed"},
                                                      {Moment::kInFlight, "ball in flight"},
                                                      {Moment::kChatOpen, "chat open"},
                                                      {Moment::kDuelOver, "duel over"}};
    WalkBench bench;
    const std::string nextLevel = NetDuelTest::WriteDuelLevel(bench.mBench.mRoot, "walk_next.bin", 0, 1);
    // Updates both games run after the restart (far more than a level's
    // slide) and after a shot.
    constexpr int kRunAfterRestart = 250;
    constexpr int kRunAfterShot = 60;
    for (const auto& [restart, restartName] : restarts)
        for (const auto& [moment, momentName] : moments)
            for (int presser : {0, 1})
            {
                SCOPED_TRACE(std::string(restartName) + " on machine " + std::to_string(presser) + ", " +
                             momentName);
                Walk walk(bench.mBench, bench.mLevel, moment == Moment::kDuelOver);
                ASSERT_TRUE(walk.IsReady());
                // Ctrl+R begins the duel on the level list's next level,
                // another file: the old level slides out.
                RelaxLogic::sHooks.mNextLevel = [&](int, const std::string&) { return nextLevel; };
                // Player 0 (machine 0) shoots first; at the duel's last turn
                // player 1 does, and its shot ends the duel.
                const int shooter = moment == Moment::kDuelOver ? 1 : 0;
                switch (moment)
                {
                case Moment::kNextShot:
                    break;
                case Moment::kConfirmed:
                    walk.As(
                        shooter, [&]
                        { walk.Get(shooter).mDuel->DialogButtonDepress(DuelLogic::kNextShotDialog, 1000); });
                    walk.Post(shooter);
                    walk.Make({1 - shooter, Step::kDeliver});
                    break;
                case Moment::kInFlight:
                    walk.Make({shooter, Step::kFire});
                    walk.Make({1 - shooter, Step::kDeliver});
                    walk.Make({1 - shooter, Step::kFollow});
                    break;
                case Moment::kChatOpen:
                    walk.As(presser,
                            [&]
                            {
                                walk.Get(presser).mNet.OpenChat();
                                walk.Get(presser).mDuel->PauseAfterChat();
                            });
                    break;
                case Moment::kDuelOver:
                    walk.Make({shooter, Step::kShot});
                    walk.Settle();
                    break;
                }
                // What the old duel showed is marked: a dialog still so marked
                // after the restart is one of the old duel.
                for (int m : {0, 1})
                    for (auto& [id, dialog] : walk.Get(m).mDialogs)
                        dialog->mUpdateCount = kOldDialogMark;
                bool over = false;
                walk.As(presser, [&] { over = walk.Get(presser).mDuel->IsDuelOver(); });
                const bool mayBegin = restart == Restart::kRematch || presser == shooter || over;
                if (restart == Restart::kRematch)
                {
                    for (const Move& move :
                         std::vector<Move>{{presser, Step::kAsk}, {1 - presser, Step::kDeliver}})
                        walk.Make(move);
                    ASSERT_TRUE(walk.CanMake({1 - presser, Step::kYes}));
                    walk.Make({1 - presser, Step::kYes});
                }
                else if (restart == Restart::kDevLevel)
                {
                    walk.As(presser,
                            [&]
                            {
                                DeveloperKeyScope key;
                                walk.Get(presser).mDuel->LoadLevel(bench.mLevel);
                            });
                    walk.Post(presser);
                }
                else
                {
                    const uint16_t keys[] = {'1', '2', 'r', 18 /* Ctrl+R */};
                    walk.PressDeveloperKey(presser, keys[int(restart)]);
                }
                // Both games run on as two real games do (a level slides in).
                walk.Run(kRunAfterRestart);
                walk.Settle();
                EXPECT_EQ(walk.Disagreement(), "");
                EXPECT_EQ(walk.Restarted(0), mayBegin);
                EXPECT_EQ(walk.Restarted(1), mayBegin);
                for (int m : {0, 1})
                    for (auto& [id, dialog] : walk.Get(m).mDialogs)
                        EXPECT_FALSE(mayBegin && dialog->mUpdateCount == kOldDialogMark)
                            << "machine " << m << " still shows dialog " << id << " of the old duel";
                if (mayBegin && (restart == Restart::kKeyOne || restart == Restart::kKeyTwo))
                {
                    const int starter = restart == Restart::kKeyOne ? presser : 1 - presser;
                    EXPECT_EQ(walk.Get(0).mDuel->GetStartingPlayer(), starter);
                    EXPECT_EQ(walk.Get(1).mDuel->GetStartingPlayer(), starter);
                }
                for (int shot = 0; shot < 2 && !walk.Get(0).mDuel->IsDuelOver(); ++shot)
                {
                    SCOPED_TRACE("shot " + std::to_string(shot + 1));
                    int turn = -1;
                    for (int m : {0, 1})
                        if (walk.Get(m).mDuel->IsLocalTurn())
                        {
                            EXPECT_EQ(turn, -1) << "both machines take the turn";
                            turn = m;
                        }
                    ASSERT_NE(turn, -1) << "neither machine takes the turn";
                    ASSERT_TRUE(walk.CanMake({turn, Step::kShot})) << walk.Describe(turn) << " cannot shoot";
                    walk.Make({turn, Step::kShot});
                    walk.Settle();
                    ASSERT_EQ(walk.Disagreement(), "");
                    walk.Run(kRunAfterShot);
                }
            }
}
