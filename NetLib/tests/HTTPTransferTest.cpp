/*
 * Runs NetHTTPTransfer against real loopback sockets. ScriptedServer accepts one connection on a
 * thread, records the request up to its announced body, and optionally waits at a gate. It then
 * sends scripted pieces and may hold the connection open until the client closes. Fetch runs one
 * blocking GET. FakeDemo records transfer results and replays them by id, so a replayed transfer
 * needs no server. The last test fetches files from a spawned python3 http.server.
 */
#include "NetHTTPTransfer.h"

#include "HTTPDemoHook.h"
#include "NetAddr.h"
#include "NetSocket.h"
#include "NetStatus.h"

#include "FileTestFolder.h"
#include "NetTestHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Process environment passed on to posix_spawnp so the child finds python3 through PATH.
extern char** environ;

using namespace Lark;

namespace
{
// A one-connection HTTP server on loopback that records the request and
// answers with scripted bytes, piece by piece. With holdOpen it keeps the
// connection until the client closes it.
class ScriptedServer
{
public:
    // Binding port 0 lets the system pick a free port, read back by URL. The thread starts last,
    // after every member it uses is set.
    ScriptedServer(std::vector<std::string> pieces, bool holdOpen = false)
        : mListener(new NetSocket(true)), mPieces(std::move(pieces)), mHoldOpen(holdOpen)
    {
        EXPECT_TRUE(mListener->BindAddr(Loopback(0)));
        EXPECT_TRUE(mListener->Listen(1));
        mThread = std::thread([this] { Serve(); });
    }
    // Joins before the members the thread uses are destroyed.
    ~ScriptedServer() { Finish(); }

    // Waits until the server has answered and closed.
    void Finish()
    {
        // The joinable check lets a test call Finish and the destructor still call it again.
        if (mThread.joinable())
            mThread.join();
    }

    std::string URL(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(mListener->GetLocalPort()) + path;
    }
    // Atomic because the test thread polls it while the server thread sets it.
    bool HasRequest() const { return mRequestRead; }
    // A gated server answers only once released, so a test can look at a
    // transfer that is certainly still running.
    void Gate()
    {
        std::lock_guard<std::mutex> lock(mGateMutex);
        mGated = true;
    }
    void Release()
    {
        {
            // Cleared under the mutex and notified after, so the waiting thread either sees false
            // in its predicate or gets the notify.
            std::lock_guard<std::mutex> lock(mGateMutex);
            mGated = false;
        }
        mGateOpened.notify_all();
    }
    // Valid after Finish.
    const std::string& Request() const { return mRequest; }

private:
    void Serve()
    {
        // Only one connection is ever accepted; if Accept fails the thread ends without answering.
        RefPtr<NetSocket> peer = mListener->Accept();
        if (!peer)
            return;
        ReadRequest(*peer);
        mRequestRead = true;
        {
            std::unique_lock<std::mutex> lock(mGateMutex);
            // An ungated server passes straight through, since the predicate is already true.
            mGateOpened.wait(lock, [this] { return !mGated; });
        }
        for (const std::string& piece : mPieces)
        {
            if (!peer->SendAll(piece.data(), int(piece.size())))
                return;
        }
        // Draining until Recv returns 0 or fails keeps the socket open, so the client must end the
        // body by its length or status, not by the close.
        if (mHoldOpen)
        {
            char byte;
            while (peer->Recv(&byte, 1) > 0)
            {
            }
        }
    }

    // Up to the blank line, then the body its Content-Length announces.
    void ReadRequest(NetSocket& peer)
    {
        char byte;
        // One byte at a time, so nothing past the blank line is consumed before the body length is
        // known.
        while (mRequest.find("\r\n\r\n") == std::string::npos && peer.Recv(&byte, 1) == 1)
            mRequest += byte;
        size_t at = mRequest.find("Content-Length: ");
        // 16 is the length of "Content-Length: "; stoul reads the digits after it and stops at CR.
        size_t body = at == std::string::npos ? 0 : size_t(std::stoul(mRequest.substr(at + 16)));
        std::string rest(body, '\0');
        // If the full body cannot be read, the recorded request keeps only its header.
        if (body != 0 && peer.RecvAll(&rest[0], int(body)))
            mRequest += rest;
    }

