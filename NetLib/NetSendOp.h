#pragma once
#include "NetAddr.h"
#include "NetOp.h"

#include "streams/DataWriter.h"

#include <cstdint>

namespace Lark
{

class NetSocket;

// Sends one message: on a stream socket a 4-byte little-endian length and
// the bytes, resumed wherever the socket stopped taking them; on a datagram
// socket the bytes as one datagram to the destination.
class NetSendOp : public NetOp
{
public:
    // Takes over the message's block (the caller's writer is left empty).
    NetSendOp(DataWriter& message, const NetAddr& to);

    bool Run(NetConnection& connection) override;

private:
    bool SendDatagram(NetSocket& socket);
    // Bytes sent in this call; 0 with an error text set on failure.
    int SendBytes(NetSocket& socket, const uint8_t* bytes, int n);

    NetAddr mTo;
    DataWriter mData;
    int32_t mPrefixSent = 0;
    int32_t mBodySent = 0;
};

}
