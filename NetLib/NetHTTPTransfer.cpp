/*
 * Runs one HTTP transfer on the worker thread. Run makes a non-blocking TCP socket; ConnectAndSend
 * connects and writes the whole request; ReceiveResponse feeds received bytes to the parser until
 * it is done; FinishTransfer receives the result code, body and content length. Every wait goes
 * through WaitSocket, which selects in 100 ms slices so that a stop request ends the steps early.
 * The socket is released on the worker before FinishTransfer.
 */
#include "NetHTTPTransfer.h"

#include "HTTPResponseParser.h"
#include "NetAddr.h"
#include "NetLibrary.h"
#include "NetSocket.h"
#include "NetStatus.h"

namespace Lark
{

namespace
{
// How often a waiting worker looks at the stop flag.
const int kWaitSliceMs = 100;
const int kReadSize = 4096;

std::unique_ptr<HTTPTransfer> MakeNetHTTPTransfer()
{
    return std::make_unique<NetHTTPTransfer>();
}
}

void RegisterNetHTTPTransfer()
{
    HTTPTransfer::SetFactory(MakeNetHTTPTransfer);
}

NetHTTPTransfer::~NetHTTPTransfer()
{
    // Abort comes before Join, so a worker waiting in WaitSocket can end early instead of Join
    // waiting for the whole transfer.
    Abort();
    Join();
}

void NetHTTPTransfer::Run()
{
    NetStartup();
    mSocket = new NetSocket(true);
    std::string content;
    int32_t contentLength = 0;
    // kInProgress also means no failure so far: ReceiveResponse runs only while it holds.
    int result = HTTPTransfer::kInProgress;
    if (mSocket->GetDescriptor() < 0)
        result = HTTPTransfer::kSocketFailed;
    else
    {
        mSocket->SetBlocking(false);
        result = ConnectAndSend();
        if (result == HTTPTransfer::kInProgress)
            result = ReceiveResponse(content, contentLength);
    }
    mSocket = nullptr;
    FinishTransfer(result, std::move(content), contentLength);
}

NetHTTPTransfer::Wait NetHTTPTransfer::WaitSocket(bool read, bool write)
{
    while (!IsStopped())
    {
        bool canRead = read;
        bool canWrite = write;
        // Set to true so that Select also watches for an error; on return it says whether one
        // occurred.
        bool error = true;
        if (mSocket->Select(kWaitSliceMs, &canRead, &canWrite, &error) != NetStatus_Success)
            return Wait::Failed;
        // Bytes that arrived before an error are read first; the read
        // then reports the error.
        if ((read && canRead) || (write && canWrite))
            return Wait::Ready;
        // Reached only when nothing asked for is ready; with no error the loop tries another
        // slice.
        if (error)
            return Wait::Failed;
    }
    return Wait::Stopped;
}

int NetHTTPTransfer::ConnectAndSend()
{
    // After a stop, Run still calls ReceiveResponse, whose loop then exits at once.
    if (IsStopped())
        return HTTPTransfer::kInProgress;
    NetAddr address;
    if (mPort < 0 || !address.SetAddress(mHost, mPort))
        return HTTPTransfer::kUnresolvable;
    // On a non-blocking socket this fails only for an immediate error; completion is judged below
    // by writability and GetPendingError.
    if (!mSocket->Connect(address))
        return HTTPTransfer::kConnectFailed;
    Wait connected = WaitSocket(false, true);
    if (connected == Wait::Failed || (connected == Wait::Ready && mSocket->GetPendingError() != 0))
        return HTTPTransfer::kConnectFailed;
    size_t sent = 0;
    while (sent < mRequest.size() && !IsStopped())
    {
        Wait writable = WaitSocket(false, true);
        if (writable == Wait::Failed)
            return HTTPTransfer::kSocketFailed;
        // Returns kInProgress; ReceiveResponse then sees the stop flag and ends.
        if (writable == Wait::Stopped)
            break;
        // At most 1 MiB per call keeps the length within int; a 3 MiB request, for example, takes
        // at least three sends.
        int n = mSocket->Send(mRequest.data() + sent, int(std::min<size_t>(mRequest.size() - sent, 1 << 20)));
        // A timed-out status here means nothing could be written yet, so the loop waits again.
        if (n < 0 && mSocket->GetLastStatus() == NetStatus_TimedOut)
            continue;
        if (n < 1)
            return HTTPTransfer::kSendFailed;
        sent += size_t(n);
    }
    return HTTPTransfer::kInProgress;
}

int NetHTTPTransfer::ReceiveResponse(std::string& content, int32_t& contentLength)
{
    HTTPResponseParser parser;
    char buffer[kReadSize];
    while (!IsStopped() && !parser.IsDone())
    {
        Wait readable = WaitSocket(true, false);
        if (readable == Wait::Stopped)
            break;
        if (readable == Wait::Failed)
        {
            parser.Finish();
            return HTTPTransfer::kSocketFailed;
        }
        int n = mSocket->Recv(buffer, kReadSize);
        // Zero bytes means the peer closed; Finish lets the parser end a body whose length was not
        // known. A timed-out status means no data yet.
        if (n < 1)
        {
            if (n < 0 && mSocket->GetLastStatus() == NetStatus_TimedOut)
                continue;
            parser.Finish();
            break;
        }
        parser.Feed(buffer, size_t(n));
    }
    content = std::move(parser.GetContent());
    contentLength = int32_t(parser.GetContentLength());
    // A body cut short is not a success, whatever the status said.
    if (parser.IsTruncated())
        return HTTPTransfer::kSocketFailed;
    // Reached when the parser is done, the peer closed or the transfer stopped; the parser's own
    // result code is returned.
    return parser.GetResult();
}

}
