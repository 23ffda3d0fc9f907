#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace Lark
{

// Reads one HTTP/1.x response as it arrives, whatever the read boundaries:
// the status line, the headers it needs (Content-Length, Transfer-Encoding)
// and the body, plain or chunked. Every size from the server is checked
// against kMaxBodySize before anything is kept.
class HTTPResponseParser
{
public:
    // The largest body accepted, announced or sent.
    static constexpr int64_t kMaxBodySize = 16 << 20;
    // The longest header or chunk-size line accepted.
    static constexpr size_t kMaxLineSize = 64 << 10;

    // Result codes as HTTPTransfer reports them.
    enum Result
    {
        kInProgress = 2,
        kNotFound = 3,    // status 404
        kBadStatus = 4,   // any other status than 200, or an unusable answer
    };

    // Takes the next bytes; true once the response is complete or refused
    // (then nothing more is read).
    bool Feed(const char* data, size_t size);
    // The connection closed: a body without a length ends here.
    void Finish();

    bool IsDone() const { return mState == State::Done; }
    // The connection closed inside the header, inside a chunk or before an
    // announced length was reached.
    bool IsTruncated() const { return mTruncated; }
    // kInProgress while nothing is wrong (the caller turns it into success
    // when the transfer ends), else kNotFound or kBadStatus.
    int GetResult() const { return mResult; }
    const std::string& GetContent() const { return mContent; }
    std::string& GetContent() { return mContent; }
    int64_t GetContentLength() const { return mContentLength; }
    bool IsChunked() const { return mChunked; }
    // Why a response was refused ("" when it was not).
    const std::string& GetError() const { return mError; }

private:
    enum class State
    {
        Header,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Done
    };

    // One step on the pending bytes; false when it needs more.
    bool Step();
    bool TakeLine(std::string& line);
    void HeaderLine(const std::string& line);
    void StartBody();
    void ChunkSizeLine(const std::string& line);
    void TakeBodyBytes(size_t limit);
    void Refuse(int result, const std::string& why);

    State mState = State::Header;
    int mResult = kInProgress;
    std::string mPending;       // bytes received and not yet parsed
    size_t mPendingPos = 0;     // first unparsed byte of mPending
    std::string mContent;
    int64_t mContentLength = 0; // 0: none announced
    int64_t mChunkLeft = 0;
    bool mChunked = false;
    bool mStatusSeen = false;
    bool mTruncated = false;
    std::string mError;
};

// Feeds a whole response to a parser (as a fuzz entry or a test would) and
// closes it: the result code (0 when the body is complete and the status
// was 200; 6 when it was cut short) and the body.
int ParseHTTPResponse(const uint8_t* data, size_t size, std::string& content);

}
