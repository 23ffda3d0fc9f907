/*
 * Tests NetStunProtocol against FakeStun, a scripted server on loopback, and once against a real
 * coturn process. FakeStun binds a server socket and a client socket and hands the client socket
 * to the protocol. It also passes a clock that returns mNow, so tests move time by assigning to
 * mNow. The usual order is Start, then ExpectRequest to take and check the request and record the
 * client's address, then Deliver to answer that address, then Update to read the result.
 */
#include "NetStunProtocol.h"

#include "NetAddr.h"
#include "NetSocket.h"
#include "NetStatus.h"

#include "StunTestMessages.h"
#include "NetTestHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

using namespace Lark;

namespace
{
// A scripted STUN server on loopback: it receives the client's requests
// and answers what the test tells it to.
struct FakeStun
{
    FakeStun() : mServer(BoundUDP()), mClient(BoundUDP())
    {
        // The clock lambda reads mNow on every call, so later changes to mNow are seen by the
        // protocol.
        mStun = new NetStunProtocol(mClient.Get(), Loopback(mServer->GetLocalPort()), [this] { return mNow; });
    }

    // Takes one request off the server socket; checks its 20 bytes.
    void ExpectRequest()
    {
        ASSERT_TRUE(WaitReadable(*mServer));
        uint8_t bytes[64];
        int count = 0;
        // mFrom receives the client's address, which Deliver sends answers to, so ExpectRequest
        // must run before any Deliver.
        ASSERT_EQ(mServer->RecvFrom(bytes, sizeof(bytes), &mFrom, &count), NetStatus_Success);
        ASSERT_EQ(count, 20);
        // The first eight bytes hold the request type, an attribute length of zero and the STUN
        // cookie word. A 20-byte count means the request carries no attributes.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0, 1, 0, 0, 0x21, 0x12, 0xA4, 0x42}));
        for (int i = 0; i < 3; ++i)
        {
            // Bytes 8 to 19 are read as three big-endian words and must equal transaction words 1
            // to 3. Word 0 lies in bytes 4 to 7, which were already checked above.
            uint32_t word = uint32_t(bytes[8 + 4 * i]) << 24 | uint32_t(bytes[9 + 4 * i]) << 16 |
                            uint32_t(bytes[10 + 4 * i]) << 8 | bytes[11 + 4 * i];
            EXPECT_EQ(word, mStun->GetTransactionWords()[i + 1]);
        }
        ++mRequests;
    }

    // An answer reuses the client's own transaction words, so it matches the outstanding request
    // unless the type or sender is wrong.
    StunMessage Answer(uint16_t type = 0x0101) const { return StunMessage(type, mStun->GetTransactionWords()); }

    // Sends bytes from the given socket and waits until the client can read.
    void Deliver(NetSocket& from, const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(from.SendTo(bytes.data(), int(bytes.size()), mFrom), NetStatus_Success);
        ASSERT_TRUE(WaitReadable(*mClient));
    }

    int64_t mNow = 1000;
    RefPtr<NetSocket> mServer;
    RefPtr<NetSocket> mClient;
    RefPtr<NetStunProtocol> mStun;
    NetAddr mFrom;
    int mRequests = 0;
};

const uint32_t kIP = 0x01020304u;
}

TEST(NetStunProtocol, DefaultPortAndStatusBeforeStart)
{
    NetAddr server = Loopback(0);
    RefPtr<NetStunProtocol> stun = new NetStunProtocol(nullptr, server);
    // A server address with port 0 is given port 3478. Before Start, the status and Update both
    // give NetStatus_None.
    EXPECT_EQ(stun->GetServerAddr().GetPort(), 3478);
    EXPECT_EQ(stun->GetStatus(), NetStatus_None);
    EXPECT_EQ(stun->Update(), NetStatus_None);
}

TEST(NetStunProtocol, DecodesTheXorAnswer)
{
    FakeStun fake;
    fake.mStun->Start();
    fake.ExpectRequest();
    fake.Deliver(*fake.mServer, fake.Answer().Attribute(0x0020, StunMessage::Address(kIP, 4000, true)).Bytes());
    EXPECT_EQ(fake.mStun->Update(), NetStatus_Success);
    EXPECT_EQ(fake.mStun->GetPublicAddr().GetAddressString(true), "1.2.3.4:4000");
    // Finished: nothing more is sent or read.
    fake.mNow += 1000;
    // Once the query has succeeded, a later Update keeps returning Success.
    EXPECT_EQ(fake.mStun->Update(), NetStatus_Success);
}

