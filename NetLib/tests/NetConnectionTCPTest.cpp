/*
 * Tests framed TCP messaging and datagram mode: the receive and send operations, the connection's
 * message queue, and whole NetConnectionTCP pairs on loopback. The operation tests run NetRecvOp
 * and NetSendOp on one end of a UNIX socketpair wrapped in PairConnection, while the test writes
 * or reads raw bytes at the other end. On the wire, each frame is a four-byte little-endian signed
 * length followed by that many body bytes. The connection tests call Update on both ends through
 * PumpUntil, which sleeps in poll between rounds, until a condition holds.
 */
#include "NetConnectionTCP.h"

#include "NetAddr.h"
#include "NetMsg.h"
#include "NetRecvOp.h"
#include "NetSendOp.h"
#include "NetSocket.h"
#include "NetStatus.h"

#include "streams/DataReader.h"
#include "streams/DataWriter.h"
#include "NetTestHelpers.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// A connection over one end of a socketpair, so operations can be driven
// byte by byte from the other end.
class PairConnection : public NetConnection
{
public:
    explicit PairConnection(int descriptor)
    {
        // The connection holds its socket through mSocket, and GetSocket hands that socket to the
        // operations.
        mSocket = new NetSocket();
        mSocket->Attach(descriptor, true);
        // Non-blocking, so an operation's Run returns false when no bytes are waiting instead of
        // blocking the test thread, which every byte-by-byte test below relies on.
        mSocket->SetBlocking(false);
        mConnected = true;
    }
    NetSocket* GetSocket() const override { return mSocket.Get(); }

private:
    RefPtr<NetSocket> mSocket;
};

struct SocketPair
{
    SocketPair()
    {
        int pair[2];
        // EXPECT rather than ASSERT: a failure is recorded and the constructor still runs to its
        // end.
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        mConnection = new PairConnection(pair[0]);
        mPeer.Attach(pair[1], true);
    }
    // The ASSERT inside this helper returns only from the helper, so the calling test goes on
    // after a failed send.
    void PeerSend(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(mPeer.SendAll(bytes.data(), int(bytes.size()))); }

    RefPtr<PairConnection> mConnection;
    NetSocket mPeer;
};

// Builds a frame from a length that may differ from the body size, so tests can send lying
// prefixes. For example, Frame(3, {'a','b','c'}) gives {3,0,0,0,'a','b','c'}, and Frame(-7, {})
// gives {0xF9,0xFF,0xFF,0xFF}.
std::vector<uint8_t> Frame(int32_t length, const std::vector<uint8_t>& body)
{
    const uint32_t n = uint32_t(length);
    std::vector<uint8_t> bytes(4 + body.size());
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = uint8_t(n >> (8 * i));
    std::copy(body.begin(), body.end(), bytes.begin() + 4);
    return bytes;
}

// The i/251 term shifts the byte sequence every 251 bytes, so the i*7 pattern does not simply
// repeat every 256 bytes. For example, byte 1 is 7, and byte 251 is (1757 + 1) mod 256 = 222.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

std::vector<uint8_t> Bytes(const NetMsg& msg)
{
    const uint8_t* data = msg.GetData().GetData();
    return std::vector<uint8_t>(data, data + msg.GetLength());
}

// Runs updates until the condition holds, sleeping on the connections'
// sockets between them (an event, not a clock). A socket is watched for
// writing only while its connection has sends queued or is still
// connecting: a writable socket would otherwise wake the loop at once, and
// a count of rounds would run out on a busy machine before the other side
// had been scheduled. The deadline only ends a test that would hang.
bool PumpUntil(const std::vector<NetConnection*>& connections, const std::function<bool()>& done)
{
    // Sixty seconds lets the loop end a hung test without cutting short a slow but working one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (NetConnection* c : connections)
            c->Update();
        if (done())
            return true;
        std::vector<pollfd> watch;
        for (NetConnection* c : connections)
        {
            // A connection that has closed or dropped its socket is not polled.
            if (c->GetSocket() == nullptr || c->GetSocket()->GetDescriptor() < 0)
                continue;
            auto* tcp = dynamic_cast<NetConnectionTCP*>(c);
            const bool sending = tcp != nullptr && (tcp->GetQueuedSendCount() > 0 || !tcp->IsConnected());
            watch.push_back({c->GetSocket()->GetDescriptor(), short(POLLIN | (sending ? POLLOUT : 0)), 0});
        }
        // The 50 ms timeout bounds each sleep, so the deadline is checked even when no socket
        // becomes ready.
        poll(watch.data(), watch.size(), 50);
    }
    return false;
}

