/*
 * Unit tests of NetConnectionRUDP in two set-ups on a fake millisecond clock. ScriptedPeer
 * attaches one connection to a scripted socket. The test plays the peer: it pushes hand-built
 * datagrams with PeerSend or PeerData and reads back, byte by byte, what the connection sent with
 * TakeSent. Open must run before any peer data, because it reads the connection's initial sequence
 * number and answers with the peer's connect packet. Pair joins two connections through a FakeLink
 * that can lose, duplicate and delay datagrams, and checks opening, window agreement and in-order
 * delivery end to end.
 */
#include "NetConnectionRUDP.h"

#include "NetConnectionRUDPPacket.h"
#include "NetMsg.h"
#include "NetStatus.h"
#include "RUDPTestSupport.h"

#include "streams/DataWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace Lark;
using namespace rudptest;

namespace
{
using Packet = NetConnectionRUDPPacket;

// Data packets from d = 2 on carry wrapped numbers: kPeerIsn + 2 is 0, so tests that send three or
// more peer packets cross the wrap.
const uint32_t kPeerIsn = 0xFFFFFFFEu;  // the peer's numbers wrap at once

// Count and bytes of one message as a data packet's payload carries it.
Bytes Payload(const Bytes& message)
{
    // The count forms seen in these tests are one byte below 255, 0xFF plus two bytes, and 0xFF
    // 0xFF 0xFF plus four bytes. The extra 7 bytes cover the longest of them.
    DataWriter writer;
    writer.OpenMemory(int(message.size()) + 7);
    writer.WriteVarCount(uint32_t(message.size()));
    writer.WriteBytes(message.data(), int(message.size()));
    return Bytes(writer.GetData(), writer.GetData() + writer.GetLength());
}

// Frame and echo default to 1 and 0. In connect packets the bits field carries the sender's
// window, as HeaderBytesAreLittleEndianInFieldOrder shows.
RUDPHeader Header(uint8_t kind, uint32_t seq, uint32_t ack, uint32_t bits, uint8_t frame = 1, uint8_t echo = 0)
{
    RUDPHeader header;
    header.mKind = kind;
    header.mSeq = seq;
    header.mAck = ack;
    header.mAckBits = bits;
    header.mFrameId = frame;
    header.mEchoId = echo;
    return header;
}

// Keeps only datagrams whose first byte, the kind, matches. Empty datagrams are skipped, so index
// 0 is never read on them.
std::vector<Bytes> OfKind(const std::vector<Bytes>& datagrams, uint8_t kind)
{
    std::vector<Bytes> out;
    for (const Bytes& datagram : datagrams)
    {
        if (!datagram.empty() && datagram[0] == kind)
            out.push_back(datagram);
    }
    return out;
}

// Pulls every queued message. An empty result means nothing was delivered, for example data held
// back behind a gap.
std::vector<Bytes> Drain(NetConnection& connection)
{
    std::vector<Bytes> messages;
    while (RefPtr<NetMsg> msg = connection.GetMsg())
        messages.push_back(BytesOf(*msg));
    return messages;
}

// One connection on a scripted socket; the test plays the peer at port
// 41000 with initial sequence number kPeerIsn.
struct ScriptedPeer
{
    // Connect runs here with the default sequence source, before any Update. Nothing is sent until
    // the first Update, which is why Open finds exactly one datagram.
    explicit ScriptedPeer(int window = 32)
    {
        mConn->SetClock([this]() { return mNow; });
        mConn->SetInitialWindow(window);
        mConn->AttachSocket(mSocket.Get());
        EXPECT_TRUE(mConn->Connect(mPeerAddr));
    }

