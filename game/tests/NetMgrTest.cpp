// The session manager on its test bench (NetMgrBench.h).
#include "NetMgrBench.h"

#include "dialogs/PowerupWidget.h"
#include "net/NetProfile.h"
#include "net/NetProfileMgr.h"

using namespace Lark;
using namespace NetMgrTest;

TEST(NetMgr, AskingForThePeerShowsThePlainAddressDialog)
{
    NetBench bench;
    bench.mApp.RegistryWriteString("SimpleInputDialog_NetMgrIpAddr", "10.1.2.3");
    bench.mNet.StartNetDuel();
    // Starting a network duel opens address dialog 19, prefilled with the address written to the
    // registry beforehand. The session state moves to 1, yet nothing connects until an address is
    // confirmed.
    EXPECT_EQ(bench.mNet.GetSessionState(), 1);
    auto* dialog = dynamic_cast<SimpleInputDialog*>(bench.mApp.GetDialog(19));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mHeader.ToStdString(), "Enter Address");
    EXPECT_EQ(dialog->GetText().ToStdString(), "10.1.2.3");
    EXPECT_EQ(dialog->mX, 262);
    EXPECT_EQ(dialog->mY, 20);
    EXPECT_EQ(dialog->mWidth, 500);
    EXPECT_FALSE(bench.mNet.IsConnected()) << "nothing connects before an address";
}

// Dialog 19's buttons: what is shown, where the session stands.
TEST(NetMgr, ConnectingToTheTypedAddress)
{
    // One row for each button press on dialog 19: what was typed, which button (1000 or 1001), and
    // whether Fake() accepts the connect. It then gives which notice must show with which lines,
    // whether dialog 19 stays, the session state and the message types sent afterwards.
    struct Case
    {
        const char* name;
        std::string typed;
        int button;
        bool accept;
        int noticeShown;          // dialog showing afterwards, 0 none
        std::string noticeLines;
        bool addressDialogStays;
        int state;
        std::vector<int> sent;
    };
    // Only an address that resolves, with a valid port, and that Fake() accepts sends a hello;
    // notice 30 then replaces dialog 19. An empty, unresolvable or out-of-range port (99999 is
    // above 65535) gives notice 22 with one text, and a refused connect gives another; both leave
    // dialog 19 open for a retry. Button 1001 closes everything and returns to state 0.
    const std::vector<Case> cases = {
        {"empty", "", 1000, true, 22, "s58", true, 1, {}},
        {"unresolvable", "nobody.invalid", 1000, true, 22, "s58", true, 1, {}},
        {"bad port", "127.0.0.1:99999", 1000, true, 22, "s58", true, 1, {}},
        {"refused at once", "127.0.0.1", 1000, false, 22, "s59", true, 1, {}},
        {"connected", "127.0.0.1:4000", 1000, true, 30, "s61", false, 1, {kDuelMsgHello}},
        {"cancelled", "127.0.0.1", 1001, true, 0, "", false, 0, {}},
    };
    for (const Case& c : cases)
    {
        // Tags every failure with the row's name, since all rows share one loop.
        SCOPED_TRACE(c.name);
        // A fresh bench per row keeps one row's dialogs and sent messages out of the next.
        NetBench bench;
        bench.StartWithAddress(c.typed);
        // Set after StartWithAddress and before the button press, because the press is what tries
        // to connect.
        bench.Fake().mAcceptConnect = c.accept;
        bench.mNet.DialogButtonDepress(19, c.button);
        // noticeShown 0 means no dialog at all may remain, so the whole dialog count is checked.
        if (c.noticeShown != 0)
            EXPECT_EQ(bench.DialogLines(c.noticeShown), c.noticeLines);
        else
            EXPECT_EQ(bench.mApp.GetDialogCount(), 0);
        EXPECT_EQ(bench.mApp.GetDialog(19) != nullptr, c.addressDialogStays);
        EXPECT_EQ(bench.mNet.GetSessionState(), c.state);
        EXPECT_EQ(bench.Fake().SentTypes(), c.sent);
    }

    // The successful row is replayed outside the table to see where it connected and which profile
    // it made.
    NetBench bench;
    bench.StartWithAddress("127.0.0.1:4000");
    bench.mNet.DialogButtonDepress(19, 1000);
    EXPECT_EQ(bench.Fake().mConnectedTo, "127.0.0.1:4000");
    // The typed address keeps its port, since 4000 is not the stripped default, and becomes the
    // current net profile's name.
    NetProfile* current = bench.mNet.GetNetProfiles()->GetCurrentNetProfile();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->mName.ToStdString(), "127.0.0.1:4000");
    // The connecting notice's button cancels the session.
    bench.mNet.DialogButtonDepress(30, 1000);
    // Cancelling from notice 30 returns to state 0, closes that notice and disconnects Fake()
    // exactly once.
    EXPECT_EQ(bench.mNet.GetSessionState(), 0);
    EXPECT_EQ(bench.mApp.GetDialog(30), nullptr);
    EXPECT_EQ(bench.Fake().mDisconnects, 1);
}

