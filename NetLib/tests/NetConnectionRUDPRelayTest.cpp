// Two reliable-UDP connections on real loopback sockets talking through a
// UDP relay that loses, duplicates, reorders and delays datagrams. The relay
// and both connections share one fake clock that the test advances by the
// game's update period of 10 ms per step, so delays cost no real time.
#include "NetConnectionRUDP.h"

#include "LossRelay.h"

#include "NetMsg.h"
#include "NetSocket.h"
#include "NetStatus.h"
#include "NetTestHelpers.h"
#include "RUDPTestSupport.h"
#include "StunTestMessages.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

using namespace Lark;
using namespace rudptest;

namespace
{
// Two connections set up as the duel sets them up, joined through a relay.
struct RelayedPair
{
    // mNow is declared before mRelay, and members are built in declaration order. So the clock
    // already holds 1000 when the relay is constructed from it; keep that order when adding
    // fields.
    explicit RelayedPair(uint32_t seed) : mRelay(mNow, seed)
    {
        // Each side gets an ephemeral port (0), reads the shared fake clock, and takes the duel's
        // send delay of 200 and initial window of 100. The relay learns both loopback ports before
        // either side connects.
        for (int side = 0; side < 2; ++side)
        {
            RefPtr<NetConnectionRUDP>& connection = mSides[side];
            connection = new NetConnectionRUDP();
            connection->SetClock([this]() { return mNow; });
            connection->SetSendDelay(200);
            connection->SetInitialWindow(100);
            EXPECT_TRUE(connection->OpenSocket(0));
            RaiseReceiveBuffer(*connection->GetSocket());
            mRelay.SetConnection(side, Loopback(uint16_t(connection->GetLocalPort())));
        }
        // Each side's peer address is the relay end returned for that side, never the other side's
        // own port, so all traffic passes through the relay.
        for (int side = 0; side < 2; ++side)
            EXPECT_TRUE(mSides[side]->Connect(mRelay.EndFor(side)));
    }
    static constexpr uint32_t kStepMs = 10;

    // Both sides update before the relay pumps, so the relay sees this step's datagrams in the
    // same step. Whatever it passes on is read by the sides only at a later step's Update.
    void Step()
    {
        mNow += kStepMs;
        mSides[0]->Update();
        mSides[1]->Update();
        mRelay.Pump();
    }
    // Used while closing: the loop runs until both sides have left the connected state.
    bool EitherConnected() const { return mSides[0]->IsConnected() || mSides[1]->IsConnected(); }

    uint32_t mNow = 1000;
    LossRelay mRelay;
    RefPtr<NetConnectionRUDP> mSides[2];
};

// Marks which message a reply answers with the low byte, the next byte and then 0xEE, so 300 gives
// {0x2C, 0x01, 0xEE}.
Bytes ReplyFor(uint32_t index)
{
    return {uint8_t(index), uint8_t(index >> 8), 0xEE};
}
}