    RefPtr<NetSocket> mListener;
    std::vector<std::string> mPieces;
    bool mHoldOpen;
    std::string mRequest;
    std::atomic<bool> mRequestRead{false};
    std::mutex mGateMutex;
    std::condition_variable mGateOpened;
    bool mGated = false;
    std::thread mThread;
};

struct Outcome
{
    int mResult;
    std::string mContent;
};

Outcome Fetch(const std::string& url)
{
    // A fresh transfer per fetch; WaitForDone blocks until the worker has a final result.
    NetHTTPTransfer transfer;
    transfer.Get(url);
    transfer.WaitForDone();
    return {transfer.GetResult(), transfer.GetContent()};
}

// Deterministic letters that do not repeat with a short period: i = 0 gives 'a', i = 1 gives 'h',
// i = 26 gives (182 + 1) % 26 = 1, 'b'. Misplaced or dropped bytes therefore change the content.
std::string Body(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = char('a' + (i * 7 + i / 26) % 26);
    return body;
}

// A fake demo file: recording appends results, playback hands them out in
// order to the transfer they belong to.
class FakeDemo : public HTTPDemoHook
{
public:
    bool IsDemoPlayback() override { return mPlayback; }
    void RecordHTTPResult(int32_t id, int32_t result, const std::string& content) override
    {
        mCommands.emplace_back(id, result, content);
    }
    // Hands out the front entry only when its id matches; otherwise it returns false and leaves
    // the queue as it was.
    bool TakeHTTPResult(int32_t id, int32_t& result, std::string& content) override
    {
        if (mCommands.empty() || std::get<0>(mCommands.front()) != id)
            return false;
        result = std::get<1>(mCommands.front());
        content = std::get<2>(mCommands.front());
        mCommands.pop_front();
        return true;
    }

    bool mPlayback = false;
    std::deque<std::tuple<int32_t, int32_t, std::string>> mCommands;
};

struct DemoHookScope
{
    // The hook is global to HTTPTransfer; the destructor clears it even when an ASSERT leaves the
    // test early.
    explicit DemoHookScope(HTTPDemoHook* hook) { HTTPTransfer::SetDemoHook(hook); }
    ~DemoHookScope() { HTTPTransfer::SetDemoHook(nullptr); }
};
}

