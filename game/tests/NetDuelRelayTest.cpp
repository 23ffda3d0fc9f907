// The networked duel over its real connection: two duel modes whose
// session managers talk reliable UDP on loopback through a relay that
// loses a fifth of the datagrams, duplicates, reorders and delays them,
// on a fake clock advanced 10 ms per update. Every turn must leave both
// levels equal, turn update for turn update.
#include "LossRelay.h"
#include "NetConnectionRUDP.h"
#include "NetDuelBench.h"
#include "net/DataMsg.h"
#include "net/NetProfileMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Lark;
using namespace NetDuelTest;

namespace
{

struct RelayedDuel
{
    explicit RelayedDuel(uint32_t seed) : mRelay(mNow, seed), mSilentStun(BoundUDP())
    {
        for (PairNetMgr* net : {&mPair.mA, &mPair.mB})
        {
            net->mMakeConnection = [this] {
                auto* connection = new NetConnectionRUDP();
                connection->SetClock([this] { return mNow; });
                return connection;
            };
            // A STUN server that never answers: no lookups leave the machine.
            net->GetNetProfiles()->SetStunServer("127.0.0.1:" + std::to_string(mSilentStun->GetLocalPort()));
        }
        mPair.mBeforeConnect = [this](PairNetMgr& net) {
            const int side = &net == &mPair.mA ? 0 : 1;
            mRelay.SetConnection(side, Loopback(uint16_t(net.GetLocalPort())));
        };
        mPair.mTypedAddress = [this](PairNetMgr& net) {
            const int side = &net == &mPair.mA ? 0 : 1;
            return "127.0.0.1:" + std::to_string(mRelay.EndFor(side).GetPort());
        };
        mPair.mOnPump = [this] {
            mNow += 10;
            mRelay.Pump();
        };
        mPair.mExtraPumps = 50;
    }

    uint32_t mNow = 1000;
    DuelPair mPair;
    rudptest::LossRelay mRelay;
    RefPtr<NetSocket> mSilentStun;
};

}

TEST(NetDuelRelay, TurnsOverLossyReliableUdpLeaveEqualLevels)
{
    RelayedDuel duel(20261213);
    DuelPair& pair = duel.mPair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_GT(duel.mRelay.mForwarded, 0) << "the session runs through the relay";
    const float angles[] = {0.4f, 2.2f, -1.3f, 2.8f};
    for (size_t turn = 0; turn < std::size(angles); ++turn)
    {
        const int shooter = pair.mDuelA->GetCurrentPlayer();
        ASSERT_TRUE(pair.PlayTurn(angles[turn], 40000)) << "turn " << turn + 1 << " did not end";
        EXPECT_EQ(pair.mFirstMismatch, -1) << "the watcher parted from the shooter in turn " << turn + 1;
        EXPECT_EQ(NetDuelLogic::HashLevelState(pair.mDuelA->GetPlayerLevel(shooter)),
                  NetDuelLogic::HashLevelState(pair.mDuelB->GetPlayerLevel(shooter)))
            << "turn " << turn + 1;
        ASSERT_TRUE(pair.mA.IsConnected() && pair.mB.IsConnected());
        // Both ready again before the next shot can be confirmed.
        for (int i = 0; i < 200 && !pair.mA.AreBothPlayersReady(); ++i)
            pair.Pump();
    }
    EXPECT_GT(pair.mDuelB->GetPlayerLevel(0)->GetScore() + pair.mDuelB->GetPlayerLevel(1)->GetScore(), 0)
        << "the shots were played";
    EXPECT_GT(duel.mRelay.mForwarded, 100);
}

// A datagram of the unreliable kind needs nothing but the peer's address as
// its sender to be taken, so anyone who knows both addresses can forge one.
// Only voice travels that way: a forged level state (garbage that would end
// the duel) and a forged chat line are dropped and logged, and the duel
// goes on.
TEST(NetDuelRelay, ForgedUnreliableDatagramsCarryNoDuelMessage)
{
    RelayedDuel duel(7);
    duel.mRelay.mLossPercent = 0;
    duel.mRelay.mDuplicatePercent = 0;
    DuelPair& pair = duel.mPair;
    pair.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    pair.mBench.mLog.clear();

    const rudptest::Bytes levelState = {0x05, 0x07, 0xff, 0xff, 0xff, 0xff, 0x01, 0x02,
                                        0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    DataMsg chat(kDuelMsgChat);
    chat.WriteLarkString(LarkString("forged line"));
    rudptest::Bytes chatDatagram = {0x05};
    chatDatagram.insert(chatDatagram.end(), chat.GetData(), chat.GetData() + chat.GetLength());
    for (int side : {0, 1})
    {
        duel.mRelay.Inject(side, levelState);
        duel.mRelay.Inject(side, chatDatagram);
    }
    for (int i = 0; i < 20; ++i)
        pair.Pump();

    EXPECT_TRUE(pair.mA.IsConnected() && pair.mB.IsConnected());
    EXPECT_EQ(pair.mA.GetSessionState(), 2);
    EXPECT_EQ(pair.mB.GetSessionState(), 2);
    for (PairNetMgr* net : {&pair.mA, &pair.mB})
        for (const LarkString& line : net->GetChatLines())
            EXPECT_EQ(line.ToUTF8().find("forged"), std::string::npos) << line.ToUTF8();
    int dropped[2] = {0, 0};
    for (const std::string& line : pair.mBench.mLog)
    {
        if (line.find("unreliable datagram") == std::string::npos)
            continue;
        dropped[0] += line.find("type 7 ") != std::string::npos;
        dropped[1] += line.find("type 1 ") != std::string::npos;
    }
    EXPECT_EQ(dropped[0], 2) << "each side logs the level state it dropped";
    EXPECT_EQ(dropped[1], 2) << "and the chat line";

    // The levels still agree turn for turn.
    const int shooter = pair.mDuelA->GetCurrentPlayer();
    ASSERT_TRUE(pair.PlayTurn(0.9f, 40000));
    EXPECT_EQ(pair.mFirstMismatch, -1);
    EXPECT_EQ(NetDuelLogic::HashLevelState(pair.mDuelA->GetPlayerLevel(shooter)),
              NetDuelLogic::HashLevelState(pair.mDuelB->GetPlayerLevel(shooter)));
}