// The hello this machine sends, and what the peer's hello decides.
TEST(NetMgr, HelloSettlesWhoIsPlayerZero)
{
    {
        NetBench sender;
        // The selected power-ups and levels reached are copied into the hello, as the expected
        // bytes show.
        sender.mApp.GetCurrentProfile()->SetSelectedPowerups(0x44);
        sender.mApp.GetCurrentProfile()->SetLevelsReached(12);
        // Connect takes this machine's tie-break; 0x01020304 appears as the hello's last field, so
        // the field order is checked byte for byte.
        sender.Connect(0x01020304);
        ASSERT_EQ(sender.Fake().mSent.size(), 1u);
        // The 1 and 113 here are the protocol and version this build sends; the refusal test below
        // rejects 2 and 112. "Ann" is the local profile's name.
        EXPECT_EQ(sender.Fake().mSent[0], Hello(1, 113, false, false, "Ann", 0x44, 12, 0x01020304));
    }

    // Each row pits this machine's tie-break against the peer's hello. It states the remote index,
    // the session state, what is sent back and whether the peer's profile was taken.
    struct Case
    {
        const char* name;
        int32_t ownTieBreak;
        ByteList peerHello;
        int remoteIndex;
        int state;
        std::vector<int> sent; // after the peer's hello
        bool opponentSet;
    };
    // Own 100 against the peer's 50: the larger wins, so this machine is player 0, the remote
    // index is 1 and play starts (state 2). With 50 against 100 it is player 1 and stays in state
    // 1 until the first level. Equal values resend a hello and take no opponent. A hello already
    // claiming player 0 wins whatever the numbers. -5 beats -9 because the values compare as
    // signed numbers.
    const std::vector<Case> cases = {
        {"larger is player 0", 100, Hello(false, 50), 1, 2, {}, true},
        {"smaller waits for the first level", 50, Hello(false, 100), 0, 1, {}, true},
        {"equal tie-breaks resend", 70, Hello(false, 70), 0, 1, {kDuelMsgHello}, false},
        {"peer already player 0", 100, Hello(true, 50), 0, 1, {}, true},
        {"negative tie-breaks compare as numbers", -5, Hello(false, -9), 1, 2, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetBench bench;
        bench.Connect(c.ownTieBreak);
        // Drops the hello Connect sent, so the sent list holds only the reaction to the peer's
        // hello.
        bench.Fake().mSent.clear();
        // Supplies a different value for a hello resent after a tie; the equal row expects exactly
        // one resend.
        bench.mNet.mTieBreaks.push_back(c.ownTieBreak + 1);
        bench.Fake().Deliver(c.peerHello);
        bench.mNet.Update();
        EXPECT_EQ(bench.mNet.GetRemoteIndex(), c.remoteIndex);
        EXPECT_EQ(bench.mNet.GetSessionState(), c.state);
        EXPECT_EQ(bench.Fake().SentTypes(), c.sent);
        // When no opponent was taken, the remote name keeps its default string.
        EXPECT_EQ(bench.mNet.GetPlayerName(c.remoteIndex).ToStdString(), c.opponentSet ? "Bob" : "s173");
        if (c.opponentSet)
        {
            // The remote index's duel slot must point at the spare profile filled from the hello,
            // and the other slot at the local current profile.
            EXPECT_EQ(bench.mApp.mDuelProfiles[c.remoteIndex].Get(), bench.mNet.GetSpareProfile(c.remoteIndex));
            EXPECT_EQ(bench.mApp.mDuelProfiles[c.remoteIndex ^ 1].Get(), bench.mApp.GetCurrentProfile());
            EXPECT_EQ(bench.mNet.GetSpareProfile(c.remoteIndex)->GetLevelsReached(), 3);
        }
        if (c.state == 2)
        {
            EXPECT_EQ(bench.mApp.GetDialog(30), nullptr) << "the connecting notice closes";
        }
    }
}

TEST(NetMgr, AHelloOfAnotherProtocolOrVersionIsRefused)
{
    // Each hello differs from ours in one field only: protocol 2 or version 112.
    for (const ByteList& hello : {Hello(2, 113, false, false, "Bob", 0, 0, 5),
                                  Hello(1, 112, false, false, "Bob", 0, 0, 5)})
    {
        NetBench bench;
        bench.Connect();
        bench.Fake().Deliver(hello);
        // A chat message queued behind the bad hello shows that the ended session reads nothing
        // more in the same update.
        bench.Fake().Deliver({0x01, 0x02, 0x00, 'h', 'i'});
        bench.mNet.Update();
        EXPECT_TRUE(bench.mNet.GetChatLines().empty()) << "the ended session reads no more";
        EXPECT_EQ(bench.DialogHeader(20), "s5");
        EXPECT_EQ(bench.DialogLines(20), "s63");
        EXPECT_EQ(bench.mApp.GetDialog(30), nullptr);
        EXPECT_EQ(bench.mNet.GetSessionState(), 0);
        EXPECT_EQ(bench.Fake().mDisconnects, 1);
        // Confirming starts the network duel over again.
        bench.mNet.DialogButtonDepress(20, 1000);
        EXPECT_EQ(bench.mNet.GetSessionState(), 1);
        EXPECT_NE(bench.mApp.GetDialog(19), nullptr);
    }
}

// The opponent keeps its name unless it equals the local one ignoring case;
// then it carries its player number.
TEST(NetMgr, EqualNamesGetThePlayerNumber)
{
    // peerName is compared with the local "Ann"; ownTieBreak decides which index the opponent
    // takes and so which number it gets.
    struct Case
    {
        const char* peerName;
        int32_t ownTieBreak; // 100 against the peer's 50: player 0
        std::string shown;
    };
    // "aNN" with 100 against 50: this machine is player 0, so the opponent is index 1 and shown
    // with 2. "ANN" with 10: the opponent is player 0 and gets 1. "Anna" differs from "Ann" and
    // keeps its name. The local name never takes a number.
    const std::vector<Case> cases = {
        {"aNN", 100, "aNN2"},
        {"ANN", 10, "ANN1"},
        {"Anna", 100, "Anna"},
    };
    for (const Case& c : cases)
    {
        NetBench bench;
        bench.Connect(c.ownTieBreak);
        bench.Fake().Deliver(Hello(false, 50, c.peerName));
        bench.mNet.Update();
        EXPECT_EQ(bench.mNet.GetPlayerName(bench.mNet.GetRemoteIndex()).ToStdString(), c.shown) << c.peerName;
        EXPECT_EQ(bench.mNet.GetPlayerName(bench.mNet.GetLocalIndex()).ToStdString(), "Ann");
    }
}

TEST(NetMgr, AHostAnswersAHelloWithItsReply)
{
    {
    NetBench bench;
    bench.mNet.StartNetDuel();
    bench.mNet.Host();
    bench.mApp.KillDialog(19);
    // A peer connects to the host and sends a hello; the host must answer with exactly one
    // HelloReply.
    bench.Fake().Connect(NetAddr::NetAddrFromString("127.0.0.1", 35110, false));
    bench.Fake().Deliver(Hello(false, 50));
    bench.mNet.Update();
    ASSERT_EQ(bench.Fake().SentTypes(), (std::vector<int>{kDuelMsgHelloReply}));
    // Byte 1, the first after the type, is 0x01 for acceptance.
    EXPECT_EQ(bench.Fake().mSent[0][1], 0x01) << "accepted";

    }
    // A refused reply shows the host's answer and keeps the connection.
    NetBench joiner;
    joiner.Connect();
    // A default-built DuelHelloReply does not accept, so the joiner takes it as a refusal.
    joiner.Fake().Deliver(Built(kDuelMsgHelloReply, [](DataWriter& w) { DuelHelloReply().Write(w); }));
    joiner.mNet.Update();
    EXPECT_EQ(joiner.DialogHeader(22), "Rejected");
    EXPECT_EQ(joiner.DialogLines(22), "The game host rejected you.");
    EXPECT_EQ(joiner.mApp.GetDialog(30), nullptr);
    EXPECT_TRUE(joiner.mNet.IsConnected());
}

// Each type reaches the duel mode as it should; unknown types and
// messages that need a duel without one are ignored, and the next message
// is read.
TEST(NetMgr, MessagesReachTheDuelByType)
{
    // source is a level built with a null argument, written as the payload of game state, level
    // state and new level messages; DuelDouble logs it as "0 objects".
    LevelInstance source(nullptr);
    const ByteList state = Built(kDuelMsgGameState, [&](DataWriter& w) { WriteDuelLevelState(w, source); });
    // threeBalls carries update 40 with states and two ball entries. Its row expects "update 40"
    // and one event for each entry, 100 and 101, at update 40.
    DuelUpdate threeBalls;
    threeBalls.mUpdate = 40;
    threeBalls.mHasStates = true;
    threeBalls.mBalls.resize(2);
    struct Case
    {
        const char* name;
        ByteList message;
        std::vector<std::string> log;
    };
    // Each row gives a message and the log DuelDouble must show for it. Level state is read but
    // logs nothing. A voice message with no voice chat, types 15 and 255, and an empty message log
    // nothing and are skipped.
    const std::vector<Case> cases = {
        {"game state", state, {"game state"}},
        {"turn parameters",
         Built(kDuelMsgTurnParams, [](DataWriter& w) { DuelTurnParams{true, false, 300, 4}.Write(w); }),
         {"turn 10 300 4"}},
        {"update without states", Built(kDuelMsgUpdate, [](DataWriter& w) { w.WriteLong(12); }), {"update 12"}},
        {"update with positions", Built(kDuelMsgUpdate, [&](DataWriter& w) { threeBalls.Write(w); }),
         {"update 40", "event 100 @40", "event 101 @40"}},
        {"level state",
         Built(kDuelMsgLevelState, [&](DataWriter& w) { w.WriteLong(9), WriteDuelLevelState(w, source); }), {}},
        {"new level",
         Built(kDuelMsgNewLevel, [&](DataWriter& w) { DuelNewLevel{true, true}.Write(w), WriteDuelLevelState(w, source); }),
         {"starter 1", "level with transition, 0 objects"}},
        {"pause", Built(kDuelMsgPause, [](DataWriter& w) { WriteDuelBit(w, true); }), {"paused"}},
        {"replay event", Built(kDuelMsgReplayEvent, [](DataWriter& w) {
             ReplayEvent e = ReplayEvent::InitActionPress(1);
             e.mUpdate = 9;
             WriteDuelReplayEvent(w, e);
         }),
         {"event 1 @9"}},
        {"voice without a voice chat", {kDuelMsgVoice, 1, 2, 3}, {}},
        {"type 15", {15, 1, 2}, {}},
        {"type 255", {255}, {}},
        {"empty", {}, {}},
    };
    // A resume follows every row's message; its "resumed" entry proves reading went on past that
    // message.
    const ByteList resume = Built(kDuelMsgPause, [](DataWriter& w) { WriteDuelBit(w, false); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetBench bench;
        bench.Play();
        DuelDouble duel;
        bench.mNet.mDuel = &duel;
        bench.Fake().Deliver(c.message);
        bench.Fake().Deliver(resume);
        bench.mNet.Update();
        std::vector<std::string> expected = c.log;
        expected.push_back("resumed");
        EXPECT_EQ(duel.mLog, expected);
        // Dropped() lists the log lines for dropped messages; none may appear for these rows.
        EXPECT_TRUE(bench.Dropped().empty()) << bench.Dropped().front();

        // Without the duel mode nothing reaches it and nothing is held but a
        // new level.
        bench.mNet.mDuel = nullptr;
        bench.Fake().Deliver(c.message);
        bench.mNet.Update();
        // With mDuel null, only a new-level message is held; every other type, the empty one
        // included, is let go.
        EXPECT_EQ(bench.mNet.HasHeldMsg(), c.message.size() > 0 && c.message[0] == kDuelMsgNewLevel);
    }
}

TEST(NetMgr, TurnFlagsAndReadyFlagsFollowTheMessages)
{
    NetBench bench;
    bench.Play();
    DuelDouble duel;
    bench.mNet.mDuel = &duel;
    LevelInstance source(nullptr);
    // Local ready with status 1, plus the peer's ready status, make both players ready.
    bench.mNet.SendPlayerStatus(true, 1, false);
    bench.Fake().Deliver(Built(kDuelMsgPlayerStatus, [](DataWriter& w) { DuelPlayerStatus{true, 1}.Write(w); }));
    bench.mNet.Update();
    EXPECT_TRUE(bench.mNet.AreBothPlayersReady());
    // A game state opens the turn and clears both ready flags for it.
    bench.Fake().Deliver(Built(kDuelMsgGameState, [&](DataWriter& w) { WriteDuelLevelState(w, source); }));
    bench.mNet.Update();
    EXPECT_TRUE(bench.mNet.IsTurnOpen());
    EXPECT_FALSE(bench.mNet.IsPlayerReady(0));
    EXPECT_FALSE(bench.mNet.IsPlayerReady(1));
    // A turn-end message closes the turn.
    bench.Fake().Deliver(Built(kDuelMsgTurnEnd, [](DataWriter& w) { WriteDuelBit(w, false); }));
    bench.mNet.Update();
    EXPECT_FALSE(bench.mNet.IsTurnOpen());
}

// A new level before the duel exists is held whole, the later one
// replacing the earlier; the duel puts it back when its play begins.
TEST(NetMgr, ANewLevelIsHeldUntilTheDuelExists)
{
    NetBench bench;
    // Own 10 loses to the peer's 50, so this machine is player 1 and waits in state 1.
    bench.Connect(10);
    bench.Fake().Deliver(Hello(false, 50));
    bench.mNet.Update();
    ASSERT_EQ(bench.mNet.GetSessionState(), 1) << "player 1 waits";
    LevelInstance source(nullptr);
    // Two new levels arrive for one update: the first without transition, the second with.
    for (bool transition : {false, true})
        bench.Fake().Deliver(Built(kDuelMsgNewLevel, [&](DataWriter& w) {
            DuelNewLevel{transition, false}.Write(w), WriteDuelLevelState(w, source);
        }));
    bench.mNet.Update();
    EXPECT_EQ(bench.mNet.GetSessionState(), 2) << "the first new level starts the game";
    EXPECT_TRUE(bench.mNet.HasHeldMsg());

    // What came after the held level waits with it: both levels are taken
    // in order, the last stands.
    DuelDouble duel;
    bench.mNet.mDuel = &duel;
    // Requeueing empties the hold at once; the levels reach the duel only on the next Update.
    bench.mNet.RequeueHeldMsg();
    EXPECT_FALSE(bench.mNet.HasHeldMsg());
    bench.mNet.Update();
    EXPECT_EQ(duel.mLog, (std::vector<std::string>{"starter 0", "level without transition, 0 objects", "starter 0",
                                                   "level with transition, 0 objects"}));
}

// Only changes are sent, unless forced; the opponent's status shows until
// it is ready.
TEST(NetMgr, ReadyFlagsAndStatuses)
{
    NetBench bench;
    bench.Play();
    const int local = bench.mNet.GetLocalIndex();
    const int remote = bench.mNet.GetRemoteIndex();
    struct Step
    {
        bool ready;
        bool force;
        int status;
        std::vector<ByteList> sent;
    };
    // The first step changes nothing and sends nothing. Forcing sends 0x0B, ready 0x00, status
    // 0x01. Turning ready sends ready 0x01, and repeating it sends nothing. A new status 2 is sent
    // although readiness did not change.
    const std::vector<Step> steps = {
        {false, false, 1, {}},
        {false, true, 1, {{0x0B, 0x00, 0x01}}},
        {true, false, 1, {{0x0B, 0x01, 0x01}}},
        {true, false, 1, {}},
        {false, false, 2, {{0x0B, 0x00, 0x02}}},
    };
    for (const Step& s : steps)
    {
        bench.Fake().mSent.clear();
        bench.mNet.SendPlayerStatus(s.ready, s.status, s.force);
        EXPECT_EQ(bench.Fake().mSent, s.sent);
    }
    // The last status sent, 2, is also the local activity.
    EXPECT_EQ(bench.mNet.GetPlayerActivity(local), 2);
    bench.Fake().mSent.clear();
    // Sent even though 2 is already the local activity.
    bench.mNet.SendPlayerActivity(2);
    EXPECT_EQ(bench.Fake().mSent, (std::vector<ByteList>{{0x0B, 0x00, 0x02}})) << "activity is always sent";

    struct Received
    {
        ByteList message;
        int activity;
        bool alert;
    };
    // Activity 3 is taken as sent, and a ready status shows as activity 0. Only the second row
    // expects an alert; the fourth repeats its bytes after a not-ready status and expects none.
    const std::vector<Received> received = {
        {{0x0B, 0x00, 0x03}, 3, false},
        {{0x0B, 0x01, 0x01}, 0, true}, // ready after watching a replay
        {{0x0B, 0x00, 0x09}, 1, false}, // no such status: present
        {{0x0B, 0x01, 0x01}, 0, false},
    };
    for (const Received& r : received)
    {
        // Cleared each round so each row sees only the alerts its own message raised.
        bench.mNet.mAlerts.clear();
        bench.Fake().Deliver(r.message);
        bench.mNet.Update();
        EXPECT_EQ(bench.mNet.GetPlayerActivity(remote), r.activity);
        EXPECT_EQ(!bench.mNet.mAlerts.empty(), r.alert);
    }
}

TEST(NetMgr, RematchQuestionAndAnswers)
{
    {
    NetBench asker;
    asker.Play();
    DuelDouble duel;
    asker.mNet.mDuel = &duel;
    // Opens waiting notice 27 and sends 0x0D 0x11, kind 1 with question 1 in the top four bits.
    asker.mNet.AskRematch();
    EXPECT_EQ(asker.DialogHeader(27), "s79");
    EXPECT_EQ(asker.Fake().mSent, (std::vector<ByteList>{{0x0D, 0x11}})) << "question 1";
    // 0x10 is kind 0, a no, for question 1; it turns notice 27 into the refusal.
    asker.Fake().Deliver({0x0D, 0x10});
    asker.mNet.Update();
    EXPECT_EQ(asker.DialogHeader(27), "s81") << "the refusal";
    // Button 1000 on the refusal closes it.
    asker.mNet.DialogButtonDepress(27, 1000);
    EXPECT_EQ(asker.mApp.GetDialog(27), nullptr);
    }

    NetBench asked;
    asked.Play();
    // 0x31 asks question 3; the yes returns as 0x32, kind 2 with the same number.
    asked.Fake().Deliver({0x0D, 0x31});
    asked.mNet.Update();
    Dialog* question = asked.mApp.GetDialog(26);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->mHeader.ToStdString(), "s83") << "no duel that is over: the question is not called so";
    asked.mNet.DialogButtonDepress(26, 1000);
    EXPECT_EQ(asked.mApp.GetDialog(26), nullptr);
    EXPECT_EQ(asked.Fake().mSent, (std::vector<ByteList>{{0x0D, 0x32}})) << "the yes names question 3";
    EXPECT_EQ(asked.DialogHeader(27), "s79") << "the yes waits, and says so";
    EXPECT_EQ(asked.DialogLines(27), "s1294");
}

// Every answer, withdrawal and confirmation names the question it belongs
// to (the top four bits); one naming another question is dropped. Cancel
// and any other closing of the waiting notice withdraw the question; a
// withdrawal closes the question here or frees the yes given to it; a
// question closed without an answer is refused; asking back answers yes; a
// yes that hears nothing for kRematchWaitUpdates counts as a no. When both
// ask at once player 0 withdraws its question and says yes to player 1's,
// whose machine takes no question; the restart comes as a level with the
// rematch mark and is confirmed.
TEST(NetMgr, RematchQuestionsAreNumberedWithdrawnRefusedCrossedAndConfirmed)
{
    // Each helper builds type 0x0D followed by one byte: the kind in the low four bits and the
    // question number above them, so request(3) is {0x0D, 0x31}.
    auto request = [](uint8_t q) { return ByteList{0x0D, uint8_t(0x01 | q << 4)}; };
    auto yes = [](uint8_t q) { return ByteList{0x0D, uint8_t(0x02 | q << 4)}; };
    auto no = [](uint8_t q) { return ByteList{0x0D, uint8_t(q << 4)}; };
    auto withdrawn = [](uint8_t q) { return ByteList{0x0D, uint8_t(0x06 | q << 4)}; };
    auto restarted = [](uint8_t q) { return ByteList{0x0D, uint8_t(0x0A | q << 4)}; };
    {
        NetBench asker;
        asker.Play();
        DuelDouble duel;
        asker.mNet.mDuel = &duel;
        // Button 1000 on notice 27 withdraws question 1. Closing all dialogs withdraws question 2,
        // noticed on the next Update. Question 3 stays asked.
        asker.mNet.AskRematch();
        asker.mNet.DialogButtonDepress(27, 1000);
        asker.mNet.AskRematch();
        asker.mApp.KillAllDialogs();
        asker.mNet.Update();
        asker.mNet.AskRematch();
        // A no to question 1 and a yes to question 2 come late: both stale.
        asker.Fake().Deliver(no(1));
        asker.Fake().Deliver(yes(2));
        asker.mNet.Update();
        EXPECT_EQ(asker.Fake().mSent,
                  (std::vector<ByteList>{request(1), withdrawn(1), request(2), withdrawn(2), request(3)}));
        EXPECT_EQ(asker.mNet.GetRematchState(), NetMgr::kRematchAsking) << "question 3 still stands";
        EXPECT_EQ(asker.DialogHeader(27), "s79");
        EXPECT_EQ(duel.mLog, std::vector<std::string>{}) << "nothing restarts";
        // Question numbers run 1 to 15 and round again.
        for (int i = 0; i < 13; ++i)
        {
            // Thirteen cancel-and-ask rounds: questions 4 to 15 use twelve, and the thirteenth
            // wraps to 1.
            asker.mNet.DialogButtonDepress(27, 1000);
            asker.mNet.AskRematch();
        }
        EXPECT_EQ(asker.Fake().mSent.back(), request(1));
    }
    {
        NetBench asked;
        asked.Play();
        DuelDouble duel;
        asked.mNet.mDuel = &duel;
        // Question 1 and then its withdrawal: dialog 26 closes.
        asked.Fake().Deliver(request(1));
        asked.mNet.Update();
        EXPECT_EQ(asked.mNet.GetRematchState(), NetMgr::kRematchAsked);
        asked.Fake().Deliver(withdrawn(1));
        asked.mNet.Update();
        EXPECT_EQ(asked.mApp.GetDialog(26), nullptr) << "the withdrawn question closes";
        // Question 2's dialog is closed unanswered, which the next Update turns into a no to 2.
        asked.Fake().Deliver(request(2));
        asked.mNet.Update();
        asked.mApp.KillAllDialogs();
        asked.mNet.Update();
        // Question 3 is answered by asking back, which counts as a yes to 3 and leaves this
        // machine waiting.
        asked.Fake().Deliver(request(3));
        asked.mNet.Update();
        asked.mNet.AskRematch();
        EXPECT_TRUE(asked.mNet.IsWaitingForRematch());
        asked.Fake().Deliver(withdrawn(2));
        asked.mNet.Update();
        EXPECT_TRUE(asked.mNet.IsWaitingForRematch()) << "a stale withdrawal frees nothing";
        // Closing all dialogs while waiting brings notice 27 back on the next Update.
        asked.mApp.KillAllDialogs();
        asked.mNet.Update();
        EXPECT_EQ(asked.DialogLines(27), "s1294") << "the notice of the wait comes back";
        // The withdrawal of question 3 frees the yes and closes the notice.
        asked.Fake().Deliver(withdrawn(3));
        asked.mNet.Update();
        EXPECT_FALSE(asked.mNet.IsWaitingForRematch()) << "the duel goes on";
        EXPECT_EQ(asked.mApp.GetDialog(27), nullptr);

        // The yes to question 4 waits exactly kRematchWaitUpdates updates; one more ends the wait,
        // sends no(4) and shows the refusal.
        asked.Fake().Deliver(request(4));
        asked.mNet.Update();
        asked.mNet.DialogButtonDepress(26, 1000);
        for (int i = 0; i < NetMgr::kRematchWaitUpdates; ++i)
            asked.mNet.Update();
        EXPECT_TRUE(asked.mNet.IsWaitingForRematch());
        asked.mNet.Update();
        EXPECT_FALSE(asked.mNet.IsWaitingForRematch()) << "no wait is for good";
        EXPECT_EQ(asked.DialogHeader(27), "s81");
        EXPECT_EQ(asked.DialogLines(27), "s1295");
        // no(2) comes from the unanswered close, yes(3) from asking back, yes(4) from button 1000
        // and no(4) from the expired wait. Question 1, withdrawn first, got no answer.
        EXPECT_EQ(asked.Fake().mSent, (std::vector<ByteList>{no(2), yes(3), yes(4), no(4)}));
        EXPECT_EQ(duel.mLog, std::vector<std::string>{});
    }
    {
        NetBench player0;
        player0.Play();
        DuelDouble duel;
        player0.mNet.mDuel = &duel;
        ASSERT_EQ(player0.mNet.GetLocalIndex(), 0);
        // With its own question 1 out, player 0 receives player 1's question 5: it withdraws 1,
        // says yes to 5 and waits for player 1 to restart.
        player0.mNet.AskRematch();
        player0.Fake().Deliver(request(5));
        player0.mNet.Update();
        EXPECT_EQ(player0.Fake().mSent, (std::vector<ByteList>{request(1), withdrawn(1), yes(5)}));
        EXPECT_TRUE(player0.mNet.IsWaitingForRematch()) << "player 1 restarts";
    }
    NetBench player1;
    // Own 10 against 50 makes this machine player 1. The duel is set before Update so the first
    // new level, which starts play, reaches it.
    player1.Connect(10);
    player1.Fake().Deliver(Hello(false, 50));
    DuelDouble duel;
    player1.mNet.mDuel = &duel;
    LevelInstance source(nullptr);
    player1.Fake().Deliver(Built(kDuelMsgNewLevel, [&](DataWriter& w) {
        DuelNewLevel{false, false}.Write(w), WriteDuelLevelState(w, source);
    }));
    player1.mNet.Update();
    ASSERT_EQ(player1.mNet.GetLocalIndex(), 1);
    player1.mNet.AskRematch();
    // Player 0's crossing question 5 and its withdrawal arrive together; player 1 keeps its own
    // question and opens no question dialog.
    player1.Fake().Deliver(request(5));
    player1.Fake().Deliver(withdrawn(5));
    player1.mNet.Update();
    EXPECT_EQ(player1.mNet.GetRematchState(), NetMgr::kRematchAsking) << "player 0 will say yes to this one";
    EXPECT_EQ(player1.mApp.GetDialog(26), nullptr) << "player 0's question is not taken";
    EXPECT_NE(player1.mApp.GetDialog(27), nullptr);
    player1.Fake().mSent.clear();
    duel.mLog.clear();
    // A new level marked as a rematch restarts the duel. Player 1 confirms with restarted(1),
    // naming its own question, clears its rematch state and closes notice 27.
    player1.Fake().Deliver(Built(kDuelMsgNewLevel, [&](DataWriter& w) {
        DuelNewLevel{false, true, true, 1}.Write(w), WriteDuelLevelState(w, source);
    }));
    player1.mNet.Update();
    EXPECT_EQ(duel.mLog, (std::vector<std::string>{"rematch, starter 1", "level without transition, 0 objects"}));
    EXPECT_EQ(player1.Fake().mSent, std::vector<ByteList>{restarted(1)});
    EXPECT_EQ(player1.mNet.GetRematchState(), NetMgr::kRematchNone);
    EXPECT_EQ(player1.mApp.GetDialog(27), nullptr);
}

// The power-up row's messages: the local selection (10) and the local
// player made not ready (11), only while connected.
TEST(NetMgr, ThePowerupRowSendsItsMessages)
{
    NetBench bench;
    const PowerupWidget::Hooks& hooks = PowerupWidget::sHooks;
    // Once a bench exists, all three hooks must be set.
    ASSERT_TRUE(hooks.mSendPowerupSelection && hooks.mSendNotReady && hooks.mNetConnected);
    EXPECT_FALSE(hooks.mNetConnected());
    hooks.mSendPowerupSelection(0x44);
    bench.Play();
    EXPECT_TRUE(hooks.mNetConnected());
    // The local player is made ready first, so the not-ready hook has a change to send.
    bench.mNet.SendPlayerStatus(true, 1, false);
    bench.Fake().mSent.clear();
    hooks.mSendPowerupSelection(0x44);
    hooks.mSendNotReady();
    // The selection goes as type 0x0A with the mask in four bytes, low byte first; not-ready goes
    // as a status with ready 0 and status 1.
    EXPECT_EQ(bench.Fake().mSent, (std::vector<ByteList>{{0x0A, 0x44, 0, 0, 0}, {0x0B, 0x00, 0x01}}));
    EXPECT_FALSE(bench.mNet.IsPlayerReady(bench.mNet.GetLocalIndex()));
}

// While playing a lost connection is announced; while connecting it keeps
// the manager waiting; after a disconnect it goes silently.
TEST(NetMgr, ALostConnection)
{
    {
    NetBench playing;
    playing.Play();
    // Dialog 34 stands for any other open dialog that must close when the connection drops.
    playing.mApp.DoDialog(34, false, LarkString("x"), LarkString(), LarkString(), Dialog::BUTTONS_NONE);
    // The far side ends the connection; the next Update notices it.
    playing.Fake().Drop();
    playing.mNet.Update();
    EXPECT_EQ(playing.DialogHeader(21), "s56");
    EXPECT_EQ(playing.mApp.GetDialog(34), nullptr) << "every other dialog closes";
    EXPECT_EQ(playing.mNet.mAlerts, (std::vector<int>{-1}));
    EXPECT_EQ(playing.mNet.GetSessionState(), 0);
    EXPECT_EQ(playing.mNet.Connection(), nullptr);
    }
    {
    NetBench connecting;
    // While connecting, a drop keeps state 1 and the connection object, and no notice shows.
    connecting.Connect();
    connecting.Fake().Drop();
    connecting.mNet.Update();
    EXPECT_EQ(connecting.mNet.GetSessionState(), 1);
    EXPECT_NE(connecting.mNet.Connection(), nullptr);
    EXPECT_EQ(connecting.mApp.GetDialog(21), nullptr);
    }

    NetBench idle;
    idle.Play();
    // A local disconnect clears the connection with no lost-connection notice or alert.
    idle.mNet.Disconnect(true);
    idle.mNet.Update();
    EXPECT_EQ(idle.mNet.Connection(), nullptr);
    EXPECT_EQ(idle.mApp.GetDialog(21), nullptr);
    EXPECT_TRUE(idle.mNet.mAlerts.empty());
}

// What a hostile peer can send: each is clamped, or dropped with a log line
// naming the peer, and the session goes on with the next message.
TEST(NetMgr, HostilePeer)
{
    // Each row delivers one bad message and then a chat message. It checks what was kept and
    // whether exactly one drop line was logged.
    struct Case
    {
        const char* name;
        ByteList message;
        std::function<void(NetBench&)> check;
        bool logged;
    };
    // A 65534-character name must be cut to 30 characters.
    const std::string longName(65534, 'Z');
    // Values are clamped without a log line: levels 1000 become 137, mask 0xFFFFFFFF becomes 0x45,
    // and the no-time-out bit gives a 60000 silence timeout. Only the hello cut to three bytes is
    // dropped and logged.
    const std::vector<Case> cases = {
        {"64 KB name", Hello(1, 113, false, false, longName, 0, 0, 50),
         [](NetBench& b) { EXPECT_EQ(b.mNet.GetPlayerName(1).ToStdString(), std::string(30, 'Z')); }, false},
        {"levels 1000", Hello(1, 113, false, false, "Bob", 0, 1000, 50),
         [](NetBench& b) { EXPECT_EQ(b.mNet.GetSpareProfile(1)->GetLevelsReached(), 137); }, false},
        {"mask 0xFFFFFFFF", Hello(1, 113, false, false, "Bob", int32_t(0xFFFFFFFF), 0, 50),
         [](NetBench& b) { EXPECT_EQ(b.mNet.GetSpareProfile(1)->GetSelectedPowerups(), 0x45); }, false},
        {"no-time-out bit", Hello(1, 113, false, true, "Bob", 0, 0, 50),
         [](NetBench& b) { EXPECT_EQ(b.mNet.GetSilenceTimeout(), 60000) << "long, never off"; }, false},
        {"truncated hello", ByteList{0x05, 0x01, 0x00}, [](NetBench&) {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetBench bench;
        // Own 100 against the peer's 50 puts the peer at index 1, the index the checks read.
        bench.Connect(100);
        bench.Fake().Deliver(c.message);
        bench.Fake().Deliver({0x01, 0x02, 0x00, 'o', 'k'});
        bench.mNet.Update();
        c.check(bench);
        const std::vector<std::string> dropped = bench.Dropped();
        // ASSERT stops before dropped[0] is read if the count is wrong.
        ASSERT_EQ(dropped.size(), c.logged ? 1u : 0u);
        if (c.logged)
        {
            EXPECT_NE(dropped[0].find("127.0.0.1"), std::string::npos) << dropped[0];
        }
        ASSERT_FALSE(bench.mNet.GetChatLines().empty()) << "the next message is read";
    }

    // A flood of datagrams that carry no voice: five lines, then the rest
    // counted in one line once the interval is over; the session goes on.
    {
    NetBench flood;
    flood.Play();
    // 200 unreliable chat-typed datagrams; the first five get a line each.
    for (int i = 0; i < 200; ++i)
        flood.Fake().DeliverUnreliable({0x01, 0x02, 0x00, 'n', 'o'});
    flood.mNet.Update();
    EXPECT_EQ(flood.Dropped().size(), size_t(NetDropLog::kLinesPerInterval));
    // Updates run until the summary line appears or the interval has passed. 200 minus the 5
    // logged gives "195 more".
    for (int i = 0; i < NetDropLog::kIntervalUpdates && flood.Dropped().size() == 5; ++i)
        flood.mNet.Update();
    const std::vector<std::string> dropped = flood.Dropped();
    ASSERT_EQ(dropped.size(), 6u);
    EXPECT_NE(dropped[5].find("195 more"), std::string::npos) << dropped[5];
    EXPECT_NE(dropped[5].find("127.0.0.1"), std::string::npos) << dropped[5];
    // None of these datagrams was read as chat, and play stays in state 2.
    EXPECT_TRUE(flood.mNet.GetChatLines().empty());
    EXPECT_EQ(flood.mNet.GetSessionState(), 2);
    }

    // A power-up selection keeps only the level list's bits.
    {
    NetBench selection;
    selection.Play();
    selection.mApp.DoDialog(34, false, LarkString("x"), LarkString(), LarkString(), Dialog::BUTTONS_NONE);
    selection.Fake().Deliver({0x0A, 0xFF, 0xFF, 0xFF, 0xFF});
    selection.mNet.Update();
    // The peer's selection lands in the duel profile at the remote index, masked to 0x45.
    EXPECT_EQ(selection.mApp.mDuelProfiles[selection.mNet.GetRemoteIndex()]->GetSelectedPowerups(), 0x45);
    }

    // Any exception of a handler costs only its message.
    {
    NetBench thrower;
    thrower.Play();
    DuelDouble duel;
    // DuelDouble throws on the replay event. The pause after it must still arrive, and the drop
    // line names the event table and the peer.
    duel.mThrowOnEvent = true;
    thrower.mNet.mDuel = &duel;
    thrower.Fake().Deliver(Built(kDuelMsgReplayEvent, [](DataWriter& w) { WriteDuelReplayEvent(w, ReplayEvent::InitCue(1)); }));
    thrower.Fake().Deliver({0x09, 0x01});
    thrower.mNet.Update();
    EXPECT_EQ(duel.mLog, (std::vector<std::string>{"paused"}));
    const std::vector<std::string> dropped = thrower.Dropped();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_NE(dropped[0].find("event table"), std::string::npos) << dropped[0];
    EXPECT_NE(dropped[0].find("127.0.0.1"), std::string::npos) << dropped[0];
    EXPECT_TRUE(thrower.mNet.IsConnected());
    }

    // A level state that cannot be read whole ends the session.
    NetBench broken;
    broken.Play();
    DuelDouble brokenDuel;
    broken.mNet.mDuel = &brokenDuel;
    LevelInstance source(nullptr);
    ByteList state = Built(kDuelMsgGameState, [&](DataWriter& w) { WriteDuelLevelState(w, source); });
    // Cutting two bytes leaves a game state that cannot be read whole.
    state.resize(state.size() - 2);
    broken.Fake().Deliver(state);
    broken.mNet.Update();
    EXPECT_TRUE(brokenDuel.mLog.empty());
    EXPECT_EQ(broken.mNet.GetSessionState(), 0);
    EXPECT_EQ(broken.Fake().mDisconnects, 1);
    // Unlike a single dropped message, this ends the session: state 0, one disconnect and notice
    // 21.
    EXPECT_NE(broken.mApp.GetDialog(21), nullptr);
}
