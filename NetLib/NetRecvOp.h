#pragma once
#include "NetAddr.h"
#include "NetOp.h"

#include "core/RefPtr.h"
#include "streams/DataWriter.h"

#include <cstdint>

namespace Lark
{

class NetMsg;
class NetSocket;

// Receives one message: on a stream socket the 4-byte little-endian length
// and then the bytes, resumed wherever the data stopped; on a datagram
// socket one datagram of up to 1024 bytes with its sender (a longer one is
// dropped rather than delivered cut).
class NetRecvOp : public NetOp
{
public:
    // The largest stream message accepted: a peer announcing more (or a
    // negative length) is refused before anything is allocated.
    static constexpr int32_t kMaxMsgLength = 1 << 20;
    static constexpr int kDatagramSize = 1024;

    NetRecvOp() = default;

    bool Run(NetConnection& connection) override;
    // A new message with the sender that takes over the received bytes.
    RefPtr<NetMsg> MakeMsg();

private:
    bool RecvDatagram(NetSocket& socket);
    // The count received (the whole n, or fewer on would-block); -1 with an
    // error text when the stream closed or failed.
    int RecvBytes(NetSocket& socket, uint8_t* buffer, int n);
    bool StartBody();

    NetAddr mFrom;
    int32_t mPrefixReceived = 0;
    uint8_t mPrefix[4] = {0, 0, 0, 0};
    int32_t mLength = 0;
    DataWriter mData;
};

}
