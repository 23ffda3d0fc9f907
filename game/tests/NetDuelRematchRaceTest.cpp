// A network duel's rematch when the two machines' steps cross, between two
// real game processes (support/DuelPeers.h, each running
// NetDuelRematchRacePeer.DISABLED_Play). The test drives each peer by
// numbered commands and waits for each to be reported done, never for time;
// where two steps must cross, a peer holds back the messages it receives
// (they wait on its connection) until the test releases them. Every case
// ends with both machines in the same duel, the old one or a new one, and
// its next shot played on one and followed on the other to equal levels:
// - the asker cancels its question, and the opponent, not told yet, accepts;
// - the asker's notice is closed by the game without an answer (every
//   dialog closes when, say, the opponent's new level arrives; here the
//   peer closes them all) and the asker shoots on before the yes arrives;
// - both ask at once, each question reaching a machine that asked too, and
//   should either show the other's question, both say yes at once;
// - the shooter's ball is in flight when the shooter accepts, and the
//   restart reaches it only 300 updates later;
// - through a relay that holds the watcher's datagrams a while (a long
//   delay), the watcher's no to the shooter's first question arrives after
//   the shooter withdrew it and asked again, and the yes to the second
//   question follows;
// - both ask, and player 1 cancels and asks again before player 0 hears
//   of it;
// - through the relay, the asker's restart reaches the watcher only after
//   the watcher's yes waited as long as it may;
// - the watcher, on the level screen, says yes and comes back;
// - at the duel's last shot, the watcher hears of the shot and of the
//   shooter's question at once and says yes while it still follows the
//   shot: both record the duel;
#include "debug/Trace.h"
#include "files/SystemUtil.h"
#include "levels/LevelInstance.h"
#include "shell/LevelScreen.h"
#include "support/DuelPeers.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"
#include "widgets/SimpleDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

using namespace Lark;
using namespace DuelPeers;

namespace
{

constexpr const char* kPeerTest = "NetDuelRematchRacePeer.DISABLED_Play";

// The session manager of a peer, whose received messages the test can hold
// back.
class HoldingNetMgr : public NetMgr
{
public:
    using NetMgr::NetMgr;
    void RecvMessages() override
    {
        if (!mHold)
            NetMgr::RecvMessages();
    }
    bool mHold = false;
};

// Does what the test's commands say ("<number> <command> [argument]") and
// reports "done #<number> <result>" when each is done.
class RacePeer : public PeerApp
{
public:

    explicit RacePeer(std::string name) : PeerApp(std::move(name))
    {
        delete mNetMgr;
        mNetMgr = mHolding = new HoldingNetMgr(this);
        // The session's log lines go with the peer's transcript, which a
        // failure shows.
        SetSystemLogHook([](const std::string& line) {
            std::printf("log: %s\n", line.c_str());
            std::fflush(stdout);
        });
    }
    ~RacePeer() override { SetSystemLogHook(nullptr); }

    bool mQuit = false;

protected:
    void Play() override
    {
        if (mCommand.empty())
        {
            std::string line;
            if (!mCommands.Next(line))
                return;
            const size_t space = line.find(' ');
            mNumber = line.substr(0, space);
            mCommand = line.substr(space + 1);
            mStarted = mUpdates;
            mActed = false;
            mAnswered = false;
        }
        std::string result;
        if (Do(result))
        {
            Report("done #" + mNumber + " " + result);
            mCommand.clear();
        }
    }

    std::string DuelState() override { return PeerApp::DuelState() + " command " + mCommand; }

private:
    Dialog* Settled(int id)
    {
        Dialog* dialog = GetDialog(id);
        return dialog != nullptr && dialog->mVisible && dialog->mUpdateCount > 40 ? dialog : nullptr;
    }

    // Clicks the first button of a settled dialog once per command.
    void ClickOnce(Dialog* dialog)
    {
        if (dialog == nullptr || mActed)
            return;
        ClickButton(dialog->mYesButton);
        mActed = true;
    }

