// A network duel's restart and leaving between two real game processes
// (the peers of support/DuelPeers.h, each running
// NetDuelRematchPeer.DISABLED_Play). Restart does not reload the level on
// one machine alone: the shooter opens the options with Escape and clicks
// Restart, which asks "Play another duel?" (dialog 25); Rematch sends the
// question, the shooter waits (dialog 27) and the opponent is asked
// (dialog 26); the opponent's Rematch restarts the duel on both machines,
// whose first shot then leaves both levels alike. Leaving asks first in
// the duel's own words (dialog 5): Cancel keeps the duel, Main Menu ends
// it, and the opponent is shown the lost connection (dialog 21).
#include "NetConnectionRUDP.h"
#include "dialogs/OptionsDialog.h"
#include "files/SystemUtil.h"
#include "levels/LevelInstance.h"
#include "support/DuelPeers.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

#include "common/LocStrings.h"
#include "parse/Localizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Lark;
using namespace DuelPeers;

namespace
{

constexpr const char* kPeerTest = "NetDuelRematchPeer.DISABLED_Play";

// The session manager of a peer whose connection's clock the test can
// stop: a closing connection then neither gives up on the other machine's
// answer nor closes without it, as when a loaded machine runs the game's
// updates long before the connection's closing time has passed.
class ClockedNetMgr : public NetMgr
{
public:
    using NetMgr::NetMgr;
    void StopClock()
    {
        mStoppedAt = GetTicksMs();
        mStopped = true;
    }
    void RunClock() { mStopped = false; }

protected:
    NetConnection* CreateConnection() override
    {
        auto* connection = new NetConnectionRUDP();
        connection->SetClock([this] { return mStopped ? mStoppedAt : GetTicksMs(); });
        return connection;
    }

private:
    bool mStopped = false;
    uint32_t mStoppedAt = 0;
};

class RematchPeer : public PeerApp
{
public:
    enum Phase
    {
        kFirstTurn, // both ready; the shooter confirms its turn
        kAskRematch,
        kWaitAnswer,
        kAnswer,
        kRestarted, // one shot of the new duel
        kLeave,
        kLeaveAgain,
        kStayOrLost,
        kEnd
    };

    // A connection closes within a second and a half (its closing time and
    // a round trip); a leaver still connected after this never closed it.
    static constexpr std::chrono::seconds kCloseBound{30};

    explicit RematchPeer(std::string name) : PeerApp(std::move(name))
    {
        delete mNetMgr;
        mNetMgr = mClocked = new ClockedNetMgr(this);
    }

    Phase mPhase = kFirstTurn;

protected:
    void Play() override
    {
        switch (mPhase)
        {
        case kFirstTurn: FirstTurn(); break;
        case kAskRematch: AskRematch(); break;
        case kWaitAnswer: WaitForRestart(); break;
        case kAnswer: Answer(); break;
        case kRestarted: PlayOneShot(); break;
        case kLeave: Leave(false); break;
        case kLeaveAgain: Leave(true); break;
        case kStayOrLost: StayOrLost(); break;
        case kEnd: End(); break;
        }
    }

private:
    // A dialog open long enough to have settled (its zoom is over).
    Dialog* Settled(int id)
    {
        Dialog* dialog = GetDialog(id);
        return dialog != nullptr && dialog->mVisible && dialog->mUpdateCount > 40 ? dialog : nullptr;
    }

    // Header and lines, and with withButton the first button's label.
    std::string Texts(Dialog* dialog, bool withButton)
    {
        std::string text = dialog->mHeader.ToUTF8() + "|" + dialog->mLines.ToUTF8();
        if (withButton)
            text += "|" + (dialog->mYesButton != nullptr ? dialog->mYesButton->mLabel.ToUTF8() : std::string());
        return text;
    }

    void FirstTurn()
    {
        NetDuelLogic* duel = Duel();
        if (duel == nullptr || TakeRematchQuestion())
            return;
        if (ConfirmPowerups() || !duel->IsLocalTurn() || ConfirmNextShot() || !WaitsToShoot())
            return;
        mOldLevel = duel->GetLevel();
        PressKey(SDLK_ESCAPE);
        mPhase = kAskRematch;
    }

