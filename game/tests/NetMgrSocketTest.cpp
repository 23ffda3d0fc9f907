// The session manager on a real reliable-UDP connection over loopback: the
// duel's port range and the STUN query on the same socket.
#include "NetMgrBench.h"

#include "NetConnectionRUDP.h"
#include "net/NetProfileMgr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Lark;
using namespace NetMgrTest;

namespace
{

// A UDP socket of the test on 127.0.0.1; port 0 lets the system choose.
// Binding may fail when another program holds the port, which leaves it
// taken all the same.
class LoopbackSocket
{
public:
    explicit LoopbackSocket(int port)
    {
        mFd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mBound = bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        socklen_t length = sizeof(address);
        getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { close(mFd); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // One datagram if one is waiting within timeoutMs.
    bool Receive(ByteList& out, int timeoutMs)
    {
        pollfd entry{mFd, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) <= 0)
            return false;
        uint8_t buffer[1500];
        const ssize_t n = recv(mFd, buffer, sizeof(buffer), 0);
        if (n < 0)
            return false;
        out.assign(buffer, buffer + n);
        return true;
    }

    int mFd = -1;
    bool mBound = false;
    int mPort = 0;
};

}

// With 35110 to 35114 taken the connection binds any port, and the STUN
// query goes from that socket to the server text of the network profiles.
TEST(NetMgrSockets, AnyPortAfterTheDuelRangeAndStunFromTheProfilesServer)
{
    std::vector<std::unique_ptr<LoopbackSocket>> held;
    for (int port = NetMgr::kDefaultPort; port <= NetMgr::kLastPreferredPort; ++port)
        held.push_back(std::make_unique<LoopbackSocket>(port));
    LoopbackSocket stunServer(0);
    ASSERT_TRUE(stunServer.mBound);

    NetBench bench;
    bench.mNet.mMakeConnection = [] { return new NetConnectionRUDP(); };
    bench.mNet.GetNetProfiles()->SetStunServer("127.0.0.1:" + std::to_string(stunServer.mPort));
    bench.mNet.StartNetDuel();
    auto* rudp = dynamic_cast<NetConnectionRUDP*>(bench.mNet.Connection());
    ASSERT_NE(rudp, nullptr);
    EXPECT_EQ(rudp->GetState(), 1);
    const int port = rudp->GetLocalPort();
    EXPECT_GT(port, 0);
    EXPECT_TRUE(port < NetMgr::kDefaultPort || port > NetMgr::kLastPreferredPort) << port;
    EXPECT_NE(bench.mApp.GetDialog(19), nullptr);
    EXPECT_EQ(rudp->GetSilenceTimeout(), NetMgr::kSilenceTimeoutMs);

    // The binding request: type 0x0001 and the magic cookie. The manager's
    // updates poll the query until it is on the wire (bounded wait).
    ByteList request;
    for (int i = 0; i < 100 && request.empty(); ++i)
    {
        bench.mNet.Update();
        stunServer.Receive(request, 50);
    }
    ASSERT_GE(request.size(), 20u);
    EXPECT_EQ(request[0], 0x00);
    EXPECT_EQ(request[1], 0x01);
    EXPECT_EQ(ByteList(request.begin() + 4, request.begin() + 8), (ByteList{0x21, 0x12, 0xA4, 0x42}));
}

// The first of the duel's ports that binds is taken.
TEST(NetMgrSockets, TheFirstFreeDuelPort)
{
    LoopbackSocket first(NetMgr::kDefaultPort);
    NetBench bench;
    bench.mNet.mMakeConnection = [] { return new NetConnectionRUDP(); };
    bench.mNet.GetNetProfiles()->SetStunServer("127.0.0.1:9");
    bench.mNet.StartNetDuel();
    auto* rudp = dynamic_cast<NetConnectionRUDP*>(bench.mNet.Connection());
    ASSERT_NE(rudp, nullptr);
    const int port = rudp->GetLocalPort();
    // Another program may hold some of the range; the port is the range's
    // first that this test could not see taken, or any.
    EXPECT_NE(port, NetMgr::kDefaultPort);
    for (int p = NetMgr::kDefaultPort + 1; p < port && p <= NetMgr::kLastPreferredPort; ++p)
        EXPECT_FALSE(LoopbackSocket(p).mBound) << "port " << p << " was free but skipped";
}

// Ports are tried from 35110 to 35114, then any; when none binds the
// player is told and no address is asked for.
TEST(NetMgrSockets, NoPortThatBindsShowsTheNotice)
{
    NetBench bench;
    bench.mNet.mMakeConnection = [] { return new NetConnectionRUDP(); };
    bench.mNet.mRefusePorts = true;
    bench.mNet.StartNetDuel();
    EXPECT_EQ(bench.mNet.mPortsTried, (std::vector<int>{35110, 35111, 35112, 35113, 35114, 0}));
    EXPECT_EQ(bench.DialogHeader(22), "s5");
    EXPECT_EQ(bench.DialogLines(22), "s62");
    EXPECT_EQ(bench.mApp.GetDialog(19), nullptr);
    EXPECT_EQ(bench.mNet.GetSessionState(), 1);
}
