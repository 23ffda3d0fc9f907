#pragma once
#include "NetMsg.h"

#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <deque>
#include <string>

namespace Lark
{

class DataWriter;
class NetAddr;
class NetSocket;

// The interface of the library's connections, polled once per update on
// the main thread: send a DataWriter as one message, take whole received
// messages off a queue, watch the connected flag to notice a lost peer.
class NetConnection : public RefCount
{
public:
    // Calls NetStartup.
    NetConnection();
    ~NetConnection() override;

    // Connected flag cleared, error text emptied, queue emptied.
    virtual void Close();
    virtual bool Connect(const NetAddr& address);
    virtual void Update();
    // The oldest queued message, or null.
    virtual RefPtr<NetMsg> GetMsg();
    // Takes over the message's bytes (msg is left empty). to is used by
    // datagram connections only.
    virtual void SendMsg(DataWriter& msg, const NetAddr& to);
    // Closes at once; the linger time is not used by this base.
    virtual void Disconnect(int lingerMs);
    // The socket operations run on; null when there is none.
    virtual NetSocket* GetSocket() const { return nullptr; }

    // Puts a message back at the front, to be the next GetMsg.
    void AddRecvMsg(NetMsg* msg);

    bool IsConnected() const { return mConnected; }
    const std::string& GetError() const { return mError; }
    void SetError(const std::string& error) { mError = error; }
    size_t GetQueuedMsgCount() const { return mRecvQueue.size(); }
    bool IsBatching() const { return mBatching; }
    void SetBatching(bool batching) { mBatching = batching; }
    bool IsUnreliable() const { return mUnreliable; }
    void SetUnreliable(bool unreliable) { mUnreliable = unreliable; }

protected:
    bool mConnected = false;
    std::string mError;
    std::deque<RefPtr<NetMsg>> mRecvQueue;
    // A message sent while set may wait to share a packet (reliable UDP).
    bool mBatching = true;
    // A message sent while set goes out once without delivery guarantee.
    bool mUnreliable = false;
};

}
