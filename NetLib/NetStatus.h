#pragma once
#include <string>

namespace Lark
{

// Results of socket operations: 0 on success, the host's errno value for a
// system error, or one of the library's own codes below.
enum NetStatus
{
    NetStatus_Success = 0,
    NetStatus_None = 100000,           // no result yet, nothing happened
    NetStatus_Pending = 100001,        // an operation is still running
    NetStatus_TimedOut = 100002,       // nothing to do now; also would-block and in-progress
    NetStatus_Failed = 100003,         // failure without a system error
    NetStatus_TryNextServer = 100004,  // the server answered without a usable result
    NetStatus_InvalidAddress = 100005, // a host name could not be resolved
    NetStatus_PartialSendTo = 100006   // a send wrote fewer bytes than asked
};

// The status of an errno value: would-block and in-progress errors become
// NetStatus_TimedOut, anything else stays the errno value.
int NetStatusFromErrno(int error);

// "NetStatus_Success:" and the other own codes (each with its colon),
// "NetStatus_WSA" + the errno symbol for the socket errors the library
// knows, else the decimal number.
std::string GetNetStatusString(int status);

}