    // The options, then Restart, then the question's Rematch.
    void AskRematch()
    {
        if (Dialog* question = Settled(NetMgr::kDialogDuelOver))
        {
            Report("question " + Texts(question, true));
            Photograph("net_rematch_question.png");
            ClickButton(question->mYesButton);
            mPhase = kWaitAnswer;
            return;
        }
        auto* options = dynamic_cast<OptionsDialog*>(Settled(OptionsDialog::kDialogId));
        if (options != nullptr && GetDialog(NetMgr::kDialogDuelOver) == nullptr)
        {
            Widget* restart = options->GetControl(OptionsDialog::ID_RESTART);
            if (restart == nullptr || restart->mDisabled)
            {
                Report("restart disabled");
                mPhase = kEnd;
                return;
            }
            ClickButton(restart);
        }
    }

    bool TakeRematchQuestion()
    {
        Dialog* asked = Settled(NetMgr::kDialogRematchAsked);
        if (asked == nullptr)
            return false;
        if (!mOldLevel && Duel() != nullptr)
            mOldLevel = Duel()->GetLevel();
        mPhase = kAnswer;
        return true;
    }

    void Answer()
    {
        Dialog* asked = Settled(NetMgr::kDialogRematchAsked);
        if (asked == nullptr)
            return;
        Report("asked " + Texts(asked, true));
        Photograph("net_rematch_asked.png");
        ClickButton(asked->mYesButton);
        mPhase = kWaitAnswer;
    }

    // The asker reports its wait once; both report the new duel's level.
    void WaitForRestart()
    {
        if (!mSawWait && GetDialog(NetMgr::kDialogRematchWait) != nullptr)
        {
            mSawWait = true;
            Report("waiting " + Texts(GetDialog(NetMgr::kDialogRematchWait), false));
        }
        NetDuelLogic* duel = Duel();
        if (duel == nullptr || duel->GetLevel() == nullptr || duel->GetLevel() == mOldLevel.Get() ||
            GetDialog(NetMgr::kDialogRematchWait) != nullptr || GetDialog(NetMgr::kDialogRematchAsked) != nullptr)
            return;
        Report(std::string("restarted turn ") + std::to_string(duel->GetNetUpdate()) + " over " +
               std::to_string(duel->IsDuelOver()));
        mOldLevel = nullptr;
        mPhase = kRestarted;
    }

    // Both report the digest after the new duel's first shot; then the
    // next shooter leaves.
    void PlayOneShot()
    {
        NetDuelLogic* duel = Duel();
        if (duel == nullptr)
            return;
        if (duel->GetNetUpdate() > 0)
        {
            mTurnPlayer = duel->GetCurrentPlayer();
            mInTurn = true;
        }
        else if (mInTurn)
        {
            mInTurn = false;
            mShotDone = true;
            Report("shot hash " + std::to_string(NetDuelLogic::HashLevelState(duel->GetPlayerLevel(mTurnPlayer))));
        }
        if (ConfirmPowerups() || !duel->IsLocalTurn() || ConfirmNextShot())
            return;
        if (!mShotDone)
        {
            AimAndLaunch(0);
            return;
        }
        if (WaitsToShoot())
        {
            PressKey(SDLK_ESCAPE);
            mPhase = kLeave;
        }
    }

    // Main Menu in the options asks first; Cancel the first time, then,
    // once the test says so, the question's Main Menu.
    void Leave(bool confirm)
    {
        if (Dialog* question = Settled(RelaxLogic::kQuitConfirmDialog))
        {
            if (!confirm)
            {
                Report("leave " + Texts(question, true));
                Photograph("net_leave_duel.png");
                ClickButton(question->mNoButton);
                mPhase = kLeaveAgain;
                return;
            }
            if (!mAskedToConfirm)
            {
                Report("leave again " + Texts(question, true));
                mAskedToConfirm = true;
            }
            std::string line;
            if (!mCommands.Next(line) || line != "confirm")
                return;
            mClocked->StopClock();
            ClickButton(question->mYesButton);
            mPhase = kStayOrLost;
            mLeft = true;
            mLeftAt = std::chrono::steady_clock::now();
            return;
        }
        auto* options = dynamic_cast<OptionsDialog*>(Settled(OptionsDialog::kDialogId));
        if (options == nullptr || GetDialog(RelaxLogic::kQuitConfirmDialog) != nullptr)
            return;
        if (confirm && !mReportedStay)
        {
            mReportedStay = true;
            Report("stayed connected " + std::to_string(mNetMgr->IsConnected()));
        }
        ClickButton(options->GetControl(OptionsDialog::ID_BACK));
    }

