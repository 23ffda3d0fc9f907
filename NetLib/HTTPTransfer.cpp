/*
 * Builds HTTP request text on the main thread and hands it to a worker thread whose Run a subclass
 * supplies; the worker publishes its outcome through FinishTransfer. Each request first goes
 * through ParseURL, which resets the object, takes a new transfer id and splits the URL, refusing
 * it before anything is sent when it holds a control byte. GetResult and GetContent run UpdateDemo
 * first, which records each change of result into the demo hook or, during playback, takes
 * recorded results in place of a worker. The id counter, factory and hook are process-wide
 * atomics.
 */
#include "HTTPTransfer.h"

#include "HTTPDemoHook.h"

#include "files/FileUtil.h"
#include "threads/MutexLock.h"

#include <cstdlib>
#include <vector>

namespace Lark
{

namespace
{
const char kUserAgent[] = "User-Agent: Mozilla/4.0 (compatible; tinsel)\r\n";
const char kBoundary[] = "---------------------------7d3e1f30eec";

std::atomic<int32_t> gNextTransferId{1};
std::atomic<HTTPTransfer::Factory> gFactory{nullptr};
std::atomic<HTTPDemoHook*> gDemoHook{nullptr};

// Bytes that would end a header line or split the request line.
bool HasControlCharacter(const std::string& text)
{
    for (unsigned char c : text)
    {
        // Tab, CR and LF all fall below 0x20; a plain space does not.
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// A multipart name sits inside double quotes of a header line.
bool IsSafePartName(const std::string& name)
{
    return name.find_first_of("\"\r\n") == std::string::npos;
}

// Decimal 0 to 65535, else -1.
int32_t ParseURLPort(const std::string& text)
{
    // At most five digits keeps the value below 100000, so it cannot overflow; "" (as from
    // "host:") and "65536" give -1.
    if (text.empty() || text.size() > 5)
        return -1;
    int32_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value <= 65535 ? value : -1;
}

std::string FileNamePart(const std::string& path)
{
    // Either separator counts, e.g. "C:\dir\a.png" and "dir/a.png" both give "a.png".
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}

std::unique_ptr<HTTPTransfer> HTTPTransfer::Create()
{
    Factory factory = gFactory;
    return factory != nullptr ? factory() : nullptr;
}

void HTTPTransfer::SetFactory(Factory factory)
{
    gFactory = factory;
}

void HTTPTransfer::SetDemoHook(HTTPDemoHook* hook)
{
    gDemoHook = hook;
}

HTTPDemoHook* HTTPTransfer::GetDemoHook()
{
    return gDemoHook;
}

void HTTPTransfer::SetTransferIdCounter(int32_t next)
{
    gNextTransferId = next;
}

HTTPTransfer::HTTPTransfer()
{
    NewTransferId();
}

HTTPTransfer::~HTTPTransfer()
{
    // Both flags are set before Join so a worker that checks them ends instead of being waited
    // out; FinishTransfer then reports kAborted.
    mStop = true;
    mAborted = true;
    Join();
}

void HTTPTransfer::NewTransferId()
{
    mTransferId = gNextTransferId++;
}

void HTTPTransfer::Reset()
{
    if (mRunning)
        Abort();
    // Reaps a worker that has ended, waits for one that is ending.
    Join();
    mRunning = false;
    mRequested = false;
    mResult = kIdle;
    mLastDemoResult = kIdle;
    NewTransferId();
    {
        MutexLock lock(mContentMutex);
        mContent.clear();
    }
    mFullURL.clear();
    mRequest.clear();
    mPath.clear();
    mStop = false;
    mAborted = false;
}

bool HTTPTransfer::ParseURL(const std::string& url)
{
    Reset();
    // Reset has already taken one id, so each request advances the counter by two; the id is what
    // the demo hook matches results by.
    NewTransferId();
    mFullURL = url;
    mStop = false;
    mAborted = false;
    mResult = kInProgress;
    mContentLength = 0;
    mPort = 80;
    mScheme.clear();
    size_t hostStart = 0;
    size_t slashes = url.find("//");
    if (slashes != std::string::npos)
    {
        mScheme = url.substr(0, slashes > 0 ? slashes - 1 : 0);
        hostStart = slashes + 2;
    }
    size_t pathStart = url.find('/', hostStart);
    mHost = url.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    mPath = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    size_t colon = mHost.find(':');
    if (colon != std::string::npos)
    {
        mPort = ParseURLPort(mHost.substr(colon + 1));
        mHost.erase(colon);
    }
    if (HasControlCharacter(url))
        return Refuse();
    return true;
}

// The request cannot be sent as given; nothing goes out.
bool HTTPTransfer::Refuse()
{
    mRequest.clear();
    mStop = true;
    mResult = kSendFailed;
    return false;
}

std::string HTTPTransfer::HostHeader() const
{
    // Port 80 and an unparsed port (-1) are left out of the Host header.
    if (mPort == 80 || mPort < 0)
        return mHost;
    return mHost + ":" + std::to_string(mPort);
}

std::string HTTPTransfer::ResolveURL(const std::string& base, const std::string& url)
{
    if (url.compare(0, 7, "http://") == 0)
        return url;
    if (!url.empty() && url[0] == '/')
    {
        size_t hostEnd = base.size() > 7 ? base.find('/', 7) : std::string::npos;
        return (hostEnd == std::string::npos ? base : base.substr(0, hostEnd)) + url;
    }
    size_t lastSlash = base.rfind('/');
    if (lastSlash != std::string::npos && lastSlash >= 7)
        return base.substr(0, lastSlash + 1) + url;
    return base + "/" + url;
}

bool HTTPTransfer::Get(const std::string& url)
{
    mBaseURL.clear();
    mGivenURL = url;
    if (!ParseURL(url))
        return false;
    mRequest = "GET " + mPath + " HTTP/1.0\r\n" + kUserAgent + "Host: " + HostHeader() + "\r\nConnection: close\r\n\r\n";
    Start();
    return true;
}

bool HTTPTransfer::Post(const std::string& url, const std::string& formBody)
{
    mBaseURL.clear();
    mGivenURL = url;
    if (!ParseURL(url))
        return false;
    mRequest = "POST " + mPath + " HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n" + kUserAgent +
               "Host: " + HostHeader() + "\r\nContent-Length: " + std::to_string(formBody.size()) +
               "\r\nConnection: close\r\n\r\n" + formBody;
    Start();
    return true;
}

bool HTTPTransfer::GetRelative(const std::string& base, const std::string& url)
{
    bool started = Get(ResolveURL(base, url));
    // Get stored the resolved URL; the base and relative URL given are set afterwards so they are
    // what remains.
    mBaseURL = base;
    mGivenURL = url;
    return started;
}

bool HTTPTransfer::PostRelative(const std::string& base, const std::string& url, const std::string& formBody)
{
    bool started = Post(ResolveURL(base, url), formBody);
    mBaseURL = base;
    mGivenURL = url;
    return started;
}

void HTTPTransfer::MultipartBegin()
{
    mBoundary = kBoundary;
    mMultipartBody.clear();
    mMultipartRefused = false;
}

bool HTTPTransfer::MultipartAddField(const std::string& name, const std::string& value)
{
    if (!IsSafePartName(name))
    {
        mMultipartRefused = true;
        return false;
    }
    mMultipartBody += "--" + mBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
                      "\r\n";
    return true;
}

bool HTTPTransfer::MultipartAddFile(const std::string& name, const std::string& path)
{
    std::string fileName = FileNamePart(path);
    if (!IsSafePartName(name) || !IsSafePartName(fileName))
    {
        mMultipartRefused = true;
        return false;
    }
    std::vector<uint8_t> bytes;
    // A read failure returns false without marking the post refused, so the post goes out without
    // this part.
    if (!ReadFileToBytes(path, bytes))
        return false;
    mMultipartBody += "--" + mBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
                      fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    mMultipartBody.append(bytes.begin(), bytes.end());
    mMultipartBody += "\r\n";
    return true;
}

bool HTTPTransfer::MultipartPost(const std::string& url)
{
    mBaseURL.clear();
    mGivenURL = url;
    std::string body = mMultipartBody + "--" + mBoundary + "--\r\n";
    // The parts and the refusal are cleared before ParseURL can fail, so a failed post does not
    // carry them into the next one.
    bool refused = mMultipartRefused;
    mMultipartBody.clear();
    mMultipartRefused = false;
    if (!ParseURL(url))
        return false;
    if (refused)
        return Refuse();
    mRequest = "POST " + mPath + " HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + mBoundary + "\r\n" +
               kUserAgent + "Host: " + HostHeader() + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    Start();
    return true;
}

bool HTTPTransfer::SendRawRequest(const std::string& url, const std::string& request)
{
    mBaseURL.clear();
    mGivenURL = url;
    if (!ParseURL(url))
        return false;
    // Only the URL is checked; the request text is sent unchanged.
    mRequest = request;
    Start();
    return true;
}

void HTTPTransfer::Start()
{
    mRequested = true;
    HTTPDemoHook* hook = gDemoHook;
    // During playback no worker starts: the result stays kInProgress until UpdateDemo takes a
    // recorded one.
    if (hook != nullptr && hook->IsDemoPlayback())
        return;
    mRunning = true;
    Thread::Start();
    // If the worker is not running right after Start, the transfer ends at once as kSocketFailed.
    if (!Thread::IsRunning())
        FinishTransfer(kSocketFailed, std::string(), 0);
}

void HTTPTransfer::FinishTransfer(int result, std::string content, int32_t contentLength)
{
    {
        MutexLock lock(mContentMutex);
        // The content is stored under the lock before the result changes, so a main thread that
        // sees a final result finds the body in place.
        mContent = std::move(content);
    }
    mContentLength = contentLength;
    if (mAborted)
        result = kAborted;
    else if (result == kInProgress)
        result = kDone;
    mResult = result;
    mRequested = false;
    mRunning = false;
}

void HTTPTransfer::UpdateDemo()
{
    HTTPDemoHook* hook = gDemoHook;
    if (hook == nullptr)
        return;
    if (hook->IsDemoPlayback())
    {
        int32_t result = 0;
        std::string content;
        if (!hook->TakeHTTPResult(mTransferId, result, content))
            return;
        {
            MutexLock lock(mContentMutex);
            mContent = std::move(content);
        }
        mResult = result;
        mLastDemoResult = result;
        // A recorded kInProgress leaves the request open for a later result.
        if (result != kInProgress)
            mRequested = false;
        return;
    }
    int result = mResult;
    // Recording writes only changes: after Get the first poll records (id, 2, ""), and the poll
    // after the worker ends records (id, 0, body).
    if (result == mLastDemoResult)
        return;
    hook->RecordHTTPResult(mTransferId, result, result == kInProgress ? std::string() : GetContentNow());
    mLastDemoResult = result;
}

std::string HTTPTransfer::GetContentNow()
{
    if (mResult == kInProgress)
        return std::string();
    MutexLock lock(mContentMutex);
    return mContent;
}

int HTTPTransfer::GetResult()
{
    UpdateDemo();
    return mResult;
}

std::string HTTPTransfer::GetContent()
{
    UpdateDemo();
    return GetContentNow();
}

void HTTPTransfer::WaitForDone()
{
    HTTPDemoHook* hook = gDemoHook;
    if (hook == nullptr || !hook->IsDemoPlayback())
        Join();
    UpdateDemo();
}

void HTTPTransfer::Abort()
{
    // Only raises the flags; when the worker then calls FinishTransfer, the result becomes
    // kAborted.
    mStop = true;
    mAborted = true;
}

}