    // The clock moves first, then Update runs, so each call advances time by advanceMs (1 ms by
    // default) before the connection reads it.
    void Update(uint32_t advanceMs = 1)
    {
        mNow += advanceMs;
        mConn->Update();
    }
    // Queues the datagram in the scripted socket as if it came from the peer. The connection reads
    // it on its next Update.
    void PeerSend(const RUDPHeader& header, const Bytes& payload = Bytes())
    {
        mSocket->Push(Datagram(header, payload), mPeerAddr);
    }
    // The connection's first connect packet tells its initial number; the
    // peer's connect packet acknowledges it, which opens the connection.
    void Open(uint32_t peerWindow = 32)
    {
        Update();
        std::vector<Bytes> sent = mSocket->TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        // The connect packet takes no number: the connection's first data packet later carries
        // this same mIsn.
        mIsn = HeaderOf(sent[0]).mSeq;
        // The peer's window rides in the bits field of its connect packet.
        PeerSend(Header(Packet::kConnect, kPeerIsn, mIsn, peerWindow));
        Update();
        ASSERT_EQ(mConn->GetState(), NetConnectionRUDP::kStateOpen);
        // Drops the replies to the peer's connect, so each test sees only its own traffic.
        mSocket->TakeSent();
    }
    // A data packet of the peer d places after its initial number.
    void PeerData(int32_t d, uint32_t ack, const Bytes& message, uint8_t frame = 2)
    {
        // d = 0 is the peer's first data packet, because its connect packet took no number. Frame
        // 2 follows the connect's frame 1.
        PeerSend(Header(Packet::kData, kPeerIsn + uint32_t(d), ack, 0, frame), Payload(message));
    }

    uint32_t mNow = 5000;
    NetAddr mPeerAddr = TestAddr(41000);
    RefPtr<ScriptedDatagramSocket> mSocket = new ScriptedDatagramSocket();
    RefPtr<NetConnectionRUDP> mConn = new NetConnectionRUDP();
    uint32_t mIsn = 0;
};

// Two connections joined by a fake link on one fake clock.
struct Pair
{
    // mNow is declared before mLink, so the link is built on a clock already at 20000. Both sides
    // then connect at once, each to the other's address.
    explicit Pair(uint32_t seed, int windowA = 32, int windowB = 32) : mLink(mNow, seed)
    {
        mLink.Join(*mSocketA, mAddrA, *mSocketB, mAddrB);
        for (auto* side : {&mA, &mB})
            (*side)->SetClock([this]() { return mNow; });
        mA->SetInitialWindow(windowA);
        mB->SetInitialWindow(windowB);
        mA->AttachSocket(mSocketA.Get());
        mB->AttachSocket(mSocketB.Get());
        EXPECT_TRUE(mA->Connect(mAddrB));
        EXPECT_TRUE(mB->Connect(mAddrA));
    }
    // One fake millisecond per step: both sides update and send, then the link gets its turn to
    // deliver.
    void Step()
    {
        ++mNow;
        mA->Update();
        mB->Update();
        mLink.Deliver();
    }
    bool BothOpen() const
    {
        return mA->GetState() == NetConnectionRUDP::kStateOpen && mB->GetState() == NetConnectionRUDP::kStateOpen;
    }

    uint32_t mNow = 20000;
    FakeLink mLink;
    NetAddr mAddrA = TestAddr(42001);
    NetAddr mAddrB = TestAddr(42002);
    RefPtr<ScriptedDatagramSocket> mSocketA = new ScriptedDatagramSocket();
    RefPtr<ScriptedDatagramSocket> mSocketB = new ScriptedDatagramSocket();
    RefPtr<NetConnectionRUDP> mA = new NetConnectionRUDP();
    RefPtr<NetConnectionRUDP> mB = new NetConnectionRUDP();
};
}

TEST(NetConnectionRUDP, HeaderBytesAreLittleEndianInFieldOrder)
{
    ScriptedPeer peer(100);
    // Connecting again after setting the source redraws the initial number, so the bytes below
    // show 0x04030201 as 1, 2, 3, 4.
    peer.mConn->SetSequenceSource([]() { return 0x04030201u; });
    ASSERT_TRUE(peer.mConn->Connect(peer.mPeerAddr));
    peer.Update();
    // Connect: kind 1, send base, next expected (0 so far), own window,
    // frame id 1, no echo.
    EXPECT_EQ(peer.mSocket->TakeSent(),
              std::vector<Bytes>({{1, 1, 2, 3, 4, 0, 0, 0, 0, 100, 0, 0, 0, 1, 0}}));

    peer.mIsn = 0x04030201u;
    peer.PeerSend(Header(Packet::kConnect, kPeerIsn, peer.mIsn, 32, 7));
    // Opens; the connect packet is owed a reply while connecting and again
    // as an open packet: two acks echoing frame 7.
    peer.Update();
    // Ack: kind 4; seq is still the initial number; ack is kPeerIsn as FE FF FF FF; no bits; frame
    // 2; echo 7.
    const Bytes ack = {4, 1, 2, 3, 4, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 2, 7};
    EXPECT_EQ(peer.mSocket->TakeSent(), std::vector<Bytes>({ack, ack}));

    peer.mConn->SetBatching(false);
    Send(*peer.mConn, {0xAB});
    peer.Update();
    // Data: kind 3; the first data packet reuses the initial number; frame 3; then the payload,
    // count 1 and byte 0xAB. That is 15 header bytes plus 2.
    EXPECT_EQ(peer.mSocket->TakeSent(),
              std::vector<Bytes>({{3, 1, 2, 3, 4, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 3, 0, 1, 0xAB}}));

    // An unreliable message goes out at once, before any Update, as kind 5 followed by the raw
    // bytes, with no header and no count.
    peer.mConn->SetUnreliable(true);
    Send(*peer.mConn, {'h', 'i'});
    EXPECT_EQ(peer.mSocket->TakeSent(), std::vector<Bytes>({{5, 'h', 'i'}}));
}