TEST(NetConnectionRUDP, LossyRelayDeliversEveryMessageOnceInOrderAndCloses)
{
    // The sizes include the one- and three-byte count boundary at 254/255 and the one-packet limit
    // at 509/510, plus a 100000-byte message that spans many packets.
    const TestMessages messages({1, 254, 255, 509, 510, 1000, 65534, 65535, 100000});
    const uint32_t kMessages = 10000;
    const uint32_t kReplyEvery = 100;  // the receiver answers now and then
    const auto realStart = std::chrono::steady_clock::now();

    RelayedPair pair(20261213);
    NetConnectionRUDP& sender = *pair.mSides[0];
    NetConnectionRUDP& receiver = *pair.mSides[1];
    uint32_t sent = 0;
    uint32_t received = 0;
    uint32_t replies = 0;
    // Runs until all 10000 messages and all 100 replies have arrived. The cap of 20,000,000 ms of
    // fake time, about two million steps from the start at 1000, stops a stalled transfer.
    while ((received < kMessages || replies < kMessages / kReplyEvery) && pair.mNow < 20000000)
    {
        // Keep the sender's queue short instead of packing 260 MB at once.
        while (sent < kMessages && sender.GetUnackedPacketCount() < 400)
        {
            // Every seventh message (0, 7, 14 and so on) goes with batching off and the rest with
            // it on, so both sending paths run under loss.
            sender.SetBatching(sent % 7 != 0);
            Send(sender, messages.Data(sent), messages.Size(sent));
            ++sent;
        }
        while (RefPtr<NetMsg> msg = receiver.GetMsg())
        {
            // Matches checks the message against the one sent at that index, so any loss,
            // duplicate or reordering that reaches the application fails here.
            ASSERT_TRUE(messages.Matches(received, *msg)) << "message " << received;
            // After every hundredth message the receiver answers, so received = 100 sends
            // ReplyFor(100).
            if (++received % kReplyEvery == 0)
                Send(receiver, ReplyFor(received));
        }
        while (RefPtr<NetMsg> msg = sender.GetMsg())
        {
            // Replies must come back in order too: the n-th reply must carry n × 100, so the third
            // carries ReplyFor(300).
            ++replies;
            ASSERT_EQ(BytesOf(*msg), ReplyFor(replies * kReplyEvery)) << "reply " << replies;
        }
        // Neither side may give up during the transfer; if one does, both error texts are printed.
        ASSERT_TRUE(sender.IsConnected() && receiver.IsConnected())
            << sender.GetError() << " / " << receiver.GetError();
        pair.Step();
    }
    EXPECT_EQ(received, kMessages);
    EXPECT_EQ(replies, kMessages / kReplyEvery);

    // Linger 0. The close travels through the same lossy relay and must end both sides within 1200
    // ms of fake time; the loop gives up at 5000.
    sender.Disconnect(0);
    uint32_t closing = pair.mNow;
    while (pair.EitherConnected() && pair.mNow - closing < 5000)
        pair.Step();
    EXPECT_LE(pair.mNow - closing, 1200u);
    std::printf("closed %u ms after Disconnect\n", pair.mNow - closing);
    // No message may surface after the transfer has been drained and the connection closed.
    EXPECT_EQ(sender.GetMsg(), nullptr);
    EXPECT_EQ(receiver.GetMsg(), nullptr);

    // Only reported: the real run time and the relay's forwarded count are printed, not checked.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    std::printf("%u messages, %d datagrams through the relay, %u ms of fake time, %.2f s real\n", kMessages,
                pair.mRelay.mForwarded, pair.mNow - 1000, seconds);
}

TEST(NetConnectionRUDP, CutAndStrangeDatagramsAreDropped)
{
    RelayedPair pair(7);
    pair.mRelay.mLossPercent = 0;
    pair.mRelay.mDuplicatePercent = 0;
    for (int i = 0; i < 1000 && (pair.mSides[0]->GetState() != NetConnectionRUDP::kStateOpen ||
                                 pair.mSides[1]->GetState() != NetConnectionRUDP::kStateOpen); ++i)
        pair.Step();

    Bytes longest(size_t(NetConnectionRUDPPacket::kCapacity), 0x33);
    longest[0] = NetConnectionRUDPPacket::kUnreliable;
    Bytes tooLong(longest.size() + 1, 0x44);
    tooLong[0] = NetConnectionRUDPPacket::kUnreliable;
    pair.mRelay.Inject(0, tooLong);
    pair.mRelay.Inject(0, longest);
    RefPtr<NetSocket> stranger = BoundUDP();
    Bytes strange = {NetConnectionRUDPPacket::kUnreliable, 'x'};
    stranger->SendTo(strange.data(), int(strange.size()), Loopback(uint16_t(pair.mSides[0]->GetLocalPort())));
    RefPtr<NetMsg> msg;
    for (int i = 0; i < 100 && !msg; ++i)
    {
        pair.Step();
        msg = pair.mSides[0]->GetMsg();
    }
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(BytesOf(*msg), Bytes(longest.begin() + 1, longest.end()));
    EXPECT_TRUE(msg->IsUnreliable()) << "its owner is told how it came";
    EXPECT_EQ(pair.mSides[0]->GetMsg(), nullptr);
    EXPECT_TRUE(pair.mSides[0]->IsConnected());

    // What the reliable stream delivers is not marked.
    Send(*pair.mSides[1], Bytes{0x07, 0x01});
    msg = nullptr;
    for (int i = 0; i < 100 && !msg; ++i)
    {
        pair.Step();
        msg = pair.mSides[0]->GetMsg();
    }
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(BytesOf(*msg), (Bytes{0x07, 0x01}));
    EXPECT_FALSE(msg->IsUnreliable());
}