    // The one who left reports the main menu, and once its connection has
    // closed, the end; the other the lost connection; both then wait to be
    // told to quit. Closing takes the other machine's answer, or the
    // connection's closing time when none comes: wall-clock time, which the
    // game's updates do not measure (a loaded machine runs many of them
    // meanwhile), so the leaver waits for the close itself, within a
    // generous bound. The test runs the leaver's clock again once the main
    // menu stands.
    void StayOrLost()
    {
        if (mLeft && mMainMenu != nullptr && GetDialogCount() == 0)
        {
            if (!mReportedMainMenu)
            {
                Report("main menu");
                mReportedMainMenu = true;
            }
            std::string line;
            if (mCommands.Next(line) && line == "run clock")
                mClocked->RunClock();
            if (!mNetMgr->IsConnected() || std::chrono::steady_clock::now() - mLeftAt > kCloseBound)
            {
                Report("end main menu connected " + std::to_string(mNetMgr->IsConnected()));
                mPhase = kEnd;
            }
        }
        if (!mLeft && Settled(NetMgr::kDialogLost) != nullptr)
        {
            Report("end lost " + Texts(GetDialog(NetMgr::kDialogLost), false));
            Photograph("net_duel_left_by_opponent.png");
            mPhase = kEnd;
        }
    }

    void End()
    {
        std::string line;
        if (mCommands.Next(line) && line == "quit")
            PushQuit();
    }

public:
    // The watcher is told when its opponent leaves.
    void WatchForLeaving()
    {
        if (mPhase == kRestarted && mShotDone && GetDialog(NetMgr::kDialogLost) != nullptr)
            mPhase = kStayOrLost;
    }

protected:
    void EveryUpdate() override { WatchForLeaving(); }

private:
    RefPtr<LevelInstance> mOldLevel; // held so that a new one cannot take its place
    bool mSawWait = false;
    bool mInTurn = false;
    int mTurnPlayer = 0;
    bool mShotDone = false;
    bool mReportedStay = false;
    bool mAskedToConfirm = false;
    bool mLeft = false;
    bool mReportedMainMenu = false;
    std::chrono::steady_clock::time_point mLeftAt;
    ClockedNetMgr* mClocked; // the application's manager
};

class NetDuelRematchPeer : public GameTest::GameWindowTest
{
};

// The first report starting with prefix that any of the peers makes, and
// which peer made it; empty when a peer ends or freezes first.
std::string WaitForReportOfAny(const std::vector<PeerProcess*>& peers, const std::string& prefix,
                               PeerProcess** from)
{
    const auto giveUp = std::chrono::steady_clock::now() + kFrozenPeer;
    while (std::chrono::steady_clock::now() < giveUp)
    {
        for (PeerProcess* p : peers)
            if (HasReport(*p, prefix))
            {
                *from = p;
                return FindReport(*p, prefix);
            }
        if (!ReadReports(peers))
            break;
    }
    return "";
}
}

// One peer; run only by NetDuelRematch below.
TEST_F(NetDuelRematchPeer, DISABLED_Play)
{
    PlayPeer<RematchPeer>("NetDuelRematch",
                          [](RematchPeer& app) { EXPECT_EQ(app.mPhase, RematchPeer::kEnd); });
}