    bool Do(std::string& result)
    {
        // Commands that need no duel (the level screen has none).
        if (mCommand == "levels")
            return ToLevelScreen();
        if (mCommand == "back")
            return BackFromLevelScreen();
        if (mCommand == "hold" || mCommand == "release")
        {
            mHolding->mHold = mCommand == "hold";
            return true;
        }
        if (mCommand == "asked")
            return Settled(NetMgr::kDialogRematchAsked) != nullptr;
        if (mCommand == "waited out")
        {
            // A yes whose restart did not come in time: the notice says so.
            return mNetMgr->GetRematchState() == NetMgr::kRematchNone &&
                   Settled(NetMgr::kDialogRematchWait) != nullptr;
        }
        if (mCommand == "accept")
        {
            ClickOnce(Settled(NetMgr::kDialogRematchAsked));
            return mActed && GetDialog(NetMgr::kDialogRematchAsked) == nullptr;
        }
        if (mCommand == "refuse")
        {
            if (Dialog* asked = Settled(NetMgr::kDialogRematchAsked); asked != nullptr && !mActed)
            {
                ClickButton(asked->mNoButton);
                mActed = true;
            }
            return mActed && GetDialog(NetMgr::kDialogRematchAsked) == nullptr;
        }
        if (mCommand == "cancel")
        {
            ClickOnce(Settled(NetMgr::kDialogRematchWait));
            return mActed && GetDialog(NetMgr::kDialogRematchWait) == nullptr;
        }
        if (mCommand == "close")
        {
            KillAllDialogs();
            return true;
        }
        if (mCommand == "quit")
        {
            PushQuit();
            mQuit = true;
            return true;
        }
        if (mCommand.rfind("photo ", 0) == 0)
        {
            // What the player sees, kept when GLIMMER_SCREENSHOT_DIR is set,
            // once the screen has settled: no screen transition, the duel's
            // dialogs settled, none still zooming or sliding.
            if (mTransition != nullptr)
                return false;
            for (int id : {int(DuelLogic::kNextShotDialog), int(NetMgr::kDialogDuelOver),
                           int(NetMgr::kDialogRematchAsked), int(NetMgr::kDialogRematchWait)})
            {
                Dialog* dialog = GetDialog(id);
                if (dialog == nullptr || !dialog->mVisible)
                    continue;
                auto* simple = dynamic_cast<SimpleDialog*>(dialog);
                if (Settled(id) == nullptr ||
                    (simple != nullptr && (simple->mZoomMode != 0 || simple->IsSliding())))
                    return false;
            }
            Photograph("net_" + mCommand.substr(6) + ".png");
            return true;
        }
        NetDuelLogic* duel = Duel();
        if (duel == nullptr)
            return false;
        if (mCommand == "turn")
        {
            if (!AtTurn())
                return false;
            mOldLevel = duel->GetLevel();
            result = duel->IsLocalTurn() ? "shooter" : "watcher";
            return true;
        }
        if (mCommand == "confirm")
            return !ConfirmPowerups() && !ConfirmNextShot() && WaitsToShoot();
        if (mCommand == "fire")
            return Fire();
        if (mCommand == "paused")
        {
            auto* board = static_cast<Board*>(mBoard);
            result = "text " + std::to_string(duel->ShowsPausedText()) + " button " +
                     std::to_string(board->FindButton(Board::kPauseButton)->mVisible);
            return board->IsPaused();
        }
        if (mCommand == "question")
        {
            if (GetDialog(NetMgr::kDialogDuelOver) == nullptr)
                OpenQuestion();
            return Settled(NetMgr::kDialogDuelOver) != nullptr;
        }
        if (mCommand == "ask")
            return Ask();
        if (mCommand == "run 300")
        {
            result = InFlight() ? "in flight" : "landed";
            return mUpdates - mStarted >= 300;
        }
        if (mCommand == "answer")
            return Answer(result);
        if (mCommand == "answer at once")
            return AnswerAtOnce(result);
        if (mCommand == "last")
        {
            if (!AtTurn())
                return false;
            const bool last = duel->GetCurrentPlayer() != duel->GetStartingPlayer() &&
                              duel->GetLevel() != nullptr &&
                              duel->GetLevel()->GetShotsTaken() + 1 >= duel->GetShotLimit();
            result = last ? "last" : "not last";
            return true;
        }
        if (mCommand == "record")
        {
            // The duel results this machine holds for each player.
            for (int i = 0; i < 2; ++i)
            {
                const WinLossRecord& record = mDuelProfiles[i]->GetDuelTotals();
                result += (i == 0 ? "" : " ") + std::to_string(record.mWins) + "/" +
                          std::to_string(record.mDraws) + "/" + std::to_string(record.mLosses);
            }
            return true;
        }
        if (mCommand == "restarted")
            return Restarted(result);
        if (mCommand == "shot")
            return Shot(result);
        result = "unknown command";
        return true;
    }

