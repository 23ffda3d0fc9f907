// The networked duel over its real connection: two duel modes whose
// session managers talk reliable UDP on loopback through a relay that
// loses a fifth of the datagrams, duplicates, reorders and delays them,
// on a fake clock advanced 10 ms per update. Every turn must leave both
// levels equal, turn update for turn update.
#include "LossRelay.h"
#include "NetConnectionRUDP.h"
#include "NetDuelBench.h"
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