// Two game processes (about a minute under the sanitizers): they connect,
// ask and accept a rematch, play a shot of the new duel and one leaves. The
// datagrams go through a relay of the test, which holds what the staying
// machine sends from the leaver's Main Menu on, and the leaver's connection
// clock stands still meanwhile: its main menu stands before its connection
// has closed, as on a slow line or a loaded machine, and it must report the
// closed connection all the same once the close goes on.
TEST(NetDuelRematch, RestartAsksTheOpponentAndLeavingIsConfirmedAndSeenByTheOpponent)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    LoadStringTable(std::string(GLIMMER_DATA_SET_DIR) + "/properties/strings.xml");
    PeerRelay relay;
    PeerProcess ann("Ann", kPeerTest);
    PeerProcess bob("Bob", kPeerTest);
    ConnectPeers(ann, bob, &relay);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // The first shooter is asked whether to play another duel; the other
    // machine is asked for the rematch while the asker waits.
    ASSERT_TRUE(WaitForReports({&ann, &bob}, "restarted ")) << ann.mTranscript << bob.mTranscript;
    PeerProcess* asker = FindReport(ann, "question ").empty() ? &bob : &ann;
    PeerProcess* other = asker == &ann ? &bob : &ann;
    const std::string otherName = other == &ann ? "Ann" : "Bob";
    const std::string askerName = asker == &ann ? "Ann" : "Bob";
    EXPECT_EQ(FindReport(*asker, "question "), "question " + GetLocString(83).ToUTF8() + "|" +
                                                    GetLocString(77).ToUTF8() + "|" + GetLocString(83).ToUTF8());
    EXPECT_EQ(FindReport(*other, "question "), "") << "only the asker is asked";
    EXPECT_EQ(FindReport(*asker, "waiting "),
              "waiting " + GetLocString(79).ToUTF8() + "|" + GetLocStringFormatted(80, LarkString(otherName)).ToUTF8());
    EXPECT_EQ(FindReport(*other, "asked "), "asked " + GetLocString(83).ToUTF8() + "|" +
                                                GetLocStringFormatted(78, LarkString(askerName)).ToUTF8() + "|" +
                                                GetLocString(83).ToUTF8());
    // Both machines stand at the start of a new duel, idle between turns.
    EXPECT_EQ(FindReport(ann, "restarted "), "restarted turn 0 over 0");
    EXPECT_EQ(FindReport(bob, "restarted "), "restarted turn 0 over 0");

    // The new duel's first shot leaves both levels alike.
    ASSERT_TRUE(WaitForReports({&ann, &bob}, "shot hash ")) << ann.mTranscript << bob.mTranscript;
    EXPECT_EQ(FindReport(ann, "shot hash "), FindReport(bob, "shot hash "));

    // The next shooter leaves: asked in the duel's words, Cancel stays in
    // the duel, Main Menu leaves it and the opponent sees the lost
    // connection.
    PeerProcess* leaver = nullptr;
    ASSERT_NE(WaitForReportOfAny({&ann, &bob}, "leave again ", &leaver), "")
        << ann.mTranscript << bob.mTranscript;
    PeerProcess* stayer = leaver == &ann ? &bob : &ann;
    // The main menu stands while the leaver's connection still closes: the
    // other machine's answer is held, the leaver's clock stands still.
    relay.Hold(stayer == &ann ? 0 : 1, true);
    leaver->Send("confirm");
    ASSERT_TRUE(WaitForReports({leaver}, "main menu", {&ann, &bob})) << ann.mTranscript << bob.mTranscript;
    relay.Hold(stayer == &ann ? 0 : 1, false);
    leaver->Send("run clock");
    ASSERT_TRUE(WaitForReports({&ann, &bob}, "end ")) << ann.mTranscript << bob.mTranscript;
    const std::string leaverName = leaver == &ann ? "Ann" : "Bob";
    const std::string leaveTexts =
        GetLocString(1272).ToUTF8() + "|" + GetLocString(1273).ToUTF8() + "|" + GetLocString(93).ToUTF8();
    EXPECT_EQ(FindReport(*leaver, "leave "), "leave " + leaveTexts);
    EXPECT_EQ(FindReport(*leaver, "stayed connected "), "stayed connected 1") << "Cancel keeps the duel";
    EXPECT_EQ(FindReport(*leaver, "leave again "), "leave again " + leaveTexts);
    EXPECT_EQ(FindReport(*leaver, "end "), "end main menu connected 0");
    EXPECT_EQ(FindReport(*stayer, "end "),
              "end lost " + GetLocString(56).ToUTF8() + "|" + GetLocStringFormatted(57, LarkString(leaverName)).ToUTF8());

    ann.Send("quit");
    bob.Send("quit");
    const int annStatus = ann.Wait();
    const int bobStatus = bob.Wait();
    EXPECT_TRUE(WIFEXITED(annStatus) && WEXITSTATUS(annStatus) == 0) << ann.mTranscript;
    EXPECT_TRUE(WIFEXITED(bobStatus) && WEXITSTATUS(bobStatus) == 0) << bob.mTranscript;
    GetStringTable().Clear();
}
