/*
 * Reads one message for a connection, a little on each update. On a stream, Run first gathers the
 * four prefix bytes. StartBody then checks the announced length and opens the body's block, and
 * the loop fills the body in pieces of up to 1024 bytes. RecvBytes returns what arrived before the
 * socket would block, so the prefix count and the writer's length let the next Run continue where
 * this one stopped. Datagrams skip all of that and go through RecvDatagram. Once Run returns true,
 * MakeMsg hands the bytes and the sender to a new message.
 */
#include "NetRecvOp.h"

#include "NetConnection.h"
#include "NetMsg.h"
#include "NetSocket.h"
#include "NetStatus.h"

#include <algorithm>

namespace Lark
{

namespace
{
// Bytes read per call while a body arrives.
const int kBodyPiece = 1024;
// The body's first block; it grows as bytes arrive, so a peer that
// announces much and sends little costs little.
const int kInitialBodyCapacity = 10000;
}

bool NetRecvOp::Run(NetConnection& connection)
{
    NetSocket* socket = connection.GetSocket();
    if (socket == nullptr || socket->GetDescriptor() < 0)
    {
        SetError("NetRecvOp Connection not open.");
        return false;
    }
    if (!socket->IsStream())
        return RecvDatagram(*socket);
    // Returns false both while waiting and on failure; only the error text tells them apart.
    if (mPrefixReceived < 4)
    {
        int got = RecvBytes(*socket, mPrefix + mPrefixReceived, 4 - mPrefixReceived);
        if (got < 1)
            return false;
        mPrefixReceived += got;
        if (mPrefixReceived < 4 || !StartBody())
            return false;
    }
    while (mData.GetLength() < mLength)
    {
        // For a 2500-byte message the pieces are 1024, 1024 and 452.
        int piece = std::min(mLength - mData.GetLength(), kBodyPiece);
        uint8_t* into = mData.GetWritePtr(piece);
        int got = RecvBytes(*socket, into, piece);
        if (got < 1)
            return false;
        mData.SkipBytes(got);
    }
    return true;
}

bool NetRecvOp::StartBody()
{
    // Little-endian: bytes 0x10 0x27 0 0 give 10000; a last byte of 0x80 or more gives a negative
    // length, which is refused.
    mLength = int32_t(uint32_t(mPrefix[0]) | uint32_t(mPrefix[1]) << 8 | uint32_t(mPrefix[2]) << 16 |
                      uint32_t(mPrefix[3]) << 24);
    if (mLength < 0 || mLength > kMaxMsgLength)
    {
        SetError("NetRecvOp: peer announced a message of " + std::to_string(mLength) + " bytes (limit " +
                 std::to_string(kMaxMsgLength) + ")");
        return false;
    }
    mData.OpenMemory(std::min(mLength, kInitialBodyCapacity));
    return true;
}

bool NetRecvOp::RecvDatagram(NetSocket& socket)
{
    if (mData.GetCapacity() == 0)
        mData.OpenMemory(kDatagramSize);
    // Appends after any bytes already in the writer.
    int status = socket.RecvFromWriter(mData, &mFrom);
    if (status == NetStatus_Success && socket.WasTruncated())
    {
        // Part of a message is no message: dropped, as the network may.
        mData.SetDataLen(0);
        return false;
    }
    if (status == NetStatus_Success)
        return true;
    if (status != NetStatus_TimedOut)
        SetStatusError(status);
    return false;
}

int NetRecvOp::RecvBytes(NetSocket& socket, uint8_t* buffer, int n)
{
    int total = 0;
    while (total < n)
    {
        int got = socket.Recv(buffer + total, n - total);
        if (got == 0)
        {
            SetError("Socket Closed");
            return -1;
        }
        if (got < 0)
        {
            if (socket.GetLastStatus() == NetStatus_TimedOut)
                return total;
            SetError("SocketError: " + std::to_string(socket.GetLastStatus()));
            return -1;
        }
        total += got;
    }
    return total;
}

// Leaves the op's writer empty; on a stream socket mFrom is never filled.
RefPtr<NetMsg> NetRecvOp::MakeMsg()
{
    RefPtr<NetMsg> msg = new NetMsg();
    msg->SetAddr(mFrom);
    msg->SetData(mData);
    return msg;
}

}