TEST(NetConnectionRUDP, PacksMessagesWithoutSplittingCounts)
{
    struct Case
    {
        std::vector<int> sizes;          // sent before one update
        std::vector<int> payloadSizes;   // of the data packets that leave
        Bytes firstBytes;                // of the first payload
    };
    // A data payload holds at most 512 bytes. 509 takes a three-byte count plus 509 = 512. 510
    // leaves its last byte for a second packet. 1000 splits as 3 + 509 = 512, then 491.
    const Case cases[] = {
        {{509}, {512}, {0xFF, 0xFD, 0x01}},
        {{510}, {512, 1}, {0xFF, 0xFE, 0x01}},
        {{1000}, {512, 491}, {0xFF, 0xE8, 0x03}},
        {{254}, {255}, {0xFE}},
        {{255}, {258}, {0xFF, 0xFF, 0x00}},
        // A one-byte count still fits the last byte; its message goes on.
        {{508, 5}, {512, 5}, {0xFF, 0xFC, 0x01}},
        // Two bytes are left, a three-byte count moves to the next packet.
        {{507, 300}, {510, 303}, {0xFF, 0xFB, 0x01}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.sizes));
        ScriptedPeer peer;
        peer.Open();
        peer.mConn->SetBatching(false);
        for (int size : c.sizes)
            Send(*peer.mConn, Bytes(size_t(size), 0x5A));
        peer.Update();
        std::vector<Bytes> data = OfKind(peer.mSocket->TakeSent(), Packet::kData);
        std::vector<int> payloadSizes;
        for (const Bytes& datagram : data)
            payloadSizes.push_back(int(datagram.size()) - RUDPHeader::kSize);
        EXPECT_EQ(payloadSizes, c.payloadSizes);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(Bytes(data[0].begin() + RUDPHeader::kSize, data[0].begin() + RUDPHeader::kSize +
                        long(c.firstBytes.size())), c.firstBytes);
        for (size_t i = 0; i < data.size(); ++i)
            EXPECT_EQ(HeaderOf(data[i]).mSeq, peer.mIsn + uint32_t(i));
    }
}

TEST(NetConnectionRUDP, WindowIsTheLargerOfBothWithin1To200)
{
    struct Case
    {
        int own;
        uint32_t peer;
        int expected;
    };
    // The window is max(own, peer) clamped to 1..200. 100/500 gives 200, 100/0 gives 100, and
    // 250/1 gives 200. A peer value of 0x80000000 leaves the own 1 unchanged.
    const Case cases[] = {{100, 500, 200}, {100, 0, 100}, {32, 100, 100}, {1, 0x80000000u, 1}, {250, 1, 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.own);
        ScriptedPeer peer(c.own);
        peer.Open(c.peer);
        EXPECT_EQ(peer.mConn->GetWindow(), c.expected);
    }
}

