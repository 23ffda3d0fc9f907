#pragma once
#include "threads/Event.h"
#include "threads/Mutex.h"
#include "threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace Lark
{

class NetAddr;

// Resolves host names on its own thread so that the main thread never
// blocks on a lookup. Answers are cached by name (letter case ignored),
// failures too, until ClearCache. One per process (GetNetDNS); the thread
// starts on the first lookup of a new name.
//
// Lookup and ClearCache are called on the main thread; Run is the worker.
class NetDNS : public Thread
{
public:
    NetDNS();
    // Stops and joins the worker; waits for a system lookup in progress.
    ~NetDNS() override;

    // True when the answer is there: address's ip then holds it (-1 when
    // the name does not resolve; its port is kept). False while it runs.
    bool Lookup(NetAddr& address);
    // Drops every cached answer and every queued lookup. An entry that the
    // worker is resolving stays alive with the worker until it is done.
    void ClearCache();

    void Run() override;

private:
    struct Entry
    {
        std::string mName;
        // Written by the worker before mDone is set; read after it is.
        uint32_t mIP = 0xFFFFFFFFu;
        std::atomic<bool> mDone{false};
    };

    struct NoCaseLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    std::shared_ptr<Entry> TakeQueued();

    // Guards mQueue and mCache.
    Mutex mMutex;
    Event mWakeUp;
    std::atomic<bool> mStop{false};
    std::deque<std::shared_ptr<Entry>> mQueue;
    std::map<std::string, std::shared_ptr<Entry>, NoCaseLess> mCache;
};

}
