/*
 * Runs one message connection over a NetSocket. Connect, Listen and OpenUDP each Close any
 * previous state first; StartConnected then marks the connection connected, makes the socket
 * non-blocking and creates the first receive operation. Update accepts a waiting peer while
 * listening, then advances receive operations and the send queue, in that order. RunOp is the one
 * place where an operation's failure closes the connection and records its error text.
 */
#include "NetConnectionTCP.h"

#include "NetAddr.h"
#include "NetRecvOp.h"
#include "NetSendOp.h"
#include "NetSocket.h"

namespace Lark
{

NetConnectionTCP::~NetConnectionTCP()
{
    Close();
}

void NetConnectionTCP::Close()
{
    NetConnection::Close();
    mRecvOp = nullptr;
    mListening = false;
    mSendQueue.clear();
    mSocket = nullptr;
}

NetSocket* NetConnectionTCP::GetSocket() const
{
    return mSocket.Get();
}

void NetConnectionTCP::StartConnected()
{
    mConnected = true;
    mSocket->SetBlocking(false);
    mRecvOp = new NetRecvOp();
}

bool NetConnectionTCP::Connect(const NetAddr& address)
{
    Close();
    mSocket = new NetSocket(true);
    // A negative descriptor means the socket was never made. The socket turns non-blocking only in
    // StartConnected, after Connect returns, so the connect itself waits.
    if (mSocket->GetDescriptor() < 0 || !mSocket->Connect(address))
    {
        mError = "Failed to connect to " + address.GetAddressString(true) + " [status " +
                 std::to_string(mSocket->GetLastStatus()) + "]";
        return false;
    }
    StartConnected();
    return true;
}

bool NetConnectionTCP::Listen(int port)
{
    Close();
    mSocket = new NetSocket(true);
    // Non-blocking, so Update's Accept returns empty when no peer has arrived yet.
    mSocket->SetBlocking(false);
    if (!mSocket->Bind(port))
    {
        mError = "Failed to bind to port " + std::to_string(port) + " [errno " +
                 std::to_string(mSocket->GetLastStatus()) + "]";
        return false;
    }
    if (!mSocket->Listen(128))
    {
        mError = "Failed to listen.";
        return false;
    }
    mListening = true;
    return true;
}

bool NetConnectionTCP::OpenUDP(int port)
{
    Close();
    mSocket = new NetSocket(false);
    // A negative port skips binding; the datagram socket is still opened and marked connected.
    if (port >= 0 && !mSocket->Bind(port))
    {
        Close();
        mError = "Unable to bind to port: " + std::to_string(port);
        return false;
    }
    StartConnected();
    return true;
}

void NetConnectionTCP::Update()
{
    // While no peer has been accepted, Update stops here and runs no operations.
    if (mListening && !AcceptConnection())
        return;
    if (mConnected)
    {
        ProcessRecvOps();
        ProcessSendOps();
    }
}

bool NetConnectionTCP::AcceptConnection()
{
    RefPtr<NetSocket> accepted = mSocket->Accept();
    if (!accepted)
        return false;
    // One peer per listen: the listening socket closes here.
    mSocket = accepted;
    mListening = false;
    StartConnected();
    return true;
}

bool NetConnectionTCP::RunOp(NetOp& op)
{
    if (!mConnected)
        return false;
    if (op.Run(*this))
        return true;
    // An unfinished operation with an empty error is only waiting for the socket; only an error
    // text counts as a failure.
    if (!op.GetError().empty())
    {
        std::string error = op.GetError();
        // A refused message names the peer that sent it.
        NetAddr peer = mSocket ? mSocket->GetPeerAddr() : NetAddr::Empty();
        // Compares the first 10 characters, which is exactly the length of "NetRecvOp:".
        if (peer.HasIP() && error.compare(0, 10, "NetRecvOp:") == 0)
            error += " from " + peer.GetAddressString(true);
        // The text was copied first because Close releases mRecvOp, which may be the very
        // operation op refers to.
        Close();
        mError = error;
    }
    return false;
}

void NetConnectionTCP::ProcessRecvOps()
{
    // Drains every message that is complete this update; the loop ends when an operation cannot
    // finish or a failure has set mRecvOp to null.
    while (mRecvOp && RunOp(*mRecvOp))
    {
        mRecvQueue.push_back(mRecvOp->MakeMsg());
        mRecvOp = new NetRecvOp();
    }
}

void NetConnectionTCP::ProcessSendOps()
{
    while (!mSendQueue.empty())
    {
        // Held here: a failure closes the connection and empties the queue.
        RefPtr<NetSendOp> op = mSendQueue.front();
        if (!RunOp(*op))
            return;
        // Popped only after it finishes, so a partly sent message stays at the front and resumes
        // next Update, keeping the send order.
        mSendQueue.pop_front();
    }
}

void NetConnectionTCP::SendMsg(DataWriter& msg, const NetAddr& to)
{
    if (!mConnected)
        return;
    RefPtr<NetSendOp> op = new NetSendOp(msg, to);
    // Sent at once only when nothing is queued, so a new message never overtakes older ones.
    if (mSendQueue.empty() && RunOp(*op))
        return;
    // RunOp may just have closed the connection; the operation is then dropped instead of being
    // queued.
    if (mConnected)
        mSendQueue.push_back(op);
}

}