TEST(NetConnectionRUDP, DataAtTheWindowEdgeIsDroppedJustInsideKept)
{
    const int kWindow = 8;
    // d = 8 lies at the window edge, 8 past the expected number, and is dropped whole. d = 7 is
    // just inside and is kept.
    for (int d : {kWindow, kWindow - 1})
    {
        SCOPED_TRACE(d);
        ScriptedPeer peer(kWindow);
        peer.Open(kWindow);
        Send(*peer.mConn, {1, 2, 3});
        peer.Update();
        ASSERT_EQ(OfKind(peer.mSocket->TakeSent(), Packet::kData).size(), 1u);
        // The packet also acknowledges the connection's one data packet.
        peer.PeerData(d, peer.mIsn + 1, {9});
        peer.Update();
        std::vector<Bytes> sent = peer.mSocket->TakeSent();
        if (d == kWindow)
        {
            // Nothing is answered and our data stays unacked: the dropped packet's ack field was
            // not used either.
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(peer.mConn->GetUnackedPacketCount(), 1u);
        }
        else
        {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(HeaderOf(sent[0]).mKind, Packet::kAck);
            // mAck stays at the expected kPeerIsn because d = 0 is missing. Bit 7 of the ack bits
            // marks the packet at kPeerIsn + 7 as held.
            EXPECT_EQ(HeaderOf(sent[0]).mAck, kPeerIsn);
            EXPECT_EQ(HeaderOf(sent[0]).mAckBits, 1u << d);
            EXPECT_EQ(peer.mConn->GetUnackedPacketCount(), 0u);
        }
        // Held out-of-order data is not delivered until the gap at d = 0 is filled.
        EXPECT_TRUE(Drain(*peer.mConn).empty());
    }
}

TEST(NetConnectionRUDP, OwedRepliesResendTheUnackedPacket)
{
    ScriptedPeer peer;
    peer.Open();
    Send(*peer.mConn, {7});
    peer.Update();
    peer.mSocket->TakeSent();
    // Five data packets that do not acknowledge it, well before it is due.
    for (int d = 0; d < 5; ++d)
        peer.PeerData(d, peer.mIsn, {uint8_t(d)});
    // Each of the five received packets owes a reply. Each reply is a resend of the unacked data
    // packet rather than a bare ack.
    peer.Update(10);
    std::vector<Bytes> sent = peer.mSocket->TakeSent();
    ASSERT_EQ(sent.size(), 5u);
    for (const Bytes& datagram : sent)
    {
        EXPECT_EQ(HeaderOf(datagram).mKind, Packet::kData);
        EXPECT_EQ(HeaderOf(datagram).mSeq, peer.mIsn);
        // All five were read before any reply left, so every copy acknowledges up to kPeerIsn + 5.
        EXPECT_EQ(HeaderOf(datagram).mAck, kPeerIsn + 5);
    }
    EXPECT_EQ(Drain(*peer.mConn), std::vector<Bytes>({{0}, {1}, {2}, {3}, {4}}));
}

TEST(NetConnectionRUDP, FrameIdsRun1To255AndOnlySendingUpdatesCount)
{
    ScriptedPeer peer;
    peer.Open();  // its two updates sent with frames 1 and 2
    // Open's connect packet used frame 1 and its opening replies used frame 2.
    uint8_t last = 2;
    for (int i = 0; i < 600; ++i)
    {
        // A data packet makes every update owe a reply.
        peer.PeerData(i, peer.mIsn, {1});
        peer.Update();
        // Every third update is silent and must not use up a frame id.
        peer.Update();
        peer.Update();
        std::vector<Bytes> sent = peer.mSocket->TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        uint8_t frame = HeaderOf(sent[0]).mFrameId;
        // Frame ids skip 0: after 255 the next is 1. 600 sending updates wrap the count twice.
        ASSERT_EQ(frame, last == 255 ? 1 : last + 1) << "after " << int(last);
        last = frame;
        // Pops the delivered message so the receive queue does not grow.
        peer.mConn->GetMsg();
    }
}

TEST(NetConnectionRUDP, RoundTripFromEchoedFrameIds)
{
    // Elapsed ms between a send and the peer's echo; the sample is 1.5 x
    // that (100, 30 counting as 50, 4000 counting as 1000).
    struct Case
    {
        uint32_t elapsed;
        int rtt;
    };
    // Worked: 67 ms gives a sample of 100 (1.5 × 67 = 100.5), and 200 × 9/10 + 100/10 = 190. 0 and
    // 20 ms both count as 50, giving 185. 2667 ms gives 4000, counted as 1000, giving 280.
    const Case cases[] = {{67, 190}, {20, 185}, {2667, 280}, {0, 185}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        ScriptedPeer peer;
        peer.Open();
        // Before any sample the round trip reads 200.
        ASSERT_EQ(peer.mConn->GetRTT(), 200);
        Send(*peer.mConn, {1});
        peer.Update();
        uint8_t frame = HeaderOf(peer.mSocket->TakeSent().at(0)).mFrameId;
        // The peer's ack echoes the frame id the data packet left with, and ack mIsn + 1 also
        // acknowledges that packet.
        peer.PeerSend(Header(Packet::kAck, kPeerIsn, peer.mIsn + 1, 0, 2, frame));
        // The echo is read elapsed ms after the send, and that gap is what gets measured.
        peer.Update(c.elapsed);
        EXPECT_EQ(peer.mConn->GetRTT(), c.rtt);
    }
    // Same weighting: 190 × 9/10 + 50/10 = 171 + 5 = 176.
    EXPECT_EQ(NetConnectionRUDP::NextRTT(190, 50), 176);
}

