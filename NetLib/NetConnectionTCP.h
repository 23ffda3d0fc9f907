#pragma once
#include "NetConnection.h"

#include "core/RefPtr.h"

#include <deque>

namespace Lark
{

class NetOp;
class NetRecvOp;
class NetSendOp;
class NetSocket;

// One TCP connection carrying length-prefixed messages, made by connecting
// to a peer or by listening and accepting the first peer; or, opened on a
// UDP socket, one message per datagram with its sender. Every send and
// receive is a resumable operation advanced by Update on the main thread;
// only the outgoing Connect blocks.
class NetConnectionTCP : public NetConnection
{
public:
    NetConnectionTCP() = default;
    ~NetConnectionTCP() override;

    void Close() override;
    // Blocks until the peer accepts or refuses.
    bool Connect(const NetAddr& address) override;
    // Non-blocking listen on all interfaces; connected once a peer arrives.
    bool Listen(int port);
    // A datagram socket bound to port (negative: not bound).
    bool OpenUDP(int port);
    void Update() override;
    void SendMsg(DataWriter& msg, const NetAddr& to) override;
    NetSocket* GetSocket() const override;

    bool IsListening() const { return mListening; }
    size_t GetQueuedSendCount() const { return mSendQueue.size(); }

private:
    bool AcceptConnection();
    // False when the operation did not finish; a failure closes the
    // connection, keeping the operation's error text.
    bool RunOp(NetOp& op);
    void ProcessRecvOps();
    void ProcessSendOps();
    void StartConnected();

    RefPtr<NetRecvOp> mRecvOp;
    bool mListening = false;
    std::deque<RefPtr<NetSendOp>> mSendQueue;
    RefPtr<NetSocket> mSocket;
};

}
