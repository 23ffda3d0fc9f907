/*
 * Wraps one IPv4 BSD socket descriptor and turns its failures into net statuses. Each failing
 * system call goes through RecordError, which stores the mapped errno as the last status; callers
 * that get -1 or false read it back through GetLastStatus. Create, Attach and Close keep
 * mDescriptor at -1 whenever no descriptor is owned. The blocking flag follows the descriptor's
 * mode so that Accept and Connect can act on it. RecvFrom records whether the last datagram was
 * cut, which callers check through WasTruncated.
 */
#include "NetSocket.h"

#include "NetAddr.h"
#include "NetStatus.h"

#include "streams/DataWriter.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Lark
{

namespace
{
// ip and port are taken already in network byte order; callers convert them or pass a NetAddr's
// raw values.
sockaddr_in ToSockAddr(uint32_t ip, uint16_t port)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ip;
    address.sin_port = port;
    return address;
}
}

NetSocket::NetSocket() = default;

NetSocket::NetSocket(bool stream)
{
    Create(stream);
}

NetSocket::~NetSocket()
{
    Close();
}

int NetSocket::RecordError()
{
    mLastStatus = NetStatusFromErrno(errno);
    return mLastStatus;
}

bool NetSocket::Create(bool stream)
{
    Close();
    mDescriptor = ::socket(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (mDescriptor < 0)
    {
        RecordError();
        return false;
    }
    // A new descriptor starts out blocking, so the flag is reset to match whatever mode it held
    // before.
    mStream = stream;
    mBlocking = true;
    return true;
}

void NetSocket::Attach(int descriptor, bool stream)
{
    Close();
    mDescriptor = descriptor;
    mStream = stream;
    // Reads the descriptor's real mode; if fcntl fails the socket is taken as blocking.
    int flags = ::fcntl(descriptor, F_GETFL);
    mBlocking = flags < 0 || (flags & O_NONBLOCK) == 0;
}

void NetSocket::Close()
{
    if (mDescriptor < 0)
        return;
    ::shutdown(mDescriptor, SHUT_WR);
    // Shutting down the write side first lets the peer see the end of the stream. A close that
    // fails with would-block is retried with SO_LINGER set to zero, which drops unsent data and
    // resets the connection.
    if (::close(mDescriptor) != 0 && NetStatusFromErrno(errno) == NetStatus_TimedOut)
    {
        linger noLinger{1, 0};
        ::setsockopt(mDescriptor, SOL_SOCKET, SO_LINGER, &noLinger, sizeof(noLinger));
        ::close(mDescriptor);
    }
    // Set on every path, so the destructor and later calls see no descriptor.
    mDescriptor = -1;
}

bool NetSocket::SetBlocking(bool blocking)
{
    mBlocking = blocking;
    // Without a descriptor only the flag changes.
    if (mDescriptor < 0)
        return true;
    // FIONBIO takes a nonzero int to switch non-blocking mode on.
    int nonBlocking = blocking ? 0 : 1;
    if (::ioctl(mDescriptor, FIONBIO, &nonBlocking) != 0)
    {
        RecordError();
        return false;
    }
    return true;
}

bool NetSocket::Bind(int port)
{
    sockaddr_in address = ToSockAddr(htonl(INADDR_ANY), htons(uint16_t(port)));
    if (::bind(mDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        RecordError();
        return false;
    }
    return true;
}

bool NetSocket::BindAddr(const NetAddr& where)
{
    sockaddr_in address = ToSockAddr(where.GetIP(), where.GetRawPort());
    if (::bind(mDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        RecordError();
        return false;
    }
    return true;
}

bool NetSocket::Listen(int backlog)
{
    if (::listen(mDescriptor, backlog) != 0)
    {
        RecordError();
        return false;
    }
    return true;
}

RefPtr<NetSocket> NetSocket::Accept()
{
    if (mDescriptor < 0)
        return nullptr;
    // The peer's address is not asked for here; GetPeerAddr reads it later.
    int accepted = ::accept(mDescriptor, nullptr, nullptr);
    if (accepted < 0)
    {
        RecordError();
        return nullptr;
    }
    RefPtr<NetSocket> socket = new NetSocket();
    socket->Attach(accepted, true);
    // The accepted descriptor's mode is set explicitly to the listener's, not read back from the
    // descriptor.
    socket->SetBlocking(mBlocking);
    return socket;
}

bool NetSocket::Connect(const NetAddr& to)
{
    sockaddr_in address = ToSockAddr(to.GetIP(), to.GetRawPort());
    if (::connect(mDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return true;
    // EINPROGRESS maps to NetStatus_TimedOut, so on a non-blocking socket a connect that has
    // started returns true. Its outcome is learned later through Select for writing and
    // GetPendingError. On a blocking socket any failure returns false.
    return RecordError() == NetStatus_TimedOut && !mBlocking;
}

NetAddr NetSocket::GetLocalAddr() const
{
    sockaddr_in address;
    socklen_t size = sizeof(address);
    if (mDescriptor < 0 || ::getsockname(mDescriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return NetAddr::Empty();
    // When the socket is bound to all interfaces the kernel reports address 0, so the local host's
    // IP is put in its place and the port is kept.
    if (address.sin_addr.s_addr == htonl(INADDR_ANY))
    {
        NetAddr local = NetAddr::NetAddrLocalHost();
        local.SetRaw(local.GetIP(), address.sin_port);
        return local;
    }
    NetAddr local;
    local.SetRaw(address.sin_addr.s_addr, address.sin_port);
    return local;
}

NetAddr NetSocket::GetPeerAddr() const
{
    sockaddr_in address;
    socklen_t size = sizeof(address);
    if (mDescriptor < 0 || ::getpeername(mDescriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return NetAddr::Empty();
    NetAddr peer;
    peer.SetRaw(address.sin_addr.s_addr, address.sin_port);
    return peer;
}

uint16_t NetSocket::GetLocalPort() const
{
    sockaddr_in address;
    socklen_t size = sizeof(address);
    if (mDescriptor < 0 || ::getsockname(mDescriptor, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET)
        return 0;
    return ntohs(address.sin_port);
}

int NetSocket::GetPendingError() const
{
    int error = 0;
    socklen_t size = sizeof(error);
    if (mDescriptor < 0 || ::getsockopt(mDescriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return EBADF;
    return error;
}

int NetSocket::Send(const void* bytes, int n)
{
    ssize_t sent = ::send(mDescriptor, bytes, size_t(n), MSG_NOSIGNAL);
    if (sent < 0)
        RecordError();
    return int(sent);
}

int NetSocket::Recv(void* buffer, int n)
{
    ssize_t received = ::recv(mDescriptor, buffer, size_t(n), 0);
    if (received < 0)
        RecordError();
    // Either -1 with the status recorded or 0 when the peer closed the stream; the value is passed
    // on unchanged.
    return int(received);
}

bool NetSocket::SendAll(const void* bytes, int n)
{
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    while (n > 0)
    {
        int sent = Send(next, n);
        // Stops at the first call that moves nothing, including would-block on a non-blocking
        // socket; the bytes already sent are not reported.
        if (sent < 1)
            return false;
        next += sent;
        n -= sent;
    }
    return true;
}

bool NetSocket::RecvAll(void* buffer, int n)
{
    uint8_t* next = static_cast<uint8_t*>(buffer);
    while (n > 0)
    {
        int received = Recv(next, n);
        // A closed peer or any failure ends the loop with false, possibly after part of the buffer
        // was filled.
        if (received < 1)
            return false;
        next += received;
        n -= received;
    }
    return true;
}

int NetSocket::SendStatus(const void* bytes, int n)
{
    int sent = Send(bytes, n);
    // Send has already stored the failure in mLastStatus through RecordError.
    if (sent < 0)
        return mLastStatus;
    // Asking for 100 bytes when the kernel takes 60 gives NetStatus_PartialSendTo.
    return sent == n ? int(NetStatus_Success) : int(NetStatus_PartialSendTo);
}

int NetSocket::SendTo(const void* bytes, int n, const NetAddr& to)
{
    sockaddr_in address = ToSockAddr(to.GetIP(), to.GetRawPort());
    ssize_t sent =
        ::sendto(mDescriptor, bytes, size_t(n), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    if (sent < 0)
        return RecordError();
    return sent == n ? int(NetStatus_Success) : int(NetStatus_PartialSendTo);
}

int NetSocket::RecvFrom(void* buffer, int n, NetAddr* from, int* count)
{
    sockaddr_in address;
    socklen_t size = sizeof(address);
    std::memset(&address, 0, sizeof(address));
    // On a datagram socket MSG_TRUNC answers the datagram's real length,
    // so a cut one is noticed (on a stream it would discard bytes).
    int flags = mStream ? 0 : MSG_TRUNC;
    ssize_t received =
        ::recvfrom(mDescriptor, buffer, size_t(n), flags, reinterpret_cast<sockaddr*>(&address), &size);
    if (received < 0)
        return RecordError();
    // With MSG_TRUNC the kernel returns the datagram's full length: a 1500-byte datagram read into
    // a 1024-byte buffer sets the flag and reports 1024 bytes. The flag keeps its old value when
    // recvfrom fails.
    mTruncated = received > n;
    if (received > n)
        received = n;
    if (from != nullptr)
        from->SetRaw(address.sin_addr.s_addr, address.sin_port);
    if (count != nullptr)
        *count = int(received);
    return NetStatus_Success;
}

int NetSocket::RecvFromWriter(DataWriter& writer, NetAddr* from)
{
    // A full writer returns NetStatus_Failed without reading, so the datagram stays queued for a
    // later call.
    int room = writer.GetCapacity() - writer.GetLength();
    if (room <= 0)
        return NetStatus_Failed;
    int count = 0;
    int status = RecvFrom(writer.GetData() + writer.GetLength(), room, from, &count);
    if (status == NetStatus_Success)
        writer.SkipBytes(count);
    return status;
}

int NetSocket::Select(int timeoutMs, bool* read, bool* write, bool* error)
{
    // A zero time-out is refused rather than treated as an immediate poll.
    if (timeoutMs == 0 || mDescriptor < 0)
        return NetStatus_Failed;
    pollfd watch{mDescriptor, 0, 0};
    if (read != nullptr && *read)
        watch.events |= POLLIN;
    if (write != nullptr && *write)
        watch.events |= POLLOUT;
    bool wantError = error != nullptr && *error;
    // Each flag given is cleared before waiting, so a time-out with nothing ready returns success
    // with every flag false.
    for (bool* flag : {read, write, error})
    {
        if (flag != nullptr)
            *flag = false;
    }
    // poll, not select: descriptors above FD_SETSIZE stay safe.
    int ready = ::poll(&watch, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready < 0)
        return RecordError();
    if (read != nullptr)
        *read = (watch.revents & (POLLIN | POLLHUP)) != 0;
    if (write != nullptr)
        *write = (watch.revents & POLLOUT) != 0;
    // The error flag is written only when it was asked for, even though poll may report POLLERR
    // regardless.
    if (wantError)
        *error = (watch.revents & (POLLERR | POLLNVAL)) != 0;
    return NetStatus_Success;
}

}