    // The duel stands at a turn: both ready, the next-shot dialog open.
    bool AtTurn()
    {
        return !ConfirmPowerups() && GetDialog(DuelLogic::kNextShotDialog) != nullptr &&
               mNetMgr->AreBothPlayersReady();
    }

    bool InFlight()
    {
        LevelInstance* level = Duel()->GetLevel();
        return level != nullptr && level->GetPlayState() == LevelInstance::kShotInPlay;
    }

    bool Fire()
    {
        if (InFlight())
            return true;
        AimAndLaunch(0);
        return false;
    }

    // The question the options' Restart asks (dialog 25), answered with
    // Rematch; done once this machine waits for the answer.
    bool Ask()
    {
        if (GetDialog(NetMgr::kDialogRematchWait) != nullptr)
            return true;
        if (Dialog* question = Settled(NetMgr::kDialogDuelOver))
            ClickOnce(question);
        else if (GetDialog(NetMgr::kDialogDuelOver) == nullptr && !mActed)
            OpenQuestion();
        return false;
    }

    // What the options' Restart does in a network duel.
    void OpenQuestion()
    {
        Duel()->HandleMenuButton(21);
        mLastInput = mUpdates;
    }

    // Releases the held messages; should they bring the opponent's
    // question, holds again at once and answers yes, so that the answer
    // leaves before the opponent's can arrive. Done once answered, or once
    // this machine's notice has closed without a question.
    bool Answer(std::string& result)
    {
        if (!mActed)
        {
            mHolding->mHold = false;
            mActed = true;
            return false;
        }
        if (Dialog* asked = GetDialog(NetMgr::kDialogRematchAsked))
        {
            mHolding->mHold = true;
            if (asked->mVisible && asked->mUpdateCount > 40 && !mAnswered)
            {
                ClickButton(asked->mYesButton);
                mAnswered = true;
            }
            return false;
        }
        result = mAnswered ? "yes" : "no question";
        return mAnswered || GetDialog(NetMgr::kDialogRematchWait) == nullptr;
    }

    // Releases the held messages and says yes to the opponent's question
    // in the update it arrives, as a player quick on the button does (the
    // press is the dialog's own Rematch); says whether this machine still
    // followed the opponent's turn then.
    bool AnswerAtOnce(std::string& result)
    {
        if (!mActed)
        {
            mHolding->mHold = false;
            mActed = true;
            return false;
        }
        if (GetDialog(NetMgr::kDialogRematchAsked) == nullptr)
            return false;
        NetDuelLogic* duel = Duel();
        const bool following = duel != nullptr && !duel->IsLocalTurn() && duel->GetNetUpdate() > 0 &&
                               (duel->GetNetUpdate() < duel->GetRemoteUpdate() || duel->GetEndUpdateIn() > 0);
        mNetMgr->DialogButtonDepress(NetMgr::kDialogRematchAsked, 1000);
        result = following ? "yes while following" : "yes";
        return true;
    }

    // What the power-up choice's Choose Level does; done on the level
    // screen.
    bool ToLevelScreen()
    {
        if (!mActed)
        {
            mNetMgr->SendPlayerStatus(false, 1, false);
            ShowLevelScreen(std::string(), 0);
            mActed = true;
        }
        return mLevelScreen != nullptr && mTransition == nullptr;
    }

    // The level screen's Play on the level it shows (the duel's); done once
    // the new duel's board stands. A yes stands behind its notice until the
    // restart comes: the notice takes the clicks meanwhile, as it would a
    // player's.
    bool BackFromLevelScreen()
    {
        auto* screen = static_cast<LevelScreen*>(mLevelScreen);
        if (screen != nullptr && screen->GetSelected() != nullptr && !mActed && mTransition == nullptr &&
            mDialogList.empty())
        {
            ClickButton(screen->GetPlayButton());
            mActed = true;
        }
        NetDuelLogic* duel = Duel();
        return mActed && duel != nullptr && duel->GetLevel() != nullptr && mLevelScreen == nullptr;
    }

    // The old level is no longer part of the duel, no rematch dialog is
    // open, and the new duel's first turn stands with both ready.
    bool Restarted(std::string& result)
    {
        NetDuelLogic* duel = Duel();
        const bool oldGone = mOldLevel.Get() != duel->GetLevel() && !HoldsOldLevel();
        if (!oldGone || GetDialog(NetMgr::kDialogRematchWait) != nullptr ||
            GetDialog(NetMgr::kDialogDuelOver) != nullptr || !AtTurn())
            return false;
        result = Digest(duel->GetCurrentPlayer(), false);
        return true;
    }

