#pragma once
#include "threads/Mutex.h"
#include "threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Lark
{

class HTTPDemoHook;

// One HTTP request at a time on a worker thread, with the response body
// and a result code left for the main thread to poll. The transport is a
// subclass's Run (NetHTTPTransfer); this class builds the requests, keeps
// the results and records them into demo files through the application's
// hook, so that a recorded run plays back with the same answers and no
// network.
//
// Requests, Reset, GetResult, GetContent and the destructor are called on
// the main thread. The worker publishes the content and then the result
// when the transfer ends; until then the main thread sees result 2.
class HTTPTransfer : public Thread
{
public:
    enum Result
    {
        kDone = 0,            // the content holds the body
        kIdle = 1,            // no request since construction or reset
        kInProgress = 2,
        kNotFound = 3,        // status 404
        kBadStatus = 4,       // another status than 200 and 404, or an unusable answer
        kAborted = 5,
        kSocketFailed = 6,    // no socket, or waiting on it failed
        kUnresolvable = 7,    // the host name does not resolve
        kConnectFailed = 8,
        kSendFailed = 9       // also: a request refused before sending (see Get)
    };

    using Factory = std::unique_ptr<HTTPTransfer> (*)();

    // A new transfer from the registered factory, or null without one.
    static std::unique_ptr<HTTPTransfer> Create();
    static void SetFactory(Factory factory);
    // The application's demo hook, or null (no demo recording or playback).
    static void SetDemoHook(HTTPDemoHook* hook);
    static HTTPDemoHook* GetDemoHook();
    // The process-wide id counter; a demo run starts it where the recorded
    // run did (tests do so too).
    static void SetTransferIdCounter(int32_t next);

    HTTPTransfer();
    // Aborts and waits for the worker.
    ~HTTPTransfer() override;

    // Each request returns false, with result kSendFailed and nothing sent,
    // when the URL holds a control character (or multipart names hold a
    // quote, CR or LF).
    bool Get(const std::string& url);
    bool Post(const std::string& url, const std::string& formBody);
    bool GetRelative(const std::string& base, const std::string& url);
    bool PostRelative(const std::string& base, const std::string& url, const std::string& formBody);
    void MultipartBegin();
    bool MultipartAddField(const std::string& name, const std::string& value);
    // Reads the file through the file layer; false, adding nothing, when
    // it cannot be read or its names are refused.
    bool MultipartAddFile(const std::string& name, const std::string& path);
    bool MultipartPost(const std::string& url);
    // Sends the text as it stands to the URL's host and port.
    bool SendRawRequest(const std::string& url, const std::string& request);

    int GetResult();
    // The body once the transfer has ended ("" while in progress).
    std::string GetContent();
    // Waits until the worker has ended. During demo playback it only takes
    // a result that is due now: updates do not advance while it waits.
    void WaitForDone();
    void Abort();
    void Reset();

    // "http://host:port/dir/" + url, as a relative link resolves.
    static std::string ResolveURL(const std::string& base, const std::string& url);

    int32_t GetTransferId() const { return mTransferId; }
    const std::string& GetRequest() const { return mRequest; }
    const std::string& GetHost() const { return mHost; }
    // -1 when the URL's port is not a number of 0 to 65535.
    int32_t GetPort() const { return mPort; }
    const std::string& GetPath() const { return mPath; }
    const std::string& GetScheme() const { return mScheme; }
    const std::string& GetFullURL() const { return mFullURL; }
    int32_t GetContentLength() const { return mContentLength; }
    bool IsRequested() const { return mRequested; }

protected:
    // For the worker: the outcome of the transfer, published to the main
    // thread (the content first, then the result).
    void FinishTransfer(int result, std::string content, int32_t contentLength);
    bool IsStopped() const { return mStop; }
    bool IsAborted() const { return mAborted; }
    // Makes the worker end soon (a result of 3 or more does this too).
    void Stop() { mStop = true; }

    // Filled by the request on the main thread before the worker starts,
    // read by the worker.
    std::string mRequest;
    std::string mHost;
    int32_t mPort = 80;

private:
    bool ParseURL(const std::string& url);
    std::string HostHeader() const;
    bool Refuse();
    void Start() override;
    void UpdateDemo();
    // The content without the demo step; "" while in progress.
    std::string GetContentNow();
    void NewTransferId();

    int32_t mTransferId = 0;
    std::string mBaseURL;
    std::string mGivenURL;
    std::string mFullURL;
    std::string mScheme;
    std::string mPath;
    std::string mBoundary;
    std::string mMultipartBody;
    bool mMultipartRefused = false;
    std::atomic<int32_t> mContentLength{0};

    // Guards mContent.
    Mutex mContentMutex;
    std::string mContent;
    std::atomic<bool> mRequested{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mAborted{false};
    std::atomic<int> mResult{kIdle};
    int32_t mLastDemoResult = kIdle;
};

// Makes HTTPTransfer::Create build NetHTTPTransfer objects.
void RegisterNetHTTPTransfer();

}
