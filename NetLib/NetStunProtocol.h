#pragma once
#include "DataWriterNBO.h"
#include "NetAddr.h"

#include "core/RefCount.h"
#include "core/RefPtr.h"
#include "streams/DataWriter.h"

#include <cstdint>
#include <functional>

namespace Lark
{

class NetSocket;

// One STUN Binding query over a UDP socket owned by someone else, to learn
// the public address and port under which that socket is seen. Polled: the
// owner calls Update each update until the status is no longer pending.
// The request repeats unchanged every 200 ms until an answer or the
// time-out. Main thread only.
class NetStunProtocol : public RefCount
{
public:
    // Milliseconds from any fixed point; tests pass a fake clock.
    using Clock = std::function<int64_t()>;

    static constexpr uint16_t kDefaultPort = 3478;
    static constexpr int64_t kResendMs = 200;
    static constexpr int64_t kDefaultTimeoutMs = 5000;

    // server gets port 3478 when it has none; it may still be waiting for
    // its background lookup. An empty clock uses the steady clock.
    NetStunProtocol(NetSocket* socket, const NetAddr& server, Clock clock = Clock());
    ~NetStunProtocol() override;

    // A new transaction id; the first request goes out at once. The socket
    // is made non-blocking.
    virtual void Start();
    // NetStatus_Pending while running, else the result (see NetStatus.h).
    virtual int Update();

    int64_t GetElapsed() const;
    int GetStatus() const { return mStatus; }
    const NetAddr& GetPublicAddr() const { return mPublicAddr; }
    const NetAddr& GetServerAddr() const { return mServer; }
    // 0: no time-out.
    void SetTimeout(int64_t ms) { mTimeoutMs = ms; }
    const uint32_t* GetTransactionWords() const { return mTransaction; }

private:
    void BuildRequest();
    void SendRequest();
    bool RecvResponse();

    NetAddr mPublicAddr;
    int64_t mLastSendTime = 0;
    DataWriter mRecvBuffer;
    DataWriterNBO mRequest;
    RefPtr<NetSocket> mSocket;
    int64_t mStartTime = 0;
    int mStatus;
    NetAddr mServer;
    int64_t mTimeoutMs = kDefaultTimeoutMs;
    // Word 0 the magic cookie, words 1 to 3 the transaction id.
    uint32_t mTransaction[4] = {0, 0, 0, 0};
    Clock mClock;
};

}