TEST(NetConnectionRUDP, DisconnectClosesAfterOneSecondWhateverTheLinger)
{
    for (int linger : {0, 1000, 5000})
    {
        SCOPED_TRACE(linger);
        ScriptedPeer peer;
        peer.Open();
        uint32_t start = peer.mNow;
        // The linger value, even 5000, does not stretch the close past one second.
        peer.mConn->Disconnect(linger);
        std::vector<uint32_t> closeTimes;
        while (peer.mConn->IsConnected() && peer.mNow - start < 5000)
        {
            for (const Bytes& datagram : peer.mSocket->TakeSent())
            {
                EXPECT_EQ(HeaderOf(datagram).mKind, Packet::kClose);
                closeTimes.push_back(peer.mNow);
            }
            peer.Update();
        }
        // Updates run 1 ms apart, so the close is seen on the update 1001 ms after Disconnect.
        EXPECT_EQ(peer.mNow - start, 1001u);
        EXPECT_EQ(peer.mConn->GetState(), NetConnectionRUDP::kStateClosed);
        // Only close packets go out while closing, spaced at least 100 ms apart, so the second
        // holds ten or more.
        ASSERT_GE(closeTimes.size(), 10u);
        for (size_t i = 1; i < closeTimes.size(); ++i)
            EXPECT_GE(closeTimes[i] - closeTimes[i - 1], 100u);
    }
}

TEST(NetConnectionRUDP, PeerCloseStartsClosingAndAnswersEndIt)
{
    ScriptedPeer peer;
    peer.Open();
    peer.PeerData(0, peer.mIsn, {1});
    peer.Update();
    // The peer has not seen our ack of its packet yet: its close packet
    // carries a send base one behind what we expect next.
    peer.mSocket->TakeSent();
    peer.PeerSend(Header(Packet::kClose, kPeerIsn, peer.mIsn, 0));
    peer.Update();
    // A close packet, even one numbered behind the expected kPeerIsn + 1, moves the connection to
    // closing and is answered with a close.
    EXPECT_EQ(peer.mConn->GetState(), NetConnectionRUDP::kStateClosing);
    std::vector<Bytes> sent = peer.mSocket->TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HeaderOf(sent[0]).mKind, Packet::kClose);
    // Its next close packet, in answer to ours, ends our closing at once.
    peer.PeerSend(Header(Packet::kClose, kPeerIsn + 1, peer.mIsn, 0));
    peer.Update();
    EXPECT_FALSE(peer.mConn->IsConnected());
    // Ending on the peer's close is not an error, so the text stays empty.
    EXPECT_EQ(peer.mConn->GetError(), "");
}

TEST(NetConnectionRUDP, DroppedLiveConnectionSaysGoodbye)
{
    RefPtr<ScriptedDatagramSocket> socket;
    {
        ScriptedPeer peer;
        peer.Open();
        // The socket is kept here so that what the connection sent as ScriptedPeer was torn down
        // can still be read.
        socket = peer.mSocket;
    }
    std::vector<Bytes> sent = socket->TakeSent();
    // Exactly one close packet goes out when an open connection is dropped without Disconnect.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(HeaderOf(sent[0]).mKind, Packet::kClose);
}