    // Plays the turn to its end on the shooter, follows it on the watcher;
    // done when the turn has closed here.
    bool Shot(std::string& result)
    {
        NetDuelLogic* duel = Duel();
        if (duel->GetNetUpdate() > 0)
        {
            mTurnPlayer = duel->GetCurrentPlayer();
            mInTurn = true;
        }
        else if (mInTurn)
        {
            mInTurn = false;
            result = Digest(mTurnPlayer, true);
            return true;
        }
        if (ConfirmPowerups() || !duel->IsLocalTurn() || ConfirmNextShot())
            return false;
        AimAndLaunch(mShots++);
        return false;
    }

    // The level of the first turn is still one of the players' levels.
    bool HoldsOldLevel()
    {
        NetDuelLogic* duel = Duel();
        return mOldLevel.Get() == duel->GetPlayerLevel(0) || mOldLevel.Get() == duel->GetPlayerLevel(1);
    }

    // What both machines must agree on.
    std::string Digest(int player, bool withLevel)
    {
        NetDuelLogic* duel = Duel();
        auto score = [&](int i) {
            LevelInstance* level = duel->GetPlayerLevel(i);
            return std::to_string(level != nullptr ? level->GetScore() : duel->GetStoredScore(i));
        };
        std::string text = "current " + std::to_string(duel->GetCurrentPlayer()) + " over " +
                           std::to_string(duel->IsDuelOver()) + " scores " + score(0) + "," + score(1) +
                           " old level " + std::to_string(HoldsOldLevel());
        if (withLevel)
            text += " hash " + std::to_string(NetDuelLogic::HashLevelState(duel->GetPlayerLevel(player)));
        return text;
    }

    HoldingNetMgr* mHolding;
    std::string mNumber;
    std::string mCommand;
    int mStarted = 0;
    bool mActed = false;
    bool mAnswered = false;
    RefPtr<LevelInstance> mOldLevel; // held so that a new one cannot take its place
    bool mInTurn = false;
    int mTurnPlayer = 0;
    int mShots = 0;
};

class NetDuelRematchRacePeer : public GameTest::GameWindowTest
{
};

// Two connected peers, told apart by their part in the first turn; each
// test starts them (about a minute under the sanitizers) and tells them to
// quit at its end.
class NetDuelRematchRace : public testing::Test
{
protected:
    NetDuelRematchRace() : mAnn("Ann", kPeerTest), mBob("Bob", kPeerTest) {}

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        ConnectPeers(mAnn, mBob, mRelay.get());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const auto [annTurn, bobTurn] = Both("turn");
        ASSERT_NE(annTurn, bobTurn) << "one shoots, the other watches";
        mShooter = annTurn == "shooter" ? &mAnn : &mBob;
        mWatcher = annTurn == "shooter" ? &mBob : &mAnn;
    }

    void TearDown() override
    {
        if (mShooter != nullptr)
            Quit();
    }

    // Commands one after the other.
    void Steps(std::initializer_list<std::pair<PeerProcess*, const char*>> steps)
    {
        for (const auto& [peer, command] : steps)
            Do(*peer, command);
    }

    // Sends one command and returns what the peer reported when done; an
    // empty text when it never was (the test has failed then).
    std::string Do(PeerProcess& peer, const std::string& command)
    {
        const std::string number = std::to_string(++mCommands);
        peer.Send(number + " " + command);
        const std::string prefix = "done #" + number + " ";
        if (!WaitForReports({&peer}, prefix, {&mAnn, &mBob}))
        {
            ADD_FAILURE() << command << " was not done" << mAnn.mTranscript << mBob.mTranscript;
            return "";
        }
        return FindReport(peer, prefix).substr(prefix.size());
    }

    // The same command to both peers at once; what each reported.
    std::pair<std::string, std::string> Both(const std::string& command)
    {
        return Together(command, command);
    }

    // Ann's and Bob's commands at once; what each reported.
    std::pair<std::string, std::string> Together(const std::string& annCommand, const std::string& bobCommand)
    {
        const std::string number = std::to_string(++mCommands);
        mAnn.Send(number + " " + annCommand);
        mBob.Send(number + " " + bobCommand);
        const std::string prefix = "done #" + number + " ";
        if (!WaitForReports({&mAnn, &mBob}, prefix))
        {
            ADD_FAILURE() << annCommand << ", " << bobCommand << " was not done" << mAnn.mTranscript
                          << mBob.mTranscript;
            return {};
        }
        return {FindReport(mAnn, prefix).substr(prefix.size()),
                FindReport(mBob, prefix).substr(prefix.size())};
    }

