/*
 * Checks HTTPResponseParser and HTTPTransfer without a network. A table of raw responses goes
 * through ParseHTTPResponse in one call and through the incremental parser split at every
 * boundary. Both must give the same body. OfflineTransfer replaces the worker with one that sends
 * nothing, so the request bytes built by Get, Post and the multipart calls can be compared
 * exactly. Further tests cover refusal of header-breaking characters, relative URL resolution, bad
 * ports, and transfer ids with Reset.
 */
#include "HTTPResponseParser.h"
#include "HTTPTransfer.h"

#include "FileTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Lark;

namespace
{
// A transfer whose worker sends nothing: the request is built and can be
// read back.
class OfflineTransfer : public HTTPTransfer
{
public:
    // The worker thread must be joined before the object goes away, since Run belongs to this
    // derived class.
    ~OfflineTransfer() override { Join(); }
    // Reports kInProgress with no content and no bytes sent; the tests below still expect a result
    // of 0 or kDone after WaitForDone.
    void Run() override { FinishTransfer(kInProgress, "", 0); }
};

// Exact User-Agent line every built request carries; the expected request strings splice it in
// after Content-Type when one is present.
const std::string kAgent = "User-Agent: Mozilla/4.0 (compatible; tinsel)\r\n";
// Boundary text the expected multipart body and Content-Type header are written with.
const std::string kBoundary = "---------------------------7d3e1f30eec";

struct ResponseCase
{
    const char* mName;
    std::string mBytes;
    // Code ParseHTTPResponse returns; the cases named "cut short" and "nothing" expect 6 together
    // with whatever body bytes did arrive.
    int mResult;
    // Body expected after parsing; rejected responses expect it empty.
    std::string mContent;
};

std::vector<ResponseCase> ResponseCases()
{
    // Notable rows: Content-Length 5 drops the trailing EXTRA. The chunk size "A" is hex for 10
    // bytes, and ";x=y" after a size is skipped. "gzip, chunked" is still read as chunked. An
    // unreadable size "zz" ends the body after the chunks already read. Both cap rows use
    // 16777217, once in decimal and once as hex 1000001.
    return {
        {"length", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", 0, "hello"},
        {"until close", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nall of it", 0, "all of it"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 0, "hello"},
        {"chunks with extension", "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\n",
         0, "abc0123456789"},
        {"other coding is chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", 0,
         "ok"},
        {"identity", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nplain", 0, "plain"},
        {"unreadable chunk size ends", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\nzz\r\nmore", 0,
         "ok"},
        {"404", "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", 3, ""},
        {"302", "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\nmoved", 4, ""},
        {"short status line", "HTTP/1.0 2\r\n\r\nbody", 4, ""},
        {"no status line", "Content-Length: 2\r\n\r\nhi", 4, ""},
        {"length above the cap", "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nx", 4, ""},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nx", 4, ""},
        {"chunk above the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\nx", 4, ""},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 6, "abc"},
        {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", 6, "hel"},
        {"header cut short", "HTTP/1.1 200 OK\r\nContent-Le", 6, ""},
        {"nothing", "", 6, ""},
    };
}
}

TEST(HTTPResponseParser, Responses)
{
    for (const ResponseCase& c : ResponseCases())
    {
        std::string content;
        // Whole response in a single call; size_t passes straight through as the length.
        int result = ParseHTTPResponse(reinterpret_cast<const uint8_t*>(c.mBytes.data()), c.mBytes.size(), content);
        EXPECT_EQ(result, c.mResult) << c.mName;
        EXPECT_EQ(content, c.mContent) << c.mName;
    }
}

TEST(HTTPResponseParser, EveryReadBoundaryGivesTheSameBody)
{
    // Split in two at every position, and byte by byte: the CR LF after a
    // chunk and the CR LF of a header line arrive split across reads.
    for (const ResponseCase& c : ResponseCases())
    {
        // split runs to size inclusive, so one feed may be empty; Finish then decides on
        // truncation, which is why the "cut short" rows still end with their partial body.
        for (size_t split = 0; split <= c.mBytes.size(); ++split)
        {
            HTTPResponseParser parser;
            parser.Feed(c.mBytes.data(), split);
            parser.Feed(c.mBytes.data() + split, c.mBytes.size() - split);
            parser.Finish();
            EXPECT_EQ(parser.GetContent(), c.mContent) << c.mName << " split at " << split;
        }
        HTTPResponseParser parser;
        // One byte per Feed makes every CR and LF arrive alone, the hardest case for the line and
        // chunk trailer state.
        for (char byte : c.mBytes)
            parser.Feed(&byte, 1);
        parser.Finish();
        EXPECT_EQ(parser.GetContent(), c.mContent) << c.mName << " byte by byte";
    }
}

TEST(HTTPResponseParser, LengthEndsTheBodyWithoutAClose)
{
    HTTPResponseParser parser;
    const std::string first = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234";
    // Feed returns false while 5 of the 10 announced bytes are still owed.
    EXPECT_FALSE(parser.Feed(first.data(), first.size()));
    // The tenth byte completes the body, so Feed reports done without Finish being called and
    // nothing counts as truncated.
    EXPECT_TRUE(parser.Feed("56789", 5));
    EXPECT_EQ(parser.GetContent(), "0123456789");
    EXPECT_FALSE(parser.IsTruncated());
}

TEST(HTTPResponseParser, LongLinesAreRefused)
{
    HTTPResponseParser parser;
    // The header line exceeds kMaxLineSize and has no CR LF yet, so the parser must give up on
    // length alone and not wait for the line end.
    std::string line = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(HTTPResponseParser::kMaxLineSize + 1, 'a');
    EXPECT_TRUE(parser.Feed(line.data(), line.size()));
    EXPECT_EQ(parser.GetResult(), 4);
}

TEST(HTTPTransfer, GetRequestBytes)
{
    OfflineTransfer transfer;
    // The query string stays part of the request path; the fragment-free path "/a/b?c=1" goes out
    // verbatim.
    ASSERT_TRUE(transfer.Get("http://example.test/a/b?c=1"));
    transfer.WaitForDone();
    EXPECT_EQ(transfer.GetRequest(), "GET /a/b?c=1 HTTP/1.0\r\n" + kAgent +
                                         "Host: example.test\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(transfer.GetResult(), 0);
    EXPECT_EQ(transfer.GetScheme(), "http");
}

TEST(HTTPTransfer, HostCarriesAPortOtherThan80)
{
    OfflineTransfer transfer;
    // A URL with no scheme is accepted and its path defaults to "/".
    ASSERT_TRUE(transfer.Get("example.test:8080"));
    EXPECT_EQ(transfer.GetHost(), "example.test");
    EXPECT_EQ(transfer.GetPort(), 8080);
    EXPECT_EQ(transfer.GetPath(), "/");
    // A non-default port is kept in the Host header; the next request shows port 80 left out.
    EXPECT_EQ(transfer.GetRequest(),
              "GET / HTTP/1.0\r\n" + kAgent + "Host: example.test:8080\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(transfer.Get("http://example.test:80/x"));
    EXPECT_EQ(transfer.GetRequest(), "GET /x HTTP/1.0\r\n" + kAgent + "Host: example.test\r\nConnection: close\r\n\r\n");
}

TEST(HTTPTransfer, FormPostBytes)
{
    OfflineTransfer transfer;
    // Content-Length 7 is the size of "a=1&b=2"; form posts use HTTP/1.0 like GET.
    ASSERT_TRUE(transfer.Post("http://example.test/form", "a=1&b=2"));
    EXPECT_EQ(transfer.GetRequest(), "POST /form HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n" + kAgent +
                                         "Host: example.test\r\nContent-Length: 7\r\nConnection: close\r\n\r\na=1&b=2");
}

TEST(HTTPTransfer, MultipartPostBytes)
{
    FileTestFolder folder;
    std::string path = folder.Path() + "/shot.bin";
    // The file holds a NUL byte; the length 3 is given explicitly so the literal is not cut at it,
    // and the expected body must carry it intact.
    std::ofstream(path, std::ios::binary) << std::string("\x01\x00\x02", 3);
    OfflineTransfer transfer;
    transfer.MultipartBegin();
    ASSERT_TRUE(transfer.MultipartAddField("user", "ann"));
    ASSERT_TRUE(transfer.MultipartAddFile("upload", path));
    // A missing file returns false and adds no part, so the expected body has only the field and
    // the one file.
    EXPECT_FALSE(transfer.MultipartAddFile("missing", folder.Path() + "/none.bin"));
    ASSERT_TRUE(transfer.MultipartPost("http://example.test/up"));
    std::string body = "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nann\r\n" + "--" +
                       kBoundary + "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"shot.bin\"\r\n" +
                       "Content-Type: application/octet-stream\r\n\r\n" + std::string("\x01\x00\x02", 3) + "\r\n" +
                       "--" + kBoundary + "--\r\n";
    // Multipart posts use HTTP/1.1, and Content-Length is taken from the expected body's size.
    EXPECT_EQ(transfer.GetRequest(), "POST /up HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
                                         "\r\n" + kAgent + "Host: example.test\r\nContent-Length: " +
                                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

// Each case puts a CR, LF, tab, DEL or quote where it would end a header line or close a quoted
// name. The request call must return false, leave the result at kSendFailed, build no request text
// and never mark the transfer as requested.
TEST(HTTPTransfer, UnsafeRequestsAreRefusedBeforeSending)
{
    struct Case
    {
        const char* mName;
        std::function<bool(HTTPTransfer&)> mRequest;
    };
    const Case cases[] = {
        {"CR LF in the path", [](HTTPTransfer& t) { return t.Get("http://example.test/a\r\nX-Evil: 1"); }},
        {"tab in the host", [](HTTPTransfer& t) { return t.Get("http://exa\tmple.test/"); }},
        {"DEL in a post", [](HTTPTransfer& t) { return t.Post("http://example.test/\x7f", "a"); }},
        {"quote in a field name",
         [](HTTPTransfer& t) {
             t.MultipartBegin();
             // The add call's return is ignored: the refusal must show at MultipartPost at the
             // latest.
             t.MultipartAddField("a\"; filename=\"x", "v");
             return t.MultipartPost("http://example.test/");
         }},
        {"LF in a field name",
         [](HTTPTransfer& t) {
             t.MultipartBegin();
             t.MultipartAddField("a\nb", "v");
             return t.MultipartPost("http://example.test/");
         }},
        {"CR in a file's field name",
         [](HTTPTransfer& t) {
             t.MultipartBegin();
             // The path does not exist either; the post must be refused whichever check catches
             // it.
             t.MultipartAddFile("a\rb", "whatever");
             return t.MultipartPost("http://example.test/");
         }},
    };
    for (const Case& c : cases)
    {
        OfflineTransfer transfer;
        EXPECT_FALSE(c.mRequest(transfer)) << c.mName;
        EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kSendFailed) << c.mName;
        EXPECT_EQ(transfer.GetRequest(), "") << c.mName;
        EXPECT_FALSE(transfer.IsRequested()) << c.mName;
    }
}

TEST(HTTPTransfer, ResolvesRelativeURLs)
{
    // A relative path joins the base's directory ("/dir/" from "/dir/page.html"), a base without a
    // path counts as "/", a leading slash replaces the path, and an absolute URL replaces
    // everything.
    const char* cases[][3] = {
        {"http://h.test/dir/page.html", "img/a.png", "http://h.test/dir/img/a.png"},
        {"http://h.test", "img/a.png", "http://h.test/img/a.png"},
        {"http://h.test/dir/page.html", "/root.png", "http://h.test/root.png"},
        {"http://h.test", "/root.png", "http://h.test/root.png"},
        {"http://h.test/dir/", "http://other.test/x", "http://other.test/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HTTPTransfer::ResolveURL(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
    OfflineTransfer transfer;
    ASSERT_TRUE(transfer.GetRelative("http://h.test/dir/page.html", "img/a.png"));
    EXPECT_EQ(transfer.GetPath(), "/dir/img/a.png");
    EXPECT_EQ(transfer.GetHost(), "h.test");
}

TEST(HTTPTransfer, BadPortsAreMarked)
{
    // A port past 16 bits, a non-digit and an empty port are all reported as -1 rather than as a
    // request failure.
    for (const char* url : {"http://h.test:99999/", "http://h.test:8a/", "http://h.test:/"})
    {
        OfflineTransfer transfer;
        transfer.Get(url);
        EXPECT_EQ(transfer.GetPort(), -1) << url;
    }
}

TEST(HTTPTransfer, IdsAndReset)
{
    // The counter is global; the first transfer built afterwards takes 500.
    HTTPTransfer::SetTransferIdCounter(500);
    OfflineTransfer transfer;
    EXPECT_EQ(transfer.GetTransferId(), 500);
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kIdle);
    transfer.Get("http://h.test/");
    transfer.WaitForDone();
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kDone);
    transfer.Reset();
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kIdle);
    EXPECT_EQ(transfer.GetRequest(), "");
    // Reset hands out a new id from the same counter; with one Get in between the test expects
    // 503.
    EXPECT_EQ(transfer.GetTransferId(), 503);
    // With no factory installed, Create gives null; the NetHTTPTransfer tests clear their factory
    // so this holds.
    EXPECT_EQ(HTTPTransfer::Create(), nullptr);
}
