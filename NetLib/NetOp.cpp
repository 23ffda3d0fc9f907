/*
 * Base operation behaviour and the two helpers that turn a failure into the operation's error
 * text.
 */
#include "NetOp.h"

#include "NetStatus.h"

#include <cerrno>

namespace Lark
{

// An operation with nothing to do finishes on its first run.
bool NetOp::Run(NetConnection&)
{
    return true;
}

void NetOp::SetSocketError()
{
    // Reads errno when called, so it must come before any other call can change errno.
    mError = "SocketError: " + std::to_string(errno);
}

void NetOp::SetStatusError(int status)
{
    mError = "StatusError: " + GetNetStatusString(status);
}

}
