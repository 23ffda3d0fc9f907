// Datagrams from the peer of a reliable-UDP connection. The input is a list
// of datagrams, each a 16-bit little-endian length and its bytes; the
// connection reads one per update, 10 ms apart on a fake clock. Its initial
// sequence number is fixed at 0x01020304, so a seed's connect packet can
// acknowledge it and open the connection.
#include "NetAddr.h"
#include "NetConnectionRUDP.h"
#include "NetMsg.h"
#include "NetSocket.h"
#include "NetStatus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// Hands out the one datagram it was given, from the peer; sends go nowhere.
class FuzzDatagramSocket : public Lark::NetSocket
{
public:
    FuzzDatagramSocket() : Lark::NetSocket(false) {}

    int SendStatus(const void*, int) override { return Lark::NetStatus_Success; }
    int RecvFrom(void* buffer, int n, Lark::NetAddr* from, int* count) override
    {
        if (mBytes == nullptr)
            return Lark::NetStatus_TimedOut;
        int length = std::min(n, mLength);
        std::memcpy(buffer, mBytes, size_t(length));
        mBytes = nullptr;
        if (from != nullptr)
            *from = mPeer;
        if (count != nullptr)
            *count = length;
        return Lark::NetStatus_Success;
    }

    const uint8_t* mBytes = nullptr;
    int mLength = 0;
    Lark::NetAddr mPeer;
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t now = 1000;
    Lark::RefPtr<FuzzDatagramSocket> socket = new FuzzDatagramSocket();
    Lark::RefPtr<Lark::NetConnectionRUDP> connection = new Lark::NetConnectionRUDP();
    connection->SetClock([&now]() { return now; });
    connection->SetSequenceSource([]() { return 0x01020304u; });
    connection->AttachSocket(socket.Get());
    socket->mPeer.SetIPAndPort(0x7F000001, 35110);
    if (!connection->Connect(socket->mPeer))
        return 0;
    size_t pos = 0;
    while (pos + 2 <= size && connection->IsConnected())
    {
        size_t length = std::min<size_t>(size_t(data[pos]) | size_t(data[pos + 1]) << 8, size - pos - 2);
        socket->mBytes = data + pos + 2;
        socket->mLength = int(length);
        pos += 2 + length;
        now += 10;
        connection->Update();
        while (connection->GetMsg())
        {
        }
    }
    // Quiet updates: resends, keep-alives, closing.
    for (int i = 0; i < 120 && connection->IsConnected(); ++i)
    {
        now += 10;
        connection->Update();
    }
    return 0;
}