TEST(NetConnectionRUDP, SilentPeerTimesOutKeepAlivesEverySecond)
{
    struct Case
    {
        int setting;   // -1: left at the default
        uint32_t timeoutMs;
    };
    // A peer that asked for no time-out still gets a long one.
    const Case cases[] = {{-1, 10000}, {0, 60000}, {2500, 2500}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting);
        ScriptedPeer peer;
        if (c.setting >= 0)
            peer.mConn->SetSilenceTimeout(c.setting);
        peer.Open();
        // Open was the last datagram from the peer; after it the peer says nothing.
        uint32_t lastHeard = peer.mNow;
        std::vector<uint32_t> keepAlives;
        while (peer.mConn->IsConnected() && peer.mNow - lastHeard < 70000)
        {
            peer.Update();
            if (!OfKind(peer.mSocket->TakeSent(), Packet::kAck).empty())
                keepAlives.push_back(peer.mNow);
        }
        // With 1 ms updates, the time-out fires on the first update past the limit, so 10000 ends
        // at 10001.
        EXPECT_EQ(peer.mNow - lastHeard, c.timeoutMs + 1);
        ASSERT_FALSE(keepAlives.empty());
        // Keep-alives are acks sent every 1000 ms of silence, the first one 1000 ms after the peer
        // was last heard.
        EXPECT_EQ(keepAlives[0] - lastHeard, 1000u);
        for (size_t i = 1; i < keepAlives.size(); ++i)
            EXPECT_EQ(keepAlives[i] - keepAlives[i - 1], 1000u);
        // A silent peer timing out leaves no error text.
        EXPECT_EQ(peer.mConn->GetError(), "");
    }
}

TEST(NetConnectionRUDP, OnlyWholeDatagramsFromThePeerCount)
{
    struct Case
    {
        const char* name;
        bool open;
        Bytes datagram;
        uint16_t fromPort;
        std::vector<Bytes> delivered;
    };
    // The same bytes serve as a stranger's packet and, from port 41000, as the peer's own.
    Bytes fromStranger = Datagram(Header(Packet::kData, kPeerIsn, 0, 0), Payload({1}));
    Bytes short14 = Datagram(Header(Packet::kData, kPeerIsn, 0, 0), Payload({1}));
    // 14 bytes is one short of the 15-byte header.
    short14.resize(14);
    Bytes unknownKind = Datagram(Header(9, kPeerIsn, 0, 0), Payload({1}));
    // Unreliable datagrams are delivered only while open, and only with at least one byte after
    // the kind.
    const Case cases[] = {
        {"a stranger's data packet", true, fromStranger, 41001, {}},
        {"the peer's data packet", true, fromStranger, 41000, {{1}}},
        {"14 bytes of a data packet", true, short14, 41000, {}},
        {"an unknown kind", true, unknownKind, 41000, {}},
        {"a two-byte unreliable datagram", true, {5, 'x'}, 41000, {{'x'}}},
        {"a one-byte unreliable datagram", true, {5}, 41000, {}},
        {"an unreliable datagram while connecting", false, {5, 'x'}, 41000, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        if (c.open)
            peer.Open();
        peer.mSocket->Push(c.datagram, TestAddr(c.fromPort));
        peer.Update();
        EXPECT_EQ(Drain(*peer.mConn), c.delivered);
        // No case may end the connection: bad datagrams are only dropped.
        EXPECT_TRUE(peer.mConn->IsConnected());
    }
}

TEST(NetConnectionRUDP, LateConnectPacketDoesNotAcknowledgeData)
{
    ScriptedPeer peer;
    peer.Open(7);  // window 32; the window field 7 reads as bits 0 to 2
    peer.PeerData(0, peer.mIsn, {1});
    // Three batched one-byte messages take 6 bytes, and the unbatched 600-byte one adds 3 + 600.
    // The 609 bytes leave as two data packets of at most 512.
    for (uint8_t i = 0; i < 3; ++i)
        Send(*peer.mConn, {i});
    peer.mConn->SetBatching(false);
    Send(*peer.mConn, Bytes(600, 1));
    peer.Update();
    size_t sentData = OfKind(peer.mSocket->TakeSent(), Packet::kData).size();
    ASSERT_EQ(sentData, 2u);
    // A delayed copy of the peer's connect packet, now old (d = -1).
    peer.PeerSend(Header(Packet::kConnect, kPeerIsn, peer.mIsn, 7));
    // 250 ms later both data packets are sent again, so neither was taken as acknowledged by the
    // window 7 in the stale connect packet.
    peer.Update(250);
    EXPECT_EQ(OfKind(peer.mSocket->TakeSent(), Packet::kData).size(), sentData);
}

TEST(NetConnectionRUDP, BadPayloadClosesWithAnErrorText)
{
    struct Case
    {
        Bytes payload;
        std::string error;
    };
    // 4194304 + 1, the smallest length over the limit.
    const uint32_t kOver = NetConnectionRUDP::kMaxMessageBytes + 1;
    // The first payload uses the seven-byte count form: 0xFF 0xFF 0xFF, then four little-endian
    // bytes. The second is count 1 with byte 0x7F, then 0xFF 0x10, a three-byte count form cut
    // short.
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, uint8_t(kOver), uint8_t(kOver >> 8), uint8_t(kOver >> 16), uint8_t(kOver >> 24)},
         "ReadCurRecvMsg message of 4194305 bytes is longer than 4194304"},
        {{0x01, 0x7F, 0xFF, 0x10}, "ReadCurRecvMsg bad packet"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        ScriptedPeer peer;
        peer.Open();
        peer.PeerSend(Header(Packet::kData, kPeerIsn, peer.mIsn, 0), c.payload);
        peer.Update();
        EXPECT_FALSE(peer.mConn->IsConnected());
        EXPECT_EQ(peer.mConn->GetState(), NetConnectionRUDP::kStateClosed);
        EXPECT_EQ(peer.mConn->GetError(), c.error);
        std::vector<Bytes> sent = peer.mSocket->TakeSent();
        ASSERT_FALSE(sent.empty());
        // The last datagram before closing is a close packet.
        EXPECT_EQ(HeaderOf(sent.back()).mKind, Packet::kClose);
    }
}

