/*
 * Writes one message for a connection over as many updates as the socket needs. Run sends the
 * length prefix and then the body, counting how much of each went. A call that stops on
 * would-block therefore resumes at the next unsent byte. Datagrams go out whole through
 * SendDatagram.
 */
#include "NetSendOp.h"

#include "NetConnection.h"
#include "NetSocket.h"
#include "NetStatus.h"

namespace Lark
{

NetSendOp::NetSendOp(DataWriter& message, const NetAddr& to) : mTo(to)
{
    mData.TakeData(message);
}

bool NetSendOp::Run(NetConnection& connection)
{
    NetSocket* socket = connection.GetSocket();
    if (socket == nullptr || socket->GetDescriptor() < 0)
    {
        SetError("NetSendOp Connection not open.");
        return false;
    }
    if (!socket->IsStream())
        return SendDatagram(*socket);
    uint32_t length = uint32_t(mData.GetLength());
    // Rebuilt on each call from the unchanged length, so a resumed prefix gets the same bytes:
    // after 3 of the 4 prefix bytes went, the next call sends only prefix[3].
    const uint8_t prefix[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    if (mPrefixSent < 4)
    {
        mPrefixSent += SendBytes(*socket, prefix + mPrefixSent, 4 - mPrefixSent);
        if (mPrefixSent < 4)
            return false;
    }
    if (mBodySent < mData.GetLength())
        mBodySent += SendBytes(*socket, mData.GetData() + mBodySent, mData.GetLength() - mBodySent);
    return mBodySent == mData.GetLength();
}

bool NetSendOp::SendDatagram(NetSocket& socket)
{
    int status = socket.SendTo(mData.GetData(), mData.GetLength(), mTo);
    if (status == NetStatus_Success)
        return true;
    // Would-block sets no error and returns false, so the same datagram is tried again on the next
    // update.
    if (status != NetStatus_TimedOut)
        SetStatusError(status);
    return false;
}

int NetSendOp::SendBytes(NetSocket& socket, const uint8_t* bytes, int n)
{
    int total = 0;
    while (total < n)
    {
        int sent = socket.Send(bytes + total, n - total);
        if (sent == 0)
        {
            SetError("Socket Closed");
            return 0;
        }
        if (sent < 0)
        {
            if (socket.GetLastStatus() != NetStatus_TimedOut)
                SetError("SocketError: " + std::to_string(socket.GetLastStatus()));
            break;
        }
        total += sent;
    }
    return total;
}

}
