/*
 * Base connection holding the connected flag, error text and received-message queue; its connect,
 * update and send do nothing and are overridden by real transports.
 */
#include "NetConnection.h"

#include "NetLibrary.h"

namespace Lark
{

NetConnection::NetConnection()
{
    NetStartup();
}

NetConnection::~NetConnection() = default;

void NetConnection::Close()
{
    mConnected = false;
    mError.clear();
    mRecvQueue.clear();
}

bool NetConnection::Connect(const NetAddr&)
{
    return false;
}

void NetConnection::Update()
{
}

RefPtr<NetMsg> NetConnection::GetMsg()
{
    if (mRecvQueue.empty())
        return nullptr;
    RefPtr<NetMsg> msg = mRecvQueue.front();
    mRecvQueue.pop_front();
    return msg;
}

void NetConnection::SendMsg(DataWriter&, const NetAddr&)
{
}

void NetConnection::Disconnect(int)
{
    Close();
}

void NetConnection::AddRecvMsg(NetMsg* msg)
{
    // Null is ignored; the front insertion makes this message the next one GetMsg returns.
    if (msg != nullptr)
        mRecvQueue.push_front(msg);
}

}
