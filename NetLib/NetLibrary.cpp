#include "NetLibrary.h"

#include "NetDNS.h"

#include "threads/Mutex.h"
#include "threads/MutexLock.h"

#include <atomic>
#include <memory>

namespace Lark
{

namespace
{
std::atomic<bool> gNetStarted{false};

// Guards gNetDNS, which the main thread creates and deletes.
Mutex& DNSMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}

std::unique_ptr<NetDNS> gNetDNS;
}

int gNetDebugPlayer = 1;

bool NetStartup()
{
    gNetStarted = true;
    return true;
}

bool NetShutdown()
{
    gNetStarted = false;
    std::unique_ptr<NetDNS> dns;
    {
        MutexLock lock(DNSMutex());
        dns = std::move(gNetDNS);
    }
    // Joined outside the lock: the worker may be inside a slow lookup.
    dns.reset();
    return true;
}

bool NetIsStarted()
{
    return gNetStarted;
}

NetDNS* GetNetDNS()
{
    MutexLock lock(DNSMutex());
    if (!gNetDNS)
        gNetDNS = std::make_unique<NetDNS>();
    return gNetDNS.get();
}

void NetClearDNSCache()
{
    MutexLock lock(DNSMutex());
    if (gNetDNS)
        gNetDNS->ClearCache();
}

}
