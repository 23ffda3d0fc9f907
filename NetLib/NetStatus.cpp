/*
 * Maps errno values to net statuses and turns any status into a readable name. The table pairs
 * each library code and each listed socket errno with its text. A lookup scans the table in order
 * and falls back to the decimal number.
 */
#include "NetStatus.h"

#include <cerrno>

namespace Lark
{

namespace
{
struct StatusName
{
    int mValue;
    const char* mName;
};

// The # operator puts the errno's symbol into the name: ECONNREFUSED gives
// NetStatus_WSAECONNREFUSED.
#define NET_ERRNO(symbol) {symbol, "NetStatus_WSA" #symbol}

// Keyed by the host's own errno values, so the names hold on any system.
// EWOULDBLOCK equals EAGAIN on Linux; it is listed under its own name.
const StatusName kNames[] = {
    {NetStatus_Success, "NetStatus_Success:"},
    {NetStatus_None, "NetStatus_None:"},
    {NetStatus_Pending, "NetStatus_Pending:"},
    {NetStatus_TimedOut, "NetStatus_TimedOut:"},
    {NetStatus_Failed, "NetStatus_Failed:"},
    {NetStatus_TryNextServer, "NetStatus_TryNextServer:"},
    {NetStatus_InvalidAddress, "NetStatus_InvalidAddress:"},
    {NetStatus_PartialSendTo, "NetStatus_PartialSendTo:"},
    NET_ERRNO(EINTR),
    NET_ERRNO(EBADF),
    NET_ERRNO(EACCES),
    NET_ERRNO(EFAULT),
    NET_ERRNO(EINVAL),
    NET_ERRNO(EMFILE),
    NET_ERRNO(EWOULDBLOCK),
    NET_ERRNO(EINPROGRESS),
    NET_ERRNO(EALREADY),
    NET_ERRNO(ENOTSOCK),
    NET_ERRNO(EDESTADDRREQ),
    NET_ERRNO(EMSGSIZE),
    NET_ERRNO(EPROTOTYPE),
    NET_ERRNO(ENOPROTOOPT),
    NET_ERRNO(EPROTONOSUPPORT),
    NET_ERRNO(ESOCKTNOSUPPORT),
    NET_ERRNO(EPFNOSUPPORT),
    NET_ERRNO(EAFNOSUPPORT),
    NET_ERRNO(EADDRINUSE),
    NET_ERRNO(EADDRNOTAVAIL),
    NET_ERRNO(ENETDOWN),
    NET_ERRNO(ENETUNREACH),
    NET_ERRNO(ENETRESET),
    NET_ERRNO(ECONNABORTED),
    NET_ERRNO(ECONNRESET),
    NET_ERRNO(ENOBUFS),
    NET_ERRNO(EISCONN),
    NET_ERRNO(ENOTCONN),
    NET_ERRNO(ESHUTDOWN),
    NET_ERRNO(ETOOMANYREFS),
    NET_ERRNO(ETIMEDOUT),
    NET_ERRNO(ECONNREFUSED),
    NET_ERRNO(ELOOP),
    NET_ERRNO(ENAMETOOLONG),
    NET_ERRNO(EHOSTDOWN),
    NET_ERRNO(EHOSTUNREACH),
    NET_ERRNO(EOPNOTSUPP),
};

#undef NET_ERRNO
}

int NetStatusFromErrno(int error)
{
    // EAGAIN and EWOULDBLOCK are both checked because they may differ on other systems; all three
    // values mean the call would have to wait.
    if (error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS)
        return NetStatus_TimedOut;
    return error;
}

std::string GetNetStatusString(int status)
{
    // A linear scan in which the first matching entry wins: NetStatus_TimedOut gives
    // "NetStatus_TimedOut:", and a value found in no entry gives its decimal digits.
    for (const StatusName& name : kNames)
    {
        if (name.mValue == status)
            return name.mName;
    }
    return std::to_string(status);
}

}
