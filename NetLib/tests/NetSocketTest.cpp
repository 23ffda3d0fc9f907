/*
 * Exercises NetSocket directly on loopback datagram sockets and UNIX socketpairs, checking the
 * status codes of waiting, sending and receiving, and what a socket with no descriptor answers.
 */
#include "NetSocket.h"

#include "NetAddr.h"
#include "NetStatus.h"

#include "streams/DataWriter.h"
#include "NetTestHelpers.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <vector>

using namespace Lark;

TEST(NetSocket, SelectWithoutTimeOutFailsAndLeavesFlags)
{
    RefPtr<NetSocket> socket = BoundUDP();
    bool read = true;
    bool write = true;
    bool error = true;
    // A zero timeout is refused with NetStatus_Failed, and the three flags keep the true values
    // they were given.
    EXPECT_EQ(socket->Select(0, &read, &write, &error), NetStatus_Failed);
    EXPECT_TRUE(read && write && error);
    NetSocket none;
    // With no descriptor, Select fails even with a real timeout.
    EXPECT_EQ(none.Select(100, &read, &write, &error), NetStatus_Failed);
}

TEST(NetSocket, ShortSendIsPartial)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    NetSocket sender;
    NetSocket receiver;
    sender.Attach(pair[0], true);
    receiver.Attach(pair[1], true);
    int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    ASSERT_TRUE(sender.SetBlocking(false));
    // Four MiB is far beyond the 4096-byte buffer, so a non-blocking send takes only part of it.
    std::vector<uint8_t> bytes(4 << 20, 7);
    EXPECT_EQ(sender.SendStatus(bytes.data(), int(bytes.size())), NetStatus_PartialSendTo);
    // The buffer is full now: the next send would block.
    EXPECT_EQ(sender.SendStatus(bytes.data(), int(bytes.size())), NetStatus_TimedOut);
}

TEST(NetSocket, SendToAClosedPeerIsAnErrorNotASignal)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    NetSocket sender;
    sender.Attach(pair[0], true);
    {
        NetSocket receiver;
        // The receiver closes its end when it leaves this scope, before anything is sent.
        receiver.Attach(pair[1], true);
    }
    const char text[] = "x";
    // Writing to the closed pair returns EPIPE as the status instead of stopping the process with
    // a signal. Turning that status into a string gives its decimal errno.
    EXPECT_EQ(sender.SendStatus(text, 1), EPIPE);
    EXPECT_EQ(GetNetStatusString(sender.GetLastStatus()), std::to_string(EPIPE));
}

TEST(NetSocket, DatagramsCarryTheirSender)
{
    RefPtr<NetSocket> a = BoundUDP();
    RefPtr<NetSocket> b = BoundUDP();
    EXPECT_EQ(a->GetLocalAddr().GetAddressString(false), "127.0.0.1");
    const char text[] = "hello";
    ASSERT_EQ(a->SendTo(text, 5, Loopback(b->GetLocalPort())), NetStatus_Success);
    ASSERT_TRUE(WaitReadable(*b));
    DataWriter writer;
    writer.OpenMemory(16);
    NetAddr from;
    ASSERT_EQ(b->RecvFromWriter(writer, &from), NetStatus_Success);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(writer.GetData()), writer.GetLength()), "hello");
    EXPECT_EQ(from.GetPort(), a->GetLocalPort());
    EXPECT_EQ(from.GetAddressString(false), "127.0.0.1");
    b->SetBlocking(false);
    // On a non-blocking socket with no datagram waiting, RecvFrom reports NetStatus_TimedOut, even
    // with null buffer and outputs.
    EXPECT_EQ(b->RecvFrom(nullptr, 0, nullptr, nullptr), NetStatus_TimedOut);
}

TEST(NetSocket, NoDescriptorGivesEmptyAnswers)
{
    NetSocket socket;
    // With no descriptor, the socket reports port 0 and no IP, and SetBlocking still succeeds.
    EXPECT_EQ(socket.GetLocalPort(), 0);
    EXPECT_FALSE(socket.GetLocalAddr().HasIP());
    EXPECT_TRUE(socket.SetBlocking(false));
}
