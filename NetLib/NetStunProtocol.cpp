/*
 * Runs a STUN Binding query as a polled state machine. Start builds the request with a fresh
 * transaction id, makes the socket non-blocking and runs the first Update. Each later Update
 * checks the time-out and the server's lookup, resends the same request once 200 ms have passed,
 * and reads every waiting datagram until one settles the status. Only mStatus ends the query: once
 * it leaves NetStatus_Pending, every later Update returns it unchanged.
 */
#include "NetStunProtocol.h"

#include "NetRandom.h"
#include "NetSocket.h"
#include "NetStatus.h"
#include "StunResponse.h"

#include <chrono>

namespace Lark
{

namespace
{
const int kRecvBufferSize = 1024;

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}

NetStunProtocol::NetStunProtocol(NetSocket* socket, const NetAddr& server, Clock clock)
    : mSocket(socket), mStatus(NetStatus_None), mServer(server), mClock(clock ? std::move(clock) : Clock(SteadyMs))
{
    if (mServer.GetPort() == 0)
        mServer.SetPort(kDefaultPort);
}

NetStunProtocol::~NetStunProtocol() = default;

void NetStunProtocol::Start()
{
    mStartTime = mClock();
    // Set far enough back, well past kResendMs, that the first SendRequest sends at once.
    mLastSendTime = mStartTime - 100000;
    BuildRequest();
    // Update reads until nothing is waiting; a blocking socket would stall
    // the main thread there.
    if (mSocket && mSocket->IsBlocking())
        mSocket->SetBlocking(false);
    mStatus = NetStatus_Pending;
    Update();
}

int64_t NetStunProtocol::GetElapsed() const
{
    return mClock() - mStartTime;
}

void NetStunProtocol::BuildRequest()
{
    mTransaction[0] = kStunMagicCookie;
    // Transaction ids must not be guessable (RFC 5389, section 10.1).
    NetRandomWords(mTransaction + 1, 3);
    // The header holds the message type, an attribute length of 0, then the cookie and the three
    // id words, all big-endian.
    mRequest.OpenMemory(kStunHeaderSize);
    mRequest.WriteShortBigEndian(kStunBindingRequest);
    mRequest.WriteShortBigEndian(0);
    for (uint32_t word : mTransaction)
        mRequest.WriteLongBigEndian(word);
}

int NetStunProtocol::Update()
{
    if (mStatus != NetStatus_Pending)
        return mStatus;
    // Checked before the lookup, so a server name that never resolves also ends in
    // NetStatus_TimedOut. With the default 5000 ms, an Update at 5001 ms elapsed stops the query.
    if (mTimeoutMs != 0 && GetElapsed() > mTimeoutMs)
    {
        mStatus = NetStatus_TimedOut;
        return mStatus;
    }
    if (mServer.IsLookupPending())
        return mStatus;
    if (!mServer.HasIP())
    {
        mStatus = NetStatus_InvalidAddress;
        return mStatus;
    }
    SendRequest();
    while (mStatus == NetStatus_Pending && RecvResponse())
    {
    }
    return mStatus;
}

void NetStunProtocol::SendRequest()
{
    int64_t now = mClock();
    // Example: after a send at 1000 ms, calls at 1100 and 1199 send nothing and a call at 1200
    // resends.
    if (mStatus != NetStatus_Pending || now - mLastSendTime < kResendMs)
        return;
    if (!mSocket)
    {
        mStatus = NetStatus_Failed;
        return;
    }
    int status = mSocket->SendTo(mRequest.GetData(), mRequest.GetLength(), mServer);
    // Would-block counts as sent, so the next try waits the full 200 ms.
    if (status == NetStatus_Success || status == NetStatus_TimedOut)
        mLastSendTime = now;
    else
        mStatus = status;
}

bool NetStunProtocol::RecvResponse()
{
    if (mStatus != NetStatus_Pending)
        return false;
    if (mRecvBuffer.GetCapacity() == 0)
        mRecvBuffer.OpenMemory(kRecvBufferSize);
    // Each datagram is read to the front of the buffer.
    mRecvBuffer.SetDataLen(0);
    NetAddr from;
    // The socket is not checked here because the first SendRequest always comes before any read
    // and sets NetStatus_Failed when there is no socket.
    int status = mSocket->RecvFromWriter(mRecvBuffer, &from);
    if (status == NetStatus_TimedOut)
        return false;
    if (status != NetStatus_Success)
    {
        mStatus = status;
        return false;
    }
    // Only the server may answer; anything else is ignored.
    if (!from.SameEndpoint(mServer))
        return true;
    int result = ParseStunResponse(mRecvBuffer.GetData(), mRecvBuffer.GetLength(), mTransaction, mPublicAddr);
    // NetStatus_None means this datagram settled nothing, so reading continues; any other result
    // ends the query.
    if (result == NetStatus_None)
        return true;
    mStatus = result;
    return false;
}

}