TEST(NetStunProtocol, IgnoresOtherSendersAndOtherTransactions)
{
    FakeStun fake;
    fake.mStun->Start();
    fake.ExpectRequest();
    RefPtr<NetSocket> stranger = BoundUDP();
    // The answer matches the transaction but comes from a socket other than the server, so it is
    // ignored and the query stays pending.
    fake.Deliver(*stranger, fake.Answer().Attribute(0x0020, StunMessage::Address(9, 9, true)).Bytes());
    EXPECT_EQ(fake.mStun->Update(), NetStatus_Pending);
    uint32_t otherIds[4] = {0x2112A442u, 1, 2, 3};
    // This answer comes from the server but carries other transaction words, so it is ignored as
    // well.
    fake.Deliver(*fake.mServer, StunMessage(0x0101, otherIds).Attribute(0x0020, StunMessage::Address(9, 9, true)).Bytes());
    EXPECT_EQ(fake.mStun->Update(), NetStatus_Pending);
    EXPECT_FALSE(fake.mStun->GetPublicAddr().HasIP());
    // An address attribute of type 0x0001, built without the XOR flag, is also accepted.
    fake.Deliver(*fake.mServer, fake.Answer().Attribute(0x0001, StunMessage::Address(kIP, 77, false)).Bytes());
    EXPECT_EQ(fake.mStun->Update(), NetStatus_Success);
    EXPECT_EQ(fake.mStun->GetPublicAddr().GetAddressString(true), "1.2.3.4:77");
}

TEST(NetStunProtocol, ErrorAnswerEndsTheQuery)
{
    FakeStun fake;
    fake.mStun->Start();
    fake.ExpectRequest();
    fake.Deliver(*fake.mServer, fake.Answer(0x0111).Attribute(0x0009, {0, 0, 4, 20}).Bytes());
    // An answer of type 0x0111 ends the query with NetStatus_TryNextServer instead of waiting for
    // more.
    EXPECT_EQ(fake.mStun->Update(), NetStatus_TryNextServer);
}

TEST(NetStunProtocol, SilenceRepeatsTheRequestThenTimesOut)
{
    FakeStun fake;
    fake.mStun->Start();
    fake.ExpectRequest();
    // Repeated every 200 ms of the clock, never between.
    for (int64_t step = 1; step <= 5000 / 50; ++step)
    {
        fake.mNow += 50;
        EXPECT_EQ(fake.mStun->Update(), NetStatus_Pending) << step;
        if (step % 4 == 0)
            fake.ExpectRequest();
    }
    EXPECT_EQ(fake.mRequests, 26);
    // The query is still pending after 5000 ms from Start, and one more millisecond ends it with
    // NetStatus_TimedOut.
    fake.mNow += 1;
    EXPECT_EQ(fake.mStun->Update(), NetStatus_TimedOut);
    // Nothing was sent that the test did not take.
    fake.mServer->SetBlocking(false);
    uint8_t byte;
    EXPECT_EQ(fake.mServer->RecvFrom(&byte, 1, nullptr, nullptr), NetStatus_TimedOut);
}

TEST(NetStunProtocol, UnresolvableServer)
{
    RefPtr<NetSocket> client = BoundUDP();
    NetAddr server = NetAddr::NetAddrFromString("stun.nowhere.invalid", 0, true);
    int64_t now = 0;
    RefPtr<NetStunProtocol> stun = new NetStunProtocol(client.Get(), server, [&] { return now; });
    stun->Start();
    int status = NetStatus_Pending;
    // The clock never moves here, so only the cap on updates stops the loop if the lookup never
    // settles.
    for (int i = 0; i < 1000000 && status == NetStatus_Pending; ++i)
        status = stun->Update();
    EXPECT_EQ(status, NetStatus_InvalidAddress);
}

TEST(NetStunProtocol, LearnsItsAddressFromCoturn)
{
    // The test's own server: coturn answering STUN only, on loopback, on a
    // port nobody holds (taken from a socket bound to port 0 and freed).
    uint16_t port = BoundUDP()->GetLocalPort();
    std::string portText = std::to_string(port);
    std::vector<std::string> args = {"turnserver", "--stun-only", "-n", "--no-cli", "--no-tls", "--no-dtls",
                                     "--listening-ip", "127.0.0.1", "--listening-port", portText,
                                     "--log-file", "stdout", "--no-stdout-log", "--simple-log"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server's stdout and stderr are sent to /dev/null so its output does not mix with the
    // test log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t server = 0;
    int spawned = posix_spawnp(&server, "turnserver", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << "turnserver (Debian's coturn) is needed";

    RefPtr<NetSocket> client = BoundUDP();
    RefPtr<NetStunProtocol> stun = new NetStunProtocol(client.Get(), Loopback(port));
    // The server may still be starting: the query repeats its request
    // until the answer comes, so it waits on the socket, not on a clock.
    stun->SetTimeout(0);
    stun->Start();
    // Each round waits up to 100 ms for the client socket to become readable, so the query runs
    // for at most about 20 seconds.
    for (int i = 0; i < 200 && stun->Update() == NetStatus_Pending; ++i)
    {
        bool read = true;
        client->Select(100, &read, nullptr, nullptr);
    }
    // The server is stopped and reaped before the checks, so a failed check does not leave it
    // running.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_EQ(stun->GetStatus(), NetStatus_Success);
    // On loopback, the address the server reports is the client socket's own local address.
    EXPECT_EQ(stun->GetPublicAddr().GetAddressString(true), "127.0.0.1:" + std::to_string(client->GetLocalPort()));
}
