/*
 * Resolves host names on a worker thread. Lookup answers from a case-insensitive cache; for a new
 * name it creates an entry, queues it, signals the worker and starts the thread if needed,
 * returning false until the worker has stored the ip and set the entry's done flag. The worker
 * takes entries from the queue under the mutex but resolves them without holding it.
 */
#include "NetDNS.h"

#include "NetAddr.h"

#include "threads/MutexLock.h"

#include <strings.h>

namespace Lark
{

bool NetDNS::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    // So "Example.COM" and "example.com" share one cache entry.
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

NetDNS::NetDNS() : mWakeUp(false, false)
{
}

NetDNS::~NetDNS()
{
    if (IsRunning())
    {
        // The stop flag is set before the signal so the woken worker sees it and leaves Run.
        mStop = true;
        mWakeUp.Signal();
        Join();
    }
}

bool NetDNS::Lookup(NetAddr& address)
{
    if (address.HasIP())
        return true;
    MutexLock lock(mMutex);
    auto found = mCache.find(address.GetHostName());
    if (found == mCache.end())
    {
        auto entry = std::make_shared<Entry>();
        entry->mName = address.GetHostName();
        mCache[entry->mName] = entry;
        mQueue.push_back(entry);
        // Unlocked before signalling, so the worker can take the queue at once.
        lock.Unlock();
        mWakeUp.Signal();
        if (!IsRunning())
        {
            mStop = false;
            Start();
        }
        return false;
    }
    const Entry& entry = *found->second;
    // The acquire load pairs with the worker's release store, so the mIP read below is the
    // resolved value.
    if (!entry.mDone.load(std::memory_order_acquire))
        return false;
    address.SetRaw(entry.mIP, -1);
    return true;
}

void NetDNS::ClearCache()
{
    MutexLock lock(mMutex);
    mCache.clear();
    mQueue.clear();
}

std::shared_ptr<NetDNS::Entry> NetDNS::TakeQueued()
{
    MutexLock lock(mMutex);
    if (mQueue.empty())
        return nullptr;
    std::shared_ptr<Entry> entry = mQueue.front();
    mQueue.pop_front();
    return entry;
}

void NetDNS::Run()
{
    while (!mStop)
    {
        // The worker's own reference keeps the entry alive through a
        // ClearCache that happens during the lookup.
        std::shared_ptr<Entry> entry = TakeQueued();
        if (!entry)
        {
            mWakeUp.Wait();
            continue;
        }
        uint32_t ip = NetAddr::kNoIP;
        // Runs without the mutex, so Lookup and ClearCache are not blocked during the system call.
        NetAddr::ResolveHostName(entry->mName, ip);
        entry->mIP = ip;
        entry->mDone.store(true, std::memory_order_release);
    }
}

}
