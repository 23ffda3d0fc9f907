/*
 * Parses an HTTP/1.x response incrementally as a state machine: Header reads lines until the blank
 * one, then Body for plain content, or ChunkSize, ChunkData and ChunkEnd in a loop for chunked
 * content, until Done. Received bytes accumulate in mPending with mPendingPos marking the first
 * unparsed one, and Step consumes from there until it needs more. Refuse jumps to Done from any
 * state with a result and a reason, and Finish decides at connection close whether what arrived
 * was complete.
 */
#include "HTTPResponseParser.h"

#include "text/StringUtil.h"

#include <algorithm>

namespace Lark
{

namespace
{
// Case-insensitive header name match; value gets the rest of the line.
bool HeaderValue(const std::string& line, const char* name, std::string& value)
{
    if (!StartsWithNoCase(line, name))
        return false;
    // The value starts right after the name and is trimmed, e.g. "Content-Length: 42" gives "42".
    value = TrimString(line.substr(std::char_traits<char>::length(name)));
    return true;
}

// Decimal digits only; -1 for anything else or beyond limit.
int64_t ParseDecimal(const std::string& text, int64_t limit)
{
    if (text.empty())
        return -1;
    int64_t value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
        // Stopping as soon as the limit is passed keeps the value from overflowing on a long digit
        // string; the caller sees limit + 1.
        if (value > limit)
            return limit + 1;
    }
    return value;
}

// Hexadecimal digits only (chunk extensions already cut); -1 when none.
int64_t ParseHex(const std::string& text, int64_t limit)
{
    if (text.empty())
        return -1;
    int64_t value = 0;
    for (char c : text)
    {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        value = value * 16 + digit;
        if (value > limit)
            return limit + 1;
    }
    return value;
}
}

bool HTTPResponseParser::Feed(const char* data, size_t size)
{
    // After Done nothing more is buffered.
    if (mState == State::Done)
        return true;
    // Drop what has been parsed before appending, so the buffer holds only
    // the unparsed tail.
    mPending.erase(0, mPendingPos);
    mPendingPos = 0;
    mPending.append(data, size);
    while (mState != State::Done && Step())
    {
    }
    return mState == State::Done;
}

void HTTPResponseParser::Finish()
{
    if (mState == State::Done)
        return;
    // A body without a length ends with the connection; anything else that
    // is still open was cut short. What arrived is kept.
    if (mState != State::Body || mContentLength > 0)
    {
        mTruncated = true;
        mError = "the connection closed before the response was complete";
    }
    mState = State::Done;
}

void HTTPResponseParser::Refuse(int result, const std::string& why)
{
    mResult = result;
    mError = why;
    mState = State::Done;
}

bool HTTPResponseParser::TakeLine(std::string& line)
{
    size_t end = mPending.find("\r\n", mPendingPos);
    if (end == std::string::npos)
    {
        // Without CR LF the line may still be arriving, unless the tail is already longer than any
        // accepted line; either way Step waits, and Refuse has made the state Done.
        if (mPending.size() - mPendingPos > kMaxLineSize)
            Refuse(kBadStatus, "a line of the response is too long");
        return false;
    }
    line.assign(mPending, mPendingPos, end - mPendingPos);
    mPendingPos = end + 2;
    return true;
}

bool HTTPResponseParser::Step()
{
    std::string line;
    switch (mState)
    {
    case State::Header:
        if (!TakeLine(line))
            return false;
        if (line.empty())
            StartBody();
        else
            HeaderLine(line);
        return true;
    case State::Body:
        if (mPendingPos == mPending.size())
            return false;
        // With a length the content stops at it; without one it may grow to kMaxBodySize.
        TakeBodyBytes(mContentLength > 0 ? size_t(mContentLength) : size_t(kMaxBodySize));
        // Example: Content-Length 5 and eight body bytes pending take five and end here; the other
        // three are never read.
        if (mContentLength > 0 && int64_t(mContent.size()) == mContentLength)
            mState = State::Done;
        return true;
    case State::ChunkSize:
        if (!TakeLine(line))
            return false;
        ChunkSizeLine(line);
        return true;
    case State::ChunkData:
    {
        if (mPendingPos == mPending.size())
            return false;
        size_t before = mContent.size();
        // The limit is the current size plus what the chunk still owes, so TakeBodyBytes takes at
        // most the rest of this chunk.
        TakeBodyBytes(before + size_t(mChunkLeft));
        mChunkLeft -= int64_t(mContent.size() - before);
        if (mChunkLeft == 0)
            mState = State::ChunkEnd;
        return true;
    }
    case State::ChunkEnd:
        // The CR LF after a chunk may arrive split over reads.
        if (mPending.size() - mPendingPos < 2)
            return false;
        mPendingPos += 2;
        mState = State::ChunkSize;
        return true;
    case State::Done: return false;
    }
    return false;
}