    // Both peers follow the next shot to its end and must agree on it.
    void PlayTheNextShot(bool restarted)
    {
        const auto [ann, bob] = Both("shot");
        EXPECT_EQ(ann, bob) << "both machines played the same shot of the same duel";
        EXPECT_NE(ann.find(restarted ? "old level 0" : "old level 1"), std::string::npos) << ann;
    }

    // Both stand at the first turn of the same new duel.
    void ExpectBothRestarted()
    {
        const auto [ann, bob] = Both("restarted");
        EXPECT_EQ(ann, bob);
        EXPECT_NE(ann.find("over 0 scores 0,0 old level 0"), std::string::npos) << ann;
    }

    void Quit()
    {
        mAnn.Send("0 quit");
        mBob.Send("0 quit");
        const int annStatus = mAnn.Wait();
        const int bobStatus = mBob.Wait();
        EXPECT_TRUE(WIFEXITED(annStatus) && WEXITSTATUS(annStatus) == 0) << mAnn.mTranscript;
        EXPECT_TRUE(WIFEXITED(bobStatus) && WEXITSTATUS(bobStatus) == 0) << mBob.mTranscript;
    }

    // The side (0 Ann, 1 Bob) of a peer, as the relay knows it.
    int Side(const PeerProcess* peer) const { return peer == &mAnn ? 0 : 1; }

    // The relay between the peers, when the test has one.
    std::unique_ptr<PeerRelay> mRelay;
    PeerProcess mAnn;
    PeerProcess mBob;
    // Set once both boards stand at the first turn.
    PeerProcess* mShooter = nullptr;
    PeerProcess* mWatcher = nullptr;
    int mCommands = 0;
};

}

// The same, the peers talking through a relay of the test.
class NetDuelRematchRelayRace : public NetDuelRematchRace
{
protected:
    NetDuelRematchRelayRace() { mRelay = std::make_unique<PeerRelay>(); }
};

// One peer; run only by the NetDuelRematchRace tests below.
TEST_F(NetDuelRematchRacePeer, DISABLED_Play)
{
    PlayPeer<RacePeer>("NetDuelRematchRace", [](RacePeer& app) { EXPECT_TRUE(app.mQuit); });
}

TEST_F(NetDuelRematchRace, TheAskerCancelsThenTheOpponentAcceptsAndBothPlayOnInTheDuel)
{
    Steps({{mWatcher, "photo watcher_next_shot"}, {mShooter, "confirm"}, {mShooter, "question"}});
    // The shooter's question pauses its board, and the watcher's with it:
    // "PAUSED", and no button to end a pause that is not the watcher's.
    EXPECT_EQ(Do(*mWatcher, "paused"), "text 1 button 0");
    Steps({{mShooter, "photo restart_question"},
           {mWatcher, "photo watcher_sees_the_shooter_pause"},
           {mShooter, "ask"},
           {mWatcher, "asked"},
           {mWatcher, "hold"},
           {mShooter, "cancel"},
           {mWatcher, "accept"},
           {mWatcher, "release"}});
    PlayTheNextShot(false);
}

TEST_F(NetDuelRematchRace, TheAskersNoticeClosesAndItShootsBeforeTheYesArrivesAndBothPlayOn)
{
    Steps({{mShooter, "confirm"},
           {mShooter, "ask"},
           {mWatcher, "asked"},
           {mWatcher, "hold"},
           {mShooter, "close"},
           {mShooter, "fire"},
           {mWatcher, "accept"},
           {mWatcher, "release"}});
    PlayTheNextShot(false);
}

TEST_F(NetDuelRematchRace, BothAskAtOnceAndBothStartTheSameNewDuel)
{
    Steps({{&mAnn, "hold"}, {&mBob, "hold"}, {&mAnn, "ask"}, {&mBob, "ask"}});
    // Should a question show, both say yes before either yes arrives.
    const auto [ann, bob] = Both("answer");
    EXPECT_EQ(ann, "no question") << "the crossing questions are one rematch";
    EXPECT_EQ(bob, "no question");
    Both("release");
    ExpectBothRestarted();
    PlayTheNextShot(true);
}