void SendText(NetConnection& connection, const std::string& text, const NetAddr& to = NetAddr::Empty())
{
    DataWriter writer;
    writer.OpenMemory(int(text.size()) + 1);
    writer.WriteStringBytes(text);
    connection.SendMsg(writer, to);
}

std::string Text(const NetMsg& msg)
{
    return std::string(reinterpret_cast<const char*>(msg.GetData().GetData()), msg.GetLength());
}
}

// The op must keep a partial prefix between calls: it reports false before each of the seven bytes
// and true only after the last one.
TEST(NetRecvOp, PrefixArrivingOneByteAtATime)
{
    SocketPair pair;
    NetRecvOp op;
    std::vector<uint8_t> frame = Frame(3, {'a', 'b', 'c'});
    for (size_t i = 0; i < frame.size(); ++i)
    {
        EXPECT_FALSE(op.Run(*pair.mConnection)) << i;
        pair.PeerSend({frame[i]});
    }
    EXPECT_TRUE(op.Run(*pair.mConnection));
    EXPECT_EQ(Bytes(*op.MakeMsg()), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(op.GetError(), "");
}

TEST(NetRecvOp, LargeBodyInSmallPieces)
{
    SocketPair pair;
    NetRecvOp op;
    std::vector<uint8_t> body = Pattern(50000);
    std::vector<uint8_t> frame = Frame(int32_t(body.size()), body);
    size_t sent = 0;
    // The piece sizes cycle through 2045 bytes per round, so across the 50004-byte frame, pieces
    // end inside the prefix and at many offsets in the body.
    const size_t pieces[] = {1, 1024, 17, 1000, 3};
    for (int i = 0; sent < frame.size(); ++i)
    {
        // Every Run before the last piece must report false, showing the op keeps its progress
        // through the body.
        EXPECT_FALSE(op.Run(*pair.mConnection));
        size_t n = std::min(pieces[i % 5], frame.size() - sent);
        pair.PeerSend(std::vector<uint8_t>(frame.begin() + long(sent), frame.begin() + long(sent + n)));
        sent += n;
    }
    EXPECT_TRUE(op.Run(*pair.mConnection));
    EXPECT_EQ(Bytes(*op.MakeMsg()), body);
}

TEST(NetRecvOp, EmptyMessageCompletesWithThePrefix)
{
    SocketPair pair;
    NetRecvOp op;
    // A zero length needs no body bytes, so the four-byte prefix alone completes the op, leaving a
    // message with nothing to read.
    pair.PeerSend(Frame(0, {}));
    EXPECT_TRUE(op.Run(*pair.mConnection));
    RefPtr<NetMsg> msg = op.MakeMsg();
    EXPECT_EQ(msg->GetLength(), 0);
    DataReader reader;
    msg->OpenReader(reader);
    EXPECT_EQ(reader.GetBytesLeft(), 0);
}

TEST(NetRecvOp, HostileLengthsAreRefused)
{
    // The lengths cover minus one, the most negative value, one past the allowed maximum, and the
    // largest positive value. Each case must fail, name the length in its error text, and leave
    // the message with no buffer allocated.
    for (int32_t length : {-1, int32_t(0x80000000), NetRecvOp::kMaxMsgLength + 1, 0x7FFFFFFF})
    {
        SocketPair pair;
        NetRecvOp op;
        pair.PeerSend(Frame(length, {1, 2, 3}));
        EXPECT_FALSE(op.Run(*pair.mConnection)) << length;
        EXPECT_NE(op.GetError().find(std::to_string(length)), std::string::npos) << op.GetError();
        EXPECT_EQ(op.MakeMsg()->GetData().GetCapacity(), 0) << length;
    }
}

TEST(NetRecvOp, PeerClosingMidMessage)
{
    SocketPair pair;
    NetRecvOp op;
    // The prefix promises 10 bytes but only 2 arrive. That leaves the op waiting with no error
    // until the peer closes, and then it reports "Socket Closed".
    pair.PeerSend(Frame(10, {1, 2}));
    EXPECT_FALSE(op.Run(*pair.mConnection));
    EXPECT_EQ(op.GetError(), "");
    pair.mPeer.Close();
    EXPECT_FALSE(op.Run(*pair.mConnection));
    EXPECT_EQ(op.GetError(), "Socket Closed");
}

TEST(NetSendOp, FramesAndEmptiesTheCallersWriter)
{
    SocketPair pair;
    DataWriter writer;
    writer.OpenMemory(8);
    writer.WriteStringBytes("hey");
    // Constructing the op takes the writer's bytes, leaving the writer empty with no buffer.
    NetSendOp op(writer, NetAddr::Empty());
    EXPECT_EQ(writer.GetLength(), 0);
    EXPECT_EQ(writer.GetData(), nullptr);
    EXPECT_TRUE(op.Run(*pair.mConnection));
    uint8_t got[7];
    ASSERT_TRUE(pair.mPeer.RecvAll(got, 7));
    // Three body bytes are preceded by the length 3 in four little-endian bytes.
    EXPECT_EQ(std::vector<uint8_t>(got, got + 7), (std::vector<uint8_t>{3, 0, 0, 0, 'h', 'e', 'y'}));
}

TEST(NetSendOp, WithoutSocket)
{
    // A bare NetConnection has no socket, so both kinds of op fail at once, each with its own
    // error text.
    NetConnection closed;
    DataWriter writer;
    NetSendOp send(writer, NetAddr::Empty());
    EXPECT_FALSE(send.Run(closed));
    EXPECT_EQ(send.GetError(), "NetSendOp Connection not open.");
    NetRecvOp recv;
    EXPECT_FALSE(recv.Run(closed));
    EXPECT_EQ(recv.GetError(), "NetRecvOp Connection not open.");
}

TEST(NetConnection, PutBackMessageComesFirst)
{
    NetConnection connection;
    RefPtr<NetMsg> older = new NetMsg();
    RefPtr<NetMsg> held = new NetMsg();
    // Messages come out newest first: the one added last is returned first, and an empty queue
    // gives null.
    connection.AddRecvMsg(older.Get());
    connection.AddRecvMsg(held.Get());
    EXPECT_EQ(connection.GetMsg(), held);
    EXPECT_EQ(connection.GetMsg(), older);
    EXPECT_EQ(connection.GetMsg(), nullptr);
}

TEST(NetConnectionTCP, AcceptsOnePeerAndKeepsOrderBehindAQueuedSend)
{
    RefPtr<NetConnectionTCP> server = new NetConnectionTCP();
    // Port 0 lets the system choose a free port, which is read back on the next line.
    ASSERT_TRUE(server->Listen(0));
    uint16_t port = server->GetSocket()->GetLocalPort();
    RefPtr<NetConnectionTCP> client = new NetConnectionTCP();
    ASSERT_TRUE(client->Connect(Loopback(port)));
    ASSERT_TRUE(PumpUntil({server.Get()}, [&] { return server->IsConnected(); }));
    // Accepting the peer ends listening, so this connection serves only that one peer.
    EXPECT_FALSE(server->IsListening());

    // The listener is gone: a second peer is refused.
    RefPtr<NetConnectionTCP> second = new NetConnectionTCP();
    // The listener has closed, so this connect fails at once.
    EXPECT_FALSE(second->Connect(Loopback(port)));
    EXPECT_FALSE(second->IsConnected());

    // A small send buffer and a body far beyond it: the first message
    // cannot leave at once, and the second queues behind it untried.
    int small = 4096;
    // A 4096-byte send buffer cannot take a body of kMaxMsgLength bytes, so SendMsg leaves that
    // message queued.
    setsockopt(client->GetSocket()->GetDescriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    std::vector<uint8_t> big = Pattern(NetRecvOp::kMaxMsgLength);
    DataWriter writer;
    writer.OpenMemory(int(big.size()));
    writer.WriteBytes(big.data(), int(big.size()));
    client->SendMsg(writer, NetAddr::Empty());
    // A queued count of 1 shows the big message did not fully leave during SendMsg. A count of 2
    // after the next send shows the later message waits behind it rather than being written first.
    EXPECT_EQ(client->GetQueuedSendCount(), 1u);
    SendText(*client, "second");
    EXPECT_EQ(client->GetQueuedSendCount(), 2u);
    SendText(*client, "");

    // Three messages were queued, with the empty one last; all three must arrive in send order,
    // leaving the client's send queue empty.
    ASSERT_TRUE(PumpUntil({client.Get(), server.Get()}, [&] { return server->GetQueuedMsgCount() == 3; }));
    EXPECT_EQ(client->GetQueuedSendCount(), 0u);
    EXPECT_EQ(Bytes(*server->GetMsg()), big);
    EXPECT_EQ(Text(*server->GetMsg()), "second");
    EXPECT_EQ(server->GetMsg()->GetLength(), 0);

    // And back the other way, several in one update.
    SendText(*server, "one");
    SendText(*server, "two");
    ASSERT_TRUE(PumpUntil({client.Get(), server.Get()}, [&] { return client->GetQueuedMsgCount() == 2; }));
    EXPECT_EQ(Text(*client->GetMsg()), "one");
    EXPECT_EQ(Text(*client->GetMsg()), "two");
}

TEST(NetConnectionTCP, HostileLengthClosesWithAnError)
{
    RefPtr<NetConnectionTCP> server = new NetConnectionTCP();
    ASSERT_TRUE(server->Listen(0));
    NetSocket peer(true);
    ASSERT_TRUE(peer.Connect(Loopback(server->GetSocket()->GetLocalPort())));
    // The length -7 travels as {0xF9,0xFF,0xFF,0xFF}. The server must drop the connection, release
    // its socket, and name both the length and the peer's address in its error.
    std::vector<uint8_t> frame = Frame(-7, {});
    ASSERT_TRUE(peer.SendAll(frame.data(), int(frame.size())));
    ASSERT_TRUE(PumpUntil({server.Get()}, [&] { return !server->GetError().empty(); }));
    EXPECT_FALSE(server->IsConnected());
    EXPECT_EQ(server->GetSocket(), nullptr);
    EXPECT_NE(server->GetError().find("-7"), std::string::npos);
    EXPECT_NE(server->GetError().find("from 127.0.0.1:" + std::to_string(peer.GetLocalPort())), std::string::npos)
        << server->GetError();
}

TEST(NetConnectionTCP, PeerClosingIsNoticed)
{
    RefPtr<NetConnectionTCP> server = new NetConnectionTCP();
    ASSERT_TRUE(server->Listen(0));
    RefPtr<NetConnectionTCP> client = new NetConnectionTCP();
    ASSERT_TRUE(client->Connect(Loopback(server->GetSocket()->GetLocalPort())));
    ASSERT_TRUE(PumpUntil({server.Get()}, [&] { return server->IsConnected(); }));
    // The client disconnects at once, while the server finds out only through its own updates.
    client->Disconnect(1000);
    EXPECT_FALSE(client->IsConnected());
    ASSERT_TRUE(PumpUntil({server.Get()}, [&] { return !server->IsConnected(); }));
    EXPECT_EQ(server->GetError(), "Socket Closed");
}

TEST(NetConnectionTCP, FailuresToOpen)
{
    RefPtr<NetConnectionTCP> first = new NetConnectionTCP();
    ASSERT_TRUE(first->Listen(0));
    int port = first->GetSocket()->GetLocalPort();
    RefPtr<NetConnectionTCP> clash = new NetConnectionTCP();
    // A second listen on a port that is in use fails, and the error text carries EADDRINUSE.
    EXPECT_FALSE(clash->Listen(port));
    EXPECT_EQ(clash->GetError(), "Failed to bind to port " + std::to_string(port) + " [errno " +
                                     std::to_string(EADDRINUSE) + "]");
    first->Close();
    // Nothing listens there now.
    RefPtr<NetConnectionTCP> refused = new NetConnectionTCP();
    // After the first listener closes, nothing accepts on the port, so the connect fails.
    EXPECT_FALSE(refused->Connect(Loopback(uint16_t(port))));
    EXPECT_FALSE(refused->IsConnected());
}

TEST(NetConnectionTCP, DatagramModeGivesEachMessageItsSender)
{
    RefPtr<NetConnectionTCP> a = new NetConnectionTCP();
    RefPtr<NetConnectionTCP> b = new NetConnectionTCP();
    // Port 0 again lets the system pick a port for each datagram endpoint.
    ASSERT_TRUE(a->OpenUDP(0));
    ASSERT_TRUE(b->OpenUDP(0));
    uint16_t portA = a->GetSocket()->GetLocalPort();
    uint16_t portB = b->GetSocket()->GetLocalPort();
    SendText(*a, "ping", Loopback(portB));
    // One byte past the receive buffer size: this datagram must not arrive, and the pings on
    // either side of it must still arrive.
    SendText(*a, std::string(NetRecvOp::kDatagramSize + 1, 'x'), Loopback(portB));
    SendText(*a, "pong", Loopback(portB));
    ASSERT_TRUE(PumpUntil({a.Get(), b.Get()}, [&] { return b->GetQueuedMsgCount() == 2; }));
    // The datagram too long for the buffer is dropped, not delivered cut.
    for (const char* text : {"ping", "pong"})
    {
        RefPtr<NetMsg> msg = b->GetMsg();
        EXPECT_EQ(Text(*msg), text);
        // Each received message records its sender, here a's port on loopback.
        EXPECT_EQ(msg->GetAddr().GetPort(), portA);
        EXPECT_EQ(msg->GetAddr().GetAddressString(false), "127.0.0.1");
    }
    RefPtr<NetConnectionTCP> clash = new NetConnectionTCP();
    // Binding a second datagram socket to a's port fails, and the connection stays unconnected.
    EXPECT_FALSE(clash->OpenUDP(portA));
    EXPECT_EQ(clash->GetError(), "Unable to bind to port: " + std::to_string(portA));
    EXPECT_FALSE(clash->IsConnected());
}