void HTTPResponseParser::HeaderLine(const std::string& line)
{
    std::string value;
    if (line.compare(0, 7, "HTTP/1.") == 0)
    {
        mStatusSeen = true;
        // The code is the three characters after "HTTP/1.x ", e.g. "200" in "HTTP/1.1 200 OK"; a
        // shorter line yields an empty code and is refused with the whole line as its reason.
        std::string code = line.size() >= 12 ? line.substr(9, 3) : std::string();
        if (code == "404")
            Refuse(kNotFound, "status 404");
        else if (code != "200")
            Refuse(kBadStatus, "status " + (code.empty() ? line : code));
    }
    else if (HeaderValue(line, "Transfer-Encoding:", value))
    {
        // Any encoding other than identity is read as chunked, e.g. "Chunked".
        mChunked = StringToLower(value) != "identity";
    }
    else if (HeaderValue(line, "Content-Length:", value))
    {
        int64_t length = ParseDecimal(value, kMaxBodySize);
        if (length > kMaxBodySize)
            Refuse(kBadStatus, "a body of " + value + " bytes is above the limit");
        else
            mContentLength = std::max<int64_t>(length, 0);
    }
}

void HTTPResponseParser::StartBody()
{
    if (!mStatusSeen)
    {
        Refuse(kBadStatus, "no status line");
        return;
    }
    // Nothing is reserved for an announced length: the content grows as
    // bytes arrive, so an announcement alone costs nothing.
    mState = mChunked ? State::ChunkSize : State::Body;
}

void HTTPResponseParser::ChunkSizeLine(const std::string& line)
{
    // Chunk extensions after ';' are cut before parsing, e.g. "1a;x=y" gives 0x1a.
    std::string size = TrimString(line.substr(0, line.find(';')));
    int64_t length = ParseHex(size, kMaxBodySize);
    // A size of 0, the last chunk, ends the response here and any trailer lines are not read; a
    // line that is not hex ends it the same way.
    if (length <= 0)
    {
        mState = State::Done;
        return;
    }
    // Compared by subtraction so the content plus this chunk stays within kMaxBodySize; ParseHex's
    // limit + 1 always fails this.
    if (length > kMaxBodySize - int64_t(mContent.size()))
    {
        Refuse(kBadStatus, "a chunk of 0x" + size + " bytes is above the limit");
        return;
    }
    mChunkLeft = length;
    mState = State::ChunkData;
}

// Moves pending bytes into the content up to a total content size of limit.
void HTTPResponseParser::TakeBodyBytes(size_t limit)
{
    size_t available = mPending.size() - mPendingPos;
    size_t room = limit > mContent.size() ? limit - mContent.size() : 0;
    if (room == 0)
    {
        // A body without a length that passed the limit.
        Refuse(kBadStatus, "the body is above the limit");
        return;
    }
    size_t n = std::min(available, room);
    mContent.append(mPending, mPendingPos, n);
    mPendingPos += n;
}

int ParseHTTPResponse(const uint8_t* data, size_t size, std::string& content)
{
    HTTPResponseParser parser;
    parser.Feed(reinterpret_cast<const char*>(data), size);
    parser.Finish();
    content = parser.GetContent();
    if (parser.GetResult() != HTTPResponseParser::kInProgress)
        return parser.GetResult();
    return parser.IsTruncated() ? 6 : 0;
}

}
