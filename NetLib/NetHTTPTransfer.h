#pragma once
#include "HTTPTransfer.h"

#include "core/RefPtr.h"

namespace Lark
{

class NetSocket;

// HTTPTransfer over a NetSocket: connect, send the request, read and parse
// the response on the worker thread, checking the stop flag at least every
// 100 ms.
class NetHTTPTransfer : public HTTPTransfer
{
public:
    NetHTTPTransfer() = default;
    // Aborts and waits for the worker before the socket goes.
    ~NetHTTPTransfer() override;

    void Run() override;

private:
    enum class Wait
    {
        Ready,
        Stopped,
        Failed
    };
    // Until the socket can be read or written (as asked) or the transfer is
    // stopped.
    Wait WaitSocket(bool read, bool write);
    // The result code of the connection and sending steps (2 when fine).
    int ConnectAndSend();
    int ReceiveResponse(std::string& content, int32_t& contentLength);

    RefPtr<NetSocket> mSocket;
};

}
