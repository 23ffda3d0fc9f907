#pragma once
#include "core/RefCount.h"
#include "core/RefPtr.h"

#include <cstdint>

namespace Lark
{

class DataWriter;
class NetAddr;

// One IPv4 BSD socket. "Status" below is a net status (NetStatus.h); the
// would-block and in-progress errors are NetStatus_TimedOut. Used by one
// thread at a time. Sends never raise SIGPIPE: a closed peer is an error.
//
// The data calls are virtual so that a test can put a scripted socket
// (loss, delay, a fake clock) under a connection; RecvFromWriter and the
// All forms go through Send, Recv and RecvFrom.
class NetSocket : public RefCount
{
public:
    // No descriptor, blocking, not a stream.
    NetSocket();
    explicit NetSocket(bool stream);
    ~NetSocket() override;
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;

    // Closes any descriptor, then opens a TCP (stream) or UDP socket.
    bool Create(bool stream);
    // Takes over an open descriptor (a socketpair end, an accepted socket).
    void Attach(int descriptor, bool stream);
    // Shuts down sending, then closes; a close that would block is made to
    // reset the connection instead of lingering.
    void Close();

    bool SetBlocking(bool blocking);
    bool Bind(int port);
    bool BindAddr(const NetAddr& address);
    bool Listen(int backlog);
    // The accepted connection with this socket's blocking mode, or null.
    RefPtr<NetSocket> Accept();
    // On a non-blocking socket a connect in progress counts as success.
    bool Connect(const NetAddr& address);

    // Own address; for a socket bound to all interfaces the local host's
    // address with the socket's port; empty without a descriptor.
    NetAddr GetLocalAddr() const;
    // The connected peer's address; empty when there is none.
    NetAddr GetPeerAddr() const;
    // Host order; 0 without a descriptor or on error.
    virtual uint16_t GetLocalPort() const;
    // The socket's pending error (SO_ERROR), as after a non-blocking
    // connect; 0 when none.
    int GetPendingError() const;
    // The status of the last failed call on this socket.
    int GetLastStatus() const { return mLastStatus; }

    // The system's results: a count, 0 or -1.
    virtual int Send(const void* bytes, int n);
    virtual int Recv(void* buffer, int n);
    bool SendAll(const void* bytes, int n);
    bool RecvAll(void* buffer, int n);
    // 0 when all n bytes went, NetStatus_PartialSendTo when fewer did.
    virtual int SendStatus(const void* bytes, int n);
    virtual int SendTo(const void* bytes, int n, const NetAddr& to);
    // One datagram; the sender and the count when asked. A datagram longer
    // than n is cut to n bytes and WasTruncated tells so.
    virtual int RecvFrom(void* buffer, int n, NetAddr* from, int* count);
    // Whether the last datagram received did not fit its buffer.
    bool WasTruncated() const { return mTruncated; }
    // Into the writer's free space; the writer's length grows by the count.
    int RecvFromWriter(DataWriter& writer, NetAddr* from);
    // NetStatus_Failed for a time-out of 0 or no descriptor (flags left).
    // Otherwise waits at most timeoutMs (negative: without limit) for the
    // conditions asked and reports which the socket now meets.
    int Select(int timeoutMs, bool* read, bool* write, bool* error);

    int GetDescriptor() const { return mDescriptor; }
    bool IsStream() const { return mStream; }
    bool IsBlocking() const { return mBlocking; }

private:
    // Records errno as the last status and returns it.
    int RecordError();

    bool mBlocking = true;
    bool mStream = false;
    int mDescriptor = -1;
    int mLastStatus = 0;
    bool mTruncated = false;
};

}