TEST_F(NetDuelRematchRace, TheShooterAcceptsWithItsBallInFlightAndBothStartTheSameNewDuel)
{
    // The watcher's question reaches the shooter once its ball flies.
    Steps({{mShooter, "confirm"},
           {mShooter, "hold"},
           {mWatcher, "ask"},
           {mShooter, "fire"},
           {mShooter, "release"},
           {mShooter, "asked"},
           {mShooter, "hold"},
           {mShooter, "accept"}});
    EXPECT_EQ(Do(*mShooter, "run 300"), "in flight") << "no shot of the old duel ends after the yes";
    Do(*mShooter, "release");
    ExpectBothRestarted();
    PlayTheNextShot(true);
}

TEST_F(NetDuelRematchRelayRace, ANoToAWithdrawnQuestionArrivesAfterTheNextQuestionAndItsYesStartsBothAnew)
{
    Steps({{mShooter, "ask"}, {mWatcher, "asked"}});
    // The watcher's datagrams are held (a long delay): its no to question 1
    // comes after the shooter withdrew it and asked again.
    mRelay->Hold(Side(mWatcher), true);
    Steps({{mWatcher, "refuse"}, {mShooter, "cancel"}, {mShooter, "ask"}, {mWatcher, "asked"}, {mWatcher, "accept"}});
    mRelay->Hold(Side(mWatcher), false);
    ExpectBothRestarted();
    PlayTheNextShot(true);
}

TEST_F(NetDuelRematchRelayRace, AYesWhoseRestartComesAfterTheWaitRanOutStillStartsBothAnew)
{
    Steps({{mShooter, "ask"}, {mWatcher, "asked"}});
    // The shooter's datagrams are held (a long delay): the yes reaches it
    // and it restarts, but the restart reaches the watcher only after its
    // wait ran out and counted as a no.
    mRelay->Hold(Side(mShooter), true);
    Steps({{mWatcher, "accept"}, {mWatcher, "waited out"}, {mWatcher, "photo rematch_not_started"}});
    mRelay->Hold(Side(mShooter), false);
    ExpectBothRestarted();
    PlayTheNextShot(true);
}

TEST_F(NetDuelRematchRace, BothAskAndPlayerOneAsksAgainBeforePlayerZeroHearsOfItAndBothStartTheSameNewDuel)
{
    // At the first turn player 0 shoots.
    PeerProcess* player0 = mShooter;
    PeerProcess* player1 = mWatcher;
    Steps({{&mAnn, "hold"},
           {&mBob, "hold"},
           {player0, "ask"},
           {player1, "ask"},
           {player1, "cancel"},
           {player1, "ask"},
           {player0, "release"},
           {player0, "asked"},
           {player0, "accept"},
           {player1, "release"}});
    ExpectBothRestarted();
    PlayTheNextShot(true);
}

TEST_F(NetDuelRematchRace, AYesGivenOnTheLevelScreenAndBothStartTheSameNewDuel)
{
    // The restart is held back a while: the yes's notice stands over the
    // level screen.
    Steps({{mWatcher, "levels"},
           {mShooter, "ask"},
           {mWatcher, "asked"},
           {mWatcher, "hold"},
           {mWatcher, "accept"},
           {mWatcher, "photo yes_on_the_level_screen"},
           {mWatcher, "release"},
           {mWatcher, "back"}});
    ExpectBothRestarted();
    PlayTheNextShot(true);
}

TEST_F(NetDuelRematchRace, AWatcherStillFollowingTheDuelsLastShotAcceptsAtOnceAndBothRecordTheDuel)
{
    // The duel played on to its last shot (a few shots each).
    for (int shots = 0; shots < 40 && Both("last").first == "not last"; ++shots)
        PlayTheNextShot(false);
    PeerProcess* shooter = Do(mAnn, "turn") == "shooter" ? &mAnn : &mBob;
    PeerProcess* watcher = shooter == &mAnn ? &mBob : &mAnn;
    // The watcher hears nothing of the last shot until the shooter asks.
    Steps({{watcher, "hold"}, {shooter, "shot"}, {shooter, "ask"}});
    EXPECT_EQ(Do(*watcher, "answer at once"), "yes while following");
    ExpectBothRestarted();
    const auto [ann, bob] = Both("record");
    EXPECT_EQ(ann, bob) << "both machines recorded the duel";
    EXPECT_NE(ann, "0/0/0 0/0/0") << "the duel was recorded";
}