TEST(NetHTTPTransfer, ResponsesFromAScriptedServer)
{
    struct Case
    {
        const char* mName;
        std::vector<std::string> mPieces;
        bool mHoldOpen;
        int mResult;
        std::string mContent;
    };
    const Case cases[] = {
        {"length", {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"}, false, 0, "hello"},
        // The length ends the body while the server keeps the connection.
        {"length, held open", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789"}, true, 0, "0123456789"},
        {"until close", {"HTTP/1.0 200 OK\r\n\r\n", "part one, ", "part two"}, false, 0, "part one, part two"},
        {"chunked, CR LF split",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", "lo\r", "\n6\r\n worl", "d\r\n0\r\n\r\n"},
         false, 0, "hello world"},
        {"404", {"HTTP/1.0 404 Not Found\r\n\r\n"}, true, 3, ""},
        {"302", {"HTTP/1.1 302 Found\r\nLocation: /\r\n\r\n"}, true, 4, ""},
        {"above the cap", {"HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n"}, true, 4, ""},
        {"cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}, false, 6, "abc"},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own server and port, and the destructor waits for it to finish.
        ScriptedServer server(c.mPieces, c.mHoldOpen);
        Outcome outcome = Fetch(server.URL("/file"));
        EXPECT_EQ(outcome.mResult, c.mResult) << c.mName;
        EXPECT_EQ(outcome.mContent, c.mContent) << c.mName;
    }
}

TEST(NetHTTPTransfer, RequestBytesReachTheServer)
{
    FileTestFolder folder;
    std::ofstream(folder.Path() + "/f.txt", std::ios::binary) << "file body";
    const std::string agent = "User-Agent: Mozilla/4.0 (compatible; tinsel)\r\n";
    // kind 0 is a GET, 1 a form POST and 2 a multipart POST with one field and one file.
    for (int kind = 0; kind < 3; ++kind)
    {
        ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\n"});
        NetHTTPTransfer transfer;
        if (kind == 0)
            transfer.Get(server.URL("/get?x=1"));
        else if (kind == 1)
            transfer.Post(server.URL("/form"), "a=1");
        else
        {
            transfer.MultipartBegin();
            transfer.MultipartAddField("name", "value");
            transfer.MultipartAddFile("file", folder.Path() + "/f.txt");
            transfer.MultipartPost(server.URL("/up"));
        }
        transfer.WaitForDone();
        // Request is read only after Finish has joined the server thread.
        server.Finish();
        EXPECT_EQ(transfer.GetResult(), 0) << kind;
        // The bytes the server received must equal the request text the transfer built.
        EXPECT_EQ(server.Request(), transfer.GetRequest()) << kind;
        if (kind == 1)
        {
            EXPECT_EQ(server.Request(), "POST /form HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
                                            agent + "Host: 127.0.0.1:" + std::to_string(transfer.GetPort()) +
                                            "\r\nContent-Length: 3\r\nConnection: close\r\n\r\na=1");
        }
    }
}

TEST(NetHTTPTransfer, RefusedAndUnresolvableHosts)
{
    // The probe socket binds a free port and closes at the end of the block, so nothing listens
    // there and the connect is refused.
    uint16_t closedPort = 0;
    {
        NetSocket probe(true);
        probe.BindAddr(Loopback(0));
        closedPort = probe.GetLocalPort();
    }
    EXPECT_EQ(Fetch("http://127.0.0.1:" + std::to_string(closedPort) + "/").mResult, HTTPTransfer::kConnectFailed);
    // A ".invalid" name fails without a lookup; an out-of-range port is reported the same way as
    // an unresolvable host.
    EXPECT_EQ(Fetch("http://nowhere.invalid/").mResult, HTTPTransfer::kUnresolvable);
    EXPECT_EQ(Fetch("http://127.0.0.1:99999/").mResult, HTTPTransfer::kUnresolvable);
}

TEST(NetHTTPTransfer, AbortEndsAWaitingTransfer)
{
    // The server answers nothing until the client gives up.
    ScriptedServer server({}, true);
    NetHTTPTransfer transfer;
    transfer.Get(server.URL("/slow"));
    // Waiting for the server to have the request means Abort hits a transfer that is already
    // waiting for its answer.
    ASSERT_TRUE(WaitUntil([&] { return server.HasRequest(); }));
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kInProgress);
    transfer.Abort();
    transfer.WaitForDone();
    EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kAborted);
}

TEST(NetHTTPTransfer, FactoryMakesNetTransfers)
{
    // Installs the factory that makes Create return NetHTTPTransfer; it is reset to null after so
    // later Create calls see none.
    RegisterNetHTTPTransfer();
    std::unique_ptr<HTTPTransfer> transfer = HTTPTransfer::Create();
    EXPECT_NE(dynamic_cast<NetHTTPTransfer*>(transfer.get()), nullptr);
    HTTPTransfer::SetFactory(nullptr);
}

TEST(NetHTTPTransfer, DemoReplaysResultsWithoutASocket)
{
    std::string body = Body(70000);
    FakeDemo demo;
    DemoHookScope scope(&demo);
    std::string url;
    {
        ScriptedServer server({"HTTP/1.0 200 OK\r\nContent-Length: 70000\r\n\r\n", body});
        // The gate keeps the answer back, so the first GetResult certainly sees the transfer in
        // progress.
        server.Gate();
        url = server.URL("/big");
        // Recording and playback both start the counter at 700, so the replayed transfer gets the
        // id its results were recorded under.
        HTTPTransfer::SetTransferIdCounter(700);
        NetHTTPTransfer transfer;
        transfer.Get(url);
        EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kInProgress);
        server.Release();
        transfer.WaitForDone();
        EXPECT_EQ(transfer.GetResult(), HTTPTransfer::kDone);
        EXPECT_EQ(transfer.GetContent(), body);
    }
    // Two records: the in-progress poll with empty content, then the final kDone result.
    ASSERT_EQ(demo.mCommands.size(), 2u);
    EXPECT_EQ(std::get<1>(demo.mCommands[0]), HTTPTransfer::kInProgress);
    EXPECT_EQ(std::get<2>(demo.mCommands[0]), "");
    EXPECT_EQ(std::get<1>(demo.mCommands[1]), HTTPTransfer::kDone);

    // The server is gone: a transfer that opened a socket would fail.
    demo.mPlayback = true;
    HTTPTransfer::SetTransferIdCounter(700);
    NetHTTPTransfer replayed;
    replayed.Get(url);
    // This fake hands out one recorded result per poll.
    EXPECT_EQ(replayed.GetResult(), HTTPTransfer::kInProgress);
    EXPECT_EQ(replayed.GetResult(), HTTPTransfer::kDone);
    EXPECT_EQ(replayed.GetContent(), body);
    EXPECT_TRUE(demo.mCommands.empty());
    // No request ever left the process; the results came from the demo alone.
    EXPECT_FALSE(replayed.IsRequested());
}

TEST(NetHTTPTransfer, FilesFromPythonHttpServer)
{
    FileTestFolder folder;
    std::string body = Body(100000);
    // The file content is the Body pattern, so the fetch must return it byte for byte.
    std::ofstream(folder.Path() + "/big.bin", std::ios::binary) << body;

    uint16_t port = 0;
    {
        // Probe socket closed at block end frees the port for python to bind.
        NetSocket probe(true);
        probe.BindAddr(Loopback(0));
        port = probe.GetLocalPort();
    }
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::string portText = std::to_string(port);
    // -u makes python's output unbuffered, so the "Serving HTTP" line reaches the pipe as soon as
    // it listens.
    std::vector<std::string> args = {"python3", "-u", "-m", "http.server", "--bind", "127.0.0.1",
                                     "--directory", folder.Path(), portText};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The request log is discarded.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t server = 0;
    ASSERT_EQ(posix_spawnp(&server, "python3", &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end, so read returns 0 if python exits or is
    // missing, and the loop ends.
    close(out[1]);
    // The server says so once it listens.
    std::string said;
    char c;
    while (said.find("Serving HTTP") == std::string::npos && read(out[0], &c, 1) == 1)
        said += c;

    std::string base = "http://127.0.0.1:" + portText;
    Outcome whole = Fetch(base + "/big.bin");
    Outcome missing = Fetch(base + "/missing.bin");
    // The server is stopped and reaped before any ASSERT can leave the test.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    close(out[0]);
    ASSERT_NE(said.find("Serving HTTP"), std::string::npos) << said;
    EXPECT_EQ(whole.mResult, 0);
    EXPECT_EQ(whole.mContent.size(), body.size());
    // Compared with == so a mismatch does not print 100000 bytes.
    EXPECT_TRUE(whole.mContent == body);
    EXPECT_EQ(missing.mResult, HTTPTransfer::kNotFound);
}