TEST(NetConnectionRUDP, StunQueryRunsOnTheConnectionsSocket)
{
    uint32_t now = 1000;
    RefPtr<NetSocket> server = BoundUDP();
    RefPtr<NetConnectionRUDP> connection = new NetConnectionRUDP();
    connection->SetClock([&now]() { return now; });
    ASSERT_TRUE(connection->OpenSocket(0));
    ASSERT_EQ(connection->GetState(), NetConnectionRUDP::kStateSocketOpen);
    connection->StartStun("127.0.0.1:" + std::to_string(server->GetLocalPort()), false);
    now += 40;
    int elapsed = 0;
    ASSERT_TRUE(connection->GetStunElapsed(&elapsed));
    EXPECT_EQ(elapsed, 40);

    ASSERT_TRUE(WaitReadable(*server));
    uint8_t request[64];
    int count = 0;
    NetAddr from;
    ASSERT_EQ(server->RecvFrom(request, int(sizeof(request)), &from, &count), NetStatus_Success);
    ASSERT_EQ(count, 20);
    EXPECT_EQ(from.GetPort(), connection->GetLocalPort());
    uint32_t words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = uint32_t(request[4 + 4 * i]) << 24 | uint32_t(request[5 + 4 * i]) << 16 |
                   uint32_t(request[6 + 4 * i]) << 8 | request[7 + 4 * i];
    Bytes answer = StunMessage(0x0101, words).Attribute(0x0020, StunMessage::Address(0x01020304u, 5678, true)).Bytes();
    ASSERT_EQ(server->SendTo(answer.data(), int(answer.size()), from), NetStatus_Success);
    ASSERT_TRUE(WaitReadable(*connection->GetSocket()));

    connection->Update();
    EXPECT_EQ(connection->GetStunStatus(), NetStatus_Success);
    EXPECT_EQ(connection->GetStunAddr().GetAddressString(true), "1.2.3.4:5678");
    EXPECT_FALSE(connection->GetStunElapsed(nullptr));
}

TEST(NetConnectionRUDP, SideThatConnectsSecondsLaterStillOpensBoth)
{
    uint32_t now = 1000;
    RefPtr<NetConnectionRUDP> sides[2] = {new NetConnectionRUDP(), new NetConnectionRUDP()};
    for (RefPtr<NetConnectionRUDP>& side : sides)
    {
        side->SetClock([&now]() { return now; });
        ASSERT_TRUE(side->OpenSocket(0));
    }
    // The first side's connect packets wait in the second side's socket
    // while its player is still typing the address.
    ASSERT_TRUE(sides[0]->Connect(Loopback(uint16_t(sides[1]->GetLocalPort()))));
    for (int i = 0; i < 500; ++i, now += 10)
    {
        sides[0]->Update();
        sides[1]->Update();
    }
    ASSERT_TRUE(sides[1]->Connect(Loopback(uint16_t(sides[0]->GetLocalPort()))));
    uint32_t connected = now;
    while ((sides[0]->GetState() != NetConnectionRUDP::kStateOpen ||
            sides[1]->GetState() != NetConnectionRUDP::kStateOpen) && now - connected < 2000)
    {
        now += 10;
        sides[0]->Update();
        sides[1]->Update();
    }
    EXPECT_LE(now - connected, 400u);
    Send(*sides[1], {4, 2});
    RefPtr<NetMsg> msg;
    for (int i = 0; i < 100 && !msg; ++i, now += 10)
    {
        sides[1]->Update();
        sides[0]->Update();
        msg = sides[0]->GetMsg();
    }
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(BytesOf(*msg), Bytes({4, 2}));
}