TEST(NetConnectionRUDP, SocketErrors)
{
    struct Case
    {
        int state;
        bool onSend;
        int status;
        bool connected;
        std::string error;
    };
    const int kConnecting = NetConnectionRUDP::kStateConnecting;
    const int kOpen = NetConnectionRUDP::kStateOpen;
    const int kClosing = NetConnectionRUDP::kStateClosing;
    // A missing peer socket is expected while connecting (not there yet)
    // and while closing (gone already); anywhere else it is a lost peer.
    const Case cases[] = {
        {kConnecting, false, ECONNREFUSED, true, ""},
        {kConnecting, false, ECONNRESET, true, ""},
        {kConnecting, true, ECONNREFUSED, true, ""},
        {kOpen, false, ECONNREFUSED, false, "RecvPackets error: NetStatus_WSAECONNREFUSED"},
        {kOpen, false, EBADF, false, "RecvPackets error: NetStatus_WSAEBADF"},
        {kOpen, true, ENETUNREACH, false, "SocketSend error: NetStatus_WSAENETUNREACH"},
        {kClosing, false, ECONNREFUSED, false, ""},
        {kClosing, true, ECONNREFUSED, true, ""},
        {kClosing, true, ENETUNREACH, false, "SocketSend error: NetStatus_WSAENETUNREACH"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.state) + (c.onSend ? " send " : " receive ") + std::to_string(c.status));
        ScriptedPeer peer;
        if (c.state != kConnecting)
        {
            peer.Open();
            // Gives the open connection queued data to send during the update.
            Send(*peer.mConn, {1});
        }
        if (c.state == kClosing)
            peer.mConn->Disconnect(0);
        (c.onSend ? peer.mSocket->mSendStatus : peer.mSocket->mRecvStatus) = c.status;
        // While connecting, refused and reset errors are tolerated. While closing, a refused send
        // keeps the connection and a refused receive ends it quietly. Other errors end it with a
        // text naming RecvPackets or SocketSend.
        peer.Update(300);
        EXPECT_EQ(peer.mConn->IsConnected(), c.connected);
        EXPECT_EQ(peer.mConn->GetError(), c.error);
    }
}

TEST(NetConnectionRUDP, InitialSequenceNumbersAreDrawnAndNeverZero)
{
    ScriptedPeer zero;
    // A drawn zero is replaced by 1.
    zero.mConn->SetSequenceSource([]() { return 0u; });
    ASSERT_TRUE(zero.mConn->Connect(zero.mPeerAddr));
    zero.Update();
    EXPECT_EQ(HeaderOf(zero.mSocket->TakeSent().at(0)).mSeq, 1u);

    ScriptedPeer first;
    ScriptedPeer second;
    first.Update();
    second.Update();
    // Two connections with the default source draw different numbers.
    EXPECT_NE(HeaderOf(first.mSocket->TakeSent().at(0)).mSeq, HeaderOf(second.mSocket->TakeSent().at(0)).mSeq);
}

TEST(NetConnectionRUDP, DebugLagHoldsOrDropsReceivedDatagrams)
{
    struct Case
    {
        int loss;
        int baseDelay;
        uint32_t opensAfterMs;  // 0: never
    };
    // Read 1 ms after it was sent, then held for the base delay.
    const Case cases[] = {{0, 0, 1}, {0, 50, 51}, {100, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.baseDelay);
        ScriptedPeer peer;
        // Only the loss and the last argument, the base delay, are varied. Loss 100 drops every
        // received datagram, so the connection never opens.
        peer.mConn->SetDebugLag(c.loss, 0, c.baseDelay);
        peer.Update();
        peer.mIsn = HeaderOf(peer.mSocket->TakeSent().at(0)).mSeq;
        peer.PeerSend(Header(Packet::kConnect, kPeerIsn, peer.mIsn, 32));
        uint32_t sent = peer.mNow;
        while (peer.mConn->GetState() != NetConnectionRUDP::kStateOpen && peer.mNow - sent < 500)
            peer.Update();
        // Opening time counts from the peer's send; 0 stands for not opened within 500 ms.
        EXPECT_EQ(peer.mConn->GetState() == NetConnectionRUDP::kStateOpen ? peer.mNow - sent : 0, c.opensAfterMs);
    }
}

TEST(NetConnectionRUDP, PairOpensWithinOneRoundTripAndAgreesOnTheWindow)
{
    Pair pair(1, 100, 32);
    // A fixed 5 ms each way.
    pair.mLink.mMinDelayMs = pair.mLink.mMaxDelayMs = 5;
    uint32_t start = pair.mNow;
    while (!pair.BothOpen() && pair.mNow - start < 1000)
        pair.Step();
    // Each side's connect packet out, the peer's reply back.
    EXPECT_LE(pair.mNow - start, 13u);
    // Both sides adopt the larger of 100 and 32.
    EXPECT_EQ(pair.mA->GetWindow(), 100);
    EXPECT_EQ(pair.mB->GetWindow(), 100);
}

TEST(NetConnectionRUDP, ImpairedPairDeliversEveryMessageOnceInOrder)
{
    const TestMessages messages({1, 254, 255, 509, 510, 1000, 65534, 65535, 100000});
    const uint32_t kMessages = 180;
    Pair pair(12345, 100, 100);
    pair.mLink.mLossPercent = 20;
    pair.mLink.mDuplicatePercent = 5;
    pair.mLink.mMinDelayMs = 10;
    pair.mLink.mMaxDelayMs = 30;
    for (auto* side : {&pair.mA, &pair.mB})
        (*side)->SetSendDelay(200);

    uint32_t sent[2] = {0, 0};
    uint32_t got[2] = {0, 0};
    NetConnectionRUDP* sides[2] = {pair.mA.Get(), pair.mB.Get()};
    uint32_t start = pair.mNow;
    while ((got[0] < kMessages || got[1] < kMessages) && pair.mNow - start < 600000)
    {
        for (int s = 0; s < 2; ++s)
        {
            // Keep a few packets' worth queued rather than everything at once.
            while (sent[s] < kMessages && sides[s]->GetUnackedPacketCount() < 300)
            {
                // Every third message goes unbatched.
                sides[s]->SetBatching(sent[s] % 3 != 0);
                // Side 0 sends the even indexes and side 1 the odd ones. Each checks the other's
                // in order: side 0 expects 1, 3, 5 and side 1 expects 0, 2, 4.
                uint32_t index = sent[s]++ * 2 + uint32_t(s);
                Send(*sides[s], messages.Data(index), messages.Size(index));
            }
            while (RefPtr<NetMsg> msg = sides[s]->GetMsg())
            {
                uint32_t index = got[s]++ * 2 + uint32_t(1 - s);
                ASSERT_TRUE(messages.Matches(index, *msg)) << "message " << index;
            }
        }
        ASSERT_TRUE(pair.mA->IsConnected() && pair.mB->IsConnected());
        pair.Step();
    }
    EXPECT_EQ(got[0], kMessages);
    EXPECT_EQ(got[1], kMessages);

    pair.mA->Disconnect(0);
    uint32_t closing = pair.mNow;
    while ((pair.mA->IsConnected() || pair.mB->IsConnected()) && pair.mNow - closing < 5000)
        pair.Step();
    // Closing under loss must finish within 1100 ms with no error text on either side.
    EXPECT_LE(pair.mNow - closing, 1100u);
    EXPECT_TRUE(pair.mA->GetError().empty());
    EXPECT_TRUE(pair.mB->GetError().empty());
    EXPECT_EQ(pair.mA->GetMsg(), nullptr);
    EXPECT_EQ(pair.mB->GetMsg(), nullptr);
}
